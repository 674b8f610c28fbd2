// The basket plugged into the real main window, offscreen against the
// stand-in server: a customer change while the basket page is open shows
// the new customer's lines, never the previous customer's.
#include "Bildirim.h"
#include "GirisEkrani.h"
#include "GirisYanitlayici.h"
#include "ListeMain.h"
#include "ManualClock.h"
#include "ModalDialog.h"
#include "ScriptedPresenter.h"
#include "SepetSayfasi.h"
#include "StandinServer.h"
#include "SurecPencereleri.h"
#include "TestKurulumu.h"
#include "TestNetwork.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>

class TestSepetEklentisi : public QObject {
    Q_OBJECT

private slots:
    void customerChangeShowsTheNewCustomersBasket();
};

namespace {

// The products of a customer's basket, from the table.
QSet<QString> sepettekiler(QSqlDatabase& db, const QString& cari) {
    QSet<QString> s;
    QSqlQuery q = StandinServer::query(
        db, QStringLiteral("SELECT stok_kodu FROM tb_sepet WHERE cari_kodu = ?"), {cari});
    while (q.next())
        s.insert(q.value(0).toString());
    return s;
}

// The products the basket page lists.
QSet<QString> listelenenler(TSepetSayfasi& sayfa) {
    QSet<QString> s;
    // Collected as a set, so the comparison with the table ignores row order.
    for (int r = 0; r < sayfa.model()->rowCount(); ++r)
        s.insert(sayfa.model()->urun(r).stokKodu);
    return s;
}

} // namespace

// Runs the real window against its own server. The expected baskets are read from the table before
// login, so the later compares use the same data the window sees.
void TestSepetEklentisi::customerChangeShowsTheNewCustomersBasket() {
    FailingPublicIpLookup ip;
    StandinServer server;
    QVERIFY2(server.isValid(), qPrintable(server.errorString()));
    QSqlDatabase db = server.openDatabase(QStringLiteral("kontrol"));
    const QSet<QString> ilk = sepettekiler(db, QStringLiteral("BAYI01"));
    const QSet<QString> sonraki = sepettekiler(db, QStringLiteral("BAYI05"));
    // Both baskets must be non-empty and different; otherwise showing the previous customer's
    // lines would go unnoticed.
    QVERIFY(!ilk.isEmpty());
    QVERIFY(!sonraki.isEmpty());
    QVERIFY(ilk != sonraki);

    ScriptedPresenter p;
    // The setup and the scripted login answer both use BAYI01, so the window opens on BAYI01's
    // basket.
    TestKurulumu k(server.port(), TestKurulumu::kurulumGrubu(1, QStringLiteral("BAYI01")));
    ManualClock clock;
    ModalYanitlayici yanit(girisYanitlayici(QStringLiteral("BAYI01"), QStringLiteral("1234")));
    TfrmListeMain w(clock);
    w.veriModuluOlustur();
    TfrmPreloader bekleme(&w);
    w.setBekleme(&bekleme);
    w.show();
    // Waits up to 20 seconds for login and loading to finish before any action is triggered.
    QTRY_VERIFY_WITH_TIMEOUT(w.calisiyor(), 20000);

    w.findChild<QAction*>(QStringLiteral("sepetAction"))->trigger();
    QCOMPARE(w.acikSayfa(), Sayfa::Sepet);
    auto* sayfa = w.findChild<TSepetSayfasi*>();
    QVERIFY(sayfa);
    QCOMPARE(listelenenler(*sayfa), ilk);
    // The quick order opens from the basket page.
    auto* hizli = sayfa->findChild<QPushButton*>(QStringLiteral("hizliSiparisButton"));
    QVERIFY(hizli);
    QCOMPARE(hizli->accessibleName(), QStringLiteral("Hızlı Sipariş"));
    QVERIFY(hizli->isVisibleTo(sayfa));

    // Changes the customer from the left panel while the basket page is open. The page must stay
    // open, list BAYI05's products and show their count.
    w.mantik().musteriSecim().solPanelCariSec(QStringLiteral("BAYI05"));
    QCOMPARE(w.acikSayfa(), Sayfa::Sepet);
    QCOMPARE(listelenenler(*sayfa), sonraki);
    QCOMPARE(sayfa->satirSayisiLabel()->text(), QString::number(sonraki.size()));

    // BAYI05's basket is non-empty, so closing asks this question. The scripted yes lets the close
    // proceed, and verify checks that the question came.
    p.expectQuestion(true,
                     QStringLiteral("Sepetinizde ürün bulunmaktadır. Göndermeden çıkmak istiyormusunuz."));
    w.close();
    QVERIFY(p.verify());
}

QTEST_MAIN(TestSepetEklentisi)
#include "tst_sepet_eklentisi.moc"
