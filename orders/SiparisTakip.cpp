/*
 * Loads the current customer's orders, order lines and open balances through stored procedures
 * into tree and record models, and writes to the basket. It can re-order a whole order, or add one
 * open balance together with its cancellation record. Every call fetches a connection from the
 * Baglanti callback and reads the user's fields at that moment through the held reference. When
 * exec fails, the loaders return before touching a model; the order and balance loaders clear
 * their model when no customer code is set. The basket writers ask with OnayAl, call the
 * basket-changed callback, then show the outcome with MesajGoster.
 */
#include "SiparisTakip.h"

#include "Messages.h"
#include "ProgramUser.h"

#include <QLocale>

namespace {

using Kolon = KayitModeli::Kolon;

// Waiting orders get 4 header columns and transferred ones 9; the five extra columns are shown
// only in the transferred tab.
QList<Kolon> siparisKolonlari(bool onaylanmis) {
    QList<Kolon> k = {{QStringLiteral("siparis_no"), QStringLiteral("Sipariş No"), 80},
                      {QStringLiteral("tarih"), QStringLiteral("Tarih"), 120},
                      {QStringLiteral("genel_toplam"), QStringLiteral("Genel Toplam"), 100},
                      {QStringLiteral("siparis_not"), QStringLiteral("Mesaj"), 250}};
    if (onaylanmis)
        k += QList<Kolon>{{QStringLiteral("entegre_no"), QStringLiteral("Entegre No"), 120},
                          {QStringLiteral("onaylayan"), QStringLiteral("Onaylayan"), 80},
                          {QStringLiteral("AKTARAN"), QStringLiteral("Aktaran"), 80},
                          {QStringLiteral("onay_tarih"), QStringLiteral("Aktarım Tarihi"), 120},
                          {QStringLiteral("siparis_yanit"), QStringLiteral("Yanıt"), 250}};
    return k;
}

// Both tabs get 8 line columns, plus KAYIT_ID and GONDEREN_ID for transferred orders.
QList<Kolon> satirKolonlari(bool onaylanmis) {
    QList<Kolon> k = {{QStringLiteral("siparis_no"), QStringLiteral("Sipariş No"), 70},
                      {QStringLiteral("stok_kodu"), QStringLiteral("Stok Kodu"), 110},
                      {QStringLiteral("stok_adi"), QStringLiteral("Stok Adı"), 250},
                      {QStringLiteral("URETICI_KODU"), QStringLiteral("Üretici Kodu"), 110},
                      {QStringLiteral("miktar"), QStringLiteral("Miktar"), 60},
                      {QStringLiteral("net_fiat"), QStringLiteral("Net Fiyat"), 80},
                      {QStringLiteral("nettutar"), QStringLiteral("Net Tutar"), 90},
                      {QStringLiteral("kdvnettutar"), QStringLiteral("Kdv Dahil Net Tutar "), 110}};
    if (onaylanmis)
        k += QList<Kolon>{{QStringLiteral("KAYIT_ID"), QStringLiteral("Kaydeden"), 80},
                          {QStringLiteral("GONDEREN_ID"), QStringLiteral("Gönderen"), 80}};
    return k;
}

// bakiyeyiSepeteEkle reads stok_kodu, KALANMIK and FISNO from this list by name, so renaming those
// keys here changes what the basket step finds.
QList<Kolon> bakiyeKolonlari() {
    return {{QStringLiteral("FISNO"), QStringLiteral("Sipariş No"), 120},
            {QStringLiteral("sthar_tarih"), QStringLiteral("Tarih"), 90},
            {QStringLiteral("stok_kodu"), QStringLiteral("Stok Kodu"), 110},
            {QStringLiteral("stok_Adi"), QStringLiteral("Stok Adı"), 250},
            {QStringLiteral("URETICI_KODU"), QStringLiteral("Üretici Kodu"), 110},
            {QStringLiteral("MARKA"), QStringLiteral("Marka"), 90},
            {QStringLiteral("muadil"), QStringLiteral("Muadil"), 60},
            {QStringLiteral("STOK_DURUM"), QStringLiteral("Stok Durum"), 70},
            {QStringLiteral("STOK_BAKIYE"), QStringLiteral("Stok Bakiye"), 80},
            {QStringLiteral("STHAR_GCMIK"), QStringLiteral("Sipariş Miktarı"), 90},
            {QStringLiteral("TESLIMMIK"), QStringLiteral("Gönderilen Miktar"), 100},
            {QStringLiteral("KALANMIK"), QStringLiteral("Kalan Miktar"), 90},
            // hidden: the open amount the balance operations dialog sums
            {QStringLiteral("NETTUTAR"), QStringLiteral("Net Tutar"), 0}};
}

// Loaded by plsBakiyeleriYenile. temizle leaves this list alone.
QList<Kolon> plsKolonlari() {
    return {{QStringLiteral("PLASIYER_KODU"), QStringLiteral("Plasiyer Kodu"), 70},
            {QStringLiteral("cari_isim"), QStringLiteral("Cari İsim"), 200},
            {QStringLiteral("IL"), QStringLiteral("İl"), 80},
            {QStringLiteral("ILCE"), QStringLiteral("İlçe"), 90},
            {QStringLiteral("fisno"), QStringLiteral("Sipariş No"), 110},
            {QStringLiteral("tarih"), QStringLiteral("Tarih"), 90},
            {QStringLiteral("STOK_KODU"), QStringLiteral("Stok Kodu"), 100},
            {QStringLiteral("stok_adi"), QStringLiteral("Stok Adı"), 200},
            {QStringLiteral("URETICI_KODU"), QStringLiteral("Üretici Kodu"), 100},
            {QStringLiteral("MARKA"), QStringLiteral("Marka"), 80},
            {QStringLiteral("STOK_BAKIYE"), QStringLiteral("Stok Bakiye"), 70},
            {QStringLiteral("miktar"), QStringLiteral("Sipariş Miktarı"), 80},
            {QStringLiteral("TESLIMMIK"), QStringLiteral("Sevk Edilen"), 80},
            {QStringLiteral("KALANMIK"), QStringLiteral("Kalan Miktar"), 80},
            {QStringLiteral("kalantutar"), QStringLiteral("Kalan Tutar"), 90}};
}

// The ONAY parameter: E for transferred orders, H for waiting ones.
QString durum(bool onaylanmis) {
    return onaylanmis ? QStringLiteral("E") : QStringLiteral("H");
}

} // namespace

