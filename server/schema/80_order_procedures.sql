-- Sending the basket as an order, and the overdue-debt check that runs
-- before it (and after each login and customer change).
--
-- The tables these procedures use (tb_siparis, tb_siparisdetay,
-- tb_siparis_temp, tb_siparis_gonderim, tb_odemeistek, tb_sevktipi,
-- TB_CARIODEMEONCE) are described in docs/orders.md; the open items come
-- from TB_CARIACIKKALEM.
SET ANSI_NULLS ON;
SET QUOTED_IDENTIFIER ON;
GO
-- The overdue debt of a customer: one row whose S1 is the sum of the open
-- items that fell due more than @VADE days before today (NULL or a
-- negative @VADE: every item due before today). 0 when there is none.
CREATE OR ALTER PROCEDURE dbo.ap_VadeKontrolSistemi
    @CARIKOD VARCHAR(35),
    @VADE INT = 0
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @GUN INT = CASE WHEN ISNULL(@VADE, 0) < 0 THEN 0 ELSE ISNULL(@VADE, 0) END;
    DECLARE @SINIR DATETIME = DATEADD(DAY, -@GUN, CAST(CAST(GETDATE() AS DATE) AS DATETIME));
    SELECT CAST(ROUND(ISNULL(SUM(TUTAR), 0), 2) AS FLOAT) AS S1
    FROM dbo.TB_CARIACIKKALEM
    WHERE CARI_KOD = @CARIKOD AND VADE_TARIHI < @SINIR;
END
GO
-- The shipping types of the order-info dialog for a customer: the first
-- row "SEÇİNİZ" (no choice), then the types; the types kept for sales
-- representatives only when @TIP is 1.
CREATE OR ALTER PROCEDURE dbo.ap_CariSepetSevkTipiGetir
    @CARIKOD VARCHAR(35),
    @TIP BIT = 0
AS
BEGIN
    SET NOCOUNT ON;
    SELECT SEVK_TIPI, ISNULL(SEVK_ACIKLAMA, N'') AS SEVK_ACIKLAMA, ISNULL(SEVK_DETAY, N'') AS SEVK_DETAY
    FROM dbo.tb_sevktipi
    WHERE PLASIYER = 0 OR ISNULL(@TIP, 0) = 1
    ORDER BY SIRA;
END
GO
-- Whether a customer's order must be paid before it is recorded: one row,
-- ODEMEONCE (bit) and ODENECEK_TUTAR (the amount to pay, the basket's
-- grand total). Orders a sales representative sends are never held.
CREATE OR ALTER PROCEDURE dbo.ap_OdemeyeYonlendir
    @CARIKOD VARCHAR(35),
    @TUTAR FLOAT = 0,
    @NAKLIYE BIT = 0,
    @PLASIYERMI BIT = 0
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @ONCE BIT = 0;
    IF ISNULL(@PLASIYERMI, 0) = 0 AND EXISTS (SELECT 1 FROM dbo.TB_CARIODEMEONCE WHERE CARI_KOD = @CARIKOD)
        SET @ONCE = 1;
    SELECT @ONCE AS ODEMEONCE,
           CAST(CASE WHEN @ONCE = 1 THEN ROUND(ISNULL(@TUTAR, 0), 2) ELSE 0 END AS FLOAT) AS ODENECEK_TUTAR;
END
GO
-- Records the request to pay an order first; @ODEMENO is its number, which
-- the payment page's address carries.
CREATE OR ALTER PROCEDURE dbo.ap_OdemeIstekKaydet
    @CARIKOD VARCHAR(35),
    @PLASIYERMI VARCHAR(1),
    @PLASIYERKODU VARCHAR(35),
    @TERMINALNO INT,
    @TUMU BIT,
    @SIPARISNOT NVARCHAR(280),
    @SEVKTIPI VARCHAR(4),
    @SEVKFIRMA NVARCHAR(50),
    @GONDERENID VARCHAR(35),
    @NAKLIYE FLOAT,
    @SUBEKODU VARCHAR(1),
    @DEPOKODU VARCHAR(10),
    @TUTAR FLOAT,
    @ODEMENO INT = NULL OUTPUT
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO dbo.tb_odemeistek (CARI_KOD, PLASIYERMI, PLASIYER_KODU, TERMINAL_NO, TUMU, SIPARIS_NOT, SEVKTIPI,
                                   SEVKFIRMA, GONDEREN_ID, NAKLIYE, SUBE_KODU, DEPO_KODU, TUTAR, TARIH, DURUM)
    VALUES (@CARIKOD, @PLASIYERMI, ISNULL(@PLASIYERKODU, ''), @TERMINALNO, ISNULL(@TUMU, 1), @SIPARISNOT,
            ISNULL(@SEVKTIPI, ''), ISNULL(@SEVKFIRMA, N''), @GONDERENID, ISNULL(@NAKLIYE, 0), @SUBEKODU,
            @DEPOKODU, ISNULL(@TUTAR, 0), GETDATE(), 'B');
    SET @ODEMENO = CAST(SCOPE_IDENTITY() AS INT);
