/*
 * Ties the basket into the main window. kaydet must run first. It keeps the program objects and
 * builds the basket and quick-order stores, each with a reconnect callback, and the basket model.
 * When the catalogue supplies stock information, it also builds the add-to-basket flow. It then
 * registers the product-grid actions, the basket page factory, the customer-change refresh, the
 * exit question's non-empty test and a startup step that installs the shortcuts. The methods that
 * open dialogs do nothing before kaydet has run. The page is held in a QPointer, so it reads as
 * null before it is built and after it is destroyed.
 */
#include "SepetEklentisi.h"

#include "SepetCariDegisim.h"
#include "SepetCariDegisimForm.h"
#include "StokSepetListesi.h"
#include <QDialog>
#include <QTableView>
#include <QVBoxLayout>

#include "DataListeModul.h"
#include "GridAktarici.h"
#include "HizliSiparis.h"
#include "HizliSiparisDeposu.h"
#include "HizliSiparisPenceresi.h"
#include "Messages.h"
#include "ProgramUser.h"
#include "Properties.h"
#include "Rehber.h"
#include "Sayfalar.h"
#include "Sepet.h"
#include "SepetDeposu.h"
#include "SepetSayfasi.h"
#include "SiparisEkle.h"
#include "SiparisEkleForm.h"
#include "StokBilgi.h"
#include "UrunEylemleri.h"
#include "UrunKolonlari.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>

SepetEklentisi::SepetEklentisi(QMainWindow* pencere, Katalog katalog)
    : m_pencere(pencere)
    , m_katalog(std::move(katalog)) {}

// Without a catalogue the stock-information getter is empty, so kaydet creates no TSiparisEkle and
// siparisEkle always returns false.
SepetEklentisi::SepetEklentisi(QMainWindow* pencere)
    : m_pencere(pencere) {}

SepetEklentisi::~SepetEklentisi() = default;

TSepetSayfasi* SepetEklentisi::sayfa() const {
    return m_sayfa;
}

