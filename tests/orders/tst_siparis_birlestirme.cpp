// The order merge into dispatch notes through the real path (the query
// helper, unixODBC, FreeTDS, the stand-in server, SqlErpLink on the company
// connection): which open ERP lines it lists and how much it can deliver,
// the note made in one transaction (order numbers and control numbers kept,
// the delivered quantities raised, the staging rows and balance operations
// worked off), the checks that stop it, a failure part-way, a second
// connection that merges the same lines, and the order control form.
#include "ErpIslemleri.h"
#include "PdfMetni.h"
#include "ProgramUser.h"
#include "Properties.h"
#include "RaporCizici.h"
#include "ScriptedPresenter.h"
#include "SiparisBirlestirme.h"
#include "SiparisBirlestirmeForm.h"
#include "SiparisTakip.h"
#include "SqlErpLink.h"
#include "StandinServer.h"
#include "TestDir.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QTableView>
#include <QtTest>

namespace {

// Every row the tests write carries this customer code (as CARI_KODU, CKOD, cari_kod or, on order
// lines, STHAR_ACIKLAMA), so init can delete each test's rows by it alone.
const QString kCari = QStringLiteral("BRL01");

// One ERP order line as siparisYaz writes it. The constructor defaults to control number 1, 10
// ordered and nothing delivered, so {0, 1} is a fresh open line of product 0.
struct Satir {
    Satir(int stok_, int kont_ = 1, double miktar_ = 10, double teslim_ = 0)
        : stok(stok_)
        , kont(kont_)
        , miktar(miktar_)
        , teslim(teslim_) {}
    int stok;      // index into the test's products (0..4)
    int kont;      // control number
    double miktar; // ordered
    double teslim; // delivered so far
    // Written to C_YEDEK6. skippedOrdersAreNotListed expects a line with "P" here to be left out
    // of the list.
    QString cYedek6;
    // Written to STHAR_HTUR. "H" lines are listed, while skippedOrdersAreNotListed expects a "K"
    // line to be left out.
    QString htur = QStringLiteral("H");
};

} // namespace

class TestSiparisBirlestirme : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void openLinesAndQuantities_data();
    void openLinesAndQuantities();
    void skippedOrdersAreNotListed();
    void orderNumberAndCustomerFields_data();
    void orderNumberAndCustomerFields();
    void fieldChecksMoveTheCursor_data();
    void fieldChecksMoveTheCursor();
    void selectionChecks_data();
    void selectionChecks();
    void threeOrdersBecomeOneNote();
    void nonNumericDescriptionKeepsTheStaging();
    void pendingShipmentOperationsAreClosed();
    void failurePartWayLeavesNothing();
    void erpFailuresBeforeTheNote_data();
    void erpFailuresBeforeTheNote();
    void secondConnectionDeliversNothingTwice();
    void printThroughTheErpAndItsFailure();
    void controlFormAsPdf();
    void windowWiresTheLogic();

private:
    // Runs one statement on the company connection. When the query is not active, the check fails
    // with the server's error text followed by the statement.
    void calistir(const QString& sql, const QVariantList& values = {}) {
        QSqlQuery q = StandinServer::query(m_db, sql, values);
        QVERIFY2(q.isActive(), qPrintable(q.lastError().text() + QLatin1Char(' ') + sql));
    }
    // Returns the first column of the first row, used for counts and single fields.
    QVariant deger(const QString& sql, const QVariantList& values = {}) const {
        return StandinServer::scalar(m_db, sql, values);
    }
    // An ERP customer order of the test customer with its lines.
    void siparisYaz(const QString& fisno, const QList<Satir>& satirlar, int tipi = 2,
                    const QString& updateKodu = {}, const QString& aciklama = QStringLiteral("0"),
                    int gunOnce = 1);
    // Sets one value in both TBLSTOKBAKIYE and the main-warehouse row of TB_STOKDEPO, so whichever
    // table a reader uses sees the same balance.
    void stokAyarla(int urun, double bakiye);
    // Wires a logic object to db for both the company side and the ERP side. Printing goes to the
    // recording lambdas, and a named ERP step can be made to fail.
    TSiparisBirlestirme::Baglantilar baglantilar(const QSqlDatabase& db);
    // Creates the logic on db and calls ac(). A failed ac() is only logged, so the test's own
    // checks report what follows from it.
    std::unique_ptr<TSiparisBirlestirme> birlestirme(const QSqlDatabase& db);
    // Returns the list row with this order number and control number, or -1 when the line is not
    // listed.
    int satirBul(const TSiparisBirlestirme& b, const QString& fisno, int kont) const;
    QString urun(int i) const { return m_urunler.at(i); }
    // Reads the delivered quantity of one order line. siparisYaz stores "delivered so far" in
    // FIRMA_DOVTUT, so a merge is expected to raise this field.
    double teslim(const QString& fisno, int kont) const {
        return deger(
                   QStringLiteral("SELECT FIRMA_DOVTUT FROM TBLSIPATRA WHERE FISNO = ? AND STRA_SIPKONT = ?"),
                   {fisno, kont})
            .toDouble();
    }
    // Counts the customer's dispatch notes, which are headers with FTIRSIP '3'; the orders
    // siparisYaz writes use '6'.
    int notSayisi() const {
        return deger(QStringLiteral("SELECT COUNT(*) FROM TBLFATUIRS WHERE FTIRSIP = '3' AND CARI_KODU = ?"),
                     {kCari})
            .toInt();
    }

    // Created once in initTestCase and kept for the whole run, so m_db and the second connection
    // in secondConnectionDeliversNothingTwice reach one server.
    std::unique_ptr<StandinServer> m_server;
    QSqlDatabase m_db;
    // The user the logic runs as. Its user code must appear as "Yazdiran" on the control form, and
    // its PlasiyerKodu as the closer of balance operations.
    TProgramUser m_destek;
    // Properties shared by every logic object. init resets IrsaliyeOzelBasim, which
    // controlFormAsPdf turns on so the note goes to raporYazdir instead of the ERP printer.
    TProperties m_props;
    QStringList m_urunler;
    // The test seam of SqlErpLink: a step that fails.
    QString m_bozukAdim;
    // The BelgeNo variable of each report the ERP printer callback accepted, in order.
    QList<QString> m_yazdirilanlar;
    // When set, the ERP printer callback returns a paper-jam error instead of recording. init
    // clears it.
    bool m_yaziciBozuk = false;
    // The last report handed to raporYazdir; it stays empty until a control form is printed.
    std::optional<Rapor> m_rapor;
};

// Runs once, before any test. It opens the server and database, sets up the user and the automatic
// IRS series, writes the test customer, and picks the five products every test addresses by index.
void TestSiparisBirlestirme::initTestCase() {
    m_server = std::make_unique<StandinServer>();
    QVERIFY2(m_server->isValid(), qPrintable(m_server->errorString()));
    m_db = m_server->openDatabase(QStringLiteral("birlestirme"));
    QVERIFY(m_db.isOpen());
    m_destek.KullaniciTipi = 2;
    m_destek.KullaniciKodu = QStringLiteral("DESTEK");
    m_destek.PlasiyerKodu = QStringLiteral("D01");
    // With the series IRS numbered automatically, a merge with an empty İrsaliye No gets a
    // 15-character number starting with IRS, as threeOrdersBecomeOneNote checks.
    m_props.SeriNo = QStringLiteral("IRS");
    m_props.SeriOtomatik = true;

    // The test customer, in the company and in the ERP (letter form).
    calistir(QStringLiteral("INSERT INTO TB_CARISABIT (CARI_KOD, CARI_ISIM, ADRES1, IL, ILCE, PLASIYER_KODU) "
                            "VALUES (?, ?, ?, ?, ?, 'P01')"),
             {kCari, QStringLiteral("Birleştirme Oto Şişli"), QStringLiteral("Gül Sokak 3"),
              QStringLiteral("İSTANBUL"), QStringLiteral("ŞİŞLİ")});
    // The ERP's letter form (Þ, Ý ...) as literals of the statement text:
    // a bound VARCHAR value cannot carry it.
    calistir(QStringLiteral("INSERT INTO TBLCASABIT (CARI_KOD, CARI_ISIM, CARI_ADRES, CARI_IL, CARI_ILCE, "
                            "PLASIYER_KODU) VALUES ('BRL01', N'Birleþtirme Oto Þiþli', N'Gül Sokak 3', "
                            "N'ÝSTANBUL', N'ÞÝÞLÝ', 'P01')"));
    // Five listed products, with shelf codes in the opposite order of their
    // codes.
    QSqlQuery q =
        StandinServer::query(m_db, QStringLiteral("SELECT TOP 5 STOK_KODU FROM VW_LISTE ORDER BY STOK_KODU"));
    // Takes the first five products of VW_LISTE by code. The size check below stops the run if
    // there are fewer.
    while (q.next())
        m_urunler << q.value(0).toString();
    QCOMPARE(m_urunler.size(), 5);
    // Shelf code R-(5-i): product 0 gets R-5 and product 4 gets R-1, so sorting by shelf reverses
    // the code order. controlFormAsPdf relies on this.
    for (int i = 0; i < 5; ++i)
        calistir(QStringLiteral("UPDATE TBLSTSABITEK SET KULL1S = ? WHERE STOK_KODU = ?"),
                 {QStringLiteral("R-%1").arg(5 - i), urun(i)});
}

