-- Product search: the search log, the quick-text search keys, the product
-- list procedures, the filter lists and the single-product stock lookups.
SET ANSI_NULLS ON;
SET QUOTED_IDENTIFIER ON;
GO
-- One row per executed product search: who searched (customer code of a
-- customer, representative code of a representative), the terminal, the
-- readable criteria, rows found, minutes the program had been active and
-- the login (tb_baglanti.BAGLANTIID).
IF OBJECT_ID(N'dbo.TB_ARAMA', N'U') IS NULL
    CREATE TABLE dbo.TB_ARAMA (
        ID INT IDENTITY(1, 1) NOT NULL CONSTRAINT PK_TB_ARAMA PRIMARY KEY,
        KULLID VARCHAR(35) NULL,
        TERMINALNO INT NULL,
        KISIT1 NVARCHAR(MAX) NULL,
        SONUC INT NULL,
        AKTIFSURE FLOAT NULL,
        LOGINID INT NULL,
        TARIH DATETIME NULL CONSTRAINT DF_TB_ARAMA_TARIH DEFAULT (GETDATE())
    );
GO
-- Search keys of the quick text: per product one row of its code, name and
-- maker's part number, and one row per OEM number; each field folded by
-- dbo.af_EngChange (plain upper-case letters) without blanks, dots and
-- dashes, and enclosed in '|'. dbo.ap_StokAramaYenile fills it; run it
-- again after products change.
IF OBJECT_ID(N'dbo.TB_STOKARAMA', N'U') IS NULL
BEGIN
    CREATE TABLE dbo.TB_STOKARAMA (
        STOK_KODU VARCHAR(35) NOT NULL,
        ANAHTAR NVARCHAR(400) NOT NULL
    );
    CREATE INDEX IX_STOKARAMA_STOK ON dbo.TB_STOKARAMA (STOK_KODU);
END
GO
-- Rebuilds the search keys from the product master and the OEM numbers.
CREATE OR ALTER PROCEDURE dbo.ap_StokAramaYenile
AS
BEGIN
    SET NOCOUNT ON;
    DELETE FROM dbo.TB_STOKARAMA;
    INSERT INTO dbo.TB_STOKARAMA (STOK_KODU, ANAHTAR)
    SELECT S.STOK_KODU,
           N'|' + REPLACE(REPLACE(REPLACE(dbo.af_EngChange(S.STOK_KODU, ''), ' ', ''), '.', ''), '-', '')
           + N'|' + REPLACE(REPLACE(REPLACE(dbo.af_EngChange(S.STOK_ADI, ''), ' ', ''), '.', ''), '-', '')
           + N'|' + REPLACE(REPLACE(REPLACE(dbo.af_EngChange(ISNULL(S.URETICI_KODU, ''), ''), ' ', ''), '.', ''),
                            '-', '')
           + N'|'
    FROM dbo.TB_STOKSABIT S;
    INSERT INTO dbo.TB_STOKARAMA (STOK_KODU, ANAHTAR)
    SELECT O.STOK_KODU,
           N'|' + REPLACE(REPLACE(REPLACE(dbo.af_EngChange(O.OEM_NO, ''), ' ', ''), '.', ''), '-', '') + N'|'
    FROM dbo.TB_STOKOEM O;
