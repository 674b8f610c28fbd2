// The product grid view offscreen: icons for every coded value, drawing a
// filled grid, Enter and double-click with what the cell asks for, hidden
// columns, and the hint of a cell through the view.
#include "Properties.h"
#include "TedarikciListesi.h"
#include "UrunGridi.h"
#include "UrunIkonlari.h"

#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Two fixed rows. The names and types lists must be the same length, with the first three columns
// as text and the rest as numbers. The parent owns the model. Row A1 carries price 100, ORAN1 10,
// net 90 and 108 with VAT, which hintThroughTheView expects.
UrunModeli* doluModel(QObject* parent) {
    auto* model = new UrunModeli(urunGridiKolonlari(), parent);
    const QStringList adlar{
        QStringLiteral("STOK_KODU"),   QStringLiteral("STOK_ADI"),   QStringLiteral("STOK_DURUM"),
        QStringLiteral("STOK_BAKIYE"), QStringLiteral("TSTOKDURUM"), QStringLiteral("MUADIL"),
        QStringLiteral("KAMPANYA"),    QStringLiteral("IMG"),        QStringLiteral("LISTE_FIAT"),
        QStringLiteral("ORAN1"),       QStringLiteral("NETMALIYET"), QStringLiteral("KDVNETMALIYET")};
    QList<UrunTablosu::Tur> turler(adlar.size(), UrunTablosu::Tur::Sayi);
    turler[0] = turler[1] = turler[2] = UrunTablosu::Tur::Metin;
    model->ac(adlar, turler);
    UrunTablosu t(adlar, turler);
    // Values follow the order of adlar: code, name, status, balance, TSTOKDURUM, MUADIL, KAMPANYA,
    // IMG, then the prices.
    t.satirEkle({QStringLiteral("A1"), QStringLiteral("BİR"), QStringLiteral("1VAR"), 5.0, 0.0, 1.0, 2.0, 1.0,
                 100.0, 10.0, 90.0, 108.0});
    t.satirEkle({QStringLiteral("A2"), QStringLiteral("İKİ"), QStringLiteral("3TOP"), 0.0, 1.0, 0.0, 0.0, 0.0,
                 50.0, 0.0, 50.0, 60.0});
    model->ekle(t);
    return model;
}

} // namespace

class TestUrunGridi : public QObject {
    Q_OBJECT

private slots:
    void everyCodedValueHasAnIcon_data();
    void everyCodedValueHasAnIcon();
    void drawsAndReportsRows();
    void hintThroughTheView();
    void supplierList();
    void showsTheConfiguredColours();
};

// Covers every stock status code and every non-empty subset of the digits 1 to 4 in ascending
// order, such as "134", plus keys 1 and 2 for the other tables.
void TestUrunGridi::everyCodedValueHasAnIcon_data() {
    QTest::addColumn<int>("tablo");
    QTest::addColumn<QString>("anahtar");
    for (const char* k : {"1VAR", "5YOK", "2KRT", "3YOL", "4SU", "3ARA", "3MAL", "3TOP"})
        QTest::newRow(k) << int(IkonTablosu::StokDurum) << QString::fromLatin1(k);
    for (const char* k :
         {"1", "2", "3", "4", "12", "13", "14", "23", "24", "34", "123", "124", "134", "234", "1234"})
        QTest::newRow(qPrintable(QStringLiteral("alim ") + QString::fromLatin1(k)))
            << int(IkonTablosu::AlimSepet) << QString::fromLatin1(k);
    QTest::newRow("muadil 1") << int(IkonTablosu::Muadil) << "1";
    QTest::newRow("muadil 2") << int(IkonTablosu::Muadil) << "2";
    QTest::newRow("kampanya 1") << int(IkonTablosu::Kampanya) << "1";
    QTest::newRow("kampanya 2") << int(IkonTablosu::Kampanya) << "2";
    QTest::newRow("tamamlayici") << int(IkonTablosu::Tamamlayici) << "1";
    QTest::newRow("kmp aciklama") << int(IkonTablosu::KmpAciklama) << "1";
    QTest::newRow("not") << int(IkonTablosu::Not) << "1";
    QTest::newRow("fabrika") << int(IkonTablosu::Fabrika) << "1";
    QTest::newRow("resim") << int(IkonTablosu::Resim) << "1";
}

