// The product grid's rules without a server: value texts, icons, hints with
// the queries they run (a recording stand-in for the stock queries), balance
// colours, row styles, double-clicks, and the model and its column store.
#include "UrunModeli.h"
#include "UrunSunumu.h"
#include "UrunTablosu.h"

#include <QAbstractItemModelTester>
#include <QTest>

namespace {

// A row given as field -> value.
SatirDegeri satir(const QVariantMap& degerler) {
    // Each lookup scans every key and compares it without regard to case, so a column asking for
    // "stok_kodu" still finds "STOK_KODU". The map is captured by value, so the returned function
    // stays usable after the caller's map is gone.
    return [degerler](const QString& alan) {
        for (auto it = degerler.cbegin(); it != degerler.cend(); ++it)
            if (it.key().compare(alan, Qt::CaseInsensitive) == 0)
                return it.value();
        // A field the row does not hold comes back as an invalid QVariant, which the presenter
        // treats as an empty value. The doubleClick rows for stokKodu and listeFiyati rely on this
        // with an empty map.
        return QVariant();
    };
}

// Records each query and answers from fixed values.
struct KayitliSorgular : StokSorgulari {
    // Each override appends one line naming its query and arguments, such as "diger BOS1 BAYI01".
    // Tests compare this list, or its length, to prove which queries a hint ran and which it
    // skipped.
    QStringList cagrilar;
    // These are fixed answers for the queries. The expected hint texts in the data tables are
    // built from them, so changing one here means changing those tables too.
    QString not_ = QStringLiteral("Montajda yeni cıvata kullanınız");
    QString tedarikci = QStringLiteral("Tedarikçi fabrika stoğu : 40 Adet");
    QString diger = QStringLiteral("7");
    QString alim = QStringLiteral("Siparis Tarihi:01.12.2026 12 Adet");
    // acikMusteriSiparisi returns this value, and it supplies the "5" in the "Müşteri Siparişi :5
    // Adet" line that stockStatusHints expects for sales-rep rows.
    std::optional<QString> musteri = QStringLiteral("5");
    // When this is set, stokNotu returns a StatementError instead of the note. Only
    // noteHintSwallowsFailure sets it.
    bool notHatasi = false;

    // The call is recorded before the failure check, so a failing note query still counts once in
    // cagrilar.
    Result<QString> stokNotu(const QString& kod) override {
        cagrilar << QStringLiteral("not ") + kod;
        if (notHatasi)
            return sql::Error::make(QSqlError::StatementError, QStringLiteral("yok"));
        return not_;
    }
    Result<QString> tedarikciStokAciklama(const QString& kod, bool plasiyer) override {
        // The bool goes through arg() and prints as 1 or 0. That is why indicatorHints, which sets
        // plasiyer, expects "tedarikci BOS1 1".
        cagrilar << QStringLiteral("tedarikci %1 %2").arg(kod).arg(plasiyer);
        return tedarikci;
    }
    Result<QString> digerSepetMiktar(const QString& kod, const QString& cari) override {
        cagrilar << QStringLiteral("diger %1 %2").arg(kod, cari);
        return diger;
    }
    Result<QString> acikAlimSatiri(const QString& kod) override {
        cagrilar << QStringLiteral("alim ") + kod;
        return alim;
    }
    Result<std::optional<QString>> acikMusteriSiparisi(const QString& kod) override {
        cagrilar << QStringLiteral("musteri ") + kod;
        return musteri;
    }
};

// Gives the grid column whose object name matches, using the same standard list that the model
// uses. A name kolonBul cannot find gives an index that at() cannot take, so callers must pass
// names that exist.
UrunKolonu kolonu(const QString& nesneAdi) {
    const QList<UrunKolonu> k = urunGridiKolonlari();
    return k.at(kolonBul(k, nesneAdi));
}

} // namespace

// Every slot with a _data twin is data-driven: QTest runs it once per newRow, and QFETCH reads
// each column by the name and type declared with addColumn.
class TestUrunSunumu : public QObject {
    Q_OBJECT

private slots:
    void valueTexts_data();
    void valueTexts();
    void iconKeys_data();
    void iconKeys();
    void purchaseBasketHints_data();
    void purchaseBasketHints();
    void discountHint_data();
    void discountHint();
    void stockStatusHints_data();
    void stockStatusHints();
    void indicatorHints_data();
    void indicatorHints();
    void noteHintSwallowsFailure();
    void sellingPriceHintShowsColumnBefore();
    void balanceColours_data();
    void balanceColours();
    void rowStyle_data();
    void rowStyle();
    void doubleClick_data();
    void doubleClick();
    void columnsInStandardOrder();
    void storeKeepsValues();
    void storeStaysCompact();
    void modelGrowsAsRowsArrive();
};