// Runs before each test. It clears the seams, deletes everything keyed on the test customer and
// gives all five products 50 in stock, so each test sets only what differs.
void TestSiparisBirlestirme::init() {
    m_bozukAdim.clear();
    m_yazdirilanlar.clear();
    m_yaziciBozuk = false;
    m_rapor.reset();
    m_props.IrsaliyeOzelBasim = false;
    // Every test starts from no orders and no notes of the customer.
    calistir(QStringLiteral("DELETE FROM TBLSIPATRA WHERE STHAR_ACIKLAMA = ?"), {kCari});
    calistir(QStringLiteral("DELETE FROM TBLSIPAMAS WHERE CARI_KODU = ?"), {kCari});
    calistir(QStringLiteral("DELETE FROM TBLSTHAR WHERE STHAR_ACIKLAMA = ?"), {kCari});
    calistir(QStringLiteral("DELETE FROM TBLFATUIRS WHERE CARI_KODU = ?"), {kCari});
    calistir(QStringLiteral("DELETE FROM TBLFATUEK WHERE CKOD = ?"), {kCari});
    calistir(QStringLiteral("DELETE FROM tb_siparisbakiyeislem WHERE cari_kod = ?"), {kCari});
    calistir(QStringLiteral("DELETE FROM tb_siparis_temp WHERE cari_kod = ?"), {kCari});
    // 50 in stock is more than a line's default 10, so by default every line can be delivered in
    // full.
    for (int i = 0; i < 5; ++i)
        stokAyarla(i, 50);
}

// Writes an order header (FTIRSIP '6') dated gunOnce days back, then one line per Satir. tipi,
// updateKodu and aciklama fill the header fields the list filters on; aciklama also names the
// company order whose staging rows a merge removes.
void TestSiparisBirlestirme::siparisYaz(const QString& fisno, const QList<Satir>& satirlar, int tipi,
                                        const QString& updateKodu, const QString& aciklama, int gunOnce) {
    // Start of day, so orders written with different gunOnce values sort by date; gunOnce 0 gives
    // today's, the newest.
    const QDateTime tarih = QDate::currentDate().addDays(-gunOnce).startOfDay();
    // An empty updateKodu is bound as a typed null string, so UPDATE_KODU is NULL rather than
    // empty text.
    calistir(QStringLiteral("INSERT INTO TBLSIPAMAS (SUBE_KODU, FTIRSIP, FATIRS_NO, CARI_KODU, TARIH, TIPI, "
                            "ACIKLAMA, UPDATE_KODU) VALUES (0, '6', ?, ?, ?, ?, ?, ?)"),
             {fisno, kCari, tarih, tipi, aciklama,
              updateKodu.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(updateKodu)});
    // Each line uses warehouse 1, net price 9 per unit, gross 12.5 and discount rates 10 and 5.
    // The customer goes in both STHAR_ACIKLAMA and STHAR_CARIKOD, and EKALAN1 is "not <control
    // number>", which threeOrdersBecomeOneNote finds again in the note's EKALAN.
    for (const Satir& s : satirlar)
        calistir(QStringLiteral(
                     "INSERT INTO TBLSIPATRA (SUBE_KODU, DEPO_KODU, FISNO, STHAR_FTIRSIP, STOK_KODU, "
                     "STHAR_GCKOD, STHAR_HTUR, STHAR_TARIH, STHAR_GCMIK, FIRMA_DOVTUT, STHAR_NF, STHAR_BF, "
                     "STHAR_SATISK, STHAR_SATISK2, STHAR_ACIKLAMA, STHAR_CARIKOD, STRA_SIPKONT, C_YEDEK6, "
                     "EKALAN1) VALUES (0, 1, ?, '6', ?, 'C', ?, ?, ?, ?, 9, 12.5, 10, 5, ?, ?, ?, ?, ?)"),
                 {fisno, urun(s.stok), s.htur, tarih, s.miktar, s.teslim, kCari, kCari, s.kont, s.cYedek6,
                  QStringLiteral("not %1").arg(s.kont)});
}

// Deleting first leaves one TBLSTOKBAKIYE row per product, so a second call in the same test
// replaces the balance instead of adding a row.
void TestSiparisBirlestirme::stokAyarla(int urun, double bakiye) {
    calistir(QStringLiteral("DELETE FROM TBLSTOKBAKIYE WHERE STOK_KODU = ?"), {m_urunler.at(urun)});
    calistir(QStringLiteral("INSERT INTO TBLSTOKBAKIYE (STOK_KODU, DEPO1, DEPO2, DEPO3) VALUES (?, ?, 0, 0)"),
             {m_urunler.at(urun), bakiye});
    // The company's main warehouse, which the balance-operation list reads.
    calistir(QStringLiteral("UPDATE TB_STOKDEPO SET DEVIR_MIKTAR = ?, GIRIS_MIKTAR = 0, CIKIS_MIKTAR = 0 "
                            "WHERE STOK_KODU = ? AND DEPO_KODU = 1"),
             {bakiye, m_urunler.at(urun)});
}

TSiparisBirlestirme::Baglantilar TestSiparisBirlestirme::baglantilar(const QSqlDatabase& db) {
    TSiparisBirlestirme::Baglantilar b;
    // The company side and the ERP link both get the same db, so the merge's ERP writes and the
    // test's own queries see one database.
    b.sirket = [db] { return db; };
    erp::SqlErpAyarlari a;
    a.baglanti = [db] { return db; };
    // Records the report's BelgeNo, or returns the error whose text
    // printThroughTheErpAndItsFailure expects in the message.
    a.yazici = [this](const Rapor& r) -> Result<void> {
        if (m_yaziciBozuk)
            return erp::hata(QStringLiteral("kağıt sıkıştı"));
        m_yazdirilanlar << r.degisken(QStringLiteral("BelgeNo"));
        return {};
    };
    // The step check handed to SqlErpLink. It fails the step named in m_bozukAdim with an error
    // that repeats the step name, which failurePartWayLeavesNothing expects in the message.
    a.adimKontrolu = [this](const QString& adim) -> Result<void> {
        if (adim == m_bozukAdim)
            return erp::hata(QStringLiteral("bağlantı koptu (%1)").arg(adim));
        return {};
    };
    // The default ERP wiring. erpFailuresBeforeTheNote replaces it with erp::erpBaglantisi to pick
    // a binding by name.
    b.erp = erp::sqlErpFabrikasi(a);
    // Keeps a copy of the report instead of printing it, so controlFormAsPdf can read its
    // variables and render it to PDF.
    b.raporYazdir = [this](const Rapor& r) -> Result<void> {
        m_rapor = r;
        return {};
    };
    return b;
}

