// The server side of the product search through the client's path (the
// query helper, QODBC, FreeTDS, TCP, the stand-in server): what the quick
// text finds, the filter lists, the search log table and the single-product
// lookups.
#include "SqlHelper.h"
#include "StandinServer.h"

#include <QLocale>
#include <QTest>

namespace {

// The call text with fourteen named placeholders; the query helper binds by name, so every caller
// gives each name a value. rowsCarryCustomerTerms also reuses it with the procedure name swapped.
const QString kListe =
    QStringLiteral("EXEC ap_Liste :METIN,:MARKA,:CARIKOD,:ANAGRUP,:ALTGRUP1,:ALTGRUP2,:ARACMARKA,"
                   ":ARACMODEL,:MUADIL,:TAMAMLAYICI,:STOKDURUM,:KMP,:YENI,:ISPLASIYER");

// The search inputs a test can vary. Strings left empty go to the procedure as empty strings.
// filtersNarrow sets one field at a time and relies on the empty ones not narrowing the rows.
struct Filtre {
    QString metin, marka, anagrup, altgrup1, altgrup2, aracMarka, aracModel, muadil, stokDurum;
    bool kmp = false, yeni = false;
};

// Runs ap_Liste for BAYI01 and returns the product codes in order; fails the
// test on a database error.
QStringList liste(const QSqlDatabase& db, const Filtre& f, QString* hata = nullptr) {
    // Fixes the customer to BAYI01, the complementary filter to empty and ISPLASIYER to false, so
    // a Filtre only varies the dealer-visible inputs. When hata is null, errors are not reported
    // at all, and an empty list cannot be told apart from a failed call.
    sql::Query q(db);
    q.prepare(kListe);
    q.bind(QStringLiteral("METIN"), f.metin);
    q.bind(QStringLiteral("MARKA"), f.marka);
    q.bind(QStringLiteral("CARIKOD"), QStringLiteral("BAYI01"));
    q.bind(QStringLiteral("ANAGRUP"), f.anagrup);
    q.bind(QStringLiteral("ALTGRUP1"), f.altgrup1);
    q.bind(QStringLiteral("ALTGRUP2"), f.altgrup2);
    q.bind(QStringLiteral("ARACMARKA"), f.aracMarka);
    q.bind(QStringLiteral("ARACMODEL"), f.aracModel);
    q.bind(QStringLiteral("MUADIL"), f.muadil);
    q.bind(QStringLiteral("TAMAMLAYICI"), QString());
    q.bind(QStringLiteral("STOKDURUM"), f.stokDurum);
    q.bind(QStringLiteral("KMP"), f.kmp);
    q.bind(QStringLiteral("YENI"), f.yeni);
    q.bind(QStringLiteral("ISPLASIYER"), false);
    QStringList kodlar;
    // A failed call returns an empty list with the error text in hata, so callers check hata
    // before they read the list.
    if (!q.exec()) {
        if (hata)
            *hata = q.error().text;
        return kodlar;
    }
    while (q.next())
        kodlar << q.value(QStringLiteral("STOK_KODU")).toString();
    // The error is read again after the loop, so a failure while fetching rows is reported too.
    // Callers treat empty text as success.
    if (hata)
        *hata = q.error().text;
    return kodlar;
}

// Sets only the quick text; every other filter stays empty and both flags stay false.
Filtre metinFiltresi(const QString& metin) {
    Filtre f;
    f.metin = metin;
    return f;
}

// Binds the values to the placeholders in the order they appear in the text, so {code, customer}
// fits ":STOKKODU,:CARIKODU". A missing value binds as an invalid QVariant through QList::value.
// It returns an invalid QVariant when the call fails or gives no row, which the tests check with
// isValid().
QVariant tekDeger(const QSqlDatabase& db, const QString& metin, const QVariantList& degerler) {
    sql::Query q(db);
    q.prepare(metin);
    const QStringList adlar = sql::placeholderNames(metin);
    for (int i = 0; i < adlar.size(); ++i)
        q.bind(adlar.at(i), degerler.value(i));
    if (!q.exec() || !q.next())
        return {};
    return q.value(0);
}

} // namespace

