// The ageing procedures through the real path (query helper, QODBC,
// FreeTDS, the stand-in server on loopback), on the demo company's ageing
// accounts: every output of ap_GetYaslandirma and ap_GetYaslandirmaRNK
// (dates too), the rows of the worked example of docs/ageing.md, the
// cheques and bills, the regional buckets, and the agreement of all of them
// with dbo.af_YaslandirmaToplami.
#include "Demo.h"
#include "SqlHelper.h"
#include "StandinServer.h"

#include <QDate>
#include <QSqlQuery>
#include <QTest>

#include <cmath>

namespace {

// The real date: expected dates are built as today plus or minus days, since the server's items
// and day counts are checked against today.
QDate bugun() {
    return QDate::currentDate();
}

// BAYI01's open items: days late and amount (the worked example).
struct Kalem {
    int gun;
    double tutar;
};
// Listed oldest due date first, the order ap_GetYaslandirma returns. Amounts sum to 22,336.50; gun
// × tutar sums to 359,770.50 (228,000 + 157,525 + 48,459.50 + 96,400 + 15,686 − 54,300 − 132,000).
const QList<Kalem> kBayi01 = {{95, 2400.00}, {50, 3150.50},  {38, 1275.25}, {20, 4820.00},
                              {8, 1960.75},  {-10, 5430.00}, {-40, 3300.00}};

// Builds a QStringList from UTF-8 literals so the Turkish letters in expected texts decode
// correctly.
QStringList liste(std::initializer_list<const char*> ogeler) {
    QStringList out;
    for (const char* o : ogeler)
        out << QString::fromUtf8(o);
    return out;
}

// The outputs of ap_GetYaslandirma, and with ekran those ap_GetYaslandirmaRNK
// adds, in their declared order.
void ciktilar(sql::Call& call, bool ekran) {
    // Each output is registered with its type and, for strings, a length; the printed procedure
    // gets these first eight, the screen one six more.
    call.out(QStringLiteral("GECIKMEGUN"), QMetaType::Int);
    call.out(QStringLiteral("ODEMEVADE"), QMetaType::QDateTime);
    for (const char* ad : {"CARIISIM", "CARIADRES"})
        call.out(QString::fromLatin1(ad), QMetaType::QString, 100);
    for (const char* ad : {"CARIL", "CARIILCE", "CARITEL"})
        call.out(QString::fromLatin1(ad), QMetaType::QString, 30);
    call.out(QStringLiteral("CARIKOSULKOD"), QMetaType::QString, 12);
    // Only the screen variant declares the KULL outputs.
    if (!ekran)
        return;
    for (const char* ad : {"KULL2S", "KULL3S", "KULL4S", "KULL6S", "KULL8S"})
        call.out(QString::fromLatin1(ad), QMetaType::QString, 50);
    call.out(QStringLiteral("KULL8N"), QMetaType::Double);
}

// Rounds to two decimals with std::round, halves away from zero; running sums pass through it so
// repeated additions such as 0.1 + 0.2 stay equal to the server's two-decimal totals.
double kurus(double v) {
    return std::round(v * 100.0) / 100.0;
}

} // namespace

// All slots read the demo company through the one connection opened in initTestCase;
// cekGunuKaydirilir alone builds a server of its own.
class TestYaslandirmaSunucu : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void basiliYaslandirma();
    void ekranYaslandirmasi_data();
    void ekranYaslandirmasi();
    void bosCari();
    void cekSenet_data();
    void cekSenet();
    void bolgeListesi_data();
    void bolgeListesi();
    void kovalarKalemlerleUyusur();
    void gecikmisBorcFonksiyonlaUyusur_data();
    void gecikmisBorcFonksiyonlaUyusur();
    void cekGunuKaydirilir();

private:
    std::unique_ptr<StandinServer> m_server;
    QSqlDatabase m_db;
};

void TestYaslandirmaSunucu::initTestCase() {
    m_server = std::make_unique<StandinServer>();
    QVERIFY2(m_server->isValid(), qPrintable(m_server->errorString()));
    m_db = m_server->openDatabase(QStringLiteral("yaslandirma"));
    QVERIFY(m_db.isOpen());
}

