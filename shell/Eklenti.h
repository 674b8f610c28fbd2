#pragma once

#include "Eylemler.h"
#include "MusteriSecim.h"
#include "Properties.h"
#include "Sayfalar.h"

#include <QList>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class Clock;
class KontrolDurumDeposu;
class QWidget;
class Timer;
class TDataListeModul;
class TProgramUser;
class TRehber;
class TSayfa;

// How a subsystem plugs into the main window (docs/plugging-in.md).
//
// A subsystem is one class derived from Eklenti. Its kaydet() is the one
// place that tells the main window what it brings: its toolbar pages, its
// steps at fixed points of the start-up sequence, its timers and its
// shutdown steps, and the actions it adds to earlier subsystems' grids. The
// main window runs the sequence, owns the page switch, starts and stops the
// timers; app/ lists the program's subsystems in one place.

// Points of the start-up sequence where steps are added, in the order the
// sequence reaches them. A point with a condition is reached only when the
// condition holds; a step that fails reports through
// ProgramNesneleri::hataYakala and the sequence goes on.
enum class BaslangicNoktasi {
    GirisMesajlari,      // right after the login and a forced password change
    PlasiyerListesi,     // the sales representatives were read (only when there are any)
    FiltreListeleri,     // after the presence report: the search filters' choice lists
    TakipListesi,        // the watch list and its timer
    GridDuzenleri,       // saved grid layouts and column settings
    FirmaSunumu,         // after the window caption: company-brand grid variations
    VadeKontrolleri,     // due dates, cheques, external POS
    WebOnbellek,         // the embedded browser's cache
    CariYetkileri,       // a customer logged in: the permissions were loaded
    HizliCariPaneli,     // a sales representative, with SepetRehber_HizliCari: the quick customer panel
    SepetUrunleriMenusu, // a sales representative: the menu of basket products by customer
    OzelYaslandirma,     // only with OzelYaslandirma on
    YeniSiparisSesi,     // only for sales support (user kind 2)
    SiparisBakiyeleri,   // only with SiparisBakiyeGorunsun on
    StokHareketMenusu,   // the stock-movement menu entry
    Zamanlayicilar,      // the end: the registered timers start, then these steps run
};
inline constexpr int kBaslangicNoktasiSayisi = int(BaslangicNoktasi::Zamanlayicilar) + 1;

// What happens when the current customer changes (the customer chooser,
// the quick customer panel). The chooser decides which of these run and in
// which order; the steps subsystems registered for one run in the order
// they were registered.
enum class MusteriOlayi {
    SepetiYenile,            // the basket page is open: reload it for the new customer
    AramayiYenile,           // a search is set up: run it again (net prices change)
    AramaSonuclariniTemizle, // otherwise: empty the search results
    AramayiTemizle,          // before the chooser opens: clear the search
    CariHareketTemizle,      // the account movements and their totals belong to the old customer
    VadeKontrolleri,         // due-date check and the cheque and bill reminder
};
inline constexpr int kMusteriOlayiSayisi = int(MusteriOlayi::VadeKontrolleri) + 1;

// Points of the shutdown.
enum class KapanisNoktasi {
    Zamanlayicilar,   // the registered timers stop, then these steps run; the connection is still open
    KontrolDurumlari, // the connection is closed: control states and column widths are saved
};
inline constexpr int kKapanisNoktasiSayisi = int(KapanisNoktasi::KontrolDurumlari) + 1;

// The process-wide objects a subsystem works with. They exist before any
// subsystem registers (the main window registers them after its data
// module).
class ProgramNesneleri {
public:
    virtual Clock& clock() = 0;
    virtual TProperties& props() = 0;
    virtual TProgramUser& user() = 0;
    virtual TDataListeModul& dm() = 0;
    virtual TRehber& rehber() = 0;
    virtual TMusteriSecim& musteriSecim() = 0;
    // The sales representatives' codes read at start-up.
    virtual const QStringList& plasiyerler() const = 0;
    // The application-wide handler for a database step that failed and does
    // not expect it: a lost connection is reopened silently, anything else
    // is logged and shown.
    virtual void hataYakala(const sql::Error& hata) = 0;
    // The program's one store of control states (KontrolDurumlari.h): a
    // page binds its check boxes and grid columns there; they are restored
    // when bound and saved at the shutdown.
    virtual KontrolDurumDeposu& kontrolDurumlari() = 0;

protected:
    ~ProgramNesneleri() = default;
};

