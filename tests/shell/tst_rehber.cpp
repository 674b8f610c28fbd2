// The lookup window and its search: the eleven kinds, the statement each
// search builds, the window offscreen, and searches on the stand-in server
// through the real path (QODBC, FreeTDS, TCP).
#include "BaseRehberForm.h"
#include "Codepage.h"
#include "Rehber.h"
#include "ScriptedPresenter.h"
#include "StandinServer.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <memory>

namespace {

// The folding the server's af_EngChange does, written independently of it:
// the test's own expectation of which names a pattern matches.
QString katla(const QString& s) {
    // Folds each character on its own: a character found in tr is replaced by the letter at the
    // same index in en, and any other character is upper-cased; for example "dağıtım" gives
    // "DAGITIM" and "sanayı" gives "SANAYI".
    QString out;
    for (QChar c : s) {
        // The two strings are index-aligned, 19 characters each, so a letter added to one must be
        // added at the same position in the other or later letters fold to the wrong result.
        const QString tr = QStringLiteral("ıiİýÝşŞþÞğĞðÐçÇöÖüÜ");
        const QString en = QStringLiteral("IIIIISSSSGGGGCCOOUU");
        const qsizetype i = tr.indexOf(c);
        // Lower-case 'i' is in the table as well as in toUpper's reach, so dotted and dotless
        // forms both end up as plain 'I'; characters such as '%' or digits pass through toUpper
        // unchanged.
        out.append(i >= 0 ? en.at(i) : c.toUpper());
    }
    return out;
}

// Column names in the definition's order; kinds joins them with commas to compare against the
// comma-separated kolonlar column of its data.
QStringList kolonAdlari(const RehberTanim& t) {
    QStringList out;
    for (const RehberAlan& a : t.alanlar)
        out << a.kolon;
    return out;
}

// Header texts in the definition's order, compared joined with '|' because the headers themselves
// contain spaces.
QStringList basliklar(const RehberTanim& t) {
    QStringList out;
    for (const RehberAlan& a : t.alanlar)
        out << a.baslik;
    return out;
}

// Grid column widths in the definition's order, compared as a list against the genislikler data
// column.
QList<int> genislikler(const RehberTanim& t) {
    QList<int> out;
    for (const RehberAlan& a : t.alanlar)
        out << a.genislik;
    return out;
}

} // namespace

// The server and the connection are created once in initTestCase and shared by every server-side
// test, so those tests see the row initTestCase inserts and nothing removes it between them.
class TestRehber : public QObject {
    Q_OBJECT

    std::unique_ptr<StandinServer> m_server;
    // Opened under the connection name "rehber"; the window-only checks in kinds build their form
    // with a default QSqlDatabase instead.
    QSqlDatabase m_db;

    // Runs the statement on the shared connection and collects the first column of every row as
    // text, giving an expectation that does not go through the lookup code.
    QStringList sunucuSatirlari(const QString& sql) {
        QStringList out;
        QSqlQuery q = StandinServer::query(m_db, sql);
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

private slots:
    // A failing check here aborts the whole run, so the server must be valid before a connection
    // is opened on it.
    void initTestCase() {
        m_server = std::make_unique<StandinServer>();
        QVERIFY2(m_server->isValid(), qPrintable(m_server->errorString()));
        // The connection name given here is the one cleanupTestCase later removes.
        m_db = m_server->openDatabase(QStringLiteral("rehber"));
        QVERIFY2(m_db.isOpen(), qPrintable(m_db.lastError().text()));
        // A customer whose name has a single quote in it.
        QSqlQuery q = StandinServer::query(
            m_db, QStringLiteral(
                      "INSERT INTO TB_CARISABIT (CARI_KOD, CARI_ISIM, IL, ILCE, PLASIYER_KODU, KOSUL_KODU) "
                      "VALUES ('TIRNAK01', 'O''REILLY OTO PARÇA', 'İZMİR', 'BUCA', 'P04', 'A1')"));
        // The doubled quote in the literal stores one quote, so the name becomes O'REILLY OTO
        // PARÇA; searchWithSingleQuote expects to find exactly this row as TIRNAK01.
        QVERIFY2(!q.lastError().isValid(), qPrintable(q.lastError().text()));
    }

    // The order matters: the handle is closed and dropped before removeDatabase, since Qt warns
    // when a connection is removed while a QSqlDatabase still refers to it, and the server goes
    // last so the connection never outlives it.
    void cleanupTestCase() {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("rehber"));
        m_server.reset();
    }

    // ------------------------------------------------------------ kinds

