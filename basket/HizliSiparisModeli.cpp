/*
 * Shows the quick-order lines of a THizliSiparis as a flat table, reading every cell on demand
 * from its satirlar() and the line's chosen product (urun()) rather than copying them. flags
 * decides from the line's state which cells may be edited or ticked. setData hands edits and
 * check-box clicks to the logic object, then marks the whole table changed. When the logic changes
 * by other means, yenile resets the model so views read every row again.
 */
#include "HizliSiparisModeli.h"

#include "UrunSunumu.h"

#include <QLocale>

namespace {

// Two decimals in Turkish conventions, so 1234.5 shows as "1.234,50".
QString para(double d) {
    return QLocale(QLocale::Turkish, QLocale::Turkey).toString(d, 'f', 2);
}

} // namespace

// Keeps only a reference to the logic object, which must outlive the model.
THizliSiparisModeli::THizliSiparisModeli(THizliSiparis& mantik, QObject* parent)
    : QAbstractTableModel(parent)
    , m_mantik(mantik) {}

int THizliSiparisModeli::rowCount(const QModelIndex& parent) const {
    // Only the invisible root has children; any valid parent gives zero rows.
    return parent.isValid() ? 0 : int(m_mantik.satirlar().size());
}

int THizliSiparisModeli::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : KolonSayisi;
}

QVariant THizliSiparisModeli::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case SatirNo:
        return QStringLiteral("Satır");
    case GirilenKod:
        return QStringLiteral("Girilen Kod");
    case GirilenMiktar:
        return QStringLiteral("Girilen Miktar");
    case Durum:
        return QStringLiteral("Durum");
    case StokKodu:
        return QStringLiteral("Stok Kodu");
    case StokAdi:
        return QStringLiteral("Ürün Adı");
    case Marka:
        return QStringLiteral("Marka");
    case ListeFiyati:
        return QStringLiteral("Liste Fiyatı");
    case NetFiyat:
        return QStringLiteral("Net Fiyat");
    case StokDurumu:
        return QStringLiteral("Stok Durumu");
    case Miktar:
        return QStringLiteral("Miktar");
    case Koli:
        return QStringLiteral("Koliye Tamamla");
    case UyariOnayi:
        return QStringLiteral("Uyarı Onayı");
    case Aciklama:
        return QStringLiteral("Açıklama");
    default:
        break;
    }
    return {};
}

Qt::ItemFlags THizliSiparisModeli::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const THizliSiparis::Satir& s = m_mantik.satirlar().at(index.row());
    // Lines already added (Eklendi) or merged into another line (Birlesti) stay selectable, but
    // none of their cells can be edited or ticked.
    if (s.durum == THizliSiparis::Durum::Eklendi || s.durum == THizliSiparis::Durum::Birlesti)
        return f;
    switch (index.column()) {
    case GirilenKod:
    case GirilenMiktar:
        return f | Qt::ItemIsEditable;
    case Koli:
        // The carton box can be ticked only when the line asks the carton question, and the
        // warning box only when the chosen product has a warning text. data applies the same tests
        // before it shows a check state.
        return s.koliSorusu ? f | Qt::ItemIsUserCheckable : f;
    case UyariOnayi:
        return s.urun() && !s.urun()->uyari.isEmpty() ? f | Qt::ItemIsUserCheckable : f;
    default:
        break;
    }
    return f;
}

