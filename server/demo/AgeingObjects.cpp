/*
 * Builds the demo company's ageing content and keeps its cheque dates current. createAgeingObjects
 * runs the ageing schema script and, with content, has YaslandirmaIcerigi write fixed open items
 * for three dealer accounts, derived items for representative P01's generated customers, cheques
 * and bills, extra fields, and finally the day the content was dated. hesap is the single path for
 * open items: it deletes a customer's items, inserts new ones and sets the balance to their sum,
 * through statements prepared once in the constructor. alignChequeDates later reads the stored
 * day, shifts pending due dates by the days since, then stores today.
 */
#include "AgeingObjects.h"

#include "DemoSupport.h"
#include "SqliteFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace standin::demo {

namespace {

// Text of the day at midnight, zero-padded as year-month-day then 00:00:00.000; the strftime
// format in alignChequeDates writes dates of the same shape.
std::string gunMetni(const QDate& d) {
    char b[32];
    std::snprintf(b, sizeof b, "%04d-%02d-%02d 00:00:00.000", d.year(), d.month(), d.day());
    return b;
}

// Rounds to cents: 1275.254 becomes 127525.4, rounds to 127525, then 1275.25. Sums are rounded
// after each addition so binary fractions do not pile up.
double kurus(double v) {
    return std::round(v * 100.0) / 100.0;
}

// One open item: days late (negative: not yet due), amount.
struct Kalem {
    int gun;
    double tutar;
};

// Writes the ageing content to the company file; hesap, plasiyerMusterileri and evrak share its
// statements and the m_belge counter, so invoice numbers stay distinct only within one instance.
class YaslandirmaIcerigi {
public:
    // In m_bakiye's UPDATE both right-hand sides read the old row, so with total T the new debit
    // is max(old debit, T + old credit) and the new credit that minus T; the balance becomes
    // exactly T and the debit never drops. Old 500/200, T 1000: 1200/200. Old 5000/200, T 1000:
    // 5000/4000. T 0: both become the larger of the two.
    YaslandirmaIcerigi(SqliteFile& company, const QDate& today)
        : m_company(company)
        , m_today(today)
        , m_kalem(company,
                  "INSERT INTO TB_CARIACIKKALEM (CARI_KOD, BELGE_NO, BELGE_TARIHI, VADE_TARIHI, TUTAR) "
                  "VALUES (?,?,?,?,?)")
        , m_kalemSil(company, "DELETE FROM TB_CARIACIKKALEM WHERE CARI_KOD = ?")
        , m_bakiye(company,
                   "UPDATE TB_CARIBAKIYE SET BORC = MAX(BORC, ?1 + ALACAK), ALACAK = MAX(BORC, ?1 + ALACAK) "
                   "- ?1 WHERE CARI_KOD = ?2")
        , m_evrak(company, "INSERT INTO TB_CEKSENET (CARI_KOD, EVRAK_TIPI, EVRAKNO, SERINO, VADETARIH, "
                           "ASIL_BORCLU, TUTAR, EVRAK_BILGI, CIRO_TARIH, CIRO_ISIM, DURUM) "
                           "VALUES (?,?,?,?,?,?,?,?,?,?,?)")
        , m_ek(company,
               "INSERT INTO TB_CARIEKBILGI (CARI_KOD, KULL2S, KULL3S, KULL4S, KULL6S) VALUES (?,?,?,?,?)") {}

