/*
 * Builds the order-follow pages over TSiparisTakip and TSiparisOnay: the "Sipariş" page with
 * unapproved, approved and balance tabs, the approval page, the ready-to-ship and unshippable
 * pages, and the representative's balance page. Each page is a view. Its grids show the logic's
 * models, the approval list through a display proxy, and its buttons and context-menu actions call
 * the logic; every Result error is reported. Loads run when a page or tab is shown, when a button
 * is pressed, or when the logic resets a model. The pages react to those resets to rebind the
 * lines grid or to restore the approval selection.
 */
#include "SiparisTakipSayfalari.h"

#include "EylemMenusu.h"
#include "GridDuzeni.h"
#include "KayitModeli.h"
#include "Messages.h"
#include "SiparisAgacModeli.h"
#include "SiparisOnay.h"
#include "SiparisTakip.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QIdentityProxyModel>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

// Same naming as the closing form's buttons: the caption doubles as accessible name.
QPushButton* dugme(const QString& metin, const QString& ad, QWidget* parent) {
    auto* b = new QPushButton(metin, parent);
    b->setObjectName(ad);
    b->setAccessibleName(metin);
    return b;
}

// Check boxes get the same object-name and accessible-name pair.
QCheckBox* kutu(const QString& metin, const QString& ad, QWidget* parent) {
    auto* c = new QCheckBox(metin, parent);
    c->setObjectName(ad);
    c->setAccessibleName(metin);
    return c;
}

// The page's own actions come first and the shared grid actions are appended after them; the menu
// always targets this one grid.
void menuKur(std::unique_ptr<EylemMenusu<QAbstractItemView*>>& menu, QTableView* grid,
             GridEylemleri& eylemler, const GridEylemleri* gridEylemleri) {
    if (gridEylemleri)
        for (const GridEylemi& e : gridEylemleri->eylemler())
            eylemler.ekle(e);
    menu = std::make_unique<EylemMenusu<QAbstractItemView*>>(
        grid, eylemler, [grid]() -> std::optional<QAbstractItemView*> { return grid; });
}

// The lock pictures of the "Kilit" column: a closed padlock for a locked
// order, an open one for a free order, drawn here.
QIcon kilitResmi(bool kilitli) {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    const QColor renk = kilitli ? QColor(0xb0, 0x30, 0x20) : QColor(0x30, 0x80, 0x40);
    g.setPen(QPen(renk, 1.6));
    QPainterPath kanca;
    if (kilitli) {
        kanca.moveTo(4.5, 8);
        kanca.lineTo(4.5, 5);
        kanca.arcTo(4.5, 1.5, 7, 7, 180, -180);
        kanca.lineTo(11.5, 8);
    } else {
        kanca.moveTo(4.5, 8);
        kanca.lineTo(4.5, 5);
        kanca.arcTo(4.5, 1.5, 7, 7, 180, -180);
        kanca.lineTo(11.5, 6);
        // The open variant draws the same shackle with a shorter right leg and shifts it up and to
        // the right, so it stands off the body.
        kanca.translate(3, -1.5);
    }
    g.drawPath(kanca);
    g.setPen(Qt::NoPen);
    g.setBrush(renk);
    // Body and keyhole are the same for both variants; only the color and the shackle differ.
    g.drawRoundedRect(QRectF(2.5, 7.5, 11, 7.5), 1.5, 1.5);
    g.setBrush(Qt::white);
    g.drawEllipse(QPointF(8, 10.8), 1.2, 1.2);
    return QIcon(p);
}

