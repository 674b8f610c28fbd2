// The order's windows offscreen against the stand-in server: the
// order-info dialog (the preselected row refused, the details of a chosen
// type, free text without types, the balance-tracking choice) and the
// basket page's "İşlem" group (a send from the page empties what was sent
// and clears the note; a failure keeps both; the note's length; the button
// while a send runs).
#include "DemoSecici.h"
#include "ModalDialog.h"
#include "ProgramUser.h"
#include "Properties.h"
#include "ScriptedPresenter.h"
#include "Sepet.h"
#include "SepetDeposu.h"
#include "SepetModeli.h"
#include "SepetSayfasi.h"
#include "SiparisBilgi.h"
#include "SiparisBilgiForm.h"
#include "SiparisGonder.h"
#include "SiparisPaneli.h"
#include "StandinServer.h"
#include "VadeKontrol.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

namespace {

// Fills one user for the given account code, which serves as both the user code and the account
// code. Plasiyermi is "H" here. typesForRepresentativesOnly copies this user and switches
// Plasiyermi to "E" with a PlasiyerKodu to get the representative's extra type.
TProgramUser bayi(const QString& cari) {
    TProgramUser u;
    u.KullaniciKodu = cari;
    u.CariKodu = cari;
    u.Plasiyermi = QStringLiteral("H");
    u.TerninalNo = 1;
    u.SiparisGecebilme = true;
    u.Durumu = QStringLiteral("A");
    return u;
}

} // namespace

// Each slot builds its own logic objects or page on the shared connection. A test therefore
// depends only on the demo rows and on the rows it adds itself.
class TestSiparisSayfasi : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void dialogRefusesThePreselectedRow();
    void dialogBalanceTracking();
    void dialogFreeTextWithoutTypes();
    void typesForRepresentativesOnly();
    void sendFromThePage();
    void failedSendKeepsTheBasketAndTheNote();
    void noteIsCutAt280();
    void buttonWhileSending();

private:
    // The basket page with its "İşlem" group, wired as the registration
    // wires it.
    struct Sayfa {
        Sayfa(TestSiparisSayfasi& t, const QString& cari);
        // Members are built in declaration order. So user, props, depo, sepet, vade and gonder
        // exist before sayfa and panel receive references to them. Moving sayfa above sepet would
        // hand it an unbuilt object.
        TProgramUser user;
        TProperties props;
        TSepetDeposu depo;
        TSepet sepet;
        TVadeKontrol vade;
        TSiparisGonder gonder;
        TSepetSayfasi sayfa;
        TSiparisPaneli* panel;
        // Called, when set, at the start of every siparisBilgiAl, before the dialog is built. A
        // test can then act while a send is still running, as buttonWhileSending does.
        std::function<void()> bilgiAlinirken;
    };
    // Each test asks DemoSecici for its own account. Basket and order counts from one test then
    // stay out of another's.
    QString yeniCari() { return m_veri->bosCari(); }
    // m_urunSira grows on every call, so successive calls ask DemoSecici for successive product
    // indexes.
    QString urun() { return m_veri->urun(m_urunSira++); }
    void satirEkle(const QString& cari, const QString& stok, double miktar, bool onay);
    // Read from the database through DemoSecici, not from the page model. The send tests check
    // both and expect them to agree.
    int sepetSatiri(const QString& cari) { return m_veri->sepetSatiri(cari); }

    std::unique_ptr<StandinServer> m_server;
    QSqlDatabase m_db;
    std::unique_ptr<DemoSecici> m_veri;
    int m_urunSira = 0;
};

