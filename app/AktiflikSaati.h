#pragma once

#include "Clock.h"

#include <QDateTime>
#include <QTime>

// The program-activity clock of the status area: counts forward only while
// the program is the foreground application (ActivePrg starts it,
// DeactivePrg stops it) and is never reset. Every product search reports
// its value in whole minutes (TimeToMinute).
class TAktiflikSaati {
public:
    explicit TAktiflikSaati(Clock& clock)
        : m_clock(clock) {}

    void ActivePrg();
    void DeactivePrg();
    bool calisiyor() const { return m_calisiyor; }

    // Time counted so far, in milliseconds.
    qint64 toplamMs() const;
    // The value as a time of day (wraps after 24 hours).
    QTime deger() const;
    // "hh:mm:ss", as shown.
    QString metin() const;
    // Hours × 60 + minutes, seconds dropped.
    double dakika() const;

private:
    Clock& m_clock;
    bool m_calisiyor = false;
    QDateTime m_baslangic;
    qint64 m_birikmis = 0;
};
