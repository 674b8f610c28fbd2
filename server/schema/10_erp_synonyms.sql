-- The ERP tables the client reads on the company connection, reached by
-- synonyms. $(ErpDatabase) is the name of the ERP's database on the same
-- server (sqlcmd -v ErpDatabase=...).
SET ANSI_NULLS ON;
SET QUOTED_IDENTIFIER ON;
GO
DROP SYNONYM IF EXISTS dbo.TBLSTOKBIL;
CREATE SYNONYM dbo.TBLSTOKBIL FOR [$(ErpDatabase)].dbo.TBLSTOKBIL;
DROP SYNONYM IF EXISTS dbo.TBLSIPAMAS;
CREATE SYNONYM dbo.TBLSIPAMAS FOR [$(ErpDatabase)].dbo.TBLSIPAMAS;
DROP SYNONYM IF EXISTS dbo.TBLSIPATRA;
CREATE SYNONYM dbo.TBLSIPATRA FOR [$(ErpDatabase)].dbo.TBLSIPATRA;
DROP SYNONYM IF EXISTS dbo.TBLCAHAR;
CREATE SYNONYM dbo.TBLCAHAR FOR [$(ErpDatabase)].dbo.TBLCAHAR;
GO
IF EXISTS (SELECT 1 FROM dbo.TB_SEMA_SURUM WHERE BETIK = N'10_erp_synonyms')
    UPDATE dbo.TB_SEMA_SURUM SET SURUM = 2 WHERE BETIK = N'10_erp_synonyms';
ELSE
    INSERT INTO dbo.TB_SEMA_SURUM (BETIK, SURUM) VALUES (N'10_erp_synonyms', 2);
GO
