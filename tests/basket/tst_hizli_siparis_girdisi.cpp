// Reading a quick order's input without a database: separators, quotes,
// the header row, guessing the columns, quantities and the bad lines.
#include "HizliSiparisGirdisi.h"

#include <QtTest>

using namespace hizli_siparis;

namespace {

// The lines in a compact form: "code|quantity" for a usable line,
// "code|!message" for a refused one.
QStringList ozet(const QList<GirdiSatiri>& satirlar) {
    QStringList r;
    for (const GirdiSatiri& g : satirlar)
        r << g.stokKodu + u'|' + (g.hata.isEmpty() ? QString::number(g.miktar) : u'!' + g.hata);
    return r;
}

QString roller(const KolonEslemesi& e) {
    QStringList r;
    for (Kolon k : e.kolonlar)
        r << kolonAdi(k);
    return r.join(u',');
}

} // namespace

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

void TestHizliSiparisGirdisi::inputShapes_data() {
    QTest::addColumn<QString>("metin");
    QTest::addColumn<QString>("ayirici");
    QTest::addColumn<bool>("baslik");
    QTest::addColumn<bool>("kesin");
    QTest::addColumn<QString>("kolonlar");
    QTest::addColumn<QStringList>("satirlar");

    QTest::newRow("spreadsheet copy, tab, no header")
        << "ABC-100\t5\nXYZ 200\t12\n"
        << "\t" << false << true << "Stok Kodu,Miktar" << QStringList{"ABC-100|5", "XYZ 200|12"};
    QTest::newRow("semicolon with a Turkish header")
        << "Parça No;Açıklama;Adet\r\n34.11-676;ön fren;2\r\nFİLTRE-9;;4\r\n"
        << ";" << true << true << "Stok Kodu,Not,Miktar" << QStringList{"34.11-676|2", "FİLTRE-9|4"};
    QTest::newRow("comma, header in English, quantity first")
        << "Qty,Part Number\n3,0986 494 524\n1,W 712/75\n"
        << "," << true << true << "Miktar,Stok Kodu" << QStringList{"0986 494 524|3", "W 712/75|1"};
    QTest::newRow("numeric part numbers beside quantities")
        << "3411676\t2\n1234567890\t10\n5550001\t1\n"
        << "\t" << false << true << "Stok Kodu,Miktar"
        << QStringList{"3411676|2", "1234567890|10", "5550001|1"};
    QTest::newRow("quantity in the first column, no header")
        << "2;ABC\n4;DEF\n"
        << ";" << false << true << "Miktar,Stok Kodu" << QStringList{"ABC|2", "DEF|4"};
    QTest::newRow("two number columns of like values are doubtful")
        << "12\t5\n30\t7\n"
        << "\t" << false << false << "Stok Kodu,Miktar" << QStringList{"12|5", "30|7"};
    QTest::newRow("one column: no quantity")
        << "ABC\nDEF\n"
        << "\t" << false << false << "Stok Kodu"
        << QStringList{"ABC|!Miktar kolonu seçilmemiş.", "DEF|!Miktar kolonu seçilmemiş."};
    QTest::newRow("empty lines and separator-only lines are skipped")
        << "\nABC;1\n\n   \n;;\nDEF;2\n\n"
        << ";" << false << true << "Stok Kodu,Miktar" << QStringList{"ABC|1", "DEF|2"};
    QTest::newRow("bad lines keep their place among good ones")
        << "Kod;Miktar\nA1;3\n;5\nA2;-1\nA3;iki\nA4;2,5\nA5;7\nA6;\n"
        << ";" << true << true << "Stok Kodu,Miktar"
        << QStringList{"A1|3",
                       "|!Stok kodu boş.",
                       "A2|!Miktar eksi olamaz: -1",
                       "A3|!Miktar sayı değil: iki",
                       "A4|!Miktar tam sayı olmalı: 2,5",
                       "A5|7",
                       "A6|!Miktar girilmemiş."};
    QTest::newRow("short lines and extra cells") << "A1\t1\nA2\nA3\t2\textra\n"
                                                 << "\t" << false << true << "Stok Kodu,Miktar,(Kullanılmaz)"
                                                 << QStringList{"A1|1", "A2|!Miktar girilmemiş.", "A3|2"};
    QTest::newRow("byte-order mark and a header of a purchase system")
        << QString(QChar(0xFEFF)) + "SKU,QUANTITY\nK-1,1\n"
        << "," << true << true << "Stok Kodu,Miktar" << QStringList{"K-1|1"};
    QTest::newRow("a header naming no quantity column is doubtful")
        << "Stok Kodu;Ürün Adı\nA1;Fren\n"
        << ";" << true << false << "Stok Kodu,(Kullanılmaz)" << QStringList{"A1|!Miktar kolonu seçilmemiş."};
    QTest::newRow("semicolon text whose notes hold commas")
        << "A1;2;sağ, ön\nA2;1;sol, arka\n"
        << ";" << false << true << "Stok Kodu,Miktar,(Kullanılmaz)" << QStringList{"A1|2", "A2|1"};
}

