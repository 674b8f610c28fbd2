#pragma once

// Connects the platform layer's window hooks (shell/Platform.h) to Qt's
// widgets: the system error box becomes QMessageBox::critical, opening an
// address QDesktopServices::openUrl.
void installPlatformUi();
