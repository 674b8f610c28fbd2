#pragma once

#include "SiparisKapatma.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;

// "Sipariş Kapatma" (TfrmSiparisKapatma): "Şube Kodu", "Sipariş No" and
// "Cari Kodu" with their lookups, "Sipariş Bakiye İşlemlerindekini getir",
// "Stokları Getir", "Siparişleri Kapat" and the closable lines (several rows
// may be selected). Widgets and wiring only; the logic is TSiparisKapatma.
// The brand variant (TfrmMarkaSiparisKapatma) has "Marka" in place of the
// order and the customer.
class TfrmSiparisKapatma : public QDialog {
    Q_OBJECT
public:
    struct Baglam {
        // The customer, customer-order and brand lookups: the chosen code
        // (empty: none).
        std::function<QString()> cariRehberi;
        std::function<QString()> siparisRehberi;
        std::function<QString()> markaRehberi;
        std::function<void(const sql::Error&)> hataBildir;
    };
    TfrmSiparisKapatma(TSiparisKapatma& kapatma, Baglam baglam, QWidget* parent = nullptr);
    ~TfrmSiparisKapatma() override;

    // Opened from an "IPTAL" operation: the customer, the box checked, the
    // lines read.
    void islemlerdenAc(const QString& cariKod);

    QComboBox* subeComboBox() const { return m_sube; }
    QLineEdit* siparisNoEdit() const { return m_siparisNo; }
    QLineEdit* cariKoduEdit() const { return m_cariKodu; }
    QLineEdit* markaEdit() const { return m_marka; }
    QCheckBox* islemlerCheckBox() const { return m_islemler; }
    QPushButton* getirButton() const { return m_getir; }
    QPushButton* kapatButton() const { return m_kapat; }
    QTableView* grid() const { return m_grid; }

    void StoklariGetir();
    void SiparisleriKapat();
    // Leaving a filled field: the cursor stays when it is not found.
    bool siparisNoKontrol();
    bool cariKoduKontrol();
    bool markaKontrol();

    bool eventFilter(QObject* nesne, QEvent* olay) override;

private:
    void hata(const sql::Error& e);
    int sube() const;

    TSiparisKapatma& m_kapatma;
    Baglam m_baglam;
    QComboBox* m_sube;
    QLineEdit* m_siparisNo = nullptr;
    QLineEdit* m_cariKodu = nullptr;
    QLineEdit* m_marka = nullptr;
    QCheckBox* m_islemler = nullptr;
    QPushButton* m_getir;
    QPushButton* m_kapat;
    QTableView* m_grid;
};

// "Sipariş Kapatma" per brand (TfrmMarkaSiparisKapatma).
class TfrmMarkaSiparisKapatma final : public TfrmSiparisKapatma {
    Q_OBJECT
public:
    using TfrmSiparisKapatma::TfrmSiparisKapatma;
};
