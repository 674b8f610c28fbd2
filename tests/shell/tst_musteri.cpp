// The customer worked for, against the stand-in server through the real
// path (TDataListeModul, QODBC, FreeTDS, TCP): loading a customer,
// permissions, same-customer groups, the customer choice, the quick customer
// panel, the online customers page, the representative card and the screen
// set-up.
#include "BuiltInKeys.h"
#include "DataListeModul.h"
#include "Messages.h"
#include "MusteriBilgileriForm.h"
#include "MusteriSecim.h"
#include "ProgramUser.h"
#include "Properties.h"
#include "ScriptedPresenter.h"
#include "SolPanelCari.h"
#include "StandinServer.h"
#include "TestDir.h"
#include "TestKurulumu.h"
#include "TestNetwork.h"
#include "Utilities.h"

#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// One installation logged in: Ayarlar.ini pointing at the server, the
// settings, the current user, the data module.
struct Kurulum {
    // Holds the settings, which are created inside the constructor after the TestKurulumu folder
    // exists, so they are built while that folder is in place.
    std::unique_ptr<TProperties> props;
    TProgramUser user;
    std::unique_ptr<TDataListeModul> dm;
    // Stays -1 until KullaniciGirisTest answers; every test that needs a working login compares it
    // with 0.
    int sonuc = -1;

    // mod 0: sales representative login, else customer login.
    Kurulum(quint16 port, const QString& kod, int terminal, int mod) {
        // The installation's settings folder only while the settings and the
        // data module are made.
        const TestKurulumu kurulum(port);
        // The settings come first, then the user's code and terminal are filled in, and only then
        // is the data module built, because the data module is handed references to both and must
        // see them filled.
        props = std::make_unique<TProperties>();
        user.KullaniciKodu = kod;
        user.TerninalNo = terminal;
        // The data module keeps references to *props and user, so it must be gone before either of
        // them is destroyed.
        dm = std::make_unique<TDataListeModul>(*props, user);
        // Every login uses the same password. The mode is passed through unchanged, and the result
        // is stored rather than checked, so each test decides what a failed login means.
        sonuc = dm->KullaniciGirisTest(kod, QStringLiteral("1234"), false, mod);
    }
    // Releases the data module explicitly before props and user, which it refers to, are
    // destroyed.
    ~Kurulum() { dm.reset(); }
};

// Records what the customer choice asks of the main window and its pages.
struct KayitPencere : MusteriSecimPenceresi {
    // The names of the calls in the order they were made; tests compare whole sequences, so both
    // order and count matter.
    QStringList cagrilar;
    QList<MusteriEkranBilgisi> bilgiler;
    // Returned by sepetSayfasiAcik and aramaKriteriVar; together they choose which refresh step
    // follows a customer load.
    bool sepetAcik = false;
    bool kriter = false;
    // Every error passed to hataBildir, kept so a test can require none, or exactly one when the
    // customer fails to load.
    QList<sql::Error> hatalar;

    // Records the call name in cagrilar and keeps the screen information, so a test can check both
    // the order of calls and the shown text.
    void musteriBilgisiGoster(const MusteriEkranBilgisi& b) override {
        cagrilar << QStringLiteral("bilgi");
        bilgiler << b;
    }
    bool sepetSayfasiAcik() override { return sepetAcik; }
    void sepetiYenile() override { cagrilar << QStringLiteral("sepetiYenile"); }
    bool aramaKriteriVar() override { return kriter; }
    void aramayiYenile() override { cagrilar << QStringLiteral("aramayiYenile"); }
    void aramaSonuclariniTemizle() override { cagrilar << QStringLiteral("aramaSonuclariniTemizle"); }
    void aramayiTemizle() override { cagrilar << QStringLiteral("aramayiTemizle"); }
    void cariHareketTemizle() override { cagrilar << QStringLiteral("cariHareketTemizle"); }
    void vadeKontrolleri() override { cagrilar << QStringLiteral("vadeKontrolleri"); }
    void hataBildir(const sql::Error& e) override { hatalar << e; }
};

// Answers the lookups with a queued value and records what was asked.
struct KayitRehber : RehberAcici {
    // The answer for every lookup. An empty string stands for a cancelled choice, which keeps the
    // previous customer or ends the start-up choice.
    QString cevap;
    QList<TRehberListType> turler;
    QStringList kisitlar;
    std::function<void()> secildiginde; // runs once the answer is given
    // Records the list type and the restriction of each call, then runs secildiginde before
    // returning, so a test can act after the choice is made but before the customer is loaded.
    QString ac(const QSqlDatabase&, TRehberListType tur, const QString& kisit) override {
        turler << tur;
        kisitlar << kisit;
        if (secildiginde)
            secildiginde();
        return cevap;
    }
};

} // namespace

class TestMusteri : public QObject {
    Q_OBJECT

    std::unique_ptr<StandinServer> m_server;
    // Created before the server in initTestCase and released after it in cleanupTestCase, so it
    // outlives the server.
    std::unique_ptr<FailingPublicIpLookup> m_failingIp;
    QSqlDatabase m_db; // the test's own connection, for looking at the data

    // Runs a statement on the test's own connection and returns the first column of each row as a
    // string. On a failed statement it only warns and returns what it read (nothing), so the
    // following comparison fails instead of the test stopping here.
    QStringList kodlar(const QString& statement) {
        QStringList out;
        sql::Query q(m_db);
        if (!q.exec(statement))
            qWarning() << q.error().text;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    // Reads one named column of every row through deger, in row order, so two lists of codes can
    // be compared directly.
    static QStringList modelKodlari(const KayitModeli& m, const QString& kolon) {
        QStringList out;
        for (int r = 0; r < m.rowCount(); ++r)
            out << m.deger(r, kolon).toString();
        return out;
    }

    // Each call makes a separate installation with its own settings, data module and server
    // connection; the login result is left for the caller to check.
    std::unique_ptr<Kurulum> giris(const QString& kod, int terminal, int mod) {
        auto k = std::make_unique<Kurulum>(m_server->port(), kod, terminal, mod);
        return k;
    }

private slots:
    // Order matters: the IP lookup before the server, the server before the test's own connection
    // "musteri", and that connection before the extra permission rows for BAYI05 are inserted.
    void initTestCase() {
        m_failingIp = std::make_unique<FailingPublicIpLookup>();
        m_server = std::make_unique<StandinServer>();
        QVERIFY2(m_server->isValid(), qPrintable(m_server->errorString()));
        m_db = m_server->openDatabase(QStringLiteral("musteri"));
        QVERIFY2(m_db.isOpen(), qPrintable(m_db.lastError().text()));
        // BAYI05: a row for every terminal and one for terminal 1, which wins.
        QSqlQuery q = StandinServer::query(
            m_db,
            QStringLiteral("INSERT INTO TB_CARIYETKI (CARI_KOD, TERMINAL_NO, SIPARIS_GECME, MIKTAR_GOSTERME) "
                           "VALUES ('BAYI05', 0, 1, 1), ('BAYI05', 1, 0, 0)"));
        // A failed insert would change what the BAYI05 permission rows expect, so it stops the run
        // here.
        QVERIFY2(!q.lastError().isValid(), qPrintable(q.lastError().text()));
    }

    // The connection is closed and the member handle replaced by an empty QSqlDatabase before
    // removeDatabase, because Qt warns when a connection is removed while a handle to it still
    // exists.
    void cleanupTestCase() {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("musteri"));
        m_server.reset();
        m_failingIp.reset();
    }

