// The quick order window against the stand-in server, used as a dealer
// would: paste a list copied from a spreadsheet, correct the lines that
// were not found, add, and find the basket with every line and its totals;
// files that cannot be read change nothing; XLSX and XLS files are read.
#include "AktarimKaynagi.h"
#include "DisaAktarma.h"
#include "HizliSiparis.h"
#include "HizliSiparisPenceresi.h"
#include "ProgramUser.h"
#include "Properties.h"
#include "SepetDeposu.h"
#include "StandinServer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <xlsxwriter.h>

using namespace Qt::StringLiterals;

class TestHizliSiparisPenceresi : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void dealerPastesFixesAndAdds();
    void cancelBetweenBatchesKeepsTheRest();
    void filesThatCannotBeReadChangeNothing();
    void spreadsheetFilesAreRead_data();
    void spreadsheetFilesAreRead();
    void workbookWithTextsInsideCellsIsRefused();

private:
    QString bosCari();
    QStringList urunler(int n, int bas = 0);

    std::unique_ptr<StandinServer> m_server;
    QSqlDatabase m_db;
    // How many customers bosCari has handed out so far.
    int m_cariSira = 0;
    TProperties m_props;
};

namespace {

// A user whose user code and customer code are the same cari, with SiparisGecebilme set so adding
// to the basket is allowed.
TProgramUser bayi(const QString& cari) {
    TProgramUser u;
    u.KullaniciKodu = cari;
    u.CariKodu = cari;
    u.Plasiyermi = u"H"_s;
    u.TerninalNo = 1;
    u.SiparisGecebilme = true;
    return u;
}

// The window with its logic, the messages it gave and the errors it reported.
struct Kurulum {
    // Members are built in declaration order: user comes before depo and mantik, which are given
    // it, and mantik before pencere; reordering the fields would hand them objects not yet
    // constructed.
    TProgramUser user;
    THizliSiparisDeposu depo;
    THizliSiparis mantik;
    // Messages the window showed through the mesaj callback, in order.
    QStringList mesajlar;
    // Texts of the sql::Error values reported through the hata callback.
    QStringList hatalar;
    THizliSiparisPenceresi pencere;
    Kurulum(const QSqlDatabase& db, const TProgramUser& u, const TProperties& props)
        : user(u)
        , depo([db] { return db; }, user)
        , mantik(depo, user, props)
        , pencere(mantik, baglantilar()) {}
    // The callbacks capture this, so whatever the window reports lands in this Kurulum's lists.
    THizliSiparisPenceresi::Baglantilar baglantilar() {
        THizliSiparisPenceresi::Baglantilar b;
        b.mesaj = [this](const QString& m) { mesajlar << m; };
        b.hata = [this](const sql::Error& e) { hatalar << e.text; };
        return b;
    }
};

} // namespace

void TestHizliSiparisPenceresi::initTestCase() {
    m_server = std::make_unique<StandinServer>();
    QVERIFY2(m_server->isValid(), qPrintable(m_server->errorString()));
    m_db = m_server->openDatabase(u"hizliPencere"_s);
    QVERIFY(m_db.isOpen());
    // Minimum 1, no cartons, a price and stock: every product can be added.
    for (
        const QString& sql :
        {u"UPDATE TB_STOKSABIT SET BR1_PAYDA = 1, BR2_PAYDA = 1, LISTE_FIAT = 40, KAMPANYA = 0"_s,
         u"UPDATE TB_STOKDEPO SET TEDARIK_SEKLI = 0, DEVIR_MIKTAR = 500, GIRIS_MIKTAR = 0, CIKIS_MIKTAR = 0"_s}) {
        // Each update must succeed, or every later test would find products that cannot be added.
        const QSqlQuery q = StandinServer::query(m_db, sql);
        QVERIFY2(!q.lastError().isValid(), qPrintable(q.lastError().text()));
    }
}

// Lists the customers with no basket rows and a non-empty KOSUL_KODU in code order, returns the
// one at position m_cariSira and advances it; if the list is too short it returns an empty string.
QString TestHizliSiparisPenceresi::bosCari() {
    QSqlQuery q = StandinServer::query(
        m_db, u"SELECT CARI_KOD FROM TB_CARISABIT WHERE CARI_KOD NOT IN (SELECT cari_kodu FROM tb_sepet) AND "
              "KOSUL_KODU <> '' ORDER BY CARI_KOD"_s);
    for (int i = 0; q.next(); ++i)
        if (i == m_cariSira) {
            ++m_cariSira;
            return q.value(0).toString();
        }
    return {};
}

