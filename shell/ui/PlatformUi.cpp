/*
 * Installs Qt-based versions of the platform layer's error box, URL opening and sound hooks, and
 * loads Qt's Turkish translation. Sound plays only when built with SHELL_UI_MULTIMEDIA; otherwise
 * the hook returns false.
 */
#include "PlatformUi.h"

#include "Platform.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

#ifdef SHELL_UI_MULTIMEDIA
#include <QAudioDevice>
#include <QAudioOutput>
#include <QBuffer>
#include <QMediaDevices>
#include <QMediaPlayer>
#endif

namespace {

#ifdef SHELL_UI_MULTIMEDIA
// One player for the program: a new sound replaces the one still playing.
bool dalgaCal(const QByteArray& wave) {
    if (wave.isEmpty() || QMediaDevices::audioOutputs().isEmpty())
        return false;
    // Created on the first sound; the player is a child of the application and owns its audio
    // output and buffer, so all three live as long as the application object.
    static QMediaPlayer* oynatici = nullptr;
    static QBuffer* tampon = nullptr;
    if (!oynatici) {
        oynatici = new QMediaPlayer(qApp);
        oynatici->setAudioOutput(new QAudioOutput(oynatici));
        tampon = new QBuffer(oynatici);
    }
    oynatici->stop();
    // The source is detached before the buffer is closed and refilled, so the player is not left
    // reading it meanwhile.
    oynatici->setSourceDevice(nullptr);
    tampon->close();
    tampon->setData(wave);
    tampon->open(QIODevice::ReadOnly);
    // The ".wav" suffix of the URL gives the player a hint of the data's format.
    oynatici->setSourceDevice(tampon, QUrl(QStringLiteral("ses.wav")));
    oynatici->play();
    // Only an error already known right after play() shows here; playback goes on asynchronously.
    return oynatici->error() == QMediaPlayer::NoError;
}
#else
bool dalgaCal(const QByteArray&) {
    return false;
}
#endif

} // namespace

void installPlatformUi() {
    platform::setSystemErrorHook([](const QString& title, const QString& text) {
        QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, QApplication::activeWindow());
        box.setTextFormat(Qt::PlainText);
        box.exec();
    });
    platform::setOpenUrlHook([](const QUrl& url) { return QDesktopServices::openUrl(url); });
    platform::setPlaySoundHook(dalgaCal);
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
    // The folder beside the program is tried first; a folder counts only when both loading and
    // installing succeed.
    for (const QString& klasor : klasorler) {
        if (ceviri->load(turkce, QStringLiteral("qtbase"), QStringLiteral("_"), klasor) &&
            QCoreApplication::installTranslator(ceviri))
            return ceviri;
    }
    delete ceviri;
    return nullptr;
}
