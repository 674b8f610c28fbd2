-- The basket: the listing with its totals, the satisfiable totals, emptying
-- and deleting one line. The lines and their prices come from the views
-- dbo.VW_SEPET_TUTAR (one row per tb_sepet line, priced for its customer)
-- and dbo.VW_SEPET (the same with the columns the basket page shows).
--
-- "The user's lines" (@TUMU 0) are those recorded by the same kind of user
-- (plasiyermi), the same representative code (empty for a customer) and the
-- same terminal; @TUMU 1 means every line of the customer.
SET ANSI_NULLS ON;
SET QUOTED_IDENTIFIER ON;
GO
-- The customer's basket lines (all, or the user's) and, as outputs, the
-- totals of the approved lines among them (sp_onay 1): gross amount at list
-- prices, the line discounts (rates 4 to 7, campaigns, pocket discount,
-- special price), all discounts, and the VAT of the net amounts.
-- Gross - all discounts is the net subtotal; + VAT the grand total.
CREATE OR ALTER PROCEDURE dbo.ap_Sepet
    @CARIKOD VARCHAR(35),
    @PLASIYERMI VARCHAR(1),
    @PLASIYERKODU VARCHAR(35),
    @TERMINALNO INT,
    @TUMU BIT,
    @BRUTTUTAR FLOAT = 0 OUTPUT,
    @SATIRISK FLOAT = 0 OUTPUT,
    @TOPLAMISK FLOAT = 0 OUTPUT,
    @KDV FLOAT = 0 OUTPUT,
    @KAYIT_ID VARCHAR(35) = NULL
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @PLS VARCHAR(35) = ISNULL(@PLASIYERKODU, '');
    DECLARE @HEPSI BIT = ISNULL(@TUMU, 1);

    -- The lines are read once; the totals and the listing come from them.
    SELECT INCKEYNO, sp_onay, stok_kodu, STOK_ADI, IMG, sp_not, sepet_kayit, uretici_kodu, kayit_zamani, marka,
           muadil, muadil_kod, miktar, stok_durum, stok_durum1, stok_durum2, stok_durum3, TSTOKDURUM,
           STOK_BAKIYE, STOK_BAKIYE1, STOK_BAKIYE2, STOK_BAKIYE3, olcu_br1, BR1_PAYDA, BR2_PAYDA, Liste_fiat,
           ORAN1, ORAN2, ORAN3, ORAN4, ORAN5, ORAN6, ORAN7, cep_isk, OZELFIYAT, NETMALIYET, KDVNETMALIYET,
           NETTOPLAM, KDVLINETTOPLAM, raf_kodu, KAMPANYA, RENK1, ISKFIAT, KDV_ORANI, plasiyermi, plasiyer_kodu,
           terminal_no, kayit_id
    INTO #SEPET
    FROM dbo.VW_SEPET
    WHERE cari_kodu = @CARIKOD
      AND (@HEPSI = 1 OR (plasiyermi = @PLASIYERMI AND ISNULL(plasiyer_kodu, '') = @PLS
                          AND terminal_no = @TERMINALNO));

    SELECT @BRUTTUTAR = ROUND(ISNULL(SUM(ROUND(miktar * Liste_fiat, 2)), 0), 2),
           @SATIRISK = ROUND(ISNULL(SUM(ROUND(miktar * ISKFIAT, 2) - NETTOPLAM), 0), 2),
           @TOPLAMISK = ROUND(ISNULL(SUM(ROUND(miktar * Liste_fiat, 2) - NETTOPLAM), 0), 2),
           @KDV = ROUND(ISNULL(SUM(KDVLINETTOPLAM - NETTOPLAM), 0), 2)
    FROM #SEPET
    WHERE sp_onay = 1;

    -- #SEPET holds exactly the listing's columns, in its order.
    SELECT * FROM #SEPET ORDER BY INCKEYNO;
    DROP TABLE #SEPET;
END
GO
-- What the warehouses can deliver of the approved lines: each line's
-- quantity up to the total stock of its product (nothing for a product
-- without stock), at the line's net price; one row, TOPLAMTUTAR and
-- KDVTUTAR, or no row when there are no such lines.
CREATE OR ALTER PROCEDURE dbo.ap_SepetKarsilanabilirTutar
    @CARIKOD VARCHAR(35),
    @PLASIYERMI VARCHAR(1),
    @PLASIYERKODU VARCHAR(35),
    @TERMINALNO INT,
    @TUMU BIT
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @PLS VARCHAR(35) = ISNULL(@PLASIYERKODU, '');
    DECLARE @HEPSI BIT = ISNULL(@TUMU, 1);
    SELECT ROUND(SUM(K.TUTAR), 2) AS TOPLAMTUTAR, ROUND(SUM(K.TUTAR * K.KDV_ORANI / 100.0), 2) AS KDVTUTAR
    FROM (SELECT ROUND(CASE WHEN ISNULL(STOK_BAKIYE3, 0) <= 0 THEN 0
                            WHEN miktar < STOK_BAKIYE3 THEN miktar
                            ELSE STOK_BAKIYE3 END * NETMALIYET, 2) AS TUTAR,
                 KDV_ORANI
          FROM dbo.VW_SEPET
          WHERE cari_kodu = @CARIKOD AND sp_onay = 1
            AND (@HEPSI = 1 OR (plasiyermi = @PLASIYERMI AND ISNULL(plasiyer_kodu, '') = @PLS
                                AND terminal_no = @TERMINALNO))) K
    HAVING COUNT(*) > 0;
END
GO
-- Empties the customer's basket: every line (@TUMU 1) or the user's lines.
CREATE OR ALTER PROCEDURE dbo.ap_SepetDelete
    @CARIKOD VARCHAR(35),
    @PLASIYERMI VARCHAR(1),
    @PLASIYERKODU VARCHAR(35),
    @TERMINALNO INT,
    @TUMU BIT
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @PLS VARCHAR(35) = ISNULL(@PLASIYERKODU, '');
    DELETE FROM dbo.tb_sepet
    WHERE cari_kodu = @CARIKOD
      AND (ISNULL(@TUMU, 1) = 1 OR (plasiyermi = @PLASIYERMI AND ISNULL(plasiyer_kodu, '') = @PLS
                                    AND terminal_no = @TERMINALNO));
END
GO
-- Deletes one basket line by its key; an unknown key deletes nothing.
CREATE OR ALTER PROCEDURE dbo.ap_SepetDeleteID
    @KEY INT
AS
BEGIN
    SET NOCOUNT ON;
    DELETE FROM dbo.tb_sepet WHERE inckeyno = @KEY;
END
GO
IF EXISTS (SELECT 1 FROM dbo.TB_SEMA_SURUM WHERE BETIK = N'60_basket_procedures')
    UPDATE dbo.TB_SEMA_SURUM SET SURUM = 2 WHERE BETIK = N'60_basket_procedures';
ELSE
    INSERT INTO dbo.TB_SEMA_SURUM (BETIK, SURUM) VALUES (N'60_basket_procedures', 2);
GO
