#include "Sayfa.h"

#include "Properties.h"

#include <QApplication>
#include <QLabel>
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
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    baslik->setFont(f);
    baslik->setStyleSheet(QStringLiteral("color: #37526f;"));
    auto* l = new QVBoxLayout(this);
    l->addWidget(baslik, 0, Qt::AlignLeft | Qt::AlignTop);
    l->addStretch();
}

QColor colorFromTColor(quint32 c) {
    if ((c & 0xFF000000u) == 0xFF000000u) {
        // System colours: the ones the settings use.
        if (c == clHighlight)
            return QApplication::palette().color(QPalette::Highlight);
        return QApplication::palette().color(QPalette::Window);
    }
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}
