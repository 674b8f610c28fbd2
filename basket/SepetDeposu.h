#pragma once

#include "Result.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

class TProgramUser;

// Every statement that reads or writes the basket table tb_sepet and the
// basket procedures, for the current user and the customer worked for. No
// widgets, no messages: each call returns its result or the database error.
//
// One line per customer and product: the server refuses a second line of
// the same product for a customer (error 2627, unique key UX_SEPET_SATIR).
// yaz() turns such a refusal into an update of the line that is there, and
// an update of a line that another user deleted meanwhile into an insert,
// so two users adding one product at once end with one line, and a confirm
// repeated after a lost connection never adds a second one.
class TSepetDeposu {
public:
    using Baglanti = std::function<QSqlDatabase()>;
    TSepetDeposu(Baglanti baglanti, const TProgramUser& user);

    // Reopens the connection quietly (true when it is open again). yaz()
    // calls it once when a write failed because the connection was lost,
    // and writes again: a confirm after the server came back succeeds
    // without the user doing anything else.
    void setBaglantiYenileyici(std::function<bool()> yenile) { m_yenile = std::move(yenile); }

    // The line of a product in the current customer's basket (the first one
    // when a server allows more).
    struct MevcutSatir {
        int inckeyno = 0;
        double miktar = 0.0;
        double cepIsk = 0.0;
        QString kayitId;
        QString spNot;
        double ozelFiyat = 0.0;
    };
    Result<std::optional<MevcutSatir>> mevcutSatir(const QString& stokKodu) const;

    // What the add-to-basket dialog writes. kayitNumarasi 0: a new line.
    struct Yazim {
        QString stokKodu;
        double miktar = 0.0;
        double cepIsk = 0.0;
        QString spNot;
        double ozelFiyat = 0.0;
        int kayitNumarasi = 0;
    };
    // Inserts or updates the line (see above).
    Result<void> yaz(const Yazim& y) const;

    // The listing: rows of ap_Sepet and its four output totals.
    struct Toplamlar {
        double brutTutar = 0.0;
        double satirIsk = 0.0;
        double toplamIsk = 0.0;
        double kdv = 0.0;
    };
    // The listing columns the client reads, in order.
    static const QStringList& listeKolonlari();
    struct Liste {
        QStringList kolonlar;            // listeKolonlari()
        QList<QList<QVariant>> satirlar; // one value per column
        Toplamlar toplamlar;
    };
    Result<Liste> listele(bool tumSepet) const;

    // ap_SepetKarsilanabilirTutar: TOPLAMTUTAR and KDVTUTAR, or nothing
    // when the server returns no row.
    struct Karsilanabilir {
        double toplam = 0.0;
        double kdv = 0.0;
    };
    Result<std::optional<Karsilanabilir>> karsilanabilir(bool tumSepet) const;

    // "Tümünü Seç": every line of the customer (or the user's lines).
    Result<void> tumunuOnayla(bool onay, bool tumSepet) const;
    // The approval of one line.
    Result<void> satirOnayla(int inckeyno, bool onay) const;
    // "Satır Sil" and "Tüm Sepeti Sil".
    Result<void> satirSil(int inckeyno) const;
    Result<void> sepetiSil(bool tumSepet) const;

    // The basket insert statement (:cari_kodu, :stok_kodu, :miktar,
    // :plasiyermi, :plasiyer_kodu, :terminal_no, :cep_isk, :kayit_id,
    // :sp_not, :OZELFIYAT), for writers outside the add-to-basket flow.
    static const QString& ekleSql();

    // The recording-user values every write carries.
    QString plasiyermi() const;
    QString plasiyerKodu() const;
    QString kayitId() const;

private:
    // 1 when the line was inserted, 0 when the server refused a second
    // line of the product (the caller updates the one there), or the error.
    Result<int> ekle(const Yazim& y) const;
    // Rows the update changed, or the error.
    Result<int> guncelle(const Yazim& y) const;
    Result<void> yazBirKez(const Yazim& y) const;

    Baglanti m_baglanti;
    std::function<bool()> m_yenile;
    const TProgramUser& m_user;
};
