-- The stock watch list and the basket's maintenance: a customer's watch
-- list, the watch lists of a representative's customers (or of everyone),
-- moving approved basket lines to another customer, and the baskets that
-- hold a product. The watch rows are in dbo.tb_stoktakiplistesi (one per
-- customer and product), priced and stock-checked through dbo.vw_liste.
SET ANSI_NULLS ON;
SET QUOTED_IDENTIFIER ON;
GO
-- The customer's watched products with their names and the main
-- warehouse's stock status, oldest first.
CREATE OR ALTER PROCEDURE dbo.ap_TakipListesi
    @CARIKOD VARCHAR(35)
AS
BEGIN
    SET NOCOUNT ON;
    SELECT T.INCKEYNO, T.STOK_KODU, L.STOK_ADI, L.MARKA, L.URETICI_KODU, T.MIKTAR, L.STOK_DURUM, T.onay,
           T.KAYIT_ZAMANI
    FROM dbo.tb_stoktakiplistesi T
    JOIN dbo.vw_liste L ON L.STOK_KODU = T.STOK_KODU
    WHERE T.CARI_KODU = @CARIKOD
    ORDER BY T.INCKEYNO;
END
GO
-- Every watch row of the representative's customers (@PLASIYERKODU is the
-- customer card's representative code), or of all customers when NULL.
CREATE OR ALTER PROCEDURE dbo.ap_TakipListesiTum
    @PLASIYERKODU VARCHAR(35) = NULL
AS
BEGIN
    SET NOCOUNT ON;
    SELECT C.CARI_KOD, C.CARI_ISIM, T.STOK_KODU, L.STOK_ADI, L.URETICI_KODU, C.PLASIYER_KODU, T.KAYIT_ZAMANI,
           L.MARKA, T.MIKTAR, L.STOK_DURUM
    FROM dbo.tb_stoktakiplistesi T
    JOIN dbo.TB_CARISABIT C ON C.CARI_KOD = T.CARI_KODU
    JOIN dbo.vw_liste L ON L.STOK_KODU = T.STOK_KODU
    WHERE @PLASIYERKODU IS NULL OR C.PLASIYER_KODU = @PLASIYERKODU
    ORDER BY C.CARI_KOD, T.INCKEYNO;
END
GO
-- Moves the approved lines (sp_onay 1) of @EskiCariKod's basket to
-- @YeniCariKod in one statement: all of them when @TumSepet is 1, else
-- those the representative logged in as @PLASIYERKODU put in (the lines
-- carry its login code or its representative code). The caller must be an
-- active representative; a representative with a code may move lines only
-- to its own customers. An empty, unknown or foreign target, or the
-- source itself, is refused with an error and nothing moves.
CREATE OR ALTER PROCEDURE dbo.ap_SepetCariDegisim
    @EskiCariKod VARCHAR(35),
    @YeniCariKod VARCHAR(35),
    @PLASIYERKODU VARCHAR(35),
    @TumSepet BIT
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @ESKI VARCHAR(35) = LTRIM(RTRIM(ISNULL(@EskiCariKod, '')));
    DECLARE @YENI VARCHAR(35) = LTRIM(RTRIM(ISNULL(@YeniCariKod, '')));
    DECLARE @GIRIS VARCHAR(35) = LTRIM(RTRIM(ISNULL(@PLASIYERKODU, '')));
    DECLARE @KOD VARCHAR(8) = NULL;
    DECLARE @HATA NVARCHAR(250) = NULL;

    SELECT @KOD = LTRIM(RTRIM(ISNULL(PLASIYER_KODU, '')))
    FROM dbo.tb_plasiyer
    WHERE plasiyer_giris_kodu = @GIRIS AND AKTIF = 1;
    IF @KOD IS NULL
    BEGIN
        SET @HATA = N'Sepet aktarımı yalnız plasiyer tarafından yapılabilir: ' + @GIRIS;
        THROW 50021, @HATA, 1;
    END
    IF @YENI = '' OR UPPER(@YENI) = UPPER(@ESKI)
        THROW 50022, N'Yeni cari Kod girmelisiniz.', 1;
    IF NOT EXISTS (SELECT 1 FROM dbo.TB_CARISABIT WHERE CARI_KOD = @YENI)
    BEGIN
        SET @HATA = @YENI + N' kodlu cari bulunamadı.';
        THROW 50023, @HATA, 1;
    END
    IF @KOD <> '' AND NOT EXISTS (SELECT 1 FROM dbo.TB_CARISABIT WHERE CARI_KOD = @YENI AND PLASIYER_KODU = @KOD)
    BEGIN
        SET @HATA = @YENI + N' kodlu cari sizin carileriniz arasında değil.';
        THROW 50024, @HATA, 1;
    END

    UPDATE dbo.tb_sepet
    SET cari_kodu = @YENI
    WHERE cari_kodu = @ESKI AND sp_onay = 1
      AND (ISNULL(@TumSepet, 0) = 1
           OR (plasiyermi = 'E' AND (plasiyer_kodu = @GIRIS OR (@KOD <> '' AND plasiyer_kodu = @KOD))));
END
GO
-- Every basket line of every customer that holds the product, newest
-- first.
CREATE OR ALTER PROCEDURE dbo.ap_StokSepetListesi
    @STOKKODU VARCHAR(35)
AS
BEGIN
    SET NOCOUNT ON;
    SELECT S.kayit_zamani AS KAYIT_ZAMANI, S.stok_kodu AS STOK_KODU, K.STOK_ADI, S.cari_kodu AS CARI_KODU,
           C.CARI_ISIM, S.miktar AS MIKTAR, S.terminal_no AS TERMINAL_NO, S.kayit_id AS KAYIT_ID,
           S.plasiyermi AS PLASIYERMI, S.sp_not AS SP_NOT
    FROM dbo.tb_sepet S
    LEFT JOIN dbo.TB_STOKSABIT K ON K.STOK_KODU = S.stok_kodu
    LEFT JOIN dbo.TB_CARISABIT C ON C.CARI_KOD = S.cari_kodu
    WHERE S.stok_kodu = @STOKKODU
    ORDER BY S.kayit_zamani DESC, S.inckeyno DESC;
END
GO
IF EXISTS (SELECT 1 FROM dbo.TB_SEMA_SURUM WHERE BETIK = N'62_watch_procedures')
    UPDATE dbo.TB_SEMA_SURUM SET SURUM = 1 WHERE BETIK = N'62_watch_procedures';
ELSE
    INSERT INTO dbo.TB_SEMA_SURUM (BETIK, SURUM) VALUES (N'62_watch_procedures', 1);
GO
