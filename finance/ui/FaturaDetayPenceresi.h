#pragma once

#include "FaturaDetay.h"

#include <QDialog>
#include <QHash>

#include <memory>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableView;
struct RaporSablonu;
template <typename T>
class EylemListesi;
class QAbstractItemView;
template <typename T>
class EylemMenusu;

// "Fatura Detay" (TFrmFaturaDetay): the header, extra fields, lines and
// totals of one invoice, read-only; "Tamam", "Basım Yap", "E-Belge Getir"
// (shown when the invoice has an e-document), "Kargom Nerede" (hidden
// until cargo tracking exists). The line grid's menu: "Kopyala" and the
// grid actions ("Excel'e Aktar" exports this grid).
class TFrmFaturaDetay : public QDialog {
    Q_OBJECT
public:
    TFrmFaturaDetay(std::unique_ptr<TFaturaDetay> detay, const QString& cariIsim, const RaporSablonu& sablon,
                    const EylemListesi<QAbstractItemView*>* gridEylemleri, QWidget* parent = nullptr);
    ~TFrmFaturaDetay() override;

    // Opens the queries and fills the boxes (the window's "on show").
    Result<void> doldur();

    QLineEdit* kutu(const QString& alan) const { return m_kutular.value(alan); }
    QTableView* satirGrid() const { return m_grid; }
    QPushButton* basimButton() const { return m_basim; }
    QPushButton* eBelgeButton() const { return m_eBelge; }
    QPushButton* kargoButton() const { return m_kargo; }
    TFaturaDetay& detay() { return *m_detay; }

    void BasimYap();
    void EBelgeGetir();

private:
    QLineEdit* kutuEkle(const QString& alan, const QString& baslik);
    void kopyala();

    std::unique_ptr<TFaturaDetay> m_detay;
    QString m_cariIsim;
    const RaporSablonu& m_sablon;
    QHash<QString, QLineEdit*> m_kutular;
    QCheckBox* m_kdvDahil;
    QTableView* m_grid;
    QPushButton* m_tamam;
    QPushButton* m_basim;
    QPushButton* m_eBelge;
    QPushButton* m_kargo;
    std::unique_ptr<EylemMenusu<QAbstractItemView*>> m_menu;
};
