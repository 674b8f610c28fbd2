-- The notices the distributor pushes to the clients (TB_REKLAM) and the
-- record of their display (tb_reklamdetay). The user a notice is for is the
-- customer code of a customer login, else the sales representative code.
SET ANSI_NULLS ON;
SET QUOTED_IDENTIFIER ON;
GO
-- The first active notice for the place (@YERI 'A' login, 'P' periodic; 'H'
-- notices serve both) meant for every user or for this one. A periodic
-- notice already shown on this terminal of this user is not offered again
-- here (ap_GetMessage2 repeats it).
CREATE OR ALTER PROCEDURE dbo.ap_GetMessage
    @PLAKODU VARCHAR(35) = '',
    @CARIKOD VARCHAR(35) = '',
    @TERMINALNO INT = 0,
    @YERI VARCHAR(1) = 'P'
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @KULLANICI VARCHAR(35) =
        CASE WHEN LTRIM(RTRIM(ISNULL(@CARIKOD, ''))) = '' THEN LTRIM(RTRIM(ISNULL(@PLAKODU, '')))
             ELSE LTRIM(RTRIM(@CARIKOD)) END;
    DECLARE @YER VARCHAR(1) = UPPER(LTRIM(RTRIM(ISNULL(@YERI, ''))));
    DECLARE @TERMINAL INT = ISNULL(@TERMINALNO, 0);
    SELECT TOP 1 R.INCKEYNO, R.TIP, R.ACIKLAMA, R.RESIM
    FROM dbo.TB_REKLAM R
    WHERE R.AKTIF = 1 AND (R.YERI = @YER OR R.YERI = 'H')
      AND (R.HEDEF = '' OR R.HEDEF = @KULLANICI)
      AND (@YER <> 'P' OR NOT EXISTS (SELECT 1 FROM dbo.tb_reklamdetay D
                                      WHERE D.reklam_id = R.INCKEYNO AND D.terminal_no = @TERMINAL
                                        AND D.musteri_id = @KULLANICI))
    ORDER BY R.SIRA, R.INCKEYNO;
END
GO
-- A periodic notice with a repeat interval, shown on this terminal of this
-- user, whose last display is at least TEKRAR_DAKIKA minutes old; the first
-- in order. Columns tip and inckeyno in lower case; no notice: no row.
CREATE OR ALTER PROCEDURE dbo.ap_GetMessage2
    @PLAKODU VARCHAR(35) = '',
    @CARIKOD VARCHAR(35) = '',
    @TERMINALNO INT = 0
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @KULLANICI VARCHAR(35) =
        CASE WHEN LTRIM(RTRIM(ISNULL(@CARIKOD, ''))) = '' THEN LTRIM(RTRIM(ISNULL(@PLAKODU, '')))
             ELSE LTRIM(RTRIM(@CARIKOD)) END;
    DECLARE @TERMINAL INT = ISNULL(@TERMINALNO, 0);
    DECLARE @SECILEN INT = -1;
    SELECT TOP 1 @SECILEN = R.INCKEYNO
    FROM dbo.TB_REKLAM R
    JOIN dbo.tb_reklamdetay D ON D.reklam_id = R.INCKEYNO
    WHERE R.AKTIF = 1 AND R.TEKRAR_DAKIKA > 0 AND D.terminal_no = @TERMINAL
      AND D.musteri_id = @KULLANICI AND (R.HEDEF = '' OR R.HEDEF = @KULLANICI)
    GROUP BY R.INCKEYNO, R.TEKRAR_DAKIKA, R.SIRA
    HAVING MAX(D.GOSTERIM_ZAMANI) IS NULL
        OR DATEADD(MINUTE, R.TEKRAR_DAKIKA, MAX(D.GOSTERIM_ZAMANI)) <= GETDATE()
    ORDER BY R.SIRA, R.INCKEYNO;
    SELECT INCKEYNO AS inckeyno, TIP AS tip, ACIKLAMA, RESIM
    FROM dbo.TB_REKLAM
    WHERE INCKEYNO = @SECILEN;
END
GO
IF EXISTS (SELECT 1 FROM dbo.TB_SEMA_SURUM WHERE BETIK = N'30_message_procedures')
    UPDATE dbo.TB_SEMA_SURUM SET SURUM = 1 WHERE BETIK = N'30_message_procedures';
ELSE
    INSERT INTO dbo.TB_SEMA_SURUM (BETIK, SURUM) VALUES (N'30_message_procedures', 1);
GO