// Numbers use a dot for thousands and a comma for decimals. Quantities and rates get no decimals,
// prices get two, and costs get two plus " TL". A null value and any icon column give empty text.
void TestUrunSunumu::valueTexts_data() {
    QTest::addColumn<int>("tur");
    QTest::addColumn<QVariant>("deger");
    QTest::addColumn<QString>("metin");
    // 1234.0 as a quantity has no fractional part to show, so it becomes "1.234".
    QTest::newRow("quantity") << int(KolonTuru::Miktar) << QVariant(1234.0) << "1.234";
    QTest::newRow("quantity negative") << int(KolonTuru::Miktar) << QVariant(-5.0) << "-5";
    QTest::newRow("price") << int(KolonTuru::Fiyat) << QVariant(1234.5) << "1.234,50";
    // A decimal string with a dot, as a database may return it, is read as a number first.
    // "604.6000" becomes 604.6 and prints as "604,60".
    QTest::newRow("price from decimal text")
        << int(KolonTuru::Fiyat) << QVariant(QStringLiteral("604.6000")) << "604,60";
    // Costs are rounded to two places: 475.0343 becomes "475,03", then the currency suffix is
    // added.
    QTest::newRow("cost") << int(KolonTuru::Maliyet) << QVariant(475.0343) << "475,03 TL";
    QTest::newRow("rate") << int(KolonTuru::Oran) << QVariant(25.0) << "25";
    QTest::newRow("null") << int(KolonTuru::Fiyat) << QVariant() << "";
    QTest::newRow("icon has no text") << int(KolonTuru::Ikon) << QVariant(QStringLiteral("1VAR")) << "";
}

// The kind goes through the table as an int and is cast back here. Each row's expected text must
// be exact, spaces and suffix included.
void TestUrunSunumu::valueTexts() {
    QFETCH(int, tur);
    QFETCH(QVariant, deger);
    QFETCH(QString, metin);
    QCOMPARE(UrunSunumu::metin(KolonTuru(tur), deger), metin);
}

void TestUrunSunumu::iconKeys_data() {
    QTest::addColumn<int>("tablo");
    QTest::addColumn<QVariant>("deger");
    QTest::addColumn<QString>("anahtar");
    QTest::newRow("status") << int(IkonTablosu::StokDurum) << QVariant(QStringLiteral("3TOP")) << "3TOP";
    QTest::newRow("status unknown") << int(IkonTablosu::StokDurum) << QVariant(QStringLiteral("9XX")) << "";
    QTest::newRow("purchase 234") << int(IkonTablosu::AlimSepet) << QVariant(QStringLiteral("234")) << "234";
    // Not every digit combination in the purchase/basket table has an icon: "21" gives none,
    // although "234" does.
    QTest::newRow("purchase 21 has none")
        << int(IkonTablosu::AlimSepet) << QVariant(QStringLiteral("21")) << "";
    QTest::newRow("equivalents 2") << int(IkonTablosu::Muadil) << QVariant(2.0) << "2";
    QTest::newRow("equivalents 0") << int(IkonTablosu::Muadil) << QVariant(0.0) << "";
    QTest::newRow("campaign 1") << int(IkonTablosu::Kampanya) << QVariant(1) << "1";
    QTest::newRow("factory 0") << int(IkonTablosu::Fabrika) << QVariant(0) << "";
    QTest::newRow("note 1") << int(IkonTablosu::Not) << QVariant(1.0) << "1";
}

void TestUrunSunumu::iconKeys() {
    QFETCH(int, tablo);
    QFETCH(QVariant, deger);
    QFETCH(QString, anahtar);
    QCOMPARE(UrunSunumu::ikonAnahtari(IkonTablosu(tablo), deger), anahtar);
}

// Each digit of STOKICON is one fact, as the expected texts show: 1 bought this year, 2 bought
// last year, 3 in the basket, 4 in other baskets. The texts join these facts, and any value
// containing 4 runs the other-baskets query, whose answer "7" goes into the text. The double space
// before "var" is part of the expected text.
void TestUrunSunumu::purchaseBasketHints_data() {
    QTest::addColumn<QString>("deger");
    QTest::addColumn<QString>("ipucu");
    QTest::addColumn<bool>("sorgu"); // the other-baskets query runs
    QTest::newRow("1") << "1"
                       << "Bu sene almış" << false;
    QTest::newRow("2") << "2"
                       << "Geçen sene almış" << false;
    QTest::newRow("3") << "3"
                       << "Sepette var" << false;
    QTest::newRow("4") << "4"
                       << "Farklı sepetlerde 7 adet  var" << true;
    QTest::newRow("12") << "12"
                        << "Bu Sene ve geçen sene almış" << false;
    QTest::newRow("13") << "13"
                        << "Bu Sene almış ve sepette var" << false;
    QTest::newRow("14") << "14"
                        << "Bu Sene almış ve farklı sepetlerde 7 adet  var" << true;
    QTest::newRow("23") << "23"
                        << "Geçen Sene almış ve sepette var" << false;
    QTest::newRow("24") << "24"
                        << "Geçen Sene almış ve farklı sepetlerde 7 adet  var" << true;
    QTest::newRow("34") << "34"
                        << "Sepette var ve farklı sepetlerde 7 adet  var" << true;
    QTest::newRow("123") << "123"
                         << "Bu Sene, geçen sene almış ve sepette var" << false;
    QTest::newRow("124") << "124"
                         << "Bu Sene, geçen sene almış ve farklı sepetlerde 7 adet  var" << true;
    QTest::newRow("134") << "134"
                         << "Bu Sene almış, Sepette var ve farklı sepetlerde 7 adet  var" << true;
    QTest::newRow("234") << "234"
                         << "Geçen Sene almış, sepette var ve farklı sepetlerde 7 adet  var" << true;
    QTest::newRow("1234") << "1234"
                          << "Bu Sene, geçen sene almış,sepette var ve farklı sepetlerde 7 adet  var" << true;
    // An empty STOKICON gives an empty hint and runs no query.
    QTest::newRow("empty") << ""
                           << "" << false;
}

