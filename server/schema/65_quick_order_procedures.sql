-- Quick order ("Hızlı Sipariş"): many part numbers resolved in one call,
-- and many basket lines written in one call.
--
-- The client fills a temporary table of its session with bound, batched
-- inserts and then calls the procedure, which reads that table with one
-- join:
--   #HIZLI_GIRDI (SATIR INT NOT NULL PRIMARY KEY, KOD NVARCHAR(100) NOT NULL,
--                 ANAHTAR NVARCHAR(100) NULL)        for dbo.ap_HizliSiparisBul
--   #HIZLI_SEPET (STOK_KODU VARCHAR(35) NOT NULL PRIMARY KEY, MIKTAR FLOAT NOT NULL,
--                 SP_NOT NVARCHAR(250) NULL)         for dbo.ap_HizliSiparisSepeteYaz
SET ANSI_NULLS ON;
SET QUOTED_IDENTIFIER ON;
GO
-- Exact lookup keys of the products: per product its stock code, its
-- genuine-part code (ORJİNAL KODU) and each of its OEM numbers, folded as the quick
-- search folds them (dbo.af_EngChange, without blanks, dots and dashes).
-- KAYNAK: 1 stock code, 2 genuine-part code (ORJİNAL KODU), 3 OEM number (the lowest when a
-- key comes from more than one). dbo.ap_StokKodAnahtarYenile fills it; run
-- it again after products change.
IF OBJECT_ID(N'dbo.TB_STOKKODANAHTAR', N'U') IS NULL
BEGIN
    CREATE TABLE dbo.TB_STOKKODANAHTAR (
        ANAHTAR NVARCHAR(100) NOT NULL,
        STOK_KODU VARCHAR(35) NOT NULL,
        KAYNAK TINYINT NOT NULL,
        CONSTRAINT PK_STOKKODANAHTAR PRIMARY KEY (ANAHTAR, STOK_KODU)
    );
END
GO
-- Rebuilds the lookup keys from the product master and the OEM numbers.
CREATE OR ALTER PROCEDURE dbo.ap_StokKodAnahtarYenile
AS
BEGIN
    SET NOCOUNT ON;
    DELETE FROM dbo.TB_STOKKODANAHTAR;
    INSERT INTO dbo.TB_STOKKODANAHTAR (ANAHTAR, STOK_KODU, KAYNAK)
    SELECT X.ANAHTAR, X.STOK_KODU, MIN(X.KAYNAK)
    FROM (SELECT REPLACE(REPLACE(REPLACE(dbo.af_EngChange(S.STOK_KODU, ''), ' ', ''), '.', ''), '-', '') AS ANAHTAR,
                 S.STOK_KODU, 1 AS KAYNAK
          FROM dbo.TB_STOKSABIT S
          UNION ALL
          SELECT REPLACE(REPLACE(REPLACE(dbo.af_EngChange(S.URETICI_KODU, ''), ' ', ''), '.', ''), '-', ''),
                 S.STOK_KODU, 2
          FROM dbo.TB_STOKSABIT S
          WHERE ISNULL(S.URETICI_KODU, '') <> ''
          UNION ALL
          SELECT REPLACE(REPLACE(REPLACE(dbo.af_EngChange(O.OEM_NO, ''), ' ', ''), '.', ''), '-', ''),
                 O.STOK_KODU, 3
          FROM dbo.TB_STOKOEM O) X
    WHERE X.ANAHTAR <> N''
    GROUP BY X.ANAHTAR, X.STOK_KODU;
END
GO
-- The products of the part numbers in #HIZLI_GIRDI, priced for the
-- customer: one row per input line and matching product (none for a line
-- that matches nothing, several for one that matches several products),
-- ordered by line. A part number matches a product when, folded like the
-- keys, it equals the product's stock code, genuine-part code or one of its
-- OEM numbers. SEPET_INCKEYNO and SEPET_MIKTAR tell the customer's basket
-- line of the product, when there is one.
CREATE OR ALTER PROCEDURE dbo.ap_HizliSiparisBul
    @CARIKOD VARCHAR(35)
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @KOSUL VARCHAR(8);
    SELECT @KOSUL = KOSUL_KODU FROM dbo.TB_CARISABIT WHERE CARI_KOD = @CARIKOD;
    IF ISNULL(@KOSUL, '') = '' SET @KOSUL = 'LISTE';

    -- dbo.af_EngChange's folding written out: a function call per line
    -- costs more than the rest of the lookup.
    UPDATE #HIZLI_GIRDI
    SET ANAHTAR = REPLACE(REPLACE(REPLACE(
        REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(UPPER(KOD),
            N'İ', N'I'), N'Ş', N'S'), N'Ğ', N'G'), N'Ç', N'C'), N'Ö', N'O'), N'Ü', N'U'),
            N'Þ', N'S'), N'Ý', N'I'), N'Ð', N'G'),
        ' ', ''), '.', ''), '-', '');

    CREATE TABLE #HIZLI_BULUNAN (SATIR INT NOT NULL, STOK_KODU VARCHAR(35) NOT NULL, KAYNAK TINYINT NOT NULL,
                                 PRIMARY KEY (SATIR, STOK_KODU));
    INSERT INTO #HIZLI_BULUNAN (SATIR, STOK_KODU, KAYNAK)
    SELECT G.SATIR, A.STOK_KODU, A.KAYNAK
    FROM #HIZLI_GIRDI G
    JOIN dbo.TB_STOKKODANAHTAR A ON A.ANAHTAR = G.ANAHTAR
    WHERE G.ANAHTAR <> N'';

    SELECT B.SATIR, B.STOK_KODU, B.KAYNAK, L.STOK_ADI, L.MARKA, L.URETICI_KODU, L.LISTE_FIAT, K.NETMALIYET,
           K.KDVNETMALIYET, L.STOK_DURUM, L.STOK_DURUM1, L.STOK_DURUM2, L.TSTOKDURUM, L.BR1_PAYDA, L.BR2_PAYDA,
           L.OLCU_BR1,
           CASE WHEN L.STOK_DURUM = '4SU' THEN N'Bu ürün sipariş üzerine getirtilir, teslim süresi 7-10 iş günüdür.'
                ELSE N'' END AS UYARI,
           S.inckeyno AS SEPET_INCKEYNO, S.miktar AS SEPET_MIKTAR
    -- CROSS JOIN with the conditions in WHERE means the inner join; written
    -- so, the stand-in's planner reads the found lines first and each
    -- product by its key (it does not know the temporary table's size and
    -- would rather scan the catalogue: five times slower).
    FROM #HIZLI_BULUNAN B
    CROSS JOIN dbo.VW_LISTE L
    CROSS JOIN dbo.VW_LISTE_KOSUL K
    LEFT JOIN dbo.tb_sepet S ON S.cari_kodu = @CARIKOD AND S.stok_kodu = B.STOK_KODU
    WHERE L.STOK_KODU = B.STOK_KODU AND K.STOK_KODU = B.STOK_KODU AND K.KOSUL_KODU = @KOSUL
    ORDER BY B.SATIR, B.KAYNAK, B.STOK_KODU;

    DROP TABLE #HIZLI_BULUNAN;
