/*
 * Builds the Finans page and the sales-support BA-BS page. The Finans page puts five tabs over one
 * TCariHesap and an ageing object, which comes from the context or is created by the page itself.
 * Data is loaded when a tab is entered: sekmeDegisti asks for the password on the movement tab,
 * reloads BA/BS or bank rows, or shows the ageing. sayfaGosterildi picks the tab to open and
 * clears stale data after a customer change. Buttons fetch and print the statement, and a double
 * click on a movement can open the invoice dialog.
 */
#include "FinansSayfasi.h"

#include "EylemMenusu.h"
#include "FaturaDetayPenceresi.h"
#include "FinansYazdirma.h"
#include "IslemSorgu.h"
#include "Messages.h"
#include "MusteriSecim.h"
#include "Platform.h"
#include "ProgramUser.h"
#include "Properties.h"
#include "RaporCizici.h"
#include "RaporSablonTutucu.h"
#include "VadeHesapPenceresi.h"
#include "YaslandirmaSekmeleri.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The accessible name is trimmed, so the caption "Önceki Sene " gives "Önceki Sene".
QPushButton* dugme(const QString& baslik, const QString& ad, QWidget* ebeveyn) {
    auto* d = new QPushButton(baslik, ebeveyn);
    d->setObjectName(ad);
    d->setAccessibleName(baslik.trimmed());
    return d;
}

// A result box whose initial text is "0,00".
QLineEdit* tutarKutusu(const QString& ad, const QString& erisimAdi, QWidget* ebeveyn) {
    return sonucKutusu(ad, erisimAdi, ebeveyn, QStringLiteral("0,00"));
}

} // namespace