void TestHizliSiparisGirdisi::inputShapes() {
    QFETCH(QString, metin);
    QFETCH(QString, ayirici);
    QFETCH(bool, baslik);
    QFETCH(bool, kesin);
    QFETCH(QString, kolonlar);
    QFETCH(QStringList, satirlar);

    QCOMPARE(QString(ayiriciBul(metin)), ayirici);
    const Tablo t = metniOku(metin);
    const KolonEslemesi e = eslemeBul(t);
    QCOMPARE(e.baslikVar, baslik);
    QCOMPARE(roller(e), kolonlar);
    QCOMPARE(e.kesin, kesin);
    QCOMPARE(ozet(girdiSatirlari(t, e)), satirlar);
}

void TestHizliSiparisGirdisi::quantities_data() {
    QTest::addColumn<QString>("metin");
    QTest::addColumn<int>("miktar");
    QTest::addColumn<QString>("hata");
    QTest::newRow("whole") << "12" << 12 << "";
    QTest::newRow("blanks") << " 7 " << 7 << "";
    QTest::newRow("spreadsheet decimals") << "12,00" << 12 << "";
    QTest::newRow("dot zero") << "3.0" << 3 << "";
    QTest::newRow("plus") << "+4" << 4 << "";
    QTest::newRow("the limit") << "1000000" << 1000000 << "";
    QTest::newRow("above the limit") << "1000001" << 0 << "Miktar en fazla 1000000 olabilir: 1000001";
    QTest::newRow("far above") << "99999999999999999999" << 0
                               << "Miktar en fazla 1000000 olabilir: 99999999999999999999";
    QTest::newRow("zero") << "0" << 0 << "Miktar sıfır olamaz.";
    QTest::newRow("minus zero") << "-0" << 0 << "Miktar sıfır olamaz.";
    QTest::newRow("negative") << "-3" << 0 << "Miktar eksi olamaz: -3";
    QTest::newRow("fraction") << "1.5" << 0 << "Miktar tam sayı olmalı: 1.5";
    QTest::newRow("thousands or decimals")
        << "1.000" << 0 << "Miktar anlaşılamadı (binlik ayırıcı mı, ondalık mı?): 1.000";
    QTest::newRow("text") << "beş" << 0 << "Miktar sayı değil: beş";
    QTest::newRow("with a unit") << "5 adet" << 0 << "Miktar sayı değil: 5 adet";
    QTest::newRow("exponent") << "1e3" << 0 << "Miktar sayı değil: 1e3";
    QTest::newRow("arabic-indic digits")
        << QString::fromUtf8("\u0663") << 0 << QString::fromUtf8("Miktar sayı değil: \u0663");
    QTest::newRow("empty") << "" << 0 << "Miktar girilmemiş.";
}

void TestHizliSiparisGirdisi::quantities() {
    QFETCH(QString, metin);
    QFETCH(int, miktar);
    QFETCH(QString, hata);
    const Miktar m = miktarCoz(metin);
    QCOMPARE(m.hata, hata);
    QCOMPARE(m.miktar, miktar);
}

