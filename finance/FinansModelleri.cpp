/*
 * Builds read-only grids from a list of columns, each pairing a result field, a header, a width
 * and a display format. The base model gets the field, header and width, while the formats stay
 * here in the same order, so a column index also finds its format. headerData() hands each format
 * to views and exports, data() rewrites the display text of date and whole-day columns, and
 * satirlar() pulls raw values by field name for reports. The subclasses only fix their column
 * lists; the account movements also relabel one value.
 */
#include "FinansModelleri.h"

#include "GridRolleri.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace {

// Drops the format, which KayitModeli's column has no field for, and keeps the order so that base
// column i and m_bicimler[i] describe the same column.
QList<KayitModeli::Kolon> kayitKolonlari(const QList<FinansModeli::Kolon>& kolonlar) {
    QList<KayitModeli::Kolon> out;
    for (const FinansModeli::Kolon& k : kolonlar)
        out.append({k.alan, k.baslik, k.genislik});
    return out;
}

} // namespace

FinansModeli::FinansModeli(const QList<Kolon>& kolonlar, QObject* parent)
    : KayitModeli(kayitKolonlari(kolonlar), parent) {
    // Adds one entry per column, empty where no format was given, so m_bicimler's size equals the
    // column count.
    for (const Kolon& k : kolonlar)
        m_bicimler << k.bicim;
}

QVariant FinansModeli::headerData(int section, Qt::Orientation orientation, int role) const {
    // Any other role, orientation or out-of-range section falls through to the base model.
    if (role == grid::BicimRolu && orientation == Qt::Horizontal && section >= 0 &&
        section < m_bicimler.size())
        return m_bicimler.at(section);
    return KayitModeli::headerData(section, orientation, role);
}

QVariant FinansModeli::data(const QModelIndex& index, int role) const {
    // Dates shown as the column's format says (without the time).
    if (role == Qt::DisplayRole && index.isValid() && m_bicimler.value(index.column()) == kTarihBicimi) {
        const QVariant v = KayitModeli::data(index, grid::HamDegerRolu);
        // Only a QDateTime value is reformatted; a null value or one of another type keeps the
        // base model's display. Example: a value on some day at 14:30 shows only that day, as
        // dd.MM.yyyy.
        if (v.metaType().id() == QMetaType::QDateTime)
            return v.toDateTime().date().toString(kTarihBicimi);
    }
    // Whole numbers (days) grouped, without decimals.
    if (role == Qt::DisplayRole && index.isValid() && m_bicimler.value(index.column()) == kGunBicimi) {
        const QVariant v = KayitModeli::data(index, grid::HamDegerRolu);
        bool ok = false;
        const double d = v.toDouble(&ok);
        // The isNull check keeps empty cells from showing as "0"; values that do not convert also
        // fall through to the base display.
        if (ok && !v.isNull()) {
            static const QLocale turkce(QLocale::Turkish, QLocale::Turkey);
            // The value is rounded to the nearest whole number, with halves away from zero, then
            // grouped with the Turkish separator; for example 1234.5 becomes "1.235".
            return turkce.toString(double(std::llround(d)) + 0.0, 'f', 0);
        }
    }
    return KayitModeli::data(index, role);
}

QList<QList<QVariant>> FinansModeli::satirlar(const QStringList& alanlar) const {
    // An unknown name gives a negative index and a null value in its position, so each returned
    // row has exactly one value per requested name, in the requested order.
    QList<int> sutun;
    for (const QString& a : alanlar)
        sutun << kolonIndeksi(a);
    QList<QList<QVariant>> out;
    for (int r = 0; r < rowCount(); ++r) {
        QList<QVariant> satir;
        for (int c : sutun)
            satir << (c < 0 ? QVariant() : index(r, c).data(grid::HamDegerRolu));
        out << satir;
    }
    return out;
}

// The order here must stay the order of the Kolon enum, since data() compares index.column() with
// EBelge.
CariHareketModeli::CariHareketModeli(QObject* parent)
    : FinansModeli(
          {
              {QStringLiteral("TARIH"), QStringLiteral("Tarih"), 80, kTarihBicimi},
              {QStringLiteral("BELGE_NO"), QStringLiteral("Belge No"), 110, {}},
              {QStringLiteral("ACIKLAMA"), QStringLiteral("Açıklama"), 200, {}},
              {QStringLiteral("PLASIYER_KODU"), QStringLiteral("Plasiyer Kodu"), 80, {}},
              {QStringLiteral("VADE_TARIHI"), QStringLiteral("Vade Tarihi"), 80, kTarihBicimi},
              {QStringLiteral("BORC"), QStringLiteral("Borç"), 95, kParaBicimi},
              {QStringLiteral("ALACAK"), QStringLiteral("Alacak"), 95, kParaBicimi},
              {QStringLiteral("BAKIYE"), QStringLiteral("Bakiye"), 105, kParaBicimi},
              {QStringLiteral("EBELGE"), QStringLiteral("E-Belge"), 60, {}},
              {QStringLiteral("KARGO"), QStringLiteral("Kargo Nerede"), 80, {}},
              {QStringLiteral("UUID"), QStringLiteral("UUID"), 80, {}},
              {QStringLiteral("TIP"), QStringLiteral("TIP"), 60, {}},
              {QStringLiteral("KARGOHTML"), QStringLiteral("KARGOHTML"), 80, {}},
              {QStringLiteral("HAREKET_TURU"), QStringLiteral("HAREKET_TURU"), 40, {}},
          },
          parent) {}

