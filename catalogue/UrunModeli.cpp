/*
 * Adapts a product result table to Qt's table-model interface by mapping each grid column to a
 * result column by field name. eslestir rebuilds that mapping and the cached STOK_KODU, STOK_ADI
 * and TSTOKDURUM indexes. Every method that replaces the columns or the table calls it inside a
 * model reset, so views never read a stale mapping. Rows arrive either all at once through doldur,
 * or through ac followed by chunks appended with ekle. data and ipucu read cells through hamDeger
 * and pass the values, or a per-row lookup closure, to UrunSunumu for text, colours, icons and
 * hints.
 */
#include "UrunModeli.h"

#include "GridRolleri.h"

UrunModeli::UrunModeli(QList<UrunKolonu> kolonlar, QObject* parent)
    : QAbstractTableModel(parent)
    , m_kolonlar(std::move(kolonlar))
    , m_sunum(SunumAyarlari{}) {
    // m_tablo is still default-constructed here, so the result indexes are recomputed once ac or
    // doldur installs a real result.
    eslestir();
}

// Runs as a model reset because both the column count and each column's result index may change;
// the rows of m_tablo are kept.
void UrunModeli::setKolonlar(QList<UrunKolonu> kolonlar) {
    beginResetModel();
    m_kolonlar = std::move(kolonlar);
    eslestir();
    endResetModel();
}

void UrunModeli::eslestir() {
    // m_sonucKolonu keeps one entry per grid column in grid order, so grid column c reads result
    // column m_sonucKolonu[c]; a column with an empty alan maps to -1.
    m_sonucKolonu.clear();
    for (const UrunKolonu& k : m_kolonlar)
        m_sonucKolonu << (k.alan.isEmpty() ? -1 : m_tablo.kolonIndeksi(k.alan));
    // These are cached so urun, satirBul and the balance colours skip a name lookup per cell; they
    // must be refreshed whenever m_tablo is replaced.
    m_stokKodu = m_tablo.kolonIndeksi(u"STOK_KODU");
    m_stokAdi = m_tablo.kolonIndeksi(u"STOK_ADI");
    m_fabrika = m_tablo.kolonIndeksi(u"TSTOKDURUM");
}

// Marks the result open so that later ekle calls are accepted; the mapping is rebuilt because the
// result columns are new.
void UrunModeli::ac(const QStringList& sonucKolonlari, const QList<UrunTablosu::Tur>& turler) {
    beginResetModel();
    m_tablo = UrunTablosu(sonucKolonlari, turler);
    m_acik = true;
    eslestir();
    endResetModel();
}

void UrunModeli::ekle(const UrunTablosu& parca) {
    // Chunks that arrive before ac or doldur, or after kapat, are dropped, and so are empty
    // chunks, which would otherwise announce a range whose last row precedes its first.
    if (!m_acik || parca.satirSayisi() == 0)
        return;
    // New rows follow the existing ones: with 10 rows and a 5-row chunk, rows 10..14 are announced
    // before the table grows.
    const int ilk = m_tablo.satirSayisi();
    beginInsertRows({}, ilk, ilk + parca.satirSayisi() - 1);
    m_tablo.ekle(parca);
    endInsertRows();
}

void UrunModeli::doldur(UrunTablosu tablo) {
    beginResetModel();
    m_tablo = std::move(tablo);
    m_acik = true;
    eslestir();
    endResetModel();
}

// Does nothing until setTumunuYukleyici supplies a callable, so an export proceeds at once when no
// loader is set.
void UrunModeli::tumunuYukle() {
    if (m_tumunuYukle)
        m_tumunuYukle();
}

void UrunModeli::kapat() {
    beginResetModel();
    m_tablo = UrunTablosu();
    // Clearing m_acik makes ekle drop any chunk that arrives after closing.
    m_acik = false;
    eslestir();
    endResetModel();
}

// Looks the field up by name on every call, unlike hamDeger, which uses the precomputed mapping.
QVariant UrunModeli::deger(int satir, const QString& alan) const {
    return m_tablo.deger(satir, m_tablo.kolonIndeksi(alan));
}

SatirDegeri UrunModeli::satirDegeri(int satir) const {
    // The closure captures this and the row number, so it must not outlive the model or be used
    // after the rows change.
    return [this, satir](const QString& alan) { return deger(satir, alan); };
}

Urun UrunModeli::urun(int satir) const {
    return Urun{m_tablo.metin(satir, m_stokKodu), m_tablo.metin(satir, m_stokAdi)};
}

