// Locking orders, the order-balance operations and closing ERP order lines
// through the client's logic classes and the real path (the query helper,
// unixODBC, FreeTDS, the stand-in server).
#include "ErpIslemleri.h"
#include "KayitModeli.h"
#include "ProgramUser.h"
#include "Properties.h"
#include "ScriptedPresenter.h"
#include "SiparisBakiyeIslem.h"
#include "SiparisKapatma.h"
#include "SiparisKilit.h"
#include "SiparisTakip.h"
#include "SqlErpLink.h"
#include "StandinServer.h"

#include <QAbstractItemModelTester>
#include <QSqlError>
#include <QtTest>

// Test slots run in declaration order against one database opened in initTestCase, so rows a slot
// leaves behind are seen by the slots after it; slots that add operations delete them or reopen
// them before returning.
class TestSiparisKapatma : public QObject {
    Q_OBJECT
private slots:
    // Runs once before every slot; the connection, the two users and m_cari it fills are shared by
    // all later tests.
    void initTestCase();
    // the lock
    void lockAndUnlock();
    void demoLockOpensWithItsPassword();
    // the balance operation dialog
    void balanceDialog_data();
    void balanceDialog();
    void balanceDialogCells();
    // the back office's list
    void operationsList();
    void closeOperationsOnEmptyListAsksNothing();
    // closing ERP order lines
    void fieldChecks_data();
    void fieldChecks();
    void closingAllOrNone();
    void closingOrderVariantAndEmptyCases();
    void brandClosing();

private:
    // Hands the objects under test a callable rather than the connection itself; each call yields
    // m_db, so the test object must outlive every object built with it.
    TSiparisTakip::Baglanti baglanti() const {
        return [this] { return m_db; };
    }
    // Returns the first column of the first row, with the values bound to the statement's `?`
    // placeholders in order.
    QVariant deger(const QString& sql, const QVariantList& values = {}) const {
        return StandinServer::scalar(m_db, sql, values);
    }
    // A statement that fails to run fails the running test, with the driver's error text as the
    // message.
    void calistir(const QString& sql, const QVariantList& values = {}) {
        QSqlQuery q = StandinServer::query(m_db, sql, values);
        QVERIFY2(q.isActive(), qPrintable(q.lastError().text()));
    }

    // The ERP link over the test's connection; fail: the n-th statement of
    // the query object fails (0: none). Every statement is recorded.
    erp::KernelFabrikasi fabrika(int hataSirasi = 0);
    // An ERP order of the test's customer: header and lines (product, open
    // quantity), branch given.
    void erpSiparisi(const QString& fisno, int sube, const QStringList& urunler);
    // Picks the sira-th product code, counting in STOK_KODU order, among products that appear on
    // no order line yet; a null marka is bound as '' so `? = ''` holds and the brand filter is
    // off, while a given brand keeps only that brand's products.
    QString urunKodu(int sira, const QString& marka = {}) const;

    // Owns the server behind m_db; it is created in initTestCase and lives until the test object
    // is destroyed.
    std::unique_ptr<StandinServer> m_server;
    QSqlDatabase m_db;
    // The user that locks orders and closes operations and ERP lines; its code is what the closing
    // queries expect in kapatan_kullanici and kilit_kullanici.
    TProgramUser m_destek;
    // The dealer's salesperson: the balance dialog records its PlasiyerKodu as KAYITID, its
    // terminal 7 as TERMINALNO and BAYI01 as cari_kod.
    TProgramUser m_pls;
    TProperties m_props;
    QString m_cari; // a customer without ERP orders of its own
    // Filled by KayitliSirket::calistir through a reference, one entry per ERP statement; tests
    // clear it before the run they count.
    QStringList m_komutlar;
};

void TestSiparisKapatma::initTestCase() {
    // Every later slot depends on this server and connection, so a failure here stops the whole
    // run.
    m_server = std::make_unique<StandinServer>();
    QVERIFY2(m_server->isValid(), qPrintable(m_server->errorString()));
    m_db = m_server->openDatabase(QStringLiteral("kapatma"));
    QVERIFY(m_db.isOpen());
    m_destek.KullaniciTipi = 2;
    m_destek.KullaniciKodu = QStringLiteral("DESTEK");
    m_destek.PlasiyerKodu = QStringLiteral("DESTEK");
    m_pls.KullaniciKodu = QStringLiteral("PLS01");
    m_pls.PlasiyerKodu = QStringLiteral("P01");
    m_pls.Plasiyermi = QStringLiteral("E");
    m_pls.CariKodu = QStringLiteral("BAYI01");
    m_pls.TerninalNo = 7;
    // The smallest customer code that has no ERP order line and is not the dealer; erpSiparisi
    // gives it lines, so counts filtered by this customer see only the lines the tests insert.
    m_cari = deger(QStringLiteral(
                       "SELECT MIN(CARI_KOD) FROM TB_CARISABIT WHERE CARI_KOD NOT IN (SELECT STHAR_CARIKOD "
                       "FROM TBLSIPATRA WHERE STHAR_CARIKOD IS NOT NULL) AND CARI_KOD <> 'BAYI01'"))
                 .toString();
    QVERIFY(!m_cari.isEmpty());
}

// ---------------------------------------------------------------- the lock

