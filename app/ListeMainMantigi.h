#pragma once

#include "AktiflikSaati.h"
#include "AppUserKontrol.h"
#include "Clock.h"
#include "DataListeModul.h"
#include "Eklenti.h"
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

// What the start-up sequence and the shutdown ask of the main window itself.
// TfrmListeMain implements it; tests use a recording one. What the
// subsystems bring reaches the sequence through their registration
// (Eklenti.h), not through this interface.
class ListeMainPenceresi : public MusteriSecimPenceresi {
public:
    // The login window, modal; it sets the logged-in flag.
    virtual void girisPenceresiGoster() = 0;
    // The password change window (forced after the login, or asked for).
    virtual void sifreDegistirGoster(bool zorunlu) = 0;
    // Closes the main window through the normal close path (the exit
    // questions are asked only while the logged-in flag is set).
    virtual void pencereyiKapat() = 0;
    // Ends the program at once (switched off, failed update); the logged-in
    // flag is already false, so no questions and no logout.
    virtual void uygulamayiSonlandir() = 0;
    // Screen effects of the server settings row, the per-user additions and
    // the representative card (none: hidden).
    virtual void ayarlariUygula(const TProperties&, const KullaniciEkleri&,
                                const std::optional<TemsilciKarti>&) = 0;
    // The customer choice is offered (ackCariSecim enabled and shown).
    virtual void cariSecimGoster(bool plasiyer) = 0;
    // The logged-in user's screen set-up.
    virtual void kullaniciEkraniAyarla(const KullaniciEkranAyari&) = 0;
    virtual void baslikAyarla(const QString&) = 0;
    // "Hayır" to the basket question at shutdown opens the basket page.
    virtual void sepetSayfasiniAc() = 0;
    // A database error for the application-wide handler.
    virtual void hataBildir(const sql::Error& hata) = 0;
};

class MusteriOlayKoprusu;

// The main window's logic: the process-wide objects, the start-up sequence
// (FormShow), ProgramAktifMi, the presence client, the activity clock, the
// version timer and the shutdown (FormCloseQuery, ProgramClose). It runs the
// points of the subsystems' registration (eklentiler()).
class TListeMainMantigi : public QObject, public ProgramNesneleri {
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
    // The log file beside the program (varsayilanLogDosyasi()); a failed
    // ap_Logout is written there.
    void setLogDosyasi(const QString& dosya) { m_logDosyasi = dosya; }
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
    void hataYakala(const sql::Error& hata) override;

    // What the subsystems registered. eklentiEkle lets one more register;
    // the data module must exist.
    EklentiKaydi& eklentiler() { return *m_eklentiler; }
    void eklentiEkle(std::unique_ptr<Eklenti> eklenti);

    // The login window's logic for this installation.
    std::unique_ptr<TGirisMantigi> girisMantigiOlustur();
    // The password change logic for the current user.
    std::unique_ptr<TSifreDegistir> sifreDegistirOlustur(bool zorunlu);

    TOturum& oturum() { return m_oturum; }
    Clock& clock() override { return m_clock; }
    TProperties& props() override { return *m_props; }
    TProgramUser& user() override { return *m_user; }
    TDataListeModul& dm() override { return *m_dm; }
    TRehber& rehber() override { return *m_rehber; }
    TMusteriSecim& musteriSecim() override { return *m_musteriSecim; }
    const QStringList& plasiyerler() const override { return m_plasiyerler; }
    // The per-user store named after FCompanyBr, made at first use.
    KontrolDurumDeposu& kontrolDurumlari() override;
    // Replaces the store (tests: a file).
    void setKontrolDurumlari(std::unique_ptr<KontrolDurumDeposu> depo);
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
    Result<QStringList> plasiyerListesi();

    ListeMainPenceresi& m_pencere;
    Clock& m_clock;
    QString m_logDosyasi;
    TPropertiesYerlesik m_yerlesik;
    KurulumAyarlari m_kurulum;
    TOturum m_oturum;
    std::unique_ptr<TProperties> m_props;
    std::unique_ptr<KontrolDurumDeposu> m_kontrolDurumlari;
    std::unique_ptr<TProgramUser> m_user;
    std::unique_ptr<TDataListeModul> m_dm;
    std::unique_ptr<TRehber> m_rehber;
    // The customer chooser's window: the main window's name bar and panels,
    // the subsystems' customer-change steps. Outlives the chooser.
    std::unique_ptr<MusteriOlayKoprusu> m_musteriKoprusu;
    std::unique_ptr<TMusteriSecim> m_musteriSecim;
    std::unique_ptr<TGuncellemeBildirimi> m_guncellemeBildirimi;
    Guncelleyici* m_guncelleyici = nullptr;
    std::unique_ptr<TAppUserKontrol> m_appUser;
    std::unique_ptr<Timer> m_versiyonTimer;
    TAktiflikSaati m_saat;
    quint16 m_servisPortu = TAppUserKontrol::kPort;
    QStringList m_plasiyerler;
    bool m_modalKurulu = false;
    bool m_kapatildi = false;
    // Last: the subsystems go before the objects they use.
    std::unique_ptr<EklentiKaydi> m_eklentiler;
};
