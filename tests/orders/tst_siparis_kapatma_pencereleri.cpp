// The lock dialog, the balance operation dialog, the back office's
// operations tab and the order closing window offscreen, over the stand-in
// server: what a user meets in them.
#include "ProgramUser.h"
#include "Properties.h"
#include "ScriptedPresenter.h"
#include "SiparisBakiyeIslem.h"
#include "SiparisBakiyeIslemForm.h"
#include "SiparisKapatma.h"
#include "SiparisKapatmaForm.h"
#include "SiparisKilit.h"
#include "SiparisKilitForm.h"
#include "SiparisTakip.h"
#include "SqlErpLink.h"
#include "StandinServer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlError>
#include <QTableView>
#include <QtTest>

class TestSiparisKapatmaPencereleri : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void lockDialog();
    void balanceDialog();
    void operationsTabOpensTheRightWindow();
    void closingWindow();

private:
    // Runs one scalar query on the shared connection with positional bound values, so the tests
    // can read back what a dialog wrote without going through the code under test.
    QVariant deger(const QString& sql, const QVariantList& values = {}) const {
        return StandinServer::scalar(m_db, sql, values);
    }
    // Created in initTestCase and kept for the whole run, so the database opened from it stays
    // available to every slot, and rows a slot changes stay changed for the slots after it.
    std::unique_ptr<StandinServer> m_server;
    QSqlDatabase m_db;
    // Support user with type 2 and code DESTEK, used for the lock, operations and closing windows;
    // m_pls below is a sales-rep user tied to customer BAYI01, used for the balance dialog.
    TProgramUser m_destek;
    TProgramUser m_pls;
    TProperties m_props;
};

// QtTest runs this before the other slots; a server that fails to start stops the run here, and
// errorString is printed with the failure.
void TestSiparisKapatmaPencereleri::initTestCase() {
    m_server = std::make_unique<StandinServer>();
    QVERIFY2(m_server->isValid(), qPrintable(m_server->errorString()));
    m_db = m_server->openDatabase(QStringLiteral("pencereler"));
    QVERIFY(m_db.isOpen());
    m_destek.KullaniciTipi = 2;
    m_destek.KullaniciKodu = QStringLiteral("DESTEK");
    m_destek.PlasiyerKodu = QStringLiteral("DESTEK");
    m_pls.KullaniciKodu = QStringLiteral("PLS01");
    m_pls.PlasiyerKodu = QStringLiteral("P01");
    m_pls.Plasiyermi = QStringLiteral("E");
    m_pls.CariKodu = QStringLiteral("BAYI01");
}

void TestSiparisKapatmaPencereleri::lockDialog() {
    // Takes the highest-numbered order that is neither approved nor locked, and skips BAYI01,
    // whose rows the later slots rely on.
    const qlonglong no =
        deger(QStringLiteral("SELECT MAX(siparis_no) FROM tb_siparis WHERE onaylanmis = 'H' AND "
                             "kilitli = 'H' AND cari_kodu <> 'BAYI01'"))
            .toLongLong();
    // The state "H" passed here makes the dialog lock the order; the unlock case below passes "E"
    // for the same order.
    TSiparisKilit kilit([this] { return m_db; }, m_destek, {no, QStringLiteral("H"), QString()});
    TfrmSiparisKilit d(kilit, {});
    d.show();
    QCOMPARE(d.windowTitle(), QStringLiteral("Sipariş Kilitle"));
    QVERIFY(d.siparisNoEdit()->isReadOnly());
    QCOMPARE(d.siparisNoEdit()->text(), QString::number(no));
    QCOMPARE(d.sifreEdit()->echoMode(), QLineEdit::Password);
    QCOMPARE(d.sifreEdit()->accessibleName(), QStringLiteral("Şifre"));
    QCOMPARE(d.sebepMemo()->accessibleName(), QStringLiteral("Kilit Sebebi"));
    // The reason is cut at 150 characters as it is typed.
    d.sebepMemo()->setPlainText(QString(170, QLatin1Char('k')));
    QCOMPARE(d.sebepMemo()->toPlainText().size(), 150);
    // The presenter records every message and question from the moment it is created, so an empty
    // entry list proves the empty-password click showed nothing.
    ScriptedPresenter p;
    // No password: the dialog stays open, no message.
    d.tamamButton()->click();
    QVERIFY(d.isVisible());
    QVERIFY(p.entries().isEmpty());
    d.sifreEdit()->setText(QStringLiteral("Açar1"));
    d.tamamButton()->click();
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(p.lastMessage(), QStringLiteral("Sipariş İşleme Kilitlenmiştir.."));
    QCOMPARE(deger(QStringLiteral("SELECT kilitli FROM tb_siparis WHERE siparis_no = ?"), {no}).toString(),
             QStringLiteral("E"));

    // Unlocking with a wrong letter case keeps it open with the password
    // selected for another try.
    TSiparisKilit ac([this] { return m_db; }, m_destek, {no, QStringLiteral("E"), QString()});
    TfrmSiparisKilit a(ac, {});
    a.show();
    QCOMPARE(a.windowTitle(), QStringLiteral("Sipariş Kilit Aç"));
    a.sifreEdit()->setText(QStringLiteral("açar1"));
    a.tamamButton()->click();
    QVERIFY(a.isVisible());
    QCOMPARE(p.lastMessage(), QStringLiteral("Girdiğiniz şifre hatalı"));
    // The whole wrong text is selected, so typing again replaces it.
    QCOMPARE(a.sifreEdit()->selectedText(), QStringLiteral("açar1"));
    a.sifreEdit()->setText(QStringLiteral("Açar1"));
    a.tamamButton()->click();
    QCOMPARE(a.result(), int(QDialog::Accepted));
    QCOMPARE(p.lastMessage(), QStringLiteral("Sipariş Kilidi Açılmıştır.."));
}

