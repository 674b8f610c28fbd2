// The due-date and ageing logic: the average-due-date calculator as a
// table, and through the real path (query helper, QODBC, FreeTDS, the
// stand-in server) the cheque warning, the printed ageing (its PDF read back
// with pdftotext), the on-screen ageing with its red flags and a customer
// change, and the regional list with and without a representative code.
#include "PdfMetni.h"
#include "ProgramUser.h"
#include "Properties.h"
#include "RaporCizici.h"
#include "ScriptedPresenter.h"
#include "StandinServer.h"
#include "TestDir.h"
#include "VadeHesap.h"
#include "Yaslandirma.h"

#include <QAbstractItemModelTester>
#include <QRegularExpression>
#include <QTest>

#include <cmath>

namespace {

// "10:1000;30:3000": days after the base date and amounts.
QList<std::pair<int, double>> girisler(const QString& metin) {
    // Splits on ';' and drops empty pieces, so a trailing ';' adds nothing. A piece without ':'
    // gets amount 0, because value(1) is then an empty string. Example: "10:1000;30:3000" gives
    // {(10, 1000), (30, 3000)}.
    QList<std::pair<int, double>> out;
    for (const QString& parca : metin.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList p = parca.split(QLatin1Char(':'));
        out.append({p.value(0).toInt(), p.value(1).toDouble()});
    }
    return out;
}

// Removes every white-space character. The parameter is a copy, so the caller's string stays
// unchanged.
QString bosluksuz(QString metin) {
    return metin.remove(QRegularExpression(QStringLiteral("\\s")));
}

// A fixed "today" for the calculator: when every row is gone, the average due date falls back to
// it (see the "deleting the only row clears" row).
const QDate kBugun(2026, 3, 20);

} // namespace

class TestYaslandirma : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void vadeHesabi_data();
    void vadeHesabi();
    void yuvarlama_data();
    void yuvarlama();
    void cekSenetUyarisi_data();
    void cekSenetUyarisi();
    void basiliYaslandirma_data();
    void basiliYaslandirma();
    void yaslandirmaPdf();
    void ekranYaslandirmasiVeMusteriDegisimi();
    void okunamayanBayrak();
    void bolgeListesi_data();
    void bolgeListesi();
    void altBilgi_data();
    void altBilgi();
    void gezinme_data();
    void gezinme();

private:
    // Builds a dealer whose user code is the customer code, or, with plasiyer set, a
    // representative PLS01 marked "E" with representative code P01.
    TProgramUser kullanici(const QString& cari, bool plasiyer = false) const;
    std::unique_ptr<StandinServer> m_server;
    QSqlDatabase m_db;
    TProperties m_props;
};

void TestYaslandirma::initTestCase() {
    m_server = std::make_unique<StandinServer>();
    QVERIFY2(m_server->isValid(), qPrintable(m_server->errorString()));
    m_db = m_server->openDatabase(QStringLiteral("yaslandirma"));
    QVERIFY(m_db.isOpen());
    m_props.FirmaUnvan = QStringLiteral("DEMO YEDEK PARÇA DAĞITIM A.Ş.");
    // The cheque warning is on by default; cekSenetUyarisi turns it off in a copy only.
    m_props.CekSenetBugunUyari = true;
}

TProgramUser TestYaslandirma::kullanici(const QString& cari, bool plasiyer) const {
    TProgramUser u;
    u.CariKodu = cari;
    u.KullaniciKodu = plasiyer ? QStringLiteral("PLS01") : cari;
    u.Plasiyermi = plasiyer ? QStringLiteral("E") : QStringLiteral("H");
    u.CariPlasiyerKodu = plasiyer ? QStringLiteral("P01") : QString();
    return u;
}

