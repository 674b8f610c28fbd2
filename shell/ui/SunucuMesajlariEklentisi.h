#pragma once

#include "Eklenti.h"
#include "SunucuMesajlari.h"

#include <QPointer>
#include <QWidget>

#include <memory>

// The server messages as a subsystem of the main window: the login-time
// notice right after the login, the two periodic timers from the end of the
// start-up sequence to the shutdown; notices open as windows over parent.
class SunucuMesajlariEklentisi final : public Eklenti {
public:
    explicit SunucuMesajlariEklentisi(QWidget* parent);
    ~SunucuMesajlariEklentisi() override;
    void kaydet(EklentiKaydi& kayit) override;

    TSunucuMesajlari* mesajlar() { return m_mesajlar.get(); }

private:
    QPointer<QWidget> m_parent;
    std::unique_ptr<TSunucuMesajlari> m_mesajlar;
};
