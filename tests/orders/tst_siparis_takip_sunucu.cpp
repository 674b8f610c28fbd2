// The server side of following orders, through QODBC, FreeTDS and the
// stand-in server: what each list procedure answers (columns in order,
// rows) for the demo company, the demo's orders in every state, the ERP's
// account card agreeing with the balances, and re-ordering into the basket.
#include "StandinServer.h"

#include <QSqlError>
#include <QSqlRecord>
#include <QtTest>

// The slots run in declaration order against one server and one connection made in initTestCase,
// and they change shared rows. reorderMakesOneBasketLinePerProduct leaves BAYI01's basket filled.
// For that reason reorderOfAMissingOrderChangesNothing compares the basket's row count before and
// after its own call rather than expecting an empty basket.
class TestSiparisTakipSunucu : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void lists_data();
    void lists();
    void demoOrdersInEveryState();
    void accountCardAgreesWithBalances();
    void reorderMakesOneBasketLinePerProduct();
    void reorderOfAMissingOrderChangesNothing();

private:
    // Gives the number of the customer's newest order with onaylanmis = 'H', as text. If the
    // customer has no such order, MAX returns NULL and the result is an empty string.
    QString bekleyenNo(const QString& cari) const;
    std::unique_ptr<StandinServer> m_server;
    QSqlDatabase m_db;
};

// Every later slot uses m_db, so the run stops here with the server's own error text if the server
// cannot start. The connection opened for the tests is named "takip".
void TestSiparisTakipSunucu::initTestCase() {
    m_server = std::make_unique<StandinServer>();
    QVERIFY2(m_server->isValid(), qPrintable(m_server->errorString()));
    m_db = m_server->openDatabase(QStringLiteral("takip"));
    QVERIFY(m_db.isOpen());
}

// Two slots use this: demoOrdersInEveryState reads the note of the order it finds, and
// reorderMakesOneBasketLinePerProduct copies that order into the basket.
QString TestSiparisTakipSunucu::bekleyenNo(const QString& cari) const {
    return StandinServer::scalar(
               m_db,
               QStringLiteral("SELECT MAX(siparis_no) FROM tb_siparis WHERE cari_kodu = ? AND "
                              "onaylanmis = 'H'"),
               {cari})
        .toString();
}