// How the approval list shows its rows: lock pictures, the lock hint, the
// state in words.
class OnayGorunumu final : public QIdentityProxyModel {
public:
    OnayGorunumu(TSiparisOnay& onay, QObject* parent)
        : QIdentityProxyModel(parent)
        , m_onay(onay)
        , m_kilitli(kilitResmi(true))
        , m_acik(kilitResmi(false)) {
        // Both special columns are found by field name once, here, against the source list.
        setSourceModel(&onay.liste());
        m_kilitKolonu = onay.liste().kolonIndeksi(QStringLiteral("kilitli"));
        m_durumKolonu = onay.liste().kolonIndeksi(QStringLiteral("ONAYLANMIS"));
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (index.column() == m_kilitKolonu) {
            // Reads the source's raw value (EditRole), not its display text, so the mapping below
            // does not depend on how the list formats it.
            const QString k = QIdentityProxyModel::data(index, Qt::EditRole).toString();
            if (role == Qt::DecorationRole)
                return k == QLatin1String("H") ? m_acik : m_kilitli;
            if (role == Qt::DisplayRole)
                return QString();
            if (role == Qt::ToolTipRole)
                return m_onay.kilitIpucu(index.row());
            if (role == Qt::AccessibleTextRole)
                return k == QLatin1String("H") ? QStringLiteral("Açık") : QStringLiteral("Kilitli");
        }
        if (index.column() == m_durumKolonu && role == Qt::DisplayRole) {
            const QString d = QIdentityProxyModel::data(index, Qt::EditRole).toString();
            // Only "H", "E" and "X" are put into words; any other value shows as the list gives
            // it.
            if (d == QLatin1String("H"))
                return QStringLiteral("Beklemede");
            if (d == QLatin1String("E"))
                return QStringLiteral("Aktarildi");
            if (d == QLatin1String("X"))
                return QStringLiteral("Hata Aktarılamadı");
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    TSiparisOnay& m_onay;
    QIcon m_kilitli;
    QIcon m_acik;
    int m_kilitKolonu = -1;
    int m_durumKolonu = -1;
};

QString altBilgiMetni(int sayi, double toplam) {
    // Three orders give "Sipariş Sayısı: 3    Tutar: " followed by tutarMetni's text for the
    // total.
    return QStringLiteral("Sipariş Sayısı: %1    Tutar: %2").arg(sayi).arg(TSiparisOnay::tutarMetni(toplam));
}

} // namespace

QTableView* siparisGridi(QAbstractItemModel* model, const QString& nesneAdi, const QString& erisimAdi,
                         QWidget* parent) {
    auto* g = new QTableView(parent);
    g->setObjectName(nesneAdi);
    g->setAccessibleName(erisimAdi);
    g->setModel(model);
    // Every grid built here is read-only and selects whole rows; the row header is hidden.
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->verticalHeader()->setDefaultSectionSize(22);
    g->verticalHeader()->hide();
    // For a KayitModeli the column list drives the layout: width 0 hides a column and any other
    // width is applied. Other models keep the default widths.
    if (const auto* km = qobject_cast<const KayitModeli*>(model))
        for (int c = 0; c < km->kolonlar().size(); ++c) {
            if (km->kolonlar().at(c).genislik == 0)
                g->setColumnHidden(c, true);
            else
                g->setColumnWidth(c, km->kolonlar().at(c).genislik);
        }
    return g;
}

// ------------------------------------------------------------ order tabs

TSiparisSekmesi::TSiparisSekmesi(TSiparisTakip& takip, bool onaylanmis, const GridEylemleri* gridEylemleri,
                                 QWidget* parent)
    : QWidget(parent)
    , m_takip(takip)
    , m_onaylanmis(onaylanmis) {
    // Both tabs share one TSiparisTakip. The flag picks the tree model and the
    // "onaylanmis"/"onaylanmamis" prefix of the object names.
    SiparisAgacModeli& model = takip.siparisler(onaylanmis);
    const QString on = onaylanmis ? QStringLiteral("onaylanmis") : QStringLiteral("onaylanmamis");
    m_siparisler = siparisGridi(&model, on + QStringLiteral("SiparisTableView"),
                                onaylanmis ? QStringLiteral("Onaylanmış Siparişler")
                                           : QStringLiteral("Onaylanmamış Siparişler"),
                                this);
    m_siparisler->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int c = 0; c < model.siparisKolonlari().size(); ++c)
        m_siparisler->setColumnWidth(c, model.siparisKolonlari().at(c).genislik);
    // The lines grid shows SiparisSatirBasliklari over the same model and is rooted at the current
    // order in satirlariBagla.
    m_basliklar = new SiparisSatirBasliklari(model, this);
    m_satirlar = siparisGridi(m_basliklar, on + QStringLiteral("SatirTableView"),
                              QStringLiteral("Stok Bilgileri"), this);
    for (int c = 0; c < model.satirKolonlari().size(); ++c)
        m_satirlar->setColumnWidth(c, model.satirKolonlari().at(c).genislik);

    // The tab's own action is enabled only while an order is current and calls tekrarSiparis.
    m_eylemler.ekle({QStringLiteral("Sipariş içeriğini sepete ekle"),
                     on + QStringLiteral("TekrarSiparisAction"),
                     {},
                     [this](QAbstractItemView* const&) { return seciliSiparis() >= 0; },
                     [this](QAbstractItemView* const&) { tekrarSiparis(); }});
    menuKur(m_menu, m_siparisler, m_eylemler, gridEylemleri);
    // The lines grid gets a menu only from the shared actions; without them it has none.
    if (gridEylemleri)
        m_satirMenu = std::make_unique<EylemMenusu<QAbstractItemView*>>(
            m_satirlar, *gridEylemleri, [this]() -> std::optional<QAbstractItemView*> { return m_satirlar; });

    auto* grup = new QGroupBox(QStringLiteral("Stok Bilgileri"), this);
    grup->setObjectName(on + QStringLiteral("StokBilgileriGroupBox"));
    (new QVBoxLayout(grup))->addWidget(m_satirlar);
    auto* bolucu = new QSplitter(Qt::Vertical, this);
    bolucu->addWidget(m_siparisler);
    bolucu->addWidget(grup);
    bolucu->setStretchFactor(0, 3);
    bolucu->setStretchFactor(1, 2);
    (new QVBoxLayout(this))->addWidget(bolucu);

