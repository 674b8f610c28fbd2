// The stock watch list through the client's path against the stand-in
// server: the watch dialog's insert (quantities, duplicates, two terminals
// at once), the hourly check on a ManualClock (which products come up,
// ticks that stay, a server that is away, a modal window in the way) and
// moving the ticked arrivals into the basket in one transaction (once per
// product also from two terminals at once; all or nothing).
#include "ManualClock.h"
#include "ProgramUser.h"
#include "StandinServer.h"
#include "TakipGelenleri.h"
#include "TakipListesi.h"

#include <QtTest>

#include <atomic>
#include <thread>

namespace {

// Exercises the stock watch list end to end against StandinServer's database. TTakipListesi adds,
// lists, deletes and moves rows for a TProgramUser, and TTakipGelenModeli carries the ticks on the
// arrivals shown. TTakipDenetimi runs the periodic check on a ManualClock through four callbacks:
// fetch the arrivals, show them, report whether the user is busy, and receive errors. Most tests
// take a fresh customer from bosCari, recorded in m_kullanilan, so their watch and basket counts
// start at zero and stay exact. Concurrency tests run two std::threads, each on its own named
// connection, and total their outcomes in atomics.
TProgramUser bayi(const QString& cari, int terminal = 1) {
    TProgramUser u;
    u.KullaniciKodu = cari;
    u.CariKodu = cari;
    u.Plasiyermi = QStringLiteral("H");
    u.TerninalNo = terminal;
    return u;
}

// Keeps the stock codes in the order the arrivals came, so a model row index can be mapped back to
// its product.
QStringList kodlar(const QList<TTakipListesi::Gelen>& l) {
    QStringList k;
    for (const TTakipListesi::Gelen& g : l)
        k << g.stokKodu;
    return k;
}

} // namespace

class TestTakipListesi : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void demoDealerSeesInStockAndCriticalAfterOneHour();
    void quantities_data();
    void quantities();
    void duplicateIsRefusedAlsoFromTwoTerminalsAtOnce();
    void movingTwoOfThreeLeavesTheThirdForTheNextCheck();
    void tickLeftWithCancelComesBackTicked();
    void noTickGivesNothingToMove();
    void productAlreadyInTheBasketRollsEverythingBack();
    void twoTerminalsMovingTheSameArrivalsAddEachOnce();
    void checkWithTheServerAwayStillRestartsTheTimer();
    void checkWaitsForAnOpenModalWindow();
    void customerListAndDeletingARow();
    void representativeListFollowsTheCode();

private:
    QString bosCari();
    // Products in stock (1VAR) for the tests' own watch rows.
    QString urun(const QString& durum, int sira);
    int izlenen(const QString& cari, const QString& stok = {});
    int sepette(const QString& cari, const QString& stok = {});

    // Owns the server for the whole run; one test stops and restarts it.
    std::unique_ptr<StandinServer> m_server;
    QSqlDatabase m_db;
    // Customers already handed out by bosCari in this run; never cleared, so no two tests share a
    // customer.
    QSet<QString> m_kullanilan;
};

void TestTakipListesi::initTestCase() {
    m_server = std::make_unique<StandinServer>();
    QVERIFY2(m_server->isValid(), qPrintable(m_server->errorString()));
    m_db = m_server->openDatabase(QStringLiteral("takip"));
    // The counts are the largest offsets the tests take plus one: 1VAR is picked up to offset 25
    // (20 + 5 in the duplicate test), 3YOL and 5YOK up to 1, and 2KRT only at 0.
    QVERIFY(m_db.isOpen());
    // The products the tests pick by status are there.
    for (const auto& [durum, en] :
         {std::pair{"1VAR", 26}, std::pair{"2KRT", 1}, std::pair{"3YOL", 2}, std::pair{"5YOK", 2}})
        QVERIFY2(StandinServer::scalar(m_db,
                                       QStringLiteral("SELECT COUNT(*) FROM vw_liste WHERE STOK_DURUM = ?"),
                                       {QString::fromLatin1(durum)})
                         .toInt() >= en,
                 durum);
}

