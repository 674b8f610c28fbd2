// The search's rules without a server: which criteria count, the fourteen
// parameters for filter combinations, the logged description, the
// empty-result text and the history ring.
#include "AramaMantigi.h"
#include "ProgramUser.h"

#include <QTest>

namespace {

// Default-constructed criteria that every row starts from, so each row changes only the fields it
// names.
AramaKriterleri bos() {
    return AramaKriterleri{};
}

// Linear search of the name/value pairs by name. A missing name yields "<yok>", so a missing
// parameter fails the comparison instead of matching an expected empty string.
QVariant parametre(const UrunYukleyici::Parametreler& p, const char* ad) {
    for (const auto& [isim, deger] : p)
        if (isim == QLatin1String(ad))
            return deger;
    return QStringLiteral("<yok>");
}

} // namespace

// Lets AramaKriterleri be stored in QVariant, which QTest::addColumn needs for the data columns
// below.
Q_DECLARE_METATYPE(AramaKriterleri)

class TestAramaMantigi : public QObject {
    Q_OBJECT

private slots:
    void criteria_data();
    void criteria();
    void fourteenParameters_data();
    void fourteenParameters();
    void parameterVariations_data();
    void parameterVariations();
    void description_data();
    void description();
    void emptyResultText_data();
    void emptyResultText();
    void historyRing();
    void statement();
};

// Rows show the rules of kriterVar. A stock status of 0 counts as a criterion, and so does a quick
// text of blanks. A main category counts only by its text, so index 0 alone does not.
void TestAramaMantigi::criteria_data() {
    QTest::addColumn<AramaKriterleri>("k");
    QTest::addColumn<bool>("var");
    QTest::newRow("nothing") << bos() << false;
    AramaKriterleri k = bos();
    k.stokDurumu = 0;
    QTest::newRow("blank stock-status entry") << k << true;
    k = bos();
    k.stokDurumu = 3;
    QTest::newRow("stock status") << k << true;
    k = bos();
    k.hizli = QStringLiteral("   ");
    QTest::newRow("blanks typed") << k << true;
    k = bos();
    k.anaKategori = 0; // the blank main-category entry: no text
    QTest::newRow("blank main category") << k << false;
    k = bos();
    k.anaKategoriMetin = QStringLiteral("FREN SİSTEMİ");
    QTest::newRow("main category") << k << true;
    k = bos();
    k.kampanya = true;
    QTest::newRow("campaign") << k << true;
    k = bos();
    k.yedek = true;
    QTest::newRow("spare box") << k << true;
    k = bos();
    k.muadil = QStringLiteral("179");
    QTest::newRow("equivalence code") << k << true;
    k = bos();
    k.aracModel = QStringLiteral("CLIO IV 1.5 DCI");
    QTest::newRow("vehicle model") << k << true;
}

void TestAramaMantigi::criteria() {
    QFETCH(AramaKriterleri, k);
    QFETCH(bool, var);
    QCOMPARE(kriterVar(k), var);
}