// All slots share one server and one connection, opened in initTestCase, so the slots read the
// same demo data and the same picked product.
class TestKatalogSunucu : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void quickTextFinds_data();
    void quickTextFinds();
    void quickTextIsPlainText_data();
    void quickTextIsPlainText();
    void filtersNarrow_data();
    void filtersNarrow();
    void rowsCarryCustomerTerms();
    void filterLists();
    void singleValueLookups();
    void searchLogTable();

private:
    // A unique_ptr lets cleanupTestCase destroy the server explicitly, after the connection is
    // gone.
    std::unique_ptr<StandinServer> m_server;
    QSqlDatabase m_db;
    // A product with an OEM number and a maker's part number with separators.
    QString m_kod, m_ad, m_uretici, m_oem;
};

// Picks the lowest-coded product whose maker code contains a dash and whose OEM number differs
// from that code. The stripped and spaced rows therefore test real separators, and the oem rows
// test a value other than the maker code.
void TestKatalogSunucu::initTestCase() {
    m_server = std::make_unique<StandinServer>();
    QVERIFY2(m_server->isValid(), qPrintable(m_server->errorString()));
    m_db = m_server->openDatabase(QStringLiteral("katalog"));
    QVERIFY(m_db.isOpen());
    QSqlQuery q = StandinServer::query(
        m_db,
        QStringLiteral("SELECT TOP 1 S.STOK_KODU, S.STOK_ADI, S.URETICI_KODU, O.OEM_NO FROM TB_STOKSABIT S "
                       "JOIN TB_STOKOEM O ON O.STOK_KODU = S.STOK_KODU WHERE S.URETICI_KODU LIKE '%-%' "
                       "AND O.OEM_NO <> S.URETICI_KODU ORDER BY S.STOK_KODU"));
    // If the demo data holds no such product, the whole run stops here, before any data row uses
    // empty members.
    QVERIFY2(q.next(), qPrintable(q.lastError().text()));
    m_kod = q.value(0).toString();
    m_ad = q.value(1).toString();
    m_uretici = q.value(2).toString();
    m_oem = q.value(3).toString();
}

// The handle is dropped before removeDatabase, because Qt warns about a connection still in use.
// The server goes last.
void TestKatalogSunucu::cleanupTestCase() {
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("katalog"));
    m_server.reset();
}

// What a dealer types, and whether the product is among the rows.
void TestKatalogSunucu::quickTextFinds_data() {
    QTest::addColumn<QString>("alan");
    // bicim picks the transformation that quickTextFinds applies to the chosen field.
    QTest::addColumn<int>("bicim");
    // bicim: 0 as stored, 1 lower case, 2 separators removed, 3 blanks
    // between characters groups, 4 Turkish letters replaced by plain ones.
    QTest::newRow("code") << "kod" << 0;
    QTest::newRow("code lower case") << "kod" << 1;
    // Takes six characters from the third on: a code "AB123456XY" gives "123456".
    QTest::newRow("code fragment") << "kodParca" << 0;
    QTest::newRow("maker part number as stored") << "uretici" << 0;
    QTest::newRow("maker part number without dashes") << "uretici" << 2;
    QTest::newRow("maker part number with blanks") << "uretici" << 3;
    QTest::newRow("oem number") << "oem" << 0;
    QTest::newRow("oem number without separators") << "oem" << 2;
    QTest::newRow("name") << "ad" << 0;
    QTest::newRow("name lower case Turkish") << "ad" << 1;
    // The last word followed by the first word; middle words are dropped.
    QTest::newRow("name words reversed") << "adTers" << 0;
}