    void kinds_data() {
        // tur carries the enum as int; kaynak is the TableName with its "where 1=1"; sira empty
        // means no ORDER BY line; odak empty means the focus check is skipped; pencere is the
        // window width.
        QTest::addColumn<int>("tur");
        QTest::addColumn<QString>("baslik");
        QTest::addColumn<QString>("kaynak");
        QTest::addColumn<QString>("donus");
        QTest::addColumn<QString>("kolonlar");
        QTest::addColumn<QString>("basliklar");
        QTest::addColumn<QList<int>>("genislikler");
        QTest::addColumn<QString>("sira");
        QTest::addColumn<QString>("odak");
        QTest::addColumn<int>("pencere");

        // rbCari and rbMusteri share the title "Cari Rehber" but differ in source, columns and
        // widths.
        QTest::newRow("rbCari") << int(rbCari) << "Cari Rehber"
                                << "VW_CARIBAKIYE where 1=1"
                                << "cari_kod"
                                << "cari_kod,cari_isim,tel1,il,ilce,BAKIYE_R,PLASIYER_KODU,Kosul_Kodu,GRUBU"
                                << "Cari Kodu|Cari İsim|Telefon|İl|İlçe|Bakiye|Pls Kodu|Koşul Kodu|Grup Kodu"
                                << QList<int>{120, 200, 80, 80, 80, 100, 60, 60, 60} << "cari_kod"
                                << "cari_isim" << 1080;
        // An empty odak here means no search field is checked for initial focus.
        QTest::newRow("rbStok") << int(rbStok) << "Stok Rehber"
                                << "vw_liste where 1=1"
                                << "stok_kodu"
                                << "stok_kodu,stok_adi,grup_kodu,kod_1,kod_2"
                                << "Stok Kodu|Stok Adı|Grup Kodu|Kod 1|Kod 2"
                                << QList<int>{80, 200, 80, 80, 80} << "stok_kodu"
                                << "" << 800;
        // rbPlsAcikSepet and rbTumAcikSepet share source, columns and headers and differ in title,
        // column widths and window width.
        QTest::newRow("rbPlsAcikSepet") << int(rbPlsAcikSepet) << "Plasiyer Açık Sepet Rehberi"
                                        << "vw_pls_aciksepet where 1=1"
                                        << "cari_kodu"
                                        << "cari_kodu,cari_isim,ilce,il,PLASIYER_KODU,KALEMADET,TUTAR"
                                        << "Cari Kod|Cari İsim|ilçe|İl|Pls Kodu|Adedi|Tutarı"
                                        << QList<int>{100, 400, 100, 100, 40, 40, 60} << "cari_kodu"
                                        << "" << 1100;
        QTest::newRow("rbTumAcikSepet") << int(rbTumAcikSepet) << "Tüm Plasiyer Açık Sepet Rehberi"
                                        << "vw_pls_aciksepet where 1=1"
                                        << "cari_kodu"
                                        << "cari_kodu,cari_isim,ilce,il,PLASIYER_KODU,KALEMADET,TUTAR"
                                        << "Cari Kod|Cari İsim|ilçe|İl|Pls Kodu|Adedi|Tutarı"
                                        << QList<int>{80, 300, 100, 100, 40, 40, 60} << "cari_kodu"
                                        << "" << 950;
        QTest::newRow("rbMusteriAcikSepet")
            << int(rbMusteriAcikSepet) << "Tüm Açık Sepet Rehberi"
            << "vw_musteri_aciksepet where 1=1"
            << "cari_kodu"
            << "cari_kodu,cari_isim,ilce,il,PLASIYER_KODU,GRUBU,KAYITTARIH,KALEMADET,TUTAR"
            << "Cari Kod|Cari İsim|ilçe|İl|Pls Kodu|Grup Kodu|Son Ekleme|Adedi|Tutarı"
            << QList<int>{80, 300, 100, 100, 60, 60, 80, 40, 70} << "cari_kodu"
            << "" << 1120;
        // The sort field is appended verbatim, so "TARIH DESC" gives a descending ORDER BY.
        QTest::newRow("rbBekleyenSip")
            << int(rbBekleyenSip) << "Bekleyen Sipariş Rehberi"
            << "VW_SIPARIS_TESLIM where 1=1"
            << "sipno"
            << "sipno,cari_kod,cari_isim,Tarih"
            << "Sipariş No|Cari Kodu|Cari İsim|Tarih" << QList<int>{120, 100, 220, 100} << "TARIH DESC"
            << "Tarih" << 700;
        QTest::newRow("rbMusteriSiparis")
            << int(rbMusteriSiparis) << "Müşteri Sipariş Rehberi"
            << "VW_MUSTERI_SIPARIS where 1=1"
            << "FATIRS_NO"
            << "FATIRS_NO,CARI_KOD,CARI_ISIM,TARIH"
            << "Sipariş No|Cari Kodu|Cari İsim|Tarih" << QList<int>{120, 100, 220, 100} << "TARIH DESC"
            << "TARIH" << 700;
        // ReturnField MUADIL_GRUP is the last column, not the first, so the value handed back is
        // not the one shown leftmost.
        QTest::newRow("rbMuadil") << int(rbMuadil) << "Muadil Rehberi"
                                  << "vw_liste where 1=1"
                                  << "MUADIL_GRUP"
                                  << "stok_kodu,stok_adi,grup_kodu,kod_1,kod_2,MUADIL_GRUP"
                                  << "Stok Kodu|Stok Adı|Grup Kodu|Kod 1|Kod 2|Muadil Grup"
                                  << QList<int>{80, 200, 80, 80, 80, 80} << "MUADIL_GRUP"
                                  << "stok_adi" << 800;
        QTest::newRow("rbTamamlayici")
            << int(rbTamamlayici) << "Tamamlayıcı Rehberi"
            << "TB_TAMAMLAYICI_URUN WHERE 1=1"
            << "TAMAMLAYICI_ID"
            << "TAMAMLAYICI_ID,ACIKLAMA"
            << "Tamamlayıcı ID|Tamamlayıcı Grubu" << QList<int>{100, 300} << "TAMAMLAYICI_ID"
            << "ACIKLAMA" << 500;
        QTest::newRow("rbMusteri") << int(rbMusteri) << "Cari Rehber"
                                   << "VW_CARI where 1=1"
                                   << "cari_kod"
                                   << "cari_kod,cari_isim,KOSUL_KODU"
                                   << "Cari Kodu|Cari İsim|Koşul Kodu" << QList<int>{80, 200, 80}
                                   << "cari_kod"
                                   << "cari_isim" << 580;
        // The only kind with an empty sort field, so its statement is "select MARKA from VW_MARKA
        // where 1=1" with no ORDER BY line.
        QTest::newRow("rbMarka") << int(rbMarka) << "Marka Rehberi"
                                 << "VW_MARKA where 1=1"
                                 << "MARKA"
                                 << "MARKA"
                                 << "MARKA" << QList<int>{300} << ""
                                 << "MARKA" << 700;
    }