END
GO
-- The product rows of a search. The quick text @METIN matches a product when,
-- folded like the search keys, it occurs in one key row whole (blanks, dots
-- and dashes ignored: "34 11-676" finds 3411676) or each of its first four
-- blank-separated words does (the fourth taking the rest). It is plain
-- text: '%', '_' and '[' match themselves. A text of only blanks, dots and
-- dashes matches nothing. The other criteria narrow the result; empty ones
-- are ignored. Rows come ordered by how the text matched (a whole field
-- first, then the start of a field, then anywhere), then by name and code;
-- there is no row limit. @RESIM 1 adds the product picture STOK_IMG.
CREATE OR ALTER PROCEDURE dbo.ap_ListeSonuc
    @METIN NVARCHAR(MAX) = N'',
    @MARKA NVARCHAR(30) = N'',
    @CARIKOD VARCHAR(35) = '',
    @ANAGRUP VARCHAR(20) = '',
    @ALTGRUP1 VARCHAR(20) = '',
    @ALTGRUP2 VARCHAR(20) = '',
    @ARACMARKA NVARCHAR(30) = N'',
    @ARACMODEL NVARCHAR(50) = N'',
    @MUADIL VARCHAR(20) = '',
    @TAMAMLAYICI VARCHAR(35) = '',
    @STOKDURUM VARCHAR(2) = '',
    @KMP BIT = 0,
    @YENI BIT = 0,
    @ISPLASIYER BIT = 0,
    @RESIM BIT = 0
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @TUM NVARCHAR(MAX) = REPLACE(REPLACE(REPLACE(dbo.af_EngChange(ISNULL(@METIN, N''), ''), '.', ''), '-', ''),
                                         '|', '');
    DECLARE @A NVARCHAR(MAX) = REPLACE(@TUM, ' ', '');
    DECLARE @METINVAR BIT = CASE WHEN DATALENGTH(ISNULL(@METIN, N'')) = 0 THEN 0 ELSE 1 END;
    DECLARE @K1 NVARCHAR(MAX) = N'', @K2 NVARCHAR(MAX) = N'', @K3 NVARCHAR(MAX) = N'', @K4 NVARCHAR(MAX) = N'';
    DECLARE @W NVARCHAR(MAX) = LTRIM(RTRIM(@TUM));
    DECLARE @K NVARCHAR(MAX), @P INT, @I INT = 0;
    WHILE @W <> N'' AND @I < 4
    BEGIN
        SET @P = CHARINDEX(' ', @W);
        IF @P = 0 OR @I = 3
        BEGIN
            SET @K = REPLACE(@W, ' ', '');
            SET @W = N'';
        END
        ELSE
        BEGIN
            SET @K = LEFT(@W, @P - 1);
            SET @W = LTRIM(SUBSTRING(@W, @P + 1, LEN(@W)));
        END
        SET @I = @I + 1;
        IF @I = 1 SET @K1 = @K;
        IF @I = 2 SET @K2 = @K;
        IF @I = 3 SET @K3 = @K;
        IF @I = 4 SET @K4 = @K;
    END

    DECLARE @KOSUL VARCHAR(8), @CARPAN FLOAT;
    SELECT @KOSUL = KOSUL_KODU, @CARPAN = CARICARPAN FROM dbo.TB_CARISABIT WHERE CARI_KOD = @CARIKOD;
    IF ISNULL(@KOSUL, '') = '' SET @KOSUL = 'LISTE';
    IF @CARPAN IS NULL SET @CARPAN = 1;

    DECLARE @DURUM VARCHAR(4) = CASE ISNULL(@STOKDURUM, '')
        WHEN 'S1' THEN '1VAR' WHEN 'S2' THEN '2KRT' WHEN 'S3' THEN '3YOL' WHEN 'S4' THEN '4SU'
        WHEN 'S5' THEN '5YOK' WHEN 'S6' THEN '3ARA' WHEN 'S7' THEN '3MAL' WHEN 'S8' THEN '3TOP' ELSE '' END;
    SET @MARKA = ISNULL(@MARKA, N'');
    SET @ANAGRUP = ISNULL(@ANAGRUP, '');
    SET @ALTGRUP1 = ISNULL(@ALTGRUP1, '');
    SET @ALTGRUP2 = ISNULL(@ALTGRUP2, '');
    SET @ARACMARKA = ISNULL(@ARACMARKA, N'');
    SET @ARACMODEL = ISNULL(@ARACMODEL, N'');
    SET @MUADIL = ISNULL(@MUADIL, '');
    SET @TAMAMLAYICI = ISNULL(@TAMAMLAYICI, '');

    -- Products whose keys hold the text, with how well they match.
    CREATE TABLE #ARA (STOK_KODU VARCHAR(35) NOT NULL, SIRA INT NOT NULL);
    IF @METINVAR = 1 AND @A <> N''
        INSERT INTO #ARA (STOK_KODU, SIRA)
        SELECT A.STOK_KODU,
               MIN(CASE WHEN CHARINDEX(N'|' + @A + N'|', A.ANAHTAR) > 0 THEN 0
                        WHEN CHARINDEX(N'|' + @A, A.ANAHTAR) > 0 THEN 1 ELSE 2 END)
        FROM dbo.TB_STOKARAMA A
        WHERE CHARINDEX(@A, A.ANAHTAR) > 0
           OR (@I > 1 AND CHARINDEX(@K1, A.ANAHTAR) > 0 AND (@K2 = N'' OR CHARINDEX(@K2, A.ANAHTAR) > 0)
               AND (@K3 = N'' OR CHARINDEX(@K3, A.ANAHTAR) > 0) AND (@K4 = N'' OR CHARINDEX(@K4, A.ANAHTAR) > 0))
        GROUP BY A.STOK_KODU;

    -- The products of every criterion.
    -- Keyed in the order of the answer, so that its rows leave as they are
    -- read instead of after a sort of them all.
    CREATE TABLE #BUL (SIRA INT NOT NULL, STOK_ADI NVARCHAR(100) NOT NULL, STOK_KODU VARCHAR(35) NOT NULL,
                       PRIMARY KEY (SIRA, STOK_ADI, STOK_KODU));
    IF @METINVAR = 1
        INSERT INTO #BUL (SIRA, STOK_ADI, STOK_KODU)
        SELECT R.SIRA, S.STOK_ADI, S.STOK_KODU
        FROM #ARA R
        JOIN dbo.TB_STOKSABIT S ON S.STOK_KODU = R.STOK_KODU
        LEFT JOIN dbo.TB_STOKDEPO D ON D.STOK_KODU = S.STOK_KODU AND D.DEPO_KODU = 1
        WHERE (@MARKA = N'' OR S.MARKA = @MARKA)
          AND (@ANAGRUP = '' OR S.GRUP_KODU LIKE @ANAGRUP)
          AND (@ALTGRUP1 = '' OR S.KOD_1 = @ALTGRUP1)
          AND (@ALTGRUP2 = '' OR S.KOD_2 = @ALTGRUP2)
          AND (@ARACMARKA = N'' OR S.ARAC_MARKA = @ARACMARKA)
          AND (@ARACMODEL = N'' OR S.ARAC_MODEL = @ARACMODEL)
          AND (@MUADIL = '' OR S.MUADIL_KOD = @MUADIL)
          AND (@TAMAMLAYICI = '' OR (S.TAMAMLAYICI = 1 AND S.STOK_KODU = @TAMAMLAYICI))
          AND (@DURUM = '' OR D.DURUM = @DURUM)
          AND (@KMP = 0 OR S.KAMPANYA > 0)
          AND (@YENI = 0 OR S.YENI = 1);
    ELSE
        INSERT INTO #BUL (SIRA, STOK_ADI, STOK_KODU)
        SELECT 0, S.STOK_ADI, S.STOK_KODU
        FROM dbo.TB_STOKSABIT S
        LEFT JOIN dbo.TB_STOKDEPO D ON D.STOK_KODU = S.STOK_KODU AND D.DEPO_KODU = 1
        WHERE (@MARKA = N'' OR S.MARKA = @MARKA)
          AND (@ANAGRUP = '' OR S.GRUP_KODU LIKE @ANAGRUP)
          AND (@ALTGRUP1 = '' OR S.KOD_1 = @ALTGRUP1)
          AND (@ALTGRUP2 = '' OR S.KOD_2 = @ALTGRUP2)
          AND (@ARACMARKA = N'' OR S.ARAC_MARKA = @ARACMARKA)
          AND (@ARACMODEL = N'' OR S.ARAC_MODEL = @ARACMODEL)
          AND (@MUADIL = '' OR S.MUADIL_KOD = @MUADIL)
          AND (@TAMAMLAYICI = '' OR (S.TAMAMLAYICI = 1 AND S.STOK_KODU = @TAMAMLAYICI))
          AND (@DURUM = '' OR D.DURUM = @DURUM)
          AND (@KMP = 0 OR S.KAMPANYA > 0)
          AND (@YENI = 0 OR S.YENI = 1);

    -- The purchase and basket indicator: 1 bought this year, 2 bought last
    -- year (customer order lines of the ERP), 3 in this customer's basket,
    -- 4 in other customers' baskets.
    DECLARE @YIL INT = YEAR(GETDATE());
    SELECT X.STOK_KODU, MAX(X.BU) AS BU, MAX(X.GECEN) AS GECEN, MAX(X.BENIM) AS BENIM, MAX(X.DIGER) AS DIGER
    INTO #ISARET
    FROM (SELECT T.STOK_KODU, CASE WHEN YEAR(T.STHAR_TARIH) = @YIL THEN 1 ELSE 0 END AS BU,
                 CASE WHEN YEAR(T.STHAR_TARIH) = @YIL - 1 THEN 1 ELSE 0 END AS GECEN, 0 AS BENIM, 0 AS DIGER
          FROM dbo.TBLSIPATRA T
          WHERE T.STHAR_CARIKOD = @CARIKOD AND T.STHAR_GCKOD = 'C'
          UNION ALL
          SELECT B.stok_kodu, 0, 0, CASE WHEN B.cari_kodu = @CARIKOD THEN 1 ELSE 0 END,
                 CASE WHEN B.cari_kodu = @CARIKOD THEN 0 ELSE 1 END
          FROM dbo.tb_sepet B) X
    GROUP BY X.STOK_KODU;

    IF @RESIM = 1
        SELECT L.STOK_KODU, L.STOK_ADI, L.URETICI_KODU, L.MARKA, L.ACIKLAMA, L.ACIKLAMA1, L.ACIKLAMA2,
               L.ARAC_MARKA, L.ARAC_MODEL, L.GRUP_KODU, L.KOD_1, L.KOD_2, L.OLCU_BR1, L.BR1_PAYDA, L.BR2_PAYDA,
               L.STOK_DURUM, L.STOK_DURUM1, L.STOK_DURUM2, L.TSTOKDURUM, L.STOK_BAKIYE, L.STOK_BAKIYE1,
               L.STOK_BAKIYE2, L.STOK_BAKIYE3, L.GIRISMIK, L.CIKISMIK,
               CAST(CASE WHEN I.BU = 1 THEN '1' ELSE '' END + CASE WHEN I.GECEN = 1 THEN '2' ELSE '' END
                    + CASE WHEN I.BENIM = 1 THEN '3' ELSE '' END + CASE WHEN I.DIGER = 1 THEN '4' ELSE '' END
                    AS VARCHAR(4)) AS STOKICON,
               L.MUADIL, L.MUADIL_KOD, L.TAMAMLAYICI, L.KAMPANYA, L.KMP_ACIKLAMA, L.LISTE_FIAT, L.DOV_FIAT,
               L.DOVIZ_ACIKLAMA, K.ORAN1, K.ORAN2, K.ORAN3, K.ORAN4, K.ORAN5, K.ORAN6, K.ORAN7, K.NETMALIYET,
               K.KDVNETMALIYET, ROUND(K.sizin_fiat * @CARPAN, 4) AS sizin_fiat, K.ISKFIAT, L.STOKPUAN,
               L.STOKPUANDEGER, L.RAF_KODU, L.RENK1, L.STOKNOT, L.IMG, P.RESIM AS STOK_IMG
        FROM #BUL B
        JOIN dbo.VW_LISTE L ON L.STOK_KODU = B.STOK_KODU
        JOIN dbo.VW_LISTE_KOSUL K ON K.STOK_KODU = B.STOK_KODU AND K.KOSUL_KODU = @KOSUL
        LEFT JOIN #ISARET I ON I.STOK_KODU = B.STOK_KODU
        LEFT JOIN dbo.TB_STOKRESIM P ON P.STOK_KODU = B.STOK_KODU
        ORDER BY B.SIRA, B.STOK_ADI, B.STOK_KODU;
    ELSE
        SELECT L.STOK_KODU, L.STOK_ADI, L.URETICI_KODU, L.MARKA, L.ACIKLAMA, L.ACIKLAMA1, L.ACIKLAMA2,
               L.ARAC_MARKA, L.ARAC_MODEL, L.GRUP_KODU, L.KOD_1, L.KOD_2, L.OLCU_BR1, L.BR1_PAYDA, L.BR2_PAYDA,
               L.STOK_DURUM, L.STOK_DURUM1, L.STOK_DURUM2, L.TSTOKDURUM, L.STOK_BAKIYE, L.STOK_BAKIYE1,
               L.STOK_BAKIYE2, L.STOK_BAKIYE3, L.GIRISMIK, L.CIKISMIK,
               CAST(CASE WHEN I.BU = 1 THEN '1' ELSE '' END + CASE WHEN I.GECEN = 1 THEN '2' ELSE '' END
                    + CASE WHEN I.BENIM = 1 THEN '3' ELSE '' END + CASE WHEN I.DIGER = 1 THEN '4' ELSE '' END
                    AS VARCHAR(4)) AS STOKICON,
               L.MUADIL, L.MUADIL_KOD, L.TAMAMLAYICI, L.KAMPANYA, L.KMP_ACIKLAMA, L.LISTE_FIAT, L.DOV_FIAT,
               L.DOVIZ_ACIKLAMA, K.ORAN1, K.ORAN2, K.ORAN3, K.ORAN4, K.ORAN5, K.ORAN6, K.ORAN7, K.NETMALIYET,
               K.KDVNETMALIYET, ROUND(K.sizin_fiat * @CARPAN, 4) AS sizin_fiat, K.ISKFIAT, L.STOKPUAN,
               L.STOKPUANDEGER, L.RAF_KODU, L.RENK1, L.STOKNOT, L.IMG
        FROM #BUL B
        JOIN dbo.VW_LISTE L ON L.STOK_KODU = B.STOK_KODU
        JOIN dbo.VW_LISTE_KOSUL K ON K.STOK_KODU = B.STOK_KODU AND K.KOSUL_KODU = @KOSUL
        LEFT JOIN #ISARET I ON I.STOK_KODU = B.STOK_KODU
        ORDER BY B.SIRA, B.STOK_ADI, B.STOK_KODU;
    DROP TABLE #ISARET;
    DROP TABLE #BUL;
    DROP TABLE #ARA;
