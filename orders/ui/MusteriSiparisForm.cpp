/*
 * Builds a dialog with a grid over its own KayitModeli, a right-aligned footer label and a "Tamam"
 * button that accepts. Each reset of the model recomputes the footer sums, so loading the model is
 * what refreshes the totals.
 */
#include "MusteriSiparisForm.h"

#include "SiparisTakipSayfalari.h"

#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TfrmMusteriSiparisListe::TfrmMusteriSiparisListe(const QString& nesneAdi, const QString& baslik,
                                                 QList<KayitModeli::Kolon> kolonlar, QWidget* parent)
    : QDialog(parent)
    , m_model(std::move(kolonlar)) {
    setObjectName(nesneAdi);
    setWindowTitle(baslik);
    resize(900, 460);
    m_grid = siparisGridi(&m_model, QStringLiteral("bakiyeTableView"), baslik, this);
    m_altBilgi = new QLabel(this);
    m_altBilgi->setObjectName(QStringLiteral("altBilgiLabel"));
    m_altBilgi->setAccessibleName(QStringLiteral("Toplamlar"));
    m_altBilgi->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* tamam = new QPushButton(QStringLiteral("Tamam"), this);
    tamam->setObjectName(QStringLiteral("tamamButton"));
    tamam->setAccessibleName(tamam->text());
    connect(tamam, &QPushButton::clicked, this, &QDialog::accept);
    auto* y = new QVBoxLayout(this);
    y->addWidget(m_grid, 1);
    y->addWidget(m_altBilgi);
    y->addWidget(tamam, 0, Qt::AlignRight);
    // Only modelReset is connected, so the footer follows whole reloads. Changes to single rows do
    // not rewrite it until altBilgiyiYaz is called.
    connect(&m_model, &QAbstractItemModel::modelReset, this, &TfrmMusteriSiparisListe::altBilgiyiYaz);
}

void TfrmMusteriSiparisListe::altBilgiyiYaz() {
    double siparis = 0, teslim = 0, kalan = 0;
    for (int i = 0; i < m_model.rowCount(); ++i) {
        siparis += m_model.deger(i, QStringLiteral("STHAR_GCMIK")).toDouble();
        teslim += m_model.deger(i, QStringLiteral("TESLIMMIK")).toDouble();
        kalan += m_model.deger(i, QStringLiteral("KALANMIK")).toDouble();
    }
    // Turkish formatting with two decimals, so a sum of 1234.5 shows as "1.234,50".
    const QLocale tr(QLocale::Turkish, QLocale::Turkey);
    m_altBilgi->setText(
        QStringLiteral("Sipariş Miktarı: %1    Teslim Miktarı: %2    Kalan Miktar: %3")
            .arg(tr.toString(siparis, 'f', 2), tr.toString(teslim, 'f', 2), tr.toString(kalan, 'f', 2)));
}
