#pragma once

#include <QString>

class TProperties;

// The update step: tells the user that a new version is needed and where
// to get it; the caller then ends the program. Nothing is downloaded or
// installed by the program itself.
class Guncelleyici {
public:
    virtual ~Guncelleyici() = default;
    // Whether the update server holds a newer version than this program
    // (asked by the login window before the login check).
    virtual bool yeniSurumVar() = 0;
    // The update "wizard", modal. gerekenSurum: the version the server
    // expects (may be empty when unknown).
    virtual void sihirbaziCalistir(const QString& gerekenSurum) = 0;
};

// The step of this platform: no update server is asked (yeniSurumVar is
// false); the wizard is one message naming the required version and the
// download address: Ayarlar.ini Guncelleme/Adres, by default FCompanyWeb.
class TGuncellemeBildirimi final : public Guncelleyici {
public:
    explicit TGuncellemeBildirimi(const TProperties& props);

    bool yeniSurumVar() override { return false; }
    void sihirbaziCalistir(const QString& gerekenSurum) override;

    QString adres() const;
    // The text the wizard shows.
    QString mesaj(const QString& gerekenSurum) const;

private:
    const TProperties& m_props;
};
