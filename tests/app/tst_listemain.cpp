// The main window as a user meets it, offscreen against the stand-in
// server: each demo user logs in through the login window and reaches the
// main window (the sales representative chooses a customer in the lookup
// window), the forced password change cannot be cancelled, "Vazgeç" ends
// the program, and closing asks the exit question and logs out.
//
// With SIPARIS_EKRAN_GORUNTUSU=<file.png> the dealer's main window is also
// saved as a picture (the README screenshot is taken this way under Xvfb).
#include "BaseRehberForm.h"
#include "Bildirim.h"
#include "BuiltInKeys.h"
#include "GirisEkrani.h"
#include "IslemSorgu.h"
#include "ListeMain.h"
#include "ManualClock.h"
#include "ModalDialog.h"
#include "ScriptedPresenter.h"
#include "StandinServer.h"
#include "SurecPencereleri.h"
#include "TestKurulumu.h"
#include "TestNetwork.h"
#include "UserPasswordChange.h"
#include "Utilities.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Answers the modal windows as they come up, as a user would.
class ModalSurucu {
public:
    // These are the login code and password typed into the login window. The same password also
    // answers the operation-password window and is entered as the old password on a password
    // change, so it must be the user's real password.
    QString kod, sifre;
    // When set, the login window's cancel button is clicked instead of the login button. The value
    // is copied into the click lambda at the moment the window appears.
    bool vazgec = false;
    // This is the row selected in the lookup window after its search runs. If the search returns
    // no more rows than this, the lookup is confirmed with whatever row is already current.
    int rehberSatiri = 0;
    // Password change: first try "İptal", then change.
    QString yeniSifre = QStringLiteral("Yeni.2026");
    // Tags of the windows answered, in the order they appeared. Tests compare this list with the
    // expected sequence, e.g. {"giris"} for a dealer against {"giris","rehber"} for a
    // representative.
    QStringList gorulen;
    // Counts cancelled password changes. Only the first sighting of the window is cancelled; every
    // later one is filled in and confirmed.
    int sifreIptalDenemesi = 0;

private:
    // Tries qobject_cast against each known window type in turn, fills the window's fields at once
    // and queues the closing click. It returns true when the window is done with, and false both
    // for unknown windows and for the cancelled first password change.
    bool yanitla(QWidget* w) {
        if (auto* g = qobject_cast<TfrmGirisEkrani*>(w)) {
            gorulen << QStringLiteral("giris");
            g->kullaniciKodu()->setText(kod);
            g->sifre()->setText(sifre);
            // The click is queued with a zero timer instead of being made at once, so it runs only
            // after the modal window's own event loop has started. Using g as the timer's context
            // drops the click if the window is destroyed first.
            QTimer::singleShot(0, g,
                               [g, v = vazgec] { (v ? g->vazgecButton() : g->girisButton())->click(); });
            return true;
        }
        if (auto* b = qobject_cast<TfrmBildirim*>(w)) {
            // A server notice at login: closed like the user would, by a click.
            QTimer::singleShot(0, b, [b] { QTest::mouseClick(b, Qt::LeftButton); });
            return true;
        }
        if (auto* n = qobject_cast<TfrmNetsisSifre*>(w)) {
            // The finance page's operation password: the login password.
            gorulen << QStringLiteral("islemSifresi");
            n->sifre()->setText(sifre);
            QTimer::singleShot(0, n, [n] { n->tamamButton()->click(); });
            return true;
        }
        if (auto* r = qobject_cast<TBaseRehberForm*>(w)) {
            gorulen << QStringLiteral("rehber");
            // Search, select and confirm all run in one queued call. The row-count check keeps
            // setCurrentIndex from getting an invalid index when the search finds too few rows,
            // e.g. rehberSatiri 0 with an empty result.
            QTimer::singleShot(0, r, [r, satir = rehberSatiri] {
                r->Bul();
                if (r->grid()->model() && r->grid()->model()->rowCount() > satir)
                    r->grid()->setCurrentIndex(r->grid()->model()->index(satir, 0));
                r->Tamam();
            });
            return true;
        }
        if (auto* s = qobject_cast<TfrmUserPasswordChange*>(w)) {
            // The first sighting clicks İptal and records "sifre". The forced-change test expects
            // the window to appear again afterwards, and that second sighting produces the
            // "sifre-degistir" entry.
            if (sifreIptalDenemesi == 0) {
                ++sifreIptalDenemesi;
                gorulen << QStringLiteral("sifre");
                QTimer::singleShot(0, s, [s] { s->iptalButton()->click(); });
                return false; // still the same window: looked at again next time
            }
            gorulen << QStringLiteral("sifre-degistir");
            // The old password is the login password, and the new password and its repeat are both
            // yeniSifre. The stored digest must therefore be the digest of yeniSifre afterwards.
            s->eskiSifre()->setText(sifre);
            s->yeniSifre()->setText(yeniSifre);
            s->sifreTekrari()->setText(yeniSifre);
            QTimer::singleShot(0, s, [s] { s->tamamButton()->click(); });
            return true;
        }
        return false;
    }