// Each row is a statement with ? placeholders, the values bound to them in order, and the expected
// column names joined by commas. Names are compared as exact text, so both order and letter case
// matter. The last field is the expected row count.
void TestSiparisTakipSunucu::lists_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QString>("columns"); // the answer's columns, in order
    QTest::addColumn<int>("rows");        // -1: at least one

    // ap_Siparis answers with these columns for both the 'H' and the 'E' request; only the rows
    // differ.
    const QString siparis = QStringLiteral("siparis_no,tarih,genel_toplam,siparis_not,entegre_no,onaylayan,"
                                           "AKTARAN,onay_tarih,siparis_yanit,onaylanmis");
    const QString detay = QStringLiteral("siparis_no,stok_kodu,stok_adi,URETICI_KODU,miktar,net_fiat,"
                                         "nettutar,kdvnettutar,KAYIT_ID,GONDEREN_ID");
    const QString bakiye = QStringLiteral("FISNO,sthar_tarih,stok_kodu,stok_Adi,URETICI_KODU,MARKA,muadil,"
                                          "STOK_DURUM,STOK_BAKIYE,STHAR_GCMIK,TESLIMMIK,KALANMIK,NETTUTAR");
    const QString acik =
        QStringLiteral("kod1,PLASIYER_KODU,CARI_KOD,cari_isim,fisno,tarih,stok_kodu,stok_adi,"
                       "URETICI_KODU,MARKA,GRUP_KODU,KOD_1,KOD_2,KOD_3,miktar,TESLIMMIK,"
                       "KALANMIK,kalantutar");
    const QString bekleyen = QStringLiteral(
        "KILIT_SEBEP,siparis_no,SUBEADI,tarih,SEVKTIPI,SEVKFIRMA,kilitli,cari_kodu,KOSUL_KODU,KALEMADEDI,"
        "PLASIYER_KODU,muhasebe_onay,cari_isim,ILCE,IL,genel_toplam,siparis_not,IS_NOT,ONAYLANMIS,YETKILI,"
        "KILIT_ACIKLAMA,HATAACK");
    // The three placeholders are the customer code, the start date and the end date.
    const QString bak = QStringLiteral("EXEC ap_MSiparisBak ?, ?, ?");
    const QString bayi = QStringLiteral("BAYI01");

    // In the 'H' list the failed order appears next to the waiting one, which gives two rows. The
    // 'E' row that follows expects the dealer's two transferred orders.
    QTest::newRow("waiting orders of the dealer: the waiting and the failed one")
        << QStringLiteral("EXEC ap_Siparis ?, ?") << QVariantList{bayi, QStringLiteral("H")} << siparis << 2;
    QTest::newRow("transferred orders of the dealer")
        << QStringLiteral("EXEC ap_Siparis ?, ?") << QVariantList{bayi, QStringLiteral("E")} << siparis << 2;
    QTest::newRow("lines of the waiting orders") << QStringLiteral("EXEC ap_SiparisDetay ?, ?")
                                                 << QVariantList{bayi, QStringLiteral("H")} << detay << 5;
    QTest::newRow("lines of the transferred orders") << QStringLiteral("EXEC ap_SiparisDetay ?, ?")
                                                     << QVariantList{bayi, QStringLiteral("E")} << detay << 7;
    // Four open lines of the transferred orders, six of the merge demo's.
    QTest::newRow("balances 1900-2050: open and partly delivered lines, not the closed")
        << bak << QVariantList{bayi, QDate(1900, 1, 1), QDate(2050, 12, 31)} << bakiye << 10;
    // This window runs from the first day of last year to the last day of this year, counted from
    // today. It expects the same ten lines as the wide window, so the row holds only while all ten
    // demo lines fall inside it.
    const QDate bugun = QDate::currentDate();
    QTest::newRow("balances between the default dates")
        << bak << QVariantList{bayi, QDate(bugun.year() - 1, 1, 1), QDate(bugun.year(), 12, 31)} << bakiye
        << 10;
    // A start date after the end date gives no rows and no error. The column check still runs,
    // because lists() reads the record before counting rows.
    QTest::newRow("balances with the dates in the wrong order: empty")
        << bak << QVariantList{bayi, QDate(2050, 12, 31), QDate(1900, 1, 1)} << bakiye << 0;
    // A customer with no orders still gets the full column list, with zero rows.
    QTest::newRow("balances of a customer without orders")
        << bak << QVariantList{QStringLiteral("BAYI04"), QDate(1900, 1, 1), QDate(2050, 12, 31)} << bakiye
        << 0;
    // The second argument is bound as a null QVariant. The row only asks for at least one line.
    QTest::newRow("representative's balances")
        << QStringLiteral("EXEC ap_PlsSiparisBakiye ?, ?") << QVariantList{QStringLiteral("P01"), QVariant()}
        << QStringLiteral("PLASIYER_KODU,cari_isim,IL,ILCE,fisno,tarih,"
                          "STOK_KODU,stok_adi,URETICI_KODU,MARKA,"
                          "STOK_BAKIYE,miktar,TESLIMMIK,KALANMIK,kalantutar")
        << -1;
    // With NULL every incoming order is listed (12); with 'H' only the unlocked ones (10). The
    // difference of two matches the kilitli count checked in demoOrdersInEveryState.
    QTest::newRow("incoming orders, locked ones too")
        << QStringLiteral("EXEC ap_BekleyenSiparis ?") << QVariantList{QVariant()} << bekleyen << 12;
    QTest::newRow("incoming orders without the locked")
        << QStringLiteral("EXEC ap_BekleyenSiparis ?") << QVariantList{QStringLiteral("H")} << bekleyen << 10;
    // The two stock procedures share the acik columns and each adds its own trailing columns.
    QTest::newRow("ready to ship") << QStringLiteral("EXEC ap_SevkeHazirStok") << QVariantList{}
                                   << acik + QStringLiteral(",durumu,BAKIYE") << -1;
    QTest::newRow("cannot be shipped") << QStringLiteral("EXEC ap_SevkEdilemeyenStok") << QVariantList{}
                                       << acik + QStringLiteral(",stok_satsipmik") << -1;
    QTest::newRow("representatives") << QStringLiteral("EXEC ap_GetPlasiyer") << QVariantList{}
                                     << QStringLiteral("PLASIYER_KODU,ACIKLAMA") << -1;
}

