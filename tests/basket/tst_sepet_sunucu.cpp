// The basket's server objects through the client's path (query helper,
// QODBC, FreeTDS, the stand-in server on loopback): the listing procedure
// with its output totals, the satisfiable totals, emptying and deleting,
// and one line per customer and product under concurrent writers.
#include "SqlHelper.h"
#include "StandinServer.h"

#include <QSqlDatabase>
#include <QtTest>

#include <atomic>
#include <cmath>
#include <thread>

namespace {

// Each named placeholder here is bound by name in ekle, so a new column needs both a placeholder
// in this text and a matching bind call there.
const QString kInsert = QStringLiteral(
    "insert into tb_sepet "
    "(cari_kodu,stok_kodu,miktar,plasiyermi,plasiyer_kodu,terminal_no,cep_isk,kayit_id,sp_not,"
    "OZELFIYAT) values "
    "(:cari_kodu,:stok_kodu,:miktar,:plasiyermi,:plasiyer_kodu,:terminal_no,:cep_isk,:kayit_id,"
    ":sp_not,:OZELFIYAT)");

// The identity a basket line is recorded and listed under. plasiyermi "E" marks a representative
// whose code goes into plasiyer_kodu, and terminal tells two sessions of the same customer apart
// (kBayi and kBayiT2 differ only there).
struct Kullanici {
    QString plasiyermi;
    QString plasiyerKodu;
    int terminal = 1;
};

// Result of one ap_Sepet call: the listed rows and the four output totals. The totals start at -1,
// so a call that fails before its outputs are read cannot pass for a real zero total. hata stays
// empty on success.
struct Liste {
    QList<QVariantMap> satirlar;
    double brut = -1, satirIsk = -1, toplamIsk = -1, kdv = -1;
    QString hata;
};

// Calls ap_Sepet under the given identity. tumu true lists every line of the customer, and false
// lists only the caller's own lines, as userBasketHoldsTheUsersLines checks. Every row is consumed
// before the output parameters are read, because an ODBC driver delivers procedure outputs only
// after the result rows.
Liste sepet(const QSqlDatabase& db, const QString& cari, const Kullanici& k, bool tumu) {
    sql::Call c(db, QStringLiteral("ap_Sepet"));
    c.in(QStringLiteral("CARIKOD"), cari);
    c.in(QStringLiteral("PLASIYERMI"), k.plasiyermi);
    c.in(QStringLiteral("PLASIYERKODU"), k.plasiyerKodu);
    c.in(QStringLiteral("TERMINALNO"), k.terminal);
    c.in(QStringLiteral("TUMU"), tumu);
    c.out(QStringLiteral("BRUTTUTAR"), QMetaType::Double);
    c.out(QStringLiteral("SATIRISK"), QMetaType::Double);
    c.out(QStringLiteral("TOPLAMISK"), QMetaType::Double);
    c.out(QStringLiteral("KDV"), QMetaType::Double);
    // KAYIT_ID goes in as a null of string type rather than as an untyped value.
    c.in(QStringLiteral("KAYIT_ID"), QVariant(QMetaType(QMetaType::QString)));
    Liste l;
    // On a failed call the rows stay empty and every total stays -1.
    if (!c.exec()) {
        l.hata = c.error().text;
        return l;
    }
    while (c.next()) {
        QVariantMap m;
        // Only this fixed set of columns is copied, each under the same key the tests read back.
        for (const char* ad :
             {"INCKEYNO", "sp_onay", "stok_kodu", "miktar", "Liste_fiat", "ISKFIAT", "cep_isk", "OZELFIYAT",
              "NETMALIYET", "KDVNETMALIYET", "NETTOPLAM", "KDVLINETTOPLAM", "sepet_kayit", "plasiyermi",
              "terminal_no", "STOK_ADI", "stok_durum"})
            m.insert(QString::fromLatin1(ad), c.value(QString::fromLatin1(ad)));
        l.satirlar << m;
    }
    l.brut = c.output(QStringLiteral("BRUTTUTAR")).toDouble();
    l.satirIsk = c.output(QStringLiteral("SATIRISK")).toDouble();
    l.toplamIsk = c.output(QStringLiteral("TOPLAMISK")).toDouble();
    l.kdv = c.output(QStringLiteral("KDV")).toDouble();
    // An error that shows up after the rows is still reported, with the totals already filled in.
    if (c.error().isError())
        l.hata = c.error().text;
    return l;
}

// Inserts one line straight into tb_sepet, bypassing the client flow. kayit_id is the
// representative's code for a representative and the customer code otherwise, so kPlasiyer records
// "PLS01" and kBayi records cari. The error is copied into hata even on success, so callers must
// check the returned bool first.
bool ekle(const QSqlDatabase& db, const QString& cari, const QString& stok, double miktar, const Kullanici& k,
          double cepIsk = 0, double ozelFiyat = 0, sql::Error* hata = nullptr) {
    sql::Query q(db);
    q.prepare(kInsert);
    q.bind(QStringLiteral("cari_kodu"), cari);
    q.bind(QStringLiteral("stok_kodu"), stok);
    q.bind(QStringLiteral("miktar"), miktar);
    q.bind(QStringLiteral("plasiyermi"), k.plasiyermi);
    q.bind(QStringLiteral("plasiyer_kodu"), k.plasiyerKodu);
    q.bind(QStringLiteral("terminal_no"), k.terminal);
    q.bind(QStringLiteral("cep_isk"), cepIsk);
    q.bind(QStringLiteral("kayit_id"), k.plasiyermi == QLatin1String("E") ? k.plasiyerKodu : cari);
    q.bind(QStringLiteral("sp_not"), QString());
    q.bind(QStringLiteral("OZELFIYAT"), ozelFiyat);
    const bool ok = q.exec();
    if (hata)
        *hata = q.error();
    return ok;
}

// Returns up to adet product codes that have a list price and no campaign, in code order, after
// skipping the first atla rows. For example, adet 3 and atla 10 give the 11th to 13th rows. The
// offsets the tests pass keep their product ranges apart. When there are too few rows, the list is
// shorter.
QStringList urunler(const QSqlDatabase& db, int adet, int atla = 10) {
    QStringList l;
    QSqlQuery q = StandinServer::query(
        db, QStringLiteral("SELECT STOK_KODU FROM TB_STOKSABIT WHERE LISTE_FIAT > 0 AND KAMPANYA = 0 "
                           "ORDER BY STOK_KODU"));
    int i = 0;
    while (q.next() && l.size() < adet)
        if (i++ >= atla)
            l << q.value(0).toString();
    return l;
}

// A customer of the demo with no basket lines.
QString bosCari(const QSqlDatabase& db) {
    // Takes the lowest basket-free customer that has a condition code. Each test then adds lines
    // for that customer, which drops it from the set, so the next call returns another customer.
    // MIN over no rows is NULL, which reads as an empty string.
    return StandinServer::scalar(
               db, QStringLiteral("SELECT MIN(CARI_KOD) FROM TB_CARISABIT WHERE CARI_KOD NOT IN "
                                  "(SELECT cari_kodu FROM tb_sepet) AND KOSUL_KODU <> ''"))
        .toString();
}

double yuvarla2(double v) {
    return std::round(v * 100.0) / 100.0;
}

// kBayiT2 is the same customer user as kBayi on a second terminal, and kPlasiyer is representative
// PLS01.
const Kullanici kBayi{QStringLiteral("H"), QStringLiteral(""), 1};
const Kullanici kBayiT2{QStringLiteral("H"), QStringLiteral(""), 2};
const Kullanici kPlasiyer{QStringLiteral("E"), QStringLiteral("PLS01"), 1};

} // namespace