    // Declared after every field, so it is constructed after the fields the callback reads through
    // this and destroyed before them.
    ModalYanitlayici m_yanitlayici{[this](QWidget* w) { return yanitla(w); }};
};

} // namespace

// Every GUI test builds its own installation setup, clock, driver and main window against the one
// server shared by the whole class. The driver is declared before the window, so it already exists
// when show() starts the login and it outlives the window.
class TestListeMain : public QObject {
    Q_OBJECT

    std::unique_ptr<StandinServer> m_server;
    // Created before the server and released after it, so it spans every test in the class.
    std::unique_ptr<FailingPublicIpLookup> m_failingIp;

    QSqlDatabase yonetim() { return m_server->connection(QStringLiteral("yonetim")); }
    // True once the connection row with this id has an exit timestamp; this is how the tests see
    // that the logout was written.
    bool cikisYazildi(int id) {
        return !StandinServer::scalar(
                    yonetim(), QStringLiteral("SELECT CIKIS_TARIHI FROM tb_baglanti WHERE BAGLANTIID = ?"),
                    {id})
                    .isNull();
    }

private slots:
    void initTestCase() {
        m_failingIp = std::make_unique<FailingPublicIpLookup>();
        m_server = std::make_unique<StandinServer>();
        QVERIFY2(m_server->isValid(), qPrintable(m_server->errorString()));
    }

    void cleanupTestCase() {
        // The "yonetim" connection is closed and unregistered before the server object is
        // destroyed. Passing false keeps database() from opening the connection just to close it.
        // The two resets then run in the reverse order of creation.
        QSqlDatabase::database(QStringLiteral("yonetim"), false).close();
        QSqlDatabase::removeDatabase(QStringLiteral("yonetim"));
        m_server.reset();
        m_failingIp.reset();
    }

    // mod selects the installation group passed to kurulumGrubu: 1 for the dealer row, 0 for the
    // other two. An empty gorunenButon means no role action is checked.
    void demoUsersReachTheMainWindow_data() {
        QTest::addColumn<int>("mod");
        QTest::addColumn<QString>("kod");
        QTest::addColumn<QStringList>("pencereler");
        QTest::addColumn<QString>("gorunenButon");
        QTest::newRow("dealer BAYI01")
            << 1 << QStringLiteral("BAYI01") << QStringList{QStringLiteral("giris")} << QString();
        QTest::newRow("sales representative PLS01")
            << 0 << QStringLiteral("PLS01") << QStringList{QStringLiteral("giris"), QStringLiteral("rehber")}
            << QStringLiteral("plasiyerAction");
        QTest::newRow("sales support DESTEK")
            << 0 << QStringLiteral("DESTEK") << QStringList{QStringLiteral("giris"), QStringLiteral("rehber")}
            << QStringLiteral("satisDestekAction");
    }

