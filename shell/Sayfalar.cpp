/*
 * Gives each main-window page its toolbar caption and the object names of its action and its
 * widget; the widget name is derived from the action name.
 */
#include "Sayfalar.h"


QString sayfaBasligi(Sayfa sayfa) {
    switch (sayfa) {
    case Sayfa::Arama:
        return QStringLiteral("Arama");
    case Sayfa::Sepet:
        return QStringLiteral("Sepet");
    case Sayfa::Siparis:
        return QStringLiteral("Sipariş");
    case Sayfa::Stok:
        return QStringLiteral("Stok");
    case Sayfa::KampanyaDuyuru:
        return QStringLiteral("Kampanya ve Duyurular");
    case Sayfa::DisKatalog:
        return QStringLiteral("Katalog");
    case Sayfa::Finans:
        return QStringLiteral("Finans");
    case Sayfa::SanalPos:
        return QStringLiteral("Sanal Pos");
    case Sayfa::Kataloglar:
        return QStringLiteral("Kataloglar");
    case Sayfa::IstekOneri:
        return QStringLiteral("İstek Öneri");
    case Sayfa::Plasiyer:
        return QStringLiteral("Plasiyer");
    case Sayfa::SatisDestek:
        return QStringLiteral("Satış Destek");
    case Sayfa::Iade:
        return QStringLiteral("İade");
    }
    // Reached only for a value outside the enumerators, which gets an empty caption.
    return QString();
}

QString sayfaEylemAdi(Sayfa sayfa) {
    // Indexed by the enumerator's position, so the entries must follow the order of Sayfa;
    // kSayfaSayisi fixes the array size at 13.
    static const char* const adlar[kSayfaSayisi] = {
        "aramaAction",    "sepetAction",       "siparisAction",  "stokAction",       "kampanyaAction",
        "katalogAction",  "finansAction",      "sanalPosAction", "kataloglarAction", "istekOneriAction",
        "plasiyerAction", "satisDestekAction", "iadeAction",
    };
    return QString::fromLatin1(adlar[int(sayfa)]);
}

QString sayfaWidgetAdi(Sayfa sayfa) {
    // Example: Sayfa::Stok gives "stokAction", and replacing "Action" yields "stokSayfa".
    return sayfaEylemAdi(sayfa).replace(QStringLiteral("Action"), QStringLiteral("Sayfa"));
}
