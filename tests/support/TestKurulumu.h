#pragma once

#include "TestDir.h"
#include "Utilities.h"

#include <QByteArray>
#include <QScopeGuard>
#include <QString>

// An installation in a throwaway folder: the folder is the settings folder
// (setIniFolder) while the object lives, and its Ayarlar.ini points the
// client at the stand-in server on port (the enciphered [Connect] section),
// followed by ekIni. Without a port the folder stays empty (built-in
// defaults).
class TestKurulumu {
public:
    TestKurulumu();
    explicit TestKurulumu(quint16 port, const QByteArray& ekIni = {});
    ~TestKurulumu();
    TestKurulumu(const TestKurulumu&) = delete;
    TestKurulumu& operator=(const TestKurulumu&) = delete;

    const TestDir& dir() const { return m_dir; }
    QString path() const { return m_dir.path(); }
    // Writes Ayarlar.ini again: the [Connect] section for port, then ekIni.
    void iniYaz(quint16 port, const QByteArray& ekIni = {}) const;

    // The [Kurulum] group of a registered installation: login mode (0 sales
    // representative, 1 customer), terminal and registered user code.
    static QByteArray kurulumGrubu(int girisModu, const QString& kullaniciKodu, int terminal = 1);

private:
    TestDir m_dir;
};

// Makes folder the settings folder until the returned guard goes, also when
// a check fails on the way.
[[nodiscard]] inline auto geciciIniKlasoru(const QString& folder) {
    setIniFolder(folder);
    return qScopeGuard([] { setIniFolder(QString()); });
}