// Builds the typed text from the picked product according to alan, reshapes it according to bicim,
// and requires the product among the rows, not necessarily first.
void TestKatalogSunucu::quickTextFinds() {
    QFETCH(QString, alan);
    QFETCH(int, bicim);
    QString metin;
    if (alan == QLatin1String("kod") || alan == QLatin1String("kodParca"))
        metin = alan == QLatin1String("kod") ? m_kod : m_kod.mid(2, 6);
    else if (alan == QLatin1String("uretici"))
        metin = m_uretici;
    else if (alan == QLatin1String("oem"))
        metin = m_oem;
    else if (alan == QLatin1String("ad"))
        metin = m_ad;
    else {
        // A one-word name gives the word twice, for example "DISK DISK".
        const QStringList sozcukler = m_ad.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        metin = sozcukler.last() + QLatin1Char(' ') + sozcukler.first();
    }
    if (bicim == 1)
        metin = QLocale(QLocale::Turkish).toLower(metin);
    else if (bicim == 2)
        metin.remove(QLatin1Char('-')).remove(QLatin1Char('.')).remove(QLatin1Char(' '));
    else if (bicim == 3) {
        // A blank goes before every third character: "AB-CDE" traces i=3 to " C" and gives "AB-
        // CDE".
        QString aralikli;
        for (int i = 0; i < metin.size(); ++i)
            aralikli += (i > 0 && i % 3 == 0 ? QStringLiteral(" ") : QString()) + metin.at(i);
        metin = aralikli;
    }
    QString hata;
    const QStringList kodlar = liste(m_db, metinFiltresi(metin), &hata);
    QVERIFY2(hata.isEmpty(), qPrintable(hata));
    QVERIFY2(kodlar.contains(m_kod), qPrintable(metin + QStringLiteral(" -> ") + kodlar.join(u',')));
    // Only an exact whole code must rank first; fragments and other forms may also match other
    // products listed before it.
    if (alan == QLatin1String("kod") && bicim == 0)
        QCOMPARE(kodlar.first(), m_kod); // a whole code comes first
}

// Characters with a meaning in SQL or LIKE are plain text.
void TestKatalogSunucu::quickTextIsPlainText_data() {
    // Each row gives bounds on the row count; here only the last row expects any rows at all.
    QTest::addColumn<QString>("metin");
    QTest::addColumn<int>("enAz");  // rows at least
    QTest::addColumn<int>("enCok"); // rows at most (-1: any)
    // Zero rows means the wildcard is taken literally rather than matching every product.
    QTest::newRow("percent") << "%" << 0 << 0;
    QTest::newRow("underscore") << "_" << 0 << 0;
    QTest::newRow("brackets") << "[A-Z]" << 0 << 0;
    QTest::newRow("quote") << "O'REILLY" << 0 << 0;
    // The statement must run as search text with no error and no rows, so TB_ARAMA stays intact
    // for searchLogTable.
    QTest::newRow("quote and comment") << "'; DROP TABLE TB_ARAMA; --" << 0 << 0;
    // Text that strips down to nothing finds nothing, rather than the whole catalogue.
    QTest::newRow("only blanks") << "     " << 0 << 0;
    QTest::newRow("only separators") << " .-. " << 0 << 0;
    // Ten thousand characters, plain or Turkish, must neither raise an error nor match.
    QTest::newRow("very long") << QString(10000, QLatin1Char('X')) << 0 << 0;
    QTest::newRow("long Turkish") << QString(10000, QChar(u'Ş')) << 0 << 0;
    QTest::newRow("percent inside name") << "FREN%BALATA" << 0 << 0;
    // The control row: a real word still finds rows, so the zeros above do not come from a broken
    // search.
    QTest::newRow("plain word still works") << "FREN" << 1 << -1;
}

// The error text must stay empty for every input. The upper bound is checked only when enCok is
// not negative, and a failure prints the first five codes.
void TestKatalogSunucu::quickTextIsPlainText() {
    QFETCH(QString, metin);
    QFETCH(int, enAz);
    QFETCH(int, enCok);
    QString hata;
    const QStringList kodlar = liste(m_db, metinFiltresi(metin), &hata);
    QVERIFY2(hata.isEmpty(), qPrintable(hata));
    QVERIFY(kodlar.size() >= enAz);
    if (enCok >= 0)
        QVERIFY2(kodlar.size() <= enCok, qPrintable(kodlar.mid(0, 5).join(u',')));
}

