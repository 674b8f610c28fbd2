#include "KontrolDurumlari.h"

#include <QSettings>

#include <algorithm>

KontrolDurumDeposu::KontrolDurumDeposu(const QString& markaKodu)
    : KontrolDurumDeposu(std::make_unique<QSettings>(
          QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Siparis"),
          markaKodu.isEmpty() ? QStringLiteral("Siparis") : markaKodu)) {}

KontrolDurumDeposu::KontrolDurumDeposu(std::unique_ptr<QSettings> ayarlar)
    : m_ayarlar(std::move(ayarlar)) {}

std::unique_ptr<KontrolDurumDeposu> KontrolDurumDeposu::dosyada(const QString& dosya) {
    return std::unique_ptr<KontrolDurumDeposu>(
        new KontrolDurumDeposu(std::make_unique<QSettings>(dosya, QSettings::IniFormat)));
}

KontrolDurumDeposu::~KontrolDurumDeposu() = default;

void KontrolDurumDeposu::bagla(const QString& anahtar, Oku oku, Yaz yaz) {
    std::erase_if(m_baglantilar, [&anahtar](const Baglanti& b) { return b.anahtar == anahtar; });
    m_baglantilar.push_back({anahtar, std::move(oku)});
    const QVariant kayitli = m_ayarlar->value(anahtar);
    if (kayitli.isValid() && yaz)
        yaz(kayitli);
}

void KontrolDurumDeposu::birak(const QString& onEk) {
    std::erase_if(m_baglantilar, [&onEk](const Baglanti& b) { return b.anahtar.startsWith(onEk); });
}

bool KontrolDurumDeposu::sakla() {
    for (const Baglanti& b : m_baglantilar) {
        if (b.oku)
            m_ayarlar->setValue(b.anahtar, b.oku());
    }
    m_ayarlar->sync();
    return m_ayarlar->status() == QSettings::NoError;
}

QVariant KontrolDurumDeposu::deger(const QString& anahtar) const {
    return m_ayarlar->value(anahtar);
}