// m_user is a reference, so the user object must outlive this one, and each call sees its current
// CariKodu and codes. The two order tabs get different column sets from the same builders.
TSiparisTakip::TSiparisTakip(Baglanti baglanti, const TProgramUser& user)
    : m_baglanti(std::move(baglanti))
    , m_user(user)
    , m_bekleyen(std::make_unique<SiparisAgacModeli>(siparisKolonlari(false), satirKolonlari(false)))
    , m_onaylanan(std::make_unique<SiparisAgacModeli>(siparisKolonlari(true), satirKolonlari(true)))
    , m_bakiyeler(std::make_unique<KayitModeli>(bakiyeKolonlari()))
    , m_plsBakiyeleri(std::make_unique<KayitModeli>(plsKolonlari())) {}

TSiparisTakip::~TSiparisTakip() = default;

SiparisAgacModeli& TSiparisTakip::siparisler(bool onaylanmis) const {
    return onaylanmis ? *m_onaylanan : *m_bekleyen;
}

// With no customer, the tab is emptied and success is returned without touching the database.
Result<void> TSiparisTakip::siparisleriYukle(bool onaylanmis) {
    SiparisAgacModeli& model = siparisler(onaylanmis);
    if (m_user.CariKodu.isEmpty()) {
        model.temizle();
        return {};
    }
    const QSqlDatabase db = m_baglanti();
    // Both procedures take the same two parameters, so one helper prepares, binds and runs each
    // query.
    const auto ac = [&](const QString& metin, sql::Query& q) {
        q.prepare(metin);
        q.bind(QStringLiteral("CARIKOD"), m_user.CariKodu);
        q.bind(QStringLiteral("ONAY"), durum(onaylanmis));
        return q.exec();
    };
    // Starts as an empty value so that it can be assigned inside the block below.
    Result<SiparisAgacModeli::Satirlar> siparisSatirlari = SiparisAgacModeli::Satirlar{};
    {
        sql::Query q(db);
        if (!ac(QStringLiteral("EXEC ap_Siparis :CARIKOD,:ONAY"), q))
            return q.error();
        siparisSatirlari = SiparisAgacModeli::oku(q, model.siparisKolonlari());
        // An error in either query returns before ayarla, so the model keeps what it showed.
        if (!siparisSatirlari)
            return siparisSatirlari.error();
    }
    SiparisAgacModeli::Satirlar satirlar;
    // Lines are fetched only when headers exist. With none, the detail procedure is skipped and
    // ayarla receives two empty sets.
    if (!siparisSatirlari->isEmpty()) {
        sql::Query q(db);
        if (!ac(QStringLiteral("EXEC ap_SiparisDetay :CARIKOD,:ONAY"), q))
            return q.error();
        Result<SiparisAgacModeli::Satirlar> okunan = SiparisAgacModeli::oku(q, model.satirKolonlari());
        if (!okunan)
            return okunan.error();
        satirlar = std::move(okunan).value();
    }
    // Headers and lines are handed over together, so the tree is rebuilt in one step.
    model.ayarla(std::move(siparisSatirlari).value(), satirlar);
    return {};
}

