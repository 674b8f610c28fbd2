#pragma once

#include "KayitModeli.h"

#include <QSqlDatabase>

// "Stok SepetListesi": every basket line of every customer that holds a
// product (ap_StokSepetListesi), read-only, newest first.
namespace stok_sepet_listesi {
QList<KayitModeli::Kolon> kolonlar();
// Loads the product's lines into the model (its columns from kolonlar()).
Result<void> yukle(const QSqlDatabase& db, const QString& stokKodu, KayitModeli& model);
} // namespace stok_sepet_listesi
