/*
 * Runs the order-merge window on top of a TSiparisBirlestirme that owns all the data, including
 * the lines model the grid shows. Before each action, alanlariAktar copies the fields into the
 * logic's public members. alanlariGoster writes them back after the logic changes them, and
 * m_gosteriliyor keeps the leave handlers quiet meanwhile. Each logic call returns a focus target
 * or an error, which odakla and hataVarsa turn into a focused field or a message. Row selection is
 * kept in m_secilenler in the order rows were picked. That list is what irsaliyeOlustur receives
 * and what the sum label is computed from, and it is cleared whenever the model resets.
 */
#include "SiparisBirlestirmeForm.h"

#include "Messages.h"
#include "Rehber.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Ties the label to its field with setBuddy, so a mnemonic in the text moves focus there, and
// gives the field the same text as its accessible name.
QLabel* etiket(const QString& metin, QWidget* alan, QWidget* ebeveyn) {
    auto* l = new QLabel(metin, ebeveyn);
    l->setBuddy(alan);
    alan->setAccessibleName(metin);
    return l;
}

QToolButton* rehberDugmesi(const QString& ad, const QString& nesneAdi, QWidget* ebeveyn) {
    auto* b = new QToolButton(ebeveyn);
    b->setText(QStringLiteral("..."));
    b->setObjectName(nesneAdi);
    b->setAccessibleName(ad);
    b->setToolTip(ad);
    // No focus means Enter or Tab travel through the filtered fields skips the lookup buttons;
    // they are reached only by mouse.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

TfrmSiparisBirlestirme::TfrmSiparisBirlestirme(TSiparisBirlestirme& mantik, TRehber* rehber, QWidget* parent)
    : QDialog(parent)
    , m_mantik(mantik)
    , m_rehber(rehber) {
    setObjectName(QStringLiteral("frmSiparisBirlestirme"));
    setWindowTitle(QStringLiteral("Sipariş Birleştirme"));
    resize(1100, 620);

    // The order or the customer, the branch, the filter.
    m_siparisNo = new QLineEdit(this);
    m_siparisNo->setObjectName(QStringLiteral("edtSiparisNo"));
    auto* siparisRehber =
        rehberDugmesi(QStringLiteral("Sipariş Rehberi"), QStringLiteral("btnSiparisRehber"), this);
    m_cariKodu = new QLineEdit(this);
    m_cariKodu->setObjectName(QStringLiteral("edtCariKodu"));
    auto* cariRehber = rehberDugmesi(QStringLiteral("Cari Rehberi"), QStringLiteral("btnCariRehber"), this);
    m_sube = new QComboBox(this);
    m_sube->setObjectName(QStringLiteral("cmbSubeKodu"));
    m_islemler = new QCheckBox(QStringLiteral("Sipariş Bakiye İşlemlerindekini getir"), this);
    m_islemler->setObjectName(QStringLiteral("chkBakiyeIslemleri"));
    m_islemler->setAccessibleName(m_islemler->text());
    m_getir = new QPushButton(QStringLiteral("Stokları Getir"), this);
    m_getir->setObjectName(QStringLiteral("btnStoklariGetir"));
    m_getir->setAccessibleName(m_getir->text());
    // Not auto-default, so Enter in a field cannot press this button; Enter is handled by the
    // event filter instead.
    m_getir->setAutoDefault(false);

    auto* ust = new QHBoxLayout;
    ust->addWidget(etiket(QStringLiteral("Sipariş No"), m_siparisNo, this));
    ust->addWidget(m_siparisNo);
    ust->addWidget(siparisRehber);
    ust->addSpacing(12);
    ust->addWidget(etiket(QStringLiteral("Cari Kodu"), m_cariKodu, this));
    ust->addWidget(m_cariKodu);
    ust->addWidget(cariRehber);
    ust->addSpacing(12);
    ust->addWidget(etiket(QStringLiteral("Şube Kodu"), m_sube, this));
    ust->addWidget(m_sube);
    ust->addSpacing(12);
    ust->addWidget(m_islemler);
    ust->addStretch();
    ust->addWidget(m_getir);

    // The open lines.
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("grdSatirlar"));
    m_grid->setAccessibleName(QStringLiteral("Sipariş Satırları"));
    // The grid shows the logic's own model, so reloads in the logic appear here without any
    // copying.
    m_grid->setModel(&m_mantik.satirlar());
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    const QList<KayitModeli::Kolon>& kolonlar = m_mantik.satirlar().kolonlar();
    for (int i = 0; i < kolonlar.size(); ++i) {
        m_grid->setColumnWidth(i, kolonlar.at(i).genislik);
        // Widths come from the model's column list, and hiding is decided per column index by the
        // logic class.
        m_grid->setColumnHidden(i, TSiparisBirlestirme::gizliKolon(i));
    }

    // The dispatch note.
    m_irsaliyeNo = new QLineEdit(this);
    m_irsaliyeNo->setObjectName(QStringLiteral("edtIrsaliyeNo"));
    m_tarih = new QDateEdit(this);
    m_tarih->setObjectName(QStringLiteral("edtTarih"));
    m_tarih->setCalendarPopup(true);
    m_tarih->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    m_basim = new QCheckBox(QStringLiteral("Basım"), this);
    m_basim->setObjectName(QStringLiteral("chkBasim"));
    m_basim->setAccessibleName(m_basim->text());
    m_seri = new QLineEdit(this);
    m_seri->setObjectName(QStringLiteral("edtSeri"));
    m_seri->setMaximumWidth(80);
    m_toplam = new QLabel(this);
    m_toplam->setObjectName(QStringLiteral("lblToplam"));
    m_toplam->setAccessibleName(QStringLiteral("Seçilenlerin Tutarı"));
    m_olustur = new QPushButton(QStringLiteral("İrsaliye Oluştur"), this);
    m_olustur->setObjectName(QStringLiteral("btnIrsaliyeOlustur"));
    m_olustur->setAccessibleName(m_olustur->text());
    // Not auto-default, for the same reason as the fetch button; creating a note takes an explicit
    // click.
    m_olustur->setAutoDefault(false);

    auto* alt = new QHBoxLayout;
    alt->addWidget(etiket(QStringLiteral("İrsaliye No"), m_irsaliyeNo, this));
    alt->addWidget(m_irsaliyeNo);
    alt->addWidget(etiket(QStringLiteral("Tarih"), m_tarih, this));
    alt->addWidget(m_tarih);
    alt->addWidget(m_basim);
    alt->addWidget(etiket(QStringLiteral("Seri"), m_seri, this));
    alt->addWidget(m_seri);
    alt->addStretch();
    alt->addWidget(m_toplam);
    alt->addSpacing(12);
    alt->addWidget(m_olustur);

    auto* y = new QVBoxLayout(this);
    y->addLayout(ust);
    y->addWidget(m_grid, 1);
    y->addLayout(alt);

    // Enter moves to the next field.
    for (QWidget* w : std::initializer_list<QWidget*>{m_siparisNo, m_cariKodu, m_sube, m_islemler,
                                                      m_irsaliyeNo, m_tarih, m_basim, m_seri})
        w->installEventFilter(this);

    // textEdited fires only for user edits, not for setText, so typing a new order or customer
    // closes the current list but filling the field from the logic does not.
    connect(m_siparisNo, &QLineEdit::textEdited, this, [this] { m_mantik.listeyiKapat(); });
    connect(m_cariKodu, &QLineEdit::textEdited, this, [this] { m_mantik.listeyiKapat(); });
    // editingFinished fires when the field loses focus or Enter is pressed; the event filter
    // swallows Enter, so in practice this runs when focus leaves.
    connect(m_siparisNo, &QLineEdit::editingFinished, this, &TfrmSiparisBirlestirme::siparisNoCikis);
    connect(m_cariKodu, &QLineEdit::editingFinished, this, &TfrmSiparisBirlestirme::cariKoduCikis);
    connect(siparisRehber, &QToolButton::clicked, this, [this] {
        if (!m_rehber)
            return;
        // An empty return means nothing was picked in the lookup, and the field is left as it was.
        const QString secilen = m_rehber->RehberCreate(rbMusteriSiparis, false);
        if (secilen.isEmpty())
            return;
        m_siparisNo->setText(secilen);
        // The list is closed first, so the chosen order is handled exactly as if it had been typed
        // and the field left.
        m_mantik.listeyiKapat();
        siparisNoCikis();
    });
    connect(cariRehber, &QToolButton::clicked, this, [this] {
        if (!m_rehber)
            return;
        const QString secilen = m_rehber->RehberCreate(rbCari, false);
        if (secilen.isEmpty())
            return;
        m_cariKodu->setText(secilen);
        // Same flow as the order lookup, but for a customer code.
        m_mantik.listeyiKapat();
        cariKoduCikis();
    });
    connect(m_getir, &QPushButton::clicked, this, &TfrmSiparisBirlestirme::StoklariGetir);
    connect(m_olustur, &QPushButton::clicked, this, &TfrmSiparisBirlestirme::IrsaliyeOlustur);
    connect(m_grid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& secilen, const QItemSelection& birakilan) {
                // Each selected cell gives one index per visible column, so a row leaves the list
                // only once none of its cells remain selected.
                for (const QModelIndex& i : birakilan.indexes())
                    if (!m_grid->selectionModel()->isRowSelected(i.row(), {}))
                        m_secilenler.removeAll(i.row());
                // The contains check keeps one entry per row even though several columns report
                // it, and appending keeps the order rows were picked in.
                for (const QModelIndex& i : secilen.indexes())
                    if (!m_secilenler.contains(i.row()))
                        m_secilenler << i.row();
                secimDegisti();
            });
    // Row numbers become meaningless after a reset, so the selection list is dropped and the sum
    // is recomputed, which gives an empty selection's text.
    connect(&m_mantik.satirlar(), &QAbstractItemModel::modelReset, this, [this] {
        m_secilenler.clear();
        secimDegisti();
    });
    // The note's number shows while its messages are on screen.
    m_mantik.setAlanlarDegisti([this] { m_irsaliyeNo->setText(m_mantik.IrsaliyeNo); });
    // Sets the sum label for the empty starting selection.
    secimDegisti();
}

