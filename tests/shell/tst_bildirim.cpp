// Server messages: the login-time notice, the two periodic timers on a manual
// clock, the display records in tb_reklamdetay (real path: QODBC, FreeTDS,
// the stand-in server), the notification window and the desktop alert.
#include "Bildirim.h"
#include "ManualClock.h"
#include "ModalDialog.h"
#include "PopupMessage.h"
#include "ProgramUser.h"
#include "ScriptedPresenter.h"
#include "SqlHelper.h"
#include "StandinServer.h"
#include "SunucuMesajlari.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Draws a solid image of the requested size and encodes it as PNG in memory, so a picture test
// knows the exact size the window must take, for example 300x180 in the "picture" row of
// windowKinds.
QByteArray pngOf(const QSize& size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0x33, 0x66, 0x99));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Builds a user with Plasiyermi "H" whose user code and customer code are the same string;
// parameters shows that code then serves as both cariKod and musteriId.
TProgramUser bayi(const QString& kod = QStringLiteral("BAYI01"), int terminal = 1) {
    TProgramUser u;
    u.Plasiyermi = QStringLiteral("H");
    u.KullaniciKodu = kod;
    u.CariKodu = kod;
    u.TerninalNo = terminal;
    return u;
}

// Builds a user with Plasiyermi "E": the code fills both KullaniciKodu and PlasiyerKodu, while
// CariKodu holds a different customer, so a test can tell which of the two the records use.
TProgramUser plasiyer(const QString& kod, const QString& cari, int terminal = 1) {
    TProgramUser u;
    u.Plasiyermi = QStringLiteral("E");
    u.KullaniciKodu = kod;
    u.PlasiyerKodu = kod;
    u.CariKodu = cari; // the customer chosen
    u.TerninalNo = terminal;
    return u;
}

} // namespace

// Each test builds its own TSunucuMesajlari on its own ManualClock, so timers fire only when the
// test advances that clock. Both connections are shared by every test, and each test uses a
// different customer code, so records left by one test do not change the counts in another.
class TestBildirim : public QObject {
    Q_OBJECT

    std::unique_ptr<StandinServer> m_server;
    QSqlDatabase m_db;    // the client's connection
    QSqlDatabase m_admin; // the test's own connection for looking and changing

    // Handed to TSunucuMesajlari as a lambda rather than as a connection, which lets failures pass
    // a closed connection through the same parameter.
    QSqlDatabase db() { return m_db; }

    // Counts display records through the admin connection. A negative reklam, the default, counts
    // every notice of the customer; kayitSayisi("BAYI05", 7) adds a second placeholder and binds
    // {"BAYI05", 7}. Note that 0 already filters.
    int kayitSayisi(const QString& musteri, int reklam = -1) {
        QVariantList values{musteri};
        QString sql = QStringLiteral("SELECT COUNT(*) FROM tb_reklamdetay WHERE musteri_id = ?");
        if (reklam >= 0) {
            sql += QStringLiteral(" AND reklam_id = ?");
            values << reklam;
        }
        return StandinServer::scalar(m_admin, sql, values).toInt();
    }

    // Inserts one notice into TB_REKLAM and returns its INCKEYNO. The message text carries hedef
    // and Turkish letters, so the later QCOMPARE on fMesaj also checks that the letters survive
    // the driver in both directions. tekrar goes to TEKRAR_DAKIKA, which
    // followUpUpdatesDisplayTime treats as minutes.
    int bildirimEkle(const QString& tip, const QString& yeri, const QString& hedef,
                     const QByteArray& resim = {}, int tekrar = 0, int sira = 1) {
        // A null resim is bound as a typed null QByteArray, so RESIM is stored as NULL rather than
        // as an empty value.
        QSqlQuery q = StandinServer::query(
            m_admin,
            QStringLiteral("INSERT INTO TB_REKLAM (TIP, ACIKLAMA, RESIM, YERI, HEDEF, TEKRAR_DAKIKA, SIRA) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {tip, QStringLiteral("Test bildirimi ŞğıÖç %1").arg(hedef),
             resim.isNull() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(resim), yeri, hedef,
             tekrar, sira});
        // A failed insert only warns; the MAX below then returns an older id, and the test's later
        // comparisons fail instead.
        if (!q.isActive())
            qWarning() << q.lastError().text();
        // The highest key is taken as the new row, which holds only while nothing else inserts in
        // between.
        return StandinServer::scalar(m_admin, QStringLiteral("SELECT MAX(INCKEYNO) FROM TB_REKLAM")).toInt();
    }

private slots:
    // The server must be valid before either connection is opened. The client's connection and the
    // test's own connection are opened under the names "istemci" and "yonetim", which
    // cleanupTestCase removes.
    void initTestCase() {
        m_server = std::make_unique<StandinServer>();
        QVERIFY2(m_server->isValid(), qPrintable(m_server->errorString()));
        m_db = m_server->openDatabase(QStringLiteral("istemci"));
        QVERIFY(m_db.isOpen());
        m_admin = m_server->openDatabase(QStringLiteral("yonetim"));
        QVERIFY(m_admin.isOpen());
    }