// A toolbar page a subsystem brings.
struct SayfaKaydi {
    Sayfa sayfa = Sayfa::Arama;
    // Builds the page widget, a child of the work area.
    std::function<TSayfa*(QWidget* ebeveyn)> olustur;
    // What the page obeys: the customer-permission flags
    // (TSayfa::yetkileriUygula) and the screen settings
    // (TSayfa::ekranAyarlariniUygula) whose value switches something on it.
    QList<bool CariYetkileri::*> yetkiler;
    QList<bool AyarEkranEtkileri::*> ekranEtkileri;
    QList<bool KullaniciEkleri::*> kullaniciEkleri;
};

class EklentiKaydi;

// A subsystem. It keeps what it builds in kaydet() (logic objects, models)
// as members; it lives as long as the main window's logic.
class Eklenti {
public:
    virtual ~Eklenti() = default;
    // Registers everything the subsystem brings; called once.
    virtual void kaydet(EklentiKaydi& kayit) = 0;
};

// The main window's list of what the subsystems registered, and the runner
// of the points.
class EklentiKaydi {
public:
    EklentiKaydi(ProgramNesneleri& program, Clock& clock);
    ~EklentiKaydi();
    EklentiKaydi(const EklentiKaydi&) = delete;
    EklentiKaydi& operator=(const EklentiKaydi&) = delete;

    ProgramNesneleri& program() { return m_program; }

    // ---- what a subsystem registers from kaydet()
    void sayfa(SayfaKaydi kayit);
    void adim(BaslangicNoktasi nokta, std::function<void()> adim);
    void kapanis(KapanisNoktasi nokta, std::function<void()> adim);
    // A timer on the program's clock: started at the end of the start-up
    // sequence, stopped at the shutdown. The subsystem may stop and start it
    // in between (a handler that must not run twice at once stops it first).
    Timer& zamanlayici(int aralikMs, std::function<void()> tik);
    // The shutdown asks whether the current customer's basket holds lines
    // (the basket question); without one, it never does.
    void sepetDoluSorgusu(std::function<bool()> sorgu);
    // A step run at a customer change.
    void musteriOlayi(MusteriOlayi olay, std::function<void()> adim);
    // The customer change asks whether a product search is set up (it then
    // runs it again instead of emptying it); without one, it never is.
    void aramaKriteriSorgusu(std::function<bool()> sorgu);
    // Actions offered by every grid.
    GridEylemleri& gridEylemleri() { return m_gridEylemleri; }

    // ---- what the main window does
    // Adds a subsystem and lets it register.
    void ekle(std::unique_ptr<Eklenti> eklenti);
    // Receives each page as it is registered (the main window installs it).
    void setSayfaAlici(std::function<void(const SayfaKaydi&)> alici);
    const std::vector<SayfaKaydi>& sayfalar() const { return m_sayfalar; }
    // Runs the steps of a point in the order they were registered.
    void calistir(BaslangicNoktasi nokta);
    void kapat(KapanisNoktasi nokta);
    void calistir(MusteriOlayi olay);
    bool sepetDolu() const;
    bool aramaKriteriVar() const;
    bool zamanlayicilarCalisiyor() const { return m_zamanlayicilarCalisiyor; }

private:
    static void adimlariCalistir(const std::vector<std::function<void()>>& adimlar);

    ProgramNesneleri& m_program;
    Clock& m_clock;
    std::array<std::vector<std::function<void()>>, kBaslangicNoktasiSayisi> m_adimlar;
    std::array<std::vector<std::function<void()>>, kKapanisNoktasiSayisi> m_kapanis;
    std::array<std::vector<std::function<void()>>, kMusteriOlayiSayisi> m_musteriOlaylari;
    std::vector<std::unique_ptr<Timer>> m_zamanlayicilar;
    std::vector<SayfaKaydi> m_sayfalar;
    std::function<void(const SayfaKaydi&)> m_sayfaAlici;
    std::function<bool()> m_sepetDolu;
    std::function<bool()> m_aramaKriteri;
    GridEylemleri m_gridEylemleri;
    // Destroyed first: the subsystems' steps may hold on to their members.
    std::vector<std::unique_ptr<Eklenti>> m_eklentiler;
    bool m_zamanlayicilarCalisiyor = false;
};