    // After every reload the first order becomes current when there is one. The lines grid is
    // rebound in any case, because a reset leaves the old root index invalid.
    connect(&model, &QAbstractItemModel::modelReset, this, [this] {
        if (m_takip.siparisler(m_onaylanmis).siparisSayisi() > 0)
            m_siparisler->setCurrentIndex(m_siparisler->model()->index(0, 0));
        satirlariBagla();
    });
    // Moving to another order rebinds the lines.
    connect(m_siparisler->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { satirlariBagla(); });
    satirlariBagla();
}

TSiparisSekmesi::~TSiparisSekmesi() = default;

int TSiparisSekmesi::seciliSiparis() const {
    const QModelIndex i = m_siparisler->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void TSiparisSekmesi::satirlariBagla() {
    const int s = seciliSiparis();
    // Without a current order the lines' grid shows nothing.
    m_satirlar->setRootIndex(s >= 0 ? m_basliklar->index(s, 0) : m_basliklar->index(-1, 0));
    // The lines grid is also disabled, so it takes no input while no order is current.
    m_satirlar->setEnabled(s >= 0);
}

void TSiparisSekmesi::yukle() {
    // Reloads this tab's list through the logic; the view follows through modelReset.
    if (const Result<void> r = m_takip.siparisleriYukle(m_onaylanmis); !r)
        sorguHatasiBildir(r.error());
}

void TSiparisSekmesi::tekrarSiparis() {
    // Passes -1 when no order is current; the menu action is disabled in that case.
    const Result<TSiparisTakip::TekrarSonucu> r = m_takip.tekrarSiparis(m_onaylanmis, seciliSiparis());
    if (!r)
        sorguHatasiBildir(r.error());
}

// ------------------------------------------------------------ "Sipariş" page

TSiparisSayfasi::TSiparisSayfasi(Baglam baglam, QWidget* parent)
    : TSayfa(Sayfa::Siparis, parent)
    , m_baglam(std::move(baglam))
    , m_sekmeler(new QTabWidget(this)) {
    // The Baglam must carry a takip; it is dereferenced here without a test.
    TSiparisTakip& takip = *m_baglam.takip;
    m_sekmeler->setObjectName(QStringLiteral("siparisTabWidget"));
    m_sekmeler->setAccessibleName(QStringLiteral("Sipariş"));
    m_bekleyen = new TSiparisSekmesi(takip, false, m_baglam.gridEylemleri, m_sekmeler);
    m_onaylanan = new TSiparisSekmesi(takip, true, m_baglam.gridEylemleri, m_sekmeler);
    // The tab order is fixed: 0 unapproved, 1 approved, 2 balances. sekmeGosterildi and
    // bakiyeleriGetirVeGoster go by these indexes.
    m_sekmeler->addTab(m_bekleyen, QStringLiteral("Onaylanmamış Siparişler"));
    m_sekmeler->addTab(m_onaylanan, QStringLiteral("Onaylanmış Siparişler"));

    auto* bakiye = new QWidget(m_sekmeler);
    // The optional bugun function supplies today's date for the default range; without it the
    // system date is used.
    const QDate bugun = m_baglam.bugun ? m_baglam.bugun() : QDate::currentDate();
    const auto tarih = [bakiye](const QDate& d, const QString& ad, const QString& etiket) {
        auto* e = new QDateEdit(d, bakiye);
        e->setObjectName(ad);
        e->setAccessibleName(etiket);
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        return e;
    };
    m_ilk = tarih(TSiparisTakip::varsayilanIlkTarih(bugun), QStringLiteral("ilkTarihDateEdit"),
                  QStringLiteral("Başlangıç Tarihi"));
    m_son = tarih(TSiparisTakip::varsayilanSonTarih(bugun), QStringLiteral("sonTarihDateEdit"),
                  QStringLiteral("Bitiş Tarihi"));
    m_getir = dugme(QStringLiteral("Getir"), QStringLiteral("bakiyeGetirButton"), bakiye);
    m_islemler = dugme(QStringLiteral("Sipariş İşlemleri"), QStringLiteral("siparisIslemleriButton"), bakiye);
    m_bakiyeGrid = siparisGridi(&takip.bakiyeler(), QStringLiteral("siparisBakiyeTableView"),
                                QStringLiteral("Sipariş Bakiyeleri"), bakiye);
    m_bakiyeEylemleri.ekle(
        {QStringLiteral("Sepet'e ekle (Sipariş İptal Kaydı da oluşturur)"),
         QStringLiteral("bakiyeSepeteEkleAction"),
         {},
         [this](QAbstractItemView* const&) { return m_bakiyeGrid->currentIndex().isValid(); },
         [this](QAbstractItemView* const&) { bakiyeyiSepeteEkle(); }});
    // Offered only when a watch-list handler was given; it passes the current row's "stok_kodu"
    // and "stok_adi".
    if (m_baglam.takipListesineEkle)
        m_bakiyeEylemleri.ekle(
            {QStringLiteral("Takip Listesine Ekle"),
             QStringLiteral("bakiyeTakipListesineEkleAction"),
             {},
             [this](QAbstractItemView* const&) { return m_bakiyeGrid->currentIndex().isValid(); },
             [this](QAbstractItemView* const&) {
                 const int satir = m_bakiyeGrid->currentIndex().row();
                 const KayitModeli& m = m_baglam.takip->bakiyeler();
                 m_baglam.takipListesineEkle(m.deger(satir, QStringLiteral("stok_kodu")).toString(),
                                             m.deger(satir, QStringLiteral("stok_adi")).toString());
             }});
    menuKur(m_bakiyeMenu, m_bakiyeGrid, m_bakiyeEylemleri, m_baglam.gridEylemleri);

    auto* ust = new QHBoxLayout;
    auto* ilkEtiket = new QLabel(QStringLiteral("Başlangıç Tarihi"), bakiye);
    ilkEtiket->setBuddy(m_ilk);
    auto* sonEtiket = new QLabel(QStringLiteral("Bitiş Tarihi"), bakiye);
    sonEtiket->setBuddy(m_son);
    ust->addWidget(ilkEtiket);
    ust->addWidget(m_ilk);
    ust->addWidget(sonEtiket);
    ust->addWidget(m_son);
    ust->addWidget(m_getir);
    ust->addStretch();
    ust->addWidget(m_islemler);
    auto* y = new QVBoxLayout(bakiye);
    y->addLayout(ust);
    y->addWidget(m_bakiyeGrid, 1);
    m_sekmeler->addTab(bakiye, QStringLiteral("Sipariş Bakiyeleri"));
    (new QVBoxLayout(this))->addWidget(m_sekmeler);

    connect(m_getir, &QPushButton::clicked, this, &TSiparisSayfasi::Getir);
    connect(m_islemler, &QPushButton::clicked, this, [this] {
        // Does nothing until balances have been fetched (acikMi) with at least one row, or when no
        // handler was given.
        if (m_baglam.takip->bakiyeler().acikMi() && m_baglam.takip->bakiyeler().rowCount() > 0 &&
            m_baglam.siparisIslemleri)
            m_baglam.siparisIslemleri();
    });
    // Each tab switch reloads the tab now shown.
    connect(m_sekmeler, &QTabWidget::currentChanged, this, &TSiparisSayfasi::sekmeGosterildi);
}

TSiparisSayfasi::~TSiparisSayfasi() = default;

void TSiparisSayfasi::sayfaGosterildi() {
    // The button shows only when plasiyerMi is given and returns true.
    m_islemler->setVisible(m_baglam.plasiyerMi && m_baglam.plasiyerMi());
    sekmeGosterildi(m_sekmeler->currentIndex());
}

void TSiparisSayfasi::sekmeGosterildi(int sekme) {
    // Nothing loads while the page is hidden or, when a login test is given, before login. A
    // missing test counts as logged in.
    if (!isVisible() || (m_baglam.girisYapildi && !m_baglam.girisYapildi()))
        return;
    // Index 2 and any later tab fetch the balances.
    if (sekme == 0)
        m_bekleyen->yukle();
    else if (sekme == 1)
        m_onaylanan->yukle();
    else
        Getir();
}

void TSiparisSayfasi::Getir() {
    // The login test is repeated here because the "Getir" button calls this method directly.
    if (m_baglam.girisYapildi && !m_baglam.girisYapildi())
        return;
    if (const Result<void> r = m_baglam.takip->bakiyeleriGetir(m_ilk->date(), m_son->date()); !r)
        sorguHatasiBildir(r.error());
}

bool TSiparisSayfasi::bakiyeleriGetirVeGoster() {
    Getir();
    if (m_baglam.takip->bakiyeler().rowCount() == 0)
        return false;
    // The blocker stops currentChanged, so switching to the balance tab here does not run Getir a
    // second time. With no rows the tab is left as it was and the method returns false.
    const QSignalBlocker b(m_sekmeler);
    m_sekmeler->setCurrentIndex(2);
    return true;
}

void TSiparisSayfasi::bakiyeyiSepeteEkle() {
    const QModelIndex i = m_bakiyeGrid->currentIndex();
    const QDate bugun = m_baglam.bugun ? m_baglam.bugun() : QDate::currentDate();
    // Passes -1 when no row is current; what that means is left to the logic.
    const Result<TSiparisTakip::BakiyeSonucu> r =
        m_baglam.takip->bakiyeyiSepeteEkle(i.isValid() ? i.row() : -1, bugun);
    if (!r)
        sorguHatasiBildir(r.error());
}

void TSiparisSayfasi::musteriDegisti() {
    // The cached lists are cleared at once; a hidden page reloads only when sayfaGosterildi next
    // runs.
    m_baglam.takip->temizle();
    if (isVisible())
        sekmeGosterildi(m_sekmeler->currentIndex());
}

// ------------------------------------------------------------ "Sipariş Onay"

TSiparisOnaySayfasi::TSiparisOnaySayfasi(Baglam baglam, QWidget* parent)
    : TSayfa(Sayfa::SatisDestek, parent)
    , m_baglam(std::move(baglam)) {
    setWindowTitle(QStringLiteral("Sipariş Onay"));
    TSiparisOnay& onay = *m_baglam.onay;
    // The grid shows the approval list through OnayGorunumu. Rows are one to one with the list's
    // rows, so row numbers pass straight to TSiparisOnay.
    auto* gorunum = new OnayGorunumu(onay, this);
    m_grid =
        siparisGridi(gorunum, QStringLiteral("siparisOnayTableView"), QStringLiteral("Sipariş Onay"), this);
    // siparisGridi sees only the proxy, not a KayitModeli, so the configured widths and hidden
    // columns are applied here.
    for (int c = 0; c < onay.liste().kolonlar().size(); ++c) {
        if (onay.liste().kolonlar().at(c).genislik == 0)
            m_grid->setColumnHidden(c, true);
        else
            m_grid->setColumnWidth(c, onay.liste().kolonlar().at(c).genislik);
    }
    // The last visible width of each column, for the layout store.
    for (int c = 0; c < onay.liste().kolonlar().size(); ++c)
        m_sonGenislik.insert(c, onay.liste().kolonlar().at(c).genislik);
    // Hiding a column resizes its section to 0. Skipping zero sizes keeps the width it had while
    // visible, so a 120-wide column still records 120 after it is hidden.
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int c, int, int yeni) {
        if (yeni > 0)
            m_sonGenislik.insert(c, yeni);
    });
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The viewport, not the grid, receives the tooltip events; see eventFilter.
    m_grid->viewport()->installEventFilter(this);
    m_altBilgi = new QLabel(this);
    m_altBilgi->setObjectName(QStringLiteral("siparisOnayAltBilgiLabel"));
    m_altBilgi->setAccessibleName(QStringLiteral("Sipariş Onay alt bilgi"));
    m_altBilgi->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_yenile = dugme(QStringLiteral("Yenile"), QStringLiteral("onayYenileButton"), this);
    m_ac = dugme(QStringLiteral("Sipariş Aç"), QStringLiteral("siparisAcButton"), this);
    m_kilit = dugme(QStringLiteral("Kilitle / Aç"), QStringLiteral("kilitleButton"), this);
    m_ses = kutu(QStringLiteral("Ses"), QStringLiteral("sesCheckBox"), this);
    m_mesaj = kutu(QStringLiteral("Mesaj"), QStringLiteral("mesajCheckBox"), this);
    m_kilitli =
        kutu(QStringLiteral("Kilitliler Gelmesin"), QStringLiteral("kilitlilerGelmesinCheckBox"), this);
    // The boxes start from the logic's fields and write back on each toggle, so the logic's next
    // run reads the current choice.
    m_ses->setChecked(onay.ses);
    m_mesaj->setChecked(onay.mesaj);
    m_kilitli->setChecked(onay.kilitlilerGelmesin);
    connect(m_ses, &QCheckBox::toggled, this, [&onay](bool b) { onay.ses = b; });
    connect(m_mesaj, &QCheckBox::toggled, this, [&onay](bool b) { onay.mesaj = b; });
    connect(m_kilitli, &QCheckBox::toggled, this, [&onay](bool b) { onay.kilitlilerGelmesin = b; });

    const auto satirVar = [this](QAbstractItemView* const&) { return guncelSatir() >= 0; };
    // Enabled with at least one selected row; it hands the sorted order numbers to the aktar
    // handler, if one was given.
    m_eylemler.ekle({QStringLiteral("Netsis'e Aktar ve Yazdır"),
                     QStringLiteral("netsiseAktarAction"),
                     {},
                     [this](QAbstractItemView* const&) { return !seciliSiparisler().isEmpty(); },
                     [this](QAbstractItemView* const&) {
                         if (m_baglam.aktar)
                             m_baglam.aktar(seciliSiparisler());
                     }});
    m_eylemler.ekle({QStringLiteral("Cari Kodu kopyala"),
                     QStringLiteral("cariKoduKopyalaAction"),
                     {},
                     satirVar,
                     [this](QAbstractItemView* const&) { CariKoduKopyala(); }});
    // Enabled only on a current row whose error text is not empty.
    m_eylemler.ekle({QStringLiteral("Hata  Göster"),
                     QStringLiteral("hataGosterAction"),
                     {},
                     [this](QAbstractItemView* const&) {
                         return guncelSatir() >= 0 && !m_baglam.onay->hataAciklamasi(guncelSatir()).isEmpty();
                     },
                     [this](QAbstractItemView* const&) { HataGoster(); }});
    menuKur(m_menu, m_grid, m_eylemler, m_baglam.gridEylemleri);

    auto* ust = new QHBoxLayout;
    ust->addWidget(m_yenile);
    ust->addWidget(m_ac);
    ust->addWidget(m_kilit);
    ust->addSpacing(16);
    ust->addWidget(m_ses);
    ust->addWidget(m_mesaj);
    ust->addWidget(m_kilitli);
    ust->addStretch();
    auto* y = new QVBoxLayout(this);
    y->addLayout(ust);
    y->addWidget(m_grid, 1);
    y->addWidget(m_altBilgi);

    connect(m_yenile, &QPushButton::clicked, this, &TSiparisOnaySayfasi::Yenile);
    connect(m_ac, &QPushButton::clicked, this, &TSiparisOnaySayfasi::SiparisAc);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, &TSiparisOnaySayfasi::SiparisAc);
    // Needs orders in the list, a current row and a kilitle handler; the row index, not the order
    // number, is passed.
    connect(m_kilit, &QPushButton::clicked, this, [this] {
        if (m_baglam.onay->siparisSayisi() > 0 && guncelSatir() >= 0 && m_baglam.kilitle)
            m_baglam.kilitle(guncelSatir());
    });
    // Every refresh (the timer's too) keeps the selection by order number.
    connect(&onay.liste(), &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { m_secim = seciliSiparisler(); });
    // The order numbers are saved just before the reset and mapped back to rows after it, because
    // row positions may change.
    connect(&onay.liste(), &QAbstractItemModel::modelReset, this, [this] { listeYenilendi(m_secim); });
    // The footer is written once now, before any load.
    altBilgiyiYaz();
}

