-- Due dates and ageing: the printed and the on-screen ageing of one
-- customer, the pending cheques and bills (all, and those due today) and the
-- regional ageing list of a sales representative's customers.
--
-- One source: the open debit items of dbo.TB_CARIACIKKALEM. For an item,
-- GUN = DATEDIFF(DAY, VADE_TARIHI, today): the days it is late (negative
-- while not yet due); ADAT = TUTAR * GUN. The customer's weighted days are
-- SUM(ADAT) / SUM(TUTAR). docs/ageing.md gives the arithmetic with a worked
-- example. Date boundaries are midnights, so "VADE_TARIHI < today - n" is
-- "GUN > n" whatever the time of day of the due date.
SET ANSI_NULLS ON;
SET QUOTED_IDENTIFIER ON;
GO
-- The ageing of one customer, shared by ap_GetYaslandirma (@EKRAN 0) and
-- ap_GetYaslandirmaRNK (@EKRAN 1): the header outputs and the rows, ordered
-- by due date and item (the running balance's unique order).
--   @GECIKMEGUN  the weighted days late of the whole balance, rounded; 0
--                when the balance is not late on average
--   @ODEMEVADE   the acceptable payment date: today - the weighted days
--                (the average due date of the balance); today without items
--   @KULL8N      the debt overdue by more than VADE_GECMISGUN days (the
--                overdue warning's figure); @KULL8S says whether it is above
--                VADE_ALTLIMIT
CREATE OR ALTER PROCEDURE dbo.ap_YaslandirmaHesapla
    @CARIKOD VARCHAR(35),
    @EKRAN BIT,
    @GECIKMEGUN INT = 0 OUTPUT,
    @ODEMEVADE DATETIME = NULL OUTPUT,
    @CARIISIM NVARCHAR(100) = '' OUTPUT,
    @CARIADRES NVARCHAR(100) = '' OUTPUT,
    @CARIL NVARCHAR(30) = '' OUTPUT,
    @CARIILCE NVARCHAR(30) = '' OUTPUT,
    @CARITEL NVARCHAR(30) = '' OUTPUT,
    @CARIKOSULKOD NVARCHAR(12) = '' OUTPUT,
    @KULL2S NVARCHAR(50) = '' OUTPUT,
    @KULL3S NVARCHAR(50) = '' OUTPUT,
    @KULL4S NVARCHAR(50) = '' OUTPUT,
    @KULL6S NVARCHAR(50) = '' OUTPUT,
    @KULL8S NVARCHAR(50) = '' OUTPUT,
    @KULL8N FLOAT = 0 OUTPUT
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @BUGUN DATETIME = CAST(CAST(GETDATE() AS DATE) AS DATETIME);
    SELECT @CARIISIM = ISNULL(CARI_ISIM, ''), @CARIADRES = ISNULL(ADRES1, ''), @CARIL = ISNULL(IL, ''),
           @CARIILCE = ISNULL(ILCE, ''), @CARITEL = ISNULL(TEL1, ''), @CARIKOSULKOD = ISNULL(KOSUL_KODU, '')
    FROM dbo.TB_CARISABIT
    WHERE CARI_KOD = @CARIKOD;
    SELECT @KULL2S = ISNULL(KULL2S, ''), @KULL3S = ISNULL(KULL3S, ''), @KULL4S = ISNULL(KULL4S, ''),
           @KULL6S = ISNULL(KULL6S, '')
    FROM dbo.TB_CARIEKBILGI
    WHERE CARI_KOD = @CARIKOD;

    DECLARE @TOPLAM FLOAT, @ADAT FLOAT;
    SELECT @TOPLAM = CAST(SUM(TUTAR) AS FLOAT),
           @ADAT = CAST(SUM(TUTAR * DATEDIFF(DAY, VADE_TARIHI, @BUGUN)) AS FLOAT)
    FROM dbo.TB_CARIACIKKALEM
    WHERE CARI_KOD = @CARIKOD;
    DECLARE @ORTGUN INT = 0;
    IF @TOPLAM > 0
        SET @ORTGUN = CAST(ROUND(@ADAT / @TOPLAM, 0) AS INT);
    SET @GECIKMEGUN = CASE WHEN @ORTGUN > 0 THEN @ORTGUN ELSE 0 END;
    SET @ODEMEVADE = DATEADD(DAY, -@ORTGUN, @BUGUN);

    DECLARE @GECMISGUN INT, @ALTLIMIT FLOAT;
    SELECT TOP 1 @GECMISGUN = ISNULL(VADE_GECMISGUN, 0), @ALTLIMIT = ISNULL(VADE_ALTLIMIT, 0)
    FROM dbo.TB_AYARLAR
    ORDER BY ID;
    SET @KULL8N = (SELECT ROUND(CAST(ISNULL(SUM(TUTAR), 0) AS FLOAT), 2) FROM dbo.TB_CARIACIKKALEM
                   WHERE CARI_KOD = @CARIKOD AND VADE_TARIHI < DATEADD(DAY, -ISNULL(@GECMISGUN, 0), @BUGUN));
    SET @KULL8S = CASE WHEN @KULL8N > ISNULL(@ALTLIMIT, 0) THEN N'LİMİT ÜSTÜ' ELSE N'LİMİT İÇİ' END;

    IF @EKRAN = 0
        SELECT K.FISNO, K.ACIKLAMA, K.VADE, K.TUTAR, K.TUTAR * K.GUN AS ADAT, CAST(K.GUN AS FLOAT) AS GUN,
               ROUND(CAST(SUM(K.TUTAR) OVER (ORDER BY K.VADE, K.ID) AS FLOAT), 2) AS TOPLAM, K.TARIH
        FROM (SELECT A.ID, A.BELGE_NO AS FISNO,
                     ISNULL((SELECT TOP 1 H.ACIKLAMA FROM dbo.TB_CARIHAREKET H
                             WHERE H.CARI_KOD = A.CARI_KOD AND H.BELGE_NO = A.BELGE_NO ORDER BY H.ID),
                            N'Açık Kalem') AS ACIKLAMA,
                     A.VADE_TARIHI AS VADE, CAST(A.TUTAR AS FLOAT) AS TUTAR,
                     DATEDIFF(DAY, A.VADE_TARIHI, @BUGUN) AS GUN, A.BELGE_TARIHI AS TARIH
              FROM dbo.TB_CARIACIKKALEM A
              WHERE A.CARI_KOD = @CARIKOD) K
        ORDER BY K.VADE, K.ID;
    ELSE
        SELECT R.tarih, R.fisno, R.aciklama, R.vade, R.tutar, R.gun, R.TOPLAM, R.ORTALAMA,
               CASE WHEN R.ORTALAMA > 0 THEN ROUND(R.ORTALAMA, 0) ELSE 0 END AS telafi,
               CAST(CASE WHEN R.gun > 0 THEN 1 ELSE 0 END AS BIT) AS Kirmizimi
        FROM (SELECT K.TARIH AS tarih, K.FISNO AS fisno, K.ACIKLAMA AS aciklama, K.VADE AS vade,
                     K.TUTAR AS tutar, CAST(K.GUN AS FLOAT) AS gun, K.ID,
                     ROUND(CAST(SUM(K.TUTAR) OVER (ORDER BY K.VADE, K.ID) AS FLOAT), 2) AS TOPLAM,
                     ROUND(SUM(K.TUTAR * K.GUN) OVER (ORDER BY K.VADE, K.ID)
                           / SUM(K.TUTAR) OVER (ORDER BY K.VADE, K.ID), 2) AS ORTALAMA
              FROM (SELECT A.ID, A.BELGE_NO AS FISNO,
                           ISNULL((SELECT TOP 1 H.ACIKLAMA FROM dbo.TB_CARIHAREKET H
                                   WHERE H.CARI_KOD = A.CARI_KOD AND H.BELGE_NO = A.BELGE_NO ORDER BY H.ID),
                                  N'Açık Kalem') AS ACIKLAMA,
                           A.VADE_TARIHI AS VADE, CAST(A.TUTAR AS FLOAT) AS TUTAR,
                           DATEDIFF(DAY, A.VADE_TARIHI, @BUGUN) AS GUN, A.BELGE_TARIHI AS TARIH
                    FROM dbo.TB_CARIACIKKALEM A
                    WHERE A.CARI_KOD = @CARIKOD) K) R
        ORDER BY R.vade, R.ID;
END
GO
-- The printed ageing of a customer: the header outputs and one row per open
-- item; the last row's TOPLAM is the total debt.
CREATE OR ALTER PROCEDURE dbo.ap_GetYaslandirma
    @CARIKOD VARCHAR(35),
    @GECIKMEGUN INT = 0 OUTPUT,
    @ODEMEVADE DATETIME = NULL OUTPUT,
    @CARIISIM NVARCHAR(100) = '' OUTPUT,
    @CARIADRES NVARCHAR(100) = '' OUTPUT,
    @CARIL NVARCHAR(30) = '' OUTPUT,
    @CARIILCE NVARCHAR(30) = '' OUTPUT,
    @CARITEL NVARCHAR(30) = '' OUTPUT,
    @CARIKOSULKOD NVARCHAR(12) = '' OUTPUT
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @K2 NVARCHAR(50), @K3 NVARCHAR(50), @K4 NVARCHAR(50), @K6 NVARCHAR(50), @K8 NVARCHAR(50),
            @K8N FLOAT;
    EXEC dbo.ap_YaslandirmaHesapla @CARIKOD, 0, @GECIKMEGUN OUTPUT, @ODEMEVADE OUTPUT, @CARIISIM OUTPUT,
         @CARIADRES OUTPUT, @CARIL OUTPUT, @CARIILCE OUTPUT, @CARITEL OUTPUT, @CARIKOSULKOD OUTPUT,
         @K2 OUTPUT, @K3 OUTPUT, @K4 OUTPUT, @K6 OUTPUT, @K8 OUTPUT, @K8N OUTPUT;
END
GO
-- The on-screen ageing of a customer: the header outputs, the customer's
-- extra fields and the overdue check, and one row per open item with the
-- running balance, the running weighted days (ORTALAMA), their whole days
-- when late (telafi) and the red mark of an overdue item (Kirmizimi).
CREATE OR ALTER PROCEDURE dbo.ap_GetYaslandirmaRNK
    @CARIKOD VARCHAR(35),
    @GECIKMEGUN INT = 0 OUTPUT,
    @ODEMEVADE DATETIME = NULL OUTPUT,
    @CARIISIM NVARCHAR(100) = '' OUTPUT,
    @CARIADRES NVARCHAR(100) = '' OUTPUT,
    @CARIL NVARCHAR(30) = '' OUTPUT,
    @CARIILCE NVARCHAR(30) = '' OUTPUT,
    @CARITEL NVARCHAR(30) = '' OUTPUT,
    @CARIKOSULKOD NVARCHAR(12) = '' OUTPUT,
    @KULL2S NVARCHAR(50) = '' OUTPUT,
    @KULL3S NVARCHAR(50) = '' OUTPUT,
    @KULL4S NVARCHAR(50) = '' OUTPUT,
    @KULL6S NVARCHAR(50) = '' OUTPUT,
    @KULL8S NVARCHAR(50) = '' OUTPUT,
    @KULL8N FLOAT = 0 OUTPUT
AS
BEGIN
    SET NOCOUNT ON;
    EXEC dbo.ap_YaslandirmaHesapla @CARIKOD, 1, @GECIKMEGUN OUTPUT, @ODEMEVADE OUTPUT, @CARIISIM OUTPUT,
         @CARIADRES OUTPUT, @CARIL OUTPUT, @CARIILCE OUTPUT, @CARITEL OUTPUT, @CARIKOSULKOD OUTPUT,
         @KULL2S OUTPUT, @KULL3S OUTPUT, @KULL4S OUTPUT, @KULL6S OUTPUT, @KULL8S OUTPUT, @KULL8N OUTPUT;
END
GO
-- The pending cheques and bills of a customer (@BUGUN 1: only those due
-- today), by due date.
CREATE OR ALTER PROCEDURE dbo.ap_CekSenetListe
    @CARIKOD VARCHAR(35),
    @BUGUN BIT
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @GUN DATETIME = CAST(CAST(GETDATE() AS DATE) AS DATETIME);
    SELECT EVRAK_TIPI, EVRAKNO, VADETARIH, ASIL_BORCLU, CAST(TUTAR AS FLOAT) AS TUTAR, EVRAK_BILGI, CIRO_TARIH,
           CIRO_ISIM, SERINO
    FROM dbo.TB_CEKSENET
    WHERE CARI_KOD = @CARIKOD AND DURUM = 'B'
      AND (@BUGUN = 0 OR (VADETARIH >= @GUN AND VADETARIH < DATEADD(DAY, 1, @GUN)))
    ORDER BY VADETARIH, ID;
END
GO
-- The customer's pending cheques and bills.
CREATE OR ALTER PROCEDURE dbo.ap_CekSenet
    @CARIKOD VARCHAR(35)
AS
BEGIN
    SET NOCOUNT ON;
    EXEC dbo.ap_CekSenetListe @CARIKOD, 0;
END
GO
-- The customer's pending cheques and bills that fall due today.
CREATE OR ALTER PROCEDURE dbo.ap_CekSenet_BuGun
    @CARIKOD VARCHAR(35)
AS
BEGIN
    SET NOCOUNT ON;
    EXEC dbo.ap_CekSenetListe @CARIKOD, 1;
END
GO
-- The regional ageing: one row per customer with open items, of one sales
-- representative (NULL: every region), with the weighted days late (VADE),
-- the balance and its parts by days late: S1 [-60..0], S2 [1..15],
-- S3 [16..30], S4 [31..45], S5 [46..90], S6 [91..9999]. Items due more than
-- 60 days ahead count in BAKIYE and in no bucket.
CREATE OR ALTER PROCEDURE dbo.ap_BolgeYaslandirmaListesi
    @PLASIYERKODU VARCHAR(8) = NULL
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @BUGUN DATETIME = CAST(CAST(GETDATE() AS DATE) AS DATETIME);
    DECLARE @ILERI60 DATETIME = DATEADD(DAY, 61, @BUGUN);
    DECLARE @GERI15 DATETIME = DATEADD(DAY, -15, @BUGUN);
    DECLARE @GERI30 DATETIME = DATEADD(DAY, -30, @BUGUN);
    DECLARE @GERI45 DATETIME = DATEADD(DAY, -45, @BUGUN);
    DECLARE @GERI90 DATETIME = DATEADD(DAY, -90, @BUGUN);
    DECLARE @GERI9999 DATETIME = DATEADD(DAY, -9999, @BUGUN);
    SELECT ISNULL(P.BOLGE, N'') AS KOD_ACIKLAMA, ISNULL(C.PLASIYER_KODU, '') AS PLASIYER_KODU,
           ISNULL(C.IL, N'') AS IL, ISNULL(C.ILCE, N'') AS ILCE, C.CARI_KOD, C.CARI_ISIM,
           ISNULL(C.KOSUL_KODU, '') AS KOSUL_KODU,
           CASE WHEN A.BAKIYE > 0 THEN ROUND(A.ADAT / A.BAKIYE, 0) ELSE 0 END AS VADE,
           ROUND(A.BAKIYE, 2) AS BAKIYE,
           CASE C.CARI_DURUMU WHEN 'B' THEN N'Fatura' WHEN 'C' THEN N'Tümü' ELSE N'' END AS KILIT,
           ROUND(A.S1, 2) AS S1, ROUND(A.S2, 2) AS S2, ROUND(A.S3, 2) AS S3, ROUND(A.S4, 2) AS S4,
           ROUND(A.S5, 2) AS S5, ROUND(A.S6, 2) AS S6
    FROM (SELECT K.CARI_KOD, CAST(SUM(K.TUTAR) AS FLOAT) AS BAKIYE,
                 CAST(SUM(K.TUTAR * DATEDIFF(DAY, K.VADE_TARIHI, @BUGUN)) AS FLOAT) AS ADAT,
                 CAST(SUM(CASE WHEN K.VADE_TARIHI >= @BUGUN AND K.VADE_TARIHI < @ILERI60 THEN K.TUTAR ELSE 0 END)
                      AS FLOAT) AS S1,
                 CAST(SUM(CASE WHEN K.VADE_TARIHI >= @GERI15 AND K.VADE_TARIHI < @BUGUN THEN K.TUTAR ELSE 0 END)
                      AS FLOAT) AS S2,
                 CAST(SUM(CASE WHEN K.VADE_TARIHI >= @GERI30 AND K.VADE_TARIHI < @GERI15 THEN K.TUTAR ELSE 0 END)
                      AS FLOAT) AS S3,
                 CAST(SUM(CASE WHEN K.VADE_TARIHI >= @GERI45 AND K.VADE_TARIHI < @GERI30 THEN K.TUTAR ELSE 0 END)
                      AS FLOAT) AS S4,
                 CAST(SUM(CASE WHEN K.VADE_TARIHI >= @GERI90 AND K.VADE_TARIHI < @GERI45 THEN K.TUTAR ELSE 0 END)
                      AS FLOAT) AS S5,
                 CAST(SUM(CASE WHEN K.VADE_TARIHI >= @GERI9999 AND K.VADE_TARIHI < @GERI90 THEN K.TUTAR ELSE 0 END)
                      AS FLOAT) AS S6
          FROM dbo.TB_CARIACIKKALEM K
          WHERE @PLASIYERKODU IS NULL
             OR K.CARI_KOD IN (SELECT S.CARI_KOD FROM dbo.TB_CARISABIT S WHERE S.PLASIYER_KODU = @PLASIYERKODU)
          GROUP BY K.CARI_KOD) A
    JOIN dbo.TB_CARISABIT C ON C.CARI_KOD = A.CARI_KOD
    LEFT JOIN dbo.TB_PLSKAYIT P ON P.KOD = C.PLASIYER_KODU
    ORDER BY KOD_ACIKLAMA, PLASIYER_KODU, C.CARI_KOD;
END
GO
IF EXISTS (SELECT 1 FROM dbo.TB_SEMA_SURUM WHERE BETIK = N'90_ageing_procedures')
    UPDATE dbo.TB_SEMA_SURUM SET SURUM = 1 WHERE BETIK = N'90_ageing_procedures';
ELSE
    INSERT INTO dbo.TB_SEMA_SURUM (BETIK, SURUM) VALUES (N'90_ageing_procedures', 1);
GO
