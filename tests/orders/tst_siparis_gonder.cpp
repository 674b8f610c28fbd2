// "Sipariş Gönder" through the client's path against the stand-in server:
// every rule of the send in its order, the order the server makes from the
// marked lines, a failure inside the procedure, the payment-first path, a
// second press while a send runs, and a connection lost while the order
// procedure runs.
#include "DemoSecici.h"
#include "ProgramUser.h"
#include "Properties.h"
#include "ScriptedPresenter.h"
#include "Sepet.h"
#include "SepetDeposu.h"
#include "SiparisGonder.h"
#include "StandinServer.h"
#include "VadeKontrol.h"

#include <QtTest>

#include <sqlite3.h>

#include <future>
#include <thread>

namespace {

using Sonuc = TSiparisGonder::Sonuc;

// Builds a user for a fresh customer with terminal 1, ordering right on and state "A". The
// representative variant uses the fixed code PLS01 with Plasiyermi "E" and KullaniciTipi 1. The
// customer variant uses the customer code as user code, with Plasiyermi "H". The rules test
// overrides the right, the state and the cargo flag afterwards.
TProgramUser kullanici(const QString& cari, bool plasiyer) {
    TProgramUser u;
    u.CariKodu = cari;
    u.TerninalNo = 1;
    u.SiparisGecebilme = true;
    u.Durumu = QStringLiteral("A");
    if (plasiyer) {
        u.KullaniciKodu = QStringLiteral("PLS01");
        u.Plasiyermi = QStringLiteral("E");
        u.PlasiyerKodu = QStringLiteral("PLS01");
        u.KullaniciTipi = 1;
    } else {
        u.KullaniciKodu = cari;
        u.Plasiyermi = QStringLiteral("H");
    }
    return u;
}

// Every rule off, texts of their own so that a test sees which one spoke.
TProperties ayarlar() {
    // Order limit, cargo limit and both locks stay off unless a test sets them. Branch 0 and depot
    // 1 are the card's own values, while the order's branch and depot come from the girdi hook's
    // delivery place.
    TProperties p;
    p.SiparisLimitMesaj = QStringLiteral("Sipariş limiti altında.");
    p.KargoLimitMesaj = QStringLiteral("Kargo ücreti alıcıya aittir, devam edilsin mi?");
    p.FaturaMesaj = QStringLiteral("Fatura kilidi.");
    p.TumMesaj = QStringLiteral("Tüm işlemler kilitli.");
    // The payment test expects the opened address to be exactly this base followed by
    // "Home/IndexNewLite?SiparisOnNo=" and the payment request number.
    p.SanalPosUrl = QStringLiteral("https://pos.example.com/");
    p.SubeKodu = 0;
    p.DepoKodu = 1;
    return p;
}

} // namespace

// Qt test class whose tests all share one StandinServer started in initTestCase. Each test takes a
// customer with no lines or orders, and m_urunSira moves forward on every line added, so each line
// asks DemoSecici for a new product position.
class TestSiparisGonder : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void rules_data();
    void rules();
    void emptyOrderCallsNothingOnTheServer();
    void sentOrderHoldsTheMarkedLines();
    void userBasketSendsOnlyTheUsersLines();
    void failureInsideTheProcedureChangesNothing();
    void paymentFirstRecordsARequestAndOpensTheAddress();
    void secondPressWhileSendingDoesNothing();
    void repeatAfterALostAnswerMakesNoSecondOrder();
    void serverStoppedWhileTheOrderIsMade();

private:
    // A customer of its own for each test, without basket lines or orders.
    QString yeniCari() { return m_veri->bosCari(); }
    // Returns the product at the given position; callers pass m_urunSira++ so no two lines repeat
    // a position.
    QString urun(int sira) { return m_veri->urun(sira); }
    // Writes a basket line straight through DemoSecici, stamped with the recording user's
    // representative flag, representative code and terminal. The onay flag decides whether the
    // line is marked for sending.
    void satirEkle(const QString& cari, const QString& stok, double miktar, bool onay,
                   const TProgramUser& kayitEden);
    // Counts orders for the customer on the DemoSecici connection, read before and after a send to
    // see what the server changed.
    int siparisSayisi(const QString& cari) { return m_veri->siparisSayisi(cari); }
    // Counts the customer's remaining basket lines, the other side of every send check.
    int sepetSatiri(const QString& cari) { return m_veri->sepetSatiri(cari); }

    // One send's world: the basket's logic for the girdi, the send with its
    // hooks; the test changes what it needs before calling gonder().
    struct Gonderim {
        // Wires the basket, the overdue check and the send to one connection getter, then installs
        // hooks that record instead of showing anything.
        Gonderim(TestSiparisGonder& t, const TProgramUser& u, const TProperties& p,
                 std::function<QSqlDatabase()> baglanti);
        // Members initialise in declaration order, so user, props and baglanti must stay declared
        // above depo, sepet, vade and gonder, which are built from them.
        TProgramUser user;
        TProperties props;
        std::function<QSqlDatabase()> baglanti;
        TSepetDeposu depo;
        TSepet sepet;
        TVadeKontrol vade;
        TSiparisGonder gonder;
        // The hooks read siparisNot and bilgi only when the send calls them, so a test may change
        // both after construction.
        QString siparisNot = QStringLiteral("Test notu");
        SiparisBilgisi bilgi{QStringLiteral("ARAS KARGO"), QString()};
        // Receives every address given to adresAc; nothing is opened.
        QList<QUrl> acilanAdresler;
        // Collects basket-opening errors from girdi and errors passed to hataBildir; most tests
        // require it to stay empty.
        QList<sql::Error> hatalar;
        // Left empty unless a test needs to act at the point between the checks and the order
        // procedure.
        std::function<void()> bilgiAlinirken; // runs inside the order-info step
        Sonuc calistir();
    };

    // One server for the whole class; serverStoppedWhileTheOrderIsMade stops and restarts it.
    std::unique_ptr<StandinServer> m_server;
    // The connection that fixtures give to sends and that the checks query; it is replaced after
    // the restart.
    QSqlDatabase m_db;
    // Fixture and counting helper on its own connection, rebuilt on the new connection after the
    // restart.
    std::unique_ptr<DemoSecici> m_veri;
    int m_urunSira = 0;
};

