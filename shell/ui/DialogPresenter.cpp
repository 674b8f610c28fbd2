/*
 * Shows messages and yes/no questions as modal dialogs. Each call first checks for a widget
 * application, then moves to the user-interface thread with a blocking queued call that re-enters
 * the same method there. It then builds the dialog with one parent, chosen in this order: the main
 * window, the active modal widget, the active window. installDialogPresenter registers the single
 * shared instance and the platform hooks.
 */
#include "DialogPresenter.h"

#include "PlatformUi.h"
#include "Sorgu.h"
#include "Uyari.h"

#include <QApplication>
#include <QDebug>
#include <QThread>

namespace {

QApplication* widgetApplication() {
    // qobject_cast gives null for a console-only core application or when none exists; the callers
    // then log instead of showing a window.
    return qobject_cast<QApplication*>(QCoreApplication::instance());
}

bool onGuiThread(const QApplication* app) {
    return QThread::currentThread() == app->thread();
}

} // namespace

QWidget* DialogPresenter::parentWindow() const {
    if (m_mainWindow)
        return m_mainWindow;
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

void DialogPresenter::showMessage(const QString& text, int kind) {
    QApplication* app = widgetApplication();
    if (!app) {
        qWarning().noquote() << "mesaj" << kind << text;
        return;
    }
    if (!onGuiThread(app)) {
        // Windows live on the user-interface thread: show it there and wait.
        QMetaObject::invokeMethod(
            app, [this, text, kind] { showMessage(text, kind); }, Qt::BlockingQueuedConnection);
        return;
    }
    TfrmUyari box(text, kind, parentWindow());
    box.exec();
}

bool DialogPresenter::askQuestion(const QString& text) {
    QApplication* app = widgetApplication();
    if (!app) {
        qWarning().noquote() << "onay (Hayır)" << text;
        return false;
    }
    if (!onGuiThread(app)) {
        bool answer = false;
        QMetaObject::invokeMethod(
            app, [this, text] { return askQuestion(text); }, Qt::BlockingQueuedConnection, &answer);
        return answer;
    }
    TfrmSorgu box(text, parentWindow());
    box.exec();
    return box.evet();
}

DialogPresenter& dialogPresenter() {
    // Created on first use, with thread-safe initialisation, and shared by every caller.
    static DialogPresenter presenter;
    return presenter;
}

void installDialogPresenter(QWidget* mainWindow) {
    if (mainWindow)
        dialogPresenter().setMainWindow(mainWindow);
    setMessagePresenter(&dialogPresenter());
    installPlatformUi();
}