// All slots share one server and one connection. Each slot works on a customer fresh from bosCari,
// so lines one test adds never enter another test's sums.
class TestSepetSunucu : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void emptyBasketHasZeroTotals();
    void totalsAreTheSumsOfTheApprovedLines();
    void pocketDiscountAndSpecialPriceSetTheNetPrice();
    void userBasketHoldsTheUsersLines();
    void satisfiableTotalsFollowTheStock();
    void deleteAndEmpty();
    void secondLineOfAProductIsRefused();
    void concurrentWritersKeepOneLinePerProduct();
    void openBasketViewsHaveDemoContent();

private:
    std::unique_ptr<StandinServer> m_server;
    QSqlDatabase m_db;
};

// Stops the whole run if the server did not start. Connection "sepet" is used everywhere except by
// the concurrent writers, which open their own connections.
void TestSepetSunucu::initTestCase() {
    m_server = std::make_unique<StandinServer>();
    QVERIFY2(m_server->isValid(), qPrintable(m_server->errorString()));
    m_db = m_server->openDatabase(QStringLiteral("sepet"));
    QVERIFY(m_db.isOpen());
}

// Both listing modes must give no rows and zero outputs for a customer without lines.
void TestSepetSunucu::emptyBasketHasZeroTotals() {
    const QString cari = bosCari(m_db);
    QVERIFY(!cari.isEmpty());
    for (bool tumu : {true, false}) {
        const Liste l = sepet(m_db, cari, kBayi, tumu);
        QVERIFY2(l.hata.isEmpty(), qPrintable(l.hata));
        QVERIFY(l.satirlar.isEmpty());
        QCOMPARE(l.brut, 0.0);
        QCOMPARE(l.satirIsk, 0.0);
        QCOMPARE(l.toplamIsk, 0.0);
        QCOMPARE(l.kdv, 0.0);
    }
}

