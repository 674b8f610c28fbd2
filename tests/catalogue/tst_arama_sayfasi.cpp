// The search page against the stand-in server through the real path (the
// data module's company connection, the loader's own connection, QODBC,
// FreeTDS, TCP): a dealer's search with its log row, the empty-result
// message, the right and criterion checks, texts with SQL characters, a
// stopped server, abandoning a load, the history, the F12 panel, and the
// stock-information object.
#include "AramaSayfasi.h"
#include "DataListeModul.h"
#include "GridAktarici.h"
#include "KolonAyarlari.h"
#include "Messages.h"
#include "MusteriSecim.h"
#include "ProgramUser.h"
#include "Properties.h"
#include "ScriptedPresenter.h"
#include "StandinServer.h"
#include "StokBilgi.h"
#include "TestDir.h"
#include "TestKurulumu.h"
#include "TextForms.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// A dealer logged in (BAYI01, terminal 1) with the search page over the
// stand-in server.
struct Oturum {
    // Built before every other member so they can use its port; when it fails to start the
    // constructor returns early with every pointer below left null, which is why each test checks
    // server.isValid() before touching anything else.
    StandinServer server;
    std::unique_ptr<TestKurulumu> kurulum;
    std::unique_ptr<TProperties> props;
    TProgramUser user;
    std::unique_ptr<TDataListeModul> dm;
    std::unique_ptr<TStokBilgi> stokBilgi;
    std::unique_ptr<UrunModeli> model;
    std::unique_ptr<UrunYukleyici> yukleyici;
    std::unique_ptr<TAramaMantigi> mantik;
    std::unique_ptr<TAramaSayfasi> sayfa;
    // Stays -1 when the server did not start; otherwise holds what KullaniciGirisTest returned,
    // which the first test expects to be 0.
    int girisSonucu = -1;

    // gridEylemleri: the actions every grid offers (none: the menu's grid
    // entries stay disabled).
    explicit Oturum(const GridEylemleri* gridEylemleri = nullptr) {
        // An early return leaves the unique_ptrs empty, and resetting an empty unique_ptr in the
        // destructor does nothing.
        if (!server.isValid())
            return;
        kurulum = std::make_unique<TestKurulumu>(server.port());
        props = std::make_unique<TProperties>();
        // The user code and terminal are set before the data module is built from this user, and
        // they reach the log row as KULLID and TERMINALNO.
        user.KullaniciKodu = QStringLiteral("BAYI01");
        user.TerninalNo = 1;
        dm = std::make_unique<TDataListeModul>(*props, user);
        girisSonucu = dm->KullaniciGirisTest(QStringLiteral("BAYI01"), QStringLiteral("1234"), false, 1);
        // The customer code and the search right are set after the login call. The page gets a
        // pointer to this same object, so a test that changes o.user later, as
        // rightAndCriterionChecks does with Aramayapsin, changes what the page sees.
        user.CariKodu = QStringLiteral("BAYI01");
        user.Aramayapsin = true;
        // The lambda asks the data module for its company connection on every call rather than
        // capturing one now, so whatever dbSirket() returns after a reconnect is what the later
        // callers get.
        auto baglanti = [this] { return dm->dbSirket(); };
        stokBilgi = std::make_unique<TStokBilgi>(baglanti, user);
        model = std::make_unique<UrunModeli>(urunGridiKolonlari());
        // The model's presentation queries through stokBilgi. Because stokBilgi is declared before
        // model, it is destroyed after model.
        model->sunum().setSorgular(stokBilgi.get());
        // The loader is given only the name of the company connection, not the connection object.
        yukleyici = std::make_unique<UrunYukleyici>(dm->dbSirket().connectionName());
        TAramaMantigi::Baglam b;
        b.baglanti = baglanti;
        b.user = &user;
        // A fixed 75 minutes, which the first test expects back in the log row's AKTIFSURE column.
        b.aktifDakika = [] { return 75.0; };
        // Read lazily from dm->BaglantiId, so the log row's LOGINID is whatever the login stored
        // there.
        b.loginId = [this] { return dm->BaglantiId; };
        mantik = std::make_unique<TAramaMantigi>(b, *model, *yukleyici);
        TAramaSayfasi::Baglam sb;
        sb.mantik = mantik.get();
        sb.model = model.get();
        sb.user = &user;
        sb.props = props.get();
        sb.baglanti = baglanti;
        sb.gridEylemleri = gridEylemleri;
        sayfa = std::make_unique<TAramaSayfasi>(sb);
        sayfa->resize(1100, 600);
        sayfa->show();
        // The combo boxes are filled only here, after show; filterListsAndVehicleModels depends on
        // this call having run.
        sayfa->filtreListeleriniYukle();
    }
    // The page, the logic, the loader and the data module are torn down in that order, ahead of
    // model and stokBilgi. The remaining members then go in reverse declaration order, and the
    // server goes last.
    ~Oturum() {
        sayfa.reset();
        mantik.reset();
        yukleyici.reset();
        dm.reset();
    }

