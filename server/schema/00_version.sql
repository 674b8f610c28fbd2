-- Schema version table: one row per installed script with the version of
-- the objects it created. Each script records itself at its end, so a
-- database administrator sees what is installed:
--   SELECT BETIK, SURUM FROM dbo.TB_SEMA_SURUM ORDER BY BETIK;
SET ANSI_NULLS ON;
SET QUOTED_IDENTIFIER ON;
GO
IF OBJECT_ID(N'dbo.TB_SEMA_SURUM', N'U') IS NULL
    CREATE TABLE dbo.TB_SEMA_SURUM (
        BETIK NVARCHAR(128) NOT NULL CONSTRAINT PK_TB_SEMA_SURUM PRIMARY KEY,
        SURUM INT NOT NULL
    );
GO
IF EXISTS (SELECT 1 FROM dbo.TB_SEMA_SURUM WHERE BETIK = N'00_version')
    UPDATE dbo.TB_SEMA_SURUM SET SURUM = 1 WHERE BETIK = N'00_version';
ELSE
    INSERT INTO dbo.TB_SEMA_SURUM (BETIK, SURUM) VALUES (N'00_version', 1);
GO
