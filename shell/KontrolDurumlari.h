#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QSettings;

// The one store of control states for the whole program: check-box states,
// column widths and visibility, anything a window keeps between runs. It
// lives in the per-user settings (QSettings, organisation "Siparis",
// application = the company-brand code FCompanyBr); tests give it a file.
//
// A control takes part with bagla(key, read, write): when a value is stored
// under the key, write(value) runs at once (restore); at sakla() read() is
// written back for every bound key. The main window saves at the shutdown
// point KontrolDurumlari. Keys are "window/control" paths, for example
// "SiparisOnay/sesCheckBox".
class KontrolDurumDeposu {
public:
    using Oku = std::function<QVariant()>;
    using Yaz = std::function<void(const QVariant&)>;

    // The per-user store named after the company-brand code.
    explicit KontrolDurumDeposu(const QString& markaKodu);
    // A store in an INI file (tests, portable installations).
    static std::unique_ptr<KontrolDurumDeposu> dosyada(const QString& dosya);
    ~KontrolDurumDeposu();
    KontrolDurumDeposu(const KontrolDurumDeposu&) = delete;
    KontrolDurumDeposu& operator=(const KontrolDurumDeposu&) = delete;

    // Binds a control's state to key and restores the stored value, if any.
    // A read that answers an invalid value removes the key at the close.
    // A later bagla with the same key replaces the earlier binding.
    void bagla(const QString& anahtar, Oku oku, Yaz yaz);
    // Forgets the bindings whose key starts with onEk (a window that goes).
    void birak(const QString& onEk);
    // Writes every bound control's state and flushes the store. False when
    // the store could not be written.
    bool sakla();

    // The stored value (invalid when none), for tests and tools.
    QVariant deger(const QString& anahtar) const;
    // True when the store could not be read when it was opened (its file
    // damaged or unreadable): it started empty, one line went to the log
    // beside the executable (HataYakala.h) and the close rewrites it.
    bool okunamadi() const { return m_okunamadi; }

private:
    explicit KontrolDurumDeposu(std::unique_ptr<QSettings> ayarlar);

    struct Baglanti {
        QString anahtar;
        Oku oku;
    };
    std::unique_ptr<QSettings> m_ayarlar;
    std::vector<Baglanti> m_baglantilar;
    bool m_okunamadi = false;
};
