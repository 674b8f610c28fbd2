/*
 * Generates the demo company's account history, invoices and bank accounts. createFinanceObjects
 * runs the finance schema scripts on the company and ERP files, creates the ageing objects, and
 * with content runs FinansUretici, which reads products, customers and their open items from the
 * company file, adjusts three generated accounts, and writes for each customer an opening balance,
 * sales invoices, payments and cheques to TB_CARIHAREKET, with the matching invoice headers, lines
 * and extras in the ERP file. All randomness comes from one generator with a fixed seed, so output
 * depends only on the input and the order of draws.
 */
#include "FinanceObjects.h"

#include "AgeingObjects.h"

#include "DemoSupport.h"
#include "SqliteFile.h"
#include "TextForms.h"
#include "Values.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace standin::demo {

namespace {

// Same shape as the ageing dates but with an hour; 9 is used for the invoice's record time.
std::string tarih(const QDate& d, int saat = 0) {
    char b[32];
    std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:00:00.000", d.year(), d.month(), d.day(), saat);
    return b;
}

// Cent rounding, applied after every subtraction so remainders stay exact to the cent.
double yuvarla(double v) {
    return std::round(v * 100.0) / 100.0;
}

// ERP text columns receive the text after mapTurkishLetters, as a UTF-8 std::string.
std::string erp(const QString& metin) {
    return mapTurkishLetters(metin).toStdString();
}

// One account and its balance parts; ozelHesaplar may change borc and alacak before movements are
// written.
struct Musteri {
    std::string kod;
    std::string plasiyer;
    std::string kosul;
    double borc = 0;
    double alacak = 0;
};

struct AcikKalem {
    std::string belgeNo;
    QDate tarih;
    QDate vade;
    double tutar = 0;
};

struct Urun {
    std::string kod;
    double fiyat = 0;
};

// Splits a total into n positive parts in cents; the parts sum exactly.
std::vector<double> bol(double toplam, int n, std::mt19937_64& rng) {
    // An empty result for no parts or a non-positive total means no invoices or payments are
    // written.
    std::vector<double> parca;
    if (n <= 0 || toplam <= 0)
        return parca;
    // Weights of 0.3 to 1.7 keep any two shares but the last within a factor of about 5.7; each
    // call draws n values, shifting every later draw.
    std::uniform_real_distribution<double> agirlik(0.3, 1.7);
    std::vector<double> w(static_cast<std::size_t>(n));
    double ws = 0;
    for (double& x : w)
        ws += x = agirlik(rng);
    double kalan = yuvarla(toplam);
    for (int i = 0; i < n; ++i) {
        // Each part but the last is its weighted share rounded to cents and the last takes what
        // remains, so rounding never shows in the sum: 100 over three equal weights gives 33.33,
        // 33.33, then 33.34.
        const double p = i + 1 == n ? kalan : yuvarla(toplam * w[std::size_t(i)] / ws);
        parca.push_back(p);
        kalan = yuvarla(kalan - p);
    }
    return parca;
}

class FinansUretici {
public:
    // The fixed seed makes the history the same for the same company content; each statement is
    // prepared once and rebound per row.
    FinansUretici(SqliteFile& company, SqliteFile& erpFile, const QDate& today)
        : m_company(company)
        , m_erp(erpFile)
        , m_today(today)
        , m_rng(20250101)
        , m_hareket(company,
                    "INSERT INTO TB_CARIHAREKET (CARI_KOD, TARIH, BELGE_NO, ACIKLAMA, PLASIYER_KODU, "
                    "VADE_TARIHI, BORC, ALACAK, HAREKET_TURU, KARGO, KARGOHTML) "
                    "VALUES (?,?,?,?,?,?,?,?,?,?,?)")
        , m_ebelge(company, "INSERT INTO TB_EBELGE (BELGE_NO, CARI_KOD, UUID, TIP) VALUES (?,?,?,?)")
        , m_fatura(erpFile,
                   "INSERT INTO TBLFATUIRS (SUBE_KODU, FTIRSIP, FATIRS_NO, CARI_KODU, TARIH, TIPI, "
                   "KDV_DAHILMI, KOD1, KOD2, ACIKLAMA, KAYITTARIHI, KOSULKODU, FATKALEM_ADEDI, BRUTTUTAR, "
                   "SAT_ISKT, GEN_ISK1T, GEN_ISK2T, GEN_ISK3T, GEN_ISK1O, GEN_ISK2O, GEN_ISK3O, FAT_ALTM1, "
                   "FAT_ALTM2, ODEMEGUNU, ODEMETARIHI, KDV, GENELTOPLAM, PLA_KODU) "
                   "VALUES (0,?,?,?,?,?,?,?,?,?,?,?,?,?,?,0,0,0,0,0,0,0,0,?,?,?,?,?)")
        , m_faturaEk(erpFile,
                     "INSERT INTO TBLFATUEK (SUBE_KODU, FKOD, FATIRSNO, CKOD, ACIK1, ACIK2, ACIK3, ACIK4) "
                     "VALUES (0,?,?,?,?,?,?,?)")
        , m_satir(erpFile,
                  "INSERT INTO TBLSTHAR (SUBE_KODU, FISNO, STHAR_FTIRSIP, STHAR_GCKOD, STHAR_BGTIP, "
                  "STOK_KODU, STHAR_GCMIK, STHAR_BF, STHAR_NF, STHAR_SATISK, STHAR_SATISK2, STRA_SATISK3, "
                  "STRA_SATISK4, STRA_SATISK5, STRA_SATISK6, STHAR_ACIKLAMA, STHAR_TARIH, SIRA) "
                  "VALUES (0,?,?,?,?,?,?,?,?,?,?,?,?,0,0,?,?,?)") {}

