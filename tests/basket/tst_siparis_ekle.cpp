// The add-to-basket flow and dialog offscreen against the stand-in server:
// the checks before the dialog, what the dialog shows for a customer and a
// representative, update mode, the confirm rules in their order (quantity,
// minimum, discount limit, carton question), the button while confirming,
// and a server lost between opening the dialog and confirming.
#include "ProgramUser.h"
#include "Properties.h"
#include "ScriptedPresenter.h"
#include "SepetDeposu.h"
#include "SiparisEkle.h"
#include "SiparisEkleForm.h"
#include "SiparisEkleKurallari.h"
#include "StandinServer.h"
#include "StokBilgi.h"

#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Answers every question yes and notes whether the confirm button was
// enabled while the question was open.
class ButonGozcusu final : public MessagePresenter {
public:
    // Installs itself as the message presenter and keeps the previous one, which the destructor
    // restores, so the hook lasts exactly as long as this object.
    explicit ButonGozcusu(QPushButton* b)
        : m_buton(b) {
        m_onceki = setMessagePresenter(this);
    }
    ~ButonGozcusu() override { setMessagePresenter(m_onceki); }
    void showMessage(const QString&, int) override {}
    bool askQuestion(const QString&) override {
        // Records the button state at the moment each question is shown.
        sorulurkenEtkin << m_buton->isEnabled();
        return true;
    }
    QList<bool> sorulurkenEtkin;

private:
    QPushButton* m_buton;
    MessagePresenter* m_onceki = nullptr;
};

} // namespace

class TestSiparisEkle : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void zeroListPriceEndsTheFlow();
    void warningRefusedEndsTheFlow();
    void pendingOrderQuestion();
    void customerNeverSeesThePocketDiscount();
    void representativeGetsThePocketDiscount();
    void discountAndPriceStayInStep();
    void updateModeShowsTheStoredLine();
    void cartonAndMinimumRules_data();
    void cartonAndMinimumRules();
    void badQuantitiesAreRefused_data();
    void badQuantitiesAreRefused();
    void discountLimit_data();
    void discountLimit();
    void buttonIsDisabledWhileConfirming();
    void lostServerKeepsTheDialogAndAddsOnce();

private:
    // One complete flow for one user. The stock info and the basket store reach the database
    // through a getter rather than a fixed handle. akis is built over the members declared before
    // it, and dialogSayisi counts how often the flow got as far as opening its dialog.
    struct Ortam {
        TProgramUser user;
        TProperties props;
        std::unique_ptr<TStokBilgi> bilgi;
        std::unique_ptr<TSepetDeposu> depo;
        std::unique_ptr<TSiparisEkle> akis;
        int dialogSayisi = 0;
    };
    std::unique_ptr<Ortam> ortam(const QString& cari, bool plasiyer);
    // Opens the dialog over the product (after the flow's basket check).
    std::unique_ptr<TfrmSiparisEkle> dialog(Ortam& o, const QString& stok, const QString& yer,
                                            std::unique_ptr<TSiparisEkleMantigi>& mantik);
    // Walks the ordered basket-free customers, skipping as many as were already handed out, and
    // advances the counter. A customer that a test left without lines is therefore not handed to
    // the next test. Returns empty when none remain.
    QString bosCari();
    // A product with a list price, minimum 1, carton 1, no campaign.
    QString urun(int sira);
    void urunAyarla(const QString& stok, int minSiparis, int koli);
    double miktar(const QString& cari, const QString& stok);
    int satirSayisi(const QString& cari);

    std::unique_ptr<StandinServer> m_server;
    QSqlDatabase m_db;
    int m_cariSira = 0;
};

void TestSiparisEkle::initTestCase() {
    m_server = std::make_unique<StandinServer>();
    QVERIFY2(m_server->isValid(), qPrintable(m_server->errorString()));
    m_db = m_server->openDatabase(QStringLiteral("ekle"));
    QVERIFY(m_db.isOpen());
}

