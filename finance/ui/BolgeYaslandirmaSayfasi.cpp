/*
 * Builds the sales-rep page's regional ageing tab: a Yenile button, a record navigator with a
 * bookmark and a free-text filter, a row counter, the grid and a totals footer. The grid shows the
 * regional ageing model through a sort and filter proxy. The footer sums the balance and the six
 * ageing band columns of that proxy, so the totals follow the filter. The grid's menu offers the
 * selected row's account statement and printed ageing ahead of the shared grid actions. The
 * bookmark is a persistent index on the source model, so it survives changes to the filter.
 */
#include "BolgeYaslandirmaSayfasi.h"

#include "EylemMenusu.h"
#include "FinansYazdirma.h"
#include "GridAltBilgisi.h"
#include "GridRolleri.h"
#include "Messages.h"
#include "ProgramUser.h"
#include "YaslandirmaSekmeleri.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Grouped with two decimals, for every footer column of this page.
const QString kDipBicimi = QStringLiteral("###,###,##0.00");

} // namespace

// m_toplam is built over *m_suzgec, so the proxy member must be declared before m_toplam for the
// proxy to exist when this initializer runs.
TBolgeYaslandirmaSayfasi::TBolgeYaslandirmaSayfasi(const Baglam& baglam, QWidget* parent)
    : TSayfa(Sayfa::Plasiyer, parent)
    , m_baglam(baglam)
    , m_yaslandirma(baglam.baglanti, *baglam.user, *baglam.props)
    , m_hesap(baglam.baglanti, *baglam.user, *baglam.props)
    , m_yenile(new QPushButton(QStringLiteral("Yenile"), this))
    , m_grid(new QTableView(this))
    , m_suzgec(new QSortFilterProxyModel(this))
    , m_toplam(*m_suzgec, {{BolgeYaslandirmaModeli::Bakiye, AltBilgiModeli::Toplam, kDipBicimi},
                           {BolgeYaslandirmaModeli::S1, AltBilgiModeli::Toplam, kDipBicimi},
                           {BolgeYaslandirmaModeli::S2, AltBilgiModeli::Toplam, kDipBicimi},
                           {BolgeYaslandirmaModeli::S3, AltBilgiModeli::Toplam, kDipBicimi},
                           {BolgeYaslandirmaModeli::S4, AltBilgiModeli::Toplam, kDipBicimi},
                           {BolgeYaslandirmaModeli::S5, AltBilgiModeli::Toplam, kDipBicimi},
                           {BolgeYaslandirmaModeli::S6, AltBilgiModeli::Toplam, kDipBicimi}}) {
    auto* sekmeler = new QTabWidget(this);
    sekmeler->setObjectName(QStringLiteral("plasiyerTabWidget"));
    sekmeler->setAccessibleName(QStringLiteral("Plasiyer"));
    // Left without a parent until addTab reparents it into the tab widget.
    auto* sekme = new QWidget;

    m_yenile->setObjectName(QStringLiteral("bolgeYenileButton"));
    m_yenile->setAccessibleName(QStringLiteral("Yenile"));
    m_suzgec->setSourceModel(&m_yaslandirma.bolge());
    // A key column of -1 matches the filter text against every column, ignoring case.
    m_suzgec->setFilterKeyColumn(-1);
    m_suzgec->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_grid->setModel(m_suzgec);
    finansGridiHazirla(*m_grid, QStringLiteral("bolgeYaslandirmaTableView"),
                       QStringLiteral("Bölge yaşlandırma listesi"));
    for (int c = 0; c < m_yaslandirma.bolge().kolonlar().size(); ++c)
        m_grid->setColumnWidth(c, m_yaslandirma.bolge().kolonlar().at(c).genislik);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The row indicator.
    m_grid->verticalHeader()->show();
    // The footer view is tied to the grid and shows m_toplam's single row under it.
    m_altBilgi = new GridAltBilgisi(*m_grid, m_toplam, sekme);

    m_gezgin = new QToolBar(sekme);
    m_gezgin->setObjectName(QStringLiteral("bolgeGezginToolBar"));
    m_gezgin->setAccessibleName(QStringLiteral("Kayıt gezgini"));
    struct Adim {
        const char* metin;
        const char* ad;
        const char* ipucu;
        Gezinme gezinme;
    };
    const Adim adimlar[] = {
        {"|◀", "ilkKayitAction", "İlk kayıt", Gezinme::Ilk},
        {"◀◀", "oncekiSayfaAction", "Önceki sayfa", Gezinme::OncekiSayfa},
        {"◀", "oncekiKayitAction", "Önceki kayıt", Gezinme::Onceki},
        {"▶", "sonrakiKayitAction", "Sonraki kayıt", Gezinme::Sonraki},
        {"▶▶", "sonrakiSayfaAction", "Sonraki sayfa", Gezinme::SonrakiSayfa},
        {"▶|", "sonKayitAction", "Son kayıt", Gezinme::Son},
    };
    // Each action captures its own move by value, so every button calls gezin with its own step.
    for (const Adim& a : adimlar) {
        QAction* e = m_gezgin->addAction(QString::fromUtf8(a.metin));
        e->setObjectName(QString::fromLatin1(a.ad));
        e->setToolTip(QString::fromUtf8(a.ipucu));
        e->setStatusTip(QString::fromUtf8(a.ipucu));
        const Gezinme g = a.gezinme;
        connect(e, &QAction::triggered, this, [this, g] { gezin(g); });
    }
    m_gezgin->addSeparator();
    QAction* yerImi = m_gezgin->addAction(QStringLiteral("Yer İmi"));
    yerImi->setObjectName(QStringLiteral("yerImiKaydetAction"));
    yerImi->setToolTip(QStringLiteral("Yer imi koy"));
    // Stores the current row as a source index; it is invalid when no row is current.
    connect(yerImi, &QAction::triggered, this,
            [this] { m_yerImi = m_suzgec->mapToSource(m_grid->currentIndex()); });
    QAction* yerImineGit = m_gezgin->addAction(QStringLiteral("Yer İmine Git"));
    yerImineGit->setObjectName(QStringLiteral("yerImineGitAction"));
    yerImineGit->setToolTip(QStringLiteral("Yer imine git"));
    // A bookmarked row that the filter hides maps to an invalid index, and the selection then
    // stays where it is.
    connect(yerImineGit, &QAction::triggered, this, [this] {
        const QModelIndex i = m_suzgec->mapFromSource(m_yerImi);
        if (i.isValid())
            m_grid->setCurrentIndex(i);
    });
    m_gezgin->addSeparator();
    m_filtre = new QLineEdit(sekme);
    m_filtre->setObjectName(QStringLiteral("bolgeFiltreLineEdit"));
    m_filtre->setAccessibleName(QStringLiteral("Filtre"));
    m_filtre->setPlaceholderText(QStringLiteral("Filtre"));
    m_filtre->setClearButtonEnabled(true);
    m_filtre->setMaximumWidth(220);
    m_gezgin->addWidget(m_filtre);
    // Changing the filter changes the visible row count, so the counter is rewritten at once.
    connect(m_filtre, &QLineEdit::textChanged, this, [this](const QString& metin) {
        m_suzgec->setFilterFixedString(metin);
        kayitGostergesiniYenile();
    });
    m_kayit = new QLabel(sekme);
    m_kayit->setObjectName(QStringLiteral("bolgeKayitLabel"));
    m_kayit->setAccessibleName(QStringLiteral("Kayıt"));

    // The grid's menu: the row's customer first, then every grid's actions.
    m_eylemler.ekle({QStringLiteral("Cari Hareket Göster"),
                     QStringLiteral("cariHareketGosterAction"),
                     {},
                     [this](QAbstractItemView* const&) { return !seciliCari().isEmpty(); },
                     [this](QAbstractItemView* const&) { CariHareketGoster(); }});
    // Both of the page's own actions are enabled only while the current row has a customer code.
    m_eylemler.ekle({QStringLiteral("Yaşlandırma Göster"),
                     QStringLiteral("yaslandirmaGosterAction"),
                     {},
                     [this](QAbstractItemView* const&) { return !seciliCari().isEmpty(); },
                     [this](QAbstractItemView* const&) { YaslandirmaGoster(); }});
    // The shared grid actions are added after the page's own, and only when the context supplies
    // them.
    if (baglam.gridEylemleri)
        for (const GridEylemi& e : baglam.gridEylemleri->eylemler())
            m_eylemler.ekle(e);
    // The menu always acts on this grid.
    m_menu = std::make_unique<EylemMenusu<QAbstractItemView*>>(
        m_grid, m_eylemler, [this]() -> std::optional<QAbstractItemView*> { return m_grid; });

    auto* ust = new QHBoxLayout;
    ust->addWidget(m_yenile);
    ust->addWidget(m_gezgin);
    ust->addStretch();
    ust->addWidget(m_kayit);
    auto* y = new QVBoxLayout(sekme);
    y->addLayout(ust);
    y->addWidget(m_grid, 1);
    y->addWidget(m_altBilgi);
    sekmeler->addTab(sekme, QStringLiteral("Bölge Yaşlandırma Listesi"));
    (new QVBoxLayout(this))->addWidget(sekmeler);

    // The counter follows proxy resets and changes of the current row; the call below sets it to
    // "Kayıt yok" before any load.
    connect(m_yenile, &QPushButton::clicked, this, &TBolgeYaslandirmaSayfasi::Yenile);
    connect(m_suzgec, &QAbstractItemModel::modelReset, this,
            &TBolgeYaslandirmaSayfasi::kayitGostergesiniYenile);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TBolgeYaslandirmaSayfasi::kayitGostergesiniYenile);
    kayitGostergesiniYenile();
}