// Every getter lambda captures the test object and returns its m_db when called. All logic objects
// therefore reach the connection opened in initTestCase.
TestSiparisSayfasi::Sayfa::Sayfa(TestSiparisSayfasi& t, const QString& cari)
    : user(bayi(cari))
    , depo([&t] { return t.m_db; }, user)
    , sepet(depo, user)
    , vade([&t] { return t.m_db; }, props, user)
    , gonder([&t] { return t.m_db; }, user, props, vade)
    , sayfa(sepet, {}) {
    AyarEkranEtkileri e;
    e.subeSecimiGorunur = true;
    // Three entries give three radio buttons in the shipping-place group. sendFromThePage picks
    // the second and then expects DEPO_KODU 2, that entry's third value.
    e.subeListesi = {{QStringLiteral("Merkez İstanbul"), QStringLiteral("01"), 1},
                     {QStringLiteral("Ankara Şube"), QStringLiteral("12"), 2},
                     {QStringLiteral("Merkez Gebze"), QStringLiteral("03"), 3}};
    props.Ekran = e;
    // Tests that script no branch question set s.props.IsCokluSube back to false after
    // construction, before they send.
    props.IsCokluSube = true;
    panel = new TSiparisPaneli(gonder, sayfa, props);
    // The panel is placed in the page's "İşlem" area. The panel's siparisGonder and the page's
    // button path both go through gonder.
    sayfa.islemAlaniEkle(panel);
    TSiparisGonder::Baglantilar b;
    // These hooks capture this Sayfa. They stay valid as long as gonder, a member of the same
    // object, can call them.
    b.bekleyeniGonder = [this] { sayfa.bekleyeniGonder(); };
    b.girdi = [this] { return panel->girdi(); };
    // Returns nullopt when the types fail to load or the dialog is not accepted; otherwise it
    // returns the dialog's result.
    b.siparisBilgiAl = [this, &t]() -> std::optional<SiparisBilgisi> {
        if (bilgiAlinirken)
            bilgiAlinirken();
        TSiparisBilgiMantigi mantik([&t] { return t.m_db; }, user, props);
        if (!mantik.yukle())
            return std::nullopt;
        TfrmSiparisBilgi dialog(mantik, &sayfa);
        // Runs once the dialog is modal. Row 0 is the placeholder that
        // dialogRefusesThePreselectedRow shows is refused, so row 1 is chosen before "Tamam". Its
        // type is the SEVKFIRMA that sendFromThePage expects.
        whenModal([](QWidget* w) {
            auto* d = qobject_cast<TfrmSiparisBilgi*>(w);
            QVERIFY(d);
            d->sevkTipiComboBox()->setCurrentIndex(1);
            QTest::mouseClick(d->tamamButton(), Qt::LeftButton);
        });
        // exec blocks until the scripted click closes the dialog.
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.sonuc();
    };
    gonder.setBaglantilar(std::move(b));
    // Showing the page makes isVisible true for the panel and its groups. SepetAc then loads the
    // basket lines into the model that the tests count.
    sayfa.resize(1100, 600);
    sayfa.show();
    sayfa.SepetAc();
}

// Runs once before all slots. A failed check here aborts the whole run, since every test needs
// m_db and m_veri.
void TestSiparisSayfasi::initTestCase() {
    m_server = std::make_unique<StandinServer>();
    QVERIFY2(m_server->isValid(), qPrintable(m_server->errorString()));
    m_db = m_server->openDatabase(QStringLiteral("siparis-sayfasi"));
    QVERIFY(m_db.isOpen());
    m_veri = std::make_unique<DemoSecici>(m_db);
}

// QVERIFY in this void helper returns only from the helper. The test is marked failed but keeps
// running.
void TestSiparisSayfasi::satirEkle(const QString& cari, const QString& stok, double miktar, bool onay) {
    // A special price, so that every line counts, also one whose product left the list.
    DemoSecici::SepetSatiri satir;
    satir.cari = cari;
    satir.stok = stok;
    satir.miktar = miktar;
    satir.onay = onay;
    satir.ozelFiyat = 10;
    // The line is written straight to the database. The page sees it only when a later SepetAc
    // loads it.
    QVERIFY(m_veri->sepeteEkle(satir));
}