QString TestSiparisEkle::bosCari() {
    QSqlQuery q = StandinServer::query(
        m_db, QStringLiteral("SELECT CARI_KOD FROM TB_CARISABIT WHERE CARI_KOD NOT IN (SELECT cari_kodu FROM "
                             "tb_sepet) AND KOSUL_KODU <> '' ORDER BY CARI_KOD"));
    for (int i = 0; q.next(); ++i)
        if (i == m_cariSira) {
            ++m_cariSira;
            return q.value(0).toString();
        }
    return {};
}

// Picks the row at offset sira (0-based) among priced, non-campaign products not in status '4SU'.
// Minimum and carton are reset to 1 on every call, so values a previous data row set do not carry
// over.
QString TestSiparisEkle::urun(int sira) {
    const QString kod =
        StandinServer::scalar(m_db,
                              QStringLiteral("SELECT STOK_KODU FROM VW_LISTE WHERE LISTE_FIAT > 0 AND "
                                             "KAMPANYA = 0 AND STOK_DURUM <> '4SU' ORDER BY STOK_KODU "
                                             "OFFSET ? ROWS FETCH NEXT 1 ROWS ONLY"),
                              {sira})
            .toString();
    urunAyarla(kod, 1, 1);
    return kod;
}

void TestSiparisEkle::urunAyarla(const QString& stok, int minSiparis, int koli) {
    // BR1_PAYDA is the product's minimum order and BR2_PAYDA its carton size, as the rule tests
    // set them.
    StandinServer::query(m_db,
                         QStringLiteral("UPDATE TB_STOKSABIT SET BR1_PAYDA = ?, BR2_PAYDA = ? WHERE "
                                        "STOK_KODU = ?"),
                         {minSiparis, koli, stok});
}

double TestSiparisEkle::miktar(const QString& cari, const QString& stok) {
    // A missing line reads as 0, since a null value converts to 0.0.
    return StandinServer::scalar(
               m_db, QStringLiteral("SELECT miktar FROM tb_sepet WHERE cari_kodu=? AND stok_kodu=?"),
               {cari, stok})
        .toDouble();
}

int TestSiparisEkle::satirSayisi(const QString& cari) {
    return StandinServer::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM tb_sepet WHERE cari_kodu=?"),
                                 {cari})
        .toInt();
}

std::unique_ptr<TestSiparisEkle::Ortam> TestSiparisEkle::ortam(const QString& cari, bool plasiyer) {
    auto o = std::make_unique<Ortam>();
    o->user.CariKodu = cari;
    // A representative logs in as PLS01 with user type 1; a customer logs in under its own code
    // with type 0.
    o->user.KullaniciKodu = plasiyer ? QStringLiteral("PLS01") : cari;
    o->user.Plasiyermi = plasiyer ? QStringLiteral("E") : QStringLiteral("H");
    o->user.PlasiyerKodu = plasiyer ? QStringLiteral("PLS01") : QString();
    o->user.KullaniciTipi = plasiyer ? 1 : 0;
    o->user.TerninalNo = 1;
    // Every right a user can have: the dialog decides by role.
    o->user.CepIsk = true;
    o->user.CepIskKisit = true;
    // Only a representative gets the special-price right.
    o->user.IsOzelFiyat = plasiyer;
    // The getters return m_db at each call, so after lostServerKeepsTheDialogAndAddsOnce reassigns
    // it, they reach the new connection.
    o->bilgi = std::make_unique<TStokBilgi>([this] { return m_db; }, o->user);
    o->depo = std::make_unique<TSepetDeposu>([this] { return m_db; }, o->user);
    o->akis = std::make_unique<TSiparisEkle>(*o->bilgi, *o->depo, o->user, o->props);
    Ortam* op = o.get();
    // The flow never shows a real dialog here: the opener only counts and returns false. Tests
    // that need the form build it through dialog() instead.
    o->akis->setDialogAcici([op](TSiparisEkleMantigi&) {
        ++op->dialogSayisi;
        return false;
    });
    return o;
}

