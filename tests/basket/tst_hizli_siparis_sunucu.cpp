// The quick order's server side through the client's path (query helper,
// QODBC, FreeTDS, the stand-in server): resolving many part numbers in one
// call, and writing many basket lines in one call.
#include "HizliSiparisDeposu.h"
#include "ProgramUser.h"
#include "StandinServer.h"

#include <QtTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Builds a customer user whose user code and customer code are both the given customer, with the
// representative flag "H" and terminal 1 unless told otherwise; the write test expects this
// customer code back as a line's recorder.
TProgramUser bayi(const QString& cari, int terminal = 1) {
    TProgramUser u;
    u.KullaniciKodu = cari;
    u.CariKodu = cari;
    u.Plasiyermi = QStringLiteral("H");
    u.TerninalNo = terminal;
    return u;
}

// Builds a representative user acting for the given customer: flag "E", representative code P01,
// kind 1 and terminal 3. The write test checks that these values land on a line this user writes.
TProgramUser plasiyer(const QString& cari) {
    TProgramUser u;
    u.KullaniciKodu = QStringLiteral("PLS01");
    u.CariKodu = cari;
    u.Plasiyermi = QStringLiteral("E");
    u.PlasiyerKodu = QStringLiteral("P01");
    u.KullaniciTipi = 1;
    u.TerninalNo = 3;
    return u;
}

// Products found per input line, sorted.
QMap<int, QStringList> satirlara(const QList<THizliSiparisDeposu::Urun>& urunler) {
    // Groups the found products by their input line and sorts each group, so a line that matches
    // several products compares equal to an expected list given in any order; a line with no match
    // gets no key, and value() then yields an empty list.
    QMap<int, QStringList> m;
    for (const auto& u : urunler)
        m[u.satir] << u.stokKodu;
    for (QStringList& l : m)
        std::sort(l.begin(), l.end());
    return m;
}

} // namespace

class TestHizliSiparisSunucu : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void partNumbersWrittenAnyWayFindTheirProducts();
    void manyLinesTakeAHandfulOfRoundTrips();
    void linesArePricedForTheCustomerWithTheirBasketLine();
    void writeInsertsNewAndUpdatesExistingLines();
    void writingTwiceAddsNothingTwice();
    void aFailedBatchWritesNothing();

private:
    QString bosCari();
    QStringList urunler(int n, int bas = 0);
    int satirSayisi(const QString& cari);

    std::unique_ptr<StandinServer> m_server;
    QSqlDatabase m_db;
    // Counts the customers bosCari has already handed out, so each test gets a customer at a later
    // position of the list.
    int m_cariSira = 0;
};

void TestHizliSiparisSunucu::initTestCase() {
    // Enough products for a write of 1,200 distinct lines.
    StandinServer::Options o;
    o.products = 1500;
    m_server = std::make_unique<StandinServer>(o);
    QVERIFY2(m_server->isValid(), qPrintable(m_server->errorString()));
    m_db = m_server->openDatabase(QStringLiteral("hizli"));
    QVERIFY(m_db.isOpen());
    // A product whose code has Turkish letters, with an OEM number of its own.
    QVERIFY(StandinServer::query(
                m_db, QStringLiteral("INSERT INTO TB_STOKSABIT (STOK_KODU, STOK_ADI, URETICI_KODU, "
                                     "MARKA, LISTE_FIAT) VALUES (N'ŞİŞ-100', N'Şişe', "
                                     "N'ÇÖĞ 7', N'TEST', 10)"))
                .isActive());
    // Must follow the product insert above, since the OEM row refers to that product's stock code.
    QVERIFY(StandinServer::query(
                m_db,
                QStringLiteral("INSERT INTO TB_STOKOEM (STOK_KODU, OEM_NO) VALUES (N'ŞİŞ-100', N'9İ.55-Ü')"))
                .isActive());
    // Runs after both inserts so the key table covers the new product; the count below expects
    // three rows for it, as many as the codes it was just given.
    const QSqlQuery yenile = StandinServer::query(m_db, QStringLiteral("EXEC ap_StokKodAnahtarYenile"));
    QVERIFY2(!yenile.lastError().isValid(), qPrintable(yenile.lastError().text()));
    QCOMPARE(
        StandinServer::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM TB_STOKKODANAHTAR WHERE STOK_KODU = "
                                                   "N'ŞİŞ-100'"))
            .toInt(),
        3);
}