void TestSiparisKapatma::lockAndUnlock() {
    // An unapproved, unlocked order of some other customer than the dealer, so locking it does not
    // disturb the dealer's balance rows used later.
    const qlonglong no =
        deger(QStringLiteral("SELECT MIN(siparis_no) FROM tb_siparis WHERE onaylanmis = 'H' AND "
                             "kilitli = 'H' AND cari_kodu <> 'BAYI01'"))
            .toLongLong();
    QVERIFY(no > 0);
    // 160 characters, longer than the 150 the lock keeps, to show that the description is cut
    // rather than rejected.
    const QString uzun = QString(160, QLatin1Char('x'));
    {
        // Each presenter records only what is shown while it exists, so each block starts with no
        // messages.
        ScriptedPresenter p;
        // State "H" (unlocked) puts the dialog in lock mode; the title tells which mode was
        // chosen.
        TSiparisKilit kilit(baglanti(), m_destek, {no, QStringLiteral("H"), {}});
        QCOMPARE(kilit.baslik(), QStringLiteral("Sipariş Kilitle"));
        // An empty password ends with SifreBos before any message or write.
        QCOMPARE(*kilit.tamam(QString(), QStringLiteral("sebep")), TSiparisKilit::Sonuc::SifreBos);
        QVERIFY(p.messages().isEmpty());
        // The quote and percent sign check that the password is bound as data and compared
        // exactly.
        const auto r = kilit.tamam(QStringLiteral("Gizli'1%"), uzun);
        QVERIFY2(r, qPrintable(r.error().text));
        QCOMPARE(*r, TSiparisKilit::Sonuc::Kilitlendi);
        QCOMPARE(p.lastMessage(), QStringLiteral("Sipariş İşleme Kilitlenmiştir.."));
        QCOMPARE(p.lastKind(), int(MesajOlumlu));
    }
    QSqlQuery q = StandinServer::query(
        m_db,
        QStringLiteral("SELECT kilitli, kilit_sifre, kilit_aciklama, kilit_kullanici FROM tb_siparis "
                       "WHERE siparis_no = ?"),
        {no});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("E"));
    // Never the password itself.
    QVERIFY(!q.value(1).toString().contains(QStringLiteral("Gizli")));
    // The stored value is 32 characters whatever the password's length, and the plain text does
    // not appear in it.
    QCOMPARE(q.value(1).toString().size(), 32);
    QCOMPARE(q.value(2).toString(), uzun.left(150));
    QCOMPARE(q.value(3).toString(), QStringLiteral("DESTEK"));
    q.finish();

    // Unlocking: what is typed, what happens, whether it stays locked.
    struct Deneme {
        QString sifre;
        TSiparisKilit::Sonuc sonuc;
        QString mesaj;
        QString kilitli;
    };
    // Wrong attempts: empty, lower case, the Turkish capital İ form and a lone `%`; each must
    // leave the order locked. Only the exact password opens it, so the comparison is
    // case-sensitive and `%` matches nothing.
    const QList<Deneme> denemeler = {
        {QString(), TSiparisKilit::Sonuc::SifreBos, QString(), QStringLiteral("E")},
        {QStringLiteral("gizli'1%"), TSiparisKilit::Sonuc::SifreHatali,
         QStringLiteral("Girdiğiniz şifre hatalı"), QStringLiteral("E")},
        {QStringLiteral("GİZLİ'1%"), TSiparisKilit::Sonuc::SifreHatali,
         QStringLiteral("Girdiğiniz şifre hatalı"), QStringLiteral("E")},
        {QStringLiteral("%"), TSiparisKilit::Sonuc::SifreHatali, QStringLiteral("Girdiğiniz şifre hatalı"),
         QStringLiteral("E")},
        {QStringLiteral("Gizli'1%"), TSiparisKilit::Sonuc::KilitAcildi,
         QStringLiteral("Sipariş Kilidi Açılmıştır.."), QStringLiteral("H")},
    };
    for (const Deneme& d : denemeler) {
        ScriptedPresenter p;
        // A fresh dialog each time with state "E" so it opens in unlock mode, as the screen would
        // for a locked order.
        TSiparisKilit kilit(baglanti(), m_destek, {no, QStringLiteral("E"), {}});
        QCOMPARE(kilit.baslik(), QStringLiteral("Sipariş Kilit Aç"));
        const auto r = kilit.tamam(d.sifre, {});
        QVERIFY2(r, qPrintable(r.error().text));
        QCOMPARE(*r, d.sonuc);
        QCOMPARE(p.lastMessage(), d.mesaj);
        QCOMPARE(
            deger(QStringLiteral("SELECT kilitli FROM tb_siparis WHERE siparis_no = ?"), {no}).toString(),
            d.kilitli);
    }
    // Opening the lock clears the stored password, so the column reads empty (or NULL) afterwards.
    QCOMPARE(
        deger(QStringLiteral("SELECT kilit_sifre FROM tb_siparis WHERE siparis_no = ?"), {no}).toString(),
        QString());
}

// The test does not know which of the two demo passwords belongs to this order, so it tries both.
void TestSiparisKapatma::demoLockOpensWithItsPassword() {
    // The demo's locked orders (docs/demo-company.md): 4321 and 9876.
    const qlonglong no =
        deger(
            QStringLiteral("SELECT MIN(siparis_no) FROM tb_siparis WHERE kilitli = 'E' AND onaylanmis = 'H'"))
            .toLongLong();
    QVERIFY(no > 0);
    ScriptedPresenter p;
    TSiparisKilit yanlis(baglanti(), m_destek, {no, QStringLiteral("E"), {}});
    // A wrong password must be rejected before the right one is tried, proving the lock was really
    // in force.
    QCOMPARE(*yanlis.tamam(QStringLiteral("1234"), {}), TSiparisKilit::Sonuc::SifreHatali);
    bool acildi = false;
    for (const QString& s : {QStringLiteral("4321"), QStringLiteral("9876")}) {
        TSiparisKilit kilit(baglanti(), m_destek, {no, QStringLiteral("E"), {}});
        // The `||` short-circuits: once an attempt opens the lock, the next tamam is not called,
        // so no unlock is tried on an order that is already open.
        acildi = acildi || *kilit.tamam(s, {}) == TSiparisKilit::Sonuc::KilitAcildi;
    }
    QVERIFY(acildi);
    // Locked again for the other tests.
    TSiparisKilit tekrar(baglanti(), m_destek, {no, QStringLiteral("H"), {}});
    QCOMPARE(
        *tekrar.tamam(QStringLiteral("4321"), QStringLiteral("Vadesi geçmiş bakiye; tahsilat bekleniyor.")),
        TSiparisKilit::Sonuc::Kilitlendi);
}

// ------------------------------------------------- balance operation dialog