// Walks, in code order, the customers with no basket or watch rows whose code doesn't start with
// BAYI, and returns the first one not yet used; when all are used it returns an empty string.
QString TestTakipListesi::bosCari() {
    QSqlQuery q = StandinServer::query(
        m_db, QStringLiteral("SELECT CARI_KOD FROM TB_CARISABIT WHERE CARI_KOD NOT IN (SELECT cari_kodu FROM "
                             "tb_sepet) AND CARI_KOD NOT IN (SELECT CARI_KODU FROM tb_stoktakiplistesi) "
                             "AND CARI_KOD NOT LIKE 'BAYI%' ORDER BY CARI_KOD"));
    // A different customer for each test: its rows are its own.
    while (q.next()) {
        const QString kod = q.value(0).toString();
        if (!m_kullanilan.contains(kod)) {
            m_kullanilan.insert(kod);
            return kod;
        }
    }
    return {};
}

// OFFSET is zero-based, so sira 0 is the first product of that status by STOK_KODU; a missing one
// is warned about and comes back empty.
QString TestTakipListesi::urun(const QString& durum, int sira) {
    const QString kod =
        StandinServer::scalar(m_db,
                              QStringLiteral("SELECT STOK_KODU FROM vw_liste WHERE STOK_DURUM = ? ORDER BY "
                                             "STOK_KODU OFFSET ? ROWS FETCH NEXT 1 ROWS ONLY"),
                              {durum, sira})
            .toString();
    if (kod.isEmpty())
        qWarning("no product %s number %d", qPrintable(durum), sira);
    return kod;
}

// With no stock code the count covers all the customer's watch rows; otherwise it counts just that
// product's rows, which the tests expect to be 0 or 1.
int TestTakipListesi::izlenen(const QString& cari, const QString& stok) {
    if (stok.isEmpty())
        return StandinServer::scalar(
                   m_db, QStringLiteral("SELECT COUNT(*) FROM tb_stoktakiplistesi WHERE CARI_KODU=?"), {cari})
            .toInt();
    return StandinServer::scalar(
               m_db,
               QStringLiteral("SELECT COUNT(*) FROM tb_stoktakiplistesi WHERE CARI_KODU=? AND STOK_KODU=?"),
               {cari, stok})
        .toInt();
}

// The same two counts over tb_sepet, used to show that a move put each product in the basket
// exactly once.
int TestTakipListesi::sepette(const QString& cari, const QString& stok) {
    if (stok.isEmpty())
        return StandinServer::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM tb_sepet WHERE cari_kodu=?"),
                                     {cari})
            .toInt();
    return StandinServer::scalar(
               m_db, QStringLiteral("SELECT COUNT(*) FROM tb_sepet WHERE cari_kodu=? AND stok_kodu=?"),
               {cari, stok})
        .toInt();
}

// BAYI01 already watches four products, one per status; after an hour only the in-stock and
// critical ones are offered, and the critical one comes already ticked.
void TestTakipListesi::demoDealerSeesInStockAndCriticalAfterOneHour() {
    const TProgramUser u = bayi(QStringLiteral("BAYI01"));
    // TTakipListesi takes a callable that yields the connection; tests pass m_db here and a
    // thread's own connection further down.
    TTakipListesi liste([this] { return m_db; }, u);
    ManualClock clock;
    QList<QList<TTakipListesi::Gelen>> gosterilen;
    TTakipDenetimi denetim(clock,
                           {[&] { return liste.gelenler(); },
                            [&](const QList<TTakipListesi::Gelen>& g) { gosterilen << g; },
                            [] { return false; }, [](const sql::Error& e) { QFAIL(qPrintable(e.text)); }});
    denetim.baslat();
    // One millisecond short of the interval shows nothing; the last millisecond brings exactly one
    // showing.
    clock.advance(TTakipDenetimi::kAralikMs - 1);
    QVERIFY(gosterilen.isEmpty());
    clock.advance(1);
    QCOMPARE(gosterilen.size(), 1);
    QCOMPARE(gosterilen[0].size(), 2);
    // Keying by status also shows the two arrivals have different statuses.
    QMap<QString, bool> durumlar; // status -> ticked
    for (const TTakipListesi::Gelen& g : gosterilen[0]) {
        durumlar.insert(g.stokDurum, g.onay);
        QVERIFY(!g.stokAdi.isEmpty());
        QVERIFY(g.miktar > 0);
    }
    QCOMPARE(durumlar,
             (QMap<QString, bool>{{QStringLiteral("1VAR"), false}, {QStringLiteral("2KRT"), true}}));
    // The other two watched products stay on the list unseen.
    const auto tum = liste.liste();
    QVERIFY(tum);
    QStringList hepsi;
    for (const TTakipListesi::Satir& s : *tum)
        hepsi << s.stokDurum;
    hepsi.sort();
    QCOMPARE(hepsi, (QStringList{QStringLiteral("1VAR"), QStringLiteral("2KRT"), QStringLiteral("3YOL"),
                                 QStringLiteral("5YOK")}));
    // The timer keeps running after a check, so the next hour is checked too.
    QVERIFY(denetim.zamanlayici().isActive());
}