TFinansSayfasi::TFinansSayfasi(const FinansBaglami& baglam, QWidget* parent)
    : TSayfa(Sayfa::Finans, parent)
    , m_baglam(baglam)
    , m_hesap(baglam.baglanti, *baglam.user, *baglam.props)
    , m_sekmeler(new QTabWidget(this))
    , m_hareketSekmesi(new QWidget)
    , m_babsSekmesi(new QWidget)
    , m_bankaSekmesi(new QWidget) {
    // Without a shared ageing object, the page creates its own and points the context at it. This
    // keeps the ageing tabs below from receiving a null object, and the unique_ptr keeps that
    // object alive as long as the page.
    if (!m_baglam.yaslandirma) {
        m_kendiYaslandirmasi = std::make_unique<TYaslandirma>(baglam.baglanti, *baglam.user, *baglam.props);
        m_baglam.yaslandirma = m_kendiYaslandirmasi.get();
    }
    // These tabs need the ageing object resolved just above, so they are built here rather than in
    // the initializer list.
    m_evrakSekmesi = new TBekleyenEvrakSekmesi(*m_baglam.yaslandirma, baglam.gridEylemleri);
    m_yaslandirmaSekmesi = new TYaslandirmaSekmesi(*m_baglam.yaslandirma, baglam.gridEylemleri, baglam.bugun);
    m_sekmeler->setObjectName(QStringLiteral("finansTabWidget"));
    m_sekmeler->setAccessibleName(QStringLiteral("Finans"));

    // "Cari Hareket"
    m_getir =
        dugme(QStringLiteral("Cari Hesap Getir"), QStringLiteral("cariHesapGetirButton"), m_hareketSekmesi);
    m_yazdir =
        dugme(QStringLiteral("Cari Hesap Yazdır"), QStringLiteral("cariHesapYazdirButton"), m_hareketSekmesi);
    m_oncekiSene =
        dugme(QStringLiteral("Önceki Sene "), QStringLiteral("oncekiSeneButton"), m_hareketSekmesi);
    m_yaslandirmaHesapla = dugme(QStringLiteral("Yaşlandırma Hesapla"),
                                 QStringLiteral("yaslandirmaHesaplaButton"), m_hareketSekmesi);
    m_ortalamaVade = new QToolButton(m_hareketSekmesi);
    m_ortalamaVade->setObjectName(QStringLiteral("ortalamaVadeToolButton"));
    m_ortalamaVade->setText(QStringLiteral("Ortalama Vade"));
    m_ortalamaVade->setToolTip(QStringLiteral("Ortalama Vade Hesabı"));
    m_ortalamaVade->setAccessibleName(QStringLiteral("Ortalama Vade Hesabı"));
    auto* dugmeler = new QHBoxLayout;
    dugmeler->addWidget(m_getir);
    dugmeler->addWidget(m_yazdir);
    dugmeler->addWidget(m_oncekiSene);
    dugmeler->addWidget(m_yaslandirmaHesapla);
    dugmeler->addStretch();
    dugmeler->addWidget(m_ortalamaVade);
    m_aylikSerit = new QWidget(m_hareketSekmesi);
    m_aylikGrid =
        gridKur(&m_hesap.aylikBorc(), QStringLiteral("aylikBorcTableView"), QStringLiteral("Aylık borç"));
    m_aylikGrid->setMaximumHeight(110);
    auto* serit = new QHBoxLayout(m_aylikSerit);
    serit->setContentsMargins(0, 0, 0, 0);
    serit->addWidget(m_aylikGrid);
    serit->addStretch();
    // Whether the monthly strip is shown is read from the properties once, at construction.
    m_aylikSerit->setVisible(baglam.props->AylikBorcGoster);
    m_hareketGrid = gridKur(&m_hesap.hareketler(), QStringLiteral("cariHareketTableView"),
                            QStringLiteral("Cari hareketler"));
    m_hareketGrid->horizontalHeader()->setFixedHeight(40);
    for (int k : {int(CariHareketModeli::Kargo), int(CariHareketModeli::Uuid), int(CariHareketModeli::Tip),
                  int(CariHareketModeli::KargoHtml), int(CariHareketModeli::HareketTuru)})
        m_hareketGrid->setColumnHidden(k, true); // "Kargo Nerede" stays hidden until cargo tracking exists
    connect(m_hareketGrid, &QTableView::doubleClicked, this, &TFinansSayfasi::hareketCiftTiklandi);
    m_borc =
        tutarKutusu(QStringLiteral("borcToplamiLineEdit"), QStringLiteral("Borç Toplamı"), m_hareketSekmesi);
    m_alacak = tutarKutusu(QStringLiteral("alacakToplamiLineEdit"), QStringLiteral("Alacak Toplamı"),
                           m_hareketSekmesi);
    m_bakiye = tutarKutusu(QStringLiteral("bakiyeLineEdit"), QStringLiteral("Bakiye"), m_hareketSekmesi);
    m_bakiyeCercevesi = new QGroupBox(m_hareketSekmesi);
    m_bakiyeCercevesi->setObjectName(QStringLiteral("bakiyeGroupBox"));
    (new QVBoxLayout(m_bakiyeCercevesi))->addWidget(m_bakiye);
    auto* toplamlar = new QHBoxLayout;
    toplamlar->addStretch();
    for (auto [baslik, kutu] : {std::pair{QStringLiteral("Borç Toplamı"), m_borc},
                                std::pair{QStringLiteral("Alacak Toplamı"), m_alacak}}) {
        auto* g = new QGroupBox(baslik, m_hareketSekmesi);
        (new QVBoxLayout(g))->addWidget(kutu);
        toplamlar->addWidget(g);
    }
    toplamlar->addWidget(m_bakiyeCercevesi);
    auto* hareket = new QVBoxLayout(m_hareketSekmesi);
    hareket->addLayout(dugmeler);
    hareket->addWidget(m_aylikSerit);
    hareket->addWidget(m_hareketGrid, 1);
    hareket->addLayout(toplamlar);
    connect(m_getir, &QPushButton::clicked, this, &TFinansSayfasi::CariHesapGetir);
    // The customer code is read when the button is clicked, so the print follows the current
    // customer.
    connect(m_yazdir, &QPushButton::clicked, this, [this] { CariHesapYazdir(m_baglam.user->CariKodu); });
    connect(m_oncekiSene, &QPushButton::clicked, this, &TFinansSayfasi::OncekiSeneYazdir);
    connect(m_yaslandirmaHesapla, &QPushButton::clicked, this, &TFinansSayfasi::YaslandirmaHesapla);
    connect(m_ortalamaVade, &QToolButton::clicked, this, &TFinansSayfasi::OrtalamaVadeHesabi);
    // Closes the wait window once the pending-document tab reports that its data arrived.
    connect(m_evrakSekmesi, &TBekleyenEvrakSekmesi::getirildi, this, [this] {
        if (m_baglam.bekleme)
            m_baglam.bekleme(false);
    });

    // "BA / BS" and "Banka Hesapları"
    m_babsGrid = gridKur(&m_hesap.babs(), QStringLiteral("babsTableView"), QStringLiteral("BA / BS"));
    (new QVBoxLayout(m_babsSekmesi))->addWidget(m_babsGrid);
    m_bankaGrid =
        gridKur(&m_hesap.bankalar(), QStringLiteral("bankaTableView"), QStringLiteral("Banka Hesapları"));
    (new QVBoxLayout(m_bankaSekmesi))->addWidget(m_bankaGrid);

    m_sekmeler->addTab(m_hareketSekmesi, QStringLiteral("Cari Hareket"));
    m_sekmeler->addTab(m_babsSekmesi, QStringLiteral("BA / BS"));
    m_sekmeler->addTab(m_bankaSekmesi, QStringLiteral("Banka Hesapları"));
    m_sekmeler->addTab(m_evrakSekmesi, QStringLiteral("Beklemedeki Evrak Listesi"));
    m_sekmeler->addTab(m_yaslandirmaSekmesi, QStringLiteral("Yaşlandırma Hesaplama"));
    // Hidden until OzelYaslandirma shows it.
    m_sekmeler->setTabVisible(m_sekmeler->indexOf(m_yaslandirmaSekmesi), false);
    // Every tab switch goes through sekmeDegisti, which loads that tab's data.
    connect(m_sekmeler, &QTabWidget::currentChanged, this, &TFinansSayfasi::sekmeDegisti);
    auto* yerlesim = new QVBoxLayout(this);
    yerlesim->addWidget(m_sekmeler);
}

