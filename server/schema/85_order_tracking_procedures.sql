-- Following orders after they were sent: the customer's orders and their
-- lines, the open balances of the ERP's customer orders (TBLSIPAMAS,
-- TBLSIPATRA), the back office's incoming-order list and open-line lists,
-- the lines of one order for the order detail window, re-ordering an order
-- into the basket, and the representatives' list.
SET ANSI_NULLS ON;
SET QUOTED_IDENTIFIER ON;
GO

-- A customer's orders of one state, newest first: @ONAY 'H' those waiting for transfer
-- (a failed transfer, 'X', still waits), 'E' those transferred.
CREATE OR ALTER PROCEDURE dbo.ap_Siparis
    @CARIKOD VARCHAR(35),
    @ONAY VARCHAR(1)
AS
BEGIN
    SET NOCOUNT ON;
    SELECT S.siparis_no, S.tarih, S.genel_toplam, S.siparis_not, S.entegre_no, S.onaylayan,
           S.aktaran AS AKTARAN, S.onay_tarih, S.siparis_yanit, S.onaylanmis
    FROM dbo.tb_siparis S
    WHERE S.cari_kodu = @CARIKOD
      AND (S.onaylanmis = @ONAY OR (@ONAY = 'H' AND S.onaylanmis = 'X'))
    ORDER BY S.tarih DESC, S.siparis_no DESC;
END
GO

-- The lines of the orders ap_Siparis lists for the same two values, by
-- order and product name.
CREATE OR ALTER PROCEDURE dbo.ap_SiparisDetay
    @CARIKOD VARCHAR(35),
    @ONAY VARCHAR(1)
AS
BEGIN
    SET NOCOUNT ON;
    SELECT D.siparis_no, D.stok_kodu, K.STOK_ADI AS stok_adi, K.URETICI_KODU, D.miktar,
           D.netfiyat AS net_fiat, ROUND(D.netfiyat * D.miktar, 2) AS nettutar,
           ROUND(D.netfiyat * D.miktar * (1 + D.kdv_orani / 100.0), 2) AS kdvnettutar,
           D.kayit_id AS KAYIT_ID, D.gonderen_id AS GONDEREN_ID
    FROM dbo.tb_siparis S
    JOIN dbo.tb_siparisdetay D ON D.siparis_no = S.siparis_no
    LEFT JOIN dbo.TB_STOKSABIT K ON K.STOK_KODU = D.stok_kodu
    WHERE S.cari_kodu = @CARIKOD
      AND (S.onaylanmis = @ONAY OR (@ONAY = 'H' AND S.onaylanmis = 'X'))
    ORDER BY D.siparis_no DESC, K.STOK_ADI, D.inckeyno;
END
GO

-- Open balances of a customer's ERP orders dated between the two days
-- (both included): every customer-order line with a quantity not yet
-- delivered. Dates in the wrong order give no rows.
CREATE OR ALTER PROCEDURE dbo.ap_MSiparisBak
    @CARKODS VARCHAR(35),
    @ILKTARIH DATETIME,
    @SONTARIH DATETIME
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @SON DATETIME = DATEADD(DAY, 1, CAST(@SONTARIH AS DATE));
    SELECT T.FISNO, T.STHAR_TARIH AS sthar_tarih, T.STOK_KODU AS stok_kodu, K.STOK_ADI AS stok_Adi,
           K.URETICI_KODU, K.MARKA, K.MUADIL_KOD AS muadil, D.DURUM AS STOK_DURUM, D.BAKIYE AS STOK_BAKIYE,
           T.STHAR_GCMIK, T.FIRMA_DOVTUT AS TESLIMMIK, T.STHAR_GCMIK - T.FIRMA_DOVTUT AS KALANMIK,
           (T.STHAR_GCMIK - T.FIRMA_DOVTUT) * ISNULL(T.STHAR_NF, 0) AS NETTUTAR
    FROM dbo.TBLSIPATRA T
    JOIN dbo.TB_STOKSABIT K ON K.STOK_KODU = T.STOK_KODU
    LEFT JOIN dbo.TB_STOKDEPO D ON D.STOK_KODU = T.STOK_KODU AND D.DEPO_KODU = 1
    WHERE T.STHAR_CARIKOD = @CARKODS AND T.STHAR_GCKOD = 'C' AND T.STHAR_HTUR = 'H'
      AND T.STHAR_GCMIK > T.FIRMA_DOVTUT
      AND T.STHAR_TARIH >= CAST(@ILKTARIH AS DATE) AND T.STHAR_TARIH < @SON
    ORDER BY T.STHAR_TARIH, T.FISNO, T.STRA_SIPKONT;
