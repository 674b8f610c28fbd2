#pragma once

#include <QTableView>

class AltBilgiModeli;

// The footer under a grid: one row of sums in the grid's column widths,
// scrolling with it, read-only.
class GridAltBilgisi : public QTableView {
    Q_OBJECT
public:
    GridAltBilgisi(QTableView& grid, AltBilgiModeli& model, QWidget* parent = nullptr);

protected:
    void updateGeometries() override;

private:
    void genislikleriEsle();
    // The grid's row indicator takes room at the left: the footer leaves the
    // same, so each sum stands under its column.
    void soluEsle();
    QTableView& m_grid;
};
