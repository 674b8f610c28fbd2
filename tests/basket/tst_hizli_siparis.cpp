// The quick order's logic and preview model against the stand-in server:
// what the preview shows for input of many shapes, the user's choices,
// adding in batches (twice adds nothing twice; a cancel leaves exactly the
// lines reported as added), and a customer who may not order.
#include "HizliSiparis.h"
#include "HizliSiparisModeli.h"
#include "ProgramUser.h"
#include "Properties.h"
#include "StandinServer.h"

#include <QtTest>

using namespace hizli_siparis;

using namespace Qt::StringLiterals;

namespace {

// A dealer for the given customer code: the same code for login and customer, not a
// representative, terminal 1, allowed to order. Tests change single fields on the returned copy.
TProgramUser bayi(const QString& cari) {
    TProgramUser u;
    u.KullaniciKodu = cari;
    u.CariKodu = cari;
    u.Plasiyermi = QStringLiteral("H");
    u.TerninalNo = 1;
    u.SiparisGecebilme = true;
    return u;
}

// Each line as "state|product|quantity".
QStringList onizleme(const THizliSiparis& h) {
    QStringList r;
    // A line with no product leaves the middle field empty; a code that was not found shows as
    // "Bulunamadı||1".
    for (const THizliSiparis::Satir& s : h.satirlar())
        r << THizliSiparis::durumMetni(s.durum) + u'|' + (s.urun() ? s.urun()->stokKodu : QString()) + u'|' +
                 QString::number(s.miktar);
    return r;
}

} // namespace

// Every test builds its logic through hazirla over one shared server connection. Each takes a
// customer from bosCari, so it starts with a customer whose basket has no rows.
class TestHizliSiparis : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void previewOfInputShapes_data();
    void previewOfInputShapes();
    void choicesChangeOnlyWhereTheUserAgrees();
    void modelEditsGoThroughTheLogic();
    void addingTwiceAddsNothingTwice();
    void cancelInTheMiddleLeavesExactlyTheReportedLines();
    void customerWhoMayNotOrderGetsNoLine();

private:
    QString bosCari();
    QString yerlestir(QString metin) const;
    THizliSiparis* hazirla(const QString& metin, const TProgramUser& user);

    std::unique_ptr<StandinServer> m_server;
    QSqlDatabase m_db;
    QStringList m_p; // ordinary products: minimum 1, no cartons
    // Maps a placeholder name such as "MIN5" or "P1" to a stock code; yerlestir reads it.
    QHash<QString, QString> m_ad;
    // Position of the next customer bosCari returns; it only grows.
    int m_cariSira = 0;
    // Settings shared by every logic object hazirla builds. A test that changes them must set them
    // back.
    TProperties m_props;
    // Replaced on every hazirla call, so a pointer returned by an earlier call must not be used
    // after the next one.
    std::unique_ptr<THizliSiparisDeposu> m_depo;
    std::unique_ptr<THizliSiparis> m_mantik;
    // hazirla copies the user here before building the store and the logic from this member.
    TProgramUser m_user;
};

