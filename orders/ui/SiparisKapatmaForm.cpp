/*
 * Builds and drives the order-closing dialog over a TSiparisKapatma object. The constructor picks
 * the brand variant or the order/customer variant from the logic's type, fills the branch list,
 * and wires the lookups, edits and buttons. Criterion fields are checked against the logic when
 * Enter is pressed or focus leaves them, and typing in one of them closes the logic's current
 * list. "Stokları Getir" packs the fields into a Kriter, and "Siparişleri Kapat" passes on the
 * selected grid rows. Both only move focus or clear fields according to the enum answer, and any
 * sql::Error goes to hata().
 */
#include "SiparisKapatmaForm.h"

#include "Messages.h"
#include "SiparisTakipSayfalari.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Sets the object name and uses the caption as the accessible name, so each button can be found by
// either.
QPushButton* dugme(const QString& metin, const QString& ad, QWidget* parent) {
    auto* b = new QPushButton(metin, parent);
    b->setObjectName(ad);
    b->setAccessibleName(metin);
    return b;
}

} // namespace

TfrmSiparisKapatma::TfrmSiparisKapatma(TSiparisKapatma& kapatma, Baglam baglam, QWidget* parent)
    : QDialog(parent)
    , m_kapatma(kapatma)
    , m_baglam(std::move(baglam)) {
    // The logic's type alone decides the variant. The brand form gets only "Marka"; the other form
    // gets "Sipariş No", "Cari Kodu" and the box. The pointers of the unused variant stay null,
    // and later methods test them.
    const bool marka = kapatma.tur() == TSiparisKapatma::Tur::Marka;
    setObjectName(marka ? QStringLiteral("frmMarkaSiparisKapatma") : QStringLiteral("frmSiparisKapatma"));
    setWindowTitle(QStringLiteral("Sipariş Kapatma"));
    resize(1000, 520);

    auto* ust = new QHBoxLayout;
    // Each label becomes the buddy of its widget and lends it its text as accessible name; both go
    // side by side into the top row.
    const auto etiketli = [&](const QString& etiket, QWidget* w) {
        auto* l = new QLabel(etiket, this);
        l->setBuddy(w);
        w->setAccessibleName(etiket);
        ust->addWidget(l);
        ust->addWidget(w);
    };
    // Adds a "..." button after the field. An empty lookup function makes the click do nothing,
    // and an empty choice leaves the field's text as it was. Otherwise the field gets the choice,
    // and in either of those two cases it also gets the focus, so leaving it later runs its check.
    const auto rehberDugmesi = [&](const QString& ad, const QString& erisim, QLineEdit* alan,
                                   std::function<QString()> rehber) {
        auto* b = new QToolButton(this);
        b->setObjectName(ad);
        b->setText(QStringLiteral("..."));
        b->setAccessibleName(erisim);
        ust->addWidget(b);
        connect(b, &QToolButton::clicked, this, [alan, rehber] {
            if (!rehber)
                return;
            const QString secilen = rehber();
            if (!secilen.isEmpty())
                alan->setText(secilen);
            alan->setFocus();
        });
    };

    m_sube = new QComboBox(this);
    m_sube->setObjectName(QStringLiteral("subeKoduComboBox"));
    etiketli(QStringLiteral("Şube Kodu"), m_sube);
    // A failed branch query is reported and leaves the combo empty, and sube() then reads 0.
    if (const Result<QStringList> s = kapatma.subeler())
        m_sube->addItems(*s);
    else
        hata(s.error());
    if (m_sube->count() > 0)
        m_sube->setCurrentIndex(0);

    if (marka) {
        m_marka = new QLineEdit(this);
        m_marka->setObjectName(QStringLiteral("markaEdit"));
        etiketli(QStringLiteral("Marka"), m_marka);
        rehberDugmesi(QStringLiteral("markaRehberButton"), QStringLiteral("Marka seç"), m_marka,
                      m_baglam.markaRehberi);
        // textEdited fires only on typing, not on setText, so a code put in by a lookup or by
        // islemlerdenAc does not call listeyiKapat.
        connect(m_marka, &QLineEdit::textEdited, this, [this] { m_kapatma.listeyiKapat(); });
        // The filter routes this field's Enter key and focus loss to its check; see eventFilter.
        m_marka->installEventFilter(this);
    } else {
        m_siparisNo = new QLineEdit(this);
        m_siparisNo->setObjectName(QStringLiteral("siparisNoEdit"));
        m_siparisNo->setMaxLength(15);
        etiketli(QStringLiteral("Sipariş No"), m_siparisNo);
        rehberDugmesi(QStringLiteral("siparisRehberButton"), QStringLiteral("Sipariş seç"), m_siparisNo,
                      m_baglam.siparisRehberi);
        m_cariKodu = new QLineEdit(this);
        m_cariKodu->setObjectName(QStringLiteral("cariKoduEdit"));
        etiketli(QStringLiteral("Cari Kodu"), m_cariKodu);
        rehberDugmesi(QStringLiteral("cariRehberButton"), QStringLiteral("Cari seç"), m_cariKodu,
                      m_baglam.cariRehberi);
        m_islemler = new QCheckBox(QStringLiteral("Sipariş Bakiye İşlemlerindekini getir"), this);
        m_islemler->setObjectName(QStringLiteral("bakiyeIslemleriCheckBox"));
        m_islemler->setAccessibleName(m_islemler->text());
        ust->addWidget(m_islemler);
        for (QLineEdit* e : {m_siparisNo, m_cariKodu}) {
            connect(e, &QLineEdit::textEdited, this, [this] { m_kapatma.listeyiKapat(); });
            e->installEventFilter(this);
        }
    }
    m_getir = dugme(QStringLiteral("Stokları Getir"), QStringLiteral("stoklariGetirButton"), this);
    m_kapat = dugme(QStringLiteral("Siparişleri Kapat"), QStringLiteral("siparisleriKapatButton"), this);
    ust->addWidget(m_getir);
    ust->addStretch();
    ust->addWidget(m_kapat);

    // The grid shows the logic's closable lines directly; ExtendedSelection lets Ctrl and Shift
    // pick several rows for SiparisleriKapat.
    m_grid = siparisGridi(&kapatma.satirlar(), QStringLiteral("kapatmaTableView"),
                          QStringLiteral("Kapatılacak sipariş satırları"), this);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* y = new QVBoxLayout(this);
    y->addLayout(ust);
    y->addWidget(m_grid, 1);

    connect(m_getir, &QPushButton::clicked, this, &TfrmSiparisKapatma::StoklariGetir);
    connect(m_kapat, &QPushButton::clicked, this, &TfrmSiparisKapatma::SiparisleriKapat);
}