void TestYaslandirmaSunucu::basiliYaslandirma() {
    sql::Call call(m_db, QStringLiteral("ap_GetYaslandirma"));
    call.in(QStringLiteral("CARIKOD"), QStringLiteral("BAYI01"));
    ciktilar(call, false);
    QVERIFY2(call.exec(), qPrintable(call.error().text));
    int n = 0;
    double toplam = 0;
    while (call.next()) {
        // Guards at() against a result with more rows than the example.
        QVERIFY(n < kBayi01.size());
        const Kalem& k = kBayi01.at(n++);
        // TOPLAM is a running balance: after the first two rows 2,400 + 3,150.50 = 5,550.50.
        toplam = kurus(toplam + k.tutar);
        QCOMPARE(call.value(QStringLiteral("VADE")).toDateTime().date(), bugun().addDays(-k.gun));
        QCOMPARE(call.value(QStringLiteral("TUTAR")).toDouble(), k.tutar);
        QCOMPARE(call.value(QStringLiteral("GUN")).toDouble(), double(k.gun));
        // ADAT is amount times days late, negative for items not yet due, e.g. 5,430 × −10 =
        // −54,300.
        QCOMPARE(call.value(QStringLiteral("ADAT")).toDouble(), k.tutar * k.gun);
        QCOMPARE(call.value(QStringLiteral("TOPLAM")).toDouble(), toplam);
        QVERIFY(call.value(QStringLiteral("FISNO")).toString().startsWith(QStringLiteral("FTY")));
        QCOMPARE(call.value(QStringLiteral("ACIKLAMA")).toString(), QStringLiteral("Satış Faturası"));
        QVERIFY(call.value(QStringLiteral("TARIH")).toDateTime().date() < bugun());
    }
    // A failure while fetching would only end the loop early, so the error state is checked
    // separately before the counts.
    QVERIFY2(!call.error().isError(), qPrintable(call.error().text));
    QCOMPARE(n, kBayi01.size());
    QCOMPARE(toplam, 22336.50);
    // 359,770.50 / 22,336.50 = 16.11 weighted days late.
    QCOMPARE(call.output(QStringLiteral("GECIKMEGUN")).toInt(), 16);
    // The payment date is today minus the 16 weighted days.
    QCOMPARE(call.output(QStringLiteral("ODEMEVADE")).toDateTime().date(), bugun().addDays(-16));
    QVERIFY(call.output(QStringLiteral("CARIISIM"))
                .toString()
                .startsWith(QStringLiteral("DEMO OTO YEDEK PARÇA")));
    QVERIFY(call.output(QStringLiteral("CARIISIM")).toString().endsWith(QStringLiteral("İKİTELLİ ŞUBESİ")));
    QVERIFY(!call.output(QStringLiteral("CARIADRES")).toString().isEmpty());
    QCOMPARE(call.output(QStringLiteral("CARIL")).toString(), QStringLiteral("İSTANBUL"));
    QCOMPARE(call.output(QStringLiteral("CARIILCE")).toString(), QStringLiteral("İKİTELLİ"));
    QVERIFY(call.output(QStringLiteral("CARITEL")).toString().startsWith(QStringLiteral("0 (")));
    QCOMPARE(call.output(QStringLiteral("CARIKOSULKOD")).toString(), QStringLiteral("A2"));
    QVERIFY2(!call.error().isError(), qPrintable(call.error().text));
}

// gecikmisBorc, limit and not_ are the expected KULL8N, KULL8S and KULL4S; BAYI01's 6,825.75 is
// its three items late by more than 30 days: 2,400 + 3,150.50 + 1,275.25.
void TestYaslandirmaSunucu::ekranYaslandirmasi_data() {
    QTest::addColumn<QString>("cari");
    QTest::addColumn<int>("gecikme");
    QTest::addColumn<double>("gecikmisBorc");
    QTest::addColumn<QString>("limit");
    QTest::addColumn<QString>("not_");
    // BAYI04: 1000 due 45 days ago, 500 due 10 days ago, 2000 due in 15:
    // (45000 + 5000 - 30000) / 3500 = 5.71 days.
    QTest::newRow("BAYI01 above the limit") << "BAYI01" << 16 << 6825.75 << "LİMİT ÜSTÜ"
                                            << "Ödemeler her ayın 5'inde";
    // For BAYI04 only the 1000 is late by more than 30 days, so KULL8N is 1000.
    QTest::newRow("BAYI04 at the limit") << "BAYI04" << 6 << 1000.0 << "LİMİT İÇİ"
                                         << "Limit sınırında";
}

