/*
 * Implements the two watch-list dialogs. The add dialog checks the typed quantity against the
 * list's bounds and asks TTakipListesi to add the product. It accepts on a new row, rejects after
 * a caution on a duplicate, and stays open after handing a server error to the caller's callback.
 * The arrivals dialog shows TTakipGelenModeli in a grid with an icon delegate for stock status. It
 * writes pending ticks through kaydet, and its Sepete Ekle asks the model to move the ticked rows,
 * closing only on success.
 */
#include "TakipListesiForm.h"

#include "Messages.h"
#include "UrunIkonlari.h"
#include "UrunKolonlari.h"
#include "UrunSunumu.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QIntValidator>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

const QString TfrmTakipListesiEkle::kMiktarUyarisi =
    QStringLiteral("Takip edilecek miktarı 1 ile 1.000.000 arasında giriniz.");
const QString TfrmTakipListesiEkle::kZatenVar = QStringLiteral("Daha önce Takip listesine eklemişsiniz.");
const QString TfrmTakipListesiGelenler::kOnaySiz =
    QStringLiteral("Sepete ekleme istediğiniz satırları Onaylamalısınız...");
const QString TfrmTakipListesiGelenler::kEklendi =
    QStringLiteral("Takip listesindeki ürünler sepete eklendi...");

namespace {

// Builds an unparented read-only field; the form layout it is added to takes ownership.
QLineEdit* saltOkunur(const QString& metin, const QString& ad, const QString& erisim) {
    auto* e = new QLineEdit(metin);
    e->setReadOnly(true);
    e->setObjectName(ad);
    e->setAccessibleName(erisim);
    return e;
}

// The visible text also serves as the accessible name.
QPushButton* dugme(const QString& metin, const QString& ad) {
    auto* b = new QPushButton(metin);
    b->setObjectName(ad);
    b->setAccessibleName(metin);
    return b;
}

// The stock-status column: the status icon with its label.
class StokDurumDelegesi : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The icon is added after the base setup, so the text and other options stay. The status code
    // comes from a custom data role, not the shown text. A code with no icon leaves the cell
    // text-only.
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(o, index);
        const QString kod = index.data(TTakipGelenModeli::StokDurumKoduRolu).toString();
        const QPixmap p =
            UrunIkonlari::ikon(IkonTablosu::StokDurum, UrunSunumu::ikonAnahtari(IkonTablosu::StokDurum, kod));
        if (!p.isNull()) {
            o->icon = QIcon(p);
            o->features |= QStyleOptionViewItem::HasDecoration;
        }
    }
};

} // namespace

TfrmTakipListesiEkle::TfrmTakipListesiEkle(const TTakipListesi& liste, const QString& stokKodu,
                                           const QString& stokAdi,
                                           std::function<void(const sql::Error&)> hata, QWidget* parent)
    : QDialog(parent)
    , m_liste(liste)
    , m_stokKodu(stokKodu)
    , m_hata(std::move(hata)) {
    setWindowTitle(QStringLiteral("Takip Listesine Ekle"));
    setObjectName(QStringLiteral("frmTakipListesiEkle"));
    auto* urun = new QGroupBox(QStringLiteral("Ürün Bilgileri"));
    auto* uf = new QFormLayout(urun);
    uf->addRow(QStringLiteral("Stok Kodu"),
               saltOkunur(stokKodu, QStringLiteral("stokKoduEdit"), QStringLiteral("Stok Kodu")));
    uf->addRow(QStringLiteral("Stok Adı"),
               saltOkunur(stokAdi, QStringLiteral("stokAdiEdit"), QStringLiteral("Stok Adı")));
    m_miktar = new QLineEdit;
    m_miktar->setObjectName(QStringLiteral("miktarEdit"));
    m_miktar->setAccessibleName(QStringLiteral("Miktar"));
    // The validator accepts 0 up to kEnCokMiktar. The lower bound kEnAzMiktar is checked only in
    // takibeEkle.
    m_miktar->setValidator(new QIntValidator(0, TTakipListesi::kEnCokMiktar, m_miktar));
    auto* miktarEtiketi = new QLabel(QStringLiteral("Miktar"));
    miktarEtiketi->setBuddy(m_miktar);
    auto* mf = new QFormLayout;
    mf->addRow(miktarEtiketi, m_miktar);

    m_ekle = dugme(QStringLiteral("Takibe Ekle"), QStringLiteral("takibeEkleButton"));
    // As the default button, it is pressed by Enter in the quantity field.
    m_ekle->setDefault(true);
    auto* iptal = dugme(QStringLiteral("İptal"), QStringLiteral("iptalButton"));
    auto* kutu = new QDialogButtonBox;
    kutu->addButton(m_ekle, QDialogButtonBox::AcceptRole);
    kutu->addButton(iptal, QDialogButtonBox::RejectRole);
    // The button is wired to takibeEkle, not to accept. The button box's accepted signal is never
    // connected, so the AcceptRole alone does not close the dialog.
    connect(m_ekle, &QPushButton::clicked, this, &TfrmTakipListesiEkle::takibeEkle);
    connect(iptal, &QPushButton::clicked, this, &QDialog::reject);

    auto* y = new QVBoxLayout(this);
    y->addWidget(urun);
    y->addLayout(mf);
    y->addWidget(kutu);
    m_miktar->setFocus();
}