    // Types a quick text, presses "Bul" and waits until the rows are in;
    // the row count, or -1 when the search did not finish.
    int ara(const QString& metin) {
        // The spy is created before the click so that a bitti emitted during the click itself is
        // still caught.
        QSignalSpy bitti(mantik.get(), &TAramaMantigi::bitti);
        sayfa->hizliArama()->setText(metin);
        QTest::mouseClick(sayfa->bulButton(), Qt::LeftButton);
        // Twenty seconds covers the whole path through ODBC to the server; a timeout is reported
        // as -1, not as zero rows.
        if (!bitti.wait(20000))
            return -1;
        // The first argument of bitti is the row count. Only the first emission is read, so a
        // second emission would go unnoticed here.
        return bitti.first().first().toInt();
    }

    // The newest search log row, read whole through the query helper.
    QVariantList sonLog() {
        // Reads through the data module's company connection, not the loader's.
        sql::Query q(dm->dbSirket());
        QVariantList satir;
        // TOP 1 with ORDER BY ID DESC takes the newest row. The six columns come back in a fixed
        // order (user, terminal, criteria text, result count, active minutes, login id), and the
        // tests index them 0 to 5.
        if (q.exec(QStringLiteral(
                "SELECT TOP 1 KULLID, TERMINALNO, KISIT1, SONUC, AKTIFSURE, LOGINID FROM TB_ARAMA "
                "ORDER BY ID DESC")) &&
            q.next())
            for (int i = 0; i < 6; ++i)
                satir << q.value(i);
        // The list is empty when the query fails or the table has no rows, so callers check that
        // its size is 6 before they index into it.
        return satir;
    }
    // Returns the first column of the first row. It returns an invalid QVariant when the query
    // fails or yields no row, and that converts to an empty string, which the tests catch with
    // isEmpty checks.
    QVariant tekDeger(const QString& metin) {
        sql::Query q(dm->dbSirket());
        return q.exec(metin) && q.next() ? q.value(0) : QVariant();
    }
};

} // namespace

// Each slot builds its own ScriptedPresenter and Oturum, so every case starts with a fresh login,
// page and history. The presenter is declared first, so it outlives the session.
class TestAramaSayfasi : public QObject {
    Q_OBJECT

private slots:
    void dealerFindsPricedRowsAndTheSearchIsLogged();
    void emptyResultShowsItsMessageAndIsLogged();
    void rightAndCriterionChecks();
    void sqlCharactersArePlainText_data();
    void sqlCharactersArePlainText();
    void stoppedServerThenBack();
    void newSearchAbandonsTheRunningOne();
    void historyAndClear();
    void productInformationPanel();
    void filterListsAndVehicleModels();
    void stockInformation();
    void basketCheck_data();
    void basketCheck();
    void salesSupportExportsTheGrid_data();
    void salesSupportExportsTheGrid();
    void viewToggle();
    void columnSettingsWithPermissions();
};

void TestAramaSayfasi::dealerFindsPricedRowsAndTheSearchIsLogged() {
    ScriptedPresenter presenter;
    Oturum o;
    QVERIFY2(o.server.isValid(), qPrintable(o.server.errorString()));
    QCOMPARE(o.girisSonucu, 0);
    // A part-number fragment, as a dealer types it.
    const int n = o.ara(QStringLiteral("bos100"));
    QVERIFY(n > 0);
    QCOMPARE(o.model->rowCount(), n);
    const QList<UrunKolonu>& k = o.model->kolonlar();
    const int fiyat = kolonBul(k, QStringLiteral("listeFiyati"));
    const int durum = kolonBul(k, QStringLiteral("stokDurum"));
    QVERIFY(o.model->urun(0).stokKodu.startsWith(QStringLiteral("BOS100")));
    // The formatted price is expected to contain a decimal comma.
    QVERIFY(o.model->data(o.model->index(0, fiyat)).toString().contains(QLatin1Char(',')));
    QVERIFY(!o.model->data(o.model->index(0, durum), UrunModeli::IkonRolu).toString().isEmpty());
    // The stock-status cell must offer a tooltip through the grid.
    QVERIFY(!o.sayfa->grid()->ipucuMetni(o.model->index(0, durum)).isEmpty());
    // The price tooltip starts with the discount chain, for example "İskonto : %25+10+" followed
    // by the remaining steps.
    QVERIFY(o.sayfa->grid()
                ->ipucuMetni(o.model->index(0, fiyat))
                .startsWith(QStringLiteral("İskonto : %25+10+")));
    QCOMPARE(o.sayfa->satirSayisi()->text(), QStringLiteral("%1 ürün").arg(n));
    // Focus moves to the grid after a search. When the window is not active, focus cannot be
    // checked, so that case is accepted as well.
    QVERIFY(o.sayfa->grid()->hasFocus() || !o.sayfa->isActiveWindow());
    // A successful search shows no message at all.
    QVERIFY(presenter.messages().isEmpty());

    const QVariantList log = o.sonLog();
    QCOMPARE(log.size(), 6);
    QCOMPARE(log.at(0).toString(), QStringLiteral("BAYI01"));
    QCOMPARE(log.at(1).toInt(), 1);
    // The criteria text wraps each criterion as "[label]->{value} " with a trailing blank, and it
    // holds the upper-cased text.
    QCOMPARE(log.at(2).toString(), QStringLiteral("[Hızlı Arama]->{BOS100} "));
    QCOMPARE(log.at(3).toInt(), n);
    QCOMPARE(log.at(4).toDouble(), 75.0);
    QCOMPARE(log.at(5).toInt(), o.dm->BaglantiId);
    // A positive id keeps the LOGINID comparison above from passing on two zeros.
    QVERIFY(o.dm->BaglantiId > 0);
}

