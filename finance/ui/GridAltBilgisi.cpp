/*
 * Builds a one-row, read-only table that sits under another grid and keeps its columns lined up
 * with it. The constructor copies the grid's widths and hidden columns, then follows the grid's
 * header resizes, its horizontal scrolling, resets of the footer model and the geometry of the
 * grid's row header. The left margin is set again after each of the footer's own geometry passes,
 * because QTableView::updateGeometries sets the margins from the footer's own hidden headers.
 */
#include "GridAltBilgisi.h"

#include "YaslandirmaModelleri.h"

#include <QHeaderView>
#include <QScrollBar>

GridAltBilgisi::GridAltBilgisi(QTableView& grid, AltBilgiModeli& model, QWidget* parent)
    : QTableView(parent)
    , m_grid(grid) {
    setObjectName(grid.objectName() + QStringLiteral("AltBilgi"));
    setAccessibleName(grid.accessibleName() + QStringLiteral(" alt toplamı"));
    setModel(&model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(22);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFixedHeight(24);
    QFont f = font();
    f.setBold(true);
    setFont(f);
    // Only the resized column's width is copied; a column hidden or shown later in the grid is
    // picked up at the next reset of the footer model.
    connect(grid.horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int kolon, int, int genislik) { setColumnWidth(kolon, genislik); });
    connect(grid.horizontalScrollBar(), &QScrollBar::valueChanged, horizontalScrollBar(),
            &QScrollBar::setValue);
    connect(&model, &QAbstractItemModel::modelReset, this, &GridAltBilgisi::genislikleriEsle);
    connect(grid.verticalHeader(), &QHeaderView::geometriesChanged, this, &GridAltBilgisi::soluEsle);
    genislikleriEsle();
}

void GridAltBilgisi::soluEsle() {
    const QHeaderView* satirlar = m_grid.verticalHeader();
    setViewportMargins(satirlar->isHidden() ? 0 : satirlar->sizeHint().width(), 0, 0, 0);
}

void GridAltBilgisi::updateGeometries() {
    // The view sets its margins from its own (hidden) headers; the grid's
    // row indicator decides the left one.
    QTableView::updateGeometries();
    soluEsle();
}

void GridAltBilgisi::genislikleriEsle() {
    for (int c = 0; c < model()->columnCount(); ++c) {
        setColumnWidth(c, m_grid.columnWidth(c));
        setColumnHidden(c, m_grid.isColumnHidden(c));
    }
    soluEsle();
}