// The girdi hook reopens the basket on each call, so lines added before the send, and setTumSepet
// changes, are what the send sees.
TestSiparisGonder::Gonderim::Gonderim(TestSiparisGonder& t, const TProgramUser& u, const TProperties& p,
                                      std::function<QSqlDatabase()> b)
    : user(u)
    , props(p)
    , baglanti(std::move(b))
    , depo(baglanti, user)
    , sepet(depo, user)
    , vade(baglanti, props, user)
    , gonder(baglanti, user, props, vade) {
    Q_UNUSED(t);
    TSiparisGonder::Baglantilar h;
    h.girdi = [this] {
        SiparisGirdisi g;
        // Copies listing errors into hatalar so a failed basket read shows up in the tests'
        // empty-errors checks.
        const TSepet::Acilis a = sepet.SepetAc(false);
        for (const sql::Error& e : a.hatalar)
            hatalar << e;
        g.sepetAcik = sepet.acik();
        g.satirSayisi = int(sepet.liste().satirlar.size());
        g.tumSepet = sepet.tumSepet();
        g.genelToplam = sepet.toplamlar().genelToplam;
        g.siparisNot = siparisNot;
        // Fixed delivery place. sentOrderHoldsTheMarkedLines expects SUBE_KODU 1, the first
        // character of "12", and DEPO_KODU 2.
        g.sevkiyatYeri = SubeSecimi{QStringLiteral("Ankara Şube"), QStringLiteral("12"), 2};
        return g;
    };
    // Customer reload is a SELECT 1 on the send's connection, returning the query error when the
    // connection does not answer.
    h.musteriYukle = [this]() -> Result<void> {
        sql::Query q(baglanti());
        if (!q.exec(QStringLiteral("SELECT 1")))
            return q.error();
        return {};
    };
    // Runs bilgiAlinirken first so a test can act inside the order-info step. It then returns the
    // current bilgi and never nullopt, so this dialog is never cancelled.
    h.siparisBilgiAl = [this]() -> std::optional<SiparisBilgisi> {
        if (bilgiAlinirken)
            bilgiAlinirken();
        return bilgi;
    };
    // Records the address and reports it as opened.
    h.adresAc = [this](const QUrl& u) {
        acilanAdresler << u;
        return true;
    };
    h.hataBildir = [this](const sql::Error& e) { hatalar << e; };
    // Closes and reopens whatever connection baglanti returns, and reports whether the reopen
    // succeeded.
    h.baglantiYenile = [this] {
        QSqlDatabase d = baglanti();
        d.close();
        return d.open();
    };
    // A later setBaglantilar call, as in the payment and lost-answer tests, replaces this whole
    // set.
    gonder.setBaglantilar(std::move(h));
}

// One press of the send; the returned Sonuc is what every test compares.
Sonuc TestSiparisGonder::Gonderim::calistir() {
    return gonder.actHemenSiparisExecute();
}

// Runs once before all tests. The "siparis" connection serves sends and checks; "siparis-veri" is
// handed to DemoSecici for fixtures and counts.
void TestSiparisGonder::initTestCase() {
    m_server = std::make_unique<StandinServer>();
    QVERIFY2(m_server->isValid(), qPrintable(m_server->errorString()));
    m_db = m_server->openDatabase(QStringLiteral("siparis"));
    QVERIFY(m_db.isOpen());
    m_veri = std::make_unique<DemoSecici>(m_server->openDatabase(QStringLiteral("siparis-veri")));
}

