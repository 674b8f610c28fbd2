#pragma once

#include "Eylemler.h"
#include "SiparisDetay.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class TSiparisAktarim;
template <typename T>
class EylemMenusu;

// The order detail window ("Sipariş Detay"): the order's header ("Sipariş
// Bilgileri"), totals ("Alt Toplamlar"), the customer's figures and the
// margin grade ("Finans"), the ERP group ("Netsis Bilgi Ekranı") and the
// lines, with "Satir Sil", "Muhasebe Onay", "Siparişi Sil" and the
// representative list. The logic is TSiparisDetay; this only wires it.
class TFrmSiparisDetay : public QDialog {
    Q_OBJECT
public:
    struct Baglam {
        const GridEylemleri* gridEylemleri = nullptr;
        // The ageing report of a customer (finance's, handed in by app/).
        std::function<void(const QString& cariKod, QWidget* ebeveyn)> yaslandirmaGoster;
        // The transfer to the ERP ("Netsis'e Aktar"); null: the button does nothing.
        TSiparisAktarim* aktarim = nullptr;
        // The merge window for the customer after a transfer (IsIrsaliye).
        std::function<void(const QString& cariKod, QWidget* ebeveyn)> irsaliyeyeCevir;
        // The stock update dialog for a line; empty: the window's own.
        std::function<bool(TSiparisDetay::SatirDegeri& deger, bool iskontoKapali, QWidget* ebeveyn)>
            satirDuzenle;
        // The representatives of "Plasiyer Kodu" ("EXEC ap_GetPlasiyer").
        std::function<QStringList()> plasiyerler;
        // The company-brand code of the client (the per-client variations).
        QString firmaKodu;
    };
    TFrmSiparisDetay(std::unique_ptr<TSiparisDetay> detay, Baglam baglam, QWidget* parent = nullptr);
    ~TFrmSiparisDetay() override;

    TSiparisDetay& detay() const { return *m_detay; }
    // On show: the ERP date, "Basım", the series, then the order.
    void doldur();

    QTableView* satirGrid() const { return m_satirlar; }
    QPushButton* muhasebeOnayButton() const { return m_muhasebe; }
    QPushButton* siparisSilButton() const { return m_sil; }
    QLabel* puanLabel() const { return m_puan; }
    QLineEdit* alan(const QString& ad) const;
    QComboBox* plasiyerKodu() const { return m_plasiyer; }

    void SatirSil();
    void SatirDuzenle();
    void MuhasebeOnay();
    void SiparisiSil();
    // "Netsis'e Aktar": the checks, the question, the transfer; the window
    // closes once the question was answered.
    void NetsiseAktar();
    QLineEdit* erpBelgeNo() const { return m_erpBelge; }
    QLineEdit* seri() const { return m_seri; }
    QCheckBox* basim() const { return m_basim; }
    QPlainTextEdit* cevap() const { return m_cevap; }
    QPushButton* netsiseAktarButton() const { return m_aktar; }

    // Client brand codes for which "Siparişi Sil" is hidden.
    static QStringList siparisSilGizliFirmalar();

private:
    void yaz();
    void sonuc(const Result<TSiparisDetay::Islem>& r);

    std::unique_ptr<TSiparisDetay> m_detay;
    Baglam m_baglam;
    QHash<QString, QLineEdit*> m_alanlar;
    QPlainTextEdit* m_not;
    QComboBox* m_sevkTipi;
    QLabel* m_borc;
    QLabel* m_alacak;
    QLabel* m_bakiye;
    QLabel* m_puan;
    QDateEdit* m_erpTarih;
    QLineEdit* m_erpBelge;
    QCheckBox* m_basim;
    QLineEdit* m_seri;
    QPlainTextEdit* m_cevap;
    QComboBox* m_plasiyer;
    QTableView* m_satirlar;
    QPushButton* m_muhasebe;
    QPushButton* m_sil;
    QPushButton* m_aktar;
    GridEylemleri m_eylemler;
    std::unique_ptr<EylemMenusu<QAbstractItemView*>> m_menu;
};