// Column names come from the record of the active query before any row is read. Rows are then
// counted by stepping to the end.
void TestSiparisTakipSunucu::lists() {
    QFETCH(QString, sql);
    QFETCH(QVariantList, values);
    QFETCH(QString, columns);
    QFETCH(int, rows);
    QSqlQuery q = StandinServer::query(m_db, sql, values);
    // A failed EXEC leaves the query inactive; the driver's error text becomes the failure
    // message.
    QVERIFY2(q.isActive(), qPrintable(q.lastError().text()));
    QStringList names;
    for (int i = 0; i < q.record().count(); ++i)
        names << q.record().fieldName(i);
    // Comparing the joined names catches a missing, extra, reordered or renamed column in a single
    // check.
    QCOMPARE(names.join(QLatin1Char(',')), columns);
    int n = 0;
    while (q.next())
        ++n;
    // A negative expected count means "at least one row", used for lists whose size depends on
    // generated data.
    if (rows < 0)
        QVERIFY(n > 0);
    else
        QCOMPARE(n, rows);
}

// Groups BAYI01's orders by onaylanmis, sorted, so each state gives exactly one row. The MAX
// columns check only the largest value in each group: the greatest entegre_no of the 'E' orders
// must start with B2B, and the greatest HATAACK of the 'X' orders must carry the failure text.
void TestSiparisTakipSunucu::demoOrdersInEveryState() {
    QSqlQuery q = StandinServer::query(
        m_db,
        QStringLiteral("SELECT onaylanmis, COUNT(*), MAX(entegre_no), MAX(siparis_yanit), MAX(HATAACK) "
                       "FROM tb_siparis WHERE cari_kodu = 'BAYI01' GROUP BY onaylanmis ORDER BY onaylanmis"));
    QStringList states;
    while (q.next()) {
        states << q.value(0).toString();
        if (q.value(0).toString() == QLatin1String("E")) {
            QVERIFY(q.value(2).toString().startsWith(QLatin1String("B2B")));
            QVERIFY(!q.value(3).toString().isEmpty());
        }
        if (q.value(0).toString() == QLatin1String("X"))
            QVERIFY(q.value(4).toString().contains(QStringLiteral("aktarımı başarısız")));
    }
    // Exactly the four states E, H, S and X, in this order, each once.
    QCOMPARE(states, QStringLiteral("E,H,S,X").split(QLatin1Char(',')));
    // The note with quotes and Turkish letters arrives intact.
    QCOMPARE(StandinServer::scalar(m_db,
                                   QStringLiteral("SELECT siparis_not FROM tb_siparis WHERE siparis_no = ?"),
                                   {bekleyenNo(QStringLiteral("BAYI01"))})
                 .toString(),
             QStringLiteral("Acil: \"ön fren\" balatası Çarşamba'ya kadar gelsin; ŞİŞLİ şubeye teslim."));
    // Two locked waiting orders, one awaiting accounting approval, lines
    // with a fourth discount; none of it on the demo dealer.
    QSqlQuery b = StandinServer::query(m_db, QStringLiteral("EXEC ap_BekleyenSiparis NULL"));
    int kilitli = 0, muhasebe = 0;
    while (b.next()) {
        // Every locked order must carry a lock reason and belong to a customer other than BAYI01.
        if (b.value(6).toString() == QLatin1String("E")) {
            ++kilitli;
            QVERIFY(!b.value(0).toString().isEmpty()); // the lock reason
            QVERIFY(b.value(7).toString() != QLatin1String("BAYI01"));
        }
        // A muhasebe_onay of 'H' marks the order that waits for accounting approval; it must also
        // not belong to BAYI01.
        if (b.value(11).toString() == QLatin1String("H")) {
            ++muhasebe;
            QVERIFY(b.value(7).toString() != QLatin1String("BAYI01"));
        }
        // KALEMADEDI must be positive on every incoming order, locked or not.
        QVERIFY(b.value(9).toInt() > 0); // every order has lines
    }
    QCOMPARE(kilitli, 2);
    QCOMPARE(muhasebe, 1);
    // At least one order line has a positive isk4.
    QVERIFY(StandinServer::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM tb_siparisdetay WHERE isk4 > 0"))
                .toInt() > 0);
}

void TestSiparisTakipSunucu::accountCardAgreesWithBalances() {
    // Customers whose debit or credit on the ERP's account card differs from
    // their balance in the company database.
    const QVariant farkli = StandinServer::scalar(
        m_db,
        QStringLiteral("SELECT COUNT(*) FROM TB_CARIBAKIYE B LEFT JOIN (SELECT cari_kod, SUM(borc) AS BORC, "
                       "SUM(alacak) AS ALACAK FROM tblcahar GROUP BY cari_kod) H ON H.cari_kod = B.CARI_KOD "
                       "WHERE ABS(B.BORC - ISNULL(H.BORC, 0)) > 0.005 OR ABS(B.ALACAK - ISNULL(H.ALACAK, 0)) "
                       "> 0.005"));
    // An invalid result would turn into 0 in toInt() and pass the next check. This check stops a
    // failed query from looking like full agreement.
    QVERIFY(farkli.isValid());
    QCOMPARE(farkli.toInt(), 0);
    // BAYI01 must have more than one card line, so the agreement holds on real movements and not
    // only on empty cards.
    QVERIFY(
        StandinServer::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM tblcahar WHERE cari_kod = 'BAYI01'"))
            .toInt() > 1);
}

