/*
 * Builds the two watch-list tabs over KayitModeli grids. The customer tab reads TTakipListesi rows
 * in Yenile and keeps each row's key in m_anahtarlar, in the same order as the grid rows. Satır
 * Sil uses those keys. A double-click hands the row's stock code to the caller's order callback.
 * The control tab takes its column fields from the list's all-rows column names and reloads
 * through its Yenile button.
 */
#include "TakipSayfalari.h"

#include "EylemMenusu.h"
#include "Messages.h"
#include "UrunSunumu.h"

#include <cmath>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

const QString TTakipListesiSayfasi::kSilSorusu = QStringLiteral("Satır silinecek eminmisiniz...");

namespace {

// Builds a single-row-selection, read-only grid. Column widths come from the model's column list,
// in order.
QTableView* tablo(KayitModeli* model, const QString& ad, const QString& erisim, QWidget* parent) {
    auto* g = new QTableView(parent);
    g->setObjectName(ad);
    g->setAccessibleName(erisim);
    g->setModel(model);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    for (int i = 0; i < model->kolonlar().size(); ++i)
        g->setColumnWidth(i, model->kolonlar().at(i).genislik);
    return g;
}

// No model or no rows gives an empty optional, so the action menu receives no view for an empty
// grid.
std::optional<QAbstractItemView*> dolu(QTableView* g) {
    if (!g->model() || g->model()->rowCount() == 0)
        return std::nullopt;
    return g;
}

} // namespace

TTakipListesiSayfasi::TTakipListesiSayfasi(Baglam baglam, QWidget* parent)
    : TSayfa(Sayfa::Siparis, parent)
    , m_b(std::move(baglam)) {
    setWindowTitle(QStringLiteral("Takip Edilecek Stok Listesi"));
    setObjectName(QStringLiteral("takipListesiSayfa"));
    // The order of these six columns must match the order of the values Yenile puts into each row.
    m_model = new KayitModeli({{QStringLiteral("STOK_KODU"), QStringLiteral("Stok Kodu"), 120},
                               {QStringLiteral("STOK_ADI"), QStringLiteral("Stok Adı"), 260},
                               {QStringLiteral("MARKA"), QStringLiteral("Marka"), 100},
                               {QStringLiteral("URETICI_KODU"), QStringLiteral("Üretici Kodu"), 120},
                               {QStringLiteral("MIKTAR"), QStringLiteral("Miktar"), 70},
                               {QStringLiteral("STOK_DURUM"), QStringLiteral("Stok Durumu"), 90}},
                              this);
    m_grid = tablo(m_model, QStringLiteral("takipListesiTableView"), windowTitle(), this);
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid() && m_b.siparisEkle)
            m_b.siparisEkle(m_model->deger(i.row(), QStringLiteral("STOK_KODU")).toString());
    });
    // Satır Sil acts on the grid's current row. With no current index that row is -1, which
    // satirSil refuses.
    m_eylemler.ekle({QStringLiteral("Satır Sil"),
                     QStringLiteral("takipSatirSilAction"),
                     QString(),
                     {},
                     [this](QAbstractItemView* const&) { satirSil(m_grid->currentIndex().row()); }});
    // The shared grid actions are copied into the page's own list after Satır Sil.
    if (m_b.gridEylemleri)
        for (const auto& e : m_b.gridEylemleri->eylemler())
            m_eylemler.ekle(e);
    m_menu = std::make_unique<EylemMenusu<QAbstractItemView*>>(m_grid, m_eylemler,
                                                               [this] { return dolu(m_grid); });
    auto* y = new QVBoxLayout(this);
    y->addWidget(m_grid, 1);
}

TTakipListesiSayfasi::~TTakipListesiSayfasi() = default;

void TTakipListesiSayfasi::sayfaGosterildi() {
    Yenile();
}

