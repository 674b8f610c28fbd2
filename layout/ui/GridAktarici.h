#pragma once

#include "DisaAktarma.h"
#include "Eylemler.h"

class QAbstractItemView;
class QWidget;

// "Excel'e Aktar" on a grid: the grid as shown (visible columns in visual
// order, captions, every row) to XLSX, or the data set behind it (every
// field by name) to XLS, with a progress window that can cancel. The grid
// does not repaint while it is written and does again afterwards, also on
// failure; a failure is shown as "Hata : " with the file and the reason.
class GridAktarici {
public:
    // Asks the file name; the program's one is a save dialog.
    explicit GridAktarici(DisaAktarma::DosyaSorucu sorucu = {});

    // The columns a grid shows, in the order it shows them.
    static QList<int> gorunenKolonlar(const QAbstractItemView& grid);

    // True when a file was written.
    bool gridiAktar(QAbstractItemView* grid);
    bool veriKumesiniAktar(QAbstractItemView* grid);
    const QString& yazilanDosya() const { return m_aktarma.yazilanDosya(); }

    // The entry every grid offers through the grid actions.
    GridEylemi eylem();

private:
    bool aktar(QAbstractItemView* grid, AktarimKaynagi kaynak, AktarimBicimi bicim);
    DisaAktarma m_aktarma;
};

// The save dialog of the export, with the filter of the format written.
QString kayitDosyasiSor(QWidget* ebeveyn, const QString& filtre);
