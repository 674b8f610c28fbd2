#pragma once

#include "Clock.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QTcpSocket;

// The presence client: reports the user to the presence service on the
// server host (TCP 10255) with one identification line, the same text as
// the database application name (code ".t" terminal ".v" version), then
// "PNG" on every tick of the 60,000 ms check timer. Used only when QYNHost
// is off. Every failure is swallowed; nothing is shown.
class TAppUserKontrol : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 kPort = 10255;
    static constexpr int kKontrolMs = 60000;

    // host: the service host (GetServisHost) at the time of each attempt;
    // satir: the identification line.
    TAppUserKontrol(Clock& clock, std::function<QString()> host, std::function<QString()> satir,
                    quint16 port = kPort, QObject* parent = nullptr);
    ~TAppUserKontrol() override;

    // Connects and sends the identification line once connected.
    void AppUserKontrol();
    // The timer's handler: "PNG" when connected, otherwise AppUserKontrol.
    void tmrKontrolTimer();

    void zamanlayiciyiBaslat();
    void zamanlayiciyiDurdur();
    bool zamanlayiciAktif() const;
    bool bagli() const;
    // Disconnects silently.
    void kes();

private:
    void yaz(const QString& satir);

    Clock& m_clock;
    std::function<QString()> m_host;
    std::function<QString()> m_satir;
    quint16 m_port;
    QTcpSocket* m_soket;
    std::unique_ptr<Timer> m_timer;
};
