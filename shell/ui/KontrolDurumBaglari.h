#pragma once

#include <QString>

class KontrolDurumDeposu;
class QAbstractButton;
class QHeaderView;

// Binds widgets to the program's one store of control states
// (KontrolDurumlari.h): the stored state is restored at once, the current
// one is written at the shutdown.

// The check state of a check box or checkable button.
void kontrolDurumuBagla(KontrolDurumDeposu& depo, const QString& anahtar, QAbstractButton* dugme);
// The width and visibility of each section of a grid header, stored as a
// list of widths (-1: hidden; its width is kept from the design). Sections
// beyond the stored list keep their widths.
void kolonDurumlariniBagla(KontrolDurumDeposu& depo, const QString& anahtar, QHeaderView* baslik);