void TestYaslandirma::vadeHesabi_data() {
    QTest::addColumn<QDate>("baz");
    QTest::addColumn<QString>("girdi");        // days after the base : amount
    QTest::addColumn<int>("silinen");          // row deleted afterwards, -1 none
    QTest::addColumn<int>("yeniBazGunu");      // base moved by days afterwards, 0 none
    QTest::addColumn<QList<qint64>>("gunler"); // VD_GUN of each row
    QTest::addColumn<double>("toplam");
    QTest::addColumn<double>("agirlik");
    QTest::addColumn<QDate>("ortVade");
    const QDate mart(2026, 3, 1);
    // Each row's VD_GUN is the running weighted average so far: 1000×10 = 10000 gives 10, then
    // (10000 + 3000×30) / 4000 = 100000 / 4000 = 25. Adding 25 days to 1 March gives 26 March.
    QTest::newRow("1 March: 1000 on the 11th, 3000 on the 31st")
        << mart << "10:1000;30:3000" << -1 << 0 << QList<qint64>{10, 25} << 4000.0 << 100000.0
        << QDate(2026, 3, 26);
    // 25000 / 2000 = 12.5, and a tie rounds to the even 12 (13 March). In the next row 27000 /
    // 2000 = 13.5 rounds to 14 (15 March).
    QTest::newRow("12.5 days shows 12") << mart << "10:1000;15:1000" << -1 << 0 << QList<qint64>{10, 12}
                                        << 2000.0 << 25000.0 << QDate(2026, 3, 13);
    QTest::newRow("13.5 days shows 14") << mart << "11:1000;16:1000" << -1 << 0 << QList<qint64>{11, 14}
                                        << 2000.0 << 27000.0 << QDate(2026, 3, 15);
    // Days before the base count negative: (-5000 + 10000) / 2000 = 2.5, which rounds to 2, so 3
    // March.
    QTest::newRow("5 days before the base counts -5")
        << mart << "-5:1000;10:1000" << -1 << 0 << QList<qint64>{-5, 2} << 2000.0 << 5000.0
        << QDate(2026, 3, 3);
    // A zero amount is refused (ekle returns false), so it adds no row, no total and no weight.
    QTest::newRow("amount 0 adds nothing")
        << mart << "10:1000;20:0" << -1 << 0 << QList<qint64>{10} << 1000.0 << 10000.0 << QDate(2026, 3, 11);
    // Deleting index 1 leaves days 10 and 40: (10000 + 80000) / 3000 = 30, giving 31 March. The
    // surviving rows' running averages are recomputed as {10, 30}.
    QTest::newRow("deleting a middle row recomputes")
        << mart << "10:1000;20:1000;40:2000" << 1 << 0 << QList<qint64>{10, 30} << 3000.0 << 90000.0
        << QDate(2026, 3, 31);
    QTest::newRow("deleting the only row clears")
        << mart << "10:1000" << 0 << 0 << QList<qint64>{} << 0.0 << 0.0 << kBugun;
    // Moving the base 10 days later turns the days into 0 and 20: (0 + 60000) / 4000 = 15, and 11
    // March + 15 is still 26 March.
    QTest::newRow("a new base date recomputes")
        << mart << "10:1000;30:3000" << -1 << 10 << QList<qint64>{0, 15} << 4000.0 << 60000.0
        << QDate(2026, 3, 26);
}

