/*
 * Turns an item model into the cells a spreadsheet export writes and maps the grids' display
 * formats to spreadsheet number formats. A source is built by gridKolonlari or tumAlanlar, which
 * pick model columns with their headings and grid formats; tumSatirlariYukle then pulls in rows
 * still held back, and the writers ask satirSayisi and hucre for each cell. hucre reads the raw
 * value role and turns it into a number, a date serial or text, and hucreBicimi picks the format
 * that cell is written with, using excelBicimi for the column's own format.
 */
#include "AktarimKaynagi.h"

#include "GridRolleri.h"

#include <QAbstractItemModel>
#include <QMetaObject>

namespace {

const QDate kSeriBaslangic(1899, 12, 30);

// Empty text becomes an empty cell rather than a text cell holding "", and anything past the cell
// limit is cut.
AktarimHucresi metinHucresi(QString metin) {
    if (metin.isEmpty())
        return {};
    if (metin.size() > kHucreMetniSiniri)
        metin.truncate(kHucreMetniSiniri);
    AktarimHucresi h;
    h.tur = AktarimHucresi::Metin;
    h.metin = std::move(metin);
    return h;
}

} // namespace

// Whole days from the base date: 1900-01-01 gives 2.
double excelSeriNo(const QDate& tarih) {
    return double(kSeriBaslangic.daysTo(tarih));
}

// The time adds the elapsed share of a day's 86400000 ms, so 1900-01-01 06:00 gives 2 + 0.25 =
// 2.25.
double excelSeriNo(const QDateTime& zaman) {
    return excelSeriNo(zaman.date()) + zaman.time().msecsSinceStartOfDay() / 86400000.0;
}

// Columns keep the order of gorunenSira; indices outside the model's column range are skipped, so
// the export can have fewer columns than requested.
AktarimKaynagi AktarimKaynagi::gridKolonlari(QAbstractItemModel& model, const QList<int>& gorunenSira) {
    QList<AktarimKolonu> kolonlar;
    for (int k : gorunenSira) {
        if (k < 0 || k >= model.columnCount())
            continue;
        kolonlar.append({k, model.headerData(k, Qt::Horizontal, Qt::DisplayRole).toString(),
                         model.headerData(k, Qt::Horizontal, grid::BicimRolu).toString()});
    }
    return AktarimKaynagi(model, std::move(kolonlar));
}

AktarimKaynagi AktarimKaynagi::tumAlanlar(QAbstractItemModel& model) {
    QList<AktarimKolonu> kolonlar;
    for (int k = 0; k < model.columnCount(); ++k) {
        // The field name is preferred; a model without one for this column falls back to the
        // visible caption.
        QString ad = model.headerData(k, Qt::Horizontal, grid::AlanAdiRolu).toString();
        if (ad.isEmpty())
            ad = model.headerData(k, Qt::Horizontal, Qt::DisplayRole).toString();
        kolonlar.append({k, ad, model.headerData(k, Qt::Horizontal, grid::BicimRolu).toString()});
    }
    return AktarimKaynagi(model, std::move(kolonlar));
}

void AktarimKaynagi::tumSatirlariYukle() {
    // The load method is invoked only when the model declares it with no arguments. After that,
    // fetchMore on the root repeats until canFetchMore reports nothing left.
    const QByteArray imza = QByteArray(grid::TumunuYukleYontemi) + QByteArrayLiteral("()");
    if (m_model->metaObject()->indexOfMethod(imza.constData()) >= 0)
        QMetaObject::invokeMethod(m_model, grid::TumunuYukleYontemi, Qt::DirectConnection);
    while (m_model->canFetchMore({}))
        m_model->fetchMore({});
}

int AktarimKaynagi::satirSayisi() const {
    return m_model->rowCount();
}

