#pragma once

#include <QString>

#include <optional>

// The rules of the add-to-basket dialog that need no database: reading the
// typed quantity, the discount/price pair kept in step, the minimum-order
// and carton rules. TSiparisEkleMantigi (SiparisEkle.h) applies them in the
// confirm order.
namespace siparis_ekle {

// The highest quantity one line takes.
inline constexpr int kEnFazlaMiktar = 1000000;

// Two decimals, a half rounded to the even neighbour (2.345 -> 2.34,
// 2.355 -> 2.36): the rounding of the discount and price fields.
double yuvarla2(double deger);

// The typed quantity: a whole number from 1 to kEnFazlaMiktar (blanks
// around it allowed). Nothing for zero, a negative or fractional number,
// one above the limit, or text that is not a number.
std::optional<int> miktarOku(const QString& metin);

// Price after the pocket discount: (100 - discount) x net / 100, rounded.
double fiyat(double netFiat, double iskonto);
// Discount that gives the typed price: 100 - price x 100 / net, rounded.
// Nothing for a net price of 0 (the discount is then left as it is).
std::optional<double> iskonto(double netFiat, double fiyat);

// A minimum order quantity below 1 (0 included) counts as 1: any whole
// quantity is its multiple.
int minimumKatsayi(int minSiparis);
// The quantity rounded up is a multiple of the minimum rounded up.
bool minimumKatiMi(double miktar, int minSiparis);

// The carton question applies: cartons of 2 or more, the quantity is not a
// carton and its rounded-up value not a multiple of it, and it is at least
// half a carton.
bool koliSorusuSorulur(double miktar, int koliAdedi);
// The quantity filled up to whole cartons.
double koliyeTamamla(double miktar, int koliAdedi);
// "Ürünün Kolisi " + carton + " " + unit + " Koliye tamamlamak istermisiniz.."
QString koliSorusu(int koliAdedi, const QString& birim);

// The discount limit: refused when the user's restriction is on and the
// discount is above the product's limit (equal is allowed).
bool iskontoLimitiAsiliyor(bool cepIskKisit, double iskonto, int iskontoKisit);
QString iskontoLimitiMesaji(int iskontoKisit);

inline const QString kMinimumKatiMesaji =
    QStringLiteral("Sipariş miktarı minimum adedin katları olmak zorunda");

} // namespace siparis_ekle
