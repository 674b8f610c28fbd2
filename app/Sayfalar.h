#pragma once

#include <QString>
#include <QWidget>

// The pages of the main window's work area, one per toolbar button. Each
// page is its own widget class (with its own logic class and models) that
// the subsystem owning it adds with TfrmListeMain::sayfaEkle; until then the
// work area holds an empty page with the page's title.
enum class Sayfa {
    Arama,          // "Arama": product search (Parts 2.1 - 2.4)
    Sepet,          // "Sepet": basket
    Siparis,        // "Sipariş": orders and watch list (Parts 4.1, 4.2, 3.4)
    Stok,           // "Stok": stock lists
    KampanyaDuyuru, // "Kampanya ve Duyurular"
    DisKatalog,     // external catalogue, caption from KATALOG_NAME
    Finans,         // "Finans" (Parts 5.1, 5.2)
    SanalPos,       // "Sanal Pos"
    Kataloglar,     // "Kataloglar"
    IstekOneri,     // "İstek Öneri"
    Plasiyer,       // "Plasiyer": sales representative pages
    SatisDestek,    // "Satış Destek" (Parts 4.2 - 4.4, 5.5)
    Iade,           // "İade": returns
};
inline constexpr int kSayfaSayisi = 13;

// Caption of a page's toolbar button.
QString sayfaBasligi(Sayfa sayfa);
// Object name of a page's toolbar action ("aramaAction" ...).
QString sayfaEylemAdi(Sayfa sayfa);

// Base of every page.
class TSayfa : public QWidget {
    Q_OBJECT
public:
    explicit TSayfa(Sayfa sayfa, QWidget* parent = nullptr);
    Sayfa sayfa() const { return m_sayfa; }
    // Called each time the page becomes the visible one.
    virtual void sayfaGosterildi() {}

private:
    Sayfa m_sayfa;
};

// The page of a subsystem that has not added its own yet: its title only.
class TBosSayfa final : public TSayfa {
    Q_OBJECT
public:
    explicit TBosSayfa(Sayfa sayfa, QWidget* parent = nullptr);
};
