// The due-date windows offscreen against the stand-in server: the
// calculator driven through its boxes, the finance page's pending documents
// and on-screen ageing, the printed ageing's "no debt" answer, and the
// sales-rep page's regional list with its footer, navigator, filter and menu.
#include "BolgeYaslandirmaSayfasi.h"
#include "FinansSayfasi.h"
#include "GridRolleri.h"
#include "ModalDialog.h"
#include "MusteriSecim.h"
#include "ProgramUser.h"
#include "Properties.h"
#include "RaporSablonTutucu.h"
#include "ScriptedPresenter.h"
#include "StandinServer.h"
#include "VadeHesapPenceresi.h"
#include "YaslandirmaSekmeleri.h"

#include <QAction>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolBar>

// Each slot works on the members set up in initTestCase, and m_user is shared through baglam().
// Slots that switch CariKodu to another customer therefore put BAYI01 back before they end, and
// the later slots rely on that.
class TestYaslandirmaPencereleri : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void vadeHesabiPenceresi();
    void bekleyenEvrak();
    void ozelYaslandirmaVeMusteriDegisimi();
    void borcYokMesaji();
    void bolgeListesi();

private:
    // Hands the pages pointers to the members, not copies, so a change to m_user made after a page
    // is built is seen by that page, as the customer-change check needs.
    FinansBaglami baglam();
    std::unique_ptr<StandinServer> m_server;
    QSqlDatabase m_db;
    TProgramUser m_user;
    TProperties m_props;
    TfrmUser m_sablonlar;
    GridEylemleri m_eylemler;
};

void TestYaslandirmaPencereleri::initTestCase() {
    m_server = std::make_unique<StandinServer>();
    // Stops the whole run with the server's own error text when the server could not start.
    QVERIFY2(m_server->isValid(), qPrintable(m_server->errorString()));
    m_db = m_server->openDatabase(QStringLiteral("pencere"));
    // BAYI01 is the customer whose seven open items, pending documents and overdue figures the
    // later checks expect.
    m_user.CariKodu = m_user.KullaniciKodu = QStringLiteral("BAYI01");
    m_user.Plasiyermi = QStringLiteral("H");
    m_user.TerninalNo = 1;
    m_props.IsHesapPassword = false;
    // The single grid action whose text every menu check expects at the end; its callback does
    // nothing because only the menu contents are checked.
    m_eylemler.ekle({QStringLiteral("Excel'e Aktar"),
                     QStringLiteral("excelAktarAction"),
                     {},
                     {},
                     [](QAbstractItemView* const&) {}});
}

FinansBaglami TestYaslandirmaPencereleri::baglam() {
    FinansBaglami b;
    // The lambda captures this, so each call returns the current m_db rather than one taken when
    // the context was built.
    b.baglanti = [this] { return m_db; };
    b.user = &m_user;
    b.props = &m_props;
    b.sablonlar = &m_sablonlar;
    b.gridEylemleri = &m_eylemler;
    // A fixed today, 20 March 2026, makes default dates and the checks on them independent of the
    // real clock.
    b.bugun = [] { return QDate(2026, 3, 20); };
    return b;
}

