// Writing waiting orders into the ERP through the ERP link (SqlErpLink) and
// the real path (the query helper, unixODBC, FreeTDS, the stand-in server):
// the document the ERP gets, the order's status, numbering from a series
// under two clients at once, and failures at every step leaving nothing.
#include "ErpIslemleri.h"
#include "ProgramUser.h"
#include "Properties.h"
#include "ScriptedPresenter.h"
#include "SiparisAktarim.h"
#include "SqlErpLink.h"
#include "StandinServer.h"

#include <QSqlError>
#include <QtTest>

#include <atomic>
#include <future>

class TestSiparisAktarim : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void documentCarriesTheOrder();
    void noteSplitAndProductCode_data();
    void noteSplitAndProductCode();
    void failureAtAnyStepLeavesNothing_data();
    void failureAtAnyStepLeavesNothing();
    void typedNumberInUseIsRefused();
    void conditionPricedAndPlainBranch_data();
    void conditionPricedAndPlainBranch();
    void bulkSkipsLockedAndNoLongerWaiting();
    void bulkStopsWhenAsked();
    void serverStoppedMidRunLeavesEachOrderWholeOrUntouched();
    void twoClientsNumberFromOneSeries();
    void twoClientsGivenTheSameOrdersTransferEachOnce();

private:
    // Inserts a waiting, unlocked order with satir lines and returns its identity number, or 0
    // when the insert yields no row.
    int yeniSiparis(const QString& cari, int satir, const QString& not_ = {}, int sube = 0);
    QVariant deger(const QString& sql, const QVariantList& v = {}) const {
        return StandinServer::scalar(m_db, sql, v);
    }
    void calistir(const QString& sql, const QVariantList& v = {}) {
        QSqlQuery q = StandinServer::query(m_db, sql, v);
        QVERIFY2(q.isActive(), qPrintable(q.lastError().text()));
    }
    // Builds the ERP factory over the given connection. When set, adim is consulted at named
    // steps, and an error from it aborts the transfer. Printing only counts calls in m_basilan, so
    // tests can check how many documents would be printed.
    erp::KernelFabrikasi fabrika(const QSqlDatabase& db,
                                 std::function<Result<void>(const QString&)> adim = {}) const {
        erp::SqlErpAyarlari a;
        a.baglanti = [db] { return db; };
        a.adimKontrolu = std::move(adim);
        a.yazici = [this](const Rapor&) -> Result<void> {
            ++m_basilan;
            return {};
        };
        return erp::sqlErpFabrikasi(a);
    }
    // A default input that takes its number from the series TST at a fixed time. Tests override
    // belgeNo, plasiyer, cevap, yazdir and numaraAlindi as needed.
    TSiparisAktarim::Girdi girdi(int no) const {
        TSiparisAktarim::Girdi g;
        g.siparisNo = no;
        g.seri = QStringLiteral("TST");
        g.seridenAl = true;
        g.tarih = QDateTime(QDate(2026, 12, 1), QTime(10, 0));
        return g;
    }
    // A bulk run on a connection of its own (for another thread).
    TSiparisAktarim::TopluSonuc baskaBaglantidan(const QList<qlonglong>& siparisler, const QString& ad) {
        // Each thread opens its own named connection, because Qt lets a connection be used only in
        // the thread that made it. The transfer object lives in the inner block, so it is gone
        // before the connection is closed.
        QSqlDatabase db = m_server->openDatabase(ad);
        TSiparisAktarim::TopluSonuc t;
        {
            TSiparisAktarim a([db] { return db; }, fabrika(db), m_user, m_props);
            t = a.topluAktar(siparisler, QDateTime::currentDateTime(), {});
        }
        db.close();
        return t;
    }
    // Counts ERP orders (FTIRSIP '6') whose ACIKLAMA holds this order number. That is how the
    // tests tell whether an order produced zero, one or more documents.
    int erpBelgeSayisi(int siparisNo) const {
        return deger(QStringLiteral("SELECT COUNT(*) FROM TBLSIPAMAS WHERE FTIRSIP = '6' AND ACIKLAMA = ?"),
                     {QString::number(siparisNo)})
            .toInt();
    }

    std::unique_ptr<StandinServer> m_server;
    QSqlDatabase m_db;
    TProgramUser m_user;
    TProperties m_props;
    QStringList m_urunler;
    // This is atomic and mutable because the const fabrika's printer increments it, and in the
    // two-client tests it does so from two threads.
    mutable std::atomic<int> m_basilan{0};
    ScriptedPresenter m_presenter;
};