void TestSiparisKapatmaPencereleri::balanceDialog() {
    TSiparisTakip takip([this] { return m_db; }, m_pls);
    // The wide date range takes in every balance the rep user can see; both dialog runs below are
    // filled from this one result.
    QVERIFY(takip.bakiyeleriGetir(QDate(1900, 1, 1), QDate(2050, 12, 31)));
    // Runs the same checks with the balance column shown and hidden; only column Bakiye depends on
    // the flag, and NetTutar is hidden in both runs.
    for (bool bakiyeGorunur : {true, false}) {
        TSiparisBakiyeIslem islem([this] { return m_db; }, m_pls);
        islem.doldur(takip.bakiyeler());
        // The date comes from a function passed in, fixed here to one day so the dialog does not
        // read the clock.
        TfrmSiparisBakiyeIslem d(islem, bakiyeGorunur, [] { return QDate(2026, 5, 4); }, {});
        d.show();
        QCOMPARE(d.windowTitle(), QStringLiteral("Sipariş Bakiye İşlemleri"));
        QCOMPARE(d.grid()->model()->rowCount(), takip.bakiyeler().rowCount());
        QCOMPARE(d.grid()->isColumnHidden(TSiparisBakiyeIslem::Bakiye), !bakiyeGorunur);
        QVERIFY(d.grid()->isColumnHidden(TSiparisBakiyeIslem::NetTutar));
        QCOMPARE(d.grid()->model()->headerData(TSiparisBakiyeIslem::Islem, Qt::Horizontal).toString(),
                 QStringLiteral("İşlem"));
        // The stock state shows as a picture with its code as the hint.
        const QModelIndex durum = d.grid()->model()->index(0, TSiparisBakiyeIslem::Durumu);
        QVERIFY(!durum.data(Qt::DecorationRole).value<QPixmap>().isNull());
        QVERIFY(!durum.data(Qt::ToolTipRole).toString().isEmpty());
        // Nothing is chosen yet, so the total starts at 0.00; setting row 0's operation to SEVK
        // adds that row, and the label then matches tutarMetni with a positive amount.
        QCOMPARE(d.tutarLabel()->text(), QStringLiteral("Seçilenlerin Tutarı : 0.00"));
        d.grid()->model()->setData(d.grid()->model()->index(0, TSiparisBakiyeIslem::Islem),
                                   QStringLiteral("SEVK"));
        QCOMPARE(d.tutarLabel()->text(), islem.tutarMetni());
        QVERIFY(islem.secilenlerinTutari() > 0);
        // Kaydet without a reason: the caution, the cursor in the reason.
        ScriptedPresenter p;
        d.kaydetButton()->click();
        QCOMPARE(p.lastMessage(), QStringLiteral("Açıklama kısmını doldurmalısınız..."));
        // After the caution, the current cell moves to the first row's Aciklama column and the
        // dialog stays open.
        QCOMPARE(d.grid()->currentIndex().row(), 0);
        QCOMPARE(d.grid()->currentIndex().column(), int(TSiparisBakiyeIslem::Aciklama));
        QVERIFY(d.isVisible());
    }
}