TSiparisOnaySayfasi::~TSiparisOnaySayfasi() = default;

void TSiparisOnaySayfasi::duzeniBagla(KontrolDurumDeposu& depo, const QString& gridAdi) {
    // The store's callbacks hold a QPointer, so after the page is destroyed they read 0 or false
    // and write nothing.
    QPointer<TSiparisOnaySayfasi> sayfa(this);
    const QList<KayitModeli::Kolon> kolonlar = m_baglam.onay->liste().kolonlar();
    // Maps a field name to its column by the list's "alan"; a name not in the list gives -1.
    auto sira = [kolonlar](const QString& ad) {
        for (int c = 0; c < kolonlar.size(); ++c)
            if (kolonlar.at(c).alan == ad)
                return c;
        return -1;
    };
    grid_duzeni::Kolonlar k;
    for (const KayitModeli::Kolon& c : kolonlar)
        k.adlar << c.alan;
    k.genislik = [sayfa, sira](const QString& ad) {
        // Reports the last visible width, even for a column that is hidden now.
        return sayfa ? sayfa->m_sonGenislik.value(sira(ad)) : 0;
    };
    // A width from the store is always stored, but is applied at once only to a visible column; a
    // hidden one gets it when shown.
    k.genislikYaz = [sayfa, sira](const QString& ad, int w) {
        if (sayfa) {
            sayfa->m_sonGenislik.insert(sira(ad), w);
            if (!sayfa->m_grid->isColumnHidden(sira(ad)))
                sayfa->m_grid->setColumnWidth(sira(ad), w);
        }
    };
    k.gorunur = [sayfa, sira](const QString& ad) {
        return sayfa && !sayfa->m_grid->isColumnHidden(sira(ad));
    };
    k.gorunurYaz = [sayfa, sira](const QString& ad, bool gorunur) {
        if (!sayfa)
            return;
        // Showing a column restores its stored width. A column hidden at 80 that the store then
        // set to 120 comes back at 120.
        sayfa->m_grid->setColumnHidden(sira(ad), !gorunur);
        if (gorunur)
            sayfa->m_grid->setColumnWidth(sira(ad), sayfa->m_sonGenislik.value(sira(ad)));
    };
    grid_duzeni::bagla(depo, gridAdi, k);
}