// One server and connection serve every test. The first five stock codes become the products
// yeniSiparis cycles through with i % 5, so more than five lines repeat products.
void TestSiparisAktarim::initTestCase() {
    m_server = std::make_unique<StandinServer>();
    QVERIFY2(m_server->isValid(), qPrintable(m_server->errorString()));
    m_db = m_server->openDatabase(QStringLiteral("aktarim"));
    QVERIFY(m_db.isOpen());
    m_user.KullaniciKodu = QStringLiteral("DESTEK");
    m_props.SeriNo = QStringLiteral("TST");
    m_props.AktarimSirketi = StandinServer::erpDatabase();
    QSqlQuery q = StandinServer::query(
        m_db, QStringLiteral("SELECT TOP 5 STOK_KODU FROM TBLSTSABIT ORDER BY STOK_KODU"));
    while (q.next())
        m_urunler << q.value(0).toString();
    QCOMPARE(m_urunler.size(), 5);
    // Messages from the code under test go to m_presenter, which init clears.
    setMessagePresenter(&m_presenter);
}

// Runs before every test function and data row, so print counts and messages never carry over.
void TestSiparisAktarim::init() {
    m_presenter.clear();
    m_basilan = 0;
}

int TestSiparisAktarim::yeniSiparis(const QString& cari, int satir, const QString& not_, int sube) {
    QSqlQuery q = StandinServer::query(
        m_db,
        QStringLiteral("INSERT INTO tb_siparis (cari_kodu, kayit_carikodu, tarih, plasiyermi, plasiyer_kodu, "
                       "siparis_not, SEVKTIPI, SEVKFIRMA, SUBE_KODU, DEPO_KODU, onaylanmis, kilitli) "
                       "VALUES (?, ?, GETDATE(), 'H', '', ?, 'KRG', 'Aras', ?, 1, 'H', 'H'); "
                       "SELECT CAST(SCOPE_IDENTITY() AS INT)"),
        {cari, cari, not_, sube});
    if (!q.next())
        return 0;
    const int no = q.value(0).toInt();
    // Releases the insert's result before the line inserts run on the same connection.
    q.finish();
    // Line i gets quantity i + 1, net price 90, gross 100, VAT 20, first discount 10 and the note
    // "satır i+1". The line checks in documentCarriesTheOrder rely on these values.
    for (int i = 0; i < satir; ++i)
        StandinServer::query(
            m_db,
            QStringLiteral("INSERT INTO tb_siparisdetay (siparis_no, stok_kodu, miktar, netfiyat, "
                           "brutfiyat, kdv_orani, isk1, isk2, sp_not) VALUES (?, ?, ?, 90, 100, 20, "
                           "10, 0, ?)"),
            {no, m_urunler.at(i % m_urunler.size()), i + 1, QStringLiteral("satır %1").arg(i + 1)});
    return no;
}