std::unique_ptr<TSiparisBirlestirme> TestSiparisBirlestirme::birlestirme(const QSqlDatabase& db) {
    auto b = std::make_unique<TSiparisBirlestirme>(baglantilar(db), m_destek, m_props);
    const Result<void> r = b->ac();
    if (!r)
        qWarning() << r.error().text;
    return b;
}

// A linear scan of the listed rows. Callers that need a hit compare with -1, as
// threeOrdersBecomeOneNote does before using its selection.
int TestSiparisBirlestirme::satirBul(const TSiparisBirlestirme& b, const QString& fisno, int kont) const {
    for (int i = 0; i < b.satirlar().rowCount(); ++i)
        if (b.satirlar().deger(i, QStringLiteral("FISNO")).toString() == fisno &&
            b.satirlar().deger(i, QStringLiteral("STRA_SIPKONT")).toInt() == kont)
            return i;
    return -1;
}

// ---------------------------------------------------------------- the lines

void TestSiparisBirlestirme::openLinesAndQuantities_data() {
    // The expected quantity to cut is the open quantity (ordered minus delivered) capped by the
    // stock. For example, 10 open with 4 in stock gives 4, and 6 of 10 delivered with 50 in stock
    // gives 4.
    QTest::addColumn<double>("miktar");
    QTest::addColumn<double>("teslimEdilen");
    QTest::addColumn<double>("stok");
    QTest::addColumn<double>("kesilecek");
    QTest::newRow("10 open, 4 in stock: 4") << 10.0 << 0.0 << 4.0 << 4.0;
    QTest::newRow("10 open, none in stock: 0") << 10.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("3 open, 50 in stock: 3") << 3.0 << 0.0 << 50.0 << 3.0;
    QTest::newRow("6 of 10 delivered, 50 in stock: 4") << 10.0 << 6.0 << 50.0 << 4.0;
}

