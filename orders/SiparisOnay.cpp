/*
 * Keeps the incoming-order list for the approval tab and two open-line lists in record models,
 * each filled by a stored procedure over a connection fetched anew for every query. yenile reloads
 * the order list. It is called by the owned timer every kZamanlayiciAraligi ms once baslat has
 * started it, or by the page on request. A successful reload clears the stale flag and raises the
 * new-order alert through the callbacks given to setBaglantilar. The row accessors read cells of
 * the current list by column name, so they return the values of the last successful reload.
 */
#include "SiparisOnay.h"

#include "Clock.h"
#include "Messages.h"
#include "ProgramUser.h"
#include "SiparisAgacModeli.h"

#include <QLocale>

namespace {

using Kolon = KayitModeli::Kolon;

// The fixed column order: the bulk transfer reads the second (siparis_no)
// and the seventh (kilitli) column of the selected rows by position.
QList<Kolon> onayKolonlari() {
    // KILIT_SEBEP, KILIT_ACIKLAMA and HATAACK have 0 as their width value, yet kilitIpucu and
    // hataAciklamasi still read KILIT_SEBEP and HATAACK by name. Inserting a column ahead of
    // kilitli shifts the positions the bulk transfer relies on.
    return {{QStringLiteral("KILIT_SEBEP"), QStringLiteral("Sebep"), 0},
            {QStringLiteral("siparis_no"), QStringLiteral("Sipariş No"), 70},
            {QStringLiteral("SUBEADI"), QStringLiteral("Sevkiyat Yeri"), 100},
            {QStringLiteral("tarih"), QStringLiteral("Sipariş Tarihi"), 120},
            {QStringLiteral("SEVKTIPI"), QStringLiteral("Bakiye Takip"), 70},
            {QStringLiteral("SEVKFIRMA"), QStringLiteral("Sevk Firma"), 100},
            {QStringLiteral("kilitli"), QStringLiteral("Kilit"), 40},
            {QStringLiteral("cari_kodu"), QStringLiteral("Cari Kodu"), 90},
            {QStringLiteral("KOSUL_KODU"), QStringLiteral("Koşul Kodu"), 70},
            {QStringLiteral("KALEMADEDI"), QStringLiteral("Kalem Adedi"), 70},
            {QStringLiteral("PLASIYER_KODU"), QStringLiteral("Plasiyer Kodu"), 80},
            {QStringLiteral("muhasebe_onay"), QStringLiteral("Muhasebe Onay"), 90},
            {QStringLiteral("cari_isim"), QStringLiteral("Cari İsim"), 220},
            {QStringLiteral("ILCE"), QStringLiteral("İlçe"), 90},
            {QStringLiteral("IL"), QStringLiteral("İl"), 80},
            {QStringLiteral("genel_toplam"), QStringLiteral("Tutar"), 90},
            {QStringLiteral("siparis_not"), QStringLiteral("Siparis Not"), 200},
            {QStringLiteral("IS_NOT"), QStringLiteral("Not ?"), 40},
            {QStringLiteral("ONAYLANMIS"), QStringLiteral("İşlem Durumu"), 110},
            {QStringLiteral("YETKILI"), QStringLiteral("Bilgi"), 100},
            {QStringLiteral("KILIT_ACIKLAMA"), QStringLiteral("Kilit Açıklama"), 0},
            {QStringLiteral("HATAACK"), QStringLiteral("Hata Açıklama"), 0}};
}

// With hazir true this gives the ready-to-ship list's 20 columns; with false, the not-shippable
// list's 19. Both share the first 17. kalantutar appears in both, but with a different caption and
// width.
QList<Kolon> acikSatirKolonlari(bool hazir) {
    QList<Kolon> k = {{QStringLiteral("kod1"), QStringLiteral("Bölge"), 90},
                      {QStringLiteral("PLASIYER_KODU"), QStringLiteral("Plasiyer Kodu"), 70},
                      {QStringLiteral("CARI_KOD"), QStringLiteral("Cari Kodu"), 90},
                      {QStringLiteral("cari_isim"), QStringLiteral("Cari İsim"), 200},
                      {QStringLiteral("fisno"), QStringLiteral("Siparis No"), 110},
                      {QStringLiteral("tarih"), QStringLiteral("Tarih"), 90},
                      {QStringLiteral("stok_kodu"), QStringLiteral("Stok Kodu"), 100},
                      {QStringLiteral("stok_adi"), QStringLiteral("Stok Adı"), 200},
                      {QStringLiteral("URETICI_KODU"), QStringLiteral("Üretici Kodu"), 100},
                      {QStringLiteral("MARKA"), QStringLiteral("Marka"), 80},
                      {QStringLiteral("GRUP_KODU"), QStringLiteral("Grup Kodu"), 60},
                      {QStringLiteral("KOD_1"), QStringLiteral("Kod 1"), 60},
                      {QStringLiteral("KOD_2"), QStringLiteral("Kod 2"), 60},
                      {QStringLiteral("KOD_3"), QStringLiteral("Kod 3"), 60},
                      {QStringLiteral("miktar"), QStringLiteral("Sipariş Miktarı"), 80},
                      {QStringLiteral("TESLIMMIK"), QStringLiteral("Sevk Edilen"), 80},
                      {QStringLiteral("KALANMIK"), QStringLiteral("Kalan Miktar"), 80}};
    if (hazir)
        k += QList<Kolon>{{QStringLiteral("kalantutar"), QStringLiteral("Kalan Tutar"), 90},
                          {QStringLiteral("durumu"), QStringLiteral("Durumu"), 70},
                          {QStringLiteral("BAKIYE"), QStringLiteral("Bakiye"), 70}};
    else
        k += QList<Kolon>{{QStringLiteral("kalantutar"), QStringLiteral("Kalan Sip. Tutarı"), 100},
                          {QStringLiteral("stok_satsipmik"), QStringLiteral("Satıcı Siparişi"), 90}};
    return k;
}

} // namespace

