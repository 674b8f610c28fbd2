/*
 * Fills the demo company and ERP databases with order-tracking data: B2B orders with their lines,
 * ERP copies of the transferred ones, ERP account movements and, last, order-balance decisions.
 * demoSiparisleri reads products and customers from the company database, builds Siparis values
 * from Satir lines and hands each one to a single SiparisYazici. SiparisYazici computes prices and
 * totals, inserts the header and then the lines, and for a transferred order also writes ERP order
 * lines and an ERP header. cariHareketleri copies account movements to the ERP and adds opening
 * rows so the sums match the balances. The ERP order lines must exist before
 * createOrderBalanceContent reads the open ones.
 */
#include "OrderTrackingObjects.h"

#include "OrderBalanceObjects.h"

#include "SqliteFile.h"
#include "TextForms.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace standin::demo {

namespace {

// Formats a date and time as "yyyy-MM-dd HH:mm:00.000"; with no time given, the stamp is 10:00.
std::string zaman(const QDate& d, int saat = 10, int dakika = 0) {
    char b[32];
    std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:00.000", d.year(), d.month(), d.day(), saat, dakika);
    return b;
}

// Rounds stored amounts to two decimals, e.g. 18.7751 becomes 18.78.
double yuvarla(double v) {
    return std::round(v * 100.0) / 100.0;
}

// A product as read by urunler: code, list price, purchase cost and VAT percent (20 unless read).
struct Urun {
    std::string kod;
    double liste = 0;
    double alis = 0;
    double kdv = 20;
};

// One line as written: gross price, quantity, line discounts; the net unit
// price is computed from them and the header's general rates unless given.
struct Satir {
    const Urun* urun = nullptr;
    double miktar = 1;
    double brut = 0;
    // Six line discount percentages, applied one after another, so {10, 5} leaves 0.9 × 0.95 =
    // 0.855 of the gross price.
    double isk[6] = {0, 0, 0, 0, 0, 0};
    // A negative value means yaz computes the net price; marjli sets it directly, so it is kept as
    // given.
    double net = -1;
    std::string not_;
};

// An order header as yaz writes it to tb_siparis, together with its lines.
struct Siparis {
    std::string cari;
    QDate tarih;
    int saat = 10;
    // Approval status, bound to onaylanmis; yaz stamps approval data for any status but "H", and
    // fills the transfer fields only for "E".
    std::string durum = "H";
    // General discount percentages of the header, chained on top of each line's own discounts.
    double genel[3] = {0, 0, 0};
    std::string not_;
    std::string sevkTipi = "1";
    std::string kilitli = "H";
    std::string kilitSifre; // the lock password's digest (passwordDigest), never the password
    std::string kilitAciklama;
    std::string muhasebeOnay; // empty: NULL
    std::string entegreNo;
    std::string yanit;
    std::string hata;
    int sube = 0;
    int depo = 1;
    std::vector<Satir> satirlar;
};

// Prepares the four insert statements once and reuses them for every order, binding fresh values
// on each call; both databases must outlive it.
class SiparisYazici {
public:
    // The header insert selects from TB_CARISABIT, so the customer must exist there; its condition
    // code and payment days (0 when NULL) come from that card. The line insert copies the header's
    // condition code and general rates from tb_siparis, so a line can only be written after its
    // header.
    SiparisYazici(SqliteFile& company, SqliteFile& erp, const QDate& today)
        : m_company(company)
        , m_erp(erp)
        , m_bugun(today)
        , m_baslik(
              company,
              "INSERT INTO tb_siparis (cari_kodu, kayit_carikodu, tarih, plasiyermi, plasiyer_kodu, "
              "kosul_kodu, "
              "siparis_not, SEVKTIPI, SEVKFIRMA, SUBE_KODU, DEPO_KODU, ISNAKLIYE, NAKLIYE_TUTAR, "
              "brut_toplam, "
              "iskonto, kdv, genel_toplam, genel_isk1o, genel_isk2o, genel_isk3o, genel_isk1t, genel_isk2t, "
              "genel_isk3t, vade, onaylanmis, siparis_yanit, aktaran, entegre, entegre_no, onay_tarih, "
              "muhasebe_onay, onaylayan, kilitli, kilit_sifre, kilit_aciklama, kilit_kullanici, HATAACK) "
              "SELECT ?1, ?1, ?2, 'H', '', C.KOSUL_KODU, ?3, ?4, '', ?5, ?6, 0, 0, ?7, ?8, ?9, ?10, ?11, "
              "?12, "
              "?13, ?14, ?15, ?16, IFNULL(C.VADE_GUNU, 0), ?17, ?18, ?19, ?20, ?21, ?22, ?23, ?24, ?25, ?26, "
              "?27, ?28, ?29 FROM TB_CARISABIT C WHERE C.CARI_KOD = ?1")
        , m_satir(
              company,
              "INSERT INTO tb_siparisdetay (siparis_no, kayit_tarih, stok_kodu, miktar, netfiyat, brutfiyat, "
              "kdv_orani, isk1, isk2, isk3, isk4, isk5, isk6, liste_fiat, doviz_tipi, cari_kodu, kosul_kodu, "
              "genel_isk1, genel_isk2, genel_isk3, kayit_id, gonderen_id, terminal_no, sp_not) "
              "SELECT ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?6, 0, ?14, S.kosul_kodu, "
              "S.genel_isk1o, S.genel_isk2o, S.genel_isk3o, ?14, ?14, 1, ?15 FROM tb_siparis S "
              "WHERE S.siparis_no = ?1")
        , m_erpBaslik(
              erp,
              "INSERT INTO TBLSIPAMAS (SUBE_KODU, FTIRSIP, FATIRS_NO, CARI_KODU, TARIH, TIPI, ACIKLAMA, "
              "KOD2, "
              "BRUTTUTAR, KDV, GENELTOPLAM, PLA_KODU) VALUES (?, '6', ?, ?, ?, 2, 'B2B SIPARISI', '', ?, ?, "
              "?, '')")
        , m_erpSatir(
              erp,
              "INSERT INTO TBLSIPATRA (SUBE_KODU, DEPO_KODU, FISNO, STHAR_FTIRSIP, STOK_KODU, STHAR_GCKOD, "
              "STHAR_HTUR, STHAR_TARIH, STHAR_TESTAR, STHAR_GCMIK, STHAR_GCMIK2, FIRMA_DOVTUT, STHAR_NF, "
              "STHAR_BF, STHAR_KDV, STHAR_SATISK, STHAR_ACIKLAMA, STHAR_CARIKOD, STRA_SIPKONT, C_YEDEK6) "
              "VALUES (?, ?, ?, '6', ?, 'C', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '')") {}

