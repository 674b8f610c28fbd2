#pragma once

#include "Bildirim.h"
#include "GirisEkrani.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

// For a ModalYanitlayici in tests that start the real main window: logs in
// with kod and sifre in the login window and closes the distributor's
// notices by a click. Any other window is left to the test. Header-only:
// the tests that use it link the windows (app_ui) already.
inline std::function<bool(QWidget*)> girisYanitlayici(const QString& kod, const QString& sifre) {
    return [kod, sifre](QWidget* w) {
        if (auto* g = qobject_cast<TfrmGirisEkrani*>(w)) {
            g->kullaniciKodu()->setText(kod);
            g->sifre()->setText(sifre);
            QTimer::singleShot(0, g, [g] { g->girisButton()->click(); });
            return true;
        }
        if (auto* b = qobject_cast<TfrmBildirim*>(w)) {
            QTimer::singleShot(0, b, [b] { QTest::mouseClick(b, Qt::LeftButton); });
            return true;
        }
        return false;
    };
}
