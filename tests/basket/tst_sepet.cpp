// The basket's logic through the client's path against the stand-in
// server: the listing and its totals, the selector, approving, deleting,
// emptying, the basket-not-empty test, the role table and the choosers,
// and the store's writes under concurrent users and a lost connection.
#include "ProgramUser.h"
#include "Rehber.h"
#include "Sepet.h"
#include "SepetDeposu.h"
#include "StandinServer.h"

#include <QtTest>

namespace {

// Builds a customer user whose user code and customer code are both the given customer, with the
// representative flag "H" and terminal 1 unless told otherwise.
TProgramUser bayi(const QString& cari, int terminal = 1) {
    TProgramUser u;
    u.KullaniciKodu = cari;
    u.CariKodu = cari;
    u.Plasiyermi = QStringLiteral("H");
    u.TerninalNo = terminal;
    return u;
}

// Builds a representative user for the given customer; the code serves as both user code and
// representative code, and every such user carries a customer restriction for representative P01,
// which the choosers test expects back.
TProgramUser plasiyer(const QString& cari, const QString& kod = QStringLiteral("PLS01"), int tip = 1) {
    TProgramUser u;
    u.KullaniciKodu = kod;
    u.CariKodu = cari;
    u.Plasiyermi = QStringLiteral("E");
    u.PlasiyerKodu = kod;
    u.KullaniciTipi = tip;
    u.TerninalNo = 1;
    u.PlasiyerCariKisit = {QStringLiteral("AND PLASIYER_KODU='P01'")};
    return u;
}

} // namespace

class TestSepet : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void emptyBasketShowsZeroTotals();
    void totalsAreTheServersOutputs();
    void userBasketApprovalTouchesOnlyTheUsersLines();
    void approveOneLine();
    void deletingTheLastLineZeroesTheTotals();
    void emptyingFollowsTheSelector();
    void operationsOnAnEmptyBasketDoNothing();
    void basketNotEmptyTest();
    void failedListingKeepsWhatWasLoaded();
    void roleTable_data();
    void roleTable();
    void choosers();
    void writeInsertsThenUpdates();
    void twoUsersAddingOneProductEndWithOneLine();
    void updateOfALineDeletedMeanwhileInsertsIt();
    void confirmAgainAfterTheServerCameBackAddsOnce();

private:
    // Returns a named connection from the server, so that two repositories in the concurrency test
    // use separate connections.
    QSqlDatabase baglanti(const QString& ad) { return m_server->connection(ad); }
    QString bosCari();
    QString urun(int sira);
    int satirSayisi(const QString& cari);

    std::unique_ptr<StandinServer> m_server;
    QSqlDatabase m_db;
    int m_cariSira = 0;
};

void TestSepet::initTestCase() {
    m_server = std::make_unique<StandinServer>();
    QVERIFY2(m_server->isValid(), qPrintable(m_server->errorString()));
    m_db = m_server->openDatabase(QStringLiteral("sepet"));
    QVERIFY(m_db.isOpen());
}

// Each call advances m_cariSira and takes that position in the sorted list of customers with no
// lines; once the list runs out, it returns an empty code.
QString TestSepet::bosCari() {
    // A different customer without basket lines for each test.
    QSqlQuery q = StandinServer::query(
        m_db, QStringLiteral("SELECT CARI_KOD FROM TB_CARISABIT WHERE CARI_KOD NOT IN (SELECT cari_kodu FROM "
                             "tb_sepet) AND KOSUL_KODU <> '' ORDER BY CARI_KOD"));
    for (int i = 0; q.next(); ++i)
        if (i == m_cariSira) {
            ++m_cariSira;
            return q.value(0).toString();
        }
    return {};
}

// Returns the stock code of the priced product at position sira in code order; the tests use
// different positions so their lines do not collide.
QString TestSepet::urun(int sira) {
    return StandinServer::scalar(
               m_db,
               QStringLiteral("SELECT STOK_KODU FROM TB_STOKSABIT WHERE LISTE_FIAT > 0 ORDER "
                              "BY STOK_KODU OFFSET ? ROWS FETCH NEXT 1 ROWS ONLY"),
               {sira})
        .toString();
}