void SepetEklentisi::kaydet(EklentiKaydi& kayit) {
    ProgramNesneleri& program = kayit.program();
    m_program = &program;
    m_gridEylemleri = &kayit.gridEylemleri();
    // The store gets a getter rather than a connection, so each use asks dm() for the current
    // company database. The lambdas capture program by reference, so the program objects must
    // outlive this subsystem.
    m_depo = std::make_unique<TSepetDeposu>([&program] { return program.dm().dbSirket(); }, program.user());
    // A write that lost the connection reopens it quietly and tries once
    // more; if the server is still away the dialog says so and stays open
    // (the program-wide handler would end the program).
    m_depo->setBaglantiYenileyici([&program] {
        QSqlDatabase db = program.dm().dbSirket();
        db.close();
        return db.open();
    });
    m_sepet = std::make_unique<TSepet>(*m_depo, program.user());
    m_hizliDepo =
        std::make_unique<THizliSiparisDeposu>([&program] { return program.dm().dbSirket(); }, program.user());
    // The quick-order store gets the same close-and-reopen callback; open's result tells it
    // whether a retry can go ahead.
    m_hizliDepo->setBaglantiYenileyici([&program] {
        QSqlDatabase db = program.dm().dbSirket();
        db.close();
        return db.open();
    });
    // The getter may be unset or may return null. In either case no TSiparisEkle exists and adding
    // to the basket reports false.
    if (TStokBilgi* bilgi = m_katalog.stokBilgi ? m_katalog.stokBilgi() : nullptr) {
        m_siparisEkle = std::make_unique<TSiparisEkle>(*bilgi, *m_depo, program.user(), program.props());
        m_siparisEkle->setHataBildirimi([&program](const sql::Error& e) { program.hataYakala(e); });
        // The add dialog is modal on the main window; only Accepted counts as confirmed.
        m_siparisEkle->setDialogAcici([this](TSiparisEkleMantigi& mantik) {
            TfrmSiparisEkle dialog(mantik, m_pencere);
            return dialog.exec() == QDialog::Accepted;
        });
        if (m_katalog.urunKolonlari)
            m_siparisEkle->setGridGorunumu([this] { return urunGridGorunumu(m_katalog.urunKolonlari()); });
    }
    // Enter and double-click on a product grid's row.
    if (m_katalog.urunEylemleri)
        m_katalog.urunEylemleri->ekle({
            QStringLiteral("Sepete Ekle"),
            QStringLiteral("sepeteEkleAction"),
            QString(),
            [](const Urun& u) { return !u.stokKodu.isEmpty(); },
            [this](const Urun& u) { siparisEkle(u.stokKodu, QStringLiteral("liste")); },
        });

    // "Ürün Sepet Müşteri Listesi": which baskets hold the product.
    if (m_katalog.urunEylemleri)
        m_katalog.urunEylemleri->ekle({
            QStringLiteral("Ürün Sepet Müşteri Listesi"),
            QStringLiteral("urunSepetMusteriAction"),
            QString(),
            [](const Urun& u) { return !u.stokKodu.isEmpty(); },
            [this](const Urun& u) { stokSepetListesiGoster(u.stokKodu); },
        });

    SayfaKaydi sayfa;
    sayfa.sayfa = Sayfa::Sepet;
    // Runs when the main window builds its pages, after kaydet. Extensions registered through
    // sayfaEkiEkle are applied only here, so one added later never reaches the page.
    sayfa.olustur = [this, &program](QWidget* ebeveyn) {
        TSepetSayfasi::Baglantilar b;
        b.siparisEkle = [this](const QString& kod) { return siparisEkle(kod, QStringLiteral("sepet")); };
        b.karsilanabilirGoster = [&program] {
            return program.props().Ekran.has_value() && program.props().Ekran->sepetKarsilanabilir;
        };
        // Null when the catalogue gives no stock information; the page receives it as is.
        b.stokSorgulari = m_katalog.stokBilgi ? m_katalog.stokBilgi() : nullptr;
        b.yoldaSiparisMiktari = [&program] { return program.props().YoldaSiparisMiktari; };
        b.gridEylemleri = m_gridEylemleri;
        b.farkliCariyeAktar = [this] { farkliCariyeAktar(); };
        m_sayfa = new TSepetSayfasi(*m_sepet, std::move(b), ebeveyn);
        auto* hizli = new QPushButton(QStringLiteral("Hızlı Sipariş"));
        hizli->setObjectName(QStringLiteral("hizliSiparisButton"));
        hizli->setAccessibleName(hizli->text());
        hizli->setToolTip(QStringLiteral("Bir listeden ya da dosyadan çok sayıda ürünü birden sepete ekler"));
        // The page is the connection's context, so the connection ends when the page is destroyed.
        QObject::connect(hizli, &QPushButton::clicked, m_sayfa, [this] { hizliSiparisAc(); });
        m_sayfa->islemAlaniEkle(hizli);
        // Extensions run in the order they were added, after the quick-order button is placed.
        for (const auto& ek : m_sayfaEkleri)
            ek(*m_sayfa);
        // The page is parented to ebeveyn, which owns it; m_sayfa only watches it.
        return m_sayfa.data();
    };
    sayfa.yetkiler = {&CariYetkileri::siparisGecebilme, &CariYetkileri::resimKolonu,
                      &CariYetkileri::muadilKolonu, &CariYetkileri::miktarKolonlari};
    sayfa.ekranEtkileri = {&AyarEkranEtkileri::sepetKarsilanabilir};
    kayit.sayfa(std::move(sayfa));

    // A customer loaded while the basket page is open: its basket, never
    // the previous customer's.
    kayit.musteriOlayi(MusteriOlayi::SepetiYenile, [this] {
        // Skipped when the page has not been built or is gone.
        if (m_sayfa)
            m_sayfa->SepetAc();
    });
    // The exit question asks whether the basket holds lines.
    kayit.sepetDoluSorgusu([this] { return m_sepet->doluMu(); });
    kayit.adim(BaslangicNoktasi::GirisMesajlari, [this] { tuslariKur(); });
}