// Picks a customer with no basket lines and a non-empty condition code, taking the position given
// by m_cariSira in the sorted list and advancing the counter.
QString TestHizliSiparisSunucu::bosCari() {
    QSqlQuery q = StandinServer::query(
        m_db, QStringLiteral("SELECT CARI_KOD FROM TB_CARISABIT WHERE CARI_KOD NOT IN (SELECT cari_kodu FROM "
                             "tb_sepet) AND KOSUL_KODU <> '' ORDER BY CARI_KOD"));
    // Walks the rows up to the counter's position; if the list is shorter, the loop ends without a
    // match.
    for (int i = 0; q.next(); ++i)
        if (i == m_cariSira) {
            ++m_cariSira;
            return q.value(0).toString();
        }
    // Gives an empty code once the list runs out.
    return {};
}

// Returns up to n stock codes of priced products, skipping the first bas in code order; it returns
// fewer when the table runs short, which is why callers check the size.
QStringList TestHizliSiparisSunucu::urunler(int n, int bas) {
    QStringList r;
    QSqlQuery q = StandinServer::query(
        m_db,
        QStringLiteral("SELECT STOK_KODU FROM TB_STOKSABIT WHERE LISTE_FIAT > 0 ORDER BY STOK_KODU "
                       "OFFSET ? ROWS FETCH NEXT ? ROWS ONLY"),
        {bas, n});
    while (q.next())
        r << q.value(0).toString();
    return r;
}

// Counts the given customer's rows in tb_sepet straight from the table, without going through the
// repository.
int TestHizliSiparisSunucu::satirSayisi(const QString& cari) {
    return StandinServer::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM tb_sepet WHERE cari_kodu=?"),
                                 {cari})
        .toInt();
}