void TestSiparisSayfasi::dialogRefusesThePreselectedRow() {
    const TProgramUser u = bayi(yeniCari());
    TProperties props;
    TSiparisBilgiMantigi mantik([this] { return m_db; }, u, props);
    QVERIFY(mantik.yukle());
    // More than two rows are needed because index 0 is the placeholder and the test picks index 2.
    QVERIFY(mantik.tipler().size() > 2);
    TfrmSiparisBilgi dialog(mantik);
    dialog.show();
    // props is left at its default. Only dialogBalanceTracking shows this group, after setting
    // BakiyeTakibi.
    QVERIFY(!dialog.bakiyeTakibiGroupBox()->isVisible());
    QCOMPARE(dialog.sevkTipiComboBox()->currentIndex(), 0);
    QVERIFY(!dialog.sevkTipiComboBox()->isEditable());

    // "Tamam" on the preselected first row: refused, the dialog stays.
    ScriptedPresenter presenter;
    QTest::mouseClick(dialog.tamamButton(), Qt::LeftButton);
    QCOMPARE(presenter.lastMessage(), TSiparisBilgiMantigi::secimYokMesaji());
    QCOMPARE(presenter.lastKind(), int(MesajDikkat));
    QVERIFY(dialog.isVisible());
    // The dialog is shown with show, not exec, so its result stays Rejected until an accepted
    // click.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));

    // A chosen type shows its details and is accepted.
    dialog.sevkTipiComboBox()->setCurrentIndex(2);
    const TSiparisBilgiMantigi::SevkTipi& t = mantik.tipler().at(2);
    QCOMPARE(dialog.sonSiparisLineEdit()->text(), t.detay);
    QCOMPARE(dialog.aciklamaMemo()->toPlainText(), t.aciklama);
    QVERIFY(dialog.sonSiparisLineEdit()->isReadOnly());
    QTest::mouseClick(dialog.tamamButton(), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // sevkFirma carries the chosen row's tip. sevkTipi stays empty without balance tracking;
    // compare BVAR and BYOK in dialogBalanceTracking.
    QCOMPARE(dialog.sonuc().sevkFirma, t.tip);
    QCOMPARE(dialog.sonuc().sevkTipi, QString());
    // Still one message: the refusal. The accepted click added none.
    QCOMPARE(presenter.messages().size(), 1);

    // The row of a typed beginning, case-insensitive.
    QCOMPARE(mantik.satirBul(QStringLiteral("aras")), 1);
    QCOMPARE(mantik.satirBul(QStringLiteral("YOK BÖYLE")), -1);
}

void TestSiparisSayfasi::dialogBalanceTracking() {
    const TProgramUser u = bayi(yeniCari());
    TProperties props;
    props.BakiyeTakibi = true;
    TSiparisBilgiMantigi mantik([this] { return m_db; }, u, props);
    QVERIFY(mantik.yukle());
    TfrmSiparisBilgi dialog(mantik);
    dialog.show();
    QVERIFY(dialog.bakiyeTakibiGroupBox()->isVisible());
    // With BakiyeTakibi set, the group appears with the "var" radio checked by default.
    QVERIFY(dialog.bakiyeVarRadio()->isChecked());
    dialog.sevkTipiComboBox()->setCurrentIndex(1);
    // sonuc is read live, so it follows the radio at the moment of the call: BVAR first, BYOK
    // after the switch.
    QCOMPARE(dialog.sonuc().sevkTipi, QStringLiteral("BVAR"));
    dialog.bakiyeYokRadio()->setChecked(true);
    QCOMPARE(dialog.sonuc().sevkTipi, QStringLiteral("BYOK"));
}

void TestSiparisSayfasi::dialogFreeTextWithoutTypes() {
    // A logic with no types loaded: the server answered no rows.
    const TProgramUser u = bayi(QStringLiteral("BAYI01"));
    TProperties props;
    TSiparisBilgiMantigi mantik([this] { return m_db; }, u, props);
    // yukle is never called here. serbestMetin is already true, and the dialog makes the combo
    // editable.
    QVERIFY(mantik.serbestMetin());
    TfrmSiparisBilgi dialog(mantik);
    dialog.show();
    QVERIFY(dialog.sevkTipiComboBox()->isEditable());
    ScriptedPresenter presenter;
    QTest::mouseClick(dialog.tamamButton(), Qt::LeftButton);
    // An empty edit text is refused with the same message as the placeholder row. Whatever text is
    // typed then goes to sevkFirma unchanged.
    QCOMPARE(presenter.lastMessage(), TSiparisBilgiMantigi::secimYokMesaji());
    QVERIFY(dialog.isVisible());
    dialog.sevkTipiComboBox()->setEditText(QStringLiteral("Kendi aracımızla alacağız"));
    QTest::mouseClick(dialog.tamamButton(), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.sonuc().sevkFirma, QStringLiteral("Kendi aracımızla alacağız"));
}

void TestSiparisSayfasi::typesForRepresentativesOnly() {
    TProperties props;
    TProgramUser musteri = bayi(QStringLiteral("BAYI01"));
    TProgramUser temsilci = musteri;
    temsilci.Plasiyermi = QStringLiteral("E");
    temsilci.PlasiyerKodu = QStringLiteral("PLS01");
    TSiparisBilgiMantigi m1([this] { return m_db; }, musteri, props);
    TSiparisBilgiMantigi m2([this] { return m_db; }, temsilci, props);
    QVERIFY(m1.yukle());
    QVERIFY(m2.yukle());
    // The representative gets exactly one type more. It is found by the "PLASİYER" beginning at a
    // row above 0, since row 0 is the "SEÇİNİZ" placeholder.
    QCOMPARE(m2.tipler().size(), m1.tipler().size() + 1);
    QCOMPARE(m1.satirBul(QStringLiteral("PLASİYER")), -1);
    QVERIFY(m2.satirBul(QStringLiteral("PLASİYER")) > 0);
    QCOMPARE(m1.tipler().first().tip, QStringLiteral("SEÇİNİZ"));
}

void TestSiparisSayfasi::sendFromThePage() {
    const QString cari = yeniCari();
    // Three lines go in, two of them with onay set. After the send, one line remains in both the
    // model and the table.
    satirEkle(cari, urun(), 2, true);
    satirEkle(cari, urun(), 1, true);
    satirEkle(cari, urun(), 5, false);
    Sayfa s(*this, cari);
    QCOMPARE(s.sayfa.model()->rowCount(), 3);
    QVERIFY(s.panel->isVisible());
    QVERIFY(s.panel->sevkiyatYeriGroupBox()->isVisible());
    QCOMPARE(s.panel->sevkiyatYerleri().size(), 3);
    // One radio per subeListesi entry; the first is checked until the test picks "Ankara Şube".
    QVERIFY(s.panel->sevkiyatYerleri().first()->isChecked());
    s.panel->sevkiyatYerleri().at(1)->setChecked(true);
    s.panel->notlarMemo()->setPlainText(QStringLiteral("Kapıda ödeme yok."));

    ScriptedPresenter presenter;
    // The question must name the chosen branch, and it is answered yes. verify fails if it is not
    // asked.
    presenter.expectQuestion(true, TSiparisGonder::sevkiyatYeriSorusu(QStringLiteral("Ankara Şube")));
    QTest::mouseClick(s.panel->siparisGonderButton(), Qt::LeftButton);
    QVERIFY(presenter.verify());
    // Only the beginning is compared because the order number follows the fixed text.
    QVERIFY2(
        presenter.lastMessage().startsWith(TSiparisGonder::basariMesaji(QStringLiteral(" Sipariş No : "))),
        qPrintable(presenter.lastMessage()));
    // The sent lines left, the page shows what stayed, the note is empty.
    QCOMPARE(s.sayfa.model()->rowCount(), 1);
    QCOMPARE(sepetSatiri(cari), 1);
    QVERIFY(s.panel->notlarMemo()->toPlainText().isEmpty());
    // The stored header carries the note, the type chosen by the modal hook, and onaylanmis "H".
    QSqlQuery h = StandinServer::query(
        m_db,
        QStringLiteral(
            "SELECT SUBE_KODU, DEPO_KODU, siparis_not, SEVKFIRMA, onaylanmis FROM tb_siparis WHERE "
            "cari_kodu = ?"),
        {cari});
    QVERIFY(h.next());
    QCOMPARE(h.value(0).toInt(), 1);
    QCOMPARE(h.value(1).toInt(), 2);
    QCOMPARE(h.value(2).toString(), QStringLiteral("Kapıda ödeme yok."));
    QCOMPARE(h.value(3).toString(), QStringLiteral("ARAS KARGO"));
    QCOMPARE(h.value(4).toString(), QStringLiteral("H"));
    // The button is enabled again once the send has finished.
    QVERIFY(s.panel->siparisGonderButton()->isEnabled());
}

void TestSiparisSayfasi::failedSendKeepsTheBasketAndTheNote() {
    const QString cari = yeniCari();
    satirEkle(cari, urun(), 2, true);
    // The product code in this line is not one the server's product list has. Saving fails, and
    // the error message names it.
    satirEkle(cari, QStringLiteral("SILINDI-002"), 1, true);
    Sayfa s(*this, cari);
    s.props.IsCokluSube = false;
    s.panel->notlarMemo()->setPlainText(QStringLiteral("Not kalmalı"));
    ScriptedPresenter presenter;
    // Called directly rather than by a click, so the test gets the Sonuc value.
    QCOMPARE(s.panel->siparisGonder(), TSiparisGonder::Sonuc::Kaydedilemedi);
    QVERIFY2(presenter.lastMessage().startsWith(TSiparisGonder::hataMesaji(QStringLiteral(""))) &&
                 presenter.lastMessage().contains(QStringLiteral("SILINDI-002")),
             qPrintable(presenter.lastMessage()));
    // On Kaydedilemedi the note and both lines stay, in the model and in the table alike.
    QCOMPARE(s.panel->notlarMemo()->toPlainText(), QStringLiteral("Not kalmalı"));
    QCOMPARE(s.sayfa.model()->rowCount(), 2);
    QCOMPARE(sepetSatiri(cari), 2);
}

void TestSiparisSayfasi::noteIsCutAt280() {
    Sayfa s(*this, yeniCari());
    // Writing 300 copies of a non-ASCII letter shows that the cut counts QString characters.
    s.panel->notlarMemo()->setPlainText(QString(300, QChar(u'ş')));
    QCOMPARE(s.panel->notlarMemo()->toPlainText().size(), TSiparisPaneli::kNotUzunlugu);
    // girdi hands on the text already cut, so the send sees at most kNotUzunlugu characters.
    QCOMPARE(s.panel->girdi().siparisNot.size(), TSiparisPaneli::kNotUzunlugu);
}

void TestSiparisSayfasi::buttonWhileSending() {
    const QString cari = yeniCari();
    satirEkle(cari, urun(), 1, true);
    Sayfa s(*this, cari);
    s.props.IsCokluSube = false;
    bool denendi = false;
    // siparisBilgiAl runs inside the outer send, so this lambda sees the send in progress.
    s.bilgiAlinirken = [&] {
        // While the send runs: the button is off, and a press does nothing.
        QVERIFY(!s.panel->siparisGonderButton()->isEnabled());
        // The nested call returns Mesgul and writes nothing.
        QCOMPARE(s.panel->siparisGonder(), TSiparisGonder::Sonuc::Mesgul);
        denendi = true;
    };
    ScriptedPresenter presenter;
    QCOMPARE(s.panel->siparisGonder(), TSiparisGonder::Sonuc::Gonderildi);
    QVERIFY(denendi);
    QVERIFY(s.panel->siparisGonderButton()->isEnabled());
    // Exactly one order row for the account means the nested Mesgul call stored no second order.
    QCOMPARE(StandinServer::scalar(
                 m_db, QStringLiteral("SELECT COUNT(*) FROM tb_siparis WHERE cari_kodu = ?"), {cari})
                 .toInt(),
             1);
}

// QTEST_MAIN creates the widget application this file needs for its dialog and page.
QTEST_MAIN(TestSiparisSayfasi)
#include "tst_siparis_sayfasi.moc"