void TestYaslandirmaPencereleri::vadeHesabiPenceresi() {
    // The example: base 1 March; 1000 due on the 11th, 3000 on the 31st.
    TFrmVade p([] { return QDate(2026, 3, 20); });
    p.show();
    QCOMPARE(p.windowTitle(), QStringLiteral("Vade Tarihi Hesaplama"));
    QCOMPARE(p.bazTarihi()->date(), QDate(2026, 3, 20));
    QVERIFY(p.bazTarihi()->isEnabled());
    p.bazTarihi()->setDate(QDate(2026, 3, 1));
    p.vadeTarihi()->setDate(QDate(2026, 3, 11));
    p.tutar()->setValue(1000);
    // Stands for leaving the amount box: with an amount above 0 it adds a row, locks the base
    // date, returns the due box to today and resets the amount to 0.
    p.tutarBirakildi();
    QVERIFY(!p.bazTarihi()->isEnabled());
    QCOMPARE(p.vadeTarihi()->date(), QDate(2026, 3, 20));
    QCOMPARE(p.tutar()->value(), 0.0);
    p.vadeTarihi()->setDate(QDate(2026, 3, 31));
    p.tutar()->setValue(3000);
    p.tutarBirakildi();
    // Weighted by amount: (1000 × 10 + 3000 × 30) / 4000 = 25 days, and 1 March + 25 days = 26
    // March.
    QCOMPARE(p.ortalamaGun()->text(), QStringLiteral("25"));
    QCOMPARE(p.ortalamaVade()->text(), QStringLiteral("26.03.2026"));
    QCOMPARE(p.toplam()->text(), QStringLiteral("4.000,00"));
    QCOMPARE(p.grid()->model()->rowCount(), 2);
    // Row 0 is the first entry: 11 March minus the 1 March base gives 10.
    QCOMPARE(p.grid()->model()->index(0, VadeModeli::Gun).data().toString(), QStringLiteral("10"));
    // Leaving the amount box at 0 adds nothing.
    p.tutarBirakildi();
    QCOMPARE(p.grid()->model()->rowCount(), 2);
    // A negative amount cannot be typed; two decimals at most.
    QCOMPARE(p.tutar()->minimum(), 0.0);
    QCOMPARE(p.tutar()->decimals(), 2);
    // The base date moved 10 days: every row follows.
    QTest::mouseClick(p.bazDegistirButton(), Qt::LeftButton);
    QVERIFY(p.bazTarihi()->isEnabled());
    p.bazTarihi()->setDate(QDate(2026, 3, 11));
    p.bazBirakildi();
    QVERIFY(!p.bazTarihi()->isEnabled());
    // With base 11 March the rows are 0 and 20 days: (1000 × 0 + 3000 × 20) / 4000 = 15.
    QCOMPARE(p.ortalamaGun()->text(), QStringLiteral("15"));
    QCOMPARE(p.grid()->model()->index(0, VadeModeli::Gun).data().toString(), QStringLiteral("0"));
    // "Satır Sil" on both rows: the boxes show 0 and today.
    for (int i = 0; i < 2; ++i) {
        // Row 0 is selected each time because deleting it moves the other row up.
        p.grid()->setCurrentIndex(p.grid()->model()->index(0, 0));
        p.satirSilAction()->trigger();
    }
    QCOMPARE(p.grid()->model()->rowCount(), 0);
    QCOMPARE(p.ortalamaGun()->text(), QStringLiteral("0"));
    QCOMPARE(p.toplam()->text(), QStringLiteral("0,00"));
    // With no rows the average date falls back to the clock's 20 March, not to the 11 March base
    // still in the box.
    QCOMPARE(p.ortalamaVade()->text(), QStringLiteral("20.03.2026"));
    // "Temizle": the base date box again.
    p.vadeTarihi()->setDate(QDate(2026, 4, 1));
    p.tutar()->setValue(50);
    p.tutarBirakildi();
    // Temizle empties the grid and also unlocks the base box, resetting it to the clock's date.
    QTest::mouseClick(p.temizleButton(), Qt::LeftButton);
    QCOMPARE(p.grid()->model()->rowCount(), 0);
    QVERIFY(p.bazTarihi()->isEnabled());
    QCOMPARE(p.bazTarihi()->date(), QDate(2026, 3, 20));
}

