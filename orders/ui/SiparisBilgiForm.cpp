/*
 * Shows a modal choice of balance tracking and shipping type, driven by a TSiparisBilgiMantigi
 * that the dialog only reads. The logic decides whether the balance box is shown. It also decides
 * whether the shipping type is typed freely or picked from a three-column table, where the closed
 * combo shows only the first column. Every change of the combo's text runs secimDegisti, which
 * looks the text up in the logic and fills the read-only detail fields. "Tamam" closes the dialog
 * only when the logic accepts the current index and text, and sonuc then hands the text and the
 * radio choice back through the logic.
 */
#include "SiparisBilgiForm.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

TfrmSiparisBilgi::TfrmSiparisBilgi(const TSiparisBilgiMantigi& mantik, QWidget* parent)
    : QDialog(parent)
    , m_mantik(mantik) {
    setWindowTitle(QStringLiteral("Sipariş Bilgi"));
    setObjectName(QStringLiteral("siparisBilgiDialog"));

    m_bakiyeKutu = new QGroupBox(QStringLiteral("Bakiye Takibi"), this);
    m_bakiyeKutu->setObjectName(QStringLiteral("bakiyeTakibiGroupBox"));
    m_bakiyeKutu->setAccessibleName(QStringLiteral("Bakiye Takibi"));
    m_bakiyeVar = new QRadioButton(QStringLiteral("BAKİYE TAKİBİ VAR"), m_bakiyeKutu);
    m_bakiyeVar->setObjectName(QStringLiteral("bakiyeVarRadioButton"));
    m_bakiyeVar->setAccessibleName(QStringLiteral("Bakiye takibi var"));
    m_bakiyeVar->setChecked(true);
    m_bakiyeYok = new QRadioButton(QStringLiteral("BAKİYE TAKİBİ YAPILMASIN"), m_bakiyeKutu);
    m_bakiyeYok->setObjectName(QStringLiteral("bakiyeYokRadioButton"));
    m_bakiyeYok->setAccessibleName(QStringLiteral("Bakiye takibi yapılmasın"));
    auto* bl = new QVBoxLayout(m_bakiyeKutu);
    bl->addWidget(m_bakiyeVar);
    bl->addWidget(m_bakiyeYok);
    // The box is built even when hidden, so sonuc can still read m_bakiyeVar; because that button
    // starts checked, a hidden box means tracking stays on.
    m_bakiyeKutu->setVisible(m_mantik.bakiyeTakibiGorunur());

    m_sevkTipi = new QComboBox(this);
    m_sevkTipi->setObjectName(QStringLiteral("sevkTipiComboBox"));
    m_sevkTipi->setAccessibleName(QStringLiteral("Sevk Tipi"));
    m_sevkTipi->setMinimumWidth(260);
    if (m_mantik.serbestMetin()) {
        // No types for this customer: the shipping type is typed.
        m_sevkTipi->setEditable(true);
    } else {
        // A fixed list with the three columns, keyed by the type.
        m_model = new QStandardItemModel(0, 3, this);
        // Each row holds tip, aciklama and detay in the logic's order, so a row here is the same
        // index into tipler().
        m_model->setHorizontalHeaderLabels(
            {QStringLiteral("Sevk Tipi"), QStringLiteral("Açıklama"), QStringLiteral("Detay")});
        for (const TSiparisBilgiMantigi::SevkTipi& t : m_mantik.tipler())
            m_model->appendRow(
                {new QStandardItem(t.tip), new QStandardItem(t.aciklama), new QStandardItem(t.detay)});
        auto* liste = new QTableView(m_sevkTipi);
        liste->setObjectName(QStringLiteral("sevkTipiListesiTableView"));
        liste->setAccessibleName(QStringLiteral("Sevk tipleri"));
        liste->setSelectionBehavior(QAbstractItemView::SelectRows);
        liste->verticalHeader()->setVisible(false);
        liste->horizontalHeader()->setStretchLastSection(true);
        liste->setMinimumWidth(560);
        m_sevkTipi->setModel(m_model);
        // The table replaces the combo's plain popup so all three columns show while it is open;
        // setModelColumn(0) keeps only the type in the closed box.
        m_sevkTipi->setView(liste);
        m_sevkTipi->setModelColumn(0);
        m_sevkTipi->setMaxVisibleItems(20);
        liste->resizeColumnsToContents();
        // This runs before the signal is connected below, so it does not reach secimDegisti; the
        // call at the end of the constructor fills the details instead.
        m_sevkTipi->setCurrentIndex(m_mantik.ilkSatir());
    }

    m_sonSiparis = new QLineEdit(this);
    m_sonSiparis->setObjectName(QStringLiteral("sonSiparisLineEdit"));
    m_sonSiparis->setAccessibleName(QStringLiteral("Son sipariş"));
    m_sonSiparis->setReadOnly(true);
    m_aciklama = new QPlainTextEdit(this);
    m_aciklama->setObjectName(QStringLiteral("aciklamaPlainTextEdit"));
    m_aciklama->setAccessibleName(QStringLiteral("Açıklama"));
    m_aciklama->setReadOnly(true);
    m_aciklama->setMaximumHeight(80);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Sevk Tipi"), m_sevkTipi);
    form->addRow(QStringLiteral("Son sipariş"), m_sonSiparis);
    form->addRow(QStringLiteral("Açıklama"), m_aciklama);

    m_tamam = new QPushButton(QStringLiteral("Tamam"), this);
    m_tamam->setObjectName(QStringLiteral("tamamButton"));
    m_tamam->setAccessibleName(QStringLiteral("Tamam"));
    m_tamam->setDefault(true);
    m_iptal = new QPushButton(QStringLiteral("İptal"), this);
    m_iptal->setObjectName(QStringLiteral("iptalButton"));
    m_iptal->setAccessibleName(QStringLiteral("İptal"));
    auto* dugmeler = new QHBoxLayout;
    dugmeler->addStretch(1);
    dugmeler->addWidget(m_tamam);
    dugmeler->addWidget(m_iptal);

    auto* kok = new QVBoxLayout(this);
    kok->addWidget(m_bakiyeKutu);
    kok->addLayout(form);
    kok->addLayout(dugmeler);

    // currentTextChanged fires both for a pick from the table and for each keystroke in the
    // editable, free-text case.
    connect(m_sevkTipi, &QComboBox::currentTextChanged, this, &TfrmSiparisBilgi::secimDegisti);
    connect(m_tamam, &QPushButton::clicked, this, &TfrmSiparisBilgi::tamamTiklandi);
    connect(m_iptal, &QPushButton::clicked, this, &QDialog::reject);
    // Fills the detail fields for the starting row, for which no change signal was delivered.
    secimDegisti();
}

void TfrmSiparisBilgi::secimDegisti() {
    // Typed text is looked up the same way as a picked row; text that matches no type gives a
    // negative row.
    const int satir = m_mantik.satirBul(m_sevkTipi->currentText());
    // An unknown type or an empty text clears both fields rather than index tipler() with a bad
    // row.
    if (satir < 0 || m_sevkTipi->currentText().isEmpty()) {
        m_sonSiparis->clear();
        m_aciklama->clear();
        return;
    }
    // The type's detay goes to "Son sipariş" and its aciklama to the note field.
    m_sonSiparis->setText(m_mantik.tipler().at(satir).detay);
    m_aciklama->setPlainText(m_mantik.tipler().at(satir).aciklama);
}

void TfrmSiparisBilgi::tamamTiklandi() {
    // When the logic refuses, the dialog stays open and nothing is shown from here.
    if (m_mantik.tamamKabul(m_sevkTipi->currentIndex(), m_sevkTipi->currentText()))
        accept();
}

SiparisBilgisi TfrmSiparisBilgi::sonuc() const {
    // Passes the combo's text, not its index, so a typed type and a picked one are handed over the
    // same way.
    return m_mantik.sonuc(m_sevkTipi->currentText(), m_bakiyeVar->isChecked());
}
