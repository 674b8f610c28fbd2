/*
 * A settings dialog over TAyarlarMantigi. It shows each of the logic's rows as a name with a check
 * box, the three "Sizin Fiyatınız" fields and a read-only stock status. On Kaydet it copies the
 * edits back into the logic object and saves them through a connection taken from the given
 * factory. The dialog closes only when the save reports neither a message nor an error.
 */
#include "AyarlarPenceresi.h"

#include "Messages.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Creates a line edit with an object name and an accessible name; the caller places it in a
// layout.
QLineEdit* alan(QWidget* ebeveyn, const char* nesneAdi, const QString& erisimAdi) {
    auto* e = new QLineEdit(ebeveyn);
    e->setObjectName(QString::fromLatin1(nesneAdi));
    e->setAccessibleName(erisimAdi);
    return e;
}

} // namespace

TfrmAyarlar::TfrmAyarlar(TAyarlarMantigi& mantik, std::function<QSqlDatabase()> baglanti, QWidget* parent)
    : QDialog(parent)
    , m_mantik(mantik)
    , m_baglanti(std::move(baglanti)) {
    setWindowTitle(QStringLiteral("Ayarlar"));
    setObjectName(QStringLiteral("frmAyarlar"));

    // The property list: one check row per setting offered to the user.
    m_liste = new QTableWidget(int(mantik.satirlar().size()), 2, this);
    m_liste->setObjectName(QStringLiteral("ayarlarTableWidget"));
    m_liste->setAccessibleName(QStringLiteral("Alan ayarları"));
    m_liste->setHorizontalHeaderLabels({QStringLiteral("Alan"), QStringLiteral("Göster")});
    m_liste->verticalHeader()->hide();
    m_liste->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_liste->setSelectionMode(QAbstractItemView::SingleSelection);
    // NoEditTriggers blocks text editing, but ItemIsUserCheckable still lets the user toggle the
    // column-1 box.
    m_liste->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int i = 0; i < mantik.satirlar().size(); ++i) {
        const TAyarlarMantigi::Satir& s = mantik.satirlar().at(i);
        auto* baslik = new QTableWidgetItem(s.baslik);
        baslik->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // The row's alan key is kept in UserRole, which is what satirBul searches.
        baslik->setData(Qt::UserRole, s.alan);
        auto* kutu = new QTableWidgetItem;
        kutu->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        kutu->setCheckState(s.durum);
        kutu->setData(Qt::AccessibleTextRole, s.baslik);
        m_liste->setItem(i, 0, baslik);
        m_liste->setItem(i, 1, kutu);
        // Hidden rows keep their check state and are still written back by kaydet.
        m_liste->setRowHidden(i, s.gizli);
    }

    // "Sizin Fiyatınız".
    auto* grup = new QGroupBox(QStringLiteral("Sizin Fiyatınız"), this);
    grup->setObjectName(QStringLiteral("sizinFiyatinizGroupBox"));
    m_baslikAdi = alan(grup, "baslikAdiLineEdit", QStringLiteral("Başlık Adı"));
    m_baslikAdi->setMaxLength(TAyarlarMantigi::kBaslikUzunlugu);
    m_baslikAdi->setText(mantik.baslikAdi);
    m_carpan = alan(grup, "carpanLineEdit", QStringLiteral("Çarpan"));
    m_carpan->setText(mantik.carpan);
    m_iskCarpan = alan(grup, "iskCarpanLineEdit", QStringLiteral("İsk. Çarpan"));
    m_iskCarpan->setText(mantik.iskCarpan);
    auto* gf = new QFormLayout(grup);
    gf->addRow(QStringLiteral("Başlık Adı"), m_baslikAdi);
    gf->addRow(QStringLiteral("Çarpan"), m_carpan);
    gf->addRow(QStringLiteral("İsk. Çarpan"), m_iskCarpan);

    m_stokDurum = alan(this, "stokDurumLineEdit", QStringLiteral("Stok Durumu"));
    m_stokDurum->setReadOnly(true);
    m_stokDurum->setText(QString::number(mantik.stokDurum()));
    auto* stok = new QFormLayout;
    stok->addRow(QStringLiteral("Stok Durumu"), m_stokDurum);

    m_kaydet = new QPushButton(QStringLiteral("Kaydet"), this);
    m_kaydet->setObjectName(QStringLiteral("kaydetButton"));
    m_kaydet->setDefault(true);
    m_iptal = new QPushButton(QStringLiteral("İptal"), this);
    m_iptal->setObjectName(QStringLiteral("iptalButton"));
    auto* dugmeler = new QHBoxLayout;
    dugmeler->addStretch(1);
    dugmeler->addWidget(m_kaydet);
    dugmeler->addWidget(m_iptal);

    auto* ana = new QVBoxLayout(this);
    ana->addWidget(m_liste, 1);
    ana->addWidget(grup);
    ana->addLayout(stok);
    ana->addLayout(dugmeler);
    resize(380, 640);

    connect(m_kaydet, &QPushButton::clicked, this, &TfrmAyarlar::kaydet);
    connect(m_iptal, &QPushButton::clicked, this, &QDialog::reject);
}

// Linear search over the column-0 alan keys; returns -1 when no row has the key.
int TfrmAyarlar::satirBul(const QString& alan) const {
    for (int i = 0; i < m_liste->rowCount(); ++i)
        if (m_liste->item(i, 0)->data(Qt::UserRole).toString() == alan)
            return i;
    return -1;
}

void TfrmAyarlar::kaydet() {
    // Copies by row index and relies on the table rows staying in satirlar() order.
    for (int i = 0; i < m_mantik.satirlar().size(); ++i)
        m_mantik.satirlar()[i].durum = m_liste->item(i, 1)->checkState();
    m_mantik.baslikAdi = m_baslikAdi->text();
    m_mantik.carpan = m_carpan->text();
    m_mantik.iskCarpan = m_iskCarpan->text();
    QString mesaj;
    // The logic object is updated before saving, so its fields keep the edits even when the save
    // fails and the dialog stays open.
    const Result<void> yazildi = m_mantik.kaydet(m_baglanti(), &mesaj);
    // A message from the save is shown instead of any error and keeps the dialog open, even when
    // the write itself succeeded.
    if (!mesaj.isEmpty()) {
        MesajGoster(mesaj, MesajDikkat);
        return;
    }
    if (!yazildi) {
        sorguHatasiBildir(yazildi.error());
        return;
    }
    accept();
}