// The accepted range, 1 to 1000000, matches the bounds in the add-to-basket quantity rows.
void TestTakipListesi::quantities_data() {
    QTest::addColumn<int>("miktar");
    QTest::addColumn<bool>("eklenir");
    QTest::newRow("zero") << 0 << false;
    QTest::newRow("negative") << -3 << false;
    QTest::newRow("one") << 1 << true;
    QTest::newRow("a million") << 1000000 << true;
    QTest::newRow("above a million") << 1000001 << false;
}

void TestTakipListesi::quantities() {
    QFETCH(int, miktar);
    QFETCH(bool, eklenir);
    const QString cari = bosCari();
    const TProgramUser u = bayi(cari);
    TTakipListesi liste([this] { return m_db; }, u);
    const QString s = urun(QStringLiteral("5YOK"), 0);
    const auto r = liste.ekle(s, miktar);
    // A refused quantity isn't an error: ekle still returns a value, just not Eklendi.
    QVERIFY(r);
    QCOMPARE(*r == TTakipListesi::Ekleme::Eklendi, eklenir);
    QCOMPARE(izlenen(cari, s), eklenir ? 1 : 0);
    // The stored MIKTAR is the quantity given, read back as a double.
    if (eklenir)
        QCOMPARE(StandinServer::scalar(m_db,
                                       QStringLiteral("SELECT MIKTAR FROM tb_stoktakiplistesi WHERE "
                                                      "CARI_KODU=? AND STOK_KODU=?"),
                                       {cari, s})
                     .toDouble(),
                 double(miktar));
}

void TestTakipListesi::duplicateIsRefusedAlsoFromTwoTerminalsAtOnce() {
    const QString cari = bosCari();
    const int kUrun = 6;
    // Offsets 20 to 25 keep clear of the in-stock products the other tests pick.
    QStringList urunler;
    for (int i = 0; i < kUrun; ++i)
        urunler << urun(QStringLiteral("1VAR"), 20 + i);
    // One after the other: the second is told, one row.
    {
        const TProgramUser u = bayi(cari);
        TTakipListesi liste([this] { return m_db; }, u);
        QCOMPARE(*liste.ekle(urunler[0], 2), TTakipListesi::Ekleme::Eklendi);
        // A second add of the same product, even with another quantity, reports ZatenVar and
        // leaves one row.
        QCOMPARE(*liste.ekle(urunler[0], 5), TTakipListesi::Ekleme::ZatenVar);
        QCOMPARE(izlenen(cari, urunler[0]), 1);
    }
    // Two terminals at once, each on its own connection.
    std::atomic<int> eklendi{0}, zatenVar{0}, hata{0};
    // Each thread opens its own named connection, as a Qt connection may only be used in the
    // thread that made it. The inner block lets db and liste go away before removeDatabase, which
    // would otherwise find the connection still in use.
    auto calis = [&](int terminal) {
        const QString ad = QStringLiteral("terminal%1").arg(terminal);
        {
            QSqlDatabase db = m_server->openDatabase(ad);
            const TProgramUser u = bayi(cari, terminal);
            TTakipListesi liste([db] { return db; }, u);
            for (int i = 1; i < kUrun; ++i) {
                // Both terminals add products 1 to 5, using their terminal number as the quantity.
                const auto r = liste.ekle(urunler[i], terminal);
                if (!r)
                    ++hata;
                else if (*r == TTakipListesi::Ekleme::Eklendi)
                    ++eklendi;
                else if (*r == TTakipListesi::Ekleme::ZatenVar)
                    ++zatenVar;
            }
        }
        QSqlDatabase::removeDatabase(ad);
    };
    std::thread t1(calis, 1), t2(calis, 2);
    t1.join();
    t2.join();
    QCOMPARE(hata.load(), 0);
    // Ten attempts on five products: for each product one terminal gets Eklendi, the other gets
    // ZatenVar, and none fails.
    QCOMPARE(eklendi.load(), kUrun - 1);
    QCOMPARE(zatenVar.load(), kUrun - 1);
    for (int i = 1; i < kUrun; ++i)
        QCOMPARE(izlenen(cari, urunler[i]), 1);
}

