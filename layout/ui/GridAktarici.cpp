/*
 * Exports a grid's contents to a spreadsheet file through DisaAktarma. gridiAktar takes the
 * columns the grid shows, in the order it shows them, and writes XLSX; veriKumesiniAktar takes
 * every field of the model and writes XLS. Both go through aktar, which wraps the write in a
 * window-modal progress dialog and reports a failed Result to the user. eylem() wraps gridiAktar
 * as a grid action that calls back into this object.
 */
#include "GridAktarici.h"

#include "Messages.h"
#include "Result.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QProgressDialog>
#include <QTableView>
#include <QTreeView>

QString kayitDosyasiSor(QWidget* ebeveyn, const QString& filtre) {
    return QFileDialog::getSaveFileName(ebeveyn, QStringLiteral("Excel'e Aktar"), QString(), filtre);
}

// Without a supplied asker, the default opens the save dialog over whichever window is active when
// the export runs, not when this object is built.
GridAktarici::GridAktarici(DisaAktarma::DosyaSorucu sorucu)
    : m_aktarma(sorucu ? std::move(sorucu) : [](const QString& filtre) {
        return kayitDosyasiSor(QApplication::activeWindow(), filtre);
    }) {}

// Walks the header's visual positions and maps each one to its logical column. For example, if
// column 2 was dragged to the front and column 1 is hidden, the result is [2, 0]. A view that is
// neither a table nor a tree has no header here, so every model column is returned in model order.
QList<int> GridAktarici::gorunenKolonlar(const QAbstractItemView& grid) {
    const QHeaderView* baslik = nullptr;
    if (const auto* t = qobject_cast<const QTableView*>(&grid))
        baslik = t->horizontalHeader();
    else if (const auto* t = qobject_cast<const QTreeView*>(&grid))
        baslik = t->header();
    QList<int> sira;
    const int n = grid.model() ? grid.model()->columnCount() : 0;
    for (int gorsel = 0; gorsel < n; ++gorsel) {
        const int k = baslik ? baslik->logicalIndex(gorsel) : gorsel;
        if (k >= 0 && !(baslik && baslik->isSectionHidden(k)))
            sira << k;
    }
    return sira;
}

bool GridAktarici::gridiAktar(QAbstractItemView* grid) {
    if (!grid || !grid->model())
        return false;
    return aktar(grid, AktarimKaynagi::gridKolonlari(*grid->model(), gorunenKolonlar(*grid)),
                 AktarimBicimi::Xlsx);
}

bool GridAktarici::veriKumesiniAktar(QAbstractItemView* grid) {
    if (!grid || !grid->model())
        return false;
    return aktar(grid, AktarimKaynagi::tumAlanlar(*grid->model()), AktarimBicimi::Xls);
}

bool GridAktarici::aktar(QAbstractItemView* grid, AktarimKaynagi kaynak, AktarimBicimi bicim) {
    // Progress runs on a 0..1000 scale. For example, 250 of 1000 rows done shows 250, and a total
    // of zero shows the bar full. Returning false once "Vazgeç" is pressed tells DisaAktarma that
    // the user cancelled.
    QProgressDialog ilerleme(QStringLiteral("Excel'e aktarılıyor..."), QStringLiteral("Vazgeç"), 0, 1000,
                             grid->window());
    ilerleme.setObjectName(QStringLiteral("aktarimProgressDialog"));
    ilerleme.setAccessibleName(QStringLiteral("Excel'e aktarılıyor"));
    ilerleme.setWindowModality(Qt::WindowModal);
    ilerleme.setMinimumDuration(400);
    // autoReset is off because reaching the maximum would otherwise reset the dialog and clear
    // wasCanceled before the write finishes.
    ilerleme.setAutoClose(false);
    ilerleme.setAutoReset(false);
    ilerleme.reset();
    // The grid does not repaint for every row read; it does again at the end.
    grid->setUpdatesEnabled(false);
    const Result<bool> sonuc = m_aktarma.aktar(std::move(kaynak), bicim, [&](qint64 yapilan, qint64 toplam) {
        ilerleme.setValue(toplam > 0 ? int(yapilan * 1000 / toplam) : 1000);
        return !ilerleme.wasCanceled();
    });
    grid->setUpdatesEnabled(true);
    ilerleme.close();
    // A failed write is shown here and counted as false. A successful Result may still hold false,
    // and that value is passed on unchanged.
    if (!sonuc) {
        sorguHatasiBildir(sonuc.error());
        return false;
    }
    return *sonuc;
}

// The result of gridiAktar is dropped, because aktar already shows any failure. Unlike the
// column-settings action, no grid filter is given.
GridEylemi GridAktarici::eylem() {
    return {QStringLiteral("Excel'e Aktar"),
            QStringLiteral("excelAktarAction"),
            QString(),
            {},
            [this](QAbstractItemView* const& grid) { gridiAktar(grid); }};
}
