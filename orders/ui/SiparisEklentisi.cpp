/*
 * Registers the order features with the program and opens their dialogs on demand. `kaydet` is the
 * entry point: it builds the due-date check and the sender, then `takipKaydet` builds the
 * tracking, approval, ERP link and transfer objects. After that, `birlestirmeKaydet` and
 * `bakiyeIslemleriKaydet` finish registration, so the page factories, start-up steps and product
 * actions registered afterwards can use all of these objects. Pages are built later by the host
 * through the stored factories, and the built pages are remembered in members that other callbacks
 * check before use. Most lambdas capture `ProgramNesneleri` by reference, so the program objects
 * must outlive everything registered here.
 */
#include "SiparisEklentisi.h"

#include "DataListeModul.h"
#include "Platform.h"
#include "ProgramUser.h"
#include "Properties.h"
#include "SepetEklentisi.h"
#include "SepetSayfasi.h"
#include "SiparisBilgi.h"
#include "SiparisBilgiForm.h"
#include "SiparisBirlestirme.h"
#include "SiparisBirlestirmeForm.h"
#include "SiparisGonder.h"
#include "SiparisPaneli.h"
#include "VadeKontrol.h"

#include "ErpIslemleri.h"
#include "ErpYazici.h"
#include "Messages.h"
#include "SiparisAktarim.h"
#include "SqlErpLink.h"
#include "Utilities.h"

#include <QProgressDialog>

#include "Clock.h"
#include "HataAciklama.h"
#include "KontrolDurumBaglari.h"
#include "KontrolDurumlari.h"

#include "MusteriSiparisForm.h"
#include "PopupMessage.h"
#include "RaporCizici.h"
#include "Rehber.h"
#include "SiparisBakiyeIslem.h"
#include "SiparisBakiyeIslemForm.h"
#include "SiparisDetay.h"
#include "SiparisDetayForm.h"
#include "SiparisKapatma.h"
#include "SiparisKapatmaForm.h"
#include "SiparisKilit.h"
#include "SiparisKilitForm.h"
#include "SiparisOnay.h"
#include "SiparisTakip.h"
#include "SiparisTakipSayfalari.h"
#include "SqlErpLink.h"
#include "UrunEylemleri.h"
#include <QCheckBox>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>

// `Q_INIT_RESOURCE` has to be called outside any namespace, so it sits in this free function. It
// registers the compiled-in `siparis_ses` resource, which lets the `:/siparis/` path below
// resolve.
static void initOrderResources() {
    Q_INIT_RESOURCE(siparis_ses);
}

SiparisEklentisi::SiparisEklentisi(QWidget* pencere, SepetEklentisi& sepet)
    : m_pencere(pencere)
    , m_sepet(sepet) {}

SiparisEklentisi::~SiparisEklentisi() = default;

TSiparisPaneli* SiparisEklentisi::panel() const {
    return m_panel;
}

TSiparisSayfasi* SiparisEklentisi::siparisSayfasi() const {
    return m_siparisSayfasi;
}

TSiparisOnaySayfasi* SiparisEklentisi::onaySayfasi() const {
    return m_onaySayfasi;
}

