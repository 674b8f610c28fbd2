-- The basket's lines priced for the customer each belongs to, and with
-- everything the basket page shows (same conventions as company.sql). The
-- procedures of server/schema/60_basket_procedures.sql select from them.
--
-- VW_SEPET_TUTAR: the prices. Unit net price (NETMALIYET): the line's
-- special price when it has one (OZELFIYAT > 0), else the customer's net
-- cost under its condition code (VW_LISTE_KOSUL; condition LISTE when the
-- card has none or an unknown one) less the line's pocket discount cep_isk.
-- ISKFIAT is the list price after the general discounts ORAN1..ORAN3, so
-- ISKFIAT - NETMALIYET is the line discount. A line whose product no longer
-- exists stays (prices 0, a special price kept): the second branch, so it
-- can still be seen and deleted.
--
-- The product views are joined with inner joins, so SQLite folds them into
-- the query and reads only the basket's products (a LEFT JOIN to a view
-- that is itself a join makes SQLite build the whole view first).
CREATE VIEW VW_SEPET_TUTAR AS
SELECT L.*,
       ROUND(L.NETMALIYET * (1 + L.KDV_ORANI / 100.0), 3) AS KDVNETMALIYET,
       ROUND(L.miktar * L.NETMALIYET, 2) AS NETTOPLAM,
       ROUND(ROUND(L.miktar * L.NETMALIYET, 2) * (1 + L.KDV_ORANI / 100.0), 2) AS KDVLINETTOPLAM
FROM (SELECT SP.inckeyno AS INCKEYNO, SP.cari_kodu, SP.plasiyermi, SP.plasiyer_kodu, SP.terminal_no, SP.sp_onay,
             SP.stok_kodu, SP.miktar, F.LISTE_FIAT AS Liste_fiat, F.ORAN1, F.ORAN2, F.ORAN3, F.ORAN4, F.ORAN5,
             F.ORAN6, F.ORAN7, SP.cep_isk, SP.OZELFIYAT,
             CASE WHEN SP.OZELFIYAT > 0 THEN SP.OZELFIYAT
                  ELSE ROUND(F.NETMALIYET * (1 - SP.cep_isk / 100.0), 4) END AS NETMALIYET,
             F.ISKFIAT, F.KDV_ORANI
      FROM tb_sepet SP
      LEFT JOIN TB_CARISABIT C ON C.CARI_KOD = SP.cari_kodu
      JOIN VW_LISTE_KOSUL F ON F.STOK_KODU = SP.stok_kodu
                            AND F.KOSUL_KODU = COALESCE((SELECT K.KOSUL_KODU FROM TB_KOSUL K
                                                         WHERE K.KOSUL_KODU = C.KOSUL_KODU), 'LISTE')
      UNION ALL
      SELECT SP.inckeyno, SP.cari_kodu, SP.plasiyermi, SP.plasiyer_kodu, SP.terminal_no, SP.sp_onay,
             SP.stok_kodu, SP.miktar, 0, 0, 0, 0, 0, 0, 0, 0, SP.cep_isk, SP.OZELFIYAT,
             CASE WHEN SP.OZELFIYAT > 0 THEN SP.OZELFIYAT ELSE 0 END, 0, 0
      FROM tb_sepet SP
      WHERE NOT EXISTS (SELECT 1 FROM TB_STOKSABIT S WHERE S.STOK_KODU = SP.stok_kodu)) L;

