-- Company database objects of the server messages: the notices the
-- distributor pushes to the clients and the record of their display. Same
-- conventions as company.sql (SQL Server type names, codes COLLATE NOCASE,
-- dates as text).

-- One notice. TIP 'M' text, 'R' picture (RESIM, PNG). YERI says when it is
-- shown: 'A' at login, 'P' periodically, 'H' both. HEDEF is the user code it
-- is meant for (customer code or sales representative code); empty: every
-- user. TEKRAR_DAKIKA > 0: after a periodic display, ap_GetMessage2 offers
-- it again once that many minutes have passed. SIRA orders the notices.
CREATE TABLE TB_REKLAM (
    INCKEYNO INTEGER PRIMARY KEY AUTOINCREMENT,
    TIP VARCHAR(1) NOT NULL DEFAULT 'M',
    ACIKLAMA NVARCHAR(1000),
    RESIM VARBINARY(-1),
    YERI VARCHAR(1) NOT NULL DEFAULT 'H',
    HEDEF VARCHAR(35) NOT NULL DEFAULT '' COLLATE NOCASE,
    TEKRAR_DAKIKA INT NOT NULL DEFAULT 0,
    SIRA INT NOT NULL DEFAULT 0,
    AKTIF BIT NOT NULL DEFAULT 1
);

-- When a periodic notice was shown on a terminal of a user (musteri_id:
-- customer code for a customer login, sales representative code for a
-- representative). The client inserts a row after the first display and
-- updates GOSTERIM_ZAMANI after each follow-up display.
CREATE TABLE tb_reklamdetay (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    reklam_id INT NOT NULL,
    terminal_no INT NOT NULL DEFAULT 0,
    musteri_id VARCHAR(35) NOT NULL COLLATE NOCASE,
    GOSTERIM_ZAMANI DATETIME DEFAULT (strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime'))
);
CREATE INDEX IX_REKLAMDETAY ON tb_reklamdetay (musteri_id, terminal_no, reklam_id);
