// The add-to-basket dialog's rules without a database: the typed quantity,
// the discount/price pair, the minimum and carton rules, the discount limit.
#include "SiparisEkleKurallari.h"

#include <QtTest>

using namespace siparis_ekle;

// Checks the add-to-basket rule functions of siparis_ekle as pure calls on plain values, mostly
// through QtTest data tables. In each pair, the _data slot fills a table of inputs and expected
// results, and its partner runs once per row. The table rows cover rounding, quantity parsing, the
// discount and price conversion both ways, the minimum-multiple and carton rules, and the discount
// limit with its message texts.
class TestSiparisKurallari : public QObject {
    Q_OBJECT
private slots:
    void roundsHalfToEven_data();
    void roundsHalfToEven();
    void quantity_data();
    void quantity();
    void discountAndPriceStayInStep_data();
    void discountAndPriceStayInStep();
    void zeroNetPriceGivesNoDiscount();
    void minimumMultiple_data();
    void minimumMultiple();
    void cartonQuestion_data();
    void cartonQuestion();
    void discountLimit_data();
    void discountLimit();
};

void TestSiparisKurallari::roundsHalfToEven_data() {
    QTest::addColumn<double>("deger");
    QTest::addColumn<double>("beklenen");
    // Ties go to the even last cent: 2.345 gives 2.34 and 2.355 gives 2.36, and the 0.125 and
    // 0.135 rows expect the same.
    QTest::newRow("half down to even") << 2.345 << 2.34;
    QTest::newRow("half up to even") << 2.355 << 2.36;
    QTest::newRow("0.125") << 0.125 << 0.12;
    QTest::newRow("0.135") << 0.135 << 0.14;
    QTest::newRow("below half") << 1.2349 << 1.23;
    QTest::newRow("above half") << 1.2351 << 1.24;
    QTest::newRow("negative half") << -2.345 << -2.34;
    QTest::newRow("whole") << 7.0 << 7.0;
    // A NaN input is expected to come out as 0.0.
    QTest::newRow("not a number") << std::nan("") << 0.0;
}

void TestSiparisKurallari::roundsHalfToEven() {
    QFETCH(double, deger);
    QFETCH(double, beklenen);
    QCOMPARE(yuvarla2(deger), beklenen);
}

void TestSiparisKurallari::quantity_data() {
    QTest::addColumn<QString>("metin");
    QTest::addColumn<int>("miktar"); // 0: refused
    QTest::newRow("one") << "1" << 1;
    QTest::newRow("blanks around") << "  25 " << 25;
    // One million is the largest accepted quantity; one more, or a number too large for an int, is
    // refused.
    QTest::newRow("the limit") << "1000000" << 1000000;
    QTest::newRow("above the limit") << "1000001" << 0;
    QTest::newRow("far above") << "99999999999999999999" << 0;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("negative") << "-5" << 0;
    // Signs, decimal separators, exponents and Arabic-Indic digits are all refused; only plain
    // digits, with blanks around them, are read.
    QTest::newRow("fraction with comma") << "2,5" << 0;
    QTest::newRow("fraction with dot") << "2.5" << 0;
    QTest::newRow("plus sign") << "+3" << 0;
    QTest::newRow("text") << "abc" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("exponent") << "1e3" << 0;
    QTest::newRow("arabic-indic digits") << QString::fromUtf8("\u0663") << 0;
}

void TestSiparisKurallari::quantity() {
    QFETCH(QString, metin);
    QFETCH(int, miktar);
    const std::optional<int> m = miktarOku(metin);
    // A refused text (an empty optional) and a quantity of 0 both compare as 0 here.
    QCOMPARE(m.value_or(0), miktar);
}

void TestSiparisKurallari::discountAndPriceStayInStep_data() {
    QTest::addColumn<double>("net");
    QTest::addColumn<double>("isk");
    QTest::addColumn<double>("fiyat");
    QTest::newRow("10 % of 100") << 100.0 << 10.0 << 90.0;
    QTest::newRow("no discount") << 57.31 << 0.0 << 57.31;
    // 33.33 less 7.5 % is 30.83025, kept as 30.83; going back, (1 − 30.83/33.33) × 100 is about
    // 7.5008.
    QTest::newRow("rounded price") << 33.33 << 7.5 << 30.83;
    QTest::newRow("whole price") << 80.0 << 100.0 << 0.0;
}

void TestSiparisKurallari::discountAndPriceStayInStep() {
    QFETCH(double, net);
    QFETCH(double, isk);
    QFETCH(double, fiyat);
    QCOMPARE(siparis_ekle::fiyat(net, isk), fiyat);
    // Back from the price: the discount the price stands for, to two decimals.
    const std::optional<double> geri = iskonto(net, fiyat);
    QVERIFY(geri.has_value());
    // The price is rounded to cents, so the discount read back drifts slightly from the one given;
    // 0.02 allows for that.
    QVERIFY2(std::abs(*geri - isk) < 0.02, qPrintable(QString::number(*geri)));
}