void TestYaslandirmaPencereleri::bekleyenEvrak() {
    ScriptedPresenter presenter;
    TFinansSayfasi sayfa(baglam());
    sayfa.show();
    TBekleyenEvrakSekmesi* sekme = sayfa.evrakSekmesi();
    QCOMPARE(sayfa.sekmeler()->tabText(sayfa.sekmeler()->indexOf(sekme)),
             QStringLiteral("Beklemedeki Evrak Listesi"));
    // Five rows: BAYI01's five pending cheques and bills on the server.
    QTest::mouseClick(sekme->getirButton(), Qt::LeftButton);
    QCOMPARE(sekme->grid()->model()->rowCount(), 5);
    // The endorsement columns stay in the model but are hidden in this tab.
    QVERIFY(sekme->grid()->isColumnHidden(CekSenetModeli::CiroTarih));
    QVERIFY(sekme->grid()->isColumnHidden(CekSenetModeli::CiroIsim));
    QCOMPARE(sekme->grid()->model()->headerData(CekSenetModeli::EvrakBilgi, Qt::Horizontal).toString(),
             QStringLiteral("Bankası / Düzenlendiği Yer"));
    QCOMPARE(sekme->altBilgi()->model()->index(0, CekSenetModeli::Tutar).data().toString(),
             QStringLiteral("16.425,40"));
    // The grid's menu holds the grid actions ("Excel'e Aktar").
    QStringList menu;
    for (QAction* a : sekme->grid()->actions())
        menu << a->text();
    // Exactly one entry: the action registered in initTestCase, with nothing added by this tab.
    QCOMPARE(menu, QStringList{QStringLiteral("Excel'e Aktar")});
    QVERIFY(presenter.verify());
}

void TestYaslandirmaPencereleri::ozelYaslandirmaVeMusteriDegisimi() {
    ScriptedPresenter presenter;
    TFinansSayfasi sayfa(baglam());
    sayfa.show();
    TYaslandirmaSekmesi* sekme = sayfa.yaslandirmaSekmesi();
    const int indeks = sayfa.sekmeler()->indexOf(sekme);
    // The ageing tab stays hidden until OzelYaslandirma succeeds, which it does here because
    // BAYI01 has open items.
    QVERIFY(!sayfa.sekmeler()->isTabVisible(indeks));
    QVERIFY(sayfa.OzelYaslandirma());
    QVERIFY(sayfa.sekmeler()->isTabVisible(indeks));
    QCOMPARE(sayfa.sekmeler()->tabText(indeks), QStringLiteral("Yaşlandırma Hesaplama"));
    const QAbstractItemModel* m = sekme->grid()->model();
    // Seven rows, one per open item of BAYI01, oldest due date first.
    QCOMPARE(m->rowCount(), 7);
    // Row 0, due 95 days ago, is coloured as late; row 6, due in 40 days, has no background at
    // all.
    QCOMPARE(m->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 119, 119));
    QVERIFY(!m->index(6, 0).data(Qt::BackgroundRole).isValid());
    // Kirmizimi decides the colour but is itself not shown.
    QVERIFY(sekme->grid()->isColumnHidden(EkranYaslandirmaModeli::Kirmizimi));
    QCOMPARE(sekme->grid()->columnWidth(EkranYaslandirmaModeli::Aciklama), 400);
    QCOMPARE(sekme->kutu(QStringLiteral("Kod:"))->text(), QStringLiteral("BAYI01"));
    QCOMPARE(sekme->kutu(QStringLiteral("İl / İlçe"), true)->text(), QStringLiteral("İKİTELLİ"));
    QCOMPARE(sekme->kutu(QStringLiteral("Toplam Gecikme Günü"))->text(), QStringLiteral("16"));
    QCOMPARE(sekme->kutu(QStringLiteral("Vade Kontrol  :"))->text(), QStringLiteral("LİMİT ÜSTÜ"));
    // With true, kutu returns a different box under the same label; here it holds the overdue
    // amount, the items late by more than 30 days: 2.400 + 3.150,50 + 1.275,25.
    QCOMPARE(sekme->kutu(QStringLiteral("Vade Kontrol  :"), true)->text(), QStringLiteral("6.825,75"));
    QVERIFY(
        sekme->kutu(QStringLiteral("Kabuledilebilir Gecikme Günü :"))->text().endsWith(QStringLiteral(")")));
    // Footer: the sum of "Tutar", the largest telafi under "Gün".
    QCOMPARE(sekme->altBilgi()->model()->index(0, EkranYaslandirmaModeli::Tutar).data().toString(),
             QStringLiteral("22.336,5"));
    // 95 is the telafi of row 0 alone, whose one item is 95 days late; later rows only pull the
    // running average down.
    QCOMPARE(sekme->altBilgi()->model()->index(0, EkranYaslandirmaModeli::Gun).data().toString(),
             QStringLiteral("95"));
    // The next opening of the page shows the ageing tab.
    sayfa.yaslandirmaSekmesiniIste();
    sayfa.sayfaGosterildi();
    QCOMPARE(sayfa.sekmeler()->currentWidget(), sekme);
    // Another customer: nothing of BAYI01 stays, also not in the pending list.
    QTest::mouseClick(sayfa.evrakSekmesi()->getirButton(), Qt::LeftButton);
    QVERIFY(sayfa.evrakSekmesi()->grid()->model()->rowCount() > 0);
    // The page reads the customer through the user pointer, so changing m_user and calling
    // musteriDegisti drives a customer switch.
    m_user.CariKodu = QStringLiteral("BAYI05");
    sayfa.musteriDegisti();
    QCOMPARE(m->rowCount(), 0);
    QCOMPARE(sayfa.evrakSekmesi()->grid()->model()->rowCount(), 0);
    QCOMPARE(sekme->kutu(QStringLiteral("Kod:"))->text(), QString());
    QCOMPARE(sekme->kutu(QStringLiteral("Vade Kontrol  :"), true)->text(), QString());
    // BAYI05 has no debt, so OzelYaslandirma fails and leaves grid and boxes empty; unlike the
    // button in borcYokMesaji, it adds no message, as the empty list below confirms.
    QVERIFY(!sayfa.OzelYaslandirma());
    QCOMPARE(m->rowCount(), 0);
    QCOMPARE(sekme->kutu(QStringLiteral("Ünvanı :"))->text(), QString());
    m_user.CariKodu = QStringLiteral("BAYI01");
    QVERIFY(presenter.messages().isEmpty());
    QVERIFY(presenter.verify());
}

