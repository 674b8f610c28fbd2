// The catalogue plugged into the real main window, offscreen against the
// stand-in server, as a dealer meets it: the search page is the "Arama"
// page, its filter lists are loaded at start-up, Ctrl+F brings it back from
// another page with the focus in the quick text, and Enter there searches.
#include "AramaSayfasi.h"
#include "Bildirim.h"
#include "GirisEkrani.h"
#include "GirisYanitlayici.h"
#include "ListeMain.h"
#include "ManualClock.h"
#include "ModalDialog.h"
#include "ScriptedPresenter.h"
#include "StandinServer.h"
#include "SurecPencereleri.h"
#include "TestKurulumu.h"
#include "TestNetwork.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class TestKatalogEklentisi : public QObject {
    Q_OBJECT

private slots:
    void dealerSearchesFromTheMainWindow();
};

void TestKatalogEklentisi::dealerSearchesFromTheMainWindow() {
    FailingPublicIpLookup ip;
    StandinServer server;
    QVERIFY2(server.isValid(), qPrintable(server.errorString()));
    ScriptedPresenter p;
    TestKurulumu k(server.port(), TestKurulumu::kurulumGrubu(1, QStringLiteral("BAYI01")));
    ManualClock clock;
    ModalYanitlayici yanit(girisYanitlayici(QStringLiteral("BAYI01"), QStringLiteral("1234")));

    TfrmListeMain w(clock);
    w.veriModuluOlustur();
    TfrmPreloader bekleme(&w);
    w.setBekleme(&bekleme);
    w.show();
    QTRY_VERIFY_WITH_TIMEOUT(w.calisiyor(), 20000);

    auto* sayfa = w.findChild<TAramaSayfasi*>();
    QVERIFY(sayfa);
    QCOMPARE(sayfa->sayfa(), Sayfa::Arama);
    // The filter lists were loaded at start-up.
    QVERIFY(sayfa->tedarikci()->count() > 1);
    QVERIFY(sayfa->aracMarka()->count() > 1);
    QVERIFY(sayfa->anaKategori()->count() > 1);

    // From another page, Ctrl+F opens the search with the focus in the quick text.
    w.findChild<QAction*>(QStringLiteral("sepetAction"))->trigger();
    QCOMPARE(w.acikSayfa(), Sayfa::Sepet);
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(&w, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(w.acikSayfa(), Sayfa::Arama);
    QTRY_VERIFY(sayfa->hizliArama()->hasFocus());

    // Typed lower case, searched upper case; Enter searches.
    QTest::keyClicks(sayfa->hizliArama(), QStringLiteral("bos100"));
    QCOMPARE(sayfa->hizliArama()->text(), QStringLiteral("BOS100"));
    QTest::keyClick(sayfa->hizliArama(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(sayfa->grid()->model()->rowCount() > 0 &&
                                 !sayfa->satirSayisi()->text().contains(QStringLiteral("yükleniyor")),
                             20000);
    // Only the demo dealer's due-date reminders after the login (docs/ageing.md).
    for (const ScriptedPresenter::Entry& m : p.messages())
        QVERIFY2(m.text.startsWith(QStringLiteral("Ödemesi gelen ")) ||
                     m.text.startsWith(QStringLiteral("Vadesi Geçmiş Ödenmeyen Borç Tutarınız ")),
                 qPrintable(m.text));

    // The demo dealer's basket holds lines: leaving asks about the basket.
    p.expectQuestion(true,
                     QStringLiteral("Sepetinizde ürün bulunmaktadır. Göndermeden çıkmak istiyormusunuz."));
    w.close();
    QVERIFY(p.verify());
}

QTEST_MAIN(TestKatalogEklentisi)
#include "tst_katalog_eklentisi.moc"
