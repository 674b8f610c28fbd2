/*
 * Loads one invoice for the detail window and turns it into screen values, a print and an
 * e-document address. ac() must run first. It reads the header row joined to the account record,
 * then uses the invoice kind and branch from that header to read the stock lines into m_satirlar,
 * then reads the four extra texts into m_ek. Every later read goes through baslik(), which maps
 * ERP text back to Turkish letters, so the print, the subtotal and the e-document check all see
 * header values the same way. With no header they all get empty values.
 */
#include "FaturaDetay.h"

#include "CariHesap.h"
#include "Properties.h"
#include "SqlHelper.h"
#include "Utilities.h"

#include <QSqlField>

namespace {

// The ERP keeps Turkish letters in their single-byte mapped form (Þ for Ş ...).
QString erpMetni(const QString& metin) {
    // Replaces every occurrence of the first character of each pair with the second, across the
    // whole string. No target character is also a source, so the order of the pairs does not
    // change the result.
    QString out = metin;
    const QChar ciftler[][2] = {{QChar(0x00DE), QChar(0x015E)}, {QChar(0x00FE), QChar(0x015F)},
                                {QChar(0x00DD), QChar(0x0130)}, {QChar(0x00FD), QChar(0x0131)},
                                {QChar(0x00D0), QChar(0x011E)}, {QChar(0x00F0), QChar(0x011F)}};
    for (const auto& c : ciftler)
        out.replace(c[0], c[1]);
    return out;
}

// Header query: one invoice's row joined to its account by CARI_KOD, keyed by number, account code
// and date. EBELGEMI comes from the database function and is what eBelgeVar() tests; the invoice's
// own columns follow through TBLFATUIRS.*.
const QString kBaslikSorgusu =
    QStringLiteral("SELECT TB_CARISABIT.CARI_KOD,TB_CARISABIT.CARI_ISIM,TB_CARISABIT.ADRES1,TB_CARISABIT.IL,"
                   "dbo.af_EBelge(FATIRS_NO,TB_CARISABIT.CARI_KOD) as EBELGEMI, "
                   "TB_CARISABIT.ILCE,dbo.TBLFATUIRS.GENELTOPLAM - "
                   "dbo.TBLFATUIRS.KDV AS ARATOPLAM,TBLFATUIRS.* FROM TBLFATUIRS,TB_CARISABIT WHERE "
                   "TB_CARISABIT.CARI_KOD =  "
                   "TBLFATUIRS.CARI_KODU AND FATIRS_NO=:NO AND CARI_KODU=:KOD AND TARIH =:TARIH");

// Extra texts of an invoice, keyed by branch, kind (FKOD receives FTIRSIP), number and account;
// ac() uses only the first row.
const QString kEkSorgusu = QStringLiteral(
    "SELECT  ACIK1,ACIK2,ACIK3,ACIK4  FROM TBLFATUEK WHERE SUBE_KODU=:SUBE_KODU AND FKOD=:FKOD AND "
    "FATIRSNO=:FATIRSNO AND CKOD=:CKOD");

// Line query: the invoice's stock movements joined to stock names, filtered by kind, the two codes
// from satirAnahtari, number, branch and the account code held in STHAR_ACIKLAMA, in SIRA order.
// The selected names and the BRUT_TUTAR and NETTUTAR aliases are the names FaturaSatirModeli reads
// its columns by.
const QString kSatirSorgusu = QStringLiteral(
    "SELECT  "
    "TBLSTHAR.STOK_KODU,STOK_ADI,URETICI_KODU,STHAR_GCMIK,STHAR_BF,STHAR_NF,STHAR_SATISK,STHAR_SATISK2, "
    "STRA_SATISK3,STRA_SATISK4,STRA_SATISK5,STRA_SATISK6, STHAR_GCMIK*STHAR_BF AS BRUT_TUTAR, "
    "STHAR_GCMIK*STHAR_NF "
    "AS NETTUTAR FROM TB_STOKSABIT,TBLSTHAR WITH (NOLOCK) WHERE TBLSTHAR.STHAR_FTIRSIP =:FTIRSIP AND "
    "TBLSTHAR.STHAR_GCKOD = :GCKOD AND TBLSTHAR.STHAR_BGTIP = :BGTIP AND TBLSTHAR.FISNO = :FATIRS_NO AND "
    "TBLSTHAR.SUBE_KODU = :SUBEKODU AND TBLSTHAR.STHAR_ACIKLAMA=:CARIKOD AND TB_STOKSABIT.STOK_KODU = "
    "TBLSTHAR.STOK_KODU ORDER BY TBLSTHAR.SIRA ");

} // namespace

