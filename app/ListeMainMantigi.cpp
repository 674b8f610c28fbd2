/*
 * Builds the process-wide objects in two stages (FormCreate for the settings, the user and the
 * update notice; veriModuluOlustur for the data module, lookups, customer chooser and presence
 * client), then runs the login, the numbered start-up steps and, at the end, the exit questions
 * and the teardown. Failed database steps go to hataYakala, which sends a lost connection during a
 * session to BaglantiKontrol and shows any other error in the window. Subsystem work is reached
 * only through the points run on the EklentiKaydi. The session's girisYapildi flag decides whether
 * closing asks questions and sends ap_Logout.
 */
#include "ListeMainMantigi.h"

#include "HataYakala.h"
#include "KontrolDurumlari.h"
#include "Messages.h"
#include "Utilities.h"

#include <QDebug>

// The customer chooser's hooks: what shows the customer goes to the main
// window; what refreshes the pages goes to the steps the subsystems
// registered for the customer change.
class MusteriOlayKoprusu final : public MusteriSecimPenceresi {
public:
    // Holds references only and owns nothing, so the window and the registry it is given must stay
    // alive while the chooser can call it.
    MusteriOlayKoprusu(ListeMainPenceresi& pencere, EklentiKaydi& eklentiler)
        : m_pencere(pencere)
        , m_eklentiler(eklentiler) {}

    void musteriBilgisiGoster(const MusteriEkranBilgisi& bilgi) override {
        m_pencere.musteriBilgisiGoster(bilgi);
    }
    // Page state comes from the window, while the search-criteria question goes to the registered
    // subsystems.
    bool sepetSayfasiAcik() override { return m_pencere.sepetSayfasiAcik(); }
    bool aramaKriteriVar() override { return m_eklentiler.aramaKriteriVar(); }
    // Each refresh or clear request becomes one MusteriOlayi run on the registry, so the chooser
    // never needs to know which subsystems react to it.
    void sepetiYenile() override { m_eklentiler.calistir(MusteriOlayi::SepetiYenile); }
    void aramayiYenile() override { m_eklentiler.calistir(MusteriOlayi::AramayiYenile); }
    void aramaSonuclariniTemizle() override { m_eklentiler.calistir(MusteriOlayi::AramaSonuclariniTemizle); }
    void aramayiTemizle() override { m_eklentiler.calistir(MusteriOlayi::AramayiTemizle); }
    void cariHareketTemizle() override { m_eklentiler.calistir(MusteriOlayi::CariHareketTemizle); }
    void vadeKontrolleri() override { m_eklentiler.calistir(MusteriOlayi::VadeKontrolleri); }
    void hataBildir(const sql::Error& hata) override { m_pencere.hataBildir(hata); }

private:
    ListeMainPenceresi& m_pencere;
    EklentiKaydi& m_eklentiler;
};

// Only objects that need no settings are made here; the registry receives this object and the
// clock, and is declared last so that it is destroyed first.
TListeMainMantigi::TListeMainMantigi(ListeMainPenceresi& pencere, Clock& clock, TPropertiesYerlesik yerlesik,
                                     QObject* parent)
    : QObject(parent)
    , m_pencere(pencere)
    , m_clock(clock)
    , m_logDosyasi(varsayilanLogDosyasi())
    , m_yerlesik(std::move(yerlesik))
    , m_versiyonTimer(clock.createTimer())
    , m_saat(clock)
    , m_eklentiler(std::make_unique<EklentiKaydi>(*this, clock)) {
    // The interval is 600000 ms (10 minutes), but the timer is started only at the very end of a
    // successful start-up sequence.
    m_versiyonTimer->setInterval(kVersiyonMs);
    m_versiyonTimer->setCallback([this] { TimerVersiyonKontrolTimer(); });
}

// m_appUser is null when veriModuluOlustur never ran, so its timer is stopped only when it exists.
TListeMainMantigi::~TListeMainMantigi() {
    m_versiyonTimer->stop();
    if (m_appUser)
        m_appUser->zamanlayiciyiDurdur();
}

// Must run before veriModuluOlustur, which dereferences m_props and m_user.
void TListeMainMantigi::FormCreate() {
    // 2. The settings (defaults, ini migration, client alias); the
    // installation settings beside them.
    m_props = std::make_unique<TProperties>(m_yerlesik);
    m_kurulum = KurulumAyarlari::oku();
    // 5. The current user.
    m_user = std::make_unique<TProgramUser>();
    m_guncellemeBildirimi = std::make_unique<TGuncellemeBildirimi>(*m_props);
    // An updater set earlier through setGuncelleyici is kept; otherwise the owned update notice
    // serves as the updater.
    if (!m_guncelleyici)
        m_guncelleyici = m_guncellemeBildirimi.get();
}