int TestSepet::satirSayisi(const QString& cari) {
    return StandinServer::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM tb_sepet WHERE cari_kodu=?"),
                                 {cari})
        .toInt();
}

// Opens an empty basket under both settings of the selector; every total must be zero, and the
// satisfiable totals must be absent even though they were asked for.
void TestSepet::emptyBasketShowsZeroTotals() {
    const TProgramUser u = bayi(bosCari());
    TSepetDeposu depo([this] { return m_db; }, u);
    TSepet sepet(depo, u);
    for (bool tum : {true, false}) {
        sepet.setTumSepet(tum);
        const TSepet::Acilis a = sepet.SepetAc(true);
        QVERIFY(a.hatalar.isEmpty());
        QVERIFY(sepet.acik());
        QVERIFY(sepet.bos());
        const TSepet::AltToplamlar& t = sepet.toplamlar();
        QCOMPARE(t.brutTutar, 0.0);
        QCOMPARE(t.iskonto, 0.0);
        QCOMPARE(t.araToplam, 0.0);
        QCOMPARE(t.kdv, 0.0);
        QCOMPARE(t.genelToplam, 0.0);
        QVERIFY(!sepet.karsilanabilir().has_value());
    }
}

// Writes two lines, one with a note, then checks that the basket's totals come from the listing's
// server outputs. With a gross of 100, a discount of 10 and a VAT of 18, the subtotal would be 90
// and the grand total 108.
void TestSepet::totalsAreTheServersOutputs() {
    const TProgramUser u = bayi(bosCari());
    TSepetDeposu depo([this] { return m_db; }, u);
    QVERIFY(depo.yaz({urun(10), 3, 0, {}, 0, 0}));
    QVERIFY(depo.yaz({urun(11), 5, 0, QStringLiteral("not"), 0, 0}));
    TSepet sepet(depo, u);
    QVERIFY(sepet.SepetAc(true).hatalar.isEmpty());
    QCOMPARE(sepet.liste().satirlar.size(), 2);

    // The server's outputs, fetched on their own.
    const Result<TSepetDeposu::Liste> l = depo.listele(true);
    QVERIFY(l);
    const TSepetDeposu::Toplamlar& s = l->toplamlar;
    QVERIFY(s.brutTutar > 0 && s.toplamIsk > 0 && s.kdv > 0);
    const TSepet::AltToplamlar& t = sepet.toplamlar();
    QCOMPARE(t.brutTutar, s.brutTutar);
    QCOMPARE(t.iskonto, s.toplamIsk);
    QCOMPARE(t.satirIskonto, s.satirIsk);
    QCOMPARE(t.araToplam, s.brutTutar - s.toplamIsk);
    QCOMPARE(t.kdv, s.kdv);
    QCOMPARE(t.genelToplam, s.brutTutar - s.toplamIsk + s.kdv);
    // The satisfiable totals: a row for a basket with lines.
    QVERIFY(sepet.karsilanabilir().has_value());
    QCOMPARE(sepet.karsilanabilir()->genelToplam,
             sepet.karsilanabilir()->toplam + sepet.karsilanabilir()->kdv);
    // Not asked for: not run.
    QVERIFY(sepet.SepetAc(false).hatalar.isEmpty());
    // Opening with false leaves no satisfiable totals, even though the previous opening produced
    // them.
    QVERIFY(!sepet.karsilanabilir().has_value());
    // The note written with the second product must be readable through deger() at row 1.
    QCOMPARE(sepet.deger(1, QStringLiteral("sp_not")).toString(), QStringLiteral("not"));
}