TfrmSiparisKapatma::~TfrmSiparisKapatma() = default;

// Uses the handler from the Baglam when one was given, and the common query-error message
// otherwise.
void TfrmSiparisKapatma::hata(const sql::Error& e) {
    m_baglam.hataBildir ? m_baglam.hataBildir(e) : sorguHatasiBildir(e);
}

int TfrmSiparisKapatma::sube() const {
    // The branch code is the combo's text as a number; an empty combo, or text that is not a
    // number, gives 0.
    return m_sube->currentText().toInt();
}

void TfrmSiparisKapatma::islemlerdenAc(const QString& cariKod) {
    // Only the order/customer variant has the customer field and the box, so in the brand variant
    // the call does nothing.
    if (!m_cariKodu)
        return;
    m_cariKodu->setText(cariKod);
    m_islemler->setChecked(true);
    // Runs the fetch at once with the customer and the box set, the same as pressing "Stokları
    // Getir".
    StoklariGetir();
}

bool TfrmSiparisKapatma::eventFilter(QObject* nesne, QEvent* olay) {
    auto* alan = qobject_cast<QLineEdit*>(nesne);
    if (alan && olay->type() == QEvent::KeyPress) {
        const int tus = static_cast<QKeyEvent*>(olay)->key();
        // Enter is consumed whether or not the check passed, so it never reaches the field or the
        // dialog's buttons; only a passed check moves focus on.
        if (tus == Qt::Key_Return || tus == Qt::Key_Enter) {
            // Enter moves on, after the field's check.
            const bool tamam = alan == m_siparisNo  ? siparisNoKontrol()
                               : alan == m_cariKodu ? cariKoduKontrol()
                                                    : markaKontrol();
            if (tamam)
                focusNextChild();
            return true;
        }
    }
    // Focus lost to a popup or to another window skips the check, so opening a drop-down or
    // switching windows leaves the field alone; a Tab or a click elsewhere runs it.
    if (alan && olay->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(olay)->reason() != Qt::PopupFocusReason &&
        static_cast<QFocusEvent*>(olay)->reason() != Qt::ActiveWindowFocusReason) {
        if (alan == m_siparisNo)
            siparisNoKontrol();
        else if (alan == m_cariKodu)
            cariKoduKontrol();
        else if (alan == m_marka)
            markaKontrol();
    }
    // Everything else, the focus loss itself included, goes on to the default handling after any
    // check.
    return QDialog::eventFilter(nesne, olay);
}