// Repeats the flow's loading and basket check, then builds the logic and the form over them.
// Returns null when either step fails, which callers check with QVERIFY(d). Callers declare mantik
// before the form, so it is destroyed after the form.
std::unique_ptr<TfrmSiparisEkle> TestSiparisEkle::dialog(Ortam& o, const QString& stok, const QString& yer,
                                                         std::unique_ptr<TSiparisEkleMantigi>& mantik) {
    o.bilgi->StokKodu = stok;
    o.bilgi->GonderimYeri = yer;
    if (!o.bilgi->BilgiGetir() || !o.bilgi->SepetKotrol())
        return {};
    mantik = std::make_unique<TSiparisEkleMantigi>(*o.bilgi, *o.depo, o.user, o.props);
    auto d = std::make_unique<TfrmSiparisEkle>(*mantik);
    // Shown, so that the visibility and focus checks reflect what a user would see.
    d->show();
    return d;
}

// Setting the list price to 0 ends the flow with a message of kind 1, before any dialog.
void TestSiparisEkle::zeroListPriceEndsTheFlow() {
    const QString cari = bosCari();
    auto o = ortam(cari, false);
    const QString stok = urun(1);
    StandinServer::query(m_db, QStringLiteral("UPDATE TB_STOKSABIT SET LISTE_FIAT = 0 WHERE STOK_KODU = ?"),
                         {stok});
    ScriptedPresenter p;
    QVERIFY(!o->akis->SiparisEkle(stok, QStringLiteral("liste")));
    QCOMPARE(p.lastMessage(),
             QStringLiteral("Fiyatı Sıfır olan ürün sipariş geçilemez. Bilgi almak için Telefonla "
                            "arayınız."));
    QCOMPARE(p.lastKind(), 1);
    QCOMPARE(o->dialogSayisi, 0);
    // A product the server does not know: its fields are reset, so the
    // same message, never the previous product's prices.
    p.clear();
    // An unknown product code gets the same zero-price message and never reaches the dialog.
    QVERIFY(!o->akis->SiparisEkle(QStringLiteral("YOK-BOYLE-URUN"), QStringLiteral("liste")));
    QCOMPARE(p.lastMessage(), TSiparisEkle::sifirFiyatMesaji());
    QCOMPARE(o->dialogSayisi, 0);
    QVERIFY(p.verify());
}

// A product in status '4SU' raises a question. Answering no ends the flow; answering yes reaches
// the dialog opener once.
void TestSiparisEkle::warningRefusedEndsTheFlow() {
    auto o = ortam(bosCari(), false);
    const QString stok =
        StandinServer::scalar(m_db, QStringLiteral("SELECT MIN(STOK_KODU) FROM VW_LISTE WHERE "
                                                   "STOK_DURUM = '4SU' AND LISTE_FIAT > 0"))
            .toString();
    QVERIFY(!stok.isEmpty());
    ScriptedPresenter p;
    p.expectQuestion(false, QStringLiteral("sipariş üzerine"));
    QVERIFY(!o->akis->SiparisEkle(stok, QStringLiteral("liste")));
    QCOMPARE(o->dialogSayisi, 0);
    p.expectQuestion(true, QStringLiteral("sipariş üzerine"));
    o->akis->SiparisEkle(stok, QStringLiteral("liste"));
    QCOMPARE(o->dialogSayisi, 1);
    QVERIFY(p.verify());
}