    void demoUsersReachTheMainWindow() {
        QFETCH(int, mod);
        QFETCH(QString, kod);
        QFETCH(QStringList, pencereler);
        QFETCH(QString, gorunenButon);
        ScriptedPresenter p;
        // Built from the server's port and the row's mode and code before the window exists, and
        // kept until the end of the test.
        TestKurulumu k(m_server->port(), TestKurulumu::kurulumGrubu(mod, kod));
        ManualClock clock;
        ModalSurucu surucu;
        surucu.kod = kod;
        surucu.sifre = QStringLiteral("1234");

        // veriModuluOlustur and setBekleme come before show(), because showing starts the login.
        // The test then polls calisiyor() for up to 20000 ms while events, and with them the
        // driver's answers, are processed.
        TfrmListeMain w(clock);
        w.veriModuluOlustur();
        TfrmPreloader bekleme(&w);
        w.setBekleme(&bekleme);
        w.show();
        QTRY_VERIFY_WITH_TIMEOUT(w.calisiyor(), 20000);

        // The window sequence proves the flow: the dealer logs in directly, while both
        // representative roles also pass through the customer lookup.
        QCOMPARE(surucu.gorulen, pencereler);
        QVERIFY(w.isVisible());
        QVERIFY(!bekleme.isVisible());
        TListeMainMantigi& m = w.mantik();
        QVERIFY(m.oturum().girisYapildi);
        QVERIFY(!m.user().CariKodu.isEmpty());
        // The title is the company name, or "Sipariş" when the settings give no company.
        QCOMPARE(w.windowTitle(),
                 m.props().Company.isEmpty() ? QStringLiteral("Sipariş") : m.props().Company);
        QCOMPARE(w.findChild<QLabel*>(QStringLiteral("durumPanel1Label"))->text(),
                 QStringLiteral("Kodu : ") + m.user().CariKodu);
        QVERIFY(
            w.findChild<QLabel*>(QStringLiteral("musteriIsimLabel"))->text().startsWith(m.user().Cariisim));
        // The long name bar and representative card never make the window
        // wider than a 1280-pixel screen.
        QVERIFY2(w.minimumSizeHint().width() <= 1280,
                 qPrintable(QString::number(w.minimumSizeHint().width())));
        // The customer-choice action is visible exactly when the user is a representative or the
        // CokluCari setting is on.
        QCOMPARE(w.findChild<QAction*>(QStringLiteral("cariSecimAction"))->isVisible(),
                 m.user().plasiyerMi() || m.props().CokluCari);
        // Only the row's own role action is checked here. The dealer row leaves this empty and is
        // instead checked for both role actions being hidden.
        if (!gorunenButon.isEmpty())
            QVERIFY(w.findChild<QAction*>(gorunenButon)->isVisible());
        // A dealer sees neither representative nor sales-support pages.
        if (mod == 1) {
            QVERIFY(!w.findChild<QAction*>(QStringLiteral("plasiyerAction"))->isVisible());
            QVERIFY(!w.findChild<QAction*>(QStringLiteral("satisDestekAction"))->isVisible());
        }

        // Pages switch from the toolbar.
        w.findChild<QAction*>(QStringLiteral("sepetAction"))->trigger();
        QCOMPARE(w.acikSayfa(), Sayfa::Sepet);

        // The picture is taken only for the dealer row, on the search page. The page first gets
        // 300 ms of event processing before the grab, and a failed save fails the test.
        const QString resim = qEnvironmentVariable("SIPARIS_EKRAN_GORUNTUSU");
        if (!resim.isEmpty() && mod == 1) {
            w.sayfaAc(Sayfa::Arama);
            QTest::qWait(300);
            QVERIFY(w.grab().save(resim));
        }

        // Closing asks (about the basket when the customer's basket holds
        // lines and the setting IsSepetSorgu is on), logs out and ends.
        const int id = m.dm().BaglantiId;
        // The expected question depends on state read just before closing. With IsSepetSorgu on
        // and, say, 3 basket rows for the customer, the basket question is expected; with the
        // setting off or 0 rows, the plain exit question is expected.
        const bool sepetDolu =
            m.props().IsSepetSorgu &&
            StandinServer::scalar(yonetim(),
                                  QStringLiteral("SELECT COUNT(*) FROM tb_sepet WHERE cari_kodu = ?"),
                                  {m.user().CariKodu})
                    .toInt() > 0;
        // The presenter answers yes to exactly this text. verify() below fails if a different
        // question was asked or none came.
        p.expectQuestion(true, sepetDolu
                                   ? QStringLiteral("Sepetinizde ürün bulunmaktadır. Göndermeden çıkmak "
                                                    "istiyormusunuz.")
                                   : QStringLiteral("Programdan çıkılacak eminmisiniz?."));
        w.close();
        QVERIFY(!w.isVisible());
        QVERIFY(p.verify());
        // After a confirmed close, the exit timestamp must be written for the connection id
        // captured before closing, and the company database must be closed.
        QVERIFY(cikisYazildi(id));
        QVERIFY(!m.dm().dbSirket().isOpen());
    }