void TestSiparisAktarim::documentCarriesTheOrder() {
    const QString not_ = QStringLiteral("Şişli şubeye teslim; ığüşöç ĞÜŞİÖÇ");
    const int no = yeniSiparis(QStringLiteral("BAYI01"), 3, not_);
    TSiparisAktarim a([this] { return m_db; }, fabrika(m_db), m_user, m_props);
    QString gosterilen;
    TSiparisAktarim::Girdi g = girdi(no);
    g.cevap = QStringLiteral("Tamam");
    g.yazdir = true;
    // numaraAlindi receives the number as soon as it is taken. It must equal the final belgeNo.
    g.numaraAlindi = [&gosterilen](const QString& n) { gosterilen = n; };
    const auto s = a.aktar(g);
    QVERIFY2(s.durum == TSiparisAktarim::Durum::Aktarildi, qPrintable(s.hata.text));
    // Document numbers are 15 characters and start with the series "TST".
    QCOMPARE(s.belgeNo.size(), 15);
    QVERIFY(s.belgeNo.startsWith(QLatin1String("TST")));
    QCOMPARE(gosterilen, s.belgeNo);
    // With yazdir set, the printer runs exactly once.
    QCOMPARE(m_basilan.load(), 1);

    QSqlQuery o = StandinServer::query(
        m_db,
        QStringLiteral("SELECT onaylanmis, entegre, entegre_no, aktaran, siparis_yanit FROM tb_siparis WHERE "
                       "siparis_no = ?"),
        {no});
    QVERIFY(o.next());
    // A transferred order is approved and integrated ('E'), stores the document number, the
    // transferring user and the answer text.
    QCOMPARE(o.value(0).toString(), QStringLiteral("E"));
    QCOMPARE(o.value(1).toString(), QStringLiteral("E"));
    QCOMPARE(o.value(2).toString(), s.belgeNo);
    QCOMPARE(o.value(3).toString(), QStringLiteral("DESTEK"));
    QCOMPARE(o.value(4).toString(), QStringLiteral("Tamam"));
    o.finish();

    // One ERP order numbered as entegre_no, its lines numbered 1..n.
    QCOMPARE(erpBelgeSayisi(no), 1);
    QCOMPARE(deger(QStringLiteral("SELECT CARI_KODU FROM TBLSIPAMAS WHERE FATIRS_NO = ? AND FTIRSIP = '6'"),
                   {s.belgeNo})
                 .toString(),
             QStringLiteral("BAYI01"));
    QSqlQuery l = StandinServer::query(
        m_db,
        QStringLiteral("SELECT STRA_SIPKONT, STOK_KODU, STHAR_GCMIK, STHAR_BF, STHAR_SATISK, STHAR_ACIKLAMA, "
                       "STHAR_HTUR, FIRMA_DOVTUT FROM TBLSIPATRA WHERE FISNO = ? ORDER BY STRA_SIPKONT"),
        {s.belgeNo});
    int k = 0;
    // ERP lines are numbered 1..3 in order. Each carries the product, quantity k, gross price 100,
    // discount 10, the customer code as its note, 'H' as type and no foreign-currency amount.
    while (l.next()) {
        ++k;
        QCOMPARE(l.value(0).toInt(), k);
        QCOMPARE(l.value(1).toString(), m_urunler.at(k - 1));
        QCOMPARE(l.value(2).toDouble(), double(k));
        QCOMPARE(l.value(3).toDouble(), 100.0);
        QCOMPARE(l.value(4).toDouble(), 10.0);
        QCOMPARE(l.value(5).toString(), QStringLiteral("BAYI01"));
        QCOMPARE(l.value(6).toString(), QStringLiteral("H"));
        QCOMPARE(l.value(7).toDouble(), 0.0);
    }
    QCOMPARE(k, 3);
    l.finish();
    // The note in the ERP's letter form, read back with real letters.
    const QString ek =
        deger(QStringLiteral("SELECT ACIK8 FROM TBLFATUEK WHERE FATIRSNO = ? AND FKOD = '6'"), {s.belgeNo})
            .toString();
    QVERIFY(ek.contains(QChar(0x00DE))); // Þ
    // Reading the note back through an ERP session returns the original Turkish text, so the
    // letter conversion round-trips.
    erp::Oturum erp(fabrika(m_db));
    QVERIFY(erp.KernelCreate());
    QVERIFY(erp.SirketCreate(erp::sirketBilgisi(m_props, m_user, 0)));
    const Result<QString> geri = erp.sirket()->sorguAlani(
        QStringLiteral("SELECT ACIK8 FROM FATUEK WHERE FATIRSNO = :NO AND FKOD = '6'"),
        QStringLiteral("ACIK8"), {{QStringLiteral("NO"), s.belgeNo}});
    QVERIFY(geri);
    QCOMPARE(*geri, not_);
    QCOMPARE(
        deger(QStringLiteral("SELECT ACIK11 FROM TBLFATUEK WHERE FATIRSNO = ? AND FKOD = '6'"), {s.belgeNo})
            .toString(),
        QStringLiteral("BAYI01"));
    // ACIKLAMA holds the order number as text, which erpBelgeSayisi relies on.
    QCOMPARE(
        deger(QStringLiteral("SELECT ACIKLAMA FROM TBLSIPAMAS WHERE FATIRS_NO = ?"), {s.belgeNo}).toString(),
        QString::number(no));

    // A second transfer of the same order finds it no longer waiting.
    QCOMPARE(int(a.aktar(girdi(no)).durum), int(TSiparisAktarim::Durum::Atlandi));
    // The repeated transfer is skipped, and the order still has exactly one ERP document.
    QCOMPARE(erpBelgeSayisi(no), 1);
}