QVariant CariHareketModeli::data(const QModelIndex& index, int role) const {
    // Display and raw roles both answer "Yazdır" where the stored value is "Getir", so exports
    // that read the raw role print the same word. The stored value is read through the base
    // model's EditRole and is left unchanged.
    if (index.isValid() && index.column() == EBelge &&
        (role == Qt::DisplayRole || role == grid::HamDegerRolu) &&
        KayitModeli::data(index, Qt::EditRole).toString() == QLatin1String("Getir"))
        return QStringLiteral("Yazdır"); // the text the user reads
    return FinansModeli::data(index, role);
}

AylikBorcModeli::AylikBorcModeli(QObject* parent)
    : FinansModeli({{QStringLiteral("SURE"), QStringLiteral("Tarih Aralığı"), 140, {}},
                    {QStringLiteral("BORCT"), QStringLiteral("Borç"), 110, kParaBicimi}},
                   parent) {}

// oku() matches these field names by name, so they keep the procedure's spelling, lower case
// included.
BabsModeli::BabsModeli(QObject* parent)
    : FinansModeli({{QStringLiteral("CARI_KODU"), QStringLiteral("Cari Kodu"), 100, {}},
                    {QStringLiteral("CARI_ISIM"), QStringLiteral("Cari İsim"), 260, {}},
                    {QStringLiteral("vergi_dairesi"), QStringLiteral("Veri Dairesi"), 110, {}},
                    {QStringLiteral("vergi_no"), QStringLiteral("Vergi No"), 100, {}},
                    {QStringLiteral("AY"), QStringLiteral("Ay"), 40, {}},
                    {QStringLiteral("BELGE_ADEDI"), QStringLiteral("Belge Adedi"), 80, {}},
                    {QStringLiteral("TIP"), QStringLiteral("Tip"), 40, {}},
                    {QStringLiteral("NETTOPLAM"), QStringLiteral("Toplam"), 110, kParaBicimi}},
                   parent) {}

BankaModeli::BankaModeli(QObject* parent)
    : FinansModeli({{QStringLiteral("banka_adi"), QStringLiteral("Banka Adı"), 180, {}},
                    {QStringLiteral("subesi"), QStringLiteral("Şubesi"), 140, {}},
                    {QStringLiteral("hesap_no"), QStringLiteral("Hesap No"), 110, {}},
                    {QStringLiteral("iban_no"), QStringLiteral("IBAN No"), 240, {}},
                    {QStringLiteral("aciklama"), QStringLiteral("Açıklama"), 220, {}}},
                   parent) {}

// These names are the columns and aliases selected by the invoice line query that
// TFaturaDetay::ac() reads into this model.
FaturaSatirModeli::FaturaSatirModeli(QObject* parent)
    : FinansModeli({{QStringLiteral("STOK_KODU"), QStringLiteral("Stok Kodu"), 110, {}},
                    {QStringLiteral("STOK_ADI"), QStringLiteral("Stok Adı"), 220, {}},
                    {QStringLiteral("URETICI_KODU"), QStringLiteral("Üretici Kodu"), 100, {}},
                    {QStringLiteral("STHAR_GCMIK"), QStringLiteral("Miktar"), 60, {}},
                    {QStringLiteral("STHAR_BF"), QStringLiteral("Brüt Fiyat"), 90, kParaBicimi},
                    {QStringLiteral("STHAR_NF"), QStringLiteral("Net Fiyat"), 90, kParaBicimi},
                    {QStringLiteral("STHAR_SATISK"), QStringLiteral("1.İsk."), 50, {}},
                    {QStringLiteral("STHAR_SATISK2"), QStringLiteral("2.İsk."), 50, {}},
                    {QStringLiteral("STRA_SATISK3"), QStringLiteral("3.İsk."), 50, {}},
                    {QStringLiteral("STRA_SATISK4"), QStringLiteral("İsk 4"), 50, {}},
                    {QStringLiteral("STRA_SATISK5"), QStringLiteral("İsk 5"), 50, {}},
                    {QStringLiteral("STRA_SATISK6"), QStringLiteral("İsk 6"), 50, {}},
                    {QStringLiteral("NETTUTAR"), QStringLiteral("Net Tutar"), 100, kParaBicimi},
                    {QStringLiteral("BRUT_TUTAR"), QStringLiteral("Brüt Tutar"), 100, kParaBicimi}},
                   parent) {}
