#pragma once

#include "Result.h"
#include "SepetDeposu.h"

#include <QString>
#include <QStringList>

#include <optional>

class TProgramUser;
class TRehber;

// The basket page's logic: the listing of the current customer's basket
// with its totals, the selector "Kullanıcı Sepeti" / "Tüm Sepet", approving
// lines, deleting a line, emptying the basket, who may do what, and the
// basket choosers. No widgets: the page (basket/ui/SepetSayfasi.h) shows
// what it holds and turns failures into messages.
class TSepet {
public:
    TSepet(TSepetDeposu& depo, const TProgramUser& user);

    const TProgramUser& user() const { return m_user; }

    // ---- the selector: "Tüm Sepet" (the default) or "Kullanıcı Sepeti"
    bool tumSepet() const { return m_tumSepet; }
    void setTumSepet(bool tum) { m_tumSepet = tum; }

    // ---- the listing
    struct AltToplamlar {
        double brutTutar = 0.0;    // "Brüt Tutar"
        double iskonto = 0.0;      // "İskonto"
        double araToplam = 0.0;    // "Ara Toplam" = gross - discount
        double kdv = 0.0;          // "KDV"
        double genelToplam = 0.0;  // "Genel Toplam" = gross - discount + VAT
        double satirIskonto = 0.0; // the hidden line-discount total
    };
    struct KarsilanabilirToplamlar {
        double toplam = 0.0;      // "Toplam"
        double kdv = 0.0;         // "KDV"
        double genelToplam = 0.0; // "Genel Toplam"
    };
    static AltToplamlar altToplamlar(const TSepetDeposu::Toplamlar& t);

    // What opening the basket brought. The listing and the totals are kept
    // even when a later step failed; each failure is the error of its step,
    // in order (the page shows "Hata : " + text for each).
    struct Acilis {
        QList<sql::Error> hatalar;
    };
    // Opens the basket: the listing, the satisfiable totals when asked for
    // (the box is visible), then the totals. No lines: every total 0.
    Acilis SepetAc(bool karsilanabilirGoster);

    bool acik() const { return m_acik; }
    const TSepetDeposu::Liste& liste() const { return m_liste; }
    bool bos() const { return m_liste.satirlar.isEmpty(); }
    const AltToplamlar& toplamlar() const { return m_toplamlar; }
    const std::optional<KarsilanabilirToplamlar>& karsilanabilir() const { return m_karsilanabilir; }
    // A column of a listed line; invalid when out of range.
    QVariant deger(int satir, const QString& kolon) const;
    // The row of a line key, or -1.
    int satirBul(int inckeyno) const;

    // ---- operations; each needs an open, non-empty listing (otherwise it
    // does nothing and succeeds). The caller opens the basket afterwards.
    // "Tümünü Seç": the caption the check box takes ("Tümünü Seç" ticked,
    // "Tümünü Boşalt" unticked), after approving or clearing every line of
    // the selector's scope.
    static QString tumunuSecBasligi(bool isaretli);
    Result<void> TumunuSec(bool isaretli);
    Result<void> SatirOnayla(int inckeyno, bool onay);
    // Ask before deleting: the question texts.
    static QString satirSilSorusu();
    static QString sepetSilSorusu();
    Result<void> SatirSil(int inckeyno);
    Result<void> TumSepetiSil();

    // Basket-not-empty test of the exit question: the whole basket, any
    // line; any failure answers no.
    bool doluMu();

    // ---- who may do what (the role table)
    bool cepIskontoKolonuGorunur() const; // "CEP %": sales representatives
    bool farkliCariyeAktarabilir() const; // move lines to another customer
    bool excelAktarabilir() const;        // sales support (user type 2)
    bool plasiyerSepetSecici() const;     // Ctrl+M, Ctrl+B: sales representatives
    bool tumSepetSecici() const;          // Ctrl+N: sales support

    // ---- the basket choosers: the lookup and its restriction lines.
    enum class Secici { PlasiyerAcikSepet, TumAcikSepet, MusteriAcikSepet };
    // Ctrl+M, Ctrl+N, Ctrl+B; nothing when the user may not use it.
    std::optional<Secici> seciciTusu(const QString& tus) const;
    // Lookup kind (TRehberListType) and restriction lines of a chooser.
    int rehberTuru(Secici s) const;
    QStringList rehberKisitlari(Secici s) const;

private:
    TSepetDeposu& m_depo;
    const TProgramUser& m_user;
    bool m_tumSepet = true;
    bool m_acik = false;
    TSepetDeposu::Liste m_liste;
    AltToplamlar m_toplamlar;
    std::optional<KarsilanabilirToplamlar> m_karsilanabilir;
};