    // ------------------------------------------------------ MusteriYukle

    void musteriYukleKnownCustomer() {
        // Records the messages shown during the test; a plain load of BAYI02 must show none.
        ScriptedPresenter p;
        auto k = giris(QStringLiteral("PLS01"), 1, 0);
        QCOMPARE(k->sonuc, 0);
        // Appended after the customer name in the name bar, which is checked further down.
        k->props->EkBilgi = QStringLiteral(" (demo)");
        // A null opener: no lookup is expected here. The database is asked for lazily through the
        // lambda.
        TRehber rehber([&] { return k->dm->dbSirket(); }, nullptr);
        KayitPencere pencere;
        TMusteriSecim secim(*k->dm, k->user, *k->props, rehber, &pencere);
        // Loads BAYI02 for terminal 1; the fields are then checked one by one against the row read
        // straight from TB_CARISABIT.
        const sql::Error e = secim.MusteriYukle(QStringLiteral("BAYI02"), 1).error();
        QVERIFY2(!e.isError(), qPrintable(e.text));

        QSqlQuery q = StandinServer::query(
            m_db,
            QStringLiteral("SELECT CARI_ISIM, ADRES1, IL, ILCE, TEL1, CARI_DURUMU, AYNICARI, IS_KARGOLIMIT, "
                           "KOSUL_KODU FROM TB_CARISABIT WHERE CARI_KOD = 'BAYI02'"));
        QVERIFY(q.next());
        QCOMPARE(k->user.CariKodu, QStringLiteral("BAYI02"));
        QCOMPARE(k->user.Cariisim, q.value(0).toString());
        QCOMPARE(k->user.CariAdres, q.value(1).toString());
        QCOMPARE(k->user.CariIl, q.value(2).toString());
        QCOMPARE(k->user.CariIlce, q.value(3).toString());
        QCOMPARE(k->user.CariTel, q.value(4).toString());
        // Checked against the literal "B", not against the CARI_DURUMU value read into column 5.
        QCOMPARE(k->user.Durumu, QStringLiteral("B"));
        QCOMPARE(k->user.AyniCari, q.value(6).toString());
        QCOMPARE(k->user.KargoLimitAktif, q.value(7).toBool());
        QCOMPARE(k->user.KosulKodu, q.value(8).toString());
        QVERIFY(!k->user.Cariisim.isEmpty());

        QCOMPARE(pencere.bilgiler.size(), 1);
        const MusteriEkranBilgisi& b = pencere.bilgiler.first();
        QCOMPARE(b.isimBar, k->user.Cariisim + QStringLiteral(" (demo)"));
        // Five panel texts in a fixed order: code, name, terminal, K1 condition code and phone.
        // For BAYI02 the first is "Kodu : BAYI02" and the third is "Terminal No: 1".
        QCOMPARE(b.panolar,
                 (QStringList{QStringLiteral("Kodu : BAYI02"), QStringLiteral("Ünvanı : ") + k->user.Cariisim,
                              QStringLiteral("Terminal No: 1"), QStringLiteral("K1 : ") + k->user.KosulKodu,
                              QStringLiteral("Tel: ") + k->user.CariTel}));
        // The window answers false to both the basket and the criterion questions, so after the
        // info the refresh step only clears the search results.
        QCOMPARE(pencere.cagrilar,
                 (QStringList{QStringLiteral("bilgi"), QStringLiteral("aramaSonuclariniTemizle")}));
        QVERIFY(p.messages().isEmpty());
    }

    void musteriYukleUnknownCodeKeepsOnlyTheCode() {
        auto k = giris(QStringLiteral("PLS01"), 1, 0);
        QCOMPARE(k->sonuc, 0);
        TRehber rehber([&] { return k->dm->dbSirket(); }, nullptr);
        TMusteriSecim secim(*k->dm, k->user, *k->props, rehber);
        // BAYI01 is loaded first so the fields are filled; the unknown code must then empty them
        // rather than leave BAYI01's values behind.
        QVERIFY(secim.MusteriYukle(QStringLiteral("BAYI01"), 1).ok());
        QVERIFY(!k->user.Cariisim.isEmpty());
        // An unknown code is not an error: only the code is kept.
        QVERIFY(secim.MusteriYukle(QStringLiteral("YOK.999"), 1).ok());
        QCOMPARE(k->user.CariKodu, QStringLiteral("YOK.999"));
        for (const QString& alan : {k->user.Cariisim, k->user.CariAdres, k->user.CariIl, k->user.CariIlce,
                                    k->user.CariTel, k->user.Durumu, k->user.AyniCari, k->user.KosulKodu})
            QVERIFY2(alan.isEmpty(), qPrintable(alan));
        QVERIFY(!k->user.KargoLimitAktif);
        // The first panel still shows the code even though no name was found.
        QCOMPARE(secim.ekranBilgisi().panolar.at(0), QStringLiteral("Kodu : YOK.999"));
    }

    // Step 4: the basket when its page is open, else the search when a
    // criterion is filled, else the search results are cleared.
    void workAreaRefresh_data() {
        // The rows cover each branch; the first row fills in a criterion as well, to show that an
        // open basket page takes precedence over it.
        QTest::addColumn<bool>("sepetAcik");
        QTest::addColumn<bool>("kriter");
        QTest::addColumn<QString>("beklenen");
        QTest::newRow("basket open") << true << true << "sepetiYenile";
        QTest::newRow("criterion") << false << true << "aramayiYenile";
        QTest::newRow("nothing") << false << false << "aramaSonuclariniTemizle";
    }

    void workAreaRefresh() {
        QFETCH(bool, sepetAcik);
        QFETCH(bool, kriter);
        QFETCH(QString, beklenen);
        auto k = giris(QStringLiteral("PLS01"), 1, 0);
        TRehber rehber([&] { return k->dm->dbSirket(); }, nullptr);
        KayitPencere pencere;
        pencere.sepetAcik = sepetAcik;
        pencere.kriter = kriter;
        TMusteriSecim secim(*k->dm, k->user, *k->props, rehber, &pencere);
        // Both answers are set before the load, because the window is asked during MusteriYukle.
        QVERIFY(secim.MusteriYukle(QStringLiteral("BAYI01"), 1).ok());
        // Exactly two calls: the info, then the one refresh the row expects.
        QCOMPARE(pencere.cagrilar, (QStringList{QStringLiteral("bilgi"), beklenen}));
    }

