/*
 * Runs a modal search dialog for one list type: labelled search fields placed from the list
 * definition, a grid over the search object's model, and Tamam/İptal buttons. Bul gathers the
 * field texts keyed by column name, runs the search and moves focus to the first result. Tamam
 * takes the current row's return value and accepts. A filter on the grid shifts the default button
 * so Enter searches from a field and picks from the grid. RehberPenceresiAcici::ac runs the dialog
 * and returns that value.
 */
#include "BaseRehberForm.h"

#include "EylemMenusu.h"

#include "Messages.h"
#include "Uyari.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Red is in the low byte, then green, then blue: 0x00FF8000 gives red 0, green 128, blue 255.
QColor tColor(unsigned value) {
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

} // namespace

TBaseRehberForm::TBaseRehberForm(const QSqlDatabase& db, TRehberListType tur, QWidget* parent)
    : QDialog(parent)
    , m_db(db)
    , m_arama(rehberTanimi(tur))
    , m_solPanel(new QWidget(this))
    , m_grid(new QTableView(this))
    , m_bul(new QPushButton(QStringLiteral("Bul"), m_solPanel))
    , m_tamam(new QPushButton(QStringLiteral("Tamam"), this))
    , m_iptal(new QPushButton(QStringLiteral("İptal"), this)) {
    const RehberTanim& t = m_arama.tanim();
    setObjectName(QStringLiteral("frmBaseRehber"));
    setWindowTitle(t.baslik);
    setModal(true);
    m_hataBildirimi = [](const sql::Error& e) { sorguHatasiBildir(e); };

    // Left panel: the search fields at fixed places.
    m_solPanel->setObjectName(QStringLiteral("solPanelWidget"));
    m_solPanel->setFixedWidth(RehberYerlesim::etiketGenislik + 10);
    QPalette etiketRengi;
    etiketRengi.setColor(QPalette::Window, tColor(RehberYerlesim::etiketZemin));
    etiketRengi.setColor(QPalette::WindowText, Qt::white);
    for (int n = 0; n < t.alanlar.size(); ++n) {
        const RehberAlan& a = t.alanlar.at(n);
        auto* etiket = new QLabel(QStringLiteral("  ") + a.baslik, m_solPanel);
        // The field's object name is its column name; aramaAlani and Bul find and key the fields
        // by it.
        etiket->setObjectName(a.kolon + QStringLiteral("Label"));
        etiket->setAutoFillBackground(true);
        etiket->setPalette(etiketRengi);
        etiket->setGeometry(5, RehberYerlesim::etiketUst(n), RehberYerlesim::etiketGenislik,
                            RehberYerlesim::etiketYukseklik);
        auto* giris = new QLineEdit(m_solPanel);
        giris->setObjectName(a.kolon);
        giris->setGeometry(6, RehberYerlesim::girisUst(n), RehberYerlesim::girisGenislik,
                           RehberYerlesim::girisYukseklik);
        etiket->setBuddy(giris);
        m_etiketler.append(etiket);
        m_girisler.append(giris);
    }
    const int n = int(t.alanlar.size());
    m_bul->setObjectName(QStringLiteral("bulButton"));
    // Placed where one more field would start, just below the last field.
    m_bul->setGeometry(6, RehberYerlesim::girisUst(n), RehberYerlesim::girisGenislik, 30);
    // Bul is the default so Enter in a search field runs the search; auto-default is off on every
    // button so focus alone never takes that role from it.
    m_bul->setDefault(true);
    m_bul->setAutoDefault(false);
    m_solPanel->setMinimumHeight(RehberYerlesim::girisUst(n) + 40);

    // The grid.
    m_grid->setObjectName(QStringLiteral("rehberTableView"));
    m_grid->setModel(&m_arama.model());
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    m_grid->setWordWrap(false);
    for (int c = 0; c < t.alanlar.size(); ++c)
        m_grid->setColumnWidth(c, t.alanlar.at(c).genislik);
    m_grid->installEventFilter(this);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            Tamam();
    });

    m_tamam->setObjectName(QStringLiteral("tamamButton"));
    m_tamam->setAutoDefault(false);
    m_iptal->setObjectName(QStringLiteral("iptalButton"));
    m_iptal->setAutoDefault(false);
    connect(m_bul, &QPushButton::clicked, this, &TBaseRehberForm::Bul);
    connect(m_tamam, &QPushButton::clicked, this, &TBaseRehberForm::Tamam);
    connect(m_iptal, &QPushButton::clicked, this, &QDialog::reject);

    auto* dugmeler = new QHBoxLayout;
    dugmeler->addStretch();
    dugmeler->addWidget(m_tamam);
    dugmeler->addWidget(m_iptal);
    auto* sag = new QVBoxLayout;
    sag->addWidget(m_grid, 1);
    sag->addLayout(dugmeler);
    auto* ana = new QHBoxLayout(this);
    ana->addWidget(m_solPanel);
    ana->addLayout(sag, 1);

    // Width comes from the definition; the height is at least 480 and always fits the search
    // panel.
    resize(t.genislik, std::max(480, m_solPanel->minimumHeight() + 20));
    if (parent) {
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, parent->window()->palette().color(QPalette::Window));
        setPalette(p);
    }
}