void TestSiparisKapatma::balanceDialog_data() {
    // Four entries, one per balance row the test edits; an empty string leaves that row without
    // İşlem.
    QTest::addColumn<QStringList>("islemler");    // per balance row, "" none
    QTest::addColumn<QStringList>("aciklamalar"); // per balance row
    QTest::addColumn<bool>("cevap");              // the question's answer, when asked
    QTest::addColumn<int>("sonuc");               // TSiparisBakiyeIslem::Sonuc
    QTest::addColumn<int>("kayit");               // operations recorded
    // Four empty İşlem values: no row selected.
    const QStringList bos = {QString(), QString(), QString(), QString()};
    QTest::newRow("no İşlem: nothing saved")
        << bos << QStringList{QStringLiteral("a"), QStringLiteral("b"), QString(), QString()} << true
        << int(TSiparisBakiyeIslem::Sonuc::IslemYok) << 0;
    // Row 1 is the first row with an İşlem and its reason is only blanks; blanks count as empty,
    // so saving stops and eksikSatir points at row 1.
    QTest::newRow("the first with an İşlem lacks its reason: nothing saved")
        << QStringList{QString(), QStringLiteral("SEVK"), QStringLiteral("IPTAL"), QString()}
        << QStringList{QStringLiteral("a"), QStringLiteral("  "), QStringLiteral("c"), QString()} << true
        << int(TSiparisBakiyeIslem::Sonuc::AciklamaEksik) << 0;
    // Only the first row with an İşlem has its Açıklama checked; row 1's IPTAL without a reason is
    // saved anyway.
    QTest::newRow("only the second lacks it: both saved")
        << QStringList{QStringLiteral("SEVK"), QStringLiteral("IPTAL"), QString(), QString()}
        << QStringList{QStringLiteral("Hafta içi sevk"), QString(), QString(), QString()} << true
        << int(TSiparisBakiyeIslem::Sonuc::Kaydedildi) << 2;
    // Display labels are accepted as well as codes and stored as SEVK/IPTAL; the quote, `%` and
    // `_` in the reason must come back unchanged.
    QTest::newRow("rows without İşlem are not recorded")
        << QStringList{QString(), QStringLiteral("İptal Et"), QString(), QStringLiteral("Sevk Et")}
        << QStringList{QStringLiteral("yok"), QStringLiteral("Müşteri 'vazgeçti' %50_"),
                       QStringLiteral("yok"), QStringLiteral("d")}
        << true << int(TSiparisBakiyeIslem::Sonuc::Kaydedildi) << 2;
    // The question is answered no, so the result is Vazgecildi and no row is written.
    QTest::newRow("answered Hayır: nothing saved")
        << QStringList{QStringLiteral("SEVK"), QString(), QString(), QString()}
        << QStringList{QStringLiteral("a"), QString(), QString(), QString()} << false
        << int(TSiparisBakiyeIslem::Sonuc::Vazgecildi) << 0;
}

void TestSiparisKapatma::balanceDialog() {
    QFETCH(QStringList, islemler);
    QFETCH(QStringList, aciklamalar);
    QFETCH(bool, cevap);
    QFETCH(int, sonuc);
    QFETCH(int, kayit);
    // The dealer's open balances over a range wide enough to include every demo order.
    TSiparisTakip takip(baglanti(), m_pls);
    QVERIFY(takip.bakiyeleriGetir(QDate(1900, 1, 1), QDate(2050, 12, 31)));
    QVERIFY(takip.bakiyeler().rowCount() >= 4); // the table fills the first four
    TSiparisBakiyeIslem dialog(baglanti(), m_pls);
    // Checks the model's index, row and signal rules while doldur and setData change it.
    QAbstractItemModelTester tester(&dialog, QAbstractItemModelTester::FailureReportingMode::QtTest);
    dialog.doldur(takip.bakiyeler());
    QCOMPARE(dialog.rowCount(), takip.bakiyeler().rowCount());
    double sevk = 0;
    for (int i = 0; i < 4; ++i) {
        QVERIFY(dialog.setData(dialog.index(i, TSiparisBakiyeIslem::Islem), islemler.at(i)));
        QVERIFY(dialog.setData(dialog.index(i, TSiparisBakiyeIslem::Aciklama), aciklamalar.at(i)));
        // Only rows whose İşlem starts with "S" (SEVK or "Sevk Et") count: open quantity times the
        // line's STHAR_NF. For example, 3 × 10.5 gives "31.50" with two decimals.
        if (islemler.at(i).startsWith(QLatin1String("S")))
            sevk += takip.bakiyeler().deger(i, QStringLiteral("KALANMIK")).toDouble() *
                    deger(QStringLiteral("SELECT STHAR_NF FROM TBLSIPATRA WHERE FISNO = ? AND STOK_KODU = ?"),
                          {takip.bakiyeler().deger(i, QStringLiteral("FISNO")),
                           takip.bakiyeler().deger(i, QStringLiteral("stok_kodu"))})
                        .toDouble();
    }
    QCOMPARE(dialog.tutarMetni(), QStringLiteral("Seçilenlerin Tutarı : ") + QString::number(sevk, 'f', 2));
    // The highest key before saving; only newer rows are read back and then deleted, so demo rows
    // and other slots are untouched.
    const int once =
        deger(QStringLiteral("SELECT COALESCE(MAX(inc_key_no), 0) FROM tb_siparisbakiyeislem")).toInt();
    ScriptedPresenter p;
    // IslemYok and AciklamaEksik stop before the confirmation, so a question is scripted only for
    // the other outcomes.
    if (sonuc != int(TSiparisBakiyeIslem::Sonuc::IslemYok) &&
        sonuc != int(TSiparisBakiyeIslem::Sonuc::AciklamaEksik))
        p.expectQuestion(cevap, QStringLiteral("Sipariş Bakiye İşlemleri kaydedilecek eminmisiniz?."));
    // The date passed here is what every saved row must carry as islem_tarih.
    const auto r = dialog.kaydet(QDate(2026, 5, 4));
    QVERIFY2(r, qPrintable(r.error().text));
    QCOMPARE(int(*r), sonuc);
    QVERIFY(p.verify());
    if (sonuc == int(TSiparisBakiyeIslem::Sonuc::IslemYok))
        QCOMPARE(p.lastMessage(), QStringLiteral("En az bir sipariş için işlem seçmelisiniz..."));
    if (sonuc == int(TSiparisBakiyeIslem::Sonuc::AciklamaEksik)) {
        QCOMPARE(p.lastMessage(), QStringLiteral("Açıklama kısmını doldurmalısınız..."));
        QCOMPARE(dialog.eksikSatir(), 1);
    }
    // Saved rows come back in key order, which must match the dialog's row order of the rows that
    // have an İşlem.
    QSqlQuery q = StandinServer::query(
        m_db,
        QStringLiteral(
            "SELECT cari_kod, islem_tarih, stok_kodu, siparis_no, kalan_miktar, islem, durum, ACIKLAMA, "
            "KAYITID, TERMINALNO FROM tb_siparisbakiyeislem WHERE inc_key_no > ? ORDER BY inc_key_no"),
        {once});
    int n = 0;
    for (int i = 0; i < 4; ++i) {
        if (islemler.at(i).isEmpty())
            continue;
        // Stops on missing rows so the count check below reports the shortfall.
        if (!q.next())
            break;
        ++n;
        QCOMPARE(q.value(0).toString(), QStringLiteral("BAYI01"));
        QCOMPARE(q.value(1).toDate(), QDate(2026, 5, 4));
        QCOMPARE(q.value(2).toString(), takip.bakiyeler().deger(i, QStringLiteral("stok_kodu")).toString());
        QCOMPARE(q.value(3).toString(), takip.bakiyeler().deger(i, QStringLiteral("FISNO")).toString());
        QCOMPARE(q.value(4).toDouble(), takip.bakiyeler().deger(i, QStringLiteral("KALANMIK")).toDouble());
        // Both the code and the label of an İşlem are stored as the code.
        QCOMPARE(q.value(5).toString(), islemler.at(i).startsWith(QLatin1String("S"))
                                            ? QStringLiteral("SEVK")
                                            : QStringLiteral("IPTAL"));
        // New operations start open ('A'); the back office later sets them to 'K'.
        QCOMPARE(q.value(6).toString(), QStringLiteral("A"));
        QCOMPARE(q.value(7).toString(), aciklamalar.at(i));
        QCOMPARE(q.value(8).toString(), QStringLiteral("P01"));
        QCOMPARE(q.value(9).toInt(), 7);
    }
    // No rows beyond those with an İşlem were written.
    QVERIFY(!q.next());
    QCOMPARE(n, kayit);
    calistir(QStringLiteral("DELETE FROM tb_siparisbakiyeislem WHERE inc_key_no > ?"), {once});
}

