#pragma once

#include "Result.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>

class TProgramUser;

// The lock of a waiting order ("Kilitle / Aç" of the incoming-order list)
// without its window. A locked order ("E") opens and transfers only after it
// is unlocked with its password.
//
// The password never leaves the server once typed: the lock stores its
// digest (passwordDigest, as user passwords are kept) and the unlock lets the
// server compare the digest of what is typed, so a different letter case is a
// different password on every server.
class TSiparisKilit {
public:
    using Baglanti = std::function<QSqlDatabase()>;
    // What the list gives of its current row.
    struct Siparis {
        qlonglong siparisNo = 0;
        QString kilitli;  // "E" locked
        QString aciklama; // KILIT_ACIKLAMA
    };
    static constexpr int kAciklamaUzunlugu = 150;

    TSiparisKilit(Baglanti baglanti, const TProgramUser& user, Siparis siparis);

    const Siparis& siparis() const { return m_siparis; }
    bool kilitliMi() const { return m_siparis.kilitli == QLatin1String("E"); }
    // "Sipariş Kilitle" for a free order, "Sipariş Kilit Aç" otherwise.
    QString baslik() const;

    // "Tamam". SifreBos: nothing happens (the cursor stays in "Şifre");
    // SifreHatali: the caution was shown, nothing changed; Kilitlendi and
    // KilitAcildi: the positive message was shown.
    enum class Sonuc { SifreBos, SifreHatali, Kilitlendi, KilitAcildi };
    Result<Sonuc> tamam(const QString& sifre, const QString& aciklama);

    static QString kilitMesaji();
    static QString acmaMesaji();
    static QString hataliSifreMesaji();

private:
    Baglanti m_baglanti;
    const TProgramUser& m_user;
    Siparis m_siparis;
};