SatirAnahtari satirAnahtari(const QString& ftirsip) {
    if (ftirsip == QLatin1String("1"))
        return {QStringLiteral("C"), QStringLiteral("F")};
    if (ftirsip == QLatin1String("2"))
        return {QStringLiteral("G"), QStringLiteral("F")};
    if (ftirsip == QLatin1String("3"))
        return {QStringLiteral("C"), QStringLiteral("I")};
    if (ftirsip == QLatin1String("4"))
        return {QStringLiteral("G"), QStringLiteral("I")};
    return {};
}

QString kargoNumarasi(const QString& faturaNo) {
    return faturaNo.right(6);
}

// Only stores its arguments; nothing is read until ac(). m_props is kept by reference, so the
// properties object must outlive this one, and the connection function is called anew for each
// query.
TFaturaDetay::TFaturaDetay(std::function<QSqlDatabase()> baglanti, const TProperties& props, QString faturaNo,
                           QString cariKodu, QDateTime tarih)
    : m_baglanti(std::move(baglanti))
    , m_props(props)
    , m_faturaNo(std::move(faturaNo))
    , m_cariKodu(std::move(cariKodu))
    , m_tarih(std::move(tarih)) {}

QVariant TFaturaDetay::baslik(const QString& alan) const {
    if (!m_baslik)
        return {};
    const QVariant v = m_baslik->value(alan);
    // Only string values are mapped; numbers and dates come back as stored.
    if (v.metaType().id() == QMetaType::QString)
        return erpMetni(v.toString());
    return v;
}

double TFaturaDetay::araToplam() const {
    // Both fields go through baslik(), so with no header this is 0 − 0 = 0. Example: GENELTOPLAM
    // 1180 and KDV 180 give 1000.
    return baslik(QStringLiteral("GENELTOPLAM")).toDouble() - baslik(QStringLiteral("KDV")).toDouble();
}

bool TFaturaDetay::eBelgeVar() const {
    // EBELGEMI is read as a number; a missing header or a null value reads as 0 and gives false.
    return baslik(QStringLiteral("EBELGEMI")).toDouble() > 0;
}

Result<void> TFaturaDetay::ac() {
    // All three results are cleared first, so an early return leaves no data behind from a
    // previous open.
    m_baslik.reset();
    m_ek.clear();
    m_satirlar.temizle();
    {
        sql::Query q(m_baglanti());
        q.prepare(kBaslikSorgusu);
        q.bind(QStringLiteral("NO"), m_faturaNo);
        q.bind(QStringLiteral("KOD"), m_cariKodu);
        q.bind(QStringLiteral("TARIH"), m_tarih);
        if (!q.exec())
            return q.error();
        // With no matching row the method ends here with the query's error state and m_baslik
        // still empty, so bulundu() is false and neither the lines nor the extra texts are read.
        if (!q.next())
            return q.error();
        m_baslik = q.record();
        if (q.error().isError())
            return q.error();
    }
    // The kind and branch come from the header just read, which is why the header query must run
    // before the other two.
    const QString ftirsip = baslik(QStringLiteral("FTIRSIP")).toString();
    const int sube = baslik(QStringLiteral("SUBE_KODU")).toInt();
    const SatirAnahtari anahtar = satirAnahtari(ftirsip);
    {
        sql::Query q(m_baglanti());
        q.prepare(kSatirSorgusu);
        q.bind(QStringLiteral("FTIRSIP"), ftirsip);
        q.bind(QStringLiteral("GCKOD"), anahtar.gckod);
        q.bind(QStringLiteral("BGTIP"), anahtar.bgtip);
        q.bind(QStringLiteral("FATIRS_NO"), m_faturaNo);
        q.bind(QStringLiteral("SUBEKODU"), sube);
        q.bind(QStringLiteral("CARIKOD"), m_cariKodu);
        if (!q.exec())
            return q.error();
        // oku() replaces the rows only after every row was read without error; on a failure the
        // model keeps the empty state set above.
        if (const sql::Error e = m_satirlar.oku(q); e.isError())
            return e;
    }
    sql::Query q(m_baglanti());
    q.prepare(kEkSorgusu);
    q.bind(QStringLiteral("SUBE_KODU"), sube);
    q.bind(QStringLiteral("FKOD"), ftirsip);
    q.bind(QStringLiteral("FATIRSNO"), m_faturaNo);
    q.bind(QStringLiteral("CKOD"), m_cariKodu);
    if (!q.exec())
        return q.error();
    // At most one row is used, and its four columns go in order, so ek(1) is ACIK1. With no row
    // m_ek stays empty and ek() returns an empty string.
    if (q.next())
        for (int i = 0; i < 4; ++i)
            m_ek << erpMetni(q.value(i).toString());
    return q.error();
}