END
GO
-- Writes the lines of #HIZLI_SEPET into the customer's basket as the
-- add-to-basket dialog does, all or none: a product already in the basket
-- has its line updated (quantity; the note when one is given; the
-- recording user becomes the writer; pocket discount and special price
-- stay), any other gets a new line (no pocket discount, no special price).
-- Returns one row per written line: STOK_KODU, inckeyno and YENI (1 for a
-- new line).
CREATE OR ALTER PROCEDURE dbo.ap_HizliSiparisSepeteYaz
    @CARIKOD VARCHAR(35),
    @PLASIYERMI VARCHAR(1),
    @PLASIYERKODU VARCHAR(35),
    @TERMINALNO INT,
    @KAYIT_ID VARCHAR(35)
AS
BEGIN
    SET NOCOUNT ON;
    SET XACT_ABORT ON;
    DECLARE @PLS VARCHAR(35) = ISNULL(@PLASIYERKODU, '');

    CREATE TABLE #HIZLI_YAZILAN (STOK_KODU VARCHAR(35) NOT NULL PRIMARY KEY, YENI BIT NOT NULL);
    INSERT INTO #HIZLI_YAZILAN (STOK_KODU, YENI)
    SELECT H.STOK_KODU,
           CASE WHEN EXISTS (SELECT 1 FROM dbo.tb_sepet S WHERE S.cari_kodu = @CARIKOD AND S.stok_kodu = H.STOK_KODU)
                THEN 0 ELSE 1 END
    FROM #HIZLI_SEPET H;

    BEGIN TRANSACTION;
    UPDATE S
    SET miktar = H.MIKTAR, plasiyermi = @PLASIYERMI, plasiyer_kodu = @PLS, terminal_no = @TERMINALNO,
        kayit_id = @KAYIT_ID, sp_not = CASE WHEN H.SP_NOT IS NULL THEN S.sp_not ELSE H.SP_NOT END
    FROM dbo.tb_sepet S
    JOIN #HIZLI_SEPET H ON S.stok_kodu = H.STOK_KODU
    WHERE S.cari_kodu = @CARIKOD;

    INSERT INTO dbo.tb_sepet (cari_kodu, stok_kodu, miktar, plasiyermi, plasiyer_kodu, terminal_no, cep_isk, kayit_id,
                              sp_not, OZELFIYAT)
    SELECT @CARIKOD, H.STOK_KODU, H.MIKTAR, @PLASIYERMI, @PLS, @TERMINALNO, 0, @KAYIT_ID, ISNULL(H.SP_NOT, N''), 0
    FROM #HIZLI_SEPET H
    WHERE NOT EXISTS (SELECT 1 FROM dbo.tb_sepet S WHERE S.cari_kodu = @CARIKOD AND S.stok_kodu = H.STOK_KODU);
    COMMIT TRANSACTION;

    SELECT Y.STOK_KODU, S.inckeyno, Y.YENI
    FROM #HIZLI_YAZILAN Y
    JOIN dbo.tb_sepet S ON S.cari_kodu = @CARIKOD AND S.stok_kodu = Y.STOK_KODU
    ORDER BY Y.STOK_KODU;

    DROP TABLE #HIZLI_YAZILAN;
END
GO
EXEC dbo.ap_StokKodAnahtarYenile;
GO
IF EXISTS (SELECT 1 FROM dbo.TB_SEMA_SURUM WHERE BETIK = N'65_quick_order_procedures')
    UPDATE dbo.TB_SEMA_SURUM SET SURUM = 2 WHERE BETIK = N'65_quick_order_procedures';
ELSE
    INSERT INTO dbo.TB_SEMA_SURUM (BETIK, SURUM) VALUES (N'65_quick_order_procedures', 2);
GO
