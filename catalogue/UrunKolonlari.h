#pragma once

#include <QHash>
#include <QList>
#include <QString>

// The columns of the product grid in their standard order: caption, the
// result column they show (empty: a column without a bound result column)
// and how the value is shown. The basket grid takes the same list and
// changes what differs (docs/catalogue.md, "The product grid").
enum class KolonTuru {
    Metin,     // text as it is
    Miktar,    // quantity ",0.;-,0." (thousands separator, no decimals)
    Fiyat,     // price ",0.00;-,0.00"
    Maliyet,   // cost: two decimals and " TL"
    Oran,      // whole percent
    Sayi,      // plain number
    Bakiye,    // coloured stock quantity (main warehouse: factory flag counts)
    Ikon,      // an icon from the coded value (Ikon below)
    Resim,     // picture icon, or the picture itself in the catalogue view
    TarihSaat, // date and time "dd.MM.yyyy HH:mm"
    Onay,      // a check box (the basket's approval); the model that has one edits it
};

// The icon tables of the coded columns.
enum class IkonTablosu {
    Yok,
    StokDurum,   // 1VAR 5YOK 2KRT 3YOL 4SU 3ARA 3MAL 3TOP
    AlimSepet,   // STOKICON: 1 2 3 4 12 13 14 23 24 34 123 124 134 234 1234
    Muadil,      // 1, 2
    Tamamlayici, // 1
    Kampanya,    // 1, 2
    KmpAciklama, // 1
    Not,         // 1
    Fabrika,     // 1
    Resim,       // 1
};

// What a cell's hint is built from (UrunSunumu::ipucu).
enum class IpucuTuru {
    Yok,
    StokAna,   // "Stok ": the main warehouse's status
    StokDiger, // "2", "3", "4": other warehouses
    AlimSepet,
    ListeFiyati,
    SatisFiyati, // the value of the column before it
    Kampanya,
    Muadil,
    Tamamlayici,
    Not,
    Fabrika,
};

struct UrunKolonu {
    QString baslik; // caption
    QString alan;   // result column; empty: none bound
    KolonTuru tur = KolonTuru::Metin;
    IkonTablosu ikon = IkonTablosu::Yok;
    IpucuTuru ipucu = IpucuTuru::Yok;
    QString nesneAdi;     // a stable name for settings and tests ("stokKodu")
    bool kalin = false;   // bold on white
    bool anaDepo = false; // Bakiye: the main warehouse (blue when at the factory)
    bool gorunur = true;
    int genislik = 80;
};

// A column (captions in UTF-8, result column and name in Latin-1).
UrunKolonu urunKolonu(const char* baslik, const char* alan, const char* nesneAdi,
                      KolonTuru tur = KolonTuru::Metin, int genislik = 80, bool gorunur = true);

// The product grid's columns, standard order and captions.
QList<UrunKolonu> urunGridiKolonlari();

// The index of a column by its object name; -1 when there is none.
int kolonBul(const QList<UrunKolonu>& kolonlar, const QString& nesneAdi);

// Who shows and hides which columns: the customer's permissions and the
// column settings each decide for some columns by object name. A column
// that an owner decides for is shown only when every owner deciding for it
// shows it; the others keep their visibility.
class KolonGorunurlukleri {
public:
    // The decisions of one owner ("yetki", "ayar"), replacing its earlier ones.
    void ayarla(const QString& sahip, const QHash<QString, bool>& kararlar) { m_sahipler[sahip] = kararlar; }
    // The columns with the owners' decisions applied; true when any changed.
    bool uygula(QList<UrunKolonu>& kolonlar) const;

private:
    QHash<QString, QHash<QString, bool>> m_sahipler;
};