    // Both handles are closed and then replaced by empty QSqlDatabase objects before
    // removeDatabase, because Qt warns when a connection is removed while a handle still refers to
    // it. The server is reset last, after no connection uses it.
    void cleanupTestCase() {
        m_db.close();
        m_admin.close();
        m_db = QSqlDatabase();
        m_admin = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("istemci"));
        QSqlDatabase::removeDatabase(QStringLiteral("yonetim"));
        m_server.reset();
    }

    // The parameters of the notice procedures for each kind of user.
    void parameters() {
        ManualClock clock;
        const TProgramUser c = bayi();
        // The empty callback is never needed here; only the derived parameters are read and
        // nothing is fetched.
        TSunucuMesajlari m(clock, [this] { return db(); }, c, {});
        QCOMPARE(m.plaKodu(), QString());
        QCOMPARE(m.cariKod(), QStringLiteral("BAYI01"));
        QCOMPARE(m.musteriId(), QStringLiteral("BAYI01"));
        const TProgramUser p = plasiyer(QStringLiteral("PLS01"), QStringLiteral("CARI9"));
        TSunucuMesajlari mp(clock, [this] { return db(); }, p, {});
        QCOMPARE(mp.plaKodu(), QStringLiteral("PLS01"));
        // Although CariKodu is "CARI9", a representative gets no customer code, and musteriId
        // follows the representative's own code.
        QCOMPARE(mp.cariKod(), QString());
        QCOMPARE(mp.musteriId(), QStringLiteral("PLS01"));
    }

    // A login-time notice is shown and never recorded; the same notice
    // fetched by tmrReklam is recorded once its window closes.
    void loginNoticeIsNotRecordedPeriodicIs() {
        ScriptedPresenter p;
        ManualClock clock;
        const TProgramUser u = bayi(QStringLiteral("BAYI05"), 3);
        // The row is stored with YERI "H", yet the shown fYeri is "A" here and "P" on the periodic
        // path below. fYeri therefore reflects which path fetched the notice, not the stored
        // column.
        const int id =
            bildirimEkle(QStringLiteral("M"), QStringLiteral("H"), QStringLiteral("BAYI05"), {}, 0, -5);
        QList<TBildirim> shown;
        TSunucuMesajlari m(
            clock, [this] { return db(); }, u,
            [&](const TBildirim& b) {
                // While a notice is open its timer is off.
                QVERIFY(!m.tmrReklam().isActive());
                // The record comes after the window closed.
                QCOMPARE(kayitSayisi(QStringLiteral("BAYI05")), 0);
                shown << b;
            });

        // The login-time fetch runs before baslat, so no timer is active yet.
        m.MesajlariGetir();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].finckeyno, id);
        QCOMPARE(shown[0].fTip, QStringLiteral("M"));
        QCOMPARE(shown[0].fYeri, QStringLiteral("A"));
        QCOMPARE(shown[0].fIslem, QStringLiteral("INSERT"));
        QCOMPARE(shown[0].fMesaj, QStringLiteral("Test bildirimi ŞğıÖç BAYI05"));
        QCOMPARE(kayitSayisi(QStringLiteral("BAYI05")), 0);
        // Because login-time notices are not recorded, the same notice is not filtered out and is
        // shown again.
        m.MesajlariGetir();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(kayitSayisi(QStringLiteral("BAYI05")), 0);

        m.baslat();
        clock.advance(TSunucuMesajlari::ReklamAraligi - 1);
        QCOMPARE(shown.size(), 2);
        clock.advance(1);
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown[2].finckeyno, id);
        QCOMPARE(shown[2].fYeri, QStringLiteral("P"));
        QCOMPARE(shown[2].fIslem, QStringLiteral("INSERT"));
        QCOMPARE(kayitSayisi(QStringLiteral("BAYI05"), id), 1);
        // terminal_no comes from the user's TerninalNo, which is 3 here, not the default 1.
        const QVariant terminal = StandinServer::scalar(
            m_admin, QStringLiteral("SELECT terminal_no FROM tb_reklamdetay WHERE musteri_id = ?"),
            {QStringLiteral("BAYI05")});
        QCOMPARE(terminal.toInt(), 3);
        // After the window closed, the timer that was off during the callback is running again.
        QVERIFY(m.tmrReklam().isActive());
        // The presenter received no message, so no step above reported an error.
        QVERIFY(p.messages().isEmpty());
        m.durdur();
        QVERIFY(!m.tmrReklam().isActive());
        QVERIFY(!m.tmrReklam2().isActive());
    }

    // A sales representative's displays are recorded under the
    // representative's code, not the customer chosen.
    void representativeRecordedUnderOwnCode() {
        ManualClock clock;
        const TProgramUser u = plasiyer(QStringLiteral("PLS05"), QStringLiteral("BAYI01"), 2);
        const int id =
            bildirimEkle(QStringLiteral("M"), QStringLiteral("P"), QStringLiteral("PLS05"), {}, 0, -5);
        QList<TBildirim> shown;
        TSunucuMesajlari m(
            clock, [this] { return db(); }, u, [&](const TBildirim& b) { shown << b; });
        // The slot is called directly without baslat, so no timer is involved in this test.
        m.tmrReklamTimer();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].finckeyno, id);
        QCOMPARE(kayitSayisi(QStringLiteral("PLS05"), id), 1);
        // Shown once: the next tick offers the next notice instead.
        m.tmrReklamTimer();
        QCOMPARE(kayitSayisi(QStringLiteral("PLS05"), id), 1);
        // The next tick may show nothing or a different notice of the server's own data; it only
        // must not be this id again.
        QVERIFY(shown.size() == 1 || shown[1].finckeyno != id);
    }

    // tmrReklam2: a recorded notice with a repeat interval comes back once
    // it is due; its display time is updated, not inserted again.
    void followUpUpdatesDisplayTime() {
        ManualClock clock;
        const TProgramUser u = bayi(QStringLiteral("BAYI06"), 1);
        const int id =
            bildirimEkle(QStringLiteral("M"), QStringLiteral("P"), QStringLiteral("BAYI06"), {}, 30, -5);
        QList<TBildirim> shown;
        TSunucuMesajlari m(
            clock, [this] { return db(); }, u,
            [&](const TBildirim& b) {
                shown << b;
                // The timer that fetched the notice is off while it is open.
                const bool ikinci = b.fIslem == QLatin1String("UPDATE");
                QVERIFY(!(ikinci ? m.tmrReklam2() : m.tmrReklam()).isActive());
                QVERIFY((ikinci ? m.tmrReklam() : m.tmrReklam2()).isActive());
            });
        m.baslat();
        // Nothing recorded yet: nothing to follow up.
        clock.advance(TSunucuMesajlari::Reklam2Araligi);
        QCOMPARE(shown.size(), 0);
        QVERIFY(m.tmrReklam2().isActive());
        // The total time advanced now equals ReklamAraligi, so tmrReklam fires once and records
        // the notice.
        clock.advance(TSunucuMesajlari::ReklamAraligi - TSunucuMesajlari::Reklam2Araligi);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(kayitSayisi(QStringLiteral("BAYI06"), id), 1);
        // Not due yet (shown just now, repeat after 30 minutes).
        m.tmrReklam2Timer();
        QCOMPARE(shown.size(), 1);
        // An hour ago: due.
        QVERIFY(StandinServer::query(m_admin,
                                     QStringLiteral("UPDATE tb_reklamdetay SET GOSTERIM_ZAMANI = "
                                                    "'2020-01-01 10:00:00.000' WHERE musteri_id = ?"),
                                     {QStringLiteral("BAYI06")})
                    .isActive());
        m.tmrReklam2Timer();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[1].finckeyno, id);
        QCOMPARE(shown[1].fYeri, QStringLiteral("P"));
        QCOMPARE(shown[1].fIslem, QStringLiteral("UPDATE"));
        // Still one row: the follow-up changed the existing record instead of adding one.
        QCOMPARE(kayitSayisi(QStringLiteral("BAYI06"), id), 1);
        const QString zaman =
            StandinServer::scalar(m_admin,
                                  QStringLiteral("SELECT GOSTERIM_ZAMANI FROM tb_reklamdetay "
                                                 "WHERE musteri_id = ?"),
                                  {QStringLiteral("BAYI06")})
                .toString();
        // The stored time no longer starts with the backdated year, so the display time was
        // rewritten. The row's text goes into the message if the check fails.
        QVERIFY2(!zaman.startsWith(QLatin1String("2020")), qPrintable(zaman));
        QVERIFY(m.tmrReklam2().isActive());
    }

    // The demo company's picture notice arrives with its PNG.
    void pictureNoticeFromServer() {
        ManualClock clock;
        const TProgramUser u = bayi(QStringLiteral("BAYI07"), 1);
        QList<TBildirim> shown;
        TSunucuMesajlari m(
            clock, [this] { return db(); }, u, [&](const TBildirim& b) { shown << b; });
        // The demo's periodic notices in order: a text, then a picture.
        for (int i = 0; i < 4 && (shown.isEmpty() || shown.last().fTip != QLatin1String("R")); ++i)
            m.tmrReklamTimer();
        QVERIFY(!shown.isEmpty());
        const TBildirim& r = shown.last();
        QCOMPARE(r.fTip, QStringLiteral("R"));
        // The picture must arrive as raw PNG bytes, beginning with the PNG signature.
        QVERIFY(r.resim.startsWith("\x89PNG"));
        TfrmBildirim w(r, QStringLiteral("Demo"), QStringLiteral("MELVAN"));
        QVERIFY(w.resimVar());
        // The window takes the size of the decoded picture.
        QCOMPARE(w.size(), QImage::fromData(r.resim).size());
    }

    // Failures: periodic ones are silent and the timer runs on; the
    // login-time one is shown with "Hata : ".
    void failures() {
        ScriptedPresenter p;
        ManualClock clock;
        const TProgramUser u = bayi(QStringLiteral("BAYI08"), 1);
        int shown = 0;
        // The connection is added but never opened, so each query through it fails with the
        // driver's "not open" error.
        QSqlDatabase yok = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("kapali"));
        {
            TSunucuMesajlari m(
                clock, [&yok] { return yok; }, u, [&](const TBildirim&) { ++shown; });
            m.baslat();
            // A full interval lets the periodic fetch fail; it shows nothing and reports nothing,
            // and both timers stay active.
            clock.advance(TSunucuMesajlari::ReklamAraligi);
            QVERIFY(p.messages().isEmpty());
            QVERIFY(m.tmrReklam().isActive());
            QVERIFY(m.tmrReklam2().isActive());
            // The login-time fetch reports the same failure through the presenter as "Hata : "
            // followed by the error text. Its kind is 1, the kind that tst_dialogs gets from
            // MesajDikkat.
            m.MesajlariGetir();
            QCOMPARE(p.messages().size(), 1);
            QCOMPARE(p.lastMessage(), QStringLiteral("Hata : Connection not open"));
            QCOMPARE(p.lastKind(), 1);
            QCOMPARE(shown, 0);
        }
        yok = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("kapali"));
    }

    // The real window path: the periodic tick opens TfrmBildirim modally, a
    // click closes it, and the record follows.
    void windowClosedByClickThenRecorded() {
        ManualClock clock;
        const TProgramUser u = bayi(QStringLiteral("BAYI09"), 1);
        const int id =
            bildirimEkle(QStringLiteral("M"), QStringLiteral("P"), QStringLiteral("BAYI09"), {}, 0, -5);
        bool tiklandi = false;
        TSunucuMesajlari m(
            clock, [this] { return db(); }, u,
            [&](const TBildirim& b) {
                whenModal([&](QWidget* w) {
                    auto* f = qobject_cast<TfrmBildirim*>(w);
                    QVERIFY(f);
                    QCOMPARE(f->bildirim().finckeyno, id);
                    // Nothing is recorded while the window is open.
                    QCOMPARE(kayitSayisi(QStringLiteral("BAYI09")), 0);
                    // The point (200, 120) lies inside the 400x250 text window that windowKinds
                    // expects for type "M".
                    QTest::mouseClick(f, Qt::LeftButton, {}, QPoint(200, 120));
                    tiklandi = true;
                });
                TfrmBildirim w(b, QStringLiteral("Demo"), QStringLiteral("MELVAN"));
                w.exec();
            });
        m.tmrReklamTimer();
        QVERIFY(tiklandi);
        QCOMPARE(kayitSayisi(QStringLiteral("BAYI09"), id), 1);
    }

    // The window by notice type.
    void windowKinds_data() {
        // A picture window takes the image's size. A text window, or one of unknown type, is
        // 400x250. A picture notice whose image cannot be shown is 408x371 and has neither picture
        // nor text.
        QTest::addColumn<QString>("tip");
        QTest::addColumn<QByteArray>("resim");
        QTest::addColumn<QSize>("boyut");
        QTest::addColumn<bool>("resimVar");
        QTest::addColumn<bool>("metinVar");
        QTest::newRow("text") << QStringLiteral("M") << QByteArray() << QSize(400, 250) << false << true;
        QTest::newRow("picture") << QStringLiteral("R") << pngOf(QSize(300, 180)) << QSize(300, 180) << true
                                 << false;
        // The explicit length 18 covers the 8 bytes of the PNG signature plus the 10 characters
        // after it, so the data looks like a PNG but cannot be decoded.
        QTest::newRow("broken png") << QStringLiteral("R") << QByteArray("\x89PNG\r\n\x1a\nbozuk veri", 18)
                                    << QSize(408, 371) << false << false;
        QTest::newRow("no picture") << QStringLiteral("R") << QByteArray() << QSize(408, 371) << false
                                    << false;
        QTest::newRow("unknown type")
            << QStringLiteral("X") << QByteArray() << QSize(400, 250) << false << false;
    }
    void windowKinds() {
        QFETCH(QString, tip);
        QFETCH(QByteArray, resim);
        QFETCH(QSize, boyut);
        QFETCH(bool, resimVar);
        QFETCH(bool, metinVar);
        TBildirim b;
        b.fTip = tip;
        // The message contains markup, so the later textFormat check shows the markup is displayed
        // as text, not rendered.
        b.fMesaj = QStringLiteral("Kış kampanyası <b>başladı</b>");
        b.resim = resim;
        TfrmBildirim w(b, QStringLiteral("Demo Otomotiv"), QStringLiteral("MELVAN"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.size(), boyut);
        QCOMPARE(w.resimVar(), resimVar);
        QCOMPARE(w.windowTitle(), QStringLiteral("Demo Otomotiv"));
        QVERIFY(w.windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        auto* picture = w.findChild<QLabel*>(QStringLiteral("resimLabel"));
        // Only type "R" has a picture label. Its pixmap is null exactly when the bytes could not
        // be decoded or were missing.
        if (tip == QLatin1String("R")) {
            QVERIFY(picture);
            QCOMPARE(picture->pixmap().isNull(), !resimVar);
        } else {
            QVERIFY(!picture);
        }
        auto* baslik = w.findChild<QLabel*>(QStringLiteral("baslikLabel"));
        auto* mesaj = w.findChild<QLabel*>(QStringLiteral("mesajLabel"));
        // The heading and message labels exist only in rows where metinVar is true. In the other
        // rows mesaj is null, which decides the click target below.
        QCOMPARE(baslik != nullptr, metinVar);
        if (metinVar) {
            QCOMPARE(baslik->text(), QStringLiteral("MELVAN"));
            QCOMPARE(baslik->font().family(), QStringLiteral("Tahoma"));
            QCOMPARE(baslik->font().pixelSize(), 15);
            QCOMPARE(mesaj->text(), b.fMesaj);
            QCOMPARE(mesaj->textFormat(), Qt::PlainText);
            QCOMPARE(mesaj->font().family(), QStringLiteral("Calibri"));
            QCOMPARE(mesaj->font().pixelSize(), 13);
        }
        // A click anywhere closes it, on a label as well as on the window.
        QWidget* target =
            mesaj ? static_cast<QWidget*>(mesaj) : (picture ? static_cast<QWidget*>(picture) : &w);
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Accepted));
    }

    // The desktop alert's header, fade steps, display time and self-removal,
    // all on the manual clock.
    void popupTimeline() {
        ManualClock clock;
        int tik = 0;
        QPointer<TPopupMessage> p =
            new TPopupMessage(clock, QStringLiteral("2 yeni sipariş var"), 2, QPixmap(), [&] { ++tik; });
        QCOMPARE(p->baslik(), QStringLiteral("Uyari (2)"));
        QCOMPARE(p->mesaj(), QStringLiteral("2 yeni sipariş var"));
        QVERIFY(p->isVisible());
        QCOMPARE(p->opaklik(), 0.0);
        // Each GirisAraligi raises opacity by 0.1: after 1 step it is 0.1, after 5 steps 0.5, and
        // after 10 steps 1.0, where the phase turns to Gosterim.
        clock.advance(TPopupMessage::GirisAraligi);
        QCOMPARE(p->opaklik(), 0.1);
        clock.advance(TPopupMessage::GirisAraligi * 4);
        QCOMPARE(p->opaklik(), 0.5);
        clock.advance(TPopupMessage::GirisAraligi * 5);
        QCOMPARE(p->opaklik(), 1.0);
        QCOMPARE(p->evre(), TPopupMessage::Evre::Gosterim);
        // The display phase lasts exactly GosterimSuresi; one unit earlier the alert is still in
        // Gosterim.
        clock.advance(TPopupMessage::GosterimSuresi - 1);
        QCOMPARE(p->evre(), TPopupMessage::Evre::Gosterim);
        clock.advance(1);
        QCOMPARE(p->evre(), TPopupMessage::Evre::Cikis);
        clock.advance(TPopupMessage::CikisAraligi * 5);
        // Each CikisAraligi lowers opacity by 0.1, and after 5 steps it is checked against 0.5
        // with a tolerance.
        QVERIFY(qAbs(p->opaklik() - 0.5) < 1e-9);
        QVERIFY(p->isVisible());
        clock.advance(TPopupMessage::CikisAraligi * 5);
        QCOMPARE(p->evre(), TPopupMessage::Evre::Bitti);
        QVERIFY(!p->isVisible());
        // The alert deletes itself with a deferred delete; sending the posted events carries it
        // out, and the QPointer becomes null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(p.isNull());
        QCOMPARE(tik, 0);
        // The clock has no timers left, so the finished alert leaves nothing that could fire
        // later.
        QCOMPARE(clock.activeTimerCount(), 0);
    }

    // A click hands over to the order approval page and closes the alert.
    void popupClick() {
        ManualClock clock;
        int tik = 0;
        // The settings make PopupMessage use this test's clock and click callback.
        PopupMessageAyarlari a;
        a.clock = &clock;
        a.tiklandi = [&] { ++tik; };
        setPopupMessageAyarlari(a);
        QPointer<TPopupMessage> p = PopupMessage(QStringLiteral("1 yeni POS ödemesi"), 1);
        QCOMPARE(p->baslik(), QStringLiteral("Uyari (1)"));
        // The click comes during the fade-in, after 3 of its steps; the alert need not be fully
        // shown to accept it.
        clock.advance(TPopupMessage::GirisAraligi * 3);
        QTest::mouseClick(p.data(), Qt::LeftButton);
        QCOMPARE(tik, 1);
        QVERIFY(!p->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(p.isNull());
        // The settings are cleared because clock and tik are locals of this test, and a later
        // alert must not use them.
        setPopupMessageAyarlari({});
    }
};

// QTEST_MAIN creates a QApplication, which the windows and alerts need.
QTEST_MAIN(TestBildirim)
#include "tst_bildirim.moc"