// Finds a customer with an order line whose STHAR_GCMIK exceeds FIRMA_DOVTUT, so that
// SiparisKontrol reports an open quantity.
void TestSiparisEkle::pendingOrderQuestion() {
    // A customer with an open order line of a product.
    QSqlQuery q = StandinServer::query(
        m_db,
        QStringLiteral("SELECT TOP 1 STHAR_CARIKOD, STOK_KODU FROM TBLSIPATRA WHERE STHAR_GCKOD = 'C' AND "
                       "STHAR_HTUR = 'H' AND STHAR_GCMIK > FIRMA_DOVTUT"));
    QVERIFY(q.next());
    const QString cari = q.value(0).toString();
    const QString stok = q.value(1).toString();
    q.finish();
    auto o = ortam(cari, false);
    o->props.SiparisUyarisi = true;
    o->bilgi->StokKodu = stok;
    // The open quantity must be positive, or the question would never be asked.
    QVERIFY(*o->bilgi->SiparisKontrol(cari) > 0);
    ScriptedPresenter p;
    p.expectQuestion(false, QStringLiteral("Bu stok daha önce sipariş geçilmiş ve bakiyede "));
    QVERIFY(!o->akis->SiparisEkle(stok, QStringLiteral("liste")));
    QCOMPARE(o->dialogSayisi, 0);
    QVERIFY(p.questions().last().text.endsWith(QStringLiteral(" adet bulunmakta. Tekrar sipariş geçmek "
                                                              "istiyormusunuz...")));
    // The setting off: no question.
    o->props.SiparisUyarisi = false;
    // With SiparisUyarisi off, the same product reaches the dialog opener without a question.
    o->akis->SiparisEkle(stok, QStringLiteral("sepet"));
    QCOMPARE(o->dialogSayisi, 1);
    QVERIFY(p.verify());
}

// The product allows a discount of up to 5, yet for a customer the discount, price, note and
// special-price fields stay hidden, and the quantity starts at "0" with the focus on it.
void TestSiparisEkle::customerNeverSeesThePocketDiscount() {
    auto o = ortam(bosCari(), false);
    const QString stok = urun(2);
    std::unique_ptr<TSiparisEkleMantigi> m;
    auto d = dialog(*o, stok, QStringLiteral("liste"), m);
    QVERIFY(d);
    QCOMPARE(o->bilgi->IskontoKisit, 5); // the product allows one
    QVERIFY(!d->cepIskontoSpinBox()->isVisible());
    QVERIFY(!d->fiyatSpinBox()->isVisible());
    QCOMPARE(d->stokKoduLabel()->text(), QStringLiteral("Stok Kodu  :"));
    QVERIFY(!d->notLineEdit()->isVisible()); // KalemNot off
    QVERIFY(!d->ozelFiyatSpinBox()->isVisible());
    QCOMPARE(d->baslikLabel()->text(), QStringLiteral("Sepete Ürün Ekleme"));
    QCOMPARE(d->sepeteEkleButton()->text(), QStringLiteral("Sepete Ekle"));
    QCOMPARE(d->miktarLineEdit()->text(), QStringLiteral("0"));
    QCOMPARE(d->focusWidget(), d->miktarLineEdit());
    // A typed discount never reaches the line of a customer.
    d->miktarLineEdit()->setText(QStringLiteral("2"));
    // The hidden spin box still takes the value, so this checks that the confirm step drops it for
    // a customer: the stored cep_isk stays 0.
    d->cepIskontoSpinBox()->setValue(20);
    d->sepeteEkleButton()->click();
    QVERIFY(!d->isVisible());
    QCOMPARE(StandinServer::scalar(m_db,
                                   QStringLiteral("SELECT cep_isk FROM tb_sepet WHERE cari_kodu=? AND "
                                                  "stok_kodu=?"),
                                   {o->user.CariKodu, stok})
                 .toDouble(),
             0.0);
}

