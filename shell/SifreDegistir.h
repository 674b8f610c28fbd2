#pragma once

#include "Result.h"
#include "SqlHelper.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>

class TProgramUser;

// The password change window's logic: the checks in their order, the two
// password stores (tb_plasiyer.sifre for sales representatives,
// tb_carisabit.sifre1..sifre12 for customers and the user kinds 3 and 4, by
// terminal) and the mandatory mode. Every value is bound as a parameter.
class TSifreDegistir {
public:
    enum Alan { Yok, EskiSifre, YeniSifre, SifreTekrari };

    struct Sonuc {
        bool degisti = false; // the password was changed: the window closes
        Alan odak = Yok;      // field that gets the focus after a message
    };

    TSifreDegistir(std::function<QSqlDatabase()> baglanti, const TProgramUser& user, bool zorunlu);

    // Mandatory mode: the window cannot be left without a change.
    bool Zorunlu;

    // The application-wide handler for a failed query (default: "Hata : ").
    void setHataBildirimi(std::function<void(const sql::Error&)> bildir) { m_hataBildir = std::move(bildir); }

    // "Tamam": the checks, then the update of the right store.
    Sonuc Tamam(const QString& eski, const QString& yeni, const QString& tekrar);
    // "İptal" or the frame: false (after "İlk şifreyi kesinlikle
    // değiştirmeniz gerekiyor...") while Zorunlu is set.
    bool kapatilabilir();

    // The user kinds whose password is kept in tb_plasiyer.
    static bool plasiyerDeposu(int kullaniciTipi) {
        return kullaniciTipi != 0 && kullaniciTipi != 3 && kullaniciTipi != 4;
    }

private:
    Sonuc plasiyerSifresi(const QString& eski, const QString& yeni);
    Sonuc cariSifresi(const QString& eski, const QString& yeni);
    Sonuc hata(const sql::Error& e);
    Sonuc basarili();

    std::function<QSqlDatabase()> m_baglanti;
    const TProgramUser& m_user;
    std::function<void(const sql::Error&)> m_hataBildir;
};