QVariant THizliSiparisModeli::data(const QModelIndex& index, int role) const {
    // The row is checked against the logic's current line count, which may change before a reset
    // reaches the views.
    if (!index.isValid() || index.row() >= m_mantik.satirlar().size())
        return {};
    const THizliSiparis::Satir& s = m_mantik.satirlar().at(index.row());
    const THizliSiparisDeposu::Urun* u = s.urun();
    // Check states are given only for the two check-box columns and only under their flags'
    // conditions; other cells return nothing, so no box is drawn.
    if (role == Qt::CheckStateRole) {
        if (index.column() == Koli && s.koliSorusu)
            return s.koliyeTamamla ? Qt::Checked : Qt::Unchecked;
        if (index.column() == UyariOnayi && u && !u->uyari.isEmpty())
            return s.uyariKabul ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    if (role == Qt::TextAlignmentRole) {
        switch (index.column()) {
        case SatirNo:
        case ListeFiyati:
        case NetFiyat:
        case Miktar:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return {};
        }
    }
    // When more than one candidate matched, this tooltip lists each one as "code - name (brand)",
    // one per line. It is answered before the general tooltip handling below.
    if (role == Qt::ToolTipRole && index.column() == StokKodu && s.adaylar.size() > 1) {
        QStringList l;
        for (const auto& a : s.adaylar)
            l << a.stokKodu + QStringLiteral(" - ") + a.stokAdi + QStringLiteral(" (") + a.marka + u')';
        return l.join(u'\n');
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ToolTipRole)
        return {};
    switch (index.column()) {
    case SatirNo:
        return s.girdi.satirNo;
    case GirilenKod:
        return s.girdi.stokKodu;
    case GirilenMiktar:
        return s.girdi.miktarMetni;
    case Durum:
        return THizliSiparis::durumMetni(s.durum);
    case StokKodu:
        if (u)
            return u->stokKodu;
        return s.adaylar.size() > 1 ? QStringLiteral("(%1 ürün)").arg(s.adaylar.size()) : QString();
    case StokAdi:
        return u ? u->stokAdi : QString();
    case Marka:
        // Without a chosen product, the brand typed on the input line is shown.
        return u ? u->marka : s.girdi.marka;
    case ListeFiyati:
        if (!u)
            return {};
        // The edit role gives the raw double and other roles the text from para, e.g. 12.5 becomes
        // "12,50".
        return role == Qt::EditRole ? QVariant(u->listeFiat) : QVariant(para(u->listeFiat));
    case NetFiyat:
        if (!u)
            return {};
        return role == Qt::EditRole ? QVariant(u->netFiat) : QVariant(para(u->netFiat));
    case StokDurumu:
        return u ? UrunSunumu::stokDurumEtiketi(u->stokDurum) : QString();
    case Miktar:
        // A zero or negative quantity, or no product, leaves the cell empty instead of showing 0.
        return s.miktar > 0 && u ? QVariant(s.miktar) : QVariant();
    case Koli:
        return s.koliSorusu && u ? QVariant(u->koliAdedi) : QVariant();
    case UyariOnayi:
        return {};
    case Aciklama:
        return s.neden;
    default:
        break;
    }
    return {};
}

bool THizliSiparisModeli::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Any cell that flags does not open for editing or ticking is refused here as well, so locked
    // lines cannot be changed through the model.
    if (!index.isValid() || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    const int satir = index.row();
    if (role == Qt::CheckStateRole) {
        const bool evet = value.toInt() == Qt::Checked;
        if (index.column() == Koli)
            m_mantik.koliyeTamamla(satir, evet);
        else if (index.column() == UyariOnayi)
            m_mantik.uyariKabul(satir, evet);
        else
            return false;
    } else if (role == Qt::EditRole) {
        if (index.column() == GirilenKod) {
            // Entering the same code again (after trimming) reports no change, and no new lookup
            // runs.
            if (value.toString().trimmed() == m_mantik.satirlar().at(satir).girdi.stokKodu)
                return false;
            const Result<void> r = m_mantik.kodDegistir(satir, value.toString());
            // A failed lookup is reported through hataOldu. The edit still counts as made, and the
            // table is still refreshed below.
            if (!r)
                emit hataOldu(r.error());
        } else if (index.column() == GirilenMiktar) {
            m_mantik.miktarDegistir(satir, value.toString());
        } else {
            return false;
        }
    } else {
        return false;
    }
    // A change can move quantities between merged lines: every row may
    // have changed.
    emit dataChanged(this->index(0, 0), this->index(rowCount() - 1, KolonSayisi - 1));
    return true;
}

void THizliSiparisModeli::yenile() {
    // An empty reset pair is enough because the model stores nothing itself: views drop their rows
    // and query rowCount and data again.
    beginResetModel();
    endResetModel();
}