void TestUrunSunumu::purchaseBasketHints() {
    QFETCH(QString, deger);
    QFETCH(QString, ipucu);
    QFETCH(bool, sorgu);
    KayitliSorgular sorgular;
    SunumAyarlari ayar;
    // The customer code is set so the recorded call shows it being passed to digerSepetMiktar next
    // to the stock code.
    ayar.cariKodu = QStringLiteral("BAYI01");
    UrunSunumu sunum(ayar, &sorgular);
    const Result<QString> h = sunum.ipucu(
        kolonu(QStringLiteral("alimSepet")),
        satir({{QStringLiteral("STOK_KODU"), QStringLiteral("BOS1")}, {QStringLiteral("STOKICON"), deger}}));
    QVERIFY(h.ok());
    QCOMPARE(*h, ipucu);
    // The list must match exactly: one call when a 4 is present, and none otherwise.
    QCOMPARE(sorgular.cagrilar, sorgu ? QStringList{QStringLiteral("diger BOS1 BAYI01")} : QStringList{});
}

// The seven rates are joined with "+" and zero rates are left out. Traces: (10,5,0,3,2,0,0) gives
// "%10+5+3+2"; a lone first rate gives "%10+"; all zero gives just "%". Fractions use a comma, so
// 2.5 becomes "2,5".
void TestUrunSunumu::discountHint_data() {
    QTest::addColumn<QVariantMap>("oranlar");
    QTest::addColumn<QString>("ilkSatir");
    const auto oranlar = [](double o1, double o2, double o3, double o4, double o5, double o6, double o7) {
        return QVariantMap{{QStringLiteral("ORAN1"), o1}, {QStringLiteral("ORAN2"), o2},
                           {QStringLiteral("ORAN3"), o3}, {QStringLiteral("ORAN4"), o4},
                           {QStringLiteral("ORAN5"), o5}, {QStringLiteral("ORAN6"), o6},
                           {QStringLiteral("ORAN7"), o7}};
    };
    QTest::newRow("10 5 0 3 2") << oranlar(10, 5, 0, 3, 2, 0, 0) << "İskonto : %10+5+3+2";
    QTest::newRow("only the first keeps its plus") << oranlar(10, 0, 0, 0, 0, 0, 0) << "İskonto : %10+";
    QTest::newRow("none") << oranlar(0, 0, 0, 0, 0, 0, 0) << "İskonto : %";
    QTest::newRow("line and seventh") << oranlar(0, 0, 0, 5, 0, 3, 2.5) << "İskonto : %5+3+2,5";
    QTest::newRow("all") << oranlar(25, 10, 5, 5, 10, 2, 5) << "İskonto : %25+10+5+5+10+2+5";
}

void TestUrunSunumu::discountHint() {
    QFETCH(QVariantMap, oranlar);
    QFETCH(QString, ilkSatir);
    // Both net costs are added to every row, so each expected hint ends with the same two price
    // lines.
    oranlar.insert(QStringLiteral("NETMALIYET"), 1234.5);
    oranlar.insert(QStringLiteral("KDVNETMALIYET"), 1481.4);
    UrunSunumu sunum(SunumAyarlari{});
    const Result<QString> h = sunum.ipucu(kolonu(QStringLiteral("listeFiyati")), satir(oranlar));
    QVERIFY(h.ok());
    // Lines are separated by carriage returns, and the doubled "\r" leaves an empty line between
    // the rates and the prices. The prices are formatted as "1.234,50 TL".
    QCOMPARE(*h, ilkSatir + QStringLiteral("\r\rNet Fiyat : 1.234,50 TL\rKDV'li Net Fiyat : 1.481,40 TL"));
}