// For a representative every field shows. The label carries the discount limit in parentheses, and
// MinSiparisGelsin pre-fills the quantity with the minimum of 4.
void TestSiparisEkle::representativeGetsThePocketDiscount() {
    auto o = ortam(bosCari(), true);
    o->props.MinSiparisGelsin = true;
    const QString stok = urun(3);
    urunAyarla(stok, 4, 1);
    std::unique_ptr<TSiparisEkleMantigi> m;
    auto d = dialog(*o, stok, QStringLiteral("liste"), m);
    QVERIFY(d);
    QVERIFY(d->cepIskontoSpinBox()->isVisible());
    QVERIFY(d->fiyatSpinBox()->isVisible());
    QVERIFY(d->notLineEdit()->isVisible());
    QVERIFY(d->ozelFiyatSpinBox()->isVisible());
    QCOMPARE(d->stokKoduLabel()->text(), QStringLiteral("Stok Kodu  : (5)"));
    QCOMPARE(d->miktarLineEdit()->text(), QStringLiteral("4")); // MinSiparisGelsin
    // The price field starts at the net price rounded to cents.
    QCOMPARE(d->fiyatSpinBox()->value(), std::round(o->bilgi->NetFiat * 100) / 100);
    d->cepIskontoSpinBox()->setValue(4.5);
    d->notLineEdit()->setText(QStringLiteral("acil"));
    d->ozelFiyatSpinBox()->setValue(12.34);
    d->sepeteEkleButton()->click();
    QVERIFY(!d->isVisible());
    // Every typed field reaches the line, and the line is recorded under PLS01 with plasiyermi
    // "E".
    QSqlQuery q = StandinServer::query(
        m_db,
        QStringLiteral("SELECT miktar, cep_isk, sp_not, OZELFIYAT, kayit_id, plasiyermi FROM tb_sepet WHERE "
                       "cari_kodu=? AND stok_kodu=?"),
        {o->user.CariKodu, stok});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toDouble(), 4.0);
    QCOMPARE(q.value(1).toDouble(), 4.5);
    QCOMPARE(q.value(2).toString(), QStringLiteral("acil"));
    QCOMPARE(q.value(3).toDouble(), 12.34);
    QCOMPARE(q.value(4).toString(), QStringLiteral("PLS01"));
    QCOMPARE(q.value(5).toString(), QStringLiteral("E"));
}

// Each field is recomputed from the other through the siparis_ekle helpers. editingFinished is
// emitted by hand, because setValue alone does not emit it.
void TestSiparisEkle::discountAndPriceStayInStep() {
    auto o = ortam(bosCari(), true);
    const QString stok = urun(4);
    std::unique_ptr<TSiparisEkleMantigi> m;
    auto d = dialog(*o, stok, QStringLiteral("liste"), m);
    QVERIFY(d);
    const double net = o->bilgi->NetFiat;
    d->cepIskontoSpinBox()->setValue(10);
    emit d->cepIskontoSpinBox()->editingFinished();
    QCOMPARE(d->fiyatSpinBox()->value(), siparis_ekle::fiyat(net, 10));
    d->fiyatSpinBox()->setValue(siparis_ekle::yuvarla2(net * 0.97));
    emit d->fiyatSpinBox()->editingFinished();
    QCOMPARE(d->cepIskontoSpinBox()->value(),
             *siparis_ekle::iskonto(net, siparis_ekle::yuvarla2(net * 0.97)));
}

void TestSiparisEkle::updateModeShowsTheStoredLine() {
    const QString cari = bosCari();
    auto o = ortam(cari, true);
    const QString stok = urun(5);
    // Stores a line with quantity 7, pocket discount 3.25, a note and special price 15.5, so the
    // dialog opens in update mode.
    QVERIFY(o->depo->yaz({stok, 7, 3.25, QStringLiteral("eski not"), 15.5, 0}));

    // From a product list: the caution first, then update mode.
    ScriptedPresenter p;
    std::unique_ptr<TSiparisEkleMantigi> m;
    auto d = dialog(*o, stok, QStringLiteral("liste"), m);
    QVERIFY(d);
    QCOMPARE(p.lastMessage(), QStringLiteral("Bu ürün PLS01 kullanıcı tarafından 7 adet eklenmiş değiştirmek "
                                             "üzeresiniz.."));
    QCOMPARE(d->baslikLabel()->text(), QStringLiteral("Siparişi Güncelle"));
    QCOMPARE(d->sepeteEkleButton()->text(), QStringLiteral("Sepeti Güncelle"));
    QCOMPARE(d->miktarLineEdit()->text(), QStringLiteral("7"));
    QVERIFY(d->miktarLineEdit()->styleSheet().contains(QLatin1String("red")));
    QCOMPARE(d->cepIskontoSpinBox()->value(), 3.25);
    QCOMPARE(d->notLineEdit()->text(), QStringLiteral("eski not"));
    QCOMPARE(d->ozelFiyatSpinBox()->value(), 15.5);
    // Confirming in update mode replaces the stored quantity: the customer still has one line, now
    // at 9.
    d->miktarLineEdit()->setText(QStringLiteral("9"));
    d->sepeteEkleButton()->click();
    QVERIFY(!d->isVisible());
    QCOMPARE(satirSayisi(cari), 1);
    QCOMPARE(miktar(cari, stok), 9.0);

    // From the basket: no caution.
    p.clear();
    std::unique_ptr<TSiparisEkleMantigi> m2;
    // Opened from the basket, update mode shows no caution message.
    auto d2 = dialog(*o, stok, QStringLiteral("sepet"), m2);
    QVERIFY(p.messages().isEmpty());
    QCOMPARE(d2->miktarLineEdit()->text(), QStringLiteral("9"));
    QVERIFY(p.verify());
}

