#pragma once

#include <QString>

// The pages of the main window's work area, one per toolbar button, in the
// toolbar's order. A subsystem fills a page by registering its widget
// (Eklenti.h); until then the work area shows an empty page with the title.
enum class Sayfa {
    Arama,          // "Arama": product search
    Sepet,          // "Sepet": basket
    Siparis,        // "Sipariş": orders, order balances and the watch list
    Stok,           // "Stok": stock lists
    KampanyaDuyuru, // "Kampanya ve Duyurular"
    DisKatalog,     // external catalogue, caption from KATALOG_NAME
    Finans,         // "Finans": account statement, due dates and ageing
    SanalPos,       // "Sanal Pos"
    Kataloglar,     // "Kataloglar"
    IstekOneri,     // "İstek Öneri"
    Plasiyer,       // "Plasiyer": sales representative pages
    SatisDestek,    // "Satış Destek": sales support pages
    Iade,           // "İade": returns
};
inline constexpr int kSayfaSayisi = 13;

// Caption of a page's toolbar button.
QString sayfaBasligi(Sayfa sayfa);
// Object name of a page's toolbar action ("aramaAction" ...).
QString sayfaEylemAdi(Sayfa sayfa);
// Object name of a page's widget ("aramaSayfa" ...).
QString sayfaWidgetAdi(Sayfa sayfa);
