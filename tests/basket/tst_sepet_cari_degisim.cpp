// Moving approved basket lines to another customer through the client's
// path against the stand-in server: the user's lines or the whole basket,
// the target checks of the client and of ap_SepetCariDegisim itself.
#include "ProgramUser.h"
#include "SepetCariDegisim.h"
#include "StandinServer.h"

#include "SqlHelper.h"
#include "StokSepetListesi.h"

#include <QtTest>

#include <thread>

namespace {

// Builds a representative login. `giris` fills both KullaniciKodu and PlasiyerKodu, and `kod`
// becomes CariPlasiyerKodu. An empty `kod` sets KullaniciTipi to 2, otherwise it is 1. For
// example, plasiyer(eski, "DESTEK", QString()) yields the type-2 login that the sales-support
// tests use.
TProgramUser plasiyer(const QString& cari, const QString& giris = QStringLiteral("PLS01"),
                      const QString& kod = QStringLiteral("P01")) {
    TProgramUser u;
    u.KullaniciKodu = giris;
    u.CariKodu = cari;
    u.Plasiyermi = QStringLiteral("E");
    u.PlasiyerKodu = giris;
    u.CariPlasiyerKodu = kod;
    u.KullaniciTipi = kod.isEmpty() ? 2 : 1;
    u.TerninalNo = 1;
    return u;
}

// A basket line as the test writes it: who recorded it and its approval.
struct Satir {
    // `plasiyermi` and `plasiyerKodu` go into the line's plasiyermi and plasiyer_kodu columns, and
    // `onay` goes into sp_onay (1 approved, 0 not).
    const char* ad;
    const char* plasiyermi;
    const char* plasiyerKodu;
    int onay;
};
// The order matters. satirlariYaz returns products in this order, so index i of its result, of
// `tasinir` and of this table all describe the same line.
const Satir kSatirlar[] = {
    {"kendi onayli", "E", "PLS01", 1},
    {"kendi onaysiz", "E", "PLS01", 0},
    {"bayi onayli", "H", "", 1},
    {"baska plasiyer onayli", "E", "PLS02", 1},
};

} // namespace

// Every case shares one server and one connection. The helpers hand out fresh customers and fresh
// products so that one case's basket lines never show up in another's counts.
class TestSepetCariDegisim : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void movesTheApprovedLines_data();
    void movesTheApprovedLines();
    void refusedTargets_data();
    void refusedTargets();
    void salesSupportMovesToAnyCustomer();
    void nameCheckFollowsTheRepresentative();
    void moveAndOrderSendAtOnceKeepEveryLineOnce();
    void basketsHoldingAProduct();

private:
    // A customer of the representative's code without basket lines.
    QString bosCari(const QString& plasiyerKodu);
    // Writes the four lines into the customer's basket; their products.
    QStringList satirlariYaz(const QString& cari);
    // Joins the codes, among `eski` and `yeni`, whose basket holds `stok`. The result is "" if
    // neither holds it, one code if one does, and "A,B" if both do. Comparing it with a single
    // code therefore also proves the line exists exactly once.
    QString sahibi(const QString& stok, const QString& eski, const QString& yeni);

    std::unique_ptr<StandinServer> m_server;
    QSqlDatabase m_db;
    // Every customer code already returned by the first pass of bosCari.
    QSet<QString> m_kullanilan;
    // A rolling window of at most four codes. Two calls in a row, such as `eski` and `yeni`, can
    // never return the same customer.
    QStringList m_sonKullanilan; // the last ones handed out again
    // Offset counter for satirlariYaz. Each call takes four new products starting at offset 100 +
    // m_urunSira, so products never repeat across cases.
    int m_urunSira = 0;
};

// Runs once before all cases. Every later case uses m_server and the "degisim" connection opened
// here.
void TestSepetCariDegisim::initTestCase() {
    m_server = std::make_unique<StandinServer>();
    QVERIFY2(m_server->isValid(), qPrintable(m_server->errorString()));
    m_db = m_server->openDatabase(QStringLiteral("degisim"));
    QVERIFY(m_db.isOpen());
}

