#pragma once

#include <Qt>

// The roles every grid model answers so that one export and one report
// layer serve all grids (docs/reports-and-export.md).
//
// - HamDegerRolu (data): the cell's value as stored, a number, a date or a
//   date-time, or text; a picture column gives the text the user reads.
//   Without it the export falls back to the displayed text.
// - BicimRolu (horizontal headerData): the column's display format in the
//   grids' notation: ",0.00;-,0.00" for amounts, ",0.;-,0." for whole
//   numbers, "dd.MM.yyyy" or "dd.MM.yyyy HH:mm" for dates; empty: general.
// - AlanAdiRolu (horizontal headerData): the result column the grid column
//   is bound to; the data-set export heads its columns with it.
// - TumunuYukleYontemi: a model that loads its rows in the background (a
//   search whose rows still arrive) has an invokable method of this name
//   that returns once every row is in; the export calls it before it
//   reads the rows. (fetchMore cannot say it: a view calls that while it
//   scrolls, and must not wait for the whole result.)
namespace grid {
inline constexpr int HamDegerRolu = Qt::UserRole + 0x400;
inline constexpr int BicimRolu = Qt::UserRole + 0x401;
inline constexpr int AlanAdiRolu = Qt::UserRole + 0x402;
inline constexpr char TumunuYukleYontemi[] = "tumunuYukle";
} // namespace grid