END
GO
-- The product list of the search page (columns in ap_ListeSonuc).
CREATE OR ALTER PROCEDURE dbo.ap_Liste
    @METIN NVARCHAR(MAX) = N'',
    @MARKA NVARCHAR(30) = N'',
    @CARIKOD VARCHAR(35) = '',
    @ANAGRUP VARCHAR(20) = '',
    @ALTGRUP1 VARCHAR(20) = '',
    @ALTGRUP2 VARCHAR(20) = '',
    @ARACMARKA NVARCHAR(30) = N'',
    @ARACMODEL NVARCHAR(50) = N'',
    @MUADIL VARCHAR(20) = '',
    @TAMAMLAYICI VARCHAR(35) = '',
    @STOKDURUM VARCHAR(2) = '',
    @KMP BIT = 0,
    @YENI BIT = 0,
    @ISPLASIYER BIT = 0
AS
BEGIN
    SET NOCOUNT ON;
    EXEC dbo.ap_ListeSonuc @METIN, @MARKA, @CARIKOD, @ANAGRUP, @ALTGRUP1, @ALTGRUP2, @ARACMARKA, @ARACMODEL,
        @MUADIL, @TAMAMLAYICI, @STOKDURUM, @KMP, @YENI, @ISPLASIYER, 0;