void TestSiparisAktarim::noteSplitAndProductCode_data() {
    QTest::addColumn<int>("uzunluk");
    QTest::addColumn<QList<int>>("parcalar");
    // The note splits into three pieces of at most 100 characters: 250 gives 100, 100, 50; 80
    // gives 80, 0, 0; 300 gives 100, 100, 100. The pieces joined must give back the whole text.
    QTest::newRow("250") << 250 << QList<int>{100, 100, 50};
    QTest::newRow("80") << 80 << QList<int>{80, 0, 0};
    QTest::newRow("300") << 300 << QList<int>{100, 100, 100};
}

void TestSiparisAktarim::noteSplitAndProductCode() {
    QFETCH(int, uzunluk);
    QFETCH(QList<int>, parcalar);
    QString metin;
    for (int i = 0; i < uzunluk; ++i)
        metin += QChar(u'a' + i % 26);
    const auto p = TSiparisAktarim::notParcalari(metin);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(p[static_cast<std::size_t>(i)].size(), parcalar.at(i));
    QCOMPARE(p[0] + p[1] + p[2], metin);
    // ReelCode drops the "_K" endings shown: "X1_K" becomes "X1" and "ABC_K2_K" becomes "ABC",
    // while "AB_C" stays as it is.
    QCOMPARE(erp::ReelCode(QStringLiteral("X1_K")), QStringLiteral("X1"));
    QCOMPARE(erp::ReelCode(QStringLiteral("ABC_K2_K")), QStringLiteral("ABC"));
    QCOMPARE(erp::ReelCode(QStringLiteral("AB_C")), QStringLiteral("AB_C"));
}

void TestSiparisAktarim::failureAtAnyStepLeavesNothing_data() {
    QTest::addColumn<QString>("adim");
    QTest::newRow("after the header") << QStringLiteral("satir:1");
    QTest::newRow("after line 2") << QStringLiteral("satir:3");
    QTest::newRow("at the header") << QStringLiteral("baslik");
    QTest::newRow("status update") << QStringLiteral("durum");
    QTest::newRow("commit") << QStringLiteral("commit");
    QTest::newRow("client gone after line 1") << QStringLiteral("kopar:satir:2");
}