// soru is -1 when no question is expected, 0 or 1 when the carton question is answered no or yes.
// yazilan 0 means refused. For example, carton 10 with 13 entered and yes gives 20, while 3 is
// stored without a question. A minimum of 5 refuses 7, and that refusal comes before the carton
// question.
void TestSiparisEkle::cartonAndMinimumRules_data() {
    QTest::addColumn<int>("minSiparis");
    QTest::addColumn<int>("koli");
    QTest::addColumn<QString>("girilen");
    QTest::addColumn<int>("soru");       // -1: no question; 0/1: asked, answered no/yes
    QTest::addColumn<double>("yazilan"); // 0: refused
    QTest::addColumn<QString>("mesaj");
    QTest::newRow("KoliAdedi 10: 7, yes") << 1 << 10 << "7" << 1 << 10.0 << "";
    QTest::newRow("KoliAdedi 10: 7, no") << 1 << 10 << "7" << 0 << 7.0 << "";
    QTest::newRow("KoliAdedi 10: 13, yes") << 1 << 10 << "13" << 1 << 20.0 << "";
    QTest::newRow("KoliAdedi 10: 3") << 1 << 10 << "3" << -1 << 3.0 << "";
    QTest::newRow("KoliAdedi 10: 10") << 1 << 10 << "10" << -1 << 10.0 << "";
    QTest::newRow("KoliAdedi 10: 20") << 1 << 10 << "20" << -1 << 20.0 << "";
    QTest::newRow("MinSiparis 5: 5") << 5 << 1 << "5" << -1 << 5.0 << "";
    QTest::newRow("MinSiparis 5: 10") << 5 << 1 << "10" << -1 << 10.0 << "";
    QTest::newRow("MinSiparis 5: 15") << 5 << 1 << "15" << -1 << 15.0 << "";
    QTest::newRow("MinSiparis 5: 7") << 5 << 1 << "7" << -1 << 0.0
                                     << "Sipariş miktarı minimum adedin katları olmak zorunda";
    QTest::newRow("MinSiparis 0: 7") << 0 << 0 << "7" << -1 << 7.0 << "";
    QTest::newRow("MinSiparis 5, KoliAdedi 10: 7 refused before the question")
        << 5 << 10 << "7" << -1 << 0.0 << "Sipariş miktarı minimum adedin katları olmak zorunda";
}