void TestAramaMantigi::fourteenParameters_data() {
    QTest::addColumn<AramaKriterleri>("k");
    QTest::addColumn<bool>("plasiyer");
    QTest::addColumn<QVariantList>("beklenen"); // in the statement's order
    // A null QString stands for every parameter expected to go out empty.
    const QString b;
    QTest::newRow("quick text") << [] {
        AramaKriterleri k;
        k.hizli = QStringLiteral("BALATA");
        return k;
    }() << false << QVariantList{QStringLiteral("BALATA"),
                                 b,
                                 QStringLiteral("BAYI01"),
                                 b,
                                 b,
                                 b,
                                 b,
                                 b,
                                 b,
                                 b,
                                 b,
                                 false,
                                 false,
                                 false};
    // A main category with a null value sends an empty ANAGRUP, with no "%" added to nothing.
    QTest::newRow("blank main category sends empty") << [] {
        AramaKriterleri k;
        k.anaKategori = 0;
        k.anaKategoriDeger = QString();
        return k;
    }() << false << QVariantList{b, b, QStringLiteral("BAYI01"), b, b, b, b, b, b, b, b, false, false, false};
    // ANAGRUP gets "%" appended, so "02" goes out as "02%", while ALTGRUP1 is sent as given
    // ("0201").
    QTest::newRow("main category with percent") << [] {
        AramaKriterleri k;
        k.anaKategori = 2;
        k.anaKategoriDeger = QStringLiteral("02");
        k.anaKategoriMetin = QStringLiteral("FİLTRE");
        k.altKategori = 0;
        k.altKategoriDeger = QStringLiteral("0201");
        return k;
    }() << false << QVariantList{b,
                                 b,
                                 QStringLiteral("BAYI01"),
                                 QStringLiteral("02%"),
                                 QStringLiteral("0201"),
                                 b,
                                 b,
                                 b,
                                 b,
                                 b,
                                 b,
                                 false,
                                 false,
                                 false};
    // Stock status 8 goes out as "S8". A plasiyer user ("E") turns the last parameter, ISPLASIYER,
    // to true, and the campaign and new flags fill KMP and YENI.
    QTest::newRow("everything") <<
        [] {
            AramaKriterleri k;
            k.hizli = QStringLiteral("FİLTRE");
            k.tedarikci = QStringLiteral("BOSCH");
            k.anaKategori = 1;
            k.anaKategoriDeger = QStringLiteral("01");
            k.altKategori = 3;
            k.altKategoriDeger = QStringLiteral("0104");
            k.altKategori2 = 1;
            k.altKategori2Deger = QStringLiteral("OES");
            k.aracMarka = QStringLiteral("FORD");
            k.aracModel = QStringLiteral("FOCUS 1.6");
            k.muadil = QStringLiteral("12");
            k.tamamlayici = QStringLiteral("T1");
            k.stokDurumu = 8;
            k.kampanya = true;
            k.yeni = true;
            return k;
        }() << true
                                << QVariantList{QStringLiteral("FİLTRE"),
                                                QStringLiteral("BOSCH"),
                                                QStringLiteral("BAYI01"),
                                                QStringLiteral("01%"),
                                                QStringLiteral("0104"),
                                                QStringLiteral("OES"),
                                                QStringLiteral("FORD"),
                                                QStringLiteral("FOCUS 1.6"),
                                                QStringLiteral("12"),
                                                QStringLiteral("T1"),
                                                QStringLiteral("S8"),
                                                true,
                                                true,
                                                true};
    // A stock status of 0 counts as a criterion in kriterVar, yet it sends an empty STOKDURUM.
    QTest::newRow("blank stock status sends empty") << [] {
        AramaKriterleri k;
        k.stokDurumu = 0;
        return k;
    }() << false << QVariantList{b, b, QStringLiteral("BAYI01"), b, b, b, b, b, b, b, b, false, false, false};
}

void TestAramaMantigi::fourteenParameters() {
    QFETCH(AramaKriterleri, k);
    QFETCH(bool, plasiyer);
    QFETCH(QVariantList, beklenen);
    TProgramUser user;
    user.CariKodu = QStringLiteral("BAYI01");
    user.Plasiyermi = plasiyer ? QStringLiteral("E") : QStringLiteral("H");
    const UrunYukleyici::Parametreler p = aramaParametreleri(k, user);
    QStringList adlar;
    QVariantList degerler;
    for (const auto& [ad, deger] : p) {
        adlar << ad;
        degerler << deger;
    }
    // The names in the statement's order.
    QCOMPARE(adlar, sql::placeholderNames(listeSql(false)));
    QCOMPARE(degerler.size(), 14);
    // A value passes when it equals the expected one, or when both are empty and the expected one
    // is a QString, so null and empty strings are treated alike. A failure names the parameter.
    for (int i = 0; i < 14; ++i)
        QVERIFY2(degerler.at(i) == beklenen.at(i) ||
                     (degerler.at(i).toString().isEmpty() && beklenen.at(i).toString().isEmpty() &&
                      beklenen.at(i).typeId() == QMetaType::QString),
                 qPrintable(adlar.at(i) + QStringLiteral(": ") + degerler.at(i).toString()));
}