    // Products must be read before any invoice picks one, and ozelHesaplar must change balances
    // before hareketler reads them.
    void run() {
        urunleriOku();
        std::vector<Musteri> musteriler = musterileriOku();
        ozelHesaplar(musteriler);
        for (const Musteri& m : musteriler)
            hareketler(m);
        bankalar();
    }

private:
    void urunleriOku() {
        // At most the first 400 priced products in insertion order serve as invoice lines.
        Statement s(m_company, "SELECT STOK_KODU, LISTE_FIAT FROM TB_STOKSABIT WHERE LISTE_FIAT > 0 "
                               "ORDER BY rowid LIMIT 400");
        while (s.step())
            m_urunler.push_back({s.columnText(0), std::stod(s.columnText(1))});
        // A single product STOK at 100.0 keeps the modulo pick in fatura from ever facing an empty
        // list.
        if (m_urunler.empty())
            m_urunler.push_back({"STOK", 100.0});
    }

    // Every account with a balance row, dealers included, in insertion order; that order fixes
    // which generated accounts ozelHesaplar changes.
    std::vector<Musteri> musterileriOku() {
        std::vector<Musteri> out;
        Statement s(m_company,
                    "SELECT C.CARI_KOD, IFNULL(C.PLASIYER_KODU, ''), IFNULL(C.KOSUL_KODU, ''), "
                    "B.BORC, B.ALACAK FROM TB_CARISABIT C JOIN TB_CARIBAKIYE B ON B.CARI_KOD = C.CARI_KOD "
                    "ORDER BY C.rowid");
        while (s.step())
            out.push_back({s.columnText(0), s.columnText(1), s.columnText(2), std::stod(s.columnText(3)),
                           std::stod(s.columnText(4))});
        return out;
    }

