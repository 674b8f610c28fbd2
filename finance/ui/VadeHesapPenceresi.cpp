/*
 * Builds the due-date calculator dialog around a TVadeHesap and its VadeModeli grid. The user
 * enters a due date and an amount; leaving the amount box, by focus loss or by Enter, hands them
 * to the calculation, refreshes the grid and the total, average-day and average-due-date boxes,
 * then resets the entry for the next row. The base date box is editable only before the first
 * entry and after Baz Tarih Değiştir, and leaving it in the latter case recomputes every row.
 * Temizle, like each show the program itself triggers, restarts the calculation at today's date
 * from the injected clock.
 */
#include "VadeHesapPenceresi.h"

#include "Rapor.h"
#include "YaslandirmaSekmeleri.h"

#include <QAction>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QDateEdit* tarihKutusu(const QString& ad, const QString& erisimAdi, QWidget* ebeveyn) {
    auto* k = new QDateEdit(ebeveyn);
    k->setObjectName(ad);
    k->setAccessibleName(erisimAdi);
    k->setCalendarPopup(true);
    k->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return k;
}

} // namespace

TFrmVade::TFrmVade(std::function<QDate()> bugun, QWidget* parent)
    : QDialog(parent)
    , m_bugun(std::move(bugun))
    , m_hesap(m_bugun())
    , m_model(m_hesap) {
    setWindowTitle(QStringLiteral("Vade Tarihi Hesaplama"));
    setObjectName(QStringLiteral("frmVade"));
    // The dialog is not deleted when it closes, so the same window can be shown again; showEvent
    // clears it each time.
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_baz = tarihKutusu(QStringLiteral("bazTarihiDateEdit"), QStringLiteral("Baz Tarihi"), this);
    m_vade = tarihKutusu(QStringLiteral("vadeTarihiDateEdit"), QStringLiteral("Vade Tarihi"), this);
    m_tutar = new QDoubleSpinBox(this);
    m_tutar->setObjectName(QStringLiteral("tutarDoubleSpinBox"));
    m_tutar->setAccessibleName(QStringLiteral("Tutar"));
    // The Turkish locale gives comma decimals and dot grouping in the amount box.
    m_tutar->setLocale(QLocale(QLocale::Turkish, QLocale::Turkey));
    m_tutar->setDecimals(2);
    m_tutar->setRange(0.0, 999999999999.99);
    m_tutar->setGroupSeparatorShown(true);
    m_tutar->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // Without keyboard tracking the value changes only when the text is committed; tutarBirakildi
    // therefore calls interpretText first, so a typed but uncommitted amount still counts.
    m_tutar->setKeyboardTracking(false);
    m_ortGun = sonucKutusu(QStringLiteral("ortalamaGunLineEdit"), QStringLiteral("Ort. Gün"), this);
    m_ortVade = sonucKutusu(QStringLiteral("ortalamaVadeLineEdit"), QStringLiteral("Ort Vade"), this);
    m_toplam = sonucKutusu(QStringLiteral("toplamLineEdit"), QStringLiteral("Toplam"), this);

    m_bazDegistir = new QPushButton(QStringLiteral("Baz Tarih Değiştir"), this);
    m_bazDegistir->setObjectName(QStringLiteral("bazDegistirButton"));
    m_bazDegistir->setAccessibleName(QStringLiteral("Baz Tarih Değiştir"));
    m_temizle = new QPushButton(QStringLiteral("Temizle"), this);
    m_temizle->setObjectName(QStringLiteral("temizleButton"));
    m_temizle->setAccessibleName(QStringLiteral("Temizle"));
    m_kapat = new QPushButton(QStringLiteral("Kapat"), this);
    m_kapat->setObjectName(QStringLiteral("kapatButton"));
    m_kapat->setAccessibleName(QStringLiteral("Kapat"));
    // With no auto-default buttons, Enter reaches keyPressEvent instead of clicking a button.
    for (QPushButton* d : {m_bazDegistir, m_temizle, m_kapat})
        d->setAutoDefault(false);

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("vadeTableView"));
    m_grid->setAccessibleName(QStringLiteral("Vade satırları"));
    m_grid->setModel(&m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_satirSil = new QAction(QStringLiteral("Satır Sil"), m_grid);
    m_satirSil->setObjectName(QStringLiteral("satirSilAction"));
    m_grid->addAction(m_satirSil);

    auto* giris = new QFormLayout;
    giris->addRow(QStringLiteral("Baz Tarihi"), m_baz);
    giris->addRow(QStringLiteral("Vade Tarihi"), m_vade);
    giris->addRow(QStringLiteral("Tutar"), m_tutar);
    auto* sonuc = new QFormLayout;
    sonuc->addRow(QStringLiteral("Ort. Gün"), m_ortGun);
    sonuc->addRow(QStringLiteral("Ort Vade"), m_ortVade);
    sonuc->addRow(QStringLiteral("Toplam"), m_toplam);
    auto* ust = new QHBoxLayout;
    ust->addLayout(giris);
    ust->addLayout(sonuc);
    auto* dugmeler = new QHBoxLayout;
    dugmeler->addWidget(m_bazDegistir);
    dugmeler->addWidget(m_temizle);
    dugmeler->addStretch();
    dugmeler->addWidget(m_kapat);
    auto* y = new QVBoxLayout(this);
    y->addLayout(ust);
    y->addWidget(m_grid, 1);
    y->addLayout(dugmeler);
    resize(560, 420);

    // Leaving the amount box, or the read-only result boxes after it.
    for (QWidget* w : {static_cast<QWidget*>(m_tutar), static_cast<QWidget*>(m_ortGun),
                       static_cast<QWidget*>(m_toplam), static_cast<QWidget*>(m_baz)})
        w->installEventFilter(this);
    connect(m_bazDegistir, &QPushButton::clicked, this, &TFrmVade::bazDegistir);
    connect(m_temizle, &QPushButton::clicked, this, &TFrmVade::temizle);
    connect(m_kapat, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_satirSil, &QAction::triggered, this, &TFrmVade::satirSil);
}