// Returns up to n product codes in STOK_KODU order, skipping the first bas; the tests take ranges
// starting at 0, 20, 5, 10 and 3.
QStringList TestHizliSiparisPenceresi::urunler(int n, int bas) {
    QStringList r;
    QSqlQuery q = StandinServer::query(
        m_db, u"SELECT STOK_KODU FROM TB_STOKSABIT ORDER BY STOK_KODU OFFSET ? ROWS FETCH NEXT ? ROWS ONLY"_s,
        {bas, n});
    while (q.next())
        r << q.value(0).toString();
    return r;
}

void TestHizliSiparisPenceresi::dealerPastesFixesAndAdds() {
    const QString cari = bosCari();
    Kurulum k(m_db, bayi(cari), m_props);
    const QStringList kodlar = urunler(200);
    QCOMPARE(kodlar.size(), 200);
    // 198 lines as a spreadsheet gives them (tab, a header), two of them
    // mistyped.
    QString metin = u"Parça No\tÜrün\tAdet\r\n"_s;
    for (int i = 0; i < 200; ++i) {
        QString kod = kodlar[i];
        if (i == 17)
            kod = u"XX"_s + kod;
        if (i == 150)
            kod = u"YY-"_s + kod;
        // The quantity cycles 1, 2, 3, 4 with the line index, and the middle cell holds the
        // product text, which the header word "Ürün" leaves unused.
        metin += kod + u"\tparça "_s + QString::number(i) + u'\t' + QString::number(1 + i % 4) + u"\r\n"_s;
    }
    k.pencere.metinYukle(metin);
    QVERIFY(k.hatalar.isEmpty());
    // The model holds all 200 lines, the two not found ones included; only 198 are ready to add.
    QCOMPARE(k.pencere.model()->rowCount(), 200);
    QCOMPARE(k.mantik.eklenecekSayisi(), 198);
    QCOMPARE(k.mantik.sayi(THizliSiparis::Durum::Bulunamadi), 2);
    QVERIFY2(k.pencere.ozetLabel()->text().contains(u"2 bulunamadı"_s),
             qPrintable(k.pencere.ozetLabel()->text()));
    // The header row was recognised, and one column combo is shown for each of the three columns.
    QVERIFY(k.pencere.baslikCheckBox()->isChecked());
    QCOMPARE(k.pencere.kolonCombolari().size(), 3);
    QVERIFY(k.pencere.sepeteEkleButton()->isEnabled());

    // The two lines corrected in the grid's code cells.
    for (int satir : {17, 150}) {
        // Writing the right code into the GirilenKod cell looks the line up again, so the count of
        // lines to add goes from 198 to 200.
        const QModelIndex kod = k.pencere.model()->index(satir, THizliSiparisModeli::GirilenKod);
        QVERIFY(k.pencere.model()->setData(kod, kodlar[satir]));
    }
    QCOMPARE(k.mantik.eklenecekSayisi(), 200);

    QTest::mouseClick(k.pencere.sepeteEkleButton(), Qt::LeftButton);
    QVERIFY2(k.hatalar.isEmpty(), qPrintable(k.hatalar.join(u'\n')));
    QCOMPARE(k.mesajlar, QStringList{u"200 yeni satır eklendi, 0 satır güncellendi."_s});
    // The window reports 200 lines written and the progress bar stands at 200, after which the add
    // button is disabled.
    QCOMPARE(k.pencere.yazilanSatir(), 200);
    QCOMPARE(k.pencere.ilerlemeCubugu()->value(), 200);
    QVERIFY(!k.pencere.sepeteEkleButton()->isEnabled());

    // The basket as the basket page lists it: 200 lines, their quantities,
    // and totals.
    TProgramUser u = bayi(cari);
    TSepetDeposu sepet([this] { return m_db; }, u);
    const auto liste = sepet.listele(true);
    QVERIFY(liste);
    QCOMPARE(liste->satirlar.size(), 200);
    const int miktarKolonu = int(liste->kolonlar.indexOf(u"miktar"_s));
    double toplam = 0;
    for (const auto& s : liste->satirlar)
        toplam += s[miktarKolonu].toDouble();
    // 200 lines cycling 1 to 4 are 50 rounds of 10, so the expected quantity is 500, and at a list
    // price of 40 with no campaign the gross is 20000.
    double beklenen = 0;
    for (int i = 0; i < 200; ++i)
        beklenen += 1 + i % 4;
    QCOMPARE(toplam, beklenen);
    QVERIFY(liste->toplamlar.brutTutar > 0);
    QCOMPARE(liste->toplamlar.brutTutar, beklenen * 40);
}

