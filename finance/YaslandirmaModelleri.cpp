/*
 * Builds the column lists of the pending cheque and bill grid, the on-screen ageing grid and the
 * regional ageing grid, keeps the red flags of the on-screen rows, computes a one-row footer over
 * any source model, and works out the row a navigator move lands on. The footer recomputes every
 * value on each reset, layout change, row insertion or removal and data change of its source, and
 * wraps each recomputation in a reset of its own so that attached views redraw. Red flags change
 * only when kirmizilariOku runs, except that a reset which changes the row count sets them all to
 * not red.
 */
#include "YaslandirmaModelleri.h"

#include "GridRolleri.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

// Built once on first use and shared by every formatter here, so footer texts use the Turkish
// grouping and decimal separators.
const QLocale& turkce() {
    static const QLocale l(QLocale::Turkish, QLocale::Turkey);
    return l;
}

} // namespace

// For "#,###.##" the value is rounded to two decimals, then trailing zeros and a bare decimal
// separator are dropped: 1234.5 gives "1.234,50" and then "1.234,5", and 12 gives "12,00", then
// "12,", then "12". A rounded-away negative such as -0.001 would show "-0", so it becomes "0". Any
// other format keeps two decimals, and adding 0.0 turns a negative zero into a positive one.
QString altBilgiMetni(double deger, const QString& bicim) {
    if (bicim == QLatin1String("#,###.##")) {
        QString metin = turkce().toString(std::round(deger * 100.0) / 100.0, 'f', 2);
        while (metin.endsWith(QLatin1Char('0')))
            metin.chop(1);
        if (metin.endsWith(turkce().decimalPoint()))
            metin.chop(1);
        return metin == QLatin1String("-0") ? QStringLiteral("0") : metin;
    }
    return turkce().toString(deger + 0.0, 'f', 2);
}

CekSenetModeli::CekSenetModeli(QObject* parent)
    : FinansModeli({{QStringLiteral("EVRAK_TIPI"), QStringLiteral("Evrak Tipi"), 70, {}},
                    {QStringLiteral("EVRAKNO"), QStringLiteral("Evrak No"), 100, {}},
                    {QStringLiteral("VADETARIH"), QStringLiteral("Vade Tarihi"), 80, kTarihBicimi},
                    {QStringLiteral("ASIL_BORCLU"), QStringLiteral("Asıl Borçlu"), 220, {}},
                    {QStringLiteral("TUTAR"), QStringLiteral("Tutar"), 100, kParaBicimi},
                    {QStringLiteral("EVRAK_BILGI"), QStringLiteral("Bankası / Düzenlendiği Yer"), 220, {}},
                    {QStringLiteral("CIRO_TARIH"), QStringLiteral("Ciro Tarihi"), 80, kTarihBicimi},
                    {QStringLiteral("CIRO_ISIM"), QStringLiteral("Ciro Edilen"), 180, {}},
                    {QStringLiteral("SERINO"), QStringLiteral("Seri No"), 80, {}}},
                   parent) {}

EkranYaslandirmaModeli::EkranYaslandirmaModeli(QObject* parent)
    : FinansModeli({{QStringLiteral("tarih"), QStringLiteral("Tarih"), 80, kTarihBicimi},
                    {QStringLiteral("fisno"), QStringLiteral("Fiş No"), 120, {}},
                    {QStringLiteral("aciklama"), QStringLiteral("Açıklama"), 400, {}},
                    {QStringLiteral("vade"), QStringLiteral("Vade Tarihi"), 80, kTarihBicimi},
                    {QStringLiteral("tutar"), QStringLiteral("Tutar"), 120, kParaBicimi},
                    {QStringLiteral("gun"), QStringLiteral("Gün"), 60, kGunBicimi},
                    {QStringLiteral("TOPLAM"), QStringLiteral("Bakiye"), 120, kParaBicimi},
                    {QStringLiteral("ORTALAMA"), QStringLiteral("Ortalama"), 60, kParaBicimi},
                    {QStringLiteral("telafi"), QStringLiteral("telafi"), 60, kGunBicimi},
                    {QStringLiteral("Kirmizimi"), QStringLiteral("Kirmizimi"), 40, {}}},
                   parent) {
    // Keeps the flag list the same length as the new rows; if the count is unchanged, the old
    // flags stay until kirmizilariOku is called.
    connect(this, &QAbstractItemModel::modelReset, this, [this] {
        if (m_kirmizi.size() != rowCount())
            m_kirmizi = QList<bool>(rowCount(), false);
    });
}

