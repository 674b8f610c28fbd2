#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

class KontrolDurumDeposu;

// Saved grid layouts: the width (and for some grids the visibility) of each
// column, kept in the program's store of control states
// (shell/KontrolDurumlari.h) under "<grid>/<column>/genislik" and
// "<grid>/<column>/gorunur", keyed by column name, never by position, with
// the format version under "<grid>/surum". A stale or damaged entry never
// breaks anything and never costs a good value:
// - a stored column the grid no longer has is never read;
// - a column with no entry keeps its design width;
// - a width that is not a whole number, is below 1 or above kEnBuyukGenislik
//   keeps the design width; a visibility that is not a truth value is ignored;
// - entries of another format version are not restored (and are rewritten
//   at the close).
// A hidden column is saved with its last visible width (the grid's
// answer), never 0.
namespace grid_duzeni {

inline constexpr int kSurum = 1;
inline constexpr int kEnBuyukGenislik = 5000;

// A stored width, when it is one.
std::optional<int> genislikOku(const QVariant& deger);
// A stored visibility, when it is one.
std::optional<bool> gorunurOku(const QVariant& deger);

struct Kolonlar {
    QStringList adlar; // the grid's columns by name
    // The column's width to save (a hidden one: its last visible width).
    std::function<int(const QString& kolon)> genislik;
    // Restores a checked width.
    std::function<void(const QString& kolon, int genislik)> genislikYaz;
    // Visibility, for grids whose columns the user shows and hides; empty:
    // widths only.
    std::function<bool(const QString& kolon)> gorunur;
    std::function<void(const QString& kolon, bool gorunur)> gorunurYaz;
};

// Binds a grid's columns: the stored values are restored at once, the
// current ones are written at the shutdown with the rest of the store.
void bagla(KontrolDurumDeposu& depo, const QString& grid, const Kolonlar& kolonlar);

} // namespace grid_duzeni