TfrmSiparisBirlestirme::~TfrmSiparisBirlestirme() {
    // The logic is held by reference and can outlive this window, so its callback into these
    // widgets is removed here.
    m_mantik.setAlanlarDegisti({});
}

bool TfrmSiparisBirlestirme::hazirla() {
    // The branch list is filled even when opening fails, so the combo holds whatever the logic
    // managed to read before the error is shown.
    const Result<void> r = m_mantik.ac();
    m_sube->clear();
    m_sube->addItems(m_mantik.subeler());
    // Runs after the branch list is filled so that findText can select the logic's branch.
    alanlariGoster();
    if (!r) {
        hataGoster(r.error());
        return false;
    }
    return true;
}

void TfrmSiparisBirlestirme::cariIleAc(const QString& cariKod, bool bakiyeIslemleri) {
    // Clearing the order number makes the look-up work from the customer alone.
    m_siparisNo->clear();
    m_cariKodu->setText(cariKod);
    m_islemler->setChecked(bakiyeIslemleri);
    // The checkbox and customer code must reach the logic before cariKoduBirakildi reads them.
    alanlariAktar();
    const Result<TSiparisBirlestirme::Odak> r = m_mantik.cariKoduBirakildi();
    if (!r) {
        // Unlike the leave handlers, every error here is shown, and no lines are fetched.
        hataGoster(r.error());
        return;
    }
    // The focus the logic suggested is not used; the lines are fetched at once.
    StoklariGetir();
}