// The expected question text is built from the carton size and the product's unit. A refusal
// leaves the dialog open, writes nothing, returns the focus to the quantity and re-enables the
// button.
void TestSiparisEkle::cartonAndMinimumRules() {
    QFETCH(int, minSiparis);
    QFETCH(int, koli);
    QFETCH(QString, girilen);
    QFETCH(int, soru);
    QFETCH(double, yazilan);
    QFETCH(QString, mesaj);
    const QString cari = bosCari();
    auto o = ortam(cari, false);
    const QString stok = urun(6);
    urunAyarla(stok, minSiparis, koli);
    std::unique_ptr<TSiparisEkleMantigi> m;
    auto d = dialog(*o, stok, QStringLiteral("liste"), m);
    QVERIFY(d);
    ScriptedPresenter p;
    if (soru >= 0)
        p.expectQuestion(soru == 1, QStringLiteral("Ürünün Kolisi %1 ").arg(koli) + o->bilgi->Birim +
                                        QStringLiteral(" Koliye tamamlamak istermisiniz.."));
    d->miktarLineEdit()->setText(girilen);
    d->sepeteEkleButton()->click();
    QVERIFY(p.verify());
    if (yazilan > 0) {
        QVERIFY(!d->isVisible());
        QCOMPARE(miktar(cari, stok), yazilan);
    } else {
        QVERIFY(d->isVisible());
        QCOMPARE(satirSayisi(cari), 0);
        QCOMPARE(p.lastMessage(), mesaj);
        QCOMPARE(p.lastKind(), 1);
        QCOMPARE(d->focusWidget(), d->miktarLineEdit());
        QVERIFY(d->sepeteEkleButton()->isEnabled());
    }
}

void TestSiparisEkle::badQuantitiesAreRefused_data() {
    QTest::addColumn<QString>("girilen");
    QTest::newRow("negative") << "-5";
    QTest::newRow("zero") << "0";
    QTest::newRow("fractional") << "2,5";
    QTest::newRow("fractional with dot") << "2.5";
    QTest::newRow("above 1000000") << "1000001";
    QTest::newRow("not a number") << "on iki";
    QTest::newRow("empty") << "";
}

// Every bad quantity is refused without a message: the dialog stays open with the text untouched
// and nothing is written.
void TestSiparisEkle::badQuantitiesAreRefused() {
    QFETCH(QString, girilen);
    const QString cari = bosCari();
    auto o = ortam(cari, false);
    const QString stok = urun(7);
    std::unique_ptr<TSiparisEkleMantigi> m;
    auto d = dialog(*o, stok, QStringLiteral("liste"), m);
    QVERIFY(d);
    ScriptedPresenter p;
    d->miktarLineEdit()->setText(girilen);
    // The focus is moved to the button first, so that the refusal visibly returns it to the
    // quantity.
    d->sepeteEkleButton()->setFocus();
    QCOMPARE(d->focusWidget(), d->sepeteEkleButton());
    d->sepeteEkleButton()->click();
    // No message, the dialog stays with the focus on the quantity, nothing written.
    QVERIFY(p.entries().isEmpty());
    QVERIFY(d->isVisible());
    QCOMPARE(d->focusWidget(), d->miktarLineEdit());
    QCOMPARE(d->miktarLineEdit()->text(), girilen);
    QVERIFY(d->sepeteEkleButton()->isEnabled());
    QCOMPARE(satirSayisi(cari), 0);
    // The largest quantity one line takes is accepted.
    d->miktarLineEdit()->setText(QStringLiteral("1000000"));
    d->sepeteEkleButton()->click();
    QVERIFY(!d->isVisible());
    QCOMPARE(miktar(cari, stok), 1000000.0);
}

// The product's limit is 5. A discount equal to the limit passes; only one above it is refused,
// and only while CepIskKisit is set.
void TestSiparisEkle::discountLimit_data() {
    QTest::addColumn<bool>("kisit");
    QTest::addColumn<double>("isk");
    QTest::addColumn<bool>("yazilir");
    QTest::newRow("within the limit") << true << 4.0 << true;
    QTest::newRow("equal to the limit") << true << 5.0 << true;
    QTest::newRow("above the limit") << true << 6.5 << false;
    QTest::newRow("above, no restriction") << false << 6.5 << true;
}