// Same empty-customer rule as the order tabs; ilk and son go to the procedure unchanged.
Result<void> TSiparisTakip::bakiyeleriGetir(const QDate& ilk, const QDate& son) {
    if (m_user.CariKodu.isEmpty()) {
        m_bakiyeler->temizle();
        return {};
    }
    sql::Query q(m_baglanti());
    q.prepare(QStringLiteral("EXEC ap_MSiparisBak :CARKODS,:ILKTARIH,:SONTARIH"));
    q.bind(QStringLiteral("CARKODS"), m_user.CariKodu);
    q.bind(QStringLiteral("ILKTARIH"), ilk);
    q.bind(QStringLiteral("SONTARIH"), son);
    if (!q.exec())
        return q.error();
    return m_bakiyeler->yukle(q);
}

Result<void> TSiparisTakip::plsBakiyeleriYenile() {
    sql::Query q(m_baglanti());
    q.prepare(QStringLiteral("EXEC ap_PlsSiparisBakiye :PLASIYERKODU,:SUBEKODU"));
    // A NULL of string type is sent when there is no representative code. SUBEKODU is a NULL of
    // integer type on every call.
    const QVariant bos(QMetaType(QMetaType::QString));
    q.bind(QStringLiteral("PLASIYERKODU"),
           m_user.CariPlasiyerKodu.isEmpty() ? bos : QVariant(m_user.CariPlasiyerKodu));
    q.bind(QStringLiteral("SUBEKODU"), QVariant(QMetaType(QMetaType::Int)));
    if (!q.exec())
        return q.error();
    return m_plsBakiyeleri->yukle(q);
}

QList<KayitModeli::Kolon> TSiparisTakip::stokMusteriSiparisKolonlari() {
    return {{QStringLiteral("STHAR_TARIH"), QStringLiteral("Tarih"), 90},
            {QStringLiteral("FISNO"), QStringLiteral("Fiş No"), 110},
            {QStringLiteral("STOK_KODU"), QStringLiteral("Stok Kodu"), 100},
            {QStringLiteral("CARI_KOD"), QStringLiteral("Cari Kodu"), 90},
            {QStringLiteral("CARI_ISIM"), QStringLiteral("Cari İsim"), 220},
            {QStringLiteral("STHAR_GCMIK"), QStringLiteral("Sipariş Miktarı"), 90},
            {QStringLiteral("TESLIMMIK"), QStringLiteral("Teslim Miktarı"), 90},
            {QStringLiteral("KALANMIK"), QStringLiteral("Kalan Miktar"), 90}};
}