// Each line carries the recorder's identity, so userBasketSendsOnlyTheUsersLines can tell customer
// lines from representative lines.
void TestSiparisGonder::satirEkle(const QString& cari, const QString& stok, double miktar, bool onay,
                                  const TProgramUser& k) {
    DemoSecici::SepetSatiri satir;
    satir.cari = cari;
    satir.stok = stok;
    satir.miktar = miktar;
    satir.onay = onay;
    satir.plasiyermi = k.Plasiyermi;
    satir.plasiyerKodu = k.PlasiyerKodu;
    satir.terminal = k.TerninalNo;
    QVERIFY(m_veri->sepeteEkle(satir));
}

// Limits are relative to the basket's real total, so rows do not depend on product prices. For
// example, limitFarki 0.01 with a total of 250.00 sets the limit to 250.01, and the send is
// refused.
void TestSiparisGonder::rules_data() {
    QTest::addColumn<bool>("plasiyer");
    QTest::addColumn<bool>("siparisHakki");
    QTest::addColumn<double>("limitFarki"); // order limit = total + this; NaN: limit off
    QTest::addColumn<bool>("kargoLimiti");  // the card's flag; cargo limit = total + 1
    QTest::addColumn<bool>("kargoYaniti");
    QTest::addColumn<QString>("durumu");
    QTest::addColumn<bool>("faturaKilit");
    QTest::addColumn<bool>("tumKilit");
    QTest::addColumn<int>("sonuc");
    QTest::addColumn<QString>("mesaj"); // the last message (a prefix for a sent order)
    QTest::addColumn<bool>("nakliye");

    // NaN marks the order limit as off; rules() then leaves SiparisLimitAktif unset.
    const double kapali = qQNaN();
    const int durdu = int(Sonuc::Durdu);
    const int gonderildi = int(Sonuc::Gonderildi);
    // Success message with empty server text. Sent rows compare only this prefix, because the real
    // message adds the order number.
    const QString basari = TSiparisGonder::basariMesaji(QString());
    const TProperties p = ayarlar();
    // Equal to the limit is not under it, so the send goes through.
    QTest::newRow("total equal to the order limit passes")
        << false << true << 0.0 << false << false << "A" << false << false << gonderildi << basari << false;
    QTest::newRow("one cent under the order limit is refused")
        << false << true << 0.01 << false << false << "A" << false << false << durdu << p.SiparisLimitMesaj
        << false;
    // A representative is not held by the order limit, even 100 below it.
    QTest::newRow("a representative under the order limit is not refused")
        << true << true << 100.0 << false << false << "A" << false << false << gonderildi << basari << false;
    // Total is below the cargo limit of total+1, the question is asked, and Evet sends with
    // ISNAKLIYE set.
    QTest::newRow("cargo limit answered Evet sends with freight")
        << false << true << kapali << true << true << "A" << false << false << gonderildi << basari << true;
    // Hayır stops without any message beyond the question.
    QTest::newRow("cargo limit answered Hayır stops")
        << false << true << kapali << true << false << "A" << false << false << durdu << QString() << false;
    // The invoice lock stops state B and lets C pass; the full lock stops C and lets B pass when
    // the invoice lock is off.
    QTest::newRow("invoice lock holds state B") << false << true << kapali << false << false << "B" << true
                                                << false << durdu << p.FaturaMesaj << false;
    QTest::newRow("invoice lock lets state C pass")
        << false << true << kapali << false << false << "C" << true << false << gonderildi << basari << false;
    QTest::newRow("full lock holds state C")
        << false << true << kapali << false << false << "C" << true << true << durdu << p.TumMesaj << false;
    QTest::newRow("full lock lets state B pass without the invoice lock")
        << false << true << kapali << false << false << "B" << false << true << gonderildi << basari << false;
    // Without the ordering right, the send stops with yetkiYokMesaji.
    QTest::newRow("no ordering right") << false << false << kapali << false << false << "A" << false << false
                                       << durdu << TSiparisGonder::yetkiYokMesaji() << false;
}

