// How a subsystem plugs into the main window, with the worked example of
// docs/plugging-in.md (tests/app/ornek): its page replaces the empty one and
// switches from the toolbar, its step runs in the start-up sequence, its
// timer runs on the program's clock from the end of the sequence to the
// shutdown, its shutdown step runs, and its product action is offered on a
// product grid for the products its rule allows.
#include "EylemMenusu.h"
#include "GirisEkrani.h"
#include "IstekEklentisi.h"
#include "ListeMain.h"
#include "ManualClock.h"
#include "ModalDialog.h"
#include "Rehber.h"
#include "ScriptedPresenter.h"
#include "SolPanelCari.h"
#include "StandinServer.h"
#include "TestKurulumu.h"
#include "TestNetwork.h"

#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Answers every lookup with one code.
class SabitRehber final : public RehberAcici {
public:
    explicit SabitRehber(QString kod)
        : m_kod(std::move(kod)) {}
    QString ac(const QSqlDatabase&, TRehberListType, const QString&) override { return m_kod; }

private:
    QString m_kod;
};

// Shows the main window and logs in through its login window; true once the
// start-up sequence has run.
bool girisYap(TfrmListeMain& w, const QString& kod) {
    whenModal([kod](QWidget* modal) {
        auto* g = qobject_cast<TfrmGirisEkrani*>(modal);
        QVERIFY(g);
        g->kullaniciKodu()->setText(kod);
        g->sifre()->setText(QStringLiteral("1234"));
        QTimer::singleShot(0, g, [g] { g->girisButton()->click(); });
    });
    w.show();
    return QTest::qWaitFor([&w] { return w.calisiyor(); }, 20000);
}

} // namespace

class TestEklenti : public QObject {
    Q_OBJECT

    std::unique_ptr<StandinServer> m_server;
    std::unique_ptr<FailingPublicIpLookup> m_failingIp;

private slots:
    void initTestCase() {
        m_failingIp = std::make_unique<FailingPublicIpLookup>();
        m_server = std::make_unique<StandinServer>();
        QVERIFY2(m_server->isValid(), qPrintable(m_server->errorString()));
        // No server notices: the login window is the only modal one.
        const QSqlDatabase db = m_server->connection(QStringLiteral("yonetim"));
        QVERIFY(StandinServer::query(db, QStringLiteral("DELETE FROM TB_REKLAM")).isActive());
    }

    void cleanupTestCase() {
        QSqlDatabase::database(QStringLiteral("yonetim"), false).close();
        QSqlDatabase::removeDatabase(QStringLiteral("yonetim"));
        m_server.reset();
        m_failingIp.reset();
    }

