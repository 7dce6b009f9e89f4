SET NOCOUNT ON;
GO
SET QUOTED_IDENTIFIER ON;
GO
SET XACT_ABORT ON;
GO
BEGIN TRANSACTION;
GO
CREATE TABLE [pair] (
  [id] int NOT NULL,
  [name] nvarchar(255) COLLATE Latin1_General_100_BIN2 NOT NULL,
  [code] uniqueidentifier,
  [note] nvarchar(max),
  [day] date,
  [odd]]name] nvarchar(3),
  PRIMARY KEY ([id]),
  UNIQUE ([name]),
  CHECK ([id] >= 1 AND [id] <= 9),
  CHECK ([name] IN (N'O''Brien', CAST(N'' AS nvarchar(max)) + NCHAR(36) + N'(HOME)', CAST(N'a' AS nvarchar(max)) + NCHAR(10) + N'b')),
  CHECK ([note] IN (CAST(N'x' AS nvarchar(max)) + NCHAR(13) + NCHAR(10) + NCHAR(26) + NCHAR(36) + N'(y''z', N'c:\new')),
  CHECK ([day] IN (N'2026-02-28', N'2026-12-24'))
);
GO
CREATE UNIQUE INDEX [unique_3] ON [pair] ([code]) WHERE [code] IS NOT NULL;
GO
INSERT INTO [pair] ([id], [name], [code], [note], [day], [odd]]name]) VALUES (N'3', CAST(N'' AS nvarchar(max)) + NCHAR(36) + N'(HOME)', N'88ac9e98-f0a1-4bcf-8ba8-5b9d3580a1a3', N'c:\new', N'2026-02-28', N'HTG');
GO
INSERT INTO [pair] ([id], [name], [code], [note], [day], [odd]]name]) VALUES (N'1', N'O''Brien', N'd0c76210-b913-4946-bb98-ca9964861516', NULL, N'2026-02-28', N'PHP');
GO
INSERT INTO [pair] ([id], [name], [code], [note], [day], [odd]]name]) VALUES (N'8', CAST(N'a' AS nvarchar(max)) + NCHAR(10) + N'b', N'548aeff5-d3de-4065-82c8-694eeda36cd0', CAST(N'x' AS nvarchar(max)) + NCHAR(13) + NCHAR(10) + NCHAR(26) + NCHAR(36) + N'(y''z', N'2026-12-24', N'SLE');
GO

CREATE TABLE [line [item]]] (
  [line] decimal(3,2) NOT NULL,
  [sku] nvarchar(255) COLLATE Latin1_General_100_BIN2 NOT NULL,
  [pair] int NOT NULL,
  PRIMARY KEY ([line], [sku]),
  FOREIGN KEY ([pair]) REFERENCES [pair] ([id]),
  CHECK ([line] >= -0.5 AND [line] <= 0.75),
  CHECK ([sku] IN (N'S]1', N'日本'))
);
GO
INSERT INTO [line [item]]] ([line], [sku], [pair]) VALUES (N'0.37', N'S]1', N'3');
GO
INSERT INTO [line [item]]] ([line], [sku], [pair]) VALUES (N'0.73', N'日本', N'1');
GO
INSERT INTO [line [item]]] ([line], [sku], [pair]) VALUES (N'-0.05', N'日本', N'1');
GO
INSERT INTO [line [item]]] ([line], [sku], [pair]) VALUES (N'-0.12', N'日本', N'8');
GO
COMMIT TRANSACTION;
GO
