/*
 * Holds orders and their lines as plain value rows and shows them as a two-level tree model. oku
 * copies an executed query into rows that follow a column list. ayarla groups the line rows under
 * the order with the same siparis_no, then resets the model. An index's internal id tells the two
 * levels apart, so parent() can rebuild an order's index without stored pointers.
 * SiparisSatirBasliklari passes everything through, but answers horizontal headers with the lines'
 * columns, for a view rooted at an order.
 */
#include "SiparisAgacModeli.h"

#include "GridRolleri.h"

#include <QSqlRecord>

namespace {

// indexOf gives -1 for a field the query lacks, and oku then fills that column with a null
// QVariant.
QList<int> indeksler(const QSqlRecord& record, const QList<KayitModeli::Kolon>& kolonlar) {
    QList<int> out;
    for (const KayitModeli::Kolon& k : kolonlar)
        out.append(record.indexOf(k.alan));
    return out;
}

// Matches case-insensitively and returns the first match, or -1.
int kolonIndeksi(const QList<KayitModeli::Kolon>& kolonlar, const QString& alan) {
    for (qsizetype i = 0; i < kolonlar.size(); ++i)
        if (kolonlar.at(i).alan.compare(alan, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

constexpr quintptr kSiparis = 0; // internal id of an order's index; a line's is its order's row + 1

} // namespace

SiparisAgacModeli::SiparisAgacModeli(QList<KayitModeli::Kolon> siparisKolonlari,
                                     QList<KayitModeli::Kolon> satirKolonlari, QObject* parent)
    : QAbstractItemModel(parent)
    , m_siparisKolonlari(std::move(siparisKolonlari))
    , m_satirKolonlari(std::move(satirKolonlari)) {}

Result<SiparisAgacModeli::Satirlar> SiparisAgacModeli::oku(sql::Query& query,
                                                           const QList<KayitModeli::Kolon>& kolonlar) {
    Satirlar out;
    const QList<int> ind = indeksler(query.record(), kolonlar);
    while (query.next()) {
        QList<QVariant> satir;
        satir.reserve(ind.size());
        for (int i : ind)
            satir.append(i >= 0 ? query.value(i) : QVariant());
        out.append(std::move(satir));
    }
    // When the query reports an error after the loop, the rows read so far are discarded.
    if (query.error().isError())
        return query.error();
    return out;
}

void SiparisAgacModeli::ayarla(Satirlar siparisler, const Satirlar& satirlar) {
    const int noKolonu = kolonIndeksi(m_siparisKolonlari, QStringLiteral("siparis_no"));
    const int satirNoKolonu = kolonIndeksi(m_satirKolonlari, QStringLiteral("siparis_no"));
    QHash<qlonglong, int> yer;
    // For duplicate order numbers, insert keeps the last row, so all their lines go under the
    // later order.
    for (int i = 0; i < siparisler.size(); ++i)
        yer.insert(siparisler.at(i).value(noKolonu).toLongLong(), i);
    QList<Satirlar> gruplar(siparisler.size());
    for (const QList<QVariant>& satir : satirlar) {
        const auto it = yer.constFind(satir.value(satirNoKolonu).toLongLong());
        if (it != yer.constEnd())
            gruplar[*it].append(satir);
    }
    // Both lists are replaced inside one reset, so views never see orders and line groups of
    // different lengths.
    beginResetModel();
    m_siparisler = std::move(siparisler);
    m_satirlar = std::move(gruplar);
    // m_acik stays true even when no orders were loaded; only temizle sets it back to false.
    m_acik = true;
    endResetModel();
}

void SiparisAgacModeli::temizle() {
    beginResetModel();
    m_siparisler.clear();
    m_satirlar.clear();
    m_acik = false;
    endResetModel();
}

QVariant SiparisAgacModeli::siparisDegeri(int siparis, const QString& alan) const {
    const int k = kolonIndeksi(m_siparisKolonlari, alan);
    if (siparis < 0 || siparis >= m_siparisler.size() || k < 0)
        return {};
    // .at(k) relies on each row having one value per column, which oku guarantees.
    return m_siparisler.at(siparis).at(k);
}

int SiparisAgacModeli::satirSayisi(int siparis) const {
    return siparis >= 0 && siparis < m_satirlar.size() ? int(m_satirlar.at(siparis).size()) : 0;
}

QVariant SiparisAgacModeli::satirDegeri(int siparis, int satir, const QString& alan) const {
    const int k = kolonIndeksi(m_satirKolonlari, alan);
    if (k < 0 || satir < 0 || satir >= satirSayisi(siparis))
        return {};
    return m_satirlar.at(siparis).at(satir).at(k);
}

QModelIndex SiparisAgacModeli::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column < 0)
        return {};
    if (!parent.isValid()) {
        if (row >= m_siparisler.size() || column >= m_siparisKolonlari.size())
            return {};
        return createIndex(row, column, kSiparis);
    }
    if (parent.internalId() != kSiparis || parent.column() != 0)
        return {};
    if (row >= satirSayisi(parent.row()) || column >= m_satirKolonlari.size())
        return {};
    return createIndex(row, column, quintptr(parent.row()) + 1);
}

QModelIndex SiparisAgacModeli::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == kSiparis)
        return {};
    // Turns a line's id back into its order's row: id 6 gives order row 5, column 0.
    return createIndex(int(child.internalId() - 1), 0, kSiparis);
}

