/*
 * Builds the balance-operation dialog and the "Sipariş Bakiye İşlemleri" page. The dialog shows
 * TSiparisBakiyeIslem through a proxy that turns the Durumu code into a picture. It edits İşlem
 * with a combo that commits on each pick, mirrors tutarDegisti in a label, and on Kaydet acts on
 * kaydet's result. The page shows TSiparisBakiyeIslemleri's list and routes its buttons and
 * double-clicks to the callbacks in its Baglam.
 */
#include "SiparisBakiyeIslemForm.h"

#include "EylemMenusu.h"
#include "KayitModeli.h"
#include "Messages.h"
#include "SiparisBakiyeIslem.h"
#include "SiparisTakipSayfalari.h"
#include "UrunIkonlari.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QPushButton* dugme(const QString& metin, const QString& ad, QWidget* parent) {
    auto* b = new QPushButton(metin, parent);
    b->setObjectName(ad);
    b->setAccessibleName(metin);
    return b;
}

// "İşlem": a choice of "Sevk Et", "İptal Et" or nothing; "Açıklama": at
// most 200 characters.
class IslemDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Column Islem gets a combo. Every other column gets the base editor, and when that editor is
    // a QLineEdit its length is capped.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        if (index.column() == TSiparisBakiyeIslem::Islem) {
            auto* c = new QComboBox(parent);
            c->setAccessibleName(QStringLiteral("İşlem"));
            // The first item has empty text and empty data, so picking it clears the row's
            // operation.
            c->addItem(QString(), QString());
            c->addItem(bakiye_islem::islemMetni(bakiye_islem::Sevk), bakiye_islem::Sevk);
            c->addItem(bakiye_islem::islemMetni(bakiye_islem::Iptal), bakiye_islem::Iptal);
            // A choice counts at once (the sum follows it).
            auto* self = const_cast<IslemDelegate*>(this);
            // activated is emitted only for a user's pick, including picking the same item again.
            // The setCurrentIndex call in setEditorData does not trigger it, so merely opening the
            // editor writes nothing.
            connect(c, &QComboBox::activated, self, [self, c] { emit self->commitData(c); });
            return c;
        }
        QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            e->setMaxLength(TSiparisBakiyeIslem::kAciklamaUzunlugu);
            e->setAccessibleName(QStringLiteral("Açıklama"));
        }
        return w;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* c = qobject_cast<QComboBox*>(editor)) {
            // findData gives -1 when the stored value matches no item's data, and max turns that
            // into 0, the blank choice.
            c->setCurrentIndex(std::max(0, c->findData(index.data(Qt::EditRole).toString())));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        if (auto* c = qobject_cast<QComboBox*>(editor)) {
            // The item's data is written, not its shown text, so the model holds
            // bakiye_islem::Sevk, Iptal or an empty string.
            model->setData(index, c->currentData().toString());
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }
};

// "Durumu" with the stock-state pictures and their code as hint.
class DurumResimleri final : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override {
        if (index.column() == TSiparisBakiyeIslem::Durumu) {
            // The code is read from the source's DisplayRole whatever role was asked for, because
            // this proxy's own DisplayRole returns empty.
            const QString kod = QIdentityProxyModel::data(index, Qt::DisplayRole).toString();
            if (role == Qt::DecorationRole)
                return UrunIkonlari::ikon(IkonTablosu::StokDurum, kod);
            // Empty display text leaves only the picture in the cell, while the code stays
            // available as tooltip and accessible text.
            if (role == Qt::DisplayRole)
                return QString();
            if (role == Qt::ToolTipRole || role == Qt::AccessibleTextRole)
                return kod;
        }
        return QIdentityProxyModel::data(index, role);
    }
};

} // namespace