// kosul selects the expected products straight from VW_LISTE. The filter values differ from the
// stored ones: the main category is passed as the pattern "01%", and the stock statuses S1 and S8
// must give rows stored as '1VAR' and '3TOP'.
void TestKatalogSunucu::filtersNarrow_data() {
    QTest::addColumn<QString>("kosul"); // the check of every row, a WHERE clause on VW_LISTE
    QTest::addColumn<QString>("alan");  // the filter set
    QTest::addColumn<QString>("deger");
    QTest::newRow("supplier") << "MARKA = 'BOSCH'"
                              << "marka"
                              << "BOSCH";
    QTest::newRow("main category") << "GRUP_KODU = '01'"
                                   << "anagrup"
                                   << "01%";
    QTest::newRow("sub category") << "KOD_1 = '0101'"
                                  << "altgrup1"
                                  << "0101";
    QTest::newRow("sub category 2") << "KOD_2 = 'OES'"
                                    << "altgrup2"
                                    << "OES";
    QTest::newRow("vehicle make") << "ARAC_MARKA = 'FORD'"
                                  << "aracMarka"
                                  << "FORD";
    QTest::newRow("stock status available") << "STOK_DURUM = '1VAR'"
                                            << "stokDurum"
                                            << "S1";
    QTest::newRow("stock status at factory") << "STOK_DURUM = '3TOP'"
                                             << "stokDurum"
                                             << "S8";
    // For kmp and yeni the deger column is not read; filtersNarrow only sets the flag.
    QTest::newRow("campaign") << "KAMPANYA > 0"
                              << "kmp"
                              << "1";
    QTest::newRow("new") << "YENI = 1"
                         << "yeni"
                         << "1";
}

// Sets exactly one filter; any alan not listed falls through to the yeni flag.
void TestKatalogSunucu::filtersNarrow() {
    QFETCH(QString, kosul);
    QFETCH(QString, alan);
    QFETCH(QString, deger);
    Filtre f;
    if (alan == QLatin1String("marka"))
        f.marka = deger;
    else if (alan == QLatin1String("anagrup"))
        f.anagrup = deger;
    else if (alan == QLatin1String("altgrup1"))
        f.altgrup1 = deger;
    else if (alan == QLatin1String("altgrup2"))
        f.altgrup2 = deger;
    else if (alan == QLatin1String("aracMarka"))
        f.aracMarka = deger;
    else if (alan == QLatin1String("stokDurum"))
        f.stokDurum = deger;
    else if (alan == QLatin1String("kmp"))
        f.kmp = true;
    else
        f.yeni = true;
    QString hata;
    QStringList kodlar = liste(m_db, f, &hata);
    QVERIFY2(hata.isEmpty(), qPrintable(hata));
    QStringList beklenen;
    QSqlQuery q = StandinServer::query(m_db, QStringLiteral("SELECT STOK_KODU FROM VW_LISTE WHERE ") + kosul);
    while (q.next())
        beklenen << q.value(0).toString();
    // A non-empty expectation keeps the comparison from passing between two empty lists.
    QVERIFY(!beklenen.isEmpty());
    // Both lists are sorted because the procedure's order is not under test, but a duplicated code
    // would still make them differ.
    kodlar.sort();
    beklenen.sort();
    QCOMPARE(kodlar, beklenen);
}

