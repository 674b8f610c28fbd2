#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

class QAbstractItemModel;

// What a spreadsheet export writes: a model, the columns taken from it with
// their headings and formats, and each cell as a native value. Both file
// formats (XlsxYazici.h, XlsYazici.h) read their cells through it.

struct AktarimKolonu {
    int modelKolonu = 0;
    QString baslik; // heading written in the first row
    QString bicim;  // display format in the grids' notation (GridRolleri.h); empty: from the value
};

// One cell, as the file stores it.
struct AktarimHucresi {
    enum Tur { Bos, Sayi, Tarih, TarihSaat, Metin };
    Tur tur = Bos;
    double sayi = 0;      // Sayi; Tarih and TarihSaat as a spreadsheet serial number
    bool tamSayi = false; // Sayi held as an integer
    QString metin;        // Metin
};

class AktarimKaynagi {
public:
    // Grid export: the given columns (visible ones in visual order),
    // headed by the model's captions.
    static AktarimKaynagi gridKolonlari(QAbstractItemModel& model, const QList<int>& gorunenSira);
    // Data-set export: every model column in field order, headed by the
    // field names (AlanAdiRolu; the caption where a model has none).
    static AktarimKaynagi tumAlanlar(QAbstractItemModel& model);

    // Fetches what a still-loading model holds back, so every row is written.
    void tumSatirlariYukle();

    const QList<AktarimKolonu>& kolonlar() const { return m_kolonlar; }
    int satirSayisi() const;
    AktarimHucresi hucre(int satir, int kolon) const;

private:
    AktarimKaynagi(QAbstractItemModel& model, QList<AktarimKolonu> kolonlar)
        : m_model(&model)
        , m_kolonlar(std::move(kolonlar)) {}
    QAbstractItemModel* m_model;
    QList<AktarimKolonu> m_kolonlar;
};

// The longest text a spreadsheet cell holds; longer texts are cut there.
inline constexpr int kHucreMetniSiniri = 32767;

// Days since 1899-12-30 with the time as the fraction: the serial number
// spreadsheets store dates as.
double excelSeriNo(const QDateTime& zaman);
double excelSeriNo(const QDate& tarih);

// A grids' format (",0.00;-,0.00", ",0.;-,0.", "dd.MM.yyyy HH:mm") in a
// spreadsheet's number-format notation ("#,##0.00;-#,##0.00", "dd.mm.yyyy hh:mm").
QString excelBicimi(const QString& gridBicimi);

// The format a cell is written with: the column's own, else the default of
// its kind (amounts with two decimals, integers general, dates with or
// without the time); empty: general.
QString hucreBicimi(const AktarimKolonu& kolon, const AktarimHucresi& hucre);
