#include "IstekEklentisi.h"

#include "ProgramUser.h"

#include <QLabel>
#include <QVBoxLayout>

TIstekSayfasi::TIstekSayfasi(QWidget* parent)
    : TSayfa(Sayfa::IstekOneri, parent) {
    m_liste = new QLabel(this);
    m_liste->setObjectName(QStringLiteral("istekListesiLabel"));
    auto* l = new QVBoxLayout(this);
    l->addWidget(m_liste);
}

void TIstekSayfasi::goster(const QString& cari, const QStringList& istekler) {
    m_liste->setText(cari + QStringLiteral(": ") + istekler.join(QStringLiteral(", ")));
}

void TIstekSayfasi::yetkileriUygula(const CariYetkileri& y) {
    // A customer who may not order may not ask for products either.
    setEnabled(y.siparisGecebilme);
}

void IstekEklentisi::kaydet(EklentiKaydi& kayit) {
    ProgramNesneleri& program = kayit.program();

    // The toolbar page, and the permission flag it obeys.
    SayfaKaydi sayfa;
    sayfa.sayfa = Sayfa::IstekOneri;
    sayfa.olustur = [this](QWidget* ebeveyn) { return m_sayfa = new TIstekSayfasi(ebeveyn); };
    sayfa.yetkiler = {&CariYetkileri::siparisGecebilme};
    kayit.sayfa(std::move(sayfa));

    // A step of the start-up sequence.
    kayit.adim(BaslangicNoktasi::FiltreListeleri, [this, &program] {
        cari = program.user().CariKodu;
        if (m_sayfa)
            m_sayfa->goster(cari, istekler);
    });

    // A timer on the program's clock, and a shutdown step.
    kayit.zamanlayici(kAralikMs, [this] { ++tikSayisi; });
    kayit.kapanis(KapanisNoktasi::Zamanlayicilar, [this] { kapandi = true; });

    // An action on the catalogue's product grids: offered for a product
    // with a code, Ctrl+I.
    m_urunEylemleri.ekle({
        QStringLiteral("İsteklere Ekle"),
        QStringLiteral("istegeEkleAction"),
        QStringLiteral("Ctrl+I"),
        [](const Urun& u) { return !u.stokKodu.isEmpty(); },
        [this](const Urun& u) {
            istekler << u.stokKodu;
            if (m_sayfa)
                m_sayfa->goster(cari, istekler);
        },
    });
}