void TestYaslandirma::vadeHesabi() {
    QFETCH(QDate, baz);
    QFETCH(QString, girdi);
    QFETCH(int, silinen);
    QFETCH(int, yeniBazGunu);
    QFETCH(QList<qint64>, gunler);
    QFETCH(double, toplam);
    QFETCH(double, agirlik);
    QFETCH(QDate, ortVade);
    // The model wraps the calculator, and the tester checks its consistency on each change. yenile
    // is called after every entry and after the final edits so the row count keeps up with the
    // calculator.
    TVadeHesap hesap(kBugun);
    VadeModeli model(hesap);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    hesap.bazTarihiDegistir(baz);
    for (const auto& [gun, tutar] : girisler(girdi)) {
        // ekle reports whether it took the entry, and that is true exactly for a positive amount
        // in these rows.
        QCOMPARE(hesap.ekle(baz.addDays(gun), tutar), tutar > 0);
        model.yenile();
    }
    if (silinen >= 0)
        hesap.satirSil(silinen);
    if (yeniBazGunu != 0)
        hesap.bazTarihiDegistir(baz.addDays(yeniBazGunu));
    model.yenile();
    QList<qint64> gelen;
    for (const VadeSatiri& s : hesap.satirlar())
        gelen << s.gun;
    QCOMPARE(gelen, gunler);
    QCOMPARE(hesap.toplam(), toplam);
    QCOMPARE(hesap.agirlikliToplam(), agirlik);
    // The overall average day is the last row's running value, or 0 when no row is left.
    QCOMPARE(hesap.ortalamaGun(), gunler.isEmpty() ? 0 : gunler.constLast());
    QCOMPARE(hesap.ortalamaVade(), ortVade);
    QCOMPARE(model.rowCount(), int(gunler.size()));
    // The first row keeps its own figures; the entry numbers run on.
    if (!hesap.satirlar().isEmpty()) {
        // The first row's date is the base plus its own day count, whatever base is current.
        QCOMPARE(hesap.satirlar().constFirst().ortalamaVade,
                 hesap.bazTarihi().addDays(hesap.satirlar().constFirst().gun));
        QCOMPARE(model.index(0, VadeModeli::Gun).data().toString(), QString::number(gunler.constFirst()));
    }
}

void TestYaslandirma::yuvarlama_data() {
    QTest::addColumn<double>("deger");
    QTest::addColumn<qint64>("beklenen");
    // Ties round to the even neighbour (12.5 to 12, 13.5 to 14, -2.5 to -2, -3.5 to -4); other
    // values round to the nearest integer.
    QTest::newRow("12.5") << 12.5 << qint64(12);
    QTest::newRow("13.5") << 13.5 << qint64(14);
    QTest::newRow("12.4") << 12.4 << qint64(12);
    QTest::newRow("12.6") << 12.6 << qint64(13);
    QTest::newRow("-2.5") << -2.5 << qint64(-2);
    QTest::newRow("-3.5") << -3.5 << qint64(-4);
    QTest::newRow("0") << 0.0 << qint64(0);
}

void TestYaslandirma::yuvarlama() {
    QFETCH(double, deger);
    QFETCH(qint64, beklenen);
    QCOMPARE(yuvarlaCifte(deger), beklenen);
}

void TestYaslandirma::cekSenetUyarisi_data() {
    QTest::addColumn<QString>("cari");
    QTest::addColumn<bool>("ayar");
    QTest::addColumn<QString>("mesaj");
    QTest::addColumn<int>("satir");
    QTest::newRow("BAYI01: a cheque due today")
        << "BAYI01" << true
        << "Ödemesi gelen Çek Bulunmaktadır. Senet-Çek bilgilerinize  Finans – Beklemedeki evrak listesi "
           "bölümünden ulaşabilirsiniz "
        << 1;
    QTest::newRow("BAYI04: a bill due today")
        << "BAYI04" << true
        << "Ödemesi gelen Senet Bulunmaktadır. Senet-Çek bilgilerinize  Finans – Beklemedeki evrak listesi "
           "bölümünden ulaşabilirsiniz "
        << 1;
    // No document due: no message, but the pending grid is still opened, with 0 rows.
    QTest::newRow("BAYI05: none") << "BAYI05" << true << "" << 0;
    // Setting off: nothing is shown and the grid is never opened, which the test reports as -1.
    QTest::newRow("setting off: nothing asked") << "BAYI01" << false << "" << -1;
}

void TestYaslandirma::cekSenetUyarisi() {
    QFETCH(QString, cari);
    QFETCH(bool, ayar);
    QFETCH(QString, mesaj);
    QFETCH(int, satir);
    ScriptedPresenter presenter;
    // A copy, so turning the setting off in one row never changes m_props for later tests.
    TProperties props = m_props;
    props.CekSenetBugunUyari = ayar;
    const TProgramUser u = kullanici(cari);
    TYaslandirma y([this] { return m_db; }, u, props);
    const Result<void> r = y.CekSenetUyari();
    // The error text is read only when the Result is a failure.
    QVERIFY2(r, qPrintable(r ? QString() : r.error().text));
    if (mesaj.isEmpty()) {
        QVERIFY(presenter.messages().isEmpty());
    } else {
        QCOMPARE(presenter.messages().size(), 1);
        QCOMPARE(presenter.lastMessage(), mesaj);
        QCOMPARE(presenter.lastKind(), int(MesajDikkat));
    }
    // The warning read into the pending documents' grid (-1: not opened).
    QCOMPARE(y.cekSenet().acikMi() ? y.cekSenet().rowCount() : -1, satir);
    QVERIFY(presenter.verify());
}

