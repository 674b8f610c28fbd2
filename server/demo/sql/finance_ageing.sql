-- Due dates and ageing of the demo company: the customers' cheques and
-- bills, and the customers' extra fields shown on the on-screen ageing.
-- The open debit items are TB_CARIACIKKALEM (customer_objects.sql).

-- Cheques and bills a customer gave. EVRAK_TIPI 'Çek' or 'Senet';
-- EVRAK_BILGI: the bank and branch of a cheque, the place a bill was made
-- out; CIRO_*: to whom and when the distributor endorsed it. DURUM 'B'
-- pending, 'T' collected, 'K' returned unpaid.
CREATE TABLE TB_CEKSENET (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    CARI_KOD VARCHAR(35) NOT NULL COLLATE NOCASE,
    EVRAK_TIPI NVARCHAR(10) NOT NULL,
    EVRAKNO VARCHAR(20) NOT NULL,
    SERINO VARCHAR(20),
    VADETARIH DATETIME NOT NULL,
    ASIL_BORCLU NVARCHAR(100),
    TUTAR DECIMAL(18,2) NOT NULL,
    EVRAK_BILGI NVARCHAR(100),
    CIRO_TARIH DATETIME,
    CIRO_ISIM NVARCHAR(100),
    DURUM VARCHAR(1) NOT NULL DEFAULT 'B'
);
CREATE INDEX IX_CEKSENET_CARI ON TB_CEKSENET (CARI_KOD, VADETARIH);

-- A customer's extra fields (KULL2S..KULL6S of the account card): the
-- operations contact, the sales contact, a note and the credit controller.
CREATE TABLE TB_CARIEKBILGI (
    CARI_KOD VARCHAR(35) NOT NULL PRIMARY KEY COLLATE NOCASE,
    KULL2S NVARCHAR(50),
    KULL3S NVARCHAR(50),
    KULL4S NVARCHAR(50),
    KULL6S NVARCHAR(50)
);

-- The stand-in's own: the day the pending cheques' due dates were last
-- moved to (see alignChequeDates in AgeingObjects.h).
CREATE TABLE STANDIN_CEKSENET_GUNU (
    GUN DATETIME NOT NULL
);