// Takes the first 280 product codes and makes them all alike. It then gives the last five special
// roles and adds a product with Turkish letters and a shared OEM number.
void TestHizliSiparis::initTestCase() {
    m_server = std::make_unique<StandinServer>();
    QVERIFY2(m_server->isValid(), qPrintable(m_server->errorString()));
    m_db = m_server->openDatabase(QStringLiteral("hizli"));
    QVERIFY(m_db.isOpen());

    QSqlQuery q = StandinServer::query(
        m_db, QStringLiteral("SELECT TOP 280 STOK_KODU FROM TB_STOKSABIT ORDER BY STOK_KODU"));
    while (q.next())
        m_p << q.value(0).toString();
    QCOMPARE(m_p.size(), 280);
    // On error, logs the statement with the database error and returns false, so the surrounding
    // QVERIFY fails with the reason printed.
    auto calistir = [this](const QString& sql, const QVariantList& v = {}) {
        const QSqlQuery r = StandinServer::query(m_db, sql, v);
        if (r.lastError().isValid())
            qWarning() << sql << r.lastError().text();
        return !r.lastError().isValid();
    };
    // Ordinary products, then the special ones taken from their end.
    QVERIFY(calistir(QStringLiteral("UPDATE TB_STOKSABIT SET BR1_PAYDA = 1, BR2_PAYDA = 1, LISTE_FIAT = 25, "
                                    "KAMPANYA = 0, MARKA = N'ALFA'")));
    QVERIFY(calistir(QStringLiteral("UPDATE TB_STOKDEPO SET TEDARIK_SEKLI = 0, DEVIR_MIKTAR = 1000, "
                                    "GIRIS_MIKTAR = 0, CIKIS_MIKTAR = 0, KRITIK_MIKTAR = 1")));
    // takeLast removes each special code from m_p, leaving 275 ordinary codes. No m_p[i] is ever
    // one of the special products.
    m_ad[QStringLiteral("SIFIR")] = m_p.takeLast();
    m_ad[QStringLiteral("MIN5")] = m_p.takeLast();
    m_ad[QStringLiteral("KOLI10")] = m_p.takeLast();
    m_ad[QStringLiteral("SU")] = m_p.takeLast();
    m_ad[QStringLiteral("BETA")] = m_p.takeLast();
    // SIFIR gets price 0, MIN5 a BR1_PAYDA of 5, KOLI10 a BR2_PAYDA of 10, and BETA another brand.
    // The preview data expects SIFIR and a MIN5 total of 8 to be refused, and a KOLI10 line to ask
    // the carton question.
    QVERIFY(calistir(QStringLiteral("UPDATE TB_STOKSABIT SET LISTE_FIAT = 0 WHERE STOK_KODU = ?"),
                     {m_ad[QStringLiteral("SIFIR")]}));
    QVERIFY(calistir(QStringLiteral("UPDATE TB_STOKSABIT SET BR1_PAYDA = 5 WHERE STOK_KODU = ?"),
                     {m_ad[QStringLiteral("MIN5")]}));
    QVERIFY(calistir(QStringLiteral("UPDATE TB_STOKSABIT SET BR2_PAYDA = 10 WHERE STOK_KODU = ?"),
                     {m_ad[QStringLiteral("KOLI10")]}));
    QVERIFY(calistir(QStringLiteral("UPDATE TB_STOKSABIT SET MARKA = N'BETA' WHERE STOK_KODU = ?"),
                     {m_ad[QStringLiteral("BETA")]}));
    // SU has no stock in depot 1 and supply type 1. In the preview its line waits for the user's
    // approval.
    QVERIFY(calistir(QStringLiteral("UPDATE TB_STOKDEPO SET DEVIR_MIKTAR = 0, TEDARIK_SEKLI = 1, "
                                    "MAL_KABUL_MIKTAR = 0, YOLDAKI_MIKTAR = 0, FABRIKA_MIKTAR = 0 "
                                    "WHERE STOK_KODU = ? AND DEPO_KODU = 1"),
                     {m_ad[QStringLiteral("SU")]}));
    // A product with Turkish letters in its code; an OEM number two
    // products of different brands share.
    QVERIFY(
        calistir(QStringLiteral("INSERT INTO TB_STOKSABIT (STOK_KODU, STOK_ADI, MARKA, LISTE_FIAT) VALUES "
                                "(N'ŞİŞ-100', N'Şişe', N'ALFA', 10)")));
    m_ad[QStringLiteral("TR")] = QStringLiteral("ŞİŞ-100");
    // m_p[0] (brand ALFA) and BETA share one OEM number, so that number alone matches two products
    // and only a brand column can decide.
    QVERIFY(calistir(QStringLiteral("INSERT INTO TB_STOKOEM (STOK_KODU, OEM_NO) VALUES (?, 'QO-ORTAK-1'), "
                                    "(?, 'QO-ORTAK-1')"),
                     {m_p[0], m_ad[QStringLiteral("BETA")]}));
    // Runs after the code and OEM inserts and before any lookup by code.
    QVERIFY(calistir(QStringLiteral("EXEC ap_StokKodAnahtarYenile")));
    // P0 to P4 are the first five ordinary codes; P0 is the one that shares the OEM number.
    for (int i = 0; i < 5; ++i)
        m_ad[QStringLiteral("P%1").arg(i)] = m_p[i];
}

// Returns the m_cariSira-th customer, in code order, with no basket rows and a non-empty
// KOSUL_KODU, then advances the counter. Once the list is shorter than the counter, it returns an
// empty string.
QString TestHizliSiparis::bosCari() {
    QSqlQuery q = StandinServer::query(
        m_db, QStringLiteral("SELECT CARI_KOD FROM TB_CARISABIT WHERE CARI_KOD NOT IN (SELECT cari_kodu FROM "
                             "tb_sepet) AND KOSUL_KODU <> '' ORDER BY CARI_KOD"));
    for (int i = 0; q.next(); ++i)
        if (i == m_cariSira) {
            ++m_cariSira;
            return q.value(0).toString();
        }
    return {};
}