END
GO
-- The product list of the catalogue view: the rows of ap_Liste with the
-- product picture STOK_IMG.
CREATE OR ALTER PROCEDURE dbo.ap_ListeNew
    @METIN NVARCHAR(MAX) = N'',
    @MARKA NVARCHAR(30) = N'',
    @CARIKOD VARCHAR(35) = '',
    @ANAGRUP VARCHAR(20) = '',
    @ALTGRUP1 VARCHAR(20) = '',
    @ALTGRUP2 VARCHAR(20) = '',
    @ARACMARKA NVARCHAR(30) = N'',
    @ARACMODEL NVARCHAR(50) = N'',
    @MUADIL VARCHAR(20) = '',
    @TAMAMLAYICI VARCHAR(35) = '',
    @STOKDURUM VARCHAR(2) = '',
    @KMP BIT = 0,
    @YENI BIT = 0,
    @ISPLASIYER BIT = 0
AS
BEGIN
    SET NOCOUNT ON;
    EXEC dbo.ap_ListeSonuc @METIN, @MARKA, @CARIKOD, @ANAGRUP, @ALTGRUP1, @ALTGRUP2, @ARACMARKA, @ARACMODEL,
        @MUADIL, @TAMAMLAYICI, @STOKDURUM, @KMP, @YENI, @ISPLASIYER, 1;