    // Writes the order; for a transferred one also its ERP order, each line
    // delivered by the given share (0 open, between partly, 1 closed).
    int yaz(Siparis& s, const std::vector<double>& teslim = {}) {
        // f is the share left after the general discounts: with 10 and 5 it is 0.9 × 0.95 = 0.855.
        const double f = (1 - s.genel[0] / 100) * (1 - s.genel[1] / 100) * (1 - s.genel[2] / 100);
        double brut = 0, iskonto = 0, kdv = 0, satirIskonto = 0;
        for (Satir& l : s.satirlar) {
            double p = 1;
            for (double r : l.isk)
                p *= 1 - r / 100;
            // The net unit price is gross × f × p, rounded to four decimals: a gross of 100 with a
            // 5 % line discount under rates 10 and 5 gives 100 × 0.855 × 0.95 = 81.225.
            if (l.net < 0)
                l.net = std::round(l.brut * f * p * 10000.0) / 10000.0;
            brut += l.miktar * l.brut;
            // The discount counts both line and general discounts on the gross; VAT is taken on
            // what remains.
            iskonto += l.miktar * l.brut * (1 - f * p);
            kdv += l.miktar * l.brut * f * p * l.urun->kdv / 100;
            satirIskonto += l.miktar * l.brut * (1 - p);
        }
        // n is the amount after line discounts, and each general rate applies to what the previous
        // one left. Example: 10 units at a gross of 100 with a 5 % line discount and rates 10 and
        // 5 give n = 950, g1 = 95, g2 = 42.75 and g3 = 0; with the 50 of line discount these sum
        // to the total discount of 187.75.
        const double n = brut - satirIskonto;
        const double g1 = s.genel[0] / 100 * n;
        const double g2 = s.genel[1] / 100 * (n - g1);
        const double g3 = s.genel[2] / 100 * (n - g1 - g2);
        const std::string tarih = zaman(s.tarih, s.saat);
        // Orders still waiting get no approval time; all others get 09:30 on the next day.
        const std::string onay = s.durum == "H" ? std::string() : zaman(s.tarih.addDays(1), 9, 30);
        m_baslik.bind(1, s.cari)
            .bind(2, tarih)
            .bind(3, s.not_)
            .bind(4, s.sevkTipi)
            .bind(5, s.sube)
            .bind(6, s.depo);
        m_baslik.bind(7, yuvarla(brut)).bind(8, yuvarla(iskonto)).bind(9, yuvarla(kdv));
        // The grand total is gross minus all discounts plus VAT; for the example above with 20 %
        // VAT, 1000 − 187.75 + 162.45 = 974.70.
        m_baslik.bind(10, yuvarla(brut - iskonto + kdv));
        m_baslik.bind(11, s.genel[0]).bind(12, s.genel[1]).bind(13, s.genel[2]);
        m_baslik.bind(14, yuvarla(g1)).bind(15, yuvarla(g2)).bind(16, yuvarla(g3)).bind(17, s.durum);
        // Optional texts go in as NULL when they are empty.
        metinVeyaNull(m_baslik, 18, s.yanit);
        metinVeyaNull(m_baslik, 19, s.durum == "E" ? std::string("DESTEK") : std::string());
        metinVeyaNull(m_baslik, 20, s.durum == "E" ? std::string("E") : std::string());
        metinVeyaNull(m_baslik, 21, s.entegreNo);
        metinVeyaNull(m_baslik, 22, onay);
        metinVeyaNull(m_baslik, 23, s.muhasebeOnay);
        metinVeyaNull(m_baslik, 24, s.durum == "H" ? std::string() : std::string("DESTEK"));
        m_baslik.bind(25, s.kilitli);
        metinVeyaNull(m_baslik, 26, s.kilitSifre);
        metinVeyaNull(m_baslik, 27, s.kilitAciklama);
        metinVeyaNull(m_baslik, 28, s.kilitli == "E" ? std::string("DESTEK") : std::string());
        metinVeyaNull(m_baslik, 29, s.hata);
        m_baslik.run();
        // The new order number is the rowid of the header just inserted; the lines refer to it.
        const int no = static_cast<int>(sqlite3LastId());
        for (const Satir& l : s.satirlar) {
            // Each line carries the header's timestamp, and its gross price also fills liste_fiat
            // through the reused ?6.
            m_satir.bind(1, no).bind(2, tarih).bind(3, l.urun->kod).bind(4, l.miktar).bind(5, l.net);
            m_satir.bind(6, l.brut).bind(7, l.urun->kdv);
            for (int i = 0; i < 6; ++i)
                m_satir.bind(8 + i, l.isk[i]);
            m_satir.bind(14, s.cari).bind(15, l.not_).run();
        }
        // Only a transferred order with an ERP number gets ERP rows; its lines go first, then the
        // header with totals summed from them.
        if (s.durum == "E" && !s.entegreNo.empty()) {
            double toplam = 0;
            int sira = 0;
            for (const Satir& l : s.satirlar) {
                // The delivered quantity is the line's share, rounded down, and a missing share
                // counts as 0. For 8 units, a share of 0.5 gives 4 delivered and type "H"; a share
                // of 1 gives all 8 delivered and type "K".
                const double pay = sira < static_cast<int>(teslim.size()) ? teslim[std::size_t(sira)] : 0;
                const double teslimMiktar = std::floor(l.miktar * pay);
                // sira is incremented before binding, so the STRA_SIPKONT control numbers start at
                // 1.
                ++sira;
                m_erpSatir.bind(1, s.sube).bind(2, s.depo).bind(3, s.entegreNo).bind(4, l.urun->kod);
                m_erpSatir.bind(5, teslimMiktar >= l.miktar ? "K" : "H")
                    .bind(6, zaman(s.tarih.addDays(1), 9, 30));
                m_erpSatir.bind(7, zaman(s.tarih.addDays(4))).bind(8, l.miktar).bind(9, l.miktar);
                // The delivered quantity goes into FIRMA_DOVTUT; createOrderBalanceContent treats
                // a line as open while its type is "H" and its quantity exceeds that value.
                m_erpSatir.bind(10, teslimMiktar).bind(11, l.net).bind(12, l.brut).bind(13, l.urun->kdv);
                m_erpSatir.bind(14, l.isk[0]).bind(15, s.cari).bind(16, s.cari).bind(17, sira).run();
                toplam += l.net * l.miktar;
            }
            m_erpBaslik.bind(1, s.sube)
                .bind(2, s.entegreNo)
                .bind(3, s.cari)
                .bind(4, zaman(s.tarih.addDays(1), 9, 30));
            // ERP totals are the net sum, 20 % of it as VAT, and their total, whatever each
            // product's own VAT rate.
            m_erpBaslik.bind(5, yuvarla(toplam))
                .bind(6, yuvarla(toplam * 0.2))
                .bind(7, yuvarla(toplam * 1.2))
                .run();
        }
        return no;
    }

private:
    // Binds NULL for an empty string and the text otherwise.
    static void metinVeyaNull(Statement& st, int i, const std::string& v) {
        if (v.empty())
            st.bindNull(i);
        else
            st.bind(i, v);
    }
    // Reads the rowid of the last insert on the company connection.
    std::int64_t sqlite3LastId() {
        Statement id(m_company, "SELECT last_insert_rowid()");
        id.step();
        return id.columnInt(0);
    }

