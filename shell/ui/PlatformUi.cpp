#include "PlatformUi.h"

#include "Platform.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>

void installPlatformUi() {
    platform::setSystemErrorHook([](const QString& title, const QString& text) {
        QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, QApplication::activeWindow());
        box.setTextFormat(Qt::PlainText);
        box.exec();
    });
    platform::setOpenUrlHook([](const QUrl& url) { return QDesktopServices::openUrl(url); });
}
