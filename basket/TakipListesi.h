#pragma once

#include "Result.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <functional>

class TProgramUser;

// The stock watch list of the customer worked for (tb_stoktakiplistesi):
// adding a product with the quantity wanted, the hourly check for watched
// products that came into stock, the ticks of the arrivals window, moving
// the ticked arrivals into the basket, the customer's list and deleting a
// row, and the representatives' list of every watch list. No widgets, no
// messages: each call returns its result or the database error.
class TTakipListesi {
public:
    using Baglanti = std::function<QSqlDatabase()>;
    TTakipListesi(Baglanti baglanti, const TProgramUser& user);

    // Quantities the watch dialog takes.
    static constexpr int kEnAzMiktar = 1;
    static constexpr int kEnCokMiktar = 1000000;

    enum class Ekleme {
        Eklendi,
        ZatenVar,       // the product is on the customer's list already
        MiktarGecersiz, // outside 1..1,000,000: nothing inserted
    };
    // The watch dialog's "Takibe Ekle". A duplicate is found by the check
    // before the insert or, when another terminal added the product in
    // between, by the server's key (2627): either way ZatenVar, one row.
    Result<Ekleme> ekle(const QString& stokKodu, int miktar) const;

    // A watched product whose main-warehouse status is 1VAR or 2KRT.
    struct Gelen {
        int inckeyno = 0;
        QString stokKodu;
        QString stokAdi;
        double miktar = 0.0;
        QString stokDurum;
        bool onay = false;
        QString marka;
        QString ureticiKodu;
    };
    // The check's statement.
    static const QString kDenetimSql;
    Result<QList<Gelen>> gelenler() const;

    // Saves one row's tick (onay 1 or 0).
    Result<void> onayYaz(int inckeyno, bool onay) const;

    // "Sepete Ekle": in one transaction, for each row in order, deletes the
    // watch row and, only when that removed it, inserts the basket line
    // (the row's product and quantity, no pocket discount, note or special
    // price). Commits, or rolls everything back and returns the error. The
    // number of basket lines added. Refuses (an error) while another
    // transaction is open on the connection.
    Result<int> sepeteEkle(const QList<Gelen>& secilenler) const;

    // A row of "Takip Edilecek Stok Listesi" (ap_TakipListesi).
    struct Satir {
        int inckeyno = 0;
        QString stokKodu;
        QString stokAdi;
        QString marka;
        QString ureticiKodu;
        double miktar = 0.0;
        QString stokDurum;
    };
    Result<QList<Satir>> liste() const;
    // "Satır Sil".
    Result<void> satirSil(int inckeyno) const;

    // "Takip Listesi Kontrol" (ap_TakipListesiTum): the columns in order
    // and the rows, for the current user's CariPlasiyerKodu (every
    // customer when it is empty).
    struct Tablo {
        QStringList kolonlar;
        QList<QList<QVariant>> satirlar;
    };
    static const QStringList& tumListeKolonlari();
    Result<Tablo> tumListe() const;

private:
    Baglanti m_baglanti;
    const TProgramUser& m_user;
};
