#include "SiparisEklentisi.h"

#include "DataListeModul.h"
#include "Platform.h"
#include "ProgramUser.h"
#include "Properties.h"
#include "SepetEklentisi.h"
#include "SepetSayfasi.h"
#include "SiparisBilgi.h"
#include "SiparisBilgiForm.h"
#include "SiparisGonder.h"
#include "SiparisPaneli.h"
#include "VadeKontrol.h"

SiparisEklentisi::SiparisEklentisi(QWidget* pencere, SepetEklentisi& sepet)
    : m_pencere(pencere)
    , m_sepet(sepet) {}

SiparisEklentisi::~SiparisEklentisi() = default;

TSiparisPaneli* SiparisEklentisi::panel() const {
    return m_panel;
}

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

void SiparisEklentisi::kaydet(EklentiKaydi& kayit) {
    ProgramNesneleri& program = kayit.program();
    const auto baglanti = [&program] { return program.dm().dbSirket(); };
    m_vade = std::make_unique<TVadeKontrol>(baglanti, program.props(), program.user());
    m_gonder = std::make_unique<TSiparisGonder>(baglanti, program.user(), program.props(), *m_vade);

    m_sepet.sayfaEkiEkle([this, &program](TSepetSayfasi& sayfa) {
        m_panel = new TSiparisPaneli(*m_gonder, sayfa, program.props(), &sayfa);
        sayfa.islemAlaniEkle(m_panel);
        TSiparisGonder::Baglantilar b;
        b.bekleyeniGonder = [&sayfa] { sayfa.bekleyeniGonder(); };
        b.girdi = [this] { return m_panel ? m_panel->girdi() : SiparisGirdisi{}; };
        b.musteriYukle = [&program] {
            return program.musteriSecim().MusteriYukle(program.user().CariKodu, program.user().TerninalNo);
        };
        b.siparisBilgiAl = [this, &program] { return siparisBilgiAl(program); };
        // The virtual-POS page is not built yet: the payment address opens
        // outside the program (PosExternal or not).
        b.adresAc = [](const QUrl& adres) { return platform::openUrl(adres); };
        b.hataBildir = [&program](const sql::Error& e) { program.hataYakala(e); };
        b.baglantiYenile = [&program] {
            QSqlDatabase db = program.dm().dbSirket();
            db.close();
            return db.open();
        };
        m_gonder->setBaglantilar(std::move(b));
    });
}