int SiparisAgacModeli::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid())
        return int(m_siparisler.size());
    // Only column 0 of an order has children, so a tree view expands from that column.
    if (parent.internalId() == kSiparis && parent.column() == 0)
        return satirSayisi(parent.row());
    return 0;
}

int SiparisAgacModeli::columnCount(const QModelIndex& parent) const {
    if (!parent.isValid())
        return int(m_siparisKolonlari.size());
    return parent.internalId() == kSiparis ? int(m_satirKolonlari.size()) : 0;
}

QVariant SiparisAgacModeli::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    // The internal id picks the value row: an order's own row, or the line in the group of order
    // id − 1.
    const QList<QVariant>& satir = index.internalId() == kSiparis
                                       ? m_siparisler.at(index.row())
                                       : m_satirlar.at(int(index.internalId() - 1)).at(index.row());
    // A line has as many values as there are line columns, which can be fewer than the order
    // columns the view asks for.
    if (index.column() >= satir.size())
        return {};
    const QVariant& v = satir.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return KayitModeli::gosterim(v);
    case Qt::EditRole:
    case grid::HamDegerRolu:
        return v;
    case Qt::TextAlignmentRole: {
        const int t = v.metaType().id();
        // Numbers are right-aligned; every other type keeps the view's default alignment.
        if (t == QMetaType::Double || t == QMetaType::Int || t == QMetaType::LongLong)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    default:
        return {};
    }
}

QVariant SiparisAgacModeli::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && section >= 0 && section < m_siparisKolonlari.size()) {
        if (role == Qt::DisplayRole)
            return m_siparisKolonlari.at(section).baslik;
        if (role == grid::AlanAdiRolu)
            return m_siparisKolonlari.at(section).alan;
    }
    return QAbstractItemModel::headerData(section, orientation, role);
}

SiparisSatirBasliklari::SiparisSatirBasliklari(SiparisAgacModeli& kaynak, QObject* parent)
    : QIdentityProxyModel(parent)
    , m_kaynak(kaynak) {
    // The proxy follows the source's resets and indexes one to one. Only the headers differ.
    setSourceModel(&kaynak);
}

QVariant SiparisSatirBasliklari::headerData(int section, Qt::Orientation orientation, int role) const {
    // Section 2 gives the third line column's caption, even though the source answers with order
    // columns.
    if (orientation == Qt::Horizontal && section >= 0 && section < m_kaynak.satirKolonlari().size()) {
        if (role == Qt::DisplayRole)
            return m_kaynak.satirKolonlari().at(section).baslik;
        if (role == grid::AlanAdiRolu)
            return m_kaynak.satirKolonlari().at(section).alan;
    }
    return QIdentityProxyModel::headerData(section, orientation, role);
}
