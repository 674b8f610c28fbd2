#include "DialogPresenter.h"

#include "PlatformUi.h"
#include "Sorgu.h"
#include "Uyari.h"

#include <QApplication>

QWidget* DialogPresenter::parentWindow() const {
    if (m_mainWindow)
        return m_mainWindow;
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

void DialogPresenter::showMessage(const QString& text, int kind) {
    TfrmUyari box(text, kind, parentWindow());
    box.exec();
}

bool DialogPresenter::askQuestion(const QString& text) {
    TfrmSorgu box(text, parentWindow());
    box.exec();
    return box.evet();
}

DialogPresenter& dialogPresenter() {
    static DialogPresenter presenter;
    return presenter;
}

void installDialogPresenter(QWidget* mainWindow) {
    if (mainWindow)
        dialogPresenter().setMainWindow(mainWindow);
    setMessagePresenter(&dialogPresenter());
    installPlatformUi();
}