    // Three generated accounts for the cases the finance page must show:
    // debit equal to credit, an account in credit, and one without any
    // movement (its balance and open items cleared).
    void ozelHesaplar(std::vector<Musteri>& musteriler) {
        // Generated accounts are those whose code does not start with BAYI; the first three get
        // the special cases.
        std::vector<Musteri*> uretilen;
        for (Musteri& m : musteriler)
            if (m.kod.rfind("BAYI", 0) != 0)
                uretilen.push_back(&m);
        // Fewer than three generated accounts leaves all balances as read.
        if (uretilen.size() < 3)
            return;
        Statement bakiye(m_company, "UPDATE TB_CARIBAKIYE SET BORC = ?, ALACAK = ? WHERE CARI_KOD = ?");
        Statement kalemSil(m_company, "DELETE FROM TB_CARIACIKKALEM WHERE CARI_KOD = ?");
        Musteri& esit = *uretilen[0];
        // Credit equal to debit, so a zero balance, for example 8000/8000.
        esit.alacak = esit.borc;
        Musteri& alacakli = *uretilen[1];
        // Credit above debit by 12500.75, so the account is 12500.75 in credit.
        alacakli.alacak = yuvarla(alacakli.borc + 12500.75);
        Musteri& bos = *uretilen[2];
        // Both zero, so hareketler returns at once for this account and it gets no movement.
        bos.borc = bos.alacak = 0;
        // The changed values go back to TB_CARIBAKIYE and the three accounts lose their open
        // items, so no open-item invoices are written for them.
        for (Musteri* m : {&esit, &alacakli, &bos}) {
            bakiye.bind(1, m->borc).bind(2, m->alacak).bind(3, m->kod).run();
            kalemSil.bind(1, m->kod).run();
        }
    }

    // Open items in invoice-date order, as the ageing content wrote them; each becomes a sales
    // invoice with its own number and dates.
    std::vector<AcikKalem> acikKalemler(const std::string& kod) {
        std::vector<AcikKalem> out;
        Statement s(m_company,
                    "SELECT BELGE_NO, date(BELGE_TARIHI), date(VADE_TARIHI), TUTAR FROM TB_CARIACIKKALEM "
                    "WHERE CARI_KOD = ? ORDER BY BELGE_TARIHI");
        s.bind(1, kod);
        while (s.step())
            out.push_back({s.columnText(0),
                           QDate::fromString(QString::fromStdString(s.columnText(1)), Qt::ISODate),
                           QDate::fromString(QString::fromStdString(s.columnText(2)), Qt::ISODate),
                           std::stod(s.columnText(3))});
        return out;
    }

    // A day from bas to son inclusive, from one draw modulo the span; when son is before bas the
    // span is 0 and bas itself comes back.
    QDate gun(const QDate& bas, const QDate& son) {
        const qint64 n = std::max<qint64>(0, bas.daysTo(son));
        return bas.addDays(qint64(m_rng() % std::uint64_t(n + 1)));
    }

    void hareketler(const Musteri& m) {
        if (m.borc <= 0 && m.alacak <= 0)
            return;
        // History runs from the first of the month 18 months back to yesterday.
        const QDate bas = QDate(m_today.year(), m_today.month(), 1).addMonths(-18);
        const QDate son = m_today.addDays(-1);
        const std::vector<AcikKalem> acik = acikKalemler(m.kod);
        double acikToplam = 0;
        for (const AcikKalem& k : acik)
            acikToplam += k.tutar;
        // Debit not covered by open items: debit 50000 with 20000 open leaves 30000, the opening
        // balance takes min(30000, 4000) = 4000, and 26000 remains for clamp(6 + 6) = 12 invoices.
        // If open items exceed the debit, no opening balance or further invoice is written.
        double kalanBorc = yuvarla(m.borc - acikToplam);
        // The opening balance, then invoices, payments and cheques.
        const double devir = kalanBorc > 0 ? yuvarla(std::min(kalanBorc, m.borc * 0.08)) : 0;
        kalanBorc = yuvarla(kalanBorc - devir);
        if (devir > 0)
            hareket(m, bas, "", QStringLiteral("Devir Bakiyesi"), bas, devir, 0, "A");
        for (const AcikKalem& k : acik)
            fatura(m, "1", k.belgeNo, k.tarih, k.vade, k.tutar);
        // Between 6 and 30 invoices, one more per 4000 of remaining debit.
        const int faturaSayisi = std::clamp(int(kalanBorc / 4000) + 6, 6, 30);
        for (double tutar : bol(kalanBorc, faturaSayisi, m_rng)) {
            // Dated no later than 41 days ago and due 30 days later, so each of these is past due
            // by at least 11 days.
            const QDate t = gun(bas.addDays(1), son.addDays(-40));
            fatura(m, "1", yeniFaturaNo(), t, t.addDays(30), tutar);
        }
        double kalanAlacak = m.alacak;
        // The dealer's one purchase invoice (FTIRSIP "2"): the distributor
        // bought from BAYI01.
        if (m.kod == "BAYI01" && kalanAlacak > 2000) {
            const QDate t = son.addDays(-20);
            fatura(m, "2", "ALS000000000001", t, t.addDays(30), 1850.40);
            kalanAlacak = yuvarla(kalanAlacak - 1850.40);
        }
        // Between 4 and 24 payments, one more per 6000 of credit: credit 30000 gives 9.
        const int odemeSayisi = std::clamp(int(kalanAlacak / 6000) + 4, 4, 24);
        int i = 0;
        for (double tutar : bol(kalanAlacak, odemeSayisi, m_rng)) {
            const QDate t = gun(bas.addDays(2), son);
            // Every third payment is a cheque numbered from CEK100000 upward, due 60 days after it
            // is taken, with type E; the rest are transfers due on their own day, with type D.
            const bool cek = ++i % 3 == 0;
            hareket(m, t, cek ? std::string("CEK") + std::to_string(100000 + m_belge++) : std::string(),
                    cek ? QStringLiteral("Çek Tahsilatı") : QStringLiteral("Tahsilat - Havale/EFT"),
                    cek ? t.addDays(60) : t, 0, tutar, cek ? "E" : "D");
        }
    }