    // The server's passive flag is switched on while the dealer is logged in. The next page switch
    // shows the passive message and ends the program without asking the exit question.
    void switchedOffWhileRunningEndsOnTheSearchOrBasketPage() {
        ScriptedPresenter p;
        TestKurulumu k(m_server->port(), TestKurulumu::kurulumGrubu(1, QStringLiteral("BAYI01")));
        ManualClock clock;
        ModalSurucu surucu;
        surucu.kod = QStringLiteral("BAYI01");
        surucu.sifre = QStringLiteral("1234");
        TfrmListeMain w(clock);
        w.veriModuluOlustur();
        w.show();
        QTRY_VERIFY_WITH_TIMEOUT(w.calisiyor(), 20000);
        w.sayfaAc(Sayfa::Finans);
        QVERIFY(w.isVisible());
        const QString metin = QStringLiteral("Program şu an kapalıdır.");
        QVERIFY(StandinServer::query(yonetim(),
                                     QStringLiteral("UPDATE TB_AYARLAR SET PROGRAMMUSTERI_ISPASSIVE = 1, "
                                                    "PROGRAMPASSIVE_MESSAGE = ?"),
                                     {metin})
                    .isActive());
        w.findChild<QAction*>(QStringLiteral("sepetAction"))->trigger();
        // Switched back off straight after the trigger and before any check, so a failing
        // comparison cannot leave later tests facing a passive program.
        StandinServer::query(yonetim(), QStringLiteral("UPDATE TB_AYARLAR SET PROGRAMMUSTERI_ISPASSIVE = 0"));
        // The notice shown is the text stored in PROGRAMPASSIVE_MESSAGE, and it reaches the
        // presenter as its last message.
        QCOMPARE(p.lastMessage(), metin);
        QVERIFY(!w.isVisible());
        QVERIFY(p.verify()); // no exit question
    }

    // The backdrop must be visible behind a modal dialog only while EkrarKarartma is on, and it
    // must be hidden again after the dialog closes in both passes.
    void modalWindowsDimTheScreenWhenAsked() {
        ScriptedPresenter p;
        TestKurulumu k(m_server->port(), TestKurulumu::kurulumGrubu(1, QStringLiteral("BAYI01")));
        ManualClock clock;
        ModalSurucu surucu;
        surucu.kod = QStringLiteral("BAYI01");
        surucu.sifre = QStringLiteral("1234");
        TfrmListeMain w(clock);
        w.veriModuluOlustur();
        TFormArkaplan arkaplan;
        w.setArkaplan(&arkaplan);
        w.show();
        QTRY_VERIFY_WITH_TIMEOUT(w.calisiyor(), 20000);
        QVERIFY(!arkaplan.isVisible());

        for (const bool karart : {true, false}) {
            w.mantik().props().EkrarKarartma = karart;
            QDialog d(&w);
            bool gorunurdu = false;
            // The check runs 50 ms into exec(), while the dialog is modal, and accept() ends
            // exec() so the loop continues. The pass with true expects gorunurdu true; the pass
            // with false expects false.
            QTimer::singleShot(50, &d, [&] {
                gorunurdu = arkaplan.isVisible();
                d.accept();
            });
            d.exec();
            QCOMPARE(gorunurdu, karart);
            QVERIFY(!arkaplan.isVisible());
        }
        // The opacity comes from the byte constant kOpaklik, scaled into Qt's 0..1 range by
        // dividing by 255.
        QCOMPARE(arkaplan.windowOpacity(), TFormArkaplan::kOpaklik / 255.0);
        p.expectQuestion(true);
        w.close();
    }