void TListeMainMantigi::veriModuluOlustur() {
    m_dm = std::make_unique<TDataListeModul>(*m_props, *m_user);
    // The lookup reads m_dm->dbSirket() through a lambda at each use rather than holding a
    // connection.
    m_rehber = std::make_unique<TRehber>([this] { return m_dm->dbSirket(); }, varsayilanRehberAcici());
    // The bridge is made before the chooser, which gets only a raw pointer to it; this object
    // keeps ownership.
    m_musteriKoprusu = std::make_unique<MusteriOlayKoprusu>(m_pencere, *m_eklentiler);
    m_musteriSecim =
        std::make_unique<TMusteriSecim>(*m_dm, *m_user, *m_props, *m_rehber, m_musteriKoprusu.get());
    // Host and presence line are lambdas read at each report, so settings loaded later still
    // apply; the port must be set through setServisPortu before this call.
    m_appUser = std::make_unique<TAppUserKontrol>(
        m_clock, [this] { return m_props->GetServisHost(); }, [this] { return varlikSatiri(); },
        m_servisPortu);

    // A connection that stays lost ends the program without questions.
    connect(m_dm.get(), &TDataListeModul::baglantiKoptu, this, [this] {
        m_oturum.girisYapildi = false;
        m_pencere.pencereyiKapat();
    });
    // After a reconnect the presence report is sent again only when QYNHost is off and the client
    // is not already connected.
    connect(m_dm.get(), &TDataListeModul::baglantiYenilendi, this, [this] {
        if (!m_props->QYNHost && !m_appUser->bagli())
            AppUserKontrol();
    });
}

void TListeMainMantigi::eklentiEkle(std::unique_ptr<Eklenti> eklenti) {
    // Q_ASSERT checks only in debug builds; in release a missing data module is not caught here.
    Q_ASSERT(m_dm);
    m_eklentiler->ekle(std::move(eklenti));
}

std::unique_ptr<TGirisMantigi> TListeMainMantigi::girisMantigiOlustur() {
    auto g = std::make_unique<TGirisMantigi>(*m_dm, *m_user, *m_props, m_oturum, m_kurulum);
    g->setGuncelleyici(m_guncelleyici);
    // A customer loaded at login goes through the chooser with the code and terminal that the
    // login window passes.
    g->setMusteriYukle(
        [this](const QString& kod, int terminal) { return m_musteriSecim->MusteriYukle(kod, terminal); });
    // Login errors take the same path as every other database error, so a lost connection after
    // login goes to BaglantiKontrol.
    g->setHataBildirimi([this](const sql::Error& e) { hataYakala(e); });
    return g;
}

std::unique_ptr<TSifreDegistir> TListeMainMantigi::sifreDegistirOlustur(bool zorunlu) {
    auto s = std::make_unique<TSifreDegistir>([this] { return m_dm->dbSirket(); }, *m_user, zorunlu);
    s->setHataBildirimi([this](const sql::Error& e) { hataYakala(e); });
    return s;
}

void TListeMainMantigi::hataYakala(const sql::Error& hata) {
    // A connection error before login (girisYapildi false) is shown to the user instead of
    // starting a connection check.
    if (hata.isConnectionError() && m_oturum.girisYapildi) {
        m_dm->BaglantiKontrol();
        return;
    }
    m_pencere.hataBildir(hata);
}

QString TListeMainMantigi::varlikSatiri() const {
    // A sales representative is named by PlasiyerKodu, anyone else by CariKodu; the terminal and
    // the build version complete the line.
    const QString kod = m_user->plasiyerMi() ? m_user->PlasiyerKodu : m_user->CariKodu;
    return TDataListeModul::uygulamaAdiOlustur(kod, m_user->TerninalNo, buildVersionText());
}

// ------------------------------------------------------------- start-up

bool TListeMainMantigi::FormShow() {
    // 1. The login window.
    m_oturum.girisYapildi = false;
    // Modal: returns only after the login window closed, having set or left the flag.
    m_pencere.girisPenceresiGoster();
    // 2.
    if (!m_oturum.girisYapildi) {
        // The flag is false here, so FormCloseQuery lets the window close without questions or
        // logout.
        m_pencere.pencereyiKapat();
        return false;
    }
    return baslangicSirasi();
}