TfrmSiparisBakiyeIslem::TfrmSiparisBakiyeIslem(TSiparisBakiyeIslem& islem, bool bakiyeGorunur,
                                               std::function<QDate()> bugun,
                                               std::function<void(const sql::Error&)> hataBildir,
                                               QWidget* parent)
    : QDialog(parent)
    , m_islem(islem)
    , m_bugun(std::move(bugun))
    , m_hataBildir(std::move(hataBildir)) {
    setObjectName(QStringLiteral("frmSiparisBakiyeIslem"));
    setWindowTitle(QStringLiteral("Sipariş Bakiye İşlemleri"));
    resize(1000, 480);

    // An identity proxy keeps row numbers unchanged, so a row of islem is the same row in the
    // grid; kaydetTiklandi relies on this.
    auto* resimli = new DurumResimleri(this);
    resimli->setSourceModel(&islem);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("siparisBakiyeIslemTableView"));
    m_grid->setAccessibleName(QStringLiteral("Sipariş Bakiye İşlemleri"));
    m_grid->setModel(resimli);
    m_grid->setItemDelegate(new IslemDelegate(m_grid));
    // Any trigger, including just moving onto a cell, opens its editor, so the İşlem combo appears
    // without a double-click.
    m_grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // One width per column, in column order. The loop reads entries 0 to KolonSayisi-1, so the
    // array must keep an entry for each of those columns.
    const int genislik[] = {80, 110, 110, 200, 100, 80, 50, 70, 80, 80, 80, 200};
    for (int c = 0; c < TSiparisBakiyeIslem::KolonSayisi; ++c)
        m_grid->setColumnWidth(c, genislik[c]);
    m_grid->setColumnHidden(TSiparisBakiyeIslem::NetTutar, true);
    m_grid->setColumnHidden(TSiparisBakiyeIslem::Bakiye, !bakiyeGorunur);

    // The label starts with the current text and then follows each tutarDegisti signal. Because
    // the label is the receiver, the connection ends when the label is destroyed.
    m_tutar = new QLabel(islem.tutarMetni(), this);
    m_tutar->setObjectName(QStringLiteral("tutarLabel"));
    m_tutar->setAccessibleName(QStringLiteral("Seçilenlerin Tutarı"));
    connect(&islem, &TSiparisBakiyeIslem::tutarDegisti, m_tutar, &QLabel::setText);

    m_kaydet = dugme(QStringLiteral("Kaydet"), QStringLiteral("kaydetButton"), this);
    m_iptal = dugme(QStringLiteral("İptal"), QStringLiteral("iptalButton"), this);
    auto* alt = new QHBoxLayout;
    alt->addWidget(m_tutar);
    alt->addStretch();
    alt->addWidget(m_kaydet);
    alt->addWidget(m_iptal);
    auto* y = new QVBoxLayout(this);
    y->addWidget(m_grid, 1);
    y->addLayout(alt);
    connect(m_kaydet, &QPushButton::clicked, this, &TfrmSiparisBakiyeIslem::kaydetTiklandi);
    connect(m_iptal, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmSiparisBakiyeIslem::~TfrmSiparisBakiyeIslem() = default;

void TfrmSiparisBakiyeIslem::kaydetTiklandi() {
    // A caller-supplied date source takes precedence over today's system date.
    const Result<TSiparisBakiyeIslem::Sonuc> r = m_islem.kaydet(m_bugun ? m_bugun() : QDate::currentDate());
    if (!r) {
        // The error goes to the supplied handler when there is one, else to sorguHatasiBildir; the
        // dialog stays open either way.
        m_hataBildir ? m_hataBildir(r.error()) : sorguHatasiBildir(r.error());
        return;
    }
    switch (*r) {
    case TSiparisBakiyeIslem::Sonuc::AciklamaEksik:
        // eksikSatir is a row of islem, which is also the proxy's row. The cursor lands on that
        // line's Açıklama cell and the grid gets focus, so the user can type the missing text
        // there.
        m_grid->setCurrentIndex(m_grid->model()->index(m_islem.eksikSatir(), TSiparisBakiyeIslem::Aciklama));
        m_grid->setFocus();
        return;
    case TSiparisBakiyeIslem::Sonuc::Kaydedildi:
        accept();
        return;
    // Neither result shows a message, and the dialog stays open with its edits intact.
    case TSiparisBakiyeIslem::Sonuc::IslemYok:
    case TSiparisBakiyeIslem::Sonuc::Vazgecildi:
        return;
    }
}

// ------------------------------------------------------------ the page

TSiparisBakiyeIslemSayfasi::TSiparisBakiyeIslemSayfasi(Baglam baglam, QWidget* parent)
    : TSayfa(Sayfa::SatisDestek, parent)
    , m_baglam(std::move(baglam)) {
    // The title is set before the grid is built because windowTitle() is passed to siparisGridi.
    setWindowTitle(QStringLiteral("Sipariş Bakiye İşlemleri"));
    m_grid = siparisGridi(&m_baglam.islemler->liste(), QStringLiteral("siparisBakiyeIslemleriTableView"),
                          windowTitle(), this);
    m_yenile = dugme(QStringLiteral("Yenile"), QStringLiteral("bakiyeIslemYenileButton"), this);
    m_kapat = dugme(QStringLiteral("İşlemleri Kapat"), QStringLiteral("islemleriKapatButton"), this);
    m_siparisKapatma = dugme(QStringLiteral("Sipariş Kapatma"), QStringLiteral("siparisKapatmaButton"), this);
    m_markaKapatma = dugme(QStringLiteral("Marka Bazında Sipariş Kapatma"),
                           QStringLiteral("markaSiparisKapatmaButton"), this);
    m_irsaliye = dugme(QStringLiteral("Sipariş İrsaliyeleştirme"),
                       QStringLiteral("siparisIrsaliyelestirmeButton"), this);
    // The context menu exists only when grid actions are supplied, and its target is always this
    // page's grid.
    if (m_baglam.gridEylemleri)
        m_menu = std::make_unique<EylemMenusu<QAbstractItemView*>>(
            m_grid, *m_baglam.gridEylemleri,
            [this]() -> std::optional<QAbstractItemView*> { return m_grid; });
    auto* ust = new QHBoxLayout;
    ust->addWidget(m_yenile);
    ust->addWidget(m_kapat);
    ust->addStretch();
    ust->addWidget(m_siparisKapatma);
    ust->addWidget(m_markaKapatma);
    ust->addWidget(m_irsaliye);
    auto* y = new QVBoxLayout(this);
    y->addLayout(ust);
    y->addWidget(m_grid, 1);

    connect(m_yenile, &QPushButton::clicked, this, &TSiparisBakiyeIslemSayfasi::Yenile);
    connect(m_kapat, &QPushButton::clicked, this, &TSiparisBakiyeIslemSayfasi::IslemleriKapat);
    connect(m_grid, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& i) { satirAc(i.row()); });
    // This button and İrsaliyeleştirme pass an empty customer and false: no customer chosen, not
    // limited to open operations. If their callback is unset, the button does nothing.
    connect(m_siparisKapatma, &QPushButton::clicked, this, [this] {
        if (m_baglam.siparisKapat)
            m_baglam.siparisKapat(QString(), false);
    });
    connect(m_markaKapatma, &QPushButton::clicked, this, [this] {
        if (m_baglam.markaKapat)
            m_baglam.markaKapat();
    });
    connect(m_irsaliye, &QPushButton::clicked, this, [this] {
        if (m_baglam.birlestir)
            m_baglam.birlestir(QString(), false);
    });
}

