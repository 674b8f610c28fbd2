// Reading a quick order's input without a database: separators, quotes,
// the header row, guessing the columns, quantities and the bad lines.
#include "HizliSiparisGirdisi.h"

#include <QtTest>

using namespace hizli_siparis;

using namespace Qt::StringLiterals;

namespace {

// The lines in a compact form: "code|quantity" for a usable line,
// "code|!message" for a refused one.
QStringList ozet(const QList<GirdiSatiri>& satirlar) {
    // A refused line keeps its code before the bar, so a line whose code cell is empty comes out
    // as "|!Stok kodu boş." with nothing before the bar.
    QStringList r;
    for (const GirdiSatiri& g : satirlar)
        r << g.stokKodu + u'|' + (g.hata.isEmpty() ? QString::number(g.miktar) : u'!' + g.hata);
    return r;
}

// Joins kolonAdi of the roles in column order with commas; the expected strings in the data spell
// them out, e.g. {StokKodu, Miktar} against "Stok Kodu,Miktar".
QString roller(const KolonEslemesi& e) {
    QStringList r;
    for (Kolon k : e.kolonlar)
        r << kolonAdi(k);
    return r.join(u',');
}

} // namespace

// QtTest runs the private slots as tests; a slot ending in _data fills the rows that the slot of
// the same name without the suffix reads with QFETCH.
class TestHizliSiparisGirdisi : public QObject {
    Q_OBJECT
private slots:
    void inputShapes_data();
    void inputShapes();
    void quantities_data();
    void quantities();
    void quotesAndLineBreaks();
    void brandAndNoteColumns();
    void mappingChosenByTheUser();
    void headerWords_data();
    void headerWords();
};

// The columns are metin (the pasted text), ayirici (the separator ayiriciBul should pick), baslik
// (whether the first row is read as a header), kesin (whether the column guess is certain),
// kolonlar (the guessed roles, as roller joins them) and satirlar (the lines, as ozet writes
// them).
void TestHizliSiparisGirdisi::inputShapes_data() {
    QTest::addColumn<QString>("metin");
    QTest::addColumn<QString>("ayirici");
    QTest::addColumn<bool>("baslik");
    QTest::addColumn<bool>("kesin");
    QTest::addColumn<QString>("kolonlar");
    QTest::addColumn<QStringList>("satirlar");

    // The role column is the expected mapping, the last one the expected lines, and a header row,
    // when there is one, never shows up among the lines.
    QTest::newRow("spreadsheet copy, tab, no header")
        << u"ABC-100\t5\nXYZ 200\t12\n"_s << u"\t"_s << false << true << u"Stok Kodu,Miktar"_s
        << QStringList{u"ABC-100|5"_s, u"XYZ 200|12"_s};
    QTest::newRow("semicolon with a Turkish header")
        << u"Parça No;Açıklama;Adet\r\n34.11-676;ön fren;2\r\nFİLTRE-9;;4\r\n"_s << u";"_s << true << true
        << u"Stok Kodu,Not,Miktar"_s << QStringList{u"34.11-676|2"_s, u"FİLTRE-9|4"_s};
    QTest::newRow("comma, header in English, quantity first")
        << u"Qty,Part Number\n3,0986 494 524\n1,W 712/75\n"_s << u","_s << true << true
        << u"Miktar,Stok Kodu"_s << QStringList{u"0986 494 524|3"_s, u"W 712/75|1"_s};
    QTest::newRow("numeric part numbers beside quantities")
        << u"3411676\t2\n1234567890\t10\n5550001\t1\n"_s << u"\t"_s << false << true << u"Stok Kodu,Miktar"_s
        << QStringList{u"3411676|2"_s, u"1234567890|10"_s, u"5550001|1"_s};
    QTest::newRow("quantity in the first column, no header")
        << u"2;ABC\n4;DEF\n"_s << u";"_s << false << true << u"Miktar,Stok Kodu"_s
        << QStringList{u"ABC|2"_s, u"DEF|4"_s};
    // Both columns hold numbers of like size, so the guess still puts the code first and the
    // quantity second but reports kesin false.
    QTest::newRow("two number columns of like values are doubtful")
        << u"12\t5\n30\t7\n"_s << u"\t"_s << false << false << u"Stok Kodu,Miktar"_s
        << QStringList{u"12|5"_s, u"30|7"_s};
    // With a single column no quantity role is given, so the lines are not dropped: each is kept
    // and refused with the same message.
    QTest::newRow("one column: no quantity")
        << u"ABC\nDEF\n"_s << u"\t"_s << false << false << u"Stok Kodu"_s
        << QStringList{u"ABC|!Miktar kolonu seçilmemiş."_s, u"DEF|!Miktar kolonu seçilmemiş."_s};
    // Blank lines, a line of spaces and ";;" produce no line at all, not even a refused one.
    QTest::newRow("empty lines and separator-only lines are skipped")
        << u"\nABC;1\n\n   \n;;\nDEF;2\n\n"_s << u";"_s << false << true << u"Stok Kodu,Miktar"_s
        << QStringList{u"ABC|1"_s, u"DEF|2"_s};
    // Here "2,5" is refused as not whole, while "12,00" is accepted in quantities; a refused line
    // stays in its input position between A1 and A5.
    QTest::newRow("bad lines keep their place among good ones")
        << u"Kod;Miktar\nA1;3\n;5\nA2;-1\nA3;iki\nA4;2,5\nA5;7\nA6;\n"_s << u";"_s << true << true
        << u"Stok Kodu,Miktar"_s
        << QStringList{u"A1|3"_s,
                       u"|!Stok kodu boş."_s,
                       u"A2|!Miktar eksi olamaz: -1"_s,
                       u"A3|!Miktar sayı değil: iki"_s,
                       u"A4|!Miktar tam sayı olmalı: 2,5"_s,
                       u"A5|7"_s,
                       u"A6|!Miktar girilmemiş."_s};
    // A missing quantity cell on a short line reads as an empty quantity, and the third cell found
    // on a later line gets a role of its own, "(Kullanılmaz)", so it is not read.
    QTest::newRow("short lines and extra cells")
        << u"A1\t1\nA2\nA3\t2\textra\n"_s << u"\t"_s << false << true << u"Stok Kodu,Miktar,(Kullanılmaz)"_s
        << QStringList{u"A1|1"_s, u"A2|!Miktar girilmemiş."_s, u"A3|2"_s};
    // A leading U+FEFF byte-order mark must not stick to the first header word, or "SKU" would not
    // be recognised.
    QTest::newRow("byte-order mark and a header of a purchase system")
        << QString(QChar(0xFEFF)) + u"SKU,QUANTITY\nK-1,1\n"_s << u","_s << true << true
        << u"Stok Kodu,Miktar"_s << QStringList{u"K-1|1"_s};
    // A header row that names a code but no quantity is still taken as a header, yet the guess is
    // doubtful and the line is refused.
    QTest::newRow("a header naming no quantity column is doubtful")
        << u"Stok Kodu;Ürün Adı\nA1;Fren\n"_s << u";"_s << true << false << u"Stok Kodu,(Kullanılmaz)"_s
        << QStringList{u"A1|!Miktar kolonu seçilmemiş."_s};
    // Commas inside the notes must not win over the semicolons that separate every line.
    QTest::newRow("semicolon text whose notes hold commas")
        << u"A1;2;sağ, ön\nA2;1;sol, arka\n"_s << u";"_s << false << true
        << u"Stok Kodu,Miktar,(Kullanılmaz)"_s << QStringList{u"A1|2"_s, u"A2|1"_s};
}