// "{P1}" and the like replaced by the products' codes; "{p1~}" by the code
// in lower case with a dash and a blank in it.
QString TestHizliSiparis::yerlestir(QString metin) const {
    // Each name is replaced in both forms. The plain "{NAME}" pattern never matches inside
    // "{NAME~}", so the order of the two replacements does not matter.
    for (auto it = m_ad.constBegin(); it != m_ad.constEnd(); ++it) {
        // For a code "ABC123": lower case gives "abc123", a dash at index 2 gives "ab-c123", and a
        // blank at index 5 gives "ab-c1 23".
        QString dagitik = it.value().toLower();
        dagitik.insert(2, u'-').insert(5, u' ');
        metin.replace(u'{' + it.key() + QStringLiteral("~}"), dagitik);
        metin.replace(u'{' + it.key() + u'}', it.value());
    }
    return metin;
}

// Parses the text into a table, finds its column mapping, turns the rows into input and resolves
// them against the database. On failure it logs the error and returns null, which the tests catch
// with QVERIFY(h).
THizliSiparis* TestHizliSiparis::hazirla(const QString& metin, const TProgramUser& user) {
    m_user = user;
    // The store gets a function returning m_db, so it works on the test's open connection.
    m_depo = std::make_unique<THizliSiparisDeposu>([this] { return m_db; }, m_user);
    m_mantik = std::make_unique<THizliSiparis>(*m_depo, m_user, m_props);
    const Tablo t = metniOku(metin);
    m_mantik->girdiAyarla(girdiSatirlari(t, eslemeBul(t)));
    const Result<void> r = m_mantik->coz();
    if (!r)
        qWarning() << r.error().text;
    return r ? m_mantik.get() : nullptr;
}

void TestHizliSiparis::previewOfInputShapes_data() {
    // Each expected line is "state|product|quantity" with placeholders, replaced by the same
    // yerlestir before comparing.
    QTest::addColumn<QString>("metin");
    QTest::addColumn<QStringList>("beklenen");

    // The header row is skipped. "şiş 100" (1) and "SIS.100" (3) both resolve to ŞİŞ-100, so the
    // first line carries 1 + 3 = 4 and the second shows as merged with its own 3.
    QTest::newRow("tab, header, codes written with blanks and dashes, Turkish letters")
        << u"Stok Kodu\tMiktar\n{P1~}\t2\nşiş 100\t1\nSIS.100\t3\n"_s
        << QStringList{u"Eklenecek|{P1}|2"_s, u"Eklenecek|ŞİŞ-100|4"_s, u"Birleştirildi|ŞİŞ-100|3"_s};
    // The MIN5 quantities 7 and 1 merge to 8, which is still refused; the merged line keeps its
    // own 1.
    QTest::newRow("semicolon, no header, found / not found / blocked")
        << u"{P2};3\nYOK-999;1\n{SIFIR};1\n{MIN5};7\n{MIN5};1\n"_s
        << QStringList{u"Eklenecek|{P2}|3"_s, u"Bulunamadı||1"_s, u"Eklenemez|{SIFIR}|1"_s,
                       u"Eklenemez|{MIN5}|8"_s, u"Birleştirildi|{MIN5}|1"_s};
    QTest::newRow("comma, duplicates of one product merged into the first")
        << u"{P3},1\n{P3~},2\n{P4},5\n{P3},4\n"_s
        << QStringList{u"Eklenecek|{P3}|7"_s, u"Birleştirildi|{P3}|2"_s, u"Eklenecek|{P4}|5"_s,
                       u"Birleştirildi|{P3}|4"_s};
    // Without a brand, or with GAMMA, the OEM number stays ambiguous. "beta" picks the BETA
    // product even though the number is written in lower case with blanks.
    QTest::newRow("several matches; the brand column chooses")
        << u"Kod;Marka;Adet\nQO-ORTAK-1;;1\nqo ortak 1;beta;2\nQO-ORTAK-1;GAMMA;1\n"_s
        << QStringList{u"Birden fazla ürün||1"_s, u"Eklenecek|{BETA}|2"_s, u"Birden fazla ürün||1"_s};
    // KOLI10's 7 stays 7 until the user agrees. The negative, code-less and "2,5" lines are bad;
    // where the quantity is unusable they show 0.
    QTest::newRow("carton question, warning, bad lines")
        << u"{KOLI10}\t7\n{SU}\t1\n{P1}\t-1\n\t4\n{P2}\t2,5\n"_s
        << QStringList{u"Eklenecek|{KOLI10}|7"_s, u"Onay bekliyor|{SU}|1"_s, u"Hatalı satır|{P1}|0"_s,
                       u"Hatalı satır||4"_s, u"Hatalı satır|{P2}|0"_s};
}