    // FTS numbers run on across all customers, apart from the FTY numbers of the ageing open
    // items.
    std::string yeniFaturaNo() {
        char b[16];
        std::snprintf(b, sizeof b, "FTS%09d", ++m_fatura_no);
        return b;
    }

    // Binds the eleven movement columns; cargo fields default to empty text, not NULL.
    void hareket(const Musteri& m, const QDate& t, const std::string& belge, const QString& aciklama,
                 const QDate& vade, double borc, double alacak, const char* tur,
                 const std::string& kargo = {}, const std::string& kargoAdres = {}) {
        m_hareket.bind(1, m.kod).bind(2, tarih(t)).bind(3, belge).bind(4, aciklama).bind(5, m.plasiyer);
        m_hareket.bind(6, tarih(vade)).bind(7, borc).bind(8, alacak).bind(9, tur).bind(10, kargo);
        m_hareket.bind(11, kargoAdres).run();
    }

    // An invoice of `tutar` (VAT included) with 1 to 4 lines in the ERP and
    // its movement; every third sales invoice has an e-document.
    void fatura(const Musteri& m, const char* ftirsip, const std::string& no, const QDate& t,
                const QDate& vade, double tutar) {
        const bool satis = std::string(ftirsip) == "1";
        // The counter includes purchase invoices too, so the every-fourth cargo and every-third
        // e-document tests count them as well.
        ++m_faturaSirasi;
        std::string kargo, kargoAdres;
        if (satis && m_faturaSirasi % 4 == 0) {
            kargo = "Getir";
            kargoAdres = "https://kargotakip.example.com/sorgu?takipno=" + no;
        }
        hareket(m, t, no, satis ? QStringLiteral("Satış Faturası") : QStringLiteral("Alış Faturası"), vade,
                satis ? tutar : 0, satis ? 0 : tutar, satis ? "B" : "C", kargo, kargoAdres);
        // The UUID-shaped text is built from the counter alone, so it repeats across runs; odd
        // counters get EARSIV and even ones EFATURA, e.g. 3 gives EARSIV and 6 EFATURA.
        if (satis && m_faturaSirasi % 3 == 0) {
            char uuid[64];
            std::snprintf(uuid, sizeof uuid, "%08x-%04x-4%03x-a%03x-%012llx",
                          unsigned(m_faturaSirasi * 2654435761u), unsigned(m_faturaSirasi & 0xffff),
                          unsigned(m_faturaSirasi % 0xfff), unsigned((m_faturaSirasi * 7) % 0xfff),
                          (unsigned long long)(m_faturaSirasi)*977);
            m_ebelge.bind(1, no)
                .bind(2, m.kod)
                .bind(3, uuid)
                .bind(4, m_faturaSirasi % 2 ? "EARSIV" : "EFATURA")
                .run();
        }
        // tutar includes 20 % VAT: 1200 gives VAT 200 and net 1000.
        const double kdv = yuvarla(tutar * 20.0 / 120.0);
        const double net = yuvarla(tutar - kdv);
        // One to four lines share the net through bol.
        const int satirSayisi = 1 + int(m_rng() % 4);
        const std::vector<double> netler = bol(net, satirSayisi, m_rng);
        double brut = 0;
        const char* gckod = satis ? "C" : "G";
        for (int i = 0; i < int(netler.size()); ++i) {
            const Urun& u = m_urunler[std::size_t(m_rng() % m_urunler.size())];
            const double miktar = double(1 + m_rng() % 8);
            // Discounts are drawn only for sales, and the && skips the isk2 draw for purchases;
            // changing these conditions shifts every later random value.
            const double isk1 = satis ? double(5 * (m_rng() % 5)) : 0; // 0 .. 20 %
            const double isk2 = satis && m_rng() % 3 == 0 ? 5.0 : 0.0;
            // The net unit price comes from the line's share and the gross price undoes both
            // discounts: net 450, quantity 3, 10 % and 0 % give nf 150 and bf 166.67, adding 500
            // to brut.
            const double nf = netler[std::size_t(i)] / miktar;
            const double bf = nf / ((1 - isk1 / 100.0) * (1 - isk2 / 100.0));
            brut += miktar * bf;
            m_satir.bind(1, no).bind(2, ftirsip).bind(3, gckod).bind(4, "F").bind(5, u.kod).bind(6, miktar);
            m_satir.bind(7, bf).bind(8, nf).bind(9, isk1).bind(10, isk2).bind(11, 0.0).bind(12, 0.0);
            m_satir.bind(13, m.kod).bind(14, tarih(t)).bind(15, i + 1).run();
        }
        // SAT_ISKT below is brut minus net, the lines' total discount.
        brut = yuvarla(brut);
        // Bind indices count only the ? marks; the fixed zeros in the VALUES list take none, so
        // ?15 is ODEMEGUNU.
        m_fatura.bind(1, ftirsip).bind(2, no).bind(3, m.kod).bind(4, tarih(t)).bind(5, satis ? 2 : 1);
        m_fatura.bind(6, "E")
            .bind(7, satis ? "SATIS" : "ALIS")
            .bind(8, "")
            .bind(9, erp(satis ? QStringLiteral("SATIŞ FATURASI - İNTERNET SİPARİŞİ")
                               : QStringLiteral("ALIŞ FATURASI - İADE ÜRÜN")));
        m_fatura.bind(10, tarih(t, 9)).bind(11, m.kosul).bind(12, int(netler.size())).bind(13, brut);
        // ODEMEGUNU is the days from invoice to due date, 30 for the invoices generated here.
        m_fatura.bind(14, yuvarla(brut - net)).bind(15, int(t.daysTo(vade))).bind(16, tarih(vade));
        m_fatura.bind(17, kdv).bind(18, tutar).bind(19, m.plasiyer).run();
        // The box count cycles 1 to 5 with the counter, the carrier field follows its parity, and
        // the yes/no field its remainder by 3.
        m_faturaEk.bind(1, ftirsip).bind(2, no).bind(3, m.kod);
        m_faturaEk.bind(4, erp(QStringLiteral("%1 KOLİ").arg(1 + m_faturaSirasi % 5)));
        m_faturaEk.bind(
            5, erp(m_faturaSirasi % 2 ? QStringLiteral("YURTİÇİ KARGO") : QStringLiteral("ARAS KARGO")));
        m_faturaEk.bind(6, erp(m_faturaSirasi % 3 ? QStringLiteral("EVET") : QStringLiteral("HAYIR")));
        m_faturaEk.bind(7, erp(QStringLiteral("İSTENEN SEVK: ŞUBEDEN TESLİM"))).run();
    }

