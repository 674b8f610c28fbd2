-- Company database objects of the customer choice, the permissions and the
-- lookups: customer permissions, open account items (ageing), the basket and
-- order tables the lookups read, and the lookup views. Same conventions as
-- company.sql (SQL Server type names, codes COLLATE NOCASE, dates as text).

-- Permissions of a customer login, per terminal. TERMINAL_NO 0 is the row
-- for every terminal of the customer; a row for the terminal itself wins.
-- A customer without a row may do everything (ap_CariYetkiGetir returns no row).
CREATE TABLE TB_CARIYETKI (
    CARI_KOD VARCHAR(35) NOT NULL COLLATE NOCASE,
    TERMINAL_NO INT NOT NULL DEFAULT 0,
    SIPARIS_GECME BIT NOT NULL DEFAULT 1,
    ARAMA_YAPSIN BIT NOT NULL DEFAULT 1,
    HAREKET_GORME BIT NOT NULL DEFAULT 1,
    YASLANDIRMA_GORME BIT NOT NULL DEFAULT 1,
    POS_KULLANIM BIT NOT NULL DEFAULT 1,
    BEKLEMEVRAK_GORME BIT NOT NULL DEFAULT 1,
    ENCOKSATAN_GORME BIT NOT NULL DEFAULT 1,
    REPXPERT_GORME BIT NOT NULL DEFAULT 1,
    RESIM_GOSTER BIT NOT NULL DEFAULT 1,
    MUADIL_GOSTER BIT NOT NULL DEFAULT 1,
    MIKTAR_GOSTERME BIT NOT NULL DEFAULT 0,
    PRIMARY KEY (CARI_KOD, TERMINAL_NO)
);

-- Open debit items of a customer account with their due dates: what
-- dbo.af_YaslandirmaToplami sums to find the overdue part of a balance.
CREATE TABLE TB_CARIACIKKALEM (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    CARI_KOD VARCHAR(35) NOT NULL COLLATE NOCASE,
    BELGE_NO VARCHAR(15),
    BELGE_TARIHI DATETIME,
    VADE_TARIHI DATETIME NOT NULL,
    TUTAR DECIMAL(18,2) NOT NULL
);
CREATE INDEX IX_CARIACIKKALEM_CARI ON TB_CARIACIKKALEM (CARI_KOD, VADE_TARIHI);

-- The server-side basket: one row per product line of a customer.
CREATE TABLE tb_sepet (
    inckeyno INTEGER PRIMARY KEY AUTOINCREMENT,
    cari_kodu VARCHAR(35) NOT NULL COLLATE NOCASE,
    stok_kodu VARCHAR(35) NOT NULL COLLATE NOCASE,
    miktar FLOAT NOT NULL DEFAULT 0,
    plasiyermi VARCHAR(1) NOT NULL DEFAULT 'H',
    plasiyer_kodu VARCHAR(35) COLLATE NOCASE,
    terminal_no INT,
    cep_isk FLOAT NOT NULL DEFAULT 0,
    kayit_id VARCHAR(35) COLLATE NOCASE,
    sp_not NVARCHAR(250),
    OZELFIYAT FLOAT NOT NULL DEFAULT 0,
    sp_onay INT NOT NULL DEFAULT 1,
    kayit_zamani DATETIME DEFAULT (strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime'))
);
-- One line per product in a customer's basket (the client finds the line by
-- customer and product and updates it): two users adding the same product
-- at once cannot make a second line; the later insert fails with 2627.
CREATE UNIQUE INDEX UX_SEPET_SATIR ON tb_sepet (cari_kodu, stok_kodu);

-- Order headers sent from the basket; onaylanmis: 'H' waiting for transfer,
-- 'E' transferred into the ERP (entegre_no is the ERP document number),
-- 'X' transfer failed (HATAACK: why), 'S' deleted by the back office.
CREATE TABLE tb_siparis (
    siparis_no INTEGER PRIMARY KEY AUTOINCREMENT,
    cari_kodu VARCHAR(35) NOT NULL COLLATE NOCASE,
    kayit_carikodu VARCHAR(35) COLLATE NOCASE,
    tarih DATETIME,
    plasiyermi VARCHAR(1),
    plasiyer_kodu VARCHAR(35) COLLATE NOCASE,
    kosul_kodu VARCHAR(8),
    siparis_not NVARCHAR(280),
    SEVKTIPI VARCHAR(4),
    SEVKFIRMA NVARCHAR(50),
    SUBE_KODU INT, DEPO_KODU INT,
    ISNAKLIYE BIT NOT NULL DEFAULT 0,
    NAKLIYE_TUTAR FLOAT NOT NULL DEFAULT 0,
    brut_toplam FLOAT NOT NULL DEFAULT 0, iskonto FLOAT NOT NULL DEFAULT 0,
    kdv FLOAT NOT NULL DEFAULT 0, genel_toplam FLOAT NOT NULL DEFAULT 0,
    genel_isk1o FLOAT NOT NULL DEFAULT 0, genel_isk2o FLOAT NOT NULL DEFAULT 0, genel_isk3o FLOAT NOT NULL DEFAULT 0,
    genel_isk1t FLOAT NOT NULL DEFAULT 0, genel_isk2t FLOAT NOT NULL DEFAULT 0, genel_isk3t FLOAT NOT NULL DEFAULT 0,
    vade FLOAT NOT NULL DEFAULT 0,
    onaylanmis VARCHAR(1) NOT NULL DEFAULT 'H',
    siparis_yanit NVARCHAR(250), aktaran VARCHAR(35), entegre VARCHAR(1), entegre_no VARCHAR(15),
    onay_tarih DATETIME,
    muhasebe_onay VARCHAR(1), onaylayan VARCHAR(35),
    kilitli VARCHAR(1) NOT NULL DEFAULT 'H', kilit_sifre VARCHAR(50), kilit_aciklama NVARCHAR(250),
    kilit_kullanici VARCHAR(35),
    HATAACK NVARCHAR(1000)
);
CREATE INDEX IX_SIPARIS_CARI ON tb_siparis (cari_kodu, onaylanmis);

