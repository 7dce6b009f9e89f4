SET NOCOUNT ON;
GO
SET QUOTED_IDENTIFIER ON;
GO
SET XACT_ABORT ON;
GO
BEGIN TRANSACTION;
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