    // Each pair is days late and amount, so 95 falls due 95 days ago and -40 in 40 days. BAYI01's
    // seven items total 22,336.50, which hesap makes its balance.
    void run() {
        // BAYI01: overdue and not-yet-due items in every bucket; overdue by
        // more than 30 days 6,825.75 (above the limit of 1,000).
        hesap("BAYI01", {{95, 2400.00},
                         {50, 3150.50},
                         {38, 1275.25},
                         {20, 4820.00},
                         {8, 1960.75},
                         {-10, 5430.00},
                         {-40, 3300.00}});
        // BAYI04: overdue by more than 30 days exactly 1,000.00.
        hesap("BAYI04", {{45, 1000.00}, {10, 500.00}, {-15, 2000.00}});
        // BAYI05: no debt.
        hesap("BAYI05", {});
        // Runs after the dealer accounts; its query skips codes starting with BAYI, so only
        // generated customers change.
        plasiyerMusterileri("P01");
        evraklar();
        ekBilgiler();
        // alignChequeDates compares this stored day with the serving day to know how far pending
        // due dates must move.
        Statement gun(m_company, "INSERT INTO STANDIN_CEKSENET_GUNU (GUN) VALUES (?)");
        gun.bind(1, gunMetni(m_today)).run();
    }

private:
    // Replaces a customer's open items and makes its balance their sum.
    void hesap(const std::string& kod, const std::vector<Kalem>& kalemler) {
        // Deleting first makes hesap replace rather than add; an empty list, as for BAYI05, leaves
        // no items and a balance of zero.
        m_kalemSil.bind(1, kod).run();
        double toplam = 0;
        for (const Kalem& k : kalemler) {
            // Late days count back from today: 95 gives a due date 95 days ago, -10 one ten days
            // ahead.
            const QDate vade = m_today.addDays(-k.gun);
            char no[16];
            // m_belge is never reset, so numbers run on across customers: FTY000000001,
            // FTY000000002 and so on.
            std::snprintf(no, sizeof no, "FTY%09d", ++m_belge);
            // Invoiced 30 days before it falls due, and never after yesterday.
            const QDate fatura = std::min(vade.addDays(-30), m_today.addDays(-3));
            // For 95 days late the invoice falls 125 days ago; for -40 the due date is 40 days
            // ahead and 30 before it is still 10 days ahead, so the minimum picks three days ago.
            m_kalem.bind(1, kod).bind(2, no).bind(3, gunMetni(fatura)).bind(4, gunMetni(vade));
            m_kalem.bind(5, k.tutar).run();
            toplam = kurus(toplam + k.tutar);
        }
        // ?1 appears three times in the UPDATE but is bound once.
        m_bakiye.bind(1, toplam).bind(2, kod).run();
    }

    // The representative's generated customers with a positive balance:
    // the balance split over the six buckets and beyond 60 days ahead.
    void plasiyerMusterileri(const char* plasiyer) {
        // Rows are collected and the SELECT's scope closed before hesap writes to the tables it
        // reads.
        std::vector<std::pair<std::string, double>> musteriler;
        {
            Statement s(m_company, "SELECT C.CARI_KOD, B.BAKIYE FROM TB_CARISABIT C JOIN TB_CARIBAKIYE B "
                                   "ON B.CARI_KOD = C.CARI_KOD WHERE C.PLASIYER_KODU = ? AND B.BAKIYE > 0 "
                                   "AND C.CARI_KOD NOT LIKE 'BAYI%' ORDER BY C.CARI_KOD");
            s.bind(1, plasiyer);
            // BAKIYE is parsed from text with std::stod; ordering by code keeps each customer's
            // shift the same on every run.
            while (s.step())
                musteriler.emplace_back(s.columnText(0), std::stod(s.columnText(1)));
        }
        // Days late of each part, and its share of the balance.
        const std::vector<std::pair<int, double>> paylar = {{-75, 0.10}, {-20, 0.20}, {7, 0.15},  {22, 0.15},
                                                            {40, 0.15},  {60, 0.15},  {120, 0.10}};
        int sira = 0;
        for (const auto& [kod, bakiye] : musteriler) {
            std::vector<Kalem> kalemler;
            // kalan starts as the balance in cents and the last part takes what is left, so the
            // parts add up to it exactly: balance 1000 gives 100, 200, 150, 150, 150, 150 and a
            // last part of 100.
            double kalan = kurus(bakiye);
            // Each customer's items shift by a few days, so the list is not uniform.
            const int kayma = sira++ % 5;
            for (std::size_t i = 0; i < paylar.size(); ++i) {
                const double tutar = i + 1 == paylar.size() ? kalan : kurus(bakiye * paylar[i].second);
                kalan = kurus(kalan - tutar);
                // Overdue parts move later and not-yet-due parts earlier, so no part changes side:
                // the fourth customer (shift 3) gets -78, -23, 10, 25, 43, 63 and 123.
                const int gun = paylar[i].first + (paylar[i].first > 0 ? kayma : -kayma);
                kalemler.push_back({gun, tutar});
            }
            // hesap sets the balance to the sum of these parts, which equals the rounded balance
            // read above.
            hesap(kod, kalemler);
        }
    }