// Pressing İptal after a batch keeps what that batch wrote.
void TestHizliSiparisPenceresi::cancelBetweenBatchesKeepsTheRest() {
    const QString cari = bosCari();
    Kurulum k(m_db, bayi(cari), m_props);
    QString metin;
    const QStringList kodlar = urunler(260, 20);
    for (const QString& kod : kodlar)
        metin += kod + u";3\n"_s;
    k.pencere.metinYukle(metin);
    QCOMPARE(k.mantik.eklenecekSayisi(), 260);
    // "İptal" pressed while the first batch (500 lines, so all of them) is
    // written: what was written stays, nothing is lost.
    k.pencere.partiSonrasi = [&k] {
        QVERIFY(k.pencere.iptalButton()->isEnabled());
        QTest::mouseClick(k.pencere.iptalButton(), Qt::LeftButton);
    };
    k.pencere.sepeteEkle();
    // All 260 lines went in the single batch, so all are written, and afterwards the cancel button
    // is disabled.
    QCOMPARE(k.pencere.yazilanSatir(), 260);
    QVERIFY(!k.pencere.iptalButton()->isEnabled());
    // The rows are counted in tb_sepet itself, not taken from what the window reports.
    QCOMPARE(
        StandinServer::scalar(m_db, u"SELECT COUNT(*) FROM tb_sepet WHERE cari_kodu = ?"_s, {cari}).toInt(),
        260);
}

void TestHizliSiparisPenceresi::filesThatCannotBeReadChangeNothing() {
    Kurulum k(m_db, bayi(bosCari()), m_props);
    const QStringList kodlar = urunler(3, 5);
    // The join leaves the last code without a quantity, so ";2\n" is appended: three lines of
    // quantity 2.
    k.pencere.metinYukle(kodlar.join(u";2\n"_s) + u";2\n"_s);
    QCOMPARE(k.pencere.model()->rowCount(), 3);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Not a spreadsheet: bytes with NULs.
    QFile ikili(dir.filePath(u"resim.csv"_s));
    QVERIFY(ikili.open(QIODevice::WriteOnly));
    QByteArray veri(4096, '\0');
    for (int i = 0; i < veri.size(); ++i)
        veri[i] = char((i * 37) & 0xff);
    ikili.write(veri);
    ikili.close();
    // A ZIP that is not a workbook.
    QFile zip(dir.filePath(u"liste.xlsx"_s));
    QVERIFY(zip.open(QIODevice::WriteOnly));
    // Only the four-byte ZIP signature is real; what follows is plain text.
    zip.write(QByteArrayLiteral("PK\x03\x04 not really a zip file"));
    zip.close();
    // Too large (a sparse file).
    QFile buyuk(dir.filePath(u"buyuk.csv"_s));
    QVERIFY(buyuk.open(QIODevice::WriteOnly));
    // resize grows the file to 50 MiB without writing data; the expected message shows it as "50,0
    // MB" against a 20 MB limit.
    QVERIFY(buyuk.resize(50LL * 1024 * 1024));
    buyuk.close();

    k.pencere.dosyaYukle(ikili.fileName());
    k.pencere.dosyaYukle(zip.fileName());
    k.pencere.dosyaYukle(buyuk.fileName());
    k.pencere.dosyaYukle(dir.filePath(u"yok.csv"_s));
    // One message per call, in call order, and none of them clears the three lines read before.
    QCOMPARE(k.mesajlar.size(), 4);
    QCOMPARE(k.mesajlar[0], u"Dosya okunamadı: bir CSV, XLSX ya da XLS tablosu değil."_s);
    QVERIFY2(k.mesajlar[1].startsWith(u"Dosya okunamadı: XLSX"_s), qPrintable(k.mesajlar[1]));
    QCOMPARE(k.mesajlar[2], u"Dosya çok büyük (50,0 MB); en fazla 20 MB okunur."_s);
    QVERIFY(k.mesajlar[3].startsWith(u"Dosya bulunamadı: "_s));
    // The lines read before are still there.
    QCOMPARE(k.pencere.model()->rowCount(), 3);
    QCOMPARE(k.mantik.eklenecekSayisi(), 3);
}

void TestHizliSiparisPenceresi::spreadsheetFilesAreRead_data() {
    QTest::addColumn<QString>("bicim");
    // The same workbook content is written in two formats, and both must load without any message.
    QTest::newRow("xlsx as spreadsheet programs write it") << u"xlsx"_s;
    QTest::newRow("xls of the program's own export") << u"xls"_s;
}

