#pragma once

#include "Properties.h"
#include "SiparisGonder.h"

#include <QGroupBox>
#include <QList>

class QButtonGroup;
class QGridLayout;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class TSepetSayfasi;

// The basket page's group "İşlem": the note ("Notlar", at most 280
// characters), the shipping place ("Sevkiyat Yeri", shown only with
// IsCokluSube) and "Sipariş Gönder". Widgets and wiring only: the send is
// TSiparisGonder; the basket's listing, selector and totals are read from
// the basket page.
class TSiparisPaneli : public QGroupBox {
    Q_OBJECT
public:
    static constexpr int kNotUzunlugu = 280;

    TSiparisPaneli(TSiparisGonder& gonder, TSepetSayfasi& sayfa, const TProperties& props,
                   QWidget* parent = nullptr);

    // What the send reads from the page.
    SiparisGirdisi girdi() const;
    // Runs the send; a press while it runs does nothing (the button is
    // disabled meanwhile, and the logic refuses a second run).
    TSiparisGonder::Sonuc siparisGonder();
    // The branch choices from the settings (refreshed when the page shows).
    void sevkiyatYerleriniYukle();

    QPlainTextEdit* notlarMemo() const { return m_notlar; }
    QGroupBox* sevkiyatYeriGroupBox() const { return m_sevkiyatKutu; }
    QList<QRadioButton*> sevkiyatYerleri() const { return m_yerler; }
    QPushButton* siparisGonderButton() const { return m_gonderButton; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void notuSinirla();

    TSiparisGonder& m_gonder;
    TSepetSayfasi& m_sayfa;
    const TProperties& m_props;
    QPlainTextEdit* m_notlar;
    QGroupBox* m_sevkiyatKutu;
    QGridLayout* m_sevkiyatIzgara;
    QButtonGroup* m_yerGrubu;
    QList<QRadioButton*> m_yerler;
    QList<SubeSecimi> m_subeler;
    QPushButton* m_gonderButton;
};