void TestSiparisAktarim::failureAtAnyStepLeavesNothing() {
    QFETCH(QString, adim);
    const int no = yeniSiparis(QStringLiteral("BAYI01"), 3);
    // The number the series would give now.
    QString beklenen;
    {
        // The series number is read before the run. After the failure, the next transfer must
        // receive this same number, showing the failed run consumed nothing.
        erp::Oturum erp(fabrika(m_db));
        QVERIFY(erp.KernelCreate() && erp.SirketCreate(erp::sirketBilgisi(m_props, m_user, 0)));
        const Result<QString> n = erp::GetFaturaNo(*erp.sirket(), QStringLiteral("TST"));
        QVERIFY(n);
        beklenen = *n;
    }
    // A client of its own, which may lose its connection.
    QSqlDatabase db = m_server->openDatabase(QStringLiteral("aktarim_hata"));
    QVERIFY(db.isOpen());
    const bool kopar = adim.startsWith(QLatin1String("kopar:"));
    const QString yer = kopar ? adim.mid(6) : adim;
    // Every step except the chosen one passes. At the chosen step, either the connection is closed
    // and a lost connection is reported, or an injected error naming the step is returned.
    const auto kontrol = [yer, kopar, &db](const QString& a) -> Result<void> {
        if (a != yer)
            return {};
        if (kopar) {
            db.close(); // the client is gone: the server rolls its transaction back
            return erp::hata(QStringLiteral("bağlantı koptu"));
        }
        return erp::hata(QStringLiteral("enjekte edilen hata: ") + a);
    };
    // Both the ERP factory and the transfer object get the check, so a step run by either of them
    // can be made to fail.
    TSiparisAktarim a([&db] { return db; }, fabrika(db, kontrol), m_user, m_props);
    a.setAdimKontrolu(kontrol);
    const auto s = a.aktar(girdi(no));
    QCOMPARE(int(s.durum), int(TSiparisAktarim::Durum::Hata));
    db.close();
    QSqlDatabase::removeDatabase(QStringLiteral("aktarim_hata"));

    // After the failure, no header, line or extra record exists under the expected number, and the
    // order is still waiting ('H').
    QCOMPARE(erpBelgeSayisi(no), 0);
    QCOMPARE(deger(QStringLiteral("SELECT COUNT(*) FROM TBLSIPAMAS WHERE FATIRS_NO = ?"), {beklenen}).toInt(),
             0);
    QCOMPARE(deger(QStringLiteral("SELECT COUNT(*) FROM TBLSIPATRA WHERE FISNO = ?"), {beklenen}).toInt(), 0);
    QCOMPARE(deger(QStringLiteral("SELECT COUNT(*) FROM TBLFATUEK WHERE FATIRSNO = ?"), {beklenen}).toInt(),
             0);
    QCOMPARE(deger(QStringLiteral("SELECT onaylanmis FROM tb_siparis WHERE siparis_no = ?"), {no}).toString(),
             QStringLiteral("H"));
    // The number is still free: the next transfer takes it.
    TSiparisAktarim b([this] { return m_db; }, fabrika(m_db), m_user, m_props);
    // The next transfer on the main connection takes exactly the number the failed run would have
    // used.
    const auto t = b.aktar(girdi(no));
    QCOMPARE(int(t.durum), int(TSiparisAktarim::Durum::Aktarildi));
    QCOMPARE(t.belgeNo, beklenen);
}

void TestSiparisAktarim::typedNumberInUseIsRefused() {
    const int ilk = yeniSiparis(QStringLiteral("BAYI01"), 1);
    TSiparisAktarim a([this] { return m_db; }, fabrika(m_db), m_user, m_props);
    TSiparisAktarim::Girdi g = girdi(ilk);
    // A number typed by hand replaces the series. The first order takes it; a second order given
    // the same number must be refused.
    g.belgeNo = QStringLiteral("ELLE00000000001");
    QCOMPARE(int(a.aktar(g).durum), int(TSiparisAktarim::Durum::Aktarildi));
    const int ikinci = yeniSiparis(QStringLiteral("BAYI01"), 1);
    g.siparisNo = ikinci;
    const auto s = a.aktar(g);
    QCOMPARE(int(s.durum), int(TSiparisAktarim::Durum::Hata));
    // The error names the number in use, belgeNo still reports it, and the second order stays
    // waiting.
    QVERIFY2(s.hata.text.contains(QStringLiteral("ELLE00000000001 numaralı belge zaten kayıtlı")),
             qPrintable(s.hata.text));
    QCOMPARE(s.belgeNo, QStringLiteral("ELLE00000000001"));
    QCOMPARE(
        deger(QStringLiteral("SELECT onaylanmis FROM tb_siparis WHERE siparis_no = ?"), {ikinci}).toString(),
        QStringLiteral("H"));
    // A number of the wrong length never reaches the ERP.
    g.belgeNo = QStringLiteral("KISA");
    QCOMPARE(int(a.aktar(g).durum), int(TSiparisAktarim::Durum::Hata));
    QCOMPARE(erpBelgeSayisi(ikinci), 0);
}