-- VW_SEPET: the priced lines with the product's and the recorder's columns
-- of the basket page, from the tables (MUADIL as VW_LISTE computes it).
CREATE VIEW VW_SEPET AS
SELECT T.INCKEYNO, T.cari_kodu, T.plasiyermi, T.plasiyer_kodu, T.terminal_no, SP.kayit_id, T.sp_onay, T.stok_kodu,
       COALESCE(S.STOK_ADI, '') AS STOK_ADI, COALESCE(S.IMG, 0) AS IMG, COALESCE(SP.sp_not, '') AS sp_not,
       CASE WHEN T.plasiyermi = 'E' THEN COALESCE(P.ADI, SP.kayit_id)
            ELSE COALESCE(SP.kayit_id, T.cari_kodu) || ' (T' || COALESCE(T.terminal_no, 0) || ')' END AS sepet_kayit,
       S.URETICI_KODU AS uretici_kodu, SP.kayit_zamani, S.MARKA AS marka,
       CASE WHEN COALESCE(S.MUADILID, 0) = 0 THEN 0
            WHEN EXISTS (SELECT 1 FROM TB_STOKSABIT M JOIN TB_STOKDEPO MD ON MD.STOK_KODU = M.STOK_KODU
                         WHERE M.MUADILID = S.MUADILID AND M.STOK_KODU <> S.STOK_KODU AND MD.BAKIYE > 0)
            THEN 1 ELSE 2 END AS muadil,
       COALESCE(S.MUADIL_KOD, '') AS muadil_kod, T.miktar,
       D1.DURUM AS stok_durum, D2.DURUM AS stok_durum1, D3.DURUM AS stok_durum2, '' AS stok_durum3,
       COALESCE(D1.FABRIKA_DURUM, 0) AS TSTOKDURUM,
       D1.BAKIYE AS STOK_BAKIYE, D2.BAKIYE AS STOK_BAKIYE1, D3.BAKIYE AS STOK_BAKIYE2,
       D1.BAKIYE + D2.BAKIYE + D3.BAKIYE AS STOK_BAKIYE3,
       S.OLCU_BR1 AS olcu_br1, S.BR1_PAYDA, S.BR2_PAYDA, T.Liste_fiat, T.ORAN1, T.ORAN2, T.ORAN3, T.ORAN4, T.ORAN5,
       T.ORAN6, T.ORAN7, T.cep_isk, T.OZELFIYAT, T.NETMALIYET, T.KDVNETMALIYET, T.NETTOPLAM, T.KDVLINETTOPLAM,
       S.RAF_KODU AS raf_kodu, COALESCE(S.KAMPANYA, 0) AS KAMPANYA, S.RENK1, T.ISKFIAT, T.KDV_ORANI
FROM VW_SEPET_TUTAR T
JOIN tb_sepet SP ON SP.inckeyno = T.INCKEYNO
LEFT JOIN TB_STOKSABIT S ON S.STOK_KODU = T.stok_kodu
LEFT JOIN TB_STOKDEPO D1 ON D1.STOK_KODU = T.stok_kodu AND D1.DEPO_KODU = 1
LEFT JOIN TB_STOKDEPO D2 ON D2.STOK_KODU = T.stok_kodu AND D2.DEPO_KODU = 2
LEFT JOIN TB_STOKDEPO D3 ON D3.STOK_KODU = T.stok_kodu AND D3.DEPO_KODU = 3
LEFT JOIN tb_plasiyer P ON T.plasiyermi = 'E' AND P.plasiyer_giris_kodu = SP.kayit_id;

-- The stock watch list: products a customer waits for, with the quantity
-- it wants. onay 1: chosen in the arrivals window for moving into the
-- basket. One row per customer and product: a second insert of the same
-- product fails with 2627 (two terminals adding it at once end with one).
CREATE TABLE tb_stoktakiplistesi (
    INCKEYNO INTEGER PRIMARY KEY AUTOINCREMENT,
    CARI_KODU VARCHAR(35) NOT NULL COLLATE NOCASE,
    STOK_KODU VARCHAR(35) NOT NULL COLLATE NOCASE,
    MIKTAR FLOAT NOT NULL DEFAULT 0,
    onay INT NOT NULL DEFAULT 0,
    KAYIT_ZAMANI DATETIME DEFAULT (strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime'))
);
CREATE UNIQUE INDEX UX_STOKTAKIP_SATIR ON tb_stoktakiplistesi (CARI_KODU, STOK_KODU);