TBolgeYaslandirmaSayfasi::~TBolgeYaslandirmaSayfasi() = default;

QTableView* TBolgeYaslandirmaSayfasi::altBilgi() const {
    return m_altBilgi;
}

// Reads the CariKod column of the current proxy row as a raw value; with no current row, the
// result is empty.
QString TBolgeYaslandirmaSayfasi::seciliCari() const {
    const QModelIndex i = m_grid->currentIndex();
    if (!i.isValid())
        return {};
    return m_suzgec->index(i.row(), BolgeYaslandirmaModeli::CariKod).data(grid::HamDegerRolu).toString();
}

// When a login check is supplied and reports no login, nothing is loaded. On a load failure the
// error is shown and the bookmark is kept. After a successful load the bookmark is cleared and the
// first row becomes current on its customer code column.
void TBolgeYaslandirmaSayfasi::Yenile() {
    if (m_baglam.girisYapildi && !m_baglam.girisYapildi())
        return;
    const Result<void> r = m_yaslandirma.BolgeYenile();
    if (!r) {
        hataGoster(r.error());
        return;
    }
    m_yerImi = QPersistentModelIndex();
    if (m_suzgec->rowCount() > 0)
        m_grid->setCurrentIndex(m_suzgec->index(0, BolgeYaslandirmaModeli::CariKod));
}

