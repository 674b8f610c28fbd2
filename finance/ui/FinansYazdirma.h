#pragma once

#include <QString>

class QWidget;
class TCariHesap;
class TYaslandirma;
struct RaporSablonu;

// The prints the finance and sales-rep pages share, shown in the print
// preview; a database failure goes to the program's handling.

// The account statement of a customer code; an empty statement prints nothing.
void cariHesapYazdir(TCariHesap& hesap, const QString& cariKodu, const RaporSablonu& sablon,
                     QWidget* ebeveyn);

// The printed ageing of a customer code ("Yaşlandırma Hesapla", "Yaşlandırma
// Göster"): "Müşterinin borcu bulunmamaktadır." when it owes nothing; a
// failure reading the days and the date is shown as a caution and the
// print goes on.
void yaslandirmaYazdir(TYaslandirma& yaslandirma, const QString& cariKodu, QWidget* ebeveyn);
