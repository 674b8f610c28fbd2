/*
 * Implements Clock with wall time and Qt timers. systemClock() hands out one static SystemClock,
 * whose createTimer() returns a caller-owned QtTimer. Each QtTimer relays every QTimer timeout to
 * the callback most recently set.
 */
#include "Clock.h"

#include <QTimer>

namespace {

class QtTimer final : public Timer {
public:
    QtTimer() {
        // The connection has m_timer as its sender, so it ends when the QtTimer that owns m_timer
        // is destroyed.
        QObject::connect(&m_timer, &QTimer::timeout, [this] { fire(); });
    }
    void setInterval(int ms) override { m_timer.setInterval(ms); }
    int interval() const override { return m_timer.interval(); }
    void setSingleShot(bool singleShot) override { m_timer.setSingleShot(singleShot); }
    void start() override { m_timer.start(); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }
    void setCallback(std::function<void()> callback) override { m_callback = std::move(callback); }

private:
    // A timeout that comes before setCallback, or after an empty callback was set, does nothing.
    void fire() {
        if (m_callback)
            m_callback();
    }
    QTimer m_timer;
    std::function<void()> m_callback;
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    std::unique_ptr<Timer> createTimer() override { return std::make_unique<QtTimer>(); }
};

} // namespace

Clock& systemClock() {
    static SystemClock clock;
    return clock;
}
