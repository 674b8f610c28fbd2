#pragma once

#include "Clock.h"

#include <QDateTime>
#include <QList>

#include <memory>

// A clock that moves only when the test says so. advance() fires every timer
// that falls due on the way, in time order, as often as it falls due.
class ManualClock final : public Clock {
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 1, 5), QTime(9, 0)));
    ~ManualClock() override;

    QDateTime now() const override { return m_now; }
    std::unique_ptr<Timer> createTimer() override;

    void setNow(const QDateTime& now) { m_now = now; }
    void advance(qint64 ms);
    int activeTimerCount() const;

private:
    class ManualTimer;
    friend class ManualTimer;
    QDateTime m_now;
    QList<ManualTimer*> m_timers;
};
