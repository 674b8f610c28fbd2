#pragma once

#include <QTableView>

class AltBilgiModeli;

// The footer under a grid: one row of sums in the grid's column widths,
// scrolling with it, read-only.
class GridAltBilgisi : public QTableView {
    Q_OBJECT
public:
    GridAltBilgisi(QTableView& grid, AltBilgiModeli& model, QWidget* parent = nullptr);

private:
    void genislikleriEsle();
    QTableView& m_grid;
};
