// Error capture: the application object catching at the event dispatch
// boundary, HataYakala with its log line and error window, connection-type
// errors (texts and a real lost connection to the stand-in server), the HTML
// report, "Kaydet" and "Çıkış", the mail settings and the error explanation
// window.
#include "BuiltInKeys.h"
#include "DataListeModul.h"
#include "Hata.h"
#include "HataAciklama.h"
#include "HataYakala.h"
#include "HataYakalayanUygulama.h"
#include "ManualClock.h"
#include "ModalDialog.h"
#include "ProgramUser.h"
#include "Properties.h"
#include "ScriptedPresenter.h"
#include "SqlHelper.h"
#include "StandinServer.h"
#include "TestDir.h"
#include "TestKurulumu.h"
#include "TestNetwork.h"
#include "Utilities.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <stdexcept>

namespace {

// An object whose event handler fails with the error it was given.
class HataAtan : public QObject {
    Q_OBJECT

public:
    // Checks error capture: HataYakalayanUygulama passes exceptions escaping event handlers to one
    // handler, which Yakalama points at a THataYakalayici. That handler has a ManualClock, a log
    // file in a test directory and hooks that only count or record. olayIleAt drives an exception
    // through the application's dispatch; tests then read log lines, recorded window fields and
    // hook counters. Texts that HataKontrol treats as connection errors take the reconnect path
    // instead, with no log line and no window. Other tests cover the HTML report, TfrmHata's
    // buttons, the mail settings and TfrmHataAciklama against a StandinServer, all run under
    // main's own application object.
    std::function<void()> at;
    // Only QEvent::User calls at; when at throws, the exception leaves event() inside the
    // application's dispatch. Other events go to QObject::event unchanged.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) {
            at();
            return true;
        }
        return QObject::event(e);
    }
};

// Delivers one event to an object whose handler throws, through the
// application's dispatch.
void olayIleAt(std::function<void()> at) {
    // atan lives on the stack, so the event is delivered at once with sendPostedEvents; a post
    // alone would never be delivered before atan is destroyed.
    HataAtan atan;
    atan.at = std::move(at);
    QCoreApplication::postEvent(&atan, new QEvent(QEvent::User));
    // Delivery goes through the application's notify, the boundary that catches; calling
    // atan.event directly would let the exception reach the test.
    QCoreApplication::sendPostedEvents(&atan, QEvent::User);
}

