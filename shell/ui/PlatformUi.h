#pragma once

// Connects the platform layer's window hooks (shell/Platform.h) to Qt's
// widgets: the system error box becomes QMessageBox::critical, opening an
// address QDesktopServices::openUrl, playing a sound a Qt Multimedia player
// that plays the wave from memory without waiting for it (false, and no
// sound, when the machine has no audio output or Qt Multimedia is missing).
void installPlatformUi();

// Loads Qt's own Turkish translation (qtbase_tr, from the folder
// "translations" beside the program, else Qt's installed translations) into
// the application, so standard dialogs, buttons and context menus speak
// Turkish. The installed translator (owned by the application), or nullptr
// when no translation was found (the texts stay English).
class QTranslator;
QTranslator* installQtTurkish();
