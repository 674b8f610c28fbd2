#pragma once

#include "Eylemler.h"

#include <QString>

// The product a product action works on: the product of the grid row the
// user is on.
struct Urun {
    QString stokKodu; // STOK_KODU
    QString stokAdi;  // STOK_ADI
};

// Actions the product grids of the catalogue offer on a product (context
// menu entries with their keys). Later subsystems add theirs: the basket
// "add to basket", the orders the watch list and the product's order
// balances, finance the stock movements. app/ hands the catalogue's list to
// them when it lists the subsystems.
using UrunEylemi = Eylem<Urun>;
class UrunEylemleri : public EylemListesi<Urun> {};
