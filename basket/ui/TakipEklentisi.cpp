/*
 * Wires the stock watch list into the program when kaydet runs. It creates the list and its
 * periodic check, adds a product action, registers an orders-page tab and a sales-representative
 * tab, and hooks the start-up, shutdown and customer-change points. The lambdas share the list,
 * the check and the page pointer held here, so takipListesineEkle returns false until kaydet has
 * run. Arrivals found by the check go through gelenleriGoster into a modal window. When that
 * window is accepted, the watch tab refreshes and a visible basket page reopens.
 */
#include "TakipEklentisi.h"

#include "DataListeModul.h"
#include "HataYakala.h"
#include "ProgramUser.h"
#include "SepetEklentisi.h"
#include "SepetSayfasi.h"
#include "TakipListesiForm.h"
#include "TakipSayfalari.h"
#include "UrunEylemleri.h"

#include <QAction>
#include <QApplication>
#include <QToolBar>

TakipEklentisi::TakipEklentisi(QMainWindow* pencere, SepetEklentisi& sepet, UrunEylemleri* urunEylemleri)
    : m_pencere(pencere)
    , m_sepet(sepet)
    , m_urunEylemleri(urunEylemleri) {}

TakipEklentisi::~TakipEklentisi() = default;

TTakipListesiSayfasi* TakipEklentisi::sayfa() const {
    return m_sayfa;
}

void TakipEklentisi::kaydet(EklentiKaydi& kayit) {
    ProgramNesneleri& program = kayit.program();
    m_program = &program;
    // The list receives a function that asks program.dm() for the company database whenever it is
    // called, not a fixed handle. program is captured by reference and must outlive the list.
    m_liste = std::make_unique<TTakipListesi>([&program] { return program.dm().dbSirket(); }, program.user());

    TTakipDenetimi::Baglar b;
    b.gelenler = [this] { return m_liste->gelenler(); };
    b.goster = [this](const QList<TTakipListesi::Gelen>& g) { gelenleriGoster(g); };
    // Busy means some modal widget is active. The check receives this as its busy test.
    b.mesgul = [] { return QApplication::activeModalWidget() != nullptr; };
    // A failed check is written to the log; a lost connection goes to the
    // connection check. The timer runs on either way.
    b.hata = [&program](const sql::Error& e) {
        logSatiriEkle(varsayilanLogDosyasi(),
                      hataLogSatiri(program.clock().now(), QStringLiteral("Takip Listesi"),
                                    QStringLiteral("TTakipDenetimi"), e.text));
        if (e.isConnectionError())
            program.dm().BaglantiKontrol();
    };
    m_denetim = std::make_unique<TTakipDenetimi>(program.clock(), std::move(b));

    // The action is added only when product actions were given. Its predicate is false for a
    // product with an empty stock code.
    if (m_urunEylemleri)
        m_urunEylemleri->ekle({
            QStringLiteral("Takip Listesine Ekle"),
            QStringLiteral("takipListesineEkleAction"),
            QString(),
            [](const Urun& u) { return !u.stokKodu.isEmpty(); },
            [this](const Urun& u) { takipListesineEkle(u.stokKodu, u.stokAdi); },
        });

    // Only the grid actions' address is captured, so the page factories hold a pointer to them and
    // not to kayit itself.
    const GridEylemleri* gridEylemleri = &kayit.gridEylemleri();
    SayfaKaydi siparis;
    siparis.sayfa = Sayfa::Siparis;
    siparis.olustur = [this, &program, gridEylemleri](QWidget* ebeveyn) {
        TTakipListesiSayfasi::Baglam b;
        b.liste = m_liste.get();
        b.gridEylemleri = gridEylemleri;
        b.siparisEkle = [this](const QString& kod) { m_sepet.siparisEkle(kod, QStringLiteral("liste")); };
        // Logged in means the user has a customer code. With an empty code the tab's Yenile reads
        // nothing.
        b.girisYapildi = [&program] { return !program.user().CariKodu.isEmpty(); };
        // The page is remembered in the QPointer m_sayfa, which Qt clears when the page is
        // destroyed. Each later refresh in this file checks it for null first.
        return m_sayfa = new TTakipListesiSayfasi(std::move(b), ebeveyn);
    };
    kayit.sayfa(std::move(siparis));

    SayfaKaydi pls;
    pls.sayfa = Sayfa::Plasiyer;
    pls.olustur = [this, gridEylemleri](QWidget* ebeveyn) -> TSayfa* {
        return new TTakipKontrolSayfasi(*m_liste, gridEylemleri, ebeveyn);
    };
    kayit.sayfa(std::move(pls));

    // The check runs from its place in the start-up sequence to the shutdown.
    kayit.adim(BaslangicNoktasi::TakipListesi, [this] {
        // denetleButonuKur returns early once the button exists, so running this step again adds
        // no second button.
        denetleButonuKur();
        m_denetim->baslat();
        if (m_sayfa)
            m_sayfa->Yenile();
    });
    kayit.kapanis(KapanisNoktasi::Zamanlayicilar, [this] { m_denetim->durdur(); });
    // Another customer: its list, never the previous one's.
    kayit.musteriOlayi(MusteriOlayi::CariHareketTemizle, [this] {
        if (m_sayfa)
            m_sayfa->Yenile();
    });
}