// Prices under BAYI01's condition code (A2: 25+10 general discount), the
// purchase and basket indicator of its basket lines.
void TestKatalogSunucu::rowsCarryCustomerTerms() {
    // Every placeholder is first bound to an empty string, then the customer, the booleans and the
    // text overwrite their names, so no name is left without a value.
    sql::Query q(m_db);
    q.prepare(kListe);
    for (const QString& ad : sql::placeholderNames(kListe))
        q.bind(ad, QString());
    q.bind(QStringLiteral("CARIKOD"), QStringLiteral("BAYI01"));
    q.bind(QStringLiteral("KMP"), false);
    q.bind(QStringLiteral("YENI"), false);
    q.bind(QStringLiteral("ISPLASIYER"), false);
    q.bind(QStringLiteral("METIN"), m_kod);
    QVERIFY2(q.exec() && q.next(), qPrintable(q.error().text));
    const QVariant kampanya = q.value(QStringLiteral("KAMPANYA"));
    // A row whose KAMPANYA is 1 is exempt from the 25 and 10 discount check.
    if (kampanya.toInt() != 1) {
        QCOMPARE(q.value(QStringLiteral("ORAN1")).toDouble(), 25.0);
        QCOMPARE(q.value(QStringLiteral("ORAN2")).toDouble(), 10.0);
    }
    // Each column must be present in the result; a missing one fails with its own name as the
    // message.
    for (const char* kolon : {"STOK_KODU",   "STOK_ADI",    "URETICI_KODU", "MARKA",         "STOK_DURUM",
                              "STOK_DURUM1", "STOK_DURUM2", "TSTOKDURUM",   "STOK_BAKIYE",   "STOKICON",
                              "MUADIL",      "MUADIL_KOD",  "TAMAMLAYICI",  "KAMPANYA",      "KMP_ACIKLAMA",
                              "LISTE_FIAT",  "ORAN7",       "NETMALIYET",   "KDVNETMALIYET", "sizin_fiat",
                              "ISKFIAT",     "STOKPUAN",    "RENK1",        "STOKNOT",       "IMG"})
        QVERIFY2(q.hasColumn(QString::fromLatin1(kolon)), kolon);
    // The plain list must not carry the picture column; only ap_ListeNew adds it.
    QVERIFY(!q.hasColumn(QStringLiteral("STOK_IMG")));
    // finish releases this result before the next statement, since the connection serves one
    // result at a time.
    q.finish();

    // A product in BAYI01's basket shows 3 in its indicator.
    const QString sepetteki =
        StandinServer::scalar(
            m_db, QStringLiteral("SELECT TOP 1 stok_kodu FROM tb_sepet WHERE cari_kodu = 'BAYI01'"))
            .toString();
    // The demo data must hold a basket line for BAYI01, or the indicator check has nothing to look
    // at.
    QVERIFY(!sepetteki.isEmpty());
    sql::Query s(m_db);
    s.prepare(kListe);
    for (const QString& ad : sql::placeholderNames(kListe))
        s.bind(ad, QString());
    s.bind(QStringLiteral("CARIKOD"), QStringLiteral("BAYI01"));
    s.bind(QStringLiteral("KMP"), false);
    s.bind(QStringLiteral("YENI"), false);
    s.bind(QStringLiteral("ISPLASIYER"), false);
    s.bind(QStringLiteral("METIN"), sepetteki);
    QVERIFY2(s.exec() && s.next(), qPrintable(s.error().text));
    QVERIFY2(s.value(QStringLiteral("STOKICON")).toString().contains(QLatin1Char('3')),
             qPrintable(s.value(QStringLiteral("STOKICON")).toString()));
    s.finish();

    // The catalogue view's procedure adds the picture column.
    sql::Query y(m_db);
    // The trailing blank in "ap_Liste " means only the procedure name changes; the placeholders
    // stay the same. CARIKOD stays empty on this call.
    const QString yeni = QString(kListe).replace(QStringLiteral("ap_Liste "), QStringLiteral("ap_ListeNew "));
    y.prepare(yeni);
    for (const QString& ad : sql::placeholderNames(yeni))
        y.bind(ad, QString());
    y.bind(QStringLiteral("KMP"), false);
    y.bind(QStringLiteral("YENI"), false);
    y.bind(QStringLiteral("ISPLASIYER"), false);
    y.bind(QStringLiteral("METIN"), m_kod);
    QVERIFY2(y.exec() && y.next(), qPrintable(y.error().text));
    QVERIFY(y.hasColumn(QStringLiteral("STOK_IMG")));
}

// One query object runs each statement in turn; every exec replaces the previous result.
void TestKatalogSunucu::filterLists() {
    sql::Query q(m_db);
    QVERIFY(q.exec(QStringLiteral("EXEC ap_Marka")));
    QStringList markalar;
    while (q.next())
        markalar << q.value(QStringLiteral("MARKA")).toString();
    QVERIFY(markalar.contains(QStringLiteral("BOSCH")));

    QVERIFY(q.exec(QStringLiteral("EXEC ap_AnaKategori")));
    QVERIFY(q.next());
    // The main category list starts with a blank row, then "01".
    QCOMPARE(q.value(0).toString(), QString()); // the blank first entry
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("01"));

    q.prepare(QStringLiteral("EXEC ap_AltKategori :KOD"));
    // The sub-category lookup takes a prefix pattern; every row must start with "01", and there
    // must be at least one.
    q.bind(QStringLiteral("KOD"), QStringLiteral("01%"));
    QVERIFY(q.exec());
    int alt = 0;
    while (q.next()) {
        QVERIFY(q.value(0).toString().startsWith(QStringLiteral("01")));
        ++alt;
    }
    QVERIFY(alt > 0);

    QVERIFY(q.exec(QStringLiteral("EXEC ap_AltKategori2")));
    QVERIFY(q.next());
    QVERIFY(q.exec(QStringLiteral("EXEC ap_AracMarka")));
    QVERIFY(q.next());
    // The first vehicle make feeds the model lookup, which must return at least one row.
    const QString marka = q.value(0).toString();
    q.prepare(QStringLiteral("EXEC ap_AracModel :MARKA"));
    q.bind(QStringLiteral("MARKA"), marka);
    QVERIFY(q.exec());
    QVERIFY(q.next());
}