// Returns the alert sound's WAV bytes, or an empty array when the resource can't be opened.
QByteArray SiparisEklentisi::yeniSiparisSesi() {
    initOrderResources();
    QFile f(QStringLiteral(":/siparis/ses_wav.wav"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Builds the detail logic with a connection getter that is asked each time it is used, fills the
// window's context and runs it modally; the window, which takes ownership of the logic, is
// destroyed on return. `m_aktarim` is null when the tracking registration has not run, and the
// window then does nothing on "Netsis'e Aktar".
void SiparisEklentisi::siparisAc(ProgramNesneleri& program, int siparisNo) {
    auto detay = std::make_unique<TSiparisDetay>([&program] { return program.dm().dbSirket(); },
                                                 program.user(), program.props());
    detay->SiparisNo = siparisNo;
    TFrmSiparisDetay::Baglam b;
    b.yaslandirmaGoster = m_yaslandirmaGoster;
    b.firmaKodu = program.props().FCompanyBr;
    b.aktarim = m_aktarim.get();
    // Reads `m_irsaliyeyeCevir` at call time rather than copying it here, so a handler set after
    // this point is still used, and an empty one is skipped.
    b.irsaliyeyeCevir = [this](const QString& cari, QWidget* ebeveyn) {
        if (m_irsaliyeyeCevir)
            m_irsaliyeyeCevir(cari, ebeveyn);
    };
    // Collects `PLASIYER_KODU` from every row the procedure returns. On an error, the rows read so
    // far are returned (possibly none) and the error goes to the program-wide handler.
    b.plasiyerler = [&program] {
        QStringList kodlar;
        sql::Query q(program.dm().dbSirket());
        if (q.exec(QStringLiteral("EXEC ap_GetPlasiyer")))
            while (q.next())
                kodlar << q.value(QStringLiteral("PLASIYER_KODU")).toString();
        if (q.error().isError())
            program.hataYakala(q.error());
        return kodlar;
    };
    TFrmSiparisDetay pencere(std::move(detay), std::move(b), m_pencere);
    // Must run before `exec` so the ERP date, "Basım", the series and the order are in place when
    // the window appears.
    pencere.doldur();
    pencere.exec();
}

// Returns `nullopt` both when loading the dialog's data fails and when the user cancels; only the
// first case reports an error.
std::optional<SiparisBilgisi> SiparisEklentisi::siparisBilgiAl(ProgramNesneleri& program) {
    TSiparisBilgiMantigi mantik([&program] { return program.dm().dbSirket(); }, program.user(),
                                program.props());
    if (const Result<void> r = mantik.yukle(); !r) {
        // The dialog's failures are not the send's: the program-wide handler.
        program.hataYakala(r.error());
        return std::nullopt;
    }
    TfrmSiparisBilgi dialog(mantik, m_pencere);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.sonuc();
}

// The order of construction matters: `m_gonder` is given `*m_vade`, so the due-date check must
// exist first. The tracking objects are built before the merge and balance registrations, whose
// factories use `m_erpFabrikasi`.
void SiparisEklentisi::kaydet(EklentiKaydi& kayit) {
    ProgramNesneleri& program = kayit.program();
    const auto baglanti = [&program] { return program.dm().dbSirket(); };
    m_vade = std::make_unique<TVadeKontrol>(baglanti, program.props(), program.user());
    m_gonder = std::make_unique<TSiparisGonder>(baglanti, program.user(), program.props(), *m_vade);
    takipKaydet(kayit);
    birlestirmeKaydet(kayit);
    bakiyeIslemleriKaydet(kayit);

    // Runs for each basket page the host builds. The panel is parented to that page, and `m_panel`
    // holds the most recently built one.
    m_sepet.sayfaEkiEkle([this, &program](TSepetSayfasi& sayfa) {
        m_panel = new TSiparisPaneli(*m_gonder, sayfa, program.props(), &sayfa);
        sayfa.islemAlaniEkle(m_panel);
        TSiparisGonder::Baglantilar b;
        b.bekleyeniGonder = [&sayfa] { sayfa.bekleyeniGonder(); };
        // With no panel, a default-constructed `SiparisGirdisi` is handed to the sender.
        b.girdi = [this] { return m_panel ? m_panel->girdi() : SiparisGirdisi{}; };
        b.musteriYukle = [&program] {
            return program.musteriSecim().MusteriYukle(program.user().CariKodu, program.user().TerninalNo);
        };
        b.siparisBilgiAl = [this, &program] { return siparisBilgiAl(program); };
        // The virtual-POS page is not built yet: the payment address opens
        // outside the program (PosExternal or not).
        b.adresAc = [](const QUrl& adres) { return platform::openUrl(adres); };
        b.hataBildir = [&program](const sql::Error& e) { program.hataYakala(e); };
        // Drops and reopens the company connection; the sender receives the result of `open()`.
        b.baglantiYenile = [&program] {
            QSqlDatabase db = program.dm().dbSirket();
            db.close();
            return db.open();
        };
        m_gonder->setBaglantilar(std::move(b));
    });
}

// Builds the tracking, approval, ERP factory and transfer objects shared by the "Sipariş", "Satış
// Destek" and "Plasiyer" pages. It then registers those pages, the approval alert, the timer start
// and stop, the start-up balance step, the customer-change handler and the product-list balance
// actions.
void SiparisEklentisi::takipKaydet(EklentiKaydi& kayit) {
    ProgramNesneleri& program = kayit.program();
    const auto baglanti = [&program] { return program.dm().dbSirket(); };
    const GridEylemleri* gridEylemleri = &kayit.gridEylemleri();
    const auto girisYapildi = [&program] { return !program.user().KullaniciKodu.isEmpty(); };
    m_takip = std::make_unique<TSiparisTakip>(baglanti, program.user());
    m_onay = std::make_unique<TSiparisOnay>(baglanti, program.clock());
    erp::SqlErpAyarlari erpAyarlari;
    erpAyarlari.baglanti = baglanti;
    erpAyarlari.yazici = [](const Rapor& rapor) { return erpBelgesiYazdir(rapor); };
    // The ERP link kind is taken from the `Netsis`/`Baglanti` entry of `Ayarlar.ini`, with `"sql"`
    // passed alongside the key. The transfer, merge and closing logic all share the factory built
    // here.
    m_erpFabrikasi = erp::erpBaglantisi(iniRead(QStringLiteral("Ayarlar.ini"), QStringLiteral("Netsis"),
                                                QStringLiteral("Baglanti"), QStringLiteral("sql")),
                                        std::move(erpAyarlari));
    m_aktarim = std::make_unique<TSiparisAktarim>(baglanti, m_erpFabrikasi, program.user(), program.props());

    // "Sipariş": the customer's orders and balances.
    SayfaKaydi siparis;
    siparis.sayfa = Sayfa::Siparis;
    // The page is remembered in `m_siparisSayfasi` so the start-up balance step and the
    // customer-change handler can reach it.
    siparis.olustur = [this, &program, gridEylemleri, girisYapildi](QWidget* ebeveyn) {
        TSiparisSayfasi::Baglam b;
        b.takip = m_takip.get();
        b.gridEylemleri = gridEylemleri;
        b.bugun = [&program] { return program.clock().now().date(); };
        b.girisYapildi = girisYapildi;
        // A user counts as a representative only when `Plasiyermi` equals `"E"`; any other value,
        // including empty, means no.
        b.plasiyerMi = [&program] { return program.user().Plasiyermi == QLatin1String("E"); };
        // Forwarded through the member at call time, so it does nothing while
        // `m_takipListesineEkle` is empty.
        b.takipListesineEkle = [this](const QString& kod, const QString& ad) {
            if (m_takipListesineEkle)
                m_takipListesineEkle(kod, ad);
        };
        b.siparisIslemleri = [this, &program] { bakiyeIslemAc(program); };
        return m_siparisSayfasi = new TSiparisSayfasi(std::move(b), ebeveyn);
    };
    kayit.sayfa(std::move(siparis));

    // "Satış Destek": "Sipariş Onay", "Sevke Hazır", "Sevk Edilemeyen".
    SayfaKaydi onay;
    onay.sayfa = Sayfa::SatisDestek;
    // Besides building the approval page, this ties its three check boxes and its grid layout to
    // the program's saved control states under the `SiparisOnay/` keys, so their settings persist
    // between runs.
    onay.olustur = [this, &program, gridEylemleri](QWidget* ebeveyn) {
        TSiparisOnaySayfasi::Baglam b;
        b.onay = m_onay.get();
        b.gridEylemleri = gridEylemleri;
        b.siparisAc = [this, &program](int no) { siparisAc(program, no); };
        b.aktar = [this, &program](const QList<qlonglong>& siparisler) { topluAktar(program, siparisler); };
        b.kilitle = [this, &program](int satir) { kilitAc(program, satir); };
        b.hataGoster = [this, &program](int no, const QString& hata) {
            TfrmHataAciklama pencere(program.dm().dbSirket(), no, hata, m_pencere);
            pencere.exec();
        };
        m_onaySayfasi = new TSiparisOnaySayfasi(std::move(b), ebeveyn);
        KontrolDurumDeposu& depo = program.kontrolDurumlari();
        kontrolDurumuBagla(depo, QStringLiteral("SiparisOnay/Ses"), m_onaySayfasi->sesKutusu());
        kontrolDurumuBagla(depo, QStringLiteral("SiparisOnay/Mesaj"), m_onaySayfasi->mesajKutusu());
        kontrolDurumuBagla(depo, QStringLiteral("SiparisOnay/KilitlilerGelmesin"),
                           m_onaySayfasi->kilitliKutusu());
        m_onaySayfasi->duzeniBagla(depo, QStringLiteral("SiparisOnay/siparisOnayGridi"));
        return m_onaySayfasi.data();
    };
    kayit.sayfa(std::move(onay));
    // Registers two shipment pages: `true` builds "Sevke Hazır" and `false` builds "Sevk
    // Edilemeyen". Only the ready page receives a merge callback; the other gets an empty
    // function.
    for (bool hazir : {true, false}) {
        SayfaKaydi sevk;
        sevk.sayfa = Sayfa::SatisDestek;
        sevk.olustur = [this, hazir, gridEylemleri](QWidget* ebeveyn) -> TSayfa* {
            // "Sevke Hazır": a double-click merges the row's customer's
            // lines, then the list is refreshed.
            auto sayfa = std::make_shared<QPointer<TSevkSayfasi>>();
            std::function<void(const QString&)> birlestir;
            if (hazir)
                birlestir = [this, sayfa](const QString& cariKod) {
                    birlestirmeAc(cariKod, false);
                    if (*sayfa)
                        (*sayfa)->Yenile();
                };
            *sayfa = new TSevkSayfasi(*m_onay, hazir, gridEylemleri, std::move(birlestir), ebeveyn);
            return sayfa->data();
        };
        kayit.sayfa(std::move(sevk));
    }

    // "Plasiyer": "Müşteri Sipariş Bakiyeleri".
    SayfaKaydi pls;
    pls.sayfa = Sayfa::Plasiyer;
    pls.olustur = [this, gridEylemleri, girisYapildi](QWidget* ebeveyn) -> TSayfa* {
        return new TPlsSiparisBakiyeSayfasi(*m_takip, gridEylemleri, girisYapildi, ebeveyn);
    };
    kayit.sayfa(std::move(pls));

    // The approval list's alert: the sound, the pop-up and its click.
    TSiparisOnay::Baglantilar ob;
    // True only when the approval page has been built, is visible, and its top-level window is the
    // active one.
    ob.onaySekmesiGorunuyor = [this] {
        return m_onaySayfasi && m_onaySayfasi->isVisible() && m_onaySayfasi->window()->isActiveWindow();
    };
    ob.sesCal = [](const QByteArray& wave) { return platform::playSound(wave); };
    ob.bildirimGoster = [](const QString& metin, int sayi) { PopupMessage(metin, sayi); };
    m_onay->setBaglantilar(std::move(ob));
    // At the `YeniSiparisSesi` start-up step, the alert sound is loaded and the pop-up settings
    // are installed. A click on the pop-up brings the approval tab forward and asks the host to
    // show "Satış Destek"; nothing happens if the page was never built.
    kayit.adim(BaslangicNoktasi::YeniSiparisSesi, [this, &program] {
        m_onay->setSes(yeniSiparisSesi());
        PopupMessageAyarlari a;
        a.clock = &program.clock();
        a.tiklandi = [this] {
            if (!m_onaySayfasi)
                return;
            sekmeyiOneGetir(m_onaySayfasi);
            if (m_sayfaAc)
                m_sayfaAc(Sayfa::SatisDestek);
        };
        setPopupMessageAyarlari(std::move(a));
    });
    // The approval timers start with the current user at start-up and are stopped at the matching
    // shutdown point.
    kayit.adim(BaslangicNoktasi::Zamanlayicilar, [this, &program] { m_onay->baslat(program.user()); });
    kayit.kapanis(KapanisNoktasi::Zamanlayicilar, [this] { m_onay->durdur(); });

    // The start-up's balance fetch (SiparisBakiyeGorunsun).
    kayit.adim(BaslangicNoktasi::SiparisBakiyeleri, [this] {
        // The "Sipariş" page is opened only when the page exists, `bakiyeleriGetirVeGoster`
        // returns true and a page opener is set.
        if (m_siparisSayfasi && m_siparisSayfasi->bakiyeleriGetirVeGoster() && m_sayfaAc)
            m_sayfaAc(Sayfa::Siparis);
    });
    // On a customer change, the built page resets itself; without a page, only the tracking data
    // is cleared.
    kayit.musteriOlayi(MusteriOlayi::CariHareketTemizle, [this] {
        if (m_siparisSayfasi)
            m_siparisSayfasi->musteriDegisti();
        else
            m_takip->temizle();
    });

    // The product list's balance windows, for sales representatives.
    if (m_urunEylemleri) {
        // The check ignores the product: both actions are offered only to representatives.
        const auto plasiyer = [&program](const Urun&) {
            return program.user().Plasiyermi == QLatin1String("E");
        };
        // Lists customer order balances for the clicked product's stock code. If the query fails,
        // the error goes to the handler and the window is not shown.
        m_urunEylemleri->ekle(
            {QStringLiteral("Stok Bazında Sipariş Bakiyelerini Göster"),
             QStringLiteral("stokSiparisBakiyeAction"),
             {},
             plasiyer,
             [this, &program](const Urun& u) {
                 TfrmMusteriSiparisListe w(QStringLiteral("frmMusteriSiparis"),
                                           QStringLiteral("Müşteri Sipariş Bakiyeleri"),
                                           TSiparisTakip::stokMusteriSiparisKolonlari(), m_pencere);
                 if (const Result<void> r = m_takip->stokMusteriSiparisleri(w.model(), u.stokKodu); !r) {
                     program.hataYakala(r.error());
                     return;
                 }
                 w.exec();
             }});
        // The customer-based variant does not depend on the product at all, and it follows the
        // same failure rule.
        m_urunEylemleri->ekle({QStringLiteral("Cari Bazında Sipariş Bakiyelerini Göster"),
                               QStringLiteral("cariSiparisBakiyeAction"),
                               {},
                               plasiyer,
                               [this, &program](const Urun&) {
                                   TfrmMusteriSiparisListe w(
                                       QStringLiteral("frmMusteriSiparisCari"),
                                       QStringLiteral("Müşteri bazında sipariş bakiyeleri"),
                                       TSiparisTakip::cariSiparisKolonlari(), m_pencere);
                                   if (const Result<void> r = m_takip->cariSiparisBakiyeleri(w.model()); !r) {
                                       program.hataYakala(r.error());
                                       return;
                                   }
                                   w.exec();
                               }});
    }
}

// Pauses the approval timer for the whole transfer so the list isn't reloaded underneath it, and
// restores the timer only if it was running before. For example, a timer that was already stopped
// stays stopped afterwards.
void SiparisEklentisi::topluAktar(ProgramNesneleri& program, const QList<qlonglong>& siparisler) {
    Timer& zamanlayici = m_onay->zamanlayici();
    const bool calisiyordu = zamanlayici.isActive();
    zamanlayici.stop();
    // The timer runs again and the list is read again on every way out.
    struct Cikis {
        // The guard is declared before the first `return`, so its destructor restarts the timer on
        // every exit, including an empty selection and a "no" answer.
        std::function<void()> f;
        ~Cikis() { f(); }
    } cikis{[&] {
        if (calisiyordu)
            zamanlayici.start();
    }};
    // An empty selection only produces a warning; no question is asked and nothing is transferred.
    if (siparisler.isEmpty()) {
        MesajGoster(QStringLiteral("İrsaliye'ye çevirilecek satırları seçmelisiniz..."), MesajDikkat);
        return;
    }
    if (!OnayAl(QStringLiteral("Sipariş Netsis'e Aktarılacak. Eminmisiniz")))
        return;
    // The range is 0 to the number of selected orders. `setMinimumDuration(0)` shows the dialog at
    // once instead of after Qt's default delay.
    QProgressDialog ilerleme(QStringLiteral("Siparişler Netsis'e aktarılıyor..."), QStringLiteral("Vazgeç"),
                             0, static_cast<int>(siparisler.size()), m_pencere);
    ilerleme.setWindowTitle(QStringLiteral("Netsis'e Aktar"));
    ilerleme.setAccessibleName(QStringLiteral("Netsis'e Aktar"));
    ilerleme.setWindowModality(Qt::WindowModal);
    ilerleme.setMinimumDuration(0);
    const TSiparisAktarim::TopluSonuc s =
        m_aktarim->topluAktar(siparisler, program.clock().now(), [&ilerleme](int i, int n, int no) {
            if (ilerleme.wasCanceled())
                return false;
            ilerleme.setValue(i);
            ilerleme.setLabelText(QStringLiteral("%1 / %2 : Sipariş No %3").arg(i + 1).arg(n).arg(no));
            // The transfer runs on the GUI thread, so pumping events here keeps the dialog painted
            // and the cancel button responsive.
            QCoreApplication::processEvents();
            return !ilerleme.wasCanceled();
        });
    ilerleme.close();
    // The approval list is refreshed even when the ERP could not be opened.
    if (m_onaySayfasi)
        m_onaySayfasi->Yenile();
    // When the ERP could not be opened, no summary is shown here.
    if (s.erpAcilamadi)
        return;
    // On an error, the Netsis warning is shown first and the summary follows as a caution;
    // otherwise the summary is shown as a positive message.
    if (s.hata.isError())
        MesajGoster(erp::netsisUyarisi(s.hata), MesajDikkat);
    MesajGoster(TSiparisAktarim::ozet(s), s.hata.isError() ? MesajDikkat : MesajOlumlu);
}

// ------------------------------------------------------------ the order merge

void SiparisEklentisi::birlestirmeKaydet(EklentiKaydi& kayit) {
    // `birlestirmeAc` does nothing until this pointer is set. The handler is installed only when
    // none exists, so one set earlier is kept.
    m_program = &kayit.program();
    // After a transfer from the detail window (IsIrsaliye).
    if (!m_irsaliyeyeCevir)
        m_irsaliyeyeCevir = [this](const QString& cariKod, QWidget* ebeveyn) {
            birlestirmeAc(cariKod, false, ebeveyn);
        };
}

// The window's parent is `ebeveyn`, or the main window when it is null. It is held in a `QPointer`
// so the print-preview callback gets null if that window is gone.
void SiparisEklentisi::birlestirmeAc(const QString& cariKod, bool islemFiltresi, QWidget* ebeveyn) {
    if (!m_program)
        return;
    ProgramNesneleri& program = *m_program;
    const auto baglanti = [&program] { return program.dm().dbSirket(); };
    QPointer<QWidget> pencere = ebeveyn ? ebeveyn : m_pencere.data();
    TSiparisBirlestirme::Baglantilar b;
    b.sirket = baglanti;
    b.erp = m_erpFabrikasi;
    // The order control form: the print preview (print, "PDF Olarak Kaydet").
    b.raporYazdir = [pencere](const Rapor& rapor) { return raporuOnizle(rapor, pencere); };
    b.simdi = [&program] { return program.clock().now(); };
    TSiparisBirlestirme mantik(std::move(b), program.user(), program.props());
    TfrmSiparisBirlestirme w(mantik, &program.rehber(), pencere);
    // If preparation fails, no window is shown. An empty `cariKod` opens the window without
    // selecting a customer.
    if (!w.hazirla())
        return;
    if (!cariKod.isEmpty())
        w.cariIleAc(cariKod, islemFiltresi);
    w.exec();
}

// ------------------------------------ locking, balance operations, closing

void SiparisEklentisi::kilitAc(ProgramNesneleri& program, int satir) {
    // Does nothing when the approval page isn't built or the row is outside the loaded list. For
    // example, with 5 orders, only rows 0 to 4 are accepted.
    if (!m_onaySayfasi || satir < 0 || satir >= m_onay->siparisSayisi())
        return;
    const KayitModeli& liste = m_onay->liste();
    // The lock logic receives the row's order number, its current `kilitli` value and the
    // `KILIT_ACIKLAMA` text.
    TSiparisKilit kilit([&program] { return program.dm().dbSirket(); }, program.user(),
                        {m_onay->siparisNo(satir), liste.deger(satir, QStringLiteral("kilitli")).toString(),
                         liste.deger(satir, QStringLiteral("KILIT_ACIKLAMA")).toString()});
    TfrmSiparisKilit pencere(
        kilit, [&program](const sql::Error& e) { program.hataYakala(e); }, m_pencere);
    // The list is reread only when the lock dialog was accepted.
    if (pencere.exec() == QDialog::Accepted)
        m_onaySayfasi->Yenile();
}

void SiparisEklentisi::bakiyeIslemAc(ProgramNesneleri& program) {
    // Needs an open, non-empty balance list; otherwise no dialog opens.
    if (!m_takip->bakiyeler().acikMi() || m_takip->bakiyeler().rowCount() == 0)
        return;
    TSiparisBakiyeIslem islem([&program] { return program.dm().dbSirket(); }, program.user());
    islem.doldur(m_takip->bakiyeler());
    // The dialog shows the stock balance only if the `STOK_BAKIYE` column is visible in the page's
    // grid; without a built page, it defaults to visible.
    bool bakiyeGorunur = true;
    if (m_siparisSayfasi)
        bakiyeGorunur = !m_siparisSayfasi->bakiyeGrid()->isColumnHidden(
            m_takip->bakiyeler().kolonIndeksi(QStringLiteral("STOK_BAKIYE")));
    TfrmSiparisBakiyeIslem pencere(
        islem, bakiyeGorunur, [&program] { return program.clock().now().date(); },
        [&program](const sql::Error& e) { program.hataYakala(e); }, m_pencere);
    pencere.exec();
}

void SiparisEklentisi::bakiyeIslemleriKaydet(EklentiKaydi& kayit) {
    ProgramNesneleri& program = kayit.program();
    // Built once here and shared with the "Sipariş Bakiye İşlemleri" page through its context.
    m_bakiyeIslemleri = std::make_unique<TSiparisBakiyeIslemleri>(
        [&program] { return program.dm().dbSirket(); }, program.user());
    const GridEylemleri* gridEylemleri = &kayit.gridEylemleri();

    // "Satış Destek", tab "Sipariş Bakiye İşlemleri".
    SayfaKaydi sayfa;
    sayfa.sayfa = Sayfa::SatisDestek;
    sayfa.olustur = [this, &program, gridEylemleri](QWidget* ebeveyn) -> TSayfa* {
        TSiparisBakiyeIslemSayfasi::Baglam b;
        b.islemler = m_bakiyeIslemleri.get();
        b.gridEylemleri = gridEylemleri;
        // The page's "in process" flag is passed on as the merge window's operation filter.
        b.birlestir = [this](const QString& cari, bool islemdekiler) { birlestirmeAc(cari, islemdekiler); };
        b.siparisKapat = [this, &program](const QString& cari, bool islemdekiler) {
            kapatmaAc(program, false, cari, islemdekiler);
        };
        // Brand closing starts with no customer and without the operation filter.
        b.markaKapat = [this, &program] { kapatmaAc(program, true, {}, false); };
        b.hataBildir = [&program](const sql::Error& e) { program.hataYakala(e); };
        return new TSiparisBakiyeIslemSayfasi(std::move(b), ebeveyn);
    };
    kayit.sayfa(std::move(sayfa));
}

// For the brand type, the customer and flag are ignored and the brand window opens. Otherwise the
// flag opens the window on the customer's in-process orders, and a non-empty customer code without
// the flag only pre-fills the customer field.
void SiparisEklentisi::kapatmaAc(ProgramNesneleri& program, bool marka, const QString& cariKod,
                                 bool islemdekiler) {
    TSiparisKapatma kapatma([&program] { return program.dm().dbSirket(); }, program.user(), program.props(),
                            m_erpFabrikasi,
                            marka ? TSiparisKapatma::Tur::Marka : TSiparisKapatma::Tur::Siparis);
    TfrmSiparisKapatma::Baglam b;
    // Each picker is created only when the window asks for it, not when the context is built.
    b.cariRehberi = [&program] { return program.rehber().RehberCreate(rbCari, false); };
    b.siparisRehberi = [&program] { return program.rehber().RehberCreate(rbMusteriSiparis, false); };
    b.markaRehberi = [&program] { return program.rehber().RehberCreate(rbMarka, false); };
    b.hataBildir = [&program](const sql::Error& e) { program.hataYakala(e); };
    if (marka) {
        TfrmMarkaSiparisKapatma pencere(kapatma, std::move(b), m_pencere);
        pencere.exec();
        return;
    }
    TfrmSiparisKapatma pencere(kapatma, std::move(b), m_pencere);
    if (islemdekiler)
        pencere.islemlerdenAc(cariKod);
    else if (!cariKod.isEmpty())
        pencere.cariKoduEdit()->setText(cariKod);
    pencere.exec();
}