// Three arrivals with quantities 4, 5 and 6, plus an on-the-way product that must not come up.
void TestTakipListesi::movingTwoOfThreeLeavesTheThirdForTheNextCheck() {
    const QString cari = bosCari();
    const TProgramUser u = bayi(cari);
    TTakipListesi liste([this] { return m_db; }, u);
    const QStringList urunler = {urun(QStringLiteral("1VAR"), 0), urun(QStringLiteral("2KRT"), 0),
                                 urun(QStringLiteral("1VAR"), 1)};
    for (int i = 0; i < 3; ++i)
        QCOMPARE(*liste.ekle(urunler[i], 4 + i), TTakipListesi::Ekleme::Eklendi);
    const QString yolda = urun(QStringLiteral("3YOL"), 0);
    QCOMPARE(*liste.ekle(yolda, 1), TTakipListesi::Ekleme::Eklendi);

    ManualClock clock;
    std::unique_ptr<TTakipGelenModeli> model;
    QStringList sonGelen;
    TTakipDenetimi denetim(clock, {[&] { return liste.gelenler(); },
                                   [&](const QList<TTakipListesi::Gelen>& g) {
                                       sonGelen = kodlar(g);
                                       // Each showing builds a new model over the arrivals it was
                                       // given.
                                       model = std::make_unique<TTakipGelenModeli>(liste, g);
                                   },
                                   {},
                                   [](const sql::Error& e) { QFAIL(qPrintable(e.text)); }});
    denetim.baslat();
    clock.advance(TTakipDenetimi::kAralikMs);
    QVERIFY(model);
    QCOMPARE(model->rowCount(), 3);
    QVERIFY(!sonGelen.contains(yolda));
    // Tick the first two rows in the list's order.
    for (int r = 0; r < 2; ++r)
        QVERIFY(model->setData(model->index(r, TTakipGelenModeli::Onay), Qt::Checked, Qt::CheckStateRole));
    // Rows 0 and 1 are taken to be the first two arrivals in sonGelen's order.
    const QStringList tasinan = sonGelen.mid(0, 2);
    const auto sonuc = model->sepeteEkle();
    QVERIFY2(sonuc, qPrintable(sonuc.error().text));
    QCOMPARE(*sonuc, TTakipGelenModeli::Sonuc::Eklendi);
    for (const QString& s : tasinan) {
        QCOMPARE(sepette(cari, s), 1);
        QCOMPARE(izlenen(cari, s), 0);
    }
    // The basket quantity equals the watched one: 4 plus the product's index in urunler, so 5 if
    // the first product moved is the critical one at index 1.
    QCOMPARE(StandinServer::scalar(m_db,
                                   QStringLiteral("SELECT miktar FROM tb_sepet WHERE cari_kodu=? AND "
                                                  "stok_kodu=?"),
                                   {cari, tasinan[0]})
                 .toDouble(),
             double(4 + urunler.indexOf(tasinan[0])));
    // The third is still watched and comes up at the next hour, alone.
    model.reset();
    sonGelen.clear();
    clock.advance(TTakipDenetimi::kAralikMs);
    // Only the unticked third product is offered, and the basket holds the two that moved.
    QCOMPARE(sonGelen.size(), 1);
    QVERIFY(!tasinan.contains(sonGelen[0]));
    QCOMPARE(sepette(cari), 2);
}