TFinansSayfasi::~TFinansSayfasi() = default;

// Column widths are applied only when the model is a KayitModeli. Each grid that gets a menu has
// it stored in m_menuler, so the menu lives as long as the page.
QTableView* TFinansSayfasi::gridKur(QAbstractItemModel* model, const QString& ad, const QString& erisimAdi) {
    auto* g = new QTableView(this);
    g->setObjectName(ad);
    g->setAccessibleName(erisimAdi);
    g->setModel(model);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSortingEnabled(false);
    g->horizontalHeader()->setSectionsMovable(false);
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(22);
    if (auto* km = qobject_cast<KayitModeli*>(model))
        for (int c = 0; c < km->kolonlar().size(); ++c)
            g->setColumnWidth(c, km->kolonlar().at(c).genislik);
    // Each grid's "Excel'e Aktar" exports that grid.
    if (m_baglam.gridEylemleri)
        m_menuler.push_back(std::make_unique<EylemMenusu<QAbstractItemView*>>(
            g, *m_baglam.gridEylemleri, [g]() -> std::optional<QAbstractItemView*> { return g; }));
    return g;
}

void TFinansSayfasi::yetkileriUygula(const CariYetkileri& yetkiler) {
    // The permission is remembered so that sayfaGosterildi opens the bank tab instead. The hidden
    // movement tab is also disabled.
    m_hareketGorunur = yetkiler.cariHareketSekmesi;
    m_sekmeler->setTabVisible(m_sekmeler->indexOf(m_hareketSekmesi), m_hareketGorunur);
    m_hareketSekmesi->setEnabled(m_hareketGorunur);
    m_yaslandirmaHesapla->setVisible(yetkiler.yaslandirmaButonu);
    m_sekmeler->setTabVisible(m_sekmeler->indexOf(m_evrakSekmesi), yetkiler.bekleyenEvrakSekmesi);
}

void TFinansSayfasi::sayfaGosterildi() {
    // Opening the page: the password is asked again; a customer change
    // empties the grid, the totals and the monthly strip.
    m_sifreGecildi = false;
    if (m_sonCari != m_baglam.user->CariKodu) {
        m_hesap.temizle();
        toplamlariGoster();
        m_sonCari = m_baglam.user->CariKodu;
    }
    // Opens the movement tab, or the bank tab when movements are not permitted. The ageing tab
    // wins only when it was requested and is currently visible, and the request is cleared right
    // after, so it applies to one opening.
    QWidget* acilacak = m_hareketGorunur ? m_hareketSekmesi : m_bankaSekmesi;
    if (m_yaslandirmaIstendi && m_sekmeler->isTabVisible(m_sekmeler->indexOf(m_yaslandirmaSekmesi)))
        acilacak = m_yaslandirmaSekmesi;
    m_yaslandirmaIstendi = false;
    const int hedef = m_sekmeler->indexOf(acilacak);
    // When the target tab is already current, setCurrentIndex emits no currentChanged signal.
    // sekmeDegisti is therefore called directly so the password prompt or the data load still
    // happens.
    if (m_sekmeler->currentIndex() == hedef)
        sekmeDegisti(hedef);
    else
        m_sekmeler->setCurrentIndex(hedef);
}