    // Each kind's definition, the statement of an empty search, and the
    // window built from it.
    void kinds() {
        QFETCH(int, tur);
        QFETCH(QString, baslik);
        QFETCH(QString, kaynak);
        QFETCH(QString, donus);
        QFETCH(QString, kolonlar);
        QFETCH(QString, basliklar);
        QFETCH(QList<int>, genislikler);
        QFETCH(QString, sira);
        QFETCH(QString, odak);
        QFETCH(int, pencere);

        // Every field of the definition is compared, so changing a kind's title, columns, widths
        // or focus field requires updating its data row here.
        const RehberTanim t = rehberTanimi(TRehberListType(tur));
        QCOMPARE(t.baslik, baslik);
        QCOMPARE(t.TableName, kaynak);
        QCOMPARE(t.ReturnField, donus);
        QCOMPARE(kolonAdlari(t).join(QLatin1Char(',')), kolonlar);
        // The leading :: is needed because the fetched QString basliklar hides the helper function
        // of the same name; the same applies to genislikler below.
        QCOMPARE(::basliklar(t).join(QLatin1Char('|')), basliklar);
        QCOMPARE(::genislikler(t), genislikler);
        QCOMPARE(t.SortField, sira);
        QCOMPARE(t.FocusControlName, odak);
        QCOMPARE(t.genislik, pencere);

        // With no filled fields the statement is just the column list, the source and the optional
        // ordering.
        TRehberArama arama(t);
        // For example rbTamamlayici expects "select TAMAMLAYICI_ID,ACIKLAMA from
        // TB_TAMAMLAYICI_URUN WHERE 1=1\n ORDER BY TAMAMLAYICI_ID".
        QString beklenen = QStringLiteral("select ") + kolonlar + QStringLiteral(" from ") + kaynak;
        if (!sira.isEmpty())
            beklenen += QStringLiteral("\n ORDER BY ") + sira;
        QCOMPARE(arama.sorgu({}).sql, beklenen);
        // An empty search binds no values.
        QVERIFY(arama.sorgu({}).degerler.isEmpty());

        // A default, unopened QSqlDatabase is enough because this part only checks layout, headers
        // and focus, and nothing is searched.
        TBaseRehberForm form{QSqlDatabase(), TRehberListType(tur)};
        QCOMPARE(form.windowTitle(), baslik);
        QCOMPARE(form.width(), pencere);
        const QStringList adlar = kolonlar.split(QLatin1Char(','));
        const QStringList yazilar = basliklar.split(QLatin1Char('|'));
        // The window has one search field per column, found by an object name equal to the column
        // name.
        QCOMPARE(form.aramaAlanlari().size(), adlar.size());
        for (int n = 0; n < adlar.size(); ++n) {
            auto* giris = form.findChild<QLineEdit*>(adlar.at(n));
            QVERIFY2(giris, qPrintable(adlar.at(n)));
            // Fields are stacked 44 pixels apart starting at 58, so the third field (n = 2) starts
            // at 146; each label sits 18 pixels above its field, at 40 + 44n, for example 128 for
            // n = 2.
            QCOMPARE(giris->geometry().top(), 58 + 44 * n);
            QCOMPARE(giris->size(), QSize(173, 25));
            auto* etiket = form.findChild<QLabel*>(adlar.at(n) + QStringLiteral("Label"));
            QVERIFY(etiket);
            // Label texts are the column headers with two leading spaces.
            QCOMPARE(etiket->text(), QStringLiteral("  ") + yazilar.at(n));
            QCOMPARE(etiket->geometry().top(), 40 + 44 * n);
            QCOMPARE(etiket->size(), QSize(175, 22));
            // The grid's header and column width for column n come from the same definition entry
            // as field n.
            QCOMPARE(form.grid()->model()->headerData(n, Qt::Horizontal).toString(), yazilar.at(n));
            QCOMPARE(form.grid()->columnWidth(n), genislikler.at(n));
        }
        QCOMPARE(form.grid()->model()->rowCount(), 0); // the grid starts empty

        // Focus is only assigned once the window is shown, so the check waits for exposure and
        // then polls with QTRY_COMPARE until focus settles.
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        if (!odak.isEmpty())
            QTRY_COMPARE(QApplication::focusWidget(), form.aramaAlani(odak));
        // reject closes the dialog so the next data row starts with no window open.
        form.reject();
    }

