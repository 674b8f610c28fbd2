#pragma once

#include "Result.h"
#include "UrunYukleyici.h"

#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class TProgramUser;
class UrunModeli;

// The product search of the search page, apart from its widgets: the
// criteria, the procedure's fourteen parameters, the search log row, the
// empty-result text and the history of the last 21 searches.

// The filter panel's values.
struct AramaKriterleri {
    // Value lists: the chosen entry's index (-1 none), value and text.
    int anaKategori = -1;
    QString anaKategoriDeger, anaKategoriMetin;
    int altKategori = -1;
    QString altKategoriDeger, altKategoriMetin;
    int altKategori2 = -1;
    QString altKategori2Deger, altKategori2Metin;
    QString hizli;     // quick text
    QString tedarikci; // supplier
    bool kampanya = false;
    bool yeni = false;
    QString aracMarka, aracModel;
    int stokDurumu = -1; // -1 none, 0 the blank entry, 1..8 S1..S8
    // Hidden unless a company-brand variation shows them.
    QString orjinalKodu, grupKodu;
    bool yedek = false;
    // Filled by other windows for special searches.
    QString muadil, tamamlayici;
};

// One entry of the search history.
struct TArama {
    QString Hizli;
    bool Kmp = false;
    bool Yeni = false;
    int StokDurumu = -1;
    QString Tedarikci, AracMarka, AracModel, OrjinalKodu, GrupKodu;

    bool operator==(const TArama&) const = default;
};

// The last 21 searches and a cursor, in memory only.
class AramaGecmisi {
public:
    static constexpr int kBoyut = 21;
    // Drops entry 0, moves the others down and stores the criteria in entry 20.
    void ekle(const TArama& arama);
    // Moves the cursor one step back (from 0 to 20) and returns that entry.
    const TArama& geri();
    void imleciSifirla() { m_imlec = 0; }
    int imlec() const { return m_imlec; }
    const TArama& kayit(int i) const { return m_kayitlar.at(std::size_t(i)); }

private:
    std::array<TArama, kBoyut> m_kayitlar{};
    int m_imlec = 0;
};

// The stock-status filter entries: a blank one, then S1..S8 with their texts.
struct StokDurumSecenegi {
    QString deger;
    QString metin;
};
const QList<StokDurumSecenegi>& stokDurumSecenekleri();

// How a client installation re-uses the category parameters (the company-
// brand variation of the search parameters).
enum class ParametreVaryasyonu {
    Yok,
    YedekAltGrup2,                 // the spare box sends ALTGRUP2 as "E"
    YedekAltGrup1GrupKoduAltGrup2, // the spare box sends ALTGRUP1 "E"; a group code sends ALTGRUP2 "E"
    OrjinalVeGrupKodu,             // ANAGRUP carries the maker's part number, ALTGRUP1 the group code
};
// Company-brand code -> variation. Client configuration: ships empty.
const QHash<QString, ParametreVaryasyonu>& parametreVaryasyonlari();

// A change of the search page that a company-brand variation makes.
struct ArayuzDegisikligi {
    enum class Tur {
        KolonBasligi, // a grid column's caption (hedef: the column's object name)
        KolonGizle,
        KolonGoster,
        KolonBagla,    // bind a grid column to another result column (deger)
        KontrolGoster, // a control of the filter panel (hedef: its object name)
        KontrolGizle,
        Etiket,       // a label's text
        AraYaziniz,   // the call-us text and the matching stock-status entry
        AltKategori2, // load the sub-category 2 list
    };
    Tur tur;
    QString hedef;
    QString deger;
};
// Company-brand code -> the changes of its installation, applied once after
// login. Client configuration: ships empty.
const QHash<QString, QList<ArayuzDegisikligi>>& arayuzVaryasyonlari();

// The procedure's parameters, in the statement's order.
UrunYukleyici::Parametreler aramaParametreleri(const AramaKriterleri& k, const TProgramUser& user,
                                               ParametreVaryasyonu varyasyon = ParametreVaryasyonu::Yok);
