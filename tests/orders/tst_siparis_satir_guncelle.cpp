// The order detail window's line update ("Stok Güncelleme") against the
// stand-in server: the values written and the totals following, out-of-range
// values, a line deleted or an order transferred meanwhile, and a
// transaction another operation left open.
#include "ProgramUser.h"
#include "Properties.h"
#include "ScriptedPresenter.h"
#include "SiparisDetay.h"
#include "StandinServer.h"

#include <QtTest>

// All slots share one connection, and each one that writes takes a waiting order no other slot has
// used, so earlier edits do not change the rows a later slot reads.
class TestSiparisSatirGuncelle : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void writesTheValuesAndTheTotalsFollow();
    void valuesOutOfRangeChangeNothing_data();
    void valuesOutOfRangeChangeNothing();
    void lineGoneOrOrderTransferredMeanwhile_data();
    void lineGoneOrOrderTransferredMeanwhile();
    void refusedWhileATransactionIsOpen();

private:
    int bekleyenSiparis();
    QVariant deger(const QString& sql, const QVariantList& values = {}) const {
        return StandinServer::scalar(m_db, sql, values);
    }

    std::unique_ptr<StandinServer> m_server;
    QSqlDatabase m_db;
    TProgramUser m_destek;
    TProperties m_props;
    // Orders already handed out by bekleyenSiparis, in the order they were given.
    QList<int> m_kullanilan;
};

void TestSiparisSatirGuncelle::initTestCase() {
    m_server = std::make_unique<StandinServer>();
    QVERIFY2(m_server->isValid(), qPrintable(m_server->errorString()));
    m_db = m_server->openDatabase(QStringLiteral("guncelle"));
    QVERIFY(m_db.isOpen());
    m_destek.KullaniciTipi = 2;
    m_destek.KullaniciKodu = QStringLiteral("DESTEK");
    // Turned on once here, so it holds for every detail window the slots build.
    m_props.SiparisDegisim = true;
}

// Goes through the waiting, unlocked orders with two or more lines in ascending number and returns
// the first one not already used; it returns 0 when all are used, which callers reject with
// QVERIFY(no > 0).
int TestSiparisSatirGuncelle::bekleyenSiparis() {
    // A different waiting order with two or more lines for each case.
    QSqlQuery q = StandinServer::query(
        m_db,
        QStringLiteral("SELECT siparis_no FROM tb_siparis WHERE onaylanmis = 'H' AND kilitli = 'H' AND "
                       "(SELECT COUNT(*) FROM tb_siparisdetay D WHERE D.siparis_no = tb_siparis.siparis_no) "
                       ">= 2 ORDER BY siparis_no"));
    while (q.next()) {
        const int no = q.value(0).toInt();
        if (!m_kullanilan.contains(no)) {
            m_kullanilan << no;
            return no;
        }
    }
    return 0;
}

