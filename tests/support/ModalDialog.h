#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

// The one way tests drive modal windows: from the event loop, polled every
// 10 ms, so it works while exec() blocks the test. A driver belongs to the
// test function (and data row) that made it: once that test has ended, or
// after its time-out, it stops, so a test that fails before its window
// appears never answers the next test's window.

// Runs action once on the next modal window that is on screen; gives up
// (with a warning) when none appears within timeoutMs.
void whenModal(std::function<void(QWidget*)> action, int timeoutMs = 10000);

// Answers every modal window that comes up while it lives, as a user would:
// yanitla(window) returns true once it answered the window, false to look at
// the same window again at the next poll (a window that needs two steps, or
// one the test does not answer).
class ModalYanitlayici {
public:
    explicit ModalYanitlayici(std::function<bool(QWidget*)> yanitla);
    ~ModalYanitlayici();
    ModalYanitlayici(const ModalYanitlayici&) = delete;
    ModalYanitlayici& operator=(const ModalYanitlayici&) = delete;

private:
    void bak();

    std::function<bool(QWidget*)> m_yanitla;
    QString m_test;
    QTimer m_timer;
    QPointer<QWidget> m_son;
};
