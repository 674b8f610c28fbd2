/*
 * Keeps window control states in a QSettings store and ties each state to a key. Each binding has
 * a read callback, kept for saving, and a write callback, run once at binding time. The public
 * constructor opens the per-user native store and dosyada opens an INI file; both pass through the
 * private constructor, which replaces a store that fails to open with an empty one at the same
 * path. bagla restores a value at once, birak drops bindings by key prefix, and sakla pulls every
 * remaining read callback and then flushes.
 */
#include "KontrolDurumlari.h"

#include "HataYakala.h"

#include <QDateTime>
#include <QFile>
#include <QSettings>

#include <algorithm>

// An empty brand code falls back to "Siparis" as the application name.
KontrolDurumDeposu::KontrolDurumDeposu(const QString& markaKodu)
    : KontrolDurumDeposu(std::make_unique<QSettings>(
          QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Siparis"),
          markaKodu.isEmpty() ? QStringLiteral("Siparis") : markaKodu)) {}

KontrolDurumDeposu::KontrolDurumDeposu(std::unique_ptr<QSettings> ayarlar)
    : m_ayarlar(std::move(ayarlar)) {
    if (m_ayarlar->status() == QSettings::NoError)
        return;
    // An unreadable store never stops the program: the controls keep their
    // design values, one log line says so, and the close writes a new store.
    const QString dosya = m_ayarlar->fileName();
    const QSettings::Format bicim = m_ayarlar->format();
    logSatiriEkle(
        varsayilanLogDosyasi(),
        hataLogSatiri(QDateTime::currentDateTime(), QString(), QStringLiteral("KontrolDurumDeposu"),
                      QStringLiteral("Kontrol durumları okunamadı, tasarım değerleri kullanılıyor: ") +
                          dosya));
    // The old object is dropped first. Then the file is removed and a new object is opened with
    // the same path and format, so it starts with no keys.
    m_ayarlar.reset();
    QFile::remove(dosya);
    m_ayarlar = std::make_unique<QSettings>(dosya, bicim);
    m_okunamadi = true;
}

std::unique_ptr<KontrolDurumDeposu> KontrolDurumDeposu::dosyada(const QString& dosya) {
    return std::unique_ptr<KontrolDurumDeposu>(
        new KontrolDurumDeposu(std::make_unique<QSettings>(dosya, QSettings::IniFormat)));
}

KontrolDurumDeposu::~KontrolDurumDeposu() = default;

void KontrolDurumDeposu::bagla(const QString& anahtar, Oku oku, Yaz yaz) {
    // Any earlier binding with the same key is removed first, so each key has at most one read
    // callback when sakla runs.
    std::erase_if(m_baglantilar, [&anahtar](const Baglanti& b) { return b.anahtar == anahtar; });
    // Only the read callback is kept; the write callback is used once below and then dropped.
    m_baglantilar.push_back({anahtar, std::move(oku)});
    const QVariant kayitli = m_ayarlar->value(anahtar);
    // When nothing is stored under the key, the control keeps its design value. An empty yaz skips
    // the restore.
    if (kayitli.isValid() && yaz)
        yaz(kayitli);
}

void KontrolDurumDeposu::birak(const QString& onEk) {
    // This is a plain prefix match, so a prefix without its trailing slash also matches other
    // windows whose names start the same way.
    std::erase_if(m_baglantilar, [&onEk](const Baglanti& b) { return b.anahtar.startsWith(onEk); });
}

bool KontrolDurumDeposu::sakla() {
    for (const Baglanti& b : m_baglantilar) {
        // A binding without a read callback leaves its stored value as it is.
        if (!b.oku)
            continue;
        const QVariant deger = b.oku();
        if (deger.isValid())
            m_ayarlar->setValue(b.anahtar, deger);
        else
            m_ayarlar->remove(b.anahtar);
    }
    m_ayarlar->sync();
    // The status after sync reports whether writing the store succeeded.
    return m_ayarlar->status() == QSettings::NoError;
}

QVariant KontrolDurumDeposu::deger(const QString& anahtar) const {
    return m_ayarlar->value(anahtar);
}
