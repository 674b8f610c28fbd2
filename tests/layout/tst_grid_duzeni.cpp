// Saved grid layouts on a throwaway store: widths, visibility and check
// boxes survive a restart, widths survive new results and the column
// settings, and stale or damaged entries keep the design values without
// costing the good ones.
#include "GridDuzeni.h"
#include "HataYakala.h"
#include "KontrolDurumBaglari.h"
#include "KontrolDurumlari.h"
#include "TestDir.h"
#include "UrunGridi.h"

#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QSettings>
#include <QtTest>

namespace {

// Settings group of the product grid. Below it sit one "<column>/genislik" key per column and the
// format key "surum".
const QString kGrid = QStringLiteral("Arama/urunGridi");

// Index of a column, found by its object name, in the model's current column list.
int kolon(const UrunModeli& m, const char* ad) {
    return kolonBul(m.kolonlar(), QString::fromLatin1(ad));
}

// Design width of a column, taken from urunGridiKolonlari(). This is the expected width whenever a
// saved value is refused or missing.
int tasarim(const char* ad) {
    const QList<UrunKolonu> k = urunGridiKolonlari();
    return k.at(kolonBul(k, QString::fromLatin1(ad))).genislik;
}

// A grid whose columns the user shows and hides, kept in two maps.
struct SahteGrid {
    // The keys of genislik also give the column names handed to bagla, so this grid has just
    // belgeNo and cariAdi, both visible at 90 and 200.
    QHash<QString, int> genislik{{QStringLiteral("belgeNo"), 90}, {QStringLiteral("cariAdi"), 200}};
    QHash<QString, bool> gorunur{{QStringLiteral("belgeNo"), true}, {QStringLiteral("cariAdi"), true}};

    // The lambdas capture this, so the returned Kolonlar must not outlive the SahteGrid. bagla
    // reads and writes the two maps only through these lambdas.
    grid_duzeni::Kolonlar kolonlar() {
        grid_duzeni::Kolonlar k;
        k.adlar = genislik.keys();
        k.genislik = [this](const QString& ad) { return genislik.value(ad); };
        k.genislikYaz = [this](const QString& ad, int w) { genislik[ad] = w; };
        k.gorunur = [this](const QString& ad) { return gorunur.value(ad); };
        k.gorunurYaz = [this](const QString& ad, bool g) { gorunur[ad] = g; };
        return k;
    }
};

} // namespace

class TestGridDuzeni : public QObject {
    Q_OBJECT
private slots:
    void gidisDonus();
    void sonucVeAyarlarGenisligiKorur();
    void bozukKayitlar_data();
    void bozukKayitlar();
    void bozukDosya();

private:
    // Throwaway directory for the ini files. m_sayac gives each bozukKayitlar data row its own
    // file, so rows never see each other's values.
    TestDir m_dir;
    int m_sayac = 0;
};

// The first block binds everything to one file, changes it, saves it, and destroys it. The part
// after the block builds fresh objects on the same file, as a restart would.
void TestGridDuzeni::gidisDonus() {
    const QString dosya = m_dir.file(QStringLiteral("gidis.ini"));
    {
        auto depo = KontrolDurumDeposu::dosyada(dosya);
        UrunModeli model(urunGridiKolonlari());
        TUrunGridi grid(&model);
        // Binds the product grid's widths and visibility to the store under kGrid. Reading and
        // writing go through this binding.
        grid.duzeniBagla(*depo, kGrid);
        QCheckBox ses;
        kontrolDurumuBagla(*depo, QStringLiteral("SiparisOnay/sesCheckBox"), &ses);
        SahteGrid onay;
        grid_duzeni::bagla(*depo, QStringLiteral("SiparisOnay/onayGridi"), onay.kolonlar());

        // The user widens two columns, then one of them is hidden.
        grid.horizontalHeader()->resizeSection(kolon(model, "urunAdi"), 333);
        grid.horizontalHeader()->resizeSection(kolon(model, "isk1"), 77);
        QList<UrunKolonu> k = model.kolonlar();
        k[kolon(model, "isk1")].gorunur = false;
        model.setKolonlar(k);
        QVERIFY(grid.isColumnHidden(kolon(model, "isk1")));
        ses.setChecked(true);
        onay.genislik[QStringLiteral("cariAdi")] = 240;
        onay.gorunur[QStringLiteral("belgeNo")] = false;
        // Writes every bound value to the file and returns true on success.
        QVERIFY(depo->sakla());
    }
    // A hidden column is stored with its last visible width, never 0.
    QSettings ham(dosya, QSettings::IniFormat);
    QCOMPARE(ham.value(kGrid + QStringLiteral("/isk1/genislik")).toInt(), 77);

    // A new store, model and grid on the same file. Every value checked from here on came back
    // through the file.
    auto depo = KontrolDurumDeposu::dosyada(dosya);
    UrunModeli model(urunGridiKolonlari());
    TUrunGridi grid(&model);
    grid.duzeniBagla(*depo, kGrid);
    QCheckBox ses;
    kontrolDurumuBagla(*depo, QStringLiteral("SiparisOnay/sesCheckBox"), &ses);
    SahteGrid onay;
    grid_duzeni::bagla(*depo, QStringLiteral("SiparisOnay/onayGridi"), onay.kolonlar());
    QCOMPARE(grid.columnWidth(kolon(model, "urunAdi")), 333);
    // isk1 is visible here because the fresh model starts from urunGridiKolonlari().
    QCOMPARE(grid.columnWidth(kolon(model, "isk1")), 77); // shown again here: its width came back
    // A column the user never touched keeps its design width.
    QCOMPARE(grid.columnWidth(kolon(model, "stokKodu")), tasarim("stokKodu"));
    QVERIFY(ses.isChecked());
    QCOMPARE(onay.genislik.value(QStringLiteral("cariAdi")), 240);
    QCOMPARE(onay.gorunur.value(QStringLiteral("belgeNo")), false);
    QCOMPARE(onay.gorunur.value(QStringLiteral("cariAdi")), true);
}

