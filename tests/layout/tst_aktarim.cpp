// The spreadsheet export: files read back with openpyxl (XLSX) and xlrd
// (XLS), the sheet limit, the flow's extension, overwrite question, cancel
// and failures, and the grid action on a real table view.
#include "DisaAktarma.h"
#include "GridAktarici.h"
#include "OrnekModel.h"
#include "ScriptedPresenter.h"
#include "TestDir.h"

#include <QDateTime>
#include <QDirIterator>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTableView>
#include <QTest>

#include <unistd.h>

namespace {

// Upper- and lower-case Turkish letters together, so one read-back comparison checks that the
// export keeps non-ASCII text in both files.
const QString kTurkce = QStringLiteral("ŞİĞÇÖÜ ışğçöü");

// A long text that needs CONTINUE records in the XLS shared strings.
QString uzunMetin() {
    // Each piece is a Turkish-letter prefix, a counter and a space (for example "ğüşiöç0 ", 8
    // characters), appended until there are at least 10000 characters; left(10000) then cuts it to
    // exactly 10000, so the writer and the comparison in okunanDegerler build the same text.
    QString s;
    for (int i = 0; s.size() < 10000; ++i)
        s += QStringLiteral("ğüşiöç%1 ").arg(i);
    return s.left(10000);
}

// Six rows that cover the kinds of cell; row r of column 0 is "K<r>".
std::unique_ptr<OrnekModel> ornekModel(int satir = 6, int yuklemeParcasi = 0) {
    // The third column carries a grid format, so excelBicimi is used on the way out; the other
    // columns have none and fall back to the defaults checked in okunanDegerler.
    QList<OrnekModel::Kolon> kolonlar = {
        {QStringLiteral("Stok Kodu"), QStringLiteral("STOK_KODU"), {}},
        {QStringLiteral("Açıklama"), QStringLiteral("ACIKLAMA"), {}},
        {QStringLiteral("Tutar"), QStringLiteral("TUTAR"), QStringLiteral(",0.00;-,0.00")},
        {QStringLiteral("Tarih"), QStringLiteral("TARIH"), {}},
        {QStringLiteral("Adet"), QStringLiteral("ADET"), {}},
    };
    const QString uzun = uzunMetin();
    // The lambda keeps the long text by value, so the model still has it after this function
    // returns.
    return std::make_unique<OrnekModel>(
        kolonlar, satir,
        [uzun](int r, int c) -> QVariant {
            // Column 1 cycles through four values by r % 4: Turkish text, a text that looks like a
            // formula, an empty string and a null. Row 2 is replaced by the long text. Column 2
            // cycles through four amounts but is null on row 3. Column 3 alternates a midnight
            // date (even rows) and a date with a time (odd rows). Column 4 is the row number as an
            // integer.
            switch (c) {
            case 0:
                return QStringLiteral("K%1").arg(r);
            case 1: {
                static const QVariant metinler[] = {kTurkce, QStringLiteral("=1+1"), QString(), QVariant()};
                return r == 2 ? QVariant(uzun) : metinler[r % 4];
            }
            case 2: {
                static const double tutarlar[] = {-1234.56, 98765432109.87, 234.45999999999992, 0};
                return r == 3 ? QVariant() : QVariant(tutarlar[r % 4]);
            }
            case 3:
                return r % 2 ? QVariant(QDateTime(QDate(2025, 1, 31), QTime(13, 45, 10)))
                             : QVariant(QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
            default:
                return r;
            }
        },
        yuklemeParcasi);
}

// Runs the Python reader script on the written file and parses its JSON. The result is one object
// per sheet, with name, nrows, rows and last. On a timeout (120 s) or a non-zero exit it logs the
// script's stderr and returns an empty array, so the caller's checks fail instead of crashing on
// bad JSON. satir goes to the script as its own argument.
QJsonArray oku(const QString& yol, int satir = 10) {
    QProcess p;
    p.start(QStringLiteral(PYTHON3), {QStringLiteral(TABLO_OKU), yol, QString::number(satir)});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        qWarning("%s", p.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}

// Row 0 of a sheet is the heading, so data row r is at index r + 1. A cell is an object whose keys
// s, n, d and f hold text, number, date and format; an empty cell comes back as null.
QJsonValue hucre(const QJsonArray& sayfalar, int sayfa, int satir, int kolon) {
    return sayfalar.at(sayfa)[QStringLiteral("rows")][satir][kolon];
}

// Lists bare file names and includes hidden entries, so a leftover temporary file next to the
// target would also show up in the checks.
QStringList klasordekiler(const QString& klasor) {
    QStringList out;
    QDirIterator it(klasor, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    while (it.hasNext())
        out << it.next().section(QLatin1Char('/'), -1);
    return out;
}

} // namespace

// Each test with a _data partner runs once per row that partner adds, reading that row's values
// with QFETCH.
class TestAktarim : public QObject {
    Q_OBJECT
private slots:
    void okunanDegerler_data();
    void okunanDegerler();
    void sayfaSiniri_data();
    void sayfaSiniri();
    void yuklenmekteOlanModelinHepsi_data();
    void yuklenmekteOlanModelinHepsi();
    void yazilamayanYer_data();
    void yazilamayanYer();
    void iptalEskiDosyayiKorur_data();
    void iptalEskiDosyayiKorur();
    void uzantiVeUzerineYazma_data();
    void uzantiVeUzerineYazma();
    void xls256SutundanFazlasiniYazmaz();
    void gridGorunenKolonlarGorselSirada();
    void bicimCevirisi_data();
    void bicimCevirisi();
};

void TestAktarim::okunanDegerler_data() {
    QTest::addColumn<int>("bicim");
    QTest::addColumn<bool>("alanAdlari");
    QTest::newRow("xlsx, grid captions") << int(AktarimBicimi::Xlsx) << false;
    QTest::newRow("xls, field names") << int(AktarimBicimi::Xls) << true;
    QTest::newRow("xls, grid captions") << int(AktarimBicimi::Xls) << false;
}

void TestAktarim::okunanDegerler() {
    QFETCH(int, bicim);
    QFETCH(bool, alanAdlari);
    TestDir dir;
    auto model = ornekModel();
    // tumAlanlar puts field names in the heading row, while gridKolonlari puts the captions of the
    // listed columns there, so the same model checks both kinds of heading.
    const AktarimKaynagi kaynak = alanAdlari ? AktarimKaynagi::tumAlanlar(*model)
                                             : AktarimKaynagi::gridKolonlari(*model, {0, 1, 2, 3, 4});
    // The path is given its final extension first, so the file is written and read back under one
    // name.
    const QString yol = uzantiyiDegistir(dir.file(QStringLiteral("liste")), AktarimBicimi(bicim));
    const Result<bool> sonuc = dosyayaYaz(kaynak, yol, AktarimBicimi(bicim));
    QVERIFY2(sonuc.ok(), qPrintable(sonuc.error().text));
    QVERIFY(*sonuc);

    const QJsonArray s = oku(yol);
    QCOMPARE(s.size(), 1);
    // Six data rows plus the heading give 7.
    QCOMPARE(s.at(0)[QStringLiteral("nrows")].toInt(), 7);
    QCOMPARE(hucre(s, 0, 0, 0)[QStringLiteral("s")].toString(),
             alanAdlari ? QStringLiteral("STOK_KODU") : QStringLiteral("Stok Kodu"));
    QCOMPARE(hucre(s, 0, 0, 1)[QStringLiteral("s")].toString(),
             alanAdlari ? QStringLiteral("ACIKLAMA") : QStringLiteral("Açıklama"));
    // Texts: Turkish letters, a formula-looking text stays text, a long text whole.
    QCOMPARE(hucre(s, 0, 1, 1)[QStringLiteral("s")].toString(), kTurkce);
    // Row 2 of the sheet is data row 1, where r % 4 = 1 picks "=1+1"; it must come back as text,
    // not as a formula.
    QCOMPARE(hucre(s, 0, 2, 1)[QStringLiteral("s")].toString(), QStringLiteral("=1+1"));
    QCOMPARE(hucre(s, 0, 3, 1)[QStringLiteral("s")].toString(), uzunMetin());
    // Empty text and NULL are empty cells.
    QVERIFY(hucre(s, 0, 4, 1).isNull());
    // Data row 3 has a null in column 1 (metinler[3]) and a null amount in column 2 (r == 3).
    QVERIFY(hucre(s, 0, 4, 2).isNull());
    // Amounts: native numbers with the grids' format.
    QCOMPARE(hucre(s, 0, 1, 2)[QStringLiteral("n")].toDouble(), -1234.56);
    // The grid format ",0.00;-,0.00" of the Tutar column comes back converted, as in
    // bicimCevirisi.
    QCOMPARE(hucre(s, 0, 1, 2)[QStringLiteral("f")].toString(), QStringLiteral("#,##0.00;-#,##0.00"));
    QCOMPARE(hucre(s, 0, 2, 2)[QStringLiteral("n")].toDouble(), 98765432109.87);
    // A value that cannot be written exactly in binary has to survive the round trip unchanged,
    // with no rounding to two decimals.
    QCOMPARE(hucre(s, 0, 3, 2)[QStringLiteral("n")].toDouble(), 234.45999999999992);
    // Dates as dates, with the time where there is one.
    QCOMPARE(hucre(s, 0, 1, 3)[QStringLiteral("d")].toString(), QStringLiteral("2024-02-29T00:00:00"));
    // Data row 0 is even, so it holds 2024-02-29 at midnight and gets a date-only format. Data row
    // 1 is odd, so its 13:45:10 brings in the time part.
    QCOMPARE(hucre(s, 0, 1, 3)[QStringLiteral("f")].toString(), QStringLiteral("dd.mm.yyyy"));
    QCOMPARE(hucre(s, 0, 2, 3)[QStringLiteral("d")].toString(), QStringLiteral("2025-01-31T13:45:10"));
    QCOMPARE(hucre(s, 0, 2, 3)[QStringLiteral("f")].toString(), QStringLiteral("dd.mm.yyyy hh:mm:ss"));
    // Integers without decimals.
    QCOMPARE(hucre(s, 0, 6, 4)[QStringLiteral("n")].toDouble(), 5.0);
    QCOMPARE(hucre(s, 0, 6, 4)[QStringLiteral("f")].toString(), QStringLiteral("General"));
}

void TestAktarim::sayfaSiniri_data() {
    QTest::addColumn<int>("bicim");
    QTest::addColumn<int>("satir");
    QTest::addColumn<int>("sinir");
    QTest::addColumn<QList<int>>("sayfaSatirlari");
    // XLS at its real limit: row 65,537 of the data lands on a second sheet.
    QTest::newRow("xls 65537 rows") << int(AktarimBicimi::Xls) << 65537 << kXlsSatirSiniri
                                    << QList<int>{65536, 3};
    QTest::newRow("xls exactly one sheet")
        << int(AktarimBicimi::Xls) << 65535 << kXlsSatirSiniri << QList<int>{65536};
    // With a limit of 10 each sheet takes 9 data rows: 25 rows split as 9 + 9 + 7, which gives
    // {10, 10, 8} with headings.
    QTest::newRow("xlsx small limit") << int(AktarimBicimi::Xlsx) << 25 << 10 << QList<int>{10, 10, 8};
    // An empty model still makes one sheet holding only the heading.
    QTest::newRow("no rows") << int(AktarimBicimi::Xlsx) << 0 << 10 << QList<int>{1};
    QTest::newRow("xls no rows") << int(AktarimBicimi::Xls) << 0 << kXlsSatirSiniri << QList<int>{1};
}

void TestAktarim::sayfaSiniri() {
    QFETCH(int, bicim);
    QFETCH(int, satir);
    QFETCH(int, sinir);
    QFETCH(QList<int>, sayfaSatirlari);
    TestDir dir;
    OrnekModel model(
        {{QStringLiteral("Kod"), QStringLiteral("KOD"), {}}, {QStringLiteral("Adet"), {}, {}}}, satir,
        [](int r, int c) { return c == 0 ? QVariant(QStringLiteral("K%1").arg(r)) : QVariant(r); });
    const AktarimKaynagi kaynak = AktarimKaynagi::gridKolonlari(model, {0, 1});
    const QString yol = uzantiyiDegistir(dir.file(QStringLiteral("buyuk")), AktarimBicimi(bicim));
    // The writers are called directly so the test can pass a small sheet limit and does not need
    // 65536 rows for XLSX.
    const Result<bool> sonuc =
        bicim == int(AktarimBicimi::Xlsx) ? xlsxYaz(kaynak, yol, {}, sinir) : xlsYaz(kaynak, yol, {}, sinir);
    QVERIFY2(sonuc.ok(), qPrintable(sonuc.error().text));
    const QJsonArray s = oku(yol, 2);
    QCOMPARE(s.size(), sayfaSatirlari.size());
    for (int i = 0; i < s.size(); ++i) {
        // Sheets are named Sayfa1, Sayfa2, ... in order.
        QCOMPARE(s.at(i)[QStringLiteral("name")].toString(), QStringLiteral("Sayfa%1").arg(i + 1));
        QCOMPARE(s.at(i)[QStringLiteral("nrows")].toInt(), sayfaSatirlari.at(i));
        QCOMPARE(hucre(s, i, 0, 0)[QStringLiteral("s")].toString(), QStringLiteral("Kod")); // heading again
    }
    if (satir > 0) {
        const QJsonArray son = s.last()[QStringLiteral("last")].toArray();
        // The last row of the last sheet must be the model's last row, so no row is lost or
        // repeated at the sheet breaks.
        QCOMPARE(son.at(0)[QStringLiteral("s")].toString(), QStringLiteral("K%1").arg(satir - 1));
        QCOMPARE(son.at(1)[QStringLiteral("n")].toInt(), satir - 1);
    }
}

void TestAktarim::yuklenmekteOlanModelinHepsi_data() {
    QTest::addColumn<int>("bicim");
    QTest::newRow("xlsx") << int(AktarimBicimi::Xlsx);
    QTest::newRow("xls") << int(AktarimBicimi::Xls);
}

void TestAktarim::yuklenmekteOlanModelinHepsi() {
    QFETCH(int, bicim);
    TestDir dir;
    // 1000 rows handed out 64 at a time, so only the first part is loaded before the export.
    auto model = ornekModel(1000, 64);
    QCOMPARE(model->rowCount(), 64);
    DisaAktarma aktarma([&](const QString&) { return dir.file(QStringLiteral("hepsi")); });
    const Result<bool> sonuc = aktarma.aktar(AktarimKaynagi::tumAlanlar(*model), AktarimBicimi(bicim));
    QVERIFY2(sonuc.ok(), qPrintable(sonuc.error().text));
    const QJsonArray s = oku(aktarma.yazilanDosya(), 1);
    // The export has to fetch every part: 1000 data rows plus the heading, ending at K999.
    QCOMPARE(s.at(0)[QStringLiteral("nrows")].toInt(), 1001);
    QCOMPARE(s.at(0)[QStringLiteral("last")][0][QStringLiteral("s")].toString(), QStringLiteral("K999"));
}

void TestAktarim::yazilamayanYer_data() {
    QTest::addColumn<int>("bicim");
    QTest::addColumn<bool>("saltOkunur"); // else a folder that does not exist
    QTest::newRow("xlsx, read-only folder") << int(AktarimBicimi::Xlsx) << true;
    QTest::newRow("xls, read-only folder") << int(AktarimBicimi::Xls) << true;
    QTest::newRow("xlsx, no such folder") << int(AktarimBicimi::Xlsx) << false;
    QTest::newRow("xls, no such folder") << int(AktarimBicimi::Xls) << false;
}

void TestAktarim::yazilamayanYer() {
    QFETCH(int, bicim);
    QFETCH(bool, saltOkunur);
    // root can write into a folder without write permission, so this case would not fail for root.
    if (saltOkunur && ::geteuid() == 0)
        QSKIP("root writes into a read-only folder");
    TestDir dir;
    const QString klasor = dir.file(QStringLiteral("kilitli"));
    QVERIFY(QDir().mkpath(klasor));
    if (saltOkunur)
        QVERIFY(QFile::setPermissions(klasor, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const QString yol =
        saltOkunur ? klasor + QStringLiteral("/liste") : klasor + QStringLiteral("/yok/liste");
    auto model = ornekModel();
    ScriptedPresenter presenter;
    DisaAktarma aktarma([&](const QString&) { return yol; });
    const Result<bool> sonuc = aktarma.aktar(AktarimKaynagi::tumAlanlar(*model), AktarimBicimi(bicim));
    // Write permission is restored before any check, so a failing check still leaves a folder
    // TestDir can remove.
    QFile::setPermissions(klasor, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY(!sonuc.ok());
    // The message names the file and the reason.
    QVERIFY2(sonuc.error().text.contains(uzantiyiDegistir(yol, AktarimBicimi(bicim))),
             qPrintable(sonuc.error().text));
    QVERIFY2(sonuc.error().text.contains(QStringLiteral("yazılamadı: ")), qPrintable(sonuc.error().text));
    // A reason must follow "yazılamadı: ", not an empty string.
    QVERIFY(!sonuc.error().text.endsWith(QStringLiteral(": ")));
    // A failed write leaves neither a partial nor a temporary file behind.
    QCOMPARE(klasordekiler(klasor), QStringList());
    // No question was expected, so verify fails if the flow asked one.
    QVERIFY(presenter.verify());
}

void TestAktarim::iptalEskiDosyayiKorur_data() {
    QTest::addColumn<int>("bicim");
    QTest::addColumn<int>("iptalAni"); // progress calls before the answer turns to cancel
    QTest::newRow("xlsx, at once") << int(AktarimBicimi::Xlsx) << 0;
    QTest::newRow("xlsx, half way") << int(AktarimBicimi::Xlsx) << 3;
    QTest::newRow("xls, at once") << int(AktarimBicimi::Xls) << 0;
    QTest::newRow("xls, at the last call") << int(AktarimBicimi::Xls) << 8;
}

void TestAktarim::iptalEskiDosyayiKorur() {
    QFETCH(int, bicim);
    QFETCH(int, iptalAni);
    TestDir dir;
    const QString yol = uzantiyiDegistir(dir.file(QStringLiteral("eski")), AktarimBicimi(bicim));
    dir.write(QFileInfo(yol).fileName(), "eski içerik");
    auto model = ornekModel(2048);
    int cagri = 0;
    const Result<bool> sonuc = dosyayaYaz(AktarimKaynagi::tumAlanlar(*model), yol, AktarimBicimi(bicim),
                                          [&](qint64, qint64) { return cagri++ < iptalAni; });
    QVERIFY2(sonuc.ok(), qPrintable(sonuc.error().text));
    // A cancel is not an error: the result is ok with the value false.
    QVERIFY(!*sonuc);
    // The callback was called at least iptalAni + 1 times, so the cancelling answer was really
    // reached.
    QVERIFY(cagri > iptalAni);
    QCOMPARE(dir.read(QFileInfo(yol).fileName()), QByteArray("eski içerik"));
    // The old file is untouched and is the only entry, so the cancelled writer left no temporary
    // file.
    QCOMPARE(klasordekiler(dir.path()), QStringList{QFileInfo(yol).fileName()});
}

void TestAktarim::uzantiVeUzerineYazma_data() {
    QTest::addColumn<QString>("yazilan"); // the name typed in the dialog
    QTest::addColumn<QString>("mevcut");  // a file already there ("" none)
    QTest::addColumn<int>("soru");        // -1 no question, 0 answered "Hayır", 1 "Evet"
    QTest::addColumn<QString>("sonuc");   // the file written ("" none)
    QTest::newRow("xls typed, xlsx written") << "a.xls"
                                             << "" << -1 << "a.xlsx";
    QTest::newRow("no extension") << "a"
                                  << "" << -1 << "a.xlsx";
    QTest::newRow("other extension") << "a.b.txt"
                                     << "" << -1 << "a.b.xlsx";
    // The typed name is changed to a.xlsx, which already exists. The dialog did not ask about that
    // name, so the flow asks, and "Hayır" leaves the old file as it was.
    QTest::newRow("replaced name hits a file: no") << "a.xls"
                                                   << "a.xlsx" << 0 << "";
    QTest::newRow("replaced name hits a file: yes") << "a.xls"
                                                    << "a.xlsx" << 1 << "a.xlsx";
    // The typed name is already the final name, so the overwrite was confirmed in the dialog and
    // no second question comes.
    QTest::newRow("the dialog confirmed this name") << "a.xlsx"
                                                    << "a.xlsx" << -1 << "a.xlsx";
    // Only a.xls exists; the written a.xlsx is new, so there is nothing to ask.
    QTest::newRow("typed name exists, other written") << "a.xls"
                                                      << "a.xls" << -1 << "a.xlsx";
}

void TestAktarim::uzantiVeUzerineYazma() {
    QFETCH(QString, yazilan);
    QFETCH(QString, mevcut);
    QFETCH(int, soru);
    QFETCH(QString, sonuc);
    TestDir dir;
    if (!mevcut.isEmpty())
        dir.write(mevcut, "eski");
    ScriptedPresenter presenter;
    if (soru >= 0)
        presenter.expectQuestion(soru == 1, QStringLiteral("Üzerine yazılsın mı?"));
    QString filtre;
    // The callback stands in for the save dialog; it records the filter it is given and returns
    // the typed name.
    DisaAktarma aktarma([&](const QString& f) {
        filtre = f;
        return dir.file(yazilan);
    });
    auto model = ornekModel();
    const Result<bool> r = aktarma.aktar(AktarimKaynagi::gridKolonlari(*model, {0}), AktarimBicimi::Xlsx);
    QVERIFY2(r.ok(), qPrintable(r.error().text));
    QVERIFY(presenter.verify());
    QCOMPARE(filtre, QStringLiteral("Excel (*.xlsx)"));
    // true only when a file was written; refusing the overwrite gives false with no error.
    QCOMPARE(*r, !sonuc.isEmpty());
    if (sonuc.isEmpty()) {
        QCOMPARE(dir.read(mevcut), QByteArray("eski"));
    } else {
        QCOMPARE(aktarma.yazilanDosya(), dir.file(sonuc));
        QCOMPARE(oku(dir.file(sonuc)).at(0)[QStringLiteral("nrows")].toInt(), 7);
    }
}

void TestAktarim::xls256SutundanFazlasiniYazmaz() {
    TestDir dir;
    QList<OrnekModel::Kolon> kolonlar;
    for (int i = 0; i < 257; ++i)
        kolonlar.append({QStringLiteral("K%1").arg(i), QStringLiteral("K%1").arg(i), {}});
    // Cell (r, c) holds r * 1000 + c, so each cell can be checked from its position.
    OrnekModel genis(kolonlar, 3, [](int r, int c) { return r * 1000 + c; });
    DisaAktarma aktarma([&](const QString&) { return dir.file(QStringLiteral("genis")); });
    const Result<bool> xls = aktarma.aktar(AktarimKaynagi::tumAlanlar(genis), AktarimBicimi::Xls);
    QVERIFY(!xls.ok());
    QVERIFY2(xls.error().text.contains(QStringLiteral("en çok 256 sütun")), qPrintable(xls.error().text));
    QVERIFY2(xls.error().text.contains(QStringLiteral("257")), qPrintable(xls.error().text));
    // The column check fails before any file is created.
    QCOMPARE(klasordekiler(dir.path()), QStringList());
    // The grid export has room for them.
    const Result<bool> xlsx = aktarma.aktar(AktarimKaynagi::tumAlanlar(genis), AktarimBicimi::Xlsx);
    QVERIFY2(xlsx.ok() && *xlsx, qPrintable(xlsx.error().text));
    // Sheet row 2 is data row 1, and column 256 is the 257th column: 1 * 1000 + 256 = 1256.
    QCOMPARE(oku(aktarma.yazilanDosya()).at(0)[QStringLiteral("rows")][2][256][QStringLiteral("n")].toInt(),
             1256);
}

void TestAktarim::gridGorunenKolonlarGorselSirada() {
    TestDir dir;
    auto model = ornekModel();
    QTableView grid;
    grid.setModel(model.get());
    // Logical column 4 is moved to visual position 0. With column 1 hidden, the visible logical
    // columns in visual order are {4, 0, 2, 3}.
    grid.horizontalHeader()->moveSection(4, 0); // "Adet" first
    grid.setColumnHidden(1, true);              // "Açıklama" hidden
    grid.show();
    QCOMPARE(GridAktarici::gorunenKolonlar(grid), (QList<int>{4, 0, 2, 3}));

    ScriptedPresenter presenter;
    // The dialog returns grid.xls, but the grid export writes XLSX, so the file is read back as
    // grid.xlsx.
    GridAktarici aktarici([&](const QString&) { return dir.file(QStringLiteral("grid.xls")); });
    QVERIFY(aktarici.gridiAktar(&grid));
    // Painting must be back on after the export, which may turn updates off while it runs.
    QVERIFY(grid.updatesEnabled());
    const QJsonArray s = oku(dir.file(QStringLiteral("grid.xlsx")));
    const QJsonArray baslik = s.at(0)[QStringLiteral("rows")][0].toArray();
    QStringList basliklar;
    for (const QJsonValue& v : baslik)
        basliklar << v[QStringLiteral("s")].toString();
    QCOMPARE(basliklar, (QStringList{QStringLiteral("Adet"), QStringLiteral("Stok Kodu"),
                                     QStringLiteral("Tutar"), QStringLiteral("Tarih")}));
    // The data-set export writes every field by name, hidden ones too.
    GridAktarici veri([&](const QString&) { return dir.file(QStringLiteral("veri")); });
    // The data-set export ends up with the .xls extension under the name "veri" and heads the
    // hidden Açıklama column by its field name.
    QVERIFY(veri.veriKumesiniAktar(&grid));
    QCOMPARE(oku(dir.file(QStringLiteral("veri.xls")))
                 .at(0)[QStringLiteral("rows")][0][1][QStringLiteral("s")]
                 .toString(),
             QStringLiteral("ACIKLAMA"));
    // A failure is shown as a caution and the grid paints again.
    GridAktarici hatali([&](const QString&) { return dir.file(QStringLiteral("yok/grid")); });
    QVERIFY(!hatali.gridiAktar(&grid));
    QVERIFY(grid.updatesEnabled());
    QVERIFY(presenter.lastMessage().startsWith(QStringLiteral("Hata : ")));
    QCOMPARE(presenter.lastKind(), int(MesajDikkat));
    QVERIFY(presenter.verify());
}

void TestAktarim::bicimCevirisi_data() {
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("excel");
    QTest::newRow("amount") << ",0.00;-,0.00"
                            << "#,##0.00;-#,##0.00";
    // Same as the amount format, but with no decimals: the trailing dot adds none.
    QTest::newRow("whole number") << ",0.;-,0."
                                  << "#,##0;-#,##0";
    QTest::newRow("plain decimals") << "0.000"
                                    << "0.000";
    // Only the month letters change case (MM to mm), and HH becomes hh in the next row; day and
    // year letters stay the same.
    QTest::newRow("date") << "dd.MM.yyyy"
                          << "dd.mm.yyyy";
    QTest::newRow("date and time") << "dd.MM.yyyy HH:mm"
                                   << "dd.mm.yyyy hh:mm";
    QTest::newRow("none") << ""
                          << "";
}

void TestAktarim::bicimCevirisi() {
    QFETCH(QString, grid);
    QFETCH(QString, excel);
    QCOMPARE(excelBicimi(grid), excel);
}

QTEST_MAIN(TestAktarim)
#include "tst_aktarim.moc"