void TestSiparisSatirGuncelle::writesTheValuesAndTheTotalsFollow() {
    const int no = bekleyenSiparis();
    QVERIFY(no > 0);
    TSiparisDetay detay([this] { return m_db; }, m_destek, m_props);
    detay.SiparisNo = no;
    QVERIFY(detay.yukle());
    // The first line's key is read before the update so its columns can be checked directly in the
    // table afterwards.
    const qlonglong key = detay.satirlar().deger(0, QStringLiteral("inckeyno")).toLongLong();
    const double onceki =
        deger(QStringLiteral("SELECT brut_toplam FROM tb_siparis WHERE siparis_no=?"), {no}).toDouble();
    const double miktar =
        deger(QStringLiteral("SELECT miktar FROM tb_siparisdetay WHERE inckeyno=?"), {key}).toDouble();
    const double fiyat =
        deger(QStringLiteral("SELECT brutfiyat FROM tb_siparisdetay WHERE inckeyno=?"), {key}).toDouble();
    // isk is zero-based: isk[0] is written to column ISK1 and isk[5] to ISK6.
    TSiparisDetay::SatirDegeri yeni;
    yeni.miktar = miktar + 3;
    yeni.isk[0] = 5;
    yeni.isk[5] = 100;
    ScriptedPresenter p;
    // On failure, the result carries an error whose text is shown by QVERIFY2.
    const auto r = detay.satirGuncelle(0, yeni);
    QVERIFY2(r, qPrintable(r.error().text));
    QCOMPARE(*r, TSiparisDetay::Islem::Yapildi);
    QCOMPARE(deger(QStringLiteral("SELECT miktar FROM tb_siparisdetay WHERE inckeyno=?"), {key}).toDouble(),
             miktar + 3);
    QCOMPARE(deger(QStringLiteral("SELECT ISK1 FROM tb_siparisdetay WHERE inckeyno=?"), {key}).toDouble(),
             5.0);
    QCOMPARE(deger(QStringLiteral("SELECT ISK6 FROM tb_siparisdetay WHERE inckeyno=?"), {key}).toDouble(),
             100.0);
    QCOMPARE(detay.satirlar().deger(0, QStringLiteral("miktar")).toDouble(), miktar + 3);
    // The order's gross total follows the quantity.
    QVERIFY(
        std::abs(
            deger(QStringLiteral("SELECT brut_toplam FROM tb_siparis WHERE siparis_no=?"), {no}).toDouble() -
            (onceki + 3 * fiyat)) < 0.011);
    // A count of 0 shows the update committed and left no transaction open on the connection.
    QCOMPARE(deger(QStringLiteral("SELECT @@TRANCOUNT")).toInt(), 0);
}

void TestSiparisSatirGuncelle::valuesOutOfRangeChangeNothing_data() {
    QTest::addColumn<double>("miktar");
    QTest::addColumn<double>("isk");
    // Each row gives one value out of range; the discount is written to isk[2], which is column
    // ISK3.
    QTest::newRow("quantity 0") << 0.0 << 0.0;
    QTest::newRow("quantity above a million") << 1000001.0 << 0.0;
    QTest::newRow("quantity not whole") << 2.5 << 0.0;
    QTest::newRow("discount above 100") << 2.0 << 101.0;
    QTest::newRow("discount negative") << 2.0 << -1.0;
}

void TestSiparisSatirGuncelle::valuesOutOfRangeChangeNothing() {
    QFETCH(double, miktar);
    QFETCH(double, isk);
    // Every row uses the second line of the same order, which none of them should change; only
    // when no order has been used yet does it take a new one.
    const int no = m_kullanilan.isEmpty() ? bekleyenSiparis() : m_kullanilan.first();
    TSiparisDetay detay([this] { return m_db; }, m_destek, m_props);
    detay.SiparisNo = no;
    QVERIFY(detay.yukle());
    const qlonglong key = detay.satirlar().deger(1, QStringLiteral("inckeyno")).toLongLong();
    // Quantity and ISK3 are stored as one "miktar/ISK3" string, so a single comparison afterwards
    // shows neither changed.
    const QString once =
        deger(QStringLiteral("SELECT CAST(miktar AS VARCHAR(30)) + '/' + CAST(ISK3 AS VARCHAR(30)) "
                             "FROM tb_siparisdetay WHERE inckeyno=?"),
              {key})
            .toString();
    TSiparisDetay::SatirDegeri yeni;
    yeni.miktar = miktar;
    yeni.isk[2] = isk;
    ScriptedPresenter p;
    QCOMPARE(*detay.satirGuncelle(1, yeni), TSiparisDetay::Islem::Yapilmadi);
    QCOMPARE(p.lastMessage(), TSiparisDetay::tamamlanamadiMesaji());
    QCOMPARE(deger(QStringLiteral("SELECT CAST(miktar AS VARCHAR(30)) + '/' + CAST(ISK3 AS VARCHAR(30)) FROM "
                                  "tb_siparisdetay WHERE inckeyno=?"),
                   {key})
                 .toString(),
             once);
}