Result<Rapor> TFaturaDetay::basim(const RaporSablonu& sablon, const QString& cariIsim) const {
    Rapor rapor(sablon);
    RaporVerisi veri;
    veri.alanlar = {
        QStringLiteral("STOK_KODU"),    QStringLiteral("STOK_ADI"),     QStringLiteral("STHAR_GCMIK"),
        QStringLiteral("STHAR_BF"),     QStringLiteral("ISK1"),         QStringLiteral("STHAR_SATISK2"),
        QStringLiteral("STRA_SATISK3"), QStringLiteral("STRA_SATISK4"), QStringLiteral("BRUT_TUTAR")};
    // This is the same list as the report's column names except the fifth entry, so the report
    // column ISK1 is filled from the model's STHAR_SATISK column. satirlar() matches model columns
    // by name and gives a null value for any name it does not have.
    QStringList kaynak = veri.alanlar;
    kaynak[4] = QStringLiteral("STHAR_SATISK"); // the first discount's stored rate
    veri.satirlar = m_satirlar.satirlar(kaynak);
    rapor.veriBagla(std::move(veri));
    const auto metin = [&](const char* alan) { return baslik(QString::fromLatin1(alan)).toString(); };
    const auto para = [&](const char* alan) {
        return paraMetni(baslik(QString::fromLatin1(alan)).toDouble());
    };
    // A non-empty name from the caller wins over the header's CARI_ISIM.
    rapor.degiskenAyarla(QStringLiteral("CARI_ISIM"), cariIsim.isEmpty() ? metin("CARI_ISIM") : cariIsim);
    for (const char* a : {"ADRES1", "ILCE", "IL", "CARI_KOD", "FATIRS_NO"})
        rapor.degiskenAyarla(QString::fromLatin1(a), metin(a));
    rapor.degiskenAyarla(
        QStringLiteral("TARIH"),
        baslik(QStringLiteral("TARIH")).toDateTime().date().toString(QStringLiteral("dd.MM.yyyy")));
    for (const char* a :
         {"BRUTTUTAR", "SAT_ISKT", "GEN_ISK1T", "GEN_ISK2T", "GEN_ISK3T", "KDV", "GENELTOPLAM"})
        rapor.degiskenAyarla(QString::fromLatin1(a), para(a));
    // The three discount rates are passed as numbers, while the amounts above are passed as money
    // text.
    for (const char* a : {"GEN_ISK1O", "GEN_ISK2O", "GEN_ISK3O"})
        rapor.degiskenAyarla(QString::fromLatin1(a),
                             raporHucresi(baslik(QString::fromLatin1(a)), RaporBicimi::Sayi));
    rapor.degiskenAyarla(QStringLiteral("ARATOPLAM"), paraMetni(araToplam()));
    QString yazi;
    try {
        yazi = amountInWords(baslik(QStringLiteral("GENELTOPLAM")).toDouble(), 0);
    } catch (const std::exception&) {
        // A negative or impossible total has no words; the figures print.
    }
    // If amountInWords throws, yazi stays empty and the print shows only the prefix.
    rapor.degiskenAyarla(QStringLiteral("YaziIle"), QStringLiteral("YALNIZ : ") + yazi);
    return rapor;
}

Result<std::optional<QUrl>> TFaturaDetay::eBelgeAdresiGetir(const QString& numara) {
    // Only kind "1" is looked up. Any other kind, or a missing header, returns an empty address as
    // a success without touching the database.
    if (baslik(QStringLiteral("FTIRSIP")).toString() != QLatin1String("1"))
        return std::optional<QUrl>();
    sql::Query q(m_baglanti());
    q.prepare(QStringLiteral("EXEC ap_eBelgeBilgi :BELGENO"));
    q.bind(QStringLiteral("BELGENO"), numara);
    if (!q.exec())
        return q.error();
    // When there is no row, this returns an error if the query has one, and otherwise an empty
    // address as a success.
    if (!q.next())
        return q.error().isError() ? Result<std::optional<QUrl>>(q.error()) : std::optional<QUrl>();
    const QString tip = q.value(QStringLiteral("TIP")).toString();
    const QString uuid = q.value(QStringLiteral("UUID")).toString();
    if (q.error().isError())
        return q.error();
    // The base address is read from the Finans section of Ayarlar.ini with kEBelgeTabanAdresi
    // given as the default; the customer id from the properties, the UUID and the TIP complete it.
    return std::optional<QUrl>(
        eBelgeAdresi(iniRead(QStringLiteral("Ayarlar.ini"), QStringLiteral("Finans"),
                             QStringLiteral("EBelgeAdresi"), QString::fromLatin1(kEBelgeTabanAdresi)),
                     m_props.MusteriID, uuid, tip));
}