TSiparisBakiyeIslemSayfasi::~TSiparisBakiyeIslemSayfasi() = default;

void TSiparisBakiyeIslemSayfasi::Yenile() {
    // A failure is shown through the page's own hataGoster, whereas IslemleriKapat prefers the
    // Baglam handler.
    if (const Result<void> r = m_baglam.islemler->yenile(); !r)
        hataGoster(r.error());
}

void TSiparisBakiyeIslemSayfasi::IslemleriKapat() {
    const Result<bool> r = m_baglam.islemler->islemleriKapat();
    if (!r)
        m_baglam.hataBildir ? m_baglam.hataBildir(r.error()) : sorguHatasiBildir(r.error());
}

void TSiparisBakiyeIslemSayfasi::satirAc(int satir) {
    // Row numbers refer to liste(), the model the grid shows directly; rows outside it are
    // ignored.
    if (satir < 0 || satir >= m_baglam.islemler->liste().rowCount())
        return;
    const QString cari = m_baglam.islemler->cariKod(satir);
    const QString islem = m_baglam.islemler->islem(satir);
    // A SEVK row opens the merge window and an IPTAL row opens the order closing, both for the
    // row's customer and limited to open operations. Any other value, or an unset callback, opens
    // nothing.
    if (islem == bakiye_islem::Sevk && m_baglam.birlestir)
        m_baglam.birlestir(cari, true);
    else if (islem == bakiye_islem::Iptal && m_baglam.siparisKapat)
        m_baglam.siparisKapat(cari, true);
    // The list is read again after the callback returns, and also when no window was opened.
    Yenile();
}