void TakipEklentisi::denetleButonuKur() {
    // Nothing is done with no window or an existing button. A missing toolbar leaves m_denetle
    // null, so a later call can try again.
    if (!m_pencere || m_denetle)
        return;
    auto* arac = m_pencere->findChild<QToolBar*>(QStringLiteral("anaToolBar"));
    if (!arac)
        return;
    m_denetle = new QAction(QStringLiteral("Takip Listesi Denetle"), arac);
    m_denetle->setObjectName(QStringLiteral("takipListesiDenetleAction"));
    m_denetle->setToolTip(QStringLiteral("Takip listesindeki ürünlerin stok durumunu şimdi denetler"));
    // Before the separator of the customer buttons: with the pages' buttons.
    QAction* once = nullptr;
    for (QAction* a : arac->actions())
        if (a->isSeparator()) {
            once = a;
            break;
        }
    // With no separator, once stays null and insertAction appends the button at the end of the
    // toolbar.
    arac->insertAction(once, m_denetle);
    // The toolbar is the connection's context, so the connection ends with the toolbar. m_denetim
    // exists here because kaydet creates it before registering this step.
    QObject::connect(m_denetle, &QAction::triggered, arac, [this] { m_denetim->denetle(); });
}

bool TakipEklentisi::takipListesineEkle(const QString& stokKodu, const QString& stokAdi) {
    if (!m_liste || !m_program)
        return false;
    ProgramNesneleri& program = *m_program;
    TfrmTakipListesiEkle dialog(
        *m_liste, stokKodu, stokAdi, [&program](const sql::Error& e) { program.hataYakala(e); }, m_pencere);
    // exec blocks until the dialog closes. The add dialog accepts only after a new row is added
    // and rejects on a duplicate, so the tab refreshes only for a real addition.
    const bool eklendi = dialog.exec() == QDialog::Accepted;
    if (eklendi && m_sayfa)
        m_sayfa->Yenile();
    return eklendi;
}

void TakipEklentisi::gelenleriGoster(const QList<TTakipListesi::Gelen>& gelenler) {
    // The model and window are locals that live only for the modal exec. The model works over the
    // shared list.
    TTakipGelenModeli model(*m_liste, gelenler);
    TfrmTakipListesiGelenler pencere(model, m_pencere);
    const bool eklendi = pencere.exec() == QDialog::Accepted;
    if (!eklendi)
        return;
    if (m_sayfa)
        m_sayfa->Yenile();
    // The basket is reopened only when its page exists and is visible, so rows moved in by the
    // arrivals window show at once.
    if (TSepetSayfasi* s = m_sepet.sayfa(); s && s->isVisible())
        s->SepetAc();
}
