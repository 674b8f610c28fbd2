/*
 * Builds the catalogue's shared objects once in kaydet and registers the search page and its hooks
 * with the main window. The stock-information object comes first, so the model's presentation can
 * query through it. The model and loader are next, since TAramaMantigi is handed both by
 * reference. The page itself is made later by the page factory and held in a QPointer, which is
 * why every customer-event and start-up handler checks m_sayfa before using it. Connections are
 * fetched through a lambda that captures the program by reference, so the program must outlive
 * this object.
 */
#include "KatalogEklentisi.h"

#include "DataListeModul.h"
#include "Messages.h"
#include "ProgramUser.h"
#include "Properties.h"
#include "TedarikciListesi.h"

KatalogEklentisi::KatalogEklentisi(std::function<double()> aktifDakika)
    : m_aktifDakika(std::move(aktifDakika)) {}

KatalogEklentisi::~KatalogEklentisi() {
    // The destructor body runs before any unique_ptr member is destroyed, so birak is called while
    // the model, loader and stock object still exist.
    if (m_mantik)
        m_mantik->birak();
}

void KatalogEklentisi::kaydet(EklentiKaydi& kayit) {
    ProgramNesneleri& program = kayit.program();
    // Each call asks the data module for the company connection again rather than keeping one
    // QSqlDatabase handle.
    auto baglanti = [&program] { return program.dm().dbSirket(); };
    m_stokBilgi = std::make_unique<TStokBilgi>(baglanti, program.user());
    m_model = std::make_unique<UrunModeli>(urunGridiKolonlari());
    m_model->sunum().setSorgular(m_stokBilgi.get());
    m_yukleyici = std::make_unique<UrunYukleyici>(program.dm().dbSirket().connectionName());

    TAramaMantigi::Baglam b;
    b.baglanti = baglanti;
    b.user = &program.user();
    b.companyBr = program.props().FCompanyBr;
    b.qynHost = program.props().QYNHost;
    b.baglantiKontrol = [&program] { return program.dm().BaglantiKontrol(); };
    b.aktifDakika = m_aktifDakika;
    b.loginId = [&program] { return program.dm().BaglantiId; };
    m_mantik = std::make_unique<TAramaMantigi>(std::move(b), *m_model, *m_yukleyici);

    SayfaKaydi sayfa;
    sayfa.sayfa = Sayfa::Arama;
    const GridEylemleri* gridEylemleri = &kayit.gridEylemleri();
    // Runs when the page is first needed; it reuses the logic and model built above, so every page
    // made this way shares one search state.
    sayfa.olustur = [this, &program, gridEylemleri, baglanti](QWidget* ebeveyn) {
        TAramaSayfasi::Baglam sb;
        sb.mantik = m_mantik.get();
        sb.model = m_model.get();
        sb.user = &program.user();
        sb.props = &program.props();
        sb.baglanti = baglanti;
        sb.eylemler = &m_urunEylemleri;
        sb.gridEylemleri = gridEylemleri;
        // On a failed supplier query the error is reported and an empty string means no choice.
        // Otherwise the modal dialog's selection is returned, which stays empty when it is
        // cancelled.
        sb.tedarikciSec = [baglanti](QWidget* sahibi) -> QString {
            const Result<QStringList> liste = tedarikciListesi(baglanti());
            if (!liste) {
                sorguHatasiBildir(liste.error());
                return {};
            }
            TfrmTedarikciListesi pencere(*liste, sahibi);
            pencere.exec();
            return pencere.secilen();
        };
        m_sayfa = new TAramaSayfasi(std::move(sb), ebeveyn);
        // The widths of the product grid's columns, restored before any search.
        m_sayfa->grid()->duzeniBagla(program.kontrolDurumlari(), QStringLiteral("Arama/urunGridi"));
        return m_sayfa.data();
    };
    sayfa.yetkiler = {&CariYetkileri::aramaYapsin, &CariYetkileri::resimKolonu, &CariYetkileri::muadilKolonu,
                      &CariYetkileri::miktarKolonlari};
    sayfa.ekranEtkileri = {&AyarEkranEtkileri::katalogGorunum, &AyarEkranEtkileri::fiyatSekmesi};
    kayit.sayfa(std::move(sayfa));

    // A customer change: the chooser clears the search first; with the new
    // customer loaded a search that is set up runs again (its prices and
    // indicators are the customer's), otherwise its rows go.
    kayit.aramaKriteriSorgusu([this] { return m_sayfa && m_sayfa->kriterVarMi(); });
    kayit.musteriOlayi(MusteriOlayi::AramayiTemizle, [this] {
        if (m_sayfa)
            m_sayfa->kriterleriTemizle();
    });
    kayit.musteriOlayi(MusteriOlayi::AramayiYenile, [this] {
        if (m_sayfa)
            m_sayfa->bul();
    });
    // Clears the results through the search logic alone, so it works even when no page has been
    // made yet.
    kayit.musteriOlayi(MusteriOlayi::AramaSonuclariniTemizle, [this] { m_mantik->temizle(); });

    kayit.adim(BaslangicNoktasi::FiltreListeleri, [this] {
        if (m_sayfa)
            m_sayfa->filtreListeleriniYukle();
    });
    kayit.adim(BaslangicNoktasi::FirmaSunumu, [this, &program] {
        // The variation list is keyed by the company brand; a brand with no entry leaves the page
        // as built.
        const auto it = arayuzVaryasyonlari().constFind(program.props().FCompanyBr);
        if (m_sayfa && it != arayuzVaryasyonlari().cend())
            m_sayfa->varyasyonUygula(*it);
    });
}