// For a customer, each status code on the stokDurum column has a fixed text and runs no query. For
// a sales rep, "3YOL", or any code when yoldaSiparisMiktari is set, gives the open purchase line
// and the customer-order line instead, from two queries. The other warehouse columns keep the
// plain texts.
void TestUrunSunumu::stockStatusHints_data() {
    QTest::addColumn<QString>("kolon");
    QTest::addColumn<QString>("kod");
    QTest::addColumn<bool>("plasiyer");
    QTest::addColumn<bool>("yolda"); // YoldaSiparisMiktari
    QTest::addColumn<QString>("ipucu");
    QTest::addColumn<int>("sorgu"); // queries run
    // This is the open purchase answer, a carriage return, then the customer-order answer "5"
    // wrapped as "Müşteri Siparişi :5 Adet".
    const QString satirlar = QStringLiteral("Siparis Tarihi:01.12.2026 12 Adet\rMüşteri Siparişi :5 Adet");
    QTest::newRow("customer available") << "stokDurum"
                                        << "1VAR" << false << false << "Stok Var" << 0;
    QTest::newRow("customer none") << "stokDurum"
                                   << "5YOK" << false << false << "Stok Yok" << 0;
    QTest::newRow("customer critical") << "stokDurum"
                                       << "2KRT" << false << false << "Stok Kritik Miktarda" << 0;
    QTest::newRow("customer in supply") << "stokDurum"
                                        << "3YOL" << false << false << "Stok Tedarik Sürecinde" << 0;
    QTest::newRow("customer on order") << "stokDurum"
                                       << "4SU" << false << false << "Sipariş Üzerine Getirtilir." << 0;
    QTest::newRow("customer call us") << "stokDurum"
                                      << "3ARA" << false << false << "Arayınız.." << 0;
    QTest::newRow("customer receiving") << "stokDurum"
                                        << "3MAL" << false << false << "Mal Kabul Aşamasında." << 0;
    QTest::newRow("customer factory main") << "stokDurum"
                                           << "3TOP" << false << false << "Fabrikada var." << 0;
    // "3TOP" means "Fabrikada var." only on the main status column. On stokDurum1 the same code
    // gives no hint.
    QTest::newRow("factory other warehouse") << "stokDurum1"
                                             << "3TOP" << false << false << "" << 0;
    // With the rep and open-quantity flags both set, stokDurum2 still gives the plain text and
    // runs no query. The open quantities apply only to stokDurum.
    QTest::newRow("other warehouse available") << "stokDurum2"
                                               << "1VAR" << true << true << "Stok Var" << 0;
    QTest::newRow("rep in supply") << "stokDurum"
                                   << "3YOL" << true << false << satirlar << 2;
    QTest::newRow("rep available") << "stokDurum"
                                   << "1VAR" << true << false << "Stok Var" << 0;
    QTest::newRow("rep with open quantities") << "stokDurum"
                                              << "1VAR" << true << true << satirlar << 2;
    // A customer never sees open quantities, even with yoldaSiparisMiktari on.
    QTest::newRow("customer ignores open quantities")
        << "stokDurum"
        << "3YOL" << false << true << "Stok Tedarik Sürecinde" << 0;
}

void TestUrunSunumu::stockStatusHints() {
    QFETCH(QString, kolon);
    QFETCH(QString, kod);
    QFETCH(bool, plasiyer);
    QFETCH(bool, yolda);
    QFETCH(QString, ipucu);
    QFETCH(int, sorgu);
    KayitliSorgular sorgular;
    SunumAyarlari ayar;
    ayar.plasiyer = plasiyer;
    ayar.yoldaSiparisMiktari = yolda;
    UrunSunumu sunum(ayar, &sorgular);
    const UrunKolonu k = kolonu(kolon);
    const Result<QString> h =
        sunum.ipucu(k, satir({{QStringLiteral("STOK_KODU"), QStringLiteral("BOS1")}, {k.alan, kod}}));
    QVERIFY(h.ok());
    QCOMPARE(*h, ipucu);
    // Only the number of queries is checked here. The rep rows expect exactly two: the purchase
    // query and the customer-order query.
    QCOMPARE(sorgular.cagrilar.size(), sorgu);
}

// With muadilVarYok off, equivalents show the short text. With it on, or in the basket grid, the
// long text is used, where 1 means in stock and 2 means not. A non-zero TSTOKDURUM, or the basket
// grid even at 0, runs the supplier query. A non-zero STOKNOT runs the note query.
void TestUrunSunumu::indicatorHints_data() {
    QTest::addColumn<QString>("kolon");
    QTest::addColumn<QString>("alan");
    QTest::addColumn<int>("deger");
    QTest::addColumn<bool>("muadilVarYok");
    QTest::addColumn<bool>("sepet");
    QTest::addColumn<QString>("ipucu");
    QTest::newRow("campaign 1") << "kampanya"
                                << "KAMPANYA" << 1 << false << false << "Net Fiyat Kampanyası";
    QTest::newRow("campaign 2") << "kampanya"
                                << "KAMPANYA" << 2 << false << false << "Yüzde Kampanyası";
    QTest::newRow("campaign 0") << "kampanya"
                                << "KAMPANYA" << 0 << false << false << "";
    QTest::newRow("equivalents 1 short") << "muadil"
                                         << "MUADIL" << 1 << false << false << "Muadili var";
    QTest::newRow("equivalents 2 short") << "muadil"
                                         << "MUADIL" << 2 << false << false << "Muadili var";
    QTest::newRow("equivalents 1 long") << "muadil"
                                        << "MUADIL" << 1 << true << false << "Muadili var, stokta mevcut";
    QTest::newRow("equivalents 2 long")
        << "muadil"
        << "MUADIL" << 2 << true << false << "Muadili var, stokta mevcut değil";
    QTest::newRow("basket equivalents always long")
        << "muadil"
        << "MUADIL" << 2 << false << true << "Muadili var, stokta mevcut değil";
    QTest::newRow("complementary") << "tamamlayici"
                                   << "TAMAMLAYICI" << 1 << false << false << "Tamamlayıcısı var";
    QTest::newRow("complementary none") << "tamamlayici"
                                        << "TAMAMLAYICI" << 0 << false << false << "";
    QTest::newRow("factory") << "fabrikaStok"
                             << "TSTOKDURUM" << 1 << false << false << "Tedarikçi fabrika stoğu : 40 Adet";
    QTest::newRow("factory off") << "fabrikaStok"
                                 << "TSTOKDURUM" << 0 << false << false << "";
    QTest::newRow("basket factory always asks")
        << "fabrikaStok"
        << "TSTOKDURUM" << 0 << false << true << "Tedarikçi fabrika stoğu : 40 Adet";
    QTest::newRow("note") << "not"
                          << "STOKNOT" << 1 << false << false << "Montajda yeni cıvata kullanınız";
    QTest::newRow("no note") << "not"
                             << "STOKNOT" << 0 << false << false << "";
}

