/*
 * Registers the server messages with the plug-in registry. kaydet creates TSunucuMesajlari,
 * fetches messages at the login-messages point, starts its timers at the timers point, and stops
 * them at shutdown.
 */
#include "SunucuMesajlariEklentisi.h"

#include "Bildirim.h"
#include "DataListeModul.h"

SunucuMesajlariEklentisi::SunucuMesajlariEklentisi(QWidget* parent)
    : m_parent(parent) {}

SunucuMesajlariEklentisi::~SunucuMesajlariEklentisi() = default;

void SunucuMesajlariEklentisi::kaydet(EklentiKaydi& kayit) {
    ProgramNesneleri& p = kayit.program();
    // The company database is fetched through a lambda each time it is needed, not once here. The
    // lambda captures p by reference, so the program objects must outlive m_mesajlar.
    m_mesajlar = std::make_unique<TSunucuMesajlari>(
        p.clock(), [&p] { return p.dm().dbSirket(); }, p.user(), bildirimGosterici(p.props(), m_parent));
    // The steps dereference m_mesajlar, which exists from this point on because it is created
    // before they are registered.
    kayit.adim(BaslangicNoktasi::GirisMesajlari, [this] { m_mesajlar->MesajlariGetir(); });
    kayit.adim(BaslangicNoktasi::Zamanlayicilar, [this] { m_mesajlar->baslat(); });
    kayit.kapanis(KapanisNoktasi::Zamanlayicilar, [this] { m_mesajlar->durdur(); });
}