// A page is the number of rows that fit in the viewport at the default row height, at least one:
// 400 pixels of 20-pixel rows give 20. The current column is kept, or column 0 when none is
// current.
void TBolgeYaslandirmaSayfasi::gezin(Gezinme gezinme) {
    const int sayfa = std::max(1, m_grid->viewport()->height() /
                                      std::max(1, m_grid->verticalHeader()->defaultSectionSize()));
    const int hedef = gezinmeHedefi(gezinme, m_grid->currentIndex().row(), m_suzgec->rowCount(), sayfa);
    if (hedef < 0)
        return;
    const int kolon = std::max(0, m_grid->currentIndex().column());
    m_grid->setCurrentIndex(m_suzgec->index(hedef, kolon));
    m_grid->setFocus();
}

// Prints only when a customer is selected and the context supplies a statement template.
void TBolgeYaslandirmaSayfasi::CariHareketGoster() {
    const QString kod = seciliCari();
    if (!kod.isEmpty() && m_baglam.dokumSablonu)
        cariHesapYazdir(m_hesap, kod, *m_baglam.dokumSablonu, window());
}

void TBolgeYaslandirmaSayfasi::YaslandirmaGoster() {
    const QString kod = seciliCari();
    if (!kod.isEmpty())
        yaslandirmaYazdir(m_yaslandirma, kod, window());
}

// Shows the current row, counted from 1, among the filtered rows, or 0 when none is current:
// "Kayıt 0 / 12".
void TBolgeYaslandirmaSayfasi::kayitGostergesiniYenile() {
    const int n = m_suzgec->rowCount();
    const int satir = m_grid->currentIndex().row();
    m_kayit->setText(n == 0 ? QStringLiteral("Kayıt yok")
                            : QStringLiteral("Kayıt %1 / %2").arg(satir < 0 ? 0 : satir + 1).arg(n));
}
