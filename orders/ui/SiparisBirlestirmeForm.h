#pragma once

#include "SiparisBirlestirme.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TRehber;

// The order merge window ("Sipariş Birleştirme"): the order or customer,
// the branch, the balance-operation filter, "Stokları Getir", the open
// lines, and below them the dispatch note's number, date, "Basım", series,
// the selection's sum and "İrsaliye Oluştur". The logic is
// TSiparisBirlestirme; this only wires it.
class TfrmSiparisBirlestirme : public QDialog {
    Q_OBJECT
public:
    // rehber: the customer and customer-order lookups (may be null: the
    // lookup buttons then do nothing).
    TfrmSiparisBirlestirme(TSiparisBirlestirme& mantik, TRehber* rehber, QWidget* parent = nullptr);
    ~TfrmSiparisBirlestirme() override;

    // Opening: date, "Basım", series, branch list. False when the branch
    // list could not be read (the error was shown).
    bool hazirla();
    // Opened for a customer: the customer looked up, the filter set, the
    // lines loaded.
    void cariIleAc(const QString& cariKod, bool bakiyeIslemleri);

    TSiparisBirlestirme& mantik() const { return m_mantik; }
    QLineEdit* siparisNoEdit() const { return m_siparisNo; }
    QLineEdit* cariKoduEdit() const { return m_cariKodu; }
    QComboBox* subeKoduCombo() const { return m_sube; }
    QCheckBox* bakiyeIslemleriKutusu() const { return m_islemler; }
    QPushButton* stoklariGetirButton() const { return m_getir; }
    QTableView* grid() const { return m_grid; }
    QLineEdit* irsaliyeNoEdit() const { return m_irsaliyeNo; }
    QDateEdit* tarihEdit() const { return m_tarih; }
    QCheckBox* basimKutusu() const { return m_basim; }
    QLineEdit* seriEdit() const { return m_seri; }
    QLabel* toplamLabel() const { return m_toplam; }
    QPushButton* irsaliyeOlusturButton() const { return m_olustur; }
    // The selected rows, in the order they were selected.
    const QList<int>& secilenler() const { return m_secilenler; }

    void StoklariGetir();
    void IrsaliyeOlustur();

protected:
    bool eventFilter(QObject* nesne, QEvent* olay) override;

private:
    void alanlariAktar();
    void alanlariGoster();
    void odakla(TSiparisBirlestirme::Odak odak);
    void siparisNoCikis();
    void cariKoduCikis();
    void secimDegisti();
    void hataVarsa(const sql::Error& hata);

    TSiparisBirlestirme& m_mantik;
    TRehber* m_rehber;
    QLineEdit* m_siparisNo;
    QLineEdit* m_cariKodu;
    QComboBox* m_sube;
    QCheckBox* m_islemler;
    QPushButton* m_getir;
    QTableView* m_grid;
    QLineEdit* m_irsaliyeNo;
    QDateEdit* m_tarih;
    QCheckBox* m_basim;
    QLineEdit* m_seri;
    QLabel* m_toplam;
    QPushButton* m_olustur;
    QList<int> m_secilenler;
    bool m_gosteriliyor = false; // fields being written from the logic
};