void TestSiparisEkle::discountLimit() {
    QFETCH(bool, kisit);
    QFETCH(double, isk);
    QFETCH(bool, yazilir);
    const QString cari = bosCari();
    auto o = ortam(cari, true);
    o->user.CepIskKisit = kisit;
    const QString stok = urun(8);
    std::unique_ptr<TSiparisEkleMantigi> m;
    auto d = dialog(*o, stok, QStringLiteral("liste"), m);
    QVERIFY(d);
    ScriptedPresenter p;
    d->miktarLineEdit()->setText(QStringLiteral("1"));
    d->cepIskontoSpinBox()->setValue(isk);
    d->sepeteEkleButton()->click();
    if (yazilir) {
        QVERIFY(!d->isVisible());
        QCOMPARE(StandinServer::scalar(m_db, QStringLiteral("SELECT cep_isk FROM tb_sepet WHERE cari_kodu=?"),
                                       {cari})
                     .toDouble(),
                 isk);
    } else {
        QVERIFY(d->isVisible());
        QCOMPARE(p.lastMessage(), QStringLiteral("En Fazla Yapabileceğiniz iskonto 5 dır."));
        QCOMPARE(satirSayisi(cari), 0);
    }
}

// With a carton of 10, entering 7 raises the carton question. The observer sees the button
// disabled while the question is open, the button comes back enabled afterwards, and the yes
// answer stores 10.
void TestSiparisEkle::buttonIsDisabledWhileConfirming() {
    const QString cari = bosCari();
    auto o = ortam(cari, false);
    const QString stok = urun(9);
    urunAyarla(stok, 1, 10);
    std::unique_ptr<TSiparisEkleMantigi> m;
    auto d = dialog(*o, stok, QStringLiteral("liste"), m);
    QVERIFY(d);
    ButonGozcusu g(d->sepeteEkleButton());
    d->miktarLineEdit()->setText(QStringLiteral("7"));
    d->sepeteEkleButton()->click();
    QCOMPARE(g.sorulurkenEtkin, QList<bool>{false});
    QVERIFY(d->sepeteEkleButton()->isEnabled());
    QCOMPARE(miktar(cari, stok), 10.0);
}

// Only the basket store uses connection "kopan", with a reconnect callback that closes and reopens
// it. The server stops after the dialog is open. The first confirm then shows the lost-connection
// message and keeps the dialog with its input; after a restart, the second confirm writes exactly
// one line.
void TestSiparisEkle::lostServerKeepsTheDialogAndAddsOnce() {
    const QString cari = bosCari();
    auto o = ortam(cari, false);
    const QString ad = QStringLiteral("kopan");
    QSqlDatabase db = m_server->openDatabase(ad);
    // database(ad, false) returns the connection without opening it, so only the reconnect
    // callback reopens it.
    o->depo = std::make_unique<TSepetDeposu>([ad] { return QSqlDatabase::database(ad, false); }, o->user);
    o->depo->setBaglantiYenileyici([ad] {
        QSqlDatabase d = QSqlDatabase::database(ad, false);
        d.close();
        return d.open();
    });
    const QString stok = urun(10);
    std::unique_ptr<TSiparisEkleMantigi> m;
    auto d = dialog(*o, stok, QStringLiteral("liste"), m);
    QVERIFY(d);

    m_server->stop();
    ScriptedPresenter p;
    d->miktarLineEdit()->setText(QStringLiteral("3"));
    d->sepeteEkleButton()->click();
    QCOMPARE(p.lastMessage(), TSiparisEkleMantigi::baglantiKoptuMesaji());
    QVERIFY(d->isVisible());
    QCOMPARE(d->miktarLineEdit()->text(), QStringLiteral("3"));
    QVERIFY(d->sepeteEkleButton()->isEnabled());

    QVERIFY(m_server->start());
    // The old connection died with the server, so a new one replaces m_db; the getters and the
    // count helpers read that member.
    m_db = m_server->openDatabase(QStringLiteral("ekle2"));
    d->sepeteEkleButton()->click();
    QVERIFY(!d->isVisible());
    QCOMPARE(satirSayisi(cari), 1);
    QCOMPARE(miktar(cari, stok), 3.0);
    QVERIFY(p.verify());
}

// Needs a full application object, because the tests create and show widgets.
QTEST_MAIN(TestSiparisEkle)
#include "tst_siparis_ekle.moc"