// First looks for customers of `plasiyerKodu` that have no basket lines, skipping codes that start
// with BAYI. It returns the first one not handed out yet.
QString TestSepetCariDegisim::bosCari(const QString& plasiyerKodu) {
    QSqlQuery q = StandinServer::query(
        m_db,
        QStringLiteral("SELECT CARI_KOD FROM TB_CARISABIT WHERE PLASIYER_KODU = ? AND CARI_KOD NOT IN "
                       "(SELECT cari_kodu FROM tb_sepet) AND CARI_KOD NOT LIKE 'BAYI%' ORDER BY CARI_KOD"),
        {plasiyerKodu});
    QStringList kodlar;
    // Collects all codes first, because the handed-out check runs over the complete list.
    while (q.next())
        kodlar << q.value(0).toString();
    for (const QString& kod : kodlar)
        if (!m_kullanilan.contains(kod)) {
            m_kullanilan.insert(kod);
            return kod;
        }
    // Every one was used: the first again, its basket emptied.
    QSqlQuery hepsi = StandinServer::query(
        m_db,
        QStringLiteral("SELECT CARI_KOD FROM TB_CARISABIT WHERE PLASIYER_KODU = ? AND CARI_KOD NOT LIKE "
                       "'BAYI%' ORDER BY CARI_KOD"),
        {plasiyerKodu});
    while (hepsi.next()) {
        const QString kod = hepsi.value(0).toString();
        // Skips the last four reused codes, so consecutive callers get different customers.
        if (m_sonKullanilan.contains(kod))
            continue;
        m_sonKullanilan << kod;
        if (m_sonKullanilan.size() > 4)
            m_sonKullanilan.removeFirst();
        // Clears the reused customer's basket, so callers still get an empty basket as on the
        // first path.
        StandinServer::query(m_db, QStringLiteral("DELETE FROM tb_sepet WHERE cari_kodu=?"), {kod});
        return kod;
    }
    // Empty when the representative has no usable customer. Callers check with QVERIFY before
    // writing lines.
    return {};
}

// Writes one basket line per kSatirlar entry for `cari`: quantity 2, terminal 1, kayit_id set to
// the customer code. It returns the products in kSatirlar order.
QStringList TestSepetCariDegisim::satirlariYaz(const QString& cari) {
    QStringList urunler;
    for (const Satir& s : kSatirlar) {
        const QString stok =
            StandinServer::scalar(m_db,
                                  QStringLiteral("SELECT STOK_KODU FROM TB_STOKSABIT ORDER BY "
                                                 "STOK_KODU OFFSET ? ROWS FETCH NEXT 1 ROWS ONLY"),
                                  {100 + m_urunSira++})
                .toString();
        QSqlQuery q = StandinServer::query(
            m_db,
            QStringLiteral(
                "INSERT INTO tb_sepet (cari_kodu,stok_kodu,miktar,plasiyermi,plasiyer_kodu,terminal_no,"
                "cep_isk,kayit_id,sp_not,OZELFIYAT,sp_onay) VALUES (?,?,2,?,?,1,0,?,'',0,?)"),
            {cari, stok, QString::fromLatin1(s.plasiyermi), QString::fromLatin1(s.plasiyerKodu), cari,
             s.onay});
        // A failed insert only logs a warning. The product is still returned, so the later
        // ownership checks are what fail.
        if (!q.isActive())
            qWarning("%s", qPrintable(q.lastError().text()));
        urunler << stok;
    }
    return urunler;
}

QString TestSepetCariDegisim::sahibi(const QString& stok, const QString& eski, const QString& yeni) {
    QSqlQuery q = StandinServer::query(
        m_db, QStringLiteral("SELECT cari_kodu FROM tb_sepet WHERE stok_kodu=? AND cari_kodu IN (?,?)"),
        {stok, eski, yeni});
    QStringList c;
    while (q.next())
        c << q.value(0).toString();
    return c.join(u',');
}

// `tasinir[i]` tells whether kSatirlar line i moves. The user's basket moves only the user's own
// approved line (index 0). The whole basket also moves the dealer's line and the other
// representative's approved lines (2 and 3). The unapproved line (1) stays in both cases.
void TestSepetCariDegisim::movesTheApprovedLines_data() {
    QTest::addColumn<bool>("tumSepet");
    QTest::addColumn<QList<bool>>("tasinir"); // per line of kSatirlar
    QTest::newRow("Kullanıcı Sepeti") << false << QList<bool>{true, false, false, false};
    QTest::newRow("Tüm Sepet") << true << QList<bool>{true, false, true, true};
}