    // ------------------------------------------------------- permissions

    void yetkiYukle_data() {
        QTest::addColumn<QString>("kod");
        QTest::addColumn<int>("terminal");
        // Whether a TB_CARIYETKI row applied to this customer and terminal.
        QTest::addColumn<bool>("satir");
        // siparis, arama, hareket, yaslandirma, pos, evrak, encoksatan, marka, resim, muadil, miktar
        QTest::addColumn<QString>("bayraklar");
        // Eleven 0/1 characters in the order of the comment above. For example, "11000110101"
        // means ordering 1, search 1, movements 0, aging 0, pos 0, documents 1, best sellers 1,
        // brand 0, picture 1, equivalent 0, quantity 1.
        QTest::newRow("no row: everything") << "BAYI01" << 1 << false << "11111111111";
        QTest::newRow("terminal's own row") << "BAYI01" << 2 << true << "11000110101";
        QTest::newRow("row for every terminal") << "BAYI02" << 1 << true << "11110110110";
        QTest::newRow("no order, no search") << "BAYI04" << 1 << true << "00101001011";
        // Terminal 1 uses the inserted row with SIPARIS_GECME 0 and MIKTAR_GOSTERME 0, and expects
        // ordering 0 and quantity 1. Terminal 3 falls back to the terminal-0 row (1, 1) and
        // expects ordering 1 and quantity 0, so the expected quantity flag is the opposite of
        // MIKTAR_GOSTERME.
        QTest::newRow("terminal row wins") << "BAYI05" << 1 << true << "01111111111";
        QTest::newRow("other terminal: row 0") << "BAYI05" << 3 << true << "11111111110";
        // With no row found, every permission is granted, as for BAYI01 with no row.
        QTest::newRow("unknown customer") << "YOK.999" << 1 << false << "11111111111";
    }

    void yetkiYukle() {
        QFETCH(QString, kod);
        QFETCH(int, terminal);
        QFETCH(bool, satir);
        QFETCH(QString, bayraklar);
        // The permissions of any customer, asked on a representative's connection.
        auto k = giris(QStringLiteral("PLS01"), 1, 0);
        QCOMPARE(k->sonuc, 0);
        TRehber rehber([&] { return k->dm->dbSirket(); }, nullptr);
        TMusteriSecim secim(*k->dm, k->user, *k->props, rehber);
        // Both flags are cleared first, so the comparisons at the end prove that YetkiYukle writes
        // its result into the user.
        k->user.SiparisGecebilme = false;
        k->user.Aramayapsin = false;
        const sql::Error e = secim.YetkiYukle(kod, terminal).error();
        QVERIFY2(!e.isError(), qPrintable(e.text));
        const CariYetkileri& y = secim.yetkiler();
        QCOMPARE(y.satirVar, satir);
        // Each arg replaces the lowest-numbered placeholder left, so the eleven values fill %1 to
        // %11 in the order written.
        const QString gercek = QString::fromLatin1("%1%2%3%4%5%6%7%8%9%10%11")
                                   .arg(int(y.siparisGecebilme))
                                   .arg(int(y.aramaYapsin))
                                   .arg(int(y.cariHareketSekmesi))
                                   .arg(int(y.yaslandirmaButonu))
                                   .arg(int(y.sanalPos))
                                   .arg(int(y.bekleyenEvrakSekmesi))
                                   .arg(int(y.enCokSatanSekmesi))
                                   .arg(int(y.markaSatisAnalizi))
                                   .arg(int(y.resimKolonu))
                                   .arg(int(y.muadilKolonu))
                                   .arg(int(y.miktarKolonlari));
        QCOMPARE(gercek, bayraklar);
        QCOMPARE(k->user.SiparisGecebilme, y.siparisGecebilme);
        QCOMPARE(k->user.Aramayapsin, y.aramaYapsin);
    }

    // ------------------------------------------------ same-customer groups

    void ayniCariVarMi() {
        auto k = giris(QStringLiteral("PLS01"), 1, 0);
        TRehber rehber([&] { return k->dm->dbSirket(); }, nullptr);
        TMusteriSecim secim(*k->dm, k->user, *k->props, rehber);
        // Group codes with exactly one member, which must not count as a same-customer group.
        const QStringList tekli = kodlar(QStringLiteral(
            "SELECT AYNICARI FROM TB_CARISABIT WHERE AYNICARI <> '' GROUP BY AYNICARI HAVING COUNT(*) = 1"));
        // There must be more than one customer with an empty AYNICARI; otherwise the empty-group
        // check below would pass without proving anything.
        QVERIFY(
            kodlar(QStringLiteral("SELECT COUNT(*) FROM TB_CARISABIT WHERE AYNICARI = ''")).value(0).toInt() >
            1);
        // BAYI01 belongs to a group of two, so it has another customer in its group.
        const Result<bool> grup = secim.AyniCariVarMi(QStringLiteral("BAYI01"));
        QVERIFY(grup.ok());
        QVERIFY(*grup);
        const Result<bool> bos = secim.AyniCariVarMi(QString()); // many customers have no group: never counts
        QVERIFY(bos.ok());
        QVERIFY(!*bos);
        // A group code that no customer has gives false, not an error.
        QVERIFY(!secim.AyniCariVarMi(QStringLiteral("YOK-GRUP")).value());
        // Only checked when the data has a one-member group.
        if (!tekli.isEmpty())
            QVERIFY(!secim.AyniCariVarMi(tekli.first()).value());
    }

    void cariSecimKullanilabilir_data() {
        QTest::addColumn<QString>("kod");
        QTest::addColumn<int>("mod");
        QTest::addColumn<bool>("cokluCari");
        QTest::addColumn<QString>("ayniCari");
        QTest::addColumn<bool>("beklenen");
        // A representative may always choose, whatever CokluCari and the group say.
        QTest::newRow("representative") << "PLS01" << 0 << false << "" << true;
        QTest::newRow("customer, group of two") << "BAYI01" << 1 << true << "BAYI01" << true;
        // An empty group never allows the choice, even with CokluCari on.
        QTest::newRow("customer, empty group") << "BAYI02" << 1 << true << "" << false;
        QTest::newRow("customer, CokluCari off") << "BAYI01" << 1 << false << "BAYI01" << false;
    }

    void cariSecimKullanilabilir() {
        QFETCH(QString, kod);
        QFETCH(int, mod);
        QFETCH(bool, cokluCari);
        QFETCH(QString, ayniCari);
        QFETCH(bool, beklenen);
        auto k = giris(kod, 1, mod);
        QCOMPARE(k->sonuc, 0);
        // Set after the login, so these values replace whatever the login loaded.
        k->props->CokluCari = cokluCari;
        k->user.AyniCari = ayniCari;
        TRehber rehber([&] { return k->dm->dbSirket(); }, nullptr);
        KayitPencere pencere;
        TMusteriSecim secim(*k->dm, k->user, *k->props, rehber, &pencere);
        QCOMPARE(secim.cariSecimKullanilabilir(), beklenen);
        // The check itself reports no error to the window.
        QVERIFY(pencere.hatalar.isEmpty());
    }

