/*
 * Builds the two ageing tabs that share one TYaslandirma. The pending-documents tab shows the
 * cheque-and-bill model with a summed footer and fetches on Getir. The ageing tab shows the
 * on-screen ageing model through a proxy that paints flagged rows, adds a footer and has a header
 * panel of read-only boxes filled from the ageing's header. Both grids get the shared read-only
 * setup from finansGridiHazirla, plus a context menu when grid actions are given. Goster fetches a
 * customer's on-screen ageing, refreshes the header boxes and reports whether the result is red.
 */
#include "YaslandirmaSekmeleri.h"

#include "EylemMenusu.h"
#include "GridAltBilgisi.h"
#include "Messages.h"

#include <QColor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Draws the rows the model marks red with the overdue background.
class KirmiziSatirlar final : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // Only the background role changes: a row whose KirmiziRolu value is true gets the overdue
    // colour, and every other role comes from the source unchanged.
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::BackgroundRole &&
            QIdentityProxyModel::data(index, EkranYaslandirmaModeli::KirmiziRolu).toBool())
            return QColor(255, 119, 119);
        return QIdentityProxyModel::data(index, role);
    }
};

} // namespace

QLineEdit* sonucKutusu(const QString& ad, const QString& erisimAdi, QWidget* ebeveyn, const QString& metin) {
    auto* k = new QLineEdit(metin, ebeveyn);
    k->setObjectName(ad);
    k->setAccessibleName(erisimAdi);
    k->setReadOnly(true);
    k->setAlignment(Qt::AlignRight);
    return k;
}

void finansGridiHazirla(QTableView& grid, const QString& ad, const QString& erisimAdi) {
    grid.setObjectName(ad);
    grid.setAccessibleName(erisimAdi);
    grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid.setSelectionBehavior(QAbstractItemView::SelectRows);
    grid.setSortingEnabled(false);
    grid.horizontalHeader()->setSectionsMovable(false);
    grid.horizontalHeader()->setFixedHeight(20);
    grid.verticalHeader()->setDefaultSectionSize(22);
    grid.verticalHeader()->hide();
    // Widths come from the model's column definitions only when the model is a KayitModeli; any
    // other model, such as a proxy, keeps the default widths.
    if (const auto* km = qobject_cast<const KayitModeli*>(grid.model()))
        for (int c = 0; c < km->kolonlar().size(); ++c)
            grid.setColumnWidth(c, km->kolonlar().at(c).genislik);
}

// The footer sums the Tutar column of the same cheque model the grid shows, in the given number
// format.
TBekleyenEvrakSekmesi::TBekleyenEvrakSekmesi(TYaslandirma& yaslandirma, const GridEylemleri* gridEylemleri,
                                             QWidget* parent)
    : QWidget(parent)
    , m_yaslandirma(yaslandirma)
    , m_getir(new QPushButton(QStringLiteral("Getir"), this))
    , m_grid(new QTableView(this))
    , m_toplam(yaslandirma.cekSenet(),
               {{CekSenetModeli::Tutar, AltBilgiModeli::Toplam, QStringLiteral("###,##0.00")}}) {
    m_getir->setObjectName(QStringLiteral("evrakGetirButton"));
    m_getir->setAccessibleName(QStringLiteral("Getir"));
    m_grid->setModel(&yaslandirma.cekSenet());
    finansGridiHazirla(*m_grid, QStringLiteral("bekleyenEvrakTableView"),
                       QStringLiteral("Beklemedeki evraklar"));
    m_grid->setColumnHidden(CekSenetModeli::CiroTarih, true);
    m_grid->setColumnHidden(CekSenetModeli::CiroIsim, true);
    // Columns fit the width.
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // The footer is created only after the grid has its model, widths and hidden columns, because
    // it copies them when it is constructed.
    m_altBilgi = new GridAltBilgisi(*m_grid, m_toplam, this);
    if (gridEylemleri)
        m_menu = std::make_unique<EylemMenusu<QAbstractItemView*>>(
            m_grid, *gridEylemleri, [this]() -> std::optional<QAbstractItemView*> { return m_grid; });
    auto* ust = new QHBoxLayout;
    ust->addWidget(m_getir);
    ust->addStretch();
    auto* y = new QVBoxLayout(this);
    y->addLayout(ust);
    y->addWidget(m_grid, 1);
    y->addWidget(m_altBilgi);
    connect(m_getir, &QPushButton::clicked, this, &TBekleyenEvrakSekmesi::Getir);
}