// Rebuilds from the rows the running total, weighted average and telafi the procedure reports and
// compares them row by row.
void TestYaslandirmaSunucu::ekranYaslandirmasi() {
    QFETCH(QString, cari);
    QFETCH(int, gecikme);
    QFETCH(double, gecikmisBorc);
    QFETCH(QString, limit);
    QFETCH(QString, not_);
    sql::Call call(m_db, QStringLiteral("ap_GetYaslandirmaRNK"));
    call.in(QStringLiteral("CARIKOD"), cari);
    ciktilar(call, true);
    QVERIFY2(call.exec(), qPrintable(call.error().text));
    int n = 0;
    double toplam = 0, adat = 0, enBuyukTelafi = 0;
    bool ilkKirmizi = false;
    QDate onceki;
    while (call.next()) {
        const QDate vade = call.value(QStringLiteral("vade")).toDateTime().date();
        const double tutar = call.value(QStringLiteral("tutar")).toDouble();
        const double gun = call.value(QStringLiteral("gun")).toDouble();
        // gun counts the days from vade to today, so it is positive for overdue items.
        QCOMPARE(double(vade.daysTo(bugun())), gun);
        // Rows must come in non-descending due-date order, since each running average covers the
        // rows up to it.
        QVERIFY(!onceki.isValid() || onceki <= vade);
        onceki = vade;
        toplam = kurus(toplam + tutar);
        adat += tutar * gun;
        QCOMPARE(call.value(QStringLiteral("TOPLAM")).toDouble(), toplam);
        const double ortalama = call.value(QStringLiteral("ORTALAMA")).toDouble();
        // ORTALAMA is running adat over running total, to two decimals; BAYI01's second row gives
        // (228,000 + 157,525) / 5,550.50 = 69.46.
        QCOMPARE(ortalama, kurus(adat / toplam));
        const double telafi = call.value(QStringLiteral("telafi")).toDouble();
        // telafi rounds a positive average to whole days and is 0 otherwise, so 69.46 gives 69 and
        // a running average at or below zero gives 0.
        QCOMPARE(telafi, ortalama > 0 ? std::round(ortalama) : 0.0);
        enBuyukTelafi = std::max(enBuyukTelafi, telafi);
        const bool kirmizi = call.value(QStringLiteral("Kirmizimi")).toBool();
        // An item due exactly today, gun 0, is not red.
        QCOMPARE(kirmizi, gun > 0);
        if (n++ == 0)
            ilkKirmizi = kirmizi;
        QVERIFY(call.value(QStringLiteral("tarih")).toDateTime().isValid());
        QVERIFY(!call.value(QStringLiteral("fisno")).toString().isEmpty());
        QVERIFY(!call.value(QStringLiteral("aciklama")).toString().isEmpty());
    }
    QVERIFY2(!call.error().isError(), qPrintable(call.error().text));
    QVERIFY(n > 0);
    // The oldest item comes first, and each customer in the data has at least one overdue item.
    QVERIFY(ilkKirmizi);
    // The largest telafi is at least the final delay, e.g. 95 against 16 for BAYI01.
    QVERIFY(enBuyukTelafi >= gecikme);
    QCOMPARE(call.output(QStringLiteral("GECIKMEGUN")).toInt(), gecikme);
    QCOMPARE(call.output(QStringLiteral("ODEMEVADE")).toDateTime().date(), bugun().addDays(-gecikme));
    QCOMPARE(call.output(QStringLiteral("CARIL")).toString(), QStringLiteral("İSTANBUL"));
    QCOMPARE(call.output(QStringLiteral("KULL2S")).toString(), QStringLiteral("Ayşe Demir (operasyon)"));
    QCOMPARE(call.output(QStringLiteral("KULL3S")).toString(), QStringLiteral("Mehmet Yılmaz (satış)"));
    QCOMPARE(call.output(QStringLiteral("KULL4S")).toString(), not_);
    QCOMPARE(call.output(QStringLiteral("KULL6S")).toString(), QStringLiteral("Kredi: Hüseyin Çelik"));
    QCOMPARE(call.output(QStringLiteral("KULL8S")).toString(), limit);
    QCOMPARE(call.output(QStringLiteral("KULL8N")).toDouble(), gecikmisBorc);
    QVERIFY(!call.output(QStringLiteral("CARIISIM")).toString().isEmpty());
    QVERIFY2(!call.error().isError(), qPrintable(call.error().text));
}