// Rebuilds the totals from the listed rows. brut sums quantity times list price; satirIsk sums the
// ISKFIAT amount minus the net; toplamIsk is brut minus net; kdv is the taxed net minus net. Each
// line is rounded and the sum rounded again. For example, 3 units at list price 10 with a net of
// 8.5 add 30 to brut and 4.5 to toplamIsk.
void TestSepetSunucu::totalsAreTheSumsOfTheApprovedLines() {
    const QString cari = bosCari(m_db);
    const QStringList u = urunler(m_db, 3);
    QVERIFY(ekle(m_db, cari, u[0], 3, kBayi));
    QVERIFY(ekle(m_db, cari, u[1], 7, kBayi));
    QVERIFY(ekle(m_db, cari, u[2], 2, kBayi));
    // The third line is not approved: listed, not in the totals.
    StandinServer::query(m_db,
                         QStringLiteral("update tb_sepet set sp_onay=0 where cari_kodu=? and stok_kodu=?"),
                         {cari, u[2]});

    const Liste l = sepet(m_db, cari, kBayi, true);
    QVERIFY2(l.hata.isEmpty(), qPrintable(l.hata));
    // All three lines are listed, although only two of them count towards the totals.
    QCOMPARE(l.satirlar.size(), 3);
    double brut = 0, net = 0, kdvli = 0, satirIsk = 0;
    for (const QVariantMap& s : l.satirlar) {
        const double miktar = s.value(QStringLiteral("miktar")).toDouble();
        // The customer's net cost under its condition code.
        const double beklenenNet =
            StandinServer::scalar(
                m_db,
                QStringLiteral("SELECT F.NETMALIYET FROM VW_LISTE_KOSUL F JOIN TB_CARISABIT C "
                               "ON C.KOSUL_KODU = F.KOSUL_KODU WHERE C.CARI_KOD=? AND "
                               "F.STOK_KODU=?"),
                {cari, s.value(QStringLiteral("stok_kodu"))})
                .toDouble();
        QCOMPARE(s.value(QStringLiteral("NETMALIYET")).toDouble(), beklenenNet);
        // NETTOPLAM is the quantity times the net cost, rounded to cents.
        QCOMPARE(s.value(QStringLiteral("NETTOPLAM")).toDouble(), yuvarla2(miktar * beklenenNet));
        QVERIFY(!s.value(QStringLiteral("STOK_ADI")).toString().isEmpty());
        // The unapproved line is still checked for its prices, but it is left out of every sum.
        if (s.value(QStringLiteral("sp_onay")).toInt() != 1)
            continue;
        brut += yuvarla2(miktar * s.value(QStringLiteral("Liste_fiat")).toDouble());
        satirIsk += yuvarla2(miktar * s.value(QStringLiteral("ISKFIAT")).toDouble()) -
                    s.value(QStringLiteral("NETTOPLAM")).toDouble();
        net += s.value(QStringLiteral("NETTOPLAM")).toDouble();
        kdvli += s.value(QStringLiteral("KDVLINETTOPLAM")).toDouble();
    }
    // Without this, all-zero sums would make the comparisons below pass trivially.
    QVERIFY(brut > 0);
    QCOMPARE(l.brut, yuvarla2(brut));
    QCOMPARE(l.toplamIsk, yuvarla2(brut - net));
    QCOMPARE(l.satirIsk, yuvarla2(satirIsk));
    QCOMPARE(l.kdv, yuvarla2(kdvli - net));
    QVERIFY(l.toplamIsk > 0); // every demo condition gives a discount
}

