/*
 * Holds the rows of one query in memory as lists of QVariant and serves them to Qt views as a
 * flat, read-only table. yukle finds each configured column's index in the query record once,
 * copies the rows into a fresh list and hands that list to satirlariAyarla. satirlariAyarla swaps
 * the list in under a model reset and fits every row to the column count. For display, data
 * formats each cell through gosterim; EditRole and grid::HamDegerRolu return the raw value.
 * headerData gives each column's caption, width and field name, and m_acik tells a loaded but
 * empty model apart from a cleared one.
 */
#include "KayitModeli.h"

#include "GridRolleri.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QSize>

KayitModeli::KayitModeli(QList<Kolon> kolonlar, QObject* parent)
    : QAbstractTableModel(parent)
    , m_kolonlar(std::move(kolonlar)) {}

Result<void> KayitModeli::yukle(sql::Query& query) {
    // Column positions are looked up once per load. A column the query does not return gets -1,
    // and every row then holds an invalid QVariant in that slot. For example, columns {A, X}
    // against a result with only A give indices {0, -1}.
    QList<int> indeksler;
    const QSqlRecord record = query.record();
    for (const Kolon& k : std::as_const(m_kolonlar))
        indeksler.append(record.indexOf(k.alan));
    QList<QList<QVariant>> satirlar;
    // Rows are collected into a local list and installed only after the loop, so views never see a
    // half-filled model. A read error part way through still installs the rows read before it, and
    // the error is then returned.
    while (query.next()) {
        QList<QVariant> satir;
        satir.reserve(indeksler.size());
        for (int i : std::as_const(indeksler))
            satir.append(i >= 0 ? query.value(i) : QVariant());
        satirlar.append(std::move(satir));
    }
    satirlariAyarla(std::move(satirlar));
    return query.error();
}

void KayitModeli::satirlariAyarla(QList<QList<QVariant>> satirlar) {
    // The reset brackets the swap so that attached views drop every cached index and row count.
    beginResetModel();
    m_satirlar = std::move(satirlar);
    // Resizing keeps every row exactly as wide as the column list, so data() can index any valid
    // column. Short rows from callers get invalid values appended, and long rows are cut.
    for (QList<QVariant>& satir : m_satirlar)
        satir.resize(m_kolonlar.size());
    m_acik = true;
    endResetModel();
}

void KayitModeli::temizle() {
    beginResetModel();
    m_satirlar.clear();
    m_acik = false;
    endResetModel();
}

int KayitModeli::kolonIndeksi(const QString& alan) const {
    // Field names are compared without regard to case, and the first match wins; -1 when none
    // matches.
    for (qsizetype i = 0; i < m_kolonlar.size(); ++i)
        if (m_kolonlar.at(i).alan.compare(alan, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QVariant KayitModeli::deger(int satir, const QString& alan) const {
    const int kolon = kolonIndeksi(alan);
    // A row out of range or an unknown field name gives an invalid QVariant.
    if (satir < 0 || satir >= m_satirlar.size() || kolon < 0)
        return {};
    return m_satirlar.at(satir).at(kolon);
}

int KayitModeli::rowCount(const QModelIndex& parent) const {
    // A flat table: only the invisible root has children.
    return parent.isValid() ? 0 : int(m_satirlar.size());
}

int KayitModeli::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_kolonlar.size());
}

QString KayitModeli::gosterim(const QVariant& value) {
    // Null and invalid values both show as empty text, so a NULL amount is blank rather than 0,00.
    if (value.isNull() || !value.isValid())
        return {};
    // Built once on first use. The Turkish locale gives a comma for decimals and a dot for
    // grouping, so 1234.5 shows as 1.234,50.
    static const QLocale turkce(QLocale::Turkish, QLocale::Turkey);
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return turkce.toString(value.toDouble(), 'f', 2);
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // A value at exactly midnight is shown as a date only. Any other time appends HH:mm.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("dd.MM.yyyy"));
        return dt.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    }
    case QMetaType::Bool:
        // Booleans show as the single letters E and H.
        return value.toBool() ? QStringLiteral("E") : QStringLiteral("H");
    default:
        return value.toString();
    }
}

QVariant KayitModeli::data(const QModelIndex& index, int role) const {
    // IndexIsValid rejects indexes of other models and those outside rowCount and columnCount,
    // which keeps the at() calls below in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const QVariant& v = m_satirlar.at(index.row()).at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return gosterim(v);
    case Qt::EditRole:
    case grid::HamDegerRolu:
        return v;
    case Qt::TextAlignmentRole: {
        const int id = v.metaType().id();
        // Only Double, Int and LongLong are right-aligned; every other type gets the view's
        // default alignment.
        if (id == QMetaType::Double || id == QMetaType::Int || id == QMetaType::LongLong)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    default:
        return {};
    }
}

QVariant KayitModeli::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers and sections out of range go to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_kolonlar.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_kolonlar.at(section).baslik;
    if (role == Qt::SizeHintRole)
        return QSize(m_kolonlar.at(section).genislik, 22);
    // Exposes the result column name so a grid can map a section back to its field.
    if (role == grid::AlanAdiRolu)
        return m_kolonlar.at(section).alan;
    return {};
}
