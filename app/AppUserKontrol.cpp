/*
 * Keeps a TCP connection to the presence host. A repeating clock timer either sends a "PNG" line
 * or reconnects, and the connected signal sends the identification line. Host and line are read
 * through callbacks at each attempt, so a changed setting takes effect on the next tick. A socket
 * error aborts the connection, and the next tick tries again.
 */
#include "AppUserKontrol.h"

#include <QTcpSocket>

TAppUserKontrol::TAppUserKontrol(Clock& clock, std::function<QString()> host, std::function<QString()> satir,
                                 quint16 port, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_host(std::move(host))
    , m_satir(std::move(satir))
    , m_port(port)
    , m_soket(new QTcpSocket(this))
    , m_timer(m_clock.createTimer()) {
    m_timer->setInterval(kKontrolMs);
    m_timer->setCallback([this] {
        // The timer is off while its handler runs.
        m_timer->stop();
        tmrKontrolTimer();
        m_timer->start();
    });
    // The identification line goes out as soon as the connection stands.
    connect(m_soket, &QTcpSocket::connected, this, [this] { yaz(m_satir()); });
    // Failures are silent.
    connect(m_soket, &QTcpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError) { m_soket->abort(); });
}

TAppUserKontrol::~TAppUserKontrol() {
    m_timer->stop();
    m_soket->abort();
}

void TAppUserKontrol::AppUserKontrol() {
    const QString host = m_host().trimmed();
    if (host.isEmpty())
        return;
    // A pending attempt or a half-open socket is dropped first, because connectToHost needs an
    // unconnected socket.
    if (m_soket->state() != QAbstractSocket::UnconnectedState)
        m_soket->abort();
    m_soket->connectToHost(host, m_port);
}

void TAppUserKontrol::tmrKontrolTimer() {
    if (bagli())
        yaz(QStringLiteral("PNG"));
    else
        AppUserKontrol();
}

void TAppUserKontrol::yaz(const QString& satir) {
    if (m_soket->state() != QAbstractSocket::ConnectedState)
        return;
    // Each line ends in CR LF. A failed write aborts, so the next tick reconnects.
    if (m_soket->write(satir.toUtf8() + "\r\n") < 0)
        m_soket->abort();
}

void TAppUserKontrol::zamanlayiciyiBaslat() {
    m_timer->start();
}

void TAppUserKontrol::zamanlayiciyiDurdur() {
    m_timer->stop();
}

bool TAppUserKontrol::zamanlayiciAktif() const {
    return m_timer->isActive();
}

bool TAppUserKontrol::bagli() const {
    return m_soket->state() == QAbstractSocket::ConnectedState;
}

void TAppUserKontrol::kes() {
    m_soket->abort();
}
