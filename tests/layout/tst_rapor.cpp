// The printable report layer: amounts as the grids print them, variables as
// plain text, the template's errors, and a statement PDF read back with
// pdftotext (poppler-utils).
#include "PdfMetni.h"
#include "RaporCizici.h"
#include "RaporSablonlari.h"
#include "TestDir.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTest>

namespace {

const QString kDusmanca = QStringLiteral("<b>A & B'</b> [TotalPages#] {Bakiye} &amp;");

// A statement of n movements with the variables set.
Rapor ekstre(int n, const QString& isim) {
    // The report is built on the account statement template, given its rows with veriBagla and
    // then every variable it prints; belgeHatalari reuses the result to build reports that differ
    // from it in one way only.
    Rapor r(cariHareketDokumuSablonu());
    RaporVerisi v;
    // The field order matches the value order of each row appended below: date, document number,
    // due date, debit, credit, balance, note. belgeHatalari renames index 5, BAKIYE, to break the
    // data.
    v.alanlar = {QStringLiteral("tarih"),   QStringLiteral("BELGE_NO"), QStringLiteral("VADE_TARIHI"),
                 QStringLiteral("BORC"),    QStringLiteral("ALACAK"),   QStringLiteral("BAKIYE"),
                 QStringLiteral("aciklama")};
    double bakiye = 0;
    for (int i = 0; i < n; ++i) {
        // The first debit, 1234.56, makes a grouped amount appear in the output. Later rows add
        // 10.1 × i and keep a running balance: for n = 2 the rows carry 1234.56 and 10.1, ending
        // at 1244.66.
        const double borc = i == 0 ? 1234.56 : 10.1 * i;
        bakiye += borc;
        // Document numbers are padded to six digits, so i = 7 gives "B000007". Each note ends in
        // its row index so ekstrePdfOkunur can count every row separately.
        v.satirlar.append({QDateTime(QDate(2025, 1, 1).addDays(i), QTime(0, 0)),
                           QStringLiteral("B%1").arg(i, 6, 10, QLatin1Char('0')),
                           QDate(2025, 2, 1).addDays(i), borc, 0.0, bakiye,
                           QStringLiteral("Satış faturası çğışöü %1").arg(i)});
    }
    r.veriBagla(std::move(v));
    r.degiskenAyarla(QStringLiteral("FirmaUnvan"), QStringLiteral("Örnek Yedek Parça A.Ş."));
    r.degiskenAyarla(QStringLiteral("CariKod"), QStringLiteral("BAYI01"));
    r.degiskenAyarla(QStringLiteral("CariIsim"), isim);
    r.degiskenAyarla(QStringLiteral("CariAdres"), QStringLiteral("Atatürk Cad. 1"));
    r.degiskenAyarla(QStringLiteral("CariIL"), QStringLiteral("İSTANBUL"));
    r.degiskenAyarla(QStringLiteral("CariILCE"), QStringLiteral("Şişli"));
    r.degiskenAyarla(QStringLiteral("CariTEL"), QStringLiteral("0212 000 00 00"));
    // Every credit is zero, so the debit total and the balance variable are both the last running
    // balance.
    r.degiskenAyarla(QStringLiteral("ToplamBorc"), paraMetni(bakiye));
    r.degiskenAyarla(QStringLiteral("ToplamAlacak"), paraMetni(0));
    r.degiskenAyarla(QStringLiteral("Bakiye"), paraMetni(bakiye));
    return r;
}

} // namespace

class TestRapor : public QObject {
    Q_OBJECT
private slots:
    void paraMetni_data();
    void paraMetni();
    void belgeHatalari_data();
    void belgeHatalari();
    void degiskenlerDuzMetin();
    void ekstrePdfOkunur();
    void yazilamayanPdf();
};

void TestRapor::paraMetni_data() {
    QTest::addColumn<double>("tutar");
    QTest::addColumn<QString>("metin");
    // The expected text implies rounding to two decimals, with dots grouping thousands and a comma
    // before the decimals. 234.45999999999992 must print as 234,46, not 234,45.
    QTest::newRow("float noise") << 234.45999999999992 << "234,46";
    QTest::newRow("grouping") << 1234.56 << "1.234,56";
    QTest::newRow("negative") << -1234.5 << "-1.234,50";
    QTest::newRow("large") << 98765432109.87 << "98.765.432.109,87";
    QTest::newRow("zero") << 0.0 << "0,00";
    // A negative value that rounds to zero prints without a minus sign.
    QTest::newRow("negative below a cent") << -0.004 << "0,00";
    QTest::newRow("sum of tenths") << 0.1 + 0.2 << "0,30";
}

void TestRapor::paraMetni() {
    QFETCH(double, tutar);
    QFETCH(QString, metin);
    QCOMPARE(::paraMetni(tutar), metin);
}

void TestRapor::belgeHatalari_data() {
    QTest::addColumn<QString>("bozma");
    QTest::addColumn<QString>("hata");
    QTest::newRow("unknown variable") << "bilinmeyen"
                                      << "bu değişken yok: Bilinmeyen";
    QTest::newRow("unset variable") << "ayarlanmamis"
                                    << "değişkeni ayarlanmadı: Bakiye";
    QTest::newRow("missing field") << "alan"
                                   << "verisinde BAKIYE alanı yok";
}