void TestUrunSunumu::indicatorHints() {
    QFETCH(QString, kolon);
    QFETCH(QString, alan);
    QFETCH(int, deger);
    QFETCH(bool, muadilVarYok);
    QFETCH(bool, sepet);
    QFETCH(QString, ipucu);
    KayitliSorgular sorgular;
    SunumAyarlari ayar;
    ayar.muadilVarYok = muadilVarYok;
    ayar.sepetGridi = sepet;
    // plasiyer is always on here, so a supplier query is recorded with its flag as 1.
    ayar.plasiyer = true;
    UrunSunumu sunum(ayar, &sorgular);
    const Result<QString> h = sunum.ipucu(
        kolonu(kolon), satir({{QStringLiteral("STOK_KODU"), QStringLiteral("BOS1")}, {alan, deger}}));
    QVERIFY(h.ok());
    QCOMPARE(*h, ipucu);
    // The call list is checked only for the factory column when a hint came back. Other rows
    // ignore which queries ran.
    if (kolon == QLatin1String("fabrikaStok") && !ipucu.isEmpty())
        QCOMPARE(sorgular.cagrilar, QStringList{QStringLiteral("tedarikci BOS1 1")});
}

// A failing note query does not fail the hint: the result is still ok and holds an empty text. The
// single recorded call shows the query was tried.
void TestUrunSunumu::noteHintSwallowsFailure() {
    KayitliSorgular sorgular;
    sorgular.notHatasi = true;
    UrunSunumu sunum(SunumAyarlari{}, &sorgular);
    const Result<QString> h = sunum.ipucu(
        kolonu(QStringLiteral("not")),
        satir({{QStringLiteral("STOK_KODU"), QStringLiteral("X")}, {QStringLiteral("STOKNOT"), 1}}));
    QVERIFY(h.ok());
    QCOMPARE(*h, QString());
    QCOMPARE(sorgular.cagrilar.size(), 1);
}

// For satisFiyatiniz the hint ignores the row, which is empty here, and formats the third argument
// as a price. That argument is the value of the column before it, so 2054.7626 becomes "2.054,76".
void TestUrunSunumu::sellingPriceHintShowsColumnBefore() {
    UrunSunumu sunum(SunumAyarlari{});
    const Result<QString> h =
        sunum.ipucu(kolonu(QStringLiteral("satisFiyatiniz")), satir({}), QVariant(2054.7626));
    QVERIFY(h.ok());
    QCOMPARE(*h, QStringLiteral("2.054,76"));
}

// A positive balance gives 0x79FF79 with 0x000000 text, whether or not the factory flag is set.
// Zero or below gives 0xFF5B5B with 0xFFFFFF text. The exception is a main-warehouse column with
// the factory flag, which gives 0x099AE9 with 0x000000 text.
void TestUrunSunumu::balanceColours_data() {
    QTest::addColumn<double>("miktar");
    QTest::addColumn<bool>("anaDepo");
    QTest::addColumn<bool>("fabrika");
    QTest::addColumn<uint>("zemin");
    QTest::addColumn<uint>("yazi");
    QTest::newRow("positive") << 5.0 << true << false << 0x79FF79u << 0x000000u;
    QTest::newRow("positive at factory") << 5.0 << true << true << 0x79FF79u << 0x000000u;
    QTest::newRow("zero") << 0.0 << true << false << 0xFF5B5Bu << 0xFFFFFFu;
    QTest::newRow("zero at factory is blue") << 0.0 << true << true << 0x099AE9u << 0x000000u;
    QTest::newRow("negative at factory is blue") << -2.0 << true << true << 0x099AE9u << 0x000000u;
    // Without the main-warehouse flag, the factory flag does not change a zero balance's colours.
    QTest::newRow("other warehouse zero at factory stays red")
        << 0.0 << false << true << 0xFF5B5Bu << 0xFFFFFFu;
    QTest::newRow("other warehouse positive") << 1.0 << false << false << 0x79FF79u << 0x000000u;
}