END
GO

-- Open ERP customer-order lines of one product, with the customer; a
-- branch code limits them to that branch (NULL: every branch).
CREATE OR ALTER PROCEDURE dbo.ap_StokMusteriSiparis
    @STOKKODU VARCHAR(35),
    @SUBEKODU INT = NULL
AS
BEGIN
    SET NOCOUNT ON;
    SELECT T.STHAR_TARIH, T.FISNO, T.STOK_KODU, T.STHAR_CARIKOD AS CARI_KOD, C.CARI_ISIM,
           T.STHAR_GCMIK, T.FIRMA_DOVTUT AS TESLIMMIK, T.STHAR_GCMIK - T.FIRMA_DOVTUT AS KALANMIK
    FROM dbo.TBLSIPATRA T
    LEFT JOIN dbo.TB_CARISABIT C ON C.CARI_KOD = T.STHAR_CARIKOD
    WHERE T.STOK_KODU = @STOKKODU AND T.STHAR_GCKOD = 'C' AND T.STHAR_HTUR = 'H'
      AND T.STHAR_GCMIK > T.FIRMA_DOVTUT
      AND (@SUBEKODU IS NULL OR T.SUBE_KODU = @SUBEKODU)
    ORDER BY T.STHAR_TARIH, T.FISNO;
END
GO

-- Open ERP customer-order lines of the customers a representative serves
-- (the representative on the customer card; NULL: every customer).
CREATE OR ALTER PROCEDURE dbo.ap_PlsSiparisBakiye
    @PLASIYERKODU VARCHAR(8) = NULL,
    @SUBEKODU INT = NULL
AS
BEGIN
    SET NOCOUNT ON;
    SELECT C.PLASIYER_KODU, C.CARI_ISIM AS cari_isim, C.IL, C.ILCE, T.FISNO AS fisno, T.STHAR_TARIH AS tarih,
           T.STOK_KODU, K.STOK_ADI AS stok_adi, K.URETICI_KODU, K.MARKA, D.BAKIYE AS STOK_BAKIYE,
           T.STHAR_GCMIK AS miktar, T.FIRMA_DOVTUT AS TESLIMMIK, T.STHAR_GCMIK - T.FIRMA_DOVTUT AS KALANMIK,
           ROUND((T.STHAR_GCMIK - T.FIRMA_DOVTUT) * ISNULL(T.STHAR_NF, 0), 2) AS kalantutar
    FROM dbo.TBLSIPATRA T
    JOIN dbo.TB_CARISABIT C ON C.CARI_KOD = T.STHAR_CARIKOD
    LEFT JOIN dbo.TB_STOKSABIT K ON K.STOK_KODU = T.STOK_KODU
    LEFT JOIN dbo.TB_STOKDEPO D ON D.STOK_KODU = T.STOK_KODU AND D.DEPO_KODU = 1
    WHERE T.STHAR_GCKOD = 'C' AND T.STHAR_HTUR = 'H' AND T.STHAR_GCMIK > T.FIRMA_DOVTUT
      AND (@PLASIYERKODU IS NULL OR C.PLASIYER_KODU = @PLASIYERKODU)
      AND (@SUBEKODU IS NULL OR T.SUBE_KODU = @SUBEKODU)
    ORDER BY C.CARI_ISIM, T.FISNO, T.STRA_SIPKONT;