    // Four fixed bank accounts, numbered 1 to 4 in SIRA.
    void bankalar() {
        struct Banka {
            int kod;
            const char* ad;
            const char* sube;
            const char* hesap;
        };
        const Banka bankalar[] = {
            {10, "T.C. Ziraat Bankası", "İkitelli Şubesi", "0000123456785001"},
            {64, "Türkiye İş Bankası", "Şişli Şubesi", "0000098765432100"},
            {12, "Türkiye Halk Bankası", "Ostim Şubesi", "0000555444333222"},
            {46, "Akbank", "Bağcılar Şubesi", "0000111122223333"},
        };
        Statement s(m_company,
                    "INSERT INTO TB_BANKAHESAP (SIRA, banka_adi, subesi, hesap_no, iban_no, aciklama) "
                    "VALUES (?,?,?,?,?,?)");
        int sira = 0;
        for (const Banka& b : bankalar) {
            const QString hesap = QString::fromLatin1(b.hesap);
            // hesap_no keeps only the last eight digits, while the IBAN uses the full account
            // number.
            s.bind(1, ++sira)
                .bind(2, b.ad)
                .bind(3, b.sube)
                .bind(4, hesap.right(8))
                .bind(5, turkiyeIban(b.kod, hesap));
            // Only the first account gets the longer description.
            s.bind(6, sira == 1 ? "TL hesabı - havale ve EFT için" : "TL hesabı").run();
        }
    }

