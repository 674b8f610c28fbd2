/*
 * Builds the sales representative's customer panel and the online customer page as views over
 * TSolPanelCari and TOnlineMusteriler. Each action calls the stored connection function for a
 * QSqlDatabase, lets the model run its query with the settings and user, and passes the result's
 * error to sorguHatasiBildir. A double-click hands a customer code to TMusteriSecim.
 */
#include "SolPanelCari.h"

#include "Messages.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Shared list set-up: whole rows, one at a time, read-only, no row numbers, 22-pixel rows, no
// wrapping, and each column's width taken from the model's column list by position.
QTableView* tablo(QAbstractItemModel* model, const QList<KayitModeli::Kolon>& kolonlar, QWidget* parent) {
    auto* t = new QTableView(parent);
    t->setModel(model);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->verticalHeader()->hide();
    t->verticalHeader()->setDefaultSectionSize(22);
    t->setWordWrap(false);
    for (int c = 0; c < kolonlar.size(); ++c)
        t->setColumnWidth(c, kolonlar.at(c).genislik);
    return t;
}

} // namespace

TSolPanelCariWidget::TSolPanelCariWidget(std::function<QSqlDatabase()> baglanti, const TProperties& props,
                                         const TProgramUser& user, TMusteriSecim& secim, QWidget* parent)
    : QWidget(parent)
    , m_baglanti(std::move(baglanti))
    , m_props(props)
    , m_user(user)
    , m_secim(secim)
    , m_ara(new QLineEdit(this)) {
    setObjectName(QStringLiteral("solPanelCariWidget"));
    auto dugme = [this](const char* ad, const QString& yazi, TSolPanelCari::Filtre filtre) {
        auto* b = new QPushButton(yazi, this);
        b->setObjectName(QString::fromLatin1(ad));
        // Each button captures its own filter, so all four buttons share filtrele.
        connect(b, &QPushButton::clicked, this, [this, filtre] { filtrele(filtre); });
        return b;
    };
    auto* ust = new QHBoxLayout;
    ust->addWidget(dugme("tumuButton", QStringLiteral("Tümü"), TSolPanelCari::Tumu));
    ust->addWidget(dugme("sepetButton", QStringLiteral("Sepet"), TSolPanelCari::Sepet));
    ust->addWidget(dugme("onlineButton", QStringLiteral("Online"), TSolPanelCari::Online));
    m_ara->setObjectName(QStringLiteral("araLineEdit"));
    auto* araSatiri = new QHBoxLayout;
    araSatiri->addWidget(m_ara, 1);
    araSatiri->addWidget(dugme("araButton", QStringLiteral("Ara"), TSolPanelCari::Ara));
    // Enter in the search field runs the same search as "Ara".
    connect(m_ara, &QLineEdit::returnPressed, this, [this] { filtrele(TSolPanelCari::Ara); });

    m_liste = tablo(&m_panel.model(), m_panel.model().kolonlar(), this);
    m_liste->setObjectName(QStringLiteral("carilerTableView"));
    connect(m_liste, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        // A double-click outside any row gives an invalid index and is ignored; a row with an
        // empty CARI_KOD does not change the current customer.
        if (!index.isValid())
            return;
        const QString kod = m_panel.model().deger(index.row(), QStringLiteral("CARI_KOD")).toString();
        if (!kod.isEmpty())
            m_secim.solPanelCariSec(kod);
    });

    auto* ana = new QVBoxLayout(this);
    ana->setContentsMargins(2, 2, 2, 2);
    ana->addLayout(ust);
    ana->addLayout(araSatiri);
    ana->addWidget(m_liste, 1);
}

void TSolPanelCariWidget::filtrele(TSolPanelCari::Filtre filtre) {
    // The current search text goes along with every filter; whether a filter uses it is up to
    // SolPanelCariYukle.
    sorguHatasiBildir(m_panel.SolPanelCariYukle(m_baglanti(), filtre, m_ara->text(), m_props, m_user).error());
}

void TSolPanelCariWidget::yenile() {
    // No filter or search text is passed from here.
    sorguHatasiBildir(m_panel.yenile(m_baglanti(), m_props, m_user).error());
}

TOnlineMusteriSayfasi::TOnlineMusteriSayfasi(std::function<QSqlDatabase()> baglanti, const TProperties& props,
                                             const TProgramUser& user, QWidget* parent)
    : QWidget(parent)
    , m_baglanti(std::move(baglanti))
    , m_props(props)
    , m_user(user) {
    // The constructor runs no query; the list is filled only by yenile, from the "Yenile" button
    // or a caller.
    setObjectName(QStringLiteral("onlineMusteriSayfasi"));
    auto* yenileButton = new QPushButton(QStringLiteral("Yenile"), this);
    yenileButton->setObjectName(QStringLiteral("yenileButton"));
    connect(yenileButton, &QPushButton::clicked, this, &TOnlineMusteriSayfasi::yenile);
    auto* t = tablo(&m_liste.model(), m_liste.model().kolonlar(), this);
    t->setObjectName(QStringLiteral("onlineTableView"));
    auto* ust = new QHBoxLayout;
    ust->addWidget(yenileButton);
    ust->addStretch();
    auto* ana = new QVBoxLayout(this);
    ana->addLayout(ust);
    ana->addWidget(t, 1);
}

void TOnlineMusteriSayfasi::yenile() {
    sorguHatasiBildir(m_liste.yenile(m_baglanti(), m_props, m_user).error());
}