void TestHizliSiparisGirdisi::quotesAndLineBreaks() {
    // Quoted cells with separators and doubled quotes inside; a stray quote
    // in the middle of a cell is text; an unclosed quote marks only its line.
    const QString metin = QStringLiteral("\"A;1\";2;\"not \"\"özel\"\"\"\r"
                                         "B 12\"x;3;inç\n"
                                         "\"C-3;4;kapanmadı\n"
                                         "  \"D4\"  ;5;\n");
    const Tablo t = metniOku(metin, u';');
    QCOMPARE(t.satirlar.size(), 4);
    QCOMPARE(t.satirlar[0].hucreler, (QStringList{"A;1", "2", "not \"özel\""}));
    QCOMPARE(t.satirlar[1].hucreler, (QStringList{"B 12\"x", "3", "inç"}));
    QCOMPARE(t.satirlar[2].hucreler, (QStringList{"C-3;4;kapanmadı"}));
    QVERIFY(t.satirlar[2].hata.contains(u'"'));
    QCOMPARE(t.satirlar[3].hucreler, (QStringList{"D4", "5", ""}));
    QCOMPARE(t.satirlar[3].satirNo, 4);

    KolonEslemesi e;
    e.kolonlar = {Kolon::StokKodu, Kolon::Miktar, Kolon::Not};
    const QList<GirdiSatiri> g = girdiSatirlari(t, e);
    QCOMPARE(ozet(g),
             (QStringList{"A;1|2", "B 12\"x|3",
                          "C-3;4;kapanmadı|!Satırda kapanmamış bir tırnak işareti (\") var.", "D4|5"}));
    QCOMPARE(g[0].aciklama, QStringLiteral("not \"özel\""));
}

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
    QCOMPARE(girdiSatirlari(uzun, e2).first().hata, QStringLiteral("Not 250 karakterden uzun."));
}

void TestHizliSiparisGirdisi::mappingChosenByTheUser() {
    // Two number columns: the guess takes the smaller values as quantities;
    // the user swaps them and the lines follow.
    const Tablo t = metniOku(QStringLiteral("7\t100\n8\t200\n"));
    KolonEslemesi e = eslemeBul(t);
    QVERIFY(!e.kesin);
    QCOMPARE(ozet(girdiSatirlari(t, e)), (QStringList{"100|7", "200|8"}));
    e.kolonlar = {Kolon::StokKodu, Kolon::Miktar};
    QCOMPARE(ozet(girdiSatirlari(t, e)), (QStringList{"7|100", "8|200"}));
}

void TestHizliSiparisGirdisi::headerWords_data() {
    QTest::addColumn<QString>("hucre");
    QTest::addColumn<int>("kolon");
    QTest::newRow("stok kodu") << "Stok Kodu" << int(Kolon::StokKodu);
    QTest::newRow("upper case dotted I") << "STOK KODU" << int(Kolon::StokKodu);
    QTest::newRow("parça no.") << "Parça No." << int(Kolon::StokKodu);
    QTest::newRow("orjinal kodu") << "ORJİNAL KODU" << int(Kolon::StokKodu);
    QTest::newRow("oem") << "oem" << int(Kolon::StokKodu);
    QTest::newRow("miktar") << "miktar" << int(Kolon::Miktar);
    QTest::newRow("adet") << "ADET" << int(Kolon::Miktar);
    QTest::newRow("qty") << "Qty" << int(Kolon::Miktar);
    QTest::newRow("marka") << "Marka" << int(Kolon::Marka);
    QTest::newRow("açıklama") << "AÇIKLAMA" << int(Kolon::Not);
    QTest::newRow("product name is not used") << "Ürün Adı" << int(Kolon::Yok);
    QTest::newRow("a part number") << "34116761234" << int(Kolon::Yok);
}

void TestHizliSiparisGirdisi::headerWords() {
    QFETCH(QString, hucre);
    QFETCH(int, kolon);
    QCOMPARE(int(baslikKolonu(hucre)), kolon);
}

QTEST_APPLESS_MAIN(TestHizliSiparisGirdisi)
#include "tst_hizli_siparis_girdisi.moc"