// The net cost is taken before the edits. A pocket discount of 10 then scales it by 0.9 and rounds
// to four decimals, so a net of 20 becomes 18. A special price replaces the net cost outright.
void TestSepetSunucu::pocketDiscountAndSpecialPriceSetTheNetPrice() {
    const QString cari = bosCari(m_db);
    const QStringList u = urunler(m_db, 2, 20);
    QVERIFY(ekle(m_db, cari, u[0], 1, kPlasiyer));
    QVERIFY(ekle(m_db, cari, u[1], 1, kPlasiyer));
    const Liste once = sepet(m_db, cari, kPlasiyer, true);
    // The row indices assume ap_Sepet lists the two lines in the order they were added.
    QCOMPARE(once.satirlar.size(), 2);
    const double net0 = once.satirlar[0].value(QStringLiteral("NETMALIYET")).toDouble();

    StandinServer::query(m_db,
                         QStringLiteral("update tb_sepet set cep_isk=10 where cari_kodu=? and stok_kodu=?"),
                         {cari, u[0]});
    StandinServer::query(
        m_db, QStringLiteral("update tb_sepet set OZELFIYAT=12.5 where cari_kodu=? and stok_kodu=?"),
        {cari, u[1]});
    const Liste sonra = sepet(m_db, cari, kPlasiyer, true);
    QCOMPARE(sonra.satirlar[0].value(QStringLiteral("NETMALIYET")).toDouble(),
             std::round(net0 * 0.9 * 10000.0) / 10000.0);
    QCOMPARE(sonra.satirlar[1].value(QStringLiteral("NETMALIYET")).toDouble(), 12.5);
    // The recorder's name: the representative's card name.
    QCOMPARE(sonra.satirlar[0].value(QStringLiteral("sepet_kayit")).toString(),
             StandinServer::scalar(m_db, QStringLiteral("SELECT ADI FROM tb_plasiyer WHERE "
                                                        "plasiyer_giris_kodu='PLS01'"))
                 .toString());
}

// Three lines for one customer, each under a different identity. With tumu false, each identity
// sees only its own line, which also separates the customer's two terminals. With tumu true, each
// identity sees all three lines.
void TestSepetSunucu::userBasketHoldsTheUsersLines() {
    const QString cari = bosCari(m_db);
    const QStringList u = urunler(m_db, 3, 30);
    QVERIFY(ekle(m_db, cari, u[0], 1, kBayi));
    QVERIFY(ekle(m_db, cari, u[1], 1, kBayiT2));
    QVERIFY(ekle(m_db, cari, u[2], 1, kPlasiyer));
    struct Durum {
        Kullanici k;
        QString urun;
    };
    for (const Durum& d : {Durum{kBayi, u[0]}, Durum{kBayiT2, u[1]}, Durum{kPlasiyer, u[2]}}) {
        const Liste l = sepet(m_db, cari, d.k, false);
        QCOMPARE(l.satirlar.size(), 1);
        QCOMPARE(l.satirlar[0].value(QStringLiteral("stok_kodu")).toString(), d.urun);
        QVERIFY(l.brut > 0);
        QCOMPARE(sepet(m_db, cari, d.k, true).satirlar.size(), 3);
    }
}

