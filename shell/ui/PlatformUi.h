#pragma once

// Connects the platform layer's window hooks (shell/Platform.h) to Qt's
// widgets: the system error box becomes QMessageBox::critical, opening an
// address QDesktopServices::openUrl.
void installPlatformUi();

// Loads Qt's own Turkish translation (qtbase_tr, from the folder
// "translations" beside the program, else Qt's installed translations) into
// the application, so standard dialogs, buttons and context menus speak
// Turkish. The installed translator (owned by the application), or nullptr
// when no translation was found (the texts stay English).
class QTranslator;
QTranslator* installQtTurkish();
