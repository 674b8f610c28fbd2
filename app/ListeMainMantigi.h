#pragma once

#include "AktiflikSaati.h"
#include "AppUserKontrol.h"
#include "Clock.h"
#include "DataListeModul.h"
#include "GirisMantigi.h"
#include "Guncelleme.h"
#include "MusteriSecim.h"
#include "ProgramUser.h"
#include "Properties.h"
#include "Rehber.h"
#include "SifreDegistir.h"

#include <QObject>
#include <QStringList>

#include <memory>

// What the start-up sequence, the timers and the shutdown ask of the main
// window. TfrmListeMain implements it; tests use a recording one.
//
// The steps that belong to other subsystems are the plug points below, in
// the order of the start-up sequence and named after their step: each does
// nothing until the page or feature that owns it fills it in.
// docs/program-entry.md lists them.
class ListeMainPenceresi : public MusteriSecimPenceresi {
public:
    // ---- the shell's own steps
    // Step 1: the login window, modal; it sets the logged-in flag.
    virtual void girisPenceresiGoster() = 0;
    // Step 3 (and the "Şifre değiştir" buttons): the password change window.
    virtual void sifreDegistirGoster(bool zorunlu) = 0;
    // Closes the main window through the normal close path (the exit
    // questions are asked only while the logged-in flag is set).
    virtual void pencereyiKapat() = 0;
    // Ends the program at once (switched off, failed update); the logged-in
    // flag is already false, so no questions and no logout.
    virtual void uygulamayiSonlandir() = 0;
    // Step 5: screen effects of the server settings row, the per-user
    // additions and the representative card (none: hidden).
    virtual void ayarlariUygula(const TProperties&, const KullaniciEkleri&,
                                const std::optional<TemsilciKarti>&) {}
    // Step 6: the customer choice is offered (ackCariSecim enabled and
    // shown); for a sales representative also the menu item that moves
    // basket lines to another customer.
    virtual void cariSecimGoster(bool plasiyer) {}
    // Step 8.
    virtual void kullaniciEkraniAyarla(const KullaniciEkranAyari&) {}
    // Step 9: both sales-representative choice lists get the same rows.
    virtual void plasiyerListesiYukle(const QStringList&) {}
    // Step 14.
    virtual void baslikAyarla(const QString&) {}
    // Step 18: customer permissions applied to tabs, columns and buttons.
    virtual void yetkileriUygula(const CariYetkileri&) {}
    // Step 18: sales representative: the quick customer panel (only when
    // SepetRehber_HizliCari) and the menu item listing basket products by
    // customer.
    virtual void hizliCariPaneliGoster() {}
    virtual void sepetUrunleriMenusuGoster() {}
    // Shutdown: "Hayır" to the basket question opens the basket page.
    virtual void sepetSayfasiniAc() {}

    // ---- plug points of other subsystems, in start-up order
    virtual void MesajlariGetir() {}          // 4: login-time server messages
    virtual void FiltreListeleriniYukle() {}  // 11: supplier, brand, main category
    virtual void TakipListesiZamanlayici() {} // 12: watch-list timer, 3,600,000 ms
    virtual void GridDuzenleriniYukle() {}    // 13: saved layouts and column settings
    virtual void FirmaSunumFarklari() {}      // 15: company-brand grid variations
    virtual void VadeKontrolleri() {}         // 16: due dates, cheques, external POS (Parts 5.2, 5.3)
    virtual void WebOnbellekTemizle() {}      // 17: the web cache thread
    virtual void OzelYaslandirma() {}         // 19: on-screen ageing, only with OzelYaslandirma
    virtual void YeniSiparisSesi() {}         // 21: "ses_wav" for sales support
    virtual void SiparisBakiyeleri() {}       // 23: only with SiparisBakiyeGorunsun
    virtual void StokHareketMenusu() {}       // 24: stock-movement menu item enabled if visible
    virtual void MesajZamanlayicilari() {}    // 26: the two server-message timers

    // ---- plug points of the shutdown
    // The current customer's basket is not empty.
    virtual bool sepetDolu() { return false; }
    // The timers of the other subsystems (watch list, messages, order
    // approval, ticker, banners, footer, POS notification).
    virtual void zamanlayicilariDurdur() {}
    // Control states and column widths into the per-user store.
    virtual void kontrolDurumlariniKaydet() {}
};