void TfrmSiparisBirlestirme::alanlariAktar() {
    // Codes are trimmed, so "  C001 " reaches the logic as "C001"; the note number and series are
    // passed as typed.
    m_mantik.SiparisNo = m_siparisNo->text().trimmed();
    m_mantik.CariKodu = m_cariKodu->text().trimmed();
    m_mantik.SubeKodu = m_sube->currentText();
    m_mantik.bakiyeIslemleri = m_islemler->isChecked();
    m_mantik.IrsaliyeNo = m_irsaliyeNo->text();
    m_mantik.Tarih = m_tarih->date();
    m_mantik.Basim = m_basim->isChecked();
    m_mantik.Seri = m_seri->text();
}

void TfrmSiparisBirlestirme::alanlariGoster() {
    // While this flag is set, siparisNoCikis and cariKoduCikis return at once, so writing these
    // fields cannot start a look-up.
    m_gosteriliyor = true;
    m_siparisNo->setText(m_mantik.SiparisNo);
    m_cariKodu->setText(m_mantik.CariKodu);
    const int i = m_sube->findText(m_mantik.SubeKodu);
    // A branch not in the list leaves the combo's current choice unchanged.
    if (i >= 0)
        m_sube->setCurrentIndex(i);
    m_islemler->setChecked(m_mantik.bakiyeIslemleri);
    m_irsaliyeNo->setText(m_mantik.IrsaliyeNo);
    m_tarih->setDate(m_mantik.Tarih);
    m_basim->setChecked(m_mantik.Basim);
    m_seri->setText(m_mantik.Seri);
    m_gosteriliyor = false;
}