QList<KayitModeli::Kolon> TSiparisTakip::cariSiparisKolonlari() {
    return {{QStringLiteral("sthar_tarih"), QStringLiteral("Tarih"), 90},
            {QStringLiteral("stok_kodu"), QStringLiteral("Stok Kodu"), 110},
            {QStringLiteral("stok_Adi"), QStringLiteral("Stok Adı"), 250},
            {QStringLiteral("STHAR_GCMIK"), QStringLiteral("Sipariş Miktarı"), 90},
            {QStringLiteral("TESLIMMIK"), QStringLiteral("Teslim Miktarı"), 90},
            {QStringLiteral("KALANMIK"), QStringLiteral("Kalan Miktar"), 90}};
}

// Fills a model the caller owns and returns its load result. The branch parameter here is the
// integer 0, not NULL.
Result<void> TSiparisTakip::stokMusteriSiparisleri(KayitModeli& model, const QString& stokKodu) const {
    sql::Query q(m_baglanti());
    q.prepare(QStringLiteral("EXEC ap_StokMusteriSiparis :STOKKODU,:SUBEKODU"));
    q.bind(QStringLiteral("STOKKODU"), stokKodu);
    q.bind(QStringLiteral("SUBEKODU"), 0);
    if (!q.exec())
        return q.error();
    return model.yukle(q);
}

// Same procedure as bakiyeleriGetir, but with a fixed range instead of chosen dates, and loaded
// into the caller's model rather than m_bakiyeler.
Result<void> TSiparisTakip::cariSiparisBakiyeleri(KayitModeli& model) const {
    sql::Query q(m_baglanti());
    q.prepare(QStringLiteral("EXEC ap_MSiparisBak :CARKODS,:ILKTARIH,:SONTARIH"));
    q.bind(QStringLiteral("CARKODS"), m_user.CariKodu);
    q.bind(QStringLiteral("ILKTARIH"), QDate(1900, 1, 1));
    q.bind(QStringLiteral("SONTARIH"), QDate(2050, 12, 31));
    if (!q.exec())
        return q.error();
    return model.yukle(q);
}

// For any day in year Y, this is 1 January of Y-1.
QDate TSiparisTakip::varsayilanIlkTarih(const QDate& bugun) {
    return QDate(bugun.year() - 1, 1, 1);
}

// Returns 31 December of Y, so the default range spans two calendar years.
QDate TSiparisTakip::varsayilanSonTarih(const QDate& bugun) {
    return QDate(bugun.year(), 12, 31);
}

// plsBakiyeleri is not cleared here.
void TSiparisTakip::temizle() {
    m_bekleyen->temizle();
    m_onaylanan->temizle();
    m_bakiyeler->temizle();
}

// A representative (Plasiyermi E) records under PlasiyerKodu; anyone else records under CariKodu.
QString TSiparisTakip::kayitId() const {
    return m_user.Plasiyermi == QLatin1String("E") ? m_user.PlasiyerKodu : m_user.CariKodu;
}

// The bounds check comes first, so an invalid index asks nothing. SIPNO is the order's siparis_no
// converted to int.
Result<TSiparisTakip::TekrarSonucu> TSiparisTakip::tekrarSiparis(bool onaylanmis, int siparis) {
    const SiparisAgacModeli& model = siparisler(onaylanmis);
    if (!model.acikMi() || siparis < 0 || siparis >= model.siparisSayisi())
        return TekrarSonucu::SiparisYok;
    if (!OnayAl(tekrarSorusu()))
        return TekrarSonucu::Vazgecildi;
    sql::Query q(m_baglanti());
    q.prepare(QStringLiteral("EXEC ap_SiparisToSepet :SIPNO,:PLASIYERMI,:PLASIYERKODU,:TERMINALNO,:KAYITID"));
    q.bind(QStringLiteral("SIPNO"), model.siparisDegeri(siparis, QStringLiteral("siparis_no")).toInt());
    q.bind(QStringLiteral("PLASIYERMI"), m_user.Plasiyermi);
    q.bind(QStringLiteral("PLASIYERKODU"), m_user.PlasiyerKodu);
    q.bind(QStringLiteral("TERMINALNO"), m_user.TerninalNo);
    q.bind(QStringLiteral("KAYITID"), kayitId());
    // On an exec error neither the callback nor the message happens.
    if (!q.exec())
        return q.error();
    // The listener hears of the change before the message is shown.
    if (m_sepetDegisti)
        m_sepetDegisti();
    MesajGoster(tekrarMesaji(), MesajOlumlu);
    return TekrarSonucu::Eklendi;
}