void TFinansSayfasi::sekmeDegisti(int sekme) {
    QWidget* w = m_sekmeler->widget(sekme);
    if (w == m_hareketSekmesi) {
        // Sales reps, setups without the statement password, and a password already accepted since
        // the page was opened skip the prompt. A wrong or cancelled password returns to the search
        // page when that callback was given.
        if (m_baglam.user->plasiyerMi() || !m_baglam.props->IsHesapPassword || m_sifreGecildi)
            return;
        if (IslemSorgu(m_hesap, m_baglam.user->KullaniciKodu, window())) {
            m_sifreGecildi = true;
        } else if (m_baglam.aramayaDon) {
            m_baglam.aramayaDon();
        }
    } else if (w == m_babsSekmesi) {
        // BA/BS rows are reloaded for the current customer each time the tab is entered, and the
        // bank list is reloaded the same way.
        const Result<void> r = m_hesap.BabsYukle(m_baglam.user->CariKodu);
        if (!r)
            sorguHatasiBildir(r.error());
    } else if (w == m_bankaSekmesi) {
        const Result<void> r = m_hesap.BankalariYukle();
        if (!r)
            sorguHatasiBildir(r.error());
    } else if (w == m_yaslandirmaSekmesi) {
        m_yaslandirmaSekmesi->Goster(m_baglam.user->CariKodu);
    }
}

void TFinansSayfasi::YaslandirmaHesapla() {
    yaslandirmaYazdir(*m_baglam.yaslandirma, m_baglam.user->CariKodu, window());
}

void TFinansSayfasi::OrtalamaVadeHesabi() {
    // Uses the context's clock when one is given, and the system date otherwise.
    TFrmVade pencere(
        m_baglam.bugun ? m_baglam.bugun : [] { return QDate::currentDate(); }, window());
    pencere.exec();
}

// Makes the ageing tab visible before filling it. The hook uses the result of Goster to decide
// whether to switch to the page.
bool TFinansSayfasi::OzelYaslandirma() {
    m_sekmeler->setTabVisible(m_sekmeler->indexOf(m_yaslandirmaSekmesi), true);
    return m_yaslandirmaSekmesi->Goster(m_baglam.user->CariKodu);
}

// Clears the shared ageing data and refreshes the ageing tab so it does not keep showing the
// previous customer.
void TFinansSayfasi::musteriDegisti() {
    m_baglam.yaslandirma->temizle();
    m_yaslandirmaSekmesi->yenile();
}

void TFinansSayfasi::toplamlariGoster() {
    const BakiyeGosterimi& b = m_hesap.bakiye();
    m_borc->setText(paraMetni(b.borcToplami));
    m_alacak->setText(paraMetni(b.alacakToplami));
    m_bakiye->setText(paraMetni(b.bakiye));
    // The balance box's frame title comes from the balance data, next to its amount.
    m_bakiyeCercevesi->setTitle(b.baslik);
}

void TFinansSayfasi::CariHesapGetir() {
    // The wait window is shown around the query and closed before any message appears.
    if (m_baglam.bekleme)
        m_baglam.bekleme(true);
    const auto sonuc = m_hesap.CariHesapGetir();
    if (m_baglam.bekleme)
        m_baglam.bekleme(false);
    // The customer and totals are updated even when the query fails, and the totals then show
    // whatever m_hesap holds. Recording the customer stops sayfaGosterildi from clearing these
    // results for the same customer.
    m_sonCari = m_baglam.user->CariKodu;
    toplamlariGoster();
    if (!sonuc) {
        sorguHatasiBildir(sonuc.error());
        return;
    }
    // On success, any error in the totals is passed to hataGoster.
    hataGoster(sonuc->toplamHatasi);
}