void TestSiparisSatirGuncelle::lineGoneOrOrderTransferredMeanwhile_data() {
    QTest::addColumn<QString>("arada"); // what another user did after the window opened
    QTest::addColumn<QString>("mesaj");
    QTest::newRow("line deleted") << QStringLiteral("DELETE FROM tb_siparisdetay WHERE inckeyno=?")
                                  << TSiparisDetay::tamamlanamadiMesaji();
    // Moves the line to the lowest-numbered other waiting order, so the key still exists but no
    // longer belongs to the order that was loaded.
    QTest::newRow("line moved to another order")
        << QStringLiteral(
               "UPDATE tb_siparisdetay SET siparis_no = (SELECT MIN(S.siparis_no) FROM tb_siparis S "
               "WHERE S.onaylanmis = 'H' AND S.siparis_no <> tb_siparisdetay.siparis_no) WHERE inckeyno=?")
        << TSiparisDetay::tamamlanamadiMesaji();
    // Approving the order gives its own message, different from the one for a missing line.
    QTest::newRow("order transferred")
        << QStringLiteral("UPDATE tb_siparis SET onaylanmis='E' WHERE siparis_no = (SELECT siparis_no FROM "
                          "tb_siparisdetay WHERE inckeyno=?)")
        << TSiparisDetay::beklemedeDegilMesaji();
}

void TestSiparisSatirGuncelle::lineGoneOrOrderTransferredMeanwhile() {
    QFETCH(QString, arada);
    QFETCH(QString, mesaj);
    const int no = bekleyenSiparis();
    QVERIFY(no > 0);
    TSiparisDetay detay([this] { return m_db; }, m_destek, m_props);
    detay.SiparisNo = no;
    QVERIFY(detay.yukle());
    const qlonglong key = detay.satirlar().deger(0, QStringLiteral("inckeyno")).toLongLong();
    // Runs after yukle, so the window still holds the lines as they were before this change.
    QVERIFY(StandinServer::query(m_db, arada, {key}).lastError().type() == QSqlError::NoError);
    TSiparisDetay::SatirDegeri yeni;
    yeni.miktar = 777;
    ScriptedPresenter p;
    QCOMPARE(*detay.satirGuncelle(0, yeni), TSiparisDetay::Islem::Yapilmadi);
    QCOMPARE(p.lastMessage(), mesaj);
    // 777 must not be found on any line, including a line moved to another order.
    QCOMPARE(deger(QStringLiteral("SELECT COUNT(*) FROM tb_siparisdetay WHERE miktar = 777")).toInt(), 0);
    QCOMPARE(deger(QStringLiteral("SELECT @@TRANCOUNT")).toInt(), 0);
}

void TestSiparisSatirGuncelle::refusedWhileATransactionIsOpen() {
    const int no = bekleyenSiparis();
    QVERIFY(no > 0);
    TSiparisDetay detay([this] { return m_db; }, m_destek, m_props);
    detay.SiparisNo = no;
    QVERIFY(detay.yukle());
    // Another operation's work, not committed.
    QVERIFY(m_db.transaction());
    QVERIFY(StandinServer::query(m_db,
                                 QStringLiteral("UPDATE tb_siparis SET siparis_not = 'yarım' WHERE "
                                                "siparis_no=?"),
                                 {no})
                .lastError()
                .type() == QSqlError::NoError);
    TSiparisDetay::SatirDegeri yeni;
    yeni.miktar = 778;
    ScriptedPresenter p;
    // The update is refused while the other transaction is open; the rollback afterwards removes
    // that work, and neither 778 nor the note remains.
    QCOMPARE(*detay.satirGuncelle(0, yeni), TSiparisDetay::Islem::Yapilmadi);
    QCOMPARE(p.lastMessage(), TSiparisDetay::tamamlanamadiMesaji());
    QVERIFY(m_db.rollback());
    QCOMPARE(deger(QStringLiteral("SELECT COUNT(*) FROM tb_siparisdetay WHERE miktar = 778")).toInt(), 0);
    QVERIFY(deger(QStringLiteral("SELECT siparis_not FROM tb_siparis WHERE siparis_no=?"), {no}).toString() !=
            QStringLiteral("yarım"));
}

// These slots create no widgets, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestSiparisSatirGuncelle)
#include "tst_siparis_satir_guncelle.moc"