QList<qlonglong> TSiparisOnaySayfasi::seciliSiparisler() const {
    QList<qlonglong> out;
    for (const QModelIndex& i : m_grid->selectionModel()->selectedRows())
        out.append(m_baglam.onay->siparisNo(i.row()));
    // One number per selected row, sorted ascending whatever the row order.
    std::sort(out.begin(), out.end());
    return out;
}

int TSiparisOnaySayfasi::guncelSatir() const {
    const QModelIndex i = m_grid->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void TSiparisOnaySayfasi::listeYenilendi(const QList<qlonglong>& secili) {
    QItemSelection secim;
    // Only the rows the logic returns for the saved numbers are selected again.
    const QList<int> satirlar = m_baglam.onay->satirlar(secili);
    QAbstractItemModel* m = m_grid->model();
    for (int s : satirlar)
        secim.select(m->index(s, 0), m->index(s, m->columnCount() - 1));
    if (!satirlar.isEmpty()) {
        // The first found row becomes current at column 1 without touching the selection. With no
        // rows found, nothing is selected or made current here.
        m_grid->selectionModel()->setCurrentIndex(m->index(satirlar.first(), 1),
                                                  QItemSelectionModel::NoUpdate);
        m_grid->selectionModel()->select(secim, QItemSelectionModel::ClearAndSelect);
    }
    altBilgiyiYaz();
}

void TSiparisOnaySayfasi::altBilgiyiYaz() {
    // When the logic reports the list as stale, a note about the failed last refresh goes ahead of
    // the count and total.
    QString metin = altBilgiMetni(m_baglam.onay->siparisSayisi(), m_baglam.onay->toplamTutar());
    if (m_baglam.onay->bayat())
        metin = QStringLiteral("Liste güncel değil (son yenileme başarısız)    ") + metin;
    m_altBilgi->setText(metin);
}

void TSiparisOnaySayfasi::sayfaGosterildi() {
    // Loads only while the list has never been opened; later shows keep the list as it is.
    if (!m_baglam.onay->liste().acikMi())
        Yenile();
}

void TSiparisOnaySayfasi::Yenile() {
    const Result<void> r = m_baglam.onay->yenile(TSiparisOnay::Kaynak::Dugme);
    if (!r)
        hataGoster(r.error());
    // The footer is rewritten even after a failure, so it follows the logic's state after the
    // attempt.
    altBilgiyiYaz();
}

void TSiparisOnaySayfasi::SiparisAc() {
    const int satir = guncelSatir();
    // Rows the logic does not report as openable are ignored.
    if (m_baglam.onay->acilabilirMi(satir) != TSiparisOnay::Acma::Acilabilir)
        return;
    if (m_baglam.siparisAc)
        m_baglam.siparisAc(int(m_baglam.onay->siparisNo(satir)));
    // The list is refreshed after the handler returns, and also when no handler is set.
    const Result<void> r = m_baglam.onay->yenile(TSiparisOnay::Kaynak::Diger);
    if (!r)
        hataGoster(r.error());
}

void TSiparisOnaySayfasi::CariKoduKopyala() {
    if (guncelSatir() >= 0)
        QApplication::clipboard()->setText(m_baglam.onay->cariKodu(guncelSatir()));
}

void TSiparisOnaySayfasi::HataGoster() {
    const QString hata = guncelSatir() >= 0 ? m_baglam.onay->hataAciklamasi(guncelSatir()) : QString();
    if (hata.isEmpty())
        return;
    if (m_baglam.hataGoster) {
        m_baglam.hataGoster(int(m_baglam.onay->siparisNo(guncelSatir())), hata);
        // "Tekrar Dene" may have sent the order back: the list again.
        if (const Result<void> r = m_baglam.onay->yenile(TSiparisOnay::Kaynak::Diger); !r)
            hataGoster(r.error());
    } else {
        // Without a handler the error text is shown as a warning message.
        MesajGoster(hata, MesajUyari);
    }
}

bool TSiparisOnaySayfasi::eventFilter(QObject* nesne, QEvent* olay) {
    // The lock hint over the "Kilit" column.
    if (nesne == m_grid->viewport() && olay->type() == QEvent::ToolTip) {
        auto* h = static_cast<QHelpEvent*>(olay);
        const QModelIndex i = m_grid->indexAt(h->pos());
        // Every tooltip event over the viewport is consumed. An empty hint hides any tooltip
        // already shown, and the proxy's ToolTipRole is never shown through the default path.
        const QString ipucu = i.isValid() && i.column() == 6 ? m_baglam.onay->kilitIpucu(i.row()) : QString();
        if (ipucu.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(h->globalPos(), ipucu, m_grid);
        return true;
    }
    return TSayfa::eventFilter(nesne, olay);
}

// ------------------------------------------------------------ "Sevke Hazır", "Sevk Edilemeyen"

TSevkSayfasi::TSevkSayfasi(TSiparisOnay& onay, bool hazir, const GridEylemleri* gridEylemleri,
                           std::function<void(const QString&)> birlestir, QWidget* parent)
    : TSayfa(Sayfa::SatisDestek, parent)
    , m_onay(onay)
    , m_hazir(hazir) {
    setWindowTitle(hazir ? QStringLiteral("Sevke Hazır") : QStringLiteral("Sevk Edilemeyen"));
    // The flag picks the model, the title and every object name.
    KayitModeli& model = hazir ? onay.sevkeHazir() : onay.sevkEdilemeyen();
    m_grid = siparisGridi(
        &model, hazir ? QStringLiteral("sevkeHazirTableView") : QStringLiteral("sevkEdilemeyenTableView"),
        windowTitle(), this);
    m_yenile =
        dugme(QStringLiteral("Yenile"),
              hazir ? QStringLiteral("sevkeHazirYenileButton") : QStringLiteral("sevkEdilemeyenYenileButton"),
              this);
    m_altBilgi = new QLabel(this);
    m_altBilgi->setObjectName(hazir ? QStringLiteral("sevkeHazirAltBilgiLabel")
                                    : QStringLiteral("sevkEdilemeyenAltBilgiLabel"));
    if (gridEylemleri)
        m_menu = std::make_unique<EylemMenusu<QAbstractItemView*>>(
            m_grid, *gridEylemleri, [this]() -> std::optional<QAbstractItemView*> { return m_grid; });
    auto* ust = new QHBoxLayout;
    ust->addWidget(m_yenile);
    ust->addStretch();
    auto* y = new QVBoxLayout(this);
    y->addLayout(ust);
    y->addWidget(m_grid, 1);
    y->addWidget(m_altBilgi);
    connect(m_yenile, &QPushButton::clicked, this, &TSevkSayfasi::Yenile);
    // Only the ready-to-ship page reacts to double clicks; it passes the clicked row's "CARI_KOD"
    // to birlestir.
    if (hazir && birlestir)
        connect(m_grid, &QAbstractItemView::doubleClicked, this, [this, birlestir](const QModelIndex& i) {
            birlestir(m_onay.sevkeHazir().deger(i.row(), QStringLiteral("CARI_KOD")).toString());
        });
}

TSevkSayfasi::~TSevkSayfasi() = default;

void TSevkSayfasi::Yenile() {
    // Even after a failed refresh, the footer is rebuilt from whatever rows the model holds.
    const Result<void> r = m_hazir ? m_onay.sevkeHazirYenile() : m_onay.sevkEdilemeyenYenile();
    if (!r)
        hataGoster(r.error());
    const KayitModeli& model = m_hazir ? m_onay.sevkeHazir() : m_onay.sevkEdilemeyen();
    double kalan = 0;
    // The footer sums "kalantutar" over every row. Two rows of 100.5 and 49.5 give "Satır: 2" and
    // tutarMetni's text for 150.
    for (int i = 0; i < model.rowCount(); ++i)
        kalan += model.deger(i, QStringLiteral("kalantutar")).toDouble();
    m_altBilgi->setText(QStringLiteral("Satır: %1    Kalan Tutar: %2")
                            .arg(model.rowCount())
                            .arg(TSiparisOnay::tutarMetni(kalan)));
}

// ------------------------------------------------------------ "Müşteri Sipariş Bakiyeleri"

TPlsSiparisBakiyeSayfasi::TPlsSiparisBakiyeSayfasi(TSiparisTakip& takip, const GridEylemleri* gridEylemleri,
                                                   std::function<bool()> girisYapildi, QWidget* parent)
    : TSayfa(Sayfa::Plasiyer, parent)
    , m_takip(takip)
    , m_girisYapildi(std::move(girisYapildi)) {
    setWindowTitle(QStringLiteral("Müşteri Sipariş Bakiyeleri"));
    m_grid = siparisGridi(&takip.plsBakiyeleri(), QStringLiteral("plsSiparisBakiyeTableView"), windowTitle(),
                          this);
    m_yenile = dugme(QStringLiteral("Yenile"), QStringLiteral("plsBakiyeYenileButton"), this);
    if (gridEylemleri)
        m_menu = std::make_unique<EylemMenusu<QAbstractItemView*>>(
            m_grid, *gridEylemleri, [this]() -> std::optional<QAbstractItemView*> { return m_grid; });
    auto* ust = new QHBoxLayout;
    ust->addWidget(m_yenile);
    ust->addStretch();
    auto* y = new QVBoxLayout(this);
    y->addLayout(ust);
    y->addWidget(m_grid, 1);
    connect(m_yenile, &QPushButton::clicked, this, &TPlsSiparisBakiyeSayfasi::Yenile);
}

TPlsSiparisBakiyeSayfasi::~TPlsSiparisBakiyeSayfasi() = default;

void TPlsSiparisBakiyeSayfasi::Yenile() {
    // When a login test is given, nothing is read before login.
    if (m_girisYapildi && !m_girisYapildi())
        return;
    if (const Result<void> r = m_takip.plsBakiyeleriYenile(); !r)
        hataGoster(r.error());
}
