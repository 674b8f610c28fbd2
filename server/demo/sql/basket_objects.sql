-- The basket's lines with everything the basket page shows, priced for the
-- customer the line belongs to (same conventions as company.sql). The
-- procedures of server/schema/60_basket_procedures.sql select from it.
--
-- Unit net price (NETMALIYET): the line's special price when it has one
-- (OZELFIYAT > 0), else the customer's net cost under its condition code
-- (VW_LISTE_KOSUL; condition LISTE when the card has none) less the line's
-- pocket discount cep_isk. ISKFIAT is the list price after the general
-- discounts ORAN1..ORAN3, so ISKFIAT - NETMALIYET is the line discount.
-- A line whose product no longer exists stays visible (and deletable) with
-- prices of 0.
CREATE VIEW VW_SEPET AS
SELECT L.*,
       ROUND(L.NETMALIYET * (1 + L.KDV_ORANI / 100.0), 3) AS KDVNETMALIYET,
       ROUND(L.miktar * L.NETMALIYET, 2) AS NETTOPLAM,
       ROUND(ROUND(L.miktar * L.NETMALIYET, 2) * (1 + L.KDV_ORANI / 100.0), 2) AS KDVLINETTOPLAM
FROM (SELECT SP.inckeyno AS INCKEYNO, SP.cari_kodu, SP.plasiyermi, SP.plasiyer_kodu, SP.terminal_no, SP.kayit_id,
             SP.sp_onay, SP.stok_kodu, COALESCE(V.STOK_ADI, '') AS STOK_ADI, COALESCE(V.IMG, 0) AS IMG,
             COALESCE(SP.sp_not, '') AS sp_not,
             CASE WHEN SP.plasiyermi = 'E' THEN COALESCE(P.ADI, SP.kayit_id)
                  ELSE COALESCE(SP.kayit_id, SP.cari_kodu) || ' (T' || COALESCE(SP.terminal_no, 0) || ')' END
                 AS sepet_kayit,
             V.URETICI_KODU AS uretici_kodu, SP.kayit_zamani, V.MARKA AS marka, COALESCE(V.MUADIL, 0) AS muadil,
             COALESCE(V.MUADIL_KOD, '') AS muadil_kod, SP.miktar,
             V.STOK_DURUM AS stok_durum, V.STOK_DURUM1 AS stok_durum1, V.STOK_DURUM2 AS stok_durum2,
             '' AS stok_durum3, COALESCE(V.TSTOKDURUM, 0) AS TSTOKDURUM,
             V.STOK_BAKIYE, V.STOK_BAKIYE1, V.STOK_BAKIYE2, V.STOK_BAKIYE3,
             V.OLCU_BR1 AS olcu_br1, V.BR1_PAYDA, V.BR2_PAYDA, COALESCE(F.LISTE_FIAT, 0) AS Liste_fiat,
             COALESCE(F.ORAN1, 0) AS ORAN1, COALESCE(F.ORAN2, 0) AS ORAN2, COALESCE(F.ORAN3, 0) AS ORAN3,
             COALESCE(F.ORAN4, 0) AS ORAN4, COALESCE(F.ORAN5, 0) AS ORAN5, COALESCE(F.ORAN6, 0) AS ORAN6,
             COALESCE(F.ORAN7, 0) AS ORAN7, SP.cep_isk, SP.OZELFIYAT,
             CASE WHEN SP.OZELFIYAT > 0 THEN SP.OZELFIYAT
                  ELSE ROUND(COALESCE(F.NETMALIYET, 0) * (1 - SP.cep_isk / 100.0), 4) END AS NETMALIYET,
             COALESCE(F.ISKFIAT, 0) AS ISKFIAT, COALESCE(F.KDV_ORANI, 0) AS KDV_ORANI,
             V.RAF_KODU AS raf_kodu, COALESCE(V.KAMPANYA, 0) AS KAMPANYA, V.RENK1
      FROM tb_sepet SP
      LEFT JOIN TB_CARISABIT C ON C.CARI_KOD = SP.cari_kodu
      LEFT JOIN VW_LISTE V ON V.STOK_KODU = SP.stok_kodu
      LEFT JOIN VW_LISTE_KOSUL F ON F.STOK_KODU = SP.stok_kodu
                                 AND F.KOSUL_KODU = COALESCE(NULLIF(C.KOSUL_KODU, ''), 'LISTE')
      LEFT JOIN tb_plasiyer P ON SP.plasiyermi = 'E' AND P.plasiyer_giris_kodu = SP.kayit_id) L;