// Uses no store at all: the grid itself must keep a user width across a model reset and across
// setKolonlar.
void TestGridDuzeni::sonucVeAyarlarGenisligiKorur() {
    UrunModeli model(urunGridiKolonlari());
    TUrunGridi grid(&model);
    const int adi = kolon(model, "urunAdi");
    grid.horizontalHeader()->resizeSection(adi, 345);
    // A new result (model reset) keeps it.
    model.ac({QStringLiteral("STOK_KODU"), QStringLiteral("STOK_ADI")},
             {UrunTablosu::Tur::Metin, UrunTablosu::Tur::Metin});
    QCOMPARE(grid.columnWidth(adi), 345);
    // Hiding and showing it again (the column settings) keeps it as well.
    QList<UrunKolonu> k = model.kolonlar();
    k[adi].gorunur = false;
    model.setKolonlar(k);
    // While the column is hidden, kolonGenislikleri still reports 345. This is the width
    // gidisDonus saw stored for a hidden column.
    QCOMPARE(grid.kolonGenislikleri().value(QStringLiteral("urunAdi")), 345);
    k[adi].gorunur = true;
    model.setKolonlar(k);
    QCOMPARE(grid.columnWidth(adi), 345);
    QCOMPARE(grid.columnWidth(kolon(model, "stokKodu")), tasarim("stokKodu"));
}

// Each row writes one entry under kGrid. The "removed column" row puts its width under eskiKolon,
// so urunAdi gets no value. Text with surrounding blanks (" 160 ") is accepted. Zero, negative,
// 100000, "12.5", lists and maps are refused. A surum of 2 drops every width of the grid.
void TestGridDuzeni::bozukKayitlar_data() {
    QTest::addColumn<QString>("anahtar"); // under the grid
    QTest::addColumn<QVariant>("deger");
    QTest::addColumn<int>("beklenen"); // width of urunAdi afterwards; 0: the design width

    QTest::newRow("good value") << QStringLiteral("urunAdi/genislik") << QVariant(150) << 150;
    QTest::newRow("good value as text")
        << QStringLiteral("urunAdi/genislik") << QVariant(QStringLiteral(" 160 ")) << 160;
    QTest::newRow("removed column") << QStringLiteral("eskiKolon/genislik") << QVariant(150) << 0;
    QTest::newRow("not a number") << QStringLiteral("urunAdi/genislik") << QVariant(QStringLiteral("abc"))
                                  << 0;
    QTest::newRow("zero") << QStringLiteral("urunAdi/genislik") << QVariant(0) << 0;
    QTest::newRow("negative") << QStringLiteral("urunAdi/genislik") << QVariant(-5) << 0;
    QTest::newRow("absurdly large") << QStringLiteral("urunAdi/genislik") << QVariant(100000) << 0;
    QTest::newRow("fraction") << QStringLiteral("urunAdi/genislik") << QVariant(QStringLiteral("12.5")) << 0;
    QTest::newRow("wrong type, list") << QStringLiteral("urunAdi/genislik")
                                      << QVariant(QStringList{QStringLiteral("1"), QStringLiteral("2")}) << 0;
    QTest::newRow("wrong type, map") << QStringLiteral("urunAdi/genislik")
                                     << QVariant(QVariantMap{{QStringLiteral("a"), 1}}) << 0;
    QTest::newRow("other format version") << QStringLiteral("surum") << QVariant(2) << 0;
}