// Runs the steps in a fixed order; a failed database step reports its error and returns false,
// leaving the window as it is.
bool TListeMainMantigi::baslangicSirasi() {
    TProperties& p = *m_props;
    TProgramUser& u = *m_user;

    // 3. Forced password change.
    if (m_oturum.sifreDegisimZorunlu) {
        m_pencere.sifreDegistirGoster(true);
        // Cleared after the dialog so the forced change is asked only once per login.
        m_oturum.sifreDegisimZorunlu = false;
    }

    m_eklentiler->calistir(BaslangicNoktasi::GirisMesajlari);

    // 5. The server settings row and what it switches.
    if (const Result<void> ayarlar = p.AyarlariYukle(m_dm->dbSirket()); !ayarlar) {
        hataYakala(ayarlar.error());
        return false;
    }
    const Result<std::optional<TemsilciKarti>> temsilci = m_musteriSecim->TemsilciBilgiYukle();
    if (!temsilci) {
        hataYakala(temsilci.error());
        return false;
    }
    // An empty temsilci optional tells the window to hide the representative card.
    m_pencere.ayarlariUygula(p, kullaniciEkleri(u), *temsilci);

    // 6. The customer of the login.
    if (u.plasiyerMi()) {
        // A sales representative must choose a customer; cancelling clears the flag first, so the
        // close asks nothing and sends no logout.
        m_pencere.cariSecimGoster(true);
        if (!m_musteriSecim->baslangicMusteriSecimi()) {
            m_oturum.girisYapildi = false;
            m_pencere.pencereyiKapat();
            return false;
        }
    } else if (p.CokluCari) {
        // For a customer with CokluCari set, the choice is offered only when AyniCariVarMi returns
        // true.
        const Result<bool> var = m_musteriSecim->AyniCariVarMi(u.AyniCari);
        if (!var) {
            hataYakala(var.error());
            return false;
        }
        if (*var)
            m_pencere.cariSecimGoster(false);
    }

    // 7.
    if (!ProgramAktifMi(u.KullaniciTipi))
        return false;

    // 8.
    const Result<KullaniciEkranAyari> ekran =
        KullaniciEkranAyarla(m_dm->dbSirket(), p, u, m_clock.now().date());
    if (!ekran) {
        hataYakala(ekran.error());
        return false;
    }
    m_pencere.kullaniciEkraniAyarla(*ekran);

    // 9.
    Result<QStringList> plasiyerler = plasiyerListesi();
    if (!plasiyerler) {
        hataYakala(plasiyerler.error());
        return false;
    }
    // The list is kept for plasiyerler(); when it is empty the PlasiyerListesi point is skipped.
    m_plasiyerler = std::move(plasiyerler).value();
    if (!m_plasiyerler.isEmpty())
        m_eklentiler->calistir(BaslangicNoktasi::PlasiyerListesi);

    // 10.
    AppUserKontrol();

    // 11 - 13.
    m_eklentiler->calistir(BaslangicNoktasi::FiltreListeleri);
    m_eklentiler->calistir(BaslangicNoktasi::TakipListesi);
    m_eklentiler->calistir(BaslangicNoktasi::GridDuzenleri);

    // 14.
    m_pencere.baslikAyarla(p.Company);

    // 15 - 17.
    m_eklentiler->calistir(BaslangicNoktasi::FirmaSunumu);
    m_eklentiler->calistir(BaslangicNoktasi::VadeKontrolleri);
    m_eklentiler->calistir(BaslangicNoktasi::WebOnbellek);

    // 18. Customer-specific warnings.
    if (!u.plasiyerMi()) {
        // Rights for the customer and terminal are loaded before the CariYetkileri point runs.
        if (const Result<void> yetki = m_musteriSecim->YetkiYukle(u.CariKodu, u.TerninalNo); !yetki) {
            hataYakala(yetki.error());
            return false;
        }
        m_eklentiler->calistir(BaslangicNoktasi::CariYetkileri);
        if (p.FaturaKilit && u.Durumu == QLatin1String("B"))
            MesajGoster(p.FaturaMesaj, MesajDikkat);
    } else {
        if (p.SepetRehber_HizliCari)
            m_eklentiler->calistir(BaslangicNoktasi::HizliCariPaneli);
        m_musteriSecim->kilitMesajiGoster();
        m_eklentiler->calistir(BaslangicNoktasi::SepetUrunleriMenusu);
    }

    // 19.
    if (p.OzelYaslandirma)
        m_eklentiler->calistir(BaslangicNoktasi::OzelYaslandirma);

    // 20. The connection check (presence) timer.
    if (!p.QYNHost)
        m_appUser->zamanlayiciyiBaslat();

    // 21.
    if (u.KullaniciTipi == 2)
        m_eklentiler->calistir(BaslangicNoktasi::YeniSiparisSesi);

    // 22. Version check.
    if (p.Versiyon != buildVersionText()) {
        // On a version mismatch the wizard gets the server's version; the flag is cleared before
        // closing, so no exit questions or logout follow, and the program ends.
        m_guncelleyici->sihirbaziCalistir(p.Versiyon);
        MesajGoster(QStringLiteral("Güncelleme başarısız.."), MesajDikkat);
        m_oturum.girisYapildi = false;
        m_pencere.pencereyiKapat();
        m_pencere.uygulamayiSonlandir();
        return false;
    }

    // 23.
    if (p.SiparisBakiyeGorunsun)
        m_eklentiler->calistir(BaslangicNoktasi::SiparisBakiyeleri);

    // 24.
    m_eklentiler->calistir(BaslangicNoktasi::StokHareketMenusu);

    // 25. Modal dimming from now on.
    m_modalKurulu = true;

    // 26. The timers.
    m_eklentiler->calistir(BaslangicNoktasi::Zamanlayicilar);
    // Reached only when every step passed, so the first version check comes ten minutes after
    // start-up.
    m_versiyonTimer->start();
    return true;
}