void TestYaslandirmaPencereleri::borcYokMesaji() {
    ScriptedPresenter presenter;
    // Set before the page is built so the page starts on the customer without debt.
    m_user.CariKodu = QStringLiteral("BAYI05");
    TFinansSayfasi sayfa(baglam());
    sayfa.show();
    QTest::mouseClick(sayfa.yaslandirmaHesaplaButton(), Qt::LeftButton);
    QCOMPARE(presenter.lastMessage(), QStringLiteral("Müşterinin borcu bulunmamaktadır."));
    QCOMPARE(presenter.lastKind(), int(MesajOlumlu));
    // The permission hides the button.
    CariYetkileri yetki;
    // A default CariYetkileri with only the ageing button turned off.
    yetki.yaslandirmaButonu = false;
    sayfa.yetkileriUygula(yetki);
    QVERIFY(sayfa.yaslandirmaHesaplaButton()->isHidden());
    m_user.CariKodu = QStringLiteral("BAYI01");
    QVERIFY(presenter.verify());
}

void TestYaslandirmaPencereleri::bolgeListesi() {
    ScriptedPresenter presenter;
    // The regional page gets its own user, a sales rep, so m_user is untouched.
    TProgramUser pls;
    pls.KullaniciKodu = QStringLiteral("PLS01");
    pls.Plasiyermi = QStringLiteral("E");
    pls.CariPlasiyerKodu = QStringLiteral("P01");
    TBolgeYaslandirmaSayfasi::Baglam b;
    b.baglanti = [this] { return m_db; };
    b.user = &pls;
    b.props = &m_props;
    b.dokumSablonu = &m_sablonlar.cariHareketDokumu();
    b.gridEylemleri = &m_eylemler;
    bool giris = false;
    // Captured by reference: flipping giris later changes what the page sees without rebuilding
    // it.
    b.girisYapildi = [&giris] { return giris; };
    TBolgeYaslandirmaSayfasi sayfa(b);
    sayfa.show();
    // Before a login "Yenile" does nothing.
    QTest::mouseClick(sayfa.yenileButton(), Qt::LeftButton);
    QCOMPARE(sayfa.grid()->model()->rowCount(), 0);
    giris = true;
    QTest::mouseClick(sayfa.yenileButton(), Qt::LeftButton);
    const QAbstractItemModel* m = sayfa.grid()->model();
    const int n = m->rowCount();
    QVERIFY(n > 5);
    QCOMPARE(m->headerData(BolgeYaslandirmaModeli::S6, Qt::Horizontal).toString(),
             QStringLiteral("[91..9999]"));
    // Footer sums of the balance and every bucket.
    for (int k : {int(BolgeYaslandirmaModeli::Bakiye), int(BolgeYaslandirmaModeli::S1),
                  int(BolgeYaslandirmaModeli::S6)}) {
        double toplam = 0;
        for (int r = 0; r < n; ++r)
            toplam += m->index(r, k).data(grid::HamDegerRolu).toDouble();
        QCOMPARE(sayfa.altBilgi()->model()->index(0, k).data().toString(),
                 altBilgiMetni(toplam, QStringLiteral("###,###,##0.00")));
    }
    // Each sum stands under its column: the footer leaves the row indicator's room.
    QVERIFY(QTest::qWaitForWindowExposed(&sayfa));
    QTRY_COMPARE(sayfa.altBilgi()->viewport()->mapTo(&sayfa, QPoint(0, 0)).x(),
                 sayfa.grid()->viewport()->mapTo(&sayfa, QPoint(0, 0)).x());
    // The navigator.
    sayfa.gezin(Gezinme::Son);
    QCOMPARE(sayfa.grid()->currentIndex().row(), n - 1);
    QCOMPARE(sayfa.kayitGostergesi()->text(), QStringLiteral("Kayıt %1 / %1").arg(n));
    sayfa.gezin(Gezinme::Ilk);
    QCOMPARE(sayfa.grid()->currentIndex().row(), 0);
    sayfa.gezin(Gezinme::Sonraki);
    QCOMPARE(sayfa.grid()->currentIndex().row(), 1);
    const QString imli = sayfa.seciliCari();
    // The bookmark is taken on row 1 and restored after jumping to the last row; the check
    // compares customers, not row numbers.
    sayfa.gezgin()->findChild<QAction*>(QStringLiteral("yerImiKaydetAction"))->trigger();
    sayfa.gezin(Gezinme::Son);
    sayfa.gezgin()->findChild<QAction*>(QStringLiteral("yerImineGitAction"))->trigger();
    QCOMPARE(sayfa.seciliCari(), imli);
    // Filter: one customer left, the footer follows.
    sayfa.filtre()->setText(QStringLiteral("BAYI01"));
    // m is the grid's model and reflects the filter: one row, and the footer now totals only
    // BAYI01's balance.
    QCOMPARE(m->rowCount(), 1);
    QCOMPARE(sayfa.altBilgi()->model()->index(0, BolgeYaslandirmaModeli::Bakiye).data().toString(),
             QStringLiteral("22.336,50"));
    // Typing in the grid searches the focused column.
    sayfa.filtre()->clear();
    sayfa.grid()->setCurrentIndex(m->index(0, BolgeYaslandirmaModeli::CariKod));
    // The search uses the current index's column, CariKod, so it lands on a customer code starting
    // with the typed text.
    sayfa.grid()->keyboardSearch(QStringLiteral("BAYI0"));
    QVERIFY(sayfa.seciliCari().startsWith(QStringLiteral("BAYI0")));
    // The menu: the row's customer, then the grid actions.
    QStringList menu;
    for (QAction* a : sayfa.grid()->actions())
        menu << a->text();
    QCOMPARE(menu, (QStringList{QStringLiteral("Cari Hareket Göster"), QStringLiteral("Yaşlandırma Göster"),
                                QStringLiteral("Excel'e Aktar")}));
    // "Yaşlandırma Göster" previews the row's customer's ageing.
    bool onizleme = false;
    // The handler records that a modal window appeared and closes it, so YaslandirmaGoster returns
    // instead of waiting on the preview.
    whenModal([&](QWidget* w) {
        onizleme = true;
        w->close();
    });
    sayfa.YaslandirmaGoster();
    QVERIFY(onizleme);
    QVERIFY(presenter.verify());
}

// QTEST_MAIN builds the application object the widgets need.
QTEST_MAIN(TestYaslandirmaPencereleri)
#include "tst_yaslandirma_pencereleri.moc"