// A bool is taken as it is, and any other non-null value is trimmed text read as an integer, where
// a nonzero value means red: "1" is red, " 0 " is not, and "x" is not red and is reported. Null or
// invalid values also count as not red and are reported. Only the first failure is kept, with its
// row counted from 1.
QString EkranYaslandirmaModeli::kirmizilariOku() {
    QString hata;
    m_kirmizi.clear();
    for (int r = 0; r < rowCount(); ++r) {
        const QVariant v = index(r, Kirmizimi).data(grid::HamDegerRolu);
        bool ok = false;
        bool kirmizi = false;
        if (v.metaType().id() == QMetaType::Bool) {
            kirmizi = v.toBool();
            ok = true;
        } else if (!v.isNull() && v.isValid()) {
            const int n = v.toString().trimmed().toInt(&ok);
            kirmizi = ok && n != 0;
        }
        if (!ok && hata.isEmpty())
            hata =
                QStringLiteral("Kirmizimi değeri okunamadı: \"%1\" (satır %2)").arg(v.toString()).arg(r + 1);
        m_kirmizi << kirmizi;
    }
    return hata;
}

// The red role answers from the flags read at load time, and false for an invalid index; every
// other role goes to the base model.
QVariant EkranYaslandirmaModeli::data(const QModelIndex& index, int role) const {
    if (role == KirmiziRolu)
        return index.isValid() && kirmizi(index.row());
    return FinansModeli::data(index, role);
}

BolgeYaslandirmaModeli::BolgeYaslandirmaModeli(QObject* parent)
    : FinansModeli({{QStringLiteral("KOD_ACIKLAMA"), QStringLiteral("Bölge"), 130, {}},
                    {QStringLiteral("PLASIYER_KODU"), QStringLiteral("Plasiyer Kodu"), 70, {}},
                    {QStringLiteral("IL"), QStringLiteral("İl"), 90, {}},
                    {QStringLiteral("ILCE"), QStringLiteral("İlçe"), 90, {}},
                    {QStringLiteral("CARI_KOD"), QStringLiteral("Cari Kod"), 90, {}},
                    {QStringLiteral("CARI_ISIM"), QStringLiteral("Cari İsim"), 220, {}},
                    {QStringLiteral("KOSUL_KODU"), QStringLiteral("Koşul Kodu"), 60, {}},
                    {QStringLiteral("VADE"), QStringLiteral("Vade"), 50, kGunBicimi},
                    {QStringLiteral("BAKIYE"), QStringLiteral("Bakiye"), 100, kParaBicimi},
                    {QStringLiteral("KILIT"), QStringLiteral("Kilit"), 50, {}},
                    {QStringLiteral("S1"), QStringLiteral("[-60..0]"), 90, kParaBicimi},
                    {QStringLiteral("S2"), QStringLiteral("[1..15]"), 90, kParaBicimi},
                    {QStringLiteral("S3"), QStringLiteral("[16..30]"), 90, kParaBicimi},
                    {QStringLiteral("S4"), QStringLiteral("[31..45]"), 90, kParaBicimi},
                    {QStringLiteral("S5"), QStringLiteral("[46..90]"), 90, kParaBicimi},
                    {QStringLiteral("S6"), QStringLiteral("[91..9999]"), 90, kParaBicimi}},
                   parent) {}

