#pragma once

#include "Result.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class TProgramUser;
class TProperties;

// The column settings of the product and basket grids: which price, discount
// and stock columns a user sees. They live on the server, in the customer
// master row (tb_carisabit, by cari_kod) for a dealer and in the sales
// representative's row (tb_plasiyer, by plasiyer_giris_kodu) for a
// representative, as integer kl_* columns: 0 off, 1 on, 2 not offered (the
// column stays hidden and the settings window hides its row). Nothing is
// kept in the client: every apply reads the row again.
//
// The grids know their columns by object name (UrunKolonu::nesneAdi);
// this file names them, so layout/ links no grid.

// One setting: its column, its row in the settings window and the columns
// and boxes it shows or hides.
struct KolonAyari {
    QString alan;               // kl_* column of the master row
    QString pencereBasligi;     // row caption; empty: no row (kl_TedarikciDurum)
    int iskonto = 0;            // 1..7: a discount row captioned with IskKolonN
    QStringList urunKolonlari;  // product grid columns
    QStringList sepetKolonlari; // basket grid columns
    // The warehouse columns that follow the setting (product and basket
    // grids alike): warehouse 2 when StokDurum > 1, warehouse 3 when 3.
    QString depo2;
    QString depo3;
    QString toplamKutusu; // basket totals box ("Genel1".."Genel3", "Satir1".."Satir4")
};

// The settings in their fixed order (the window's rows and the UPDATE's).
const QList<KolonAyari>& kolonAyarlari();

// The values of one settings row.
struct KolonAyarDegerleri {
    bool satirVar = false;     // false: no row for the user (every value 0)
    QString baslik;            // kl_baslik: caption of "SATIŞ FİYATINIZ"
    double carpan = 0;         // kl_carpan
    double iskCarpan = 0;      // kl_iskcarpan
    QHash<QString, int> deger; // kl_* → value (missing: 0)

    int operator[](const QString& alan) const { return deger.value(alan, 0); }
};

// Whether a value shows its columns: neither 0 (off) nor 2 (not offered).
inline bool kolonGorunur(int deger) {
    return deger != 0 && deger != 2;
}

// What applying the settings does to the grids and the totals.
struct KolonKarari {
    bool satirVar = false;
    QString satisFiyatiBasligi;          // caption of the product grid's "satisFiyatiniz"
    QHash<QString, bool> urunGridi;      // product grid column → shown
    QHash<QString, bool> sepetGridi;     // basket grid column → shown
    QHash<QString, bool> toplamKutulari; // "Genel1".."Satir4" → shown
    bool genelPanelleri = true;          // the panels of "Genel1".."Genel3"
    bool satirPanelleri = true;          // the panels of "Satir1".."Satir3"
    bool puan = false;                   // product grid "Puan", finance "Kazanılan Puanlar"
    bool puanDegeri = false;             // product grid "Stok puan Değeri"
};

// The decision for a settings row and the settings StokDurum,
// PuanUygulamasi and PuanDeger.
KolonKarari kolonKarari(const KolonAyarDegerleri& d, int stokDurum, bool puanUygulamasi, bool puanDeger);

// Which table and key column hold the user's settings.
struct KolonAyarSahibi {
    QString tablo;   // "tb_carisabit" / "tb_plasiyer"
    QString anahtar; // "cari_kod" / "plasiyer_giris_kodu"
    QString kod;     // CariKodu / KullaniciKodu
};
KolonAyarSahibi kolonAyarSahibi(const TProgramUser& user);

// The settings row of the user, read with the code bound as a parameter.
// No row: satirVar false, every value 0, empty caption.
Result<KolonAyarDegerleri> kolonAyarlariniOku(const QSqlDatabase& db, const TProgramUser& user);

// The decision for the user now: reads the row, then kolonKarari.
Result<KolonKarari> kolonKarariOku(const QSqlDatabase& db, const TProgramUser& user,
                                   const TProperties& props);

// Writes the caption, the two multipliers and every settings-window row's
// value (without kl_TedarikciDurum) with one UPDATE of the user's row.
Result<void> kolonAyarlariniYaz(const QSqlDatabase& db, const TProgramUser& user,
                                const KolonAyarDegerleri& d);

// Who applies a decision: the grids register here (the search page, the
// basket page); the column settings call them after login and after every
// "Kaydet".
class KolonAyarUygulayicilari {
public:
    using Uygula = std::function<void(const KolonKarari&)>;
    void ekle(Uygula u) { m_uygulayicilar.push_back(std::move(u)); }
    void uygula(const KolonKarari& k) const {
        for (const Uygula& u : m_uygulayicilar)
            u(k);
    }
    bool bos() const { return m_uygulayicilar.empty(); }

private:
    std::vector<Uygula> m_uygulayicilar;
};