    // --------------------------------------------------------- statements

    void filledFieldsAreBoundNotSpliced_data() {
        // yazilan is what the user types, and desen is the LIKE pattern aramaDeseni builds from
        // it.
        QTest::addColumn<QString>("yazilan");
        QTest::addColumn<QString>("desen");
        QTest::addColumn<QByteArray>("tel"); // bytes of the bound value in the server's code page

        // Each row gives the typed text, the pattern it must become, and the bytes of that pattern
        // in the server's code page.
        QTest::newRow("dotless i") << QStringLiteral("ı") << QStringLiteral("%ý%") << QByteArray("%\xFD%");
        QTest::newRow("all six") << QStringLiteral("ŞşİıĞğ") << QStringLiteral("%ÞþÝýÐð%")
                                 << QByteArray("%\xDE\xFE\xDD\xFD\xD0\xF0%");
        QTest::newRow("unchanged letters") << QStringLiteral("ÇçÖöÜü") << QStringLiteral("%ÇçÖöÜü%")
                                           << QByteArray("%\xC7\xE7\xD6\xF6\xDC\xFC%");
        // Quotes and clause-shaped text must reach the pattern unchanged, because they travel as
        // bound values and are never spliced into the statement.
        QTest::newRow("single quote")
            << QStringLiteral("o'rei") << QStringLiteral("%o'rei%") << QByteArray("%o'rei%");
        QTest::newRow("clause attempt") << QStringLiteral("x') OR 1=1 --")
                                        << QStringLiteral("%x') OR 1=1 --%") << QByteArray("%x') OR 1=1 --%");
    }

    void filledFieldsAreBoundNotSpliced() {
        QFETCH(QString, yazilan);
        QFETCH(QString, desen);
        QFETCH(QByteArray, tel);

        // The pattern wraps the typed text in % and replaces letters as the desen column shows:
        // for example "ı" becomes "%ý%", while Ç, ç, Ö, ö, Ü and ü stay as typed.
        QCOMPARE(TRehberArama::aramaDeseni(yazilan), desen);
        // aramaDegeri turns the pattern into the value that is bound, and the comparison is made
        // on its Windows-1254 bytes.
        QCOMPARE(codepage::toCp1254(TRehberArama::aramaDegeri(desen)), tel);

        TRehberArama arama(rehberTanimi(rbCari));
        // Two fields are filled with the same text, so both conditions and both bound values can
        // be checked.
        const auto s = arama.sorgu({{QStringLiteral("cari_isim"), yazilan}, {QStringLiteral("il"), yazilan}});
        // The typed text never appears in the statement, only the placeholders do.
        QVERIFY(!s.sql.contains(yazilan));
        // Each filled field adds one line that folds both the column and the bound value through
        // af_EngChange; placeholders are numbered in the order the fields are given (cari_isim
        // ARA1, il ARA2), and the lines come before ORDER BY.
        QCOMPARE(s.sql,
                 QStringLiteral("select cari_kod,cari_isim,tel1,il,ilce,BAKIYE_R,PLASIYER_KODU,Kosul_Kodu,"
                                "GRUBU from VW_CARIBAKIYE where 1=1\n"
                                " and dbo.af_EngChange(cari_isim,'') LIKE dbo.af_EngChange(:ARA1,'')\n"
                                " and dbo.af_EngChange(il,'') LIKE dbo.af_EngChange(:ARA2,'')\n"
                                " ORDER BY cari_kod"));
        QCOMPARE(s.degerler.size(), 2);
        // Value names carry no leading colon even though the statement writes :ARA1.
        QCOMPARE(s.degerler.at(0).first, QStringLiteral("ARA1"));
        QCOMPARE(codepage::toCp1254(s.degerler.at(0).second), tel);
    }