void TestSiparisBirlestirme::openLinesAndQuantities() {
    QFETCH(double, miktar);
    QFETCH(double, teslimEdilen);
    QFETCH(double, stok);
    QFETCH(double, kesilecek);
    // Only product 0 is changed; the others keep init's 50.
    stokAyarla(0, stok);
    siparisYaz(QStringLiteral("BRL000000000001"), {{0, 1, miktar, teslimEdilen}});
    auto b = birlestirme(m_db);
    // The model tester checks the line model's index, row and signal contracts while stoklariGetir
    // fills it, and reports through QtTest.
    QAbstractItemModelTester tester(&b->satirlar(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    b->CariKodu = kCari;
    // Lists the open lines of CariKodu. The result also carries a cursor target, which this test
    // does not use.
    const Result<TSiparisBirlestirme::Odak> r = b->stoklariGetir();
    QVERIFY2(r, qPrintable(r.error().text));
    QCOMPARE(b->satirlar().rowCount(), 1);
    const KayitModeli& m = b->satirlar();
    QCOMPARE(m.deger(0, QStringLiteral("KESILECEKMIK")).toDouble(), kesilecek);
    // With the default line this is 10 - 0 = 10; in the last row it is 10 - 6 = 4.
    QCOMPARE(m.deger(0, QStringLiteral("KALANMIK")).toDouble(), miktar - teslimEdilen);
    QCOMPARE(m.deger(0, QStringLiteral("TESLIMMIK")).toDouble(), teslimEdilen);
    QCOMPARE(m.deger(0, QStringLiteral("BAKIYE")).toDouble(), stok);
    // The net total follows the open quantity at siparisYaz's net price 9: 10 open give 90, and
    // the partly delivered row gives 4 × 9 = 36.
    QCOMPARE(m.deger(0, QStringLiteral("NETTUTAR")).toDouble(), (miktar - teslimEdilen) * 9);
    // "İsk 1" is the stored rate in per cent, not that rate times 100000.
    QCOMPARE(m.headerData(16, Qt::Horizontal).toString(), QStringLiteral("İsk 1"));
    // Column 16 shows STHAR_SATISK's stored 10 with two decimals and a comma separator.
    QCOMPARE(m.data(m.index(0, 16)).toString(), QStringLiteral("10,00"));
    // The columns in their fixed order.
    QCOMPARE(m.headerData(10, Qt::Horizontal).toString(), QStringLiteral("Kesilecek Miktar"));
    QCOMPARE(m.headerData(28, Qt::Horizontal).toString(), QStringLiteral("Vade Gün"));
    // The ERP's letter form shows with Turkish letters.
    QVERIFY(!m.deger(0, QStringLiteral("STOK_ADI")).toString().contains(QChar(0xDE)));
}

// Writes orders that each break one listing rule, plus two that pass, and expects only the passing
// lines in the list.
void TestSiparisBirlestirme::skippedOrdersAreNotListed() {
    // Makes lines of product 1 with a given control number. cYedek6 and htur keep their listed
    // defaults unless overridden, so each line differs in one field only.
    const auto sat = [](int kont, const QString& cYedek6 = {}, const QString& htur = QStringLiteral("H")) {
        Satir s{1, kont};
        s.cYedek6 = cYedek6;
        s.htur = htur;
        return s;
    };
    siparisYaz(QStringLiteral("SAYILAN00000001"),
               {sat(1), sat(2, QStringLiteral("P")), sat(3, {}, QStringLiteral("K"))});
    // Header types 1 and 3 must be left out; only the default 2 is listed.
    siparisYaz(QStringLiteral("TIPI1_000000001"), {sat(1)}, 1);
    siparisYaz(QStringLiteral("TIPI3_000000001"), {sat(1)}, 3);
    // UPDATE_KODU "Y" on the header keeps the whole order out.
    siparisYaz(QStringLiteral("GUNCEL000000001"), {sat(1)}, 2, QStringLiteral("Y"));
    // 5 ordered and 5 delivered leaves nothing open, so the line is not listed.
    siparisYaz(QStringLiteral("TESLIM000000001"), {{1, 1, 5, 5}});
    // gunOnce 0 dates this order today, after SAYILAN's yesterday, so its lines list first.
    siparisYaz(QStringLiteral("YENI00000000001"), {sat(1), sat(2)}, 2, {}, QStringLiteral("0"), 0);
    auto b = birlestirme(m_db);
    b->CariKodu = kCari;
    QVERIFY(b->stoklariGetir().ok());
    QStringList satirlar;
    for (int i = 0; i < b->satirlar().rowCount(); ++i)
        satirlar << b->satirlar().deger(i, QStringLiteral("FISNO")).toString() + QLatin1Char('/') +
                        b->satirlar().deger(i, QStringLiteral("STRA_SIPKONT")).toString();
    // Newest first, then by the line's key descending.
    QCOMPARE(satirlar, QStringList({QStringLiteral("YENI00000000001/2"), QStringLiteral("YENI00000000001/1"),
                                    QStringLiteral("SAYILAN00000001/1")}));
}

// Each row gives a typed order number, the field the cursor must move to, and the customer code
// expected to be filled in.
void TestSiparisBirlestirme::orderNumberAndCustomerFields_data() {
    QTest::addColumn<QString>("siparisNo");
    QTest::addColumn<int>("odak");
    QTest::addColumn<QString>("cari");
    QTest::newRow("known order: its customer, cursor to it")
        << "BRL000000000007" << int(TSiparisBirlestirme::Odak::CariKodu) << kCari;
    QTest::newRow("unknown order stays")
        << "BRL000000000099" << int(TSiparisBirlestirme::Odak::SiparisNo) << QString();
    // % and _ must match only literally, so neither pattern may find BRL000000000007.
    QTest::newRow("% taken literally") << "BRL%" << int(TSiparisBirlestirme::Odak::SiparisNo) << QString();
    QTest::newRow("_ taken literally")
        << "BRL00000000000_" << int(TSiparisBirlestirme::Odak::SiparisNo) << QString();
    // A quote must reach the server as data. The unknown number leaves the cursor on the order
    // number.
    QTest::newRow("a quote") << "BRL'0" << int(TSiparisBirlestirme::Odak::SiparisNo) << QString();
    // An empty number does nothing: no cursor move and no customer.
    QTest::newRow("empty: nothing") << "" << int(TSiparisBirlestirme::Odak::Yok) << QString();
}

void TestSiparisBirlestirme::orderNumberAndCustomerFields() {
    QFETCH(QString, siparisNo);
    QFETCH(int, odak);
    QFETCH(QString, cari);
    siparisYaz(QStringLiteral("BRL000000000007"), {{0, 1}});
    auto b = birlestirme(m_db);
    b->SiparisNo = siparisNo;
    // On a match, the lookup fills CariKodu and moves the cursor to it. Otherwise CariKodu stays
    // empty.
    const Result<TSiparisBirlestirme::Odak> r = b->siparisNoBirakildi();
    QVERIFY2(r, qPrintable(r.error().text));
    QCOMPARE(int(*r), odak);
    QCOMPARE(b->CariKodu, cari);

    // The customer check keeps its row for the note.
    b->CariKodu = kCari;
    // Once the customer is found, its row stays available; the plasiyer read back is P01, as
    // written in initTestCase.
    QCOMPARE(*b->cariKoduBirakildi(), TSiparisBirlestirme::Odak::Yok);
    QVERIFY(b->cariBulundu());
    QVERIFY(!b->isKosul());
    QCOMPARE(b->cariPlasiyerKodu(), QStringLiteral("P01"));
    // A value with a quote and SQL text must match no customer. It sends the cursor back to the
    // customer code and clears the found state.
    b->CariKodu = QStringLiteral("YOK' OR 1=1 --");
    QCOMPARE(*b->cariKoduBirakildi(), TSiparisBirlestirme::Odak::CariKodu);
    QVERIFY(!b->cariBulundu());
}

// ---------------------------------------------------------------- the checks

void TestSiparisBirlestirme::fieldChecksMoveTheCursor_data() {
    // Each row sets the customer, the İrsaliye No, and whether the list was loaded for a customer
    // with no orders. The note must stop at the expected field.
    QTest::addColumn<QString>("cari");
    QTest::addColumn<QString>("irsaliyeNo");
    QTest::addColumn<bool>("bosListe");
    QTest::addColumn<int>("odak");
    // 16 and 14 characters are both refused; threeOrdersBecomeOneNote shows that the series number
    // has 15.
    QTest::newRow("İrsaliye No of 16 characters")
        << kCari << "IRS000000000001X" << false << int(TSiparisBirlestirme::Odak::IrsaliyeNo);
    QTest::newRow("İrsaliye No of 14 characters")
        << kCari << "IRS00000000001" << false << int(TSiparisBirlestirme::Odak::IrsaliyeNo);
    // With no customer, the cursor goes to the customer code.
    QTest::newRow("no customer") << ""
                                 << "" << false << int(TSiparisBirlestirme::Odak::CariKodu);
    // A loaded but empty list sends the cursor to the order number.
    QTest::newRow("the list open and empty")
        << kCari << "" << true << int(TSiparisBirlestirme::Odak::SiparisNo);
}

void TestSiparisBirlestirme::fieldChecksMoveTheCursor() {
    QFETCH(QString, cari);
    QFETCH(QString, irsaliyeNo);
    QFETCH(bool, bosListe);
    QFETCH(int, odak);
    siparisYaz(QStringLiteral("BRL000000000001"), {{0, 1}});
    auto b = birlestirme(m_db);
    // KIMSE has no orders, so its list opens with no rows; the other rows load the one line of
    // kCari.
    b->CariKodu = bosListe ? QStringLiteral("KIMSE") : kCari;
    QVERIFY(b->stoklariGetir().ok());
    QCOMPARE(b->satirlar().rowCount(), bosListe ? 0 : 1);
    // Set after loading, so the checks see the typed values and not the ones the list was loaded
    // with.
    b->CariKodu = cari;
    b->IrsaliyeNo = irsaliyeNo;
    ScriptedPresenter p;
    // Row 0 is passed even to the empty list, because the field checks must stop before any row is
    // used.
    const TSiparisBirlestirme::Olusturma o = b->irsaliyeOlustur({0});
    QCOMPARE(o.sonuc, TSiparisBirlestirme::Sonuc::Odak);
    QCOMPARE(int(o.odak), odak);
    // A cursor move shows no message and asks no question.
    QVERIFY(p.entries().isEmpty());
    QVERIFY(p.verify());
    QCOMPARE(notSayisi(), 0);
    // The window keeps what was typed.
    QCOMPARE(b->IrsaliyeNo, irsaliyeNo);
}

// Products 1 and 2 get 0 and -3 in stock. Selecting only their lines must warn instead of asking.
void TestSiparisBirlestirme::selectionChecks_data() {
    QTest::addColumn<QList<int>>("secilenUrunler"); // products of the selected lines
    QTest::addColumn<QString>("mesaj");
    QTest::newRow("nothing selected") << QList<int>{} << TSiparisBirlestirme::satirSecinMesaji();
    QTest::newRow("only lines without stock") << QList<int>{1, 2} << TSiparisBirlestirme::stokYokMesaji();
}

void TestSiparisBirlestirme::selectionChecks() {
    QFETCH(QList<int>, secilenUrunler);
    QFETCH(QString, mesaj);
    // Zero and negative stock both count as none.
    stokAyarla(1, 0);
    stokAyarla(2, -3);
    // Each control number is the product index + 1; the loop below uses this to find the lines.
    siparisYaz(QStringLiteral("BRL000000000001"), {{0, 1}, {1, 2}, {2, 3}});
    auto b = birlestirme(m_db);
    b->CariKodu = kCari;
    QVERIFY(b->stoklariGetir().ok());
    QList<int> satirlar;
    for (int u : secilenUrunler)
        satirlar << satirBul(*b, QStringLiteral("BRL000000000001"), u + 1);
    ScriptedPresenter p;
    // A warning result asks nothing and writes nothing, which the checks below confirm.
    const TSiparisBirlestirme::Olusturma o = b->irsaliyeOlustur(satirlar);
    QCOMPARE(o.sonuc, TSiparisBirlestirme::Sonuc::Uyarildi);
    QCOMPARE(p.lastMessage(), mesaj);
    QCOMPARE(p.lastKind(), int(MesajDikkat));
    QVERIFY(p.verify());
    QCOMPARE(notSayisi(), 0);
    QCOMPARE(teslim(QStringLiteral("BRL000000000001"), 1), 0.0);
    // Nothing asked, so the lines stay for another choice.
    QCOMPARE(b->satirlar().rowCount(), 3);

    // Declining the question changes nothing either.
    p.expectQuestion(false, TSiparisBirlestirme::soru());
    QCOMPARE(b->irsaliyeOlustur({satirBul(*b, QStringLiteral("BRL000000000001"), 1)}).sonuc,
             TSiparisBirlestirme::Sonuc::Vazgecildi);
    QVERIFY(p.verify());
    QCOMPARE(notSayisi(), 0);
}

// ---------------------------------------------------------------- the note

void TestSiparisBirlestirme::threeOrdersBecomeOneNote() {
    // Product 1 has 4 in stock and product 2 none; products 0, 3 and 4 keep 50.
    stokAyarla(1, 4);
    stokAyarla(2, 0);
    // Three orders dated 3, 2 and 1 days back, whose descriptions name company orders 101, 102 and
    // 103. Each line orders the default 10.
    siparisYaz(QStringLiteral("BRLA00000000001"), {{0, 1}, {2, 2}}, 2, {}, QStringLiteral("101"), 3);
    siparisYaz(QStringLiteral("BRLB00000000001"), {{1, 1}, {3, 2}}, 2, {}, QStringLiteral("102"), 2);
    siparisYaz(QStringLiteral("BRLC00000000001"), {{4, 7}}, 2, {}, QStringLiteral("103"), 1);
    // Staging rows of the company's orders 101 and 102, and of another order.
    for (const auto& [no, u] : {std::pair{101, 0}, std::pair{102, 1}, std::pair{102, 3}, std::pair{999, 0}})
        calistir(QStringLiteral("INSERT INTO tb_siparis_temp (cari_kod, stok_kodu, miktar, siparis_no) "
                                "VALUES (?, ?, 1, ?)"),
                 {kCari, urun(u), no});
    // Of the staging rows above, those of order 999 and of order 102 with product 3 match no line
    // delivered below.
    auto b = birlestirme(m_db);
    b->CariKodu = kCari;
    // Looks up the customer so its row is at hand when the note is made.
    QVERIFY(b->cariKoduBirakildi().ok());
    QVERIFY(b->stoklariGetir().ok());
    QCOMPARE(b->satirlar().rowCount(), 5);
    // In selection order: C/7, A/2 (no stock: left out), B/1 (4 of 10), A/1.
    const QList<int> secim = {satirBul(*b, QStringLiteral("BRLC00000000001"), 7),
                              satirBul(*b, QStringLiteral("BRLA00000000001"), 2),
                              satirBul(*b, QStringLiteral("BRLB00000000001"), 1),
                              satirBul(*b, QStringLiteral("BRLA00000000001"), 1)};
    QVERIFY(!secim.contains(-1));
    // The sum is the net total of every selected line, the unstocked one included: four lines of
    // 10 open at 9 give 4 × 90 = 360.
    QCOMPARE(b->secimMetni(secim), QStringLiteral("Seçilenlerin Tutarı : 360,00"));

    ScriptedPresenter p;
    // The note is written only after the question is answered yes.
    p.expectQuestion(true, TSiparisBirlestirme::soru());
    const TSiparisBirlestirme::Olusturma o = b->irsaliyeOlustur(secim);
    QCOMPARE(o.sonuc, TSiparisBirlestirme::Sonuc::Olusturuldu);
    QCOMPARE(p.lastMessage(), TSiparisBirlestirme::basariMesaji());
    QCOMPARE(p.lastKind(), int(MesajOlumlu));
    QVERIFY(p.verify());
    // The series number: IRS and a counter, 15 characters.
    QCOMPARE(o.irsaliyeNo.size(), 15);
    QVERIFY(o.irsaliyeNo.startsWith(QLatin1String("IRS")));

    // One note, its lines in selection order, each with its own order.
    QCOMPARE(notSayisi(), 1);
    // Reads the new note's lines in SIRA order. STHAR_SIPNUM and STRA_SIPKONT carry each line's
    // own order number and control number.
    QSqlQuery l = StandinServer::query(
        m_db,
        QStringLiteral(
            "SELECT STHAR_SIPNUM, STRA_SIPKONT, STHAR_GCMIK, STOK_KODU, STHAR_SATISK, STHAR_SATISK2, "
            "EKALAN FROM TBLSTHAR WHERE FISNO = ? AND STHAR_FTIRSIP = '3' ORDER BY SIRA"),
        {o.irsaliyeNo});
    QStringList satirlar;
    while (l.next()) {
        satirlar << QStringLiteral("%1/%2 %3 %4")
                        .arg(l.value(0).toString(), l.value(1).toString(), l.value(2).toString(),
                             l.value(3).toString());
        QCOMPARE(l.value(4).toDouble(), 10.0); // the stored rate, not 1,000,000
        QCOMPARE(l.value(5).toDouble(), 5.0);
        // The order line's EKALAN1 "not <control>" is carried into the note line's EKALAN.
        QCOMPARE(l.value(6).toString(), QStringLiteral("not %1").arg(l.value(1).toInt()));
    }
    // Quantities are the cut amounts. C/7 and A/1 get 10 with 50 in stock, and B/1 gets the 4 its
    // stock allows; A/2, with no stock, has no line.
    QCOMPARE(satirlar, QStringList({QStringLiteral("BRLC00000000001/7 10 ") + urun(4),
                                    QStringLiteral("BRLB00000000001/1 4 ") + urun(1),
                                    QStringLiteral("BRLA00000000001/1 10 ") + urun(0)}));
    // The delivered quantities went up, the unstocked line's did not.
    QCOMPARE(teslim(QStringLiteral("BRLB00000000001"), 1), 4.0);
    QCOMPARE(teslim(QStringLiteral("BRLA00000000001"), 2), 0.0);
    // The staging rows of the delivered lines are gone, the others stay.
    QCOMPARE(
        deger(QStringLiteral("SELECT COUNT(*) FROM tb_siparis_temp WHERE cari_kod = ?"), {kCari}).toInt(), 2);
    // Of the four staging rows, (101, product 0) and (102, product 1) matched delivered lines and
    // are gone, leaving two. One of those left is order 999's.
    QCOMPARE(
        deger(QStringLiteral("SELECT COUNT(*) FROM tb_siparis_temp WHERE cari_kod = ? AND siparis_no = 999"),
              {kCari})
            .toInt(),
        1);
    // The window is reset for the next note.
    QVERIFY(b->CariKodu.isEmpty());
    QVERIFY(b->IrsaliyeNo.isEmpty());
    QVERIFY(!b->satirlar().acikMi());
    // The date is set back to today.
    QCOMPARE(b->Tarih, QDate::currentDate());

    // "Sipariş Bakiyeleri" of the customer shows what was delivered.
    TProgramUser bayi;
    // TSiparisTakip on the same database must see B/1 as 4 delivered and 10 - 4 = 6 left.
    bayi.CariKodu = kCari;
    TSiparisTakip takip([this] { return m_db; }, bayi);
    // Dates wide enough to cover any order the test writes.
    QVERIFY(takip.bakiyeleriGetir(QDate(2000, 1, 1), QDate(2050, 12, 31)).ok());
    bool bulundu = false;
    for (int i = 0; i < takip.bakiyeler().rowCount(); ++i)
        if (takip.bakiyeler().deger(i, QStringLiteral("FISNO")).toString() ==
                QLatin1String("BRLB00000000001") &&
            takip.bakiyeler().deger(i, QStringLiteral("stok_kodu")).toString() == urun(1)) {
            QCOMPARE(takip.bakiyeler().deger(i, QStringLiteral("TESLIMMIK")).toDouble(), 4.0);
            QCOMPARE(takip.bakiyeler().deger(i, QStringLiteral("KALANMIK")).toDouble(), 6.0);
            bulundu = true;
        }
    QVERIFY(bulundu);
}

// An order whose description, ELDEN, is not a number. The note is still made, but the staging row
// with siparis_no 0 stays.
void TestSiparisBirlestirme::nonNumericDescriptionKeepsTheStaging() {
    siparisYaz(QStringLiteral("BRLE00000000001"), {{0, 1}}, 2, {}, QStringLiteral("ELDEN"));
    calistir(QStringLiteral("INSERT INTO tb_siparis_temp (cari_kod, stok_kodu, miktar, siparis_no) "
                            "VALUES (?, ?, 1, 0)"),
             {kCari, urun(0)});
    auto b = birlestirme(m_db);
    b->CariKodu = kCari;
    QVERIFY(b->stoklariGetir().ok());
    ScriptedPresenter p;
    // Any question text is accepted here.
    p.expectQuestion(true);
    QCOMPARE(b->irsaliyeOlustur({0}).sonuc, TSiparisBirlestirme::Sonuc::Olusturuldu);
    QVERIFY(p.verify());
    QCOMPARE(notSayisi(), 1);
    QCOMPARE(
        deger(QStringLiteral("SELECT COUNT(*) FROM tb_siparis_temp WHERE cari_kod = ?"), {kCari}).toInt(), 1);
}

// With bakiyeIslemleri on, only lines with an open SEVK operation are listed. Making the note
// closes that operation and leaves other kinds as they were.
void TestSiparisBirlestirme::pendingShipmentOperationsAreClosed() {
    siparisYaz(QStringLiteral("BRLS00000000001"), {{0, 1}, {1, 2}});
    // Writes an open ('A') operation for one product of the order, with 10 remaining.
    const auto islemYaz = [this](int u, const QString& islem) {
        calistir(
            QStringLiteral("INSERT INTO tb_siparisbakiyeislem (cari_kod, islem_tarih, stok_kodu, siparis_no, "
                           "kalan_miktar, islem, durum) VALUES (?, GETDATE(), ?, 'BRLS00000000001', 10, ?, "
                           "'A')"),
            {kCari, urun(u), islem});
    };
    islemYaz(0, QStringLiteral("SEVK"));
    islemYaz(1, QStringLiteral("IPTAL"));
    auto b = birlestirme(m_db);
    b->CariKodu = kCari;
    // Limits the list to lines with an open SEVK operation.
    b->bakiyeIslemleri = true;
    QVERIFY(b->stoklariGetir().ok());
    // Only the line with an open "SEVK" operation.
    QCOMPARE(b->satirlar().rowCount(), 1);
    QCOMPARE(b->satirlar().deger(0, QStringLiteral("STOK_KODU")).toString(), urun(0));
    ScriptedPresenter p;
    p.expectQuestion(true);
    QCOMPARE(b->irsaliyeOlustur({0}).sonuc, TSiparisBirlestirme::Sonuc::Olusturuldu);
    QVERIFY(p.verify());
    // Ordered by islem, so IPTAL comes before SEVK.
    QSqlQuery q = StandinServer::query(
        m_db,
        QStringLiteral("SELECT islem, durum, kapatan_kullanici FROM tb_siparisbakiyeislem WHERE cari_kod = ? "
                       "ORDER BY islem"),
        {kCari});
    QStringList islemler;
    while (q.next())
        islemler << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString() + QLatin1Char(' ') +
                        q.value(2).toString();
    // SEVK is closed ('K') by D01, the user's PlasiyerKodu. IPTAL stays open with no closer.
    QCOMPARE(islemler, QStringList({QStringLiteral("IPTAL A "), QStringLiteral("SEVK K D01")}));
}

// Makes the note fail twice, at a different step each time, and checks that every write is rolled
// back. Then it checks that the same connection still makes the note.
void TestSiparisBirlestirme::failurePartWayLeavesNothing() {
    // Description 201 ties this order to the staging row written next.
    siparisYaz(QStringLiteral("BRLF00000000001"), {{0, 1}, {1, 2}}, 2, {}, QStringLiteral("201"));
    calistir(QStringLiteral("INSERT INTO tb_siparis_temp (cari_kod, stok_kodu, miktar, siparis_no) "
                            "VALUES (?, ?, 1, 201)"),
             {kCari, urun(0)});
    calistir(
        QStringLiteral("INSERT INTO tb_siparisbakiyeislem (cari_kod, islem_tarih, stok_kodu, siparis_no, "
                       "kalan_miktar, islem, durum) VALUES (?, GETDATE(), ?, 'BRLF00000000001', 10, 'SEVK', "
                       "'A')"),
        {kCari, urun(0)});
    // Stock of product 0 before the attempts; each attempt must leave it unchanged.
    const double stok =
        deger(QStringLiteral("SELECT DEPO1 FROM TBLSTOKBAKIYE WHERE STOK_KODU = ?"), {urun(0)}).toDouble();
    // Each round fails a different ERP step, and the error message must name that step.
    for (const QString& adim : {QStringLiteral("baslik"), QStringLiteral("satir:2")}) {
        m_bozukAdim = adim;
        auto b = birlestirme(m_db);
        b->CariKodu = kCari;
        // Balance operations are on only in the "baslik" round, so the SEVK operation is involved
        // in one round.
        b->bakiyeIslemleri = adim == QLatin1String("baslik");
        QVERIFY(b->stoklariGetir().ok());
        QList<int> hepsi;
        // Selects every listed row, so both lines go into the note.
        for (int i = 0; i < b->satirlar().rowCount(); ++i)
            hepsi << i;
        ScriptedPresenter p;
        p.expectQuestion(true);
        QCOMPARE(b->irsaliyeOlustur(hepsi).sonuc, TSiparisBirlestirme::Sonuc::Hata);
        QVERIFY(p.verify());
        // The step's error reaches the user as an ERP warning message.
        QCOMPARE(p.lastMessage(), QStringLiteral("Netsis Uyari Mesajı: bağlantı koptu (%1)").arg(adim));
        // Nothing of it stays: no note, no delivery, the staging row and the
        // operation as they were, the stock untouched.
        QCOMPARE(notSayisi(), 0);
        // No note lines either, found by the customer code they carry.
        QCOMPARE(
            deger(QStringLiteral("SELECT COUNT(*) FROM TBLSTHAR WHERE STHAR_ACIKLAMA = ?"), {kCari}).toInt(),
            0);
        QCOMPARE(teslim(QStringLiteral("BRLF00000000001"), 1), 0.0);
        QCOMPARE(
            deger(QStringLiteral("SELECT COUNT(*) FROM tb_siparis_temp WHERE cari_kod = ?"), {kCari}).toInt(),
            1);
        QCOMPARE(deger(QStringLiteral("SELECT durum FROM tb_siparisbakiyeislem WHERE cari_kod = ?"), {kCari})
                     .toString(),
                 QStringLiteral("A"));
        QCOMPARE(deger(QStringLiteral("SELECT DEPO1 FROM TBLSTOKBAKIYE WHERE STOK_KODU = ?"), {urun(0)})
                     .toDouble(),
                 stok);
        // The window is reset also after a failure.
        QVERIFY(b->CariKodu.isEmpty());
        QVERIFY(!b->satirlar().acikMi());
    }
    // The connection is usable afterwards: the same lines make a note.
    m_bozukAdim.clear();
    auto b = birlestirme(m_db);
    b->CariKodu = kCari;
    QVERIFY(b->stoklariGetir().ok());
    ScriptedPresenter p;
    p.expectQuestion(true);
    QCOMPARE(b->irsaliyeOlustur({0, 1}).sonuc, TSiparisBirlestirme::Sonuc::Olusturuldu);
    QCOMPARE(notSayisi(), 1);
}

// Three ERP failures that come before any note is written: no binding of that name, a branch with
// no company, and a series that yields no number. The first two end as Durduruldu, the last as
// Hata.
void TestSiparisBirlestirme::erpFailuresBeforeTheNote_data() {
    QTest::addColumn<QString>("baglanti"); // the ERP binding's name
    QTest::addColumn<QString>("sube");
    QTest::addColumn<QString>("seri");
    QTest::addColumn<int>("sonuc");
    QTest::addColumn<QString>("mesaj"); // the start of the one message
    QTest::newRow("no kernel") << "yok"
                               << "0"
                               << "IRS" << int(TSiparisBirlestirme::Sonuc::Durduruldu)
                               << "NetopenX ayarları bulunamıyor...";
    QTest::newRow("no company for the branch")
        << "sql"
        << "7"
        << "IRS" << int(TSiparisBirlestirme::Sonuc::Durduruldu) << "Netsis Hata : ";
    QTest::newRow("no number from the series") << "sql"
                                               << "0"
                                               << "IRSALIYESERISI1" << int(TSiparisBirlestirme::Sonuc::Hata)
                                               << "Fatura Kaydedilemedi. Hata mesaji: ";
}

void TestSiparisBirlestirme::erpFailuresBeforeTheNote() {
    QFETCH(QString, baglanti);
    QFETCH(QString, sube);
    QFETCH(QString, seri);
    QFETCH(int, sonuc);
    QFETCH(QString, mesaj);
    siparisYaz(QStringLiteral("BRLN00000000001"), {{0, 1}}, 2, {}, QStringLiteral("401"));
    calistir(QStringLiteral("INSERT INTO tb_siparis_temp (cari_kod, stok_kodu, miktar, siparis_no) "
                            "VALUES (?, ?, 1, 401)"),
             {kCari, urun(0)});
    // Starts from the usual wiring and replaces only the ERP with the binding the row names.
    TSiparisBirlestirme::Baglantilar bb = baglantilar(m_db);
    erp::SqlErpAyarlari a;
    a.baglanti = [this] { return m_db; };
    bb.erp = erp::erpBaglantisi(baglanti, a);
    TSiparisBirlestirme b(std::move(bb), m_destek, m_props);
    QVERIFY(b.ac().ok());
    b.CariKodu = kCari;
    QVERIFY(b.stoklariGetir().ok());
    // Set after loading, so only the note sees this branch and series.
    b.SubeKodu = sube;
    b.Seri = seri;
    ScriptedPresenter p;
    p.expectQuestion(true);
    QCOMPARE(int(b.irsaliyeOlustur({0}).sonuc), sonuc);
    QVERIFY(p.verify());
    // Exactly one message, whichever the failure.
    QCOMPARE(p.messages().size(), 1);
    QVERIFY2(p.lastMessage().startsWith(mesaj), qPrintable(p.lastMessage()));
    // Nothing changed, and the window is reset all the same.
    QCOMPARE(notSayisi(), 0);
    QCOMPARE(teslim(QStringLiteral("BRLN00000000001"), 1), 0.0);
    // The staging row of order 401 stays.
    QCOMPARE(
        deger(QStringLiteral("SELECT COUNT(*) FROM tb_siparis_temp WHERE cari_kod = ?"), {kCari}).toInt(), 1);
    QVERIFY(b.CariKodu.isEmpty());
    QVERIFY(!b.satirlar().acikMi());
}

// Two connections load the same open lines. After the first makes the note, the second's attempt
// must fail and roll back, so nothing is delivered twice.
void TestSiparisBirlestirme::secondConnectionDeliversNothingTwice() {
    siparisYaz(QStringLiteral("BRLD00000000001"), {{0, 1}, {1, 2}});
    // A second connection to the same server, as another window elsewhere would have.
    QSqlDatabase ikinci = m_server->openDatabase(QStringLiteral("birlestirme2"));
    QVERIFY(ikinci.isOpen());
    // Both windows show the same open lines.
    auto b1 = birlestirme(m_db);
    auto b2 = birlestirme(ikinci);
    // Each logic object must list both lines.
    for (auto* b : {b1.get(), b2.get()}) {
        b->CariKodu = kCari;
        QVERIFY(b->stoklariGetir().ok());
        QCOMPARE(b->satirlar().rowCount(), 2);
    }
    ScriptedPresenter p;
    p.expectQuestion(true);
    QCOMPARE(b1->irsaliyeOlustur({0, 1}).sonuc, TSiparisBirlestirme::Sonuc::Olusturuldu);
    // The second delivers nothing twice: refused and rolled back.
    p.expectQuestion(true);
    // b2 still shows both lines as open, so its note must be refused.
    QCOMPARE(b2->irsaliyeOlustur({0, 1}).sonuc, TSiparisBirlestirme::Sonuc::Hata);
    QVERIFY(p.verify());
    QVERIFY2(p.lastMessage().startsWith(QStringLiteral("Netsis Uyari Mesajı: ")),
             qPrintable(p.lastMessage()));
    QCOMPARE(notSayisi(), 1);
    // 10 ordered and 10 delivered: each line was delivered once, not twice.
    QCOMPARE(teslim(QStringLiteral("BRLD00000000001"), 1), 10.0);
    QCOMPARE(teslim(QStringLiteral("BRLD00000000001"), 2), 10.0);
    // Loaded again, the delivered lines are no longer open.
    b2->CariKodu = kCari;
    QVERIFY(b2->stoklariGetir().ok());
    QCOMPARE(b2->satirlar().rowCount(), 0);
}

// ---------------------------------------------------------------- printing

void TestSiparisBirlestirme::printThroughTheErpAndItsFailure() {
    // Each round delivers only row 0, and a delivered line leaves the list. After both rounds,
    // both lines are delivered.
    siparisYaz(QStringLiteral("BRLP00000000001"), {{0, 1}, {1, 2}});
    auto b = birlestirme(m_db);
    b->CariKodu = kCari;
    // Basim asks for printing after the note is made. With IrsaliyeOzelBasim off, as init leaves
    // it, the note goes to the ERP printer.
    b->Basim = true;
    QVERIFY(b->stoklariGetir().ok());
    ScriptedPresenter p;
    p.expectQuestion(true);
    const TSiparisBirlestirme::Olusturma o = b->irsaliyeOlustur({0});
    QCOMPARE(o.sonuc, TSiparisBirlestirme::Sonuc::Olusturuldu);
    // The printer received the new note's number and nothing else.
    QCOMPARE(m_yazdirilanlar, QList<QString>{o.irsaliyeNo});

    // A print failure comes after the commit: the note stays.
    m_yaziciBozuk = true;
    b->CariKodu = kCari;
    b->Basim = true;
    QVERIFY(b->stoklariGetir().ok());
    p.expectQuestion(true);
    // Still Olusturuldu: the note was committed before printing failed.
    QCOMPARE(b->irsaliyeOlustur({0}).sonuc, TSiparisBirlestirme::Sonuc::Olusturuldu);
    QVERIFY(p.verify());
    QCOMPARE(p.lastMessage(), QStringLiteral("Irsaliye Basılamadı. Hata mesaji: kağıt sıkıştı"));
    // Two notes, one from each round.
    QCOMPARE(notSayisi(), 2);
    QCOMPARE(teslim(QStringLiteral("BRLP00000000001"), 2), 10.0);
}

// With IrsaliyeOzelBasim on, the note prints as the order control form through raporYazdir. The
// test checks the form's variables, renders it to PDF and reads the text back.
void TestSiparisBirlestirme::controlFormAsPdf() {
    // Shelf codes run opposite to the product codes: R-5 for product 0 ...
    siparisYaz(QStringLiteral("BRLK00000000001"), {{0, 1}, {3, 2}}, 2, {}, QStringLiteral("301"), 2);
    // Orders 301 and 302 each get their own description, so the form lists two order numbers.
    siparisYaz(QStringLiteral("BRLK00000000002"), {{2, 1}}, 2, {}, QStringLiteral("302"), 1);
    // Notes of the second order in the ERP letter form; the PDF must show them in Turkish letters.
    calistir(
        QStringLiteral("INSERT INTO TBLFATUEK (SUBE_KODU, FKOD, FATIRSNO, CKOD, ACIK4, ACIK8, ACIK9, ACIK10) "
                       "VALUES (0, '6', 'BRLK00000000002', 'BRL01', N'Kapýda ödeme', N'Sekiz', N'Dokuz', "
                       "N'On')"));
    // Sends printing to raporYazdir instead of the ERP printer.
    m_props.IrsaliyeOzelBasim = true;
    auto b = birlestirme(m_db);
    b->CariKodu = kCari;
    b->Basim = true;
    QVERIFY(b->stoklariGetir().ok());
    ScriptedPresenter p;
    p.expectQuestion(true);
    // All three listed lines, from both orders.
    const TSiparisBirlestirme::Olusturma o = b->irsaliyeOlustur({0, 1, 2});
    QCOMPARE(o.sonuc, TSiparisBirlestirme::Sonuc::Olusturuldu);
    QVERIFY(p.verify());
    QVERIFY(m_yazdirilanlar.isEmpty()); // not through the ERP
    QVERIFY2(m_rapor.has_value(), qPrintable(p.lastMessage()));
    // Each order number with a leading space, in date order.
    QCOMPARE(m_rapor->degisken(QStringLiteral("SiparisNumaralari")),
             QStringLiteral(" BRLK00000000001 BRLK00000000002"));
    // The user code of m_destek.
    QCOMPARE(m_rapor->degisken(QStringLiteral("Yazdiran")), QStringLiteral("DESTEK"));

    TestDir dir;
    const QString yol = dir.file(QStringLiteral("kontrol.pdf"));
    // Returns the page count or an error.
    const Result<int> sayfa = raporuPdfYaz(*m_rapor, yol);
    QVERIFY2(sayfa, qPrintable(sayfa.error().text));
    const QString metin = pdfMetni(yol);
    QVERIFY2(!metin.isEmpty(), "pdftotext read nothing");
    const Result<QString> belge = m_rapor->belge();
    // The title is checked in the report document rather than in the text read back from the PDF.
    QVERIFY(belge.ok() && belge->contains(QStringLiteral("S İ P A R İ Ş  K O N T R O L  F İ Ş İ")));
    for (const QString& parca :
         {QStringLiteral("KONTROL"), QStringLiteral("DESTEK"), QStringLiteral("Birleştirme Oto Şişli"),
          QStringLiteral("ŞİŞLİ / İSTANBUL"), QStringLiteral("PLASİYER"),
          QStringLiteral("BRLK00000000001 BRLK00000000002"), o.irsaliyeNo, QStringLiteral("NOTLAR:"),
          QStringLiteral("Kapıda ödeme"), QStringLiteral("Dokuz")})
        QVERIFY2(metin.contains(parca), qPrintable(parca + QStringLiteral(" not in:\n") + metin));
    // The lines in shelf order: product 3, 2, 0.
    const qsizetype a = metin.indexOf(urun(3)), c = metin.indexOf(urun(2)), e = metin.indexOf(urun(0));
    // From initTestCase, product 3 has R-2, product 2 R-3 and product 0 R-5. Ascending shelf order
    // therefore places them at increasing positions in the text.
    QVERIFY(a >= 0 && c > a && e > c);

    // A note that does not exist prints nothing.
    p.clear();
    // A missing note gives an ok result with no report, and a message asking to check again.
    const Result<std::optional<Rapor>> yok = b->kontrolFormu(QStringLiteral("IRS999999999999"), kCari);
    QVERIFY(yok.ok());
    QVERIFY(!yok->has_value());
    QCOMPARE(p.lastMessage(), QStringLiteral("Sipariş bulunamadı tekrar kontrol ediniz..."));
}

// ---------------------------------------------------------------- the window

void TestSiparisBirlestirme::windowWiresTheLogic() {
    // Lines of products 0 and 1 with 2 and 3 ordered, so their net totals are 2 × 9 = 18 and 3 × 9
    // = 27.
    siparisYaz(QStringLiteral("BRLW00000000001"), {{0, 1, 2}, {1, 2, 3}});
    TSiparisBirlestirme mantik(baglantilar(m_db), m_destek, m_props);
    // The form works on the logic object mantik. It has no parent and lives on the stack.
    TfrmSiparisBirlestirme w(mantik, nullptr);
    // hazirla fills the fields from the logic: the branch, series IRS and today's date.
    QVERIFY(w.hazirla());
    QCOMPARE(w.windowTitle(), QStringLiteral("Sipariş Birleştirme"));
    QCOMPARE(w.subeKoduCombo()->currentText(), mantik.SubeKodu);
    QCOMPARE(w.seriEdit()->text(), QStringLiteral("IRS"));
    QCOMPARE(w.tarihEdit()->date(), QDate::currentDate());
    // Fills the customer and loads its lines.
    w.cariIleAc(kCari, false);
    QCOMPARE(w.grid()->model()->rowCount(), 2);
    QVERIFY(w.grid()->isColumnHidden(22) && w.grid()->isColumnHidden(25) && !w.grid()->isColumnHidden(26));
    // Every control a user reaches has a name.
    for (QWidget* c : std::initializer_list<QWidget*>{
             w.siparisNoEdit(), w.cariKoduEdit(), w.subeKoduCombo(), w.bakiyeIslemleriKutusu(),
             w.stoklariGetirButton(), w.grid(), w.irsaliyeNoEdit(), w.tarihEdit(), w.basimKutusu(),
             w.seriEdit(), w.irsaliyeOlusturButton(), w.findChild<QWidget*>(QStringLiteral("btnCariRehber")),
             w.findChild<QWidget*>(QStringLiteral("btnSiparisRehber"))})
        QVERIFY(c && !c->accessibleName().isEmpty());

    // The selection keeps its order; the sum follows it.
    const int ikinci = satirBul(mantik, QStringLiteral("BRLW00000000001"), 2);
    const int birinci = satirBul(mantik, QStringLiteral("BRLW00000000001"), 1);
    // Selects whole rows through the view's selection model. secilenler must return the rows in
    // the order they were selected, not in row order.
    QItemSelectionModel* sm = w.grid()->selectionModel();
    sm->select(w.grid()->model()->index(ikinci, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    sm->select(w.grid()->model()->index(birinci, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QCOMPARE(w.secilenler(), (QList<int>{ikinci, birinci}));
    QCOMPARE(w.toplamLabel()->text(), QStringLiteral("Seçilenlerin Tutarı : 45,00"));
    sm->select(w.grid()->model()->index(ikinci, 0),
               QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    QCOMPARE(w.secilenler(), (QList<int>{birinci}));
    QCOMPARE(w.toplamLabel()->text(), QStringLiteral("Seçilenlerin Tutarı : 18,00"));

    // Editing the customer closes the list.
    QTest::keyClick(w.cariKoduEdit(), Qt::Key_X);
    // One keystroke in the customer field closes the loaded list and clears the selection.
    QVERIFY(!mantik.satirlar().acikMi());
    QVERIFY(w.secilenler().isEmpty());
    w.cariKoduEdit()->setText(kCari);
    // Reloads after the customer code is restored.
    w.StoklariGetir();
    QCOMPARE(w.grid()->model()->rowCount(), 2);

    // "İrsaliye Oluştur": the note, then the window reset.
    w.grid()->selectAll();
    ScriptedPresenter p;
    p.expectQuestion(true);
    // While the message is shown, "İrsaliye No" shows the note's number.
    QString gosterilenNo;
    // Wraps the scripted presenter to read İrsaliye No at the moment a message is shown, then
    // passes every call on to it.
    struct Gozcu : MessagePresenter {
        MessagePresenter* onceki;
        std::function<void()> mesajda;
        void showMessage(const QString& text, int kind) override {
            mesajda();
            onceki->showMessage(text, kind);
        }
        bool askQuestion(const QString& text) override { return onceki->askQuestion(text); }
    } gozcu;
    gozcu.onceki = &p;
    gozcu.mesajda = [&] { gosterilenNo = w.irsaliyeNoEdit()->text(); };
    // Installed only for the click; the scripted presenter is installed again right after.
    setMessagePresenter(&gozcu);
    w.irsaliyeOlusturButton()->click();
    setMessagePresenter(&p);
    QVERIFY(p.verify());
    // The number shown while the message is up must be the one stored on the only note header.
    QCOMPARE(gosterilenNo,
             deger(QStringLiteral("SELECT FATIRS_NO FROM TBLFATUIRS WHERE FTIRSIP = '3' AND CARI_KODU = ?"),
                   {kCari})
                 .toString());
    QCOMPARE(gosterilenNo.size(), 15);
    QCOMPARE(p.lastMessage(), TSiparisBirlestirme::basariMesaji());
    QCOMPARE(notSayisi(), 1);
    // After the message, the customer, number, list and sum are all cleared.
    QVERIFY(w.cariKoduEdit()->text().isEmpty());
    QVERIFY(w.irsaliyeNoEdit()->text().isEmpty());
    QCOMPARE(w.grid()->model()->rowCount(), 0);
    QCOMPARE(w.toplamLabel()->text(), QStringLiteral("Seçilenlerin Tutarı : 0,00"));

    // A 16-character number keeps the cursor there, with no message.
    w.cariIleAc(kCari, false);
    // Both earlier lines are delivered, so reloading the customer lists nothing until a new order
    // is written.
    QCOMPARE(w.grid()->model()->rowCount(), 0);
    siparisYaz(QStringLiteral("BRLW00000000002"), {{2, 1}});
    w.StoklariGetir();
    w.grid()->selectAll();
    w.irsaliyeNoEdit()->setText(QStringLiteral("IRS0000000000016"));
    // The window is shown and made active so the focus widget can be compared.
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    p.clear();
    w.irsaliyeOlusturButton()->click();
    // A 16-character number shows no message.
    QVERIFY(p.entries().isEmpty());
    QCOMPARE(QApplication::focusWidget(), w.irsaliyeNoEdit());
    // Still one note: the refused attempt wrote nothing.
    QCOMPARE(notSayisi(), 1);
}

// Creates the application object the widget test needs and runs every private slot in order.
QTEST_MAIN(TestSiparisBirlestirme)
#include "tst_siparis_birlestirme.moc"
