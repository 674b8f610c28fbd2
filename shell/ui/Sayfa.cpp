#include "Sayfa.h"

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