// Ticks outlive the dialog: kaydet writes the pending tick without moving anything, and the next
// read of the arrivals has it set.
void TestTakipListesi::tickLeftWithCancelComesBackTicked() {
    const QString cari = bosCari();
    const TProgramUser u = bayi(cari);
    TTakipListesi liste([this] { return m_db; }, u);
    QCOMPARE(*liste.ekle(urun(QStringLiteral("1VAR"), 2), 3), TTakipListesi::Ekleme::Eklendi);
    QCOMPARE(*liste.ekle(urun(QStringLiteral("1VAR"), 3), 3), TTakipListesi::Ekleme::Eklendi);
    {
        TTakipGelenModeli model(liste, *liste.gelenler());
        QCOMPARE(model.rowCount(), 2);
        model.setData(model.index(1, TTakipGelenModeli::Onay), Qt::Checked, Qt::CheckStateRole);
        QVERIFY(model.bekleyenVar());
        // "Vazgeç": the window writes the pending tick as it closes.
        QVERIFY(model.kaydet());
        QVERIFY(!model.bekleyenVar());
    }
    const auto tekrar = liste.gelenler();
    QVERIFY(tekrar);
    QCOMPARE(tekrar->size(), 2);
    QCOMPARE(tekrar->at(0).onay, false);
    QCOMPARE(tekrar->at(1).onay, true);
    QCOMPARE(sepette(cari), 0);
    // Unticked again: written as 0.
    TTakipGelenModeli model(liste, *tekrar);
    QCOMPARE(model.data(model.index(1, TTakipGelenModeli::Onay), Qt::CheckStateRole).toInt(),
             int(Qt::Checked));
    // Unticking and saving stores the tick as unset.
    model.setData(model.index(1, TTakipGelenModeli::Onay), Qt::Unchecked, Qt::CheckStateRole);
    QVERIFY(model.kaydet());
    QCOMPARE(liste.gelenler()->at(1).onay, false);
}

// Moving with no row ticked isn't an error but the OnaySiz result, and nothing leaves the watch
// list.
void TestTakipListesi::noTickGivesNothingToMove() {
    const QString cari = bosCari();
    const TProgramUser u = bayi(cari);
    TTakipListesi liste([this] { return m_db; }, u);
    QCOMPARE(*liste.ekle(urun(QStringLiteral("1VAR"), 4), 3), TTakipListesi::Ekleme::Eklendi);
    TTakipGelenModeli model(liste, *liste.gelenler());
    const auto sonuc = model.sepeteEkle();
    QVERIFY(sonuc);
    QCOMPARE(*sonuc, TTakipGelenModeli::Sonuc::OnaySiz);
    QCOMPARE(sepette(cari), 0);
    QCOMPARE(izlenen(cari), 1);
}

// A product already in the basket makes the whole move fail: the other ticked product stays too,
// and the existing basket row keeps its quantity of 7.
void TestTakipListesi::productAlreadyInTheBasketRollsEverythingBack() {
    const QString cari = bosCari();
    const TProgramUser u = bayi(cari);
    TTakipListesi liste([this] { return m_db; }, u);
    const QString ilk = urun(QStringLiteral("1VAR"), 5);
    const QString sepetteOlan = urun(QStringLiteral("1VAR"), 6);
    QCOMPARE(*liste.ekle(ilk, 3), TTakipListesi::Ekleme::Eklendi);
    QCOMPARE(*liste.ekle(sepetteOlan, 3), TTakipListesi::Ekleme::Eklendi);
    // Writes the clashing basket row directly, with quantity 7.
    QVERIFY(
        StandinServer::query(m_db,
                             QStringLiteral("INSERT INTO tb_sepet (cari_kodu,stok_kodu,miktar,plasiyermi,"
                                            "plasiyer_kodu,terminal_no,cep_isk,kayit_id,sp_not,OZELFIYAT) "
                                            "VALUES (?,?,7,'H','',1,0,?,'',0)"),
                             {cari, sepetteOlan, cari})
            .isActive());
    TTakipGelenModeli model(liste, *liste.gelenler());
    for (int r = 0; r < model.rowCount(); ++r)
        model.setData(model.index(r, TTakipGelenModeli::Onay), Qt::Checked, Qt::CheckStateRole);
    const auto sonuc = model.sepeteEkle();
    QVERIFY(!sonuc);
    QVERIFY(!sonuc.error().text.isEmpty());
    // Nothing moved: both still watched (ticked), the basket as it was.
    QCOMPARE(izlenen(cari), 2);
    QCOMPARE(sepette(cari), 1);
    QCOMPARE(sepette(cari, ilk), 0);
    QCOMPARE(
        StandinServer::scalar(m_db, QStringLiteral("SELECT miktar FROM tb_sepet WHERE cari_kodu=?"), {cari})
            .toDouble(),
        7.0);
    // @@TRANCOUNT of 0 shows the failed move left no transaction open on the shared connection.
    QCOMPARE(StandinServer::scalar(m_db, QStringLiteral("SELECT @@TRANCOUNT")).toInt(), 0);
    // The connection is usable afterwards.
    QVERIFY(liste.gelenler());
}