void TestYaslandirma::basiliYaslandirma_data() {
    QTest::addColumn<QString>("cari");
    QTest::addColumn<bool>("plasiyer");
    QTest::addColumn<int>("satir");
    QTest::addColumn<QString>("kosul");
    QTest::addColumn<QString>("borc");
    QTest::addColumn<QString>("gun");
    QTest::newRow("dealer: no terms") << "BAYI01" << false << 7 << ""
                                      << "22.336,50"
                                      << "16";
    // Only a representative's report fills KOSUL ("A2"); a dealer's stays empty.
    QTest::newRow("representative: the terms") << "BAYI01" << true << 7 << "A2"
                                               << "22.336,50"
                                               << "16";
    // A customer without debt yields no report at all, and the test stops there.
    QTest::newRow("no debt: no report") << "BAYI05" << false << 0 << ""
                                        << ""
                                        << "";
}

void TestYaslandirma::basiliYaslandirma() {
    QFETCH(QString, cari);
    QFETCH(bool, plasiyer);
    QFETCH(int, satir);
    QFETCH(QString, kosul);
    QFETCH(QString, borc);
    QFETCH(QString, gun);
    // The user is always BAYI02; the report must still follow the customer passed in, as CariKod
    // shows.
    const TProgramUser u = kullanici(QStringLiteral("BAYI02"), plasiyer);
    TYaslandirma y([this] { return m_db; }, u, m_props);
    const auto sonuc = y.YaslandirmaRaporu(cari, yaslandirmaSablonu());
    QVERIFY2(sonuc, qPrintable(sonuc ? QString() : sonuc.error().text));
    // Even when a report exists, the output error must be empty.
    QVERIFY(!sonuc->ciktiHatasi.isError());
    QCOMPARE(sonuc->rapor.has_value(), satir > 0);
    if (!sonuc->rapor)
        return;
    const Rapor& r = *sonuc->rapor;
    QCOMPARE(r.veri().satirlar.size(), satir);
    QCOMPARE(r.degisken(QStringLiteral("CariKod")), cari);
    QCOMPARE(r.degisken(QStringLiteral("KOSUL")), kosul);
    QCOMPARE(r.degisken(QStringLiteral("BorcToplami")), borc);
    QCOMPARE(r.degisken(QStringLiteral("CariGun")), gun);
    // The acceptable payment date is today minus the delay days, in dd.MM.yyyy. With "16", it is
    // sixteen days before the current date. It uses the real clock, not kBugun.
    QCOMPARE(r.degisken(QStringLiteral("OdemeTarihi")),
             QDate::currentDate().addDays(-gun.toInt()).toString(QStringLiteral("dd.MM.yyyy")));
    QCOMPARE(r.degisken(QStringLiteral("CariIL")), QStringLiteral("İSTANBUL"));
    QCOMPARE(r.degisken(QStringLiteral("FirmaUnvan")), m_props.FirmaUnvan);
    QVERIFY(r.belge().ok());
}

