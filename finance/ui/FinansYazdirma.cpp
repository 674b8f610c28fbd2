/*
 * Fetches a report from the account or the ageing object and opens it in the print preview. A
 * database failure from the fetch or from the preview goes to sorguHatasiBildir and stops there;
 * an empty result ends quietly or with a message.
 */
#include "FinansYazdirma.h"

#include "CariHesap.h"
#include "Messages.h"
#include "RaporCizici.h"
#include "Yaslandirma.h"

void cariHesapYazdir(TCariHesap& hesap, const QString& cariKodu, const RaporSablonu& sablon,
                     QWidget* ebeveyn) {
    const auto rapor = hesap.CariHesapDokumu(cariKodu, sablon);
    if (!rapor) {
        sorguHatasiBildir(rapor.error());
        return;
    }
    if (!*rapor)
        return; // an empty statement prints nothing
    const Result<void> r = raporuOnizle(**rapor, ebeveyn);
    if (!r)
        sorguHatasiBildir(r.error());
}

void yaslandirmaYazdir(TYaslandirma& yaslandirma, const QString& cariKodu, QWidget* ebeveyn) {
    const auto sonuc = yaslandirma.YaslandirmaRaporu(cariKodu, yaslandirmaSablonu());
    if (!sonuc) {
        sorguHatasiBildir(sonuc.error());
        return;
    }
    // An output caution does not stop anything: the report below is still previewed.
    hataGoster(sonuc->ciktiHatasi);
    if (!sonuc->rapor) {
        MesajGoster(QStringLiteral("Müşterinin borcu bulunmamaktadır."), MesajOlumlu);
        return;
    }
    const Result<void> r = raporuOnizle(*sonuc->rapor, ebeveyn);
    if (!r)
        sorguHatasiBildir(r.error());
}