// Quantities are summed per product, because a product can appear on several lines. The product
// that comes first in the sorted map is put into the empty basket with 3 before the order is
// copied. If the order holds A×2, A×1 and B×4, the basket must end with A at 6 and B at 4, one
// line each.
void TestSiparisTakipSunucu::reorderMakesOneBasketLinePerProduct() {
    const QString cari = QStringLiteral("BAYI01");
    const QString no = bekleyenNo(cari);
    // One of the order's products is in the basket already.
    QSqlQuery lines = StandinServer::query(
        m_db,
        QStringLiteral(
            "SELECT stok_kodu, miktar FROM tb_siparisdetay WHERE siparis_no = ? ORDER BY inckeyno"),
        {no});
    QMap<QString, double> ordered;
    while (lines.next())
        ordered[lines.value(0).toString()] += lines.value(1).toDouble();
    // At least two distinct products are needed, so that both the "add to an existing line" case
    // and the "new line" case are checked.
    QVERIFY(ordered.size() >= 2);
    const QString first = ordered.firstKey();
    // Emptying the customer's basket first keeps earlier runs and demo content from adding lines
    // or quantities.
    QSqlQuery clear =
        StandinServer::query(m_db, QStringLiteral("DELETE FROM tb_sepet WHERE cari_kodu = ?"), {cari});
    QVERIFY2(clear.isActive(), qPrintable(clear.lastError().text()));
    QSqlQuery put = StandinServer::query(
        m_db,
        QStringLiteral(
            "INSERT INTO tb_sepet (cari_kodu, stok_kodu, miktar, plasiyermi, plasiyer_kodu, terminal_no, "
            "kayit_id) VALUES (?, ?, 3, 'H', '', 1, ?)"),
        {cari, first, cari});
    QVERIFY2(put.isActive(), qPrintable(put.lastError().text()));

    // The order number is bound as an int, though bekleyenNo returns text; a non-numeric result
    // would become 0.
    QSqlQuery call = StandinServer::query(m_db, QStringLiteral("EXEC ap_SiparisToSepet ?, ?, ?, ?, ?"),
                                          {no.toInt(), QStringLiteral("H"), QString(), 1, cari});
    QVERIFY2(call.isActive(), qPrintable(call.lastError().text()));

    QSqlQuery basket = StandinServer::query(
        m_db, QStringLiteral("SELECT stok_kodu, miktar, kayit_id FROM tb_sepet WHERE cari_kodu = ?"), {cari});
    QMap<QString, double> inBasket;
    while (basket.next()) {
        // A second line for the same product fails the test; without this check the map would
        // quietly keep only the last one.
        QVERIFY2(!inBasket.contains(basket.value(0).toString()), "one basket line per product");
        inBasket[basket.value(0).toString()] = basket.value(1).toDouble();
        QCOMPARE(basket.value(2).toString(), cari);
    }
    // Every ordered product must be in the basket and no other product may be. The loop that
    // follows adds the 3 to the pre-filled product only. QCOMPARE on doubles is a fuzzy
    // comparison.
    QCOMPARE(inBasket.size(), ordered.size());
    for (auto it = ordered.cbegin(); it != ordered.cend(); ++it)
        QCOMPARE(inBasket.value(it.key()), it.value() + (it.key() == first ? 3.0 : 0.0));
}

// 999999 is assumed to match no order. The call must fail with the "not found" text and leave the
// basket table as it was across all customers, so no partial insert may remain.
void TestSiparisTakipSunucu::reorderOfAMissingOrderChangesNothing() {
    const int before = StandinServer::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM tb_sepet")).toInt();
    QSqlQuery call =
        StandinServer::query(m_db, QStringLiteral("EXEC ap_SiparisToSepet ?, ?, ?, ?, ?"),
                             {999999, QStringLiteral("H"), QString(), 1, QStringLiteral("BAYI01")});
    QVERIFY(!call.isActive());
    QVERIFY(call.lastError().text().contains(QStringLiteral("Sipariş bulunamadı")));
    QCOMPARE(StandinServer::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM tb_sepet")).toInt(), before);
}

QTEST_GUILESS_MAIN(TestSiparisTakipSunucu)
#include "tst_siparis_takip_sunucu.moc"
