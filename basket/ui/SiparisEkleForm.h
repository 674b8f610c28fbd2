/*
 * Declares the frameless add-to-basket dialog. Its widgets show a product's codes, prices,
 * warehouse boxes, order limits, quantity, discount, price fields and note. Its behaviour comes
 * from a TSiparisEkleMantigi that it holds by reference. Tests reach the widgets through the
 * inline getters. The event filter and the two drag fields together move the window by its top
 * panel.
 */
#pragma once

#include "SiparisEkle.h"

#include <QDialog>
#include <QPoint>

// Forward declarations are enough because the class only stores pointers to these widgets, so
// files that include this header need not pull in the widget headers.
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The add-to-basket dialog ("Sipariş Ekle"): widgets and wiring over
// TSiparisEkleMantigi. No title bar and a thin sunken edge; dragging its top
// panel moves it. "Sepete Ekle" (default) confirms, "İptal" (Esc) cancels.
class TfrmSiparisEkle : public QDialog {
    Q_OBJECT
public:
    // The logic object is bound to a reference member, so it must outlive the dialog and cannot be
    // replaced afterwards.
    explicit TfrmSiparisEkle(TSiparisEkleMantigi& mantik, QWidget* parent = nullptr);

    // ---- for tests
    QLabel* baslikLabel() const { return m_baslik; }
    QLabel* stokKoduLabel() const { return m_stokKoduEtiket; }
    QLineEdit* stokKoduLineEdit() const { return m_stokKodu; }
    QLineEdit* stokAdiLineEdit() const { return m_stokAdi; }
    QLineEdit* listeFiyatiLineEdit() const { return m_listeFiyati; }
    QLineEdit* netFiyatiLineEdit() const { return m_netFiyati; }
    QLineEdit* kdvliNetFiyatiLineEdit() const { return m_kdvliFiyat; }
    QComboBox* depo1ComboBox() const { return m_depo1; }
    QGroupBox* depo2GroupBox() const { return m_depo2Kutu; }
    QGroupBox* depo3GroupBox() const { return m_depo3Kutu; }
    QGroupBox* fabrikaGroupBox() const { return m_fabrikaKutu; }
    QLineEdit* minSiparisLineEdit() const { return m_minSiparis; }
    QLineEdit* koliAdediLineEdit() const { return m_koliAdedi; }
    QLineEdit* miktarLineEdit() const { return m_miktar; }
    QDoubleSpinBox* cepIskontoSpinBox() const { return m_iskonto; }
    QDoubleSpinBox* fiyatSpinBox() const { return m_fiyat; }
    QDoubleSpinBox* ozelFiyatSpinBox() const { return m_ozelFiyat; }
    QLineEdit* notLineEdit() const { return m_not; }
    QPushButton* sepeteEkleButton() const { return m_tamam; }
    QPushButton* iptalButton() const { return m_iptal; }
    QWidget* ustPanel() const { return m_ustPanel; }

    // Confirm, as "Sepete Ekle" does.
    void onayla();

protected:
    // This is Qt's filter hook: it is called for events of watched objects before they reach them.
    // Returning true swallows the event; returning false lets it go on.
    bool eventFilter(QObject* nesne, QEvent* olay) override;

private:
    void doldur();
    void iskontoBirakildi();
    void fiyatBirakildi();

    TSiparisEkleMantigi& m_mantik;
    QWidget* m_ustPanel;
    QLabel* m_baslik;
    QLabel* m_stokKoduEtiket;
    QLineEdit* m_stokKodu;
    QLineEdit* m_stokAdi;
    QLabel* m_listeFiyatiEtiket;
    QLineEdit* m_listeFiyati;
    QLabel* m_netFiyatiEtiket;
    QLineEdit* m_netFiyati;
    QLabel* m_kdvliFiyatEtiket;
    QLineEdit* m_kdvliFiyat;
    QGroupBox* m_depo1Kutu;
    QComboBox* m_depo1;
    QGroupBox* m_depo2Kutu;
    QComboBox* m_depo2;
    QGroupBox* m_depo3Kutu;
    QComboBox* m_depo3;
    QGroupBox* m_fabrikaKutu;
    QLineEdit* m_fabrika;
    QLineEdit* m_minSiparis;
    QLabel* m_koliEtiket;
    QLineEdit* m_koliAdedi;
    QLineEdit* m_miktar;
    QLabel* m_iskontoEtiket;
    QDoubleSpinBox* m_iskonto;
    QLabel* m_fiyatEtiket;
    QDoubleSpinBox* m_fiyat;
    QLabel* m_ozelFiyatEtiket;
    QDoubleSpinBox* m_ozelFiyat;
    QLabel* m_notEtiket;
    QLineEdit* m_not;
    QPushButton* m_resim;
    QPushButton* m_tamam;
    QPushButton* m_iptal;
    // Drag state for the top panel: the press point and whether a drag is under way. A new dialog
    // starts with no drag.
    QPoint m_surukleBaslangici;
    bool m_surukleniyor = false;
};
