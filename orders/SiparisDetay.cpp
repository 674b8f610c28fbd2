/*
 * Loads one order for the detail window and applies its edits. yukle fills a case-insensitively
 * read header map from kBaslik and fills the line model from a stored procedure; when the order
 * has lines, it also loads the customer's debit and credit sums and a margin grade. Deleting a
 * line, editing a line, accounting approval and deleting the order each first ask the server,
 * through beklemede, whether the order still waits. After a line write, yazimSonrasi reloads the
 * lines, recomputes and stores the header totals (re-reading the header), and regrades. Every
 * query takes a fresh connection from the Baglanti functor, and the header must be loaded before
 * the totals or the approval use its fields.
 */
#include "SiparisDetay.h"

#include "Messages.h"
#include "ProgramUser.h"
#include "Properties.h"

#include <QSqlRecord>

#include <cmath>

namespace {

using Kolon = KayitModeli::Kolon;

// ISKOSUL is 1 when the customer card has a non-empty condition code. satir_isk is the stored
// discount minus the three general discount amounts, and aratoplam is the gross total minus the
// whole discount. The join to tb_carisabit means an order whose customer card is missing yields no
// row.
const QString kBaslik = QStringLiteral(
    "select CAST((CASE WHEN ISNULL(TB_CARISABIT.KOSUL_KODU,'') = '' THEN 0 ELSE 1 END) AS BIT) AS "
    "ISKOSUL,siparis_no,cari_kodu,cari_isim,tarih,plasiyermi,tb_siparis.plasiyer_kodu,muhasebe_onay,tb_"
    "siparis."
    "kosul_kodu,ISNAKLIYE, tb_carisabit.plasiyer_kodu as "
    "kart_plasiyer_kodu,siparis_not,brut_toplam,tb_siparis."
    "iskonto,CARICARPAN,SUBE_KODU,DEPO_KODU,NAKLIYE_TUTAR,ADRES1,IL,ILCE, "
    "(tb_siparis.iskonto-genel_isk1t-genel_isk2t-genel_isk3t) as satir_isk,(brut_toplam-tb_siparis.iskonto) "
    "as "
    "aratoplam, kdv,genel_toplam,vade,genel_isk1t,genel_isk2t,genel_isk3t,genel_isk1o,genel_isk2o "
    ",genel_isk3o,kayit_carikodu,SEVKTIPI,SEVKFIRMA from tb_siparis,tb_carisabit where "
    "siparis_no=:siparis_no "
    "and tb_siparis.cari_kodu=tb_carisabit.cari_kod");

// A NULL sum (no movements) fails the `> 0` test and becomes 0. A negative sum also becomes 0, so
// both totals are never below 0.
const QString kHesap = QStringLiteral("SELECT case when sum(borc)>0 then sum(borc) else 0 end TBORC "
                                      ",case when sum(alacak)>0 then sum(alacak) else 0 end TALACAK "
                                      " from tblcahar where cari_kod=:cari_kod");

// Net sales total and cost total (alis_fiat1 × quantity) over the order's lines. The inner join
// drops lines whose stock code has no stock card.
const QString kPuan =
    QStringLiteral("select sum(netfiyat*miktar) nettoplam,sum(alis_fiat1*miktar) as alistoplam from "
                   "tb_siparisdetay,tb_stoksabit where siparis_no=:siparis_no and "
                   "tb_siparisdetay.stok_kodu=tb_stoksabit.stok_kodu");

// The totals of the lines; the general discounts' factor f is bound as a
// number (its text would follow the locale's decimal separator).
const QString kIskontolar =
    QStringLiteral("(1-isk1/100)*(1-isk2/100)*(1-isk3/100)*(1-isk4/100)*(1-isk5/100)*(1-isk6/100)");
// With d the product of a line's six discount factors, iskonto is brut·(1 − f·d), covering line
// and general discounts together; kdv is taken on brut·f·d; satiriskonto is brut·(1 − d), the line
// discounts alone. Example: quantity 1, brut 100, isk1 10, f 0.9, VAT 20 gives iskonto 19,
// satiriskonto 10, kdv 16.2.
const QString kToplamlar =
    QStringLiteral("SELECT sum(brutfiyat*miktar) as Bruttutar,") +
    QStringLiteral("sum(miktar * brutfiyat * (1-(:f)*") + kIskontolar + QStringLiteral(")) as iskonto,") +
    QStringLiteral("sum(miktar * brutfiyat * (:f)*") + kIskontolar +
    QStringLiteral("*(kdv_orani/100)) as kdv,") + QStringLiteral("sum(miktar * brutfiyat * (1-") +
    kIskontolar + QStringLiteral(")) as satiriskonto") + QStringLiteral(" from tb_siparisdetay") +
    QStringLiteral(" WHERE cari_kodu=:cari_kodu and siparis_no=:siparis_no");

// Field name, caption and width per column, in display order. inckeyno addresses a line for
// deletion and update, isk4 drives kirmiziSatir, and inckeyno and br1_payda get width 0.
QList<Kolon> satirKolonlari() {
    QList<Kolon> k = {{QStringLiteral("SIRA"), QStringLiteral("Sira"), 35},
                      {QStringLiteral("stok_kodu"), QStringLiteral("Stok Kodu"), 100},
                      {QStringLiteral("stok_adi"), QStringLiteral("Ürün Adı"), 220},
                      {QStringLiteral("sp_not"), QStringLiteral("Not"), 120},
                      {QStringLiteral("marka"), QStringLiteral("Marka"), 80},
                      {QStringLiteral("URETICI_KODU"), QStringLiteral("Üretici Kodu"), 100},
                      {QStringLiteral("RAF_KODU"), QStringLiteral("Raf Kodu"), 60},
                      {QStringLiteral("brutfiyat"), QStringLiteral("Brüt Fiyat"), 80},
                      {QStringLiteral("miktar"), QStringLiteral("Miktar"), 60},
                      {QStringLiteral("genel_isk1"), QStringLiteral("Genel 1 %"), 60},
                      {QStringLiteral("genel_isk2"), QStringLiteral("Genel 2 %"), 60},
                      {QStringLiteral("genel_isk3"), QStringLiteral("Genel 3 %"), 60}};
    // The six line discounts isk1 to isk6 sit between the general discounts and the net price.
    for (int i = 1; i <= 6; ++i)
        k.append({QStringLiteral("isk%1").arg(i), QStringLiteral("İsk%1 %").arg(i), 50});
    k += QList<Kolon>{{QStringLiteral("netfiyat"), QStringLiteral("Net Fiyat"), 80},
                      {QStringLiteral("nettoplam"), QStringLiteral("Net Toplam"), 90},
                      {QStringLiteral("stok_bakiye"), QStringLiteral("Stok Bakiye"), 70},
                      {QStringLiteral("inckeyno"), QStringLiteral("Kayıt No"), 0},
                      {QStringLiteral("br1_payda"), QStringLiteral("Koli"), 0}};
    return k;
}

double sayi(const QVariant& v) {
    return v.isNull() ? 0.0 : v.toDouble();
}

} // namespace

