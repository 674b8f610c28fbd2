/*
 * Draws and runs the product grids. UrunHucreCizici turns a cell's model roles into a look: the
 * row style first, then the bold-column flag, then an explicit background and text colour, with
 * the last one winning. It then paints either the plain text, a badge from UrunIkonlari, or the
 * decoded picture in the catalogue view. TUrunGridi owns the delegate and reapplies hidden flags
 * and widths after every model reset. It keeps the widths the user drags in m_genislikler, keyed
 * by column object name, so they survive new results and can be saved and restored through
 * duzeniBagla. Tooltips and Enter go through the model and come back as hints and signals.
 */
#include "UrunGridi.h"

#include "GridDuzeni.h"
#include "Messages.h"
#include "Properties.h"
#include "Sayfa.h"
#include "UrunIkonlari.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QToolTip>

namespace {

// Forces the alpha byte to opaque, so a role value carrying only RGB is never drawn transparent;
// for example 0x00FF00 becomes 0xFF00FF00.
QColor renk(uint rgb) {
    return QColor::fromRgb(QRgb(0xFF000000u | rgb));
}

constexpr int kResimGenisligi = 200;
constexpr int kIpucuSuresiMs = 10000;

} // namespace

// Later steps overwrite earlier ones. A Renk1 row cell in a bold column ends up bold on white, and
// a cell with a ZeminRolu value takes that background whatever the row style was.
void UrunHucreCizici::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    const auto stil = SatirStili(index.data(UrunModeli::SatirStiliRolu).toInt());
    switch (stil) {
    case SatirStili::Kampanya:
        option->font.setBold(true);
        option->backgroundBrush = QBrush(Qt::white);
        break;
    case SatirStili::Renk1:
    case SatirStili::Renk2:
    case SatirStili::Renk3: {
        // A colour style whose colour was never set keeps the default background.
        const std::optional<QColor>& c = stil == SatirStili::Renk1   ? renk1
                                         : stil == SatirStili::Renk2 ? renk2
                                                                     : renk3;
        if (c)
            option->backgroundBrush = QBrush(*c);
        break;
    }
    case SatirStili::Temel:
        break;
    }
    if (index.data(UrunModeli::KalinRolu).toBool()) {
        option->font.setBold(true);
        option->backgroundBrush = QBrush(Qt::white);
    }
    const QVariant zemin = index.data(UrunModeli::ZeminRolu);
    if (zemin.isValid()) {
        option->backgroundBrush = QBrush(renk(zemin.toUInt()));
        // The text colour is only taken from the model when a background is given, so the two
        // always arrive as a pair.
        option->palette.setColor(QPalette::Text, renk(index.data(UrunModeli::YaziRengiRolu).toUInt()));
    }
}

void UrunHucreCizici::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    // Works on a styled copy so that the icon branches see the same background the text branch
    // would use.
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    const auto tablo = IkonTablosu(index.data(UrunModeli::IkonTablosuRolu).toInt());
    if (tablo == IkonTablosu::Yok) {
        // The untouched option is passed because the base paint calls initStyleOption again
        // itself.
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The background and the selection as for any cell, then the icon.
    o.text.clear();
    // Painting with an invalid index and the text cleared draws the panel and the selection
    // without the model's value under the icon.
    QStyledItemDelegate::paint(painter, o, QModelIndex());
    // The row's own brush is laid over only for unselected cells, so the selection highlight stays
    // visible on a selected row.
    if (o.backgroundBrush.style() != Qt::NoBrush && !(o.state & QStyle::State_Selected))
        painter->fillRect(o.rect, o.backgroundBrush);
    if (tablo == IkonTablosu::Resim && katalogGorunum) {
        QPixmap resim;
        // Picture bytes that fail to decode leave the cell blank rather than falling back to the
        // icon.
        if (resim.loadFromData(index.data(UrunModeli::ResimRolu).toByteArray()))
            painter->drawPixmap(o.rect,
                                resim.scaled(o.rect.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        return;
    }
    const QPixmap ikon = UrunIkonlari::ikon(tablo, index.data(UrunModeli::IkonRolu).toString());
    if (ikon.isNull())
        return;
    // Centres the badge. A 32-wide badge in an 80-wide cell at x=0 starts at x=24.
    const QPoint yer(o.rect.x() + (o.rect.width() - ikon.width()) / 2,
                     o.rect.y() + (o.rect.height() - ikon.height()) / 2);
    painter->drawPixmap(yer, ikon);
}

QSize UrunHucreCizici::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // Picture cells in the catalogue view ask for 200 × 150, the same 150 row height
    // kolonlariUygula sets.
    if (katalogGorunum && IkonTablosu(index.data(UrunModeli::IkonTablosuRolu).toInt()) == IkonTablosu::Resim)
        return {kResimGenisligi, kResimGenisligi * 3 / 4};
    return QStyledItemDelegate::sizeHint(option, index);
}

TUrunGridi::TUrunGridi(UrunModeli* model, QWidget* parent)
    : QTableView(parent)
    , m_model(model)
    , m_cizici(new UrunHucreCizici(this)) {
    setModel(model);
    setItemDelegate(m_cizici);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(true);
    setWordWrap(false);
    horizontalHeader()->setFixedHeight(35);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setDefaultSectionSize(22);
    verticalHeader()->hide();
    setAccessibleName(QStringLiteral("Ürün listesi"));
    // Only valid indexes are reported, so a double-click on empty space below the rows emits
    // nothing.
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            emit ciftTiklandi(m_model->ciftTiklama(index), index.row());
    });
    // A reset can change which columns are hidden, so hidden flags and widths are reapplied after
    // each new result.
    connect(m_model, &QAbstractItemModel::modelReset, this, &TUrunGridi::kolonlariUygula);
    // A width the user sets is kept by column name (hiding a column
    // resizes it to 0: not a width to keep).
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int kolon, int, int yeni) {
        const QList<UrunKolonu>& k = m_model->kolonlar();
        // The flag ignores the resizes that kolonlariUygula makes itself; without it every design
        // width would be stored as if the user had chosen it.
        if (m_kolonlarUygulaniyor || yeni <= 0 || kolon < 0 || kolon >= k.size())
            return;
        if (k.at(kolon).tur == KolonTuru::Resim && m_cizici->katalogGorunum)
            return; // the catalogue view's picture width is the view's
        m_genislikler.insert(k.at(kolon).nesneAdi, yeni);
    });
    kolonlariUygula();
}