void TestAramaSayfasi::emptyResultShowsItsMessageAndIsLogged() {
    ScriptedPresenter presenter;
    Oturum o;
    QVERIFY(o.server.isValid());
    // Setting a brand makes the empty-result message begin with that brand.
    o.sayfa->tedarikci()->setCurrentText(QStringLiteral("BOSCH"));
    QCOMPARE(o.ara(QStringLiteral("YOKBOYLEBIRSEY")), 0);
    // The exact spacing is asserted: the brand fragment and the text fragment each bring their own
    // blanks, which gives the double spaces.
    QCOMPARE(presenter.lastMessage(),
             QStringLiteral("BOSCH Markalı  YOKBOYLEBIRSEY aramalı  ürün bulunamadı.. "));
    QCOMPARE(presenter.lastKind(), int(MesajDikkat));
    // After an empty result the model is still open. This separates "searched, nothing found" from
    // the closed state that temizle leaves behind in historyAndClear.
    QVERIFY(o.model->acikMi());
    const QVariantList log = o.sonLog();
    QCOMPARE(log.size(), 6);
    // A search with no rows is still logged, with SONUC 0.
    QCOMPARE(log.at(3).toInt(), 0);
}

void TestAramaSayfasi::rightAndCriterionChecks() {
    ScriptedPresenter presenter;
    Oturum o;
    QVERIFY(o.server.isValid());
    QVERIFY(o.ara(QStringLiteral("BOS1000")) > 0);
    const int once = o.model->rowCount();
    // No criterion: the previous result stays.
    o.sayfa->hizliArama()->clear();
    QTest::mouseClick(o.sayfa->bulButton(), Qt::LeftButton);
    QCOMPARE(presenter.lastMessage(), QStringLiteral("En az bir kriter seçmelisiniz..."));
    QCOMPARE(o.model->rowCount(), once);
    QVERIFY(o.sayfa->bulButton()->isEnabled());
    // Only the blank stock-status entry is a criterion.
    o.sayfa->stokDurum()->setCurrentIndex(0);
    QCOMPARE(int(o.mantik->Bul(o.sayfa->kriterler())), int(TAramaMantigi::Sonuc::Basladi));
    // The started load is dropped so that it cannot finish during the rest of the test.
    o.mantik->birak();
    // A customer without the search right.
    o.user.Aramayapsin = false;
    o.sayfa->hizliArama()->setText(QStringLiteral("BOS"));
    QTest::mouseClick(o.sayfa->bulButton(), Qt::LeftButton);
    QCOMPARE(presenter.lastMessage(), QStringLiteral("Arama yapma yetkiniz bulunmamaktadır"));
    QVERIFY(o.sayfa->bulButton()->isEnabled());
}

// Each row is a character or pattern with a meaning in SQL or in LIKE, plus a blanks-only text and
// a very long text. Every row must search as literal text and find nothing.
void TestAramaSayfasi::sqlCharactersArePlainText_data() {
    QTest::addColumn<QString>("metin");
    QTest::newRow("quote") << "O'REILLY";
    QTest::newRow("percent") << "%";
    QTest::newRow("underscore") << "_";
    QTest::newRow("brackets") << "[A]";
    QTest::newRow("statement") << "'); DELETE FROM TB_ARAMA; --";
    // Blanks alone still count as a criterion: the row expects the not-found message, not the "no
    // criterion" caution.
    QTest::newRow("only blanks") << "     ";
    QTest::newRow("10000 characters") << QString(10000, QLatin1Char('Q'));
}

void TestAramaSayfasi::sqlCharactersArePlainText() {
    QFETCH(QString, metin);
    ScriptedPresenter presenter;
    Oturum o;
    QVERIFY(o.server.isValid());
    // Any error signal fails the row, for example a quote that broke the statement.
    QSignalSpy hata(o.mantik.get(), &TAramaMantigi::hata);
    // Zero rows for "%" and "_" shows that they are not matched as wildcards.
    QCOMPARE(o.ara(metin), 0);
    QVERIFY(hata.isEmpty());
    // The failure text is cut to 80 characters so that the 10000-character row stays readable.
    QVERIFY2(presenter.lastMessage().endsWith(QStringLiteral(" aramalı  ürün bulunamadı.. ")),
             qPrintable(presenter.lastMessage().left(80)));
    // The log row holds the text whole.
    QCOMPARE(o.sonLog().value(2).toString(),
             QStringLiteral("[Hızlı Arama]->{") + o.sayfa->hizliArama()->text() + QStringLiteral("} "));
}