void TestUrunSunumu::balanceColours() {
    QFETCH(double, miktar);
    QFETCH(bool, anaDepo);
    QFETCH(bool, fabrika);
    QFETCH(uint, zemin);
    QFETCH(uint, yazi);
    // bakiyeRengi is static and needs no settings. The model calls it with the bakiye column's
    // anaDepo flag and the row's factory state.
    const HucreRengi r = UrunSunumu::bakiyeRengi(miktar, anaDepo, fabrika);
    QCOMPARE(uint(r.zemin), zemin);
    QCOMPARE(uint(r.yazi), yazi);
}

// RENK1 values 1 to 3 pick Renk1 to Renk3 and override a campaign. Any other RENK1 value falls
// back to KAMPANYA: non-zero gives Kampanya, zero gives Temel. 3.0 counts the same as 3.
void TestUrunSunumu::rowStyle_data() {
    QTest::addColumn<QVariant>("kampanya");
    QTest::addColumn<QVariant>("renk");
    QTest::addColumn<int>("stil");
    QTest::newRow("plain") << QVariant(0) << QVariant() << int(SatirStili::Temel);
    QTest::newRow("campaign") << QVariant(2) << QVariant() << int(SatirStili::Kampanya);
    QTest::newRow("colour 1") << QVariant(0) << QVariant(1) << int(SatirStili::Renk1);
    QTest::newRow("colour 2 beats campaign") << QVariant(1) << QVariant(2) << int(SatirStili::Renk2);
    QTest::newRow("colour 3 beats campaign") << QVariant(2) << QVariant(3.0) << int(SatirStili::Renk3);
    // RENK1 4 has no style of its own, so KAMPANYA 1 decides and the row gets Kampanya.
    QTest::newRow("colour 4 is no style") << QVariant(1) << QVariant(4) << int(SatirStili::Kampanya);
}

void TestUrunSunumu::rowStyle() {
    QFETCH(QVariant, kampanya);
    QFETCH(QVariant, renk);
    QFETCH(int, stil);
    QCOMPARE(int(UrunSunumu::satirStili(
                 satir({{QStringLiteral("KAMPANYA"), kampanya}, {QStringLiteral("RENK1"), renk}}))),
             stil);
}

// The picture, equivalents and complementary columns act only when their count field is non-zero;
// otherwise the result is Hicbiri. The code and price columns always add to the basket, without
// looking at the row.
void TestUrunSunumu::doubleClick_data() {
    QTest::addColumn<QString>("kolon");
    QTest::addColumn<QVariantMap>("degerler");
    QTest::addColumn<int>("sonuc");
    QTest::newRow("picture") << "resim" << QVariantMap{{QStringLiteral("IMG"), 1}} << int(CiftTiklama::Resim);
    QTest::newRow("no picture") << "resim" << QVariantMap{{QStringLiteral("IMG"), 0}}
                                << int(CiftTiklama::Hicbiri);
    QTest::newRow("equivalents") << "muadil" << QVariantMap{{QStringLiteral("MUADIL"), 2}}
                                 << int(CiftTiklama::Muadil);
    QTest::newRow("no equivalents") << "muadil" << QVariantMap{{QStringLiteral("MUADIL"), 0}}
                                    << int(CiftTiklama::Hicbiri);
    QTest::newRow("complementary") << "tamamlayici" << QVariantMap{{QStringLiteral("TAMAMLAYICI"), 1}}
                                   << int(CiftTiklama::Tamamlayici);
    QTest::newRow("code adds to basket") << "stokKodu" << QVariantMap{} << int(CiftTiklama::SepeteEkle);
    QTest::newRow("price adds to basket") << "listeFiyati" << QVariantMap{} << int(CiftTiklama::SepeteEkle);
}

void TestUrunSunumu::doubleClick() {
    QFETCH(QString, kolon);
    QFETCH(QVariantMap, degerler);
    QFETCH(int, sonuc);
    QCOMPARE(int(UrunSunumu::ciftTiklama(kolonu(kolon), satir(degerler))), sonuc);
}

