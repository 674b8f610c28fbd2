#pragma once

#include <QString>

#include <functional>
#include <utility>
#include <vector>

class QAbstractItemView;

// An action one subsystem adds to another one's grids or windows: the
// caption of its menu entry, its key, when it is offered and what it does
// with the item it is offered for (a product, a grid).
template <typename T>
struct Eylem {
    QString baslik;                         // caption of the menu entry
    QString nesneAdi;                       // object name of the action built from it
    QString tus;                            // key in QKeySequence's portable text ("Ctrl+B"); empty: none
    std::function<bool(const T&)> gorunur;  // offered for this item; empty: always
    std::function<void(const T&)> calistir; // what it does with the item
};

// The actions offered on one kind of item, in the order they were added.
// The folder that shows the items holds the list; later folders add to it
// from their registration (Eklenti.h), so no earlier folder links a later
// one.
template <typename T>
class EylemListesi {
public:
    void ekle(Eylem<T> eylem) { m_eylemler.push_back(std::move(eylem)); }
    const std::vector<Eylem<T>>& eylemler() const { return m_eylemler; }

    // The actions offered for this item.
    std::vector<const Eylem<T>*> gorunenler(const T& oge) const {
        std::vector<const Eylem<T>*> out;
        for (const Eylem<T>& e : m_eylemler)
            if (!e.gorunur || e.gorunur(oge))
                out.push_back(&e);
        return out;
    }

    // Runs the action with this object name when it is offered for the
    // item; false when there is none or it is not offered.
    bool calistir(const QString& nesneAdi, const T& oge) const {
        for (const Eylem<T>& e : m_eylemler) {
            if (e.nesneAdi != nesneAdi)
                continue;
            if (e.gorunur && !e.gorunur(oge))
                return false;
            e.calistir(oge);
            return true;
        }
        return false;
    }

private:
    std::vector<Eylem<T>> m_eylemler;
};

// Actions every grid offers (export to a spreadsheet, column settings),
// working on the grid itself.
using GridEylemi = Eylem<QAbstractItemView*>;
using GridEylemleri = EylemListesi<QAbstractItemView*>;
