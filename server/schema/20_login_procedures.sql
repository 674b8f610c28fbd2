-- Login and logout. Every login attempt is recorded in tb_baglanti; the
-- answer row is read back from the record, so each column has the type of
-- its tb_baglanti column.
SET ANSI_NULLS ON;
SET QUOTED_IDENTIFIER ON;
GO
-- Checks a dealer (@ISPLASIYER 0) or sales representative (1) login and
-- answers one row whose SONUC is 0 (accepted), 2 (account not usable: no
-- condition code, or a representative kind that may not log in) or 7
-- (unknown user or wrong password; the two are not told apart). A dealer
-- login from a terminal that is not 1..12 or not active answers no row and
-- is recorded with SONUC 8. A refused login gets NULL in every column but
-- SONUC and BAGLANTIID. Passwords are 32-digit digests compared without
-- regard to letter case; an empty stored digest never matches.
CREATE OR ALTER PROCEDURE dbo.ap_LoginKontrolNew
    @GIRISKODU NVARCHAR(35),
    @PASS NVARCHAR(100),
    @TERMINALNO INT,
    @ISPLASIYER BIT,
    @ISKONTROL BIT = 0,
    @HDDID NVARCHAR(100) = N'',
    @CPUID NVARCHAR(100) = N'',
    @PRODUCTID NVARCHAR(100) = N'',
    @WANIP NVARCHAR(100) = N'',
    @LANIP NVARCHAR(100) = N''
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @KOD NVARCHAR(35) = LTRIM(RTRIM(ISNULL(@GIRISKODU, N'')));
    DECLARE @GIRILEN NVARCHAR(100) = UPPER(LTRIM(RTRIM(ISNULL(@PASS, N''))));
    DECLARE @TERMINAL INT = ISNULL(@TERMINALNO, 0);
    DECLARE @PLASIYERMI BIT = ISNULL(@ISPLASIYER, 0);
    DECLARE @SONUC INT = NULL; -- NULL: no answer row (unusable terminal)
    DECLARE @BULUNDU BIT = 0, @SIFRE NVARCHAR(100) = NULL, @KOSUL VARCHAR(8) = NULL;
    DECLARE @CARIDURUM VARCHAR(1) = NULL, @PLSKODU VARCHAR(8) = NULL, @IS_KARGOLIMIT BIT = NULL,
            @BYEDEK BIT = NULL, @FYEDEK FLOAT = NULL, @SYEDEK NVARCHAR(50) = NULL, @IADEYETKI VARCHAR(1) = NULL,
            @KULLANICITIPI INT = NULL, @PLSKISIT NVARCHAR(500) = NULL, @ISK_ISACTIVE BIT = NULL,
            @ISKKISIT_ISACTIVE BIT = NULL, @SIPARIS_MESSAGE BIT = NULL, @POS_MESSAGE BIT = NULL,
            @ISOZELFIYAT BIT = NULL;
    DECLARE @TIP INT = NULL, @KODU VARCHAR(8) = NULL;

    IF @PLASIYERMI = 1
    BEGIN
        SELECT @BULUNDU = 1, @SIFRE = sifre, @KODU = LTRIM(RTRIM(ISNULL(PLASIYER_KODU, ''))),
               @TIP = ISNULL(KULLANICITIPI, 0), @ISK_ISACTIVE = ISNULL(ISK_ISACTIVE, 0),
               @ISKKISIT_ISACTIVE = ISNULL(ISKKISIT_ISACTIVE, 0), @SIPARIS_MESSAGE = ISNULL(SIPARIS_MESSAGE, 0),
               @POS_MESSAGE = ISNULL(POS_MESSAGE, 0), @ISOZELFIYAT = ISNULL(ISOZELFIYAT, 0),
               @IADEYETKI = ISNULL(IADEYETKI, ''), @PLSKISIT = ISNULL(PLSKISIT, N''), @BYEDEK = ISNULL(BYEDEK, 0),
               @FYEDEK = ISNULL(FYEDEK, 0), @SYEDEK = ISNULL(SYEDEK, N'')
        FROM dbo.tb_plasiyer
        WHERE plasiyer_giris_kodu = @KOD AND AKTIF = 1;

        IF @BULUNDU = 0 OR LTRIM(RTRIM(ISNULL(@SIFRE, N''))) = N''
           OR UPPER(LTRIM(RTRIM(@SIFRE))) <> @GIRILEN
            SET @SONUC = 7;
        -- Sales support (kind 2) works for every representative; the other
        -- kinds need their own representative code.
        ELSE IF @TIP < 1 OR @TIP > 4 OR (@TIP <> 2 AND @KODU = '')
            SET @SONUC = 2;
        ELSE
        BEGIN
            SET @SONUC = 0;
            SET @PLSKODU = @KODU;
            SET @KULLANICITIPI = @TIP;
            SET @CARIDURUM = '';
            SET @IS_KARGOLIMIT = 0;
        END
    END
    ELSE
    BEGIN
        SELECT @BULUNDU = 1, @KOSUL = LTRIM(RTRIM(ISNULL(KOSUL_KODU, ''))), @CARIDURUM = ISNULL(CARI_DURUMU, ''),
               @KODU = ISNULL(PLASIYER_KODU, ''), @IS_KARGOLIMIT = ISNULL(IS_KARGOLIMIT, 0),
               @BYEDEK = ISNULL(BYEDEK, 0), @FYEDEK = ISNULL(FYEDEK, 0), @SYEDEK = ISNULL(SYEDEK, N''),
               @IADEYETKI = ISNULL(IADEYETKI, ''),
               @SIFRE = CASE @TERMINAL WHEN 1 THEN sifre1 WHEN 2 THEN sifre2 WHEN 3 THEN sifre3
                            WHEN 4 THEN sifre4 WHEN 5 THEN sifre5 WHEN 6 THEN sifre6 WHEN 7 THEN sifre7
                            WHEN 8 THEN sifre8 WHEN 9 THEN sifre9 WHEN 10 THEN sifre10 WHEN 11 THEN sifre11
                            WHEN 12 THEN sifre12 END
        FROM dbo.TB_CARISABIT
        WHERE CARI_KOD = @KOD;

        IF @BULUNDU = 0
            SET @SONUC = 7;
        ELSE IF @TERMINAL BETWEEN 1 AND 12
                AND EXISTS (SELECT 1 FROM dbo.TB_TERMINAL
                            WHERE CARI_KOD = @KOD AND TERMINAL_NO = @TERMINAL AND AKTIF = 1)
        BEGIN
            IF LTRIM(RTRIM(ISNULL(@SIFRE, N''))) = N'' OR UPPER(LTRIM(RTRIM(@SIFRE))) <> @GIRILEN
                SET @SONUC = 7;
            ELSE IF @KOSUL = ''
                SET @SONUC = 2;
            ELSE
            BEGIN
                SET @SONUC = 0;
                SET @PLSKODU = @KODU;
                SET @KULLANICITIPI = 0;
                SET @PLSKISIT = N'';
                SET @ISK_ISACTIVE = 0;
                SET @ISKKISIT_ISACTIVE = 0;
                SET @SIPARIS_MESSAGE = 0;
                SET @POS_MESSAGE = 0;
                SET @ISOZELFIYAT = 0;
            END
        END
    END

    -- Nothing about the account is told to an unchecked user.
    IF ISNULL(@SONUC, 8) <> 0
        SELECT @CARIDURUM = NULL, @PLSKODU = NULL, @IS_KARGOLIMIT = NULL, @BYEDEK = NULL, @FYEDEK = NULL,
               @SYEDEK = NULL, @IADEYETKI = NULL, @KULLANICITIPI = NULL, @PLSKISIT = NULL,
               @ISK_ISACTIVE = NULL, @ISKKISIT_ISACTIVE = NULL, @SIPARIS_MESSAGE = NULL,
               @POS_MESSAGE = NULL, @ISOZELFIYAT = NULL;

    -- Every attempt is recorded; the record of an accepted login is what
    -- ap_Logout closes.
    INSERT INTO dbo.tb_baglanti (KULLANICI_KODU, PLASIYERMI, TERMINAL_NO, ISKONTROL, GIRIS_TARIHI, SPID,
                                 PROGRAM_ADI, HDDID, CPUID, PRODUCTID, WANIP, LANIP, SONUC, CARIDURUM, PLSKODU,
                                 IS_KARGOLIMIT, BYEDEK, FYEDEK, SYEDEK, IADEYETKI, KULLANICITIPI, PLSKISIT,
                                 ISK_ISACTIVE, ISKKISIT_ISACTIVE, SIPARIS_MESSAGE, POS_MESSAGE, ISOZELFIYAT)
    VALUES (@KOD, @PLASIYERMI, @TERMINAL, ISNULL(@ISKONTROL, 0), GETDATE(), @@SPID, APP_NAME(),
            LEFT(ISNULL(@HDDID, N''), 50), LEFT(ISNULL(@CPUID, N''), 50), LEFT(ISNULL(@PRODUCTID, N''), 50),
            LEFT(ISNULL(@WANIP, N''), 20), LEFT(ISNULL(@LANIP, N''), 50), ISNULL(@SONUC, 8), @CARIDURUM,
            @PLSKODU, @IS_KARGOLIMIT, @BYEDEK, @FYEDEK, @SYEDEK, @IADEYETKI, @KULLANICITIPI, @PLSKISIT,
            @ISK_ISACTIVE, @ISKKISIT_ISACTIVE, @SIPARIS_MESSAGE, @POS_MESSAGE, @ISOZELFIYAT);
    DECLARE @ID INT = SCOPE_IDENTITY();
    IF @SONUC IS NULL
        RETURN 0;

    -- The ERP credentials of a representative go only with an accepted login.
    SELECT B.SONUC, B.CARIDURUM, B.PLSKODU, B.IS_KARGOLIMIT, B.BYEDEK, B.FYEDEK, B.SYEDEK, B.IADEYETKI,
           B.BAGLANTIID, P.NETSISADI, P.NETSISSIFRE AS NETSISFIFRE, B.KULLANICITIPI, B.PLSKISIT,
           B.ISK_ISACTIVE, B.ISKKISIT_ISACTIVE, B.SIPARIS_MESSAGE, B.POS_MESSAGE, B.ISOZELFIYAT
    FROM dbo.tb_baglanti B
    LEFT JOIN dbo.tb_plasiyer P
        ON P.plasiyer_giris_kodu = B.KULLANICI_KODU AND B.PLASIYERMI = 1 AND B.SONUC = 0
    WHERE B.BAGLANTIID = @ID;
    RETURN 0;
END
GO
-- Closes the record of an accepted login once; a second call, an unknown id
-- or a refused attempt change nothing.
CREATE OR ALTER PROCEDURE dbo.ap_Logout
    @ID INT
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.tb_baglanti
    SET CIKIS_TARIHI = GETDATE()
    WHERE BAGLANTIID = @ID AND SONUC = 0 AND CIKIS_TARIHI IS NULL;
END
GO
IF EXISTS (SELECT 1 FROM dbo.TB_SEMA_SURUM WHERE BETIK = N'20_login_procedures')
    UPDATE dbo.TB_SEMA_SURUM SET SURUM = 1 WHERE BETIK = N'20_login_procedures';
ELSE
    INSERT INTO dbo.TB_SEMA_SURUM (BETIK, SURUM) VALUES (N'20_login_procedures', 1);
GO
