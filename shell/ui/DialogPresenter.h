#pragma once

#include "Messages.h"

#include <QPointer>
#include <QWidget>

// Shows MesajGoster and OnayAl as the real dialogs (TfrmUyari, TfrmSorgu),
// modal and centred on the main window (or the active window before the main
// window exists). A call from another thread is shown on the user-interface
// thread and waits for the answer; without a QApplication the text goes to
// the log and questions are answered "Hayır".
class DialogPresenter final : public MessagePresenter {
public:
    void setMainWindow(QWidget* mainWindow) { m_mainWindow = mainWindow; }
    QWidget* mainWindow() const { return m_mainWindow; }

    void showMessage(const QString& text, int kind) override;
    bool askQuestion(const QString& text) override;

private:
    QWidget* parentWindow() const;
    QPointer<QWidget> m_mainWindow;
};

// The process-wide dialog presenter.
DialogPresenter& dialogPresenter();

// Called by the program's main once the application object exists: routes
// MesajGoster/OnayAl to the dialogs and connects the platform layer's window
// hooks (system error box, opening addresses). mainWindow may be given later
// with dialogPresenter().setMainWindow().
void installDialogPresenter(QWidget* mainWindow = nullptr);
