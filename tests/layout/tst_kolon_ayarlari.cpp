// The column settings through the client's path (query helper, QODBC,
// FreeTDS, the stand-in server on loopback): what applying a settings row
// shows and hides, the demo rows, a missing row, a code with a quote, and
// the UPDATE of the settings window read back.
#include "KolonAyarlari.h"
#include "ProgramUser.h"
#include "StandinServer.h"

#include <QtTest>

namespace {

// Dealer user whose user code and customer code are both kod, so the settings row read is that
// customer's own TB_CARISABIT row.
TProgramUser bayi(const QString& kod) {
    TProgramUser u;
    u.Plasiyermi = QStringLiteral("H");
    u.KullaniciKodu = kod;
    u.CariKodu = kod;
    return u;
}

// Representative user, Plasiyermi "E" and KullaniciTipi 1, whose settings are read by its own
// code.
TProgramUser plasiyer(const QString& kod) {
    TProgramUser u;
    u.Plasiyermi = QStringLiteral("E");
    u.KullaniciTipi = 1;
    u.KullaniciKodu = kod;
    u.CariKodu = QStringLiteral("BAYI01"); // the customer worked for does not choose the row
    return u;
}

// Splits a space-separated list of column names. SkipEmptyParts means doubled spaces add no empty
// names.
QStringList bol(const char* s) {
    return QString::fromUtf8(s).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

class TestKolonAyarlari : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void uygulama_data();
    void uygulama();
    void demoSatirlari();
    void yazma();

private:
    // Every kl_* of TEST01 back to 1 and its caption to "TEST", then the
    // row's own assignments.
    void ayarla(const QString& atamalar);

    // Created once in initTestCase and shared by all test functions, together with the connection
    // m_db.
    std::unique_ptr<StandinServer> m_server;
    QSqlDatabase m_db;
};

// Adds TEST01 and a code holding a single quote, doubled as '' in the SQL. BAYI'07 gets its own
// caption and kl_marka 0, so reading it proves that the quoted code matched its own row. BAYI01,
// BAYI02, BAYI05, PLS01 and PLS02 are not inserted here: the tests find them already in the
// database.
void TestKolonAyarlari::initTestCase() {
    m_server = std::make_unique<StandinServer>();
    QVERIFY2(m_server->isValid(), qPrintable(m_server->errorString()));
    m_db = m_server->openDatabase(QStringLiteral("kolon"));
    QVERIFY(m_db.isOpen());
    StandinServer::query(m_db, QStringLiteral("INSERT INTO TB_CARISABIT (CARI_KOD, CARI_ISIM) VALUES "
                                              "('TEST01', 'Test'), ('BAYI''07', 'Tırnaklı Kod')"));
    StandinServer::query(m_db, QStringLiteral("UPDATE TB_CARISABIT SET kl_baslik = 'KENDİ SATIRI', "
                                              "kl_marka = 0 WHERE CARI_KOD = 'BAYI''07'"));
}

// The first UPDATE sets each field listed by kolonAyarlari() to 1 and the caption to TEST. The
// second UPDATE then applies the row's own assignments over them. For example, "kl_bakiye = 2"
// leaves every field at 1 except kl_bakiye. An empty atamalar skips the second statement. Only
// TEST01 changes, so BAYI'07 and YOKBOYLE keep what they had.
void TestKolonAyarlari::ayarla(const QString& atamalar) {
    QStringList hepsi;
    for (const KolonAyari& a : kolonAyarlari())
        hepsi << a.alan + QStringLiteral(" = 1");
    hepsi << QStringLiteral("kl_baslik = 'TEST'");
    StandinServer::query(m_db, QStringLiteral("UPDATE TB_CARISABIT SET ") + hepsi.join(QLatin1Char(',')) +
                                   QStringLiteral(" WHERE CARI_KOD = 'TEST01'"));
    if (!atamalar.isEmpty())
        StandinServer::query(m_db, QStringLiteral("UPDATE TB_CARISABIT SET ") + atamalar +
                                       QStringLiteral(" WHERE CARI_KOD = 'TEST01'"));
}

// stokDurum is the warehouse count given to kolonKarari. urunGorunen must be shown, and urunGizli
// and sepetGizli must be hidden in the product and basket grids. genelPanelleri and baslik are the
// expected panel flag and price caption. For example, kl_bakiye 1 with 2 warehouses shows bakiye
// and bakiye1 but hides bakiye2 in both grids.
void TestKolonAyarlari::uygulama_data() {
    QTest::addColumn<QString>("kod");
    QTest::addColumn<QString>("atamalar");
    QTest::addColumn<int>("stokDurum");
    QTest::addColumn<QStringList>("urunGorunen");
    QTest::addColumn<QStringList>("urunGizli");
    QTest::addColumn<QStringList>("sepetGizli");
    QTest::addColumn<bool>("genelPanelleri");
    QTest::addColumn<QString>("baslik");

    const QString test = QStringLiteral("TEST01");
    QTest::newRow("bakiye on, two warehouses")
        << test << QStringLiteral("kl_bakiye = 1") << 2 << bol("bakiye bakiye1") << bol("bakiye2")
        << bol("bakiye2") << true << QStringLiteral("TEST");
    QTest::newRow("bakiye on, three warehouses")
        << test << QStringLiteral("kl_bakiye = 1") << 3 << bol("bakiye bakiye1 bakiye2") << QStringList()
        << QStringList() << true << QStringLiteral("TEST");
    QTest::newRow("bakiye not offered")
        << test << QStringLiteral("kl_bakiye = 2") << 3 << QStringList() << bol("bakiye bakiye1 bakiye2")
        << bol("bakiye bakiye1 bakiye2") << true << QStringLiteral("TEST");
    QTest::newRow("general discounts off")
        << test << QStringLiteral("kl_isk1 = 0, kl_isk2 = 0, kl_isk3 = 0") << 3 << bol("isk4 isk5 isk6")
        << bol("isk1 isk2 isk3") << bol("isk1 isk2 isk3") << false << QStringLiteral("TEST");
    // One of the three general discounts still shown is enough to keep the general panels. The row
    // above, with all three at 0, turns them off.
    QTest::newRow("one general discount left")
        << test << QStringLiteral("kl_isk1 = 0, kl_isk2 = 2") << 3 << bol("isk3") << bol("isk1 isk2")
        << bol("isk1 isk2") << true << QStringLiteral("TEST");
    QTest::newRow("stock status off hides the warehouses")
        << test << QStringLiteral("kl_stok_durumu = 0") << 3 << bol("bakiye")
        << bol("stokDurum stokDurum1 stokDurum2") << bol("stokDurum stokDurum1 stokDurum2") << true
        << QStringLiteral("TEST");
    QTest::newRow("stock status on, one warehouse")
        << test << QString() << 1 << bol("stokDurum") << bol("stokDurum1 stokDurum2")
        << bol("stokDurum1 stokDurum2") << true << QStringLiteral("TEST");
    QTest::newRow("VAT-included cost off, basket total too")
        << test << QStringLiteral("kl_kdv_dahil_net_maliyet = 0") << 3 << bol("netMaliyet")
        << bol("kdvDahilNetMaliyet") << bol("kdvDahilNetMaliyet kdvliNetToplam") << true
        << QStringLiteral("TEST");
    QTest::newRow("empty caption") << test << QStringLiteral("kl_baslik = ''") << 3 << bol("satisFiyatiniz")
                                   << QStringList() << QStringList() << true << QString();
    // Values outside 0 to 2 count as shown: kl_arac 5 shows arac, and kl_marka -1 shows tedarikci,
    // the column kl_marka also hides for BAYI02.
    QTest::newRow("value outside 0-2 shows")
        << test << QStringLiteral("kl_arac = 5, kl_marka = -1") << 3 << bol("arac tedarikci") << QStringList()
        << QStringList() << true << QStringLiteral("TEST");
    // With no row, every column is hidden, the general panels are off and the caption is empty.
    QTest::newRow("missing row hides every column")
        << QStringLiteral("YOKBOYLE") << QString() << 3 << QStringList()
        << bol("resim stokKodu urunAdi tedarikci bakiye bakiye1 listeFiyati isk1 netMaliyet not")
        << bol("bakiye birim listeFiyati isk1 rafKodu") << false << QString();
    QTest::newRow("code with a quote reads its own row")
        << QStringLiteral("BAYI'07") << QString() << 3 << bol("stokKodu") << bol("tedarikci bakiye")
        << bol("bakiye") << true << QStringLiteral("KENDİ SATIRI");
}

void TestKolonAyarlari::uygulama() {
    QFETCH(QString, kod);
    QFETCH(QString, atamalar);
    QFETCH(int, stokDurum);
    QFETCH(QStringList, urunGorunen);
    QFETCH(QStringList, urunGizli);
    QFETCH(QStringList, sepetGizli);
    QFETCH(bool, genelPanelleri);
    QFETCH(QString, baslik);
    ayarla(atamalar);

    // Reads the row through the client's path with a dealer user, then decides the columns with
    // the row's stokDurum and both flags false.
    const Result<KolonAyarDegerleri> d = kolonAyarlariniOku(m_db, bayi(kod));
    QVERIFY2(d.ok(), qPrintable(d.error().text));
    QCOMPARE(d->satirVar, kod != QLatin1String("YOKBOYLE"));
    const KolonKarari k = kolonKarari(*d, stokDurum, false, false);
    QCOMPARE(k.satisFiyatiBasligi, baslik);
    for (const QString& c : urunGorunen) {
        // Checking contains first keeps a missing column from passing: value() returns false for a
        // name the map lacks, which would look like a hidden column.
        QVERIFY2(k.urunGridi.contains(c), qPrintable(c));
        QVERIFY2(k.urunGridi.value(c), qPrintable(c + QStringLiteral(" hidden")));
    }
    for (const QString& c : urunGizli) {
        QVERIFY2(k.urunGridi.contains(c), qPrintable(c));
        QVERIFY2(!k.urunGridi.value(c), qPrintable(c + QStringLiteral(" shown")));
    }
    for (const QString& c : sepetGizli) {
        QVERIFY2(k.sepetGridi.contains(c), qPrintable(c));
        QVERIFY2(!k.sepetGridi.value(c),
                 qPrintable(QStringLiteral("basket ") + c + QStringLiteral(" shown")));
    }
    QCOMPARE(k.genelPanelleri, genelPanelleri);
    // Every product grid column of the table has a decision.
    for (const KolonAyari& a : kolonAyarlari())
        for (const QString& c : a.urunKolonlari)
            QVERIFY2(k.urunGridi.contains(c), qPrintable(c));
}

void TestKolonAyarlari::demoSatirlari() {
    // BAYI01, the newcomer's dealer: every column the walkthroughs show.
    Result<KolonAyarDegerleri> d = kolonAyarlariniOku(m_db, bayi(QStringLiteral("BAYI01")));
    QVERIFY(d.ok());
    // With 3 warehouses, each of these columns must be shown for the demo dealer.
    KolonKarari k = kolonKarari(*d, 3, false, false);
    for (const char* c : {"resim",
                          "stokKodu",
                          "urunAdi",
                          "tedarikci",
                          "arac",
                          "birim",
                          "stokDurum",
                          "stokDurum1",
                          "stokDurum2",
                          "bakiye",
                          "listeFiyati",
                          "isk1",
                          "isk2",
                          "isk3",
                          "isk4",
                          "isk5",
                          "isk6",
                          "netMaliyet",
                          "kdvDahilNetMaliyet",
                          "muadil",
                          "fabrikaStok"})
        QVERIFY2(k.urunGridi.value(QString::fromLatin1(c)), c);
    QVERIFY(k.genelPanelleri && k.satirPanelleri);

    // BAYI02: a few off, a few not offered, its own caption.
    d = kolonAyarlariniOku(m_db, bayi(QStringLiteral("BAYI02")));
    QVERIFY(d.ok());
    // The index operator gives the raw stored value: 0 for off, 2 for not offered.
    QCOMPARE((*d)[QStringLiteral("kl_marka")], 0);
    QCOMPARE((*d)[QStringLiteral("kl_isk4")], 2);
    k = kolonKarari(*d, 3, false, false);
    QVERIFY(!k.urunGridi.value(QStringLiteral("tedarikci")));
    QVERIFY(!k.urunGridi.value(QStringLiteral("isk4")));
    QVERIFY(k.urunGridi.value(QStringLiteral("satisFiyatiniz")));
    QCOMPARE(k.satisFiyatiBasligi, QStringLiteral("BAYİ FİYATI"));

    // BAYI05: the three general discounts off.
    d = kolonAyarlariniOku(m_db, bayi(QStringLiteral("BAYI05")));
    QVERIFY(d.ok());
    // With the third argument true, BAYI05 shows puan and hides puanDegeri. Its general panels are
    // off while the row panels stay on.
    k = kolonKarari(*d, 3, true, false);
    QVERIFY(!k.genelPanelleri);
    QVERIFY(k.satirPanelleri);
    QVERIFY(k.urunGridi.value(QStringLiteral("puan")));
    QVERIFY(!k.urunGridi.value(QStringLiteral("puanDegeri")));

    // PLS01 reads its own row, whoever the customer worked for is.
    d = kolonAyarlariniOku(m_db, plasiyer(QStringLiteral("PLS01")));
    QVERIFY(d.ok());
    QVERIFY(d->satirVar);
    QCOMPARE(d->baslik, QStringLiteral("MÜŞTERİ FİYATI"));
    // The multiplier is read as a number. The settings window shows the same value as "1,10".
    QCOMPARE(d->carpan, 1.1);
}

// Runs once for a plain code and once for the code with a quote. ayarla changes only TEST01, so
// the kl_isk4 and kl_rafkodu checks apply just to it. kl_TedarikciDurum comes back 0 for TEST01,
// as ayarla set it, despite the 1 in yeni. BAYI'07's is 1 from its own row.
void TestKolonAyarlari::yazma() {
    for (const QString& kod : {QStringLiteral("TEST01"), QStringLiteral("BAYI'07")}) {
        ayarla(QStringLiteral("kl_isk4 = 2, kl_rafkodu = 2, kl_TedarikciDurum = 0"));
        const TProgramUser u = bayi(kod);
        Result<KolonAyarDegerleri> d = kolonAyarlariniOku(m_db, u);
        QVERIFY(d.ok() && d->satirVar);
        // Starts from the values just read, so each setting not changed below is written back as
        // it was read.
        KolonAyarDegerleri yeni = *d;
        yeni.baslik = QStringLiteral("ÖZEL FİYAT");
        yeni.carpan = 1.5;
        yeni.iskCarpan = 0.75;
        yeni.deger[QStringLiteral("kl_marka")] = 0;
        yeni.deger[QStringLiteral("kl_doviztipi")] = 1;
        yeni.deger[QStringLiteral("kl_TedarikciDurum")] = 1; // not written: no row in the window
        // Writes the changed copy for the same user, then reads it back through the same path.
        const Result<void> yaz = kolonAyarlariniYaz(m_db, u, yeni);
        QVERIFY2(yaz.ok(), qPrintable(yaz.error().text));

        d = kolonAyarlariniOku(m_db, u);
        QVERIFY(d.ok());
        QCOMPARE(d->baslik, QStringLiteral("ÖZEL FİYAT"));
        QCOMPARE(d->carpan, 1.5);
        QCOMPARE(d->iskCarpan, 0.75);
        QCOMPARE((*d)[QStringLiteral("kl_marka")], 0);
        QCOMPARE((*d)[QStringLiteral("kl_doviztipi")], 1);
        QCOMPARE((*d)[QStringLiteral("kl_TedarikciDurum")], kod == QLatin1String("TEST01") ? 0 : 1);
        if (kod == QLatin1String("TEST01")) {
            QCOMPARE((*d)[QStringLiteral("kl_isk4")], 2);
            QCOMPARE((*d)[QStringLiteral("kl_rafkodu")], 2);
        }
    }
    // Only the row of the code changed (TEST01 was set back since).
    QCOMPARE(StandinServer::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM TB_CARISABIT WHERE kl_baslik = "
                                                        "'ÖZEL FİYAT'"))
                 .toInt(),
             1);
    QCOMPARE(StandinServer::scalar(m_db, QStringLiteral("SELECT kl_baslik FROM TB_CARISABIT WHERE CARI_KOD = "
                                                        "'BAYI''07'"))
                 .toString(),
             QStringLiteral("ÖZEL FİYAT"));

    // A representative's row is in tb_plasiyer.
    const TProgramUser p = plasiyer(QStringLiteral("PLS02"));
    // A representative's write goes to tb_plasiyer, keyed by plasiyer_giris_kodu. The check below
    // reads that table directly instead of reading back through the client's path.
    Result<KolonAyarDegerleri> d = kolonAyarlariniOku(m_db, p);
    QVERIFY(d.ok() && d->satirVar);
    KolonAyarDegerleri yeni = *d;
    yeni.deger[QStringLiteral("kl_isk7")] = 0;
    yeni.baslik = QStringLiteral("PLS");
    QVERIFY(kolonAyarlariniYaz(m_db, p, yeni).ok());
    QCOMPARE(StandinServer::scalar(m_db, QStringLiteral("SELECT kl_isk7 FROM tb_plasiyer WHERE "
                                                        "plasiyer_giris_kodu = 'PLS02'"))
                 .toInt(),
             0);
}

// QTEST_GUILESS_MAIN: these tests create no widgets.
QTEST_GUILESS_MAIN(TestKolonAyarlari)
#include "tst_kolon_ayarlari.moc"