void TestAramaSayfasi::stoppedServerThenBack() {
    ScriptedPresenter presenter;
    Oturum o;
    QVERIFY(o.server.isValid());
    // A first successful search opens the connections before the server is stopped.
    QVERIFY(o.ara(QStringLiteral("BOS1000")) > 0);
    o.server.stop();
    QSignalSpy hata(o.mantik.get(), &TAramaMantigi::hata);
    o.sayfa->hizliArama()->setText(QStringLiteral("BOS1000"));
    QTest::mouseClick(o.sayfa->bulButton(), Qt::LeftButton);
    // The lost-connection message can take a while to appear, so this polls for up to 20 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(presenter.lastMessage(),
                              QStringLiteral("Ana Makina ile bağlantı koptu. Daha sonra tekrar deneyiniz"),
                              20000);
    // The lost connection is reported through the presenter, not through the hata signal.
    QVERIFY(hata.isEmpty());
    QVERIFY(o.server.start());
    QVERIFY(o.dm->BaglantiKontrol()); // the company connection for the log row
    // Only the company connection is reopened explicitly; the search's own path is expected to
    // recover without help.
    QVERIFY(o.ara(QStringLiteral("BOS1000")) > 0);
}

void TestAramaSayfasi::newSearchAbandonsTheRunningOne() {
    ScriptedPresenter presenter;
    Oturum o;
    QVERIFY(o.server.isValid());
    // The highest stock code narrows the second search so that its first row is known in advance.
    const QString kod = o.tekDeger(QStringLiteral("SELECT MAX(STOK_KODU) FROM TB_STOKSABIT")).toString();
    QSignalSpy bitti(o.mantik.get(), &TAramaMantigi::bitti);
    o.sayfa->hizliArama()->setText(QStringLiteral("A"));
    // "A" starts a broad load, and the second click replaces it before it can finish.
    QTest::mouseClick(o.sayfa->bulButton(), Qt::LeftButton);
    o.sayfa->hizliArama()->setText(kod);
    QTest::mouseClick(o.sayfa->bulButton(), Qt::LeftButton);
    QVERIFY(bitti.wait(20000));
    // The extra wait gives a late emission from the abandoned search time to arrive; exactly one
    // bitti proves that it never reported.
    QTest::qWait(300);
    QCOMPARE(bitti.size(), 1);
    QCOMPARE(o.model->rowCount(), bitti.first().first().toInt());
    QCOMPARE(o.model->urun(0).stokKodu, kod);
    // Escape abandons a load: nothing more arrives.
    o.sayfa->hizliArama()->setText(QStringLiteral("A"));
    QTest::mouseClick(o.sayfa->bulButton(), Qt::LeftButton);
    // Loading is asynchronous, so it is still running right after the click.
    QVERIFY(o.mantik->yukleniyor());
    QTest::keyClick(o.sayfa->hizliArama(), Qt::Key_Escape);
    QVERIFY(!o.mantik->yukleniyor());
    // Rows already shown when Escape is pressed stay as they are, and none are added during the
    // following 500 ms.
    const int kalan = o.model->rowCount();
    QTest::qWait(500);
    QCOMPARE(bitti.size(), 1);
    QCOMPARE(o.model->rowCount(), kalan);
}

void TestAramaSayfasi::historyAndClear() {
    ScriptedPresenter presenter;
    Oturum o;
    QVERIFY(o.server.isValid());
    o.sayfa->kampanya()->setChecked(true);
    // The campaign search may return nothing (">= 0"), but it still has to enter the history
    // together with its checkbox state.
    QVERIFY(o.ara(QStringLiteral("FREN")) >= 0);
    o.sayfa->kampanya()->setChecked(false);
    QVERIFY(o.ara(QStringLiteral("BOS1000")) > 0);
    // temizle empties the text, closes the model and sets the combo boxes to no selection (-1),
    // not to their blank first entry.
    o.sayfa->temizle();
    QVERIFY(o.sayfa->hizliArama()->text().isEmpty());
    QVERIFY(!o.model->acikMi());
    QCOMPARE(o.sayfa->anaKategori()->currentIndex(), -1);
    QCOMPARE(o.sayfa->stokDurum()->currentIndex(), -1);
    // "<" walks back from the newest search without running one.
    QTest::mouseClick(o.sayfa->findChild<QPushButton*>(QStringLiteral("oncekiButton")), Qt::LeftButton);
    QCOMPARE(o.sayfa->hizliArama()->text(), QStringLiteral("BOS1000"));
    QVERIFY(!o.sayfa->kampanya()->isChecked());
    QTest::mouseClick(o.sayfa->findChild<QPushButton*>(QStringLiteral("oncekiButton")), Qt::LeftButton);
    QCOMPARE(o.sayfa->hizliArama()->text(), QStringLiteral("FREN"));
    QVERIFY(o.sayfa->kampanya()->isChecked());
    // Walking back only fills in the fields; the model stays closed.
    QVERIFY(!o.model->acikMi());
    // A search by equivalence code is logged but does not enter the history.
    const QString muadil =
        o.tekDeger(QStringLiteral("SELECT TOP 1 MUADIL_KOD FROM TB_STOKSABIT WHERE MUADILID > 0")).toString();
    QVERIFY(!muadil.isEmpty());
    QSignalSpy bitti(o.mantik.get(), &TAramaMantigi::bitti);
    o.sayfa->muadilAra(muadil);
    QVERIFY(bitti.wait(20000));
    // At least two rows are expected back for that equivalence code.
    QVERIFY(bitti.first().first().toInt() >= 2);
    // The equivalence field is emptied after the search.
    QVERIFY(o.sayfa->muadil()->text().isEmpty());
    QCOMPARE(o.sonLog().value(2).toString(), QStringLiteral("[Muadil]->{%1} ").arg(muadil));
    // The history read at kayit(20) is expected to still hold BOS1000 after the equivalence
    // search.
    QCOMPARE(o.mantik->gecmis().kayit(20).Hizli, QStringLiteral("BOS1000"));
}