void TFrmVade::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Only shows triggered by the program clear the calculation; a show sent by the window system,
    // such as restoring the window after it was minimised, keeps the rows.
    if (!e->spontaneous())
        temizle();
}

bool TFrmVade::eventFilter(QObject* nesne, QEvent* olay) {
    if (olay->type() == QEvent::FocusOut) {
        if (nesne == m_tutar || nesne == m_ortGun || nesne == m_toplam)
            tutarBirakildi();
        else if (nesne == m_baz)
            bazBirakildi();
    }
    return QDialog::eventFilter(nesne, olay);
}

void TFrmVade::keyPressEvent(QKeyEvent* e) {
    // Enter moves to the next control.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // While the user types, focus sits in the spin box's inner line edit, so both that edit
        // and the spin box itself count as the amount box.
        if (focusWidget() == m_tutar->findChild<QLineEdit*>() || focusWidget() == m_tutar)
            tutarBirakildi();
        else
            focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TFrmVade::tutarBirakildi() {
    m_tutar->interpretText();
    // The base date box is open until the first entry: its date counts.
    if (m_baz->isEnabled() && m_baz->date() != m_hesap.bazTarihi())
        m_hesap.bazTarihiDegistir(m_baz->date());
    // ekle decides whether a row is added, and only then are the grid refreshed and the new last
    // row selected: with three rows, row 2 is selected.
    if (m_hesap.ekle(m_vade->date(), m_tutar->value())) {
        m_model.yenile();
        m_grid->selectRow(int(m_hesap.satirlar().size()) - 1);
    }
    // The results are refreshed, and the entry reset, even when no row was added.
    sonuclariGoster();
    m_baz->setEnabled(false);
    m_vade->setDate(m_bugun());
    m_tutar->setValue(0);
    m_vade->setFocus();
}

void TFrmVade::bazDegistir() {
    m_baz->setEnabled(true);
    m_baz->setFocus();
    // Marks that the base box's next focus loss applies the new base; without this flag, leaving
    // the box does nothing.
    m_yenidenHesapla = true;
}

void TFrmVade::bazBirakildi() {
    if (!m_yenidenHesapla)
        return;
    m_yenidenHesapla = false;
    m_vade->setFocus();
    m_baz->setEnabled(false);
    // Every existing row follows the new base, so the model is refreshed and the results are
    // recomputed.
    m_hesap.bazTarihiDegistir(m_baz->date());
    m_model.yenile();
    sonuclariGoster();
}

void TFrmVade::satirSil() {
    const QModelIndex i = m_grid->currentIndex();
    if (!i.isValid())
        return;
    m_hesap.satirSil(i.row());
    m_model.yenile();
    sonuclariGoster();
}

void TFrmVade::temizle() {
    const QDate bugun = m_bugun();
    // ac restarts the calculation with today as the base, and clearing the flag drops any pending
    // base change.
    m_hesap.ac(bugun);
    m_model.yenile();
    m_yenidenHesapla = false;
    m_baz->setDate(bugun);
    m_vade->setDate(bugun);
    m_tutar->setValue(0);
    sonuclariGoster();
    m_baz->setEnabled(true);
    m_baz->setFocus();
}

void TFrmVade::sonuclariGoster() {
    m_toplam->setText(paraMetni(m_hesap.toplam()));
    m_ortGun->setText(QLocale(QLocale::Turkish, QLocale::Turkey).toString(m_hesap.ortalamaGun()));
    m_ortVade->setText(m_hesap.ortalamaVade().toString(QStringLiteral("dd.MM.yyyy")));
}