void TfrmTakipListesiEkle::takibeEkle() {
    bool sayi = false;
    // The text is trimmed first, so surrounding spaces do not break the parse; for example, " 5 "
    // gives 5. An empty or non-numeric field leaves sayi false and is refused below.
    const int miktar = m_miktar->text().trimmed().toInt(&sayi);
    if (!sayi || miktar < TTakipListesi::kEnAzMiktar || miktar > TTakipListesi::kEnCokMiktar) {
        // The field is refocused and its text selected, so the next keystrokes replace the bad
        // value.
        MesajGoster(kMiktarUyarisi, MesajDikkat);
        m_miktar->setFocus();
        m_miktar->selectAll();
        return;
    }
    const Result<TTakipListesi::Ekleme> r = m_liste.ekle(m_stokKodu, miktar);
    if (!r) {
        // The typed quantity stays: "Takibe Ekle" again once the server is back.
        if (m_hata)
            m_hata(r.error());
        return;
    }
    // On a duplicate the dialog shows a caution and then rejects, so the caller sees no new row
    // and skips its refresh.
    if (*r == TTakipListesi::Ekleme::ZatenVar) {
        MesajGoster(kZatenVar, MesajDikkat);
        reject();
        return;
    }
    accept();
}

TfrmTakipListesiGelenler::TfrmTakipListesiGelenler(TTakipGelenModeli& model, QWidget* parent)
    : QDialog(parent)
    , m_model(model) {
    setWindowTitle(QStringLiteral("Takip Listesi Gelenler"));
    setObjectName(QStringLiteral("frmTakipListesiGelenler"));
    m_grid = new QTableView;
    m_grid->setObjectName(QStringLiteral("takipGelenlerTableView"));
    m_grid->setAccessibleName(QStringLiteral("Takip Listesi Gelenler"));
    m_grid->setModel(&m_model);
    // Selection is one cell at a time and editing is off, so ticks change only through the click
    // handler below.
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setItemDelegateForColumn(TTakipGelenModeli::StokDurumu, new StokDurumDelegesi(m_grid));
    m_grid->horizontalHeader()->setSectionResizeMode(TTakipGelenModeli::StokAdi, QHeaderView::Stretch);
    m_grid->verticalHeader()->hide();
    // A click on an "Onay" cell flips the tick.
    connect(m_grid, &QTableView::clicked, this, [this](const QModelIndex& i) {
        if (i.column() != TTakipGelenModeli::Onay)
            return;
        // The handler reads the current state and writes the opposite; for example, Checked
        // becomes Unchecked. Any state other than Checked, such as partially checked, becomes
        // Checked.
        const bool onay = i.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        m_model.setData(i, onay ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    });
    // Moving the current cell to another column writes pending ticks. Moves within the same column
    // do not.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentColumnChanged, this, [this] { kaydet(); });

    m_sepeteEkle = dugme(QStringLiteral("Sepete Ekle"), QStringLiteral("sepeteEkleButton"));
    m_vazgec = dugme(QStringLiteral("Vazgeç"), QStringLiteral("vazgecButton"));
    connect(m_sepeteEkle, &QPushButton::clicked, this, &TfrmTakipListesiGelenler::sepeteEkle);
    connect(m_vazgec, &QPushButton::clicked, this, &QDialog::reject);
    auto* alt = new QHBoxLayout;
    alt->addStretch();
    alt->addWidget(m_sepeteEkle);
    alt->addWidget(m_vazgec);
    auto* y = new QVBoxLayout(this);
    y->addWidget(m_grid, 1);
    y->addLayout(alt);
    resize(820, 360);
}

void TfrmTakipListesiGelenler::kaydet() {
    // With nothing pending there is no write and no error.
    if (!m_model.bekleyenVar())
        return;
    if (const Result<void> r = m_model.kaydet(); !r)
        hataGoster(r.error());
}

// Accept, reject and Esc all pass through done. A failed write shows its error, but the window
// still closes.
void TfrmTakipListesiGelenler::done(int r) {
    // Ticks not written yet are written as the window closes.
    kaydet();
    QDialog::done(r);
}

void TfrmTakipListesiGelenler::sepeteEkle() {
    // The button is disabled during the call so a second click cannot start another move. It is
    // enabled again before any message appears.
    m_sepeteEkle->setEnabled(false);
    const Result<TTakipGelenModeli::Sonuc> r = m_model.sepeteEkle();
    m_sepeteEkle->setEnabled(true);
    if (!r) {
        MesajGoster(QStringLiteral("Hata : ") + r.error().text, MesajDikkat);
        return;
    }
    // OnaySiz means no row is ticked: the dialog shows a caution and stays open.
    if (*r == TTakipGelenModeli::Sonuc::OnaySiz) {
        MesajGoster(kOnaySiz, MesajDikkat);
        return;
    }
    MesajGoster(kEklendi, MesajOlumlu);
    // Closing with Accepted makes the caller refresh its pages. done also runs kaydet on the way
    // out.
    accept();
}