void TestAramaSayfasi::productInformationPanel() {
    ScriptedPresenter presenter;
    Oturum o;
    QVERIFY(o.server.isValid());
    // The first product that has a TBLSTOKBIL row, so the panel has text to show.
    const QString kod =
        o.tekDeger(QStringLiteral("SELECT TOP 1 STOK_KODU FROM TBLSTOKBIL ORDER BY STOK_KODU")).toString();
    QVERIFY(!kod.isEmpty());
    // With default settings the panel starts hidden.
    QVERIFY(!o.sayfa->urunBilgileri()->isVisible());
    QVERIFY(o.ara(kod) > 0);
    // F12 on the grid opens the panel for the current row.
    QTest::keyClick(o.sayfa->grid(), Qt::Key_F12);
    QVERIFY(o.sayfa->urunBilgileri()->isVisible());
    QCOMPARE(o.sayfa->urunBilgileri()->title(), QStringLiteral("Ürün Bilgileri (F12)"));
    QVERIFY(!o.sayfa->urunBilgisi()->toPlainText().isEmpty());
    QVERIFY(
        o.sayfa->findChild<QLabel*>(QStringLiteral("listeFiyatiLabel"))->text().contains(QLatin1Char(',')));
    // The ERP keeps the text with mapped letters (FÝLTRESÝ); it shows in Turkish.
    const QString erpMetni =
        o.tekDeger(QStringLiteral("SELECT BILGI FROM TBLSTOKBIL WHERE STOK_KODU = '%1'").arg(kod)).toString();
    // Guards the next comparison: without mapped letters in the stored text, unmapping would
    // change nothing and prove nothing.
    QVERIFY2(erpMetni.contains(QRegularExpression(QStringLiteral("[ÞþÝýÐð]"))), qPrintable(erpMetni));
    QCOMPARE(o.sayfa->urunBilgisi()->toPlainText(), unmapTurkishLetters(erpMetni));

    // The settings row's FIYATSEKMESI decides whether the panel starts shown.
    for (const bool acik : {false, true}) {
        TProperties p;
        // Ekran starts empty; it is given a default value before fiyatSekmesi is set on it.
        p.Ekran = AyarEkranEtkileri{};
        p.Ekran->fiyatSekmesi = acik;
        o.sayfa->ekranAyarlariniUygula(p, KullaniciEkleri{}, KullaniciEkranAyari{});
        QCOMPARE(o.sayfa->urunBilgileri()->isVisible(), acik);
    }
    // Hiding and showing the panel again keeps its text.
    QVERIFY(!o.sayfa->urunBilgisi()->toPlainText().isEmpty());
}

void TestAramaSayfasi::filterListsAndVehicleModels() {
    ScriptedPresenter presenter;
    Oturum o;
    QVERIFY(o.server.isValid());
    // In each filter list the first entry is empty, meaning "no filter", and there is at least one
    // real entry after it.
    QVERIFY(o.sayfa->tedarikci()->count() > 1);
    QVERIFY(o.sayfa->tedarikci()->itemText(0).isEmpty());
    QVERIFY(o.sayfa->aracMarka()->itemText(0).isEmpty());
    QVERIFY(o.sayfa->anaKategori()->count() > 1);
    // Choosing a make fills the model list but selects no model.
    o.sayfa->aracMarka()->setCurrentIndex(1);
    QVERIFY(o.sayfa->aracModel()->count() > 0);
    QCOMPARE(o.sayfa->aracModel()->currentIndex(), -1);
    o.sayfa->anaKategori()->setCurrentIndex(1);
    QVERIFY(o.sayfa->altKategori()->count() > 0);
    // Only the vehicle make and the main category as criteria.
    QSignalSpy bitti(o.mantik.get(), &TAramaMantigi::bitti);
    // No quick text here: the make and the main category alone are enough as criteria.
    QTest::mouseClick(o.sayfa->bulButton(), Qt::LeftButton);
    QVERIFY(bitti.wait(20000));
    for (int r = 0; r < o.model->rowCount(); ++r) {
        QCOMPARE(o.model->deger(r, QStringLiteral("ARAC_MARKA")).toString(),
                 o.sayfa->aracMarka()->currentText());
        // The category is compared by its item data, the code, not by the text that is displayed.
        QCOMPARE(o.model->deger(r, QStringLiteral("GRUP_KODU")).toString(),
                 o.sayfa->anaKategori()->currentData().toString());
    }
}

