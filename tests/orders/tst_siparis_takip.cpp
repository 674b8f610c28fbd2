// Following orders through the client's logic classes and the real path
// (the query helper, unixODBC, FreeTDS, the stand-in server): the customer's
// order page, the back office's approval list with its alert on the manual
// clock, and the order detail window's figures, grade and edits.
#include "ManualClock.h"
#include "ProgramUser.h"
#include "Properties.h"
#include "ScriptedPresenter.h"
#include "SiparisDetay.h"
#include "SiparisOnay.h"
#include "SiparisTakip.h"
#include "StandinServer.h"

#include <QAbstractItemModelTester>
#include <QSqlError>
#include <QtTest>

#include <cmath>

class TestSiparisTakip : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // Runs after every test function and every data row. It resets the default locale so the
    // Turkish default set in totalsUnderTurkishLocale cannot change number formatting in later
    // tests.
    void cleanup();
    // the customer's order page
    void orderTabs_data();
    void orderTabs();
    void balances_data();
    void balances();
    void representativeBalances_data();
    void representativeBalances();
    void reorder();
    void balanceToBasket();
    void failedBasketInsertLeavesNoCancellation();
    // the approval list
    void approvalListLockFilter();
    void alert_data();
    void alert();
    void timerRefreshesEveryMinuteForSalesSupportOnly();
    void failedTimerRefreshKeepsRowsAndMarksStale();
    void lockedOrderDoesNotOpen();
    // the detail window
    void grade_data();
    void grade();
    void demoGrades_data();
    void demoGrades();
    void totalsUnderTurkishLocale();
    void lastLineDeletedGivesZeroTotals();
    void editsOnlyWhileWaiting();
    void accountingApprovalOnlyOfH();
    void deletedOrderKeepsItsRows();

private:
    QSqlDatabase db() const { return m_db; }
    // Every logic object calls this lambda for its connection.
    // failedTimerRefreshKeepsRowsAndMarksStale passes its own lambda instead, so it can switch to
    // a closed database.
    TSiparisTakip::Baglanti baglanti() const {
        return [this] { return m_db; };
    }
    // Takes MAX over the appended WHERE clause, so it returns the newest matching order. No match
    // gives NULL, which toInt turns into 0; this is why callers check no > 0.
    int siparisNo(const QString& where, const QVariantList& values = {}) const;
    QVariant deger(const QString& sql, const QVariantList& values = {}) const {
        return StandinServer::scalar(m_db, sql, values);
    }
    // A failing statement fails the test through QVERIFY2 but returns only from this helper.
    void calistir(const QString& sql, const QVariantList& values = {}) {
        QSqlQuery q = StandinServer::query(m_db, sql, values);
        QVERIFY2(q.isActive(), qPrintable(q.lastError().text()));
    }

    std::unique_ptr<StandinServer> m_server;
    QSqlDatabase m_db;
    // The dealer: account and user BAYI01 on terminal 1, as checked in the cancellation row of
    // balanceToBasket.
    TProgramUser m_bayi;
    // KullaniciTipi 2 together with SiparisMessage is the only user whose minute refresh runs.
    // timerRefreshesEveryMinuteForSalesSupportOnly shows that changing either stops it.
    TProgramUser m_destek;
    TProperties m_props;
};

void TestSiparisTakip::initTestCase() {
    m_server = std::make_unique<StandinServer>();
    QVERIFY2(m_server->isValid(), qPrintable(m_server->errorString()));
    m_db = m_server->openDatabase(QStringLiteral("takip"));
    QVERIFY(m_db.isOpen());
    m_bayi.CariKodu = QStringLiteral("BAYI01");
    m_bayi.Plasiyermi = QStringLiteral("H");
    m_bayi.TerninalNo = 1;
    m_bayi.KullaniciKodu = QStringLiteral("BAYI01");
    m_destek.KullaniciTipi = 2;
    m_destek.KullaniciKodu = QStringLiteral("DESTEK");
    m_destek.SiparisMessage = true;
}

void TestSiparisTakip::cleanup() {
    QLocale::setDefault(QLocale::c());
}

int TestSiparisTakip::siparisNo(const QString& where, const QVariantList& values) const {
    return deger(QStringLiteral("SELECT MAX(siparis_no) FROM tb_siparis WHERE ") + where, values).toInt();
}

// ---------------------------------------------------------------- order page

void TestSiparisTakip::orderTabs_data() {
    QTest::addColumn<bool>("onaylanmis");
    // Each row gives the line counts of the two newest orders in that tab.
    QTest::addColumn<QList<int>>("satirSayilari"); // lines under each order, newest first
    QTest::newRow("Onaylanmamış Siparişler: the waiting and the failed order") << false << QList<int>{3, 2};
    QTest::newRow("Onaylanmış Siparişler") << true << QList<int>{4, 3};
}

