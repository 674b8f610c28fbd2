#pragma once

#include "UrunKolonlari.h"

#include <QPixmap>
#include <QString>

// The icon set of the product grids' coded columns, drawn by the program:
// a small rounded badge per value with a colour and a mark that tell the
// values apart at a glance (stock states green/orange/blue/red, purchase
// and basket digits, equivalents, campaign, note, factory, picture).
// Icons are made once and kept. A value without an icon gives a null pixmap.
namespace UrunIkonlari {

QPixmap ikon(IkonTablosu tablo, const QString& anahtar, int boyut = 16);

} // namespace UrunIkonlari