void TTakipListesiSayfasi::Yenile() {
    // With no list, or with a login check that reports no user, the shown rows stay as they are.
    // An unset login check counts as logged in.
    if (!m_b.liste || (m_b.girisYapildi && !m_b.girisYapildi()))
        return;
    const Result<QList<TTakipListesi::Satir>> l = m_b.liste->liste();
    if (!l) {
        hataGoster(l.error());
        return;
    }
    QList<QList<QVariant>> satirlar;
    // Keys are cleared only after a successful read, so after a failure the shown rows and their
    // keys stay in step.
    m_anahtarlar.clear();
    for (const TTakipListesi::Satir& s : *l) {
        satirlar << QList<QVariant>{s.stokKodu,
                                    s.stokAdi,
                                    s.marka,
                                    s.ureticiKodu,
                                    qlonglong(std::llround(s.miktar)),
                                    UrunSunumu::stokDurumEtiketi(s.stokDurum)};
        m_anahtarlar << s.inckeyno;
    }
    m_model->satirlariAyarla(std::move(satirlar));
}

void TTakipListesiSayfasi::satirSil(int satir) {
    // An out-of-range row, such as -1 when there is no current row, returns without asking.
    if (!m_b.liste || satir < 0 || satir >= m_anahtarlar.size())
        return;
    if (!OnayAl(kSilSorusu))
        return;
    // The row is deleted by its stored key, not by its grid text. Yenile then rebuilds both the
    // rows and the keys.
    if (const Result<void> r = m_b.liste->satirSil(m_anahtarlar.at(satir)); !r) {
        hataGoster(r.error());
        return;
    }
    Yenile();
}

TTakipKontrolSayfasi::TTakipKontrolSayfasi(const TTakipListesi& liste, const GridEylemleri* gridEylemleri,
                                           QWidget* parent)
    : TSayfa(Sayfa::Plasiyer, parent)
    , m_liste(liste) {
    setWindowTitle(QStringLiteral("Takip Listesi Kontrol"));
    setObjectName(QStringLiteral("takipKontrolSayfa"));
    // The loop below reads these eight titles and widths by the positions of tumListeKolonlari.
    // The field list therefore needs a title and a width at each of its positions.
    static const char* const kBaslik[] = {"Cari Kod",     "Cari İsim",     "Stok Kodu",    "Stok Adı",
                                          "Üretici Kodu", "Plasiyer Kodu", "Kayıt Zamanı", "Marka"};
    static const int kGenislik[] = {90, 220, 120, 220, 110, 90, 130, 100};
    QList<KayitModeli::Kolon> kolonlar;
    const QStringList& alanlar = TTakipListesi::tumListeKolonlari();
    for (int i = 0; i < alanlar.size(); ++i)
        kolonlar << KayitModeli::Kolon{alanlar.at(i), QString::fromUtf8(kBaslik[i]), kGenislik[i]};
    m_model = new KayitModeli(kolonlar, this);
    m_grid = tablo(m_model, QStringLiteral("takipKontrolTableView"), windowTitle(), this);
    // Without grid actions, no context menu is created.
    if (gridEylemleri)
        m_menu = std::make_unique<EylemMenusu<QAbstractItemView*>>(m_grid, *gridEylemleri,
                                                                   [this] { return dolu(m_grid); });
    m_yenile = new QPushButton(QStringLiteral("Yenile"), this);
    m_yenile->setObjectName(QStringLiteral("takipKontrolYenileButton"));
    m_yenile->setAccessibleName(QStringLiteral("Yenile"));
    connect(m_yenile, &QPushButton::clicked, this, &TTakipKontrolSayfasi::Yenile);
    auto* ust = new QHBoxLayout;
    ust->addWidget(m_yenile);
    ust->addStretch();
    auto* y = new QVBoxLayout(this);
    y->addLayout(ust);
    y->addWidget(m_grid, 1);
}

TTakipKontrolSayfasi::~TTakipKontrolSayfasi() = default;

void TTakipKontrolSayfasi::Yenile() {
    const Result<TTakipListesi::Tablo> t = m_liste.tumListe();
    if (!t) {
        hataGoster(t.error());
        return;
    }
    // The read rows replace the model's content entirely. On an error, the earlier rows stay.
    m_model->satirlariAyarla(t->satirlar);
}
