#pragma once

#include "SunucuMesajlari.h"

#include <QDialog>

class QLabel;
class QWidget;

// The notification window of a server notice: borderless, always on top,
// centred on the desktop, 400 x 250 by default. A text notice ("M") shows the
// heading (settings MesajBaslik, Tahoma 15 px) and the text (Calibri 13 px)
// over a background picture; a picture notice ("R") shows only the picture
// and takes its size (408 x 371 and no picture when it cannot be read); any
// other type stays empty. A click anywhere closes it.
class TfrmBildirim : public QDialog {
    Q_OBJECT
public:
    TfrmBildirim(const TBildirim& bildirim, const QString& company, const QString& mesajBaslik,
                 QWidget* parent = nullptr);

    const TBildirim& bildirim() const { return m_bildirim; }
    // True when a picture notice's picture could be read and is shown.
    bool resimVar() const { return m_resimVar; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    TBildirim m_bildirim;
    bool m_resimVar = false;
    QWidget* m_metinPaneli = nullptr;
    QLabel* m_resim = nullptr;
};

class TProperties;

// The notice window as TSunucuMesajlari shows it: modal, then freed. The
// caption (Company) and heading (MesajBaslik) are read when it is shown.
TSunucuMesajlari::Gosterici bildirimGosterici(const TProperties& props, QWidget* parent = nullptr);