    // Inserts one cheque or bill; gun and ciroGun are days from today, negative meaning past.
    void evrak(const std::string& kod, const char* tip, const std::string& no, int gun, const char* borclu,
               double tutar, const char* bilgi, int ciroGun, const char* ciroIsim, const char* durum = "B") {
        m_evrak.bind(1, kod).bind(2, tip).bind(3, no);
        // Cheques get a serial of SR- plus the last four characters of their number (0048213 gives
        // SR-8213), so cheque numbers need at least four characters; bills get empty text.
        m_evrak.bind(4, std::string(tip) == "Çek" ? "SR-" + no.substr(no.size() - 4) : std::string());
        m_evrak.bind(5, gunMetni(m_today.addDays(gun))).bind(6, borclu).bind(7, tutar).bind(8, bilgi);
        // Without an endorser both endorsement columns are NULL rather than empty text.
        if (ciroIsim) {
            m_evrak.bind(9, gunMetni(m_today.addDays(ciroGun))).bind(10, ciroIsim);
        } else {
            m_evrak.bindNull(9).bindNull(10);
        }
        m_evrak.bind(11, durum).run();
    }

    void evraklar() {
        // BAYI01: a cheque due today, pending cheques and bills, endorsed
        // ones, and a collected cheque that no list shows.
        evrak("BAYI01", "Çek", "0048213", 0, "YILMAZ OTO SERVİS LTD. ŞTİ.", 4250.00,
              "Türkiye İş Bankası / Şişli Şubesi", -5, "ANADOLU RULMAN SAN. A.Ş.");
        evrak("BAYI01", "Çek", "0048219", 12, "DEMO OTO YEDEK PARÇA LTD. ŞTİ.", 2800.00,
              "Akbank / Bağcılar Şubesi", 0, nullptr);
        evrak("BAYI01", "Senet", "SN-2026-0112", 25, "KARA OTOMOTİV TİC.", 1500.00, "İstanbul", 0, nullptr);
        evrak("BAYI01", "Çek", "1190457", 45, "GÜNEŞ FİLO KİRALAMA A.Ş.", 6125.40,
              "T.C. Ziraat Bankası / İkitelli Şubesi", -2, "MARMARA FİLTRE SAN. TİC. LTD. ŞTİ.");
        evrak("BAYI01", "Senet", "SN-2026-0140", 70, "KARA OTOMOTİV TİC.", 1750.00, "Bursa", 0, nullptr);
        // This cheque passes durum T; alignChequeDates moves only rows at B, so its date stays
        // where it was written.
        evrak("BAYI01", "Çek", "0047990", -10, "YILMAZ OTO SERVİS LTD. ŞTİ.", 3000.00,
              "Türkiye İş Bankası / Şişli Şubesi", 0, nullptr, "T");
        // BAYI04: a bill due today (the warning names its kind).
        evrak("BAYI04", "Senet", "SN-2026-0201", 0, "KOŞULSUZ OTO SANAYİ TİC.", 900.00, "İstanbul", 0,
              nullptr);
        // One in three of P01's generated customers: a pending cheque.
        Statement s(m_company, "SELECT CARI_KOD, CARI_ISIM FROM TB_CARISABIT WHERE PLASIYER_KODU = 'P01' "
                               "AND CARI_KOD NOT LIKE 'BAYI%' ORDER BY CARI_KOD");
        int n = 0;
        while (s.step()) {
            // n counts every row before the test, so rows 0, 3, 6 are taken, and in the body n is
            // already one more: the first taken row has n 1, giving 0701001, due in 6 days, for
            // 1250.00; the second has n 4, giving 0701004, due in 9 days, for 2000.00.
            if (n++ % 3 != 0)
                continue;
            char no[16];
            std::snprintf(no, sizeof no, "07%05d", 1000 + n);
            const std::string isim = s.columnText(1);
            evrak(s.columnText(0), "Çek", no, 5 + n % 40, isim.c_str(), 1000.0 + 250.0 * (n % 9),
                  "Türkiye Halk Bankası / Ostim Şubesi", 0, nullptr);
        }
    }