void TestYaslandirmaSunucu::bosCari() {
    // BAYI05 owes nothing: no rows, zero days, today as the payment date.
    sql::Call call(m_db, QStringLiteral("ap_GetYaslandirma"));
    call.in(QStringLiteral("CARIKOD"), QStringLiteral("BAYI05"));
    ciktilar(call, false);
    QVERIFY2(call.exec(), qPrintable(call.error().text));
    // No row at all, not a row with a zero amount.
    QVERIFY(!call.next());
    QCOMPARE(call.output(QStringLiteral("GECIKMEGUN")).toInt(), 0);
    QCOMPARE(call.output(QStringLiteral("ODEMEVADE")).toDateTime().date(), bugun());
    QCOMPARE(call.output(QStringLiteral("CARIL")).toString(), QStringLiteral("ANKARA"));
    QVERIFY2(!call.error().isError(), qPrintable(call.error().text));
}

// Each expected entry reads type, number and days until due, in the order returned; 0 means due
// today, the only kind the _BuGun rows contain.
void TestYaslandirmaSunucu::cekSenet_data() {
    QTest::addColumn<QString>("sorgu");
    QTest::addColumn<QString>("cari");
    QTest::addColumn<QStringList>("evraklar");
    QTest::newRow("BAYI01 pending") << "EXEC ap_CekSenet :CARIKOD"
                                    << "BAYI01"
                                    << liste({"Çek 0048213 0", "Çek 0048219 12", "Senet SN-2026-0112 25",
                                              "Çek 1190457 45", "Senet SN-2026-0140 70"});
    QTest::newRow("BAYI01 today") << "EXEC ap_CekSenet_BuGun :CARIKOD"
                                  << "BAYI01" << liste({"Çek 0048213 0"});
    QTest::newRow("BAYI04 today") << "EXEC ap_CekSenet_BuGun :CARIKOD"
                                  << "BAYI04" << liste({"Senet SN-2026-0201 0"});
    // A customer without documents gives an empty list, not an error.
    QTest::newRow("BAYI05 none") << "EXEC ap_CekSenet :CARIKOD"
                                 << "BAYI05" << QStringList();
}

void TestYaslandirmaSunucu::cekSenet() {
    QFETCH(QString, sorgu);
    QFETCH(QString, cari);
    QFETCH(QStringList, evraklar);
    sql::Query q(m_db);
    q.prepare(sorgu);
    q.bind(QStringLiteral("CARIKOD"), cari);
    QVERIFY2(q.exec(), qPrintable(q.error().text));
    QStringList gelen;
    while (q.next()) {
        // The first arg call fills %1 and %2 with the two strings; the second fills the remaining
        // %3 with the day count.
        gelen << QStringLiteral("%1 %2 %3")
                     .arg(q.value(QStringLiteral("EVRAK_TIPI")).toString(),
                          q.value(QStringLiteral("EVRAKNO")).toString())
                     .arg(bugun().daysTo(q.value(QStringLiteral("VADETARIH")).toDateTime().date()));
        QVERIFY(q.value(QStringLiteral("TUTAR")).toDouble() > 0);
        QVERIFY(!q.value(QStringLiteral("ASIL_BORCLU")).toString().isEmpty());
        QVERIFY(!q.value(QStringLiteral("EVRAK_BILGI")).toString().isEmpty());
        // One cheque is checked field by field, including an endorsement dated five days back.
        if (q.value(QStringLiteral("EVRAKNO")).toString() == QLatin1String("0048213")) {
            QCOMPARE(q.value(QStringLiteral("EVRAK_BILGI")).toString(),
                     QStringLiteral("Türkiye İş Bankası / Şişli Şubesi"));
            QCOMPARE(q.value(QStringLiteral("CIRO_ISIM")).toString(),
                     QStringLiteral("ANADOLU RULMAN SAN. A.Ş."));
            QCOMPARE(q.value(QStringLiteral("CIRO_TARIH")).toDateTime().date(), bugun().addDays(-5));
            QCOMPARE(q.value(QStringLiteral("SERINO")).toString(), QStringLiteral("SR-8213"));
            QCOMPARE(q.value(QStringLiteral("TUTAR")).toDouble(), 4250.0);
        }
    }
    QVERIFY2(!q.error().isError(), qPrintable(q.error().text));
    // Compared as lists, so order counts as well as content.
    QCOMPARE(gelen, evraklar);
}

