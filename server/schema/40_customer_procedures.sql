-- Customer permissions, the list of customers online, and the functions
-- of customer and product searches.
SET ANSI_NULLS ON;
SET QUOTED_IDENTIFIER ON;
GO
-- A text folded for searching: upper case with the Turkish letters as their
-- plain Latin letters (ı i İ → I, ş → S, ğ → G, ç → C, ö → O, ü → U; also
-- the forms Þ þ Ý ý Ð ð that Windows-1254 text takes in other code pages).
-- The second argument is not used.
CREATE OR ALTER FUNCTION dbo.af_EngChange (@METIN NVARCHAR(4000), @SECENEK NVARCHAR(10))
RETURNS NVARCHAR(4000)
AS
BEGIN
    RETURN REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(UPPER(@METIN),
        N'İ', N'I'), N'Ş', N'S'), N'Ğ', N'G'), N'Ç', N'C'), N'Ö', N'O'), N'Ü', N'U'),
        N'Þ', N'S'), N'Ý', N'I'), N'Ð', N'G');
END
GO
-- The overdue part of a customer's balance: the open items of
-- TB_CARIACIKKALEM that fell due more than @GUN and at most @PENCERE days
-- ago, at most the balance, rounded to cents; 0 for a balance of zero or
-- less.
CREATE OR ALTER FUNCTION dbo.af_YaslandirmaToplami (@CARI_KOD VARCHAR(35), @BAKIYE FLOAT, @GUN INT,
    @PENCERE INT)
RETURNS FLOAT
AS
BEGIN
    IF @CARI_KOD IS NULL OR ISNULL(@BAKIYE, 0) <= 0
        RETURN 0;
    DECLARE @TOPLAM FLOAT = (
        SELECT ISNULL(SUM(TUTAR), 0)
        FROM dbo.TB_CARIACIKKALEM
        WHERE CARI_KOD = @CARI_KOD
          AND VADE_TARIHI < CONVERT(VARCHAR(10), DATEADD(DAY, -@GUN, GETDATE()), 120)
          AND VADE_TARIHI >= CONVERT(VARCHAR(10), DATEADD(DAY, -@PENCERE, GETDATE()), 120));
    IF @TOPLAM > @BAKIYE
        SET @TOPLAM = @BAKIYE;
    RETURN ROUND(@TOPLAM, 2);
END
GO
-- The permissions of a customer login: the row of the terminal itself, else
-- the row for every terminal (TERMINAL_NO 0). A customer without a row may do
-- everything: no row.
CREATE OR ALTER PROCEDURE dbo.ap_CariYetkiGetir
    @CARIKOD VARCHAR(35),
    @TERMINALNO INT = 0
AS
BEGIN
    SET NOCOUNT ON;
    SELECT TOP 1 SIPARIS_GECME, ARAMA_YAPSIN, HAREKET_GORME, YASLANDIRMA_GORME, POS_KULLANIM,
                 BEKLEMEVRAK_GORME, ENCOKSATAN_GORME, REPXPERT_GORME, RESIM_GOSTER, MUADIL_GOSTER,
                 MIKTAR_GOSTERME
    FROM dbo.TB_CARIYETKI
    WHERE CARI_KOD = @CARIKOD AND (TERMINAL_NO = @TERMINALNO OR TERMINAL_NO = 0)
    ORDER BY TERMINAL_NO DESC;