// Linear scan with a case-insensitive comparison; it returns the first match, or -1 when nothing
// matches or the table is empty.
int UrunModeli::satirBul(const QString& stokKodu) const {
    for (int r = 0; r < m_tablo.satirSayisi(); ++r)
        if (m_tablo.metin(r, m_stokKodu).compare(stokKodu, Qt::CaseInsensitive) == 0)
            return r;
    return -1;
}

// kolon is a grid column, not a result column; a grid column out of range gives an invalid
// QVariant.
QVariant UrunModeli::hamDeger(int satir, int kolon) const {
    if (kolon < 0 || kolon >= m_sonucKolonu.size())
        return {};
    return m_tablo.deger(satir, m_sonucKolonu.at(kolon));
}

Result<QString> UrunModeli::ipucu(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= m_tablo.satirSayisi())
        return QString();
    // The preceding grid column's raw value is passed because the sale-price hint displays it;
    // column 0 has no predecessor and passes an invalid value.
    const QVariant onceki = index.column() > 0 ? hamDeger(index.row(), index.column() - 1) : QVariant();
    return m_sunum.ipucu(m_kolonlar.at(index.column()), satirDegeri(index.row()), onceki);
}

CiftTiklama UrunModeli::ciftTiklama(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= m_tablo.satirSayisi())
        return CiftTiklama::Hicbiri;
    return UrunSunumu::ciftTiklama(m_kolonlar.at(index.column()), satirDegeri(index.row()));
}

// Flat table: a valid parent has no rows or columns.
int UrunModeli::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_tablo.satirSayisi();
}

int UrunModeli::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_kolonlar.size());
}

QVariant UrunModeli::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_tablo.satirSayisi() || index.column() >= m_kolonlar.size())
        return {};
    const UrunKolonu& k = m_kolonlar.at(index.column());
    const int r = index.row();
    switch (role) {
    case Qt::DisplayRole:
        return UrunSunumu::metin(k.tur, hamDeger(r, index.column()));
    case Qt::TextAlignmentRole:
        // Text and dates align left, icon, picture and check columns are centred, and every other
        // kind (the numeric ones) aligns right.
        switch (k.tur) {
        case KolonTuru::Metin:
            return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        case KolonTuru::TarihSaat:
            return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        case KolonTuru::Ikon:
        case KolonTuru::Resim:
        case KolonTuru::Onay:
            return QVariant(Qt::AlignCenter);
        default:
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        }
    case DegerRolu:
        return hamDeger(r, index.column());
    case grid::HamDegerRolu:
        return UrunSunumu::aktarimDegeri(k, hamDeger(r, index.column()));
    case IkonRolu:
        return k.ikon == IkonTablosu::Yok ? QVariant()
                                          : UrunSunumu::ikonAnahtari(k.ikon, hamDeger(r, index.column()));
    case IkonTablosuRolu:
        return int(k.ikon);
    case ZeminRolu:
    case YaziRengiRolu: {
        // Only Bakiye columns bound to a result column are coloured; the factory flag is the same
        // row's TSTOKDURUM being exactly 1.
        if (k.tur != KolonTuru::Bakiye || m_sonucKolonu.at(index.column()) < 0)
            return {};
        const HucreRengi renk = UrunSunumu::bakiyeRengi(m_tablo.sayi(r, m_sonucKolonu.at(index.column())),
                                                        k.anaDepo, m_tablo.sayi(r, m_fabrika) == 1.0);
        // Both colour roles compute the same HucreRengi and each returns its own half of it.
        return uint(role == ZeminRolu ? renk.zemin : renk.yazi);
    }
    case SatirStiliRolu:
        return int(UrunSunumu::satirStili(satirDegeri(r)));
    case KalinRolu:
        return k.kalin;
    case ResimRolu:
        return k.tur == KolonTuru::Resim ? m_tablo.ikili(r, m_sonucKolonu.at(index.column())) : QVariant();
    default:
        return {};
    }
}

QVariant UrunModeli::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers and out-of-range sections fall back to the base class; the tooltip repeats
    // the caption.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_kolonlar.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    const UrunKolonu& k = m_kolonlar.at(section);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return k.baslik;
    case grid::BicimRolu:
        return UrunSunumu::bicim(k.tur);
    case grid::AlanAdiRolu:
        return k.alan;
    default:
        return {};
    }
}