void TFinansSayfasi::CariHesapYazdir(const QString& cariKodu) {
    cariHesapYazdir(m_hesap, cariKodu, m_baglam.sablonlar->cariHareketDokumu(), window());
}

void TFinansSayfasi::OncekiSeneYazdir() {
    // The result holds an optional report, and an empty optional means there are no movements from
    // the previous year.
    const auto rapor = m_hesap.OncekiSeneDokumu(m_baglam.sablonlar->cariHareketDokumu());
    if (!rapor) {
        sorguHatasiBildir(rapor.error());
        return;
    }
    if (!*rapor) {
        MesajGoster(QStringLiteral("Önceki seneden cari hareketi bulunmamaktadır."), MesajOlumlu);
        return;
    }
    const Result<void> r = raporuOnizle(**rapor, window());
    if (!r)
        sorguHatasiBildir(r.error());
}

void TFinansSayfasi::hareketCiftTiklandi(const QModelIndex& index) {
    // The clicked row and column decide the action: nothing, opening an address, or opening an
    // invoice.
    const CiftTiklamaEylemi e = m_hesap.ciftTiklama(index.column(), index.row());
    switch (e.tur) {
    case CiftTiklamaEylemi::Yok:
        return;
    case CiftTiklamaEylemi::AdresAc:
        platform::openUrl(e.adres);
        return;
    case CiftTiklamaEylemi::FaturaAc: {
        // The invoice detail is built for the current customer with the number and date from the
        // clicked row. If doldur fails, the error is shown and the modal dialog is not opened.
        auto detay = std::make_unique<TFaturaDetay>(m_baglam.baglanti, *m_baglam.props, e.faturaNo,
                                                    m_baglam.user->CariKodu, e.tarih);
        TFrmFaturaDetay pencere(std::move(detay), m_baglam.user->Cariisim, m_baglam.sablonlar->fatura(),
                                m_baglam.gridEylemleri, window());
        const Result<void> r = pencere.doldur();
        if (!r) {
            sorguHatasiBildir(r.error());
            return;
        }
        pencere.exec();
        return;
    }
    }
}

// Has its own TCariHesap, separate from the Finans page's, and loads nothing until "Yenile" is
// pressed.
TSatisDestekBabsSayfasi::TSatisDestekBabsSayfasi(const FinansBaglami& baglam, QWidget* parent)
    : TSayfa(Sayfa::SatisDestek, parent)
    , m_hesap(baglam.baglanti, *baglam.user, *baglam.props)
    , m_yenile(dugme(QStringLiteral("Yenile"), QStringLiteral("yenileButton"), this))
    , m_grid(new QTableView(this)) {
    auto* sekmeler = new QTabWidget(this);
    sekmeler->setObjectName(QStringLiteral("satisDestekTabWidget"));
    sekmeler->setAccessibleName(QStringLiteral("Satış Destek"));
    auto* babs = new QWidget;
    m_grid->setObjectName(QStringLiteral("babsTableView"));
    m_grid->setAccessibleName(QStringLiteral("BA - BS"));
    m_grid->setModel(&m_hesap.babs());
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->hide();
    for (int c = 0; c < m_hesap.babs().kolonlar().size(); ++c)
        m_grid->setColumnWidth(c, m_hesap.babs().kolonlar().at(c).genislik);
    if (baglam.gridEylemleri)
        m_menu = std::make_unique<EylemMenusu<QAbstractItemView*>>(
            m_grid, *baglam.gridEylemleri, [this]() -> std::optional<QAbstractItemView*> { return m_grid; });
    auto* ust = new QHBoxLayout;
    ust->addWidget(m_yenile);
    ust->addStretch();
    auto* y = new QVBoxLayout(babs);
    y->addLayout(ust);
    y->addWidget(m_grid);
    sekmeler->addTab(babs, QStringLiteral("BA - BS"));
    (new QVBoxLayout(this))->addWidget(sekmeler);
    connect(m_yenile, &QPushButton::clicked, this, &TSatisDestekBabsSayfasi::Yenile);
}

TSatisDestekBabsSayfasi::~TSatisDestekBabsSayfasi() = default;

void TSatisDestekBabsSayfasi::Yenile() {
    // Passes no customer code, unlike the Finans page's BA/BS tab, which passes the current
    // customer.
    const Result<void> r = m_hesap.BabsYukle(std::nullopt);
    if (!r)
        sorguHatasiBildir(r.error());
}
