/*
 * Provides the page base with do-nothing hooks, the title-only placeholder page, and the tabbed
 * page that holds several pages and forwards every hook to them; also colour conversion and
 * bringing nested tabs forward.
 */
#include "Sayfa.h"

#include "Properties.h"

#include <QApplication>
#include <QLabel>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

TSayfa::TSayfa(Sayfa sayfa, QWidget* parent)
    : QWidget(parent)
    , m_sayfa(sayfa) {
    setObjectName(sayfaWidgetAdi(sayfa));
}

TBosSayfa::TBosSayfa(Sayfa sayfa, QWidget* parent)
    : TSayfa(sayfa, parent) {
    auto* baslik = new QLabel(sayfaBasligi(sayfa), this);
    baslik->setObjectName(QStringLiteral("sayfaBaslikLabel"));
    QFont f = baslik->font();
    // Six points above the label's default size; the trailing stretch keeps the title at the top.
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    baslik->setFont(f);
    baslik->setStyleSheet(QStringLiteral("color: #37526f;"));
    auto* l = new QVBoxLayout(this);
    l->addWidget(baslik, 0, Qt::AlignLeft | Qt::AlignTop);
    l->addStretch();
}

QColor colorFromTColor(quint32 c) {
    // A high byte of 0xFF marks a system colour: only clHighlight maps to the palette's highlight,
    // any other to its window colour.
    if ((c & 0xFF000000u) == 0xFF000000u) {
        // System colours: the ones the settings use.
        if (c == clHighlight)
            return QApplication::palette().color(QPalette::Highlight);
        return QApplication::palette().color(QPalette::Window);
    }
    // Otherwise the top byte is ignored and the low byte is red: 0x00FF8000 gives red 0, green
    // 128, blue 255.
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

namespace {

QString sekmeMetni(TSayfa* sayfa) {
    if (!sayfa->windowTitle().isEmpty())
        return sayfa->windowTitle();
    const QList<QTabWidget*> ic = sayfa->findChildren<QTabWidget*>(Qt::FindDirectChildrenOnly);
    // An inner tab lends its text only when the page has no window title.
    if (ic.size() == 1 && ic.first()->count() == 1)
        return ic.first()->tabText(0);
    return sayfaBasligi(sayfa->sayfa());
}

} // namespace

TSekmeliSayfa::TSekmeliSayfa(Sayfa sayfa, QWidget* parent)
    : TSayfa(sayfa, parent)
    , m_sekmeler(new QTabWidget(this)) {
    m_sekmeler->setObjectName(sayfaWidgetAdi(sayfa) + QStringLiteral("Sekmeleri"));
    m_sekmeler->setAccessibleName(sayfaBasligi(sayfa));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(m_sekmeler);
    connect(m_sekmeler, &QTabWidget::currentChanged, this, [this](int i) {
        // Only while this page is visible; when it is shown later, sayfaGosterildi forwards to the
        // current tab instead.
        if (auto* s = qobject_cast<TSayfa*>(m_sekmeler->widget(i)); s && isVisible())
            s->sayfaGosterildi();
    });
}

void TSekmeliSayfa::ekle(TSayfa* sayfa) {
    const int i = m_sekmeler->addTab(sayfa, sekmeMetni(sayfa));
    // The tooltip repeats the text, so a shortened tab text can still be read.
    m_sekmeler->setTabToolTip(i, m_sekmeler->tabText(i));
}

QList<TSayfa*> TSekmeliSayfa::sayfalar() const {
    QList<TSayfa*> out;
    // Widgets added straight through sekmeler() that are not TSayfa are skipped.
    for (int i = 0; i < m_sekmeler->count(); ++i)
        if (auto* s = qobject_cast<TSayfa*>(m_sekmeler->widget(i)))
            out.append(s);
    return out;
}

void TSekmeliSayfa::sayfaGosterildi() {
    if (auto* s = qobject_cast<TSayfa*>(m_sekmeler->currentWidget()))
        s->sayfaGosterildi();
}

void TSekmeliSayfa::yetkileriUygula(const CariYetkileri& yetkiler) {
    for (TSayfa* s : sayfalar())
        s->yetkileriUygula(yetkiler);
}

void TSekmeliSayfa::ekranAyarlariniUygula(const TProperties& props, const KullaniciEkleri& ekler,
                                          const KullaniciEkranAyari& ayar) {
    for (TSayfa* s : sayfalar())
        s->ekranAyarlariniUygula(props, ekler, ayar);
}

void sekmeyiOneGetir(QWidget* widget) {
    // A QTabWidget keeps its pages in an inner QStackedWidget, so a widget whose parent is a stack
    // inside a tab widget is a tab page; each such level up to the top-level window is made
    // current, bringing nested tabs forward.
    for (QWidget* w = widget; w && w->parentWidget(); w = w->parentWidget()) {
        auto* yigin = qobject_cast<QStackedWidget*>(w->parentWidget());
        if (!yigin)
            continue;
        if (auto* sekmeler = qobject_cast<QTabWidget*>(yigin->parentWidget()))
            sekmeler->setCurrentWidget(w);
    }
}
