#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Reading a quick order ("Hızlı Sipariş"): a list of part numbers with
// quantities, pasted from a spreadsheet or an e-mail or read from a file,
// turned into input lines. No database and no widgets: the separator, the
// cells of each line, the header row, which column is which and the
// quantity of each line, with a message in the user's words for every line
// that cannot be used. A bad line never stops the others.
namespace hizli_siparis {

// The roles a column can have.
enum class Kolon { Yok, StokKodu, Miktar, Marka, Not };
// "Stok Kodu", "Miktar", "Marka", "Not", "(Kullanılmaz)".
QString kolonAdi(Kolon k);

// The cells as read, one entry per line that holds anything; lines of
// blanks only are left out and counted.
struct Tablo {
    struct Satir {
        int satirNo = 0; // 1-based line (row) of the source
        QStringList hucreler;
        QString hata; // a reading problem of the line (an unclosed quote)
    };
    QList<Satir> satirlar;
    int bosSatir = 0; // lines without any text
    int kolonSayisi() const;
};

// The separator of pasted or CSV text: tab (spreadsheets), ';' (spreadsheets
// set to Turkish, many exports) or ',' — the one that most lines hold; tab
// when none does (one column).
QChar ayiriciBul(const QString& metin);

// Splits the text into lines and cells at the separator. A cell may be
// quoted ("A;B" and "" for a quote inside); a quote that is never closed
// takes the rest of its line and marks the line. A byte-order mark at the
// start is dropped, cells are trimmed.
Tablo metniOku(const QString& metin, QChar ayirici);
// ayiriciBul and metniOku in one step.
Tablo metniOku(const QString& metin);

// What each column is, and whether the first line is a header.
struct KolonEslemesi {
    QList<Kolon> kolonlar; // one role per column
    bool baslikVar = false;
    // False when the columns were guessed and the guess is doubtful (no
    // header, no clear quantity or part-number column): the window asks
    // the user to say which column is which.
    bool kesin = true;
    int kolon(Kolon k) const { return kolonlar.indexOf(k); }
};
// A header is a first line naming at least one column in words the lists
// use ("Stok Kodu", "Parça No", "OEM", "Miktar", "Adet", "Qty", "Marka",
// "Not", "Açıklama", ...). Without one: the quantity is the column of whole
// numbers (of two such, the one of smaller values), the part number the
// first other column that is filled on most lines.
KolonEslemesi eslemeBul(const Tablo& t);
// Whether a cell is a header word, and for which column.
Kolon baslikKolonu(const QString& hucre);

// A quantity cell: a whole number from 1 to 1,000,000. "12", "12.0",
// "12,00" and "+12" are 12. On failure the message says why ("Miktar sayı
// değil: ...", "Miktar eksi olamaz: ...", "Miktar tam sayı olmalı: ...",
// ...); miktar is then 0.
struct Miktar {
    int miktar = 0;
    QString hata;
};
Miktar miktarCoz(const QString& metin);

// One input line: the part number, quantity, brand and note of a line of
// the source, or the reason it cannot be used.
struct GirdiSatiri {
    int satirNo = 0;
    QString stokKodu; // as written
    QString miktarMetni;
    int miktar = 0; // 0 when the quantity is refused
    QString marka;
    QString aciklama;
    QString hata; // empty: usable
};
// The input lines of a table under a column mapping (the header line, when
// there is one, is not a line).
QList<GirdiSatiri> girdiSatirlari(const Tablo& t, const KolonEslemesi& e);

// The longest part number looked up (longer texts are refused on their line).
inline constexpr int kEnUzunKod = 100;
// The longest note kept with a basket line.
inline constexpr int kEnUzunNot = 250;

} // namespace hizli_siparis