void TestHizliSiparis::previewOfInputShapes() {
    QFETCH(QString, metin);
    QFETCH(QStringList, beklenen);
    THizliSiparis* h = hazirla(yerlestir(metin), bayi(bosCari()));
    QVERIFY(h);
    // Placeholders in the expected lines are replaced the same way as in the input.
    for (QString& b : beklenen)
        b = yerlestir(b);
    QCOMPARE(onizleme(*h), beklenen);
    // Every line that is not added says why.
    for (const THizliSiparis::Satir& s : h->satirlar())
        if (s.durum != THizliSiparis::Durum::Bulundu)
            QVERIFY2(!s.neden.isEmpty(), qPrintable(s.girdi.stokKodu));
}

void TestHizliSiparis::choicesChangeOnlyWhereTheUserAgrees() {
    THizliSiparis* h =
        hazirla(yerlestir(QStringLiteral("{KOLI10};7\n{KOLI10};6\nQO-ORTAK-1;1\n{SU};1\nYOK-1;2\n"
                                         "{P1};x\n")),
                bayi(bosCari()));
    QVERIFY(h);
    const QString koli = m_ad[QStringLiteral("KOLI10")];
    // Two lines of one product: 13 asks the carton question; nothing changes yet.
    QCOMPARE(h->satirlar()[0].miktar, 13);
    // 7 + 6 = 13 on the first line. Completing to cartons gives 20, the next multiple of 10, and
    // declining for that single line returns it to 13.
    QVERIFY(h->satirlar()[0].koliSorusu);
    QVERIFY(h->satirlar()[0].neden.contains(QStringLiteral("Koliye tamamlamak istermisiniz")));
    h->tumunuKoliyeTamamla(true);
    QCOMPARE(h->satirlar()[0].miktar, 20);
    h->koliyeTamamla(0, false);
    QCOMPARE(h->satirlar()[0].miktar, 13);

    // Several products: the user picks one.
    QCOMPARE(h->satirlar()[2].durum, THizliSiparis::Durum::Birden);
    // The two candidates are the products sharing QO-ORTAK-1; sec(2, 1) takes the second one.
    QCOMPARE(h->satirlar()[2].adaylar.size(), 2);
    h->sec(2, 1);
    QCOMPARE(h->satirlar()[2].durum, THizliSiparis::Durum::Bulundu);

    // The product's warning, accepted.
    QCOMPARE(h->satirlar()[3].durum, THizliSiparis::Durum::Onay);
    h->tumUyarilariKabul(true);
    QCOMPARE(h->satirlar()[3].durum, THizliSiparis::Durum::Bulundu);

    // A code that was not found, corrected; a quantity that was not a number, corrected.
    QCOMPARE(h->satirlar()[4].durum, THizliSiparis::Durum::Bulunamadi);
    // The line from YOK-1 keeps its quantity 2 and takes the corrected code m_p[10].
    QVERIFY(h->kodDegistir(4, m_p[10]));
    QCOMPARE(onizleme(*h)[4], QStringLiteral("Eklenecek|%1|2").arg(m_p[10]));
    QCOMPARE(h->satirlar()[5].durum, THizliSiparis::Durum::Hatali);
    h->miktarDegistir(5, QStringLiteral("3"));
    // The line with quantity "x" was for P1, which is m_p[1].
    QCOMPARE(onizleme(*h)[5], QStringLiteral("Eklenecek|%1|3").arg(m_p[1]));
    QCOMPARE(h->eklenecekSayisi(), 5);
    Q_UNUSED(koli);
}

