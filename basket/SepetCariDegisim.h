#pragma once

#include "Result.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>

class TProgramUser;

// Moving the approved basket lines of the current customer to another
// customer ("Sepette seçili ürünleri Farklı Cariye Aktarma"): the target's
// name check, limited to the representative's own customers, and the move
// (ap_SepetCariDegisim, which refuses an unknown, foreign or same target
// as well). No widgets, no messages.
class TSepetCariDegisim {
public:
    using Baglanti = std::function<QSqlDatabase()>;
    TSepetCariDegisim(Baglanti baglanti, const TProgramUser& user);

    static const QString kYeniKodUyarisi; // "Yeni cari Kod girmelisiniz."
    // The caution for a code the check does not find.
    static QString bulunamadiUyarisi(const QString& kod);

    // Leaving the target field: the customer's name, or nothing when the
    // code is not one of the user's customers.
    Result<std::optional<QString>> cariIsim(const QString& kod) const;

    enum class Sonuc {
        Aktarildi,
        YeniKodYok, // empty or the current customer: kYeniKodUyarisi
        Bulunamadi, // not found by the check: bulunamadiUyarisi, nothing sent
    };
    // The check of "Değiştir" before its question.
    Result<Sonuc> denetle(const QString& hedef) const;
    // "Değiştir" after the question: checks again, then runs the move with
    // the "Tüm Sepet" choice of the basket page.
    Result<Sonuc> aktar(const QString& hedef, bool tumSepet) const;

private:
    Baglanti m_baglanti;
    const TProgramUser& m_user;
};
