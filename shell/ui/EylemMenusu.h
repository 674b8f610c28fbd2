#pragma once

#include "Eylemler.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

// The actions of an action list on a widget (a grid): one QAction per entry,
// its key active while the focus is in the widget, and a context menu that
// offers the entries whose rule allows the current item. The entries are
// read when this is built: build it once the subsystems have registered (the
// main window builds the pages then). The list outlives the widget (the
// subsystems outlive the pages), and this lives as long as the widget (a
// member of the page).
template <typename T>
class EylemMenusu {
public:
    // secili: the item the user is on; none: nothing is offered.
    EylemMenusu(QWidget* hedef, const EylemListesi<T>& liste, std::function<std::optional<T>()> secili)
        : m_hedef(hedef)
        , m_liste(liste)
        , m_secili(std::move(secili)) {
        for (std::size_t i = 0; i < liste.eylemler().size(); ++i) {
            const Eylem<T>& e = liste.eylemler()[i];
            auto* a = new QAction(e.baslik, hedef);
            a->setObjectName(e.nesneAdi);
            if (!e.tus.isEmpty())
                a->setShortcut(QKeySequence(e.tus, QKeySequence::PortableText));
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            hedef->addAction(a);
            QObject::connect(a, &QAction::triggered, hedef, [this, i] {
                const Eylem<T>& eylem = m_liste.eylemler()[i];
                const std::optional<T> oge = m_secili();
                if (oge && (!eylem.gorunur || eylem.gorunur(*oge)))
                    eylem.calistir(*oge);
            });
            m_eylemler << a;
        }
        hedef->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(hedef, &QWidget::customContextMenuRequested, hedef,
                         [this](const QPoint& yer) { menuyuGoster(m_hedef->mapToGlobal(yer)); });
    }

    // The actions offered for the current item, in the list's order.
    QList<QAction*> sunulanlar() const {
        QList<QAction*> out;
        const std::optional<T> oge = m_secili();
        for (qsizetype i = 0; oge && i < m_eylemler.size(); ++i) {
            const Eylem<T>& e = m_liste.eylemler()[std::size_t(i)];
            if (!e.gorunur || e.gorunur(*oge))
                out << m_eylemler.at(i);
        }
        return out;
    }

    const QList<QAction*>& eylemler() const { return m_eylemler; }

private:
    void menuyuGoster(const QPoint& yer) {
        QMenu menu(m_hedef);
        menu.addActions(sunulanlar());
        if (!menu.isEmpty())
            menu.exec(yer);
    }

    QPointer<QWidget> m_hedef;
    const EylemListesi<T>& m_liste;
    std::function<std::optional<T>()> m_secili;
    QList<QAction*> m_eylemler;
};