// Each row gets a fresh customer with two marked lines (quantities 3 and 1), so the counts at the
// end are exactly 2 or 0 lines and 1 or 0 orders.
void TestSiparisGonder::rules() {
    QFETCH(bool, plasiyer);
    QFETCH(bool, siparisHakki);
    QFETCH(double, limitFarki);
    QFETCH(bool, kargoLimiti);
    QFETCH(bool, kargoYaniti);
    QFETCH(QString, durumu);
    QFETCH(bool, faturaKilit);
    QFETCH(bool, tumKilit);
    QFETCH(int, sonuc);
    QFETCH(QString, mesaj);
    QFETCH(bool, nakliye);

    const QString cari = yeniCari();
    QVERIFY(!cari.isEmpty());
    TProgramUser u = kullanici(cari, plasiyer);
    u.SiparisGecebilme = siparisHakki;
    u.Durumu = durumu;
    u.KargoLimitAktif = kargoLimiti;
    satirEkle(cari, urun(m_urunSira++), 3, true, u);
    satirEkle(cari, urun(m_urunSira++), 1, true, u);

    Gonderim g(*this, u, ayarlar(), [this] { return m_db; });
    // Opening the basket here gives the total that limits are built from; the girdi hook reopens
    // it at send time.
    QVERIFY(g.sepet.SepetAc(false).hatalar.isEmpty());
    const double toplam = g.sepet.toplamlar().genelToplam;
    QVERIFY(toplam > 0.0);
    if (!qIsNaN(limitFarki)) {
        g.props.SiparisLimitAktif = true;
        g.props.SiparisLimitTutar = toplam + limitFarki;
    }
    // Always total+1, so every row is under the cargo limit and only the card's flag decides
    // whether the question comes.
    g.props.KargoLimitTutar = toplam + 1.0;
    g.props.FaturaKilit = faturaKilit;
    g.props.TumKilit = tumKilit;

    // Records the messages the send shows and answers the cargo question only when scripted;
    // verify() must then pass.
    ScriptedPresenter presenter;
    if (kargoLimiti)
        presenter.expectQuestion(kargoYaniti, g.props.KargoLimitMesaj);
    QCOMPARE(int(g.calistir()), sonuc);
    QVERIFY(presenter.verify());
    QVERIFY(g.hatalar.isEmpty());
    if (mesaj.isEmpty())
        QVERIFY(presenter.messages().isEmpty());
    else
        QVERIFY2(presenter.lastMessage().startsWith(mesaj), qPrintable(presenter.lastMessage()));
    // nakliye() follows the card's flag in every row, including the Hayır row that stops.
    QCOMPARE(g.gonder.nakliye(), kargoLimiti);
    // A sent row leaves one order, no basket lines, and ISNAKLIYE equal to the row's nakliye
    // column.
    if (sonuc == int(Sonuc::Gonderildi)) {
        QCOMPARE(siparisSayisi(cari), 1);
        QCOMPARE(sepetSatiri(cari), 0);
        QCOMPARE(StandinServer::scalar(
                     m_db, QStringLiteral("SELECT ISNAKLIYE FROM tb_siparis WHERE cari_kodu = ?"), {cari})
                     .toBool(),
                 nakliye);
    } else {
        // A refusal changes nothing on the server.
        QCOMPARE(siparisSayisi(cari), 0);
        // Both lines remain after any refusal.
        QCOMPARE(sepetSatiri(cari), 2);
    }
}

// The only line is unmarked, so the send must end as BosSiparis with a warning and ask for no
// connection at all.
void TestSiparisGonder::emptyOrderCallsNothingOnTheServer() {
    const QString cari = yeniCari();
    const TProgramUser u = kullanici(cari, false);
    satirEkle(cari, urun(m_urunSira++), 2, false, u);
    // The basket is listed on its own connection getter; every server call
    // of the send itself goes through a counted one.
    TSepetDeposu depo([this] { return m_db; }, u);
    TSepet sepet(depo, u);
    // Counts every call of the getter given to TSiparisGonder; it must stay 0, since the overdue
    // check uses its own uncounted getter.
    int gonderimBaglantisi = 0;
    const auto sayilan = [this, &gonderimBaglantisi] {
        ++gonderimBaglantisi;
        return m_db;
    };
    TProperties props = ayarlar();
    props.Vade_UyariSistemi = true; // the overdue check runs before the empty-order step
    const TVadeKontrol vade([this] { return m_db; }, props, u);
    TSiparisGonder gonder(sayilan, u, props, vade);
    TSiparisGonder::Baglantilar h;
    // Minimal input: no note, no delivery place and no whole-basket flag are given, because the
    // send must stop before using them.
    h.girdi = [&sepet] {
        SiparisGirdisi s;
        sepet.SepetAc(false);
        s.sepetAcik = sepet.acik();
        s.satirSayisi = int(sepet.liste().satirlar.size());
        s.genelToplam = sepet.toplamlar().genelToplam;
        return s;
    };
    h.siparisBilgiAl = [] { return std::optional<SiparisBilgisi>(SiparisBilgisi{}); };
    gonder.setBaglantilar(std::move(h));

    ScriptedPresenter presenter;
    QCOMPARE(gonder.actHemenSiparisExecute(), Sonuc::BosSiparis);
    QCOMPARE(presenter.lastMessage(), TSiparisGonder::bosSiparisMesaji());
    QCOMPARE(presenter.lastKind(), int(MesajDikkat));
    // Zero means neither the overdue step nor the empty-order step touched the send's connection.
    QCOMPARE(gonderimBaglantisi, 0);
    QCOMPARE(siparisSayisi(cari), 0);
    // The unmarked line is untouched.
    QCOMPARE(sepetSatiri(cari), 1);
}