Result<QStringList> TListeMainMantigi::plasiyerListesi() {
    QStringList out;
    sql::Query q(m_dm->dbSirket());
    // GROUP BY gives each non-empty code once, sorted; rows P1, P1, P2 give the list P1, P2.
    if (!q.exec(QStringLiteral(
            "SELECT PLASIYER_KODU,PLASIYER_KODU AS PLS1 FROM TB_CARISABIT WHERE "
            "ISNULL(PLASIYER_KODU,'') <> '' GROUP BY (PLASIYER_KODU) ORDER BY (PLASIYER_KODU)")))
        return q.error();
    while (q.next())
        out << q.value(QStringLiteral("PLASIYER_KODU")).toString();
    // Checked after the loop because next() returning false can mean either the end of the rows or
    // a failed fetch.
    if (q.error().isError())
        return q.error();
    return out;
}

// Type 2 is never checked; types 0 (customer) and 1 (sales representative) are tested against
// their own flag, and any other value passes.
bool TListeMainMantigi::ProgramAktifMi(int AKullaniciKod) {
    if (AKullaniciKod == 2)
        return true;
    sql::Query q(m_dm->dbSirket());
    if (!q.exec(
            QStringLiteral("SELECT PROGRAMMUSTERI_ISPASSIVE,PROGRAMPLASIYER_ISPASSIVE,PROGRAMPASSIVE_MESSAGE "
                           "FROM TB_AYARLAR"))) {
        hataYakala(q.error());
        return false;
    }
    // With no settings row the program counts as active.
    if (!q.next())
        return true;
    const bool musteri = q.value(QStringLiteral("PROGRAMMUSTERI_ISPASSIVE")).toBool();
    const bool plasiyer = q.value(QStringLiteral("PROGRAMPLASIYER_ISPASSIVE")).toBool();
    const QString mesaj = q.value(QStringLiteral("PROGRAMPASSIVE_MESSAGE")).toString();
    if (q.error().isError()) {
        hataYakala(q.error());
        return false;
    }
    // Releases the result before the message box and termination.
    q.finish();
    // For example, AKullaniciKod 1 with PROGRAMPLASIYER_ISPASSIVE true shows the server's message,
    // clears the flag and ends the program.
    if ((AKullaniciKod == 0 && musteri) || (AKullaniciKod == 1 && plasiyer)) {
        MesajGoster(mesaj, MesajDikkat);
        m_oturum.girisYapildi = false;
        m_pencere.uygulamayiSonlandir();
        return false;
    }
    return true;
}

void TListeMainMantigi::AppUserKontrol() {
    if (m_props->QYNHost)
        return;
    m_appUser->AppUserKontrol();
}