    SqliteFile& m_company;
    SqliteFile& m_erp;
    QDate m_bugun;
    Statement m_baslik;
    Statement m_satir;
    Statement m_erpBaslik;
    Statement m_erpSatir;
};

// Reads up to 60 non-campaign products, ordered by code, whose cost is at least 20 and whose list
// price is above cost; the numeric columns are parsed with stod.
std::vector<Urun> urunler(SqliteFile& company) {
    std::vector<Urun> out;
    Statement s(company, "SELECT STOK_KODU, LISTE_FIAT, ALIS_FIAT1, KDV_ORANI FROM TB_STOKSABIT "
                         "WHERE ALIS_FIAT1 >= 20 AND LISTE_FIAT > ALIS_FIAT1 AND KAMPANYA = 0 "
                         "ORDER BY STOK_KODU LIMIT 60");
    while (s.step())
        out.push_back({s.columnText(0), std::stod(s.columnText(1)), std::stod(s.columnText(2)),
                       std::stod(s.columnText(3))});
    return out;
}

// Reads up to nine active customers, ordered by code, whose codes begin with "120." and that have
// a condition code.
std::vector<std::string> acikMusteriler(SqliteFile& company) {
    std::vector<std::string> out;
    Statement s(company,
                "SELECT CARI_KOD FROM TB_CARISABIT WHERE CARI_KOD LIKE '120.%' AND CARI_DURUMU = 'A' "
                "AND KOSUL_KODU IS NOT NULL AND KOSUL_KODU <> '' ORDER BY CARI_KOD LIMIT 9");
    while (s.step())
        out.push_back(s.columnText(0));
    return out;
}

// Builds a line at the product's list price. The given discounts fill the first slots in order,
// the rest stay 0, and net stays negative so that yaz computes it.
Satir satir(const Urun& u, double miktar, std::initializer_list<double> isk = {}, std::string not_ = {}) {
    Satir l;
    l.urun = &u;
    l.miktar = miktar;
    l.brut = u.liste;
    int i = 0;
    for (double r : isk)
        l.isk[i++] = r;
    l.not_ = std::move(not_);
    return l;
}

// A line sold at the given margin over the product's cost: net price
// cost / (1 - margin), no discounts.
Satir marjli(const Urun& u, double miktar, double marj) {
    Satir l;
    l.urun = &u;
    l.miktar = miktar;
    // A cost of 50 at a 5 % margin gives 50 / 0.95 = 52.6316. Gross equals net, and because net is
    // not negative, yaz keeps this price.
    l.brut = l.net = std::round(u.alis / (1 - marj / 100) * 10000.0) / 10000.0;
    return l;
}

void demoSiparisleri(SqliteFile& company, SqliteFile& erp, const QDate& bugun) {
    const std::vector<Urun> u = urunler(company);
    const std::vector<std::string> m = acikMusteriler(company);
    // The orders use indexes up to u[35] and m[8]; with fewer products or customers, no order is
    // written.
    if (u.size() < 40 || m.size() < 9)
        return;
    SiparisYazici yazici(company, erp, bugun);
    // gun(n) is the date n days before today.
    const auto gun = [&](int once) { return bugun.addDays(-once); };

    // The demo dealer: transferred orders with open, partly delivered and
    // closed ERP lines, a failed transfer, a deleted order and one waiting.
    Siparis a;
    a.cari = "BAYI01";
    a.tarih = gun(20);
    a.durum = "E";
    a.genel[0] = 10;
    a.genel[1] = 5;
    a.entegreNo = "B2B900000000101";
    a.yanit = "Siparişiniz hazırlanıyor; bir kısmı sevk edildi.";
    a.not_ = "Haftalık sipariş";
    a.satirlar = {satir(u[0], 10, {5}), satir(u[1], 8, {5, 0, 0, 3}), satir(u[2], 4), satir(u[3], 6, {10})};
    // Shares per line: the 10 units of u[0] stay open, 4 of the 8 units of u[1] are delivered,
    // u[2] is closed and u[3] stays open. Among the rows written here, u[0] and u[1] are the
    // dealer's first two open ERP lines, which createOrderBalanceContent marks for shipping and
    // cancelling.
    yazici.yaz(a, {0, 0.5, 1, 0});

    Siparis b;
    b.cari = "BAYI01";
    b.tarih = gun(45);
    b.durum = "E";
    b.genel[0] = 10;
    b.genel[1] = 5;
    b.entegreNo = "B2B900000000102";
    b.yanit = "Siparişiniz tamamlandı.";
    b.satirlar = {satir(u[4], 5), satir(u[5], 12, {5}), satir(u[6], 2)};
    // Only the third line stays open in the ERP: floor(2 × 0.5) = 1 of 2 units is delivered.
    yazici.yaz(b, {1, 1, 0.5});

    Siparis x;
    x.cari = "BAYI01";
    x.tarih = gun(6);
    x.saat = 15;
    // With no ERP number, yaz writes no ERP rows; hata goes to HATAACK.
    x.durum = "X";
    x.genel[0] = 10;
    x.genel[1] = 5;
    x.hata = "Netsis aktarımı başarısız: 320.01.0007 kodlu cari kart kilitli (muhasebe kilidi).";
    x.satirlar = {satir(u[7], 3), satir(u[8], 2, {5})};
    yazici.yaz(x);

    Siparis s;
    s.cari = "BAYI01";
    s.tarih = gun(10);
    // Status "S" gets an approval time and approver like any status other than "H", but no
    // transfer fields.
    s.durum = "S";
    s.not_ = "Yanlış gönderildi, iptal";
    s.satirlar = {satir(u[9], 1)};
    yazici.yaz(s);

    // A waiting order ("H" by default), with a per-line note on its first line.
    Siparis h;
    h.cari = "BAYI01";
    h.tarih = gun(1);
    h.saat = 16;
    h.genel[0] = 10;
    h.genel[1] = 5;
    h.not_ = "Acil: \"ön fren\" balatası Çarşamba'ya kadar gelsin; ŞİŞLİ şubeye teslim.";
    h.satirlar = {satir(u[10], 4, {5, 0, 0, 2.5}, "Kargoya ayrı paket"), satir(u[11], 6, {5}),
                  satir(u[12], 2)};
    yazici.yaz(h);

    // Waiting orders of other customers: grades "H" (at cost), exactly "G"
    // (5 %) and "A" (list price), two locked, one awaiting accounting
    // approval; the rest ordinary.
    Siparis maliyet;
    maliyet.cari = m[0];
    maliyet.tarih = gun(3);
    maliyet.not_ = "Maliyetine satış (kampanya anlaşması)";
    // A margin of 0 sells at cost: the net price equals the purchase price.
    maliyet.satirlar = {marjli(u[13], 5, 0), marjli(u[14], 3, 0)};
    yazici.yaz(maliyet);

    Siparis bes;
    bes.cari = m[1];
    bes.tarih = gun(3);
    bes.saat = 11;
    bes.satirlar = {marjli(u[15], 10, 5), marjli(u[16], 4, 5)};
    yazici.yaz(bes);

    Siparis liste;
    liste.cari = m[2];
    liste.tarih = gun(2);
    // Plain list-price lines without any discount.
    liste.satirlar = {satir(u[17], 2), satir(u[18], 1)};
    yazici.yaz(liste);

    Siparis kilit1;
    kilit1.cari = m[3];
    kilit1.tarih = gun(4);
    kilit1.genel[0] = 10;
    kilit1.kilitli = "E";
    // Only the digest of the lock code is stored; the lock user becomes "DESTEK" because kilitli
    // is "E".
    kilit1.kilitSifre = passwordDigest(QStringLiteral("4321")).toStdString();
    kilit1.kilitAciklama = "Vadesi geçmiş bakiye; tahsilat bekleniyor.";
    kilit1.satirlar = {satir(u[19], 6, {5}), satir(u[20], 6, {5})};
    yazici.yaz(kilit1);

    Siparis kilit2;
    kilit2.cari = m[4];
    kilit2.tarih = gun(2);
    kilit2.saat = 14;
    kilit2.kilitli = "E";
    kilit2.kilitSifre = passwordDigest(QStringLiteral("9876")).toStdString();
    kilit2.kilitAciklama = "Fiyat teyidi bekleniyor.";
    kilit2.satirlar = {satir(u[21], 3, {10, 0, 0, 4})};
    yazici.yaz(kilit2);

    Siparis muhasebe;
    muhasebe.cari = m[5];
    muhasebe.tarih = gun(1);
    muhasebe.saat = 9;
    muhasebe.genel[0] = 10;
    muhasebe.genel[1] = 5;
    // Stores "H" in muhasebe_onay; the other orders leave it NULL.
    muhasebe.muhasebeOnay = "H";
    muhasebe.not_ = "Risk limiti aşımı; muhasebe onayı gerekli.";
    muhasebe.satirlar = {satir(u[22], 8, {5}), satir(u[23], 2), satir(u[24], 12, {5, 2})};
    yazici.yaz(muhasebe);

    // Three ordinary waiting orders for m[6] to m[8], dated 0, 1 and 2 days ago at 8, 9 and 10
    // o'clock, each on three consecutive products starting at u[25]. Only i == 1 has a second
    // general rate, and only i == 0 has a fourth line discount.
    for (int i = 0; i < 3; ++i) {
        Siparis o;
        o.cari = m[std::size_t(6 + i)];
        o.tarih = gun(i);
        o.saat = 8 + i;
        o.genel[0] = 10;
        o.genel[1] = i == 1 ? 5 : 0;
        o.sevkTipi = i == 2 ? "4" : "2";
        o.satirlar = {satir(u[std::size_t(25 + 3 * i)], 2 + i, {5}), satir(u[std::size_t(26 + 3 * i)], 1 + i),
                      satir(u[std::size_t(27 + 3 * i)], 4, {5, 0, 0, i == 0 ? 3.0 : 0.0})};
        yazici.yaz(o);
    }

    Siparis sube;
    sube.cari = "BAYI05";
    sube.tarih = gun(1);
    sube.saat = 13;
    // Branch 1 and warehouse 2, with rates 25 and 10, give f = 0.75 × 0.9 = 0.675.
    sube.sube = 1;
    sube.depo = 2;
    sube.genel[0] = 25;
    sube.genel[1] = 10;
    sube.satirlar = {satir(u[34], 10, {3}), satir(u[35], 5, {3})};
    yazici.yaz(sube);
}

// The ERP's account card: the company's account movements, then for a
// customer whose movements do not reach its balance one opening row that
// makes debit and credit agree with TB_CARIBAKIYE.
void cariHareketleri(SqliteFile& company, SqliteFile& erp, const QDate& bugun) {
    // Every movement is written for branch 0.
    Statement ekle(erp, "INSERT INTO TBLCAHAR (SUBE_KODU, CARI_KOD, TARIH, VADE_TARIHI, BELGE_NO, ACIKLAMA, "
                        "HAREKET_TURU, BORC, ALACAK, PLASIYER_KODU) VALUES (0, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // Per account, the sums of debit (first) and credit (second) copied so far.
    std::map<std::string, std::pair<double, double>> toplam;
    {
        Statement h(company,
                    "SELECT CARI_KOD, TARIH, VADE_TARIHI, BELGE_NO, ACIKLAMA, HAREKET_TURU, BORC, ALACAK, "
                    "IFNULL(PLASIYER_KODU, '') FROM TB_CARIHAREKET ORDER BY CARI_KOD, TARIH, ID");
        while (h.step()) {
            const std::string kod = h.columnText(0);
            const double borc = std::stod(h.columnText(6));
            const double alacak = std::stod(h.columnText(7));
            ekle.bind(1, kod).bind(2, h.columnText(1));
            const std::string vade = h.columnText(2);
            // An empty due date is stored as NULL.
            if (vade.empty())
                ekle.bindNull(3);
            else
                ekle.bind(3, vade);
            // Descriptions pass through mapTurkishLetters before insertion.
            ekle.bind(4, h.columnText(3))
                .bind(5, mapTurkishLetters(QString::fromStdString(h.columnText(4))).toStdString())
                .bind(6, h.columnText(5));
            ekle.bind(7, borc).bind(8, alacak).bind(9, h.columnText(8)).run();
            auto& t = toplam[kod];
            t.first += borc;
            t.second += alacak;
        }
    }
    Statement b(company,
                "SELECT C.CARI_KOD, IFNULL(B.BORC, 0), IFNULL(B.ALACAK, 0), IFNULL(C.PLASIYER_KODU, '') "
                "FROM TB_CARISABIT C LEFT JOIN TB_CARIBAKIYE B ON B.CARI_KOD = C.CARI_KOD");
    // Opening rows are dated at midnight on the first of the month 18 months back; in the fifth
    // month of a year, this is the first of the eleventh month two years earlier.
    const std::string acilis = zaman(QDate(bugun.year(), bugun.month(), 1).addMonths(-18), 0);
    while (b.step()) {
        const std::string kod = b.columnText(0);
        // operator[] gives zero sums for a card without movements, so its whole balance becomes
        // the opening row.
        const auto& t = toplam[kod];
        // Example: a debit balance of 1500 with 1200 of copied movements gives an opening debit of
        // 300.
        const double borc = yuvarla(std::stod(b.columnText(1)) - t.first);
        const double alacak = yuvarla(std::stod(b.columnText(2)) - t.second);
        // Differences below half a cent on both sides count as already matched, so no row is
        // written.
        if (std::abs(borc) < 0.005 && std::abs(alacak) < 0.005)
            continue;
        // Opening rows have no due date, an empty document number, type "A" and the card's
        // salesperson code.
        ekle.bind(1, kod).bind(2, acilis).bindNull(3).bind(4, "").bind(5, "Devir Bakiyesi").bind(6, "A");
        ekle.bind(7, borc).bind(8, alacak).bind(9, b.columnText(3)).run();
    }
}

} // namespace

// The orders come first because they write the ERP order lines that createOrderBalanceContent
// later reads as open lines.
void createOrderTrackingContent(SqliteFile& company, SqliteFile& erp, bool withContent, const QDate& today) {
    if (!withContent)
        return;
    demoSiparisleri(company, erp, today);
    cariHareketleri(company, erp, today);
    // Decisions on the open ERP order lines.
    createOrderBalanceContent(company, erp, withContent, today);
}

} // namespace standin::demo
