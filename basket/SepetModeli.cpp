#include "SepetModeli.h"

#include "SqlHelper.h"

#include <QDateTime>
#include <QLocale>

namespace {

QString s(const char* t) {
    return QString::fromUtf8(t);
}

} // namespace

const QList<SepetModeli::Kolon>& SepetModeli::kolonlar() {
    static const QList<Kolon> k = {
        {s("sp_onay"), s("Onay"), Kolon::Onay},
        {s("stok_kodu"), s("Stok Kodu"), Kolon::Metin},
        {s("STOK_ADI"), s("Ürün Adı"), Kolon::Metin},
        {s("IMG"), s("Resim"), Kolon::Metin},
        {s("sp_not"), s("Not"), Kolon::Metin},
        {s("sepet_kayit"), s("Sepete atan"), Kolon::Metin},
        {s("uretici_kodu"), s("ORJİNAL KODU"), Kolon::Metin},
        {s("kayit_zamani"), s("Tarih Saat"), Kolon::TarihSaat},
        {s("marka"), s("Tedarikçi"), Kolon::Metin},
        {s("muadil"), s("M"), Kolon::Metin},
        {s("miktar"), s("Miktar"), Kolon::Miktar},
        {s("stok_durum"), s("Stok Durumu"), Kolon::Metin},
        {s("stok_durum1"), s("2"), Kolon::Metin},
        {s("stok_durum2"), s("3"), Kolon::Metin},
        {s("TSTOKDURUM"), s("Fabrika Stok"), Kolon::Metin},
        {s("STOK_BAKIYE"), s("BAKIYE"), Kolon::Miktar},
        {s("STOK_BAKIYE1"), s("DEPO"), Kolon::Miktar},
        {s("STOK_BAKIYE2"), s("DEPO 3"), Kolon::Miktar},
        {s("olcu_br1"), s("Birim"), Kolon::Metin},
        {s("Liste_fiat"), s("Liste Fiyatı"), Kolon::Fiyat},
        {s("ORAN1"), s("İSK1 %"), Kolon::Oran},
        {s("ORAN2"), s("İSK2 %"), Kolon::Oran},
        {s("ORAN3"), s("İSK3 %"), Kolon::Oran},
        {s("ORAN4"), s("İSK1 %"), Kolon::Oran},
        {s("ORAN5"), s("KMP %"), Kolon::Oran},
        {s("ORAN6"), s("İSK6 %"), Kolon::Oran},
        {s("ORAN7"), s("İSK7 %"), Kolon::Oran},
        {s("cep_isk"), s("CEP %"), Kolon::Oran},
        {s("OZELFIYAT"), s("Özel Fiyat"), Kolon::Fiyat},
        {s("NETMALIYET"), s("Net Fiyat"), Kolon::Maliyet},
        {s("KDVNETMALIYET"), s("KDV'li Net Fiyat"), Kolon::Maliyet},
        {s("NETTOPLAM"), s("Net Toplam"), Kolon::Fiyat},
        {s("KDVLINETTOPLAM"), s("KDV'li Net Toplam"), Kolon::Fiyat},
        {s("raf_kodu"), s("Raf Kodu"), Kolon::Metin},
    };
    return k;
}

int SepetModeli::kolonIndeksi(const QString& alan) {
    const QList<Kolon>& k = kolonlar();
    for (int i = 0; i < k.size(); ++i)
        if (k.at(i).alan.compare(alan, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

SepetModeli::SepetModeli(const TSepet& sepet, QObject* parent)
    : QAbstractTableModel(parent)
    , m_sepet(sepet) {}

void SepetModeli::yenile() {
    beginResetModel();
    m_bekleyen.reset();
    endResetModel();
}

double SepetModeli::toplamMiktar() const {
    double t = 0.0;
    for (int i = 0; i < rowCount(); ++i)
        t += m_sepet.deger(i, QStringLiteral("miktar")).toDouble();
    return t;
}

QString SepetModeli::toplamMiktarMetni(double miktar) {
    return QLocale(QLocale::Turkish, QLocale::Turkey).toString(miktar, 'f', 0);
}

int SepetModeli::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_sepet.liste().satirlar.size());
}

int SepetModeli::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(kolonlar().size());
}

bool SepetModeli::onayli(int satir) const {
    if (m_bekleyen && m_bekleyen->inckeyno == sql::toInt(m_sepet.deger(satir, QStringLiteral("INCKEYNO"))))
        return m_bekleyen->onay;
    return sql::toInt(m_sepet.deger(satir, QStringLiteral("sp_onay"))) == 1;
}

QString SepetModeli::gosterim(const QVariant& deger, Kolon::Bicim bicim) {
    if (!deger.isValid() || deger.isNull())
        return {};
    const QLocale tr(QLocale::Turkish, QLocale::Turkey);
    switch (bicim) {
    case Kolon::Miktar:
        return tr.toString(deger.toDouble(), 'f', 0);
    case Kolon::Fiyat:
        return tr.toString(deger.toDouble(), 'f', 2);
    case Kolon::Maliyet:
        return tr.toString(deger.toDouble(), 'f', 2) + QStringLiteral(" TL");
    case Kolon::Oran:
        return tr.toString(deger.toDouble(), 'g', 6);
    case Kolon::TarihSaat: {
        QDateTime t = deger.toDateTime();
        if (!t.isValid())
            t = QDateTime::fromString(deger.toString().left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return t.isValid() ? t.toString(QStringLiteral("dd.MM.yyyy HH:mm")) : deger.toString();
    }
    case Kolon::Onay:
        return {};
    case Kolon::Metin:
        break;
    }
    return deger.toString();
}

QVariant SepetModeli::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const Kolon& k = kolonlar().at(index.column());
    if (k.bicim == Kolon::Onay) {
        if (role == Qt::CheckStateRole)
            return onayli(index.row()) ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    const QVariant v = m_sepet.deger(index.row(), k.alan);
    switch (role) {
    case Qt::DisplayRole:
        return gosterim(v, k.bicim);
    case Qt::EditRole:
        return v;
    case Qt::TextAlignmentRole:
        return k.bicim == Kolon::Metin || k.bicim == Kolon::TarihSaat
                   ? QVariant(int(Qt::AlignLeft | Qt::AlignVCenter))
                   : QVariant(int(Qt::AlignRight | Qt::AlignVCenter));
    default:
        return {};
    }
}

bool SepetModeli::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::CheckStateRole ||
        kolonlar().at(index.column()).bicim != Kolon::Onay || !m_onayDegistirilebilir)
        return false;
    const int key = sql::toInt(m_sepet.deger(index.row(), QStringLiteral("INCKEYNO")));
    const bool onay = value.toInt() == Qt::Checked;
    // One pending edit, as one edited row of a grid: a tick on another line
    // first needs the page to post this one.
    if (m_bekleyen && m_bekleyen->inckeyno != key)
        return false;
    const bool kayitli = sql::toInt(m_sepet.deger(index.row(), QStringLiteral("sp_onay"))) == 1;
    if (onay == kayitli)
        m_bekleyen.reset();
    else
        m_bekleyen = BekleyenOnay{key, onay};
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags SepetModeli::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (kolonlar().at(index.column()).bicim == Kolon::Onay && m_onayDegistirilebilir)
        f |= Qt::ItemIsUserCheckable | Qt::ItemIsEditable;
    return f;
}

QVariant SepetModeli::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columnCount())
        return kolonlar().at(section).baslik;
    return QAbstractTableModel::headerData(section, orientation, role);
}