void TestGridDuzeni::bozukKayitlar() {
    QFETCH(QString, anahtar);
    QFETCH(QVariant, deger);
    QFETCH(int, beklenen);
    // The ++m_sayac counter makes the names bozuk-1.ini, bozuk-2.ini and so on.
    const QString dosya = m_dir.file(QStringLiteral("bozuk-%1.ini").arg(++m_sayac));
    {
        // QSettings writes the file when it is destroyed at the end of this block, so the store
        // opened afterwards reads these values.
        QSettings s(dosya, QSettings::IniFormat);
        s.setValue(kGrid + QLatin1Char('/') + anahtar, deger);
        // A good value beside the bad one is kept.
        s.setValue(kGrid + QStringLiteral("/stokKodu/genislik"), 123);
        // For the version row, a good urunAdi width is also written. The expected design width
        // then shows that a different surum drops even good values.
        if (anahtar == QLatin1String("surum"))
            s.setValue(kGrid + QStringLiteral("/urunAdi/genislik"), 150);
        // A damaged visibility of a grid with visibility is ignored.
        s.setValue(QStringLiteral("SiparisOnay/onayGridi/belgeNo/gorunur"), QStringLiteral("belki"));
        s.setValue(QStringLiteral("SiparisOnay/onayGridi/cariAdi/gorunur"), 7);
    }
    auto depo = KontrolDurumDeposu::dosyada(dosya);
    // Bad single entries do not make the file unreadable. okunamadi is reserved for a file that
    // cannot be parsed, as in bozukDosya.
    QVERIFY(!depo->okunamadi());
    UrunModeli model(urunGridiKolonlari());
    TUrunGridi grid(&model);
    grid.duzeniBagla(*depo, kGrid);
    SahteGrid onay;
    grid_duzeni::bagla(*depo, QStringLiteral("SiparisOnay/onayGridi"), onay.kolonlar());
    QCOMPARE(grid.columnWidth(kolon(model, "urunAdi")), beklenen ? beklenen : tasarim("urunAdi"));
    const bool eskiSurum = anahtar == QLatin1String("surum");
    // The good stokKodu width 123 survives each bad entry, except a different format version.
    QCOMPARE(grid.columnWidth(kolon(model, "stokKodu")), eskiSurum ? tasarim("stokKodu") : 123);
    // SahteGrid starts with both columns visible, so a damaged visibility simply leaves that
    // default in place.
    QCOMPARE(onay.gorunur.value(QStringLiteral("belgeNo")), true);
    QCOMPARE(onay.gorunur.value(QStringLiteral("cariAdi")), true);
    // The close writes good values of this format over the bad ones.
    QVERIFY(depo->sakla());
    QSettings sonra(dosya, QSettings::IniFormat);
    // After saving, the file carries the current format version and a good urunAdi width.
    QCOMPARE(sonra.value(kGrid + QStringLiteral("/surum")).toInt(), grid_duzeni::kSurum);
    QCOMPARE(sonra.value(kGrid + QStringLiteral("/urunAdi/genislik")).toInt(),
             beklenen ? beklenen : tasarim("urunAdi"));
}

void TestGridDuzeni::bozukDosya() {
    const QString dosya = m_dir.file(QStringLiteral("cop.ini"));
    {
        QFile f(dosya);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The explicit length 59 makes the embedded zero bytes part of what is written. Without
        // it, the QByteArray would end at the first zero byte.
        f.write(QByteArray(
            "[Arama\n\x00\x01=\xff\xfe [[[ ]]\nurunGridi\\urunAdi\\genislik=@Variant(\x00\x00\n", 59));
    }
    // Counts the lines of the default log file, or 0 when it cannot be opened. The count shows
    // that the unreadable file is logged exactly once.
    const QString log = varsayilanLogDosyasi();
    const auto satirlar = [&log] {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? f.readAll().count('\n') : 0;
    };
    const auto once = satirlar();
    {
        auto depo = KontrolDurumDeposu::dosyada(dosya);
        QVERIFY(depo->okunamadi());
        QCOMPARE(satirlar(), once + 1); // one log line, no window
        UrunModeli model(urunGridiKolonlari());
        TUrunGridi grid(&model);
        grid.duzeniBagla(*depo, kGrid);
        // With an unreadable store, each column keeps its design width.
        for (const UrunKolonu& k : model.kolonlar())
            QCOMPARE(grid.kolonGenislikleri().value(k.nesneAdi), k.genislik);
        grid.horizontalHeader()->resizeSection(kolon(model, "urunAdi"), 300);
        // Saving over the unreadable file writes a new one, and the part after the block reads 300
        // back from it.
        QVERIFY(depo->sakla());
    }
    // The close wrote a new, readable store.
    auto depo = KontrolDurumDeposu::dosyada(dosya);
    QVERIFY(!depo->okunamadi());
    UrunModeli model(urunGridiKolonlari());
    TUrunGridi grid(&model);
    grid.duzeniBagla(*depo, kGrid);
    QCOMPARE(grid.columnWidth(kolon(model, "urunAdi")), 300);
}

QTEST_MAIN(TestGridDuzeni)
#include "tst_grid_duzeni.moc"