void TestSiparisKapatma::balanceDialogCells() {
    // An in-memory balance list with only the columns the dialog reads.
    KayitModeli b({{QStringLiteral("FISNO"), {}, 80},
                   {QStringLiteral("stok_kodu"), {}, 80},
                   {QStringLiteral("KALANMIK"), {}, 80},
                   {QStringLiteral("NETTUTAR"), {}, 0}});
    // Row 0: quantity 3, net 30.5; row 1: quantity 2, net 10.25; the product code has a quote.
    b.satirlariAyarla({{QStringLiteral("S1"), QStringLiteral("A'1"), 3.0, 30.5},
                       {QStringLiteral("S1"), QStringLiteral("B"), 2.0, 10.25}});
    TSiparisBakiyeIslem d(baglanti(), m_pls);
    // Records each tutarDegisti emission so the last one can be compared with the text.
    QSignalSpy tutar(&d, &TSiparisBakiyeIslem::tutarDegisti);
    d.doldur(b);
    // Only İşlem and Açıklama take input; İşlem only its two choices.
    QVERIFY(!d.setData(d.index(0, TSiparisBakiyeIslem::StokKodu), QStringLiteral("X")));
    QVERIFY(!d.setData(d.index(0, TSiparisBakiyeIslem::KalanMiktar), 9));
    // İşlem accepts only its two choices; anything else is refused and the cell keeps its value.
    QVERIFY(!d.setData(d.index(0, TSiparisBakiyeIslem::Islem), QStringLiteral("SIL")));
    // Açıklama holds at most 200 characters: 201 is refused, 200 is taken.
    QVERIFY(!d.setData(d.index(0, TSiparisBakiyeIslem::Aciklama), QString(201, QLatin1Char('a'))));
    QVERIFY(d.setData(d.index(0, TSiparisBakiyeIslem::Aciklama), QString(200, QLatin1Char('a'))));
    QVERIFY(!(d.flags(d.index(0, TSiparisBakiyeIslem::SiparisNo)) & Qt::ItemIsEditable));
    // Row 0 set by label and row 1 by code; both count as dispatch.
    QVERIFY(d.setData(d.index(0, TSiparisBakiyeIslem::Islem), QStringLiteral("Sevk Et")));
    QVERIFY(d.setData(d.index(1, TSiparisBakiyeIslem::Islem), QStringLiteral("SEVK")));
    // The cell shows what was typed, not the code it maps to.
    QCOMPARE(d.data(d.index(0, TSiparisBakiyeIslem::Islem)).toString(), QStringLiteral("Sevk Et"));
    // Here the amount sums NETTUTAR of the dispatch rows: 30.5 + 10.25 = 40.75.
    QCOMPARE(d.tutarMetni(), QStringLiteral("Seçilenlerin Tutarı : 40.75"));
    QVERIFY(d.setData(d.index(1, TSiparisBakiyeIslem::Islem), QStringLiteral("IPTAL")));
    // Switching row 1 to IPTAL removes its 10.25, leaving 30.50.
    QCOMPARE(d.tutarMetni(), QStringLiteral("Seçilenlerin Tutarı : 30.50"));
    // The signal carries the same text that tutarMetni returns.
    QCOMPARE(tutar.last().first().toString(), d.tutarMetni());
}

// ------------------------------------------------------ the back office

