#pragma once

#include "FinansModelleri.h"
#include "Rapor.h"
#include "Result.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QUrl>

#include <functional>
#include <optional>

class TProgramUser;
class TProperties;

// The finance page's account logic: the movements and their totals, the
// monthly debt strip, the statements, the double-click on a movement, the
// operation password, BA/BS and the bank accounts. No widget in it.

// The balance box under the movement grid.
struct BakiyeGosterimi {
    double borcToplami = 0;
    double alacakToplami = 0;
    double bakiye = 0; // always shown positive
    QString baslik;    // "Borç Bakiye" or "Alacak Bakiye"; empty before the first fetch
};
// Debit − credit > 0: "Borç Bakiye"; otherwise "Alacak Bakiye" with the
// difference's opposite (a zero balance shows under "Alacak Bakiye").
BakiyeGosterimi bakiyeHesapla(double borc, double alacak);

// What a double-click on a movement asks the window to do.
struct CiftTiklamaEylemi {
    enum Tur { Yok, AdresAc, FaturaAc };
    Tur tur = Yok;
    QUrl adres;       // AdresAc
    QString faturaNo; // FaturaAc
    QDateTime tarih;  // FaturaAc
};

// The e-document viewer's address for an invoice: base + "/home/index?
// MusteriId=..&uuid=..&Tip=..", every value encoded.
QUrl eBelgeAdresi(const QString& tabanAdres, const QString& musteriId, const QString& uuid,
                  const QString& tip);

// The e-document viewer's base address when Ayarlar.ini has none
// ([Finans] EBelgeAdresi).
inline constexpr char kEBelgeTabanAdresi[] = "https://ebelge.example.com";

// The operation password's check.
enum class IslemSifresiSonucu { SatirYok, Yanlis, Dogru };

class TCariHesap {
public:
    TCariHesap(std::function<QSqlDatabase()> baglanti, const TProgramUser& user, const TProperties& props);

    CariHareketModeli& hareketler() { return m_hareketler; }
    AylikBorcModeli& aylikBorc() { return m_aylikBorc; }
    BabsModeli& babs() { return m_babs; }
    BankaModeli& bankalar() { return m_bankalar; }
    const BakiyeGosterimi& bakiye() const { return m_bakiye; }

    // "Cari Hesap Getir" for the current customer: the movements, the
    // totals and (when AylikBorcGoster is set) the monthly strip. An error
    // reading the totals is returned in toplamHatasi and the fetch goes on.
    struct GetirSonucu {
        sql::Error toplamHatasi;
    };
    Result<GetirSonucu> CariHesapGetir();
    // A customer change: the grid, the totals and the monthly strip empty.
    void temizle();

    // The statement of a customer code (current year); no rows: no report.
    Result<std::optional<Rapor>> CariHesapDokumu(const QString& cariKodu, const RaporSablonu& sablon);
    // The previous year's statement of the current customer; no rows: no
    // report (the window shows "Önceki seneden cari hareketi bulunmamaktadır.").
    Result<std::optional<Rapor>> OncekiSeneDokumu(const RaporSablonu& sablon);

    // What a double-click on column `kolon` of row `satir` does.
    CiftTiklamaEylemi ciftTiklama(int kolon, int satir) const;

    // The password of the current user's terminal (sifre1..sifre12 of
    // tb_carisabit), compared as the password digest.
    Result<IslemSifresiSonucu> IslemSifresiKontrol(const QString& sifre);

    // BA/BS of the current customer, or of every customer (null code).
    Result<void> BabsYukle(const std::optional<QString>& cariKodu);
    Result<void> BankalariYukle();

    // The long report procedures' command time-out.
    static constexpr int kRaporZamanAsimi = 90;

private:
    Result<Rapor> raporKur(const RaporSablonu& sablon, FinansModeli& satirlar, double borc, double alacak,
                           const QStringList& cari);

    std::function<QSqlDatabase()> m_baglanti;
    const TProgramUser& m_user;
    const TProperties& m_props;
    CariHareketModeli m_hareketler;
    AylikBorcModeli m_aylikBorc;
    BabsModeli m_babs;
    BankaModeli m_bankalar;
    BakiyeGosterimi m_bakiye;
};

// The statement report's data-set columns and names.
QStringList dokumAlanlari();
QStringList dokumRaporAdlari();