// The satisfiable total counts only what stock covers. The stocked product is ordered at stock
// plus 5 but counts stock times net, and the product without stock counts nothing. For example, a
// stock of 3 and a net of 10 give 30, although 8 units are ordered.
void TestSepetSunucu::satisfiableTotalsFollowTheStock() {
    const QString cari = bosCari(m_db);
    // One product with stock, one without any.
    const QString varolan =
        StandinServer::scalar(m_db,
                              QStringLiteral("SELECT MIN(STOK_KODU) FROM VW_LISTE WHERE STOK_BAKIYE3 >= 3 "
                                             "AND LISTE_FIAT > 0"))
            .toString();
    const QString yok =
        StandinServer::scalar(m_db,
                              QStringLiteral("SELECT MIN(STOK_KODU) FROM VW_LISTE WHERE STOK_BAKIYE3 <= 0 "
                                             "AND LISTE_FIAT > 0"))
            .toString();
    QVERIFY(!varolan.isEmpty() && !yok.isEmpty());
    const double stok =
        StandinServer::scalar(m_db, QStringLiteral("SELECT STOK_BAKIYE3 FROM VW_LISTE WHERE STOK_KODU=?"),
                              {varolan})
            .toDouble();
    QVERIFY(ekle(m_db, cari, varolan, stok + 5, kBayi));
    QVERIFY(ekle(m_db, cari, yok, 4, kBayi));
    const Liste l = sepet(m_db, cari, kBayi, true);
    double net = 0, kdvOrani = 0;
    for (const QVariantMap& s : l.satirlar)
        if (s.value(QStringLiteral("stok_kodu")).toString() == varolan) {
            net = s.value(QStringLiteral("NETMALIYET")).toDouble();
            // The tax rate is taken from the line itself: taxed total divided by net total, minus
            // 1. For example, 118 / 100 - 1 gives 0.18.
            kdvOrani = s.value(QStringLiteral("KDVLINETTOPLAM")).toDouble() /
                           s.value(QStringLiteral("NETTOPLAM")).toDouble() -
                       1.0;
        }

    // This procedure is run as a plain EXEC and read as a result row, not through output
    // parameters.
    sql::Query q(m_db);
    q.prepare(QStringLiteral(
        "EXEC ap_SepetKarsilanabilirTutar :CARIKOD,:PLASIYERMI,:PLASIYERKODU,:TERMINALNO,:TUMU"));
    q.bind(QStringLiteral("CARIKOD"), cari);
    q.bind(QStringLiteral("PLASIYERMI"), kBayi.plasiyermi);
    q.bind(QStringLiteral("PLASIYERKODU"), kBayi.plasiyerKodu);
    q.bind(QStringLiteral("TERMINALNO"), kBayi.terminal);
    q.bind(QStringLiteral("TUMU"), true);
    QVERIFY2(q.exec(), qPrintable(q.error().text));
    QVERIFY(q.next());
    // Only the stock on hand of the first line, nothing of the second.
    const double toplam = q.value(QStringLiteral("TOPLAMTUTAR")).toDouble();
    QCOMPARE(toplam, yuvarla2(stok * net));
    // Tax is compared within two cents, since the server rounds its own amount while toplam *
    // kdvOrani is unrounded.
    QVERIFY(std::abs(q.value(QStringLiteral("KDVTUTAR")).toDouble() - toplam * kdvOrani) < 0.02);
    // Releases the result before the next statement runs on the same connection.
    q.finish();

    // No lines: no row.
    sql::Query bos(m_db);
    bos.prepare(QStringLiteral(
        "EXEC ap_SepetKarsilanabilirTutar :CARIKOD,:PLASIYERMI,:PLASIYERKODU,:TERMINALNO,:TUMU"));
    // For a customer code with no lines, the procedure returns no row at all rather than a row of
    // zeros.
    bos.bind(QStringLiteral("CARIKOD"), QStringLiteral("YOK-BOYLE-CARI"));
    bos.bind(QStringLiteral("PLASIYERMI"), kBayi.plasiyermi);
    bos.bind(QStringLiteral("PLASIYERKODU"), kBayi.plasiyerKodu);
    bos.bind(QStringLiteral("TERMINALNO"), 1);
    bos.bind(QStringLiteral("TUMU"), true);
    QVERIFY2(bos.exec(), qPrintable(bos.error().text));
    QVERIFY(!bos.next());
}