TBekleyenEvrakSekmesi::~TBekleyenEvrakSekmesi() = default;

QTableView* TBekleyenEvrakSekmesi::altBilgi() const {
    return m_altBilgi;
}

void TBekleyenEvrakSekmesi::Getir() {
    const Result<void> r = m_yaslandirma.CekSenetGetir();
    // A failed fetch is shown, and getirildi is emitted either way.
    if (!r)
        hataGoster(r.error());
    emit getirildi();
}

// A missing clock falls back to the system date. The footer sums Tutar and takes the largest Gun,
// with Telafi given as a further field of that entry.
TYaslandirmaSekmesi::TYaslandirmaSekmesi(TYaslandirma& yaslandirma, const GridEylemleri* gridEylemleri,
                                         std::function<QDate()> bugun, QWidget* parent)
    : QWidget(parent)
    , m_yaslandirma(yaslandirma)
    , m_bugun(bugun ? std::move(bugun) : [] { return QDate::currentDate(); })
    , m_grid(new QTableView(this))
    , m_toplam(yaslandirma.ekran(),
               {{EkranYaslandirmaModeli::Tutar, AltBilgiModeli::Toplam, QStringLiteral("#,###.##")},
                {EkranYaslandirmaModeli::Gun, AltBilgiModeli::EnBuyuk, QStringLiteral("#,###.##"),
                 EkranYaslandirmaModeli::Telafi}}) {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("yaslandirmaBaslikPaneli"));
    auto* izgara = new QGridLayout(panel);
    auto* uyari = new QLabel(
        QStringLiteral("VADESİ GELEN FATURALARINIZ BİLGİNİZE SUNULMAK ÜZERE KIRMIZI İLE RENKLENDİRİLMİŞTİR."),
        panel);
    uyari->setObjectName(QStringLiteral("yaslandirmaUyariLabel"));
    QFont kalin = uyari->font();
    kalin.setBold(true);
    uyari->setFont(kalin);
    izgara->addWidget(uyari, 0, 0, 1, 6);
    // Caption, boxes on the row, column of the caption.
    struct Satir {
        const char* etiket;
        int kutuSayisi;
        int satir;
        int kolon;
    };
    // Each caption takes a column and its boxes take the next ones: "Kod:" at row 1, column 0 puts
    // its box in column 1, and "İl / İlçe" with two boxes fills columns 1 and 2.
    const Satir satirlar[] = {
        {"Kod:", 1, 1, 0},
        {"Ünvanı :", 1, 2, 0},
        {"Adres :", 1, 3, 0},
        {"İl / İlçe", 2, 4, 0},
        {"Telefon :", 1, 5, 0},
        {"MKÖ:", 1, 1, 3},
        {"OPS:", 1, 2, 3},
        {"SCL:", 1, 3, 3},
        {"NOT:", 1, 4, 3},
        {"Toplam Gecikme Günü", 1, 5, 3},
        {"Kabuledilebilir Gecikme Günü :", 1, 6, 3},
        {"Vade Kontrol  :", 2, 6, 0},
    };
    for (const Satir& s : satirlar) {
        const QString etiket = QString::fromUtf8(s.etiket);
        auto* l = new QLabel(etiket, panel);
        izgara->addWidget(l, s.satir, s.kolon);
        for (int i = 0; i < s.kutuSayisi; ++i) {
            auto* k = new QLineEdit(panel);
            k->setReadOnly(true);
            // The accessible name is the caption without its colon and outer spaces, so "Kod:"
            // gives "Kod"; the second box adds " (2)".
            const QString ad = etiket.trimmed().remove(QLatin1Char(':')).trimmed();
            k->setAccessibleName(i == 0 ? ad : ad + QStringLiteral(" (2)"));
            k->setObjectName(QStringLiteral("yaslandirmaKutu%1LineEdit").arg(m_kutular.size()));
            l->setBuddy(i == 0 ? k : l->buddy());
            izgara->addWidget(k, s.satir, s.kolon + 1 + i);
            // The lookup key is the raw caption, with "#2" added for the second box, so kutu must
            // be given the caption exactly as written here, trailing colons and spaces included.
            m_kutular.append({etiket + (i == 0 ? QString() : QStringLiteral("#2")), k});
        }
    }
    izgara->setColumnStretch(1, 1);
    izgara->setColumnStretch(4, 1);

    auto* renkli = new KirmiziSatirlar(this);
    renkli->setSourceModel(&yaslandirma.ekran());
    m_grid->setModel(renkli);
    finansGridiHazirla(*m_grid, QStringLiteral("yaslandirmaTableView"), QStringLiteral("Yaşlandırma"));
    // The widths are set again here because the grid's model is the proxy, which
    // finansGridiHazirla does not treat as a KayitModeli.
    for (int c = 0; c < yaslandirma.ekran().kolonlar().size(); ++c)
        m_grid->setColumnWidth(c, yaslandirma.ekran().kolonlar().at(c).genislik);
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setColumnHidden(EkranYaslandirmaModeli::Telafi, true);
    m_grid->setColumnHidden(EkranYaslandirmaModeli::Kirmizimi, true);
    m_altBilgi = new GridAltBilgisi(*m_grid, m_toplam, this);
    if (gridEylemleri)
        m_menu = std::make_unique<EylemMenusu<QAbstractItemView*>>(
            m_grid, *gridEylemleri, [this]() -> std::optional<QAbstractItemView*> { return m_grid; });
    auto* y = new QVBoxLayout(this);
    y->addWidget(panel);
    y->addWidget(m_grid, 1);
    y->addWidget(m_altBilgi);
}

