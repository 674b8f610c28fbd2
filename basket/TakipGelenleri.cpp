/*
 * Holds the arrivals grid model and the check that decides when arrivals are read. The model owns
 * a copy of the rows and a set of edited row numbers. A tick changes the row in memory and marks
 * it pending. kaydet() writes pending rows through TTakipListesi, and sepeteEkle() calls it before
 * moving the ticked rows into the basket. TTakipDenetimi makes two timers on the given clock: a
 * repeating one for the hour and a single-shot one that retries while another window is busy. Both
 * call denetle(), which guards against running twice at once.
 */
#include "TakipGelenleri.h"

#include "GridRolleri.h"
#include "UrunSunumu.h"

#include <QLocale>

TTakipGelenModeli::TTakipGelenModeli(const TTakipListesi& liste, QList<TTakipListesi::Gelen> satirlar,
                                     QObject* parent)
    : QAbstractTableModel(parent)
    , m_liste(liste)
    , m_satirlar(std::move(satirlar)) {}

int TTakipGelenModeli::rowCount(const QModelIndex& parent) const {
    // A flat table: any valid parent has no child rows.
    return parent.isValid() ? 0 : static_cast<int>(m_satirlar.size());
}

int TTakipGelenModeli::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : KolonSayisi;
}

QVariant TTakipGelenModeli::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return {};
    // kBaslik and kAlan are indexed by the Kolon values, so their order must follow the enum.
    static const char* const kBaslik[KolonSayisi] = {"Stok Kodu", "Stok Adı",    "Marka", "Üretici Kodu",
                                                     "Miktar",    "Stok Durumu", "Onay"};
    static const char* const kAlan[KolonSayisi] = {"stok_kodu", "stok_adi",   "MARKA", "URETICI_KODU",
                                                   "miktar",    "stok_durum", "onay"};
    if (section < 0 || section >= KolonSayisi)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromUtf8(kBaslik[section]);
    if (role == grid::AlanAdiRolu)
        return QString::fromLatin1(kAlan[section]);
    // Only the quantity column carries a format string for the grid.
    if (role == grid::BicimRolu && section == Miktar)
        return QStringLiteral(",0.;-,0.");
    return {};
}

QVariant TTakipGelenModeli::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_satirlar.size())
        return {};
    const TTakipListesi::Gelen& g = m_satirlar.at(index.row());
    // The check column answers only the check-state and raw roles, and its raw value is 1 or 0.
    if (index.column() == Onay) {
        if (role == Qt::CheckStateRole)
            return g.onay ? Qt::Checked : Qt::Unchecked;
        if (role == grid::HamDegerRolu)
            return g.onay ? 1 : 0;
        return {};
    }
    // The status-code role is answered for every column except Onay, so the status icon can be
    // taken from any other cell of the row.
    if (role == StokDurumKoduRolu)
        return g.stokDurum;
    if (role == Qt::ToolTipRole && index.column() == StokDurumu)
        return UrunSunumu::stokDurumEtiketi(g.stokDurum);
    if (role != Qt::DisplayRole && role != grid::HamDegerRolu)
        return {};
    switch (index.column()) {
    case StokKodu:
        return g.stokKodu;
    case StokAdi:
        return g.stokAdi;
    case Marka:
        return g.marka;
    case UreticiKodu:
        return g.ureticiKodu;
    case Miktar:
        // The raw role returns the number itself, while the display text uses Turkish grouping
        // with no decimals; for example, 1500.0 shows as "1.500".
        return role == grid::HamDegerRolu ? QVariant(g.miktar)
                                          : QVariant(QLocale(QLocale::Turkish).toString(g.miktar, 'f', 0));
    case StokDurumu:
        // The raw role returns the status code, and the display role returns its label.
        return role == grid::HamDegerRolu ? g.stokDurum : UrunSunumu::stokDurumEtiketi(g.stokDurum);
    default:
        return {};
    }
}

