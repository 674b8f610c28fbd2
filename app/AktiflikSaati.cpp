/*
 * Accumulates foreground time. ActivePrg stamps a start, and DeactivePrg adds the elapsed span to
 * the total. The readers add the running span without stopping the clock.
 */
#include "AktiflikSaati.h"

#include "Utilities.h"

void TAktiflikSaati::ActivePrg() {
    if (m_calisiyor)
        return;
    m_baslangic = m_clock.now();
    m_calisiyor = true;
}

void TAktiflikSaati::DeactivePrg() {
    if (!m_calisiyor)
        return;
    m_birikmis += qMax<qint64>(0, m_baslangic.msecsTo(m_clock.now()));
    m_calisiyor = false;
}

qint64 TAktiflikSaati::toplamMs() const {
    qint64 ms = m_birikmis;
    if (m_calisiyor)
        ms += qMax<qint64>(0, m_baslangic.msecsTo(m_clock.now()));
    return ms;
}

QTime TAktiflikSaati::deger() const {
    // Wraps at one day: 25 hours (90,000,000 ms) shows as 01:00:00.
    return QTime(0, 0).addMSecs(int(toplamMs() % (24LL * 3600 * 1000)));
}

QString TAktiflikSaati::metin() const {
    return deger().toString(QStringLiteral("hh:mm:ss"));
}

double TAktiflikSaati::dakika() const {
    return TimeToMinute(deger());
}
