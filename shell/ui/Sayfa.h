#pragma once

#include "Sayfalar.h"

#include <QColor>
#include <QWidget>

struct CariYetkileri;
struct KullaniciEkranAyari;
struct KullaniciEkleri;
class TProperties;

// A colour of the settings (TColor of Properties.h: 0x00BBGGRR, or a system
// colour) as Qt's.
QColor colorFromTColor(quint32 c);

// Base of every page of the main window's work area. A subsystem derives
// its page from it and registers a factory for it (Eklenti.h).
class TSayfa : public QWidget {
    Q_OBJECT
public:
    explicit TSayfa(Sayfa sayfa, QWidget* parent = nullptr);
    Sayfa sayfa() const { return m_sayfa; }

    // Called each time the page becomes the visible one.
    virtual void sayfaGosterildi() {}
    // The current customer's permissions, once they are loaded: the page
    // switches off what the flags it declared in its registration forbid.
    virtual void yetkileriUygula(const CariYetkileri&) {}
    // The screen settings of the server settings row, the per-user
    // additions and the logged-in user's screen set-up, once they are known.
    virtual void ekranAyarlariniUygula(const TProperties&, const KullaniciEkleri&,
                                       const KullaniciEkranAyari&) {}

private:
    Sayfa m_sayfa;
};

// The page no subsystem has registered yet: its title only.
class TBosSayfa final : public TSayfa {
    Q_OBJECT
public:
    explicit TBosSayfa(Sayfa sayfa, QWidget* parent = nullptr);
};

class QTabWidget;

// A toolbar page several subsystems bring: each registered page becomes one
// tab, in registration order, and the hooks reach every one of them. The
// main window makes it when a second page is registered for the same place.
// A tab's text is the page's window title; a page without one that holds a
// single tab of its own takes that tab's text, else the place's title.
class TSekmeliSayfa final : public TSayfa {
    Q_OBJECT
public:
    explicit TSekmeliSayfa(Sayfa sayfa, QWidget* parent = nullptr);
    void ekle(TSayfa* sayfa);
    QTabWidget* sekmeler() const { return m_sekmeler; }
    QList<TSayfa*> sayfalar() const;

    void sayfaGosterildi() override;
    void yetkileriUygula(const CariYetkileri& yetkiler) override;
    void ekranAyarlariniUygula(const TProperties& props, const KullaniciEkleri& ekler,
                               const KullaniciEkranAyari& ayar) override;

private:
    QTabWidget* m_sekmeler;
};

// Brings a widget to the front inside the tab widgets around it (the tab of
// a shared page, a tab of a page's own). The main window still has to show
// the page itself.
void sekmeyiOneGetir(QWidget* widget);