END
GO
-- Turns the marked lines (sp_onay 1) of the customer's basket, all of them
-- (@TUMU 1) or the user's, into one order waiting for transfer
-- (onaylanmis 'H') and takes them out of the basket, all at once or not at
-- all. @MESAJ answers the order number, to be appended to the success
-- message. An error (no marked line, a product no longer in the list)
-- changes nothing and carries its text to the client.
--
-- @GONDERIMNO is the client's key of this send: a send repeated with a key
-- that already made an order (its answer was lost with the connection)
-- makes none and answers that order again.
CREATE OR ALTER PROCEDURE dbo.ap_SiparisKaydetDepo
    @CARIKOD VARCHAR(35),
    @PLASIYERMI VARCHAR(1),
    @PLASIYERKODU VARCHAR(35),
    @TERMINALNO INT,
    @TUMU BIT,
    @SIPARISNOT NVARCHAR(280),
    @SEVKTIPI VARCHAR(4),
    @SEVKFIRMA NVARCHAR(50),
    @NAKLIYE BIT,
    @SUBEKODU VARCHAR(1),
    @DEPOKODU INT,
    @MESAJ NVARCHAR(250) = N'' OUTPUT,
    @GONDERENID VARCHAR(35),
    @GONDERIMNO VARCHAR(40) = NULL
