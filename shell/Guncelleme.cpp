/*
 * Builds the update notice, which is a single message. adres takes Guncelleme/Adres from
 * Ayarlar.ini, trimmed, and falls back to FCompanyWeb when that is blank. mesaj adds the version
 * sentence only for a non-blank gerekenSurum, and the address sentence only when some address
 * exists. sihirbaziCalistir shows that text with MesajDikkat.
 */
#include "Guncelleme.h"

#include "Messages.h"
#include "Properties.h"
#include "Utilities.h"

TGuncellemeBildirimi::TGuncellemeBildirimi(const TProperties& props)
    : m_props(props) {}

QString TGuncellemeBildirimi::adres() const {
    const QString ayar =
        iniRead(TProperties::iniDosyasi(), QStringLiteral("Guncelleme"), QStringLiteral("Adres")).trimmed();
    return ayar.isEmpty() ? m_props.FCompanyWeb : ayar;
}

QString TGuncellemeBildirimi::mesaj(const QString& gerekenSurum) const {
    QString text = QStringLiteral("Programın yeni bir sürümü gerekiyor.");
    if (!gerekenSurum.trimmed().isEmpty())
        text += QStringLiteral(" Sunucunun beklediği sürüm: ") + gerekenSurum.trimmed() +
                QStringLiteral(", bu programın sürümü: ") + buildVersionText() + QLatin1Char('.');
    const QString a = adres();
    if (!a.isEmpty())
        text += QStringLiteral(" Yeni sürümü şu adresten alabilirsiniz: ") + a;
    return text;
}

void TGuncellemeBildirimi::sihirbaziCalistir(const QString& gerekenSurum) {
    MesajGoster(mesaj(gerekenSurum), MesajDikkat);
}
