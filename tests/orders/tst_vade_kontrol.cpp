// The overdue-debt check through the client's path (QODBC, FreeTDS, the
// stand-in server): what ap_VadeKontrolSistemi counts as overdue, when the
// warning shows and its exact text.
#include "ProgramUser.h"
#include "Properties.h"
#include "ScriptedPresenter.h"
#include "StandinServer.h"
#include "VadeKontrol.h"

#include <QtTest>

namespace {

// An open item: due this many days before today, with this amount.
struct Kalem {
    // Positive values are days in the past, 0 is today, and negative values are days still to
    // come.
    int gunOnce = 0;
    double tutar = 0.0;
};

} // namespace

// Lets a QList of Kalem be used as a column type in warning_data.
Q_DECLARE_METATYPE(QList<Kalem>)

class TestVadeKontrol : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void warning_data();
    void warning();
    void switchedOffAsksNothing();
    void failureIsReturnedAndShowsNothing();

private:
    // Writes the open items of one customer into TB_CARIACIKKALEM.
    void kalemleriYaz(const QString& cari, const QList<Kalem>& kalemler);

    std::unique_ptr<StandinServer> m_server;
    QSqlDatabase m_db;
};

// The connection opened for these tests is named "vade".
void TestVadeKontrol::initTestCase() {
    m_server = std::make_unique<StandinServer>();
    QVERIFY2(m_server->isValid(), qPrintable(m_server->errorString()));
    m_db = m_server->openDatabase(QStringLiteral("vade"));
    QVERIFY(m_db.isOpen());
}

// Document numbers restart at TVK1 on every call, and each document date lies 30 days before its
// due date. Rows stay apart between calls only through the customer code.
void TestVadeKontrol::kalemleriYaz(const QString& cari, const QList<Kalem>& kalemler) {
    int no = 0;
    for (const Kalem& k : kalemler) {
        // The due date is midnight at the start of the day, so an item with gunOnce 30 falls due
        // exactly 30 whole days before today.
        const QDateTime vade = QDate::currentDate().addDays(-k.gunOnce).startOfDay();
        QSqlQuery q = StandinServer::query(
            m_db,
            QStringLiteral(
                "INSERT INTO TB_CARIACIKKALEM (CARI_KOD, BELGE_NO, BELGE_TARIHI, VADE_TARIHI, TUTAR) "
                "VALUES (?, ?, ?, ?, ?)"),
            {cari, QStringLiteral("TVK%1").arg(++no), vade.addDays(-30), vade, k.tutar});
        QVERIFY2(q.isActive(), qPrintable(q.lastError().text()));
    }
}

// gecmisGun is how many days late an item must be to count. altLimit is the amount the debt must
// exceed. ek is appended to the warning, borc is the expected overdue sum, and uyari is the exact
// expected message.
void TestVadeKontrol::warning_data() {
    QTest::addColumn<QList<Kalem>>("kalemler");
    QTest::addColumn<int>("gecmisGun");
    QTest::addColumn<double>("altLimit");
    QTest::addColumn<QString>("ek");
    QTest::addColumn<double>("borc");
    QTest::addColumn<QString>("uyari"); // empty: no warning

    const QString ek = QStringLiteral(" Lütfen ödeyiniz.");
    // 600 + 400 equals the 1000 limit and gives no warning, so the debt must be strictly greater
    // than the limit.
    QTest::newRow("debt equal to the limit: no warning")
        << QList<Kalem>{{40, 600.0}, {35, 400.0}} << 30 << 1000.0 << ek << 1000.0 << QString();
    // The amount is shown with a dot between thousands and a comma before two decimals, and ek is
    // appended right after "TL Dir.".
    QTest::newRow("one cent above the limit")
        << QList<Kalem>{{40, 600.0}, {35, 400.01}} << 30 << 1000.0 << ek << 1000.01
        << QStringLiteral("Vadesi Geçmiş Ödenmeyen Borç Tutarınız 1.000,01 TL Dir. Lütfen ödeyiniz.");
    QTest::newRow("without a text the warning ends with TL Dir.")
        << QList<Kalem>{{90, 2500.5}} << 30 << 1000.0 << QString() << 2500.5
        << QStringLiteral("Vadesi Geçmiş Ödenmeyen Borç Tutarınız 2.500,50 TL Dir.");
    // With 30 days, the items 29 and 30 days late are left out and only the 31-day item counts. An
    // item must therefore be more than gecmisGun days past due.
    QTest::newRow("items not yet that many days late do not count")
        << QList<Kalem>{{29, 5000.0}, {30, 5000.0}, {31, 100.0}} << 30 << 0.0 << ek << 100.0
        << QStringLiteral("Vadesi Geçmiş Ödenmeyen Borç Tutarınız 100,00 TL Dir. Lütfen ödeyiniz.");
    QTest::newRow("items not yet due never count")
        << QList<Kalem>{{-10, 5000.0}, {0, 5000.0}} << 0 << 0.0 << ek << 0.0 << QString();
    // The 1-day item counts and the item due today does not. 1234567.891 is read back as
    // 1234567.89 and shown as 1.234.567,89.
    QTest::newRow("zero days: everything due before today")
        << QList<Kalem>{{1, 1234567.891}, {0, 10.0}} << 0 << 0.0 << QString() << 1234567.89
        << QStringLiteral("Vadesi Geçmiş Ödenmeyen Borç Tutarınız 1.234.567,89 TL Dir.");
    // With −5 the item due yesterday counts exactly as it would with 0 days.
    QTest::newRow("negative days count as zero")
        << QList<Kalem>{{1, 50.0}} << -5 << 0.0 << QString() << 50.0
        << QStringLiteral("Vadesi Geçmiş Ödenmeyen Borç Tutarınız 50,00 TL Dir.");
    QTest::newRow("no open items") << QList<Kalem>{} << 30 << 0.0 << ek << 0.0 << QString();
}