END
GO
-- Supplier brands for the supplier filter.
CREATE OR ALTER PROCEDURE dbo.ap_Marka
AS
BEGIN
    SET NOCOUNT ON;
    SELECT MARKA FROM dbo.TB_MARKA ORDER BY MARKA;
END
GO
-- Vehicle makes for the vehicle filter.
CREATE OR ALTER PROCEDURE dbo.ap_AracMarka
AS
BEGIN
    SET NOCOUNT ON;
    SELECT DISTINCT ARAC_MARKA FROM dbo.TB_ARACMODEL ORDER BY ARAC_MARKA;
END
GO
-- The models of a vehicle make.
CREATE OR ALTER PROCEDURE dbo.ap_AracModel
    @MARKA NVARCHAR(30)
AS
BEGIN
    SET NOCOUNT ON;
    SELECT ARAC_MODEL FROM dbo.TB_ARACMODEL WHERE ARAC_MARKA = @MARKA ORDER BY ARAC_MODEL;
END
GO
-- Main categories, value and text, after a blank first entry (no choice).
CREATE OR ALTER PROCEDURE dbo.ap_AnaKategori
AS
BEGIN
    SET NOCOUNT ON;
    SELECT KOD, ACIKLAMA
    FROM (SELECT '' AS KOD, N'' AS ACIKLAMA, 0 AS SIRA
          UNION ALL
          SELECT KOD, ACIKLAMA, 1 FROM dbo.TB_KATEGORI WHERE SEVIYE = 1) K
    ORDER BY SIRA, KOD;