void TestSiparisAktarim::conditionPricedAndPlainBranch_data() {
    QTest::addColumn<int>("sube");
    QTest::addColumn<QString>("kosul");
    QTest::addColumn<QString>("hesap");
    QTest::addColumn<QString>("plasiyer");
    // On branch 0, a customer with a condition code is priced by conditions ('K'), otherwise
    // plainly ('N'). Branch 1 is always 'N'. A representative given in the input is written to
    // PLA_KODU.
    QTest::newRow("branch 0, customer with conditions")
        << 0 << QStringLiteral("K1") << QStringLiteral("K") << QString();
    QTest::newRow("branch 0, plain customer") << 0 << QString() << QStringLiteral("N") << QString();
    QTest::newRow("branch 1 never by conditions")
        << 1 << QStringLiteral("K1") << QStringLiteral("N") << QString();
    QTest::newRow("representative changed")
        << 0 << QString() << QStringLiteral("N") << QStringLiteral("PLS02");
}

void TestSiparisAktarim::conditionPricedAndPlainBranch() {
    QFETCH(int, sube);
    QFETCH(QString, kosul);
    QFETCH(QString, hesap);
    QFETCH(QString, plasiyer);
    // The customer's condition code is saved and restored right after the transfer, before any
    // check, so a failing comparison cannot leave the changed code for later tests.
    const QString eski =
        deger(QStringLiteral("SELECT ISNULL(KOSUL_KODU, '') FROM TB_CARISABIT WHERE CARI_KOD = 'BAYI01'"))
            .toString();
    calistir(QStringLiteral("UPDATE TB_CARISABIT SET KOSUL_KODU = ? WHERE CARI_KOD = 'BAYI01'"), {kosul});
    const int no = yeniSiparis(QStringLiteral("BAYI01"), 2, {}, sube);
    QCOMPARE(deger(QStringLiteral("SELECT SUBE_KODU FROM tb_siparis WHERE siparis_no = ?"), {no}).toInt(),
             sube);
    TSiparisAktarim a([this] { return m_db; }, fabrika(m_db), m_user, m_props);
    TSiparisAktarim::Girdi g = girdi(no);
    g.plasiyer = plasiyer;
    const auto s = a.aktar(g);
    calistir(QStringLiteral("UPDATE TB_CARISABIT SET KOSUL_KODU = ? WHERE CARI_KOD = 'BAYI01'"), {eski});
    QCOMPARE(int(s.durum), int(TSiparisAktarim::Durum::Aktarildi));
    QSqlQuery h = StandinServer::query(
        m_db,
        QStringLiteral(
            "SELECT HESAPLAMA, SUBE_KODU, PLA_KODU FROM TBLSIPAMAS WHERE FATIRS_NO = ? AND FTIRSIP = '6' "
            "AND ACIKLAMA = ?"),
        {s.belgeNo, QString::number(no)});
    QVERIFY(h.next());
    QCOMPARE(h.value(1).toInt(), sube);
    QCOMPARE(h.value(0).toString(), hesap);
    if (!plasiyer.isEmpty())
        QCOMPARE(h.value(2).toString(), plasiyer);
    h.finish();
    const double kosulFiyat =
        deger(QStringLiteral("SELECT SUM(KOSUL_FIAT) FROM TBLSIPATRA WHERE FISNO = ? AND SUBE_KODU = ?"),
              {s.belgeNo, sube})
            .toDouble();
    // Condition prices appear on the lines exactly when the header says 'K'.
    QCOMPARE(kosulFiyat > 0, hesap == QLatin1String("K"));
}

