#pragma once

#include "Rapor.h"

// The program's printable report templates.

// The account statement (current year, a chosen customer, previous year).
// Data-set names: tarih, BELGE_NO, VADE_TARIHI, BORC, ALACAK, BAKIYE, aciklama.
RaporSablonu cariHareketDokumuSablonu();

// The invoice print of the invoice-detail window. Data-set names: the
// columns of the invoice lines (STOK_KODU, STOK_ADI, STHAR_GCMIK, STHAR_BF,
// ISK1, STHAR_SATISK2, STRA_SATISK3, STRA_SATISK4, BRUT_TUTAR).
RaporSablonu faturaSablonu();

// The order control form of a dispatch note ("SİPARİŞ KONTROL FİŞİ"): the
// customer, the note, the representative and the delivered orders in the
// header, the lines in shelf order, the notes at the end. Data-set names:
// STOK_KODU, URETICI_KODU, STOK_ADI, MARKA, STHAR_GCMIK, RAF_KODU, SATIRNOT,
// BAKIYE.
RaporSablonu siparisKontrolFisiSablonu();
