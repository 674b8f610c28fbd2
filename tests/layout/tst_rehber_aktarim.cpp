// "Excel'e Aktar" on a lookup grid: the grid actions reach the lookup
// window the program opens, and the entry writes that grid's rows.
#include "BaseRehberForm.h"
#include "DisaAktarmaEklentisi.h"
#include "ModalDialog.h"
#include "StandinServer.h"
#include "TestDir.h"

#include <QAction>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTableView>
#include <QTest>

class TestRehberAktarim : public QObject {
    Q_OBJECT
private slots:
    void lookupGridExports();
};

void TestRehberAktarim::lookupGridExports() {
    StandinServer server;
    QVERIFY2(server.isValid(), qPrintable(server.errorString()));
    QSqlDatabase db = server.openDatabase(QStringLiteral("rehber"));
    TestDir dir;
    // The exporter asks this function for a file name and gets "musteriler". The expected ".xlsx"
    // ending shows the exporter adds the extension itself.
    GridAktarici aktarici([&](const QString&) { return dir.file(QStringLiteral("musteriler")); });
    GridEylemleri eylemler;
    eylemler.ekle(aktarici.eylem());
    RehberPenceresiAcici acici;
    // Giving the actions to the window opener is what puts the export action on the grids of the
    // lookup windows it opens.
    acici.setGridEylemleri(&eylemler);
    TRehber rehber([&db] { return db; }, &acici);
    int satir = 0;
    bool menude = false;
    // This runs on the modal lookup window. It fills the grid, records the row count, checks that
    // the export action is among the grid's actions, triggers it, then rejects so that
    // RehberCreate returns.
    whenModal([&](QWidget* w) {
        auto* form = qobject_cast<TBaseRehberForm*>(w);
        QVERIFY(form);
        form->Bul();
        satir = form->grid()->model()->rowCount();
        auto* eylem = form->grid()->findChild<QAction*>(QStringLiteral("excelAktarAction"));
        QVERIFY(eylem);
        menude = form->grid()->actions().contains(eylem);
        eylem->trigger();
        form->reject();
    });
    rehber.RehberCreate(rbMusteri, false);
    QVERIFY(satir > 0);
    QVERIFY(menude);
    QCOMPARE(aktarici.yazilanDosya(), dir.file(QStringLiteral("musteriler.xlsx")));
    QProcess p;
    // The Python helper reads the written workbook and prints JSON. Its first sheet must have
    // exactly one row more than the grid showed.
    p.start(QStringLiteral(PYTHON3),
            {QStringLiteral(TABLO_OKU), aktarici.yazilanDosya(), QStringLiteral("1")});
    QVERIFY(p.waitForFinished(60000));
    const QJsonArray s = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
    QCOMPARE(s.at(0)[QStringLiteral("nrows")].toInt(), satir + 1);
}

QTEST_MAIN(TestRehberAktarim)
#include "tst_rehber_aktarim.moc"
