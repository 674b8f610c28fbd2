/*
 * Runs the ageing procedures for an account and turns their results into a printable report, a
 * screen header and lists. YaslandirmaRaporu() reads ap_GetYaslandirma's rows by field name, plus
 * its output parameters, into a report built from yaslandirmaSablonu(). EkranYaslandirma() fills
 * m_ekran from ap_GetYaslandirmaRNK and keeps the header in m_baslik. Both procedures declare the
 * same eight outputs through baslikCiktilari(). The cheque and bill queries share m_cekSenet, so
 * whichever ran last fills it, and temizle() empties the screen state.
 */
#include "Yaslandirma.h"

#include "Messages.h"
#include "ProgramUser.h"
#include "Properties.h"

namespace {

// Outputs shared by both ageing procedures, in their declared order.
void baslikCiktilari(sql::Call& call) {
    call.out(QStringLiteral("GECIKMEGUN"), QMetaType::Int);
    call.out(QStringLiteral("ODEMEVADE"), QMetaType::QDateTime);
    // The third argument is the size given for a string output.
    call.out(QStringLiteral("CARIISIM"), QMetaType::QString, 100);
    call.out(QStringLiteral("CARIADRES"), QMetaType::QString, 100);
    call.out(QStringLiteral("CARIL"), QMetaType::QString, 30);
    call.out(QStringLiteral("CARIILCE"), QMetaType::QString, 30);
    call.out(QStringLiteral("CARITEL"), QMetaType::QString, 30);
    call.out(QStringLiteral("CARIKOSULKOD"), QMetaType::QString, 12);
}

QString metin(const sql::Call& call, const char* ad) {
    return call.output(QString::fromLatin1(ad)).toString();
}

} // namespace

QString odemeVadesiMetni(const QDate& odemeVadesi, const QDate& bugun) {
    if (!odemeVadesi.isValid())
        return {};
    // The count is positive when the due date is before today. Due ten days ago gives " (10 gün
    // geçti)", due in three days gives " (3 gün var)", and due today gives " (bugün)", each after
    // the date as dd.MM.yyyy.
    const qint64 gun = odemeVadesi.daysTo(bugun);
    QString ek;
    if (gun > 0)
        ek = QStringLiteral(" (%1 gün geçti)").arg(gun);
    else if (gun < 0)
        ek = QStringLiteral(" (%1 gün var)").arg(-gun);
    else
        ek = QStringLiteral(" (bugün)");
    return odemeVadesi.toString(kTarihBicimi) + ek;
}

QString cekSenetUyariMetni(const QString& evrakTipi) {
    return QStringLiteral("Ödemesi gelen ") + evrakTipi + QStringLiteral(" Bulunmaktadır.") +
           QStringLiteral(
               " Senet-Çek bilgilerinize  Finans – Beklemedeki evrak listesi bölümünden ulaşabilirsiniz ");
}

// These are the field names the rows are read by, in the same order as yaslandirmaRaporAdlari(),
// so value i of a row is report field i; the two lists must be changed together.
QStringList yaslandirmaAlanlari() {
    return {QStringLiteral("FISNO"),  QStringLiteral("ACIKLAMA"), QStringLiteral("VADE"),
            QStringLiteral("TUTAR"),  QStringLiteral("ADAT"),     QStringLiteral("GUN"),
            QStringLiteral("TOPLAM"), QStringLiteral("TARIH")};
}

// These are the names the template's columns refer to; some differ from the result's field names
// only in case.
QStringList yaslandirmaRaporAdlari() {
    return {QStringLiteral("fisno"),  QStringLiteral("aciklama"), QStringLiteral("vade"),
            QStringLiteral("TUTAR"),  QStringLiteral("adat"),     QStringLiteral("gun"),
            QStringLiteral("TOPLAM"), QStringLiteral("tarih")};
}

TYaslandirma::TYaslandirma(std::function<QSqlDatabase()> baglanti, const TProgramUser& user,
                           const TProperties& props)
    : m_baglanti(std::move(baglanti))
    , m_user(user)
    , m_props(props) {}