// Each key must give a 16-pixel-high image, and an empty key a null pixmap.
void TestUrunGridi::everyCodedValueHasAnIcon() {
    QFETCH(int, tablo);
    QFETCH(QString, anahtar);
    const QPixmap p = UrunIkonlari::ikon(IkonTablosu(tablo), anahtar);
    QVERIFY(!p.isNull());
    QCOMPARE(p.height(), 16);
    QVERIFY(UrunIkonlari::ikon(IkonTablosu(tablo), QString()).isNull());
}

// The grid must paint a filled model and use a 35-pixel header. Enter reports the current row,
// here 1. A double-click reports which action the cell asks for: the equivalent column gives
// Muadil, and the name column gives SepeteEkle with the row.
void TestUrunGridi::drawsAndReportsRows() {
    QWidget pencere;
    UrunModeli* model = doluModel(&pencere);
    TUrunGridi grid(model, &pencere);
    grid.resize(900, 300);
    pencere.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pencere));
    QVERIFY(!grid.grab().isNull());
    QCOMPARE(grid.horizontalHeader()->height(), 35);

    const QList<UrunKolonu>& k = model->kolonlar();
    QVERIFY(grid.isColumnHidden(kolonBul(k, QStringLiteral("aciklama"))));
    QVERIFY(!grid.isColumnHidden(kolonBul(k, QStringLiteral("stokKodu"))));

    QSignalSpy enter(&grid, &TUrunGridi::enterBasildi);
    QSignalSpy cift(&grid, &TUrunGridi::ciftTiklandi);
    grid.setCurrentIndex(model->index(1, kolonBul(k, QStringLiteral("stokKodu"))));
    QTest::keyClick(&grid, Qt::Key_Return);
    QCOMPARE(enter.size(), 1);
    QCOMPARE(enter.at(0).at(0).toInt(), 1);

    const QModelIndex muadil = model->index(0, kolonBul(k, QStringLiteral("muadil")));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(muadil).center());
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(muadil).center());
    QCOMPARE(cift.size(), 1);
    QCOMPARE(cift.at(0).at(0).value<CiftTiklama>(), CiftTiklama::Muadil);
    const QModelIndex ad = model->index(1, kolonBul(k, QStringLiteral("urunAdi")));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(ad).center());
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(ad).center());
    QCOMPARE(cift.size(), 2);
    QCOMPARE(cift.at(1).at(0).value<CiftTiklama>(), CiftTiklama::SepeteEkle);
    QCOMPARE(cift.at(1).at(1).toInt(), 1);

    // The catalogue view makes the picture column wide and the rows tall.
    grid.cizici()->katalogGorunum = true;
    // Setting katalogGorunum alone does not resize; kolonlariUygula applies it, making the picture
    // column 200 wide.
    grid.kolonlariUygula();
    QCOMPARE(grid.columnWidth(kolonBul(k, QStringLiteral("resim"))), 200);
    QVERIFY(!grid.grab().isNull());
}

void TestUrunGridi::hintThroughTheView() {
    QWidget pencere;
    UrunModeli* model = doluModel(&pencere);
    TUrunGridi grid(model, &pencere);
    const QList<UrunKolonu>& k = model->kolonlar();
    // From row A1: ORAN1 10 gives "%10+", and NETMALIYET 90 and KDVNETMALIYET 108 appear with
    // comma decimals.
    QCOMPARE(grid.ipucuMetni(model->index(0, kolonBul(k, QStringLiteral("listeFiyati")))),
             QStringLiteral("İskonto : %10+\n\nNet Fiyat : 90,00 TL\nKDV'li Net Fiyat : 108,00 TL"));
    QCOMPARE(grid.ipucuMetni(model->index(1, kolonBul(k, QStringLiteral("stokDurum")))),
             QStringLiteral("Fabrikada var."));
    QCOMPARE(grid.ipucuMetni(model->index(0, kolonBul(k, QStringLiteral("kampanya")))),
             QStringLiteral("Yüzde Kampanyası"));
}