AS
BEGIN
    SET NOCOUNT ON;
    SET XACT_ABORT ON;
    SET @MESAJ = N'';
    DECLARE @PLS VARCHAR(35) = ISNULL(@PLASIYERKODU, '');
    DECLARE @HEPSI BIT = ISNULL(@TUMU, 1);
    DECLARE @NO INT = NULL;
    DECLARE @SATIR INT = 0;
    DECLARE @HATA NVARCHAR(250) = NULL;

    IF ISNULL(@GONDERIMNO, '') <> ''
        SELECT @NO = siparis_no FROM dbo.tb_siparis_gonderim
        WHERE GONDERIM_NO = @GONDERIMNO AND CARI_KOD = @CARIKOD;
    IF @NO IS NOT NULL
    BEGIN
        SELECT @SATIR = COUNT(*) FROM dbo.tb_siparisdetay WHERE siparis_no = @NO;
        SET @MESAJ = N' Sipariş No : ' + CAST(@NO AS NVARCHAR(12)) + N' (' + CAST(@SATIR AS NVARCHAR(12))
                     + N' kalem)';
        RETURN;
    END

    BEGIN TRY
        BEGIN TRANSACTION;

        DROP TABLE IF EXISTS #SATIRLAR;
        SELECT T.INCKEYNO, T.stok_kodu, T.miktar, T.NETMALIYET, T.Liste_fiat, T.KDV_ORANI, T.ORAN1, T.ORAN2,
               T.ORAN3, T.ORAN4, T.ORAN5, T.ORAN6, T.ORAN7, T.cep_isk, T.NETTOPLAM, T.KDVLINETTOPLAM,
               S.kayit_id, S.terminal_no, S.sp_not
        INTO #SATIRLAR
        FROM dbo.VW_SEPET_TUTAR T
        JOIN dbo.tb_sepet S ON S.inckeyno = T.INCKEYNO
        WHERE T.cari_kodu = @CARIKOD AND T.sp_onay = 1
          AND (@HEPSI = 1 OR (T.plasiyermi = @PLASIYERMI AND ISNULL(T.plasiyer_kodu, '') = @PLS
                              AND T.terminal_no = @TERMINALNO));

        IF NOT EXISTS (SELECT 1 FROM #SATIRLAR)
            THROW 50001, N'Sepette işaretli ürün bulunmamaktadır.', 1;
        SELECT TOP 1 @HATA = N'Sepetteki ' + L.stok_kodu
                             + N' kodlu ürün artık listede bulunmamaktadır; sepetten siliniz.'
        FROM #SATIRLAR L
        WHERE NOT EXISTS (SELECT 1 FROM dbo.TB_STOKSABIT K WHERE K.STOK_KODU = L.stok_kodu)
        ORDER BY L.INCKEYNO;
        IF @HATA IS NOT NULL
            THROW 50002, @HATA, 1;

        DECLARE @KOSUL VARCHAR(8) = NULL;
        DECLARE @VADE FLOAT = 0;
        SELECT @KOSUL = C.KOSUL_KODU, @VADE = ISNULL(C.VADE_GUNU, 0)
        FROM dbo.TB_CARISABIT C WHERE C.CARI_KOD = @CARIKOD;
        DECLARE @G1 FLOAT = 0, @G2 FLOAT = 0, @G3 FLOAT = 0;
        SELECT @G1 = ISNULL(K.ORAN1, 0), @G2 = ISNULL(K.ORAN2, 0), @G3 = ISNULL(K.ORAN3, 0)
        FROM dbo.TB_KOSUL K WHERE K.KOSUL_KODU = @KOSUL;

        DECLARE @BRUT FLOAT, @NET FLOAT, @KDV FLOAT, @ISK1 FLOAT, @ISK2 FLOAT, @ISK3 FLOAT;
        SELECT @BRUT = ROUND(SUM(ROUND(miktar * Liste_fiat, 2)), 2),
               @NET = ROUND(SUM(NETTOPLAM), 2),
               @KDV = ROUND(SUM(KDVLINETTOPLAM - NETTOPLAM), 2),
               @ISK1 = ROUND(SUM(ROUND(miktar * Liste_fiat, 2) * ORAN1 / 100.0), 2),
               @ISK2 = ROUND(SUM(ROUND(miktar * Liste_fiat, 2) * (1 - ORAN1 / 100.0) * ORAN2 / 100.0), 2),
               @ISK3 = ROUND(SUM(ROUND(miktar * Liste_fiat, 2) * (1 - ORAN1 / 100.0) * (1 - ORAN2 / 100.0)
                                 * ORAN3 / 100.0), 2)
        FROM #SATIRLAR;

        INSERT INTO dbo.tb_siparis (cari_kodu, kayit_carikodu, tarih, plasiyermi, plasiyer_kodu, kosul_kodu,
                                    siparis_not, SEVKTIPI, SEVKFIRMA, SUBE_KODU, DEPO_KODU, ISNAKLIYE,
                                    NAKLIYE_TUTAR, brut_toplam, iskonto, kdv, genel_toplam, genel_isk1o,
                                    genel_isk2o, genel_isk3o, genel_isk1t, genel_isk2t, genel_isk3t, vade,
                                    onaylanmis, kilitli)
        VALUES (@CARIKOD, @CARIKOD, GETDATE(), @PLASIYERMI, @PLS, @KOSUL, ISNULL(@SIPARISNOT, N''),
                ISNULL(@SEVKTIPI, ''), ISNULL(@SEVKFIRMA, N''), CAST(ISNULL(NULLIF(@SUBEKODU, ''), '0') AS INT),
                ISNULL(@DEPOKODU, 0), ISNULL(@NAKLIYE, 0), 0, @BRUT, ROUND(@BRUT - @NET, 2), @KDV,
                ROUND(@NET + @KDV, 2), @G1, @G2, @G3, @ISK1, @ISK2, @ISK3, @VADE, 'H', 'H');
        SET @NO = CAST(SCOPE_IDENTITY() AS INT);

        INSERT INTO dbo.tb_siparisdetay (siparis_no, kayit_tarih, stok_kodu, miktar, netfiyat, brutfiyat,
                                         kdv_orani, isk1, isk2, isk3, isk4, isk5, isk6, liste_fiat, doviz_tipi,
                                         cari_kodu, kosul_kodu, genel_isk1, genel_isk2, genel_isk3, kayit_id,
                                         gonderen_id, terminal_no, sp_not)
        SELECT @NO, GETDATE(), stok_kodu, miktar, NETMALIYET, Liste_fiat, KDV_ORANI, ORAN4, ORAN5, ORAN6, ORAN7,
               cep_isk, 0, Liste_fiat, 0, @CARIKOD, @KOSUL, ORAN1, ORAN2, ORAN3, kayit_id, @GONDERENID,
               terminal_no, sp_not
        FROM #SATIRLAR
        ORDER BY INCKEYNO;
        SET @SATIR = @@ROWCOUNT;

        DELETE FROM dbo.tb_sepet WHERE inckeyno IN (SELECT INCKEYNO FROM #SATIRLAR);

        IF ISNULL(@GONDERIMNO, '') <> ''
            INSERT INTO dbo.tb_siparis_gonderim (GONDERIM_NO, CARI_KOD, siparis_no, TARIH)
            VALUES (@GONDERIMNO, @CARIKOD, @NO, GETDATE());

        COMMIT TRANSACTION;
    END TRY
    BEGIN CATCH
        IF @@TRANCOUNT > 0
            ROLLBACK TRANSACTION;
        THROW;
    END CATCH
    SET @MESAJ = N' Sipariş No : ' + CAST(@NO AS NVARCHAR(12)) + N' (' + CAST(@SATIR AS NVARCHAR(12))
                 + N' kalem)';
END
GO
IF EXISTS (SELECT 1 FROM dbo.TB_SEMA_SURUM WHERE BETIK = N'80_order_procedures')
    UPDATE dbo.TB_SEMA_SURUM SET SURUM = 1 WHERE BETIK = N'80_order_procedures';
ELSE
    INSERT INTO dbo.TB_SEMA_SURUM (BETIK, SURUM) VALUES (N'80_order_procedures', 1);
GO
