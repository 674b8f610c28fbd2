/*
 * Keeps the rows of the average-due-date calculator, recomputes their running values, and provides
 * a table model that shows them. Each row's running sum, average days and average date depend on
 * every row before it. So biriktir() runs in row order: once when ekle() appends a row, and over
 * all rows through hesapla() after a base-date change or a deletion. VadeModeli only reads the
 * calculator through a reference and must be reset with yenile() after each change.
 */
#include "VadeHesap.h"

#include "FinansModelleri.h"
#include "GridRolleri.h"
#include "Rapor.h"

#include <cmath>

// Example: 12.7 has floor 12 and fraction 0.7, so it gives 13. For a tie such as -2.5, the floor
// is -3 and the fraction 0.5; -3 is odd, so the result is -2.
qint64 yuvarlaCifte(double deger) {
    const double alt = std::floor(deger);
    const double fark = deger - alt;
    if (fark > 0.5)
        return qint64(alt) + 1;
    if (fark < 0.5)
        return qint64(alt);
    return std::fmod(alt, 2.0) == 0.0 ? qint64(alt) : qint64(alt) + 1;
}

TVadeHesap::TVadeHesap(const QDate& bugun) {
    ac(bugun);
}

void TVadeHesap::ac(const QDate& bugun) {
    m_bugun = bugun;
    m_baz = bugun;
    m_satirlar.clear();
    m_sayac = 0;
    m_tutarToplami = 0;
    m_agirlikliToplam = 0;
}

void TVadeHesap::bazTarihiDegistir(const QDate& baz) {
    m_baz = baz;
    hesapla();
}

// Example, with the base date as day 0: a first row due on day 10 for 100 gives a weighted sum of
// 1000 and 10 days. A second row due on day 30 for 300 adds 9000, so 10000 / 400 = 25 days, and
// the average date is the base plus 25.
void TVadeHesap::biriktir(VadeSatiri& satir) {
    m_tutarToplami += satir.tutar;
    satir.toplam = m_tutarToplami;
    // QDate::daysTo counts whole days, negative before the base date.
    const qint64 gun = m_baz.daysTo(satir.vade);
    m_agirlikliToplam += double(gun) * satir.tutar;
    // Every stored amount is above 0, so the running total here is never zero.
    satir.gun = yuvarlaCifte(m_agirlikliToplam / m_tutarToplami);
    satir.ortalamaVade = m_baz.addDays(satir.gun);
}

bool TVadeHesap::ekle(const QDate& vade, double tutar) {
    // The negated test also turns away NaN amounts.
    if (!(tutar > 0) || !vade.isValid())
        return false;
    VadeSatiri satir;
    // The counter only grows: deleting a row does not renumber, and only ac() sets it back to 0.
    satir.keyNo = ++m_sayac;
    satir.vade = vade;
    satir.tutar = tutar;
    biriktir(satir);
    m_satirlar.append(satir);
    return true;
}

void TVadeHesap::satirSil(int satir) {
    if (satir < 0 || satir >= m_satirlar.size())
        return;
    m_satirlar.removeAt(satir);
    // Rows after the removed one carry sums that included it, so all rows are computed again.
    hesapla();
}

void TVadeHesap::hesapla() {
    // The sums restart from zero before the replay; otherwise each recomputation would count the
    // rows twice.
    m_tutarToplami = 0;
    m_agirlikliToplam = 0;
    for (VadeSatiri& s : m_satirlar)
        biriktir(s);
}

qint64 TVadeHesap::ortalamaGun() const {
    // The last row's running values cover all rows.
    return m_satirlar.isEmpty() ? 0 : m_satirlar.constLast().gun;
}

QDate TVadeHesap::ortalamaVade() const {
    return m_satirlar.isEmpty() ? m_bugun : m_satirlar.constLast().ortalamaVade;
}

VadeModeli::VadeModeli(const TVadeHesap& hesap, QObject* parent)
    : QAbstractTableModel(parent)
    , m_hesap(hesap) {}

void VadeModeli::yenile() {
    // Nothing happens in between because the rows live in the calculator; the reset only makes
    // views read them again.
    beginResetModel();
    endResetModel();
}

int VadeModeli::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_hesap.satirlar().size());
}

int VadeModeli::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : KolonSayisi;
}

QVariant VadeModeli::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const VadeSatiri& s = m_hesap.satirlar().at(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case Vade:
            return s.vade.toString(kTarihBicimi);
        case Tutar:
            return paraMetni(s.tutar);
        case Toplam:
            return paraMetni(s.toplam);
        case Gun:
            return QString::number(s.gun);
        case OrtalamaVade:
            return s.ortalamaVade.toString(kTarihBicimi);
        default:
            return {};
        }
    }
    // The raw and edit roles give the typed values, for exports and editors.
    if (role == grid::HamDegerRolu || role == Qt::EditRole) {
        switch (index.column()) {
        case Vade:
            return s.vade;
        case Tutar:
            return s.tutar;
        case Toplam:
            return s.toplam;
        case Gun:
            return s.gun;
        case OrtalamaVade:
            return s.ortalamaVade;
        default:
            return {};
        }
    }
    if (role == Qt::TextAlignmentRole && index.column() != Vade && index.column() != OrtalamaVade)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant VadeModeli::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= KolonSayisi)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char* const basliklar[] = {"Vade Tarihi", "Tutar", "Toplam", "Gün", "Adat Tarihi"};
    static const char* const alanlar[] = {"VD_VADE", "VD_TUTAR", "VD_TOPLAM", "VD_GUN", "VD_ORTVADE"};
    if (role == Qt::DisplayRole)
        return QString::fromUtf8(basliklar[section]);
    if (role == grid::AlanAdiRolu)
        return QString::fromLatin1(alanlar[section]);
    if (role == grid::BicimRolu)
        return section == Tutar || section == Toplam        ? kParaBicimi
               : section == Vade || section == OrtalamaVade ? kTarihBicimi
                                                            : QStringLiteral(",0.;-,0.");
    return {};
}
