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
