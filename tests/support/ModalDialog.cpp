/*
 * Polls the application for a visible modal window using timers in the event loop. Both helpers
 * remember the test function and data row current when they were made, and stop once another is
 * running.
 */
#include "ModalDialog.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QTest>

namespace {

// The running test function and data row.
QString simdikiTest() {
    return QString::fromLatin1(QTest::currentTestFunction()) + QLatin1Char('/') +
           QString::fromLatin1(QTest::currentDataTag());
}

QWidget* acikModal() {
    QWidget* modal = QApplication::activeModalWidget();
    return modal && modal->isVisible() ? modal : nullptr;
}

} // namespace

void whenModal(std::function<void(QWidget*)> action, int timeoutMs) {
    // The timer is heap-allocated so it outlives this call, and each stopping path releases it
    // with deleteLater.
    auto* timer = new QTimer;
    timer->setInterval(10);
    const QString test = simdikiTest();
    const QDeadlineTimer son(timeoutMs);
    QObject::connect(timer, &QTimer::timeout, [timer, action, test, son] {
        const bool baskaTest = simdikiTest() != test;
        if (baskaTest || son.hasExpired()) {
            if (!baskaTest)
                qWarning("whenModal: no modal window within the time-out in %s", qPrintable(test));
            timer->stop();
            timer->deleteLater();
            return;
        }
        QWidget* modal = acikModal();
        if (!modal)
            return;
        // Stopped before action runs, so a nested event loop inside action cannot fire this timer
        // again.
        timer->stop();
        timer->deleteLater();
        action(modal);
    });
    timer->start();
}

ModalYanitlayici::ModalYanitlayici(std::function<bool(QWidget*)> yanitla)
    : m_yanitla(std::move(yanitla))
    , m_test(simdikiTest()) {
    m_timer.setInterval(20);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { bak(); });
    m_timer.start();
}

ModalYanitlayici::~ModalYanitlayici() = default;

void ModalYanitlayici::bak() {
    if (simdikiTest() != m_test) {
        m_timer.stop();
        return;
    }
    QWidget* w = acikModal();
    // m_son is a QPointer, so an answered window that was deleted no longer matches, and a new
    // window at the same address is still answered.
    if (!w || w == m_son)
        return;
    if (m_yanitla(w))
        m_son = w;
}