// Members are built in declaration order, so m_timer exists when the body sets it up. The callback
// captures this, and the timer is owned through m_timer, so it goes with the object. yenile with
// Kaynak::Zamanlayici never reports an error, so discarding its result loses nothing.
TSiparisOnay::TSiparisOnay(Baglanti baglanti, Clock& clock)
    : m_baglanti(std::move(baglanti))
    , m_liste(std::make_unique<KayitModeli>(onayKolonlari()))
    , m_sevkeHazir(std::make_unique<KayitModeli>(acikSatirKolonlari(true)))
    , m_sevkEdilemeyen(std::make_unique<KayitModeli>(acikSatirKolonlari(false)))
    , m_timer(clock.createTimer()) {
    m_timer->setInterval(kZamanlayiciAraligi);
    m_timer->setCallback([this] { (void)yenile(Kaynak::Zamanlayici); });
}

TSiparisOnay::~TSiparisOnay() = default;

Result<void> TSiparisOnay::yenile(Kaynak kaynak) {
    // A fresh connection handle comes from the Baglanti callback on every refresh.
    sql::Query q(m_baglanti());
    q.prepare(QStringLiteral("EXEC ap_BekleyenSiparis :KILIT"));
    q.bind(QStringLiteral("KILIT"),
           kilitlilerGelmesin ? QVariant(QStringLiteral("H")) : QVariant(QMetaType(QMetaType::QString)));
    Result<void> r = q.exec() ? Result<void>{} : Result<void>(q.error());
    if (r) {
        // Read whole first: a failure in the middle keeps the rows shown.
        Result<SiparisAgacModeli::Satirlar> satirlar = SiparisAgacModeli::oku(q, m_liste->kolonlar());
        // Only a complete read replaces the rows. A read error becomes the result and falls into
        // the failure handling below.
        if (satirlar)
            m_liste->satirlariAyarla(std::move(satirlar).value());
        else
            r = satirlar.error();
    }
    // A timer failure keeps the rows, sets m_bayat and returns success, so nothing is reported
    // every 60 seconds. From Dugme or Diger the error goes back to the caller and m_bayat is left
    // unchanged.
    if (!r) {
        if (kaynak == Kaynak::Zamanlayici) {
            m_bayat = true;
            return {};
        }
        return r;
    }
    // Every successful refresh, whatever its source, clears the stale mark and runs the alert
    // rule, even when the rows are unchanged.
    m_bayat = false;
    uyar();
    return {};
}

// No alert while the approval tab is visible in the active window, or when the list is empty.
// Sound and pop-up are independent, but one or both together add 1 to m_uyariSayisi.
void TSiparisOnay::uyar() {
    if (m_b.onaySekmesiGorunuyor && m_b.onaySekmesiGorunuyor())
        return;
    const int n = m_liste->rowCount();
    if (n == 0)
        return;
    // The pop-up names the last row's customer. With 3 rows it joins row 2's cari_kodu and
    // cari_isim with a space and passes 3 as the count.
    const int son = n - 1;
    bool uyarildi = false;
    // Each channel needs both its check box and a set callback; a missing callback skips that
    // channel without notice.
    if (ses && m_b.sesCal) {
        m_b.sesCal(m_ses);
        uyarildi = true;
    }
    if (mesaj && m_b.bildirimGoster) {
        m_b.bildirimGoster(m_liste->deger(son, QStringLiteral("cari_kodu")).toString() + QLatin1Char(' ') +
                               m_liste->deger(son, QStringLiteral("cari_isim")).toString(),
                           n);
        uyarildi = true;
    }
    if (uyarildi)
        ++m_uyariSayisi;
}

