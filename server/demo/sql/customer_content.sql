-- Demo content of the customer objects, derived from the generated
-- customers and products (deterministic: it depends only on their rows).
-- Fixed accounts: BAYI01 has no permission row on terminal 1 and a
-- restricted row on terminal 2; BAYI02 hides quantities, POS and the brand
-- analysis; BAYI04 may neither order nor search.

INSERT INTO TB_CARIYETKI (CARI_KOD, TERMINAL_NO, SIPARIS_GECME, ARAMA_YAPSIN, HAREKET_GORME, YASLANDIRMA_GORME,
                          POS_KULLANIM, BEKLEMEVRAK_GORME, ENCOKSATAN_GORME, REPXPERT_GORME, RESIM_GOSTER,
                          MUADIL_GOSTER, MIKTAR_GOSTERME)
VALUES ('BAYI01', 2, 1, 1, 0, 0, 0, 1, 1, 0, 1, 0, 0),
       ('BAYI02', 0, 1, 1, 1, 1, 0, 1, 1, 0, 1, 1, 1),
       ('BAYI04', 0, 0, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0);

-- One customer in nine has a row for all its terminals; the flags follow
-- the bits of its row number.
INSERT INTO TB_CARIYETKI (CARI_KOD, TERMINAL_NO, SIPARIS_GECME, ARAMA_YAPSIN, HAREKET_GORME, YASLANDIRMA_GORME,
                          POS_KULLANIM, BEKLEMEVRAK_GORME, ENCOKSATAN_GORME, REPXPERT_GORME, RESIM_GOSTER,
                          MUADIL_GOSTER, MIKTAR_GOSTERME)
SELECT CARI_KOD, 0, (rowid / 9) % 5 <> 0, 1, (rowid / 9) % 2, (rowid / 18) % 2, (rowid / 9) % 3 <> 0, 1,
       (rowid / 27) % 2, (rowid / 9) % 4 <> 0, 1, (rowid / 9) % 7 <> 0, (rowid / 9) % 6 = 0
FROM TB_CARISABIT
WHERE rowid % 9 = 0 AND CARI_KOD NOT LIKE 'BAYI%';

-- Open debit items: the positive balance of a customer split into three
-- invoices due 75, 35 and 5 days before its last account movement, plus one
-- due 20 days after it.
INSERT INTO TB_CARIACIKKALEM (CARI_KOD, BELGE_NO, BELGE_TARIHI, VADE_TARIHI, TUTAR)
SELECT B.CARI_KOD, 'FTR' || printf('%09d', B.rowid * 4 + P.N), datetime(B.SON_HAREKET_TARIHI, P.FATURA),
       datetime(B.SON_HAREKET_TARIHI, P.VADE), ROUND(B.BAKIYE * P.PAY, 2)
FROM TB_CARIBAKIYE B
JOIN (SELECT 1 AS N, '-105 days' AS FATURA, '-75 days' AS VADE, 0.30 AS PAY
      UNION ALL SELECT 2, '-65 days', '-35 days', 0.25
      UNION ALL SELECT 3, '-35 days', '-5 days', 0.25
      UNION ALL SELECT 4, '-10 days', '+20 days', 0.20) P
WHERE B.BAKIYE > 0;

-- Orders transferred earlier: one for one customer in four (ERP number
-- "B2B" + twelve digits), for the order lookups. The demo dealer's orders,
-- with their lines, and the waiting orders of the back office come from
-- OrderTrackingObjects.cpp.
INSERT INTO tb_siparis (cari_kodu, kayit_carikodu, tarih, plasiyermi, plasiyer_kodu, kosul_kodu, siparis_not,
                        SUBE_KODU, DEPO_KODU, brut_toplam, iskonto, kdv, genel_toplam, onaylanmis, entegre,
                        entegre_no, onay_tarih, aktaran)
SELECT C.CARI_KOD, C.CARI_KOD, datetime(B.SON_HAREKET_TARIHI, '-' || (10 + C.rowid % 20) || ' days'), 'H', '',
       C.KOSUL_KODU, '', 0, 1, 2000 + (C.rowid * 53) % 8000, 0, ROUND((2000 + (C.rowid * 53) % 8000) * 0.2, 2),
       ROUND((2000 + (C.rowid * 53) % 8000) * 1.2, 2), 'E', 'E', 'B2B' || printf('%012d', C.rowid),
       datetime(B.SON_HAREKET_TARIHI, '-' || (9 + C.rowid % 20) || ' days'), 'DESTEK'
FROM TB_CARISABIT C JOIN TB_CARIBAKIYE B ON B.CARI_KOD = C.CARI_KOD
WHERE C.rowid % 4 = 0 AND C.CARI_KOD <> 'BAYI01';

-- Column settings of the product and basket grids (kl_*: 0 off, 1 on,
-- 2 not offered). BAYI01 sees every column of the walkthroughs, the
-- warehouse balances among them; BAYI02 has a few columns off, a few not
-- offered and its own caption for the customer price; BAYI05 has the three
-- general discounts off; BAYI03 holds a value outside 0-2 (shown, its
-- settings row left at its default); PLS01 has a row of its own.
UPDATE TB_CARISABIT SET kl_bakiye = 1, kl_rafkodu = 1 WHERE CARI_KOD = 'BAYI01';
UPDATE TB_CARISABIT SET kl_marka = 0, kl_arac = 0, kl_min_siparisadet = 0, kl_kampanya_fiyati = 2,
    kl_isk4 = 2, kl_isk6 = 2, kl_dovizfiat = 2, kl_doviztipi = 2, kl_sizin_fiyatiniz = 1,
    kl_baslik = 'BAYİ FİYATI'
WHERE CARI_KOD = 'BAYI02';
UPDATE TB_CARISABIT SET kl_isk1 = 0, kl_isk2 = 0, kl_isk3 = 0, kl_bakiye = 1 WHERE CARI_KOD = 'BAYI05';
UPDATE TB_CARISABIT SET kl_arac = 5, kl_bakiye = 1 WHERE CARI_KOD = 'BAYI03';
UPDATE tb_plasiyer SET kl_sizin_fiyatiniz = 1, kl_baslik = 'MÜŞTERİ FİYATI', kl_carpan = 1.1,
    kl_dovizfiat = 0, kl_doviztipi = 0, kl_isk_fiat = 0, kl_isk7 = 0
WHERE plasiyer_giris_kodu = 'PLS01';