// The main window's logic: the process-wide objects, the start-up sequence
// (FormShow), ProgramAktifMi, the presence client, the activity clock, the
// version timer and the shutdown (FormCloseQuery, ProgramClose).
class TListeMainMantigi : public QObject {
    Q_OBJECT
public:
    static constexpr int kVersiyonMs = 600000;

    TListeMainMantigi(ListeMainPenceresi& pencere, Clock& clock,
                      TPropertiesYerlesik yerlesik = TPropertiesYerlesik::varsayilan(),
                      QObject* parent = nullptr);
    ~TListeMainMantigi() override;

    // FormCreate: the settings and the current user.
    void FormCreate();
    // Program entry, second: the data module (connections, lookups, the
    // customer choice, the presence client).
    void veriModuluOlustur();

    // FormShow: login and the start-up sequence. True when the program runs
    // afterwards; false when it ended or a step stopped it.
    bool FormShow();
    // FormCloseQuery: the exit questions and ap_Logout. True: may close.
    bool FormCloseQuery();
    // FormClose -> ProgramClose: timers, connections, process-wide objects.
    void ProgramClose();

    // Switched off by the distributor for this kind of user: the server's
    // message, then the program ends. False when it ended.
    bool ProgramAktifMi(int AKullaniciKod);
    // The presence report (only when QYNHost is off).
    void AppUserKontrol();
    // The version timer's handler.
    void TimerVersiyonKontrolTimer();

    // Activity: application activated / deactivated.
    void ActivePrg();
    void DeactivePrg();
    // Dimming applies once the start-up sequence installed the modal
    // handlers and the settings ask for it.
    bool modalKarartma() const;

    // The application-wide handler for a failed database step: a lost
    // connection goes to BaglantiKontrol, everything else is reported.
    void hataYakala(const sql::Error& hata);

    // The login window's logic for this installation.
    std::unique_ptr<TGirisMantigi> girisMantigiOlustur();
    // The password change logic for the current user.
    std::unique_ptr<TSifreDegistir> sifreDegistirOlustur(bool zorunlu);

    TOturum& oturum() { return m_oturum; }
    TProperties& props() { return *m_props; }
    TProgramUser& user() { return *m_user; }
    TDataListeModul& dm() { return *m_dm; }
    TRehber& rehber() { return *m_rehber; }
    TMusteriSecim& musteriSecim() { return *m_musteriSecim; }
    TAktiflikSaati& aktiflikSaati() { return m_saat; }
    TAppUserKontrol& appUser() { return *m_appUser; }
    Guncelleyici& guncelleyici() { return *m_guncelleyici; }
    bool versiyonZamanlayiciAktif() const { return m_versiyonTimer->isActive(); }
    bool olusturuldu() const { return m_props != nullptr; }

    // Replaces the update step (tests); not owned.
    void setGuncelleyici(Guncelleyici* g) { m_guncelleyici = g; }
    void setKurulum(const KurulumAyarlari& k) { m_kurulum = k; }
    const KurulumAyarlari& kurulum() const { return m_kurulum; }
    // The presence service's port (tests use their own).
    void setServisPortu(quint16 port) { m_servisPortu = port; }

    // The presence line: user code ".t" terminal ".v" version.
    QString varlikSatiri() const;

private:
    bool baslangicSirasi();
    QStringList plasiyerListesi(sql::Error* hata);

    ListeMainPenceresi& m_pencere;
    Clock& m_clock;
    TPropertiesYerlesik m_yerlesik;
    KurulumAyarlari m_kurulum;
    TOturum m_oturum;
    std::unique_ptr<TProperties> m_props;
    std::unique_ptr<TProgramUser> m_user;
    std::unique_ptr<TDataListeModul> m_dm;
    std::unique_ptr<TRehber> m_rehber;
    std::unique_ptr<TMusteriSecim> m_musteriSecim;
    std::unique_ptr<TGuncellemeBildirimi> m_guncellemeBildirimi;
    Guncelleyici* m_guncelleyici = nullptr;
    std::unique_ptr<TAppUserKontrol> m_appUser;
    std::unique_ptr<Timer> m_versiyonTimer;
    TAktiflikSaati m_saat;
    quint16 m_servisPortu = TAppUserKontrol::kPort;
    bool m_modalKurulu = false;
    bool m_kapatildi = false;
};