// indexOf finds the first "İSK1 %", so the check takes the six captions from there. The fourth in
// that run repeats "İSK1 %".
void TestUrunSunumu::columnsInStandardOrder() {
    const QList<UrunKolonu> k = urunGridiKolonlari();
    QStringList basliklar;
    for (const UrunKolonu& c : k)
        basliklar << c.baslik;
    // Captions as the grid shows them, the fourth rate repeating "İSK1 %".
    const int isk = basliklar.indexOf(QStringLiteral("İSK1 %"));
    QCOMPARE(basliklar.mid(isk, 6),
             (QStringList{QStringLiteral("İSK1 %"), QStringLiteral("İSK2 %"), QStringLiteral("İSK3 %"),
                          QStringLiteral("İSK1 %"), QStringLiteral("KMP %"), QStringLiteral("İSK6 %")}));
    QVERIFY(basliklar.indexOf(QStringLiteral("STOK KODU")) < basliklar.indexOf(QStringLiteral("ÜRÜN ADI")));
    QVERIFY(basliklar.indexOf(QStringLiteral("KDV DAHİL NET MALİYET")) <
            basliklar.indexOf(QStringLiteral("SATIŞ FİYATINIZ")));
    // The selling-price hint shows the value of the column just before it. Moving
    // kdvDahilNetMaliyet, or putting a column between the two, changes what that hint shows.
    QCOMPARE(k.at(kolonBul(k, QStringLiteral("satisFiyatiniz")) - 1).nesneAdi,
             QStringLiteral("kdvDahilNetMaliyet")); // the hint shows the column before it
    // The bakiye column carries the anaDepo flag that bakiyeRengi uses for the factory colour.
    // stokDurum3 and kampanyaFiyati read no field of the row.
    QVERIFY(k.at(kolonBul(k, QStringLiteral("kdvDahilNetMaliyet"))).kalin);
    QVERIFY(k.at(kolonBul(k, QStringLiteral("bakiye"))).anaDepo);
    QVERIFY(k.at(kolonBul(k, QStringLiteral("stokDurum3"))).alan.isEmpty());
    QVERIFY(k.at(kolonBul(k, QStringLiteral("kampanyaFiyati"))).alan.isEmpty());
}

void TestUrunSunumu::storeKeepsValues() {
    // Names and types are given in parallel lists, and each satirEkle call passes one value per
    // column in the same order.
    UrunTablosu t({QStringLiteral("STOK_KODU"), QStringLiteral("FIYAT"), QStringLiteral("RESIM")},
                  {UrunTablosu::Tur::Metin, UrunTablosu::Tur::Sayi, UrunTablosu::Tur::Ikili});
    const QString turkce = QStringLiteral("ŞİĞÜÖÇışğüöç");
    // Every third row has a null text, every fifth a null number, and the byte array length cycles
    // from 0 to 3. This covers nulls, empty arrays and Turkish letters in one pass.
    for (int i = 0; i < 300; ++i)
        t.satirEkle({i % 3 == 0 ? QVariant() : QVariant(turkce + QString::number(i % 7)),
                     i % 5 == 0 ? QVariant() : QVariant(i * 1.5), QVariant(QByteArray(i % 4, 'x'))});
    QCOMPARE(t.satirSayisi(), 300);
    // Column lookup ignores case, so lower case finds STOK_KODU at index 0. An unknown name gives
    // -1.
    QCOMPARE(t.kolonIndeksi(u"stok_kodu"), 0);
    QCOMPARE(t.kolonIndeksi(u"yok"), -1);
    for (int i = 0; i < 300; ++i) {
        QCOMPARE(t.bosMu(i, 0), i % 3 == 0);
        if (i % 3 != 0)
            QCOMPARE(t.metin(i, 0), turkce + QString::number(i % 7));
        QCOMPARE(t.bosMu(i, 1), i % 5 == 0);
        // A null number reads back as 0.0, so only bosMu can tell a null from a stored zero.
        QCOMPARE(t.sayi(i, 1), i % 5 == 0 ? 0.0 : i * 1.5);
        // Rows where i % 4 is 0 store an empty array, and ikili returns an empty array for them.
        QCOMPARE(t.ikili(i, 2), QByteArray(i % 4, 'x'));
    }
    UrunTablosu kopya({QStringLiteral("STOK_KODU"), QStringLiteral("FIYAT"), QStringLiteral("RESIM")},
                      {UrunTablosu::Tur::Metin, UrunTablosu::Tur::Sayi, UrunTablosu::Tur::Ikili});
    // ekle appends every row of a table with the same layout. Two appends give 600 rows, and row
    // 301 is the second pass's row 1.
    kopya.ekle(t);
    kopya.ekle(t);
    QCOMPARE(kopya.satirSayisi(), 600);
    QCOMPARE(kopya.metin(301, 0), t.metin(1, 0));
    // Appending copies the raw data, so the raw size of the copy is exactly twice that of the
    // source.
    QCOMPARE(kopya.hamBoyut(), 2 * t.hamBoyut());
}

// 20,000 rows of distinct codes and names and repeating brands: the store
// holds them in less than twice the values' own size.
void TestUrunSunumu::storeStaysCompact() {
    // Codes and names differ on every row, the brand cycles through three values, and status and
    // rate never change. The store must still take less than twice the raw size of the values.
    UrunTablosu t({QStringLiteral("STOK_KODU"), QStringLiteral("STOK_ADI"), QStringLiteral("MARKA"),
                   QStringLiteral("STOK_DURUM"), QStringLiteral("LISTE_FIAT"), QStringLiteral("ORAN1")},
                  {UrunTablosu::Tur::Metin, UrunTablosu::Tur::Metin, UrunTablosu::Tur::Metin,
                   UrunTablosu::Tur::Metin, UrunTablosu::Tur::Sayi, UrunTablosu::Tur::Sayi});
    const QStringList markalar{QStringLiteral("BOSCH"), QStringLiteral("TEXTAR"),
                               QStringLiteral("ÖZÇELİK FREN")};
    for (int i = 0; i < 20000; ++i)
        t.satirEkle({QStringLiteral("BOS%1").arg(1000000 + i),
                     QStringLiteral("ÖN FREN BALATASI RENAULT CLIO %1").arg(i), markalar.at(i % 3),
                     QStringLiteral("1VAR"), 100.0 + i, 25.0});
    // On failure the message prints both sizes, memory first.
    QVERIFY2(t.bellek() < 2 * t.hamBoyut(),
             qPrintable(QStringLiteral("%1 / %2").arg(t.bellek()).arg(t.hamBoyut())));
}