// Three lines for one customer, written from terminal 1, from terminal 2 and by a representative.
// Unselecting with the selector set to the user's own lines must change only terminal 1's line,
// while the other two stay at sp_onay 1.
void TestSepet::userBasketApprovalTouchesOnlyTheUsersLines() {
    const QString cari = bosCari();
    const TProgramUser t1 = bayi(cari, 1);
    const TProgramUser t2 = bayi(cari, 2);
    const TProgramUser pls = plasiyer(cari);
    TSepetDeposu d1([this] { return m_db; }, t1), d2([this] { return m_db; }, t2),
        dp([this] { return m_db; }, pls);
    QVERIFY(d1.yaz({urun(20), 1, 0, {}, 0, 0}));
    QVERIFY(d2.yaz({urun(21), 1, 0, {}, 0, 0}));
    QVERIFY(dp.yaz({urun(22), 1, 0, {}, 0, 0}));

    TSepet sepet(d1, t1);
    sepet.setTumSepet(false);
    // Reopening is needed after the selector changes, so that the listing holds only this user's
    // single line.
    QVERIFY(sepet.SepetAc(false).hatalar.isEmpty());
    QCOMPARE(sepet.liste().satirlar.size(), 1);
    QVERIFY(sepet.TumunuSec(false));
    QCOMPARE(TSepet::tumunuSecBasligi(false), QStringLiteral("Tümünü Boşalt"));
    QSqlQuery q = StandinServer::query(
        m_db, QStringLiteral("SELECT stok_kodu, sp_onay FROM tb_sepet WHERE cari_kodu=? ORDER BY stok_kodu"),
        {cari});
    QHash<QString, int> onay;
    while (q.next())
        onay.insert(q.value(0).toString(), q.value(1).toInt());
    QCOMPARE(onay.value(urun(20)), 0);
    QCOMPARE(onay.value(urun(21)), 1);
    QCOMPARE(onay.value(urun(22)), 1);

    // "Tüm Sepet": every line; the caption returns to "Tümünü Seç".
    sepet.setTumSepet(true);
    QVERIFY(sepet.SepetAc(false).hatalar.isEmpty());
    // With the whole basket selected, unselecting sets sp_onay to 0 on all three lines, so the sum
    // is 0; selecting again brings it back to 3.
    QVERIFY(sepet.TumunuSec(false));
    QCOMPARE(StandinServer::scalar(
                 m_db, QStringLiteral("SELECT SUM(sp_onay) FROM tb_sepet WHERE cari_kodu=?"), {cari})
                 .toInt(),
             0);
    QVERIFY(sepet.TumunuSec(true));
    QCOMPARE(TSepet::tumunuSecBasligi(true), QStringLiteral("Tümünü Seç"));
    QCOMPARE(StandinServer::scalar(
                 m_db, QStringLiteral("SELECT SUM(sp_onay) FROM tb_sepet WHERE cari_kodu=?"), {cari})
                 .toInt(),
             3);
}

// Unapproves one of two lines and reopens; the gross total must drop but stay above zero, because
// only the approved line still counts.
void TestSepet::approveOneLine() {
    const TProgramUser u = bayi(bosCari());
    TSepetDeposu depo([this] { return m_db; }, u);
    QVERIFY(depo.yaz({urun(30), 2, 0, {}, 0, 0}));
    QVERIFY(depo.yaz({urun(31), 2, 0, {}, 0, 0}));
    TSepet sepet(depo, u);
    QVERIFY(sepet.SepetAc(false).hatalar.isEmpty());
    const double onceBrut = sepet.toplamlar().brutTutar;
    const int key = sepet.deger(0, QStringLiteral("INCKEYNO")).toInt();
    QVERIFY(sepet.SatirOnayla(key, false));
    QVERIFY(sepet.SepetAc(false).hatalar.isEmpty());
    // The row is found again by its key, since its position after reopening is not taken for
    // granted.
    QCOMPARE(sepet.deger(sepet.satirBul(key), QStringLiteral("sp_onay")).toInt(), 0);
    // The totals count the approved lines only.
    QVERIFY(sepet.toplamlar().brutTutar < onceBrut);
    QVERIFY(sepet.toplamlar().brutTutar > 0);
}

