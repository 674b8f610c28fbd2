/*
 * Holds the add-to-basket rules as stateless functions: rounding to cents, reading the quantity,
 * and turning a discount into a price and back. It also checks multiples of the minimum order and
 * cartons, and builds the message texts. The dialog logic calls these functions in its confirm
 * order.
 */
#include "SiparisEkleKurallari.h"

#include <cmath>

namespace siparis_ekle {

double yuvarla2(double deger) {
    // NaN and infinities give 0.
    if (!std::isfinite(deger))
        return 0.0;
    const double yuz = deger * 100.0;
    const double taban = std::floor(yuz);
    const double kalan = yuz - taban;
    // A value typed with three decimals ends in exactly half a cent only
    // up to the binary error of the multiplication.
    const double yakin = 1e-9 * std::max(1.0, std::abs(yuz));
    double sonuc;
    // Ties go to the even cent: 2.345 gives 2.34 and 2.355 gives 2.36; -2.345 gives -2.34.
    if (std::abs(kalan - 0.5) <= yakin)
        sonuc = std::fmod(taban, 2.0) == 0.0 ? taban : taban + 1.0;
    else
        sonuc = std::round(yuz);
    return sonuc / 100.0 + 0.0; // + 0.0: no negative zero
}

std::optional<int> miktarOku(const QString& metin) {
    const QString t = metin.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Only ASCII digits are accepted, so "+5", " 1 000" and "1.000" fail. isDigit alone would also
    // accept digits from other scripts.
    for (const QChar c : t)
        if (!c.isDigit() || c.unicode() > 0x7f)
            return std::nullopt;
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    // The value must lie from 1 to kEnFazlaMiktar; anything longer than a qlonglong fails at the
    // conversion.
    if (!ok || n < 1 || n > kEnFazlaMiktar)
        return std::nullopt;
    return int(n);
}

double fiyat(double netFiat, double iskonto) {
    return yuvarla2((100.0 - iskonto) * netFiat / 100.0);
}

std::optional<double> iskonto(double netFiat, double fiyat) {
    if (netFiat == 0.0 || !std::isfinite(netFiat))
        return std::nullopt;
    return yuvarla2(100.0 - fiyat * 100.0 / netFiat);
}

int minimumKatsayi(int minSiparis) {
    return minSiparis < 1 ? 1 : minSiparis;
}

bool minimumKatiMi(double miktar, int minSiparis) {
    // The quantity is rounded up, and a minimum below 1 counts as 1. With a minimum of 6, 12
    // passes and 9 fails.
    const auto yukari = static_cast<long long>(std::ceil(miktar));
    return yukari % minimumKatsayi(minSiparis) == 0;
}

bool koliSorusuSorulur(double miktar, int koliAdedi) {
    if (koliAdedi < 2 || miktar == double(koliAdedi))
        return false;
    const auto yukari = static_cast<long long>(std::ceil(miktar));
    // With cartons of 12, a quantity of 8 is asked about, 5 is not (less than half a carton) and
    // 24 is not (whole cartons).
    return yukari % koliAdedi != 0 && miktar / koliAdedi >= 0.5;
}

double koliyeTamamla(double miktar, int koliAdedi) {
    if (koliAdedi < 1)
        return miktar;
    // Rounds up to whole cartons: 8 of 12 gives 12, 13 gives 24.
    return std::ceil(miktar / koliAdedi) * koliAdedi;
}

QString koliSorusu(int koliAdedi, const QString& birim) {
    return QStringLiteral("Ürünün Kolisi ") + QString::number(koliAdedi) + QLatin1Char(' ') + birim +
           QStringLiteral(" Koliye tamamlamak istermisiniz..");
}

bool iskontoLimitiAsiliyor(bool cepIskKisit, double iskonto, int iskontoKisit) {
    // The limit itself is allowed; only a discount above it counts as exceeding it.
    return cepIskKisit && iskonto > iskontoKisit;
}

QString iskontoLimitiMesaji(int iskontoKisit) {
    return QStringLiteral("En Fazla Yapabileceğiniz iskonto ") + QString::number(iskontoKisit) +
           QStringLiteral(" dır.");
}

} // namespace siparis_ekle