void TestSepetCariDegisim::movesTheApprovedLines() {
    QFETCH(bool, tumSepet);
    QFETCH(QList<bool>, tasinir);
    // Both customers belong to P01, the representative's own code, so the target passes the
    // ownership check.
    const QString eski = bosCari(QStringLiteral("P01")), yeni = bosCari(QStringLiteral("P01"));
    QVERIFY(!eski.isEmpty() && !yeni.isEmpty());
    const QStringList urunler = satirlariYaz(eski);
    // The login's CariKodu is `eski`, which makes `eski` the source basket.
    const TProgramUser u = plasiyer(eski);
    TSepetCariDegisim d([this] { return m_db; }, u);
    // A failed call carries an error text. A successful call carries a Sonuc, which must be
    // Aktarildi here.
    const auto r = d.aktar(yeni, tumSepet);
    QVERIFY2(r, qPrintable(r.error().text));
    QCOMPARE(*r, TSepetCariDegisim::Sonuc::Aktarildi);
    for (int i = 0; i < urunler.size(); ++i)
        QCOMPARE(sahibi(urunler[i], eski, yeni), tasinir[i] ? yeni : eski);
}

void TestSepetCariDegisim::refusedTargets_data() {
    // "*" and "+" are placeholders resolved in refusedTargets. An empty target and the source
    // itself give YeniKodYok. An unknown code and a P02 customer give Bulunamadi.
    QTest::addColumn<QString>("hedef"); // "*" the source itself, "+" another representative's customer
    QTest::addColumn<int>("sonuc");
    QTest::newRow("empty") << QString() << int(TSepetCariDegisim::Sonuc::YeniKodYok);
    QTest::newRow("the source") << QStringLiteral("*") << int(TSepetCariDegisim::Sonuc::YeniKodYok);
    QTest::newRow("unknown") << QStringLiteral("YOK-CARI-9") << int(TSepetCariDegisim::Sonuc::Bulunamadi);
    QTest::newRow("another representative's")
        << QStringLiteral("+") << int(TSepetCariDegisim::Sonuc::Bulunamadi);
}

void TestSepetCariDegisim::refusedTargets() {
    QFETCH(QString, hedef);
    QFETCH(int, sonuc);
    const QString eski = bosCari(QStringLiteral("P01"));
    // Passes the source in lower case. Expecting YeniKodYok means the client compares the codes
    // without regard to case.
    if (hedef == QLatin1String("*"))
        hedef = eski.toLower();
    else if (hedef == QLatin1String("+"))
        hedef = bosCari(QStringLiteral("P02"));
    QVERIFY(!eski.isEmpty());
    const QStringList urunler = satirlariYaz(eski);
    const TProgramUser u = plasiyer(eski);
    TSepetCariDegisim d([this] { return m_db; }, u);
    // Both scopes must return the refusal as a Sonuc, not as an error.
    for (bool tum : {false, true}) {
        const auto r = d.aktar(hedef, tum);
        QVERIFY2(r, qPrintable(r.error().text));
        QCOMPARE(int(*r), sonuc);
    }
    // The procedure refuses the same targets when called directly.
    for (bool tum : {false, true}) {
        // Calls the procedure directly with the same source and target. The check accepts either
        // an inactive query or a set error as a refusal.
        QSqlQuery q = StandinServer::query(m_db, QStringLiteral("EXEC ap_SepetCariDegisim ?,?,?,?"),
                                           {eski, hedef, QStringLiteral("PLS01"), tum});
        QVERIFY(!q.isActive() || q.lastError().isValid());
    }
    // After all four refused attempts, the source still holds every line it was given.
    QCOMPARE(
        StandinServer::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM tb_sepet WHERE cari_kodu=?"), {eski})
            .toInt(),
        urunler.size());
    // No target means nothing to count. If the target is the source, the source's own four lines
    // are counted; any other target must hold none of them.
    if (!hedef.isEmpty())
        QCOMPARE(StandinServer::scalar(m_db,
                                       QStringLiteral("SELECT COUNT(*) FROM tb_sepet WHERE cari_kodu=? "
                                                      "AND stok_kodu IN (?,?,?,?)"),
                                       {hedef, urunler[0], urunler[1], urunler[2], urunler[3]})
                     .toInt(),
                 hedef.compare(eski, Qt::CaseInsensitive) == 0 ? urunler.size() : 0);
}

