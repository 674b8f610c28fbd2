/*
 * Wires the column settings into the program. kaydet stores the program objects, schedules uygula
 * at the GridDuzenleri start-up point and adds the "Alan Ayarları" action, which only the grid
 * named urunGridi offers. uygula reads the decision from the company database and hands it to the
 * registered appliers. ayarlariAc opens the window, or the test's replacement, and applies the
 * settings again only when that returns true.
 */
#include "KolonAyarlariEklentisi.h"

#include "AyarlarPenceresi.h"
#include "DataListeModul.h"

#include <QAbstractItemView>

void KolonAyarlariEklentisi::kaydet(EklentiKaydi& kayit) {
    m_program = &kayit.program();
    kayit.adim(BaslangicNoktasi::GridDuzenleri, [this] { uygula(); });
    // "Alan Ayarları" of the product grid.
    kayit.gridEylemleri().ekle({
        QStringLiteral("Alan Ayarları"),
        QStringLiteral("alanAyarlariAction"),
        QString(),
        [](QAbstractItemView* const& grid) {
            // The action is matched by object name, so renaming the product grid hides it.
            return grid && grid->objectName() == QLatin1String("urunGridi");
        },
        [this](QAbstractItemView* const& grid) { ayarlariAc(grid ? grid->window() : nullptr); },
    });
}

void KolonAyarlariEklentisi::uygula() {
    // Before kaydet has run there is no program, so this call does nothing.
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

void KolonAyarlariEklentisi::ayarlariAc(QWidget* ebeveyn) {
    const bool kaydedildi = m_acici ? m_acici(ebeveyn) : pencereAc(ebeveyn);
    if (kaydedildi)
        uygula();
}

bool KolonAyarlariEklentisi::pencereAc(QWidget* ebeveyn) {
    if (!m_program)
        return false;
    ProgramNesneleri& p = *m_program;
    TAyarlarMantigi mantik(p.user(), p.props());
    const Result<void> okundu = mantik.oku(p.dm().dbSirket());
    if (!okundu) {
        p.hataYakala(okundu.error());
        return false;
    }
    TfrmAyarlar pencere(
        mantik, [&p] { return p.dm().dbSirket(); }, ebeveyn);
    return pencere.exec() == QDialog::Accepted;
}