    // ----------------------------------------------------- ackCariSecim

    void ackCariSecimRepresentative_data() {
        QTest::addColumn<QString>("secilen");
        QTest::addColumn<QString>("sonuc");
        QTest::newRow("chosen") << "BAYI03"
                                << "BAYI03";
        // An empty answer is a cancelled choice.
        QTest::newRow("cancelled keeps the previous") << ""
                                                      << "BAYI02";
    }

    void ackCariSecimRepresentative() {
        QFETCH(QString, secilen);
        QFETCH(QString, sonuc);
        ScriptedPresenter p;
        auto k = giris(QStringLiteral("PLS01"), 1, 0);
        QCOMPARE(k->sonuc, 0);
        // Precondition: the representative has a restriction. Its lines, joined by newlines, must
        // be what the lookup receives.
        QVERIFY(!k->user.PlasiyerCariKisit.isEmpty());
        KayitRehber acici;
        acici.cevap = secilen;
        TRehber rehber([&] { return k->dm->dbSirket(); }, &acici);
        KayitPencere pencere;
        TMusteriSecim secim(*k->dm, k->user, *k->props, rehber, &pencere);
        // BAYI02 is loaded first and the recorded calls are then cleared, so only the calls of the
        // choice are compared.
        QVERIFY(secim.MusteriYukle(QStringLiteral("BAYI02"), 1).ok());
        pencere.cagrilar.clear();

        secim.ackCariSecim();
        // Exactly one lookup, of the customer list type used for representatives.
        QCOMPARE(acici.turler, QList<TRehberListType>{rbCari});
        QCOMPARE(acici.kisitlar, QStringList{k->user.PlasiyerCariKisit.join(QLatin1Char('\n'))});
        QCOMPARE(k->user.CariKodu, sonuc);
        // The search is cleared first and the due-date checks run last. These happen even on
        // cancel; the info is shown only when a customer was chosen.
        QCOMPARE(pencere.cagrilar.first(), QStringLiteral("aramayiTemizle"));
        QVERIFY(pencere.cagrilar.contains(QStringLiteral("cariHareketTemizle")));
        QCOMPARE(pencere.cagrilar.last(), QStringLiteral("vadeKontrolleri"));
        QCOMPARE(pencere.cagrilar.contains(QStringLiteral("bilgi")), !secilen.isEmpty());
        // The lock message of the customer worked for now.
        QCOMPARE(p.messages().size(), 1);
        // The lock message belongs to whichever customer is current: BAYI03 when chosen, BAYI02
        // when cancelled. Its kind is expected to be 1.
        QCOMPARE(p.lastMessage(), sonuc == QLatin1String("BAYI03")
                                      ? QStringLiteral("Müşteri Tüm işlemlere Kilitli")
                                      : QStringLiteral("Müşteri Fatura işlemlerine kilitli"));
        QCOMPARE(p.lastKind(), 1);
        QVERIFY(pencere.hatalar.isEmpty());
    }

    // The chosen customer does not load (the server goes away after the
    // choice): the error is reported and nothing else of the action runs on
    // a customer that did not load.
    void ackCariSecimStopsWhenTheCustomerDoesNotLoad() {
        ScriptedPresenter p;
        auto k = giris(QStringLiteral("PLS01"), 1, 0);
        QCOMPARE(k->sonuc, 0);
        KayitRehber acici;
        acici.cevap = QStringLiteral("BAYI03");
        // Stops the server inside the lookup, after the answer is chosen but before the chosen
        // customer is loaded.
        acici.secildiginde = [this] { m_server->stop(); };
        TRehber rehber([&] { return k->dm->dbSirket(); }, &acici);
        KayitPencere pencere;
        TMusteriSecim secim(*k->dm, k->user, *k->props, rehber, &pencere);
        QVERIFY(secim.MusteriYukle(QStringLiteral("BAYI02"), 1).ok());
        pencere.cagrilar.clear();

        secim.ackCariSecim();
        // Restarted before any check, so a failing check cannot leave the server down for the
        // tests that follow.
        QVERIFY(m_server->start());
        // Closed and reopened so that later tests can read data again over m_db.
        m_db.close(); // the test's own connection went with the server
        QVERIFY(m_db.open());
        QCOMPARE(pencere.hatalar.size(), 1);
        QVERIFY(!pencere.cagrilar.contains(QStringLiteral("cariHareketTemizle")));
        QVERIFY(!pencere.cagrilar.contains(QStringLiteral("vadeKontrolleri")));
        QVERIFY(p.messages().isEmpty()); // no lock message
        // The previous customer stays current when the new one fails to load.
        QCOMPARE(k->user.CariKodu, QStringLiteral("BAYI02"));
    }

    // A customer with CokluCari chooses within its group; the group code is
    // written as a quoted literal.
    void ackCariSecimCustomer() {
        // Mode 1 is a customer login.
        auto k = giris(QStringLiteral("BAYI01"), 1, 1);
        QCOMPARE(k->sonuc, 0);
        k->props->CokluCari = true;
        KayitRehber acici;
        acici.cevap = QStringLiteral("BAYI05");
        TRehber rehber([&] { return k->dm->dbSirket(); }, &acici);
        TMusteriSecim secim(*k->dm, k->user, *k->props, rehber);
        QVERIFY(secim.MusteriYukle(QStringLiteral("BAYI01"), 1).ok());
        secim.ackCariSecim();
        QCOMPARE(acici.turler, QList<TRehberListType>{rbMusteri});
        // The restriction must match exactly, including the spaces and the quoted group code taken
        // from the loaded BAYI01.
        QCOMPARE(acici.kisitlar, QStringList{QStringLiteral("AND AYNICARI <> '' AND AYNICARI ='BAYI01'")});
        QCOMPARE(k->user.CariKodu, QStringLiteral("BAYI05"));

        // The clause fits the view and finds the group.
        TRehberArama arama(rehberTanimi(rbMusteri));
        arama.kisitEkle(acici.kisitlar);
        QVERIFY(arama.ara(k->dm->dbSirket(), {}).ok());
        QCOMPARE(modelKodlari(arama.model(), QStringLiteral("cari_kod")),
                 (QStringList{QStringLiteral("BAYI01"), QStringLiteral("BAYI05")}));

        // A quote in the group code is doubled: A'B becomes 'A''B'.
        k->user.AyniCari = QStringLiteral("A'B");
        secim.ackCariSecim();
        QCOMPARE(acici.kisitlar.last(), QStringLiteral("AND AYNICARI <> '' AND AYNICARI ='A''B'"));
    }