// Lines a (4) and b (2) are marked and c (7) is not; the order must hold a then b, and c must stay
// in the basket.
void TestSiparisGonder::sentOrderHoldsTheMarkedLines() {
    const QString cari = yeniCari();
    const TProgramUser u = kullanici(cari, false);
    const QString a = urun(m_urunSira++), b = urun(m_urunSira++), c = urun(m_urunSira++);
    satirEkle(cari, a, 4, true, u);
    satirEkle(cari, b, 2, true, u);
    satirEkle(cari, c, 7, false, u);
    Gonderim g(*this, u, ayarlar(), [this] { return m_db; });
    g.bilgi = {QStringLiteral("YURTİÇİ KARGO"), QStringLiteral("BVAR")};
    g.siparisNot = QStringLiteral("Öğleden önce teslim; şoföre iletiniz.");
    QVERIFY(g.sepet.SepetAc(false).hatalar.isEmpty());
    const double toplam = g.sepet.toplamlar().genelToplam;

    ScriptedPresenter presenter;
    QCOMPARE(g.calistir(), Sonuc::Gonderildi);
    QVERIFY(g.hatalar.isEmpty());

    // Exactly one header row is expected for the customer.
    QSqlQuery h = StandinServer::query(
        m_db,
        QStringLiteral(
            "SELECT siparis_no, onaylanmis, SEVKFIRMA, SEVKTIPI, siparis_not, SUBE_KODU, DEPO_KODU, "
            "genel_toplam, plasiyermi, kosul_kodu FROM tb_siparis WHERE cari_kodu = ?"),
        {cari});
    QVERIFY(h.next());
    const int no = h.value(0).toInt();
    // The order is created as not approved, with onaylanmis "H".
    QCOMPARE(h.value(1).toString(), QStringLiteral("H"));
    QCOMPARE(h.value(2).toString(), g.bilgi.sevkFirma);
    QCOMPARE(h.value(3).toString(), g.bilgi.sevkTipi);
    QCOMPARE(h.value(4).toString(), g.siparisNot);
    QCOMPARE(h.value(5).toInt(), 1); // the first character of "12"
    QCOMPARE(h.value(6).toInt(), 2);
    // The order total equals the total the basket listed before the send.
    QCOMPARE(h.value(7).toDouble(), toplam);
    QCOMPARE(h.value(8).toString(), QStringLiteral("H"));
    // kosul_kodu must be filled in by the server, whatever its value.
    QVERIFY(!h.value(9).toString().isEmpty());
    QVERIFY(!h.next());

    // The success message carries the server's @MESAJ.
    QCOMPARE(presenter.lastMessage(),
             TSiparisGonder::basariMesaji(QStringLiteral(" Sipariş No : %1 (2 kalem)").arg(no)));
    QCOMPARE(presenter.lastKind(), int(MesajOlumlu));

    // Details are read in inckeyno order, so a must come before b.
    QSqlQuery d = StandinServer::query(
        m_db,
        QStringLiteral(
            "SELECT stok_kodu, miktar, gonderen_id, sp_not FROM tb_siparisdetay WHERE siparis_no = ? ORDER "
            "BY inckeyno"),
        {no});
    QVERIFY(d.next());
    QCOMPARE(d.value(0).toString(), a);
    QCOMPARE(d.value(1).toDouble(), 4.0);
    QCOMPARE(d.value(2).toString(), cari);
    // Each detail's note is "not " followed by the line's stock code.
    QCOMPARE(d.value(3).toString(), QStringLiteral("not ") + a);
    QVERIFY(d.next());
    QCOMPARE(d.value(0).toString(), b);
    QVERIFY(!d.next());
    // The unmarked line stayed.
    QCOMPARE(sepetSatiri(cari), 1);
    // The remaining line is c, the unmarked one.
    QCOMPARE(StandinServer::scalar(m_db, QStringLiteral("SELECT stok_kodu FROM tb_sepet WHERE cari_kodu = ?"),
                                   {cari})
                 .toString(),
             c);
}

// Same customer, one marked line recorded by the customer and one by the representative. With
// setTumSepet(false), only the customer's line is sent, leaving the representative's line with
// plasiyermi "E".
void TestSiparisGonder::userBasketSendsOnlyTheUsersLines() {
    const QString cari = yeniCari();
    const TProgramUser u = kullanici(cari, false);
    const TProgramUser temsilci = kullanici(cari, true);
    satirEkle(cari, urun(m_urunSira++), 1, true, u);
    satirEkle(cari, urun(m_urunSira++), 1, true, temsilci);
    Gonderim g(*this, u, ayarlar(), [this] { return m_db; });
    g.sepet.setTumSepet(false);
    ScriptedPresenter presenter;
    QCOMPARE(g.calistir(), Sonuc::Gonderildi);
    QCOMPARE(siparisSayisi(cari), 1);
    QCOMPARE(StandinServer::scalar(
                 m_db, QStringLiteral("SELECT plasiyermi FROM tb_sepet WHERE cari_kodu = ?"), {cari})
                 .toString(),
             QStringLiteral("E"));
}