// The static counter gives each data row its own customer (TVK001, TVK002, …). Items written by
// earlier rows stay in the database and must not add to this row's sum.
void TestVadeKontrol::warning() {
    QFETCH(QList<Kalem>, kalemler);
    QFETCH(int, gecmisGun);
    QFETCH(double, altLimit);
    QFETCH(QString, ek);
    QFETCH(double, borc);
    QFETCH(QString, uyari);

    static int sira = 0;
    // The counter is padded with zeros to three digits in base 10.
    const QString cari = QStringLiteral("TVK%1").arg(++sira, 3, 10, QLatin1Char('0'));
    kalemleriYaz(cari, kalemler);

    TProperties props;
    props.Vade_UyariSistemi = true;
    props.Vade_GecmisGun = gecmisGun;
    props.Vade_AltLimit = altLimit;
    props.Vade_Mesaj = ek;
    TProgramUser user;
    user.CariKodu = cari;
    // The check receives a function that returns the connection, not the connection itself.
    // switchedOffAsksNothing relies on this to count how often a connection is requested.
    TVadeKontrol kontrol([this] { return m_db; }, props, user);

    // The sum is read directly first, so a wrong amount and a wrong message show up as separate
    // failures.
    const Result<double> okunan = kontrol.VadesiGecmisBorc(cari, gecmisGun);
    QVERIFY2(okunan, qPrintable(okunan.error().text));
    QCOMPARE(*okunan, borc);

    // The presenter is created before VadeKontrol runs; its records are then checked.
    ScriptedPresenter presenter;
    const Result<void> r = kontrol.VadeKontrol();
    QVERIFY2(r, qPrintable(r.error().text));
    if (uyari.isEmpty()) {
        QVERIFY(presenter.messages().isEmpty());
    } else {
        // The warning must be shown exactly once, as a MesajDikkat message.
        QCOMPARE(presenter.messages().size(), 1);
        QCOMPARE(presenter.lastMessage(), uyari);
        QCOMPARE(presenter.lastKind(), int(MesajDikkat));
    }
    QVERIFY(presenter.verify());
}

// With the warning system off, nothing is shown even for a 99999 overdue debt. The connection
// function must never be called, which the counter below proves.
void TestVadeKontrol::switchedOffAsksNothing() {
    const QString cari = QStringLiteral("TVKKAPALI");
    kalemleriYaz(cari, {{60, 99999.0}});
    TProperties props;
    props.Vade_UyariSistemi = false;
    props.Vade_GecmisGun = 30;
    TProgramUser user;
    user.CariKodu = cari;
    int baglantiIstegi = 0;
    TVadeKontrol kontrol(
        [this, &baglantiIstegi] {
            ++baglantiIstegi;
            return m_db;
        },
        props, user);
    ScriptedPresenter presenter;
    QVERIFY(kontrol.VadeKontrol());
    QCOMPARE(baglantiIstegi, 0);
    QVERIFY(presenter.entries().isEmpty());
}

// The connection opened under the name "vade-kapali" is closed before use, and the lambda hands
// out that closed handle. VadeKontrol must report the failure in its result and show nothing.
void TestVadeKontrol::failureIsReturnedAndShowsNothing() {
    QSqlDatabase kapali = m_server->openDatabase(QStringLiteral("vade-kapali"));
    kapali.close();
    TProperties props;
    props.Vade_UyariSistemi = true;
    TProgramUser user;
    user.CariKodu = QStringLiteral("BAYI01");
    TVadeKontrol kontrol([kapali] { return kapali; }, props, user);
    ScriptedPresenter presenter;
    const Result<void> r = kontrol.VadeKontrol();
    QVERIFY(!r);
    QVERIFY(presenter.entries().isEmpty());
}

QTEST_GUILESS_MAIN(TestVadeKontrol)
#include "tst_vade_kontrol.moc"