void SepetEklentisi::tuslariKur() {
    // Installs the shortcuts at most once, and not at all without a main window.
    if (!m_pencere || m_tuslarKuruldu)
        return;
    m_tuslarKuruldu = true;
    // Ctrl+S: the basket page, as its toolbar button.
    auto* sepetTusu = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), m_pencere);
    sepetTusu->setObjectName(QStringLiteral("sepetShortcut"));
    QObject::connect(sepetTusu, &QShortcut::activated, m_pencere, [this] {
        // Triggers the basket page's action, found by object name, so Ctrl+S does exactly what the
        // toolbar button does. If no such action exists, the key does nothing.
        if (auto* a = m_pencere->findChild<QAction*>(sayfaEylemAdi(Sayfa::Sepet)))
            a->trigger();
    });
    for (const auto& [tus, ad] :
         {std::pair{Qt::Key_M, "plasiyerAcikSepetShortcut"}, std::pair{Qt::Key_N, "tumAcikSepetShortcut"},
          std::pair{Qt::Key_B, "musteriAcikSepetShortcut"}}) {
        auto* k = new QShortcut(QKeySequence(Qt::CTRL | tus), m_pencere);
        k->setObjectName(QString::fromLatin1(ad));
        // The portable text of Ctrl+M is "Ctrl+M". seciciCalistir hands it to seciciTusu to find
        // the chooser.
        const QString metin = k->key().toString(QKeySequence::PortableText);
        QObject::connect(k, &QShortcut::activated, m_pencere, [this, metin] { seciciCalistir(metin); });
    }
}