END
GO
-- Sub categories of a main category; @KOD is its value followed by '%'.
CREATE OR ALTER PROCEDURE dbo.ap_AltKategori
    @KOD VARCHAR(20)
AS
BEGIN
    SET NOCOUNT ON;
    SELECT KOD, ACIKLAMA FROM dbo.TB_KATEGORI WHERE SEVIYE = 2 AND UST_KOD LIKE @KOD ORDER BY KOD;
END
GO
-- The second sub-category dimension (quality: OE, OES, YS).
CREATE OR ALTER PROCEDURE dbo.ap_AltKategori2
AS
BEGIN
    SET NOCOUNT ON;
    SELECT KOD, ACIKLAMA FROM dbo.TB_KATEGORI WHERE SEVIYE = 3 ORDER BY KOD;
END
GO
-- The note of a product (its note indicator is 1); no row without one.
CREATE OR ALTER PROCEDURE dbo.ap_GetStokBilgi
    @STOKKODU VARCHAR(35)
AS
BEGIN
    SET NOCOUNT ON;
    SELECT STOK_NOTU FROM dbo.TB_STOKSABIT WHERE STOK_KODU = @STOKKODU AND STOKNOT = 1;
END
GO
-- Quantity of a product in other customers' baskets (0 when none).
CREATE OR ALTER PROCEDURE dbo.ap_StokDigerSepetMiktar
    @STOKKODU VARCHAR(35),
    @CARIKODU VARCHAR(35)
