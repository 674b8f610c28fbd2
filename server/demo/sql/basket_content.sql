-- Demo baskets (tb_sepet, and through it vw_pls_aciksepet and
-- vw_musteri_aciksepet). SQLite text, run after the customer content.
-- UX_SEPET_SATIR allows one line per customer and product, so the
-- generated picks that would repeat a product are skipped (OR IGNORE).
--
-- The dealer's own lines for BAYI01, lines a representative put in
-- for BAYI05, and one to three lines for one customer in eleven.
INSERT OR IGNORE INTO tb_sepet (cari_kodu, stok_kodu, miktar, plasiyermi, plasiyer_kodu, terminal_no, cep_isk, kayit_id,
                      sp_not, OZELFIYAT, sp_onay, kayit_zamani)
SELECT 'BAYI01', S.STOK_KODU, 2 * N.N, 'H', '', 1, 0, 'BAYI01', '', 0, 1,
       datetime(B.SON_HAREKET_TARIHI, '-' || N.N || ' hours')
FROM (SELECT 1 AS N UNION ALL SELECT 2 UNION ALL SELECT 3) N
JOIN TB_STOKSABIT S ON S.rowid = (SELECT MIN(rowid) FROM TB_STOKSABIT) + N.N * 3
JOIN TB_CARIBAKIYE B ON B.CARI_KOD = 'BAYI01';

INSERT OR IGNORE INTO tb_sepet (cari_kodu, stok_kodu, miktar, plasiyermi, plasiyer_kodu, terminal_no, cep_isk, kayit_id,
                      sp_not, OZELFIYAT, sp_onay, kayit_zamani)
SELECT 'BAYI05', S.STOK_KODU, 5, 'E', P.plasiyer_giris_kodu, 1, 0, P.plasiyer_giris_kodu, 'Plasiyer ekledi', 0, 1,
       datetime(B.SON_HAREKET_TARIHI, '-' || N.N || ' hours')
FROM (SELECT 1 AS N UNION ALL SELECT 2) N
JOIN TB_STOKSABIT S ON S.rowid = (SELECT MIN(rowid) FROM TB_STOKSABIT) + N.N * 5
JOIN TB_CARIBAKIYE B ON B.CARI_KOD = 'BAYI05'
JOIN TB_CARISABIT C ON C.CARI_KOD = 'BAYI05'
JOIN tb_plasiyer P ON P.PLASIYER_KODU = C.PLASIYER_KODU;

INSERT OR IGNORE INTO tb_sepet (cari_kodu, stok_kodu, miktar, plasiyermi, plasiyer_kodu, terminal_no, cep_isk, kayit_id,
                      sp_not, OZELFIYAT, sp_onay, kayit_zamani)
SELECT C.CARI_KOD, S.STOK_KODU, 1 + (C.rowid + N.N) % 6,
       CASE WHEN P.plasiyer_giris_kodu IS NOT NULL AND C.rowid % 2 = 0 THEN 'E' ELSE 'H' END,
       CASE WHEN P.plasiyer_giris_kodu IS NOT NULL AND C.rowid % 2 = 0 THEN P.plasiyer_giris_kodu ELSE '' END,
       1, 0,
       CASE WHEN P.plasiyer_giris_kodu IS NOT NULL AND C.rowid % 2 = 0 THEN P.plasiyer_giris_kodu ELSE C.CARI_KOD END,
       '', 0, 1, datetime(B.SON_HAREKET_TARIHI, '-' || (N.N * 7) || ' hours')
FROM TB_CARISABIT C
JOIN TB_CARIBAKIYE B ON B.CARI_KOD = C.CARI_KOD
JOIN (SELECT 1 AS N UNION ALL SELECT 2 UNION ALL SELECT 3) N ON N.N <= 1 + C.rowid % 3
JOIN TB_STOKSABIT S ON S.rowid = (SELECT MIN(rowid) FROM TB_STOKSABIT)
                                 + (C.rowid * 7 + N.N * 13) % (SELECT COUNT(*) FROM TB_STOKSABIT)
LEFT JOIN tb_plasiyer P ON P.PLASIYER_KODU = C.PLASIYER_KODU AND P.KULLANICITIPI = 1
WHERE C.rowid % 11 = 0 AND C.CARI_KOD NOT LIKE 'BAYI%';

-- Lines the representative PLS01 put in for two of its own customers (not
-- the BAYI accounts), so its open-basket chooser (Ctrl+M) has something to
-- offer.
INSERT OR IGNORE INTO tb_sepet (cari_kodu, stok_kodu, miktar, plasiyermi, plasiyer_kodu, terminal_no, cep_isk,
                                kayit_id, sp_not, OZELFIYAT, sp_onay, kayit_zamani)
SELECT C.CARI_KOD, S.STOK_KODU, 4 * N.N, 'E', 'PLS01', 1, 0, 'PLS01', '', 0, 1,
       datetime(B.SON_HAREKET_TARIHI, '-' || N.N || ' hours')
