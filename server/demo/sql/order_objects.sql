-- Company database objects of order submission (the order header tb_siparis
-- is in customer_objects.sql, which the lookups read). Same conventions as
-- company.sql (SQL Server type names, codes COLLATE NOCASE, dates as text).

-- Order lines: one row per product of an order, written by
-- ap_SiparisKaydetDepo from the marked basket lines.
CREATE TABLE tb_siparisdetay (
    inckeyno INTEGER PRIMARY KEY AUTOINCREMENT,
    siparis_no INT NOT NULL REFERENCES tb_siparis (siparis_no),
    kayit_tarih DATETIME,
    stok_kodu VARCHAR(35) NOT NULL COLLATE NOCASE,
    miktar FLOAT NOT NULL DEFAULT 0,
    netfiyat FLOAT NOT NULL DEFAULT 0,
    brutfiyat FLOAT NOT NULL DEFAULT 0,
    kdv_orani FLOAT NOT NULL DEFAULT 0,
    isk1 FLOAT NOT NULL DEFAULT 0, isk2 FLOAT NOT NULL DEFAULT 0, isk3 FLOAT NOT NULL DEFAULT 0,
    isk4 FLOAT NOT NULL DEFAULT 0, isk5 FLOAT NOT NULL DEFAULT 0, isk6 FLOAT NOT NULL DEFAULT 0,
    liste_fiat FLOAT NOT NULL DEFAULT 0,
    doviz_tipi FLOAT NOT NULL DEFAULT 0,
    cari_kodu VARCHAR(35) COLLATE NOCASE,
    kosul_kodu VARCHAR(8),
    genel_isk1 FLOAT NOT NULL DEFAULT 0, genel_isk2 FLOAT NOT NULL DEFAULT 0, genel_isk3 FLOAT NOT NULL DEFAULT 0,
    kayit_id VARCHAR(35) COLLATE NOCASE,
    gonderen_id VARCHAR(35) COLLATE NOCASE,
    terminal_no SMALLINT,
    sp_not NVARCHAR(250)
);
CREATE INDEX IX_SIPARISDETAY_NO ON tb_siparisdetay (siparis_no);

-- Staging rows of orders being merged into one dispatch note.
CREATE TABLE tb_siparis_temp (
    cari_kod VARCHAR(35) COLLATE NOCASE,
    kayit_carikodu VARCHAR(35) COLLATE NOCASE,
    stok_kodu VARCHAR(35) COLLATE NOCASE,
    plasiyermi VARCHAR(1),
    plasiyer_kodu VARCHAR(35) COLLATE NOCASE,
    miktar FLOAT, netfiyat FLOAT, brutfiyat FLOAT, kdv_orani FLOAT,
    isk1 FLOAT, isk2 FLOAT, isk3 FLOAT, isk4 FLOAT, isk5 FLOAT, isk6 FLOAT,
    genel1_isk FLOAT, genel2_isk FLOAT, genel3_isk FLOAT,
    liste_fiat FLOAT,
    kosul_kodu VARCHAR(8),
    siparis_not NVARCHAR(280),
    kayit_id VARCHAR(35) COLLATE NOCASE,
    gonderen_id VARCHAR(35) COLLATE NOCASE,
    siparis_no INT
);
CREATE INDEX IX_SIPARIS_TEMP_NO ON tb_siparis_temp (siparis_no, stok_kodu);

-- The send key of each order: the client names every send with a key of
-- its own, and a send repeated with a key already here answers with the
-- order it made instead of making another (docs/orders.md).
CREATE TABLE tb_siparis_gonderim (
    GONDERIM_NO VARCHAR(40) NOT NULL PRIMARY KEY COLLATE NOCASE,
    CARI_KOD VARCHAR(35) NOT NULL COLLATE NOCASE,
    siparis_no INT NOT NULL REFERENCES tb_siparis (siparis_no),
    TARIH DATETIME
);

-- Customers who pay before their order is recorded (ap_OdemeyeYonlendir).
CREATE TABLE TB_CARIODEMEONCE (
    CARI_KOD VARCHAR(35) NOT NULL PRIMARY KEY COLLATE NOCASE,
    ACIKLAMA NVARCHAR(100)
);

-- Payment requests of orders that are paid first (ap_OdemeIstekKaydet);
-- the virtual POS turns a paid request into its order. DURUM: 'B' waiting
-- for the payment.
CREATE TABLE tb_odemeistek (
    ODEMENO INTEGER PRIMARY KEY AUTOINCREMENT,
    CARI_KOD VARCHAR(35) NOT NULL COLLATE NOCASE,
    PLASIYERMI VARCHAR(1),
    PLASIYER_KODU VARCHAR(35) COLLATE NOCASE,
    TERMINAL_NO INT,
    TUMU BIT NOT NULL DEFAULT 1,
    SIPARIS_NOT NVARCHAR(280),
    SEVKTIPI VARCHAR(4),
    SEVKFIRMA NVARCHAR(50),
    GONDEREN_ID VARCHAR(35) COLLATE NOCASE,
    NAKLIYE FLOAT NOT NULL DEFAULT 0,
    SUBE_KODU VARCHAR(1),
    DEPO_KODU VARCHAR(10),
    TUTAR FLOAT NOT NULL DEFAULT 0,
    TARIH DATETIME,
    DURUM VARCHAR(1) NOT NULL DEFAULT 'B'
);

-- Shipping types of the order-info dialog, in the order listed. SIRA 0 is
-- the first row, "SEÇİNİZ", which stands for no choice. PLASIYER 1: only
-- offered to sales representatives.
CREATE TABLE tb_sevktipi (
    SIRA INT NOT NULL PRIMARY KEY,
    SEVK_TIPI NVARCHAR(50) NOT NULL,
    SEVK_ACIKLAMA NVARCHAR(250),
    SEVK_DETAY NVARCHAR(100),
    PLASIYER BIT NOT NULL DEFAULT 0
);

-- Decisions on open ERP order lines (the order-balance operations): islem
-- 'SEVK' ship or 'IPTAL' cancel; durum 'A' open, 'K' closed. siparis_no is
-- the ERP order number (FISNO) of the line.
CREATE TABLE tb_siparisbakiyeislem (
    inc_key_no INTEGER PRIMARY KEY AUTOINCREMENT,
    cari_kod VARCHAR(35) NOT NULL COLLATE NOCASE,
    islem_tarih DATETIME,
    stok_kodu VARCHAR(35) NOT NULL COLLATE NOCASE,
    siparis_no VARCHAR(15) COLLATE NOCASE,
    kalan_miktar FLOAT NOT NULL DEFAULT 0,
    islem VARCHAR(5) NOT NULL,
    durum VARCHAR(1) NOT NULL DEFAULT 'A',
    ACIKLAMA NVARCHAR(200),
    KAYITID VARCHAR(35) COLLATE NOCASE,
    TERMINALNO INT,
    kapatan_kullanici VARCHAR(35),
    kapatma_tarihi DATETIME
);
CREATE INDEX IX_SIPARISBAKIYEISLEM_CARI ON tb_siparisbakiyeislem (cari_kod, durum);