// Model edits reach the logic: setting the entered code re-resolves the line with one dataChanged,
// and checking the carton box raises 7 to 10.
void TestHizliSiparis::modelEditsGoThroughTheLogic() {
    THizliSiparis* h = hazirla(yerlestir(QStringLiteral("YOK-2;2\n{KOLI10};7\n")), bayi(bosCari()));
    QVERIFY(h);
    THizliSiparisModeli model(*h);
    QCOMPARE(model.rowCount(), 2);
    // Every column up to KolonSayisi has a non-empty header.
    QCOMPARE(model.columnCount(), int(THizliSiparisModeli::KolonSayisi));
    for (int k = 0; k < model.columnCount(); ++k)
        QVERIFY(!model.headerData(k, Qt::Horizontal).toString().isEmpty());
    const QModelIndex kod = model.index(0, THizliSiparisModeli::GirilenKod);
    QVERIFY(model.flags(kod) & Qt::ItemIsEditable);
    QSignalSpy degisti(&model, &QAbstractItemModel::dataChanged);
    QVERIFY(model.setData(kod, m_p[11]));
    QCOMPARE(degisti.size(), 1);
    QCOMPARE(model.index(0, THizliSiparisModeli::StokKodu).data().toString(), m_p[11]);
    QCOMPARE(model.index(0, THizliSiparisModeli::Durum).data().toString(), QStringLiteral("Eklenecek"));

    const QModelIndex koli = model.index(1, THizliSiparisModeli::Koli);
    QVERIFY(model.flags(koli) & Qt::ItemIsUserCheckable);
    QCOMPARE(koli.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QVERIFY(model.setData(koli, Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(model.index(1, THizliSiparisModeli::Miktar).data().toInt(), 10);
    // Read-only cells refuse edits.
    QVERIFY(!model.setData(model.index(1, THizliSiparisModeli::StokAdi), QStringLiteral("x")));
}

// Sixty lines for products m_p[20] to m_p[79], each with quantity 1 + i % 3 and a note column.
// They are added with no progress function in batches of 25.
void TestHizliSiparis::addingTwiceAddsNothingTwice() {
    const QString cari = bosCari();
    QString metin = QStringLiteral("Stok Kodu;Adet;Not\n");
    for (int i = 20; i < 80; ++i)
        metin += m_p[i] + QStringLiteral(";%1;not %2\n").arg(1 + i % 3).arg(i);
    THizliSiparis* h = hazirla(metin, bayi(cari));
    QVERIFY(h);
    QCOMPARE(h->eklenecekSayisi(), 60);
    const THizliSiparis::EklemeSonucu ilk = h->sepeteEkle({}, 25);
    QVERIFY(!ilk.hata.isError());
    QCOMPARE(ilk.eklenen, 60);
    QCOMPARE(ilk.guncellenen, 0);
    QCOMPARE(h->sayi(THizliSiparis::Durum::Eklendi), 60);
    QCOMPARE(StandinServer::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM tb_sepet WHERE cari_kodu = ?"),
                                   {cari})
                 .toInt(),
             60);
    // Nothing is left to add in the same preview.
    QCOMPARE(h->sepeteEkle().eklenen, 0);

    // The same list again: every line is there already and is updated.
    h = hazirla(metin, bayi(cari));
    QVERIFY(h);
    // A fresh preview for the same customer marks the lines as already in the basket.
    QVERIFY(h->satirlar()[0].neden.contains(QStringLiteral("Sepette")));
    const THizliSiparis::EklemeSonucu ikinci = h->sepeteEkle();
    QCOMPARE(ikinci.eklenen, 0);
    QCOMPARE(ikinci.guncellenen, 60);
    QCOMPARE(StandinServer::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM tb_sepet WHERE cari_kodu = ?"),
                                   {cari})
                 .toInt(),
             60);
    // Sixty consecutive values of i cover each remainder 20 times, so the total is 20 × (1 + 2 +
    // 3) = 120. The basket still sums to 120 after the second run, so an update replaces the
    // quantity; adding would give 240.
    double toplam = 0;
    for (int i = 20; i < 80; ++i)
        toplam += 1 + i % 3;
    QCOMPARE(StandinServer::scalar(
                 m_db, QStringLiteral("SELECT SUM(miktar) FROM tb_sepet WHERE cari_kodu = ?"), {cari})
                 .toDouble(),
             toplam);
    // A customer's note is written only with the KalemNot setting.
    QCOMPARE(StandinServer::scalar(m_db,
                                   QStringLiteral("SELECT COUNT(*) FROM tb_sepet WHERE cari_kodu = ? AND "
                                                  "sp_not <> ''"),
                                   {cari})
                 .toInt(),
             0);
}

// 250 lines of quantity 2 are added in batches of 50. The progress function gets the count so far
// and the total after each batch, and returning false cancels.
void TestHizliSiparis::cancelInTheMiddleLeavesExactlyTheReportedLines() {
    const QString cari = bosCari();
    QString metin;
    for (int i = 20; i < 270; ++i)
        metin += m_p[i] + QStringLiteral("\t2\n");
    THizliSiparis* h = hazirla(metin, bayi(cari));
    QVERIFY(h);
    QCOMPARE(h->eklenecekSayisi(), 250);
    QList<int> adimlar;
    const THizliSiparis::EklemeSonucu s = h->sepeteEkle(
        [&adimlar](int yapilan, int toplam) {
            adimlar << yapilan;
            // Returns true for 50 and 100, and false at 150 of 250.
            return !(yapilan >= 150 && toplam == 250); // u"İptal"_s after the third batch
        },
        50);
    QVERIFY(s.iptal);
    QVERIFY(!s.hata.isError());
    // Cancelled right after the third batch: 150 added, 100 still to add, and no error.
    QCOMPARE(adimlar, (QList<int>{50, 100, 150}));
    QCOMPARE(s.eklenen, 150);
    QCOMPARE(h->sayi(THizliSiparis::Durum::Eklendi), 150);
    QCOMPARE(h->eklenecekSayisi(), 100);
    // Exactly the lines marked as added are in the basket.
    QStringList eklenen;
    for (const THizliSiparis::Satir& satir : h->satirlar())
        if (satir.durum == THizliSiparis::Durum::Eklendi)
            eklenen << satir.urun()->stokKodu;
    QStringList sepette;
    QSqlQuery q = StandinServer::query(
        m_db, QStringLiteral("SELECT stok_kodu FROM tb_sepet WHERE cari_kodu = ? ORDER BY stok_kodu"),
        {cari});
    while (q.next())
        sepette << q.value(0).toString();
    // Sorted by code to match the basket query's ORDER BY stok_kodu.
    std::sort(eklenen.begin(), eklenen.end());
    QCOMPARE(sepette, eklenen);

    // "Sepete Ekle" again writes the rest.
    const THizliSiparis::EklemeSonucu kalan = h->sepeteEkle({}, 50);
    // A second run with no progress function adds exactly the 100 lines that were left, bringing
    // the basket to 250.
    QCOMPARE(kalan.eklenen, 100);
    QCOMPARE(StandinServer::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM tb_sepet WHERE cari_kodu = ?"),
                                   {cari})
                 .toInt(),
             250);
}