// Deleting the only line and reopening must leave an empty basket with both the gross and the
// grand total at zero.
void TestSepet::deletingTheLastLineZeroesTheTotals() {
    const TProgramUser u = bayi(bosCari());
    TSepetDeposu depo([this] { return m_db; }, u);
    QVERIFY(depo.yaz({urun(40), 4, 0, {}, 0, 0}));
    TSepet sepet(depo, u);
    QVERIFY(sepet.SepetAc(false).hatalar.isEmpty());
    QVERIFY(sepet.toplamlar().genelToplam > 0);
    QCOMPARE(TSepet::satirSilSorusu(), QStringLiteral("Satır silinecek eminmisiniz..."));
    QVERIFY(sepet.SatirSil(sepet.deger(0, QStringLiteral("INCKEYNO")).toInt()));
    QVERIFY(sepet.SepetAc(false).hatalar.isEmpty());
    QVERIFY(sepet.bos());
    QCOMPARE(sepet.toplamlar().brutTutar, 0.0);
    QCOMPARE(sepet.toplamlar().genelToplam, 0.0);
}

// With the selector set to the user's own lines, emptying removes only the customer's line, and
// the representative's line remains; with the whole basket selected, emptying removes both.
void TestSepet::emptyingFollowsTheSelector() {
    const QString cari = bosCari();
    const TProgramUser u = bayi(cari, 1);
    const TProgramUser pls = plasiyer(cari);
    TSepetDeposu depo([this] { return m_db; }, u), dp([this] { return m_db; }, pls);
    QVERIFY(depo.yaz({urun(50), 1, 0, {}, 0, 0}));
    QVERIFY(dp.yaz({urun(51), 1, 0, {}, 0, 0}));
    TSepet sepet(depo, u);
    sepet.setTumSepet(false);
    QVERIFY(sepet.SepetAc(false).hatalar.isEmpty());
    QCOMPARE(TSepet::sepetSilSorusu(), QStringLiteral("Sepet silinecektir,Eminmisiniz?"));
    QVERIFY(sepet.TumSepetiSil());
    QCOMPARE(satirSayisi(cari), 1);
    sepet.setTumSepet(true);
    QVERIFY(sepet.SepetAc(false).hatalar.isEmpty());
    QVERIFY(sepet.TumSepetiSil());
    QCOMPARE(satirSayisi(cari), 0);
}