// Splits on CRLF, the log's separator, and drops the empty entry a trailing CRLF leaves. E.g. a
// CRLF b CRLF gives two lines, and empty input gives an empty list.
QStringList satirlar(const QByteArray& bytes) {
    QStringList out = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
    if (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

// The handler wired as the main window wires it, with recorders for what
// it does.
struct Yakalama {
    TestDir dir;
    // Fixed at 10:11:12, so log and window times are known and move only when a test calls
    // advance.
    ManualClock clock{QDateTime(QDate(2026, 3, 4), QTime(10, 11, 12))};
    // Declared after clock, which it takes, so clock is constructed first.
    THataYakalayici yakalayici{clock};
    int bekleKapatSayisi = 0;
    int baglantiKontrolSayisi = 0;
    // Value returned by the baglantiKontrol hook; a test sets it false to take the
    // failed-reconnect path.
    bool baglantiSonucu = true;
    // One entry per error window the handler asked for, in order.
    QList<HataPencereAlanlari> pencereler;

    // Routes the handler's side effects to counters and a list instead of real windows. It then
    // installs the handler on the application, so any exception at dispatch ends in HataYakala
    // with the sender's name.
    Yakalama() {
        yakalayici.setLogDosyasi(dir.file(QStringLiteral("siparis.log")));
        yakalayici.setVersiyon(QStringLiteral("1.0.0.1"));
        auto& k = yakalayici.kancalar();
        k.bekleKapat = [this] { ++bekleKapatSayisi; };
        // Supplies the window name written into each log line.
        k.aktifPencereAdi = [] { return QStringLiteral("frmListeMain"); };
        k.anaPencereBasligi = [] { return QStringLiteral("Demo Otomotiv B2B"); };
        k.baglantiKontrol = [this] {
            ++baglantiKontrolSayisi;
            return baglantiSonucu;
        };
        k.hataPenceresi = [this](const HataPencereAlanlari& a) { pencereler << a; };
        HataYakalayanUygulama::instance()->setIsleyici(
            [this](const QString& sender, std::exception_ptr e) { yakalayici.HataYakala(sender, e); });
    }
    // The installed lambda captures this, so clearing it keeps later tests from calling into a
    // destroyed Yakalama.
    ~Yakalama() { HataYakalayanUygulama::instance()->setIsleyici({}); }

    // Checks existence, so a path that writes no error line must not create the file either.
    bool logVar() const { return QFile::exists(yakalayici.logDosyasi()); }
    QStringList log() const { return satirlar(dir.read(QStringLiteral("siparis.log"))); }
};

// Fixed window fields shared by reportLines and saveThenCancelKeepsWindow; aciklama goes through
// hataAciklamasi, so it carries the same heading lines the handler puts above a message.
HataPencereAlanlari ornekAlanlar() {
    HataPencereAlanlari a;
    a.zaman = QStringLiteral("04.03.2026 10:11:12");
    a.baslik = QStringLiteral("Demo Otomotiv B2B");
    a.sinif = QStringLiteral("DbHatasi");
    a.gonderen = QStringLiteral("QPushButton");
    a.versiyon = QStringLiteral("1.0.0.1");
    a.aciklama = hataAciklamasi(QStringLiteral("Invalid object name 'TB_YOK'."));
    return a;
}

} // namespace

// Run by main below. lostConnection always starts a fresh server, while errorExplanationWindow
// starts one only if none exists yet; cleanupTestCase drops it.
class TestHata : public QObject {
    Q_OBJECT

    std::unique_ptr<StandinServer> m_server;
    std::unique_ptr<FailingPublicIpLookup> m_failingIp;

private slots:
    void initTestCase() {
        // Fails every test at once if main did not create a HataYakalayanUygulama.
        QVERIFY(HataYakalayanUygulama::instance());
        // The public-IP lookup of the login fails at once: nothing listens there.
        m_failingIp = std::make_unique<FailingPublicIpLookup>();
    }

    void cleanupTestCase() {
        m_server.reset();
        m_failingIp.reset();
    }

    // Resets the save-dialog hook after each test, since saveThenCancelKeepsWindow installs a
    // lambda that captures its locals by reference.
    void cleanup() { TfrmHata::setKaydetDiyalogu({}); }

    // Texts HataKontrol must treat as connection errors, and near misses. The match is
    // case-sensitive, socket error 10061 is not in the set, and neither is an SQL error with a
    // FreeTDS prefix or an empty text.
    void hataKontrol_data() {
        QTest::addColumn<QString>("mesaj");
        QTest::addColumn<bool>("baglanti");
        QTest::newRow("parametre") << QStringLiteral("x Parametre nesnesi hatalı tanımlanmış. y") << true;
        QTest::newRow("closed dataset")
            << QStringLiteral("cannot perform this operation on a closed dataset") << true;
        QTest::newRow("dbnetlib") << QStringLiteral(
                                         "[DBNETLIB][ConnectionWrite (send()).]General network error")
                                  << true;
        QTest::newRow("bağlantı") << QStringLiteral("Bağlantı başarısız oldu") << true;
        QTest::newRow("10053") << QStringLiteral("Socket Error # 10053 Software caused connection abort.")
                               << true;
        // The CRLF inside the text must not stop the match.
        QTest::newRow("10054") << QStringLiteral("Socket Error # 10054\r\nConnection reset by peer.") << true;
        QTest::newRow("freetds link") << QStringLiteral("[FreeTDS][SQL Server]Communication link failure "
                                                        "QODBC: Unable to execute statement")
                                      << true;
        QTest::newRow("freetds read")
            << QStringLiteral("[FreeTDS][SQL Server]Read from the server failed") << true;
        QTest::newRow("freetds connect")
            << QStringLiteral(
                   "[FreeTDS][SQL Server]Unable to connect: Adaptive Server is unavailable or does "
                   "not exist QODBC: Unable to connect")
            << true;
        // Same text as the 10054 row in lower case, expected not to match.
        QTest::newRow("case differs") << QStringLiteral("socket error # 10054") << false;
        QTest::newRow("other socket error") << QStringLiteral("Socket Error # 10061") << false;
        QTest::newRow("sql error") << QStringLiteral("[FreeTDS][SQL Server]Invalid object name 'TB_YOK'.")
                                   << false;
        QTest::newRow("empty") << QString() << false;
    }
    // Both overloads, plain text and HataBilgisi, must agree, and a set baglantiKoptu must give
    // true even for the empty text.
    void hataKontrol() {
        QFETCH(QString, mesaj);
        QFETCH(bool, baglanti);
        QCOMPARE(HataKontrol(mesaj), baglanti);
        HataBilgisi h;
        h.mesaj = mesaj;
        QCOMPARE(HataKontrol(h), baglanti);
        // A connection the driver found broken counts whatever the text says.
        h.baglantiKoptu = true;
        QVERIFY(HataKontrol(h));
    }

    // tur picks which exception to throw. sinifAdi is the type name for the three known kinds,
    // while any other thrown value gives a fixed class text and an empty message.
    void hataBilgisi_data() {
        QTest::addColumn<int>("tur");
        QTest::addColumn<QString>("sinif");
        QTest::addColumn<QString>("mesaj");
        QTest::newRow("db") << 0 << QStringLiteral("DbHatasi") << QStringLiteral("Invalid column name 'X'.");
        QTest::newRow("runtime") << 1 << QStringLiteral("std::runtime_error")
                                 << QStringLiteral("Stok kartı yok");
        QTest::newRow("amount") << 2 << QStringLiteral("AmountError") << QStringLiteral("negatif");
        QTest::newRow("other") << 3 << QStringLiteral("Bilinmeyen hata") << QString();
    }
    // Throws and keeps std::current_exception, the same exception_ptr form the application handler
    // receives.
    void hataBilgisi() {
        QFETCH(int, tur);
        QFETCH(QString, sinif);
        QFETCH(QString, mesaj);
        std::exception_ptr e;
        try {
            switch (tur) {
            case 0:
                throw DbHatasi(sql::Error::make(QSqlError::StatementError, mesaj));
            case 1:
                throw std::runtime_error(mesaj.toStdString());
            case 2:
                throw AmountError(mesaj);
            default:
                // An int reaches the branch for exceptions of no known type.
                throw 42;
            }
        } catch (...) {
            e = std::current_exception();
        }
        // Qualified with :: because the slot's own name hataBilgisi would otherwise hide the free
        // function.
        const HataBilgisi h = ::hataBilgisi(e);
        QCOMPARE(h.sinifAdi, sinif);
        QCOMPARE(h.mesaj, mesaj);
        // None of these exceptions may be flagged as a broken connection.
        QVERIFY(!h.baglantiKoptu);
    }

    // The line is sistemTarihSaati's text, then the fields joined by ' : ', with an empty field
    // between window name and class. A CRLF inside the message becomes one space, so two lines
    // Satır 1 and Satır 2 become Satır 1 Satır 2.
    void logLine() {
        const QDateTime t(QDate(2026, 3, 4), QTime(10, 11, 12));
        const QString line = hataLogSatiri(t, QStringLiteral("frmListeMain"), QStringLiteral("DbHatasi"),
                                           QStringLiteral("Satır 1\r\nSatır 2"));
        QCOMPARE(line,
                 sistemTarihSaati(t) + QStringLiteral(" : frmListeMain :  : DbHatasi : Satır 1 Satır 2"));
        // Only the time part has a fixed form; the date part follows the system's format.
        QVERIFY(sistemTarihSaati(t).endsWith(QStringLiteral(" 10:11:12")));
    }

    // A connection-type text: the connection is re-opened, nothing is
    // logged or shown.
    void connectionTextIsSilent() {
        ScriptedPresenter p;
        Yakalama y;
        // A connection-type text: the handler closes the wait display and calls baglantiKontrol
        // once, writing nothing.
        olayIleAt([] { throw std::runtime_error("Socket Error # 10054 Connection reset by peer."); });
        QCOMPARE(y.baglantiKontrolSayisi, 1);
        QCOMPARE(y.bekleKapatSayisi, 1);
        QVERIFY(!y.logVar());
        QVERIFY(y.pencereler.isEmpty());
        QVERIFY(p.messages().isEmpty());
        // Called directly: a successful baglantiKontrol gives BaglantiYenilendi and a failing one
        // BaglantiKurulamadi, and neither writes the log.
        QCOMPARE(y.yakalayici.HataYakala(
                     QStringLiteral("QTimer"),
                     HataBilgisi{QStringLiteral("X"), QStringLiteral("Socket Error # 10053"), false}),
                 THataYakalayici::Sonuc::BaglantiYenilendi);
        y.baglantiSonucu = false;
        QCOMPARE(y.yakalayici.HataYakala(
                     QStringLiteral("QTimer"),
                     HataBilgisi{QStringLiteral("X"), QStringLiteral("Socket Error # 10053"), false}),
                 THataYakalayici::Sonuc::BaglantiKurulamadi);
        QVERIFY(!y.logVar());
    }

    // Two errors in a row: two lines in the same log, two windows with the
    // fields of each.
    void twoErrorsTwoLines() {
        Yakalama y;
        // A line already in the log must survive, so errors are appended.
        y.dir.write(QStringLiteral("siparis.log"), "eski satır\r\n");
        olayIleAt([] { throw std::runtime_error("Stok kartı bulunamadı"); });
        // 61000 ms stamps the second error 61 seconds later, at 10:12:13.
        y.clock.advance(61000);
        // The second error escapes a timer callback, which also passes the dispatch boundary;
        // QTRY_COMPARE spins the event loop until both windows are recorded.
        QTimer::singleShot(0, [] {
            throw DbHatasi(
                sql::Error::make(QSqlError::StatementError,
                                 QStringLiteral("[FreeTDS][SQL Server]Invalid object name 'TB_YOK'.")));
        });
        QTRY_COMPARE(y.pencereler.size(), 2);
        const QStringList log = y.log();
        QCOMPARE(log.size(), 3);
        QCOMPARE(log[0], QStringLiteral("eski satır"));
        const QDateTime t1(QDate(2026, 3, 4), QTime(10, 11, 12));
        const QDateTime t2 = t1.addSecs(61);
        QCOMPARE(log[1],
                 sistemTarihSaati(t1) +
                     QStringLiteral(" : frmListeMain :  : std::runtime_error : Stok kartı bulunamadı"));
        QCOMPARE(log[2],
                 sistemTarihSaati(t2) + QStringLiteral(" : frmListeMain :  : DbHatasi : [FreeTDS][SQL "
                                                       "Server]Invalid object name 'TB_YOK'."));
        // Neither text is connection-type, so baglantiKontrol is never called.
        QCOMPARE(y.baglantiKontrolSayisi, 0);

        const HataPencereAlanlari& a = y.pencereler[0];
        QCOMPARE(a.zaman, sistemTarihSaati(t1));
        QCOMPARE(a.baslik, QStringLiteral("Demo Otomotiv B2B"));
        QCOMPARE(a.sinif, QStringLiteral("std::runtime_error"));
        // The sender is the class name of the object whose handler threw; for the timer's error
        // only a non-empty name is required.
        QCOMPARE(a.gonderen, QStringLiteral("HataAtan"));
        QCOMPARE(a.versiyon, QStringLiteral("1.0.0.1"));
        // The message sits under two heading lines joined with LF, while the HTML report joins the
        // same lines with CRLF.
        QCOMPARE(
            a.aciklama,
            QStringLiteral("DİKKAT! Hata Algılandı!\nTespit Edilen hata türü : \nStok kartı bulunamadı"));
        QCOMPARE(y.pencereler[1].sinif, QStringLiteral("DbHatasi"));
        QVERIFY(!y.pencereler[1].gonderen.isEmpty());
        QCOMPARE(y.pencereler[1].zaman, sistemTarihSaati(t2));
    }

    // The log cannot be written: the error is not shown either.
    void unwritableLog() {
        Yakalama y;
        // A path under folders that do not exist, so the append fails.
        y.yakalayici.setLogDosyasi(y.dir.file(QStringLiteral("yok/klasor/siparis.log")));
        // ignoreMessage also makes the test fail if this warning is not emitted.
        QTest::ignoreMessage(QtWarningMsg, "HataYakala: the log file cannot be written");
        QCOMPARE(y.yakalayici.HataYakala(QStringLiteral("QPushButton"),
                                         HataBilgisi{QStringLiteral("X"), QStringLiteral("bir hata"), false}),
                 THataYakalayici::Sonuc::LogYazilamadi);
        QVERIFY(y.pencereler.isEmpty());
    }

    // A real lost connection: the stand-in server restarts under a query run
    // by a timer; the error reaches HataYakala at the dispatch boundary,
    // BaglantiKontrol re-opens the company connection, nothing is logged or
    // shown. With the server gone for good the program is told to end.
    void lostConnection() {
        // Always a fresh server, replacing any earlier one, because this test stops and restarts
        // it.
        m_server = std::make_unique<StandinServer>();
        QVERIFY2(m_server->isValid(), qPrintable(m_server->errorString()));
        ScriptedPresenter p;
        TestDir dir;
        const auto iniGeriAl = geciciIniKlasoru(dir.path());
        dir.write(QStringLiteral("Ayarlar.ini"), connectSection(m_server->port()));
        {
            TProperties props;
            TProgramUser user;
            user.KullaniciKodu = QStringLiteral("BAYI01");
            user.TerninalNo = 1;
            TDataListeModul dm(props, user);
            // Logs in first so the data module's company connection is open; 0 is the success
            // code, as in the login tests.
            QCOMPARE(dm.KullaniciGirisTest(QStringLiteral("BAYI01"), QStringLiteral("1234"), false, 1), 0);
            QSignalSpy koptu(&dm, &TDataListeModul::baglantiKoptu);
            QSignalSpy yenilendi(&dm, &TDataListeModul::baglantiYenilendi);

            Yakalama y;
            // Replaces the counting-only hook with the data module's own BaglantiKontrol, so the
            // reconnect is real.
            y.yakalayici.kancalar().baglantiKontrol = [&] {
                ++y.baglantiKontrolSayisi;
                return dm.BaglantiKontrol();
            };
            int sonuc = -1;
            // Throws DbHatasi when the query fails; run from a timer, the throw reaches HataYakala
            // at dispatch.
            auto sorgu = [&] {
                sql::Query q(dm.dbSirket());
                if (!q.exec(QStringLiteral("SELECT COUNT(*) AS N FROM TB_SUBELER")))
                    throw DbHatasi(q.error());
                q.next();
                sonuc = q.value(QStringLiteral("N")).toInt();
            };

            // Stopping and restarting drops the open connection, so the next query fails even
            // though the server is back.
            m_server->stop();
            QVERIFY(m_server->start());
            QTimer::singleShot(0, sorgu);
            QTRY_COMPARE(y.baglantiKontrolSayisi, 1);
            // Reconnect succeeded: baglantiYenilendi once, baglantiKoptu never, and sonuc
            // untouched because the query threw before assigning.
            QCOMPARE(yenilendi.size(), 1);
            QCOMPARE(koptu.size(), 0);
            QCOMPARE(sonuc, -1);
            QVERIFY(!y.logVar());
            QVERIFY(y.pencereler.isEmpty());
            QVERIFY(p.messages().isEmpty());
            // The connection works again.
            QTimer::singleShot(0, sorgu);
            QTRY_COMPARE(sonuc, 3);

            // The server stays away: BaglantiKontrol fails, the user is told
            // once, and the main window is asked to close. Still no log line.
            m_server->stop();
            QTimer::singleShot(0, sorgu);
            QTRY_COMPARE(y.baglantiKontrolSayisi, 2);
            QCOMPARE(koptu.size(), 1);
            QVERIFY(!y.logVar());
            QVERIFY(y.pencereler.isEmpty());
            QCOMPARE(p.messages().size(), 1);
            QCOMPARE(p.lastMessage(),
                     QStringLiteral("Ana Makina ile bağlantı koptu. Daha sonra tekrar deneyiniz"));
            // Restarted so errorExplanationWindow, which reuses m_server, finds it running.
            QVERIFY(m_server->start());
        }
    }

    // Builds the report from a context of program name, customer code and customer name plus the
    // sample fields. The program-type line appends a fixed suffix to the name, and hataRaporuMetni
    // must be the same lines joined with CRLF.
    void reportLines() {
        const QStringList r = hataRaporu(
            {QStringLiteral("Demo"), QStringLiteral("BAYI01"), QStringLiteral("DEMO OTO")}, ornekAlanlar());
        // The list has 39 lines, and reportNamesCustomer reads indexes 10 and 14 as the
        // program-type and customer values.
        const QStringList expected{
            QStringLiteral("<html>"),
            QStringLiteral("<Title>Hata Bildirim Raporu</Title>"),
            QStringLiteral("<Body style=\"font-family: verdana;\">"),
            QStringLiteral("<Center>"),
            QStringLiteral("<H4>QYN Yazılım"),
            QStringLiteral("<br>Hata Bildirim Raporu<br><H4>"),
            QStringLiteral("<HR Style=\"Color: Red;\">"),
            QStringLiteral("<Table Width=\"100%\">"),
            QStringLiteral("<TR>"),
            QStringLiteral("<TD Width='17%'><b>Program Türü"),
            QStringLiteral("<TD Style=\"Color: Navy;\"><b>Demo Kavdor<b>"),
            QStringLiteral("<TR>"),
            QStringLiteral("<TR>"),
            QStringLiteral("<TD Width='17%'><b>Hata Alan Müşteri<b>"),
            QStringLiteral("<TD Style=\"Color: Navy;\"><b>BAYI01 - DEMO OTO<b>"),
            QStringLiteral("<TR>"),
            QStringLiteral("<TR>"),
            QStringLiteral("<TD Width='17%'><b>Program Versiyonu"),
            QStringLiteral("<TD Style=\"Color: Navy;\"><b>1.0.0.1<b>"),
            QStringLiteral("<TR>"),
            QStringLiteral("<TD><b>Tarih"),
            QStringLiteral("<TD Style=\"Color: Navy;\"><B>04.03.2026 10:11:12"),
            QStringLiteral("<TR>"),
            QStringLiteral("<TD><b>Başlık<TD>"),
            QStringLiteral("Demo Otomotiv B2B"),
            QStringLiteral("<TR>"),
            QStringLiteral("<TD><b>Sınf Adı<TD>"),
            QStringLiteral("DbHatasi"),
            QStringLiteral("<TR>"),
            QStringLiteral("<TD><b>Hatayı oluşturan<TD>"),
            QStringLiteral("QPushButton"),
            QStringLiteral("<TR>"),
            QStringLiteral("<TD><b>Hata açıklaması<TD>"),
            QStringLiteral(
                "DİKKAT! Hata Algılandı!\r\nTespit Edilen hata türü : \r\nInvalid object name 'TB_YOK'."),
            QStringLiteral("</Table>"),
            QStringLiteral("<BR><HR Style=\"Color: navy;\"> "),
            QStringLiteral("</Center>"),
            QStringLiteral("</Body>"),
            QStringLiteral("</html>"),
        };
        QCOMPARE(r, expected);
        QCOMPARE(
            hataRaporuMetni({QStringLiteral("Demo"), QStringLiteral("BAYI01"), QStringLiteral("DEMO OTO")},
                            ornekAlanlar()),
            expected.join(QStringLiteral("\r\n")));
    }

    // The installed window: its report names the customer worked for (the
    // login's customer, or the one a sales representative chose).
    void reportNamesCustomer_data() {
        QTest::addColumn<QString>("plasiyermi");
        QTest::addColumn<QString>("cari");
        QTest::addColumn<QString>("isim");
        QTest::newRow("customer") << QStringLiteral("H") << QStringLiteral("BAYI01")
                                  << QStringLiteral("DEMO OTO YEDEK PARÇA TİC. LTD. ŞTİ.");
        QTest::newRow("representative")
            << QStringLiteral("E") << QStringLiteral("120.34.007") << QStringLiteral("ÖZGÜR OTO ELEKTRİK");
    }
    // Installs the capture with ana as main window and throws through dispatch. The whenModal
    // callback copies the modal TfrmHata's report and fields and presses Devam, so control returns
    // and cikis stays 0.
    void reportNamesCustomer() {
        QFETCH(QString, plasiyermi);
        QFETCH(QString, cari);
        QFETCH(QString, isim);
        TestDir dir;
        const auto iniGeriAl = geciciIniKlasoru(dir.path());
        TProperties props;
        props.Company = QStringLiteral("Demo Otomotiv");
        TProgramUser user;
        user.Plasiyermi = plasiyermi;
        user.PlasiyerKodu = plasiyermi == QLatin1String("E") ? QStringLiteral("PLS01") : QString();
        user.CariKodu = cari;
        user.Cariisim = isim;
        QWidget ana;
        ana.setWindowTitle(QStringLiteral("Sipariş Programı"));
        ManualClock clock;
        THataYakalayici yakalayici(clock);
        yakalayici.setLogDosyasi(dir.file(QStringLiteral("siparis.log")));
        int cikis = 0;
        // The lambda given last is what Çıkış calls; here it only counts.
        installErrorCapture(yakalayici, {&ana, &props, &user, {}, {}, [&] { ++cikis; }});
        QStringList rapor;
        HataPencereAlanlari alanlar;
        // Runs the callback when the next modal window opens, here the error window raised from
        // inside the handler.
        whenModal([&](QWidget* w) {
            auto* f = qobject_cast<TfrmHata*>(w);
            QVERIFY(f);
            rapor = f->rapor();
            alanlar = f->alanlar();
            f->findChild<QPushButton*>(QStringLiteral("devamButton"))->click();
        });
        olayIleAt([] { throw std::logic_error("beklenmeyen durum"); });
        QCOMPARE(rapor.size(), 39);
        // Index 10 is Company followed by the fixed suffix; index 14 joins cari and isim with ' -
        // '.
        QCOMPARE(rapor[10], QStringLiteral("<TD Style=\"Color: Navy;\"><b>Demo Otomotiv Kavdor<b>"));
        QCOMPARE(rapor[14], QStringLiteral("<TD Style=\"Color: Navy;\"><b>") + cari + QStringLiteral(" - ") +
                                isim + QStringLiteral("<b>"));
        // The title comes from ana's window title, not from Company.
        QCOMPARE(alanlar.baslik, QStringLiteral("Sipariş Programı"));
        QCOMPARE(alanlar.sinif, QStringLiteral("std::logic_error"));
        QCOMPARE(cikis, 0);
        QCOMPARE(satirlar(dir.read(QStringLiteral("siparis.log"))).size(), 1);
        // installErrorCapture left its handler on the application; clearing it keeps later tests
        // from calling into this test's locals.
        HataYakalayanUygulama::instance()->setIsleyici({});
    }

    // "Kaydet" then cancel keeps the window; a chosen file gets the report
    // and the window closes.
    void saveThenCancelKeepsWindow() {
        TestDir dir;
        QStringList sorulanlar;
        QString cevap;
        // Replaces the file dialog: records the filter and suffix it is asked with and returns
        // cevap, which is empty on the first click and acts as a cancel.
        TfrmHata::setKaydetDiyalogu([&](QWidget*, const QString& filter, const QString& suffix) {
            sorulanlar << filter + QLatin1Char('|') + suffix;
            return cevap;
        });
        const HataRaporBaglami rapor{QStringLiteral("Demo"), QStringLiteral("BAYI01"),
                                     QStringLiteral("DEMO OTO")};
        TfrmHata w(ornekAlanlar(), rapor, HataMailAyarlari::yerlesik());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* kaydet = w.findChild<QPushButton*>(QStringLiteral("kaydetButton"));
        kaydet->click();
        QCOMPARE(sorulanlar, QStringList{QStringLiteral("*.html|html")});
        QVERIFY(w.isVisible());
        // Nothing is written when the dialog returns an empty name.
        QVERIFY(dir.read(QStringLiteral("rapor.html")).isEmpty());

        cevap = dir.file(QStringLiteral("rapor.html"));
        kaydet->click();
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(TfrmHata::Kaydedildi));
        const QByteArray bytes = dir.read(QStringLiteral("rapor.html"));
        // The file opens with the three-byte UTF-8 byte order mark, followed by exactly
        // hataRaporuMetni in UTF-8.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        QCOMPARE(QString::fromUtf8(bytes.mid(3)), hataRaporuMetni(rapor, ornekAlanlar()));
    }

    // The fields are shown read-only; "Çıkış" ends the program through the
    // main window's hook, "Devam" does not.
    void windowFieldsAndExit() {
        TestDir dir;
        const auto iniGeriAl = geciciIniKlasoru(dir.path());
        TProperties props;
        TProgramUser user;
        ManualClock clock;
        THataYakalayici yakalayici(clock);
        yakalayici.setLogDosyasi(dir.file(QStringLiteral("siparis.log")));
        int cikis = 0;
        // nullptr as main window: capture and the exit hook must work without one.
        installErrorCapture(yakalayici, {nullptr, &props, &user, {}, {}, [&] { ++cikis; }});
        QMap<QString, QString> alanlar;
        bool salt = true;
        whenModal([&](QWidget* w) {
            for (const QString& name : {QStringLiteral("zamanLineEdit"), QStringLiteral("baslikLineEdit"),
                                        QStringLiteral("sinifLineEdit"), QStringLiteral("gonderenLineEdit"),
                                        QStringLiteral("versiyonLineEdit")}) {
                auto* e = w->findChild<QLineEdit*>(name);
                QVERIFY(e);
                alanlar[name] = e->text();
                // salt stays true only if every field is read-only.
                salt = salt && e->isReadOnly();
            }
            auto* aciklama = w->findChild<QPlainTextEdit*>(QStringLiteral("aciklamaTextEdit"));
            alanlar[QStringLiteral("aciklama")] = aciklama->toPlainText();
            salt = salt && aciklama->isReadOnly();
            QStringList captions;
            // Children come back in creation order, which fixes the expected button order below.
            for (auto* b : w->findChildren<QPushButton*>())
                captions << b->text();
            alanlar[QStringLiteral("buttons")] = captions.join(QLatin1Char(','));
            w->findChild<QPushButton*>(QStringLiteral("cikisButton"))->click();
        });
        olayIleAt([] { throw std::runtime_error("Hata metni"); });
        QCOMPARE(cikis, 1);
        QVERIFY(salt);
        // The clock never moves here, so the time field is its starting value in system format.
        QCOMPARE(alanlar[QStringLiteral("zamanLineEdit")], sistemTarihSaati(clock.now()));
        QCOMPARE(alanlar[QStringLiteral("sinifLineEdit")], QStringLiteral("std::runtime_error"));
        QCOMPARE(alanlar[QStringLiteral("gonderenLineEdit")], QStringLiteral("HataAtan"));
        // Without setVersiyon, the version field carries the build's own version text.
        QCOMPARE(alanlar[QStringLiteral("versiyonLineEdit")], buildVersionText());
        QCOMPARE(alanlar[QStringLiteral("aciklama")], hataAciklamasi(QStringLiteral("Hata metni")));
        QCOMPARE(alanlar[QStringLiteral("buttons")], QStringLiteral("Hata Gönder,Kaydet,Devam,Çıkış"));

        // Devam leaves the program running: cikis stays 1 while the second error adds a second log
        // line.
        whenModal([](QWidget* w) { w->findChild<QPushButton*>(QStringLiteral("devamButton"))->click(); });
        olayIleAt([] { throw std::runtime_error("ikinci"); });
        QCOMPARE(cikis, 1);
        QCOMPARE(satirlar(dir.read(QStringLiteral("siparis.log"))).size(), 2);
        HataYakalayanUygulama::instance()->setIsleyici({});
    }

    // Mail settings: Ayarlar.ini overrides the build's endpoints; the
    // password is stored enciphered, else the build's radix-64 value.
    void mailSettings() {
        TestDir dir;
        const auto iniGeriAl = geciciIniKlasoru(dir.path());
        {
            TProperties props;
            props.Company = QStringLiteral("Demo");
            // With no HataBildirim section, every value comes from yerlesik and the port is 587.
            // The password is FEmailPass decoded from radix-64, and the sender name is Company
            // with a fixed suffix.
            const HataMailAyarlari a = HataMailAyarlari::oku(props);
            const HataMailAyarlari y = HataMailAyarlari::yerlesik();
            QCOMPARE(a.sunucu, y.sunucu);
            QCOMPARE(a.port, 587);
            QCOMPARE(a.hesap, y.hesap);
            QCOMPARE(a.alici, y.alici);
            QCOMPARE(a.sifre, radix64Decode(props.FEmailPass));
            QVERIFY(!a.sifre.isEmpty());
            QCOMPARE(a.gonderenAdi, QStringLiteral("Demo - Kavdor"));
        }
        // Writes all five keys; Sifre is enciphered with the program key and must be deciphered on
        // read.
        dir.write(QStringLiteral("Ayarlar.ini"),
                  "[HataBildirim]\nSunucu=127.0.0.1\nPort=2525\nHesap=hata@test.example\n"
                  "Alici=destek@test.example\nSifre=" +
                      encipher(QStringLiteral("Yeni:Şifre"), appKeys().programKey).toUtf8() + "\n");
        {
            TProperties props;
            const HataMailAyarlari a = HataMailAyarlari::oku(props);
            QCOMPARE(a.sunucu, QStringLiteral("127.0.0.1"));
            QCOMPARE(a.port, 2525);
            QCOMPARE(a.hesap, QStringLiteral("hata@test.example"));
            QCOMPARE(a.alici, QStringLiteral("destek@test.example"));
            // The colon and the non-ASCII letter must survive the round trip.
            QCOMPARE(a.sifre, QStringLiteral("Yeni:Şifre"));
        }
    }

    // "Tekrar Dene" puts the failed order back ('X' -> 'H') with its number
    // bound; "İptal" leaves it; a failing statement reaches HataYakala.
    void errorExplanationWindow() {
        if (!m_server) {
            m_server = std::make_unique<StandinServer>();
            QVERIFY2(m_server->isValid(), qPrintable(m_server->errorString()));
        }
        {
            // A separate connection named aciklama prepares the data and reads states; it is
            // removed only after the scope ends, once no handle remains.
            QSqlDatabase db = m_server->openDatabase(QStringLiteral("aciklama"));
            QVERIFY(db.isOpen());
            const QList<int> no = [&] {
                QList<int> out;
                QSqlQuery q = StandinServer::query(
                    db, QStringLiteral("SELECT TOP 2 siparis_no FROM tb_siparis ORDER BY siparis_no"));
                while (q.next())
                    out << q.value(0).toInt();
                return out;
            }();
            QCOMPARE(no.size(), 2);
            // Both first orders are set to X so the test can see which one a window changes.
            for (int n : no)
                QVERIFY(StandinServer::query(db,
                                             QStringLiteral("UPDATE tb_siparis SET onaylanmis = 'X' "
                                                            "WHERE siparis_no = ?"),
                                             {n})
                            .isActive());
            auto durum = [&](int n) {
                return StandinServer::scalar(
                           db, QStringLiteral("SELECT onaylanmis FROM tb_siparis WHERE siparis_no = ?"), {n})
                    .toString();
            };

            TfrmHataAciklama tekrar(db, no[0], QStringLiteral("Netsis: stok kartı bulunamadı"));
            QCOMPARE(tekrar.windowTitle(), QStringLiteral("Hata Açıklama Ekranı"));
            QCOMPARE(tekrar.findChild<QPlainTextEdit*>(QStringLiteral("aciklamaTextEdit"))->toPlainText(),
                     QStringLiteral("Netsis: stok kartı bulunamadı"));
            tekrar.show();
            tekrar.findChild<QPushButton*>(QStringLiteral("tekrarDeneButton"))->click();
            QCOMPARE(tekrar.result(), int(QDialog::Accepted));
            QVERIFY(!tekrar.isVisible());
            // Only the order whose number the window was given changes.
            QCOMPARE(durum(no[0]), QStringLiteral("H"));
            QCOMPARE(durum(no[1]), QStringLiteral("X"));

            TfrmHataAciklama iptal(db, no[1], QStringLiteral("x"));
            iptal.show();
            iptal.findChild<QPushButton*>(QStringLiteral("iptalButton"))->click();
            QCOMPARE(iptal.result(), int(QDialog::Rejected));
            // İptal leaves the order at X.
            QCOMPARE(durum(no[1]), QStringLiteral("X"));

            // The statement fails (connection closed): the click's error goes
            // to the application-wide handler and the window stays.
            Yakalama y;
            // Opened and then closed, so the window's statement runs on a connection that is not
            // open.
            QSqlDatabase kapali = m_server->openDatabase(QStringLiteral("kapali"));
            kapali.close();
            TfrmHataAciklama hata(kapali, no[1], QStringLiteral("x"));
            hata.show();
            QTest::mouseClick(hata.findChild<QPushButton*>(QStringLiteral("tekrarDeneButton")),
                              Qt::LeftButton);
            // A connection that is not open is a connection-type error.
            QCOMPARE(y.baglantiKontrolSayisi, 1);
            QVERIFY(!y.logVar());
            // The failed click leaves the window open and the order unchanged.
            QVERIFY(hata.isVisible());
            QCOMPARE(durum(no[1]), QStringLiteral("X"));
        }
        // Every QSqlDatabase handle for these names is gone by now, so removal does not warn about
        // a connection still in use.
        QSqlDatabase::removeDatabase(QStringLiteral("aciklama"));
        QSqlDatabase::removeDatabase(QStringLiteral("kapali"));
    }
};

// Builds HataYakalayanUygulama itself, so exceptions from event handlers and timers in every test
// reach its handler; QTEST_MAIN would create a plain application.
int main(int argc, char** argv) {
    HataYakalayanUygulama app(argc, argv);
    // A fixed 96 DPI keeps widget metrics independent of the machine's screen settings.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestHata tc;
    // Records this file's folder for QFINDTESTDATA lookups.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_hata.moc"
