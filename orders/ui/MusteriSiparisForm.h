#pragma once

#include "KayitModeli.h"

#include <QDialog>

class QLabel;
class QTableView;

// The balance windows of the product list (sales representatives):
// TfrmMusteriSiparis ("Müşteri Sipariş Bakiyeleri", the open orders of a
// product) and TfrmMusteriSiparisCari ("Müşteri bazında sipariş
// bakiyeleri", the current customer's). A grid with footer sums of the
// quantities and "Tamam". Made and freed per use.
class TfrmMusteriSiparisListe : public QDialog {
    Q_OBJECT
public:
    TfrmMusteriSiparisListe(const QString& nesneAdi, const QString& baslik,
                            QList<KayitModeli::Kolon> kolonlar, QWidget* parent = nullptr);
    KayitModeli& model() { return m_model; }
    QTableView* grid() const { return m_grid; }
    QLabel* altBilgi() const { return m_altBilgi; }
    // The footer: the sums of the ordered, delivered and remaining quantities.
    void altBilgiyiYaz();

private:
    KayitModeli m_model;
    QTableView* m_grid;
    QLabel* m_altBilgi;
};