// Two customer lines and one representative line. One line is deleted by its INCKEYNO, then the
// representative empties its own lines, then the whole basket.
void TestSepetSunucu::deleteAndEmpty() {
    const QString cari = bosCari(m_db);
    const QStringList u = urunler(m_db, 3, 40);
    QVERIFY(ekle(m_db, cari, u[0], 1, kBayi));
    QVERIFY(ekle(m_db, cari, u[1], 1, kBayi));
    QVERIFY(ekle(m_db, cari, u[2], 1, kPlasiyer));

    // One line by its key.
    const Liste l = sepet(m_db, cari, kBayi, true);
    sql::Query sil(m_db);
    sil.prepare(QStringLiteral("EXEC ap_SepetDeleteID :KEY"));
    // The later check that u[1] is what remains relies on this first listed row being u[0]'s line.
    sil.bind(QStringLiteral("KEY"), l.satirlar[0].value(QStringLiteral("INCKEYNO")).toInt());
    QVERIFY2(sil.exec(), qPrintable(sil.error().text));
    QCOMPARE(sepet(m_db, cari, kBayi, true).satirlar.size(), 2);

    // The user's basket: only the representative's line goes.
    auto bosalt = [this, &cari](const Kullanici& k, bool tumu) {
        sql::Query q(m_db);
        q.prepare(QStringLiteral("EXEC ap_SepetDelete :CARIKOD,:PLASIYERMI,:PLASIYERKODU,:TERMINALNO,:TUMU"));
        q.bind(QStringLiteral("CARIKOD"), cari);
        q.bind(QStringLiteral("PLASIYERMI"), k.plasiyermi);
        q.bind(QStringLiteral("PLASIYERKODU"), k.plasiyerKodu);
        q.bind(QStringLiteral("TERMINALNO"), k.terminal);
        q.bind(QStringLiteral("TUMU"), tumu);
        return q.exec();
    };
    QVERIFY(bosalt(kPlasiyer, false));
    Liste kalan = sepet(m_db, cari, kBayi, true);
    QCOMPARE(kalan.satirlar.size(), 1);
    QCOMPARE(kalan.satirlar[0].value(QStringLiteral("stok_kodu")).toString(), u[1]);
    // The whole basket; the last line gone zeroes the totals.
    QVERIFY(bosalt(kPlasiyer, true));
    kalan = sepet(m_db, cari, kBayi, true);
    QVERIFY(kalan.satirlar.isEmpty());
    QCOMPARE(kalan.brut, 0.0);
    QCOMPARE(kalan.kdv, 0.0);
}

// Uniqueness holds per customer and product, whatever the recording user and the letter case of
// the product code. The refusal carries native code 2627, which these tests count as the duplicate
// key. The count, queried with the original case, still finds one line.
void TestSepetSunucu::secondLineOfAProductIsRefused() {
    const QString cari = bosCari(m_db);
    const QString urun = urunler(m_db, 1, 50).value(0);
    QVERIFY(ekle(m_db, cari, urun, 1, kBayi));
    sql::Error hata;
    // Another user of the same customer, and the product code in other case.
    QVERIFY(!ekle(m_db, cari, urun.toLower(), 2, kPlasiyer, 0, 0, &hata));
    QVERIFY2(hata.nativeCode.contains(QLatin1String("2627")), qPrintable(hata.nativeCode + hata.text));
    QCOMPARE(StandinServer::scalar(m_db,
                                   QStringLiteral("SELECT COUNT(*) FROM tb_sepet WHERE cari_kodu=? AND "
                                                  "stok_kodu=?"),
                                   {cari, urun})
                 .toInt(),
             1);
    // Another customer may hold the same product.
    QVERIFY(ekle(m_db, QStringLiteral("BAYI05"), urun, 1, kBayi));
}