    // The caller's restriction lines come before the ordering, unchanged.
    void restrictionLinesStayAsTheyAre() {
        // Restriction lines are spliced verbatim, each on its own line after "where 1=1" and
        // before ORDER BY, so any quoting inside them is up to whoever writes them.
        TRehberArama arama(rehberTanimi(rbMusteri));
        arama.kisitEkle({QStringLiteral("AND AYNICARI <> '' AND AYNICARI ='BAYI01'"),
                         QStringLiteral("AND PLASIYER_KODU='P01'")});
        QCOMPARE(arama.sorgu({}).sql,
                 QStringLiteral("select cari_kod,cari_isim,KOSUL_KODU from VW_CARI where 1=1\n"
                                "AND AYNICARI <> '' AND AYNICARI ='BAYI01'\n"
                                "AND PLASIYER_KODU='P01'\n"
                                " ORDER BY cari_kod"));
    }

    // RehberCreate hands the kind and the joined lines to the opener.
    void rehberCreateUsesTheOpener() {
        // A recording opener: it keeps the kind and restriction text it receives and returns a
        // fixed value, so the test can see RehberCreate pass the opener's result straight back.
        struct Kayit : RehberAcici {
            TRehberListType tur = rbCari;
            QString kisit;
            QString ac(const QSqlDatabase&, TRehberListType t, const QString& k) override {
                tur = t;
                kisit = k;
                return QStringLiteral("SECILEN");
            }
        } acici;
        // TRehber takes a function that yields the connection and a pointer to the opener; neither
        // the connection nor a window is needed here.
        TRehber rehber([] { return QSqlDatabase(); }, &acici);
        QCOMPARE(rehber.RehberCreate(rbMarka, true, {QStringLiteral("AND A=1"), QStringLiteral("AND B=2")}),
                 QStringLiteral("SECILEN"));
        QCOMPARE(acici.tur, rbMarka);
        // The restriction lines reach the opener joined with "\n", with no separator after the
        // last one.
        QCOMPARE(acici.kisit, QStringLiteral("AND A=1\nAND B=2"));
        // Without an opener RehberCreate returns an empty text.
        TRehber yok([] { return QSqlDatabase(); }, nullptr);
        QCOMPARE(yok.RehberCreate(rbCari, false), QString());
    }

    // --------------------------------------------------- on the server

    // The server's folding: Turkish letters and their mapped forms alike.
    void engChange_data() {
        // metin is sent to the server and katlanmis is the folded text it must return.
        QTest::addColumn<QString>("metin");
        QTest::addColumn<QString>("katlanmis");
        QTest::addColumn<bool>("telde"); // the text can be bound (it has a Windows-1254 form)
        QTest::newRow("dotless and dotted i") << QStringLiteral("ıiİI") << QStringLiteral("IIII") << true;
        // Marked false, so this row is sent as an N'' literal rather than as a bound value.
        QTest::newRow("mapped forms") << QStringLiteral("ÞþÝýÐð") << QStringLiteral("SSIIGG") << false;
        QTest::newRow("Turkish letters")
            << QStringLiteral("ŞşĞğÇçÖöÜü") << QStringLiteral("SSGGCCOOUU") << true;
        QTest::newRow("others upper case")
            << QStringLiteral("abc-12%'") << QStringLiteral("ABC-12%'") << true;
    }

    // Checks the server function directly with no lookup code in between, so a mismatch here
    // points at the server side rather than the window.
    void engChange() {
        QFETCH(QString, metin);
        QFETCH(QString, katlanmis);
        QFETCH(bool, telde);
        // A text without a Windows-1254 form goes as an N'' literal.
        const QVariant folded =
            telde ? StandinServer::scalar(m_db, QStringLiteral("SELECT dbo.af_EngChange(?, '')"), {metin})
                  : StandinServer::scalar(m_db,
                                          QStringLiteral("SELECT dbo.af_EngChange(N'%1', '')").arg(metin));
        QCOMPARE(folded.toString(), katlanmis);
    }

    // The overdue part never exceeds the balance and is 0 without a debt.
    void overdueFunction_data() {
        // bakiye is the balance passed to the function.
        QTest::addColumn<double>("bakiye");
        QTest::addColumn<double>("beklenen"); // -1: the items' own sum
        // A negative or zero balance expects 0; a balance of 1.0 expects 1.0 because the open
        // items sum to more than that; a balance of 1.0e9 expects the items' own sum.
        QTest::newRow("no debt") << -5.0 << 0.0;
        QTest::newRow("zero") << 0.0 << 0.0;
        QTest::newRow("capped at the balance") << 1.0 << 1.0;
        QTest::newRow("items' sum") << 1.0e9 << -1.0;
    }