// A customer without ordering rights gets every line blocked with yetkiYokMetni and nothing added.
// Then a customer whose Durumu is "C", with TumKilit on, gets the TumMesaj text as the reason.
void TestHizliSiparis::customerWhoMayNotOrderGetsNoLine() {
    TProgramUser u = bayi(bosCari());
    u.SiparisGecebilme = false;
    THizliSiparis* h = hazirla(yerlestir(QStringLiteral("{P1};1\n{P2};2\n")), u);
    QVERIFY(h);
    QCOMPARE(h->eklenecekSayisi(), 0);
    for (const THizliSiparis::Satir& s : h->satirlar()) {
        QCOMPARE(s.durum, THizliSiparis::Durum::Engelli);
        QCOMPARE(s.neden, THizliSiparis::yetkiYokMetni());
    }
    QCOMPARE(h->sepeteEkle().eklenen, 0);

    u.SiparisGecebilme = true;
    u.Durumu = QStringLiteral("C");
    m_props.TumKilit = true;
    m_props.TumMesaj = QStringLiteral("Müşteri Tüm işlemlere Kilitli");
    h = hazirla(yerlestir(QStringLiteral("{P1};1\n")), u);
    QVERIFY(h);
    QCOMPARE(h->satirlar()[0].durum, THizliSiparis::Durum::Engelli);
    QCOMPARE(h->satirlar()[0].neden, m_props.TumMesaj);
    // Restores the shared setting for the tests that run after this one.
    m_props.TumKilit = false;
}

// QTEST_GUILESS_MAIN runs without a GUI application, since only the logic and a model are used.
QTEST_GUILESS_MAIN(TestHizliSiparis)
#include "tst_hizli_siparis.moc"