END
GO

-- Puts the products of an order into its customer's basket again, one
-- basket line per product: a product already in the basket gets the
-- ordered quantity added. All of it or nothing.
CREATE OR ALTER PROCEDURE dbo.ap_SiparisToSepet
    @SIPNO INT,
    @PLASIYERMI VARCHAR(1),
    @PLASIYERKODU VARCHAR(35),
    @TERMINALNO INT,
    @KAYITID VARCHAR(35)
AS
BEGIN
    SET NOCOUNT ON;
    SET XACT_ABORT ON;
    DECLARE @CARI VARCHAR(35) = NULL;
    SELECT @CARI = cari_kodu FROM dbo.tb_siparis WHERE siparis_no = @SIPNO;
    IF @CARI IS NULL
        THROW 50011, N'Sipariş bulunamadı.', 1;

    BEGIN TRY
        BEGIN TRANSACTION;
        DROP TABLE IF EXISTS #URUNLER;
        SELECT D.stok_kodu, SUM(D.miktar) AS miktar
        INTO #URUNLER
        FROM dbo.tb_siparisdetay D
        WHERE D.siparis_no = @SIPNO
          AND EXISTS (SELECT 1 FROM dbo.TB_STOKSABIT K WHERE K.STOK_KODU = D.stok_kodu)
        GROUP BY D.stok_kodu;

        UPDATE dbo.tb_sepet
        SET miktar = tb_sepet.miktar + (SELECT U.miktar FROM #URUNLER U WHERE U.stok_kodu = tb_sepet.stok_kodu)
        WHERE cari_kodu = @CARI AND stok_kodu IN (SELECT stok_kodu FROM #URUNLER);

        INSERT INTO dbo.tb_sepet (cari_kodu, stok_kodu, miktar, plasiyermi, plasiyer_kodu, terminal_no, cep_isk,
                                  kayit_id, sp_not, OZELFIYAT)
        SELECT @CARI, U.stok_kodu, U.miktar, ISNULL(@PLASIYERMI, 'H'), ISNULL(@PLASIYERKODU, ''), @TERMINALNO, 0,
               @KAYITID, N'', 0
        FROM #URUNLER U
        WHERE NOT EXISTS (SELECT 1 FROM dbo.tb_sepet B WHERE B.cari_kodu = @CARI AND B.stok_kodu = U.stok_kodu);
        COMMIT TRANSACTION;
    END TRY
    BEGIN CATCH
        IF @@TRANCOUNT > 0
            ROLLBACK TRANSACTION;
        THROW;
    END CATCH
END
GO

-- The back office's incoming orders: waiting ('H') and failed ('X') ones,
-- oldest first; @KILIT 'H' leaves out the locked ones (NULL: all). The
-- column order is fixed: the bulk transfer reads the second and seventh
-- column by position.
CREATE OR ALTER PROCEDURE dbo.ap_BekleyenSiparis
    @KILIT VARCHAR(1) = NULL
AS
BEGIN
    SET NOCOUNT ON;
    SELECT CASE WHEN S.kilitli = 'H' THEN N''
                ELSE ISNULL(S.kilit_aciklama, N'') + N' (' + ISNULL(S.kilit_kullanici, '') + N')' END AS KILIT_SEBEP,
           S.siparis_no, B.SUBE_ADI AS SUBEADI, S.tarih, S.SEVKTIPI, S.SEVKFIRMA, S.kilitli, S.cari_kodu,
           S.kosul_kodu AS KOSUL_KODU,
           (SELECT COUNT(*) FROM dbo.tb_siparisdetay D WHERE D.siparis_no = S.siparis_no) AS KALEMADEDI,
           S.plasiyer_kodu AS PLASIYER_KODU, S.muhasebe_onay, C.CARI_ISIM AS cari_isim, C.ILCE, C.IL,
           S.genel_toplam, S.siparis_not,
           CASE WHEN ISNULL(S.siparis_not, N'') = N'' THEN 'H' ELSE 'E' END AS IS_NOT,
           S.onaylanmis AS ONAYLANMIS, C.TEL1 AS YETKILI, S.kilit_aciklama AS KILIT_ACIKLAMA,
           S.HATAACK
    FROM dbo.tb_siparis S
    LEFT JOIN dbo.TB_CARISABIT C ON C.CARI_KOD = S.cari_kodu
    LEFT JOIN dbo.TB_SUBELER B ON B.SUBE_KODU = S.SUBE_KODU AND B.DEPO_KODU = S.DEPO_KODU
    WHERE S.onaylanmis IN ('H', 'X') AND (@KILIT IS NULL OR S.kilitli = @KILIT)
    ORDER BY S.siparis_no;
END
GO

-- Open ERP customer-order lines that the main warehouse can ship now:
-- durumu 'TAMAMI' when the stock covers the open quantity, else 'KISMEN'.
CREATE OR ALTER PROCEDURE dbo.ap_SevkeHazirStok
AS
BEGIN
    SET NOCOUNT ON;
    SELECT P.BOLGE AS kod1, C.PLASIYER_KODU, T.STHAR_CARIKOD AS CARI_KOD, C.CARI_ISIM AS cari_isim,
           T.FISNO AS fisno, T.STHAR_TARIH AS tarih, T.STOK_KODU AS stok_kodu, K.STOK_ADI AS stok_adi,
           K.URETICI_KODU, K.MARKA, K.GRUP_KODU, K.KOD_1, K.KOD_2, CAST(N'' AS NVARCHAR(10)) AS KOD_3,
           T.STHAR_GCMIK AS miktar, T.FIRMA_DOVTUT AS TESLIMMIK, T.STHAR_GCMIK - T.FIRMA_DOVTUT AS KALANMIK,
           ROUND((T.STHAR_GCMIK - T.FIRMA_DOVTUT) * ISNULL(T.STHAR_NF, 0), 2) AS kalantutar,
           CASE WHEN D.BAKIYE >= T.STHAR_GCMIK - T.FIRMA_DOVTUT THEN 'TAMAMI' ELSE 'KISMEN' END AS durumu,
           D.BAKIYE
    FROM dbo.TBLSIPATRA T
    JOIN dbo.TB_STOKDEPO D ON D.STOK_KODU = T.STOK_KODU AND D.DEPO_KODU = 1
    LEFT JOIN dbo.TB_STOKSABIT K ON K.STOK_KODU = T.STOK_KODU
    LEFT JOIN dbo.TB_CARISABIT C ON C.CARI_KOD = T.STHAR_CARIKOD
    LEFT JOIN dbo.TB_PLSKAYIT P ON P.KOD = C.PLASIYER_KODU
    WHERE T.STHAR_GCKOD = 'C' AND T.STHAR_HTUR = 'H' AND T.STHAR_GCMIK > T.FIRMA_DOVTUT AND D.BAKIYE > 0
    ORDER BY C.CARI_ISIM, T.FISNO, T.STRA_SIPKONT;
END
GO

-- Open ERP customer-order lines the main warehouse cannot ship (no stock),
-- with the quantity open on purchase orders (stok_satsipmik).
CREATE OR ALTER PROCEDURE dbo.ap_SevkEdilemeyenStok
AS
BEGIN
    SET NOCOUNT ON;
    SELECT P.BOLGE AS kod1, C.PLASIYER_KODU, T.STHAR_CARIKOD AS CARI_KOD, C.CARI_ISIM AS cari_isim,
           T.FISNO AS fisno, T.STHAR_TARIH AS tarih, T.STOK_KODU AS stok_kodu, K.STOK_ADI AS stok_adi,
           K.URETICI_KODU, K.MARKA, K.GRUP_KODU, K.KOD_1, K.KOD_2, CAST(N'' AS NVARCHAR(10)) AS KOD_3,
           T.STHAR_GCMIK AS miktar, T.FIRMA_DOVTUT AS TESLIMMIK, T.STHAR_GCMIK - T.FIRMA_DOVTUT AS KALANMIK,
           ROUND((T.STHAR_GCMIK - T.FIRMA_DOVTUT) * ISNULL(T.STHAR_NF, 0), 2) AS kalantutar,
           ISNULL((SELECT SUM(G.STHAR_GCMIK - G.FIRMA_DOVTUT) FROM dbo.TBLSIPATRA G
                   WHERE G.STOK_KODU = T.STOK_KODU AND G.STHAR_GCKOD = 'G' AND G.STHAR_HTUR = 'H'), 0)
               AS stok_satsipmik
    FROM dbo.TBLSIPATRA T
    LEFT JOIN dbo.TB_STOKDEPO D ON D.STOK_KODU = T.STOK_KODU AND D.DEPO_KODU = 1
    LEFT JOIN dbo.TB_STOKSABIT K ON K.STOK_KODU = T.STOK_KODU
    LEFT JOIN dbo.TB_CARISABIT C ON C.CARI_KOD = T.STHAR_CARIKOD
    LEFT JOIN dbo.TB_PLSKAYIT P ON P.KOD = C.PLASIYER_KODU
    WHERE T.STHAR_GCKOD = 'C' AND T.STHAR_HTUR = 'H' AND T.STHAR_GCMIK > T.FIRMA_DOVTUT
      AND ISNULL(D.BAKIYE, 0) <= 0
    ORDER BY C.CARI_ISIM, T.FISNO, T.STRA_SIPKONT;
END
GO

-- The lines of one order as the order detail window edits them.
CREATE OR ALTER PROCEDURE dbo.ap_SiparisDetayKalem
    @siparis_no INT
AS
BEGIN
    SET NOCOUNT ON;
    SELECT D.inckeyno, ROW_NUMBER() OVER (ORDER BY D.inckeyno) AS SIRA, D.stok_kodu, K.STOK_ADI AS stok_adi,
           D.sp_not, K.MARKA AS marka, K.URETICI_KODU, K.RAF_KODU, D.brutfiyat, D.miktar, D.genel_isk1,
           D.genel_isk2, D.genel_isk3, D.isk1, D.isk2, D.isk3, D.isk4, D.isk5, D.isk6, D.netfiyat,
           ROUND(D.netfiyat * D.miktar, 2) AS nettoplam, ISNULL(S.BAKIYE, 0) AS stok_bakiye,
           ISNULL(K.BR1_PAYDA, 1) AS br1_payda, D.kdv_orani, ISNULL(O.DEPO_KODU, 1) AS DEPO_KODU
    FROM dbo.tb_siparisdetay D
    JOIN dbo.tb_siparis O ON O.siparis_no = D.siparis_no
    LEFT JOIN dbo.TB_STOKSABIT K ON K.STOK_KODU = D.stok_kodu
    LEFT JOIN dbo.TB_STOKDEPO S ON S.STOK_KODU = D.stok_kodu AND S.DEPO_KODU = 1
    WHERE D.siparis_no = @siparis_no
    ORDER BY D.inckeyno;
END
GO

-- The sales representatives, by code.
CREATE OR ALTER PROCEDURE dbo.ap_GetPlasiyer
AS
BEGIN
    SET NOCOUNT ON;
    SELECT P.KOD AS PLASIYER_KODU, P.ACIKLAMA
    FROM dbo.TB_PLSKAYIT P
    ORDER BY P.KOD;
END
GO
IF EXISTS (SELECT 1 FROM dbo.TB_SEMA_SURUM WHERE BETIK = N'85_order_tracking_procedures')
    UPDATE dbo.TB_SEMA_SURUM SET SURUM = 5 WHERE BETIK = N'85_order_tracking_procedures';
ELSE
    INSERT INTO dbo.TB_SEMA_SURUM (BETIK, SURUM) VALUES (N'85_order_tracking_procedures', 5);
GO