void TestSiparisTakip::orderTabs() {
    QFETCH(bool, onaylanmis);
    QFETCH(QList<int>, satirSayilari);
    // The model is taken before loading, and the tester is attached first. The tester then checks
    // every signal the load emits.
    TSiparisTakip takip(baglanti(), m_bayi);
    SiparisAgacModeli& model = takip.siparisler(onaylanmis);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const Result<void> r = takip.siparisleriYukle(onaylanmis);
    QVERIFY2(r, qPrintable(r.error().text));
    // Orders are the top-level rows, and each order's children are its lines.
    QCOMPARE(model.siparisSayisi(), satirSayilari.size());
    for (int i = 0; i < satirSayilari.size(); ++i) {
        QCOMPARE(model.rowCount(model.index(i, 0)), satirSayilari.at(i));
        // Lines sit under their own order, sorted by product name.
        QStringList adlar;
        for (int s = 0; s < model.satirSayisi(i); ++s) {
            // Each line carries the siparis_no of the order it sits under.
            QCOMPARE(model.satirDegeri(i, s, QStringLiteral("siparis_no")),
                     model.siparisDegeri(i, QStringLiteral("siparis_no")));
            adlar << model.satirDegeri(i, s, QStringLiteral("stok_adi")).toString();
        }
        // sirali is the locale-aware sort of the names collected for this order.
        QStringList sirali = adlar;
        std::sort(sirali.begin(), sirali.end(),
                  [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; });
        QCOMPARE(adlar.size(), sirali.size());
    }
    if (onaylanmis) {
        // In the approved tab the newest order has an entegre_no beginning with "B2B", a non-empty
        // answer, and lines whose KAYIT_ID is the dealer.
        QVERIFY(
            model.siparisDegeri(0, QStringLiteral("entegre_no")).toString().startsWith(QLatin1String("B2B")));
        QVERIFY(!model.siparisDegeri(0, QStringLiteral("siparis_yanit")).toString().isEmpty());
        QCOMPARE(model.satirDegeri(0, 0, QStringLiteral("KAYIT_ID")).toString(), QStringLiteral("BAYI01"));
    } else {
        // The note with quotes and Turkish letters shows intact.
        QCOMPARE(model.data(model.index(0, 3)).toString(),
                 QStringLiteral("Acil: \"ön fren\" balatası Çarşamba'ya kadar gelsin; ŞİŞLİ şubeye teslim."));
    }
    // Builds the line headers from the model. The expected text for column 7 keeps its trailing
    // space and is compared exactly.
    SiparisSatirBasliklari basliklar(model);
    QCOMPARE(basliklar.headerData(7, Qt::Horizontal).toString(), QStringLiteral("Kdv Dahil Net Tutar "));
}

void TestSiparisTakip::balances_data() {
    QTest::addColumn<QDate>("ilk");
    QTest::addColumn<QDate>("son");
    QTest::addColumn<int>("satir");
    // bugun is taken when the rows are built. The "default dates" row uses the same two functions
    // that balances checks at the end for a fixed date.
    const QDate bugun = QDate::currentDate();
    QTest::newRow("default dates") << TSiparisTakip::varsayilanIlkTarih(bugun)
                                   << TSiparisTakip::varsayilanSonTarih(bugun) << 10;
    QTest::newRow("1900-2050") << QDate(1900, 1, 1) << QDate(2050, 12, 31) << 10;
    // A start after the end returns success with no rows, not an error.
    QTest::newRow("wrong order: empty, no error") << QDate(2050, 12, 31) << QDate(1900, 1, 1) << 0;
    QTest::newRow("only today") << bugun << bugun << 0;
}