void TSiparisTakip::setSepetteVarMi(std::function<Result<bool>(const QString&)> sorgu) {
    m_sepetteVarMi = std::move(sorgu);
}

// A set callback replaces the query completely.
Result<bool> TSiparisTakip::sepetteVarMi(const QString& stokKodu) const {
    if (m_sepetteVarMi)
        return m_sepetteVarMi(stokKodu);
    sql::Query q(m_baglanti());
    q.prepare(QStringLiteral("SELECT COUNT(*) AS ADET FROM tb_sepet WHERE cari_kodu=:cari_kodu AND "
                             "stok_kodu=:stok_kodu"));
    q.bind(QStringLiteral("cari_kodu"), m_user.CariKodu);
    q.bind(QStringLiteral("stok_kodu"), stokKodu);
    // If the query fails to run or returns no row, the query's own error is returned when it has
    // one. Otherwise a statement error with the text ? is returned, so this path always yields an
    // error.
    if (!q.exec() || !q.next())
        return q.error().isError() ? q.error()
                                   : sql::Error::make(QSqlError::StatementError, QStringLiteral("?"));
    // True when at least one basket line matches both the customer and the product.
    return q.value(0).toInt() > 0;
}

// Steps run in this order: bounds check, basket check, question, then the transaction. A product
// already in the basket shows the caution and asks nothing.
Result<TSiparisTakip::BakiyeSonucu> TSiparisTakip::bakiyeyiSepeteEkle(int satir, const QDate& bugun) {
    if (!m_bakiyeler->acikMi() || satir < 0 || satir >= m_bakiyeler->rowCount())
        return BakiyeSonucu::ListeBos;
    // stok_kodu and KALANMIK feed both inserts and the closing message.
    const QString stokKodu = m_bakiyeler->deger(satir, QStringLiteral("stok_kodu")).toString();
    const double kalan = m_bakiyeler->deger(satir, QStringLiteral("KALANMIK")).toDouble();
    const Result<bool> var = sepetteVarMi(stokKodu);
    if (!var)
        return var.error();
    if (*var) {
        MesajGoster(zatenSepetteMesaji(), MesajDikkat);
        return BakiyeSonucu::ZatenSepette;
    }
    if (!OnayAl(bakiyeSorusu()))
        return BakiyeSonucu::Vazgecildi;

    // Both inserts run on one connection inside one transaction. If either insert or the commit
    // fails, everything is rolled back and the error returned, so a cancellation record never
    // stands without its basket line.
    QSqlDatabase db = m_baglanti();
    if (!db.transaction())
        return sql::Error::fromQt(db.lastError());
    // Rolls back and passes the error on; it is used for each failure after the transaction began.
    const auto geriAl = [&db](const sql::Error& e) -> Result<BakiyeSonucu> {
        db.rollback();
        return e;
    };
    {
        sql::Query iptal(db);
        // The cancellation record holds islem IPTAL, durum A, the open quantity, the row's FISNO,
        // and the start of bugun as the operation time.
        iptal.prepare(QStringLiteral("INSERT INTO tb_siparisbakiyeislem (cari_kod ,islem_tarih ,stok_kodu "
                                     ",siparis_no ,kalan_miktar ,islem "
                                     ",durum ,ACIKLAMA ,KAYITID ,TERMINALNO ) VALUES (:cari_kod "
                                     ",:islem_tarih ,:stok_kodu ,:siparis_no "
                                     ",:kalan_miktar ,:islem ,:durum ,:ACIKLAMA ,:KAYITID ,:TERMINALNO )"));
        iptal.bind(QStringLiteral("cari_kod"), m_user.CariKodu);
        iptal.bind(QStringLiteral("islem_tarih"), bugun.startOfDay());
        iptal.bind(QStringLiteral("stok_kodu"), stokKodu);
        iptal.bind(QStringLiteral("siparis_no"),
                   m_bakiyeler->deger(satir, QStringLiteral("FISNO")).toString());
        iptal.bind(QStringLiteral("kalan_miktar"), kalan);
        iptal.bind(QStringLiteral("islem"), QStringLiteral("IPTAL"));
        iptal.bind(QStringLiteral("durum"), QStringLiteral("A"));
        iptal.bind(QStringLiteral("ACIKLAMA"), QStringLiteral("Sepete eklendi."));
        iptal.bind(QStringLiteral("KAYITID"), kayitId());
        iptal.bind(QStringLiteral("TERMINALNO"), m_user.TerninalNo);
        if (!iptal.exec())
            return geriAl(iptal.error());
    }
    {
        // The basket line takes the whole open quantity: a row with KALANMIK 12.5 adds 12.5.
        // Discount and special price are both 0.
        sql::Query sepet(db);
        sepet.prepare(QStringLiteral(
            "insert into tb_sepet "
            "(cari_kodu,stok_kodu,miktar,plasiyermi,plasiyer_kodu,terminal_no,cep_isk,kayit_id,"
            "sp_not,OZELFIYAT) values (:cari_kodu,:stok_kodu,:miktar,:plasiyermi,:plasiyer_kodu,:terminal_no,"
            ":cep_isk,:kayit_id,:sp_not,:OZELFIYAT)"));
        sepet.bind(QStringLiteral("cari_kodu"), m_user.CariKodu);
        sepet.bind(QStringLiteral("stok_kodu"), stokKodu);
        sepet.bind(QStringLiteral("miktar"), kalan);
        // An empty Plasiyermi is stored as H.
        sepet.bind(QStringLiteral("plasiyermi"),
                   m_user.Plasiyermi.isEmpty() ? QStringLiteral("H") : m_user.Plasiyermi);
        sepet.bind(QStringLiteral("plasiyer_kodu"), m_user.PlasiyerKodu);
        sepet.bind(QStringLiteral("terminal_no"), m_user.TerninalNo);
        sepet.bind(QStringLiteral("cep_isk"), 0.0);
        sepet.bind(QStringLiteral("kayit_id"), kayitId());
        sepet.bind(QStringLiteral("sp_not"), QStringLiteral("Sipariş Bakiyeden"));
        sepet.bind(QStringLiteral("OZELFIYAT"), 0.0);
        if (!sepet.exec())
            return geriAl(sepet.error());
    }
    if (!db.commit())
        return geriAl(sql::Error::fromQt(db.lastError()));
    // Reached only after a successful commit.
    if (m_sepetDegisti)
        m_sepetDegisti();
    MesajGoster(bakiyeMesaji(stokKodu, kalan), MesajOlumlu);
    return BakiyeSonucu::Eklendi;
}