// The second line names a product not in the list and gets OZELFIYAT 10. The procedure must reject
// the whole order, and the server's text must reach the user after hataMesaji's prefix.
void TestSiparisGonder::failureInsideTheProcedureChangesNothing() {
    const QString cari = yeniCari();
    const TProgramUser u = kullanici(cari, false);
    satirEkle(cari, urun(m_urunSira++), 2, true, u);
    // A product taken out of the list after it went into the basket.
    satirEkle(cari, QStringLiteral("SILINDI-001"), 1, true, u);
    // isActive confirms the UPDATE ran before the send starts.
    QSqlQuery fiyat = StandinServer::query(
        m_db, QStringLiteral("UPDATE tb_sepet SET OZELFIYAT = 10 WHERE stok_kodu = 'SILINDI-001'"));
    QVERIFY(fiyat.isActive());
    Gonderim g(*this, u, ayarlar(), [this] { return m_db; });
    ScriptedPresenter presenter;
    QCOMPARE(g.calistir(), Sonuc::Kaydedilemedi);
    QVERIFY2(presenter.lastMessage().startsWith(TSiparisGonder::hataMesaji(QString())),
             qPrintable(presenter.lastMessage()));
    QVERIFY2(presenter.lastMessage().contains(
                 QStringLiteral("SILINDI-001 kodlu ürün artık listede bulunmamaktadır")),
             qPrintable(presenter.lastMessage()));
    QCOMPARE(presenter.lastKind(), int(MesajDikkat));
    QCOMPARE(siparisSayisi(cari), 0);
    QCOMPARE(sepetSatiri(cari), 2);
    // Nothing is left waiting for a repeat: the server said no.
    QVERIFY(g.gonder.bekleyenAnahtar().isEmpty());
}

// A customer listed in TB_CARIODEMEONCE pays first. The send records a payment request and opens
// the POS address instead of making an order.
void TestSiparisGonder::paymentFirstRecordsARequestAndOpensTheAddress() {
    const QString cari = yeniCari();
    const TProgramUser u = kullanici(cari, false);
    satirEkle(cari, urun(m_urunSira++), 5, true, u);
    QVERIFY(StandinServer::query(m_db, QStringLiteral("INSERT INTO TB_CARIODEMEONCE (CARI_KOD) VALUES (?)"),
                                 {cari})
                .isActive());
    Gonderim g(*this, u, ayarlar(), [this] { return m_db; });
    QVERIFY(g.sepet.SepetAc(false).hatalar.isEmpty());
    const double toplam = g.sepet.toplamlar().genelToplam;
    bool sayfaAcildi = false;
    // Immediately invoked lambda that replaces every hook. Its reference captures of toplam,
    // sayfaAcildi and g stay valid because the send runs inside this test.
    g.gonder.setBaglantilar([&] {
        TSiparisGonder::Baglantilar h;
        h.girdi = [&] {
            SiparisGirdisi s;
            s.sepetAcik = true;
            s.satirSayisi = 1;
            s.genelToplam = toplam;
            s.siparisNot = QStringLiteral("ödeme notu");
            return s;
        };
        h.siparisBilgiAl = []() -> std::optional<SiparisBilgisi> {
            // qFail records the failure but returns, hence the nullopt after it.
            QTest::qFail("the order-info dialog is not shown on the payment path", __FILE__, __LINE__);
            return std::nullopt;
        };
        h.odemeSayfasiAc = [&] { sayfaAcildi = true; };
        h.adresAc = [&](const QUrl& adres) {
            g.acilanAdresler << adres;
            return true;
        };
        return h;
    }());
    ScriptedPresenter presenter;
    // The page hook, the positive odemeMesaji and one tb_odemeistek row are all required.
    QCOMPARE(g.calistir(), Sonuc::OdemeyeYonlendirildi);
    QVERIFY(sayfaAcildi);
    QCOMPARE(presenter.lastMessage(), TSiparisGonder::odemeMesaji());
    QCOMPARE(presenter.lastKind(), int(MesajOlumlu));

    QSqlQuery r = StandinServer::query(
        m_db,
        QStringLiteral("SELECT ODEMENO, TUTAR, SIPARIS_NOT, SEVKTIPI, GONDEREN_ID FROM tb_odemeistek WHERE "
                       "CARI_KOD = ?"),
        {cari});
    QVERIFY(r.next());
    const int no = r.value(0).toInt();
    QVERIFY(no > 0);
    QCOMPARE(r.value(1).toDouble(), toplam);
    QCOMPARE(r.value(2).toString(), QStringLiteral("ödeme notu"));
    // SEVKTIPI is empty because no order-info step ran.
    QCOMPARE(r.value(3).toString(), QString());
    QCOMPARE(r.value(4).toString(), cari);
    QVERIFY(!r.next());
    QCOMPARE(g.acilanAdresler,
             QList<QUrl>{
                 QUrl(QStringLiteral("https://pos.example.com/Home/IndexNewLite?SiparisOnNo=%1").arg(no))});
    // No order; the basket stays for the payment.
    QCOMPARE(siparisSayisi(cari), 0);
    QCOMPARE(sepetSatiri(cari), 1);
}