// Runs the whole chain in order: ayiriciBul on its own, then metniOku without a separator,
// eslemeBul on the table, and girdiSatirlari with that mapping.
void TestHizliSiparisGirdisi::inputShapes() {
    QFETCH(QString, metin);
    QFETCH(QString, ayirici);
    QFETCH(bool, baslik);
    QFETCH(bool, kesin);
    QFETCH(QString, kolonlar);
    QFETCH(QStringList, satirlar);

    // ayiriciBul's result is wrapped in a QString so it compares with the string column of the
    // data.
    QCOMPARE(QString(ayiriciBul(metin)), ayirici);
    const Tablo t = metniOku(metin);
    const KolonEslemesi e = eslemeBul(t);
    QCOMPARE(e.baslikVar, baslik);
    QCOMPARE(roller(e), kolonlar);
    QCOMPARE(e.kesin, kesin);
    QCOMPARE(ozet(girdiSatirlari(t, e)), satirlar);
}

// miktar is 0 in every row that expects an error, so a refused quantity is checked to carry 0 as
// well as its message.
void TestHizliSiparisGirdisi::quantities_data() {
    QTest::addColumn<QString>("metin");
    QTest::addColumn<int>("miktar");
    QTest::addColumn<QString>("hata");
    QTest::newRow("whole") << u"12"_s << 12 << u""_s;
    QTest::newRow("blanks") << u" 7 "_s << 7 << u""_s;
    QTest::newRow("spreadsheet decimals") << u"12,00"_s << 12 << u""_s;
    QTest::newRow("dot zero") << u"3.0"_s << 3 << u""_s;
    QTest::newRow("plus") << u"+4"_s << 4 << u""_s;
    // The limit is inclusive: 1000000 passes and 1000001 is refused.
    QTest::newRow("the limit") << u"1000000"_s << 1000000 << u""_s;
    QTest::newRow("above the limit") << u"1000001"_s << 0 << u"Miktar en fazla 1000000 olabilir: 1000001"_s;
    // A value far past the range of int gets the same limit message rather than wrapping around or
    // failing as not a number.
    QTest::newRow("far above") << u"99999999999999999999"_s << 0
                               << u"Miktar en fazla 1000000 olabilir: 99999999999999999999"_s;
    QTest::newRow("zero") << u"0"_s << 0 << u"Miktar sıfır olamaz."_s;
    // "-0" is reported as zero, not as negative.
    QTest::newRow("minus zero") << u"-0"_s << 0 << u"Miktar sıfır olamaz."_s;
    QTest::newRow("negative") << u"-3"_s << 0 << u"Miktar eksi olamaz: -3"_s;
    QTest::newRow("fraction") << u"1.5"_s << 0 << u"Miktar tam sayı olmalı: 1.5"_s;
    // "1.000" could be one thousand or one, so it is refused with its own message, while "3.0" and
    // "12,00" with zero decimals are accepted.
    QTest::newRow("thousands or decimals")
        << u"1.000"_s << 0 << u"Miktar anlaşılamadı (binlik ayırıcı mı, ondalık mı?): 1.000"_s;
    QTest::newRow("text") << u"beş"_s << 0 << u"Miktar sayı değil: beş"_s;
    QTest::newRow("with a unit") << u"5 adet"_s << 0 << u"Miktar sayı değil: 5 adet"_s;
    QTest::newRow("exponent") << u"1e3"_s << 0 << u"Miktar sayı değil: 1e3"_s;
    // A digit from another script is refused as not a number even though it is a numeral.
    QTest::newRow("arabic-indic digits")
        << QString::fromUtf8("\u0663") << 0 << QString::fromUtf8("Miktar sayı değil: \u0663");
    QTest::newRow("empty") << u""_s << 0 << u"Miktar girilmemiş."_s;
}

