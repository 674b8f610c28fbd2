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
#include "ScriptedPresenter.h"
#include "StandinServer.h"
#include "TestKurulumu.h"
#include "TestNetwork.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <memory>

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

        whenModal([](QWidget* modal) {
            auto* g = qobject_cast<TfrmGirisEkrani*>(modal);
            QVERIFY(g);
            g->kullaniciKodu()->setText(QStringLiteral("BAYI01"));
            g->sifre()->setText(QStringLiteral("1234"));
            QTimer::singleShot(0, g, [g] { g->girisButton()->click(); });
        });
        w.show();
        QTRY_VERIFY_WITH_TIMEOUT(w.calisiyor(), 20000);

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
};

QTEST_MAIN(TestEklenti)
#include "tst_eklenti.moc"