// Each variation rewrites the three group parameters from the same criteria, with the spare box
// set. Yok leaves "01%", "0101" and "OE"; the spare variations put "E" into ALTGRUP2 or into both
// ALTGRUP1 and ALTGRUP2; OrjinalVeGrupKodu sends the original code and the group code instead.
void TestAramaMantigi::parameterVariations_data() {
    QTest::addColumn<int>("varyasyon");
    QTest::addColumn<QString>("anagrup");
    QTest::addColumn<QString>("altgrup1");
    QTest::addColumn<QString>("altgrup2");
    QTest::newRow("none") << int(ParametreVaryasyonu::Yok) << "01%"
                          << "0101"
                          << "OE";
    QTest::newRow("spare sends ALTGRUP2") << int(ParametreVaryasyonu::YedekAltGrup2) << "01%"
                                          << "0101"
                                          << "E";
    QTest::newRow("spare sends ALTGRUP1, group code ALTGRUP2")
        << int(ParametreVaryasyonu::YedekAltGrup1GrupKoduAltGrup2) << "01%"
        << "E"
        << "E";
    QTest::newRow("original and group code") << int(ParametreVaryasyonu::OrjinalVeGrupKodu) << "ORJ-1"
                                             << "GRP"
                                             << "OE";
}

void TestAramaMantigi::parameterVariations() {
    QFETCH(int, varyasyon);
    QFETCH(QString, anagrup);
    QFETCH(QString, altgrup1);
    QFETCH(QString, altgrup2);
    AramaKriterleri k;
    k.anaKategori = 1;
    k.anaKategoriDeger = QStringLiteral("01");
    k.altKategori = 0;
    k.altKategoriDeger = QStringLiteral("0101");
    k.altKategori2 = 0;
    k.altKategori2Deger = QStringLiteral("OE");
    k.yedek = true;
    k.grupKodu = QStringLiteral("GRP");
    k.orjinalKodu = QStringLiteral("ORJ-1");
    // A default TProgramUser is enough here because only the group parameters are checked.
    const auto p = aramaParametreleri(k, TProgramUser{}, ParametreVaryasyonu(varyasyon));
    QCOMPARE(parametre(p, "ANAGRUP").toString(), anagrup);
    QCOMPARE(parametre(p, "ALTGRUP1").toString(), altgrup1);
    QCOMPARE(parametre(p, "ALTGRUP2").toString(), altgrup2);
    QVERIFY(parametreVaryasyonlari().isEmpty()); // client configuration ships empty
}

// Each piece is "[label]->{value} " with a trailing space, and a ticked flag shows as {x}. A stock
// status of 0 is left out, while 1 is written as its text "Var".
void TestAramaMantigi::description_data() {
    QTest::addColumn<AramaKriterleri>("k");
    QTest::addColumn<QString>("metin");
    AramaKriterleri k;
    k.hizli = QStringLiteral("FILTRE");
    k.kampanya = true;
    QTest::newRow("quick text and campaign") << k << "[Hızlı Arama]->{FILTRE} [Kampanya]->{x} ";
    k = AramaKriterleri{};
    k.stokDurumu = 0;
    QTest::newRow("blank stock status not described") << k << "";
    // k still has its earlier state here and only the stock status changes, to 1.
    k.stokDurumu = 1;
    QTest::newRow("stock status text") << k << "[Stok Durumu]->{Var} ";
    k = AramaKriterleri{};
    k.aracMarka = QStringLiteral("FORD");
    k.aracModel = QStringLiteral("FOCUS");
    k.tedarikci = QStringLiteral("BOSCH");
    k.anaKategoriMetin = QStringLiteral("FREN");
    k.altKategoriMetin = QStringLiteral("BALATA");
    k.altKategori2Metin = QStringLiteral("OE");
    k.yeni = true;
    k.muadil = QStringLiteral("12");
    k.orjinalKodu = QStringLiteral("O1");
    k.grupKodu = QStringLiteral("G1");
    QTest::newRow("every piece in order")
        << k
        << "[Araç Marka]->{FORD} [Araç Model]->{FOCUS} [Tedarikçi]->{BOSCH} [Ana Ürün Grubu]->{FREN} "
           "[Alt Ürün Grubu 1]->{BALATA} [Alt Ürün Grubu 2]->{OE} [Yeni]->{x} [Muadil]->{12} [Orjinal "
           "Kodu]->{O1} "
           "[Grup Kodu]->{G1} ";
}