// One bul() call with fourteen lines that cover exact, scattered, padded, Turkish-lettered,
// genuine-part and OEM inputs, as well as inputs that must find nothing; each line is checked
// against a result taken straight from the tables.
void TestHizliSiparisSunucu::partNumbersWrittenAnyWayFindTheirProducts() {
    // The sixth priced product in code order, a plain stock code for the exact, scattered and
    // padded cases.
    const QString p = urunler(1, 5).first();
    // A product with a genuine-part code, and an OEM number that several
    // products of one family share.
    const QString ureticiKodu =
        StandinServer::scalar(m_db,
                              u"SELECT TOP 1 URETICI_KODU FROM TB_STOKSABIT WHERE URETICI_KODU <> '' ORDER "
                              "BY STOK_KODU"_s)
            .toString();
    QVERIFY(!ureticiKodu.isEmpty());
    QStringList ureticininUrunleri;
    QSqlQuery uu = StandinServer::query(
        m_db, QStringLiteral("SELECT STOK_KODU FROM TB_STOKSABIT WHERE URETICI_KODU = ? OR STOK_KODU = ?"),
        {ureticiKodu, ureticiKodu});
    while (uu.next())
        ureticininUrunleri << uu.value(0).toString();
    // Only an OEM number shared by more than one product is chosen, so the lookup has to return
    // every product of the family for that line, not just the first one.
    const QString oem =
        StandinServer::scalar(m_db, QStringLiteral("SELECT TOP 1 OEM_NO FROM TB_STOKOEM GROUP BY "
                                                   "OEM_NO HAVING COUNT(*) > 1 ORDER BY OEM_NO"))
            .toString();
    QVERIFY(!oem.isEmpty());
    QStringList oemUrunleri;
    QSqlQuery oq = StandinServer::query(
        m_db, QStringLiteral("SELECT STOK_KODU FROM TB_STOKOEM WHERE OEM_NO = ?"), {oem});
    while (oq.next())
        oemUrunleri << oq.value(0).toString();
    std::sort(oemUrunleri.begin(), oemUrunleri.end());
    std::sort(ureticininUrunleri.begin(), ureticininUrunleri.end());

    // A code split by blanks, dots and dashes, in lower case.
    QString dagitik = p.toLower();
    // For a code such as "ABCDEFGH", lowering gives "abcdefgh", the dash gives "abc-defgh", the
    // blank "abc-de fgh" and the dot "ab.c-de fgh"; the lookup must still find the one product.
    dagitik.insert(3, u'-').insert(6, u' ').insert(2, u'.');

    struct Durum {
        QString kod;
        QStringList beklenen;
    };
    // The position in this list plus one is the line number sent to bul(), so case 10 is "çöğ7"
    // (the genuine-part code) and case 11 is "9i55ü" (the OEM number), which the source checks
    // below rely on.
    const QList<Durum> durumlar = {
        {p, {p}},
        {dagitik, {p}},
        {QStringLiteral("  ") + p + QStringLiteral(" "), {p}},
        {ureticiKodu, ureticininUrunleri},
        {oem, oemUrunleri},
        {QString(oem).remove(u' ').remove(u'-').remove(u'.'), oemUrunleri},
        {QStringLiteral("şiş 100"), {QStringLiteral("ŞİŞ-100")}},
        {QStringLiteral("SIS.100"), {QStringLiteral("ŞİŞ-100")}},
        {QStringLiteral("sıs100"), {QStringLiteral("ŞİŞ-100")}},
        {QStringLiteral("çöğ7"), {QStringLiteral("ŞİŞ-100")}},
        {QStringLiteral("9i55ü"), {QStringLiteral("ŞİŞ-100")}},
        {QStringLiteral("YOK-999999"), {}},
        {QStringLiteral(" - . -"), {}},
        {p.left(4), {}}, // a part of a code is not a match
    };
    QList<THizliSiparisDeposu::Arama> aramalar;
    for (int i = 0; i < durumlar.size(); ++i)
        aramalar << THizliSiparisDeposu::Arama{i + 1, durumlar[i].kod};

    const TProgramUser user = bayi(QStringLiteral("BAYI01"));
    // The repository gets a function that returns the connection rather than the connection
    // itself, together with the user it acts for.
    THizliSiparisDeposu depo([this] { return m_db; }, user);
    const auto bulunan = depo.bul(aramalar);
    QVERIFY2(bulunan, qPrintable(bulunan.error().text));
    const QMap<int, QStringList> m = satirlara(*bulunan);
    for (int i = 0; i < durumlar.size(); ++i) {
        QStringList beklenen = durumlar[i].beklenen;
        std::sort(beklenen.begin(), beklenen.end());
        // On a mismatch the message shows the input and the products found for it, so a failing
        // case can be told apart from the others.
        QVERIFY2(m.value(i + 1) == beklenen,
                 qPrintable(durumlar[i].kod + QStringLiteral(": ") + m.value(i + 1).join(u',')));
    }
    // Rows come in line order.
    QVERIFY(std::is_sorted(bulunan->begin(), bulunan->end(),
                           [](const auto& a, const auto& b) { return a.satir < b.satir; }));
    // Where it was found: the stock code, the genuine-part code, an OEM number.
    for (const auto& u : *bulunan) {
        if (u.satir == 1)
            QCOMPARE(u.kaynak, 1);
        if (u.satir == 10)
            QCOMPARE(u.kaynak, 2);
        if (u.satir == 11)
            QCOMPARE(u.kaynak, 3);
    }

    // A second lookup on the same connection starts from an empty table.
    const auto ikinci = depo.bul({{1, QStringLiteral("YOK-1")}});
    QVERIFY(ikinci);
    QVERIFY(ikinci->isEmpty());
}

// 2500 input lines built from 250 codes, each code used ten times, in one bul() call; the
// round-trip count checks that the lines are sent in batches and not one by one.
void TestHizliSiparisSunucu::manyLinesTakeAHandfulOfRoundTrips() {
    const QStringList kodlar = urunler(250);
    QCOMPARE(kodlar.size(), 250);
    QList<THizliSiparisDeposu::Arama> aramalar;
    for (int i = 0; i < 2500; ++i)
        aramalar << THizliSiparisDeposu::Arama{i + 1, kodlar[i % kodlar.size()]};
    const TProgramUser user = bayi(QStringLiteral("BAYI01"));
    THizliSiparisDeposu depo([this] { return m_db; }, user);
    const auto bulunan = depo.bul(aramalar);
    QVERIFY2(bulunan, qPrintable(bulunan.error().text));
    // Each repeated code still matches exactly one product, so there is one row for each of the
    // 2500 lines.
    QCOMPARE(bulunan->size(), 2500);
    // The table, three inserts of at most 1000 rows, the procedure.
    QCOMPARE(depo.gidisDonus(), 5);
    QCOMPARE(bulunan->at(1234).satir, 1235);
    QCOMPARE(bulunan->at(1234).stokKodu, kodlar[1234 % 250]);
}