    void overdueFunction() {
        QFETCH(double, bakiye);
        QFETCH(double, beklenen);
        // The sum is computed with the same window as the call's arguments 30 and 720: items due
        // before 30 days ago and on or after 720 days ago.
        const QDate bugun = QDate::currentDate();
        const double toplam =
            StandinServer::scalar(
                m_db,
                QStringLiteral("SELECT SUM(TUTAR) FROM TB_CARIACIKKALEM WHERE CARI_KOD = 'BAYI01' "
                               "AND VADE_TARIHI < ? AND VADE_TARIHI >= ?"),
                {bugun.addDays(-30).toString(QStringLiteral("yyyy-MM-dd")),
                 bugun.addDays(-720).toString(QStringLiteral("yyyy-MM-dd"))})
                .toDouble();
        // The items' sum must exceed 1.0, otherwise the "capped at the balance" row would not test
        // the cap.
        QVERIFY(toplam > 1.0);
        const QVariant v = StandinServer::scalar(
            m_db, QStringLiteral("SELECT dbo.af_YaslandirmaToplami('BAYI01', ?, 30, 720)"), {bakiye});
        QVERIFY(v.isValid());
        // The expected sum is rounded to two decimals, for example 1234.567 becomes
        // round(123456.7) / 100 = 1234.57.
        QCOMPARE(v.toDouble(), beklenen < 0 ? std::round(toplam * 100) / 100 : beklenen);
    }

    // Every kind whose source exists on the demo server runs with all
    // fields empty and with one field filled.
    void everyKindRunsOnTheServer_data() {
        QTest::addColumn<int>("tur");
        QTest::addColumn<bool>("dolu");
        // One row per kind from 0 to kRehberTurSayisi - 1, skipping rbTamamlayici.
        for (int t = 0; t < kRehberTurSayisi; ++t) {
            if (t == rbTamamlayici)
                continue; // its table arrives with the complementary products
            // The number is added to the title because rbCari and rbMusteri share "Cari Rehber"
            // and row names must differ.
            QTest::newRow(qPrintable(rehberTanimi(TRehberListType(t)).baslik + QStringLiteral(" ") +
                                     QString::number(t)))
                << t << true;
        }
    }

