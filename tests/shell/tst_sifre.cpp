// The password change: the checks in their order, both password stores on
// the stand-in server, the terminal column of a customer, the mandatory mode
// of the window, and a login with the new password afterwards.
#include "BuiltInKeys.h"
#include "DataListeModul.h"
#include "ProgramUser.h"
#include "Properties.h"
#include "ScriptedPresenter.h"
#include "SifreDegistir.h"
#include "StandinServer.h"
#include "TestDir.h"
#include "TestKurulumu.h"
#include "TestNetwork.h"
#include "UserPasswordChange.h"
#include "Utilities.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

QString ozet(const QString& s) {
    return passwordDigest(s);
}

} // namespace

class TestSifre : public QObject {
    Q_OBJECT

    std::unique_ptr<StandinServer> m_server;
    QSqlDatabase m_db; // the user's connection
    // Created before the server and released after it, so it lives through every test function in
    // this class.
    std::unique_ptr<FailingPublicIpLookup> m_failingIp;

    QSqlDatabase yonetim() { return m_server->connection(QStringLiteral("yonetim")); }
    // Reads one terminal column of a customer, so terminal 5 reads sifre5; the code is bound as a
    // parameter, while the column number is built into the query text.
    QString cariSifre(const QString& kod, int terminal) {
        return StandinServer::scalar(
                   yonetim(),
                   QStringLiteral("SELECT sifre%1 FROM TB_CARISABIT WHERE CARI_KOD = ?").arg(terminal), {kod})
            .toString();
    }
    QString plasiyerSifre(const QString& kod) {
        return StandinServer::scalar(
                   yonetim(), QStringLiteral("SELECT sifre FROM tb_plasiyer WHERE plasiyer_giris_kodu = ?"),
                   {kod})
            .toString();
    }
    // Gives each of the twelve terminal columns its own known digest, eski1 to eski12, so a test
    // can see which single column a change touched; calling it again at the start of each row
    // undoes the previous row's change.
    void cariSifreleriniKur(const QString& kod) {
        for (int t = 1; t <= 12; ++t) {
            QSqlQuery q = StandinServer::query(
                yonetim(), QStringLiteral("UPDATE TB_CARISABIT SET sifre%1 = ? WHERE CARI_KOD = ?").arg(t),
                {ozet(QStringLiteral("eski%1").arg(t)), kod});
            QVERIFY2(q.isActive(), qPrintable(q.lastError().text()));
        }
    }

private slots:
    // One server and one user connection serve every test function, so a test that changes a
    // stored password puts it back when later tests rely on it.
    void initTestCase() {
        m_failingIp = std::make_unique<FailingPublicIpLookup>();
        m_server = std::make_unique<StandinServer>();
        QVERIFY2(m_server->isValid(), qPrintable(m_server->errorString()));
        m_db = m_server->openDatabase(QStringLiteral("kullanici"));
        QVERIFY(m_db.isOpen());
    }