void SepetEklentisi::stokSepetListesiGoster(const QString& stokKodu) {
    if (!m_program)
        return;
    KayitModeli model(stok_sepet_listesi::kolonlar());
    // A load failure is shown and no window opens.
    if (const Result<void> r = stok_sepet_listesi::yukle(m_program->dm().dbSirket(), stokKodu, model); !r) {
        hataGoster(r.error());
        return;
    }
    // The model and dialog live on the stack. exec blocks, so the model outlives the view that
    // shows it.
    QDialog pencere(m_pencere);
    pencere.setWindowTitle(QStringLiteral("Stok SepetListesi"));
    pencere.setObjectName(QStringLiteral("frmStokSepetListesi"));
    auto* grid = new QTableView(&pencere);
    grid->setObjectName(QStringLiteral("stokSepetListesiTableView"));
    grid->setAccessibleName(QStringLiteral("Stok SepetListesi"));
    grid->setModel(&model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Each column's width comes from its column definition.
    for (int i = 0; i < model.kolonlar().size(); ++i)
        grid->setColumnWidth(i, model.kolonlar().at(i).genislik);
    auto* kapat = new QAction(QStringLiteral("Kapat"), grid);
    kapat->setObjectName(QStringLiteral("stokSepetKapatAction"));
    grid->addAction(kapat);
    // Right-clicking the grid offers "Kapat", which closes the window just like "Tamam".
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    QObject::connect(kapat, &QAction::triggered, &pencere, &QDialog::accept);
    auto* tamam = new QPushButton(QStringLiteral("Tamam"), &pencere);
    tamam->setObjectName(QStringLiteral("tamamButton"));
    tamam->setAccessibleName(tamam->text());
    QObject::connect(tamam, &QPushButton::clicked, &pencere, &QDialog::accept);
    auto* y = new QVBoxLayout(&pencere);
    y->addWidget(grid, 1);
    y->addWidget(tamam, 0, Qt::AlignRight);
    pencere.resize(1000, 360);
    pencere.exec();
}

void SepetEklentisi::farkliCariyeAktar() {
    // Does nothing unless the basket allows moving lines to another customer.
    if (!m_program || !m_sepet || !m_sepet->farkliCariyeAktarabilir())
        return;
    ProgramNesneleri& program = *m_program;
    // Lives on the stack; the Baglam holds a pointer to it, which stays valid for the whole exec.
    const TSepetCariDegisim degisim([&program] { return program.dm().dbSirket(); }, program.user());
    TfrmSepetCariDegisim::Baglam b;
    b.degisim = &degisim;
    b.cariKod = program.user().CariKodu;
    b.cariIsim = program.user().Cariisim;
    b.tumSepet = m_sepet->tumSepet();
    // The lookup is restricted by the user's PlasiyerCariKisit.
    b.rehber = [&program] {
        return program.rehber().RehberCreate(rbCari, false, program.user().PlasiyerCariKisit);
    };
    b.hata = [&program](const sql::Error& e) { program.hataYakala(e); };
    TfrmSepetCariDegisim pencere(std::move(b), m_pencere);
    pencere.exec();
}

bool SepetEklentisi::siparisEkle(const QString& stokKodu, const QString& gonderimYeri) {
    return m_siparisEkle && m_siparisEkle->SiparisEkle(stokKodu, gonderimYeri);
}

void SepetEklentisi::hizliSiparisAc() {
    if (!m_program || !m_hizliDepo)
        return;
    ProgramNesneleri& program = *m_program;
    // A fresh THizliSiparis is made for each opening, so no lines carry over between windows.
    THizliSiparis mantik(*m_hizliDepo, program.user(), program.props());
    THizliSiparisPenceresi::Baglantilar b;
    b.dosyaSor = [this] {
        return QFileDialog::getOpenFileName(
            m_pencere, QStringLiteral("Hızlı Sipariş"), QString(),
            QStringLiteral("Tablolar (*.csv *.txt *.xlsx *.xls);;Tüm dosyalar (*)"));
    };
    b.panoMetni = [] { return QApplication::clipboard()->text(); };
    // GridAktarici works on a view, so the lines are wrapped in a temporary table view just for
    // the export.
    b.aktar = [](QAbstractItemModel& satirlar) {
        QTableView gorunum;
        gorunum.setModel(&satirlar);
        GridAktarici().gridiAktar(&gorunum);
    };
    // A lost server keeps the window and its lines: "Sepete Ekle" again
    // once it is back writes what was not written.
    b.hata = [&program](const sql::Error& e) {
        if (e.isConnectionError())
            MesajGoster(QStringLiteral("Sunucuya ulaşılamadı; eklenmeyen satırlar listede duruyor. Bağlantı "
                                       "düzelince \"Sepete Ekle\" ile tekrar deneyiniz."),
                        MesajDikkat);
        else
            program.hataYakala(e);
    };
    b.mesaj = [](const QString& m) { MesajGoster(m, MesajDikkat); };
    THizliSiparisPenceresi pencere(mantik, std::move(b), m_pencere);
    pencere.exec();
    // The basket page is reloaded only when at least one line was written; a window closed with
    // nothing added leaves the page as it was.
    if (m_sayfa && pencere.yazilanSatir() > 0)
        m_sayfa->SepetAc();
}

bool SepetEklentisi::seciciCalistir(const QString& tus) {
    if (!m_program || !m_sepet)
        return false;
    // A key with no chooser for this user returns false without opening a lookup.
    const std::optional<TSepet::Secici> secici = m_sepet->seciciTusu(tus);
    if (!secici)
        return false;
    // The lookup type and its limits both come from the basket's chooser. An empty result means
    // the user cancelled.
    const QString kod = m_program->rehber().RehberCreate(TRehberListType(m_sepet->rehberTuru(*secici)), false,
                                                         m_sepet->rehberKisitlari(*secici));
    if (kod.isEmpty())
        return false;
    // Loading the customer refreshes the open basket page (SepetiYenile).
    m_program->musteriSecim().solPanelCariSec(kod);
    return true;
}