void TestAramaMantigi::description() {
    QFETCH(AramaKriterleri, k);
    QFETCH(QString, metin);
    QCOMPARE(aramaAciklamasi(k), metin);
}

// Only supplier, quick text, campaign and new produce the empty-result message. The double spaces
// are part of the expected text, and other criteria give an empty string.
void TestAramaMantigi::emptyResultText_data() {
    QTest::addColumn<AramaKriterleri>("k");
    QTest::addColumn<QString>("metin");
    AramaKriterleri k;
    k.tedarikci = QStringLiteral("BOSCH");
    k.hizli = QStringLiteral("XYZ");
    QTest::newRow("supplier and quick text") << k << "BOSCH Markalı  XYZ aramalı  ürün bulunamadı.. ";
    k = AramaKriterleri{};
    k.kampanya = true;
    k.yeni = true;
    QTest::newRow("campaign and new") << k << " Kampanyalı  Yeni  ürün bulunamadı.. ";
    k = AramaKriterleri{};
    k.aracMarka = QStringLiteral("FORD");
    QTest::newRow("no message for other criteria") << k << "";
}

void TestAramaMantigi::emptyResultText() {
    QFETCH(AramaKriterleri, k);
    QFETCH(QString, metin);
    QCOMPARE(bosSonucMetni(k), metin);
}

void TestAramaMantigi::historyRing() {
    AramaGecmisi g;
    // Right after start-up "<" gives entry 20, empty.
    QCOMPARE(g.geri(), TArama{});
    QCOMPARE(g.imlec(), 20);
    // 25 searches go into a ring that, per the checks below, keeps 21 entries (0 to 20), so
    // searches 1 to 4 drop out: 25 - 21 + 1 = 5 is the oldest kept.
    for (int i = 1; i <= 25; ++i) {
        TArama a;
        a.Hizli = QString::number(i);
        g.ekle(a);
    }
    // After the reset, the first "<" returns the newest search, entry 20 ("25"), and each further
    // press steps one entry back.
    g.imleciSifirla();
    // The newest search is entry 20; the oldest kept is search 5.
    QCOMPARE(g.geri().Hizli, QStringLiteral("25"));
    QCOMPARE(g.geri().Hizli, QStringLiteral("24"));
    // Nineteen more presses from entry 19 reach entry 0, which holds search "5".
    for (int i = 0; i < 19; ++i)
        g.geri();
    QCOMPARE(g.imlec(), 0);
    QCOMPARE(g.kayit(0).Hizli, QStringLiteral("5"));
    // 21 presses in a row come back to the same entry.
    const TArama ilk = g.geri();
    // ilk plus 20 more presses makes 21, so the 22nd press returning ilk shows the cursor wraps
    // around all 21 entries.
    for (int i = 0; i < 20; ++i)
        g.geri();
    QCOMPARE(g.geri(), ilk);
}

// Pins the exact statement with its 14 named placeholders, which fourteenParameters compares
// against. Passing true selects ap_ListeNew with the same leading parameter. There must be nine
// stock-status options, with index 7 holding the text checked.
void TestAramaMantigi::statement() {
    QCOMPARE(listeSql(false),
             QStringLiteral("EXEC ap_Liste :METIN,:MARKA,:CARIKOD,:ANAGRUP,:ALTGRUP1,:ALTGRUP2,"
                            ":ARACMARKA,:ARACMODEL,:MUADIL,:TAMAMLAYICI,:STOKDURUM,:KMP,:YENI,"
                            ":ISPLASIYER"));
    QVERIFY(listeSql(true).startsWith(QStringLiteral("EXEC ap_ListeNew :METIN,")));
    QCOMPARE(stokDurumSecenekleri().size(), 9);
    QCOMPARE(stokDurumSecenekleri().at(7).metin, QStringLiteral("Mal Kabul Aşamasında"));
}

QTEST_GUILESS_MAIN(TestAramaMantigi)
#include "tst_arama_mantigi.moc"