    // The first search uses all fields empty, the second fills only the first field.
    void everyKindRunsOnTheServer() {
        QFETCH(int, tur);
        TRehberArama arama(rehberTanimi(TRehberListType(tur)));
        // ara returns an object whose error() carries the failure; its text is shown if the check
        // fails.
        sql::Error e = arama.ara(m_db, {}).error();
        QVERIFY2(!e.isError(), qPrintable(e.text));
        QVERIFY2(arama.model().rowCount() > 0, "the demo company has rows for every lookup");
        // The tester watches the model through both searches, so the model's reset on the second
        // search is checked as well.
        QAbstractItemModelTester tester(&arama.model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Filling the first field with the start of the first row's value
        // finds that row again.
        const RehberAlan& ilk = arama.tanim().alanlar.first();
        // The value is read by column name and the return value by row; the two can differ, for
        // example for rbMuadil.
        const QString deger = arama.model().deger(0, ilk.kolon).toString();
        const QString donus = arama.donusDegeri(0);
        QVERIFY(!donus.isEmpty());
        // left(4) keeps the whole value when it is shorter than four characters, so short values
        // are searched in full.
        e = arama.ara(m_db, {{ilk.kolon, deger.left(4)}}).error();
        QVERIFY2(!e.isError(), qPrintable(e.text));
        QVERIFY(arama.model().rowCount() >= 1);
        QStringList donusler;
        for (int r = 0; r < arama.model().rowCount(); ++r)
            donusler << arama.donusDegeri(r);
        // The row found first must be among the rows of the narrowed search, compared by return
        // value.
        QVERIFY2(donusler.contains(donus), qPrintable(donus));
    }

    // Typed Turkish letters find the names with any case and dotted or
    // dotless form of them (the accent-folding comparison): exactly the rows
    // the test finds itself.
    void searchWithTurkishLetters_data() {
        // Each row is text typed into the name field, mixing dotted and dotless i and soft g.
        QTest::addColumn<QString>("yazilan");
        QTest::newRow("dotless i") << QStringLiteral("yılmaz");
        QTest::newRow("soft g and dotless i") << QStringLiteral("dağıtım");
        QTest::newRow("dotless for dotted") << QStringLiteral("sanayı");
    }

    // The expected codes come from scanning every row of the view and folding both the name and
    // the typed text with katla; contains matches anywhere in the name, like the %...% pattern.
    void searchWithTurkishLetters() {
        QFETCH(QString, yazilan);
        QStringList beklenen;
        QSqlQuery q =
            StandinServer::query(m_db, QStringLiteral("SELECT CARI_KOD, CARI_ISIM FROM VW_CARIBAKIYE"));
        while (q.next())
            if (katla(q.value(1).toString()).contains(katla(yazilan)))
                beklenen << q.value(0).toString();
        // Guards against an empty expectation, which would let an empty result pass.
        QVERIFY2(!beklenen.isEmpty(), "the demo names contain the letters");

        // Typed into the window's field and searched with "Bul".
        ScriptedPresenter p;
        TBaseRehberForm form(m_db, rbCari);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.aramaAlani(QStringLiteral("cari_isim"))->setText(yazilan);
        // Clicking the button runs the same path a user would, not just the search object.
        form.findChild<QPushButton*>(QStringLiteral("bulButton"))->click();
        QVERIFY2(p.messages().isEmpty(), qPrintable(p.lastMessage()));
        QStringList bulunan;
        for (int r = 0; r < form.grid()->model()->rowCount(); ++r)
            bulunan << form.arama().donusDegeri(r);
        form.reject();
        // Both lists are sorted before comparing because the window orders by cari_kod while the
        // scan comes back in the view's own order.
        beklenen.sort(Qt::CaseInsensitive);
        bulunan.sort(Qt::CaseInsensitive);
        QCOMPARE(bulunan, beklenen);
    }

    // The dotless ı in "o'reılly" folds to I, so the text matches the O'REILLY row inserted by
    // initTestCase and nothing else.
    void searchWithSingleQuote() {
        ScriptedPresenter p;
        TBaseRehberForm form(m_db, rbCari);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.aramaAlani(QStringLiteral("cari_isim"))->setText(QStringLiteral("o'reılly"));
        // Enter in a search field starts the search.
        QTest::keyClick(form.aramaAlani(QStringLiteral("cari_isim")), Qt::Key_Return);
        QVERIFY2(p.messages().isEmpty(), qPrintable(p.lastMessage()));
        QCOMPARE(form.grid()->model()->rowCount(), 1);
        // Enter in the grid takes the current row and sets the return value from its cari_kod.
        QTest::keyClick(form.grid(), Qt::Key_Return);
        QCOMPARE(form.ReturnValue(), QStringLiteral("TIRNAK01"));

        TRehberArama arama(rehberTanimi(rbCari));
        sql::Error e;
        // A text shaped like a clause is only text.
        e = arama.ara(m_db, {{QStringLiteral("cari_isim"), QStringLiteral("x' OR '1'='1")}}).error();
        QVERIFY2(!e.isError(), qPrintable(e.text));
        QCOMPARE(arama.model().rowCount(), 0);
    }

    // The restriction keeps only customers whose AYNICARI is BAYI01; the result is compared with a
    // direct query on the table, ordered by CARI_KOD to match the kind's cari_kod sort.
    void restrictionIsApplied() {
        TRehberArama arama(rehberTanimi(rbMusteri));
        arama.kisitEkle({QStringLiteral("AND AYNICARI <> '' AND AYNICARI ='BAYI01'")});
        const sql::Error e = arama.ara(m_db, {}).error();
        QVERIFY2(!e.isError(), qPrintable(e.text));
        QStringList kodlar;
        for (int r = 0; r < arama.model().rowCount(); ++r)
            kodlar << arama.donusDegeri(r);
        QCOMPARE(kodlar,
                 sunucuSatirlari(QStringLiteral(
                     "SELECT CARI_KOD FROM TB_CARISABIT WHERE AYNICARI = 'BAYI01' ORDER BY CARI_KOD")));
        // Requiring BAYI05 makes sure the restriction returns more than one row.
        QVERIFY(kodlar.contains(QStringLiteral("BAYI05")));
    }

    // ------------------------------------------------------- the window

    void windowSearchAndTake() {
        // In the demo data the prefix BAYI0 matches five codes; after the search focus moves to
        // the grid and Bul stops being the default button, so a second Enter takes a row rather
        // than searching again.
        TBaseRehberForm form(m_db, rbMusteri);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.aramaAlani(QStringLiteral("cari_kod"))->setText(QStringLiteral("BAYI0"));
        QTest::keyClick(form.aramaAlani(QStringLiteral("cari_kod")), Qt::Key_Return); // Enter = "Bul"
        QCOMPARE(form.grid()->model()->rowCount(), 5);
        QTRY_VERIFY(form.grid()->hasFocus());
        QVERIFY(!form.bulButton()->isDefault()); // the grid has the focus
        // Row 2 is the third row in cari_kod order, so BAYI03 is returned.
        form.grid()->setCurrentIndex(form.grid()->model()->index(2, 1));
        QTest::keyClick(form.grid(), Qt::Key_Return); // Enter in the grid takes the row
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(form.ReturnValue(), QStringLiteral("BAYI03"));
    }

    // Bul is the default button only while the grid does not have focus: a search moves focus to
    // the grid and clears it, moving focus back to a field restores it.
    void bulIsDefaultAgainWhenFocusLeavesTheGrid() {
        TBaseRehberForm form(m_db, rbMusteri);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.bulButton()->isDefault());
        form.findChild<QPushButton*>(QStringLiteral("bulButton"))->click();
        QTRY_VERIFY(form.grid()->hasFocus());
        QVERIFY(!form.bulButton()->isDefault());
        form.aramaAlani(QStringLiteral("cari_isim"))->setFocus();
        QTRY_VERIFY(form.bulButton()->isDefault());
        form.reject();
    }