// Four arrivals with quantities 1 to 4, set up in a block so the first list object is gone before
// the threads start.
void TestTakipListesi::twoTerminalsMovingTheSameArrivalsAddEachOnce() {
    const QString cari = bosCari();
    QStringList urunler;
    {
        const TProgramUser u = bayi(cari);
        TTakipListesi liste([this] { return m_db; }, u);
        for (int i = 0; i < 4; ++i) {
            urunler << urun(QStringLiteral("1VAR"), 10 + i);
            QCOMPARE(*liste.ekle(urunler.last(), 1 + i), TTakipListesi::Ekleme::Eklendi);
        }
    }
    std::atomic<int> eklenen{0}, hata{0};
    auto calis = [&](int terminal) {
        const QString ad = QStringLiteral("tasiyan%1").arg(terminal);
        {
            QSqlDatabase db = m_server->openDatabase(ad);
            const TProgramUser u = bayi(cari, terminal);
            TTakipListesi liste([db] { return db; }, u);
            const auto gelen = liste.gelenler();
            if (!gelen) {
                ++hata;
            } else if (const auto n = liste.sepeteEkle(*gelen); n) {
                eklenen += *n;
            } else {
                ++hata;
            }
        }
        QSqlDatabase::removeDatabase(ad);
    };
    std::thread t1(calis, 1), t2(calis, 2);
    t1.join();
    t2.join();
    QCOMPARE(hata.load(), 0);
    QCOMPARE(eklenen.load(), urunler.size());
    for (const QString& s : urunler) {
        QCOMPARE(sepette(cari, s), 1);
        QCOMPARE(izlenen(cari, s), 0);
    }
}

// The named connection is registered and its handle let go. The list looks it up with open set to
// false, so the lookup itself doesn't reopen it.
void TestTakipListesi::checkWithTheServerAwayStillRestartsTheTimer() {
    const QString ad = QStringLiteral("kopan");
    {
        QSqlDatabase db = m_server->openDatabase(ad);
        QVERIFY(db.isOpen());
    }
    const TProgramUser u = bayi(QStringLiteral("BAYI01"));
    TTakipListesi liste([ad] { return QSqlDatabase::database(ad, false); }, u);
    ManualClock clock;
    int gosterim = 0;
    QList<sql::Error> hatalar;
    TTakipDenetimi denetim(clock, {[&] { return liste.gelenler(); },
                                   [&](const QList<TTakipListesi::Gelen>&) { ++gosterim; },
                                   {},
                                   [&](const sql::Error& e) { hatalar << e; }});
    denetim.baslat();
    // The server stops before the hour, so that check fails: one error, no showing, and the timer
    // still active.
    m_server->stop();
    clock.advance(TTakipDenetimi::kAralikMs);
    QVERIFY(m_server->start());
    // m_db lost its server too, so it is reopened for the tests that follow.
    m_db.close();
    QVERIFY(m_db.open());
    QCOMPARE(hatalar.size(), 1);
    QCOMPARE(gosterim, 0);
    QVERIFY(denetim.zamanlayici().isActive());
    // The connection is back (as the connection check reopens it): the
    // next hour shows the arrivals.
    QSqlDatabase d = QSqlDatabase::database(ad, false);
    // Reopened here by hand before the next hour is due.
    d.close();
    QVERIFY(d.open());
    clock.advance(TTakipDenetimi::kAralikMs);
    QCOMPARE(gosterim, 1);
    QCOMPARE(hatalar.size(), 1);
    // durdur stops the timer.
    denetim.durdur();
    QVERIFY(!denetim.zamanlayici().isActive());
}