void TestSepet::operationsOnAnEmptyBasketDoNothing() {
    // Never opened, or opened empty: nothing reaches the server, not even
    // a key that belongs to another customer's line.
    const TProgramUser u = bayi(bosCari());
    TSepetDeposu depo([this] { return m_db; }, u);
    TSepet sepet(depo, u);
    // The smallest key in the table belongs to another customer's line, and the counts taken now
    // must be the same after every operation below.
    const int baska =
        StandinServer::scalar(m_db, QStringLiteral("SELECT MIN(inckeyno) FROM tb_sepet")).toInt();
    const int toplam = StandinServer::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM tb_sepet")).toInt();
    const int onayli =
        StandinServer::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM tb_sepet WHERE sp_onay = 1"))
            .toInt();
    // Deleting is tried both before the basket is opened and after it has been opened empty; each
    // call reports success but changes nothing.
    QVERIFY(sepet.SatirSil(baska));
    QVERIFY(sepet.SepetAc(false).hatalar.isEmpty());
    QVERIFY(sepet.SatirSil(baska));
    QVERIFY(sepet.TumSepetiSil());
    QVERIFY(sepet.TumunuSec(false));
    QCOMPARE(StandinServer::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM tb_sepet")).toInt(), toplam);
    QCOMPARE(StandinServer::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM tb_sepet WHERE sp_onay = 1"))
                 .toInt(),
             onayli);
}

// The not-empty test reads the whole basket: a line written from terminal 1 makes it true for
// terminal 2 even with the selector set to the user's own lines, and afterwards the selector reads
// as whole basket.
void TestSepet::basketNotEmptyTest() {
    const QString cari = bosCari();
    const TProgramUser u = bayi(cari, 2);
    const TProgramUser t1 = bayi(cari, 1);
    TSepetDeposu depo([this] { return m_db; }, u), d1([this] { return m_db; }, t1);
    TSepet sepet(depo, u);
    QVERIFY(!sepet.doluMu());
    // A line of another terminal counts: the test looks at the whole basket.
    QVERIFY(d1.yaz({urun(60), 1, 0, {}, 0, 0}));
    sepet.setTumSepet(false);
    QVERIFY(sepet.doluMu());
    QVERIFY(sepet.tumSepet());
    // A failure answers no.
    TSepetDeposu kopuk([] { return QSqlDatabase(); }, u);
    TSepet kopukSepet(kopuk, u);
    QVERIFY(!kopukSepet.doluMu());
}

void TestSepet::failedListingKeepsWhatWasLoaded() {
    const TProgramUser u = bayi(bosCari());
    bool kopuk = false;
    // The lambda is called again for each use and reads kopuk by reference, so setting kopuk later
    // makes the next listing run on a default connection.
    TSepetDeposu depo([this, &kopuk] { return kopuk ? QSqlDatabase() : m_db; }, u);
    QVERIFY(depo.yaz({urun(70), 1, 0, {}, 0, 0}));
    TSepet sepet(depo, u);
    QVERIFY(sepet.SepetAc(true).hatalar.isEmpty());
    const double genel = sepet.toplamlar().genelToplam;
    kopuk = true;
    // A failed reopening reports exactly one error with text, and keeps the rows and totals of the
    // last good listing.
    const TSepet::Acilis a = sepet.SepetAc(true);
    QCOMPARE(a.hatalar.size(), 1);
    QVERIFY(!a.hatalar[0].text.isEmpty());
    QCOMPARE(sepet.liste().satirlar.size(), 1);
    QCOMPARE(sepet.toplamlar().genelToplam, genel);
}

// The data rows map the user kind to the expected visibility of the pocket discount column,
// transfer to another customer, export and the three selector keys; only kind 2 gets export and
// Ctrl+N.
void TestSepet::roleTable_data() {
    QTest::addColumn<int>("tip"); // -1 customer
    QTest::addColumn<bool>("cep");
    QTest::addColumn<bool>("aktar");
    QTest::addColumn<bool>("excel");
    QTest::addColumn<bool>("ctrlM");
    QTest::addColumn<bool>("ctrlN");
    QTest::addColumn<bool>("ctrlB");
    QTest::newRow("customer") << -1 << false << false << false << false << false << false;
    QTest::newRow("sales representative") << 1 << true << true << false << true << false << true;
    QTest::newRow("sales support") << 2 << true << true << true << true << true << true;
    QTest::newRow("representative kind 3") << 3 << true << true << false << true << false << true;
}

void TestSepet::roleTable() {
    QFETCH(int, tip);
    QFETCH(bool, cep);
    QFETCH(bool, aktar);
    QFETCH(bool, excel);
    QFETCH(bool, ctrlM);
    QFETCH(bool, ctrlN);
    QFETCH(bool, ctrlB);
    // A negative kind stands for a customer user; any other value builds a representative of that
    // kind.
    const TProgramUser u = tip < 0 ? bayi(QStringLiteral("BAYI01"))
                                   : plasiyer(QStringLiteral("BAYI01"), QStringLiteral("PLS01"), tip);
    TSepetDeposu depo([this] { return m_db; }, u);
    TSepet sepet(depo, u);
    QCOMPARE(sepet.cepIskontoKolonuGorunur(), cep);
    QCOMPARE(sepet.farkliCariyeAktarabilir(), aktar);
    QCOMPARE(sepet.excelAktarabilir(), excel);
    QCOMPARE(sepet.seciciTusu(QStringLiteral("Ctrl+M")).has_value(), ctrlM);
    QCOMPARE(sepet.seciciTusu(QStringLiteral("Ctrl+N")).has_value(), ctrlN);
    QCOMPARE(sepet.seciciTusu(QStringLiteral("Ctrl+B")).has_value(), ctrlB);
}

// Checks the lookup kind and the restriction for each selector, then runs the representative
// restriction through the view the lookup uses.
void TestSepet::choosers() {
    TProgramUser u = plasiyer(QStringLiteral("BAYI01"), QStringLiteral("PLS01"), 2);
    TSepetDeposu depo([this] { return m_db; }, u);
    TSepet sepet(depo, u);
    QCOMPARE(sepet.rehberTuru(TSepet::Secici::PlasiyerAcikSepet), int(rbPlsAcikSepet));
    QCOMPARE(sepet.rehberKisitlari(TSepet::Secici::PlasiyerAcikSepet),
             QStringList{QStringLiteral("and plasiyer_kodu='PLS01'")});
    QCOMPARE(sepet.rehberTuru(TSepet::Secici::TumAcikSepet), int(rbTumAcikSepet));
    QVERIFY(sepet.rehberKisitlari(TSepet::Secici::TumAcikSepet).isEmpty());
    QCOMPARE(sepet.rehberTuru(TSepet::Secici::MusteriAcikSepet), int(rbMusteriAcikSepet));
    QCOMPARE(sepet.rehberKisitlari(TSepet::Secici::MusteriAcikSepet), u.PlasiyerCariKisit);
    // A quote in the user code stays inside the literal.
    u.KullaniciKodu = QStringLiteral("X' OR '1'='1");
    QCOMPARE(sepet.rehberKisitlari(TSepet::Secici::PlasiyerAcikSepet),
             QStringList{QStringLiteral("and plasiyer_kodu='X'' OR ''1''=''1'")});

    // The restriction through the lookup's own statement: the customers
    // whose baskets hold lines PLS01 recorded, and no other.
    QSqlQuery q =
        StandinServer::query(m_db, QStringLiteral("SELECT cari_kodu FROM vw_pls_aciksepet where 1=1 ") +
                                       QStringLiteral("and plasiyer_kodu='PLS01'"));
    int n = 0;
    while (q.next())
        ++n;
    // The view must give one row for each customer whose basket holds lines recorded by PLS01,
    // matching the distinct count taken from the table.
    QVERIFY(n >= 2);
    QCOMPARE(
        n, StandinServer::scalar(m_db, QStringLiteral("SELECT COUNT(DISTINCT cari_kodu) FROM tb_sepet WHERE "
                                                      "plasiyermi = 'E' AND plasiyer_kodu = 'PLS01'"))
               .toInt());
}

// The first write has no key (0) and inserts; the second carries the found key and updates that
// row. The row's key stays the same, and the recorder changes to the representative.
void TestSepet::writeInsertsThenUpdates() {
    const QString cari = bosCari();
    const TProgramUser u = bayi(cari);
    TSepetDeposu depo([this] { return m_db; }, u);
    const QString s = urun(80);
    // mevcutSatir gives a result wrapping an optional; dereferencing the result assumes the query
    // succeeded, and the optional is empty because the product has no line yet.
    QVERIFY(!(*depo.mevcutSatir(s)).has_value());
    QVERIFY(depo.yaz({s, 6, 0, QStringLiteral("ilk"), 0, 0}));
    const auto m = depo.mevcutSatir(s);
    QVERIFY(m && m->has_value());
    QCOMPARE((*m)->miktar, 6.0);
    QCOMPARE((*m)->kayitId, cari);
    QCOMPARE((*m)->spNot, QStringLiteral("ilk"));
    // The update by key, from a representative: the last editor records it.
    const TProgramUser pls = plasiyer(cari);
    TSepetDeposu dp([this] { return m_db; }, pls);
    QVERIFY(dp.yaz({s, 9, 4.5, QStringLiteral("ikinci"), 12.75, (*m)->inckeyno}));
    const auto m2 = depo.mevcutSatir(s);
    QCOMPARE((*m2)->inckeyno, (*m)->inckeyno);
    QCOMPARE((*m2)->miktar, 9.0);
    QCOMPARE((*m2)->cepIsk, 4.5);
    QCOMPARE((*m2)->ozelFiyat, 12.75);
    QCOMPARE((*m2)->kayitId, QStringLiteral("PLS01"));
    QCOMPARE(satirSayisi(cari), 1);
}

// Both repositories use their own connections and write with key 0 after finding nothing; the
// second write must merge into the first line instead of adding a second one.
void TestSepet::twoUsersAddingOneProductEndWithOneLine() {
    // Both users looked before either wrote: both think the line is new.
    const QString cari = bosCari();
    const TProgramUser u1 = bayi(cari, 1);
    const TProgramUser u2 = plasiyer(cari);
    TSepetDeposu d1([this] { return baglanti(QStringLiteral("k1")); }, u1);
    TSepetDeposu d2([this] { return baglanti(QStringLiteral("k2")); }, u2);
    const QString s = urun(90);
    QVERIFY(!(*d1.mevcutSatir(s)).has_value());
    QVERIFY(!(*d2.mevcutSatir(s)).has_value());
    QVERIFY(d1.yaz({s, 3, 0, {}, 0, 0}));
    QVERIFY(d2.yaz({s, 8, 2, {}, 0, 0}));
    QCOMPARE(satirSayisi(cari), 1);
    // One consistent line: the later writer's values, the later writer as recorder.
    const auto m = d1.mevcutSatir(s);
    QCOMPARE((*m)->miktar, 8.0);
    QCOMPARE((*m)->cepIsk, 2.0);
    QCOMPARE((*m)->kayitId, QStringLiteral("PLS01"));
}

// The line is deleted behind the repository's back, and a write that carries the stale key must
// add the line again, with the new quantity of 5.
void TestSepet::updateOfALineDeletedMeanwhileInsertsIt() {
    const QString cari = bosCari();
    const TProgramUser u = bayi(cari);
    TSepetDeposu depo([this] { return m_db; }, u);
    const QString s = urun(100);
    QVERIFY(depo.yaz({s, 2, 0, {}, 0, 0}));
    const int key = (*depo.mevcutSatir(s))->inckeyno;
    StandinServer::query(m_db, QStringLiteral("DELETE FROM tb_sepet WHERE inckeyno=?"), {key});
    QVERIFY(depo.yaz({s, 5, 0, {}, 0, key}));
    QCOMPARE(satirSayisi(cari), 1);
    QCOMPARE((*depo.mevcutSatir(s))->miktar, 5.0);
}

// One connection is dropped by stopping the server. The reopen hook counts its calls, closes the
// named connection and opens it again, and its result tells the repository whether that worked.
void TestSepet::confirmAgainAfterTheServerCameBackAddsOnce() {
    const QString cari = bosCari();
    const TProgramUser u = bayi(cari);
    const QString ad = QStringLiteral("kopan");
    QSqlDatabase db = m_server->openDatabase(ad);
    QVERIFY(db.isOpen());
    TSepetDeposu depo([ad] { return QSqlDatabase::database(ad, false); }, u);
    int yenileme = 0;
    depo.setBaglantiYenileyici([ad, &yenileme] {
        ++yenileme;
        QSqlDatabase d = QSqlDatabase::database(ad, false);
        d.close();
        return d.open();
    });
    const TSepetDeposu::Yazim y{urun(110), 4, 0, {}, 0, 0};

    // The server is gone: the write fails as a lost connection, after one
    // quiet attempt to reopen.
    m_server->stop();
    const Result<void> kopuk = depo.yaz(y);
    QVERIFY(!kopuk);
    QVERIFY2(kopuk.error().isConnectionError(), qPrintable(kopuk.error().text));
    QCOMPARE(yenileme, 1);
    QVERIFY(m_server->start());
    // The connection under m_db died with the server, so a new one is opened for the count
    // queries.
    m_db = m_server->openDatabase(QStringLiteral("sepet2"));
    QCOMPARE(satirSayisi(cari), 0);

    // The same confirm again: the connection is reopened, one line.
    QVERIFY(depo.yaz(y));
    QCOMPARE(satirSayisi(cari), 1);
    // The first confirm's reply lost after the line was written: the same
    // confirm again still leaves one line.
    QVERIFY(depo.yaz(y));
    QCOMPARE(satirSayisi(cari), 1);
    QCOMPARE((*depo.mevcutSatir(y.stokKodu))->miktar, 4.0);
}

QTEST_GUILESS_MAIN(TestSepet)
#include "tst_sepet.moc"