void TestSiparisAktarim::bulkSkipsLockedAndNoLongerWaiting() {
    const int serbest = yeniSiparis(QStringLiteral("BAYI01"), 1);
    const int kilitli = yeniSiparis(QStringLiteral("BAYI01"), 1);
    const int baskasi = yeniSiparis(QStringLiteral("BAYI01"), 1);
    // The locked order must be skipped. The approved one plays an order another user transferred
    // after the list was read, and must be skipped too.
    calistir(QStringLiteral("UPDATE tb_siparis SET kilitli = 'E' WHERE siparis_no = ?"), {kilitli});
    // Another user transferred it after the list was read.
    calistir(QStringLiteral("UPDATE tb_siparis SET onaylanmis = 'E' WHERE siparis_no = ?"), {baskasi});
    TSiparisAktarim a([this] { return m_db; }, fabrika(m_db), m_user, m_props);
    QList<int> sorulan;
    // The callback is asked about every order in list order, skipped ones included, and true lets
    // the run go on.
    const auto t =
        a.topluAktar({serbest, kilitli, baskasi}, QDateTime::currentDateTime(), [&sorulan](int, int, int no) {
            sorulan << no;
            return true;
        });
    QCOMPARE(sorulan, (QList<int>{serbest, kilitli, baskasi}));
    // Only the free order is transferred and printed; the other two count as skipped and none as
    // not started.
    QCOMPARE(t.aktarilan, 1);
    QCOMPARE(t.atlanan, 2);
    QCOMPARE(t.baslanmayan, 0);
    QCOMPARE(erpBelgeSayisi(serbest), 1);
    QCOMPARE(erpBelgeSayisi(kilitli), 0);
    QCOMPARE(erpBelgeSayisi(baskasi), 0);
    QCOMPARE(m_basilan.load(), 1);
}

void TestSiparisAktarim::bulkStopsWhenAsked() {
    const QList<qlonglong> siparisler{yeniSiparis(QStringLiteral("BAYI01"), 1),
                                      yeniSiparis(QStringLiteral("BAYI01"), 1),
                                      yeniSiparis(QStringLiteral("BAYI01"), 1)};
    TSiparisAktarim a([this] { return m_db; }, fabrika(m_db), m_user, m_props);
    // "Vazgeç" pressed while the first order was written.
    const auto t =
        a.topluAktar(siparisler, QDateTime::currentDateTime(), [](int i, int, int) { return i == 0; });
    QCOMPARE(t.aktarilan, 1);
    QCOMPARE(t.baslanmayan, 2);
    QCOMPARE(erpBelgeSayisi(int(siparisler.at(1))), 0);
    // The summary prints the three counts on separate lines in this order.
    QCOMPARE(TSiparisAktarim::ozet(t),
             QStringLiteral(
                 "Aktarılan sipariş: 1\nAtlanan (kilitli ya da artık beklemede değil): 0\nBaşlanmayan: 2"));
}

void TestSiparisAktarim::serverStoppedMidRunLeavesEachOrderWholeOrUntouched() {
    QList<qlonglong> siparisler;
    for (int i = 0; i < 4; ++i)
        siparisler << yeniSiparis(QStringLiteral("BAYI01"), 3);
    QSqlDatabase db = m_server->openDatabase(QStringLiteral("aktarim_durdur"));
    int cagri = 0;
    // The third time "satir:2" is reached falls inside the third order. The server is restarted
    // there, dropping the connection mid-transaction.
    const auto kontrol = [this, &cagri](const QString& a) -> Result<void> {
        // The server goes down between two lines of the third order.
        if (a == QLatin1String("satir:2") && ++cagri == 3) {
            m_server->stop();
            m_server->start();
        }
        return {};
    };
    TSiparisAktarim a([&db] { return db; }, fabrika(db, kontrol), m_user, m_props);
    const auto t = a.topluAktar(siparisler, QDateTime::currentDateTime(), {});
    // The first two orders are done, the error names the third order, and the fourth is never
    // started.
    QCOMPARE(t.aktarilan, 2);
    QVERIFY(t.hata.isError());
    QCOMPARE(t.hataliSiparis, int(siparisler.at(2)));
    QCOMPARE(t.baslanmayan, 1);
    db.close();
    QSqlDatabase::removeDatabase(QStringLiteral("aktarim_durdur"));
    // The restart also dropped m_db, so it is reopened before reading results.
    m_db.close();
    QVERIFY(m_db.open());
    for (int i = 0; i < 4; ++i) {
        const int no = int(siparisler.at(i));
        const QString durum =
            deger(QStringLiteral("SELECT onaylanmis FROM tb_siparis WHERE siparis_no = ?"), {no}).toString();
        const QString belgeNo =
            deger(QStringLiteral("SELECT ISNULL(entegre_no, '') FROM tb_siparis WHERE siparis_no = ?"), {no})
                .toString();
        // Each order is whole or untouched: the first two are approved with three ERP lines under
        // their numbers, and the last two are waiting with no document.
        if (i < 2) {
            QCOMPARE(durum, QStringLiteral("E"));
            QCOMPARE(
                deger(QStringLiteral("SELECT COUNT(*) FROM TBLSIPATRA WHERE FISNO = ?"), {belgeNo}).toInt(),
                3);
        } else {
            QCOMPARE(durum, QStringLiteral("H"));
            QCOMPARE(erpBelgeSayisi(no), 0);
        }
    }
}

