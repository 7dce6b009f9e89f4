SET NOCOUNT ON;
GO
SET QUOTED_IDENTIFIER ON;
GO
SET XACT_ABORT ON;
GO
BEGIN TRANSACTION;
GO
INSERT INTO [pair] ([id], [name], [code], [note], [day], [odd]]name]) VALUES (N'3', CAST(N'' AS nvarchar(max)) + NCHAR(36) + N'(HOME)', N'88ac9e98-f0a1-4bcf-8ba8-5b9d3580a1a3', N'c:\new', N'2026-02-28', N'HTG');
GO
INSERT INTO [pair] ([id], [name], [code], [note], [day], [odd]]name]) VALUES (N'1', N'O''Brien', N'd0c76210-b913-4946-bb98-ca9964861516', NULL, N'2026-02-28', N'PHP');
GO
INSERT INTO [pair] ([id], [name], [code], [note], [day], [odd]]name]) VALUES (N'8', CAST(N'a' AS nvarchar(max)) + NCHAR(10) + N'b', N'548aeff5-d3de-4065-82c8-694eeda36cd0', CAST(N'x' AS nvarchar(max)) + NCHAR(13) + NCHAR(10) + NCHAR(26) + NCHAR(36) + N'(y''z', N'2026-12-24', N'SLE');
GO
COMMIT TRANSACTION;
GO