void TestYaslandirmaSunucu::bolgeListesi_data() {
    QTest::addColumn<QVariant>("plasiyer");
    QTest::addColumn<QStringList>("plasiyerler");
    QTest::newRow("P01") << QVariant(QStringLiteral("P01")) << liste({"P01"});
    // Without a code: every region.
    QTest::newRow("all regions") << QVariant(QMetaType(QMetaType::QString))
                                 << liste({"P01", "P02", "P03", "P04", "P05", "P06", "P07", "P08"});
}

void TestYaslandirmaSunucu::bolgeListesi() {
    QFETCH(QVariant, plasiyer);
    QFETCH(QStringList, plasiyerler);
    sql::Query q(m_db);
    q.prepare(QStringLiteral("EXEC ap_BolgeYaslandirmaListesi :PLASIYERKODU"));
    q.bind(QStringLiteral("PLASIYERKODU"), plasiyer);
    QVERIFY2(q.exec(), qPrintable(q.error().text));
    QSet<QString> gorulen;
    bool bayi01 = false;
    int satir = 0;
    // gorulen keeps each rep code once; sorted at the end it must equal the expected list.
    while (q.next()) {
        ++satir;
        gorulen << q.value(QStringLiteral("PLASIYER_KODU")).toString();
        const double bakiye = q.value(QStringLiteral("BAKIYE")).toDouble();
        double kovalar = 0;
        for (int i = 1; i <= 6; ++i)
            kovalar += q.value(QStringLiteral("S%1").arg(i)).toDouble();
        // Buckets may total less than the balance, since items due far ahead fall into none; half
        // a cent of slack absorbs rounding.
        QVERIFY(kurus(kovalar) <= bakiye + 0.005);
        QVERIFY(!q.value(QStringLiteral("KOD_ACIKLAMA")).toString().isEmpty());
        if (q.value(QStringLiteral("CARI_KOD")).toString() == QLatin1String("BAYI01")) {
            bayi01 = true;
            QCOMPARE(q.value(QStringLiteral("KOD_ACIKLAMA")).toString(), QStringLiteral("İstanbul Avrupa"));
            QCOMPARE(q.value(QStringLiteral("BAKIYE")).toDouble(), 22336.50);
            QCOMPARE(q.value(QStringLiteral("VADE")).toDouble(), 16.0);
            // BAYI01 by bucket: S1 8,730 = 5,430 + 3,300 not yet due, then the items 8, 20, 38, 50
            // and 95 days late; together 22,336.50.
            const QList<double> beklenen = {8730.00, 1960.75, 4820.00, 1275.25, 3150.50, 2400.00};
            for (int i = 0; i < 6; ++i)
                QCOMPARE(q.value(QStringLiteral("S%1").arg(i + 1)).toDouble(), beklenen.at(i));
            QCOMPARE(q.value(QStringLiteral("KOSUL_KODU")).toString(), QStringLiteral("A2"));
            QCOMPARE(q.value(QStringLiteral("IL")).toString(), QStringLiteral("İSTANBUL"));
            QCOMPARE(q.value(QStringLiteral("KILIT")).toString(), QString());
        }
        // A customer with no balance must be left out of the list.
        if (q.value(QStringLiteral("CARI_KOD")).toString() == QLatin1String("BAYI05"))
            QFAIL("a customer without debt is listed");
    }
    QVERIFY2(!q.error().isError(), qPrintable(q.error().text));
    QVERIFY(bayi01);
    QVERIFY(satir > 5);
    QStringList liste = gorulen.values();
    liste.sort();
    QCOMPARE(liste, plasiyerler);
}