void TUrunGridi::renkleriUygula(const TProperties& p) {
    QPalette palet = palette();
    // Both the Active and Inactive groups are set, so the grid keeps its colours when the window
    // loses focus.
    for (const QPalette::ColorGroup grup : {QPalette::Active, QPalette::Inactive}) {
        palet.setColor(grup, QPalette::Base, colorFromTColor(p.FP_GridFirstColor));
        palet.setColor(grup, QPalette::AlternateBase, colorFromTColor(p.FP_GridNextColor));
        palet.setColor(grup, QPalette::Highlight, colorFromTColor(p.FP_GridActiveColor));
        palet.setColor(grup, QPalette::HighlightedText, colorFromTColor(p.FP_GridActiveTextColor));
    }
    setPalette(palet);
    const auto stil = [](const std::optional<TColor>& c) -> std::optional<QColor> {
        return c ? std::optional<QColor>(colorFromTColor(*c)) : std::nullopt;
    };
    // Without Ekran, the three style colours keep whatever they held before.
    if (p.Ekran) {
        m_cizici->renk1 = stil(p.Ekran->renk1);
        m_cizici->renk2 = stil(p.Ekran->renk2);
        m_cizici->renk3 = stil(p.Ekran->renk3);
    }
    viewport()->update();
}

void TUrunGridi::kolonlariUygula() {
    const QList<UrunKolonu>& k = m_model->kolonlar();
    m_kolonlarUygulaniyor = true;
    for (int i = 0; i < k.size(); ++i) {
        setColumnHidden(i, !k.at(i).gorunur);
        const bool resim = k.at(i).tur == KolonTuru::Resim && m_cizici->katalogGorunum;
        // A stored user width wins over the model's design width. Catalogue picture columns always
        // get 200.
        setColumnWidth(i, resim ? kResimGenisligi : m_genislikler.value(k.at(i).nesneAdi, k.at(i).genislik));
    }
    m_kolonlarUygulaniyor = false;
    verticalHeader()->setDefaultSectionSize(m_cizici->katalogGorunum ? kResimGenisligi * 3 / 4 : 22);
}

QHash<QString, int> TUrunGridi::kolonGenislikleri() const {
    QHash<QString, int> g;
    for (const UrunKolonu& k : m_model->kolonlar())
        g.insert(k.nesneAdi, m_genislikler.value(k.nesneAdi, k.genislik));
    return g;
}

void TUrunGridi::setKolonGenislikleri(const QHash<QString, int>& genislikler) {
    for (const UrunKolonu& k : m_model->kolonlar()) {
        const auto i = genislikler.constFind(k.nesneAdi);
        // Names the model has no column for and widths of 0 or less are skipped, so a stale saved
        // layout cannot hide a column.
        if (i != genislikler.constEnd() && *i > 0)
            m_genislikler.insert(k.nesneAdi, *i);
    }
    kolonlariUygula();
}

void TUrunGridi::duzeniBagla(KontrolDurumDeposu& depo, const QString& gridAdi) {
    // The stored closures may outlive the grid. Through the QPointer they read 0 and write nothing
    // once the grid is gone.
    QPointer<TUrunGridi> g(this);
    grid_duzeni::Kolonlar k;
    for (const UrunKolonu& c : m_model->kolonlar())
        k.adlar << c.nesneAdi;
    k.genislik = [g](const QString& ad) { return g ? g->kolonGenislikleri().value(ad) : 0; };
    k.genislikYaz = [g](const QString& ad, int w) {
        if (g)
            g->setKolonGenislikleri({{ad, w}});
    };
    grid_duzeni::bagla(depo, gridAdi, k);
}

int TUrunGridi::seciliSatir() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

QString TUrunGridi::ipucuMetni(const QModelIndex& index) {
    const Result<QString> h = m_model->ipucu(index);
    // A failed hint query is reported and yields an empty text, which makes viewportEvent hide the
    // tooltip.
    if (!h) {
        if (m_hata)
            m_hata(h.error());
        else
            sorguHatasiBildir(h.error());
        return {};
    }
    // "A\rB" becomes two lines.
    return QString(*h).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

bool TUrunGridi::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* yardim = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(yardim->pos());
        const QString metin = index.isValid() ? ipucuMetni(index) : QString();
        if (metin.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(yardim->globalPos(), metin, viewport(), visualRect(index), kIpucuSuresiMs);
        // The event is always consumed, so the view's own tooltip handling never runs.
        return true;
    }
    return QTableView::viewportEvent(event);
}

void TUrunGridi::keyPressEvent(QKeyEvent* event) {
    // Enter is reported only for an open model with rows and a current row; any other case falls
    // through to the normal key handling.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_model->acikMi() &&
        m_model->rowCount() > 0 && seciliSatir() >= 0) {
        emit enterBasildi(seciliSatir());
        return;
    }
    QTableView::keyPressEvent(event);
}