    void startUpChoice() {
        auto k = giris(QStringLiteral("PLS01"), 1, 0);
        KayitRehber acici;
        TRehber rehber([&] { return k->dm->dbSirket(); }, &acici);
        TMusteriSecim secim(*k->dm, k->user, *k->props, rehber);
        // The lookup answer is still empty, so no customer is chosen and the result is false.
        QVERIFY(!secim.baslangicMusteriSecimi()); // nothing chosen: the program ends
        acici.cevap = QStringLiteral("BAYI04");
        QVERIFY(secim.baslangicMusteriSecimi());
        QCOMPARE(k->user.CariKodu, QStringLiteral("BAYI04"));
        // At start-up the representative's restriction is passed in the same way as in the choice
        // action.
        QCOMPARE(acici.kisitlar.last(), k->user.PlasiyerCariKisit.join(QLatin1Char('\n')));
    }

    void quickPanelCardDoubleClick() {
        ScriptedPresenter p;
        auto k = giris(QStringLiteral("PLS01"), 1, 0);
        TRehber rehber([&] { return k->dm->dbSirket(); }, nullptr);
        KayitPencere pencere;
        TMusteriSecim secim(*k->dm, k->user, *k->props, rehber, &pencere);
        // The panel's choice loads BAYI03, clears the movements and shows BAYI03's lock message.
        secim.solPanelCariSec(QStringLiteral("BAYI03"));
        QCOMPARE(k->user.CariKodu, QStringLiteral("BAYI03"));
        QVERIFY(pencere.cagrilar.contains(QStringLiteral("cariHareketTemizle")));
        QCOMPARE(p.lastMessage(), QStringLiteral("Müşteri Tüm işlemlere Kilitli"));
    }

    // ------------------------------------------------ quick customer panel

    void quickPanelFilters_data() {
        QTest::addColumn<int>("filtre");
        QTest::addColumn<QString>("metin");
        QTest::addColumn<QString>("beklenenSql");
        // The expected rows come from the test's own query on the same data, so the comparison
        // follows the data rather than fixed codes.
        const QString p01 = QStringLiteral("SELECT CARI_KOD FROM TB_CARISABIT WHERE PLASIYER_KODU = 'P01' ");
        QTest::newRow("Tümü") << int(TSolPanelCari::Tumu) << "" << p01 + QStringLiteral("ORDER BY CARI_KOD");
        QTest::newRow("Sepet")
            << int(TSolPanelCari::Sepet) << ""
            << p01 + QStringLiteral("AND CARI_KOD IN (SELECT cari_kodu FROM tb_sepet) ORDER BY CARI_KOD");
        // The search text "kilitli" is expected to find exactly BAYI02 and BAYI03 among P01's
        // customers.
        QTest::newRow("Ara") << int(TSolPanelCari::Ara) << "kilitli"
                             << p01 +
                                    QStringLiteral("AND CARI_KOD IN ('BAYI02', 'BAYI03') ORDER BY CARI_KOD");
        // With a quote in the text the expected statement adds AND 1 = 0, so no rows are expected.
        QTest::newRow("Ara with a quote")
            << int(TSolPanelCari::Ara) << "o'reilly" << p01 + QStringLiteral("AND 1 = 0");
    }