// tekDeger's invalid QVariant stands for "no row" throughout this slot.
void TestKatalogSunucu::singleValueLookups() {
    // Note of a product with a note; no row for one without.
    const QString notlu =
        StandinServer::scalar(m_db,
                              QStringLiteral("SELECT TOP 1 STOK_KODU FROM TB_STOKSABIT WHERE STOKNOT = 1"))
            .toString();
    QVERIFY(!notlu.isEmpty());
    QVERIFY(!tekDeger(m_db, QStringLiteral("EXEC ap_GetStokBilgi :STOKKODU"), {notlu}).toString().isEmpty());
    QVERIFY(!tekDeger(m_db, QStringLiteral("EXEC ap_GetStokBilgi :STOKKODU"), {QStringLiteral("YOK-KOD")})
                 .isValid());

    // Quantity in other baskets: BAYI01's own lines do not count.
    const QString sepetteki =
        StandinServer::scalar(
            m_db, QStringLiteral("SELECT TOP 1 stok_kodu FROM tb_sepet WHERE cari_kodu = 'BAYI01'"))
            .toString();
    // ISNULL makes the expected sum 0 when no other customer holds the product; BAYI01's own lines
    // are excluded, as the procedure must do.
    const double diger =
        StandinServer::scalar(m_db,
                              QStringLiteral("SELECT ISNULL(SUM(miktar), 0) FROM tb_sepet "
                                             "WHERE stok_kodu = ? AND cari_kodu <> 'BAYI01'"),
                              {sepetteki})
            .toDouble();
    QCOMPARE(tekDeger(m_db, QStringLiteral("EXEC ap_StokDigerSepetMiktar :STOKKODU,:CARIKODU"),
                      {sepetteki, QStringLiteral("BAYI01")})
                 .toDouble(),
             diger);

    // Factory stock text: only for a product at the factory.
    const QString fabrikada =
        StandinServer::scalar(m_db,
                              QStringLiteral("SELECT TOP 1 STOK_KODU FROM TB_STOKDEPO WHERE DEPO_KODU = 1 "
                                             "AND FABRIKA_MIKTAR > 0"))
            .toString();
    QVERIFY(!fabrikada.isEmpty());
    const QString t = QStringLiteral("EXEC ap_TedarikciStokAciklama :STOKKODU,:PLASIYERMI");
    // With PLASIYERMI true the text ends in " Adet"; with false it is some other non-empty text.
    QVERIFY(tekDeger(m_db, t, {fabrikada, true}).toString().endsWith(QStringLiteral(" Adet")));
    QVERIFY(!tekDeger(m_db, t, {fabrikada, false}).toString().isEmpty());
    // An unknown code must give no row.
    QVERIFY(!tekDeger(m_db, t, {m_kod.isEmpty() ? QStringLiteral("YOK") : QStringLiteral("YOK-KOD"), false})
                 .isValid());

    // Open customer orders of a product: the ERP lines still open.
    QSqlQuery acik = StandinServer::query(
        m_db, QStringLiteral(
                  "SELECT TOP 1 STOK_KODU, STHAR_CARIKOD, SUM(STHAR_GCMIK - FIRMA_DOVTUT) FROM TBLSIPATRA "
                  "WHERE STHAR_GCKOD = 'C' AND STHAR_HTUR = 'H' AND STHAR_GCMIK > FIRMA_DOVTUT "
                  "GROUP BY STOK_KODU, STHAR_CARIKOD"));
    // The open quantity is the sum of STHAR_GCMIK minus FIRMA_DOVTUT over lines where the first
    // exceeds the second, per product and customer.
    QVERIFY2(acik.next(), qPrintable(acik.lastError().text()));
    // The order matches the placeholders: product code, then customer code.
    const QVariantList stokCari{acik.value(0), acik.value(1)};
    const double bekleyen = acik.value(2).toDouble();
    acik.finish(); // the connection serves one result at a time
    const QString b = QStringLiteral("EXEC ap_BekleyenSiparisMiktar :STOKKODU,:CARIKODU");
    QCOMPARE(tekDeger(m_db, b, stokCari).toDouble(), bekleyen);
    QCOMPARE(tekDeger(m_db, b, {QStringLiteral("YOK-KOD"), stokCari.at(1)}).toDouble(), 0.0);

    // One product at a customer's terms; no row for an unknown one.
    sql::Query s(m_db);
    // The same prepared statement runs twice: once for the picked product, checking its columns
    // and name, then rebound to an unknown code.
    s.prepare(QStringLiteral("EXEC ap_StokBilgiGetir :STOK_KODU,:CARIKOD"));
    s.bind(QStringLiteral("STOK_KODU"), m_kod);
    s.bind(QStringLiteral("CARIKOD"), QStringLiteral("BAYI01"));
    QVERIFY2(s.exec() && s.next(), qPrintable(s.error().text));
    for (const char* kolon :
         {"LISTE_FIAT", "NETMALIYET", "KDVNETMALIYET", "STOK_DURUM", "STOK_DURUM1", "STOK_DURUM2",
          "TSTOKDURUM", "STOK_ADI", "BR1_PAYDA", "KISIT", "OLCU_BR1", "BR2_PAYDA", "IMG", "UYARI"})
        QVERIFY2(s.hasColumn(QString::fromLatin1(kolon)), kolon);
    QCOMPARE(s.value(QStringLiteral("STOK_ADI")).toString(), m_ad);
    s.bind(QStringLiteral("STOK_KODU"), QStringLiteral("YOK-KOD"));
    QVERIFY(s.exec());
    // An unknown product still executes but yields no row.
    QVERIFY(!s.next());
}

