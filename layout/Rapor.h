#pragma once

#include "Result.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

// A printable report: a template (title lines, columns bound to the names
// of a data set, summary lines, a form code), the rows bound to it and its
// named variables. Variables are set as text and printed as text, never
// read as markup or expressions: a customer name "<b>A & B'</b>
// [TotalPages#]" prints exactly so. The layer turns a report into the
// document the renderer pages (ui/RaporCizici.h): A4, the column heads on
// every page, the page footer "Sayfa n / N".

enum class RaporBicimi {
    Metin,
    Para,  // ",0.00;-,0.00": 1.234,56 and -1.234,56
    Tarih, // dd.MM.yyyy
    Sayi,  // the number as it is, Turkish decimal comma
};

struct RaporKolonu {
    QString baslik; // column head
    QString alan;   // report name of the data-set column
    RaporBicimi bicim = RaporBicimi::Metin;
    int genislik = 10; // share of the page width, in per cent
};

// A title or summary line; {Ad} is replaced by the variable Ad.
struct RaporSatiri {
    QString metin;
    bool sagda = false;
    bool kalin = false;
};

struct RaporSablonu {
    QString ad;
    QStringList degiskenler; // the variables the template prints
    QList<RaporSatiri> baslik;
    QList<RaporKolonu> kolonlar;
    QList<RaporSatiri> ozet;
    QString formKodu; // printed at the foot of every page beside "Sayfa n / N"
};

// The rows a report prints: column names (report names) and values.
struct RaporVerisi {
    QStringList alanlar;
    QList<QList<QVariant>> satirlar;
};

class Rapor {
public:
    explicit Rapor(RaporSablonu sablon)
        : m_sablon(std::move(sablon)) {}

    const RaporSablonu& sablon() const { return m_sablon; }
    void veriBagla(RaporVerisi veri) { m_veri = std::move(veri); }
    const RaporVerisi& veri() const { return m_veri; }
    // Sets a variable to a text, printed literally.
    void degiskenAyarla(const QString& ad, const QString& deger);
    QString degisken(const QString& ad) const { return m_degerler.value(ad); }

    // The document to page (Qt's rich-text subset). Fails on a variable the
    // template does not declare, one it prints but nobody set, and a column
    // bound to a name the data set lacks.
    Result<QString> belge() const;

    // The same document in pieces, for a renderer that pages it itself:
    // the title lines, the table's opening with its column heads, one
    // table row per data row, the table's end and the summary lines.
    // belge() is bas + tabloBasi + satirlar + tabloSonu + son in a body.
    struct Parcalar {
        QString bas;
        QString tabloBasi; // empty for a template without columns
        QStringList satirlar;
        QString tabloSonu;
        QString son;
    };
    Result<Parcalar> parcalar() const;
    static QString govde(const QString& icerik);

private:
    RaporSablonu m_sablon;
    RaporVerisi m_veri;
    QHash<QString, QString> m_degerler;
    QStringList m_bilinmeyenler;
};

// An amount as the grids show it (",0.00;-,0.00").
QString paraMetni(double tutar);
// A value of a report cell in the column's format.
QString raporHucresi(const QVariant& deger, RaporBicimi bicim);