void TestAramaSayfasi::stockInformation() {
    ScriptedPresenter presenter;
    Oturum o;
    QVERIFY(o.server.isValid());
    TStokBilgi& s = *o.stokBilgi;
    const QString kod =
        o.tekDeger(
             QStringLiteral("SELECT TOP 1 STOK_KODU FROM VW_LISTE WHERE KAMPANYA = 0 ORDER BY STOK_KODU"))
            .toString();
    QVERIFY(!kod.isEmpty());
    s.StokKodu = kod;
    // ok() means the query ran; the bool inside means the product was found.
    const Result<bool> var = s.BilgiGetir();
    QVERIFY2(var.ok(), qPrintable(var.error().text));
    QVERIFY2(*var, qPrintable(kod));
    QVERIFY(!s.StokAdi.isEmpty());
    // The list price must exceed the net price, and the net price with KDV must exceed it as well.
    QVERIFY(s.ListeFiat > s.NetFiat);
    QVERIFY(s.KdvliNetFiyat > s.NetFiat);
    QVERIFY(!s.StokDurum.isEmpty());
    QVERIFY(s.MinSiparis >= 1);
    QCOMPARE(s.IskontoKisit, 5);
    // An unknown product: false, and no field keeps the previous product's value.
    s.StokKodu = QStringLiteral("YOK-BOYLE-KOD");
    const Result<bool> yok = s.BilgiGetir();
    QVERIFY(yok.ok());
    QVERIFY(!*yok);
    QVERIFY(s.StokAdi.isEmpty());
    QCOMPARE(s.ListeFiat, 0.0);
    QVERIFY(s.StokDurum.isEmpty());
    // No pending orders: 0.
    const Result<double> bekleyen = s.SiparisKontrol(QStringLiteral("BAYI01"));
    QVERIFY(bekleyen.ok());
    QCOMPARE(*bekleyen, 0.0);
}

void TestAramaSayfasi::basketCheck_data() {
    QTest::addColumn<bool>("sepette");
    QTest::addColumn<QString>("yer");
    QTest::addColumn<bool>("mesaj");
    // The message is expected only for an existing line opened from the list; a new line or a line
    // opened from the basket shows nothing.
    QTest::newRow("new line from the list") << false << "liste" << false;
    QTest::newRow("existing line from the list") << true << "liste" << true;
    QTest::newRow("existing line from the basket") << true << "sepet" << false;
}

void TestAramaSayfasi::basketCheck() {
    QFETCH(bool, sepette);
    QFETCH(QString, yer);
    QFETCH(bool, mesaj);
    ScriptedPresenter presenter;
    Oturum o;
    QVERIFY(o.server.isValid());
    // BAYI01's first basket line by inckeyno supplies an existing code together with its quantity,
    // record number and the user who added it.
    sql::Query satir(o.dm->dbSirket());
    QVERIFY(
        satir.exec(QStringLiteral("SELECT TOP 1 stok_kodu, miktar, cep_isk, inckeyno, kayit_id, sp_not, "
                                  "OZELFIYAT FROM tb_sepet WHERE cari_kodu = 'BAYI01' ORDER BY inckeyno")));
    QVERIFY2(satir.next(), qPrintable(satir.error().text));
    const QString sepetteki = satir.value(0).toString();
    const double miktar = satir.value(1).toDouble();
    const int kayit = satir.value(3).toInt();
    const QString kaydeden = satir.value(4).toString();
    // The result is released before SepetKotrol runs its own queries on the same connection.
    satir.finish();
    TStokBilgi& s = *o.stokBilgi;
    // The previous request's line must not leak into a new one.
    s.SiparisMiktar = 99;
    s.CepIsk = 7;
    s.SatirNot = QStringLiteral("eski");
    s.StokKodu = sepette ? sepetteki : QStringLiteral("YOK-BOYLE-KOD");
    s.GonderimYeri = yer;
    const Result<void> r = s.SepetKotrol();
    QVERIFY2(r.ok(), qPrintable(r.error().text));
    QCOMPARE(s.Yeni, !sepette);
    // For an existing line the quantity is copied from it, and a new line gets 0. CepIsk is
    // expected to be 0 in all three rows, so the 7 set above never survives.
    QCOMPARE(s.SiparisMiktar, sepette ? miktar : 0.0);
    QCOMPARE(s.CepIsk, 0.0);
    if (sepette)
        QCOMPARE(s.KayitNumarasi, kayit);
    else
        QVERIFY(s.SatirNot.isEmpty());
    if (mesaj)
        QCOMPARE(presenter.lastMessage(), QStringLiteral("Bu ürün %1 kullanıcı tarafından %2 adet eklenmiş "
                                                         "değiştirmek üzeresiniz..")
                                              .arg(kaydeden, QString::number(miktar)));
    else
        QVERIFY(presenter.messages().isEmpty());
}

void TestAramaSayfasi::salesSupportExportsTheGrid_data() {
    QTest::addColumn<bool>("bekle"); // wait for the rows before exporting
    QTest::newRow("loaded result") << true;
    QTest::newRow("result still loading") << false;
}

