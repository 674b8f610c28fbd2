-- Order-balance operations: the decisions customers and sales
-- representatives record on open ERP order lines ("SEVK" ship, "IPTAL"
-- cancel) and the back office works off.
SET ANSI_NULLS ON;
SET QUOTED_IDENTIFIER ON;
GO
-- The open operations ("A") of every customer, oldest first, with the
-- customer's and the product's names; inc_key_no is what closing one binds.
CREATE OR ALTER PROCEDURE dbo.ap_SiparisBakiyeIslemleri
AS
BEGIN
    SET NOCOUNT ON;
    SELECT I.inc_key_no, I.cari_kod, C.CARI_ISIM AS cari_isim, I.islem_tarih, I.stok_kodu,
           S.STOK_ADI AS stok_adi, I.siparis_no, I.kalan_miktar, I.islem, I.ACIKLAMA,
           I.KAYITID, I.TERMINALNO
    FROM dbo.tb_siparisbakiyeislem I
    LEFT JOIN dbo.TB_CARISABIT C ON C.CARI_KOD = I.cari_kod
    LEFT JOIN dbo.TB_STOKSABIT S ON S.STOK_KODU = I.stok_kodu
    WHERE I.durum = 'A'
    ORDER BY I.islem_tarih, I.inc_key_no;
END
GO
IF EXISTS (SELECT 1 FROM dbo.TB_SEMA_SURUM WHERE BETIK = N'87_order_balance_procedures')
    UPDATE dbo.TB_SEMA_SURUM SET SURUM = 1 WHERE BETIK = N'87_order_balance_procedures';
ELSE
    INSERT INTO dbo.TB_SEMA_SURUM (BETIK, SURUM) VALUES (N'87_order_balance_procedures', 1);
GO