-- Answer rows of ap_OnlineMusteri while the procedure runs (one set per
-- asking session; emptied before the procedure ends).
CREATE TABLE TB_ONLINEMUSTERI (
    ISTEYEN INT NOT NULL,
    SIRA INT NOT NULL,
    cari_kod VARCHAR(35),
    cari_isim NVARCHAR(100),
    UIP VARCHAR(50),
    UTERM INT,
    UVERSIYON VARCHAR(30),
    SORGU_SAYISI INT,
    AKTIF_SURE INT,
    UTIME DATETIME,
    PERIOD VARCHAR(10),
    PRIMARY KEY (ISTEYEN, SIRA)
);

-- Brands for the brand lookup.
CREATE VIEW VW_MARKA AS
SELECT M.MARKA, M.ULKE, M.TEDARIKCI_KODU FROM TB_MARKA M;

-- Open baskets a sales representative recorded, per customer and recorder:
-- PLASIYER_KODU is the recording representative's user code.
CREATE VIEW vw_pls_aciksepet AS
SELECT SP.cari_kodu, C.CARI_ISIM AS cari_isim, C.ILCE AS ilce, C.IL AS il,
       SP.plasiyer_kodu AS PLASIYER_KODU, SP.KALEMADET, SP.TUTAR, SP.KAYITTARIH
FROM (SELECT S.cari_kodu, S.plasiyer_kodu, COUNT(*) AS KALEMADET,
             ROUND(SUM(S.miktar * CASE WHEN S.OZELFIYAT > 0 THEN S.OZELFIYAT ELSE K.NETMALIYET END), 2) AS TUTAR,
             MAX(S.kayit_zamani) AS KAYITTARIH
      FROM tb_sepet S JOIN TB_STOKSABIT K ON K.STOK_KODU = S.stok_kodu
      WHERE S.plasiyermi = 'E'
      GROUP BY S.cari_kodu, S.plasiyer_kodu) SP
JOIN TB_CARISABIT C ON C.CARI_KOD = SP.cari_kodu;

-- Every open basket, per customer: PLASIYER_KODU is the representative on
-- the customer card, KAYITTARIH the time of the last line added.
CREATE VIEW vw_musteri_aciksepet AS
SELECT SP.cari_kodu, C.CARI_ISIM AS cari_isim, C.ILCE AS ilce, C.IL AS il,
       C.PLASIYER_KODU, C.GRUBU, SP.KAYITTARIH, SP.KALEMADET, SP.TUTAR
FROM (SELECT S.cari_kodu, COUNT(*) AS KALEMADET,
             ROUND(SUM(S.miktar * CASE WHEN S.OZELFIYAT > 0 THEN S.OZELFIYAT ELSE K.NETMALIYET END), 2) AS TUTAR,
             MAX(S.kayit_zamani) AS KAYITTARIH
      FROM tb_sepet S JOIN TB_STOKSABIT K ON K.STOK_KODU = S.stok_kodu
      GROUP BY S.cari_kodu) SP
JOIN TB_CARISABIT C ON C.CARI_KOD = SP.cari_kodu;

-- Orders transferred into the ERP, by their ERP document number.
CREATE VIEW VW_MUSTERI_SIPARIS AS
SELECT S.entegre_no AS FATIRS_NO, S.cari_kodu AS CARI_KOD, C.CARI_ISIM, S.tarih AS TARIH,
       S.siparis_no, S.genel_toplam AS GENELTOPLAM, C.PLASIYER_KODU
FROM tb_siparis S JOIN TB_CARISABIT C ON C.CARI_KOD = S.cari_kodu
WHERE S.onaylanmis = 'E' AND S.entegre_no IS NOT NULL AND S.entegre_no <> '';

-- Orders waiting for transfer and delivery.
CREATE VIEW VW_SIPARIS_TESLIM AS
SELECT S.siparis_no AS sipno, S.cari_kodu AS cari_kod, C.CARI_ISIM AS cari_isim, S.tarih AS Tarih,
       S.genel_toplam AS GENELTOPLAM, C.PLASIYER_KODU
FROM tb_siparis S JOIN TB_CARISABIT C ON C.CARI_KOD = S.cari_kodu
WHERE S.onaylanmis = 'H';