// "Excel'e Aktar" in the product grid's menu (sales support) writes the
// grid as shown: visible captions in order, every row, prices as numbers
// with the grid's format, stock states as the label the user reads.
void TestAramaSayfasi::salesSupportExportsTheGrid() {
    QFETCH(bool, bekle);
    ScriptedPresenter presenter;
    TestDir dir;
    // The file chooser ignores its argument and always returns the test directory's "urunler"; the
    // exporter writes urunler.xlsx there.
    GridAktarici aktarici([&](const QString&) { return dir.file(QStringLiteral("urunler")); });
    GridEylemleri eylemler;
    eylemler.ekle(aktarici.eylem());
    // The actions are passed in so the grid entries in the menu are enabled.
    Oturum o(&eylemler);
    QVERIFY2(o.server.isValid(), qPrintable(o.server.errorString()));
    // The salesperson settings are set after the page is built; the page sees them through its
    // user pointer.
    o.user.Plasiyermi = QStringLiteral("E");
    o.user.PlasiyerKodu = QStringLiteral("DESTEK");
    o.user.KullaniciTipi = 2;
    if (bekle) {
        QVERIFY(o.ara(QStringLiteral("bos")) > 0);
    } else {
        o.sayfa->hizliArama()->setText(QStringLiteral("bos"));
        QTest::mouseClick(o.sayfa->bulButton(), Qt::LeftButton);
        // In the second row the export is triggered while the load is still running.
        QVERIFY(o.mantik->yukleniyor());
    }
    QMenu* menu = o.sayfa->baglamMenusu();
    auto* eylem = o.sayfa->grid()->findChild<QAction*>(QStringLiteral("excelAktarAction"));
    QVERIFY(eylem);
    QVERIFY(menu->actions().contains(eylem));
    QVERIFY(eylem->isEnabled());
    eylem->trigger();
    // Once the export has been triggered, no load is running and the model has rows, in both data
    // rows.
    QVERIFY(!o.mantik->yukleniyor());
    const int satir = o.model->rowCount();
    QVERIFY(satir > 0);
    QCOMPARE(aktarici.yazilanDosya(), dir.file(QStringLiteral("urunler.xlsx")));

    QProcess p;
    // PYTHON3 and TABLO_OKU come from the build. The script prints a JSON array of sheets; each
    // sheet object carries nrows and rows, and each cell carries "s" (text), "n" (number) and "f"
    // (format).
    p.start(QStringLiteral(PYTHON3),
            {QStringLiteral(TABLO_OKU), aktarici.yazilanDosya(), QStringLiteral("3")});
    QVERIFY(p.waitForFinished(60000));
    const QJsonObject sayfa = QJsonDocument::fromJson(p.readAllStandardOutput()).array().at(0).toObject();
    // One header row plus one row for every model row.
    QCOMPARE(sayfa[QStringLiteral("nrows")].toInt(), satir + 1);
    const QJsonArray baslik = sayfa[QStringLiteral("rows")].toArray().at(0).toArray();
    const QJsonArray ilk = sayfa[QStringLiteral("rows")].toArray().at(1).toArray();
    // Only the visible columns, in display order, are expected in the sheet.
    const QList<int> kolonlar = GridAktarici::gorunenKolonlar(*o.sayfa->grid());
    QCOMPARE(baslik.size(), kolonlar.size());
    for (int i = 0; i < kolonlar.size(); ++i) {
        const UrunKolonu& k = o.model->kolonlar().at(kolonlar.at(i));
        const QJsonValue h = baslik.at(i);
        // A null header cell stands for an empty caption.
        QCOMPARE(h.isNull() ? QString() : h[QStringLiteral("s")].toString(), k.baslik);
        const QJsonValue c = ilk.at(i);
        const QVariant ham = o.model->index(0, kolonlar.at(i)).data(UrunModeli::DegerRolu);
        if (k.nesneAdi == QLatin1String("stokKodu"))
            QCOMPARE(c[QStringLiteral("s")].toString(), o.model->urun(0).stokKodu);
        if (k.nesneAdi == QLatin1String("listeFiyati")) {
            QCOMPARE(c[QStringLiteral("n")].toDouble(), ham.toDouble());
            // Prices are written as numbers with the grid's number format, not as formatted text.
            QCOMPARE(c[QStringLiteral("f")].toString(), QStringLiteral("#,##0.00;-#,##0.00"));
        }
        if (k.nesneAdi == QLatin1String("stokDurum")) {
            const QString etiket = UrunSunumu::stokDurumEtiketi(ham.toString());
            // A stock state is written as its label when there is one, and otherwise as the raw
            // value.
            QCOMPARE(c[QStringLiteral("s")].toString(), etiket.isEmpty() ? ham.toString() : etiket);
        }
    }
    // Checks that the scripted presenter saw everything it expected.
    QVERIFY(presenter.verify());
}

