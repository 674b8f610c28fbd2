#pragma once

#include <QDateTime>
#include <QObject>

#include <functional>
#include <memory>

// A replaceable source of time and timers. Code that waits or stamps times
// takes a Clock; the running program uses systemClock(), tests a ManualClock
// (tests/support) that moves only when told and fires due timers.

class Timer {
public:
    virtual ~Timer() = default;
    virtual void setInterval(int ms) = 0;
    virtual int interval() const = 0;
    virtual void setSingleShot(bool singleShot) = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    // Called on every expiry, on the thread that owns the timer.
    virtual void setCallback(std::function<void()> callback) = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    virtual std::unique_ptr<Timer> createTimer() = 0;
};

// The real clock: QDateTime::currentDateTime and QTimer.
Clock& systemClock();