void TestSiparisKapatma::operationsList() {
    // The back office list of open balance operations; it is read only by yenile.
    TSiparisBakiyeIslemleri liste(baglanti(), m_destek);
    QAbstractItemModelTester tester(&liste.liste(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    const auto r = liste.yenile();
    QVERIFY2(r, qPrintable(r.error().text));
    const int acik =
        deger(QStringLiteral("SELECT COUNT(*) FROM tb_siparisbakiyeislem WHERE durum = 'A'")).toInt();
    // The demo has at least two open operations, and balanceDialog has already deleted its own
    // rows.
    QVERIFY(acik >= 2);
    QCOMPARE(liste.liste().rowCount(), acik);
    QStringList bayi;
    for (int i = 0; i < liste.liste().rowCount(); ++i) {
        QVERIFY(!liste.liste().deger(i, QStringLiteral("cari_isim")).toString().isEmpty());
        QVERIFY(!liste.liste().deger(i, QStringLiteral("stok_adi")).toString().isEmpty());
        QVERIFY(liste.liste().deger(i, QStringLiteral("inc_key_no")).toLongLong() > 0);
        // The dealer's demo operations are one IPTAL and one SEVK; sorting makes the comparison
        // independent of row order.
        if (liste.cariKod(i) == QLatin1String("BAYI01"))
            bayi << liste.islem(i);
    }
    bayi.sort();
    QCOMPARE(bayi, (QStringList{QStringLiteral("IPTAL"), QStringLiteral("SEVK")}));

    ScriptedPresenter p;
    // Answering no must return false and leave every operation open.
    p.expectQuestion(false, QStringLiteral("Sipariş Bakiye İşlemleri Kapatılacak Eminmisiniz.."));
    QCOMPARE(*liste.islemleriKapat(), false);
    QCOMPARE(deger(QStringLiteral("SELECT COUNT(*) FROM tb_siparisbakiyeislem WHERE durum = 'A'")).toInt(),
             acik);

    // Answering yes closes every listed operation, empties the list and records the closing user
    // and time on each row.
    p.expectQuestion(true, QStringLiteral("Sipariş Bakiye İşlemleri Kapatılacak Eminmisiniz.."));
    const auto k = liste.islemleriKapat();
    QVERIFY2(k, qPrintable(k.error().text));
    QVERIFY(*k);
    QVERIFY(p.verify());
    QCOMPARE(p.lastMessage(), QStringLiteral("İşlemler tamamlandı.."));
    QCOMPARE(liste.liste().rowCount(), 0);
    QCOMPARE(deger(QStringLiteral("SELECT COUNT(*) FROM tb_siparisbakiyeislem WHERE durum = 'K' AND "
                                  "kapatan_kullanici = 'DESTEK' AND kapatma_tarihi IS NOT NULL"))
                 .toInt(),
             acik);
    // An empty list asks nothing.
    QCOMPARE(*liste.islemleriKapat(), false);
    QVERIFY(p.verify());
    // Reopens every operation in the table so later slots and runs find the demo rows open again.
    calistir(QStringLiteral("UPDATE tb_siparisbakiyeislem SET durum = 'A', kapatan_kullanici = NULL, "
                            "kapatma_tarihi = NULL"));
}

void TestSiparisKapatma::closeOperationsOnEmptyListAsksNothing() {
    // Nothing is scripted, so any question or message would show up in entries.
    ScriptedPresenter p; // any question fails the test
    TSiparisBakiyeIslemleri liste(baglanti(), m_destek);
    // Without yenile the list is empty, so closing returns false at once.
    QCOMPARE(*liste.islemleriKapat(), false); // never refreshed
    QVERIFY(p.verify());
    QVERIFY(p.entries().isEmpty());
}

// ------------------------------------------------- closing ERP order lines

namespace {

// The ERP link with a failure at the n-th statement of its query object.
class KayitliSirket final : public erp::Sirket {
public:
    // Wraps the ERP company so each statement is recorded and one chosen statement can fail; the
    // list is held by reference and must outlive this object.
    KayitliSirket(std::unique_ptr<erp::Sirket> ic, int hataSirasi, QStringList& komutlar)
        : m_ic(std::move(ic))
        , m_hataSirasi(hataSirasi)
        , m_komutlar(komutlar) {}
    int sube() const override { return m_ic->sube(); }
    std::unique_ptr<erp::Belge> yeniBelge(erp::BelgeTipi tip) override { return m_ic->yeniBelge(tip); }
    // Queries are passed on unrecorded; only calistir counts toward the failure position.
    Result<QString> sorguAlani(const QString& sorgu, const QString& alan, const QVariantMap& d) override {
        return m_ic->sorguAlani(sorgu, alan, d);
    }
    // Records the statement's first two words and its bound values in the map's key order, e.g.
    // "UPDATE SIPATRA FISNO=…,STOK_KODU=…", so tests can check the order and the binding without
    // the full text.
    Result<int> calistir(const QString& komut, const QVariantMap& d) override {
        QStringList degerler;
        for (auto it = d.cbegin(); it != d.cend(); ++it)
            degerler << it.key() + QLatin1Char('=') + it.value().toString();
        m_komutlar << komut.section(QLatin1Char(' '), 0, 1) + QLatin1Char(' ') +
                          degerler.join(QLatin1Char(','));
        // The counter rises before the comparison, so position 4 fails the fourth call and 0 fails
        // none. The failing call is still recorded but never reaches the real company.
        if (++m_sayac == m_hataSirasi)
            return erp::hata(QStringLiteral("Kayıt kilitli"));
        return m_ic->calistir(komut, d);
    }
    Result<void> yazdir(erp::BelgeTipi tip, const QString& no, const QString& cari) override {
        return m_ic->yazdir(tip, no, cari);
    }

private:
    std::unique_ptr<erp::Sirket> m_ic;
    int m_hataSirasi;
    int m_sayac = 0;
    QStringList& m_komutlar;
};

// Wraps the kernel so each company it opens is a KayitliSirket; each opened company gets its own
// counter starting at zero.
class KayitliKernel final : public erp::Kernel {
public:
    KayitliKernel(std::unique_ptr<erp::Kernel> ic, int hataSirasi, QStringList& komutlar)
        : m_ic(std::move(ic))
        , m_hataSirasi(hataSirasi)
        , m_komutlar(komutlar) {}
    Result<std::unique_ptr<erp::Sirket>> sirketAc(const erp::SirketBilgisi& b) override {
        Result<std::unique_ptr<erp::Sirket>> s = m_ic->sirketAc(b);
        // A failed open is passed on unwrapped.
        if (!s)
            return s;
        return std::unique_ptr<erp::Sirket>(
            std::make_unique<KayitliSirket>(std::move(s).value(), m_hataSirasi, m_komutlar));
    }

private:
    std::unique_ptr<erp::Kernel> m_ic;
    int m_hataSirasi;
    QStringList& m_komutlar;
};

} // namespace

// Builds the real ERP link over the test's connection and returns a factory; each call makes a new
// kernel wrapped with the same failure position and the shared record list.
erp::KernelFabrikasi TestSiparisKapatma::fabrika(int hataSirasi) {
    erp::SqlErpAyarlari a;
    a.baglanti = [this] { return m_db; };
    erp::KernelFabrikasi gercek = erp::erpBaglantisi(QString(), a);
    return [this, gercek, hataSirasi]() -> Result<std::unique_ptr<erp::Kernel>> {
        Result<std::unique_ptr<erp::Kernel>> k = gercek();
        if (!k)
            return k;
        return std::unique_ptr<erp::Kernel>(
            std::make_unique<KayitliKernel>(std::move(k).value(), hataSirasi, m_komutlar));
    };
}

QString TestSiparisKapatma::urunKodu(int sira, const QString& marka) const {
    return deger(QStringLiteral(
                     "SELECT STOK_KODU FROM (SELECT STOK_KODU, ROW_NUMBER() OVER (ORDER BY STOK_KODU) "
                     "AS N FROM TB_STOKSABIT WHERE (? = '' OR MARKA = ?) AND STOK_KODU NOT IN (SELECT "
                     "STOK_KODU FROM "
                     "TBLSIPATRA)) X WHERE N = ?"),
                 {marka.isNull() ? QStringLiteral("") : marka, marka, sira})
        .toString();
}

// One header and one open line per product, with quantity 5, STHAR_NF 10 and STHAR_BF 12;
// STRA_SIPKONT numbers the lines from 1 in list order, and the customer code is stored in the
// line's description too.
void TestSiparisKapatma::erpSiparisi(const QString& fisno, int sube, const QStringList& urunler) {
    calistir(QStringLiteral("INSERT INTO TBLSIPAMAS (SUBE_KODU, FTIRSIP, FATIRS_NO, CARI_KODU, TARIH, TIPI, "
                            "ACIKLAMA) VALUES (?, '6', ?, ?, '2026-04-01', 2, 'TEST')"),
             {sube, fisno, m_cari});
    for (int i = 0; i < urunler.size(); ++i)
        calistir(QStringLiteral(
                     "INSERT INTO TBLSIPATRA (SUBE_KODU, DEPO_KODU, FISNO, STHAR_FTIRSIP, STOK_KODU, "
                     "STHAR_GCKOD, STHAR_HTUR, STHAR_TARIH, STHAR_GCMIK, FIRMA_DOVTUT, STHAR_NF, STHAR_BF, "
                     "STHAR_ACIKLAMA, STHAR_CARIKOD, STRA_SIPKONT, C_YEDEK6) VALUES (?, 1, ?, '6', ?, "
                     "'C', 'H', '2026-04-01', 5, 1, 10, 12, ?, ?, ?, '')"),
                 {sube, fisno, urunler.at(i), m_cari, m_cari, i + 1});
}

// Column 0 checks an order number, 1 a customer and 2 a brand; each row says whether the typed
// text should be found.
void TestSiparisKapatma::fieldChecks_data() {
    QTest::addColumn<int>("alan"); // 0 order number, 1 customer, 2 brand
    QTest::addColumn<QString>("yazilan");
    QTest::addColumn<bool>("var");
    QTest::newRow("a demo ERP order") << 0 << QStringLiteral("B2B900000000101") << true;
    // `%` and `_` must match only themselves, so lookups compare exactly rather than with LIKE.
    QTest::newRow("% is no wildcard") << 0 << QStringLiteral("%") << false;
    QTest::newRow("_ is no wildcard") << 0 << QStringLiteral("B2B90000000010_") << false;
    QTest::newRow("an unknown order") << 0 << QStringLiteral("X'1") << false;
    QTest::newRow("the demo dealer") << 1 << QStringLiteral("BAYI01") << true;
    // A quote and an always-true condition must be taken as part of the code and find nothing.
    QTest::newRow("an unknown customer with a quote") << 1 << QStringLiteral("BAYI01' OR '1'='1") << false;
    QTest::newRow("a brand with Turkish letters") << 2 << QStringLiteral("ÖZÇELİK FREN") << true;
    QTest::newRow("an unknown brand") << 2 << QStringLiteral("YOK MARKA") << false;
}

void TestSiparisKapatma::fieldChecks() {
    QFETCH(int, alan);
    QFETCH(QString, yazilan);
    QFETCH(bool, var);
    // Brand lookups use the brand variant; order and customer lookups use the order variant.
    TSiparisKapatma k(baglanti(), m_destek, m_props, fabrika(),
                      alan == 2 ? TSiparisKapatma::Tur::Marka : TSiparisKapatma::Tur::Siparis);
    const Result<bool> r = alan == 0   ? k.siparisVarMi(yazilan)
                           : alan == 1 ? k.cariVarMi(yazilan)
                                       : k.markaVarMi(yazilan);
    QVERIFY2(r, qPrintable(r.error().text));
    QCOMPARE(*r, var);
}

// Three lines on two orders with one open IPTAL operation each; a failure partway must close
// nothing, and the full run must close every line, the linked dispatch line and the operations.
void TestSiparisKapatma::closingAllOrNone() {
    // Three lines of two orders, the second line's product code with a
    // quote, each with an open "IPTAL" operation.
    const QString tirnakli = QStringLiteral("KPT'01");
    // Renames an unused product so a code containing a quote exists without changing the demo's
    // order lines.
    calistir(QStringLiteral("UPDATE TB_STOKSABIT SET STOK_KODU = ? WHERE STOK_KODU = ?"),
             {tirnakli, urunKodu(40)});
    const QStringList urunler = {urunKodu(41), tirnakli, urunKodu(42)};
    erpSiparisi(QStringLiteral("KPT000000000001"), 0, {urunler.at(0), urunler.at(1)});
    erpSiparisi(QStringLiteral("KPT000000000002"), 0, {urunler.at(2)});
    // A dispatch note line that delivered part of the quoted line.
    calistir(
        QStringLiteral("INSERT INTO TBLSTHAR (SUBE_KODU, FISNO, STHAR_FTIRSIP, STHAR_GCKOD, STHAR_BGTIP, "
                       "STOK_KODU, STHAR_GCMIK, STHAR_SIPNUM, STRA_SIPKONT, STHAR_SIP_TURU) VALUES (0, "
                       "'KPTIRS00000001', '3', 'C', 'I', ?, 1, 'KPT000000000001', 2, 'H')"),
        {tirnakli});
    for (int i = 0; i < 3; ++i)
        calistir(
            QStringLiteral("INSERT INTO tb_siparisbakiyeislem (cari_kod, islem_tarih, stok_kodu, siparis_no, "
                           "kalan_miktar, islem, durum, ACIKLAMA) VALUES (?, '2026-04-02', ?, ?, 4, 'IPTAL', "
                           "'A', 'iptal')"),
            {m_cari, urunler.at(i),
             i < 2 ? QStringLiteral("KPT000000000001") : QStringLiteral("KPT000000000002")});

    // Lines of the test customer still open ('H').
    const auto acikSatir = [this] {
        return deger(QStringLiteral(
                         "SELECT COUNT(*) FROM TBLSIPATRA WHERE STHAR_CARIKOD = ? AND STHAR_HTUR = 'H'"),
                     {m_cari})
            .toInt();
    };
    const auto acikIslem = [this] {
        return deger(QStringLiteral(
                         "SELECT COUNT(*) FROM tb_siparisbakiyeislem WHERE cari_kod = ? AND durum = 'A'"),
                     {m_cari})
            .toInt();
    };
    // The test customer's lines that have an open operation; rows come back with that operation's
    // key and quantity.
    TSiparisKapatma::Kriter kriter;
    kriter.cariKod = m_cari;
    kriter.islemdekiler = true;

    // A failure at the fourth statement (the second line's STHAR update):
    // nothing is closed, neither in the ERP nor among the operations.
    {
        m_komutlar.clear();
        TSiparisKapatma k(baglanti(), m_destek, m_props, fabrika(4), TSiparisKapatma::Tur::Siparis);
        QCOMPARE(*k.stoklariGetir(kriter), TSiparisKapatma::Getirme::Getirildi);
        QCOMPARE(k.satirlar().rowCount(), 3);
        ScriptedPresenter p;
        p.expectQuestion(true, QStringLiteral("Siparişler Kapatılacak. Eminmisiniz"));
        const auto r = k.siparisleriKapat({0, 1, 2});
        QVERIFY(!r);
        // The ERP error comes back with a fixed prefix before the wrapper's text.
        QCOMPARE(r.error().text, QStringLiteral("Netsis Uyari Mesajı: Kayıt kilitli"));
        // Four recorded: the failing one is recorded, and no statement runs after it.
        QCOMPARE(m_komutlar.size(), 4);
        // The first line's SIPATRA and STHAR updates did not persist either, so closing is all or
        // nothing.
        QCOMPARE(acikSatir(), 3);
        QCOMPARE(acikIslem(), 3);
        QCOMPARE(deger(QStringLiteral("SELECT STHAR_SIP_TURU FROM TBLSTHAR WHERE FISNO = 'KPTIRS00000001'"))
                     .toString(),
                 QStringLiteral("H"));
        QVERIFY(p.verify());
    }
    // The whole run: six statements in row order, the quote bound as it is.
    m_komutlar.clear();
    TSiparisKapatma k(baglanti(), m_destek, m_props, fabrika(), TSiparisKapatma::Tur::Siparis);
    // Watches the line model while it is read, closed and read again.
    QAbstractItemModelTester tester(&k.satirlar(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(*k.stoklariGetir(kriter), TSiparisKapatma::Getirme::Getirildi);
    QCOMPARE(k.satirlar().rowCount(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(k.satirlar().deger(i, QStringLiteral("STOK_KODU")).toString(), urunler.at(i));
        QCOMPARE(k.satirlar().deger(i, QStringLiteral("SIPDURUM")).toString(), QStringLiteral("Açık"));
        QCOMPARE(k.satirlar().deger(i, QStringLiteral("KALANMIK")).toDouble(), 4.0);
        QVERIFY(k.satirlar().deger(i, QStringLiteral("INC_KEY_NO")).toLongLong() > 0);
    }
    ScriptedPresenter p;
    p.expectQuestion(true, QStringLiteral("Siparişler Kapatılacak. Eminmisiniz"));
    const auto r = k.siparisleriKapat({0, 1, 2});
    QVERIFY2(r, qPrintable(r.error().text));
    QCOMPARE(*r, TSiparisKapatma::Kapatma::Kapatildi);
    QCOMPARE(p.lastMessage(), QStringLiteral("Siparişler Kapatıldı"));
    QCOMPARE(p.lastKind(), int(MesajOlumlu));
    // Two statements per line in row order; each is checked for its product code, including the
    // quote bound as typed.
    QCOMPARE(m_komutlar.size(), 6);
    for (int i = 0; i < 3; ++i) {
        QVERIFY2(m_komutlar.at(2 * i).startsWith(QLatin1String("UPDATE SIPATRA")),
                 qPrintable(m_komutlar.at(2 * i)));
        QVERIFY(m_komutlar.at(2 * i).contains(QStringLiteral("STOK_KODU=") + urunler.at(i)));
        QVERIFY(m_komutlar.at(2 * i + 1).startsWith(QLatin1String("UPDATE STHAR")));
        QVERIFY(m_komutlar.at(2 * i + 1).contains(QStringLiteral("STOK_KODU=") + urunler.at(i)));
    }
    QCOMPARE(acikSatir(), 0);
    // Each closed line is marked 'K' and gets a YEDEK17 value.
    QCOMPARE(deger(QStringLiteral(
                       "SELECT COUNT(*) FROM TBLSIPATRA WHERE STHAR_CARIKOD = ? AND STHAR_HTUR = 'K' AND "
                       "YEDEK17 IS NOT NULL"),
                   {m_cari})
                 .toInt(),
             3);
    QCOMPARE(deger(QStringLiteral("SELECT STHAR_SIP_TURU FROM TBLSTHAR WHERE FISNO = 'KPTIRS00000001'"))
                 .toString(),
             QStringLiteral("K"));
    QCOMPARE(acikIslem(), 0);
    // The operations are closed by the same run, with the closing user and time set.
    QCOMPARE(
        deger(QStringLiteral("SELECT COUNT(*) FROM tb_siparisbakiyeislem WHERE cari_kod = ? AND durum = 'K' "
                             "AND kapatan_kullanici = 'DESTEK' AND kapatma_tarihi IS NOT NULL"),
              {m_cari})
            .toInt(),
        3);
    QCOMPARE(k.satirlar().acikMi(), false);
    // Closed lines leave every open-line list.
    QCOMPARE(*k.stoklariGetir(kriter), TSiparisKapatma::Getirme::Getirildi);
    QCOMPARE(k.satirlar().rowCount(), 0);
}

void TestSiparisKapatma::closingOrderVariantAndEmptyCases() {
    erpSiparisi(QStringLiteral("KPT000000000003"), 0, {urunKodu(43), urunKodu(44)});
    TSiparisKapatma k(baglanti(), m_destek, m_props, fabrika(), TSiparisKapatma::Tur::Siparis);
    ScriptedPresenter p;
    // Nothing read and nothing selected: the caution.
    QCOMPARE(*k.siparisleriKapat({}), TSiparisKapatma::Kapatma::SecimYok);
    QCOMPARE(p.lastMessage(), QStringLiteral("İrsaliye'ye çevirilecek satırları seçmelisiniz..."));
    // Neither order nor customer: the cursor goes to the customer.
    QCOMPARE(*k.stoklariGetir({}), TSiparisKapatma::Getirme::CariBos);
    // The order variant: only that order's lines, any customer.
    TSiparisKapatma::Kriter kriter;
    // An order number alone is enough; lines are returned whatever the customer.
    kriter.siparisNo = QStringLiteral("KPT000000000003");
    QCOMPARE(*k.stoklariGetir(kriter), TSiparisKapatma::Getirme::Getirildi);
    QCOMPARE(k.satirlar().rowCount(), 2);
    // Row 1 is the order's second line.
    QCOMPARE(k.satirlar().deger(1, QStringLiteral("STRA_SIPKONT")).toInt(), 2);
    // "Hayır": nothing closed.
    p.expectQuestion(false);
    QCOMPARE(*k.siparisleriKapat({1}), TSiparisKapatma::Kapatma::Vazgecildi);
    // The second line only.
    p.expectQuestion(true);
    // Only the selected row is closed.
    QCOMPARE(*k.siparisleriKapat({1}), TSiparisKapatma::Kapatma::Kapatildi);
    // The first line (STRA_SIPKONT 1) is still open.
    QCOMPARE(
        deger(QStringLiteral("SELECT STHAR_HTUR FROM TBLSIPATRA WHERE FISNO = 'KPT000000000003' ORDER BY "
                             "STRA_SIPKONT"))
            .toString(),
        QStringLiteral("H"));
    QCOMPARE(*k.stoklariGetir(kriter), TSiparisKapatma::Getirme::Getirildi);
    QCOMPARE(k.satirlar().rowCount(), 1);
    // Another branch has none of it; an empty list moves the cursor.
    kriter.sube = 1;
    QCOMPARE(*k.stoklariGetir(kriter), TSiparisKapatma::Getirme::Getirildi);
    QCOMPARE(k.satirlar().rowCount(), 0);
    QCOMPARE(*k.siparisleriKapat({0}), TSiparisKapatma::Kapatma::ListeBos);
    // Every scripted question was asked.
    QVERIFY(p.verify());
}

void TestSiparisKapatma::brandClosing() {
    const QString marka = QStringLiteral("ÖZÇELİK FREN");
    // The first unused product of the brand, so the new lines are the only order lines with this
    // product.
    const QString urun = urunKodu(1, marka);
    QVERIFY2(!urun.isEmpty(), "a product of the brand");
    // One line on branch 1, one on branch 0.
    erpSiparisi(QStringLiteral("KPT000000000004"), 1, {urun});
    erpSiparisi(QStringLiteral("KPT000000000005"), 0, {urun});
    TSiparisKapatma k(baglanti(), m_destek, m_props, fabrika(), TSiparisKapatma::Tur::Marka);
    QVERIFY(*k.markaVarMi(marka));
    ScriptedPresenter p;
    // The brand variant with no brand reports MarkaBos.
    QCOMPARE(*k.stoklariGetir({}), TSiparisKapatma::Getirme::MarkaBos);
    TSiparisKapatma::Kriter kriter;
    kriter.marka = marka;
    kriter.sube = 1;
    // The lines of the brand on the chosen branch (the demo may have more).
    const auto belgeler = [&k] {
        QStringList b;
        for (int i = 0; i < k.satirlar().rowCount(); ++i)
            b << k.satirlar().deger(i, QStringLiteral("FISNO")).toString();
        return b;
    };
    QCOMPARE(*k.stoklariGetir(kriter), TSiparisKapatma::Getirme::Getirildi);
    QVERIFY(belgeler().contains(QStringLiteral("KPT000000000004")));
    QVERIFY(!belgeler().contains(QStringLiteral("KPT000000000005")));
    // The row of the branch-1 order, used both to check the product name and to select it for
    // closing.
    const int satir = int(belgeler().indexOf(QStringLiteral("KPT000000000004")));
    QVERIFY(!k.satirlar().deger(satir, QStringLiteral("STOK_ADI")).toString().isEmpty());
    // The brand variant's message for an empty selection differs from the order variant's.
    QCOMPARE(*k.siparisleriKapat({}), TSiparisKapatma::Kapatma::SecimYok);
    QCOMPARE(p.lastMessage(), QStringLiteral("Kapatılacak satırları seçmelisiniz..."));
    p.expectQuestion(true);
    QCOMPARE(*k.siparisleriKapat({satir}), TSiparisKapatma::Kapatma::Kapatildi);
    QCOMPARE(
        deger(QStringLiteral("SELECT STHAR_HTUR FROM TBLSIPATRA WHERE FISNO = 'KPT000000000004'")).toString(),
        QStringLiteral("K"));
    // The branch-0 line of the same product stays open, so closing is limited to the selected row.
    QCOMPARE(
        deger(QStringLiteral("SELECT STHAR_HTUR FROM TBLSIPATRA WHERE FISNO = 'KPT000000000005'")).toString(),
        QStringLiteral("H"));
    // Branch 0 lists its own line.
    kriter.sube = 0;
    // Branch 0 now lists its own line and not the closed one.
    QCOMPARE(*k.stoklariGetir(kriter), TSiparisKapatma::Getirme::Getirildi);
    QVERIFY(belgeler().contains(QStringLiteral("KPT000000000005")));
    QVERIFY(!belgeler().contains(QStringLiteral("KPT000000000004")));
    QVERIFY(p.verify());
}

// Runs the slots in declaration order with a core application and no GUI.
QTEST_GUILESS_MAIN(TestSiparisKapatma)
#include "tst_siparis_kapatma.moc"