// The hook presses again while the first send is in its order-info step. calisiyor() must be true
// there, and the nested press must return Mesgul.
void TestSiparisGonder::secondPressWhileSendingDoesNothing() {
    const QString cari = yeniCari();
    const TProgramUser u = kullanici(cari, false);
    satirEkle(cari, urun(m_urunSira++), 1, true, u);
    Gonderim g(*this, u, ayarlar(), [this] { return m_db; });
    QList<Sonuc> ikinci;
    g.bilgiAlinirken = [&] {
        QVERIFY(g.gonder.calisiyor());
        ikinci << g.calistir();
    };
    ScriptedPresenter presenter;
    QCOMPARE(g.calistir(), Sonuc::Gonderildi);
    QCOMPARE(ikinci, QList<Sonuc>{Sonuc::Mesgul});
    QVERIFY(!g.gonder.calisiyor());
    QCOMPARE(siparisSayisi(cari), 1);
    // Only the first send's success message appears; the Mesgul press shows none.
    QCOMPARE(presenter.messages().size(), 1);
}

// The send runs on its own named connection. Because database(ad, false) does not reopen it, a
// close stays in effect for the procedure call.
void TestSiparisGonder::repeatAfterALostAnswerMakesNoSecondOrder() {
    const QString cari = yeniCari();
    const TProgramUser u = kullanici(cari, false);
    satirEkle(cari, urun(m_urunSira++), 2, true, u);
    satirEkle(cari, urun(m_urunSira++), 3, true, u);
    const QString ad = QStringLiteral("kayip-yanit");
    QVERIFY(m_server->openDatabase(ad).isOpen());
    Gonderim g(*this, u, ayarlar(), [ad] { return QSqlDatabase::database(ad, false); });
    // The connection breaks right before the order procedure.
    g.bilgiAlinirken = [ad] { QSqlDatabase::database(ad, false).close(); };
    // While the client reopens it, the server turns out to have made the
    // order of that send (its answer was what got lost): the procedure is
    // called with the send's key as the first call would have made it.
    QString ilkMesaj;
    // A new set rebuilt through gp with girdi, siparisBilgiAl and hataBildir as in the fixture;
    // only the reopening differs.
    TSiparisGonder::Baglantilar h;
    {
        // Keep the fixture's hooks, change only the reopening.
        Gonderim* gp = &g;
        h.girdi = [gp] {
            SiparisGirdisi s;
            gp->sepet.SepetAc(false);
            s.sepetAcik = gp->sepet.acik();
            s.satirSayisi = int(gp->sepet.liste().satirlar.size());
            s.genelToplam = gp->sepet.toplamlar().genelToplam;
            s.siparisNot = gp->siparisNot;
            return s;
        };
        h.siparisBilgiAl = [gp] {
            if (gp->bilgiAlinirken)
                gp->bilgiAlinirken();
            return std::optional<SiparisBilgisi>(gp->bilgi);
        };
        h.hataBildir = [gp](const sql::Error& e) { gp->hatalar << e; };
        // If the send holds a pending key, this calls ap_SiparisKaydetDepo on m_db with that key
        // and keeps the server's MESAJ. It then reopens the send's connection, so the send's
        // repeat finds the order already made under its key.
        h.baglantiYenile = [this, gp, cari, &ilkMesaj] {
            const QString anahtar = gp->gonder.bekleyenAnahtar();
            // With no pending key, the reopen is reported as failed.
            if (anahtar.isEmpty())
                return false;
            sql::Call c(m_db, QStringLiteral("ap_SiparisKaydetDepo"));
            for (const QVariant& v :
                 QVariantList{cari, QStringLiteral("H"), QString(), 1, true, QString(), QString(),
                              QStringLiteral("ARAS KARGO"), false, QStringLiteral("0"), 1})
                c.in(QString(), v);
            // MESAJ is an in-out parameter of size 250 that carries the order-number text back.
            c.inOut(QStringLiteral("MESAJ"), QString(QLatin1String("")), 250);
            c.in(QString(), cari);
            c.in(QString(), anahtar);
            if (!c.exec())
                return false;
            ilkMesaj = c.output(QStringLiteral("MESAJ")).toString();
            QSqlDatabase d = gp->baglanti();
            d.close();
            return d.open();
        };
    }
    g.gonder.setBaglantilar(std::move(h));

    ScriptedPresenter presenter;
    // The repeat must report success with the first call's message, leave one order, empty the
    // basket and clear the pending key.
    QCOMPARE(g.calistir(), Sonuc::Gonderildi);
    QVERIFY(g.hatalar.isEmpty());
    QVERIFY2(ilkMesaj.startsWith(QStringLiteral(" Sipariş No : ")), qPrintable(ilkMesaj));
    // The repeat answered the order the first call made: one order, and the
    // user is told its number.
    QCOMPARE(siparisSayisi(cari), 1);
    QCOMPARE(sepetSatiri(cari), 0);
    QCOMPARE(presenter.lastMessage(), TSiparisGonder::basariMesaji(ilkMesaj));
    QVERIFY(g.gonder.bekleyenAnahtar().isEmpty());
}

