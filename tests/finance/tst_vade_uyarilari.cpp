// The due-date warnings plugged into the real main window, offscreen
// against the stand-in server, as the demo dealer meets them: after the
// login the cheque reminder (and with OzelYaslandirma the on-screen ageing,
// which opens "Finans" on its tab when the first item is overdue), and the
// same sequence again when the customer changes, with nothing of the
// previous customer left on the page.
#include "Bildirim.h"
#include "FinansSayfasi.h"
#include "GirisEkrani.h"
#include "GirisYanitlayici.h"
#include "ListeMain.h"
#include "ManualClock.h"
#include "ModalDialog.h"
#include "Properties.h"
#include "ScriptedPresenter.h"
#include "StandinServer.h"
#include "SurecPencereleri.h"
#include "TestKurulumu.h"
#include "TestNetwork.h"
#include "Utilities.h"
#include "YaslandirmaSekmeleri.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

class TestVadeUyarilari : public QObject {
    Q_OBJECT

private slots:
    void girisVeMusteriDegisimi_data();
    void girisVeMusteriDegisimi();
};

void TestVadeUyarilari::girisVeMusteriDegisimi_data() {
    QTest::addColumn<bool>("ozel");
    QTest::newRow("OzelYaslandirma off") << false;
    QTest::newRow("OzelYaslandirma on") << true;
}

void TestVadeUyarilari::girisVeMusteriDegisimi() {
    QFETCH(bool, ozel);
    FailingPublicIpLookup ip;
    StandinServer server;
    QVERIFY2(server.isValid(), qPrintable(server.errorString()));
    ScriptedPresenter p;
    TestKurulumu k(server.port(), TestKurulumu::kurulumGrubu(1, QStringLiteral("BAYI01")));
    QVERIFY(iniWrite(TProperties::iniDosyasi(), QStringLiteral("Derleme"), QStringLiteral("OzelYaslandirma"),
                     ozel ? QStringLiteral("True") : QStringLiteral("False")));
    ManualClock clock;
    ModalYanitlayici yanit(girisYanitlayici(QStringLiteral("BAYI01"), QStringLiteral("1234")));

    TfrmListeMain w(clock);
    w.veriModuluOlustur();
    TfrmPreloader bekleme(&w);
    w.setBekleme(&bekleme);
    w.show();
    QTRY_VERIFY_WITH_TIMEOUT(w.calisiyor(), 20000);
    QCOMPARE(w.mantik().props().OzelYaslandirma, ozel);

    QStringList metinler;
    for (const ScriptedPresenter::Entry& m : p.messages())
        metinler << m.text;
    QCOMPARE(metinler.count(cekSenetUyariMetni(QStringLiteral("Çek"))), 1);
    auto* finans = w.findChild<TFinansSayfasi*>();
    QVERIFY(finans);
    TYaslandirmaSekmesi* yas = finans->yaslandirmaSekmesi();
    QCOMPARE(finans->sekmeler()->isTabVisible(finans->sekmeler()->indexOf(yas)), ozel);
    // BAYI01's oldest item is overdue: with the setting "Finans" opens on the ageing.
    QCOMPARE(w.acikSayfa() == Sayfa::Finans, ozel);
    if (ozel) {
        QVERIFY(w.findChild<QAction*>(QStringLiteral("finansAction"))->isChecked());
        QCOMPARE(finans->sekmeler()->currentWidget(), yas);
        QCOMPARE(yas->grid()->model()->rowCount(), 7);
    }
    // The reminder read today's cheque into the pending documents.
    QCOMPARE(finans->evrakSekmesi()->grid()->model()->rowCount(), 1);

    // A customer change: emptied first, then the sequence for BAYI04.
    p.clear();
    w.mantik().user().CariKodu = QStringLiteral("BAYI04");
    w.mantik().eklentiler().calistir(MusteriOlayi::CariHareketTemizle);
    QCOMPARE(finans->evrakSekmesi()->grid()->model()->rowCount(), 0);
    QCOMPARE(yas->grid()->model()->rowCount(), 0);
    QCOMPARE(yas->kutu(QStringLiteral("Kod:"))->text(), QString());
    w.mantik().eklentiler().calistir(MusteriOlayi::VadeKontrolleri);
    QCOMPARE(p.lastMessage(), cekSenetUyariMetni(QStringLiteral("Senet")));
    QCOMPARE(p.lastKind(), int(MesajDikkat));
    QCOMPARE(yas->grid()->model()->rowCount(), ozel ? 3 : 0);
    QCOMPARE(yas->kutu(QStringLiteral("Kod:"))->text(), ozel ? QStringLiteral("BAYI04") : QString());

    // The demo dealer's basket holds lines: leaving asks about the basket.
    w.mantik().user().CariKodu = QStringLiteral("BAYI01");
    p.expectQuestion(true,
                     QStringLiteral("Sepetinizde ürün bulunmaktadır. Göndermeden çıkmak istiyormusunuz."));
    w.close();
    QVERIFY(p.verify());
}

QTEST_MAIN(TestVadeUyarilari)
#include "tst_vade_uyarilari.moc"