void TestYaslandirmaSunucu::kovalarKalemlerleUyusur() {
    // Each generated customer of P01: every bucket filled, and a part due
    // more than 60 days ahead that no bucket holds.
    sql::Query q(m_db);
    q.prepare(QStringLiteral("EXEC ap_BolgeYaslandirmaListesi :PLASIYERKODU"));
    q.bind(QStringLiteral("PLASIYERKODU"), QStringLiteral("P01"));
    QVERIFY2(q.exec(), qPrintable(q.error().text));
    int uretilen = 0;
    while (q.next()) {
        const QString kod = q.value(QStringLiteral("CARI_KOD")).toString();
        // The hand-made BAYI customers are skipped; only the others are checked.
        if (kod.startsWith(QLatin1String("BAYI")))
            continue;
        ++uretilen;
        double kovalar = 0;
        for (int i = 1; i <= 6; ++i) {
            const double s = q.value(QStringLiteral("S%1").arg(i)).toDouble();
            QVERIFY2(s > 0, qPrintable(kod + QStringLiteral(" S%1").arg(i)));
            kovalar += s;
        }
        // The lookup uses the separate "kontrol" connection while q on m_db still has unread rows.
        const double ileri = StandinServer::scalar(m_server->connection(QStringLiteral("kontrol")),
                                                   QStringLiteral("SELECT SUM(TUTAR) FROM TB_CARIACIKKALEM "
                                                                  "WHERE CARI_KOD = ? AND VADE_TARIHI >= ?"),
                                                   {kod, QDateTime(bugun().addDays(61), QTime(0, 0))})
                                 .toDouble();
        QVERIFY2(ileri > 0, qPrintable(kod));
        QCOMPARE(kurus(kovalar + ileri), q.value(QStringLiteral("BAKIYE")).toDouble());
    }
    QVERIFY2(!q.error().isError(), qPrintable(q.error().text));
    QVERIFY(uretilen > 0);
}

void TestYaslandirmaSunucu::gecikmisBorcFonksiyonlaUyusur_data() {
    QTest::addColumn<QString>("cari");
    QTest::newRow("BAYI01") << "BAYI01";
    QTest::newRow("BAYI04") << "BAYI04";
    QTest::newRow("BAYI05") << "BAYI05";
}