// True when any criterion is given (a stock-status entry counts, the blank
// one too).
bool kriterVar(const AramaKriterleri& k);
// The readable description logged as KISIT1.
QString aramaAciklamasi(const AramaKriterleri& k);
// The caution for a search without rows; empty: no message.
QString bosSonucMetni(const AramaKriterleri& k);
TArama gecmisKaydi(const AramaKriterleri& k);
// "EXEC ap_Liste :METIN,..." (ap_ListeNew in the catalogue view).
QString listeSql(bool katalogGorunum);

// ---- the filter panel's lists and the product information text

// An entry of a value list: value and text.
struct ListeOgesi {
    QString deger;
    QString metin;
    bool operator==(const ListeOgesi&) const = default;
};

// "EXEC ap_Marka": MARKA of each row.
Result<QStringList> tedarikciler(const QSqlDatabase& db);
// "EXEC ap_AracMarka" / "EXEC ap_AracModel :MARKA": the first column of each row.
Result<QStringList> aracMarkalari(const QSqlDatabase& db);
Result<QStringList> aracModelleri(const QSqlDatabase& db, const QString& marka);
// "EXEC ap_AnaKategori", "EXEC ap_AltKategori :KOD" (KOD: the main value
// followed by "%"), "EXEC ap_AltKategori2": value and text of each row.
Result<QList<ListeOgesi>> anaKategoriler(const QSqlDatabase& db);
Result<QList<ListeOgesi>> altKategoriler(const QSqlDatabase& db, const QString& anaDeger);
Result<QList<ListeOgesi>> altKategoriler2(const QSqlDatabase& db);
// The supplier list window's brands (VW_LISTE).
Result<QStringList> tedarikciListesi(const QSqlDatabase& db);
// The product information text of the F12 panel (TBLSTOKBIL, the code in
// the ERP's letter form); empty when there is none.
Result<QString> urunBilgisi(const QSqlDatabase& db, const QString& stokKodu);

// The search: checks, starting the load into the model, and what follows
// when the rows are in (the empty-result message, the log row, the history).
class TAramaMantigi : public QObject {
    Q_OBJECT
public:
    struct Baglam {
        std::function<QSqlDatabase()> baglanti; // the company connection
        const TProgramUser* user = nullptr;
        QString companyBr;                     // FCompanyBr: the parameter variation
        bool qynHost = true;                   // the settings flag QYNHost: no connection check
        std::function<bool()> baglantiKontrol; // re-opens a lost connection (BaglantiKontrol)
        std::function<double()> aktifDakika;   // the activity clock in whole minutes
        std::function<int()> loginId;          // BAGLANTIID of the login
    };
    enum class Sonuc { Yetkisiz, KriterYok, BaglantiYok, Basladi };

    TAramaMantigi(Baglam baglam, UrunModeli& model, UrunYukleyici& yukleyici, QObject* parent = nullptr);

    bool katalogGorunum = false;

    // Runs a search. Without the right or a criterion it shows the caution
    // and starts nothing (the previous result stays). Otherwise the result
    // is closed and the load starts; bitti() follows when the rows are in.
    Sonuc Bul(const AramaKriterleri& kriterler);
    // Abandons a running load (Escape, a new search, "Temizle").
    void birak();
    bool yukleniyor() const;
    // "Temizle": the result is closed and the history cursor goes to 0.
    void temizle();
    AramaGecmisi& gecmis() { return m_gecmis; }

signals:
    // The rows of a search are in: its row count (0: the empty-result
    // message was shown). The search was logged.
    void bitti(int satirSayisi);
    // The load or the log row failed; the window hands it to the handler.
    void hata(const sql::Error& hata);

private:
    void yuklemeBitti(int no, int satirSayisi, const sql::Error& hata);
    Result<void> logYaz(const AramaKriterleri& k, int satirSayisi);

    Baglam m_baglam;
    UrunModeli& m_model;
    UrunYukleyici& m_yukleyici;
    AramaGecmisi m_gecmis;
    AramaKriterleri m_son; // the criteria of the running load
    int m_no = 0;
};