// kolon indexes the source's own column list, not the model, so it is mapped to the model column
// first.
AktarimHucresi AktarimKaynagi::hucre(int satir, int kolon) const {
    const QModelIndex i = m_model->index(satir, m_kolonlar.at(kolon).modelKolonu);
    const QVariant v = i.data(grid::HamDegerRolu);
    // A model without the raw value role is exported as its displayed text. A null raw value gives
    // an empty cell.
    if (!v.isValid())
        return metinHucresi(i.data(Qt::DisplayRole).toString());
    if (v.isNull())
        return {};
    AktarimHucresi h;
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        h.tur = AktarimHucresi::Sayi;
        h.sayi = v.toDouble();
        // Integer kinds are marked so that hucreBicimi can leave them in the general format
        // instead of two decimals.
        h.tamSayi = true;
        return h;
    case QMetaType::Double:
    case QMetaType::Float:
        h.tur = AktarimHucresi::Sayi;
        h.sayi = v.toDouble();
        return h;
    case QMetaType::QDate:
        if (!v.toDate().isValid())
            return {};
        h.tur = AktarimHucresi::Tarih;
        h.sayi = excelSeriNo(v.toDate());
        return h;
    case QMetaType::QDateTime: {
        const QDateTime z = v.toDateTime();
        if (!z.isValid())
            return {};
        // A date-time at exactly midnight is written as a plain date, so it gets a date-only
        // default format.
        h.tur = z.time() == QTime(0, 0) ? AktarimHucresi::Tarih : AktarimHucresi::TarihSaat;
        h.sayi = excelSeriNo(z);
        return h;
    }
    default:
        // Any other type, such as a string, is written as text.
        return metinHucresi(v.toString());
    }
}

QString excelBicimi(const QString& gridBicimi) {
    if (gridBicimi.isEmpty())
        return {};
    // Dates: the grids write months as MM and minutes as mm; a spreadsheet
    // tells them apart by position, with lower-case letters.
    if (gridBicimi.contains(QLatin1Char('y')) || gridBicimi.contains(QLatin1Char('d'))) {
        // Example: "dd.MM.yyyy HH:mm" becomes "dd.mm.yyyy hh:mm"; the minutes' "mm" is left as it
        // is.
        QString s = gridBicimi;
        s.replace(QLatin1String("MM"), QLatin1String("mm")).replace(QLatin1String("HH"), QLatin1String("hh"));
        return s;
    }
    // Numbers: ",0.00" means grouped thousands with two decimals.
    QStringList parcalar = gridBicimi.split(QLatin1Char(';'));
    // Each ';' section is handled on its own. ",0.00" becomes "#,##0.00" and "-,0.00" becomes
    // "-#,##0.00". ",0." loses its trailing dot and becomes "#,##0".
    for (QString& p : parcalar) {
        const bool eksi = p.startsWith(QLatin1Char('-'));
        QString govde = eksi ? p.mid(1) : p;
        const bool grup = govde.startsWith(QLatin1Char(','));
        if (grup)
            govde = govde.mid(1);
        if (govde.endsWith(QLatin1Char('.')))
            govde.chop(1);
        p = (eksi ? QStringLiteral("-") : QString()) + (grup ? QStringLiteral("#,##") : QString()) + govde;
    }
    return parcalar.join(QLatin1Char(';'));
}

QString hucreBicimi(const AktarimKolonu& kolon, const AktarimHucresi& hucre) {
    // A format containing 'd' counts as a date format. A number cell in such a column falls back
    // to the number defaults.
    const bool tarihBicimi = kolon.bicim.contains(QLatin1Char('d'));
    switch (hucre.tur) {
    case AktarimHucresi::Sayi:
        if (!kolon.bicim.isEmpty() && !tarihBicimi)
            return excelBicimi(kolon.bicim);
        return hucre.tamSayi ? QString() : QStringLiteral("#,##0.00;-#,##0.00");
    case AktarimHucresi::Tarih:
        // The column's date format is used only when it matches the cell's kind: a plain date
        // needs a format without 'H', and a date-time needs one with 'H'. Otherwise the fixed
        // default is used.
        return tarihBicimi && !kolon.bicim.contains(QLatin1Char('H')) ? excelBicimi(kolon.bicim)
                                                                      : QStringLiteral("dd.mm.yyyy");
    case AktarimHucresi::TarihSaat:
        return tarihBicimi && kolon.bicim.contains(QLatin1Char('H')) ? excelBicimi(kolon.bicim)
                                                                     : QStringLiteral("dd.mm.yyyy hh:mm:ss");
    default:
        return {};
    }
}
