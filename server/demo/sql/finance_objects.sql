-- Account movements, e-documents and bank accounts of the demo company
-- (the finance page). Movement kinds (HAREKET_TURU): 'A' opening balance,
-- 'B' sales invoice, 'C' purchase or return invoice, 'D' payment, 'E'
-- cheque. Sales and purchase invoices have their header, extra fields and
-- lines in the ERP (TBLFATUIRS, TBLFATUEK, TBLSTHAR).
CREATE TABLE TB_CARIHAREKET (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    CARI_KOD VARCHAR(35) NOT NULL COLLATE NOCASE,
    TARIH DATETIME NOT NULL,
    BELGE_NO VARCHAR(15),
    ACIKLAMA NVARCHAR(100),
    PLASIYER_KODU VARCHAR(8),
    VADE_TARIHI DATETIME,
    BORC FLOAT NOT NULL DEFAULT 0,
    ALACAK FLOAT NOT NULL DEFAULT 0,
    HAREKET_TURU VARCHAR(1) NOT NULL,
    KARGO VARCHAR(10) NOT NULL DEFAULT '',
    KARGOHTML VARCHAR(200) NOT NULL DEFAULT ''
);
CREATE INDEX IX_CARIHAREKET_CARI ON TB_CARIHAREKET (CARI_KOD, TARIH, ID);
CREATE INDEX IX_CARIHAREKET_BELGE ON TB_CARIHAREKET (BELGE_NO);

-- Electronic documents (e-invoice, e-archive) of invoices.
CREATE TABLE TB_EBELGE (
    BELGE_NO VARCHAR(15) NOT NULL COLLATE NOCASE,
    CARI_KOD VARCHAR(35) NOT NULL COLLATE NOCASE,
    UUID VARCHAR(36) NOT NULL,
    TIP VARCHAR(10) NOT NULL,
    PRIMARY KEY (BELGE_NO, CARI_KOD)
);

-- The distributor's bank accounts.
CREATE TABLE TB_BANKAHESAP (
    SIRA INT NOT NULL PRIMARY KEY,
    banka_adi NVARCHAR(50),
    subesi NVARCHAR(50),
    hesap_no VARCHAR(30),
    iban_no VARCHAR(34),
    aciklama NVARCHAR(100)
);