    void ekBilgiler() {
        m_ek.bind(1, "BAYI01")
            .bind(2, "Ayşe Demir (operasyon)")
            .bind(3, "Mehmet Yılmaz (satış)")
            .bind(4, "Ödemeler her ayın 5'inde")
            .bind(5, "Kredi: Hüseyin Çelik")
            .run();
        m_ek.bind(1, "BAYI04")
            .bind(2, "Ayşe Demir (operasyon)")
            .bind(3, "Mehmet Yılmaz (satış)")
            .bind(4, "Limit sınırında")
            .bind(5, "Kredi: Hüseyin Çelik")
            .run();
    }

    SqliteFile& m_company;
    QDate m_today;
    Statement m_kalem;
    Statement m_kalemSil;
    Statement m_bakiye;
    Statement m_evrak;
    Statement m_ek;
    // Running counter of FTY invoice numbers shared by all hesap calls.
    int m_belge = 0;
};

} // namespace

// The schema script runs in both cases, so a schema-only company still has the ageing tables;
// content needs the customer tables filled, as its queries join TB_CARISABIT and TB_CARIBAKIYE.
void createAgeingObjects(SqliteFile& company, bool withContent, const QDate& today) {
    company.exec(readDemoSql(QStringLiteral("finance_ageing.sql")).toStdString());
    if (withContent)
        YaslandirmaIcerigi(company, today).run();
}

void alignChequeDates(const QString& companyPath, const QDate& today) {
    SqliteFile company(companyPath);
    QDate gun;
    {
        // date() drops the time part so the text parses as an ISO day; only the first row is read.
        Statement s(company, "SELECT date(GUN) FROM STANDIN_CEKSENET_GUNU");
        if (s.step())
            gun = QDate::fromString(QString::fromStdString(s.columnText(0)), Qt::ISODate);
    }
    // Nothing moves when no valid day is stored or the stored day is already today.
    if (!gun.isValid() || gun == today)
        return;
    // fark is signed: a stored day three days ago gives 3 and the modifier +3 days; a stored day
    // two days ahead gives -2 days, as std::to_string writes the minus sign itself.
    const qint64 fark = gun.daysTo(today);
    // The date shift and the new stored day are committed together in one transaction.
    company.exec("BEGIN;");
    Statement kaydir(company,
                     "UPDATE TB_CEKSENET SET VADETARIH = strftime('%Y-%m-%d %H:%M:%f', VADETARIH, ?) "
                     "WHERE DURUM = 'B'");
    kaydir.bind(1, (fark > 0 ? "+" : "") + std::to_string(fark) + " days").run();
    Statement yaz(company, "UPDATE STANDIN_CEKSENET_GUNU SET GUN = ?");
    // Storing today makes the next call measure from here; without it each call would add the
    // whole gap again.
    yaz.bind(1, gunMetni(today)).run();
    company.exec("COMMIT;");
}

} // namespace standin::demo
