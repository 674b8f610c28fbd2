#include "KolonAyarlariEklentisi.h"

#include "DataListeModul.h"

void KolonAyarlariEklentisi::kaydet(EklentiKaydi& kayit) {
    m_program = &kayit.program();
    kayit.adim(BaslangicNoktasi::GridDuzenleri, [this] { uygula(); });
}

void KolonAyarlariEklentisi::uygula() {
    if (!m_program)
        return;
    // Read again each time: the settings live on the server only.
    const Result<KolonKarari> karar =
        kolonKarariOku(m_program->dm().dbSirket(), m_program->user(), m_program->props());
    if (!karar) {
        m_program->hataYakala(karar.error());
        return;
    }
    m_uygulayicilar.uygula(*karar);
}