// Each row's siparis_no is looked up in the given list, so the cost is rows times numbers. Indices
// come back in list order; numbers that are not listed are ignored.
QList<int> TSiparisOnay::satirlar(const QList<qlonglong>& siparisNolari) const {
    QList<int> out;
    for (int i = 0; i < m_liste->rowCount(); ++i)
        if (siparisNolari.contains(siparisNo(i)))
            out.append(i);
    return out;
}

// A missing or non-numeric value converts to 0.
qlonglong TSiparisOnay::siparisNo(int satir) const {
    return m_liste->deger(satir, QStringLiteral("siparis_no")).toLongLong();
}

// Sums genel_toplam over all rows; a value that does not convert adds 0, and an empty list gives
// 0.
double TSiparisOnay::toplamTutar() const {
    double t = 0;
    for (int i = 0; i < m_liste->rowCount(); ++i)
        t += m_liste->deger(i, QStringLiteral("genel_toplam")).toDouble();
    return t;
}

// Turkish grouping and decimal comma with two fixed decimals: 1234567.891 gives 1.234.567,89.
QString TSiparisOnay::tutarMetni(double tutar) {
    return QLocale(QLocale::Turkish, QLocale::Turkey).toString(tutar, 'f', 2);
}

// An invalid kilitli value or the value H gives no hint. Any other value, an empty one included,
// shows KILIT_SEBEP.
QString TSiparisOnay::kilitIpucu(int satir) const {
    const QVariant kilit = m_liste->deger(satir, QStringLiteral("kilitli"));
    if (!kilit.isValid() || kilit.toString() == QLatin1String("H"))
        return {};
    return m_liste->deger(satir, QStringLiteral("KILIT_SEBEP")).toString();
}

// Only rows whose ONAYLANMIS is X carry an error text; every other state returns empty.
QString TSiparisOnay::hataAciklamasi(int satir) const {
    if (m_liste->deger(satir, QStringLiteral("ONAYLANMIS")).toString() != QLatin1String("X"))
        return {};
    return m_liste->deger(satir, QStringLiteral("HATAACK")).toString();
}

QString TSiparisOnay::cariKodu(int satir) const {
    return m_liste->deger(satir, QStringLiteral("cari_kodu")).toString();
}

// An unopened list or an out-of-range row gives ListeBos with no message. Only the exact value H
// in kilitli lets a row open. For any other value the caution is shown here before Kilitli is
// returned, so callers need not show it again.
TSiparisOnay::Acma TSiparisOnay::acilabilirMi(int satir) const {
    if (!m_liste->acikMi() || satir < 0 || satir >= m_liste->rowCount())
        return Acma::ListeBos;
    if (m_liste->deger(satir, QStringLiteral("kilitli")).toString() != QLatin1String("H")) {
        MesajGoster(kilitliMesaji(), MesajDikkat);
        return Acma::Kilitli;
    }
    return Acma::Acilabilir;
}

QString TSiparisOnay::kilitliMesaji() {
    return QStringLiteral("Sipariş Kilitlenmiş işlem yapamazsınız...");
}

// Calling it for a user who does not qualify stops a running timer. baslat itself does not call
// yenile.
void TSiparisOnay::baslat(const TProgramUser& user) {
    if (user.KullaniciTipi == 2 && user.SiparisMessage)
        m_timer->start();
    else
        m_timer->stop();
}

void TSiparisOnay::durdur() {
    m_timer->stop();
}

// The procedure takes no parameters. On an exec error the model is not touched and the query error
// is returned; otherwise the model's own load result is returned.
Result<void> TSiparisOnay::sevkeHazirYenile() {
    sql::Query q(m_baglanti());
    if (!q.exec(QStringLiteral("EXEC ap_SevkeHazirStok")))
        return q.error();
    return m_sevkeHazir->yukle(q);
}

// Follows the same pattern as sevkeHazirYenile, for the not-shippable list.
Result<void> TSiparisOnay::sevkEdilemeyenYenile() {
    sql::Query q(m_baglanti());
    if (!q.exec(QStringLiteral("EXEC ap_SevkEdilemeyenStok")))
        return q.error();
    return m_sevkEdilemeyen->yukle(q);
}