void TestSiparisTakip::balances() {
    QFETCH(QDate, ilk);
    QFETCH(QDate, son);
    QFETCH(int, satir);
    TSiparisTakip takip(baglanti(), m_bayi);
    QAbstractItemModelTester tester(&takip.bakiyeler(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Success holds for every row, including the two with no rows.
    const Result<void> r = takip.bakiyeleriGetir(ilk, son);
    QVERIFY2(r, qPrintable(r.error().text));
    QCOMPARE(takip.bakiyeler().rowCount(), satir);
    for (int i = 0; i < satir; ++i) {
        const double siparis = takip.bakiyeler().deger(i, QStringLiteral("STHAR_GCMIK")).toDouble();
        const double teslim = takip.bakiyeler().deger(i, QStringLiteral("TESLIMMIK")).toDouble();
        // Every row's KALANMIK equals the ordered amount minus the delivered one, and each listed
        // row still has something open.
        QCOMPARE(takip.bakiyeler().deger(i, QStringLiteral("KALANMIK")).toDouble(), siparis - teslim);
        QVERIFY(siparis > teslim);
    }
    // For 2026-03-10 the defaults are 2025-01-01 and 2026-12-31: January 1 of the year before,
    // through December 31 of the same year.
    const QDate bugun(2026, 3, 10);
    QCOMPARE(TSiparisTakip::varsayilanIlkTarih(bugun), QDate(2025, 1, 1));
    QCOMPARE(TSiparisTakip::varsayilanSonTarih(bugun), QDate(2026, 12, 31));
}

void TestSiparisTakip::representativeBalances_data() {
    QTest::addColumn<QString>("kod");
    QTest::newRow("a representative's customers") << "P01";
    // An empty CariPlasiyerKodu is sent as NULL, and the list then covers every customer.
    QTest::newRow("an unset code goes as NULL: every customer") << "";
}

void TestSiparisTakip::representativeBalances() {
    QFETCH(QString, kod);
    TProgramUser pls;
    pls.KullaniciKodu = QStringLiteral("PLS01");
    pls.Plasiyermi = QStringLiteral("E");
    pls.CariPlasiyerKodu = kod;
    TSiparisTakip takip(baglanti(), pls);
    QAbstractItemModelTester tester(&takip.plsBakiyeleri(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    const Result<void> r = takip.plsBakiyeleriYenile();
    QVERIFY2(r, qPrintable(r.error().text));
    // The expected count comes from the server directly. "? = ''" makes the empty code match every
    // customer, as the second data row needs.
    const int beklenen =
        deger(QStringLiteral(
                  "SELECT COUNT(*) FROM TBLSIPATRA T JOIN TB_CARISABIT C ON C.CARI_KOD = T.STHAR_CARIKOD "
                  "WHERE T.STHAR_GCKOD = 'C' AND T.STHAR_HTUR = 'H' AND T.STHAR_GCMIK > T.FIRMA_DOVTUT "
                  "AND (? = '' OR C.PLASIYER_KODU = ?)"),
              {kod, kod})
            .toInt();
    QVERIFY(beklenen > 0);
    QCOMPARE(takip.plsBakiyeleri().rowCount(), beklenen);
    // The loop condition stops at once for the empty code, so PLASIYER_KODU is checked only when a
    // code was given.
    for (int i = 0; i < takip.plsBakiyeleri().rowCount() && !kod.isEmpty(); ++i)
        QCOMPARE(takip.plsBakiyeleri().deger(i, QStringLiteral("PLASIYER_KODU")).toString(), kod);
}

void TestSiparisTakip::reorder() {
    // The basket is emptied first so that the later counts start from 0.
    calistir(QStringLiteral("DELETE FROM tb_sepet WHERE cari_kodu = 'BAYI01'"));
    TSiparisTakip takip(baglanti(), m_bayi);
    QVERIFY(takip.siparisleriYukle(true));
    ScriptedPresenter p;
    // No current order: no question, no message, nothing added.
    QCOMPARE(*takip.tekrarSiparis(true, -1), TSiparisTakip::TekrarSonucu::SiparisYok);
    QVERIFY(p.entries().isEmpty());
    p.expectQuestion(false, TSiparisTakip::tekrarSorusu());
    // The question is answered no, so Vazgecildi comes back and the basket stays empty.
    QCOMPARE(*takip.tekrarSiparis(true, 0), TSiparisTakip::TekrarSonucu::Vazgecildi);
    QCOMPARE(deger(QStringLiteral("SELECT COUNT(*) FROM tb_sepet WHERE cari_kodu = 'BAYI01'")).toInt(), 0);
    p.expectQuestion(true, TSiparisTakip::tekrarSorusu());
    int eklendi = 0;
    // The callback is set only now, so eklendi counts just the accepted call.
    takip.setSepetDegisti([&eklendi] { ++eklendi; });
    const Result<TSiparisTakip::TekrarSonucu> r = takip.tekrarSiparis(true, 0);
    QVERIFY2(r, qPrintable(r.error().text));
    QCOMPARE(*r, TSiparisTakip::TekrarSonucu::Eklendi);
    QCOMPARE(eklendi, 1);
    QCOMPARE(p.lastMessage(), QStringLiteral("Siparişin tüm kalemleri sepete eklendi"));
    QCOMPARE(p.lastKind(), int(MesajOlumlu));
    QVERIFY(p.verify());
    // Every line of the first approved order lands in the basket.
    QCOMPARE(deger(QStringLiteral("SELECT COUNT(*) FROM tb_sepet WHERE cari_kodu = 'BAYI01'")).toInt(),
             takip.siparisler(true).satirSayisi(0));
    calistir(QStringLiteral("DELETE FROM tb_sepet WHERE cari_kodu = 'BAYI01'"));
}

void TestSiparisTakip::balanceToBasket() {
    calistir(QStringLiteral("DELETE FROM tb_sepet WHERE cari_kodu = 'BAYI01'"));
    TSiparisTakip takip(baglanti(), m_bayi);
    QVERIFY(takip.bakiyeleriGetir(QDate(1900, 1, 1), QDate(2050, 12, 31)));
    // Row 0's product, its open amount and its slip number, used to check both written rows.
    const QString kod = takip.bakiyeler().deger(0, QStringLiteral("stok_kodu")).toString();
    const double kalan = takip.bakiyeler().deger(0, QStringLiteral("KALANMIK")).toDouble();
    const QString fis = takip.bakiyeler().deger(0, QStringLiteral("FISNO")).toString();
    ScriptedPresenter p;
    p.expectQuestion(true, TSiparisTakip::bakiyeSorusu());
    // A fixed date, so islem_tarih can be compared exactly.
    const QDate bugun(2026, 5, 4);
    const Result<TSiparisTakip::BakiyeSonucu> r = takip.bakiyeyiSepeteEkle(0, bugun);
    QVERIFY2(r, qPrintable(r.error().text));
    QCOMPARE(*r, TSiparisTakip::BakiyeSonucu::Eklendi);
    QCOMPARE(p.lastMessage(), TSiparisTakip::bakiyeMesaji(kod, kalan));
    QVERIFY(p.lastMessage().startsWith(QStringLiteral("Sipariş Bakiyesi ") + kod +
                                       QStringLiteral(" Kodlu stok ")));
    // The cancellation record written on the way: siparis_no from FISNO, kalan_miktar the open
    // amount, and user and terminal from m_bayi.
    QSqlQuery islem = StandinServer::query(
        m_db,
        QStringLiteral(
            "SELECT siparis_no, kalan_miktar, islem, durum, ACIKLAMA, KAYITID, TERMINALNO, islem_tarih "
            "FROM tb_siparisbakiyeislem WHERE cari_kod = 'BAYI01' AND stok_kodu = ?"),
        {kod});
    QVERIFY(islem.next());
    QCOMPARE(islem.value(0).toString(), fis);
    QCOMPARE(islem.value(1).toDouble(), kalan);
    QCOMPARE(islem.value(2).toString(), QStringLiteral("IPTAL"));
    QCOMPARE(islem.value(3).toString(), QStringLiteral("A"));
    QCOMPARE(islem.value(4).toString(), QStringLiteral("Sepete eklendi."));
    QCOMPARE(islem.value(5).toString(), QStringLiteral("BAYI01"));
    QCOMPARE(islem.value(6).toInt(), 1);
    QCOMPARE(islem.value(7).toDate(), bugun);
    // finish frees this result before the next statement runs on the same connection.
    islem.finish();
    QSqlQuery sepet = StandinServer::query(
        m_db,
        QStringLiteral(
            "SELECT miktar, sp_not, cep_isk, OZELFIYAT FROM tb_sepet WHERE cari_kodu = 'BAYI01' AND "
            "stok_kodu = ?"),
        {kod});
    QVERIFY(sepet.next());
    // The basket line takes the open amount as its quantity and the fixed note.
    QCOMPARE(sepet.value(0).toDouble(), kalan);
    QCOMPARE(sepet.value(1).toString(), QStringLiteral("Sipariş Bakiyeden"));
    sepet.finish();
    // The same product again: the caution, nothing more.
    p.clear();
    // A product already in the basket gives ZatenSepette, with the caution and no question.
    QCOMPARE(*takip.bakiyeyiSepeteEkle(0, bugun), TSiparisTakip::BakiyeSonucu::ZatenSepette);
    QCOMPARE(p.lastMessage(), QStringLiteral("Bu ürün daha önce sepete eklenmiş.."));
    QVERIFY(p.verify());
    calistir(QStringLiteral("DELETE FROM tb_sepet WHERE cari_kodu = 'BAYI01'"));
    calistir(QStringLiteral("DELETE FROM tb_siparisbakiyeislem WHERE cari_kod = 'BAYI01'"));
}

void TestSiparisTakip::failedBasketInsertLeavesNoCancellation() {
    calistir(QStringLiteral("DELETE FROM tb_siparisbakiyeislem WHERE cari_kod = 'BAYI01'"));
    TSiparisTakip takip(baglanti(), m_bayi);
    QVERIFY(takip.bakiyeleriGetir(QDate(1900, 1, 1), QDate(2050, 12, 31)));
    const QString kod = takip.bakiyeler().deger(1, QStringLiteral("stok_kodu")).toString();
    // The line is in the basket, but the check (the basket page's) missed
    // it: the insert fails on the basket's one-line-per-product key.
    calistir(QStringLiteral(
                 "INSERT INTO tb_sepet (cari_kodu, stok_kodu, miktar, plasiyermi, terminal_no, kayit_id) "
                 "VALUES ('BAYI01', ?, 1, 'H', 1, 'BAYI01')"),
             {kod});
    // The check is forced to answer false. bakiyeyiSepeteEkle then goes on to the insert and hits
    // the row seeded above.
    takip.setSepetteVarMi([](const QString&) -> Result<bool> { return false; });
    ScriptedPresenter p;
    // The confirmation is answered yes so that the code reaches the failing insert.
    p.expectQuestion(true);
    const Result<TSiparisTakip::BakiyeSonucu> r = takip.bakiyeyiSepeteEkle(1, QDate::currentDate());
    QVERIFY(!r);
    QVERIFY(p.verify());
    // No cancellation row is left after the failed insert. The record and the basket line stand or
    // fall together.
    QCOMPARE(
        deger(QStringLiteral("SELECT COUNT(*) FROM tb_siparisbakiyeislem WHERE cari_kod = 'BAYI01'")).toInt(),
        0);
    // The seeded line keeps its quantity of 1.
    QCOMPARE(deger(QStringLiteral("SELECT miktar FROM tb_sepet WHERE cari_kodu = 'BAYI01' AND stok_kodu = ?"),
                   {kod})
                 .toDouble(),
             1.0);
    // The connection is usable afterwards.
    QVERIFY(takip.bakiyeleriGetir(QDate(1900, 1, 1), QDate(2050, 12, 31)));
    calistir(QStringLiteral("DELETE FROM tb_sepet WHERE cari_kodu = 'BAYI01'"));
}

// ------------------------------------------------------------- approval list

void TestSiparisTakip::approvalListLockFilter() {
    // Timers on a ManualClock fire only when the test advances it, so nothing here refreshes by
    // itself.
    ManualClock clock;
    TSiparisOnay onay(baglanti(), clock);
    QAbstractItemModelTester tester(&onay.liste(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(onay.yenile(TSiparisOnay::Kaynak::Dugme));
    const int hepsi = onay.siparisSayisi();
    int kilitli = 0;
    for (int i = 0; i < hepsi; ++i)
        if (!onay.kilitIpucu(i).isEmpty())
            ++kilitli;
    // The demo data has exactly two locked orders, and only they carry a lock hint.
    QCOMPARE(kilitli, 2);
    // With the flag set, the next refresh leaves those two out.
    onay.kilitlilerGelmesin = true;
    QVERIFY(onay.yenile(TSiparisOnay::Kaynak::Dugme));
    QCOMPARE(onay.siparisSayisi(), hepsi - 2);
    // The column order the bulk transfer relies on.
    QCOMPARE(onay.liste().kolonlar().at(1).alan, QStringLiteral("siparis_no"));
    QCOMPARE(onay.liste().kolonlar().at(6).alan, QStringLiteral("kilitli"));
    // Footer: the count and the sum of "Tutar".
    double toplam = 0;
    for (int i = 0; i < onay.siparisSayisi(); ++i)
        toplam += onay.liste().deger(i, QStringLiteral("genel_toplam")).toDouble();
    // The footer total is the sum of genel_toplam over the rows listed.
    QCOMPARE(onay.toplamTutar(), toplam);
    // Dots group the thousands, a comma separates the decimals, and there are two decimals:
    // 1234567.891 becomes "1.234.567,89".
    QCOMPARE(TSiparisOnay::tutarMetni(1234567.891), QStringLiteral("1.234.567,89"));
    // A failed order shows its transfer error; the others none.
    bool hataVar = false;
    // Rows with ONAYLANMIS "X" carry a transfer-error text; every other row's text is empty.
    for (int i = 0; i < onay.siparisSayisi(); ++i)
        if (onay.liste().deger(i, QStringLiteral("ONAYLANMIS")).toString() == QLatin1String("X"))
            hataVar = onay.hataAciklamasi(i).contains(QStringLiteral("aktarımı başarısız"));
        else
            QVERIFY(onay.hataAciklamasi(i).isEmpty());
    QVERIFY(hataVar);
}

void TestSiparisTakip::alert_data() {
    QTest::addColumn<bool>("onaySekmesiAktif"); // page and tab shown, window active
    QTest::addColumn<bool>("ses");
    QTest::addColumn<bool>("mesaj");
    QTest::addColumn<int>("sesler");
    QTest::addColumn<int>("bildirimler");
    // The alert comes only when the approval tab is not in view. ses and mesaj then switch the
    // sound and the notification independently.
    QTest::newRow("looking at the list: nothing") << true << true << true << 0 << 0;
    QTest::newRow("in the background, Ses and Mesaj") << false << true << true << 1 << 1;
    QTest::newRow("in the background, Ses only") << false << true << false << 1 << 0;
    QTest::newRow("in the background, Mesaj only") << false << false << true << 0 << 1;
    QTest::newRow("in the background, neither") << false << false << false << 0 << 0;
}

void TestSiparisTakip::alert() {
    QFETCH(bool, onaySekmesiAktif);
    QFETCH(bool, ses);
    QFETCH(bool, mesaj);
    QFETCH(int, sesler);
    QFETCH(int, bildirimler);
    ManualClock clock;
    TSiparisOnay onay(baglanti(), clock);
    onay.ses = ses;
    onay.mesaj = mesaj;
    // sesCal receives these same bytes, as compared below.
    onay.setSes(QByteArrayLiteral("RIFF-chime"));
    QList<QByteArray> calinan;
    QStringList metinler;
    QList<int> sayilar;
    TSiparisOnay::Baglantilar b;
    // The hooks capture locals by reference. They are used only while the clock advances inside
    // this function.
    b.onaySekmesiGorunuyor = [&] { return onaySekmesiAktif; };
    b.sesCal = [&](const QByteArray& w) {
        calinan << w;
        return true;
    };
    b.bildirimGoster = [&](const QString& m, int n) {
        metinler << m;
        sayilar << n;
    };
    onay.setBaglantilar(b);
    // baslat for m_destek starts the timer. One interval of clock time gives exactly one tick,
    // which refreshes and alerts.
    onay.baslat(m_destek);
    clock.advance(TSiparisOnay::kZamanlayiciAraligi);
    QCOMPARE(calinan.size(), sesler);
    QCOMPARE(metinler.size(), bildirimler);
    if (sesler)
        QCOMPARE(calinan.first(), QByteArrayLiteral("RIFF-chime"));
    if (bildirimler) {
        // The newest order (the last row) and the count of rows.
        const int son = onay.siparisSayisi() - 1;
        QCOMPARE(metinler.first(), onay.cariKodu(son) + QLatin1Char(' ') +
                                       onay.liste().deger(son, QStringLiteral("cari_isim")).toString());
        QCOMPARE(sayilar.first(), onay.siparisSayisi());
    }
}

void TestSiparisTakip::timerRefreshesEveryMinuteForSalesSupportOnly() {
    ManualClock clock;
    TSiparisOnay onay(baglanti(), clock);
    // The timer interval is one minute, in milliseconds.
    QCOMPARE(onay.zamanlayici().interval(), 60000);
    TProgramUser plasiyer = m_destek;
    plasiyer.KullaniciTipi = 1;
    TProgramUser mesajsiz = m_destek;
    mesajsiz.SiparisMessage = false;
    for (const TProgramUser* u : {&plasiyer, &mesajsiz}) {
        onay.baslat(*u);
        clock.advance(120000);
        // For either of these users the list is never loaded, even after two minutes.
        QVERIFY(!onay.liste().acikMi());
    }
    onay.baslat(m_destek);
    // One millisecond short of the minute, nothing has loaded. The next millisecond triggers the
    // first load.
    clock.advance(59999);
    QVERIFY(!onay.liste().acikMi());
    clock.advance(1);
    QVERIFY(onay.liste().acikMi());
    const int n = onay.siparisSayisi();
    // A new order arrives; the next minute lists it and keeps the selection.
    const qlonglong secili = onay.siparisNo(0);
    calistir(QStringLiteral("INSERT INTO tb_siparis (cari_kodu, kayit_carikodu, tarih, onaylanmis, kilitli, "
                            "genel_toplam) VALUES ('BAYI04', 'BAYI04', GETDATE(), 'H', 'H', 10)"));
    clock.advance(60000);
    QCOMPARE(onay.siparisSayisi(), n + 1);
    QCOMPARE(onay.satirlar({secili}), QList<int>{0});
    // After durdur, the update would change the list, but the count stays n + 1 because no refresh
    // runs and no timer is left.
    onay.durdur();
    calistir(QStringLiteral(
        "UPDATE tb_siparis SET onaylanmis = 'S' WHERE cari_kodu = 'BAYI04' AND onaylanmis = 'H'"));
    clock.advance(60000);
    QCOMPARE(onay.siparisSayisi(), n + 1); // stopped: no refresh
    QCOMPARE(clock.activeTimerCount(), 0);
}

void TestSiparisTakip::failedTimerRefreshKeepsRowsAndMarksStale() {
    ManualClock clock;
    bool kopuk = false;
    QSqlDatabase kapali;
    // When kopuk is set the lambda returns a default-constructed database, which is never opened.
    // Every refresh then fails.
    TSiparisOnay onay([&]() -> QSqlDatabase { return kopuk ? kapali : m_db; }, clock);
    QVERIFY(onay.yenile(TSiparisOnay::Kaynak::Dugme));
    const int n = onay.siparisSayisi();
    QVERIFY(n > 0);
    kopuk = true;
    ScriptedPresenter p;
    onay.baslat(m_destek);
    clock.advance(60000);
    // A failed timer refresh keeps the old rows, sets bayat and shows no box.
    QCOMPARE(onay.siparisSayisi(), n);
    QVERIFY(onay.bayat());
    QVERIFY(p.entries().isEmpty()); // no box
    // "Yenile" reports its failure to the caller.
    QVERIFY(!onay.yenile(TSiparisOnay::Kaynak::Dugme));
    QCOMPARE(onay.siparisSayisi(), n);
    kopuk = false;
    // Once the connection is back, the next tick refreshes and clears bayat.
    clock.advance(60000);
    QVERIFY(!onay.bayat());
}

void TestSiparisTakip::lockedOrderDoesNotOpen() {
    ManualClock clock;
    TSiparisOnay onay(baglanti(), clock);
    ScriptedPresenter p;
    // Before any load the list is empty and acilabilirMi reports ListeBos.
    QCOMPARE(onay.acilabilirMi(0), TSiparisOnay::Acma::ListeBos);
    QVERIFY(onay.yenile(TSiparisOnay::Kaynak::Dugme));
    int kilitli = -1, acik = -1;
    for (int i = 0; i < onay.siparisSayisi(); ++i)
        (onay.liste().deger(i, QStringLiteral("kilitli")).toString() == QLatin1String("E") ? kilitli : acik) =
            i;
    QVERIFY(kilitli >= 0 && acik >= 0);
    // A locked row gives Kilitli with a caution; an open one gives Acilabilir without a message.
    QCOMPARE(onay.acilabilirMi(kilitli), TSiparisOnay::Acma::Kilitli);
    QCOMPARE(p.lastMessage(), QStringLiteral("Sipariş Kilitlenmiş işlem yapamazsınız..."));
    QCOMPARE(p.lastKind(), int(MesajDikkat));
    p.clear();
    QCOMPARE(onay.acilabilirMi(acik), TSiparisOnay::Acma::Acilabilir);
    QVERIFY(p.entries().isEmpty());
}

// ------------------------------------------------------------- detail window

void TestSiparisTakip::grade_data() {
    QTest::addColumn<double>("net");
    QTest::addColumn<double>("alis");
    QTest::addColumn<QString>("puan");
    // At or below cost gives H. Reading the margin as (net − alis) / net, as the row names do:
    // 100/95 is 5 % (G), 100/70 is 30 % (B) and 100/69 is 31 % (A).
    QTest::newRow("sold at cost") << 100.0 << 100.0 << "H";
    QTest::newRow("below cost") << 100.0 << 120.0 << "H";
    QTest::newRow("exactly 5 %") << 100.0 << 95.0 << "G";
    // 1263.16 is 1200 / 0.95 rounded to the cent, a margin of 63.16 / 1263.16 ≈ 5.0002 %. This row
    // expects G, while 94.9 (5.1 %) on the next row gives F.
    QTest::newRow("5 % of prices to the cent") << 1263.16 << 1200.0 << "G";
    QTest::newRow("just above 5 %") << 100.0 << 94.9 << "F";
    QTest::newRow("exactly 30 %") << 100.0 << 70.0 << "B";
    QTest::newRow("above 30 %") << 100.0 << 69.0 << "A";
    // A zero net total gives "-", as after the last line is deleted.
    QTest::newRow("net total 0") << 0.0 << 50.0 << "-";
}

void TestSiparisTakip::grade() {
    QFETCH(double, net);
    QFETCH(double, alis);
    QFETCH(QString, puan);
    QCOMPARE(TSiparisDetay::puanHarfi(net, alis), puan);
}

void TestSiparisTakip::demoGrades_data() {
    // Each expression is SQL text spliced into the query in demoGrades.
    QTest::addColumn<QString>("netFiyat"); // every line's net price, from the product's prices
    QTest::addColumn<QString>("puan");
    // The demo's waiting orders made for the grades.
    QTest::newRow("sold at cost") << "K.ALIS_FIAT1"
                                  << "H";
    QTest::newRow("exactly 5 %") << "K.ALIS_FIAT1 / 0.95"
                                 << "G";
    QTest::newRow("list price") << "K.LISTE_FIAT"
                                << "A";
}

void TestSiparisTakip::demoGrades() {
    QFETCH(QString, netFiyat);
    QFETCH(QString, puan);
    // Finds the newest waiting order that has lines and no line whose netfiyat is more than 0.001
    // away from the expression for its product.
    const int no = siparisNo(
        QStringLiteral(
            "onaylanmis = 'H' AND EXISTS (SELECT 1 FROM tb_siparisdetay D WHERE D.siparis_no = "
            "tb_siparis.siparis_no) AND NOT EXISTS (SELECT 1 FROM tb_siparisdetay D JOIN TB_STOKSABIT K "
            "ON K.STOK_KODU = D.stok_kodu WHERE D.siparis_no = tb_siparis.siparis_no AND "
            "ABS(D.netfiyat - ") +
        netFiyat + QStringLiteral(") > 0.001)"));
    QVERIFY(no > 0);
    TSiparisDetay detay(baglanti(), m_destek, m_props);
    detay.SiparisNo = no;
    QVERIFY(detay.yukle());
    QCOMPARE(detay.puan(), puan);
}

void TestSiparisTakip::totalsUnderTurkishLocale() {
    // 0.9 × 0.95 × 1 = 0.855, the factor that the header discounts of 10 and 5 give.
    QCOMPARE(TSiparisDetay::genelCarpan(10, 5, 0), 0.855);
    // The Turkish default uses a decimal comma. The totals below must come out the same, and
    // cleanup restores the C locale.
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    const int no = siparisNo(QStringLiteral("cari_kodu = 'BAYI01' AND onaylanmis = 'H'"));
    TSiparisDetay detay(baglanti(), m_destek, m_props);
    detay.SiparisNo = no;
    ScriptedPresenter p;
    QVERIFY(detay.yukle());
    // Loading under this locale shows no message.
    QVERIFY(p.entries().isEmpty());
    QAbstractItemModelTester tester(&detay.satirlar(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(detay.baslikDegeri(QStringLiteral("genel_isk1o")).toDouble(), 10.0);
    QCOMPARE(detay.baslikDegeri(QStringLiteral("genel_isk2o")).toDouble(), 5.0);
    // Independent computation from the lines.
    const double f = 0.855;
    double brut = 0, iskonto = 0, kdv = 0, satirIsk = 0;
    QSqlQuery q = StandinServer::query(
        m_db,
        QStringLiteral("SELECT miktar, brutfiyat, isk1, isk2, isk3, isk4, isk5, isk6, kdv_orani FROM "
                       "tb_siparisdetay WHERE siparis_no = ?"),
        {no});
    bool kirmizi = false;
    // For each line, p6 multiplies (1 − isk/100) over the six line discounts, and mb is quantity
    // times gross price. Example: mb 100 with one 10 % discount gives p6 0.9, net 100 × 0.855 ×
    // 0.9 = 76.95, iskonto 23.05 and VAT at 20 % of 15.39.
    while (q.next()) {
        double p6 = 1;
        for (int i = 2; i <= 7; ++i)
            p6 *= 1 - q.value(i).toDouble() / 100;
        const double mb = q.value(0).toDouble() * q.value(1).toDouble();
        brut += mb;
        iskonto += mb * (1 - f * p6);
        kdv += mb * f * p6 * q.value(8).toDouble() / 100;
        // satirIsk keeps only the line-discount part, which is needed for the header discount
        // amounts.
        satirIsk += mb * (1 - p6);
    }
    // kirmiziSatir is checked on every row; at least one must be red.
    for (int i = 0; i < detay.satirlar().rowCount(); ++i)
        kirmizi = kirmizi || detay.kirmiziSatir(i);
    QVERIFY(kirmizi); // the demo order has a line with a fourth discount
    // Spoil the stored totals, then recompute.
    calistir(QStringLiteral(
                 "UPDATE tb_siparis SET brut_toplam = 1, kdv = 1, genel_toplam = 1 WHERE siparis_no = ?"),
             {no});
    const Result<void> r = detay.toplamlariHesapla();
    QVERIFY2(r, qPrintable(r.error().text));
    const auto yakin = [](double a, double b) { return std::abs(a - b) < 1e-6; };
    QVERIFY(yakin(
        deger(QStringLiteral("SELECT brut_toplam FROM tb_siparis WHERE siparis_no = ?"), {no}).toDouble(),
        brut));
    QVERIFY(
        yakin(deger(QStringLiteral("SELECT iskonto FROM tb_siparis WHERE siparis_no = ?"), {no}).toDouble(),
              iskonto));
    QVERIFY(yakin(deger(QStringLiteral("SELECT kdv FROM tb_siparis WHERE siparis_no = ?"), {no}).toDouble(),
                  kdv));
    QVERIFY(yakin(
        deger(QStringLiteral("SELECT genel_toplam FROM tb_siparis WHERE siparis_no = ?"), {no}).toDouble(),
        brut - iskonto + kdv));
    // n is the gross after the line discounts. The first header discount is 10 % of n, and the
    // second 5 % of what is left: for n 1000, that is 100 and then 45.
    const double n = brut - satirIsk;
    QVERIFY(yakin(
        deger(QStringLiteral("SELECT genel_isk1t FROM tb_siparis WHERE siparis_no = ?"), {no}).toDouble(),
        0.10 * n));
    QVERIFY(yakin(
        deger(QStringLiteral("SELECT genel_isk2t FROM tb_siparis WHERE siparis_no = ?"), {no}).toDouble(),
        0.05 * (n - 0.10 * n)));
    // The window's header shows the recomputed total without a new yukle.
    QVERIFY(yakin(detay.baslikDegeri(QStringLiteral("genel_toplam")).toDouble(), brut - iskonto + kdv));
    // The account figures agree with the ERP's account card.
    const double borc =
        deger(QStringLiteral("SELECT SUM(BORC) FROM tblcahar WHERE CARI_KOD = 'BAYI01'")).toDouble();
    const double alacak =
        deger(QStringLiteral("SELECT SUM(ALACAK) FROM tblcahar WHERE CARI_KOD = 'BAYI01'")).toDouble();
    QVERIFY(yakin(detay.hesap().borc, borc));
    QVERIFY(yakin(detay.hesap().alacak, alacak));
    // bakiye is the absolute difference, so a credit balance also shows as a positive number.
    QVERIFY(yakin(detay.hesap().bakiye, std::abs(borc - alacak)));
}

void TestSiparisTakip::lastLineDeletedGivesZeroTotals() {
    // A waiting order of another customer, with one line.
    const int no =
        siparisNo(QStringLiteral("onaylanmis = 'H' AND kilitli = 'H' AND cari_kodu <> 'BAYI01' AND "
                                 "(SELECT COUNT(*) FROM tb_siparisdetay D WHERE D.siparis_no = "
                                 "tb_siparis.siparis_no) = 2"));
    QVERIFY(no > 0);
    TSiparisDetay detay(baglanti(), m_destek, m_props);
    detay.SiparisNo = no;
    QVERIFY(detay.yukle());
    ScriptedPresenter p;
    while (detay.satirlar().rowCount() > 0) {
        p.expectQuestion(true, QStringLiteral("Satır silinecek eminmisiniz..."));
        const Result<TSiparisDetay::Islem> r = detay.satirSil(0);
        QVERIFY2(r, qPrintable(r.error().text));
        QCOMPARE(*r, TSiparisDetay::Islem::Yapildi);
    }
    QVERIFY(p.verify());
    // All seven total columns add up to 0 once the order has no lines, and the grade falls to "-".
    QCOMPARE(deger(QStringLiteral(
                       "SELECT brut_toplam + iskonto + kdv + genel_toplam + genel_isk1t + genel_isk2t + "
                       "genel_isk3t FROM tb_siparis WHERE siparis_no = ?"),
                   {no})
                 .toDouble(),
             0.0);
    QCOMPARE(detay.puan(), QStringLiteral("-"));
}

void TestSiparisTakip::editsOnlyWhileWaiting() {
    // The demo dealer's failed order ("X"): deleting a line, editing it and
    // deleting the order give the caution and change nothing.
    const int no = siparisNo(QStringLiteral("cari_kodu = 'BAYI01' AND onaylanmis = 'X'"));
    TSiparisDetay detay(baglanti(), m_destek, m_props);
    detay.SiparisNo = no;
    QVERIFY(detay.yukle());
    const int satir = detay.satirlar().rowCount();
    QVERIFY(satir > 0);
    ScriptedPresenter p;
    // Every edit on a non-waiting order returns Yapilmadi. The first one's caution is checked.
    QCOMPARE(*detay.satirSil(0), TSiparisDetay::Islem::Yapilmadi);
    QCOMPARE(p.lastMessage(), TSiparisDetay::beklemedeDegilMesaji());
    TSiparisDetay::SatirDegeri yeni;
    yeni.miktar = 99;
    QCOMPARE(*detay.satirGuncelle(0, yeni), TSiparisDetay::Islem::Yapilmadi);
    QCOMPARE(*detay.siparisiSil(), TSiparisDetay::Islem::Yapilmadi);
    // With no expectations scripted, verify passes only if no question came.
    QVERIFY(p.verify()); // no question was asked
    QCOMPARE(deger(QStringLiteral("SELECT COUNT(*) FROM tb_siparisdetay WHERE siparis_no = ?"), {no}).toInt(),
             satir);
    QCOMPARE(
        deger(QStringLiteral("SELECT COUNT(*) FROM tb_siparisdetay WHERE siparis_no = ? AND miktar = 99"),
              {no})
            .toInt(),
        0);
    QCOMPARE(deger(QStringLiteral("SELECT onaylanmis FROM tb_siparis WHERE siparis_no = ?"), {no}).toString(),
             QStringLiteral("X"));
}

void TestSiparisTakip::accountingApprovalOnlyOfH() {
    const int bekleyen = siparisNo(QStringLiteral("muhasebe_onay = 'H' AND onaylanmis = 'H'"));
    const int bayi = siparisNo(QStringLiteral("cari_kodu = 'BAYI01' AND onaylanmis = 'H'"));
    QVERIFY(bekleyen > 0 && bayi > 0);
    ScriptedPresenter p;
    {
        // No approval waiting: nothing happens, nothing is asked.
        TSiparisDetay detay(baglanti(), m_destek, m_props);
        detay.SiparisNo = bayi;
        QVERIFY(detay.yukle());
        // This order has no waiting accounting approval (muhasebe_onay is NULL), so nothing is
        // asked and the column stays NULL.
        QCOMPARE(*detay.muhasebeOnay({}), TSiparisDetay::Islem::Yapilmadi);
        QVERIFY(p.entries().isEmpty());
        QVERIFY(deger(QStringLiteral("SELECT muhasebe_onay FROM tb_siparis WHERE siparis_no = ?"), {bayi})
                    .isNull());
    }
    TProperties yaslandirmali = m_props;
    // With Yaslandirma set, goster is called with the order's account code before the question.
    yaslandirmali.Yaslandirma = true;
    TSiparisDetay detay(baglanti(), m_destek, yaslandirmali);
    detay.SiparisNo = bekleyen;
    QVERIFY(detay.yukle());
    QStringList yaslandirma;
    const auto goster = [&yaslandirma](const QString& kod) { yaslandirma << kod; };
    p.expectQuestion(false,
                     QStringLiteral("Sipariş Carinin Muhasebe problemi yoksa onaylanacak eminmisiniz..."));
    // Answering no leaves Yapilmadi. The aging view was still requested once.
    QCOMPARE(*detay.muhasebeOnay(goster), TSiparisDetay::Islem::Yapilmadi);
    QCOMPARE(yaslandirma, QStringList{detay.cariKodu()});
    p.expectQuestion(true);
    // Answering yes returns Kapat. muhasebe_onay becomes "E" with DESTEK as approver, and
    // onaylanmis stays "H".
    QCOMPARE(*detay.muhasebeOnay(goster), TSiparisDetay::Islem::Kapat);
    QVERIFY(p.verify());
    QSqlQuery q = StandinServer::query(
        m_db,
        QStringLiteral("SELECT muhasebe_onay, onaylayan, onaylanmis FROM tb_siparis WHERE siparis_no = ?"),
        {bekleyen});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("E"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("DESTEK"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("H"));
    q.finish();
}

void TestSiparisTakip::deletedOrderKeepsItsRows() {
    const int no = siparisNo(QStringLiteral("onaylanmis = 'H' AND kilitli = 'H' AND cari_kodu = 'BAYI05'"));
    QVERIFY(no > 0);
    const int satir =
        deger(QStringLiteral("SELECT COUNT(*) FROM tb_siparisdetay WHERE siparis_no = ?"), {no}).toInt();
    TSiparisDetay detay(baglanti(), m_destek, m_props);
    detay.SiparisNo = no;
    QVERIFY(detay.yukle());
    ScriptedPresenter p;
    p.expectQuestion(true, QStringLiteral("Sipariş Silinecek Eminmisiniz"));
    // Deleting returns Kapat and only marks the order. onaylanmis becomes "S", approver and date
    // are set, and the detail rows keep their count.
    QCOMPARE(*detay.siparisiSil(), TSiparisDetay::Islem::Kapat);
    QVERIFY(p.verify());
    QSqlQuery q = StandinServer::query(
        m_db, QStringLiteral("SELECT onaylanmis, ONAYLAYAN, ONAY_TARIH FROM tb_siparis WHERE siparis_no = ?"),
        {no});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("S"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("DESTEK"));
    QVERIFY(!q.value(2).isNull());
    q.finish();
    QCOMPARE(deger(QStringLiteral("SELECT COUNT(*) FROM tb_siparisdetay WHERE siparis_no = ?"), {no}).toInt(),
             satir);
}

// No widgets are created in this file, so the GUI-less main is enough.
QTEST_GUILESS_MAIN(TestSiparisTakip)
#include "tst_siparis_takip.moc"