void TestAramaSayfasi::viewToggle() {
    ScriptedPresenter presenter;
    Oturum o;
    QVERIFY(o.server.isValid());
    QPushButton* dugme = o.sayfa->gorunumButton();
    QCOMPARE(dugme->text(), QStringLiteral("Katalog Görünüm"));
    QCOMPARE(dugme->accessibleName(), QStringLiteral("Görünüm"));
    const int resim = kolonBul(o.model->kolonlar(), QStringLiteral("resim"));
    // The number of log rows before any press, so the end can count exactly the searches the
    // button started.
    const int loglar = o.tekDeger(QStringLiteral("SELECT COUNT(*) FROM TB_ARAMA")).toInt();

    // No criterion: the caution, no search, the view unchanged.
    QTest::mouseClick(dugme, Qt::LeftButton);
    QCOMPARE(presenter.lastMessage(), QStringLiteral("En az bir kriter seçmelisiniz..."));
    QCOMPARE(presenter.lastKind(), int(MesajDikkat));
    QVERIFY(!dugme->isChecked());
    QVERIFY(!o.mantik->katalogGorunum);
    QVERIFY(!o.mantik->yukleniyor());
    QCOMPARE(o.model->kolonlar().at(resim).alan, QStringLiteral("IMG"));
    QCOMPARE(o.tekDeger(QStringLiteral("SELECT COUNT(*) FROM TB_ARAMA")).toInt(), loglar);

    // Each press flips the procedure and the picture column and searches.
    o.sayfa->hizliArama()->setText(QStringLiteral("bos100"));
    // The first press switches to the catalog view and the second switches back; each press runs a
    // search.
    for (const bool katalog : {true, false}) {
        QSignalSpy bitti(o.mantik.get(), &TAramaMantigi::bitti);
        QTest::mouseClick(dugme, Qt::LeftButton);
        QVERIFY(bitti.wait(20000));
        QVERIFY(bitti.first().first().toInt() > 0);
        QCOMPARE(o.mantik->katalogGorunum, katalog);
        // The list SQL uses the ap_ListeNew procedure only in the catalog view.
        QCOMPARE(listeSql(o.mantik->katalogGorunum).contains(QStringLiteral("ap_ListeNew")), katalog);
        QCOMPARE(o.model->kolonlar().at(resim).alan,
                 katalog ? QStringLiteral("STOK_IMG") : QStringLiteral("IMG"));
        // The picture column is 200 wide in the catalog view and kListeResimGenisligi wide in the
        // list view.
        QCOMPARE(o.sayfa->grid()->columnWidth(resim), katalog ? 200 : TAramaSayfasi::kListeResimGenisligi);
        QCOMPARE(dugme->text(),
                 katalog ? QStringLiteral("Liste Görünüm") : QStringLiteral("Katalog Görünüm"));
    }
    // Exactly one log row for each of the two presses.
    QCOMPARE(o.tekDeger(QStringLiteral("SELECT COUNT(*) FROM TB_ARAMA")).toInt(), loglar + 2);
}

void TestAramaSayfasi::columnSettingsWithPermissions() {
    ScriptedPresenter presenter;
    Oturum o;
    QVERIFY(o.server.isValid());
    QVERIFY(o.ara(QStringLiteral("bos100")) > 0);
    TUrunGridi* g = o.sayfa->grid();
    // Tells whether the column whose object name is given is hidden in the grid right now.
    const auto gizli = [&o, g](const char* ad) {
        return g->isColumnHidden(kolonBul(o.model->kolonlar(), QString::fromLatin1(ad)));
    };
    // Reads a customer's column settings as a non-salesperson user and turns them into a decision
    // for the given stock-status value; a failed read gives a default KolonKarari.
    const auto karar = [&o](const char* cari, int stokDurum) {
        TProgramUser u;
        u.Plasiyermi = QStringLiteral("H");
        u.CariKodu = QString::fromLatin1(cari);
        const Result<KolonAyarDegerleri> d = kolonAyarlariniOku(o.dm->dbSirket(), u);
        return d ? kolonKarari(*d, stokDurum, false, false) : KolonKarari{};
    };
    // BAYI02's row: brand off, fourth discount and balances not offered,
    // its own caption on the customer price.
    const int rows = o.model->rowCount();
    o.sayfa->kolonAyarlariniUygula(karar("BAYI02", 2));
    // Applying column settings changes only columns and captions; the loaded rows stay.
    QCOMPARE(o.model->rowCount(), rows); // the result stays
    QVERIFY(gizli("tedarikci"));
    QVERIFY(gizli("isk4"));
    QVERIFY(gizli("bakiye"));
    QVERIFY(!gizli("isk1"));
    QVERIFY(!gizli("satisFiyatiniz"));
    const int satis = kolonBul(o.model->kolonlar(), QStringLiteral("satisFiyatiniz"));
    // The customer price column takes its caption from BAYI02's settings row.
    QCOMPARE(o.model->headerData(satis, Qt::Horizontal).toString(), QStringLiteral("BAYİ FİYATI"));
    // BAYI01's row with two warehouses: "BAKIYE" and "DEPO", not "DEPO 3".
    o.sayfa->kolonAyarlariniUygula(karar("BAYI01", 2));
    QVERIFY(!gizli("tedarikci"));
    QVERIFY(!gizli("bakiye"));
    QVERIFY(!gizli("bakiye1"));
    QVERIFY(gizli("bakiye2"));
    QVERIFY(gizli("satisFiyatiniz"));
    // No quantities: the balances stay hidden whatever the settings say.
    CariYetkileri y;
    y.miktarKolonlari = false;
    o.sayfa->yetkileriUygula(y);
    QVERIFY(gizli("bakiye"));
    QVERIFY(gizli("bakiye1"));
    QVERIFY(!gizli("resim"));
    // The settings applied again after "Kaydet" do not bring them back.
    o.sayfa->kolonAyarlariniUygula(karar("BAYI01", 3));
    QVERIFY(gizli("bakiye"));
    QVERIFY(gizli("bakiye2"));
    QVERIFY(!gizli("stokDurum2"));
}

// QTEST_MAIN creates the application and runs each private slot, with its _data rows where they
// exist; the moc include that follows is needed because the Q_OBJECT class is declared in this
// source file.
QTEST_MAIN(TestAramaSayfasi)
#include "tst_arama_sayfasi.moc"