void TestSiparisKapatmaPencereleri::operationsTabOpensTheRightWindow() {
    // Each callback appends a line to acilanlar instead of opening a window, so the test can check
    // which window each action would open and with what arguments.
    TSiparisBakiyeIslemleri islemler([this] { return m_db; }, m_destek);
    QStringList acilanlar;
    TSiparisBakiyeIslemSayfasi::Baglam b;
    b.islemler = &islemler;
    b.birlestir = [&acilanlar](const QString& cari, bool islemdekiler) {
        acilanlar << QStringLiteral("birlestir %1 %2").arg(cari).arg(islemdekiler);
    };
    b.siparisKapat = [&acilanlar](const QString& cari, bool islemdekiler) {
        acilanlar << QStringLiteral("kapat %1 %2").arg(cari).arg(islemdekiler);
    };
    b.markaKapat = [&acilanlar] { acilanlar << QStringLiteral("marka"); };
    TSiparisBakiyeIslemSayfasi sayfa(b);
    sayfa.show();
    QCOMPARE(sayfa.windowTitle(), QStringLiteral("Sipariş Bakiye İşlemleri"));
    sayfa.yenileButton()->click();
    QVERIFY(sayfa.grid()->model()->rowCount() >= 2);
    int sevk = -1, iptal = -1;
    // Among BAYI01's rows, the SEVK row goes to sevk and any other operation goes to iptal; with
    // several matches, the last one wins.
    for (int i = 0; i < islemler.liste().rowCount(); ++i) {
        if (islemler.cariKod(i) != QLatin1String("BAYI01"))
            continue;
        (islemler.islem(i) == QLatin1String("SEVK") ? sevk : iptal) = i;
    }
    QVERIFY(sevk >= 0 && iptal >= 0);
    // QString::arg on a bool gives "1" or "0": a SEVK row opens the merge window and an IPTAL row
    // opens the closing window, both with the customer and true; the buttons pass an empty
    // customer and false, hence the double space in "birlestir  0".
    sayfa.satirAc(sevk);
    sayfa.satirAc(iptal);
    sayfa.irsaliyeButton()->click();
    sayfa.siparisKapatmaButton()->click();
    sayfa.markaKapatmaButton()->click();
    QCOMPARE(acilanlar, (QStringList{QStringLiteral("birlestir BAYI01 1"), QStringLiteral("kapat BAYI01 1"),
                                     QStringLiteral("birlestir  0"), QStringLiteral("kapat  0"),
                                     QStringLiteral("marka")}));
    for (QPushButton* d : {sayfa.yenileButton(), sayfa.kapatButton(), sayfa.siparisKapatmaButton(),
                           sayfa.markaKapatmaButton(), sayfa.irsaliyeButton()})
        QVERIFY(!d->accessibleName().isEmpty());
}

void TestSiparisKapatmaPencereleri::closingWindow() {
    // The ERP link is built over the same connection through the settings' baglanti function, with
    // an empty first argument.
    erp::SqlErpAyarlari a;
    a.baglanti = [this] { return m_db; };
    TSiparisKapatma kapatma([this] { return m_db; }, m_destek, m_props, erp::erpBaglantisi(QString(), a),
                            TSiparisKapatma::Tur::Siparis);
    TfrmSiparisKapatma w(kapatma, {});
    w.show();
    // Waits until the window is shown, so the focus checks below hold.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.windowTitle(), QStringLiteral("Sipariş Kapatma"));
    QVERIFY(w.subeComboBox()->count() > 0);
    QCOMPARE(w.subeComboBox()->currentIndex(), 0);
    // An unknown customer keeps the cursor in its field.
    w.cariKoduEdit()->setFocus();
    // The apostrophe in the code tests that the lookup copes with a quote; Return runs the lookup,
    // and for an unknown customer the cursor stays in the field.
    QTest::keyClicks(w.cariKoduEdit(), QStringLiteral("YOK'01"));
    QTest::keyClick(w.cariKoduEdit(), Qt::Key_Return);
    QVERIFY(w.cariKoduEdit()->hasFocus());
    // The dealer's cancelled lines (its demo "IPTAL" operation).
    w.islemlerdenAc(QStringLiteral("BAYI01"));
    QVERIFY(w.islemlerCheckBox()->isChecked());
    QCOMPARE(w.grid()->model()->rowCount(), 1);
    // Typing another customer closes the list.
    QTest::keyClicks(w.cariKoduEdit(), QStringLiteral("X"));
    QVERIFY(!kapatma.satirlar().acikMi());
    w.cariKoduEdit()->setText(QStringLiteral("BAYI01"));
    w.getirButton()->click();
    QCOMPARE(w.grid()->model()->rowCount(), 1);
    ScriptedPresenter p;
    // Kapat with no selected row only warns; the next click, with row 0 selected, is answered
    // "yes" by the scripted question, and verify confirms the question was asked.
    w.kapatButton()->click();
    QCOMPARE(p.lastMessage(), QStringLiteral("İrsaliye'ye çevirilecek satırları seçmelisiniz..."));
    w.grid()->selectRow(0);
    p.expectQuestion(true, QStringLiteral("Siparişler Kapatılacak. Eminmisiniz"));
    w.kapatButton()->click();
    QVERIFY(p.verify());
    QCOMPARE(p.lastMessage(), QStringLiteral("Siparişler Kapatıldı"));
    // After closing, the form is reset: empty customer, checkbox cleared, empty grid.
    QVERIFY(w.cariKoduEdit()->text().isEmpty());
    QVERIFY(!w.islemlerCheckBox()->isChecked());
    QCOMPARE(w.grid()->model()->rowCount(), 0);
    // No IPTAL operation for BAYI01 is left with durum 'A' once the close has been written.
    QCOMPARE(deger(QStringLiteral("SELECT COUNT(*) FROM tb_siparisbakiyeislem WHERE cari_kod = 'BAYI01' AND "
                                  "islem = 'IPTAL' AND durum = 'A'"))
                 .toInt(),
             0);
}

QTEST_MAIN(TestSiparisKapatmaPencereleri)
#include "tst_siparis_kapatma_pencereleri.moc"