    // The single click selects the row first, then the double click takes it and accepts the
    // dialog.
    void doubleClickTakesTheRow() {
        TBaseRehberForm form(m_db, rbMusteri);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.aramaAlani(QStringLiteral("cari_kod"))->setText(QStringLiteral("BAYI04"));
        form.Bul();
        QCOMPARE(form.grid()->model()->rowCount(), 1);
        const QModelIndex i = form.grid()->model()->index(0, 0);
        const QPoint p = form.grid()->visualRect(i).center();
        QTest::mouseClick(form.grid()->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(form.grid()->viewport(), Qt::LeftButton, {}, p);
        QCOMPARE(form.ReturnValue(), QStringLiteral("BAYI04"));
        QCOMPARE(form.result(), int(QDialog::Accepted));
    }

    // Tamam does not close the window when there is no row to take, neither before any search nor
    // after a search with no result, and the return value stays empty.
    void tamamOnAnEmptyResultKeepsTheWindowOpen() {
        TBaseRehberForm form(m_db, rbMusteri);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* tamam = form.findChild<QPushButton*>(QStringLiteral("tamamButton"));
        tamam->click(); // nothing searched yet
        QVERIFY(form.isVisible());
        form.aramaAlani(QStringLiteral("cari_isim"))->setText(QStringLiteral("böyle bir cari yok"));
        form.Bul();
        QCOMPARE(form.grid()->model()->rowCount(), 0);
        tamam->click();
        QVERIFY(form.isVisible());
        QCOMPARE(form.ReturnValue(), QString());
        form.reject();
    }

    // Two ways to cancel: the İptal button and the Escape key.
    void cancelReturnsAnEmptyText_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("İptal") << false;
        QTest::newRow("Escape") << true;
    }

    // RehberCreate opens the window modally and blocks, so the zero timer runs inside the window's
    // event loop and finds it through activeModalWidget.
    void cancelReturnsAnEmptyText() {
        QFETCH(bool, escape);
        RehberPenceresiAcici acici;
        TRehber rehber([this] { return m_db; }, &acici);
        QTimer::singleShot(0, this, [escape] {
            auto* form = qobject_cast<TBaseRehberForm*>(QApplication::activeModalWidget());
            QVERIFY(form);
            form->Bul(); // rows are there, none is taken
            QVERIFY(form->grid()->model()->rowCount() > 0);
            if (escape)
                QTest::keyClick(form, Qt::Key_Escape);
            else
                form->findChild<QPushButton*>(QStringLiteral("iptalButton"))->click();
        });
        // Cancelling after a search with rows still returns an empty text.
        QCOMPARE(rehber.RehberCreate(rbMusteri, true), QString());
    }

    // sql is captured by reference; this is sound because the timer fires and finishes before
    // RehberCreate returns.
    void rehberCreateReturnsTheChosenRow() {
        RehberPenceresiAcici acici;
        TRehber rehber([this] { return m_db; }, &acici);
        QString sql;
        // Tamam takes the current row; the test expects BAYI01 under this restriction, the first
        // code in cari_kod order.
        QTimer::singleShot(0, this, [&sql] {
            auto* form = qobject_cast<TBaseRehberForm*>(QApplication::activeModalWidget());
            QVERIFY(form);
            form->Bul();
            sql = form->arama().sorgu({}).sql;
            form->findChild<QPushButton*>(QStringLiteral("tamamButton"))->click();
        });
        QCOMPARE(rehber.RehberCreate(rbMusteri, true,
                                     {QStringLiteral("AND AYNICARI <> '' AND AYNICARI ='BAYI01'")}),
                 QStringLiteral("BAYI01"));
        // The captured statement shows the restriction given to RehberCreate reached the window's
        // search.
        QVERIFY(sql.contains(QStringLiteral("AND AYNICARI <> '' AND AYNICARI ='BAYI01'")));
    }

    // A restriction that does not fit the view: the error is reported and
    // the window stays open.
    void failedSearchKeepsTheWindowOpen() {
        // OLMAYAN_KOLON is not a column of VW_MARKA, so the server rejects the statement.
        ScriptedPresenter p;
        TBaseRehberForm form(m_db, rbMarka);
        form.kisitEkle({QStringLiteral("AND OLMAYAN_KOLON = 1")});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.Bul();
        QVERIFY(form.isVisible());
        // Exactly one message is shown, its text starts with "Hata : ", and it is of kind 1.
        QCOMPARE(p.messages().size(), 1);
        QVERIFY(p.lastMessage().startsWith(QStringLiteral("Hata : ")));
        QCOMPARE(p.lastKind(), 1);
        form.reject();
    }
};

// QTEST_MAIN creates the QApplication the widget tests need; the moc include is required because
// the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestRehber)
#include "tst_rehber.moc"