void TestYaslandirma::yaslandirmaPdf() {
    // A hostile customer name prints literally; every variable shows.
    const QString isim = QStringLiteral("<b>A & B'</b> [TotalPages#] {CariKod} %1");
    // The name carries markup, an ampersand, a quote, a page-count tag, a variable brace and %1.
    // All of it must reach the PDF text unchanged.
    StandinServer::query(m_server->connection(QStringLiteral("kontrol")),
                         QStringLiteral("UPDATE TB_CARISABIT SET CARI_ISIM = ? WHERE CARI_KOD = 'BAYI04'"),
                         {isim});
    const TProgramUser u = kullanici(QStringLiteral("BAYI04"), true);
    TYaslandirma y([this] { return m_db; }, u, m_props);
    const auto sonuc = y.YaslandirmaRaporu(QStringLiteral("BAYI04"), yaslandirmaSablonu());
    QVERIFY(sonuc && sonuc->rapor);
    TestDir dir;
    const QString yol = dir.file(QStringLiteral("yaslandirma.pdf"));
    // Writing the PDF returns a page count; the text must show "Sayfa 1 / 1".
    const Result<int> sayfa = raporuPdfYaz(*sonuc->rapor, yol);
    QVERIFY2(sayfa, qPrintable(sayfa ? QString() : sayfa.error().text));
    const QString metin = pdfMetni(yol);
    QVERIFY2(metin.contains(isim), qPrintable(metin));
    // Besides the name, the PDF must show the header variables: code, empty terms, debt 3.500,00,
    // 6 delay days with the date six days back, the firm title, and a 1.000,00 amount.
    for (const QString& parca :
         QStringList{QStringLiteral("Kod        : BAYI04"), QStringLiteral("Koşul : "),
                     QStringLiteral("Borç Toplamı : 3.500,00"),
                     QStringLiteral("Toplam Gecikme Günü               : 6"),
                     QStringLiteral("Kabul Edilebilir Ödeme Tarihi    : ") +
                         QDate::currentDate().addDays(-6).toString(QStringLiteral("dd.MM.yyyy")),
                     m_props.FirmaUnvan, QStringLiteral("Sayfa 1 / 1"), QStringLiteral("1.000,00")})
        // pdftotext's spacing varies: compared without white space.
        QVERIFY2(bosluksuz(metin).contains(bosluksuz(parca)),
                 qPrintable(parca + QStringLiteral("\n") + metin));
}