    void subsystemPlugsIntoTheMainWindow() {
        ScriptedPresenter p;
        TestKurulumu k(m_server->port(), TestKurulumu::kurulumGrubu(1, QStringLiteral("BAYI01")));
        ManualClock clock;
        // What app/ does: the catalogue's product actions outlive the
        // window; the subsystem registers once the data module exists.
        UrunEylemleri urunEylemleri;
        TfrmListeMain w(clock);
        w.veriModuluOlustur();
        auto eklenti = std::make_unique<IstekEklentisi>(urunEylemleri);
        IstekEklentisi& istek = *eklenti;
        w.mantik().eklentiEkle(std::move(eklenti));

        auto* sayfa = qobject_cast<TIstekSayfasi*>(w.sayfaWidget(Sayfa::IstekOneri));
        QVERIFY(sayfa);
        QCOMPARE(sayfa->objectName(), QStringLiteral("istekOneriSayfa"));

        QVERIFY(girisYap(w, QStringLiteral("BAYI01")));

        // The start-up step ran; the page follows the permission it declared.
        QCOMPARE(istek.cari, QStringLiteral("BAYI01"));
        QCOMPARE(sayfa->isEnabled(), w.mantik().musteriSecim().yetkiler().siparisGecebilme);
        w.sayfaEylemi(Sayfa::IstekOneri)->trigger();
        QCOMPARE(w.acikSayfa(), Sayfa::IstekOneri);
        QVERIFY(sayfa->isVisible());

        // The timer runs on the program's clock.
        QCOMPARE(istek.tikSayisi, 0);
        clock.advance(IstekEklentisi::kAralikMs);
        QCOMPARE(istek.tikSayisi, 1);

        // A product grid offers the action for a product with a code only.
        QStandardItemModel model(2, 2);
        model.setItem(0, 0, new QStandardItem(QStringLiteral("AKU-100")));
        model.setItem(0, 1, new QStandardItem(QStringLiteral("Akü 60 Ah")));
        model.setItem(1, 1, new QStandardItem(QStringLiteral("Kodsuz satır")));
        QTableView grid;
        grid.setModel(&model);
        EylemMenusu<Urun> menu(&grid, urunEylemleri, [&grid]() -> std::optional<Urun> {
            const QModelIndex i = grid.currentIndex();
            if (!i.isValid())
                return std::nullopt;
            return Urun{i.siblingAtColumn(0).data().toString(), i.siblingAtColumn(1).data().toString()};
        });
        QAction* ekle = grid.findChild<QAction*>(QStringLiteral("istegeEkleAction"));
        QVERIFY(ekle);
        QCOMPARE(ekle->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_I));
        QVERIFY(menu.sunulanlar().isEmpty()); // no row yet
        grid.setCurrentIndex(model.index(1, 1));
        QVERIFY(menu.sunulanlar().isEmpty());
        ekle->trigger();
        QVERIFY(istek.istekler.isEmpty());
        grid.setCurrentIndex(model.index(0, 1));
        QCOMPARE(menu.sunulanlar(), QList<QAction*>{ekle});
        ekle->trigger();
        QCOMPARE(istek.istekler, QStringList{QStringLiteral("AKU-100")});
        QCOMPARE(sayfa->findChild<QLabel*>(QStringLiteral("istekListesiLabel"))->text(),
                 QStringLiteral("BAYI01: AKU-100"));