void TestRapor::belgeHatalari() {
    QFETCH(QString, bozma);
    QFETCH(QString, hata);
    // The complete report supplies the data and the variable values. Its document must succeed, so
    // the failure checked below comes only from the single change each row makes.
    Rapor tam = ekstre(2, QStringLiteral("Ad"));
    QVERIFY(tam.belge().ok());
    Rapor r(cariHareketDokumuSablonu());
    RaporVerisi v = tam.veri();
    // The "alan" row renames the sixth field, so the template points at a field the data lacks.
    if (bozma == QStringLiteral("alan"))
        v.alanlar.replace(5, QStringLiteral("BAKIYE_YOK"));
    r.veriBagla(v);
    // Every variable the template declares is copied from the complete report, except Bakiye in
    // the "ayarlanmamis" row.
    for (const QString& ad : r.sablon().degiskenler)
        if (!(bozma == QStringLiteral("ayarlanmamis") && ad == QStringLiteral("Bakiye")))
            r.degiskenAyarla(ad, tam.degisken(ad));
    // This sets a name the template does not declare, which must be reported as an error.
    if (bozma == QStringLiteral("bilinmeyen"))
        r.degiskenAyarla(QStringLiteral("Bilinmeyen"), QStringLiteral("x"));
    const Result<QString> b = r.belge();
    QVERIFY(!b.ok());
    QVERIFY2(b.error().text.contains(hata), qPrintable(b.error().text));
    // Nothing is drawn for a broken report.
    TestDir dir;
    // A report whose document fails must also make the PDF writer fail.
    QVERIFY(!raporuPdfYaz(r, dir.file(QStringLiteral("r.pdf"))).ok());
}

void TestRapor::degiskenlerDuzMetin() {
    const Rapor r = ekstre(1, kDusmanca);
    const Result<QString> b = r.belge();
    QVERIFY2(b.ok(), qPrintable(b.error().text));
    // The value must appear HTML-escaped in the document, never as a live tag.
    QVERIFY(b->contains(kDusmanca.toHtmlEscaped()));
    QVERIFY(!b->contains(QStringLiteral("<b>A")));
}

void TestRapor::ekstrePdfOkunur() {
    TestDir dir;
    const QString yol = dir.file(QStringLiteral("ekstre.pdf"));
    // 140 rows fill at least three pages. The customer name mixes Turkish capitals with kDusmanca,
    // checking both letters and literal text through the PDF.
    const Rapor r = ekstre(140, QStringLiteral("Şükrü Öztürk Ğİ ") + kDusmanca);
    const Result<int> sayfa = raporuPdfYaz(r, yol);
    QVERIFY2(sayfa.ok(), qPrintable(sayfa.error().text));
    QVERIFY2(*sayfa >= 3, qPrintable(QString::number(*sayfa)));
    // The extracted text is searched with regular expressions. In the row pattern, \b keeps "1"
    // from also matching rows 10–19 and 100–139, so each count of 1 means no row was lost or
    // repeated at a page break.
    const QString metin = pdfMetni(yol);
    QVERIFY2(metin.contains(QRegularExpression(QStringLiteral("Sayın\\s+: Şükrü Öztürk Ğİ"))),
             qPrintable(metin.left(2000)));
    QVERIFY(metin.contains(kDusmanca));
    QVERIFY(metin.contains(QStringLiteral("Şişli / İSTANBUL")));
    QVERIFY(metin.contains(QStringLiteral("1.234,56")));
    // Every row once: none lost or repeated where a page ends.
    for (int i = 0; i < 140; ++i)
        QCOMPARE(metin.count(QRegularExpression(QStringLiteral("Satış faturası çğışöü %1\\b").arg(i))), 1);
    // Every page must carry a footer "Sayfa i / n", and no footer may claim a page past the count
    // the writer returned.
    for (int i = 1; i <= *sayfa; ++i)
        QVERIFY2(metin.contains(QStringLiteral("Sayfa %1 / %2").arg(i).arg(*sayfa)),
                 qPrintable(QString::number(i)));
    QVERIFY(!metin.contains(QStringLiteral("Sayfa %1 /").arg(*sayfa + 1)));
    // The column heads on every page.
    QCOMPARE(metin.count(QRegularExpression(QStringLiteral("Tarih\\s+Fiş No\\s+Açıklama"))), *sayfa);
    // The last balance, and the totals under the table.
    double toplam = 1234.56;
    // The total is summed in the same order as in ekstre, so the double matches exactly: 1234.56 +
    // 10.1 × (1 + … + 139) = 1234.56 + 10.1 × 9730 = 99507.56, printed "99.507,56".
    for (int i = 1; i < 140; ++i)
        toplam += 10.1 * i;
    QVERIFY(metin.contains(QStringLiteral("Toplam Borç : ") + ::paraMetni(toplam)));
}

void TestRapor::yazilamayanPdf() {
    TestDir dir;
    const Result<int> sonuc =
        raporuPdfYaz(ekstre(1, QStringLiteral("Ad")), dir.file(QStringLiteral("yok/r.pdf")));
    QVERIFY(!sonuc.ok());
    QVERIFY2(sonuc.error().text.contains(dir.file(QStringLiteral("yok/r.pdf"))),
             qPrintable(sonuc.error().text));
}

QTEST_MAIN(TestRapor)
#include "tst_rapor.moc"