void TestYaslandirmaSunucu::gecikmisBorcFonksiyonlaUyusur() {
    // The on-screen ageing's overdue debt (KULL8N, items late by more than
    // VADE_GECMISGUN days), the regional buckets and the customer chooser's
    // function give one figure.
    QFETCH(QString, cari);
    const QSqlDatabase db = m_server->connection(QStringLiteral("kontrol"));
    const double bakiye =
        StandinServer::scalar(db, QStringLiteral("SELECT BAKIYE FROM TB_CARIBAKIYE WHERE CARI_KOD = ?"),
                              {cari})
            .toDouble();
    // VADE_GECMISGUN is where KULL8N cuts; the test expects 30.
    const int gecmisGun =
        StandinServer::scalar(db, QStringLiteral("SELECT VADE_GECMISGUN FROM TB_AYARLAR")).toInt();
    QCOMPARE(gecmisGun, 30);
    // With gecmisGun the function gives the part late by more than 30 days, with 0 below every
    // overdue part; for BAYI01 these are 6,825.75 and 13,606.50.
    const double fonksiyon =
        StandinServer::scalar(db, QStringLiteral("SELECT dbo.af_YaslandirmaToplami(?, ?, ?, 9999)"),
                              {cari, bakiye, gecmisGun})
            .toDouble();
    const double gecikmis =
        StandinServer::scalar(db, QStringLiteral("SELECT dbo.af_YaslandirmaToplami(?, ?, 0, 9999)"),
                              {cari, bakiye})
            .toDouble();

    sql::Call call(m_db, QStringLiteral("ap_GetYaslandirmaRNK"));
    call.in(QStringLiteral("CARIKOD"), cari);
    ciktilar(call, true);
    QVERIFY2(call.exec(), qPrintable(call.error().text));
    double sonToplam = 0, gecikmisSatirlar = 0;
    while (call.next()) {
        // The last row's TOPLAM covers all items and must equal the stored balance.
        sonToplam = call.value(QStringLiteral("TOPLAM")).toDouble();
        // Red rows are exactly the overdue ones, so their sum must match the function called with
        // 0.
        if (call.value(QStringLiteral("Kirmizimi")).toBool())
            gecikmisSatirlar = kurus(gecikmisSatirlar + call.value(QStringLiteral("tutar")).toDouble());
    }
    QCOMPARE(call.output(QStringLiteral("KULL8N")).toDouble(), fonksiyon);
    QCOMPARE(sonToplam, bakiye);
    QCOMPARE(gecikmisSatirlar, gecikmis);

    sql::Query q(m_db);
    q.prepare(QStringLiteral("EXEC ap_BolgeYaslandirmaListesi :PLASIYERKODU"));
    // Every region, so any customer with a balance is found whatever its rep.
    q.bind(QStringLiteral("PLASIYERKODU"), QVariant(QMetaType(QMetaType::QString)));
    QVERIFY2(q.exec(), qPrintable(q.error().text));
    bool bulundu = false;
    while (q.next()) {
        if (q.value(QStringLiteral("CARI_KOD")).toString() != cari)
            continue;
        bulundu = true;
        QCOMPARE(q.value(QStringLiteral("BAKIYE")).toDouble(), bakiye);
        double gecikmisKovalar = 0;
        // S1 holds the not-yet-due part, so S2 to S6 sum the overdue debt: 1,960.75 + 4,820 +
        // 1,275.25 + 3,150.50 + 2,400 = 13,606.50 for BAYI01.
        for (int i = 2; i <= 6; ++i)
            gecikmisKovalar += q.value(QStringLiteral("S%1").arg(i)).toDouble();
        QCOMPARE(kurus(gecikmisKovalar), gecikmis);
    }
    // The customer must be listed exactly when its balance is above zero, which for BAYI05 means
    // not at all.
    QCOMPARE(bulundu, bakiye > 0);
}

void TestYaslandirmaSunucu::cekGunuKaydirilir() {
    // A company whose cheques were last aligned three days ago: served again
    // today, the cheque due "today" then is due today again.
    StandinServer server;
    QVERIFY2(server.isValid(), qPrintable(server.errorString()));
    // Stopped so its SQLite file can be edited directly.
    server.stop();
    {
        // Inner block: db and q are destroyed before removeDatabase, which Qt needs to drop the
        // connection without a still-in-use warning.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dosya"));
        db.setDatabaseName(server.dataDir() + QStringLiteral("/B2BDEMO.sqlite"));
        QVERIFY(db.open());
        QSqlQuery q(db);
        // Both the due dates of DURUM 'B' rows and the recorded day move back 3 days; strftime
        // keeps the timestamp text in the same format.
        QVERIFY(q.exec(QStringLiteral("UPDATE TB_CEKSENET SET VADETARIH = strftime('%Y-%m-%d %H:%M:%f', "
                                      "VADETARIH, '-3 days') WHERE DURUM = 'B'")));
        QVERIFY(q.exec(QStringLiteral("UPDATE STANDIN_CEKSENET_GUNU SET GUN = strftime('%Y-%m-%d %H:%M:%f', "
                                      "GUN, '-3 days')")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("dosya"));
    // The demo set-up runs again over the edited data directory before the restart.
    standin::demo::ensureDemoDatabases(server.dataDir(), {});
    QVERIFY(server.start());
    QSqlDatabase db = server.openDatabase(QStringLiteral("kaydirma"));
    sql::Query q(db);
    q.prepare(QStringLiteral("EXEC ap_CekSenet_BuGun :CARIKOD"));
    q.bind(QStringLiteral("CARIKOD"), QStringLiteral("BAYI01"));
    QVERIFY2(q.exec(), qPrintable(q.error().text));
    // 0048213 was due today before the edit and three days ago after it; it must be due today
    // again once the server is back.
    QVERIFY(q.next());
    QCOMPARE(q.value(QStringLiteral("EVRAKNO")).toString(), QStringLiteral("0048213"));
}

// No widgets are built here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestYaslandirmaSunucu)
#include "tst_yaslandirma_sunucu.moc"