void TestSiparisKurallari::zeroNetPriceGivesNoDiscount() {
    // With a net price of 0 no discount can be derived, so iskonto has no value, while fiyat still
    // gives 0.
    QVERIFY(!iskonto(0.0, 10.0).has_value());
    QCOMPARE(fiyat(0.0, 10.0), 0.0);
}

void TestSiparisKurallari::minimumMultiple_data() {
    QTest::addColumn<int>("min");
    QTest::addColumn<double>("miktar");
    QTest::addColumn<bool>("gecer");
    QTest::newRow("MinSiparis 5: 5") << 5 << 5.0 << true;
    QTest::newRow("MinSiparis 5: 10") << 5 << 10.0 << true;
    QTest::newRow("MinSiparis 5: 15") << 5 << 15.0 << true;
    QTest::newRow("MinSiparis 5: 7") << 5 << 7.0 << false;
    // A minimum of 1 or less, including 0 and negatives, passes any quantity; above that only
    // whole multiples pass.
    QTest::newRow("MinSiparis 1: 7") << 1 << 7.0 << true;
    QTest::newRow("MinSiparis 0: 7") << 0 << 7.0 << true;
    QTest::newRow("MinSiparis -3: 7") << -3 << 7.0 << true;
}

void TestSiparisKurallari::minimumMultiple() {
    QFETCH(int, min);
    QFETCH(double, miktar);
    QFETCH(bool, gecer);
    QCOMPARE(minimumKatiMi(miktar, min), gecer);
}

void TestSiparisKurallari::cartonQuestion_data() {
    QTest::addColumn<int>("koli");
    QTest::addColumn<double>("miktar");
    QTest::addColumn<bool>("sorulur");
    QTest::addColumn<double>("tamamlanan");
    // The rows fit this rule: the question comes when the quantity is at least half a carton and
    // not whole cartons, so 5 of 10 asks and 3 doesn't. koliyeTamamla still rounds 3 up to 10, and
    // a carton of 1 or 0 changes nothing.
    QTest::newRow("KoliAdedi 10: 7") << 10 << 7.0 << true << 10.0;
    QTest::newRow("KoliAdedi 10: 13") << 10 << 13.0 << true << 20.0;
    QTest::newRow("KoliAdedi 10: 3") << 10 << 3.0 << false << 10.0;
    QTest::newRow("KoliAdedi 10: 10") << 10 << 10.0 << false << 10.0;
    QTest::newRow("KoliAdedi 10: 20") << 10 << 20.0 << false << 20.0;
    QTest::newRow("KoliAdedi 10: 5 (half)") << 10 << 5.0 << true << 10.0;
    QTest::newRow("KoliAdedi 1") << 1 << 7.0 << false << 7.0;
    QTest::newRow("KoliAdedi 0") << 0 << 7.0 << false << 7.0;
}

void TestSiparisKurallari::cartonQuestion() {
    QFETCH(int, koli);
    QFETCH(double, miktar);
    QFETCH(bool, sorulur);
    QFETCH(double, tamamlanan);
    QCOMPARE(koliSorusuSorulur(miktar, koli), sorulur);
    QCOMPARE(koliyeTamamla(miktar, koli), tamamlanan);
}

void TestSiparisKurallari::discountLimit_data() {
    QTest::addColumn<bool>("kisit");
    QTest::addColumn<double>("isk");
    QTest::addColumn<bool>("asilir");
    QTest::newRow("below") << true << 4.99 << false;
    // The limit is inclusive: 5.0 against 5 is allowed, and without the restriction flag nothing
    // exceeds it.
    QTest::newRow("equal is allowed") << true << 5.0 << false;
    QTest::newRow("above") << true << 5.01 << true;
    QTest::newRow("no restriction") << false << 50.0 << false;
}

void TestSiparisKurallari::discountLimit() {
    QFETCH(bool, kisit);
    QFETCH(double, isk);
    QFETCH(bool, asilir);
    QCOMPARE(iskontoLimitiAsiliyor(kisit, isk, 5), asilir);
    // The message texts don't depend on the row, so each row checks them again with the same fixed
    // numbers.
    QCOMPARE(iskontoLimitiMesaji(5), QStringLiteral("En Fazla Yapabileceğiniz iskonto 5 dır."));
    QCOMPARE(koliSorusu(10, QStringLiteral("ADET")),
             QStringLiteral("Ürünün Kolisi 10 ADET Koliye tamamlamak istermisiniz.."));
}

QTEST_GUILESS_MAIN(TestSiparisKurallari)
#include "tst_siparis_kurallari.moc"