void TfrmSiparisBirlestirme::odakla(TSiparisBirlestirme::Odak odak) {
    switch (odak) {
    case TSiparisBirlestirme::Odak::SiparisNo:
        m_siparisNo->setFocus();
        break;
    case TSiparisBirlestirme::Odak::CariKodu:
        m_cariKodu->setFocus();
        break;
    case TSiparisBirlestirme::Odak::IrsaliyeNo:
        m_irsaliyeNo->setFocus();
        break;
    // No target leaves focus where it is.
    case TSiparisBirlestirme::Odak::Yok:
        break;
    }
}

void TfrmSiparisBirlestirme::hataVarsa(const sql::Error& hata) {
    // A failed result whose error does not report itself as an error passes silently.
    if (hata.isError())
        hataGoster(hata);
}

void TfrmSiparisBirlestirme::siparisNoCikis() {
    if (m_gosteriliyor)
        return;
    // Only the order number is copied, not every field as StoklariGetir does, so the look-up sees
    // the other fields as the logic last stored them.
    m_mantik.SiparisNo = m_siparisNo->text().trimmed();
    const Result<TSiparisBirlestirme::Odak> r = m_mantik.siparisNoBirakildi();
    if (!r)
        return hataVarsa(r.error());
    // When the order leads to a customer, the customer code the logic found is shown and handled
    // as if the user had left that field, so both look-ups run one after the other.
    if (*r == TSiparisBirlestirme::Odak::CariKodu) {
        m_cariKodu->setText(m_mantik.CariKodu);
        m_cariKodu->setFocus();
        cariKoduCikis();
    } else {
        odakla(*r);
    }
}

void TfrmSiparisBirlestirme::cariKoduCikis() {
    if (m_gosteriliyor)
        return;
    // Only the customer code is copied before the look-up.
    m_mantik.CariKodu = m_cariKodu->text().trimmed();
    const Result<TSiparisBirlestirme::Odak> r = m_mantik.cariKoduBirakildi();
    if (!r)
        return hataVarsa(r.error());
    odakla(*r);
}

void TfrmSiparisBirlestirme::StoklariGetir() {
    // Every field is copied first so the fetch uses the current branch and filter.
    alanlariAktar();
    const Result<TSiparisBirlestirme::Odak> r = m_mantik.stoklariGetir();
    if (!r)
        return hataVarsa(r.error());
    odakla(*r);
}

void TfrmSiparisBirlestirme::IrsaliyeOlustur() {
    alanlariAktar();
    // The rows go in selection order, not grid order.
    const TSiparisBirlestirme::Olusturma o = m_mantik.irsaliyeOlustur(m_secilenler);
    // The logic may have changed fields such as the note number, so they are shown again before
    // focus moves.
    alanlariGoster();
    switch (o.sonuc) {
    case TSiparisBirlestirme::Sonuc::Odak:
        odakla(o.odak);
        break;
    case TSiparisBirlestirme::Sonuc::Uyarildi:
    // After a warning or a cancel, focus stays where it was so the user can correct something.
    case TSiparisBirlestirme::Sonuc::Vazgecildi:
        break;
    case TSiparisBirlestirme::Sonuc::Durduruldu:
    case TSiparisBirlestirme::Sonuc::Hata:
    case TSiparisBirlestirme::Sonuc::Olusturuldu:
        // Stop, error and success all send focus back to the customer code, ready for the next
        // customer.
        m_cariKodu->setFocus();
        break;
    }
}

void TfrmSiparisBirlestirme::secimDegisti() {
    // The label text comes entirely from the logic, given the selected rows.
    m_toplam->setText(m_mantik.secimMetni(m_secilenler));
}

bool TfrmSiparisBirlestirme::eventFilter(QObject* nesne, QEvent* olay) {
    if (olay->type() == QEvent::KeyPress) {
        const auto* tus = static_cast<QKeyEvent*>(olay);
        // Both the main Return key and the keypad Enter count.
        if (tus->key() == Qt::Key_Return || tus->key() == Qt::Key_Enter) {
            // Moving focus and consuming the key stops the dialog from treating Enter as pressing
            // a default button.
            focusNextChild();
            return true;
        }
    }
    // Every other event goes on to the normal handling.
    return QDialog::eventFilter(nesne, olay);
}