    void settingsRowShowsAndHidesTheShell_data() {
        QTest::addColumn<bool>("acik");
        QTest::newRow("switched on") << true;
        QTest::newRow("switched off") << false;
    }

    void settingsRowShowsAndHidesTheShell() {
        QFETCH(bool, acik);
        // Returns whether the statement ran. It is used both to change the settings and to restore
        // them.
        const auto ayar = [this](const QString& sql, const QVariantList& v = {}) {
            return StandinServer::query(yonetim(), sql, v).isActive();
        };
        const QStringList kolonlar = {
            QStringLiteral("ISKATALOG"),         QStringLiteral("KATALOG_NAME"),
            QStringLiteral("IADE_AKTIF"),        QStringLiteral("ISKAMPANYA"),
            QStringLiteral("SANALPOS_ISACTIVE"), QStringLiteral("SANALPOS_EXTERNAL"),
            QStringLiteral("PRG_BILGI"),         QStringLiteral("MUSTERIISIM")};
        // Values of the eight columns before the test, in the same order as kolonlar, so index n
        // restores column n.
        QVariantList eski;
        for (const QString& kolon : kolonlar)
            eski << StandinServer::scalar(yonetim(), QStringLiteral("SELECT ") + kolon +
                                                         QStringLiteral(" FROM TB_AYARLAR"));
        // The old values come back also when a check fails.
        const auto geriAl = qScopeGuard([&] {
            // The guard is declared before the window, so at scope end it runs after the window
            // has been destroyed.
            for (int n = 0; n < kolonlar.size(); ++n)
                QVERIFY(
                    ayar(QStringLiteral("UPDATE TB_AYARLAR SET ") + kolonlar.at(n) + QStringLiteral(" = ?"),
                         {eski.at(n)}));
        });
        // One update switches every flag to 1 or 0 together and keeps SANALPOS_EXTERNAL at 0 in
        // both rows. It also sets a catalogue caption and a status text that the window must show
        // either way.
        QVERIFY(ayar(
            QStringLiteral("UPDATE TB_AYARLAR SET ISKATALOG = ?, KATALOG_NAME = ?, IADE_AKTIF = ?, "
                           "ISKAMPANYA = ?, SANALPOS_ISACTIVE = ?, SANALPOS_EXTERNAL = 0, PRG_BILGI = ?, "
                           "MUSTERIISIM = ?"),
            {acik ? 1 : 0, QStringLiteral("Oto Katalog"), acik ? 1 : 0, acik ? 1 : 0, acik ? 1 : 0,
             QStringLiteral("Destek hattı 0850"), acik ? QStringLiteral("E") : QStringLiteral("H")}));
        ScriptedPresenter p;
        TestKurulumu k(m_server->port(), TestKurulumu::kurulumGrubu(1, QStringLiteral("BAYI01")));
        ManualClock clock;
        ModalSurucu surucu;
        surucu.kod = QStringLiteral("BAYI01");
        surucu.sifre = QStringLiteral("1234");
        TfrmListeMain w(clock);
        w.veriModuluOlustur();
        w.show();
        QTRY_VERIFY_WITH_TIMEOUT(w.calisiyor(), 20000);
        QAction* katalog = w.findChild<QAction*>(QStringLiteral("katalogAction"));
        QCOMPARE(katalog->isVisible(), acik);
        // The catalogue caption comes from KATALOG_NAME whether or not the action is visible.
        QCOMPARE(katalog->text(), QStringLiteral("Oto Katalog"));
        QCOMPARE(w.findChild<QAction*>(QStringLiteral("iadeAction"))->isVisible(), acik);
        QCOMPARE(w.findChild<QAction*>(QStringLiteral("kampanyaAction"))->isVisible(), acik);
        QCOMPARE(w.findChild<QAction*>(QStringLiteral("sanalPosAction"))->isVisible(), acik);
        // isVisibleTo(&w) judges the label relative to the main window, so the result reflects the
        // setting and not whether the window itself is on screen.
        QCOMPARE(w.findChild<QLabel*>(QStringLiteral("musteriIsimLabel"))->isVisibleTo(&w), acik);
        QCOMPARE(w.findChild<QLabel*>(QStringLiteral("durumPanel6Label"))->text(),
                 QStringLiteral("Destek hattı 0850"));
        p.expectQuestion(true);
        w.close();
    }