// Gives the customer one existing basket line with quantity 7, then checks that the batch lookup
// reports the same prices, stock state, units and warning as the single-product procedure, as well
// as the basket line's key and quantity.
void TestHizliSiparisSunucu::linesArePricedForTheCustomerWithTheirBasketLine() {
    const QString cari = bosCari();
    const QString p = urunler(1, 20).first();
    QVERIFY(StandinServer::query(
                m_db, QStringLiteral("INSERT INTO tb_sepet (cari_kodu, stok_kodu, miktar) VALUES (?, ?, 7)"),
                {cari, p})
                .isActive());
    const TProgramUser user = bayi(cari);
    THizliSiparisDeposu depo([this] { return m_db; }, user);
    const auto bulunan = depo.bul({{1, p}});
    QVERIFY(bulunan);
    QCOMPARE(bulunan->size(), 1);
    const THizliSiparisDeposu::Urun& u = bulunan->first();

    // The same values as the single-product lookup of the add-to-basket flow.
    QSqlQuery tek = StandinServer::query(m_db, QStringLiteral("EXEC ap_StokBilgiGetir ?, ?"), {p, cari});
    QVERIFY(tek.next());
    QCOMPARE(u.stokAdi, tek.value(QStringLiteral("STOK_ADI")).toString());
    QCOMPARE(u.listeFiat, tek.value(QStringLiteral("LISTE_FIAT")).toDouble());
    QCOMPARE(u.netFiat, tek.value(QStringLiteral("NETMALIYET")).toDouble());
    QCOMPARE(u.kdvliNetFiyat, tek.value(QStringLiteral("KDVNETMALIYET")).toDouble());
    QCOMPARE(u.stokDurum, tek.value(QStringLiteral("STOK_DURUM")).toString());
    // The procedure returns the unit denominators as numbers that may carry a fraction; the
    // repository's whole-number fields must equal them rounded.
    QCOMPARE(u.minSiparis, qRound(tek.value(QStringLiteral("BR1_PAYDA")).toDouble()));
    QCOMPARE(u.koliAdedi, qRound(tek.value(QStringLiteral("BR2_PAYDA")).toDouble()));
    QCOMPARE(u.birim, tek.value(QStringLiteral("OLCU_BR1")).toString());
    QCOMPARE(u.uyari, tek.value(QStringLiteral("UYARI")).toString());
    QVERIFY(u.sepetInckeyno > 0);
    QCOMPARE(u.sepetMiktar, 7.0);
}

// Writes three lines for a customer who has one line already, recorded by a representative; the
// existing line is updated in place, the other two are inserted, and every stored column is then
// read back.
void TestHizliSiparisSunucu::writeInsertsNewAndUpdatesExistingLines() {
    const QString cari = bosCari();
    const QStringList p = urunler(3, 30);
    // An existing line with a pocket discount, a special price and a note,
    // recorded by a representative.
    QVERIFY(
        StandinServer::query(m_db,
                             QStringLiteral("INSERT INTO tb_sepet (cari_kodu, stok_kodu, miktar, plasiyermi, "
                                            "plasiyer_kodu, terminal_no, cep_isk, kayit_id, sp_not, "
                                            "OZELFIYAT) VALUES (?, ?, 4, 'E', 'P01', 3, 5, 'P01', "
                                            "N'eski not', 12.5)"),
                             {cari, p[0]})
            .isActive());
    // Terminal 2 differs from the existing line's terminal 3, so the stored terminal shows that
    // the writer's terminal replaced the old one.
    const TProgramUser user = bayi(cari, 2);
    THizliSiparisDeposu depo([this] { return m_db; }, user);
    // Each write gives a stock code, a quantity, a note and a flag; in these cases the stored note
    // changes only where the flag is true.
    const auto yazilan =
        depo.yaz({{p[0], 9, {}, false}, {p[1], 2, QStringLiteral("yeni not"), true}, {p[2], 1, {}, false}});
    QVERIFY2(yazilan, qPrintable(yazilan.error().text));
    QCOMPARE(yazilan->size(), 3);
    for (const auto& y : *yazilan) {
        QVERIFY(y.inckeyno > 0);
        // Only the product that already had a line is reported as not new; every entry must carry
        // a key.
        QCOMPARE(y.yeni, y.stokKodu != p[0]);
    }
    QCOMPARE(satirSayisi(cari), 3);

    QSqlQuery q = StandinServer::query(
        m_db,
        QStringLiteral("SELECT stok_kodu, miktar, plasiyermi, plasiyer_kodu, terminal_no, cep_isk, kayit_id, "
                       "sp_not, OZELFIYAT FROM tb_sepet WHERE cari_kodu = ? ORDER BY stok_kodu"),
        {cari});
    QStringList satirlar;
    while (q.next()) {
        QStringList s;
        // Joins the nine selected columns with '|' so that a whole row can be compared as one
        // string.
        for (int i = 0; i < 9; ++i)
            s << q.value(i).toString();
        satirlar << s.join(u'|');
    }
    // The existing line: new quantity, the writer as recorder, discount,
    // special price and note kept; the new lines: no discount, no special
    // price, the note when one was given.
    QCOMPARE(satirlar, (QStringList{p[0] + u"|9|H||2|5|"_s + cari + u"|eski not|12.5"_s,
                                    p[1] + u"|2|H||2|0|"_s + cari + u"|yeni not|0"_s,
                                    p[2] + u"|1|H||2|0|"_s + cari + u"||0"_s}));

    // A representative's write records the representative.
    const TProgramUser pls = plasiyer(cari);
    // A second repository for the representative, on the same connection, overwrites the
    // customer's line for p[2] with the representative's flag, code, recorder and note.
    THizliSiparisDeposu depo2([this] { return m_db; }, pls);
    QVERIFY(depo2.yaz({{p[2], 6, QStringLiteral("pls"), true}}));
    QCOMPARE(
        StandinServer::scalar(m_db,
                              QStringLiteral("SELECT plasiyermi + '|' + plasiyer_kodu + '|' + kayit_id + '|' "
                                             "+ sp_not FROM tb_sepet WHERE cari_kodu = ? AND stok_kodu = ?"),
                              {cari, p[2]})
            .toString(),
        QStringLiteral("E|P01|P01|pls"));
}