void TestHizliSiparisGirdisi::quantities() {
    QFETCH(QString, metin);
    QFETCH(int, miktar);
    QFETCH(QString, hata);
    const Miktar m = miktarCoz(metin);
    QCOMPARE(m.hata, hata);
    QCOMPARE(m.miktar, miktar);
}

// The first line ends in a lone CR and must still count as a line break, since four rows are
// expected.
void TestHizliSiparisGirdisi::quotesAndLineBreaks() {
    // Quoted cells with separators and doubled quotes inside; a stray quote
    // in the middle of a cell is text; an unclosed quote marks only its line.
    const QString metin = QStringLiteral("\"A;1\";2;\"not \"\"özel\"\"\"\r"
                                         "B 12\"x;3;inç\n"
                                         "\"C-3;4;kapanmadı\n"
                                         "  \"D4\"  ;5;\n");
    // Here the separator is given explicitly instead of being detected.
    const Tablo t = metniOku(metin, u';');
    QCOMPARE(t.satirlar.size(), 4);
    QCOMPARE(t.satirlar[0].hucreler, (QStringList{u"A;1"_s, u"2"_s, u"not \"özel\""_s}));
    QCOMPARE(t.satirlar[1].hucreler, (QStringList{u"B 12\"x"_s, u"3"_s, u"inç"_s}));
    // An unclosed quote runs to the end of its own line only: the whole rest becomes one cell and
    // the next line is still read on its own.
    QCOMPARE(t.satirlar[2].hucreler, (QStringList{u"C-3;4;kapanmadı"_s}));
    QVERIFY(t.satirlar[2].hata.contains(u'"'));
    QCOMPARE(t.satirlar[3].hucreler, (QStringList{u"D4"_s, u"5"_s, u""_s}));
    // satirNo counts input lines from 1, so the line after the unclosed quote is still number 4;
    // spaces around the quoted "D4" are dropped and the trailing separator gives an empty third
    // cell.
    QCOMPARE(t.satirlar[3].satirNo, 4);

    // The mapping is built by hand, so this checks girdiSatirlari alone: the Not role fills
    // aciklama.
    KolonEslemesi e;
    e.kolonlar = {Kolon::StokKodu, Kolon::Miktar, Kolon::Not};
    const QList<GirdiSatiri> g = girdiSatirlari(t, e);
    // The table-level hata of row 3 becomes that line's refusal, with the code set to its single
    // cell.
    QCOMPARE(ozet(g),
             (QStringList{u"A;1|2"_s, u"B 12\"x|3"_s,
                          u"C-3;4;kapanmadı|!Satırda kapanmamış bir tırnak işareti (\") var."_s, u"D4|5"_s}));
    QCOMPARE(g[0].aciklama, QStringLiteral("not \"özel\""));
}

