/*
 * Reads a customer's overdue debt from a server stored procedure and, when the settings enable the
 * check and the amount is above the configured floor, shows a caution message. VadeKontrol drives
 * the path: it checks the settings switch, queries through VadesiGecmisBorc, then formats through
 * uyariMetni. A query failure is passed back to the caller and nothing is shown.
 */
#include "VadeKontrol.h"

#include "Messages.h"
#include "ProgramUser.h"
#include "Properties.h"

#include <QLocale>

TVadeKontrol::TVadeKontrol(Baglanti baglanti, const TProperties& props, const TProgramUser& user)
    : m_baglanti(std::move(baglanti))
    , m_props(props)
    , m_user(user) {}

Result<double> TVadeKontrol::VadesiGecmisBorc(const QString& cariKod, int gecmisGun) const {
    sql::Query q(m_baglanti());
    if (!q.prepare(QStringLiteral("EXEC ap_VadeKontrolSistemi :CARIKOD,:VADE")))
        return q.error();
    q.bind(QStringLiteral("CARIKOD"), cariKod);
    q.bind(QStringLiteral("VADE"), gecmisGun);
    if (!q.exec())
        return q.error();
    double borc = 0.0;
    // When the procedure returns no row, the debt stays 0.0, so uyariMetni warns only if the floor
    // is below zero.
    if (q.next())
        borc = q.value(QStringLiteral("S1")).toDouble();
    // A false next() can mean an error rather than an empty result; this check tells the two
    // apart.
    if (q.error().isError())
        return q.error();
    return borc;
}

std::optional<QString> TVadeKontrol::uyariMetni(double borc, double altLimit, const QString& ek) {
    // Written as !(borc > altLimit) so that a NaN debt also gives no warning; a debt equal to the
    // limit gives none either (debt 100, limit 100).
    if (!(borc > altLimit))
        return std::nullopt;
    // The Turkish locale groups thousands with dots and uses a decimal comma, so 1234.5 becomes
    // "1.234,50".
    const QString tutar = QLocale(QLocale::Turkish, QLocale::Turkey).toString(borc, 'f', 2);
    return QStringLiteral("Vadesi Geçmiş Ödenmeyen Borç Tutarınız ") + tutar + QStringLiteral(" TL Dir.") +
           ek;
}

Result<void> TVadeKontrol::VadeKontrol() const {
    if (!m_props.Vade_UyariSistemi)
        return {};
    const Result<double> borc = VadesiGecmisBorc(m_user.CariKodu, m_props.Vade_GecmisGun);
    if (!borc)
        return borc.error();
    if (const std::optional<QString> metin = uyariMetni(*borc, m_props.Vade_AltLimit, m_props.Vade_Mesaj))
        MesajGoster(*metin, MesajDikkat);
    return {};
}
