-- Demo content of order submission: the shipping types, and the demo
-- customers that meet the order rules (docs/demo-company.md, "Demo
-- logins"). BAYI01 sends ordinary orders without a question about freight
-- and without paying first; BAYI05 (its Ankara branch) is asked about
-- freight under the cargo limit and pays its orders first. The locks of
-- BAYI02 ("B") and BAYI03 ("C") come from their cards.

INSERT INTO tb_sevktipi (SIRA, SEVK_TIPI, SEVK_ACIKLAMA, SEVK_DETAY, PLASIYER) VALUES
    (0, 'SEÇİNİZ', 'Sevk şeklini seçiniz.', '', 0),
    (1, 'ARAS KARGO', 'Aras Kargo ile gönderilir; kargo ücreti kargo limitinin altında alıcıya aittir.',
     'Son sipariş 16:00', 0),
    (2, 'YURTİÇİ KARGO', 'Yurtiçi Kargo ile gönderilir; kargo ücreti kargo limitinin altında alıcıya aittir.',
     'Son sipariş 15:30', 0),
    (3, 'MNG KARGO', 'MNG Kargo ile gönderilir.', 'Son sipariş 15:00', 0),
    (4, 'ŞİRKET ARACI', 'Dağıtım aracımız ile haftalık güzergâhta teslim edilir.', 'Son sipariş 12:00', 0),
    (5, 'DEPODAN TESLİM', 'Müşteri siparişini depodan kendisi teslim alır.', 'Son sipariş 17:30', 0),
    (6, 'PLASİYER TESLİM', 'Plasiyer ziyaretinde elden teslim edilir.', 'Ziyaret günü', 1);

-- The order limit stays below an ordinary order (two products of the
-- cheapest kinds pass).
UPDATE TB_AYARLAR SET SIPARIS_LIMITTUTAR = 100, SIPARIS_LIMITMESAJ = 'Minimum sipariş tutarı 100,00 TL''dir.';

UPDATE TB_CARISABIT SET IS_KARGOLIMIT = 0 WHERE CARI_KOD = 'BAYI01';
UPDATE TB_CARISABIT SET IS_KARGOLIMIT = 1 WHERE CARI_KOD = 'BAYI05';

INSERT INTO TB_CARIODEMEONCE (CARI_KOD, ACIKLAMA) VALUES ('BAYI05', 'Siparişler ödeme ile onaylanır');