// Writes 1200 distinct products in one call, then writes the same batch again; the second call
// must update every line instead of adding any.
void TestHizliSiparisSunucu::writingTwiceAddsNothingTwice() {
    const QString cari = bosCari();
    const QStringList p = urunler(1200, 0);
    QCOMPARE(p.size(), 1200);
    QList<THizliSiparisDeposu::Yazim> y;
    for (int i = 0; i < p.size(); ++i)
        y << THizliSiparisDeposu::Yazim{p[i], double(1 + i % 5), {}, false};
    const TProgramUser user = bayi(cari);
    THizliSiparisDeposu depo([this] { return m_db; }, user);
    const auto ilk = depo.yaz(y);
    QVERIFY2(ilk, qPrintable(ilk.error().text));
    // The table, three inserts of at most 500 rows, the procedure.
    QCOMPARE(depo.gidisDonus(), 5);
    QCOMPARE(ilk->size(), 1200);
    QVERIFY(std::all_of(ilk->begin(), ilk->end(), [](const auto& s) { return s.yeni; }));
    const auto ikinci = depo.yaz(y);
    QVERIFY(ikinci);
    QVERIFY(std::none_of(ikinci->begin(), ikinci->end(), [](const auto& s) { return s.yeni; }));
    QCOMPARE(satirSayisi(cari), 1200);
    // The total is still 3600 after the second write, so writing a line again sets its quantity
    // rather than adding to it.
    QCOMPARE(StandinServer::scalar(
                 m_db, QStringLiteral("SELECT SUM(miktar) FROM tb_sepet WHERE cari_kodu = ?"), {cari})
                 .toDouble(),
             3600.0);
}

// A batch that repeats a product fails as a whole, and the connection must stay usable for the
// next batch.
void TestHizliSiparisSunucu::aFailedBatchWritesNothing() {
    const QString cari = bosCari();
    const QStringList p = urunler(2, 40);
    const TProgramUser user = bayi(cari);
    THizliSiparisDeposu depo([this] { return m_db; }, user);
    // The same product twice in one batch breaks the staging table's key:
    // nothing of the batch reaches the basket.
    const auto r = depo.yaz({{p[0], 1, {}, false}, {p[1], 1, {}, false}, {p[0], 2, {}, false}});
    // The repeated product makes the call return an error instead of a partial list.
    QVERIFY(!r);
    QCOMPARE(satirSayisi(cari), 0);
    // The next batch on the same connection goes through.
    QVERIFY(depo.yaz({{p[0], 1, {}, false}, {p[1], 1, {}, false}}));
    QCOMPARE(satirSayisi(cari), 2);
}

QTEST_GUILESS_MAIN(TestHizliSiparisSunucu)
#include "tst_hizli_siparis_sunucu.moc"
