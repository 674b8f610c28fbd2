-- Fixed content of the demo company: the settings row, branches and
-- warehouses, and the list-price condition. The generator fills in the
-- values that depend on the build (VERSIYON) and the server (ERP login).

INSERT INTO TB_AYARLAR (
    ID, SUBE_KODU, DEPO_KODU, SUBE_ADI,
    PROGRAMMUSTERI_ISPASSIVE, PROGRAMPLASIYER_ISPASSIVE, PROGRAMPASSIVE_MESSAGE,
    ISKATALOG, KATALOG_NAME, teccat_adres,
    VTSUNUCU_ADRES, VTSUNUCU_USER, VTSUNUCU_PASSWORD, vtsunucu_dbase,
    WEBADRESI, SERINO, VERSIYON, YAZIHIZI,
    ISK1NAME, ISK2NAME, ISK3NAME, ISK4NAME, ISK5NAME, ISK6NAME, ISK7NAME, KMPISKONTOSU, CEPISKNAME,
    DOVIZ_ISVISIBLE, HDOKUM_ISPASSWORD, ISIRSALIYE, FATURA_KILIT, ISSEPETSORGU, ISPRINTCHECK, FATURA_MESAJ,
    TUM_KILIT, TUM_MESAJ, PRG_BASLIK, ISMINSIPARIS, ISPLSCHANGE,
    IS_SIPARISLIMIT, IS_KARGOLIMIT, SIPARIS_LIMITMESAJ, KARGO_LIMITMESAJ, SIPARIS_LIMITTUTAR, KARGO_LIMITTUTAR,
    YASLANDIRMA, IRSALIYE_OZELDIZAYN, KDVDAHIL, ISSIPARISBAKIYE, WEBOEM,
    BANNER_SURE, BANNER_TEKRAR, YAZI_TEKRAR,
    VADE_UYARI, VADE_ALTLIMIT, VADE_GECMISGUN, VADE_MESAJ,
    ISBAKIYETAKIBI, ISKALEMNOT, COKLUCARI, PROJE_KODU, IS_PROJE, AKTARIM_TIPI, DEK_SERINO, IS_AKTARIM,
    MUADILVARYOK, EKRAN_KARARTMA, MUADIL_AYRIEKRAN, PRG_BILGI,
    IS_COKLUSUBE, PUAN_AKTIF, PUAN_URUN, MUADILCOKLUEKLEME, SIPARIS_DEGISIM, SIPARIS_ISKONTODEGISTIREMESIN,
    SANALPOS_EXTERNAL, IADE_AKTIF, CEKSENET_BUGUN_UYARI, IADEURL, SEPET_HIZLICARI, AYLIKBORC_GOSTER,
    STOKBAKIYECOLON, STOKBAKIYECAPTION1, STOKBAKIYECAPTION2, STOKBAKIYECAPTION3, STOKBAKIYECAPTION4,
    ISKAMPANYA, KAMPANYA_ADRES, DUYURU_ADRES, SEPET_KARSILANABILIR, IS_YOLDASIPMIKTARI, KATALOG_GORUNUM,
    RENK1, RENK2, RENK3, SANALPOS_ISACTIVE, SANALPOS_WEB_ADRESYENI,
    SERIOTOGELSIN, MUHASEBEONAY, YASLANDIRMACIKSIN, MUSTERIISIM, YURUYENYAZI, ALTBANNER, FIYATSEKMESI,
    MUADILGELSIN, SIPARIS_UYARISI, USTBANNER, POS_IMAGE)
VALUES (
    1, 0, 1, 'Merkez İstanbul',
    0, 0, 'Program bakım nedeniyle geçici olarak kullanıma kapalıdır.',
    0, 'E-Katalog', '',
    '127.0.0.1', '', '', 'NETSIS',
    '', 'B2B', '', 100,
    'Genel İsk.1', 'Genel İsk.2', 'Genel İsk.3', 'Satır İsk.1', 'Kampanya', 'Satır İsk.2', 'Ürün İsk.',
    'Kampanya İsk.', 'Cep İsk.',
    1, 0, 0, 1, 1, 1, 'Cari hesabınız fatura işlemlerine kilitlidir. Lütfen muhasebe ile görüşünüz.',
    1, 'Cari hesabınız tüm işlemlere kilitlidir. Lütfen muhasebe ile görüşünüz.',
    'Demo Otomotiv Yedek Parça B2B', 1, 0,
    1, 1, 'Minimum sipariş tutarı 500,00 TL''dir.',
    '2.500,00 TL altındaki siparişlerde kargo ücreti alıcıya aittir.', 500, 2500,
    0, 1, 0, 0, 0,
    18, 100, 3,
    1, 1000, 30, 'Vadesi geçmiş borcunuz bulunmaktadır. Lütfen ödemenizi yapınız.',
    0, 1, 1, '', 0, 'SIPARIS', 'DEK', 1,
    1, 0, 0, 'Demo şirket',
    1, 0, 0, 0, 1, 1,
    0, 0, 1, '', 1, 0,
    3, 'İstanbul', 'Ankara', 'Gebze', 'Toplam',
    0, '', '', 1, 1, 0,
    11599871, 16769248, NULL, 0, '',
    'E', 'H', 'H', 'E', 'E', 'H', 'E',
    'E', 'E', 'H', NULL);

INSERT INTO TB_SUBELER (SUBE_KODU, DEPO_KODU, SUBE_ADI, DEPO_ADI, IL) VALUES
    (0, 1, 'Merkez İstanbul', 'İstanbul Merkez Depo', 'İSTANBUL'),
    (1, 2, 'Ankara Şube', 'Ankara Depo', 'ANKARA'),
    (0, 3, 'Merkez Gebze', 'Gebze Depo', 'KOCAELİ');

-- List-price terms: no customer discount (the product list view uses it).
INSERT INTO TB_KOSUL (KOSUL_KODU, ACIKLAMA, ORAN1, ORAN2, ORAN3, ORAN4, ORAN6, VADE_GUNU)
VALUES ('LISTE', 'Liste fiyatı', 0, 0, 0, 0, 0, 0);