    // database(name, false) fetches the admin handle without trying to open it, only to close it;
    // both handles are dropped before removeDatabase, since Qt warns about a connection still in
    // use when a handle outlives its removal.
    void cleanupTestCase() {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("kullanici"));
        QSqlDatabase::database(QStringLiteral("yonetim"), false).close();
        QSqlDatabase::removeDatabase(QStringLiteral("yonetim"));
        m_server.reset();
        m_failingIp.reset();
    }

    // Each row passes every check before the one it targets and fails that one, so the rows follow
    // the order of the checks: empty old, empty new, empty repeat, repeat mismatch, new equal to
    // old. The focus column names the field the window should move to.
    void checksInOrderBeforeAnyDatabaseAccess_data() {
        QTest::addColumn<QString>("eski");
        QTest::addColumn<QString>("yeni");
        QTest::addColumn<QString>("tekrar");
        QTest::addColumn<QString>("mesaj");
        QTest::addColumn<int>("odak");
        const QString bos = QStringLiteral("Şifre Boş Bırakılamaz");
        QTest::newRow("all empty") << QString() << QString() << QString() << bos
                                   << int(TSifreDegistir::EskiSifre);
        QTest::newRow("new empty") << QStringLiteral("a") << QString() << QStringLiteral("b") << bos
                                   << int(TSifreDegistir::YeniSifre);
        QTest::newRow("repeat empty") << QStringLiteral("a") << QStringLiteral("b") << QString() << bos
                                      << int(TSifreDegistir::SifreTekrari);
        QTest::newRow("repeat differs")
            << QStringLiteral("a") << QStringLiteral("b") << QStringLiteral("c")
            << QStringLiteral("Şifreler Uyuşmuyor....") << int(TSifreDegistir::SifreTekrari);
        // With old, new and repeat all a, no field is empty and the repeat matches, so only the
        // same-as-old check catches it, and focus goes to the new field.
        QTest::newRow("same as old, both wrong")
            << QStringLiteral("a") << QStringLiteral("a") << QStringLiteral("a")
            << QStringLiteral("Aynı Şifreyi koyamazsınız. Farklı şifre yazınız...")
            << int(TSifreDegistir::YeniSifre);
        // New A against repeat a differ only in case and still count as a mismatch.
        QTest::newRow("case matters")
            << QStringLiteral("a") << QStringLiteral("A") << QStringLiteral("a")
            << QStringLiteral("Şifreler Uyuşmuyor....") << int(TSifreDegistir::SifreTekrari);
    }

    void checksInOrderBeforeAnyDatabaseAccess() {
        QFETCH(QString, eski);
        QFETCH(QString, yeni);
        QFETCH(QString, tekrar);
        QFETCH(QString, mesaj);
        QFETCH(int, odak);
        ScriptedPresenter p;
        TProgramUser u;
        // Counts calls to the connection factory; it must stay zero, which shows every check runs
        // before any connection is asked for.
        int erisim = 0;
        TSifreDegistir s(
            [&] {
                ++erisim;
                return QSqlDatabase();
            },
            u, false);
        const TSifreDegistir::Sonuc r = s.Tamam(eski, yeni, tekrar);
        QVERIFY(!r.degisti);
        QCOMPARE(int(r.odak), odak);
        // Exactly one message, because the checks stop at the first failure; these warnings are
        // recorded as kind 1, while the success message in representativeStore is recorded as 0.
        QCOMPARE(p.messages().size(), 1);
        QCOMPARE(p.lastMessage(), mesaj);
        QCOMPARE(p.lastKind(), 1);
        QCOMPARE(erisim, 0);
    }

    void representativeStore_data() {
        QTest::addColumn<int>("tip");
        QTest::newRow("sales representative (1)") << 1;
        QTest::newRow("sales support (2)") << 2;
    }

    // Kinds 1 and 2 keep their password in tb_plasiyer under the user code, and the customer code
    // is ignored; the check after the wrong attempt shows the server starts both codes at the
    // digest of 1234.
    void representativeStore() {
        QFETCH(int, tip);
        ScriptedPresenter p;
        const QString kod = tip == 2 ? QStringLiteral("DESTEK") : QStringLiteral("PLS02");
        TProgramUser u;
        u.KullaniciTipi = tip;
        u.KullaniciKodu = kod;
        u.CariKodu = QStringLiteral("BAYI01"); // not used for this store
        // The third argument is the mandatory flag; it is off here, and the mandatory window test
        // below turns it on.
        TSifreDegistir s([this] { return m_db; }, u, false);

        // Wrong old password: nothing changes.
        TSifreDegistir::Sonuc r =
            s.Tamam(QStringLiteral("yanlis"), QStringLiteral("yeni1"), QStringLiteral("yeni1"));
        QVERIFY(!r.degisti);
        QCOMPARE(r.odak, TSifreDegistir::EskiSifre);
        QCOMPARE(p.lastMessage(), QStringLiteral("Eski şifreniz doğru değil. Tekrar deneyiniz..."));
        // The wrong attempt left the stored digest at its starting value.
        QCOMPARE(plasiyerSifre(kod), ozet(QStringLiteral("1234")));

        // The new password holds an apostrophe and a Turkish letter, and its digest must reach the
        // table unchanged.
        r = s.Tamam(QStringLiteral("1234"), QStringLiteral("Yeni'Şifre"), QStringLiteral("Yeni'Şifre"));
        QVERIFY(r.degisti);
        QCOMPARE(p.lastMessage(), QStringLiteral("Şifreniz başarıyla değiştirildi...."));
        QCOMPARE(p.lastKind(), 0);
        QCOMPARE(plasiyerSifre(kod), ozet(QStringLiteral("Yeni'Şifre")));

        // Back for the other tests.
        r = s.Tamam(QStringLiteral("Yeni'Şifre"), QStringLiteral("1234"), QStringLiteral("1234"));
        QVERIFY(r.degisti);
    }

    // Kinds 0, 3 and 4 all use the customer's row in TB_CARISABIT, with the column picked by
    // terminal number.
    void customerOnTerminal5ChangesOnlySifre5_data() {
        QTest::addColumn<int>("tip");
        QTest::newRow("customer (0)") << 0;
        QTest::newRow("representative kind 3") << 3;
        QTest::newRow("representative kind 4") << 4;
    }

    void customerOnTerminal5ChangesOnlySifre5() {
        QFETCH(int, tip);
        ScriptedPresenter p;
        const QString cari = QStringLiteral("BAYI05");
        cariSifreleriniKur(cari);
        TProgramUser u;
        u.KullaniciTipi = tip;
        // This user code matches nothing, which shows that the customer code, not the user code,
        // selects the row.
        u.KullaniciKodu = QStringLiteral("BASKA");
        u.CariKodu = cari;
        u.TerninalNo = 5;
        TSifreDegistir s([this] { return m_db; }, u, false);

        // Terminal 1's password is not terminal 5's.
        TSifreDegistir::Sonuc r =
            s.Tamam(QStringLiteral("eski1"), QStringLiteral("yeni5"), QStringLiteral("yeni5"));
        QVERIFY(!r.degisti);
        QCOMPARE(p.lastMessage(), QStringLiteral("Eski şifreniz doğru değil. Tekrar deneyiniz..."));

        r = s.Tamam(QStringLiteral("eski5"), QStringLiteral("yeni5"), QStringLiteral("yeni5"));
        QVERIFY(r.degisti);
        // Only sifre5 holds the new digest; the other eleven columns still hold eski1 to eski12 as
        // set at the start of this row.
        for (int t = 1; t <= 12; ++t)
            QCOMPARE(cariSifre(cari, t),
                     ozet(t == 5 ? QStringLiteral("yeni5") : QStringLiteral("eski%1").arg(t)));
    }

    // There are only twelve terminal columns, so terminal 13 names a column that does not exist.
    // The failing query goes to the error callback once, its text naming sifre13, and the user
    // sees no message.
    void terminalAbove12IsAFieldError() {
        ScriptedPresenter p;
        TProgramUser u;
        u.CariKodu = QStringLiteral("BAYI05");
        u.TerninalNo = 13;
        TSifreDegistir s([this] { return m_db; }, u, false);
        QList<sql::Error> hatalar;
        s.setHataBildirimi([&](const sql::Error& e) { hatalar << e; });
        const TSifreDegistir::Sonuc r =
            s.Tamam(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("b"));
        QVERIFY(!r.degisti);
        QCOMPARE(hatalar.size(), 1);
        QVERIFY2(hatalar.first().text.contains(QStringLiteral("sifre13")), qPrintable(hatalar.first().text));
        QVERIFY(p.messages().isEmpty());
    }

    // No customer has this code, so there is no stored password to compare, and the user gets the
    // wrong-old-password message rather than an error.
    void unknownCustomerHasNoPasswordToMatch() {
        ScriptedPresenter p;
        TProgramUser u;
        u.CariKodu = QStringLiteral("YOK' OR '1'='1");
        u.TerninalNo = 1;
        TSifreDegistir s([this] { return m_db; }, u, false);
        const TSifreDegistir::Sonuc r =
            s.Tamam(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("b"));
        QVERIFY(!r.degisti);
        QCOMPARE(p.lastMessage(), QStringLiteral("Eski şifreniz doğru değil. Tekrar deneyiniz..."));
    }

    void changedPasswordLogsIn() {
        ScriptedPresenter p;
        const QString cari = QStringLiteral("BAYI05");
        cariSifreleriniKur(cari);
        // Adds a TB_TERMINAL row for the customer on terminal 5 before logging in on that
        // terminal.
        QSqlQuery q = StandinServer::query(
            yonetim(), QStringLiteral("INSERT INTO TB_TERMINAL (CARI_KOD, TERMINAL_NO) VALUES (?, 5)"),
            {cari});
        QVERIFY2(q.isActive(), qPrintable(q.lastError().text()));

        TestDir dir;
        const auto iniGeriAl = geciciIniKlasoru(dir.path());
        dir.write(QStringLiteral("Ayarlar.ini"), connectSection(m_server->port()));
        TProperties props;
        TProgramUser u;
        u.KullaniciKodu = cari;
        u.TerninalNo = 5;
        TDataListeModul dm(props, u);
        // 0 is the result of a successful login, and the old password still gives it before the
        // change.
        QCOMPARE(dm.KullaniciGirisTest(cari, QStringLiteral("eski5"), false, 1), 0);
        u.CariKodu = cari;
        // The change runs on the same company connection the login checks use, so the second round
        // of logins sees it.
        TSifreDegistir s([&] { return dm.dbSirket(); }, u, false);
        QVERIFY(
            s.Tamam(QStringLiteral("eski5"), QStringLiteral("Çok-yeni"), QStringLiteral("Çok-yeni")).degisti);
        // After the change the old password gives 7 instead of 0, and the new one gives 0.
        QCOMPARE(dm.KullaniciGirisTest(cari, QStringLiteral("eski5"), false, 1), 7);
        QCOMPARE(dm.KullaniciGirisTest(cari, QStringLiteral("Çok-yeni"), false, 1), 0);
    }

    // A mandatory change must not let the user leave: cancel, close and Escape each leave the
    // window open and each show the warning, three messages in all.
    void mandatoryWindowCannotBeCancelled() {
        ScriptedPresenter p;
        TProgramUser u;
        u.KullaniciTipi = 1;
        u.KullaniciKodu = QStringLiteral("PLS03");
        TSifreDegistir s([this] { return m_db; }, u, true);
        TfrmUserPasswordChange w(s, QColor(200, 208, 215));
        w.show();
        // Focus starts on the old password field, which shows its text while the new password
        // field masks it.
        QCOMPARE(w.focusWidget(), static_cast<QWidget*>(w.eskiSifre()));
        QCOMPARE(w.eskiSifre()->echoMode(), QLineEdit::Normal);
        QCOMPARE(w.yeniSifre()->echoMode(), QLineEdit::Password);

        QTest::mouseClick(w.iptalButton(), Qt::LeftButton);
        QVERIFY(w.isVisible());
        QCOMPARE(p.lastMessage(), QStringLiteral("İlk şifreyi kesinlikle değiştirmeniz gerekiyor..."));
        w.close();
        QVERIFY(w.isVisible());
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(w.isVisible());
        QCOMPARE(p.messages().size(), 3);

        // A failed check keeps it open as well.
        w.eskiSifre()->setText(QStringLiteral("yanlis"));
        w.yeniSifre()->setText(QStringLiteral("n1"));
        w.sifreTekrari()->setText(QStringLiteral("n1"));
        QTest::mouseClick(w.tamamButton(), Qt::LeftButton);
        QVERIFY(w.isVisible());

        // Only a change lets the user out.
        w.eskiSifre()->setText(QStringLiteral("1234"));
        // The new and repeat fields still hold n1 from the failed attempt, so only the old
        // password had to be corrected; the change succeeding shows PLS03 also starts at 1234.
        QTest::mouseClick(w.tamamButton(), Qt::LeftButton);
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Accepted));
        // A successful change clears the mandatory flag on the changer itself, and the stored
        // digest is the new one.
        QVERIFY(!s.Zorunlu);
        QCOMPARE(plasiyerSifre(QStringLiteral("PLS03")), ozet(QStringLiteral("n1")));
    }

    // Without the mandatory flag and with no colour given, cancel closes the window as rejected
    // and shows nothing.
    void optionalWindowCancels() {
        ScriptedPresenter p;
        TProgramUser u;
        TSifreDegistir s([this] { return m_db; }, u, false);
        TfrmUserPasswordChange w(s);
        w.show();
        QTest::mouseClick(w.iptalButton(), Qt::LeftButton);
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Rejected));
        QVERIFY(p.messages().isEmpty());
    }

    void enterMovesBetweenFields() {
        ScriptedPresenter p;
        TProgramUser u;
        TSifreDegistir s([this] { return m_db; }, u, false);
        TfrmUserPasswordChange w(s);
        w.show();
        // The window is made active so the key clicks reach the focused field.
        QApplication::setActiveWindow(&w);
        w.eskiSifre()->setFocus();
        // Return in the old field moves focus to the new field without submitting, so no message
        // appears; keypad Enter then does the same from the new field to the repeat field.
        QTest::keyClick(w.eskiSifre(), Qt::Key_Return);
        QVERIFY(w.isVisible());
        QVERIFY(p.messages().isEmpty());
        QCOMPARE(w.focusWidget(), static_cast<QWidget*>(w.yeniSifre()));
        QTest::keyClick(w.yeniSifre(), Qt::Key_Enter);
        QCOMPARE(w.focusWidget(), static_cast<QWidget*>(w.sifreTekrari()));
    }
};

QTEST_MAIN(TestSifre)
#include "tst_sifre.moc"