// Two marked lines (2 and 1) and one unmarked (6) on connection "durdurulan". Afterwards the order
// must hold both marked lines or neither.
void TestSiparisGonder::serverStoppedWhileTheOrderIsMade() {
    const QString cari = yeniCari();
    const TProgramUser u = kullanici(cari, false);
    satirEkle(cari, urun(m_urunSira++), 2, true, u);
    satirEkle(cari, urun(m_urunSira++), 1, true, u);
    satirEkle(cari, urun(m_urunSira++), 6, false, u);
    const QString ad = QStringLiteral("durdurulan");
    QVERIFY(m_server->openDatabase(ad).isOpen());
    Gonderim g(*this, u, ayarlar(), [ad] { return QSqlDatabase::database(ad, false); });

    // Right before the order procedure another writer holds the company
    // file, so the procedure waits inside the server; meanwhile the server
    // stops (every connection dropped), then the writer lets go.
    const QString dosya = QDir(m_server->dataDir())
                              .absoluteFilePath(StandinServer::companyDatabase() + QStringLiteral(".sqlite"));
    std::thread durdurucu;
    // A thread takes BEGIN IMMEDIATE on the file and reports through the promise. The hook waits
    // for that report, so the procedure starts only while the write lock is held. After 700 ms the
    // thread stops the server, then rolls back and closes.
    g.bilgiAlinirken = [&] {
        std::promise<bool> kilitli;
        std::future<bool> kilit = kilitli.get_future();
        // p is moved in and the lambda is mutable so set_value can be called; durdurucu lives
        // outside the hook because the thread outlives it.
        durdurucu = std::thread([&, dosya, p = std::move(kilitli)]() mutable {
            sqlite3* db = nullptr;
            bool ok = sqlite3_open(dosya.toUtf8().constData(), &db) == SQLITE_OK &&
                      sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
            p.set_value(ok);
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
            m_server->stop();
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        });
        QVERIFY(kilit.get());
    };
    ScriptedPresenter presenter;
    QCOMPARE(g.calistir(), Sonuc::Kaydedilemedi);
    // Joined only after the send returns, since the server stop happens while the procedure waits.
    durdurucu.join();
    QVERIFY2(presenter.lastMessage().startsWith(TSiparisGonder::hataMesaji(QString())),
             qPrintable(presenter.lastMessage()));

    // Back again: the whole order or none of it, never half.
    QVERIFY(m_server->start());
    m_db = m_server->openDatabase(QStringLiteral("siparis-yeniden"));
    QVERIFY(m_db.isOpen());
    m_veri = std::make_unique<DemoSecici>(m_db);
    const int siparis = siparisSayisi(cari);
    // Either no order with all 3 lines left, or one order with exactly 2 details and only the
    // unmarked line left.
    QVERIFY(siparis == 0 || siparis == 1);
    const int satir =
        StandinServer::scalar(m_db,
                              QStringLiteral("SELECT COUNT(*) FROM tb_siparisdetay D JOIN tb_siparis S "
                                             "ON S.siparis_no = D.siparis_no WHERE S.cari_kodu = ?"),
                              {cari})
            .toInt();
    QCOMPARE(satir, siparis * 2);
    QCOMPARE(sepetSatiri(cari), siparis == 1 ? 1 : 3);

    // Pressing again (the connection reopens quietly) never makes a second
    // order of the lines already sent; a third press finds nothing marked.
    g.bilgiAlinirken = nullptr;
    presenter.clear();
    const Sonuc ikinci = g.calistir();
    // If the order landed, nothing is marked and the press is BosSiparis; otherwise this press
    // sends. The third press always finds only the unmarked line.
    QCOMPARE(ikinci, siparis == 1 ? Sonuc::BosSiparis : Sonuc::Gonderildi);
    QCOMPARE(g.calistir(), Sonuc::BosSiparis);
    QCOMPARE(siparisSayisi(cari), 1);
    QCOMPARE(
        StandinServer::scalar(m_db,
                              QStringLiteral("SELECT COUNT(*) FROM tb_siparisdetay D JOIN tb_siparis S ON "
                                             "S.siparis_no = D.siparis_no WHERE S.cari_kodu = ?"),
                              {cari})
            .toInt(),
        2);
    QCOMPARE(sepetSatiri(cari), 1);
}

// Runs the tests under QCoreApplication, so no GUI is needed.
QTEST_GUILESS_MAIN(TestSiparisGonder)
#include "tst_siparis_gonder.moc"