END
GO
-- The customers with a program connection to this database (program name
-- "<customer code>.t<terminal>.v<version>"), those of one sales
-- representative when @PLASIYERKODU is given: address of the open accepted
-- login of that connection, terminal, version, accepted logins today,
-- minutes connected, connection time and "hh:mm".
CREATE OR ALTER PROCEDURE dbo.ap_OnlineMusteri
    @PLASIYERKODU VARCHAR(35) = NULL,
    @COMPANY NVARCHAR(50) = N''
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @BEN INT = @@SPID;
    DECLARE @PLS VARCHAR(35) = LTRIM(RTRIM(ISNULL(@PLASIYERKODU, '')));
    DECLARE @SIMDI DATETIME = GETDATE();
    DECLARE @BUGUN DATETIME = CAST(CAST(@SIMDI AS DATE) AS DATETIME);
    DELETE FROM dbo.TB_ONLINEMUSTERI WHERE ISTEYEN = @BEN;

    WITH PROGRAMLAR AS (
        SELECT P.spid, P.login_time, RTRIM(P.program_name) AS PROGRAM,
               CHARINDEX('.t', RTRIM(P.program_name)) AS T
        FROM master.sys.sysprocesses P
        WHERE P.dbid = DB_ID()
    ), BAGLANTILAR AS (
        SELECT spid, login_time, LEFT(PROGRAM, T - 1) AS KOD, CHARINDEX('.v', PROGRAM, T + 2) AS V, PROGRAM, T,
               DATEDIFF(SECOND, login_time, @SIMDI) / 60 AS DAKIKA
        FROM PROGRAMLAR
        WHERE T > 1
    )
    INSERT INTO dbo.TB_ONLINEMUSTERI (ISTEYEN, SIRA, cari_kod, cari_isim, UIP, UTERM, UVERSIYON, SORGU_SAYISI,
                                      AKTIF_SURE, UTIME, PERIOD)
    SELECT @BEN, ROW_NUMBER() OVER (ORDER BY B.spid), B.KOD, C.CARI_ISIM,
           ISNULL((SELECT TOP 1 CASE WHEN ISNULL(G.WANIP, '') = '' THEN G.LANIP ELSE G.WANIP END
                   FROM dbo.tb_baglanti G
                   WHERE G.SPID = B.spid AND G.KULLANICI_KODU = B.KOD AND G.SONUC = 0
                     AND G.CIKIS_TARIHI IS NULL
                   ORDER BY G.BAGLANTIID DESC), ''),
           ISNULL(TRY_CAST(CASE WHEN B.V = 0 THEN SUBSTRING(B.PROGRAM, B.T + 2, 4000)
                                ELSE SUBSTRING(B.PROGRAM, B.T + 2, B.V - B.T - 2) END AS INT), 0),
           CASE WHEN B.V = 0 THEN '' ELSE SUBSTRING(B.PROGRAM, B.V + 2, 4000) END,
           (SELECT COUNT(*) FROM dbo.tb_baglanti G
            WHERE G.KULLANICI_KODU = B.KOD AND G.SONUC = 0 AND G.GIRIS_TARIHI >= @BUGUN),
           B.DAKIKA, B.login_time,
           CASE WHEN B.DAKIKA / 60 < 10 THEN '0' ELSE '' END + CAST(B.DAKIKA / 60 AS VARCHAR(10)) + ':'
               + CASE WHEN B.DAKIKA % 60 < 10 THEN '0' ELSE '' END + CAST(B.DAKIKA % 60 AS VARCHAR(10))
    FROM BAGLANTILAR B
    JOIN dbo.TB_CARISABIT C ON C.CARI_KOD = B.KOD
    WHERE @PLS = '' OR C.PLASIYER_KODU = @PLS;

    SELECT cari_kod, cari_isim, UIP, UTERM, UVERSIYON, SORGU_SAYISI, AKTIF_SURE, UTIME, PERIOD
    FROM dbo.TB_ONLINEMUSTERI
    WHERE ISTEYEN = @BEN
    ORDER BY cari_kod, SIRA;
    DELETE FROM dbo.TB_ONLINEMUSTERI WHERE ISTEYEN = @BEN;
END
GO
IF EXISTS (SELECT 1 FROM dbo.TB_SEMA_SURUM WHERE BETIK = N'40_customer_procedures')
    UPDATE dbo.TB_SEMA_SURUM SET SURUM = 2 WHERE BETIK = N'40_customer_procedures';
ELSE
    INSERT INTO dbo.TB_SEMA_SURUM (BETIK, SURUM) VALUES (N'40_customer_procedures', 2);
GO
