#pragma once

#include "Eylemler.h"
#include "Yaslandirma.h"

#include <QWidget>

#include <memory>

class GridAltBilgisi;
class QLineEdit;
class QPushButton;
class QTableView;
template <typename T>
class EylemMenusu;

// The finance page's tab "Beklemedeki Evrak Listesi": "Getir", the pending
// cheques and bills, the amount's sum under the grid; "Excel'e Aktar" on
// the grid exports it.
class TBekleyenEvrakSekmesi : public QWidget {
    Q_OBJECT
public:
    TBekleyenEvrakSekmesi(TYaslandirma& yaslandirma, const GridEylemleri* gridEylemleri,
                          QWidget* parent = nullptr);
    ~TBekleyenEvrakSekmesi() override;
    QPushButton* getirButton() const { return m_getir; }
    QTableView* grid() const { return m_grid; }
    QTableView* altBilgi() const;
    // "Getir"; then the wait window, when shown, closes.
    void Getir();

signals:
    void getirildi();

private:
    TYaslandirma& m_yaslandirma;
    QPushButton* m_getir;
    QTableView* m_grid;
    AltBilgiModeli m_toplam;
    GridAltBilgisi* m_altBilgi;
    std::unique_ptr<EylemMenusu<QAbstractItemView*>> m_menu;
};

// The finance page's tab "Yaşlandırma Hesaplama": the header panel and the
// on-screen ageing of a customer, overdue rows red (255, 119, 119), the sum
// of "Tutar" and the largest telafi under the grid.
class TYaslandirmaSekmesi : public QWidget {
    Q_OBJECT
public:
    TYaslandirmaSekmesi(TYaslandirma& yaslandirma, const GridEylemleri* gridEylemleri,
                        std::function<QDate()> bugun, QWidget* parent = nullptr);
    ~TYaslandirmaSekmesi() override;
    QTableView* grid() const { return m_grid; }
    QTableView* altBilgi() const;
    // The header box of a caption ("Kod:", "Ünvanı :", ... "Vade Kontrol  :");
    // the second box of "İl / İlçe" and "Vade Kontrol  :" under ikinci.
    QLineEdit* kutu(const QString& etiket, bool ikinci = false) const;

    // The on-screen ageing of a code; true when its first row is red. A
    // failure reading the outputs or a red flag is shown as a caution, a
    // database failure goes to the program's handling (returns false).
    bool Goster(const QString& cariKodu);
    // Shows what the logic holds (after a customer change: nothing).
    void yenile();

private:
    TYaslandirma& m_yaslandirma;
    std::function<QDate()> m_bugun;
    QTableView* m_grid;
    AltBilgiModeli m_toplam;
    GridAltBilgisi* m_altBilgi;
    QList<std::pair<QString, QLineEdit*>> m_kutular;
    std::unique_ptr<EylemMenusu<QAbstractItemView*>> m_menu;
};

// A read-only result box, right-aligned (amounts, days, dates).
QLineEdit* sonucKutusu(const QString& ad, const QString& erisimAdi, QWidget* ebeveyn,
                       const QString& metin = QString());

// The grids' look on the finance and sales-rep pages: read-only, whole
// rows, no sorting or moving, the model's column widths, header height 20.
void finansGridiHazirla(QTableView& grid, const QString& ad, const QString& erisimAdi);