Qt::ItemFlags TTakipGelenModeli::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == Onay)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool TTakipGelenModeli::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.column() != Onay || role != Qt::CheckStateRole)
        return false;
    TTakipListesi::Gelen& g = m_satirlar[index.row()];
    const bool onay = value.toInt() == Qt::Checked;
    // When the tick is unchanged, true is returned without queuing the row, so re-setting the same
    // state causes no write.
    if (g.onay == onay)
        return true;
    g.onay = onay;
    // A set holds one entry per row, however often the row is toggled before the write.
    m_bekleyen.insert(index.row());
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Result<void> TTakipGelenModeli::kaydet() {
    // The set is copied first because rows are removed from it inside the loop.
    const QList<int> satirlar(m_bekleyen.begin(), m_bekleyen.end());
    for (int r : satirlar) {
        const TTakipListesi::Gelen& g = m_satirlar.at(r);
        // Stops at the first failed write. Rows already written have left the set, while the
        // failed row and any not yet reached stay pending.
        if (Result<void> y = m_liste.onayYaz(g.inckeyno, g.onay); !y)
            return y;
        m_bekleyen.remove(r);
    }
    return {};
}

Result<TTakipGelenModeli::Sonuc> TTakipGelenModeli::sepeteEkle() {
    // The ticks are stored first, so the database matches what is about to be moved.
    if (Result<void> y = kaydet(); !y)
        return y.error();
    QList<TTakipListesi::Gelen> secilen;
    for (const TTakipListesi::Gelen& g : m_satirlar)
        if (g.onay)
            secilen << g;
    // With no row ticked, OnaySiz is returned; the pending ticks have been written all the same.
    if (secilen.isEmpty())
        return Sonuc::OnaySiz;
    // The count of lines added is not used here, so rows another terminal had already moved still
    // give Eklendi.
    if (Result<int> n = m_liste.sepeteEkle(secilen); !n)
        return n.error();
    return Sonuc::Eklendi;
}

TTakipDenetimi::TTakipDenetimi(Clock& clock, Baglar baglar)
    : m_baglar(std::move(baglar))
    , m_timer(clock.createTimer())
    , m_bekleme(clock.createTimer()) {
    // The callbacks capture this; the timers are owned by this object through unique_ptr, so they
    // go with it.
    m_timer->setInterval(kAralikMs);
    m_timer->setCallback([this] { denetle(); });
    m_bekleme->setInterval(kBeklemeMs);
    m_bekleme->setSingleShot(true);
    m_bekleme->setCallback([this] { denetle(); });
}

void TTakipDenetimi::baslat() {
    m_durduruldu = false;
    m_timer->start();
}

void TTakipDenetimi::durdur() {
    m_durduruldu = true;
    m_timer->stop();
    m_bekleme->stop();
}

void TTakipDenetimi::denetle() {
    // Guards against re-entry, for example when the modal goster() lets the timer, the retry or
    // the menu call denetle() again.
    if (m_calisiyor)
        return;
    // Both timers are stopped, so the next hour counts from the end of this check rather than from
    // its start.
    m_timer->stop();
    m_bekleme->stop();
    // Without a mesgul hook, the check never waits.
    if (m_baglar.mesgul && m_baglar.mesgul()) {
        // While busy, only the single-shot retry runs, after kBeklemeMs; the hourly timer stays
        // stopped until a check actually runs.
        m_bekleme->start();
        return;
    }
    m_calisiyor = true;
    const Result<QList<TTakipListesi::Gelen>> gelen = m_baglar.gelenler();
    if (!gelen) {
        if (m_baglar.hata)
            m_baglar.hata(gelen.error());
    } else if (!gelen->isEmpty() && m_baglar.goster) {
        m_baglar.goster(*gelen);
    }
    m_calisiyor = false;
    // If durdur() was called meanwhile, for example from inside goster(), the timer is not started
    // again.
    if (!m_durduruldu)
        m_timer->start();
}