void TestSepetCariDegisim::salesSupportMovesToAnyCustomer() {
    const QString eski = bosCari(QStringLiteral("P01")), yeni = bosCari(QStringLiteral("P03"));
    const QStringList urunler = satirlariYaz(eski);
    TProgramUser u = plasiyer(eski, QStringLiteral("DESTEK"), QString());
    TSepetCariDegisim d([this] { return m_db; }, u);
    const auto r = d.aktar(yeni, true);
    QVERIFY2(r, qPrintable(r.error().text));
    QCOMPARE(*r, TSepetCariDegisim::Sonuc::Aktarildi);
    QCOMPARE(sahibi(urunler[0], eski, yeni), yeni);
    QCOMPARE(sahibi(urunler[1], eski, yeni), eski);
    // A login that is no representative moves nothing.
    QSqlQuery q = StandinServer::query(m_db, QStringLiteral("EXEC ap_SepetCariDegisim ?,?,?,?"),
                                       {yeni, eski, QStringLiteral("BAYI01"), true});
    QVERIFY(!q.isActive() || q.lastError().isValid());
    QCOMPARE(sahibi(urunler[0], eski, yeni), yeni);
}

// The `pls` login keeps the default code P01, so names come back only for P01 customers. The P02
// customer and the unknown code give no value. The DESTEK login, with an empty code, also gets the
// P02 customer's name.
void TestSepetCariDegisim::nameCheckFollowsTheRepresentative() {
    const QString kendi = bosCari(QStringLiteral("P01")), baska = bosCari(QStringLiteral("P02"));
    QVERIFY(!kendi.isEmpty() && !baska.isEmpty());
    const TProgramUser pls = plasiyer(QStringLiteral("BAYI01"));
    TSepetCariDegisim p01([this] { return m_db; }, pls);
    // The outer result is dereferenced first, so the call must succeed. The optional inside tells
    // whether the customer was found.
    QVERIFY((*p01.cariIsim(kendi)).has_value());
    QVERIFY(!(*p01.cariIsim(kendi))->isEmpty());
    QVERIFY(!(*p01.cariIsim(baska)).has_value());
    QVERIFY(!(*p01.cariIsim(QStringLiteral("YOK-CARI-9"))).has_value());
    const TProgramUser destek = plasiyer(QStringLiteral("BAYI01"), QStringLiteral("DESTEK"), QString());
    TSepetCariDegisim tum([this] { return m_db; }, destek);
    QVERIFY((*tum.cariIsim(baska)).has_value());
}