    SqliteFile& m_company;
    SqliteFile& m_erp;
    QDate m_today;
    std::mt19937_64 m_rng;
    Statement m_hareket;
    Statement m_ebelge;
    Statement m_fatura;
    Statement m_faturaEk;
    Statement m_satir;
    std::vector<Urun> m_urunler;
    int m_fatura_no = 0;
    int m_faturaSirasi = 0;
    int m_belge = 0;
};

} // namespace

// Builds a 26-character IBAN: TR, two check digits and a 22-digit BBAN. Bank code 10 with account
// 0000123456785001 gives the BBAN 00010, then 0, then the account.
QString turkiyeIban(int bankaKodu, const QString& hesapNo) {
    // TR, two check digits, five digits of bank code, a reserved 0, sixteen of account.
    const QString bban = QStringLiteral("%1").arg(bankaKodu, 5, 10, QLatin1Char('0')) + QLatin1Char('0') +
                         hesapNo.right(16).rightJustified(16, QLatin1Char('0'));
    // Mod 97 of BBAN + "TR00", letters as numbers (T = 29, R = 27).
    const QString sayi = bban + QStringLiteral("292700");
    // The remainder is taken digit by digit so the 28-digit number never has to fit in an int; the
    // check digits are 98 minus it, zero-padded to two.
    int kalan = 0;
    for (QChar c : sayi)
        kalan = (kalan * 10 + c.digitValue()) % 97;
    return QStringLiteral("TR%1").arg(98 - kalan, 2, 10, QLatin1Char('0')) + bban;
}

// Both schema scripts run even without content, and the ageing tables are created either way.
void createFinanceObjects(SqliteFile& company, SqliteFile& erpFile, bool withContent, const QDate& today) {
    company.exec(readDemoSql(QStringLiteral("finance_objects.sql")).toStdString());
    erpFile.exec(readDemoSql(QStringLiteral("finance_erp.sql")).toStdString());
    if (!withContent) {
        createAgeingObjects(company, false, today);
        return;
    }
    // The demo shows the monthly debt strip and asks for the operation
    // password before the account movements.
    company.exec("UPDATE TB_AYARLAR SET AYLIKBORC_GOSTER = 1, HDOKUM_ISPASSWORD = 1;");
    // The ageing accounts' open items first: the movements include them.
    createAgeingObjects(company, withContent, today);
    // Runs after the ageing content, as hareketler turns its open items into invoices and
    // ozelHesaplar clears some of them.
    FinansUretici(company, erpFile, today).run();
}

} // namespace standin::demo