FROM (SELECT CARI_KOD FROM TB_CARISABIT
      WHERE PLASIYER_KODU = 'P01' AND CARI_KOD NOT LIKE 'BAYI%' ORDER BY CARI_KOD LIMIT 2) C
JOIN TB_CARIBAKIYE B ON B.CARI_KOD = C.CARI_KOD
JOIN (SELECT 1 AS N UNION ALL SELECT 2) N
JOIN TB_STOKSABIT S ON S.rowid = (SELECT MIN(rowid) FROM TB_STOKSABIT) + 20 + N.N * 4;

-- Three products in the baskets of four customers each (customers outside
-- the BAYI accounts whose baskets already hold lines), for "Ürün Sepet
-- Müşteri Listesi".
INSERT OR IGNORE INTO tb_sepet (cari_kodu, stok_kodu, miktar, plasiyermi, plasiyer_kodu, terminal_no, cep_isk,
                                kayit_id, sp_not, OZELFIYAT, sp_onay, kayit_zamani)
SELECT C.CARI_KOD, S.STOK_KODU, 1 + C.N, 'H', '', 1, 0, C.CARI_KOD, '', 0, 1,
       datetime(B.SON_HAREKET_TARIHI, '-' || (C.N + S.N) || ' hours')
FROM (SELECT X.CARI_KOD, (SELECT COUNT(DISTINCT Y.cari_kodu) FROM tb_sepet Y
                          WHERE Y.cari_kodu < X.CARI_KOD AND Y.cari_kodu NOT LIKE 'BAYI%') AS N
      FROM (SELECT DISTINCT cari_kodu AS CARI_KOD FROM tb_sepet WHERE cari_kodu NOT LIKE 'BAYI%') X
      ORDER BY X.CARI_KOD LIMIT 4) C
JOIN TB_CARIBAKIYE B ON B.CARI_KOD = C.CARI_KOD
JOIN (SELECT K.STOK_KODU, K.rowid - (SELECT MIN(rowid) FROM TB_STOKSABIT) AS N
      FROM TB_STOKSABIT K WHERE K.rowid - (SELECT MIN(rowid) FROM TB_STOKSABIT) IN (40, 41, 42)) S;

-- Watch lists. BAYI01 waits for four products not in its basket: one in
-- stock (1VAR), one at the critical level (2KRT, already chosen for the
-- basket), one on its way (3YOL) and one out of stock (5YOK); the first two
-- come up at the hourly check.
INSERT INTO tb_stoktakiplistesi (CARI_KODU, STOK_KODU, MIKTAR, onay, KAYIT_ZAMANI)
SELECT 'BAYI01', L.STOK_KODU, D.MIKTAR, D.ONAY, datetime(B.SON_HAREKET_TARIHI, '-' || D.MIKTAR || ' days')
FROM (SELECT '1VAR' AS DURUM, 3 AS MIKTAR, 0 AS ONAY UNION ALL SELECT '2KRT', 2, 1
      UNION ALL SELECT '3YOL', 4, 0 UNION ALL SELECT '5YOK', 5, 0) D
JOIN VW_LISTE L ON L.STOK_KODU = (SELECT MIN(V.STOK_KODU) FROM VW_LISTE V
                                  WHERE V.STOK_DURUM = D.DURUM AND V.LISTE_FIAT > 0
                                    AND V.STOK_KODU NOT IN (SELECT stok_kodu FROM tb_sepet
                                                            WHERE cari_kodu = 'BAYI01'))
JOIN TB_CARIBAKIYE B ON B.CARI_KOD = 'BAYI01';

-- One to three watched products for one customer in five outside the BAYI
-- accounts, over every representative's customers.
INSERT OR IGNORE INTO tb_stoktakiplistesi (CARI_KODU, STOK_KODU, MIKTAR, onay, KAYIT_ZAMANI)
SELECT C.CARI_KOD, S.STOK_KODU, 1 + (C.rowid + N.N) % 9, 0,
       datetime(B.SON_HAREKET_TARIHI, '-' || (N.N * 11 + C.rowid % 5) || ' hours')
FROM TB_CARISABIT C
JOIN TB_CARIBAKIYE B ON B.CARI_KOD = C.CARI_KOD
JOIN (SELECT 1 AS N UNION ALL SELECT 2 UNION ALL SELECT 3) N ON N.N <= 1 + C.rowid % 3
JOIN TB_STOKSABIT S ON S.rowid = (SELECT MIN(rowid) FROM TB_STOKSABIT)
                                 + (C.rowid * 11 + N.N * 17) % (SELECT COUNT(*) FROM TB_STOKSABIT)
WHERE C.rowid % 5 = 0 AND C.CARI_KOD NOT LIKE 'BAYI%';