void TestSepetSunucu::concurrentWritersKeepOneLinePerProduct() {
    // Four connections insert the same twenty products for one customer at
    // once. Each product ends with exactly one line; every refused insert is
    // the duplicate key, nothing else (no lock time-out, no lost line).
    const QString cari = bosCari(m_db);
    const QStringList u = urunler(m_db, 20, 60);
    constexpr int kYazar = 4;
    // basarili counts inserts that succeeded, cift counts duplicate-key refusals, and baska counts
    // every other failure. A connection that cannot open adds the whole product list to baska.
    std::atomic<int> basarili{0}, cift{0}, baska{0};
    // Each thread opens its own connection first and then spins on this flag, so the inserts start
    // together instead of being spread out by connection time.
    std::atomic<bool> basla{false};
    std::vector<std::thread> yazarlar;
    const QString baglanti = m_server->connectionString();
    for (int y = 0; y < kYazar; ++y)
        yazarlar.emplace_back([&, y] {
            // Each thread gets its own named QODBC connection, because a Qt database connection
            // may only be used in the thread that created it.
            const QString ad = QStringLiteral("yazar%1").arg(y);
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), ad);
                db.setDatabaseName(baglanti);
                if (!db.open()) {
                    baska += u.size();
                } else {
                    while (!basla.load())
                        std::this_thread::yield();
                    // Each writer is a separate terminal of the same customer, and it inserts
                    // quantity y + 1.
                    const Kullanici k{QStringLiteral("H"), QStringLiteral(""), y + 1};
                    for (const QString& s : u) {
                        sql::Error e;
                        if (ekle(db, cari, s, y + 1, k, 0, 0, &e))
                            ++basarili;
                        else if (e.nativeCode.contains(QLatin1String("2627")))
                            ++cift;
                        else
                            ++baska;
                    }
                    db.close();
                }
            }
            QSqlDatabase::removeDatabase(ad);
        });
    // Set only after every thread exists, so all of them are waiting on it.
    basla = true;
    for (std::thread& t : yazarlar)
        t.join();
    QCOMPARE(baska.load(), 0);
    QCOMPARE(basarili.load(), int(u.size()));
    // With 20 products and 4 writers this means 20 successes and 60 duplicates.
    QCOMPARE(cift.load(), int(u.size()) * (kYazar - 1));
    // The customer ends up with 20 lines and 20 distinct products: no lost line and no doubled
    // one.
    QCOMPARE(
        StandinServer::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM tb_sepet WHERE cari_kodu=?"), {cari})
            .toInt(),
        int(u.size()));
    QCOMPARE(StandinServer::scalar(m_db,
                                   QStringLiteral("SELECT COUNT(DISTINCT stok_kodu) FROM tb_sepet WHERE "
                                                  "cari_kodu=?"),
                                   {cari})
                 .toInt(),
             int(u.size()));
}

void TestSepetSunucu::openBasketViewsHaveDemoContent() {
    // The demo dealer's own lines, and the representative PLS01's open
    // baskets for its chooser.
    QVERIFY(
        StandinServer::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM tb_sepet WHERE cari_kodu='BAYI01'"))
            .toInt() >= 2);
    // Each open basket row of PLS01 has a positive line count and amount, and none belongs to a
    // BAYI customer.
    QSqlQuery q = StandinServer::query(
        m_db, QStringLiteral(
                  "SELECT cari_kodu, KALEMADET, TUTAR FROM vw_pls_aciksepet WHERE plasiyer_kodu='PLS01'"));
    int musteri = 0;
    while (q.next()) {
        ++musteri;
        QVERIFY(q.value(1).toInt() > 0);
        QVERIFY(q.value(2).toDouble() > 0);
        QVERIFY(!q.value(0).toString().startsWith(QLatin1String("BAYI")));
    }
    // Its two demo customers, and lines it recorded among the generated baskets.
    QVERIFY(musteri >= 2);
    // A customer line's recorder reads as its code and terminal.
    const Liste l = sepet(m_db, QStringLiteral("BAYI01"), kBayi, false);
    QVERIFY(!l.satirlar.isEmpty());
    // A customer's line names its recorder by customer code and terminal.
    QCOMPARE(l.satirlar[0].value(QStringLiteral("sepet_kayit")).toString(), QStringLiteral("BAYI01 (T1)"));
}

// Runs without a GUI application object, since only database calls are made.
QTEST_GUILESS_MAIN(TestSepetSunucu)
#include "tst_sepet_sunucu.moc"