Result<TYaslandirma::RaporSonucu> TYaslandirma::YaslandirmaRaporu(const QString& cariKodu,
                                                                  const RaporSablonu& sablon) {
    sql::Call call(m_baglanti(), QStringLiteral("ap_GetYaslandirma"));
    call.in(QStringLiteral("CARIKOD"), cariKodu);
    baslikCiktilari(call);
    call.setTimeout(kRaporZamanAsimi);
    if (!call.exec())
        return call.error();
    QList<QList<QVariant>> satirlar;
    const QStringList alanlar = yaslandirmaAlanlari();
    // Each row holds one value per field, in the list's order.
    while (call.next()) {
        QList<QVariant> satir;
        for (const QString& a : alanlar)
            satir << call.value(a);
        satirlar << satir;
    }
    if (call.error().isError())
        return call.error();
    RaporSonucu sonuc;
    // The outputs end the call's answer: read them also without rows.
    const QVariant gun = call.output(QStringLiteral("GECIKMEGUN"));
    const QVariant vade = call.output(QStringLiteral("ODEMEVADE"));
    QStringList cari;
    for (const char* ad : {"CARIISIM", "CARIADRES", "CARIL", "CARIILCE", "CARITEL"})
        cari << metin(call, ad);
    const QString kosul = metin(call, "CARIKOSULKOD");
    // With no rows the outputs were still read, but the default result goes back without a report.
    if (satirlar.isEmpty())
        return sonuc;
    int gecikme = 0;
    QDate odeme;
    // An error while reading the outputs still lets the report print, with 0 delay days and an
    // empty payment date; the error goes back in ciktiHatasi.
    if (call.error().isError()) {
        sonuc.ciktiHatasi = call.error();
    } else {
        gecikme = sql::toInt(gun);
        odeme = vade.toDateTime().date();
    }
    // TOPLAM of the last row is printed as the debt total; a value that is not a number reads as
    // 0.
    const double borc = satirlar.constLast().value(alanlar.indexOf(QStringLiteral("TOPLAM"))).toDouble();

    Rapor rapor(sablon);
    RaporVerisi veri;
    veri.alanlar = yaslandirmaRaporAdlari();
    veri.satirlar = std::move(satirlar);
    rapor.veriBagla(std::move(veri));
    rapor.degiskenAyarla(QStringLiteral("CariKod"), cariKodu);
    const QStringList adlar = {QStringLiteral("CariIsim"), QStringLiteral("CariAdres"),
                               QStringLiteral("CariIL"), QStringLiteral("CariILCE"),
                               QStringLiteral("CariTEL")};
    // cari holds the five outputs in the order of adlar, so the pairs line up by position.
    for (qsizetype i = 0; i < adlar.size(); ++i)
        rapor.degiskenAyarla(adlar.at(i), cari.value(i));
    rapor.degiskenAyarla(QStringLiteral("FirmaUnvan"), m_props.FirmaUnvan);
    // The condition code is printed only for a salesperson user; all other users get an empty
    // KOSUL.
    rapor.degiskenAyarla(QStringLiteral("KOSUL"), m_user.plasiyerMi() ? kosul : QString());
    rapor.degiskenAyarla(QStringLiteral("CariGun"), QString::number(gecikme));
    rapor.degiskenAyarla(QStringLiteral("BorcToplami"), paraMetni(borc));
    rapor.degiskenAyarla(QStringLiteral("OdemeTarihi"),
                         odeme.isValid() ? odeme.toString(kTarihBicimi) : QString());
    sonuc.rapor = std::move(rapor);
    return sonuc;
}

Result<TYaslandirma::EkranSonucu> TYaslandirma::EkranYaslandirma(const QString& cariKodu) {
    sql::Call call(m_baglanti(), QStringLiteral("ap_GetYaslandirmaRNK"));
    call.in(QStringLiteral("CARIKOD"), cariKodu);
    baslikCiktilari(call);
    // Besides the shared eight, the screen procedure has extra outputs for the header boxes.
    for (const char* ad : {"KULL2S", "KULL3S", "KULL4S", "KULL6S", "KULL8S"})
        call.out(QString::fromLatin1(ad), QMetaType::QString, 50);
    call.out(QStringLiteral("KULL8N"), QMetaType::Double);
    call.setTimeout(kRaporZamanAsimi);
    if (!call.exec())
        return call.error();
    if (const sql::Error e = m_ekran.oku(call); e.isError())
        return e;
    EkranSonucu sonuc;
    // An error from reading the flags is handed back beside the result rather than failing the
    // call.
    sonuc.bayrakHatasi = m_ekran.kirmizilariOku();
    YaslandirmaBasligi b;
    b.kod = cariKodu;
    b.isim = metin(call, "CARIISIM");
    b.adres = metin(call, "CARIADRES");
    b.il = metin(call, "CARIL");
    b.ilce = metin(call, "CARIILCE");
    b.telefon = metin(call, "CARITEL");
    b.ops = metin(call, "KULL2S");
    b.scl = metin(call, "KULL3S");
    b.notMetni = metin(call, "KULL4S");
    b.mko = metin(call, "KULL6S");
    b.vadeKontrol = metin(call, "KULL8S");
    b.vadeKontrolTutari = call.output(QStringLiteral("KULL8N")).toDouble();
    b.gecikmeGunu = sql::toInt(call.output(QStringLiteral("GECIKMEGUN")));
    b.odemeVadesi = call.output(QStringLiteral("ODEMEVADE")).toDateTime().date();
    // The header values above are always read, but they are stored only when there are rows.
    if (m_ekran.rowCount() == 0) {
        // No debt: nothing of a previous customer stays on the screen.
        m_baslik = {};
        return sonuc;
    }
    sonuc.kirmizi = m_ekran.kirmizi(0);
    // On an output error the header keeps only the account code, so no value from the failed read
    // is shown.
    if (call.error().isError()) {
        sonuc.ciktiHatasi = call.error();
        b = {};
        b.kod = cariKodu;
    }
    m_baslik = b;
    return sonuc;
}

