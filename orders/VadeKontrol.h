#pragma once

#include "Result.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>

class TProperties;
class TProgramUser;

// The overdue-debt warning: after the login, after each customer change
// and before an order is sent. The debt comes from the server
// ("EXEC ap_VadeKontrolSistemi :CARIKOD,:VADE", column S1 of its row);
// the settings decide whether to ask (Vade_UyariSistemi), how many days
// late counts (Vade_GecmisGun), from which amount to warn (Vade_AltLimit,
// strictly above it) and what to add to the text (Vade_Mesaj). The warning
// never blocks the caller.
class TVadeKontrol {
public:
    using Baglanti = std::function<QSqlDatabase()>;
    TVadeKontrol(Baglanti baglanti, const TProperties& props, const TProgramUser& user);

    // S1 of ap_VadeKontrolSistemi for a customer with a number of days.
    Result<double> VadesiGecmisBorc(const QString& cariKod, int gecmisGun) const;

    // The warning for an overdue debt, or nothing when the debt is not
    // above altLimit: "Vadesi Geçmiş Ödenmeyen Borç Tutarınız " + the debt
    // as "###,##0.00" + " TL Dir." + ek (no separator).
    static std::optional<QString> uyariMetni(double borc, double altLimit, const QString& ek);

    // The check for the current customer: nothing unless Vade_UyariSistemi
    // is set; otherwise the debt is read and, when it is above the limit,
    // shown as a caution. A failure to read it is returned (nothing shown).
    Result<void> VadeKontrol() const;

private:
    Baglanti m_baglanti;
    const TProperties& m_props;
    const TProgramUser& m_user;
};