void TestSiparisAktarim::twoClientsNumberFromOneSeries() {
    QList<qlonglong> birinci, ikinci;
    // The two lists interleave, so both clients draw on the TST series at the same time.
    for (int i = 0; i < 20; ++i) {
        birinci << yeniSiparis(QStringLiteral("BAYI01"), 2);
        ikinci << yeniSiparis(QStringLiteral("BAYI01"), 2);
    }
    auto f1 =
        std::async(std::launch::async, [&] { return baskaBaglantidan(birinci, QStringLiteral("seri1")); });
    auto f2 =
        std::async(std::launch::async, [&] { return baskaBaglantidan(ikinci, QStringLiteral("seri2")); });
    const auto t1 = f1.get();
    const auto t2 = f2.get();
    QVERIFY2(!t1.hata.isError(), qPrintable(t1.hata.text));
    QVERIFY2(!t2.hata.isError(), qPrintable(t2.hata.text));
    QCOMPARE(t1.aktarilan, 20);
    QCOMPARE(t2.aktarilan, 20);
    QSet<QString> numaralar;
    // All 40 numbers must be 15 characters and distinct, and each ERP header must point back to
    // the order that got that number.
    for (const qlonglong no : birinci + ikinci) {
        const QString n =
            deger(QStringLiteral("SELECT entegre_no FROM tb_siparis WHERE siparis_no = ?"), {no}).toString();
        QCOMPARE(n.size(), 15);
        numaralar.insert(n);
        QCOMPARE(
            deger(QStringLiteral("SELECT ACIKLAMA FROM TBLSIPAMAS WHERE FATIRS_NO = ? AND FTIRSIP = '6'"),
                  {n})
                .toString(),
            QString::number(no));
    }
    QCOMPARE(numaralar.size(), 40);
}

void TestSiparisAktarim::twoClientsGivenTheSameOrdersTransferEachOnce() {
    QList<qlonglong> ayni;
    for (int i = 0; i < 10; ++i)
        ayni << yeniSiparis(QStringLiteral("BAYI01"), 2);
    // Both clients receive the same ten orders. Each order must end up transferred by exactly one
    // of them and skipped by the other, with a single ERP document.
    auto f1 = std::async(std::launch::async, [&] { return baskaBaglantidan(ayni, QStringLiteral("ayni1")); });
    auto f2 = std::async(std::launch::async, [&] { return baskaBaglantidan(ayni, QStringLiteral("ayni2")); });
    const auto t1 = f1.get();
    const auto t2 = f2.get();
    QVERIFY2(!t1.hata.isError() && !t2.hata.isError(), qPrintable(t1.hata.text + t2.hata.text));
    QCOMPARE(t1.aktarilan + t2.aktarilan, 10);
    QCOMPARE(t1.atlanan + t2.atlanan, 10);
    for (const qlonglong no : ayni)
        QCOMPARE(erpBelgeSayisi(int(no)), 1);
}

QTEST_GUILESS_MAIN(TestSiparisAktarim)
#include "tst_siparis_aktarim.moc"