void TestSepetCariDegisim::moveAndOrderSendAtOnceKeepEveryLineOnce() {
    // Three rounds, because the threads may interleave differently each time.
    for (int tur = 0; tur < 3; ++tur) {
        const QString eski = bosCari(QStringLiteral("P01")), yeni = bosCari(QStringLiteral("P01"));
        QVERIFY(!eski.isEmpty() && !yeni.isEmpty());
        const QStringList urunler = satirlariYaz(eski);
        QString gonderHata, tasiHata;
        // Each thread opens its own named connection, since a Qt connection is only used from the
        // thread that created it.
        auto gonder = [&] {
            const QString ad = QStringLiteral("gonderen");
            {
                QSqlDatabase db = m_server->openDatabase(ad);
                // Positional call to ap_SiparisKaydetDepo: the eleven inputs below, the in-out
                // MESAJ sized 250, then two more inputs, the last a null string.
                sql::Call c(db, QStringLiteral("ap_SiparisKaydetDepo"));
                for (const QVariant& v :
                     QVariantList{eski, QStringLiteral("E"), QStringLiteral("PLS01"), 1, true, QString(),
                                  QString(), QStringLiteral("ARAS KARGO"), false, QStringLiteral("0"), 1})
                    c.in(QString(), v);
                c.inOut(QStringLiteral("MESAJ"), QString(QLatin1String("")), 250);
                c.in(QString(), QStringLiteral("PLS01"));
                c.in(QString(), QVariant(QMetaType(QMetaType::QString)));
                // The error text is stored and checked only after both threads have joined.
                if (!c.exec())
                    gonderHata = c.error().text;
            }
            QSqlDatabase::removeDatabase(ad);
        };
        auto tasi = [&] {
            const QString ad = QStringLiteral("tasiyan");
            {
                QSqlDatabase db = m_server->openDatabase(ad);
                const TProgramUser u = plasiyer(eski);
                // Captures `db` by value, so the mover uses this thread's connection, not m_db.
                TSepetCariDegisim d([db] { return db; }, u);
                const auto r = d.aktar(yeni, true);
                if (!r)
                    tasiHata = r.error().text;
            }
            QSqlDatabase::removeDatabase(ad);
        };
        // Both threads start together, and both are joined before the captured strings are read.
        std::thread t1(gonder), t2(tasi);
        t1.join();
        t2.join();
        QVERIFY2(tasiHata.isEmpty(), qPrintable(tasiHata));
        // The send fails only when the move took every approved line first.
        if (!gonderHata.isEmpty())
            QVERIFY2(gonderHata.contains(QStringLiteral("işaretli ürün bulunmamaktadır")),
                     qPrintable(gonderHata));
        for (int i = 0; i < urunler.size(); ++i) {
            const int sepette = StandinServer::scalar(m_db,
                                                      QStringLiteral("SELECT COUNT(*) FROM tb_sepet WHERE "
                                                                     "cari_kodu IN (?,?) AND stok_kodu=?"),
                                                      {eski, yeni, urunler[i]})
                                    .toInt();
            const int sipariste =
                StandinServer::scalar(
                    m_db,
                    QStringLiteral("SELECT COUNT(*) FROM tb_siparisdetay WHERE cari_kodu=? AND "
                                   "stok_kodu=?"),
                    {eski, urunler[i]})
                    .toInt();
            // Each product must be in exactly one place: a basket of `eski` or `yeni`, or the
            // order details of `eski`. Whatever the order of the two calls, no line is lost or
            // duplicated.
            QCOMPARE(sepette + sipariste, 1);
            // The unapproved line is neither moved nor sent, so it must stay in the source basket.
            if (kSatirlar[i].onay == 0) {
                QCOMPARE(sahibi(urunler[i], eski, yeni), eski);
            }
        }
    }
}

void TestSepetCariDegisim::basketsHoldingAProduct() {
    // The demo puts some products into three or more baskets.
    const QString stok =
        StandinServer::scalar(
            m_db, QStringLiteral("SELECT MIN(stok_kodu) FROM (SELECT stok_kodu FROM tb_sepet GROUP BY "
                                 "stok_kodu HAVING COUNT(*) >= 3) X"))
            .toString();
    QVERIFY(!stok.isEmpty());
    const int n =
        StandinServer::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM tb_sepet WHERE stok_kodu=?"), {stok})
            .toInt();
    KayitModeli model(stok_sepet_listesi::kolonlar());
    // Loads every basket line of `stok` into the model and expects one row per line.
    QVERIFY(stok_sepet_listesi::yukle(m_db, stok, model));
    QCOMPARE(model.rowCount(), n);
    QSet<QString> isimler;
    // Each row must carry the product and its name. Customer names must all differ, and the record
    // times must not increase from row to row.
    for (int r = 0; r < n; ++r) {
        QCOMPARE(model.deger(r, QStringLiteral("STOK_KODU")).toString(), stok);
        QVERIFY(!model.deger(r, QStringLiteral("STOK_ADI")).toString().isEmpty());
        isimler.insert(model.deger(r, QStringLiteral("CARI_ISIM")).toString());
        if (r > 0)
            QVERIFY(model.deger(r - 1, QStringLiteral("KAYIT_ZAMANI")).toDateTime() >=
                    model.deger(r, QStringLiteral("KAYIT_ZAMANI")).toDateTime());
    }
    QCOMPARE(isimler.size(), n);
    // A product in no basket: no rows.
    QVERIFY(stok_sepet_listesi::yukle(m_db, QStringLiteral("YOK-URUN-9"), model));
    QCOMPARE(model.rowCount(), 0);
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, since no widget is created here.
QTEST_GUILESS_MAIN(TestSepetCariDegisim)
#include "tst_sepet_cari_degisim.moc"