TYaslandirmaSekmesi::~TYaslandirmaSekmesi() = default;

QTableView* TYaslandirmaSekmesi::altBilgi() const {
    return m_altBilgi;
}

// A linear search over the boxes by key; an unknown caption gives nullptr, and yenile's writer
// skips it.
QLineEdit* TYaslandirmaSekmesi::kutu(const QString& etiket, bool ikinci) const {
    const QString aranan = etiket + (ikinci ? QStringLiteral("#2") : QString());
    for (const auto& [ad, k] : m_kutular)
        if (ad == aranan)
            return k;
    return nullptr;
}

bool TYaslandirmaSekmesi::Goster(const QString& cariKodu) {
    const auto sonuc = m_yaslandirma.EkranYaslandirma(cariKodu);
    // On a query failure the boxes keep their previous text and false is returned.
    if (!sonuc) {
        sorguHatasiBildir(sonuc.error());
        return false;
    }
    // The header is refreshed before the cautions, so it is still filled even when the output step
    // reported an error.
    yenile();
    if (sonuc->ciktiHatasi.isError())
        hataGoster(sonuc->ciktiHatasi);
    if (!sonuc->bayrakHatasi.isEmpty())
        MesajGoster(QStringLiteral("hata ") + sonuc->bayrakHatasi, MesajDikkat);
    return sonuc->kirmizi;
}

void TYaslandirmaSekmesi::yenile() {
    const YaslandirmaBasligi& b = m_yaslandirma.baslik();
    static const QLocale turkce(QLocale::Turkish, QLocale::Turkey);
    const auto yaz = [this](const char* etiket, const QString& deger, bool ikinci = false) {
        if (QLineEdit* k = kutu(QString::fromUtf8(etiket), ikinci))
            k->setText(deger);
    };
    // An empty customer code counts as no customer: the computed boxes then get empty text, not 0
    // or a formatted figure.
    const bool dolu = !b.kod.isEmpty();
    yaz("Kod:", b.kod);
    yaz("Ünvanı :", b.isim);
    yaz("Adres :", b.adres);
    yaz("İl / İlçe", b.il);
    yaz("İl / İlçe", b.ilce, true);
    yaz("Telefon :", b.telefon);
    yaz("MKÖ:", b.mko);
    yaz("OPS:", b.ops);
    yaz("SCL:", b.scl);
    yaz("NOT:", b.notMetni);
    yaz("Toplam Gecikme Günü", dolu ? QString::number(b.gecikmeGunu) : QString());
    // The acceptable delay is formatted from the payment term and today's date taken from the
    // clock.
    yaz("Kabuledilebilir Gecikme Günü :", dolu ? odemeVadesiMetni(b.odemeVadesi, m_bugun()) : QString());
    yaz("Vade Kontrol  :", b.vadeKontrol);
    yaz("Vade Kontrol  :", dolu ? paraMetni(b.vadeKontrolTutari) : QString(), true);
}