void TListeMainMantigi::TimerVersiyonKontrolTimer() {
    // Stopped for the whole check, so a slow query or a modal message cannot let another tick
    // start a second check.
    m_versiyonTimer->stop();
    sql::Query q(m_dm->dbSirket());
    if (!q.exec(QStringLiteral("select VERSIYON from tb_ayarlar"))) {
        // Reported; the check goes on at the next tick.
        hataYakala(q.error());
        // The check goes on even when the query failed; only a version mismatch leaves the timer
        // stopped.
        m_versiyonTimer->start();
        return;
    }
    QString sunucu;
    // With no row, sunucu stays empty and is compared like any other value.
    if (q.next())
        sunucu = q.value(QStringLiteral("VERSIYON")).toString();
    q.finish();
    if (sunucu != buildVersionText()) {
        MesajGoster(QStringLiteral("Uygulamada yeni versiyon güncellemesi yapılacak.."), MesajDikkat);
        m_guncelleyici->sihirbaziCalistir(sunucu);
        m_pencere.pencereyiKapat();
        return;
    }
    m_versiyonTimer->start();
}

void TListeMainMantigi::ActivePrg() {
    // Keeps the activity clock and the session's active flag in step.
    m_saat.ActivePrg();
    m_oturum.uygulamaAktif = true;
}

void TListeMainMantigi::DeactivePrg() {
    m_saat.DeactivePrg();
    m_oturum.uygulamaAktif = false;
}

bool TListeMainMantigi::modalKarartma() const {
    // False before FormCreate (m_props null), during start-up until step 25, and after
    // ProgramClose.
    return m_modalKurulu && m_props && m_props->EkrarKarartma;
}

// ------------------------------------------------------------- shutdown

bool TListeMainMantigi::FormCloseQuery() {
    // Without a login, the window closes with no questions and no logout.
    if (!m_oturum.girisYapildi)
        return true;
    // The basket question replaces the plain exit question only when IsSepetSorgu is set and the
    // registry reports a full basket; refusing it opens the basket page and cancels the close.
    if (m_props->IsSepetSorgu && m_eklentiler->sepetDolu()) {
        if (!OnayAl(QStringLiteral("Sepetinizde ürün bulunmaktadır. Göndermeden çıkmak istiyormusunuz."))) {
            m_pencere.sepetSayfasiniAc();
            return false;
        }
    } else if (!OnayAl(QStringLiteral("Programdan çıkılacak eminmisiniz?."))) {
        return false;
    }
    sql::Query q(m_dm->dbSirket());
    q.prepare(QStringLiteral("exec ap_Logout :ID"));
    // The logout is tied to the data module's connection id.
    q.bind(QStringLiteral("ID"), m_dm->BaglantiId);
    // A logout that cannot be sent is written to the log and must not keep
    // the user in the program.
    if (!q.exec() && !logSatiriEkle(m_logDosyasi, hataLogSatiri(m_clock.now(), QString(),
                                                                QStringLiteral("ap_Logout"), q.error().text)))
        qWarning().noquote() << "ap_Logout:" << q.error().text;
    return true;
}

void TListeMainMantigi::ProgramClose() {
    // Guarded so that a second call does nothing.
    if (m_kapatildi)
        return;
    m_kapatildi = true;
    // Timers stop first so no handler runs against connections that are about to close.
    m_versiyonTimer->stop();
    m_modalKurulu = false;
    if (m_appUser) {
        m_appUser->zamanlayiciyiDurdur();
        m_appUser->kes();
    }
    m_eklentiler->kapat(KapanisNoktasi::Zamanlayicilar);
    if (m_dm) {
        // QSqlDatabase is a handle onto the shared connection, so closing this copy closes the
        // company connection itself.
        QSqlDatabase db = m_dm->dbSirket();
        if (db.isOpen())
            db.close();
    }
    // The store is saved only after the subsystems' KontrolDurumlari point has run.
    m_eklentiler->kapat(KapanisNoktasi::KontrolDurumlari);
    // Write failures are silent, like the other local settings.
    if (m_kontrolDurumlari)
        m_kontrolDurumlari->sakla();
}

KontrolDurumDeposu& TListeMainMantigi::kontrolDurumlari() {
    // Made on first use, named after FCompanyBr, or after an empty string when the settings do not
    // exist yet.
    if (!m_kontrolDurumlari)
        m_kontrolDurumlari = std::make_unique<KontrolDurumDeposu>(m_props ? m_props->FCompanyBr : QString());
    return *m_kontrolDurumlari;
}

void TListeMainMantigi::setKontrolDurumlari(std::unique_ptr<KontrolDurumDeposu> depo) {
    // Any previous store is destroyed here without being saved.
    m_kontrolDurumlari = std::move(depo);
}
