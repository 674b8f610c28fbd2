#include "PlatformUi.h"

#include "Platform.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

void installPlatformUi() {
    platform::setSystemErrorHook([](const QString& title, const QString& text) {
        QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, QApplication::activeWindow());
        box.setTextFormat(Qt::PlainText);
        box.exec();
    });
    platform::setOpenUrlHook([](const QUrl& url) { return QDesktopServices::openUrl(url); });
}

QTranslator* installQtTurkish() {
    auto* app = QCoreApplication::instance();
    if (!app)
        return nullptr;
    auto* ceviri = new QTranslator(app);
    const QLocale turkce(QLocale::Turkish, QLocale::Turkey);
    const QStringList klasorler = {
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations")),
        QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    for (const QString& klasor : klasorler) {
        if (ceviri->load(turkce, QStringLiteral("qtbase"), QStringLiteral("_"), klasor) &&
            QCoreApplication::installTranslator(ceviri))
            return ceviri;
    }
    delete ceviri;
    return nullptr;
}