    void quickPanelFilters() {
        QFETCH(int, filtre);
        QFETCH(QString, metin);
        QFETCH(QString, beklenenSql);
        auto k = giris(QStringLiteral("PLS01"), 1, 0);
        QCOMPARE(k->sonuc, 0);
        TSolPanelCari panel;
        // Checks the model's signals and row counts while the panel reloads, and reports any
        // breach as a Qt Test failure.
        QAbstractItemModelTester tester(&panel.model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        const sql::Error e = panel
                                 .SolPanelCariYukle(k->dm->dbSirket(), TSolPanelCari::Filtre(filtre), metin,
                                                    *k->props, k->user)
                                 .error();
        QVERIFY2(!e.isError(), qPrintable(e.text));
        const QStringList beklenen = kodlar(beklenenSql);
        QCOMPARE(modelKodlari(panel.model(), QStringLiteral("CARI_KOD")), beklenen);
        // The non-search filters must find rows, so an empty list cannot match an empty
        // expectation by chance.
        if (filtre != TSolPanelCari::Ara)
            QVERIFY(!beklenen.isEmpty());
        // The panel remembers the filter it last ran.
        QCOMPARE(int(panel.sonFiltre()), filtre);
    }

    // Fills the panel with the basket filter first, so the empty search has rows and a filter to
    // keep.
    void quickPanelAraWithEmptyTextDoesNothing() {
        auto k = giris(QStringLiteral("PLS01"), 1, 0);
        TSolPanelCari panel;
        QVERIFY(
            panel.SolPanelCariYukle(k->dm->dbSirket(), TSolPanelCari::Sepet, {}, *k->props, k->user).ok());
        const int satir = panel.model().rowCount();
        QVERIFY(satir > 0);
        // A search with empty text succeeds but changes neither the rows nor the last filter.
        QVERIFY(panel.SolPanelCariYukle(k->dm->dbSirket(), TSolPanelCari::Ara, {}, *k->props, k->user).ok());
        QCOMPARE(panel.model().rowCount(), satir);
        QCOMPARE(panel.sonFiltre(), TSolPanelCari::Sepet);
    }

    // The overdue column: open items due more than VADE days ago (and at
    // most 720), never more than the balance.
    void quickPanelOverdueAmount() {
        auto k = giris(QStringLiteral("PLS01"), 1, 0);
        // Open items count as overdue once their due date is more than 30 days in the past.
        k->props->Vade_GecmisGun = 30;
        TSolPanelCari panel;
        QVERIFY(panel
                    .SolPanelCariYukle(k->dm->dbSirket(), TSolPanelCari::Ara, QStringLiteral("BAYI01"),
                                       *k->props, k->user)
                    .ok());
        QCOMPARE(panel.model().rowCount(), 1);
        QCOMPARE(
            panel.model().deger(0, QStringLiteral("CARI_ISIM")).toString(),
            kodlar(QStringLiteral("SELECT CARI_ISIM FROM TB_CARISABIT WHERE CARI_KOD = 'BAYI01'")).value(0));
        QCOMPARE(panel.model().deger(0, QStringLiteral("Kosul_Kodu")).toString(), QStringLiteral("A2"));
        const QDate bugun = QDate::currentDate();
        // Sums the items due before today minus 30 days and on or after today minus 720 days, the
        // same window the panel uses.
        QSqlQuery q = StandinServer::query(
            m_db,
            QStringLiteral(
                "SELECT SUM(TUTAR) FROM TB_CARIACIKKALEM WHERE CARI_KOD = 'BAYI01' AND VADE_TARIHI < ? "
                "AND VADE_TARIHI >= ?"),
            {bugun.addDays(-30).toString(QStringLiteral("yyyy-MM-dd")),
             bugun.addDays(-720).toString(QStringLiteral("yyyy-MM-dd"))});
        QVERIFY(q.next());
        const double bakiye = panel.model().deger(0, QStringLiteral("BAKIYE")).toDouble();
        // Capped by the balance, with a negative balance read as 0. For example, a sum of 1500
        // with a balance of 1200 expects 1200; a balance of -50 expects 0, which fails the check
        // below.
        const double beklenen = std::min(q.value(0).toDouble(), std::max(0.0, bakiye));
        QVERIFY(beklenen > 0);
        // Compared after rounding to two decimals: 1234.567 becomes 1234.57.
        QCOMPARE(panel.model().deger(0, QStringLiteral("GECIKME")).toDouble(),
                 std::round(beklenen * 100) / 100);
    }

    // "Online": the customers with a program connection to the same
    // database; the representative's restriction still applies.
    void onlineCustomers() {
        // Each login opens its own program connection. The three customers are what the online
        // filter should see, BAYI05 being outside P01's restriction.
        auto rep = giris(QStringLiteral("PLS01"), 1, 0);
        QCOMPARE(rep->sonuc, 0);
        auto b1 = giris(QStringLiteral("BAYI01"), 1, 1);
        auto b2 = giris(QStringLiteral("BAYI02"), 1, 1);
        auto b5 = giris(QStringLiteral("BAYI05"), 1, 1); // a customer of another representative
        QCOMPARE(b1->sonuc, 0);
        QCOMPARE(b2->sonuc, 0);
        QCOMPARE(b5->sonuc, 0);
        // A program connection of BAYI03 to another database does not count.
        QSqlDatabase baska = m_server->openDatabase(QStringLiteral("baska"), StandinServer::erpDatabase(), {},
                                                    {}, QStringLiteral("BAYI03.t1.v1.0.0.1"));
        QVERIFY2(baska.isOpen(), qPrintable(baska.lastError().text()));

        TSolPanelCari panel;
        // On an error it returns the error text as a single item, so QTRY_COMPARE shows the error
        // instead of an empty list.
        auto online = [&] {
            const sql::Error e =
                panel
                    .SolPanelCariYukle(rep->dm->dbSirket(), TSolPanelCari::Online, {}, *rep->props, rep->user)
                    .error();
            return e.isError() ? QStringList{e.text}
                               : modelKodlari(panel.model(), QStringLiteral("CARI_KOD"));
        };
        // Sessions of the earlier tests' closed connections end in the background.
        QTRY_COMPARE(online(), (QStringList{QStringLiteral("BAYI01"), QStringLiteral("BAYI02")}));

        // The online customers page.
        TOnlineMusteriler sayfa;
        QAbstractItemModelTester tester(&sayfa.model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The page is filled from the representative's connection and restriction.
        sql::Error e = sayfa.yenile(rep->dm->dbSirket(), *rep->props, rep->user).error();
        QVERIFY2(!e.isError(), qPrintable(e.text));
        const QStringList sayfadakiler = modelKodlari(sayfa.model(), QStringLiteral("cari_kod"));
        QVERIFY2(sayfadakiler.contains(QStringLiteral("BAYI01")) &&
                     sayfadakiler.contains(QStringLiteral("BAYI02")),
                 qPrintable(sayfadakiler.join(QLatin1Char(','))));
        QVERIFY(!sayfadakiler.contains(QStringLiteral("BAYI03")));
        // The contains check above guarantees the index is not -1.
        const int r = int(sayfadakiler.indexOf(QStringLiteral("BAYI01")));
        QCOMPARE(sayfa.model().deger(r, QStringLiteral("UTERM")).toInt(), 1);
        // The version recorded for BAYI01's session must match this program's build text.
        QCOMPARE(sayfa.model().deger(r, QStringLiteral("UVERSIYON")).toString(), buildVersionText());
        QVERIFY(!sayfa.model().deger(r, QStringLiteral("cari_isim")).toString().isEmpty());
        QVERIFY(sayfa.model().deger(r, QStringLiteral("SORGU_SAYISI")).toInt() >= 1);
        QVERIFY(!sayfadakiler.contains(QStringLiteral("BAYI05"))); // the representative's own customers
        // Without a representative code (NULL): every online customer.
        rep->user.CariPlasiyerKodu.clear();
        QVERIFY(sayfa.yenile(rep->dm->dbSirket(), *rep->props, rep->user).ok());
        const QStringList hepsi = modelKodlari(sayfa.model(), QStringLiteral("cari_kod"));
        for (const char* kod : {"BAYI01", "BAYI02", "BAYI05"})
            QVERIFY2(hepsi.contains(QString::fromLatin1(kod)), kod);
        // Restricted to another representative's customers: none of them.
        rep->user.CariPlasiyerKodu = QStringLiteral("P03");
        QVERIFY(sayfa.yenile(rep->dm->dbSirket(), *rep->props, rep->user).ok());
        QVERIFY(!modelKodlari(sayfa.model(), QStringLiteral("cari_kod")).contains(QStringLiteral("BAYI01")));
        QVERIFY(modelKodlari(sayfa.model(), QStringLiteral("cari_kod")).contains(QStringLiteral("BAYI05")));

        // After a logout-free disconnect BAYI02 is no longer online.
        b2.reset();
        // The other connection is closed, its handle dropped and then removed, so no handle
        // remains when removeDatabase runs.
        baska.close();
        baska = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("baska"));
        // Retried until BAYI02's session has ended on the server.
        QTRY_COMPARE(online(), QStringList{QStringLiteral("BAYI01")});
    }

    // Query errors of the quick panel and the online page go to the
    // application-wide handler, not to a message box of their own.
    void quickPanelErrorsGoToTheApplicationHandler() {
        ScriptedPresenter p;
        auto k = giris(QStringLiteral("PLS01"), 1, 0);
        QCOMPARE(k->sonuc, 0);
        QList<sql::Error> bildirilen;
        // The previous handler is kept and restored by the scope guard, even when a check returns
        // early.
        const SorguHatasiIsleyici onceki =
            setSorguHatasiIsleyici([&](const sql::Error& e) { bildirilen << e; });
        const auto geriAl = qScopeGuard([&] { setSorguHatasiIsleyici(onceki); });
        TRehber rehber([&] { return k->dm->dbSirket(); }, nullptr);
        TMusteriSecim secim(*k->dm, k->user, *k->props, rehber);
        // A default-constructed QSqlDatabase is invalid, so every query made through it fails.
        const auto kopuk = [] { return QSqlDatabase(); }; // no connection: every query fails
        TSolPanelCariWidget panel(kopuk, *k->props, k->user, secim);
        panel.findChild<QPushButton*>(QStringLiteral("tumuButton"))->click();
        TOnlineMusteriSayfasi sayfa(kopuk, *k->props, k->user);
        sayfa.findChild<QPushButton*>(QStringLiteral("yenileButton"))->click();
        // One error for each click: the panel's and the page's.
        QCOMPARE(bildirilen.size(), 2);
        QVERIFY(bildirilen.at(0).isError() && bildirilen.at(1).isError());
        QVERIFY(p.messages().isEmpty());

        // Without a handler: the caution message.
        setSorguHatasiIsleyici({});
        panel.findChild<QPushButton*>(QStringLiteral("tumuButton"))->click();
        QCOMPARE(p.messages().size(), 1);
        QVERIFY(p.lastMessage().startsWith(QStringLiteral("Hata : ")));
    }

    // The panel widget: its buttons run the filters, a double-click on a
    // customer makes it the current one.
    void quickPanelWidget() {
        ScriptedPresenter p;
        auto k = giris(QStringLiteral("PLS01"), 1, 0);
        // BAYI01 is logged in so that the online filter has a customer to list.
        auto b1 = giris(QStringLiteral("BAYI01"), 1, 1);
        QCOMPARE(k->sonuc, 0);
        TRehber rehber([&] { return k->dm->dbSirket(); }, nullptr);
        KayitPencere pencere;
        TMusteriSecim secim(*k->dm, k->user, *k->props, rehber, &pencere);
        TSolPanelCariWidget panel([&] { return k->dm->dbSirket(); }, *k->props, k->user, secim);
        panel.show();
        // Waits until the window is shown, so that the key and mouse events reach it.
        QVERIFY(QTest::qWaitForWindowExposed(&panel));

        panel.findChild<QPushButton*>(QStringLiteral("sepetButton"))->click();
        QCOMPARE(modelKodlari(panel.panel().model(), QStringLiteral("CARI_KOD")),
                 kodlar(QStringLiteral(
                     "SELECT CARI_KOD FROM TB_CARISABIT WHERE PLASIYER_KODU = 'P01' AND CARI_KOD "
                     "IN (SELECT cari_kodu FROM tb_sepet) ORDER BY CARI_KOD")));
        auto* ara = panel.findChild<QLineEdit*>(QStringLiteral("araLineEdit"));
        // Searching with empty text keeps the basket filter.
        panel.findChild<QPushButton*>(QStringLiteral("araButton"))->click(); // empty: nothing happens
        QCOMPARE(panel.panel().sonFiltre(), TSolPanelCari::Sepet);
        ara->setText(QStringLiteral("kilitli"));
        // Return in the search field runs the search, the same as the button.
        QTest::keyClick(ara, Qt::Key_Return);
        QCOMPARE(modelKodlari(panel.panel().model(), QStringLiteral("CARI_KOD")),
                 (QStringList{QStringLiteral("BAYI02"), QStringLiteral("BAYI03")}));
        panel.findChild<QPushButton*>(QStringLiteral("onlineButton"))->click();
        // Retried while older sessions end; only the first row is checked.
        QTRY_COMPARE(modelKodlari(panel.panel().model(), QStringLiteral("CARI_KOD")).value(0),
                     QStringLiteral("BAYI01"));
        panel.findChild<QPushButton*>(QStringLiteral("tumuButton"))->click();
        const QStringList hepsi = modelKodlari(panel.panel().model(), QStringLiteral("CARI_KOD"));
        const int r = int(hepsi.indexOf(QStringLiteral("BAYI03")));
        QVERIFY(r >= 0);
        QVERIFY(p.messages().isEmpty());

        QTableView* liste = panel.liste();
        // Column 1 of BAYI03's row, scrolled into view so that its rectangle lies inside the
        // viewport.
        const QModelIndex i = liste->model()->index(r, 1);
        liste->scrollTo(i);
        const QPoint nokta = liste->visualRect(i).center();
        // A single click first selects the row, then the double-click makes BAYI03 current.
        QTest::mouseClick(liste->viewport(), Qt::LeftButton, {}, nokta);
        QTest::mouseDClick(liste->viewport(), Qt::LeftButton, {}, nokta);
        QCOMPARE(k->user.CariKodu, QStringLiteral("BAYI03"));
        QVERIFY(pencere.cagrilar.contains(QStringLiteral("cariHareketTemizle")));
        QCOMPARE(p.lastMessage(), QStringLiteral("Müşteri Tüm işlemlere Kilitli"));

        TOnlineMusteriSayfasi sayfa([&] { return k->dm->dbSirket(); }, *k->props, k->user);
        sayfa.findChild<QPushButton*>(QStringLiteral("yenileButton"))->click();
        QVERIFY(sayfa.liste().model().acikMi());
        QVERIFY(modelKodlari(sayfa.liste().model(), QStringLiteral("cari_kod"))
                    .contains(QStringLiteral("BAYI01")));
        // Still one message, the lock message from the double-click; refreshing the online page
        // shows none.
        QCOMPARE(p.messages().size(), 1);
    }

    // ------------------------------------------------- other queries

    void temsilciBilgiYukle() {
        // After a customer login the user carries the representative code P01.
        auto k = giris(QStringLiteral("BAYI01"), 1, 1);
        TRehber rehber([&] { return k->dm->dbSirket(); }, nullptr);
        TMusteriSecim secim(*k->dm, k->user, *k->props, rehber);
        QCOMPARE(k->user.CariPlasiyerKodu, QStringLiteral("P01"));
        const auto kart = secim.TemsilciBilgiYukle();
        QVERIFY2(kart.ok(), qPrintable(kart.error().text));
        // The result holds an optional card; a known code gives a filled card.
        QVERIFY(kart->has_value());
        QSqlQuery q = StandinServer::query(
            m_db, QStringLiteral("SELECT ACIKLAMA, CEPTEL, EMAIL FROM TB_PLSKAYIT WHERE KOD = 'P01'"));
        QVERIFY(q.next());
        QCOMPARE((*kart)->ad, q.value(0).toString());
        QCOMPARE((*kart)->cepTel, q.value(1).toString());
        QCOMPARE((*kart)->email, q.value(2).toString());
        // An unknown representative code gives a successful result with an empty card, not an
        // error.
        k->user.CariPlasiyerKodu = QStringLiteral("YOK");
        const auto yok = secim.TemsilciBilgiYukle();
        QVERIFY(yok.ok());
        QVERIFY(!yok->has_value());
    }

    void kullaniciEkranAyarla() {
        auto k = giris(QStringLiteral("PLS01"), 1, 0);
        k->props->DovizVisible = true;
        k->props->StokDurumCaption = QStringLiteral("Merkez");
        k->props->IskKolon1 = QStringLiteral("İsk1");
        k->props->IskKolon7 = QStringLiteral("İsk7");
        // A fixed day, so the date ranges are the same on every run.
        const Result<KullaniciEkranAyari> sonuc =
            KullaniciEkranAyarla(k->dm->dbSirket(), *k->props, k->user, QDate(2026, 3, 15));
        QVERIFY2(sonuc.ok(), qPrintable(sonuc.error().text));
        const KullaniciEkranAyari& a = *sonuc;
        QVERIFY(a.dovizPaneli);
        const double euro =
            kodlar(
                QStringLiteral("SELECT DOVIZ_DEGER FROM TB_DOVIZ WHERE DOVIZ_ID = %1").arg(k->props->EuroID))
                .value(0)
                .toDouble();
        QVERIFY(euro > 0);
        // The rate shown uses the same formatting as kurMetni.
        QCOMPARE(a.euroKuru, ::kurMetni(euro));
        QCOMPARE(a.stokDurumBasliklari.first(), QStringLiteral("Merkez"));
        // From the start of the previous year to the end of this year; the bonus range covers this
        // year only; the pos range is the given day alone.
        QCOMPARE(a.siparisListesi, (TarihAraligi{QDate(2025, 1, 1), QDate(2026, 12, 31)}));
        QCOMPARE(a.plasiyerPrim, (TarihAraligi{QDate(2026, 1, 1), QDate(2026, 12, 31)}));
        QCOMPARE(a.sanalPos, (TarihAraligi{QDate(2026, 3, 15), QDate(2026, 3, 15)}));
        // Seven discount titles, the first and the last of which come from the settings.
        QCOMPARE(a.listeIskontoBasliklari.size(), 7);
        QCOMPARE(a.sepetIskontoBasliklari.last(), QStringLiteral("İsk7"));
        QCOMPARE(a.genelEtiketleri.first(), QStringLiteral("İsk1"));
        QCOMPARE(a.satirEtiketleri.last(), QStringLiteral("İsk7"));
        // The mobile discount column is expected for a representative login.
        QVERIFY(a.cepIskKolonu); // representative
        QCOMPARE(a.finansSayfasi, QStringLiteral("Cari Hareket"));

        // A missing rate reads as 0.
        k->props->EuroID = 99;
        const Result<KullaniciEkranAyari> b =
            KullaniciEkranAyarla(k->dm->dbSirket(), *k->props, k->user, QDate(2026, 3, 15));
        QVERIFY(b.ok());
        QCOMPARE(b->euroKuru, QStringLiteral(",0000"));
    }

    void kurMetni_data() {
        QTest::addColumn<double>("kur");
        QTest::addColumn<QString>("metin");
        // A comma decimal separator, four places with rounding, and no leading zero below one:
        // 38.12346 gives "38,1235", 0.5 gives ",5000".
        QTest::newRow("rate") << 34.5 << "34,5000";
        QTest::newRow("four decimals") << 38.12346 << "38,1235";
        QTest::newRow("below one") << 0.5 << ",5000";
        QTest::newRow("zero") << 0.0 << ",0000";
    }

    void kurMetni() {
        QFETCH(double, kur);
        QFETCH(QString, metin);
        QCOMPARE(::kurMetni(kur), metin);
    }

    void perUserAdditions_data() {
        QTest::addColumn<QString>("plasiyermi");
        QTest::addColumn<int>("tip");
        QTest::addColumn<bool>("siparisMesaj");
        QTest::addColumn<bool>("ozelFiyat");
        QTest::addColumn<bool>("destek");
        // The new-order timer in milliseconds; 0 means none.
        QTest::addColumn<int>("zamanlayici");
        QTest::addColumn<bool>("plasiyer");
        QTest::addColumn<bool>("ozelFiyatKolonu");
        // The customer row has IsOzelFiyat set but expects no special-price column: that column
        // needs a representative as well.
        QTest::newRow("customer") << "H" << 0 << false << true << false << 0 << false << false;
        QTest::newRow("representative") << "E" << 1 << true << false << false << 0 << true << false;
        QTest::newRow("representative, special prices")
            << "E" << 1 << false << true << false << 0 << true << true;
        // User type 2 gets the support button, the Excel basket and the new-order timer; none of
        // the other rows expect them.
        QTest::newRow("sales support")
            << "E" << 2 << true << false << true << kYeniSiparisZamanlayiciMs << true << false;
    }

    void perUserAdditions() {
        QFETCH(QString, plasiyermi);
        QFETCH(int, tip);
        QFETCH(bool, siparisMesaj);
        QFETCH(bool, ozelFiyat);
        QFETCH(bool, destek);
        QFETCH(int, zamanlayici);
        QFETCH(bool, plasiyer);
        QFETCH(bool, ozelFiyatKolonu);
        TProgramUser u;
        u.Plasiyermi = plasiyermi;
        u.KullaniciTipi = tip;
        u.SiparisMessage = siparisMesaj;
        u.IsOzelFiyat = ozelFiyat;
        const KullaniciEkleri e = kullaniciEkleri(u);
        QCOMPARE(e.satisDestekButonu, destek);
        QCOMPARE(e.excelSepet, destek);
        QCOMPARE(e.yeniSiparisZamanlayici, zamanlayici);
        // The pos timer is 0 in every row.
        QCOMPARE(e.posZamanlayici, 0);
        QCOMPARE(e.plasiyerButonu, plasiyer);
        // The customer information item follows the representative button in every row.
        QCOMPARE(e.musteriBilgileri, plasiyer);
        QCOMPARE(e.ozelFiyatKolonu, ozelFiyatKolonu);
    }

    void customerInformationWindow() {
        TProgramUser u;
        u.Cariisim = QStringLiteral("DEMO OTO");
        u.CariAdres = QStringLiteral("SANAYİ CAD. NO:1");
        u.CariIl = QStringLiteral("İSTANBUL");
        u.CariIlce = QStringLiteral("İKİTELLİ");
        u.CariTel = QStringLiteral("0 (212) 555 10 20");
        // The form is filled from the user's customer fields.
        TfrmMusteriBilgileri form(musteriBilgileri(u));
        QCOMPARE(form.windowTitle(), QStringLiteral("Müşteri Bilgileri"));
        const QList<QPair<QString, QString>> alanlar = {
            {QStringLiteral("unvanLineEdit"), u.Cariisim},
            {QStringLiteral("adresLineEdit"), u.CariAdres},
            {QStringLiteral("ilIlceLineEdit"), QStringLiteral("İSTANBUL / İKİTELLİ")},
            {QStringLiteral("telefonLineEdit"), u.CariTel}};
        for (const auto& [ad, deger] : alanlar) {
            auto* e = form.findChild<QLineEdit*>(ad);
            QVERIFY2(e, qPrintable(ad));
            QCOMPARE(e->text(), deger);
            // Every field must be read-only.
            QVERIFY(e->isReadOnly());
        }
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The OK button accepts the dialog and hides it.
        form.findChild<QPushButton*>(QStringLiteral("tamamButton"))->click();
        QVERIFY(!form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Accepted));
    }
};

// QTEST_MAIN creates the application object that the widget tests need, then runs every private
// slot in order.
QTEST_MAIN(TestMusteri)
#include "tst_musteri.moc"
