/*
 * Implements TStokBilgi's database reads for one product and the current customer. BilgiGetir
 * clears the product fields and refills them from ap_StokBilgiGetir, and SepetKotrol reads the
 * customer's basket line for StokKodu. Most grid-hint lookups run one statement through ilkDeger
 * and turn its first value into text or a number. Each query method opens its own query on the
 * connection that m_baglanti returns. Whenever exec, next or a value read reports an error, it
 * returns a Result carrying that error instead of a value.
 */
#include "StokBilgi.h"

#include "Messages.h"
#include "ProgramUser.h"

#include <QDateTime>

#include <cmath>

namespace {

// A quantity as the messages and hints write it ("4", "2.5").
QString miktarMetni(const QVariant& v) {
    // A string value is only trimmed, so text the server already formatted keeps its form. Any
    // other value goes through double with 15 significant digits, so 4.0 gives "4" and 2.5 gives
    // "2.5", without trailing zeros.
    if (v.typeId() == QMetaType::QString)
        return v.toString().trimmed();
    return QString::number(v.toDouble(), 'g', 15);
}

// std::lround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3. A null or non-numeric
// value converts to 0.0 and gives 0.
int tamsayi(const QVariant& v) {
    return int(std::lround(v.toDouble()));
}

QString tarihMetni(const QVariant& v) {
    const QDateTime t = v.toDateTime();
    // A value that does not convert to a valid date-time is shown as its own text.
    if (!t.isValid())
        return v.toString();
    // A time of exactly midnight is taken as a date-only value, so only day, month and year are
    // written.
    return t.time() == QTime(0, 0) ? t.toString(QStringLiteral("dd.MM.yyyy"))
                                   : t.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

// The conditions of an open ERP order line of the main branch.
const QString kAcikSatirKosulu =
    QStringLiteral("AND ((((STHAR_GCMIK > FIRMA_DOVTUT) OR (STHAR_MALFISK <> FIRMA_DOVMAL))\n"
                   "AND(TBLSIPATRA.L_YEDEK9<>-1)) OR (((STHAR_GCMIK2 <> FIRMA_DOVTUT) OR (KKMALF <> "
                   "FIRMA_DOVMAL))AND(TBLSIPATRA.L_"
                   "YEDEK9=-1)))\n"
                   "AND ( ISNULL(TBLSIPATRA.C_YEDEK6,  '' ) <> 'P') AND STOK_KODU=:STOKKODU\n"
                   "GROUP BY STOK_KODU");

} // namespace

// There is no ORDER BY, so when the customer has several lines for the product, the server's row
// order decides which line SepetKotrol reads.
const QString TStokBilgi::kSepetKotrolSql = QStringLiteral(
    "SELECT inckeyno,miktar,cep_isk,kayit_id,sp_not,OZELFIYAT from tb_sepet where stok_kodu=:stok_kodu\n"
    "and cari_kodu=:cari_kodu");

// This selects incoming ('G') lines of branch 0. The shared condition is appended last because it
// ends with the STOK_KODU filter and the GROUP BY. Because of the GROUP BY, a product without open
// lines gives no row at all rather than a row of NULLs, and acikAlimSatiri returns empty text for
// it.
const QString TStokBilgi::kAcikAlimSql =
    QStringLiteral("SELECT MAX(STHAR_TARIH),SUM(STHAR_GCMIK-FIRMA_DOVTUT) FROM TBLSIPATRA WHERE "
                   "(TBLSIPATRA.SUBE_KODU = 0)\n"
                   "AND (STHAR_HTUR = 'H') AND (STHAR_GCKOD='G') ") +
    kAcikSatirKosulu;

// Same as kAcikAlimSql but for outgoing ('C') lines and only the open remainder. No row means no
// open customer order.
const QString TStokBilgi::kAcikMusteriSiparisiSql =
    QStringLiteral("SELECT SUM(STHAR_GCMIK-FIRMA_DOVTUT) FROM TBLSIPATRA WHERE (TBLSIPATRA.SUBE_KODU = 0)\n"
                   "AND (STHAR_HTUR = 'H') AND (STHAR_GCKOD='C') ") +
    kAcikSatirKosulu;

// The connection is fetched anew through the stored function for every query. The user is kept by
// reference, so it must outlive this object.
TStokBilgi::TStokBilgi(std::function<QSqlDatabase()> baglanti, const TProgramUser& user)
    : m_baglanti(std::move(baglanti))
    , m_user(user) {}

// Only the product fields are cleared. StokKodu, GonderimYeri and the basket fields set by
// SepetKotrol are left as they are.
void TStokBilgi::urunAlanlariniSifirla() {
    StokAdi.clear();
    ListeFiat = NetFiat = KdvliNetFiyat = 0;
    StokDurum.clear();
    StokDurum1.clear();
    StokDurum2.clear();
    FabrikaDurum = 0;
    MinSiparis = 0;
    IskontoKisit = 0;
    Birim.clear();
    KoliAdedi = 0;
    Image = 0;
    Uyari.clear();
}

Result<bool> TStokBilgi::BilgiGetir() {
    // The fields are reset before the query, so even when exec fails they are already zeroed.
    urunAlanlariniSifirla();
    sql::Query q(m_baglanti());
    q.prepare(QStringLiteral("EXEC ap_StokBilgiGetir :STOK_KODU,:CARIKOD"));
    q.bind(QStringLiteral("STOK_KODU"), StokKodu);
    q.bind(QStringLiteral("CARIKOD"), m_user.CariKodu);
    if (!q.exec())
        return q.error();
    // No row and no error means the server does not know the product: the result is false and the
    // fields stay reset.
    if (!q.next())
        return q.error().isError() ? Result<bool>(q.error()) : Result<bool>(false);
    ListeFiat = q.value(QStringLiteral("LISTE_FIAT")).toDouble();
    NetFiat = q.value(QStringLiteral("NETMALIYET")).toDouble();
    KdvliNetFiyat = q.value(QStringLiteral("KDVNETMALIYET")).toDouble();
    StokDurum = q.value(QStringLiteral("STOK_DURUM")).toString();
    StokDurum1 = q.value(QStringLiteral("STOK_DURUM1")).toString();
    StokDurum2 = q.value(QStringLiteral("STOK_DURUM2")).toString();
    FabrikaDurum = tamsayi(q.value(QStringLiteral("TSTOKDURUM")));
    StokAdi = q.value(QStringLiteral("STOK_ADI")).toString();
    MinSiparis = tamsayi(q.value(QStringLiteral("BR1_PAYDA")));
    IskontoKisit = tamsayi(q.value(QStringLiteral("KISIT")));
    Birim = q.value(QStringLiteral("OLCU_BR1")).toString();
    KoliAdedi = tamsayi(q.value(QStringLiteral("BR2_PAYDA")));
    Image = tamsayi(q.value(QStringLiteral("IMG")));
    Uyari = q.value(QStringLiteral("UYARI")).toString();
    // Value reads can set the query error, and it is checked only after all of them. When an error
    // is returned, the fields may already be partly filled.
    if (q.error().isError())
        return q.error();
    return true;
}

Result<void> TStokBilgi::SepetKotrol() {
    sql::Query q(m_baglanti());
    q.prepare(kSepetKotrolSql);
    q.bind(QStringLiteral("stok_kodu"), StokKodu);
    q.bind(QStringLiteral("cari_kodu"), m_user.CariKodu);
    if (!q.exec())
        return q.error();
    // When no basket line is found, the product counts as new and the line values are zeroed.
    if (!q.next()) {
        if (q.error().isError())
            return q.error();
        Yeni = true;
        SiparisMiktar = 0;
        CepIsk = 0;
        OzelFiyat = 0;
        SatirNot.clear();
        return {};
    }
    Yeni = false;
    // The quantity is kept as a QVariant so the caution writes it through miktarMetni in the form
    // the server sent.
    const QVariant miktar = q.value(QStringLiteral("miktar"));
    SiparisMiktar = miktar.toDouble();
    CepIsk = q.value(QStringLiteral("cep_isk")).toDouble();
    KayitNumarasi = tamsayi(q.value(QStringLiteral("inckeyno")));
    SatirNot = q.value(QStringLiteral("sp_not")).toString();
    OzelFiyat = q.value(QStringLiteral("OZELFIYAT")).toDouble();
    const QString kaydeden = q.value(QStringLiteral("kayit_id")).toString();
    if (q.error().isError())
        return q.error();
    // This releases the result set before the caution is shown.
    q.finish();
    // Only requests from a product list get the caution. For any other GonderimYeri, such as
    // "sepet", the fields are filled without a message.
    if (GonderimYeri == QLatin1String("liste"))
        MesajGoster(QStringLiteral("Bu ürün ") + kaydeden + QStringLiteral(" kullanıcı tarafından ") +
                        miktarMetni(miktar) + QStringLiteral(" adet eklenmiş değiştirmek üzeresiniz.."),
                    MesajDikkat);
    return {};
}

// There are three outcomes: the query error, an empty optional when there is no row, or the first
// column's value, which may itself be a null QVariant. Each name/value pair is bound in the order
// given.
Result<std::optional<QVariant>> TStokBilgi::ilkDeger(const QString& metin,
                                                     const QList<std::pair<QString, QVariant>>& degerler) {
    sql::Query q(m_baglanti());
    q.prepare(metin);
    for (const auto& [ad, deger] : degerler)
        q.bind(ad, deger);
    if (!q.exec())
        return q.error();
    if (!q.next()) {
        if (q.error().isError())
            return q.error();
        return std::optional<QVariant>();
    }
    const QVariant v = q.value(0);
    if (q.error().isError())
        return q.error();
    return std::optional<QVariant>(v);
}

// The customer code comes from the argument, not from m_user. Both a missing row and a null value
// give 0.0.
Result<double> TStokBilgi::SiparisKontrol(const QString& sCariKod) {
    const auto v = ilkDeger(QStringLiteral("EXEC ap_BekleyenSiparisMiktar :STOKKODU,:CARIKODU"),
                            {{QStringLiteral("STOKKODU"), StokKodu}, {QStringLiteral("CARIKODU"), sCariKod}});
    if (!v)
        return v.error();
    return v->has_value() ? (*v)->toDouble() : 0.0;
}

Result<QString> TStokBilgi::stokNotu(const QString& stokKodu) {
    const auto v =
        ilkDeger(QStringLiteral("EXEC ap_GetStokBilgi :STOKKODU"), {{QStringLiteral("STOKKODU"), stokKodu}});
    if (!v)
        return v.error();
    return v->has_value() ? (*v)->toString() : QString();
}

Result<QString> TStokBilgi::tedarikciStokAciklama(const QString& stokKodu, bool plasiyer) {
    const auto v =
        ilkDeger(QStringLiteral("EXEC ap_TedarikciStokAciklama :STOKKODU,:PLASIYERMI"),
                 {{QStringLiteral("STOKKODU"), stokKodu}, {QStringLiteral("PLASIYERMI"), plasiyer}});
    if (!v)
        return v.error();
    return v->has_value() ? (*v)->toString() : QString();
}

// With no row the text is "0", the same text miktarMetni writes for a zero double.
Result<QString> TStokBilgi::digerSepetMiktar(const QString& stokKodu, const QString& cariKodu) {
    const auto v = ilkDeger(QStringLiteral("EXEC ap_StokDigerSepetMiktar :STOKKODU,:CARIKODU"),
                            {{QStringLiteral("STOKKODU"), stokKodu}, {QStringLiteral("CARIKODU"), cariKodu}});
    if (!v)
        return v.error();
    return v->has_value() ? miktarMetni(**v) : QStringLiteral("0");
}

// Builds "Siparis Tarihi:" followed by the date from tarihMetni, a space, the quantity and "
// Adet". For a midnight date and a remainder of 12, it writes the day as dd.MM.yyyy followed by "
// 12 Adet".
Result<QString> TStokBilgi::acikAlimSatiri(const QString& stokKodu) {
    sql::Query q(m_baglanti());
    q.prepare(kAcikAlimSql);
    q.bind(QStringLiteral("STOKKODU"), stokKodu);
    if (!q.exec())
        return q.error();
    if (!q.next())
        return q.error().isError() ? Result<QString>(q.error()) : Result<QString>(QString());
    const QString satir = QStringLiteral("Siparis Tarihi:") + tarihMetni(q.value(0)) + QLatin1Char(' ') +
                          miktarMetni(q.value(1)) + QStringLiteral(" Adet");
    if (q.error().isError())
        return q.error();
    return satir;
}

// An empty optional means no open customer order line. A present value is the open remainder as
// miktarMetni writes it.
Result<std::optional<QString>> TStokBilgi::acikMusteriSiparisi(const QString& stokKodu) {
    const auto v = ilkDeger(kAcikMusteriSiparisiSql, {{QStringLiteral("STOKKODU"), stokKodu}});
    if (!v)
        return v.error();
    if (!v->has_value())
        return std::optional<QString>();
    return std::optional<QString>(miktarMetni(**v));
}