// The first dialog lives in a block so it is destroyed before the second opens.
void TestUrunGridi::supplierList() {
    const QStringList tedarikciler{QStringLiteral("BOSCH"), QStringLiteral("FERODO"),
                                   QStringLiteral("TEXTAR"), QStringLiteral("ÖZÇELİK FREN"),
                                   QStringLiteral("bosch alt")};
    {
        TfrmTedarikciListesi pencere(tedarikciler);
        pencere.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pencere));
        QCOMPARE(pencere.windowTitle(), QStringLiteral("Tedarikçi Listesi"));
        QCOMPARE(pencere.liste()->count(), 5);
        // The key's code finds the upper-case name only.
        QTest::keyRelease(pencere.liste(), Qt::Key_T);
        QCOMPARE(pencere.liste()->currentItem()->text(), QStringLiteral("TEXTAR"));
        QTest::keyRelease(pencere.liste(), Qt::Key_B);
        QCOMPARE(pencere.liste()->currentItem()->text(), QStringLiteral("BOSCH"));
        QTest::mouseClick(pencere.iptalButton(), Qt::LeftButton);
        QCOMPARE(pencere.result(), int(QDialog::Rejected));
        QVERIFY(pencere.secilen().isEmpty());
    }
    TfrmTedarikciListesi pencere(tedarikciler);
    pencere.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pencere));
    QListWidgetItem* ferodo = pencere.liste()->item(1);
    // A single click on an item accepts the dialog and returns that name.
    QTest::mouseClick(pencere.liste()->viewport(), Qt::LeftButton, {},
                      pencere.liste()->visualItemRect(ferodo).center());
    QCOMPARE(pencere.result(), int(QDialog::Accepted));
    QCOMPARE(pencere.secilen(), QStringLiteral("FERODO"));
}

// The settings' grid colours reach the screen: odd rows, even rows and the
// selected row in the colours configured.
void TestUrunGridi::showsTheConfiguredColours() {
    QWidget pencere;
    auto* model = new UrunModeli(urunGridiKolonlari(), &pencere);
    const QStringList adlar{QStringLiteral("STOK_KODU"), QStringLiteral("STOK_ADI")};
    const QList<UrunTablosu::Tur> turler(2, UrunTablosu::Tur::Metin);
    UrunTablosu t(adlar, turler);
    for (const char* kod : {"A1", "A2", "A3"})
        t.satirEkle({QString::fromLatin1(kod), QStringLiteral("X")});
    model->doldur(t);
    TUrunGridi grid(model, &pencere);
    TProperties p;
    // The colours are stored as 0x00BBGGRR, so 0x00336699 is drawn as red 0x99, green 0x66, blue
    // 0x33.
    p.FP_GridFirstColor = 0x00336699; // 0x00BBGGRR
    p.FP_GridNextColor = 0x00CCEEDD;
    p.FP_GridActiveColor = 0x00112233;
    grid.renkleriUygula(p);
    grid.resize(900, 200);
    pencere.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pencere));
    const int kolon = kolonBul(model->kolonlar(), QStringLiteral("urunAdi"));
    // A point of the cell away from its text.
    const auto renk = [&](int satir) {
        const QRect r = grid.visualRect(model->index(satir, kolon));
        // Samples 4 pixels inside the cell's right edge on its middle line, away from the
        // left-aligned text.
        return QColor(grid.viewport()->grab().toImage().pixel(r.right() - 4, r.center().y()));
    };
    // Cleared so that no row is painted as selected: rows 0 and 2 take the first colour and row 1
    // the next.
    grid.selectionModel()->clear();
    QCOMPARE(renk(0), QColor(0x99, 0x66, 0x33));
    QCOMPARE(renk(1), QColor(0xDD, 0xEE, 0xCC));
    QCOMPARE(renk(2), QColor(0x99, 0x66, 0x33));
    // The selected row takes the active colour, 0x00112233 read as red 0x33, green 0x22, blue
    // 0x11.
    grid.selectRow(1);
    QCOMPARE(renk(1), QColor(0x33, 0x22, 0x11));
}

QTEST_MAIN(TestUrunGridi)
#include "tst_urun_gridi.moc"