        // The shutdown stops the timer and runs the shutdown step.
        p.expectQuestion(true);
        w.close();
        QVERIFY(p.verify());
        QVERIFY(istek.kapandi);
        clock.advance(IstekEklentisi::kAralikMs);
        QCOMPARE(istek.tikSayisi, 1);
    }

    // The customer's permission row switches the window's own features: a
    // dealer whose row forbids the POS does not see "Sanal Pos"; one without
    // a row sees it.
    void permissionRowSwitchesFeatures_data() {
        QTest::addColumn<QString>("kod");
        QTest::addColumn<int>("terminal");
        QTest::addColumn<bool>("sanalPos");
        QTest::newRow("BAYI01 terminal 1, no row") << "BAYI01" << 1 << true;
        QTest::newRow("BAYI01 terminal 2, POS off") << "BAYI01" << 2 << false;
        QTest::newRow("BAYI02, POS off") << "BAYI02" << 1 << false;
    }

    void permissionRowSwitchesFeatures() {
        QFETCH(QString, kod);
        QFETCH(int, terminal);
        QFETCH(bool, sanalPos);
        ScriptedPresenter p;
        const QSqlDatabase db = m_server->connection(QStringLiteral("yonetim"));
        QVERIFY(StandinServer::query(db, QStringLiteral("UPDATE TB_AYARLAR SET SANALPOS_ISACTIVE = 1, "
                                                        "SANALPOS_EXTERNAL = 0"))
                    .isActive());
        TestKurulumu k(m_server->port(), TestKurulumu::kurulumGrubu(1, kod, terminal));
        ManualClock clock;
        TfrmListeMain w(clock);
        w.veriModuluOlustur();
        QVERIFY(girisYap(w, kod));
        QCOMPARE(w.mantik().musteriSecim().yetkiler().sanalPos, sanalPos);
        QCOMPARE(w.sayfaEylemi(Sayfa::SanalPos)->isVisible(), sanalPos);
        p.expectQuestion(true);
        w.close();
    }

    // A sales representative with the quick customer panel on: the panel
    // and the "Online Müşteri" page are docked in the main window, the
    // panel lists the representative's customers, and a double-click on one
    // makes it the current customer.
    void quickPanelAndOnlinePageInTheMainWindow() {
        ScriptedPresenter p;
        const QSqlDatabase db = m_server->connection(QStringLiteral("yonetim"));
        QVERIFY(
            StandinServer::query(db, QStringLiteral("UPDATE TB_AYARLAR SET SEPET_HIZLICARI = 1")).isActive());
        QStringList beklenen;
        QSqlQuery q = StandinServer::query(
            db, QStringLiteral(
                    "SELECT CARI_KOD FROM TB_CARISABIT WHERE PLASIYER_KODU = 'P01' ORDER BY CARI_KOD"));
        while (q.next())
            beklenen << q.value(0).toString();
        QVERIFY(beklenen.size() > 1);

        SabitRehber rehber(QStringLiteral("BAYI02")); // the start-up customer choice
        setVarsayilanRehberAcici(&rehber);
        const auto geriAl = qScopeGuard([] { setVarsayilanRehberAcici(nullptr); });
        TestKurulumu k(m_server->port(), TestKurulumu::kurulumGrubu(0, QStringLiteral("PLS01")));
        ManualClock clock;
        TfrmListeMain w(clock);
        w.veriModuluOlustur();
        QVERIFY(girisYap(w, QStringLiteral("PLS01")));
        QCOMPARE(w.mantik().user().CariKodu, QStringLiteral("BAYI02"));

        auto* panelDock = w.findChild<QDockWidget*>(QStringLiteral("hizliCariDock"));
        auto* onlineDock = w.findChild<QDockWidget*>(QStringLiteral("onlineMusteriDock"));
        QVERIFY(panelDock && onlineDock);
        QCOMPARE(w.dockWidgetArea(panelDock), Qt::LeftDockWidgetArea);
        QVERIFY(panelDock->isVisible());
        QCOMPARE(w.tabifiedDockWidgets(panelDock), QList<QDockWidget*>{onlineDock});
        auto* panel = qobject_cast<TSolPanelCariWidget*>(panelDock->widget());
        QVERIFY(panel);
        QStringList listelenen;
        for (int r = 0; r < panel->panel().model().rowCount(); ++r)
            listelenen << panel->panel().model().deger(r, QStringLiteral("CARI_KOD")).toString();
        QCOMPARE(listelenen, beklenen);

        // The online page lists the representative's customers connected
        // now: BAYI01's program connection.
        QSqlDatabase bayi = m_server->openDatabase(QStringLiteral("bayi01"), StandinServer::companyDatabase(),
                                                   {}, {}, QStringLiteral("BAYI01.t1.v1.0.0.1"));
        QVERIFY(bayi.isOpen());
        const auto bayiKapat = qScopeGuard([&bayi] {
            bayi.close();
            bayi = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("bayi01"));
        });
        auto* online = qobject_cast<TOnlineMusteriSayfasi*>(onlineDock->widget());
        QVERIFY(online);
        p.clear(); // BAYI02's lock message at the login
        online->findChild<QPushButton*>(QStringLiteral("yenileButton"))->click();
        QVERIFY(p.messages().isEmpty());
        QStringList bagli;
        for (int r = 0; r < online->liste().model().rowCount(); ++r)
            bagli << online->liste().model().deger(r, QStringLiteral("cari_kod")).toString();
        QVERIFY2(bagli.contains(QStringLiteral("BAYI01")), qPrintable(bagli.join(QLatin1Char(','))));

        // A double-click on a card makes it the current customer.
        const int r = int(listelenen.indexOf(QStringLiteral("BAYI03")));
        QVERIFY(r >= 0);
        QTableView* liste = panel->liste();
        const QModelIndex i = liste->model()->index(r, 0);
        liste->scrollTo(i);
        const QPoint nokta = liste->visualRect(i).center();
        QVERIFY(liste->viewport()->rect().contains(nokta));
        QTest::mouseClick(liste->viewport(), Qt::LeftButton, {}, nokta);
        QTest::mouseDClick(liste->viewport(), Qt::LeftButton, {}, nokta);
        QCOMPARE(w.mantik().user().CariKodu, QStringLiteral("BAYI03"));

        p.expectQuestion(true);
        w.close();
        QVERIFY(p.verify());
    }
};

QTEST_MAIN(TestEklenti)
#include "tst_eklenti.moc"