    // The main window is built but neither shown nor logged in. The grid is a separate top-level
    // view with 200 rows so it can scroll, and focus is put on another widget, so the wheel must
    // act on the grid without it having focus.
    void wheelOverAGridScrollsOneStep() {
        TestKurulumu k(m_server->port(), TestKurulumu::kurulumGrubu(1, QStringLiteral("BAYI01")));
        ManualClock clock;
        TfrmListeMain w(clock);
        QStandardItemModel model(200, 3);
        QTableView grid;
        grid.setModel(&model);
        grid.resize(300, 200);
        QLineEdit baska;
        baska.show();
        grid.show();
        baska.setFocus();
        QScrollBar* bar = grid.verticalScrollBar();
        QCOMPARE(bar->value(), 0);
        // Sends a vertical wheel event with angle delta (0, delta) straight to the grid's viewport
        // at (20, 20), synchronously. A negative delta scrolls downwards.
        const auto tekerlek = [&](int delta) {
            const QPointF yer(20, 20);
            QWheelEvent e(yer, grid.viewport()->mapToGlobal(yer), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(grid.viewport(), &e);
            return e.isAccepted();
        };
        // Trace with step s: -360 gives s, then 0 gives 2s, then +120 brings it back to s. Each
        // event moves one step whatever its size, the direction comes only from the sign, and zero
        // is treated as down.
        tekerlek(-120 * 3); // three notches down: still one step
        QCOMPARE(bar->value(), bar->singleStep());
        tekerlek(0); // zero counts as down
        QCOMPARE(bar->value(), 2 * bar->singleStep());
        tekerlek(120);
        QCOMPARE(bar->value(), bar->singleStep());
    }

    // The focused edit control, in the main window's dialogs too, has the
    // settings' focus colour; the others keep the plain base colour.
    void focusedEditHasTheFocusColour() {
        // No login happens here; only the window is constructed. The dialog is a separate
        // top-level window with no parent.
        TestKurulumu k(m_server->port(), TestKurulumu::kurulumGrubu(1, QStringLiteral("BAYI01")));
        ManualClock clock;
        TfrmListeMain w(clock);
        QDialog pencere;
        auto* odakli = new QLineEdit(&pencere);
        auto* diger = new QLineEdit(&pencere);
        diger->move(0, 40);
        pencere.show();
        pencere.activateWindow();
        // Focus goes only to widgets of the active window, so the dialog must be active before
        // setFocus. QTRY_VERIFY then polls until the focus arrives.
        QVERIFY(QTest::qWaitForWindowActive(&pencere));
        odakli->setFocus();
        QTRY_VERIFY(odakli->hasFocus());
        // Samples the pixel at the control's centre, away from its frame, from a grab of the
        // control.
        const auto ortasi = [](QLineEdit* e) {
            const QImage resim = e->grab().toImage();
            return QColor(resim.pixel(resim.width() / 2, resim.height() / 2));
        };
        QCOMPARE(ortasi(odakli), tColor(0xB9FFFF));
        // The unfocused control must show some other colour.
        QVERIFY(ortasi(diger) != tColor(0xB9FFFF));
    }

    // Answering no to the exit question keeps the window open and writes no exit time. The exit
    // action then asks again and, answered yes, closes the window and logs out.
    void noOnClosingKeepsTheWindow() {
        ScriptedPresenter p;
        TestKurulumu k(m_server->port(), TestKurulumu::kurulumGrubu(1, QStringLiteral("BAYI01")));
        ManualClock clock;
        ModalSurucu surucu;
        surucu.kod = QStringLiteral("BAYI01");
        surucu.sifre = QStringLiteral("1234");
        TfrmListeMain w(clock);
        w.veriModuluOlustur();
        w.show();
        QTRY_VERIFY_WITH_TIMEOUT(w.calisiyor(), 20000);
        const int id = w.mantik().dm().BaglantiId;
        p.expectQuestion(false);
        w.close();
        QVERIFY(w.isVisible());
        QVERIFY(!cikisYazildi(id));
        QVERIFY(p.verify());
        p.expectQuestion(true);
        // The toolbar's exit action goes through the same question as closing the window.
        w.findChild<QAction*>(QStringLiteral("cikisAction"))->trigger();
        QVERIFY(!w.isVisible());
        QVERIFY(cikisYazildi(id));
    }

    // With vazgec set, the login window is cancelled. Code and password stay empty because nothing
    // is submitted.
    void cancelledLoginEndsTheProgram() {
        ScriptedPresenter p;
        TestKurulumu k(m_server->port(), TestKurulumu::kurulumGrubu(1, QStringLiteral("BAYI01")));
        ManualClock clock;
        ModalSurucu surucu;
        surucu.vazgec = true;
        TfrmListeMain w(clock);
        w.veriModuluOlustur();
        w.show();
        // The window hiding marks the end. calisiyor and girisYapildi stay false and the presenter
        // records nothing.
        QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), 20000);
        QVERIFY(!w.calisiyor());
        QVERIFY(!w.mantik().oturum().girisYapildi);
        QVERIFY(p.entries().isEmpty()); // no exit question, no message
    }

    void forcedChangeCannotBeCancelled() {
        // BAYI05 on terminal 1 logs in with the initial password of this
        // installation.
        ScriptedPresenter p;
        // The terminal-1 group gets an extra IlkSifreOzeti= line holding the digest of "1234", the
        // same password the driver types, so the login counts as using the initial password.
        TestKurulumu k(m_server->port(),
                       TestKurulumu::kurulumGrubu(1, QStringLiteral("BAYI05"), 1) +
                           "IlkSifreOzeti=" + passwordDigest(QStringLiteral("1234")).toUtf8() + "\n");
        ManualClock clock;
        ModalSurucu surucu;
        surucu.kod = QStringLiteral("BAYI05");
        surucu.sifre = QStringLiteral("1234");
        TfrmListeMain w(clock);
        w.veriModuluOlustur();
        w.show();
        QTRY_VERIFY_WITH_TIMEOUT(w.calisiyor(), 20000);
        // First giris, then the cancelled change ("sifre"), then the completed one. The cancel
        // alone did not let the program start.
        QCOMPARE(surucu.gorulen, (QStringList{QStringLiteral("giris"), QStringLiteral("sifre"),
                                              QStringLiteral("sifre-degistir")}));
        // Collects only the texts of the presenter's messages, so contains() can find each notice
        // regardless of order.
        const QStringList mesajlar = [&] {
            QStringList l;
            for (const auto& e : p.messages())
                l << e.text;
            return l;
        }();
        QVERIFY(mesajlar.contains(QStringLiteral("İlk şifreyi kesinlikle değiştirmeniz gerekiyor...")));
        QVERIFY(mesajlar.contains(QStringLiteral("Şifreniz başarıyla değiştirildi....")));
        // The customer row now stores the digest of yeniSifre, which shows the change reached the
        // server.
        QCOMPARE(StandinServer::scalar(
                     yonetim(), QStringLiteral("SELECT sifre1 FROM TB_CARISABIT WHERE CARI_KOD = 'BAYI05'"))
                     .toString(),
                 passwordDigest(surucu.yeniSifre));
        p.expectQuestion(true);
        w.close();
    }
};

// QTEST_MAIN builds a QApplication, which the widgets in these tests need.
QTEST_MAIN(TestListeMain)
#include "tst_listemain.moc"