const QString& TSiparisDetay::baslikSorgusu() {
    return kBaslik;
}

// The line model is built once with the column list, and satirlariAc refills it. The user and
// settings are held by reference and must outlive this object.
TSiparisDetay::TSiparisDetay(Baglanti baglanti, const TProgramUser& user, const TProperties& props)
    : m_baglanti(std::move(baglanti))
    , m_user(user)
    , m_props(props)
    , m_satirlar(std::make_unique<KayitModeli>(satirKolonlari())) {}

TSiparisDetay::~TSiparisDetay() = default;

// The header's aliases mix cases (SUBE_KODU, cari_kodu), so keys match case-insensitively. A
// missing field, or an empty header when no row was found, gives an invalid QVariant, which reads
// as an empty string or 0.
QVariant TSiparisDetay::baslikDegeri(const QString& alan) const {
    for (auto it = m_baslik.cbegin(); it != m_baslik.cend(); ++it)
        if (it.key().compare(alan, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

QString TSiparisDetay::cariKodu() const {
    return baslikDegeri(QStringLiteral("cari_kodu")).toString();
}

// m_yuklendi is cleared first, so any failure, or an order without lines, reports not loaded. With
// no lines it returns true without touching the branch, account figures or grade, which keep their
// earlier values.
bool TSiparisDetay::yukle() {
    m_yuklendi = false;
    Result<void> r = baslikAc();
    if (r)
        r = satirlariAc();
    if (!r) {
        MesajGoster(acilamadiMesaji(r.error().text), MesajDikkat);
        return false;
    }
    if (m_satirlar->rowCount() == 0)
        return true;
    m_subeKodu = baslikDegeri(QStringLiteral("SUBE_KODU")).toInt();
    r = hesapAc();
    if (r)
        r = puaniHesapla();
    if (!r) {
        MesajGoster(acilamadiMesaji(r.error().text), MesajDikkat);
        return false;
    }
    m_yuklendi = true;
    return true;
}

// The header is built in a local map and swapped in only on success, so a failed read keeps the
// old header. A missing order replaces it with an empty map. The error is checked again after
// next() because a fetch failure shows only there.
Result<void> TSiparisDetay::baslikAc() {
    sql::Query q(m_baglanti());
    q.prepare(kBaslik);
    q.bind(QStringLiteral("siparis_no"), SiparisNo);
    if (!q.exec())
        return q.error();
    QVariantMap baslik;
    if (q.next()) {
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i)
            baslik.insert(r.fieldName(i), q.value(i));
    }
    if (q.error().isError())
        return q.error();
    m_baslik = std::move(baslik);
    return {};
}

Result<void> TSiparisDetay::satirlariAc() {
    sql::Query q(m_baglanti());
    // The procedure's result set is handed whole to the model's yukle, whose result becomes this
    // one.
    q.prepare(QStringLiteral("EXEC ap_SiparisDetayKalem :siparis_no"));
    q.bind(QStringLiteral("siparis_no"), SiparisNo);
    if (!q.exec())
        return q.error();
    return m_satirlar->yukle(q);
}

// The account uses the header's kayit_carikodu, not cari_kodu. m_hesap is reset first, so no row
// leaves all three figures at 0. The balance drops the sign: debit 300 and credit 500 give 200.
Result<void> TSiparisDetay::hesapAc() {
    sql::Query q(m_baglanti());
    q.prepare(kHesap);
    q.bind(QStringLiteral("cari_kod"), baslikDegeri(QStringLiteral("kayit_carikodu")).toString());
    if (!q.exec())
        return q.error();
    m_hesap = {};
    if (q.next()) {
        m_hesap.borc = sayi(q.value(QStringLiteral("TBORC")));
        m_hesap.alacak = sayi(q.value(QStringLiteral("TALACAK")));
        m_hesap.bakiye = std::abs(m_hesap.borc - m_hesap.alacak);
    }
    return q.error();
}

Result<void> TSiparisDetay::puaniHesapla() {
    sql::Query q(m_baglanti());
    q.prepare(kPuan);
    q.bind(QStringLiteral("siparis_no"), SiparisNo);
    if (!q.exec())
        return q.error();
    // The default grade "-" stays when the query returns no row.
    m_puan = QStringLiteral("-");
    if (q.next())
        m_puan = puanHarfi(sayi(q.value(QStringLiteral("nettoplam"))),
                           sayi(q.value(QStringLiteral("alistoplam"))));
    return q.error();
}

QString TSiparisDetay::puanHarfi(double netToplam, double alisToplam) {
    if (netToplam == 0.0)
        return QStringLiteral("-");
    // The margin in per cent, rounded to two decimals. Net 200 and cost 170 give 15.00, which
    // falls in the ≤ 15 step, "E". Net 200 and cost 150 give 25.00, "C".
    const double m = std::round((netToplam - alisToplam) * 100.0 / netToplam * 100.0) / 100.0;
    if (m <= 0)
        return QStringLiteral("H");
    static const struct {
        double ust;
        const char* harf;
    } basamaklar[] = {{5, "G"}, {10, "F"}, {15, "E"}, {20, "D"}, {25, "C"}, {30, "B"}};
    for (const auto& b : basamaklar)
        if (m <= b.ust)
            return QString::fromLatin1(b.harf);
    return QStringLiteral("A");
}

double TSiparisDetay::genelCarpan(double g1, double g2, double g3) {
    // The rates chain rather than add: 10, 5 and 0 give 0.9 × 0.95 = 0.855, not 0.85.
    return (1 - g1 / 100) * (1 - g2 / 100) * (1 - g3 / 100);
}

bool TSiparisDetay::kirmiziSatir(int satir) const {
    return m_satirlar->deger(satir, QStringLiteral("isk4")).toDouble() > 0;
}

// The state comes from the server, not the header map, so a state changed elsewhere since loading
// is seen. A missing order counts as not waiting and gets the caution.
Result<bool> TSiparisDetay::beklemede() {
    sql::Query q(m_baglanti());
    q.prepare(QStringLiteral("select onaylanmis from tb_siparis where siparis_no=:siparis_no"));
    q.bind(QStringLiteral("siparis_no"), SiparisNo);
    if (!q.exec())
        return q.error();
    const bool h = q.next() && q.value(0).toString() == QLatin1String("H");
    if (q.error().isError())
        return q.error();
    if (!h)
        MesajGoster(beklemedeDegilMesaji(), MesajDikkat);
    return h;
}

// The general rates come from the header map, so the header must be loaded. The lines are matched
// by both the header's customer code and the order number.
Result<void> TSiparisDetay::toplamlariHesapla() {
    const double g1 = sayi(baslikDegeri(QStringLiteral("genel_isk1o")));
    const double g2 = sayi(baslikDegeri(QStringLiteral("genel_isk2o")));
    const double g3 = sayi(baslikDegeri(QStringLiteral("genel_isk3o")));
    double brut = 0, iskonto = 0, kdv = 0, satirIskonto = 0;
    {
        sql::Query q(m_baglanti());
        q.prepare(kToplamlar);
        q.bind(QStringLiteral("f"), genelCarpan(g1, g2, g3));
        q.bind(QStringLiteral("cari_kodu"), cariKodu());
        q.bind(QStringLiteral("siparis_no"), SiparisNo);
        if (!q.exec())
            return q.error();
        if (q.next()) {
            // An order without lines sums to NULL: its totals are 0.
            brut = sayi(q.value(QStringLiteral("Bruttutar")));
            iskonto = sayi(q.value(QStringLiteral("iskonto")));
            kdv = sayi(q.value(QStringLiteral("kdv")));
            satirIskonto = sayi(q.value(QStringLiteral("satiriskonto")));
        }
        if (q.error().isError())
            return q.error();
    }
    // n is the gross total after line discounts, and each general discount applies to what the
    // previous ones left. n 1000, g1 10, g2 5 give t1 100, t2 45, t3 0.
    const double n = brut - satirIskonto;
    const double t1 = g1 / 100 * n;
    const double t2 = g2 / 100 * (n - t1);
    const double t3 = g3 / 100 * (n - t1 - t2);
    sql::Query u(m_baglanti());
    u.prepare(QStringLiteral(
        "update tb_siparis set brut_toplam=:brut_toplam, kdv=:kdv, genel_toplam=:genel_toplam, "
        "iskonto=:iskonto, genel_isk1t=:genel_isk1t, genel_isk2t=:genel_isk2t, "
        "genel_isk3t=:genel_isk3t where siparis_no=:siparis_no"));
    u.bind(QStringLiteral("brut_toplam"), brut);
    u.bind(QStringLiteral("kdv"), kdv);
    // iskonto already holds line and general discounts together, so the grand total subtracts it
    // once before adding VAT.
    u.bind(QStringLiteral("genel_toplam"), brut - iskonto + kdv);
    u.bind(QStringLiteral("iskonto"), iskonto);
    u.bind(QStringLiteral("genel_isk1t"), t1);
    u.bind(QStringLiteral("genel_isk2t"), t2);
    u.bind(QStringLiteral("genel_isk3t"), t3);
    u.bind(QStringLiteral("siparis_no"), SiparisNo);
    if (!u.exec())
        return u.error();
    // Re-reading the header makes the map show the totals just written, including the derived
    // satir_isk and aratoplam.
    return baslikAc();
}

Result<TSiparisDetay::Islem> TSiparisDetay::satirSil(int satir) {
    // An out-of-range row returns Yapilmadi before any query or message.
    if (satir < 0 || satir >= m_satirlar->rowCount())
        return Islem::Yapilmadi;
    const Result<bool> h = beklemede();
    if (!h)
        return h.error();
    if (!*h)
        return Islem::Yapilmadi;
    if (!OnayAl(QStringLiteral("Satır silinecek eminmisiniz...")))
        return Islem::Yapilmadi;
    sql::Query q(m_baglanti());
    q.prepare(QStringLiteral("DELETE FROM tb_siparisdetay where inckeyno=:inckeyno"));
    q.bind(QStringLiteral("inckeyno"), m_satirlar->deger(satir, QStringLiteral("inckeyno")).toLongLong());
    // The delete matches inckeyno alone. Its result, even a failure, goes to yazimSonrasi so the
    // shown lines match the server.
    const bool silindi = q.exec();
    return yazimSonrasi(silindi, q.error());
}

// After a write to the lines, also a failed one: the lines, totals and
// points as the server has them; then the write's error, or the first of
// the reload's.
Result<TSiparisDetay::Islem> TSiparisDetay::yazimSonrasi(bool yazildi, const sql::Error& hata) {
    Result<void> r = satirlariAc();
    if (r)
        r = toplamlariHesapla();
    // The grade is computed even when the reload failed, and its error is reported only if nothing
    // earlier failed.
    const Result<void> p = puaniHesapla();
    if (!yazildi)
        return hata;
    if (!r)
        return r.error();
    if (!p)
        return p.error();
    return Islem::Yapildi;
}

const QString& TSiparisDetay::tamamlanamadiMesaji() {
    static const QString m = QStringLiteral("İşlem Tamamlanamadı..");
    return m;
}

bool TSiparisDetay::SatirDegeri::gecerli() const {
    // Whole means equal to its floor: 2.5 fails, and NaN fails every comparison, so it is rejected
    // too.
    const auto tam = [](double v, double en, double enCok) {
        return v == std::floor(v) && v >= en && v <= enCok;
    };
    if (!tam(miktar, 1, kEnCokMiktar))
        return false;
    for (double i : isk)
        if (!tam(i, 0, 100))
            return false;
    return true;
}

// Order of checks: row range, value rules, fresh waiting state, no open transaction, then begin,
// update and commit.
Result<TSiparisDetay::Islem> TSiparisDetay::satirGuncelle(int satir, const SatirDegeri& deger) {
    if (satir < 0 || satir >= m_satirlar->rowCount())
        return Islem::Yapilmadi;
    if (!deger.gecerli()) {
        MesajGoster(tamamlanamadiMesaji(), MesajDikkat);
        return Islem::Yapilmadi;
    }
    const Result<bool> h = beklemede();
    if (!h)
        return h.error();
    if (!*h)
        return Islem::Yapilmadi;
    QSqlDatabase db = m_baglanti();
    {
        // Its own transaction: work another operation left open is not
        // committed with it.
        sql::Query q(db);
        // @@TRANCOUNT is SQL Server's count of transactions open on this session.
        if (!q.exec(QStringLiteral("SELECT @@TRANCOUNT AS N")))
            return q.error();
        const bool acik = q.next() && sql::toInt(q.value(QStringLiteral("N"))) > 0;
        if (q.error().isError())
            return q.error();
        if (acik) {
            MesajGoster(tamamlanamadiMesaji(), MesajDikkat);
            return Islem::Yapilmadi;
        }
    }
    if (!db.transaction()) {
        MesajGoster(tamamlanamadiMesaji(), MesajDikkat);
        return Islem::Yapilmadi;
    }
    // Only a line still of this order, while the order waits: a line
    // deleted, or an order transferred, merged or deleted meanwhile,
    // changes nothing.
    sql::Query q(db);
    q.prepare(
        QStringLiteral("update  tb_siparisdetay set miktar=:miktar, ISK1 =:ISK1, ISK2 =:ISK2, ISK3 =:ISK3, "
                       "ISK4 =:ISK4, ISK5 =:ISK5, ISK6 =:ISK6 where inckeyno =:inckeyno\n"
                       "and siparis_no=:siparis_no and exists (select 1 from tb_siparis where "
                       "tb_siparis.siparis_no=tb_siparisdetay.siparis_no and tb_siparis.onaylanmis='H')"));
    q.bind(QStringLiteral("miktar"), deger.miktar);
    for (int i = 0; i < 6; ++i)
        q.bind(QStringLiteral("ISK%1").arg(i + 1), deger.isk[i]);
    q.bind(QStringLiteral("inckeyno"), m_satirlar->deger(satir, QStringLiteral("inckeyno")).toLongLong());
    q.bind(QStringLiteral("siparis_no"), SiparisNo);
    // Exactly one row must change. Zero means the line or order no longer qualifies, so the
    // transaction is rolled back, as it also is after a failed commit.
    const bool yazildi = q.exec() && q.numRowsAffected() == 1;
    if (!yazildi || !db.commit()) {
        db.rollback();
        MesajGoster(tamamlanamadiMesaji(), MesajDikkat);
        // The lines as they are now.
        const Result<Islem> r = yazimSonrasi(true, {});
        if (!r)
            return r.error();
        return Islem::Yapilmadi;
    }
    return yazimSonrasi(true, {});
}

Result<TSiparisDetay::Islem>
TSiparisDetay::muhasebeOnay(const std::function<void(const QString&)>& yaslandirmaGoster) {
    // The approval flag is read from the header as loaded, while the waiting state is checked
    // fresh by beklemede.
    if (baslikDegeri(QStringLiteral("muhasebe_onay")).toString() != QLatin1String("H"))
        return Islem::Yapilmadi;
    const Result<bool> h = beklemede();
    if (!h)
        return h.error();
    if (!*h)
        return Islem::Yapilmadi;
    // The ageing report runs before the question, only when the setting is on and a callback was
    // given.
    if (m_props.Yaslandirma && yaslandirmaGoster)
        yaslandirmaGoster(cariKodu());
    if (!OnayAl(QStringLiteral("Sipariş Carinin Muhasebe problemi yoksa onaylanacak eminmisiniz...")))
        return Islem::Yapilmadi;
    sql::Query q(m_baglanti());
    q.prepare(QStringLiteral("update tb_siparis set muhasebe_onay='E',onaylayan=:onaylayan where "
                             "siparis_no=:siparis_no"));
    q.bind(QStringLiteral("onaylayan"), m_user.KullaniciKodu);
    q.bind(QStringLiteral("siparis_no"), SiparisNo);
    if (!q.exec())
        return q.error();
    // Kapat, unlike Yapildi, is returned without reloading anything.
    return Islem::Kapat;
}

Result<TSiparisDetay::Islem> TSiparisDetay::siparisiSil() {
    const Result<bool> h = beklemede();
    if (!h)
        return h.error();
    if (!*h)
        return Islem::Yapilmadi;
    if (!OnayAl(QStringLiteral("Sipariş Silinecek Eminmisiniz")))
        return Islem::Yapilmadi;
    sql::Query q(m_baglanti());
    // The order is not removed: its state becomes "S" with the user's code and the server's time,
    // so later beklemede calls refuse edits.
    q.prepare(
        QStringLiteral("update tb_siparis set onaylanmis='S',ONAYLAYAN =:ONAYLAYAN,ONAY_TARIH =GETDATE() "
                       "where siparis_no=:siparis_no"));
    q.bind(QStringLiteral("ONAYLAYAN"), m_user.KullaniciKodu);
    q.bind(QStringLiteral("siparis_no"), SiparisNo);
    if (!q.exec())
        return q.error();
    return Islem::Kapat;
}

QString TSiparisDetay::acilamadiMesaji(const QString& hata) {
    // The text of the failed query is appended to the fixed prefix.
    return QStringLiteral("Sipariş Açılamadı : ") + hata;
}

QString TSiparisDetay::beklemedeDegilMesaji() {
    return QStringLiteral("Sipariş artık beklemede değil (aktarılmış, silinmiş ya da aktarımı hatalı); "
                          "değişiklik yapılamaz.");
}