namespace {

// The check of a filled field; the cursor stays in it when nothing is found.
template <typename F>
bool alanKontrol(QLineEdit* alan, F&& kontrol, const std::function<void(const sql::Error&)>& hata) {
    // A missing field (the other variant) or one holding only spaces counts as passed, and no
    // query runs.
    if (!alan || alan->text().trimmed().isEmpty())
        return true;
    const Result<bool> r = kontrol(alan->text().trimmed());
    // A query error is reported and counts as failed. Unlike a code that is not found, it leaves
    // the cursor where it is.
    if (!r) {
        hata(r.error());
        return false;
    }
    // Not found: the cursor returns to the field with its text selected, so typing replaces it.
    if (!*r) {
        alan->setFocus();
        alan->selectAll();
    }
    return *r;
}

} // namespace

bool TfrmSiparisKapatma::siparisNoKontrol() {
    return alanKontrol(
        m_siparisNo, [this](const QString& t) { return m_kapatma.siparisVarMi(t); },
        [this](const sql::Error& e) { hata(e); });
}

bool TfrmSiparisKapatma::cariKoduKontrol() {
    return alanKontrol(
        m_cariKodu, [this](const QString& t) { return m_kapatma.cariVarMi(t); },
        [this](const sql::Error& e) { hata(e); });
}

bool TfrmSiparisKapatma::markaKontrol() {
    return alanKontrol(
        m_marka, [this](const QString& t) { return m_kapatma.markaVarMi(t); },
        [this](const sql::Error& e) { hata(e); });
}

void TfrmSiparisKapatma::StoklariGetir() {
    // The brand variant fills only sube and marka, the other variant sube, siparisNo, cariKod and
    // islemdekiler; all texts are trimmed, and the rest keep Kriter's defaults.
    TSiparisKapatma::Kriter k;
    k.sube = sube();
    if (m_marka) {
        k.marka = m_marka->text().trimmed();
    } else {
        k.siparisNo = m_siparisNo->text().trimmed();
        k.cariKod = m_cariKodu->text().trimmed();
        k.islemdekiler = m_islemler->isChecked();
    }
    const Result<TSiparisKapatma::Getirme> r = m_kapatma.stoklariGetir(k);
    if (!r) {
        hata(r.error());
        return;
    }
    // An empty required criterion comes back as a result, not as an error; the form only moves the
    // cursor to that field.
    if (*r == TSiparisKapatma::Getirme::CariBos)
        m_cariKodu->setFocus();
    else if (*r == TSiparisKapatma::Getirme::MarkaBos)
        m_marka->setFocus();
}

void TfrmSiparisKapatma::SiparisleriKapat() {
    // The selected rows in the order they were selected.
    QList<int> satirlar;
    // Rows are collected range by range, top to bottom inside each range, and a row covered twice
    // is listed once. For example, a range of rows 4–5, then row 1, then row 5 gives 4, 5, 1.
    if (QItemSelectionModel* s = m_grid->selectionModel())
        for (const QItemSelectionRange& aralik : s->selection())
            for (int r = aralik.top(); r <= aralik.bottom(); ++r)
                if (!satirlar.contains(r))
                    satirlar << r;
    // An empty list is passed on too; what it means is left to the logic.
    const Result<TSiparisKapatma::Kapatma> r = m_kapatma.siparisleriKapat(satirlar);
    if (!r) {
        hata(r.error());
        return;
    }
    switch (*r) {
    case TSiparisKapatma::Kapatma::ListeBos:
        (m_marka ? m_marka : m_siparisNo)->setFocus();
        return;
    case TSiparisKapatma::Kapatma::Kapatildi:
        // After a closing the criteria are emptied, and in the order/customer variant the box is
        // unchecked as well.
        if (m_marka) {
            m_marka->clear();
        } else {
            m_siparisNo->clear();
            m_cariKodu->clear();
            m_islemler->setChecked(false);
        }
        return;
    // With no selection, or after a cancel, the form stays as it is.
    case TSiparisKapatma::Kapatma::SecimYok:
    case TSiparisKapatma::Kapatma::Vazgecildi:
        return;
    }
}
