#pragma once

#include "Result.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>

class TProgramUser;

// The server side of the quick order: resolving many part numbers in one
// call, and writing many basket lines in one call. Both fill a temporary
// table of the session with bound inserts of many rows each (a handful of
// round trips for thousands of lines), then run one set-based procedure
// (server/schema/65_quick_order_procedures.sql). No widgets, no messages.
class THizliSiparisDeposu {
public:
    using Baglanti = std::function<QSqlDatabase()>;
    THizliSiparisDeposu(Baglanti baglanti, const TProgramUser& user);

    // Reopens a lost connection quietly (true when it is open again); a
    // call that failed because the connection was lost runs once more.
    void setBaglantiYenileyici(std::function<bool()> yenile) { m_yenile = std::move(yenile); }

    // Rows per bound insert into the staging tables: SQL Server takes at
    // most 1000 rows in one VALUES list and 2100 parameters in a statement.
    static constexpr int kGirdiParcasi = 1000; // 2 values a row
    static constexpr int kSepetParcasi = 500;  // 3 values a row

    // A part number to look up, with the number of its input line.
    struct Arama {
        int satir = 0;
        QString kod;
    };
    // A product that matches a line, priced for the current customer.
    struct Urun {
        int satir = 0;
        QString stokKodu;
        int kaynak = 0; // 1 stock code, 2 genuine-part code (ORJİNAL KODU), 3 OEM number
        QString stokAdi;
        QString marka;
        QString ureticiKodu;
        double listeFiat = 0.0;
        double netFiat = 0.0;
        double kdvliNetFiyat = 0.0;
        QString stokDurum, stokDurum1, stokDurum2;
        int fabrikaDurum = 0;
        int minSiparis = 0;
        int koliAdedi = 0;
        QString birim;
        QString uyari;
        int sepetInckeyno = 0; // the customer's basket line of the product, 0: none
        double sepetMiktar = 0.0;
    };
    // Every product that matches each line (none for a line that matches
    // nothing), in line order.
    Result<QList<Urun>> bul(const QList<Arama>& aramalar);

    // A basket line to write. notVar false keeps an existing line's note.
    struct Yazim {
        QString stokKodu; // one line per product
        double miktar = 0.0;
        QString spNot;
        bool notVar = false;
    };
    struct Yazilan {
        QString stokKodu;
        int inckeyno = 0;
        bool yeni = false; // a new line (else an existing one was updated)
    };
    // Writes the lines into the current customer's basket, all or none:
    // the line of a product already there is updated, never doubled.
    // Writing the same lines again changes nothing more.
    Result<QList<Yazilan>> yaz(const QList<Yazim>& satirlar);

    // Statements sent to the server so far (each one a round trip).
    int gidisDonus() const { return m_gidisDonus; }

private:
    Result<QList<Urun>> bulBirKez(const QList<Arama>& aramalar);
    Result<QList<Yazilan>> yazBirKez(const QList<Yazim>& satirlar);

    Baglanti m_baglanti;
    std::function<bool()> m_yenile;
    const TProgramUser& m_user;
    int m_gidisDonus = 0;
};
