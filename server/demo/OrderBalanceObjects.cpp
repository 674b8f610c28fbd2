#include "OrderBalanceObjects.h"

#include "SqliteFile.h"

#include <string>
#include <vector>

namespace standin::demo {

namespace {

struct AcikSatir {
    std::string cari;
    std::string fisno;
    std::string stokKodu;
    double kalan = 0;
};

// Open customer-order lines of the ERP (ordered above delivered), by
// customer, order and control number.
std::vector<AcikSatir> acikSatirlar(SqliteFile& erp) {
    // Only lines the closing and the merge list: not of orders they skip.
    Statement q(
        erp, "SELECT T.STHAR_CARIKOD, T.FISNO, T.STOK_KODU, T.STHAR_GCMIK - T.FIRMA_DOVTUT FROM TBLSIPATRA T "
             "JOIN TBLSIPAMAS M ON M.FATIRS_NO = T.FISNO AND M.FTIRSIP = T.STHAR_FTIRSIP "
             "AND M.SUBE_KODU = T.SUBE_KODU "
             "WHERE T.STHAR_GCKOD = 'C' AND T.STHAR_HTUR = 'H' AND T.STHAR_GCMIK > T.FIRMA_DOVTUT "
             "AND IFNULL(M.TIPI, 0) NOT IN (1, 3) AND IFNULL(M.UPDATE_KODU, '') <> 'Y' "
             "AND IFNULL(T.C_YEDEK6, '') <> 'P' AND T.SUBE_KODU = 0 "
             "ORDER BY T.STHAR_CARIKOD, T.FISNO, T.STRA_SIPKONT");
    std::vector<AcikSatir> satirlar;
    while (q.step()) {
        AcikSatir s;
        s.cari = q.columnText(0);
        s.fisno = q.columnText(1);
        s.stokKodu = q.columnText(2);
        s.kalan = std::stod(q.columnText(3).empty() ? std::string("0") : q.columnText(3));
        satirlar.push_back(std::move(s));
    }
    return satirlar;
}

} // namespace

void createOrderBalanceContent(SqliteFile& company, SqliteFile& erp, bool withContent, const QDate& today) {
    if (!withContent)
        return;
    const std::vector<AcikSatir> satirlar = acikSatirlar(erp);
    Statement ekle(company,
                   "INSERT INTO tb_siparisbakiyeislem (cari_kod, islem_tarih, stok_kodu, siparis_no, "
                   "kalan_miktar, islem, durum, ACIKLAMA, KAYITID, TERMINALNO) "
                   "VALUES (?, ?, ?, ?, ?, ?, 'A', ?, ?, 1)");
    const auto yaz = [&](const AcikSatir& s, int gunOnce, const char* islem, const char* aciklama,
                         const std::string& kayitId) {
        const std::string tarih =
            today.addDays(-gunOnce).toString(QStringLiteral("yyyy-MM-dd")).toStdString() + " 11:30:00.000";
        ekle.bind(1, s.cari).bind(2, tarih).bind(3, s.stokKodu).bind(4, s.fisno).bind(5, s.kalan);
        ekle.bind(6, islem).bind(7, aciklama).bind(8, kayitId).run();
    };

    // The demo dealer: one line to ship and one to cancel, its first two
    // open lines.
    int bayi = 0;
    for (const AcikSatir& s : satirlar) {
        if (s.cari != "BAYI01")
            continue;
        if (bayi == 0)
            yaz(s, 3, "SEVK", "Kalan miktar bu hafta sevk edilsin.", "BAYI01");
        else if (bayi == 1)
            yaz(s, 2, "IPTAL", "Muadil ürün alındı, bakiye iptal.", "BAYI01");
        else
            break;
        ++bayi;
    }
    // Another customer's open lines: cancelled by its representative, so the
    // back office has an order closing to try beside the dealer's.
    std::string diger;
    int n = 0;
    for (const AcikSatir& s : satirlar) {
        if (s.cari == "BAYI01" || (!diger.empty() && s.cari != diger) || n == 2)
            continue;
        diger = s.cari;
        yaz(s, 1, n == 0 ? "IPTAL" : "SEVK",
            n == 0 ? "Müşteri siparişten vazgeçti." : "Kalanı tek irsaliyede gönderilsin.", "PLS01");
        ++n;
    }
}

} // namespace standin::demo
