#pragma once

#include "Eylemler.h"
#include "Sayfa.h"
#include "SqlHelper.h"

#include <QDate>
#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QTableView;
class TSiparisBakiyeIslem;
class TSiparisBakiyeIslemleri;
template <typename T>
class EylemMenusu;

// The balance operation dialog (TfrmSiparisBakiyeIslem, "Sipariş Bakiye
// İşlemleri"): the customer's open balance lines with "İşlem" ("Sevk Et" /
// "İptal Et") and "Açıklama" to fill, the label with the sum of the lines to
// ship, "Kaydet" and "İptal". Widgets and wiring only; the logic is
// TSiparisBakiyeIslem, filled before the dialog opens.
class TfrmSiparisBakiyeIslem : public QDialog {
    Q_OBJECT
public:
    // bakiyeGorunur: the main balance list shows its balance column.
    TfrmSiparisBakiyeIslem(TSiparisBakiyeIslem& islem, bool bakiyeGorunur, std::function<QDate()> bugun,
                           std::function<void(const sql::Error&)> hataBildir, QWidget* parent = nullptr);
    ~TfrmSiparisBakiyeIslem() override;

    QTableView* grid() const { return m_grid; }
    QLabel* tutarLabel() const { return m_tutar; }
    QPushButton* kaydetButton() const { return m_kaydet; }
    QPushButton* iptalButton() const { return m_iptal; }

private:
    void kaydetTiklandi();

    TSiparisBakiyeIslem& m_islem;
    std::function<QDate()> m_bugun;
    std::function<void(const sql::Error&)> m_hataBildir;
    QTableView* m_grid;
    QLabel* m_tutar;
    QPushButton* m_kaydet;
    QPushButton* m_iptal;
};

// "Satış Destek", tab "Sipariş Bakiye İşlemleri": the open operations with
// "Yenile" and "İşlemleri Kapat", the back office's "Sipariş Kapatma",
// "Marka Bazında Sipariş Kapatma" and "Sipariş İrsaliyeleştirme", and the
// grid's "Excel'e Aktar". A double-click on a "SEVK" row opens the merge
// window for its customer, on an "IPTAL" row the order closing for its
// customer's cancelled lines; the list is read again afterwards.
class TSiparisBakiyeIslemSayfasi : public TSayfa {
    Q_OBJECT
public:
    struct Baglam {
        TSiparisBakiyeIslemleri* islemler = nullptr;
        const GridEylemleri* gridEylemleri = nullptr;
        // The merge window: a customer (empty: none chosen) and whether to
        // bring only the lines of open "SEVK" operations.
        std::function<void(const QString& cariKod, bool islemdekiler)> birlestir;
        // The order closing: a customer (empty: none chosen) and whether to
        // bring only the lines of open "IPTAL" operations.
        std::function<void(const QString& cariKod, bool islemdekiler)> siparisKapat;
        std::function<void()> markaKapat;
        std::function<void(const sql::Error&)> hataBildir;
    };
    explicit TSiparisBakiyeIslemSayfasi(Baglam baglam, QWidget* parent = nullptr);
    ~TSiparisBakiyeIslemSayfasi() override;

    QTableView* grid() const { return m_grid; }
    QPushButton* yenileButton() const { return m_yenile; }
    QPushButton* kapatButton() const { return m_kapat; }
    QPushButton* siparisKapatmaButton() const { return m_siparisKapatma; }
    QPushButton* markaKapatmaButton() const { return m_markaKapatma; }
    QPushButton* irsaliyeButton() const { return m_irsaliye; }

    void Yenile();
    void IslemleriKapat();
    // A double-click on a row.
    void satirAc(int satir);

private:
    Baglam m_baglam;
    QTableView* m_grid;
    QPushButton* m_yenile;
    QPushButton* m_kapat;
    QPushButton* m_siparisKapatma;
    QPushButton* m_markaKapatma;
    QPushButton* m_irsaliye;
    std::unique_ptr<EylemMenusu<QAbstractItemView*>> m_menu;
};