// The tester checks the model's signals and invariants on every change and reports any breach as a
// QtTest failure. The model starts closed with no rows, ac sets its layout, and each ekle appends
// a chunk.
void TestUrunSunumu::modelGrowsAsRowsArrive() {
    UrunModeli model(urunGridiKolonlari());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(!model.acikMi());
    QCOMPARE(model.rowCount(), 0);
    const QStringList adlar{QStringLiteral("STOK_KODU"),   QStringLiteral("STOK_ADI"),
                            QStringLiteral("STOK_BAKIYE"), QStringLiteral("TSTOKDURUM"),
                            QStringLiteral("STOK_DURUM"),  QStringLiteral("KAMPANYA"),
                            QStringLiteral("RENK1")};
    const QList<UrunTablosu::Tur> turler{
        UrunTablosu::Tur::Metin, UrunTablosu::Tur::Metin, UrunTablosu::Tur::Sayi, UrunTablosu::Tur::Sayi,
        UrunTablosu::Tur::Metin, UrunTablosu::Tur::Sayi,  UrunTablosu::Tur::Sayi};
    model.ac(adlar, turler);
    QVERIFY(model.acikMi());
    UrunTablosu parca(adlar, turler);
    // Row 0 has a zero balance and TSTOKDURUM 1, so the main-warehouse bakiye column gets the
    // factory colour 0x099AE9. Its RENK1 is null and its campaign is 0.
    parca.satirEkle(
        {QStringLiteral("A1"), QStringLiteral("BİR"), 0.0, 1.0, QStringLiteral("3TOP"), 0.0, QVariant()});
    // Row 1 has a balance of 12, giving 0x79FF79 and the text "12". RENK1 2 beats KAMPANYA 1, so
    // the row style is Renk2.
    parca.satirEkle(
        {QStringLiteral("A2"), QStringLiteral("İKİ"), 12.0, 0.0, QStringLiteral("1VAR"), 1.0, 2.0});
    model.ekle(parca);
    QCOMPARE(model.rowCount(), 2);
    // Adding the same chunk again appends its two rows, so rows 2 and 3 repeat rows 0 and 1.
    model.ekle(parca);
    QCOMPARE(model.rowCount(), 4);

    const QList<UrunKolonu>& k = model.kolonlar();
    const int kod = kolonBul(k, QStringLiteral("stokKodu"));
    const int bakiye = kolonBul(k, QStringLiteral("bakiye"));
    const int durum = kolonBul(k, QStringLiteral("stokDurum"));
    QCOMPARE(model.data(model.index(1, kod)).toString(), QStringLiteral("A2"));
    QCOMPARE(model.data(model.index(0, bakiye), UrunModeli::ZeminRolu).toUInt(), 0x099AE9u);
    QCOMPARE(model.data(model.index(1, bakiye), UrunModeli::ZeminRolu).toUInt(), 0x79FF79u);
    QCOMPARE(model.data(model.index(1, bakiye)).toString(), QStringLiteral("12"));
    QCOMPARE(model.data(model.index(0, durum), UrunModeli::IkonRolu).toString(), QStringLiteral("3TOP"));
    // The row style belongs to the whole row. Here it is read through the code column.
    QCOMPARE(model.data(model.index(1, kod), UrunModeli::SatirStiliRolu).toInt(), int(SatirStili::Renk2));
    // Row 3 is the second row of the second chunk, so it holds A2.
    QCOMPARE(model.urun(3).stokKodu, QStringLiteral("A2"));
    QCOMPARE(model.urun(3).stokAdi, QStringLiteral("İKİ"));
    // The search ignores case and returns the first match, row 1, although row 3 holds the same
    // code.
    QCOMPARE(model.satirBul(QStringLiteral("a2")), 1);
    QCOMPARE(model.headerData(kod, Qt::Horizontal).toString(), QStringLiteral("STOK KODU"));

    // Closing drops all rows. Later chunks are ignored until ac is called again.
    model.kapat();
    QVERIFY(!model.acikMi());
    QCOMPARE(model.rowCount(), 0);
    model.ekle(parca); // rows of a closed result are not taken
    QCOMPARE(model.rowCount(), 0);
}

// No GUI application is created: the model is used without widgets.
QTEST_GUILESS_MAIN(TestUrunSunumu)
#include "tst_urun_sunumu.moc"