// Writes one search log row and reads back the newest ID. The ten-thousand-character Turkish text
// must come back unchanged, and TARIH, which is not bound, must be filled as a valid date.
void TestKatalogSunucu::searchLogTable() {
    sql::Query q(m_db);
    q.prepare(QStringLiteral("INSERT INTO TB_ARAMA(KULLID,TERMINALNO,KISIT1,SONUC,AKTIFSURE,LOGINID) "
                             "VALUES(:KULLID,:TERMINALNO,:KISIT1,:SONUC,:AKTIFSURE,:LOGINID)"));
    const QString uzun =
        QStringLiteral("[Hızlı Arama]->{") + QString(10000, QChar(u'Ş')) + QStringLiteral("} ");
    q.bind(QStringLiteral("KULLID"), QStringLiteral("BAYI01"));
    q.bind(QStringLiteral("TERMINALNO"), 2);
    q.bind(QStringLiteral("KISIT1"), uzun);
    q.bind(QStringLiteral("SONUC"), 0);
    q.bind(QStringLiteral("AKTIFSURE"), 75.0);
    q.bind(QStringLiteral("LOGINID"), 41);
    QVERIFY2(q.exec(), qPrintable(q.error().text));
    QVERIFY(q.exec(QStringLiteral("SELECT TOP 1 KULLID, TERMINALNO, KISIT1, SONUC, AKTIFSURE, LOGINID, TARIH "
                                  "FROM TB_ARAMA ORDER BY ID DESC")));
    QVERIFY(q.next());
    QCOMPARE(q.value(2).toString(), uzun);
    QCOMPARE(q.value(4).toDouble(), 75.0);
    QCOMPARE(q.value(5).toInt(), 41);
    QVERIFY(q.value(6).toDateTime().isValid());
}

// GUILESS: the test needs only a core application, no widgets.
QTEST_GUILESS_MAIN(TestKatalogSunucu)
#include "tst_katalog_sunucu.moc"