Result<void> TYaslandirma::CekSenetGetir() {
    sql::Query q(m_baglanti());
    q.prepare(QStringLiteral("EXEC ap_CekSenet :CARIKOD"));
    // The query uses the logged-in user's account, not one chosen on screen.
    q.bind(QStringLiteral("CARIKOD"), m_user.CariKodu);
    if (!q.exec())
        return q.error();
    return m_cekSenet.oku(q);
}

Result<QString> TYaslandirma::CekSenetBugun() {
    sql::Query q(m_baglanti());
    q.prepare(QStringLiteral("EXEC ap_CekSenet_BuGun :CARIKOD"));
    q.bind(QStringLiteral("CARIKOD"), m_user.CariKodu);
    if (!q.exec())
        return q.error();
    if (const sql::Error e = m_cekSenet.oku(q); e.isError())
        return e;
    // Returns the first row's EVRAK_TIPI, or empty when nothing is due; these rows also replace
    // whatever CekSenetGetir() left in m_cekSenet.
    return m_cekSenet.rowCount() > 0 ? m_cekSenet.deger(0, QStringLiteral("EVRAK_TIPI")).toString()
                                     : QString();
}

Result<void> TYaslandirma::CekSenetUyari() {
    // With the setting off nothing is queried and the result is a success.
    if (!m_props.CekSenetBugunUyari)
        return {};
    const Result<QString> tip = CekSenetBugun();
    if (!tip)
        return tip.error();
    // Only a non-empty type raises the warning, so when there are no rows no message is shown.
    if (!tip->isEmpty())
        MesajGoster(cekSenetUyariMetni(*tip), MesajDikkat);
    return {};
}

Result<void> TYaslandirma::BolgeYenile() {
    sql::Query q(m_baglanti());
    q.setTimeout(kRaporZamanAsimi);
    q.prepare(QStringLiteral("EXEC ap_BolgeYaslandirmaListesi :PLASIYERKODU"));
    // An empty salesperson code is bound as a null string value, so the procedure receives NULL
    // rather than an empty text.
    q.bind(QStringLiteral("PLASIYERKODU"), m_user.CariPlasiyerKodu.isEmpty()
                                               ? QVariant(QMetaType(QMetaType::QString))
                                               : QVariant(m_user.CariPlasiyerKodu));
    if (!q.exec())
        return q.error();
    return m_bolge.oku(q);
}

void TYaslandirma::temizle() {
    m_ekran.temizle();
    // This runs after the rows are emptied, so the flags are read from no rows.
    m_ekran.kirmizilariOku();
    m_cekSenet.temizle();
    m_baslik = {};
}

RaporSablonu yaslandirmaSablonu() {
    RaporSablonu s;
    s.ad = QStringLiteral("Yaşlandırma");
    // Every name here is one that YaslandirmaRaporu() sets with degiskenAyarla; each {Name} in the
    // lines below is filled from it.
    s.degiskenler = {
        QStringLiteral("CariKod"),    QStringLiteral("CariIsim"),    QStringLiteral("CariAdres"),
        QStringLiteral("CariIL"),     QStringLiteral("CariILCE"),    QStringLiteral("CariTEL"),
        QStringLiteral("CariGun"),    QStringLiteral("BorcToplami"), QStringLiteral("OdemeTarihi"),
        QStringLiteral("FirmaUnvan"), QStringLiteral("KOSUL")};
    s.baslik = {
        {QStringLiteral("{FirmaUnvan}"), true, true}, {QStringLiteral("YAŞLANDIRMA"), false, true},
        {QStringLiteral("Kod        : {CariKod}")},   {QStringLiteral("Sayın     : {CariIsim}")},
        {QStringLiteral("Adres    : {CariAdres}")},   {QStringLiteral("{CariILCE} / {CariIL}")},
        {QStringLiteral("Tel  : {CariTEL}")},         {QStringLiteral("Koşul : {KOSUL}")},
    };
    // The second value of each column is a name from yaslandirmaRaporAdlari(). There are two
    // "Tutar" columns, and the second shows TOPLAM; adat is read but given no column.
    s.kolonlar = {
        {QStringLiteral("Tarih"), QStringLiteral("tarih"), RaporBicimi::Tarih, 11},
        {QStringLiteral("Fiş No"), QStringLiteral("fisno"), RaporBicimi::Metin, 13},
        {QStringLiteral("Açıklama"), QStringLiteral("aciklama"), RaporBicimi::Metin, 25},
        {QStringLiteral("Vade Tarihi"), QStringLiteral("vade"), RaporBicimi::Tarih, 11},
        {QStringLiteral("Tutar"), QStringLiteral("TUTAR"), RaporBicimi::Para, 13},
        {QStringLiteral("Gün"), QStringLiteral("gun"), RaporBicimi::Sayi, 7},
        {QStringLiteral("Tutar"), QStringLiteral("TOPLAM"), RaporBicimi::Para, 14},
    };
    s.ozet = {
        {QStringLiteral("Borç Toplamı : {BorcToplami}"), true, true},
        {QStringLiteral("Toplam Gecikme Günü               : {CariGun}")},
        {QStringLiteral("Kabul Edilebilir Ödeme Tarihi    : {OdemeTarihi}")},
    };
    return s;
}