void TestHizliSiparisPenceresi::spreadsheetFilesAreRead() {
    QFETCH(QString, bicim);
    const QStringList kodlar = urunler(4, 10);
    QCOMPARE(kodlar.size(), 4);
    QTemporaryDir dir;
    const QString yol = dir.filePath(u"liste."_s + bicim);
    // A header, codes as text, quantities as numbers, a note with Turkish
    // letters.
    if (bicim == u"xlsx") {
        // Shared strings, as spreadsheet programs save a workbook.
        lxw_workbook* wb = workbook_new(QFile::encodeName(yol).constData());
        lxw_worksheet* ws = workbook_add_worksheet(wb, "Liste");
        worksheet_write_string(ws, 0, 0, "Stok Kodu", nullptr);
        worksheet_write_string(ws, 0, 1, "Miktar", nullptr);
        worksheet_write_string(ws, 0, 2, "Not", nullptr);
        for (int i = 0; i < 4; ++i) {
            // Codes are written as strings, quantities 2 to 5 as numbers.
            worksheet_write_string(ws, lxw_row_t(i + 1), 0, kodlar[i].toUtf8().constData(), nullptr);
            worksheet_write_number(ws, lxw_row_t(i + 1), 1, i + 2, nullptr);
            worksheet_write_string(ws, lxw_row_t(i + 1), 2, u"şöför ığdır %1"_s.arg(i).toUtf8().constData(),
                                   nullptr);
        }
        // workbook_close is what writes the file to disk, so its result is checked before the file
        // is read.
        QCOMPARE(int(workbook_close(wb)), int(LXW_NO_ERROR));
    } else {
        QStandardItemModel tablo(4, 3);
        tablo.setHorizontalHeaderLabels({u"Stok Kodu"_s, u"Miktar"_s, u"Not"_s});
        for (int i = 0; i < 4; ++i) {
            tablo.setData(tablo.index(i, 0), kodlar[i]);
            tablo.setData(tablo.index(i, 1), i + 2);
            tablo.setData(tablo.index(i, 2), u"şöför ığdır %1"_s.arg(i));
        }
        // The XLS file is written by the program's own export from a model whose header labels
        // name the columns.
        const Result<bool> yazildi = dosyayaYaz(AktarimKaynagi::tumAlanlar(tablo), yol, AktarimBicimi::Xls);
        QVERIFY2(yazildi, qPrintable(yazildi.error().text));
    }

    Kurulum k(m_db, bayi(bosCari()), m_props);
    k.pencere.dosyaYukle(yol);
    QVERIFY2(k.mesajlar.isEmpty(), qPrintable(k.mesajlar.join(u'\n')));
    QCOMPARE(k.pencere.model()->rowCount(), 4);
    for (int i = 0; i < 4; ++i) {
        // satirlar() is in file order without the header row, so line i holds the code of row i +
        // 1.
        const THizliSiparis::Satir& s = k.mantik.satirlar()[i];
        QCOMPARE(s.girdi.stokKodu, kodlar[i]);
        QCOMPARE(s.miktar, i + 2);
        QCOMPARE(s.girdi.aciklama, u"şöför ığdır %1"_s.arg(i));
        // The codes are real products, so each line is found.
        QCOMPARE(s.durum, THizliSiparis::Durum::Bulundu);
    }
}

void TestHizliSiparisPenceresi::workbookWithTextsInsideCellsIsRefused() {
    // The program's own XLSX export writes its texts inside the cells,
    // which the XLSX reader passes over: the file is refused as a whole
    // rather than read without its part numbers.
    QStandardItemModel tablo(1, 2);
    tablo.setHorizontalHeaderLabels({u"Stok Kodu"_s, u"Miktar"_s});
    tablo.setData(tablo.index(0, 0), urunler(1, 3).value(0));
    tablo.setData(tablo.index(0, 1), 2);
    QTemporaryDir dir;
    const QString yol = dir.filePath(u"aktarim.xlsx"_s);
    // gridKolonlari exports columns 0 and 1 of the model as XLSX through the program's own writer.
    const Result<bool> yazildi =
        dosyayaYaz(AktarimKaynagi::gridKolonlari(tablo, {0, 1}), yol, AktarimBicimi::Xlsx);
    QVERIFY2(yazildi, qPrintable(yazildi.error().text));
    Kurulum k(m_db, bayi(bosCari()), m_props);
    k.pencere.dosyaYukle(yol);
    QCOMPARE(k.mesajlar,
             QStringList{
                 u"Dosyadaki metin hücreleri okunamadı. Dosyayı tablo programında açıp yeniden kaydediniz ya "
                 "da CSV olarak kaydediniz."_s});
    // The refused workbook leaves the model empty; no lines are read from it without their codes.
    QCOMPARE(k.pencere.model()->rowCount(), 0);
}

// QTEST_MAIN creates an application object, which the window's widgets need.
QTEST_MAIN(TestHizliSiparisPenceresi)
#include "tst_hizli_siparis_penceresi.moc"
