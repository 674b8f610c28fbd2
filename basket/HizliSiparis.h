#pragma once

#include "HizliSiparisDeposu.h"
#include "HizliSiparisGirdisi.h"
#include "Result.h"

#include <QList>
#include <QString>

#include <functional>

class TProgramUser;
class TProperties;

// The quick order's logic ("Hızlı Sipariş"): the input lines, what the
// server found for each, the state and reason of every line, the choices
// the user makes (one of several products, the carton question, the
// product's warning, a corrected code or quantity), and "Sepete Ekle" in
// batches with progress and cancel. The window (basket/ui) only wires it.
//
// A line's product gets the add-to-basket dialog's rules: a list price of 0
// is not sold, the quantity must be a multiple of the minimum, the carton
// question is offered (the quantity changes only where the user agrees),
// the product's warning must be accepted, and a customer who may not order
// (or is locked for everything) gets no line. Lines that resolve to the
// same product are merged into the first of them (quantities added).
class THizliSiparis {
public:
    THizliSiparis(THizliSiparisDeposu& depo, const TProgramUser& user, const TProperties& props);

    enum class Durum {
        Bulundu,    // one product, nothing stands in the way
        Birden,     // several products match: the user chooses one
        Bulunamadi, // no product matches
        Engelli,    // a product, but a rule refuses it (the reason says which)
        Onay,       // the product's warning waits to be accepted
        Hatali,     // the input line itself cannot be used
        Birlesti,   // merged into an earlier line of the same product
        Eklendi,    // written to the basket
    };
    static QString durumMetni(Durum d);

    struct Satir {
        hizli_siparis::GirdiSatiri girdi;
        QList<THizliSiparisDeposu::Urun> adaylar; // the products that match
        int secilen = -1;                         // index into adaylar
        bool koliyeTamamla = false;               // the user agreed to whole cartons
        bool uyariKabul = false;                  // the user accepted the product's warning
        // Derived by degerlendir():
        Durum durum = Durum::Hatali;
        QString neden;           // why the line is not added, or what happens to it
        int miktar = 0;          // the quantity to write (merged, cartons when agreed)
        bool koliSorusu = false; // the carton question applies
        int birlestigi = -1;     // index of the line it was merged into
        const THizliSiparisDeposu::Urun* urun() const {
            return secilen >= 0 && secilen < adaylar.size() ? &adaylar[secilen] : nullptr;
        }
    };

    // New input: the lines replace what was there; nothing is looked up yet.
    void girdiAyarla(const QList<hizli_siparis::GirdiSatiri>& satirlar);
    // New input read from the clipboard or a file: the table and its
    // guessed (or chosen) columns; the lines are made and looked up.
    Result<void> tabloAyarla(const hizli_siparis::Tablo& tablo, const hizli_siparis::KolonEslemesi& esleme);
    // The user says what a column is, or whether the first line is a
    // header; the lines are made again and looked up.
    Result<void> kolonRoluDegistir(int kolon, hizli_siparis::Kolon rol);
    Result<void> baslikDegistir(bool baslikVar);
    const hizli_siparis::Tablo& tablo() const { return m_tablo; }
    const hizli_siparis::KolonEslemesi& esleme() const { return m_esleme; }
    // "N satır: ..." — how many lines are in each state.
    QString ozet() const;
    // Looks up every usable line that has not been looked up (one call for
    // all of them).
    Result<void> coz();
    const QList<Satir>& satirlar() const { return m_satirlar; }

    // The user's corrections and choices. A changed code is looked up again
    // at once; the others only re-evaluate the lines.
    Result<void> kodDegistir(int satir, const QString& kod);
    void miktarDegistir(int satir, const QString& metin);
    void sec(int satir, int aday);
    void koliyeTamamla(int satir, bool evet);
    void tumunuKoliyeTamamla(bool evet); // every line the question applies to
    void uyariKabul(int satir, bool evet);
    void tumUyarilariKabul(bool evet);

    // Counts for the window's summary.
    int sayi(Durum d) const;
    int eklenecekSayisi() const { return sayi(Durum::Bulundu); }

    // "Sepete Ekle": every line in state Bulundu, in batches of parca lines,
    // each batch written all or none. ilerleme(written, total) runs after
    // each batch; returning false stops before the next one (cancel).
    // Written lines become Eklendi; when a batch fails its lines keep their
    // state with the error as their reason, and nothing after it is tried.
    struct EklemeSonucu {
        int eklenen = 0;     // new basket lines
        int guncellenen = 0; // existing basket lines updated
        bool iptal = false;
        sql::Error hata;
    };
    EklemeSonucu sepeteEkle(const std::function<bool(int, int)>& ilerleme = {}, int parca = 500);

    // The reasons, in the system's words.
    static QString bulunamadiMetni();
    static QString birdenMetni(int n);
    static QString yetkiYokMetni();
    static QString birlestiMetni(int satirNo);

private:
    void degerlendir();
    void adaylariAyarla(Satir& s, QList<THizliSiparisDeposu::Urun> adaylar);

    THizliSiparisDeposu& m_depo;
    const TProgramUser& m_user;
    const TProperties& m_props;
    QList<Satir> m_satirlar;
    QList<bool> m_arandi; // per line: looked up
    hizli_siparis::Tablo m_tablo;
    hizli_siparis::KolonEslemesi m_esleme;
};
