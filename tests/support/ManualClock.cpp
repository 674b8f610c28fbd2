/*
 * Drives fake timers from a clock that moves only through setNow or advance. Each ManualTimer
 * registers with its clock when created and removes itself when destroyed. advance repeatedly
 * picks the earliest due active timer, moves the time to that moment and runs its callback.
 */
#include "ManualClock.h"

#include <functional>
#include <limits>

class ManualClock::ManualTimer final : public Timer {
public:
    explicit ManualTimer(ManualClock* clock)
        : m_clock(clock) {
        m_clock->m_timers.append(this);
    }
    ~ManualTimer() override {
        if (m_clock)
            m_clock->m_timers.removeOne(this);
    }
    void setInterval(int ms) override { m_interval = ms; }
    int interval() const override { return m_interval; }
    void setSingleShot(bool singleShot) override { m_singleShot = singleShot; }
    void start() override {
        m_active = true;
        m_due = m_clock->m_now.toMSecsSinceEpoch() + m_interval;
    }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }
    void setCallback(std::function<void()> callback) override { m_callback = std::move(callback); }

    ManualClock* m_clock;
    int m_interval = 0;
    bool m_singleShot = false;
    bool m_active = false;
    qint64 m_due = 0;
    std::function<void()> m_callback;
};

ManualClock::ManualClock(QDateTime start)
    : m_now(std::move(start)) {}

ManualClock::~ManualClock() {
    // Timers may outlive the clock, and clearing their back pointer keeps their destructors from
    // touching its list.
    for (ManualTimer* t : std::as_const(m_timers))
        t->m_clock = nullptr;
}

std::unique_ptr<Timer> ManualClock::createTimer() {
    return std::make_unique<ManualTimer>(this);
}

void ManualClock::advance(qint64 ms) {
    const qint64 end = m_now.toMSecsSinceEpoch() + ms;
    for (;;) {
        ManualTimer* next = nullptr;
        qint64 due = std::numeric_limits<qint64>::max();
        // The list is scanned afresh each round, so timers started or stopped by a callback are
        // seen. On equal due times, the timer registered first wins.
        for (ManualTimer* t : std::as_const(m_timers))
            if (t->m_active && t->m_due <= end && t->m_due < due) {
                next = t;
                due = t->m_due;
            }
        if (!next)
            break;
        m_now = m_now.addMSecs(due - m_now.toMSecsSinceEpoch());
        // A repeating timer is rescheduled before its callback runs: with a 100 ms interval,
        // advance(250) fires it at 100 and 200 and leaves the clock at 250. The 1 ms minimum keeps
        // a zero interval from firing forever at one moment.
        if (next->m_singleShot)
            next->m_active = false;
        else
            next->m_due = due + qMax(1, next->m_interval);
        if (next->m_callback)
            next->m_callback();
    }
    m_now = m_now.addMSecs(end - m_now.toMSecsSinceEpoch());
}

int ManualClock::activeTimerCount() const {
    int n = 0;
    for (const ManualTimer* t : m_timers)
        n += t->m_active ? 1 : 0;
    return n;
}
