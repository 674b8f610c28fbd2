/*
 * Registers the finance pages and the hooks that run after login and after a customer change. The
 * constructor stores the host's callbacks. kaydet creates one shared TYaslandirma and then
 * registers page factories whose context points at it, so the Finans page and the hooks work on
 * the same ageing state. The host creates the pages later through these factories, which keep each
 * page in a QPointer field. The hooks check that field before using a page.
 */
#include "FinansEklentisi.h"

#include "BolgeYaslandirmaSayfasi.h"
#include "Clock.h"
#include "DataListeModul.h"
#include "ProgramUser.h"
#include "RaporSablonTutucu.h"

FinansEklentisi::FinansEklentisi(std::function<void()> aramayaDon, std::function<void(bool)> bekleme,
                                 std::function<void()> finansaGec, VadeKontrolu vadeKontrolu)
    : m_aramayaDon(std::move(aramayaDon))
    , m_bekleme(std::move(bekleme))
    , m_finansaGec(std::move(finansaGec))
    , m_vadeKontrolu(std::move(vadeKontrolu))
    , m_sablonlar(std::make_unique<TfrmUser>()) {}

FinansEklentisi::~FinansEklentisi() = default;

void FinansEklentisi::kaydet(EklentiKaydi& kayit) {
    ProgramNesneleri& program = kayit.program();
    // Reads the company database on every call and captures program by reference, so the
    // registry's program objects must outlive the pages and the ageing object that hold this
    // function.
    const auto baglanti = [&program] { return program.dm().dbSirket(); };
    m_yaslandirma = std::make_unique<TYaslandirma>(baglanti, program.user(), program.props());
    FinansBaglami baglam;
    baglam.baglanti = baglanti;
    baglam.user = &program.user();
    baglam.props = &program.props();
    baglam.sablonlar = m_sablonlar.get();
    baglam.gridEylemleri = &kayit.gridEylemleri();
    baglam.aramayaDon = m_aramayaDon;
    baglam.bekleme = m_bekleme;
    baglam.yaslandirma = m_yaslandirma.get();
    baglam.bugun = [&program] { return program.clock().now().date(); };

    SayfaKaydi finans;
    finans.sayfa = Sayfa::Finans;
    finans.olustur = [this, baglam](QWidget* ebeveyn) {
        // Keeps the created page in m_sayfa for the hooks below. Because it is a QPointer, it
        // becomes null if the page is destroyed.
        return m_sayfa = new TFinansSayfasi(baglam, ebeveyn);
    };
    finans.yetkiler = {&CariYetkileri::cariHareketSekmesi, &CariYetkileri::yaslandirmaButonu,
                       &CariYetkileri::bekleyenEvrakSekmesi};
    kayit.sayfa(std::move(finans));

    // The sales-support page (its toolbar button shows for sales-support
    // users only): its "BA - BS" tab.
    SayfaKaydi destek;
    destek.sayfa = Sayfa::SatisDestek;
    destek.olustur = [this, baglam](QWidget* ebeveyn) {
        return m_destek = new TSatisDestekBabsSayfasi(baglam, ebeveyn);
    };
    kayit.sayfa(std::move(destek));

    // The sales-rep page: "Bölge Yaşlandırma Listesi".
    SayfaKaydi plasiyer;
    plasiyer.sayfa = Sayfa::Plasiyer;
    TBolgeYaslandirmaSayfasi::Baglam bolge;
    bolge.baglanti = baglanti;
    bolge.user = &program.user();
    bolge.props = &program.props();
    bolge.dokumSablonu = &m_sablonlar->cariHareketDokumu();
    bolge.gridEylemleri = &kayit.gridEylemleri();
    // A login counts as done while the user code is non-empty.
    bolge.girisYapildi = [&program] { return !program.user().KullaniciKodu.isEmpty(); };
    plasiyer.olustur = [this, bolge](QWidget* ebeveyn) {
        return m_bolge = new TBolgeYaslandirmaSayfasi(bolge, ebeveyn);
    };
    kayit.sayfa(std::move(plasiyer));

    // After the login and after each customer change: the overdue warning,
    // the cheque and bill warning, then (OzelYaslandirma) the on-screen ageing.
    const auto uyarilar = [this, &program] {
        // The overdue check runs only when one was given. Each check's error goes to hataYakala
        // and does not stop the next check.
        if (m_vadeKontrolu)
            if (const Result<void> r = m_vadeKontrolu(); !r)
                program.hataYakala(r.error());
        if (const Result<void> r = m_yaslandirma->CekSenetUyari(); !r)
            program.hataYakala(r.error());
    };
    const auto ozelYaslandirma = [this] {
        // Acts only when the Finans page exists, its ageing tab could be shown, and the switch
        // callback is set. The tab is requested before switching so that sayfaGosterildi opens it.
        if (m_sayfa && m_sayfa->OzelYaslandirma() && m_finansaGec) {
            m_sayfa->yaslandirmaSekmesiniIste();
            m_finansaGec();
        }
    };
    kayit.adim(BaslangicNoktasi::VadeKontrolleri, uyarilar);
    kayit.adim(BaslangicNoktasi::OzelYaslandirma, ozelYaslandirma);
    // Before the page exists, the shared ageing is cleared directly. Afterwards the page clears it
    // and also refreshes its ageing tab.
    kayit.musteriOlayi(MusteriOlayi::CariHareketTemizle, [this] {
        if (m_sayfa)
            m_sayfa->musteriDegisti();
        else
            m_yaslandirma->temizle();
    });
    kayit.musteriOlayi(MusteriOlayi::VadeKontrolleri, [uyarilar, ozelYaslandirma, &program] {
        uyarilar();
        if (program.props().OzelYaslandirma)
            ozelYaslandirma();
    });
}
