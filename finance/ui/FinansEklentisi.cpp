#include "FinansEklentisi.h"

#include "DataListeModul.h"
#include "RaporSablonTutucu.h"

FinansEklentisi::FinansEklentisi(std::function<void()> aramayaDon, std::function<void(bool)> bekleme)
    : m_aramayaDon(std::move(aramayaDon))
    , m_bekleme(std::move(bekleme))
    , m_sablonlar(std::make_unique<TfrmUser>()) {}

FinansEklentisi::~FinansEklentisi() = default;

void FinansEklentisi::kaydet(EklentiKaydi& kayit) {
    ProgramNesneleri& program = kayit.program();
    FinansBaglami baglam;
    baglam.baglanti = [&program] { return program.dm().dbSirket(); };
    baglam.user = &program.user();
    baglam.props = &program.props();
    baglam.sablonlar = m_sablonlar.get();
    baglam.gridEylemleri = &kayit.gridEylemleri();
    baglam.aramayaDon = m_aramayaDon;
    baglam.bekleme = m_bekleme;

    SayfaKaydi finans;
    finans.sayfa = Sayfa::Finans;
    finans.olustur = [this, baglam](QWidget* ebeveyn) {
        return m_sayfa = new TFinansSayfasi(baglam, ebeveyn);
    };
    finans.yetkiler = {&CariYetkileri::cariHareketSekmesi};
    kayit.sayfa(std::move(finans));

    // The sales-support page (its toolbar button shows for sales-support
    // users only): its "BA - BS" tab.
    SayfaKaydi destek;
    destek.sayfa = Sayfa::SatisDestek;
    destek.olustur = [this, baglam](QWidget* ebeveyn) {
        return m_destek = new TSatisDestekBabsSayfasi(baglam, ebeveyn);
    };
    kayit.sayfa(std::move(destek));
}
