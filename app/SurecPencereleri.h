#pragma once

#include "GirisMantigi.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

// The long-lived windows the program entry creates after the main window
// and the data module: the wait window and the dimming backdrop (the
// report-template holder TfrmUser is layout's, RaporSablonTutucu.h).

// "Lütfen Bekleyin...": borderless, always on top, centred on the main
// window; shown while the login check runs.
class TfrmPreloader : public QWidget, public BeklemeGostergesi {
    Q_OBJECT
public:
    explicit TfrmPreloader(QWidget* anaPencere = nullptr);
    void setAnaPencere(QWidget* w) { m_anaPencere = w; }
    // Shows it and lets it paint.
    void goster() override;
    void gizle() override;

private:
    QPointer<QWidget> m_anaPencere;
};

// The screen-dimming backdrop: borderless, covering the screen, black at
// 100 of 255 opacity, shown behind modal dialogs (ModalBegin/ModalEnd).
class TFormArkaplan : public QWidget {
    Q_OBJECT
public:
    static constexpr int kOpaklik = 100;
    explicit TFormArkaplan(QWidget* parent = nullptr);
    // Covers the screen of the given window and shows itself.
    void ortu(QWidget* pencere);
};