// Upper-case Turkish headers, including the dotted İ in "MİKTAR", are recognised, and the Fiyat
// column, whose cell holds a number, is left unused.
void TestHizliSiparisGirdisi::brandAndNoteColumns() {
    const Tablo t = metniOku(QStringLiteral("MARKA\tOEM NO\tMİKTAR\tNOT\tFiyat\n"
                                            "BOSCH\t0 986 452 041\t3\tAraç 34 ABC 12\t150,00\n"));
    const KolonEslemesi e = eslemeBul(t);
    QVERIFY(e.baslikVar);
    QVERIFY(e.kesin);
    QCOMPARE(roller(e), QStringLiteral("Marka,Stok Kodu,Miktar,Not,(Kullanılmaz)"));
    const QList<GirdiSatiri> g = girdiSatirlari(t, e);
    QCOMPARE(g.size(), 1);
    QCOMPARE(g[0].marka, QStringLiteral("BOSCH"));
    QCOMPARE(g[0].stokKodu, QStringLiteral("0 986 452 041"));
    QCOMPARE(g[0].miktar, 3);
    QCOMPARE(g[0].aciklama, QStringLiteral("Araç 34 ABC 12"));
    QCOMPARE(g[0].satirNo, 2);

    // A note longer than a basket line holds is refused on its line.
    const Tablo uzun = metniOku(QStringLiteral("A1;1;") + QString(kEnUzunNot + 1, u'x'), u';');
    KolonEslemesi e2;
    e2.kolonlar = {Kolon::StokKodu, Kolon::Miktar, Kolon::Not};
    // One character over kEnUzunNot is refused, and the expected message spells the limit as 250.
    QCOMPARE(girdiSatirlari(uzun, e2).first().hata, QStringLiteral("Not 250 karakterden uzun."));
}

void TestHizliSiparisGirdisi::mappingChosenByTheUser() {
    // Two number columns: the guess takes the smaller values as quantities;
    // the user swaps them and the lines follow.
    const Tablo t = metniOku(QStringLiteral("7\t100\n8\t200\n"));
    // The values 7 and 8 are smaller than 100 and 200, so the first column is guessed as the
    // quantity: "100|7".
    KolonEslemesi e = eslemeBul(t);
    QVERIFY(!e.kesin);
    QCOMPARE(ozet(girdiSatirlari(t, e)), (QStringList{u"100|7"_s, u"200|8"_s}));
    // The same table is read again under the new roles; nothing from the earlier reading is kept.
    e.kolonlar = {Kolon::StokKodu, Kolon::Miktar};
    QCOMPARE(ozet(girdiSatirlari(t, e)), (QStringList{u"7|100"_s, u"8|200"_s}));
}

// The expected role is stored as an int, and the test casts baslikKolonu's result to int to
// compare.
void TestHizliSiparisGirdisi::headerWords_data() {
    QTest::addColumn<QString>("hucre");
    QTest::addColumn<int>("kolon");
    QTest::newRow("stok kodu") << u"Stok Kodu"_s << int(Kolon::StokKodu);
    // The upper-case forms are matched, including the dotted capital İ in "ORJİNAL".
    QTest::newRow("upper case dotted I") << u"STOK KODU"_s << int(Kolon::StokKodu);
    QTest::newRow("parça no.") << u"Parça No."_s << int(Kolon::StokKodu);
    QTest::newRow("orjinal kodu") << u"ORJİNAL KODU"_s << int(Kolon::StokKodu);
    QTest::newRow("oem") << u"oem"_s << int(Kolon::StokKodu);
    QTest::newRow("miktar") << u"miktar"_s << int(Kolon::Miktar);
    QTest::newRow("adet") << u"ADET"_s << int(Kolon::Miktar);
    QTest::newRow("qty") << u"Qty"_s << int(Kolon::Miktar);
    QTest::newRow("marka") << u"Marka"_s << int(Kolon::Marka);
    QTest::newRow("açıklama") << u"AÇIKLAMA"_s << int(Kolon::Not);
    // A product name is left unused rather than taken as a code or a note.
    QTest::newRow("product name is not used") << u"Ürün Adı"_s << int(Kolon::Yok);
    // A cell of digits is not a header word, so a first data row made of part numbers maps to no
    // role.
    QTest::newRow("a part number") << u"34116761234"_s << int(Kolon::Yok);
}

void TestHizliSiparisGirdisi::headerWords() {
    QFETCH(QString, hucre);
    QFETCH(int, kolon);
    QCOMPARE(int(baslikKolonu(hucre)), kolon);
}

// No QApplication is created, so nothing in these tests may need widgets.
QTEST_APPLESS_MAIN(TestHizliSiparisGirdisi)
#include "tst_hizli_siparis_girdisi.moc"