QLineEdit* TBaseRehberForm::aramaAlani(const QString& kolon) const {
    for (QLineEdit* e : m_girisler)
        if (e->objectName().compare(kolon, Qt::CaseInsensitive) == 0)
            return e;
    return nullptr;
}

void TBaseRehberForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    centreOnParent(this);
    if (QLineEdit* e = aramaAlani(m_arama.tanim().FocusControlName))
        e->setFocus();
}

void TBaseRehberForm::Bul() {
    TRehberArama::AramaMetinleri metinler;
    for (QLineEdit* e : std::as_const(m_girisler))
        metinler.insert(e->objectName(), e->text());
    if (const Result<void> bulundu = m_arama.ara(m_db, metinler); !bulundu) {
        if (m_hataBildirimi)
            m_hataBildirimi(bulundu.error());
        return;
    }
    if (m_arama.model().rowCount() > 0)
        m_grid->setCurrentIndex(m_arama.model().index(0, 0));
    m_grid->setFocus();
}

void TBaseRehberForm::Tamam() {
    // Nothing happens while the model is closed or empty, so the dialog is accepted only with a
    // value.
    if (!m_arama.model().acikMi() || m_arama.model().rowCount() == 0)
        return;
    const int satir = m_grid->currentIndex().isValid() ? m_grid->currentIndex().row() : 0;
    m_returnValue = m_arama.donusDegeri(satir);
    accept();
}

bool TBaseRehberForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_grid) {
        switch (event->type()) {
        case QEvent::FocusIn:
            // While the grid has focus Bul is not the default, so Enter reaches the KeyPress case
            // below; leaving the grid makes Bul the default again.
            m_bul->setDefault(false);
            break;
        case QEvent::FocusOut:
            m_bul->setDefault(true);
            break;
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                Tamam();
                // Returning true consumes the key so neither the grid nor the dialog handles Enter
                // again.
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QString RehberPenceresiAcici::ac(const QSqlDatabase& db, TRehberListType tur, const QString& kisit) {
    TBaseRehberForm form(db, tur, m_parent);
    if (!kisit.isEmpty())
        form.kisitEkle({kisit});
    // Declared after form, so the menu is destroyed first and its lambda never reaches a destroyed
    // form.
    std::optional<EylemMenusu<QAbstractItemView*>> menu;
    if (m_gridEylemleri)
        menu.emplace(form.grid(), *m_gridEylemleri,
                     [&form]() -> std::optional<QAbstractItemView*> { return form.grid(); });
    form.exec();
    return form.ReturnValue();
}