AS
BEGIN
    SET NOCOUNT ON;
    SELECT ISNULL(SUM(miktar), 0) AS MIKTAR FROM dbo.tb_sepet WHERE stok_kodu = @STOKKODU AND cari_kodu <> @CARIKODU;
END
GO
-- The supplier's factory stock of a product: the quantity for a sales
-- representative, a delivery note for a customer; no row when the factory
-- has none.
CREATE OR ALTER PROCEDURE dbo.ap_TedarikciStokAciklama
    @STOKKODU VARCHAR(35),
    @PLASIYERMI BIT = 0
AS
BEGIN
    SET NOCOUNT ON;
    SELECT CASE WHEN @PLASIYERMI = 1
                THEN N'Tedarikçi fabrika stoğu : ' + CAST(CAST(FABRIKA_MIKTAR AS INT) AS NVARCHAR(20)) + N' Adet'
                ELSE N'Tedarikçinin fabrika stoğunda var, 3-5 iş gününde sevk edilir.' END AS ACIKLAMA
    FROM dbo.TB_STOKDEPO
    WHERE STOK_KODU = @STOKKODU AND DEPO_KODU = 1 AND FABRIKA_MIKTAR > 0;
END
GO
-- Quantity of a product on a customer's open (not yet delivered) orders.
CREATE OR ALTER PROCEDURE dbo.ap_BekleyenSiparisMiktar
    @STOKKODU VARCHAR(35),
    @CARIKODU VARCHAR(35)
AS
BEGIN
    SET NOCOUNT ON;
    SELECT ISNULL(SUM(STHAR_GCMIK - FIRMA_DOVTUT), 0) AS MIKTAR
    FROM dbo.TBLSIPATRA
    WHERE STOK_KODU = @STOKKODU AND STHAR_CARIKOD = @CARIKODU AND STHAR_GCKOD = 'C' AND STHAR_HTUR = 'H'
      AND STHAR_GCMIK > FIRMA_DOVTUT;
END
GO
-- One product at a customer's terms, for the add-to-basket flow: prices,
-- warehouse states, order units, the highest pocket discount (KISIT: none
-- on campaign products) and a warning to confirm (UYARI: products brought
-- in on order). No row for an unknown product.
CREATE OR ALTER PROCEDURE dbo.ap_StokBilgiGetir
    @STOK_KODU VARCHAR(35),
    @CARIKOD VARCHAR(35)
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @KOSUL VARCHAR(8);
    SELECT @KOSUL = KOSUL_KODU FROM dbo.TB_CARISABIT WHERE CARI_KOD = @CARIKOD;
    IF ISNULL(@KOSUL, '') = '' SET @KOSUL = 'LISTE';
    SELECT L.STOK_KODU, L.STOK_ADI, L.LISTE_FIAT, K.NETMALIYET, K.KDVNETMALIYET, L.STOK_DURUM, L.STOK_DURUM1,
           L.STOK_DURUM2, L.TSTOKDURUM, L.BR1_PAYDA, L.BR2_PAYDA, L.OLCU_BR1, L.IMG,
           CASE WHEN L.KAMPANYA > 0 THEN 0 ELSE 5 END AS KISIT,
           CASE WHEN L.STOK_DURUM = '4SU' THEN N'Bu ürün sipariş üzerine getirtilir, teslim süresi 7-10 iş günüdür.'
                ELSE N'' END AS UYARI
    FROM dbo.VW_LISTE L
    JOIN dbo.VW_LISTE_KOSUL K ON K.STOK_KODU = L.STOK_KODU AND K.KOSUL_KODU = @KOSUL
    WHERE L.STOK_KODU = @STOK_KODU;
END
GO
EXEC dbo.ap_StokAramaYenile;
GO
IF EXISTS (SELECT 1 FROM dbo.TB_SEMA_SURUM WHERE BETIK = N'50_catalogue_procedures')
    UPDATE dbo.TB_SEMA_SURUM SET SURUM = 1 WHERE BETIK = N'50_catalogue_procedures';
ELSE
    INSERT INTO dbo.TB_SEMA_SURUM (BETIK, SURUM) VALUES (N'50_catalogue_procedures', 1);
GO