// While the busy callback returns true, the due check waits. After the interval plus five waiting
// periods nothing has been shown and bekliyor holds; one more period after the window closes
// brings the showing.
void TestTakipListesi::checkWaitsForAnOpenModalWindow() {
    const TProgramUser u = bayi(QStringLiteral("BAYI01"));
    TTakipListesi liste([this] { return m_db; }, u);
    ManualClock clock;
    int gosterim = 0;
    bool mesgul = true;
    TTakipDenetimi denetim(
        clock, {[&] { return liste.gelenler(); }, [&](const QList<TTakipListesi::Gelen>&) { ++gosterim; },
                [&] { return mesgul; }, [](const sql::Error& e) { QFAIL(qPrintable(e.text)); }});
    denetim.baslat();
    clock.advance(TTakipDenetimi::kAralikMs + 5 * TTakipDenetimi::kBeklemeMs);
    QCOMPARE(gosterim, 0);
    QVERIFY(denetim.bekliyor());
    mesgul = false;
    clock.advance(TTakipDenetimi::kBeklemeMs);
    QCOMPARE(gosterim, 1);
    QVERIFY(!denetim.bekliyor());
    QVERIFY(denetim.zamanlayici().isActive());
    // "Takip Listesi Denetle": at once.
    denetim.denetle();
    QCOMPARE(gosterim, 2);
}

// The test expects the rows back with a first and b second. satirSil removes a row by its
// inckeyno.
void TestTakipListesi::customerListAndDeletingARow() {
    const QString cari = bosCari();
    const TProgramUser u = bayi(cari);
    TTakipListesi liste([this] { return m_db; }, u);
    const QString a = urun(QStringLiteral("5YOK"), 1), b = urun(QStringLiteral("3YOL"), 1);
    QCOMPARE(*liste.ekle(a, 2), TTakipListesi::Ekleme::Eklendi);
    QCOMPARE(*liste.ekle(b, 9), TTakipListesi::Ekleme::Eklendi);
    auto l = liste.liste();
    QVERIFY(l);
    QCOMPARE(l->size(), 2);
    QCOMPARE(l->at(0).stokKodu, a);
    QCOMPARE(l->at(1).miktar, 9.0);
    QCOMPARE(l->at(1).stokDurum, QStringLiteral("3YOL"));
    QVERIFY(liste.satirSil(l->at(0).inckeyno));
    l = liste.liste();
    QCOMPARE(l->size(), 1);
    QCOMPARE(l->at(0).stokKodu, b);
}

// A user with Plasiyermi E and no representative code sees every watch row of all customers. With
// CariPlasiyerKodu set to P01, only rows whose column at index 5 reads P01 are returned, and fewer
// of them.
void TestTakipListesi::representativeListFollowsTheCode() {
    TProgramUser destek;
    destek.Plasiyermi = QStringLiteral("E");
    TTakipListesi tum([this] { return m_db; }, destek);
    const auto hepsi = tum.tumListe();
    QVERIFY2(hepsi, qPrintable(hepsi.error().text));
    QCOMPARE(hepsi->kolonlar, TTakipListesi::tumListeKolonlari());
    QCOMPARE(hepsi->satirlar.size(),
             StandinServer::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM tb_stoktakiplistesi")).toInt());
    // At least 24 rows and three distinct codes at index 5, so the P01 filter is seen to narrow
    // the list.
    QVERIFY(hepsi->satirlar.size() >= 24);
    QSet<QString> kodlar;
    for (const auto& s : hepsi->satirlar)
        kodlar.insert(s.at(5).toString());
    QVERIFY(kodlar.size() >= 3);

    TProgramUser pls = destek;
    pls.CariPlasiyerKodu = QStringLiteral("P01");
    TTakipListesi kendi([this] { return m_db; }, pls);
    const auto p01 = kendi.tumListe();
    QVERIFY(p01);
    QVERIFY(!p01->satirlar.isEmpty());
    QVERIFY(p01->satirlar.size() < hepsi->satirlar.size());
    for (const auto& s : p01->satirlar)
        QCOMPARE(s.at(5).toString(), QStringLiteral("P01"));
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no windows needed for the
// models and timers here.
QTEST_GUILESS_MAIN(TestTakipListesi)
#include "tst_takip_listesi.moc"