// tekrarSiparis shows this through OnayAl; a negative answer gives Vazgecildi.
QString TSiparisTakip::tekrarSorusu() {
    return QStringLiteral("Siparişin içeriğini sepete tekrar eklensin mi?");
}

QString TSiparisTakip::tekrarMesaji() {
    return QStringLiteral("Siparişin tüm kalemleri sepete eklendi");
}

QString TSiparisTakip::zatenSepetteMesaji() {
    return QStringLiteral("Bu ürün daha önce sepete eklenmiş..");
}

// bakiyeyiSepeteEkle asks this after the basket check; a negative answer gives Vazgecildi before
// any transaction starts.
QString TSiparisTakip::bakiyeSorusu() {
    return QStringLiteral("Sipariş bakiyesi sepete eklenecek onaylıyormusunuz");
}

// Uses up to 15 significant digits in Turkish notation without trailing zeros: 12.5 gives 12,5 and
// 3 gives 3.
QString TSiparisTakip::bakiyeMesaji(const QString& stokKodu, double miktar) {
    return QStringLiteral("Sipariş Bakiyesi ") + stokKodu + QStringLiteral(" Kodlu stok ") +
           QLocale(QLocale::Turkish, QLocale::Turkey).toString(miktar, 'g', 15) +
           QStringLiteral(" adet olarak eklendi");
}