void TestYaslandirma::ekranYaslandirmasiVeMusteriDegisimi() {
    const TProgramUser u = kullanici(QStringLiteral("BAYI01"));
    TYaslandirma y([this] { return m_db; }, u, m_props);
    QAbstractItemModelTester tester(&y.ekran(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    const auto sonuc = y.EkranYaslandirma(QStringLiteral("BAYI01"));
    QVERIFY2(sonuc, qPrintable(sonuc ? QString() : sonuc.error().text));
    // kirmizi is set because at least one row is red; an empty bayrakHatasi means every flag could
    // be read.
    QVERIFY(sonuc->kirmizi);
    QVERIFY(sonuc->bayrakHatasi.isEmpty());
    QCOMPARE(y.ekran().rowCount(), 7);
    QList<bool> kirmizi;
    for (int r = 0; r < 7; ++r)
        kirmizi << y.ekran().index(r, 0).data(EkranYaslandirmaModeli::KirmiziRolu).toBool();
    // The first five rows are red and the last two are not; the flag is read through KirmiziRolu
    // on column 0.
    QCOMPARE(kirmizi, (QList<bool>{true, true, true, true, true, false, false}));
    const YaslandirmaBasligi& b = y.baslik();
    QCOMPARE(b.kod, QStringLiteral("BAYI01"));
    QCOMPARE(b.gecikmeGunu, 16);
    // The due date is the current date minus gecikmeGunu (16).
    QCOMPARE(b.odemeVadesi, QDate::currentDate().addDays(-16));
    QCOMPARE(b.vadeKontrol, QStringLiteral("LİMİT ÜSTÜ"));
    QCOMPARE(b.vadeKontrolTutari, 6825.75);
    QCOMPARE(b.ops, QStringLiteral("Ayşe Demir (operasyon)"));
    QCOMPARE(b.mko, QStringLiteral("Kredi: Hüseyin Çelik"));
    QCOMPARE(b.il, QStringLiteral("İSTANBUL"));
    QCOMPARE(y.ekran().index(6, EkranYaslandirmaModeli::Gun).data().toString(), QStringLiteral("-40"));
    // Figures are shown with a decimal comma, for example "69,46" in row 1's Ortalama and "-40"
    // for row 6's day count.
    QCOMPARE(y.ekran().index(1, EkranYaslandirmaModeli::Ortalama).data().toString(), QStringLiteral("69,46"));

    // A customer without debt after a customer change: nothing of BAYI01.
    y.temizle();
    QCOMPARE(y.ekran().rowCount(), 0);
    QCOMPARE(y.baslik(), YaslandirmaBasligi());
    // A debt-free customer still succeeds, with kirmizi false and nothing loaded.
    const auto bos = y.EkranYaslandirma(QStringLiteral("BAYI05"));
    QVERIFY(bos);
    QVERIFY(!bos->kirmizi);
    QCOMPARE(y.ekran().rowCount(), 0);
    QCOMPARE(y.baslik(), YaslandirmaBasligi());
    // Shown again without a change in between, a customer without rows
    // does not leave the previous one's rows either.
    QVERIFY(y.EkranYaslandirma(QStringLiteral("BAYI01")));
    QVERIFY(y.EkranYaslandirma(QStringLiteral("BAYI05")));
    QCOMPARE(y.ekran().rowCount(), 0);
    QVERIFY(y.baslik().kod.isEmpty());
}

void TestYaslandirma::okunamayanBayrak() {
    // A flag that is no flag counts as not red and is reported once per load.
    EkranYaslandirmaModeli m;
    QList<QList<QVariant>> satirlar;
    for (const QVariant& bayrak :
         {QVariant(true), QVariant(QStringLiteral("evet")), QVariant(1), QVariant()}) {
        // Each row is as wide as the column list, with only the Kirmizimi cell filled.
        QList<QVariant> s(m.kolonlar().size());
        s[EkranYaslandirmaModeli::Kirmizimi] = bayrak;
        satirlar << s;
    }
    m.satirlariAyarla(satirlar);
    // Reads all flags once: true and 1 count as red, while "evet" and an empty value do not. The
    // returned text names "evet" and its row as "satır 2", one-based for index 1.
    const QString hata = m.kirmizilariOku();
    QVERIFY(hata.contains(QStringLiteral("evet")));
    QVERIFY(hata.contains(QStringLiteral("satır 2")));
    QCOMPARE(m.kirmizi(0), true);
    QCOMPARE(m.kirmizi(1), false);
    QCOMPARE(m.kirmizi(2), true);
    QCOMPARE(m.kirmizi(3), false);
    // Painting asks again and again; nothing is read or reported then.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(m.index(1, 0).data(EkranYaslandirmaModeli::KirmiziRolu).toBool(), false);
}

void TestYaslandirma::bolgeListesi_data() {
    QTest::addColumn<QString>("plasiyerKodu");
    QTest::addColumn<int>("plasiyerSayisi");
    QTest::newRow("P01") << "P01" << 1;
    // With a code, only that representative's customers appear; with none, the list holds eight
    // distinct representative codes.
    QTest::newRow("no code: every region") << "" << 8;
}

void TestYaslandirma::bolgeListesi() {
    QFETCH(QString, plasiyerKodu);
    QFETCH(int, plasiyerSayisi);
    // A representative without a customer code; only CariPlasiyerKodu changes between rows.
    TProgramUser u = kullanici(QString(), true);
    u.CariPlasiyerKodu = plasiyerKodu;
    TYaslandirma y([this] { return m_db; }, u, m_props);
    QAbstractItemModelTester tester(&y.bolge(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    const Result<void> r = y.BolgeYenile();
    QVERIFY2(r, qPrintable(r ? QString() : r.error().text));
    QSet<QString> plasiyerler;
    for (int i = 0; i < y.bolge().rowCount(); ++i)
        plasiyerler << y.bolge().deger(i, QStringLiteral("PLASIYER_KODU")).toString();
    QCOMPARE(int(plasiyerler.size()), plasiyerSayisi);
    // BAYI01's row as its ageing gives it.
    bool bulundu = false;
    for (int i = 0; i < y.bolge().rowCount(); ++i) {
        if (y.bolge().deger(i, QStringLiteral("CARI_KOD")).toString() != QLatin1String("BAYI01"))
            continue;
        bulundu = true;
        // BAYI01's row repeats its printed ageing: balance 22.336,50 and 16 days, as in
        // basiliYaslandirma, with 8.730,00 in S1.
        QCOMPARE(y.bolge().index(i, BolgeYaslandirmaModeli::Bakiye).data().toString(),
                 QStringLiteral("22.336,50"));
        QCOMPARE(y.bolge().index(i, BolgeYaslandirmaModeli::Vade).data().toString(), QStringLiteral("16"));
        QCOMPARE(y.bolge().index(i, BolgeYaslandirmaModeli::S1).data().toString(),
                 QStringLiteral("8.730,00"));
    }
    QVERIFY(bulundu);
}

void TestYaslandirma::altBilgi_data() {
    QTest::addColumn<QString>("bicim");
    QTest::addColumn<double>("deger");
    QTest::addColumn<QString>("metin");
    // A ".00" pattern always shows two decimals, with "." grouping and "," as decimal separator.
    QTest::newRow("amount") << "###,##0.00" << 1234567.5 << "1.234.567,50";
    QTest::newRow("wide amount") << "###,###,##0.00" << -1234.5 << "-1.234,50";
    // A ".##" pattern drops trailing zeros: 22336.5 becomes "22.336,5", 95 becomes "95" and 0
    // becomes "0".
    QTest::newRow("up to two decimals") << "#,###.##" << 22336.5 << "22.336,5";
    QTest::newRow("whole") << "#,###.##" << 95.0 << "95";
    QTest::newRow("zero") << "#,###.##" << 0.0 << "0";
}

void TestYaslandirma::altBilgi() {
    QFETCH(QString, bicim);
    QFETCH(double, deger);
    QFETCH(QString, metin);
    QCOMPARE(altBilgiMetni(deger, bicim), metin);
}

void TestYaslandirma::gezinme_data() {
    QTest::addColumn<int>("gezinme");
    QTest::addColumn<int>("satir");
    QTest::addColumn<int>("satirSayisi");
    QTest::addColumn<int>("hedef");
    // The page size is 10 (see gezinme).
    QTest::newRow("first") << int(Gezinme::Ilk) << 7 << 20 << 0;
    // From row 3, a page back would be -7, so it stops at the first row, 0.
    QTest::newRow("previous page stops at the first") << int(Gezinme::OncekiSayfa) << 3 << 20 << 0;
    // From row 15, a page back goes to 5.
    QTest::newRow("previous page") << int(Gezinme::OncekiSayfa) << 15 << 20 << 5;
    QTest::newRow("previous") << int(Gezinme::Onceki) << 7 << 20 << 6;
    QTest::newRow("previous at the first") << int(Gezinme::Onceki) << 0 << 20 << 0;
    QTest::newRow("next") << int(Gezinme::Sonraki) << 7 << 20 << 8;
    // With no current row (-1), Sonraki goes to row 0.
    QTest::newRow("next without a current row") << int(Gezinme::Sonraki) << -1 << 20 << 0;
    // From row 15, a page forward would be 25, so it stops at the last row, 19.
    QTest::newRow("next page stops at the last") << int(Gezinme::SonrakiSayfa) << 15 << 20 << 19;
    QTest::newRow("last") << int(Gezinme::Son) << 0 << 20 << 19;
    // With no rows, the target is -1 whatever the move.
    QTest::newRow("no rows") << int(Gezinme::Son) << -1 << 0 << -1;
}

void TestYaslandirma::gezinme() {
    QFETCH(int, gezinme);
    QFETCH(int, satir);
    QFETCH(int, satirSayisi);
    QFETCH(int, hedef);
    // Rows store the move as int; it is cast back to Gezinme and run with page size 10.
    QCOMPARE(gezinmeHedefi(Gezinme(gezinme), satir, satirSayisi, 10), hedef);
}

QTEST_MAIN(TestYaslandirma)
#include "tst_yaslandirma.moc"
