#pragma once

#include "VadeHesap.h"

#include <QDialog>

#include <functional>

class QDateEdit;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QTableView;

// "Vade Tarihi Hesaplama" (TFrmVade): the average-due-date calculator.
// Leaving the amount box with an amount above 0 adds a row; the base date
// is changed with "Baz Tarih Değiştir" and every row follows it; "Satır
// Sil" on the grid removes the focused row. Widgets and wiring only: the
// arithmetic is TVadeHesap's.
class TFrmVade : public QDialog {
    Q_OBJECT
public:
    // bugun: today's date source (the program's clock).
    explicit TFrmVade(std::function<QDate()> bugun, QWidget* parent = nullptr);

    TVadeHesap& hesap() { return m_hesap; }
    QDateEdit* bazTarihi() const { return m_baz; }
    QDateEdit* vadeTarihi() const { return m_vade; }
    QDoubleSpinBox* tutar() const { return m_tutar; }
    QLineEdit* ortalamaGun() const { return m_ortGun; }
    QLineEdit* ortalamaVade() const { return m_ortVade; }
    QLineEdit* toplam() const { return m_toplam; }
    QTableView* grid() const { return m_grid; }
    QPushButton* bazDegistirButton() const { return m_bazDegistir; }
    QPushButton* temizleButton() const { return m_temizle; }
    QAction* satirSilAction() const { return m_satirSil; }

    // Leaving the amount box: a row for an amount above 0, then the next entry.
    void tutarBirakildi();
    // Leaving the base date box after "Baz Tarih Değiştir".
    void bazBirakildi();
    void bazDegistir();
    void satirSil();
    void temizle();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* nesne, QEvent* olay) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void sonuclariGoster();

    std::function<QDate()> m_bugun;
    TVadeHesap m_hesap;
    VadeModeli m_model;
    QDateEdit* m_baz;
    QDateEdit* m_vade;
    QDoubleSpinBox* m_tutar;
    QLineEdit* m_ortGun;
    QLineEdit* m_ortVade;
    QLineEdit* m_toplam;
    QTableView* m_grid;
    QPushButton* m_bazDegistir;
    QPushButton* m_temizle;
    QPushButton* m_kapat;
    QAction* m_satirSil;
    bool m_yenidenHesapla = false;
};