// Computes at once so the footer holds values before any signal arrives; the source is held by
// reference and must outlive the footer.
AltBilgiModeli::AltBilgiModeli(const QAbstractItemModel& kaynak, QList<Alan> alanlar, QObject* parent)
    : QAbstractTableModel(parent)
    , m_kaynak(kaynak)
    , m_alanlar(std::move(alanlar)) {
    hesapla();
    const auto yeniden = [this] {
        beginResetModel();
        hesapla();
        endResetModel();
    };
    connect(&kaynak, &QAbstractItemModel::modelReset, this, yeniden);
    connect(&kaynak, &QAbstractItemModel::layoutChanged, this, yeniden);
    connect(&kaynak, &QAbstractItemModel::rowsRemoved, this, yeniden);
    connect(&kaynak, &QAbstractItemModel::rowsInserted, this, yeniden);
    connect(&kaynak, &QAbstractItemModel::dataChanged, this, yeniden);
}

void AltBilgiModeli::hesapla() {
    m_degerler = QList<double>(m_kaynak.columnCount(), 0.0);
    for (const Alan& a : m_alanlar) {
        double deger = 0;
        bool ilk = true;
        for (int r = 0; r < m_kaynak.rowCount(); ++r) {
            const double v =
                m_kaynak.index(r, a.kaynak < 0 ? a.kolon : a.kaynak).data(grid::HamDegerRolu).toDouble();
            if (a.tur == Toplam)
                deger += v;
            else
                deger = ilk ? v : std::max(deger, v);
            ilk = false;
        }
        if (a.kolon >= 0 && a.kolon < m_degerler.size())
            m_degerler[a.kolon] = std::round(deger * 100.0) / 100.0;
    }
}

// A column outside the list gives 0.
double AltBilgiModeli::deger(int kolon) const {
    return m_degerler.value(kolon, 0.0);
}

int AltBilgiModeli::rowCount(const QModelIndex& parent) const {
    // One row at the top level, and no children.
    return parent.isValid() ? 0 : 1;
}

int AltBilgiModeli::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_kaynak.columnCount();
}

// When a column is listed twice, the first matching field answers each role. Display gives the
// formatted text, the raw role gives the rounded number, and values are right-aligned; other
// columns and roles are empty.
QVariant AltBilgiModeli::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    for (const Alan& a : m_alanlar) {
        if (a.kolon != index.column())
            continue;
        if (role == Qt::DisplayRole)
            return altBilgiMetni(m_degerler.value(a.kolon), a.bicim);
        if (role == grid::HamDegerRolu)
            return m_degerler.value(a.kolon);
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

// The current row is clamped into range first, and a page is at least one row. Example: with 50
// rows, moving SonrakiSayfa from row 45 with a page of 10 gives 55, clamped to 49; OncekiSayfa
// from row 3 gives -7, clamped to 0.
int gezinmeHedefi(Gezinme gezinme, int satir, int satirSayisi, int sayfaBoyu) {
    if (satirSayisi <= 0)
        return -1;
    const int sayfa = std::max(1, sayfaBoyu);
    const int simdiki = std::clamp(satir, 0, satirSayisi - 1);
    int hedef = simdiki;
    switch (gezinme) {
    case Gezinme::Ilk:
        hedef = 0;
        break;
    case Gezinme::OncekiSayfa:
        hedef = simdiki - sayfa;
        break;
    case Gezinme::Onceki:
        // With no current row (a negative satir), both single-step moves go to the first row
        // instead of stepping from the clamped row.
        hedef = satir < 0 ? 0 : simdiki - 1;
        break;
    case Gezinme::Sonraki:
        hedef = satir < 0 ? 0 : simdiki + 1;
        break;
    case Gezinme::SonrakiSayfa:
        hedef = simdiki + sayfa;
        break;
    case Gezinme::Son:
        hedef = satirSayisi - 1;
        break;
    }
    return std::clamp(hedef, 0, satirSayisi - 1);
}
