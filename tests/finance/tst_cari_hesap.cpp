// The finance page's logic through the real path (query helper, QODBC,
// FreeTDS, the stand-in server on loopback): every procedure's outputs, the
// totals' captions, the statements, the operation password per terminal,
// the double-click rules, the invoice detail by kind, BA/BS and the banks.
#include "CariHesap.h"
#include "FaturaDetay.h"
#include "ProgramUser.h"
#include "Properties.h"
#include "RaporSablonlari.h"
#include "SqlHelper.h"
#include "StandinServer.h"
#include "Utilities.h"

#include <QSqlQuery>
#include <QTest>
#include <QUrlQuery>

namespace {

// Through the query helper: QODBC alone cuts long texts.
QString tekDeger(const QSqlDatabase& db, const QString& sql) {
    // Only the first column of the first row is returned. A failed query or an empty result gives
    // an empty string, so callers check isEmpty before relying on the value.
    sql::Query q(db);
    if (!q.exec(sql) || !q.next())
        return {};
    return q.value(0).toString();
}

} // namespace

// initTestCase runs once before every test. The server, the connection, the settings and the three
// account codes it finds are shared by all slots.
class TestCariHesap : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void bakiyeBasligi_data();
    void bakiyeBasligi();
    void hesapGetir_data();
    void hesapGetir();
    void dokumCiktilari();
    void oncekiSene_data();
    void oncekiSene();
    void islemSifresi_data();
    void islemSifresi();
    void ciftTiklama_data();
    void ciftTiklama();
    void faturaDetay_data();
    void faturaDetay();
    void babsVeBankalar();

private:
    // Builds a customer user whose customer code and user code are both the given account, with
    // the given terminal, marked as not a sales rep.
    TProgramUser kullanici(const QString& cari, int terminal = 1) const;
    // Owning the server for the whole object keeps the m_db connection usable across all tests.
    std::unique_ptr<StandinServer> m_server;
    QSqlDatabase m_db;
    TProperties m_props;
    QString m_esit, m_alacakli, m_bos;
};

void TestCariHesap::initTestCase() {
    m_server = std::make_unique<StandinServer>();
    QVERIFY2(m_server->isValid(), qPrintable(m_server->errorString()));
    m_db = m_server->openDatabase(QStringLiteral("finans"));
    QVERIFY(m_db.isOpen());
    // The demo's three special accounts.
    m_esit = tekDeger(
        m_db, QStringLiteral("SELECT TOP 1 CARI_KOD FROM TB_CARIBAKIYE WHERE BORC = ALACAK AND BORC > 0 "
                             "AND CARI_KOD NOT LIKE 'BAYI%' ORDER BY CARI_KOD"));
    m_alacakli = tekDeger(m_db, QStringLiteral("SELECT TOP 1 CARI_KOD FROM TB_CARIBAKIYE WHERE ALACAK > BORC "
                                               "ORDER BY CARI_KOD"));
    // Finds an account that has a balance row but no movement rows.
    m_bos = tekDeger(
        m_db, QStringLiteral("SELECT TOP 1 B.CARI_KOD FROM TB_CARIBAKIYE B WHERE NOT EXISTS (SELECT 1 "
                             "FROM TB_CARIHAREKET H WHERE H.CARI_KOD = B.CARI_KOD) ORDER BY B.CARI_KOD"));
    // If any search found nothing, later tests would run against an empty code, so the whole test
    // stops here.
    QVERIFY(!m_esit.isEmpty() && !m_alacakli.isEmpty() && !m_bos.isEmpty());
    // AylikBorcGoster makes aylikBorc fill. FirmaUnvan is checked on the printed statement, and
    // MusteriID appears as MusteriId=10 in the e-document address that ciftTiklama expects.
    m_props.AylikBorcGoster = true;
    m_props.FirmaUnvan = QStringLiteral("DEMO YEDEK PARÇA DAĞITIM A.Ş.");
    m_props.MusteriID = QStringLiteral("10");
}

TProgramUser TestCariHesap::kullanici(const QString& cari, int terminal) const {
    TProgramUser u;
    u.CariKodu = cari;
    u.KullaniciKodu = cari;
    u.TerninalNo = terminal;
    u.Plasiyermi = QStringLiteral("H");
    return u;
}

// bakiyeHesapla returns the absolute difference and a caption. Only debit greater than credit
// gives "Borç Bakiye". Equal or zero totals give "Alacak Bakiye". For example, 300.5 − 100.25 =
// 200.25.
void TestCariHesap::bakiyeBasligi_data() {
    QTest::addColumn<double>("borc");
    QTest::addColumn<double>("alacak");
    QTest::addColumn<double>("bakiye");
    QTest::addColumn<QString>("baslik");
    QTest::newRow("more credit") << 100.0 << 250.0 << 150.0 << "Alacak Bakiye";
    QTest::newRow("equal") << 250.0 << 250.0 << 0.0 << "Alacak Bakiye";
    QTest::newRow("more debit") << 300.5 << 100.25 << 200.25 << "Borç Bakiye";
    QTest::newRow("nothing") << 0.0 << 0.0 << 0.0 << "Alacak Bakiye";
}

void TestCariHesap::bakiyeBasligi() {
    QFETCH(double, borc);
    QFETCH(double, alacak);
    QFETCH(double, bakiye);
    QFETCH(QString, baslik);
    const BakiyeGosterimi b = bakiyeHesapla(borc, alacak);
    QCOMPARE(b.bakiye, bakiye);
    QCOMPARE(b.baslik, baslik);
    // QCOMPARE treats −0.0 as equal to 0.0. This line also rejects a negative zero, which could
    // show up as a minus sign.
    QVERIFY(!std::signbit(b.bakiye));
}

// The words esit, alacakli and bos are replaced by the codes found in initTestCase. An empty
// caption means the caption is not checked for that row.
void TestCariHesap::hesapGetir_data() {
    QTest::addColumn<QString>("cari");
    QTest::addColumn<QString>("baslik");
    QTest::newRow("BAYI01") << "BAYI01"
                            << "";
    QTest::newRow("debit equals credit") << "esit"
                                         << "Alacak Bakiye";
    QTest::newRow("in credit") << "alacakli"
                               << "Alacak Bakiye";
    QTest::newRow("no movements") << "bos"
                                  << "";
}

void TestCariHesap::hesapGetir() {
    QFETCH(QString, cari);
    QFETCH(QString, baslik);
    if (cari == QLatin1String("esit"))
        cari = m_esit;
    else if (cari == QLatin1String("alacakli"))
        cari = m_alacakli;
    else if (cari == QLatin1String("bos"))
        cari = m_bos;
    const TProgramUser u = kullanici(cari);
    // The account takes a function that returns the connection, not the connection itself.
    TCariHesap hesap([this] { return m_db; }, u, m_props);
    const auto sonuc = hesap.CariHesapGetir();
    QVERIFY2(sonuc.ok(), qPrintable(sonuc.error().text));
    // A failed totals query is reported inside the result, so an ok result alone does not prove
    // the totals loaded.
    QVERIFY(!sonuc->toplamHatasi.isError());
    const CariHareketModeli& m = hesap.hareketler();
    // The stored balance is read with a bound parameter, to check the computed totals against it.
    const double kayitli = StandinServer::scalar(m_db,
                                                 QStringLiteral("SELECT BAKIYE FROM TB_CARIBAKIYE WHERE "
                                                                "CARI_KOD = ?"),
                                                 {cari})
                               .toDouble();
    // An account without movements gets no rows, zero totals, no caption and no monthly debts. The
    // checks for other accounts do not apply to it.
    if (cari == m_bos) {
        QCOMPARE(m.rowCount(), 0);
        QCOMPARE(hesap.bakiye().borcToplami, 0.0);
        QCOMPARE(hesap.bakiye().alacakToplami, 0.0);
        QCOMPARE(hesap.bakiye().baslik, QString());
        QCOMPARE(hesap.aylikBorc().rowCount(), 0);
        return;
    }
    // At least two rows are needed: the opening "Devir" row, of kind A, and one or more movements.
    QVERIFY(m.rowCount() > 1);
    // The opening row first; the running balance ends at debit − credit,
    // which is the account's stored balance.
    QCOMPARE(m.index(0, CariHareketModeli::Aciklama).data().toString(), QStringLiteral("Devir"));
    QCOMPARE(m.index(0, CariHareketModeli::HareketTuru).data().toString(), QStringLiteral("A"));
    // EditRole gives the raw number, while the display role would give formatted text.
    const double son = m.index(m.rowCount() - 1, CariHareketModeli::Bakiye).data(Qt::EditRole).toDouble();
    const BakiyeGosterimi& b = hesap.bakiye();
    // Half a cent of tolerance allows for rounding in the summed amounts.
    QVERIFY2(std::abs(son - (b.borcToplami - b.alacakToplami)) < 0.005, qPrintable(QString::number(son)));
    QVERIFY2(std::abs(kayitli - (b.borcToplami - b.alacakToplami)) < 0.005,
             qPrintable(QString::number(kayitli)));
    if (!baslik.isEmpty())
        QCOMPARE(b.baslik, baslik);
    // Every movement kind of the demo, and the e-document column's text.
    bool fatura = false, getir = false;
    for (int r = 0; r < m.rowCount(); ++r) {
        fatura |= m.index(r, CariHareketModeli::HareketTuru).data().toString() == QLatin1String("B");
        getir |= m.index(r, CariHareketModeli::EBelge).data().toString() == QStringLiteral("Yazdır");
    }
    // Only BAYI01 is known to have invoice rows, a printable e-document and monthly debts in the
    // data.
    if (cari == QLatin1String("BAYI01")) {
        QVERIFY(fatura);
        QVERIFY(getir);
        QVERIFY(hesap.aylikBorc().rowCount() > 0);
        QVERIFY(!hesap.aylikBorc().index(0, 0).data().toString().isEmpty());
    }
    // A customer change empties everything.
    hesap.temizle();
    QCOMPARE(hesap.hareketler().rowCount(), 0);
    QCOMPARE(hesap.aylikBorc().rowCount(), 0);
    QCOMPARE(hesap.bakiye().baslik, QString());
}

// The statement returns a result holding an optional report. Ok with no value means the customer
// had nothing to print.
void TestCariHesap::dokumCiktilari() {
    const TProgramUser u = kullanici(QStringLiteral("BAYI01"));
    TCariHesap hesap([this] { return m_db; }, u, m_props);
    // The statement takes any customer code (the regional ageing's rows).
    const auto r = hesap.CariHesapDokumu(QStringLiteral("BAYI01"), cariHareketDokumuSablonu());
    QVERIFY2(r.ok(), qPrintable(r.error().text));
    QVERIFY(r->has_value());
    const Rapor& rapor = **r;
    // Text outputs whole and Turkish.
    QCOMPARE(rapor.degisken(QStringLiteral("CariIsim")),
             tekDeger(m_db, QStringLiteral("SELECT CARI_ISIM FROM TB_CARISABIT WHERE CARI_KOD = 'BAYI01'")));
    // The customer name must be longer than 80 characters, which shows the long text came through
    // whole.
    QVERIFY(rapor.degisken(QStringLiteral("CariIsim")).size() > 80);
    QCOMPARE(rapor.degisken(QStringLiteral("CariIL")),
             tekDeger(m_db, QStringLiteral("SELECT IL FROM TB_CARISABIT WHERE CARI_KOD = 'BAYI01'")));
    // The expected district has Turkish dotted capitals, so any change to the letters would show
    // here.
    QCOMPARE(rapor.degisken(QStringLiteral("CariILCE")), QStringLiteral("İKİTELLİ"));
    QCOMPARE(rapor.degisken(QStringLiteral("CariAdres")),
             tekDeger(m_db, QStringLiteral("SELECT ADRES1 FROM TB_CARISABIT WHERE CARI_KOD = 'BAYI01'")));
    QCOMPARE(rapor.degisken(QStringLiteral("CariTEL")),
             tekDeger(m_db, QStringLiteral("SELECT TEL1 FROM TB_CARISABIT WHERE CARI_KOD = 'BAYI01'")));
    QCOMPARE(rapor.degisken(QStringLiteral("FirmaUnvan")), m_props.FirmaUnvan);
    // Amounts print as in the grid; the balance is debit − credit.
    const double bakiye =
        StandinServer::scalar(m_db,
                              QStringLiteral("SELECT BAKIYE FROM TB_CARIBAKIYE WHERE CARI_KOD = 'BAYI01'"))
            .toDouble();
    // The balance is formatted by paraMetni, the same formatting the grid uses.
    QCOMPARE(rapor.degisken(QStringLiteral("Bakiye")), paraMetni(bakiye));
    // The totals use a comma as the decimal separator.
    QVERIFY(rapor.degisken(QStringLiteral("ToplamBorc")).contains(QLatin1Char(',')));
    QVERIFY(rapor.belge().ok());
    // A customer without movements prints nothing.
    const auto bos = hesap.CariHesapDokumu(m_bos, cariHareketDokumuSablonu());
    QVERIFY2(bos.ok(), qPrintable(bos.error().text));
    QVERIFY(!bos->has_value());
}

void TestCariHesap::oncekiSene_data() {
    QTest::addColumn<bool>("bos");
    QTest::newRow("BAYI01, both years") << false;
    QTest::newRow("no movements") << true;
}

void TestCariHesap::oncekiSene() {
    QFETCH(bool, bos);
    TProgramUser u = kullanici(bos ? m_bos : QStringLiteral("BAYI01"));
    // The name has Turkish letters. The previous-year statement must print the user's name rather
    // than one read from the database.
    u.Cariisim = QStringLiteral("Şahıs Ğ");
    TCariHesap hesap([this] { return m_db; }, u, m_props);
    const auto r = hesap.OncekiSeneDokumu(cariHareketDokumuSablonu());
    QVERIFY2(r.ok(), qPrintable(r.error().text));
    QCOMPARE(r->has_value(), !bos);
    if (bos)
        return;
    const Rapor& rapor = **r;
    QCOMPARE(rapor.degisken(QStringLiteral("CariIsim")), u.Cariisim);
    QVERIFY(!rapor.veri().satirlar.isEmpty());
    // The totals of the previous year match its last running balance.
    const double son = rapor.veri().satirlar.last().at(5).toDouble();
    QCOMPARE(rapor.degisken(QStringLiteral("Bakiye")), paraMetni(son));
}

// Each terminal checks its own stored password, so terminal 3 checks sifre3. Terminals 0, 5 and 13
// give Yanlis even with the terminal-1 password or an empty one. An unknown user gives SatirYok.
void TestCariHesap::islemSifresi_data() {
    QTest::addColumn<QString>("kullanici");
    QTest::addColumn<int>("terminal");
    QTest::addColumn<QString>("sifre");
    QTest::addColumn<int>("sonuc");
    QTest::newRow("terminal 1, right") << "BAYI01" << 1 << "1234" << int(IslemSifresiSonucu::Dogru);
    QTest::newRow("terminal 1, wrong") << "BAYI01" << 1 << "12345" << int(IslemSifresiSonucu::Yanlis);
    QTest::newRow("terminal 3 checks sifre3") << "BAYI04" << 3 << "üçüncü" << int(IslemSifresiSonucu::Dogru);
    QTest::newRow("terminal 1 is not sifre3") << "BAYI04" << 1 << "üçüncü" << int(IslemSifresiSonucu::Yanlis);
    QTest::newRow("terminal without password") << "BAYI01" << 5 << "" << int(IslemSifresiSonucu::Yanlis);
    QTest::newRow("terminal 0") << "BAYI01" << 0 << "1234" << int(IslemSifresiSonucu::Yanlis);
    QTest::newRow("terminal 13") << "BAYI01" << 13 << "1234" << int(IslemSifresiSonucu::Yanlis);
    QTest::newRow("no row") << "YOKBOYLE" << 1 << "1234" << int(IslemSifresiSonucu::SatirYok);
}

void TestCariHesap::islemSifresi() {
    QFETCH(QString, kullanici);
    QFETCH(int, terminal);
    QFETCH(QString, sifre);
    QFETCH(int, sonuc);
    // Before every row, BAYI04's sifre3 is set to the digest of "üçüncü", so the stored value is a
    // digest, not the plain text. Running the update again changes nothing.
    QSqlQuery q = StandinServer::query(m_db,
                                       QStringLiteral("UPDATE TB_CARISABIT SET sifre3 = ? WHERE CARI_KOD = "
                                                      "'BAYI04'"),
                                       {passwordDigest(QStringLiteral("üçüncü"))});
    QVERIFY2(q.isActive(), qPrintable(q.lastError().text()));
    // The fetched string kullanici hides the member function, so the function is called through
    // this.
    const TProgramUser u = this->kullanici(kullanici, terminal);
    TCariHesap hesap([this] { return m_db; }, u, m_props);
    const auto r = hesap.IslemSifresiKontrol(sifre);
    QVERIFY2(r.ok(), qPrintable(r.error().text));
    QCOMPARE(int(*r), sonuc);
}

// The column numbers come from the row names: 8 is the e-document column, 9 cargo, 0 the date, 7
// the balance, 10 a hidden column. The cargo column opens its address only when the cargo text is
// "Getir" and the scheme is http or https. Other addresses give Yok. Rows of kind B or C open the
// invoice from the date or balance column; kind A opens nothing.
void TestCariHesap::ciftTiklama_data() {
    QTest::addColumn<int>("kolon");
    QTest::addColumn<QString>("ebelge");
    QTest::addColumn<QString>("kargo");
    QTest::addColumn<QString>("kargoAdres");
    QTest::addColumn<QString>("tur");
    QTest::addColumn<int>("eylem");
    QTest::addColumn<QString>("adres");
    const int yok = CiftTiklamaEylemi::Yok, adres = CiftTiklamaEylemi::AdresAc,
              fatura = CiftTiklamaEylemi::FaturaAc;
    // The e-document address is built from MusteriID, the row's uuid and its type. The uuid "u& 1"
    // must be encoded as "u%26%201" in the query.
    QTest::newRow("e-document Getir")
        << 8 << "Getir"
        << ""
        << ""
        << "B" << adres << "https://ebelge.example.com/home/index?MusteriId=10&uuid=u%26%201&Tip=EFATURA";
    QTest::newRow("e-document other value") << 8 << "Yok"
                                            << ""
                                            << ""
                                            << "B" << yok << "";
    QTest::newRow("cargo https") << 9 << ""
                                 << "Getir"
                                 << "https://kargo.example.com/t?no=1"
                                 << "B" << adres << "https://kargo.example.com/t?no=1";
    QTest::newRow("cargo http") << 9 << ""
                                << "Getir"
                                << "http://kargo.example.com/t"
                                << "B" << adres << "http://kargo.example.com/t";
    QTest::newRow("cargo file address") << 9 << ""
                                        << "Getir"
                                        << "file:///etc/passwd"
                                        << "B" << yok << "";
    QTest::newRow("cargo program") << 9 << ""
                                   << "Getir"
                                   << "calc.exe"
                                   << "B" << yok << "";
    QTest::newRow("cargo javascript") << 9 << ""
                                      << "Getir"
                                      << "javascript:alert(1)"
                                      << "B" << yok << "";
    QTest::newRow("cargo not Getir") << 9 << ""
                                     << ""
                                     << "https://kargo.example.com"
                                     << "B" << yok << "";
    QTest::newRow("date of an invoice B") << 0 << ""
                                          << ""
                                          << ""
                                          << "B" << fatura << "";
    QTest::newRow("balance of an invoice C") << 7 << ""
                                             << ""
                                             << ""
                                             << "C" << fatura << "";
    QTest::newRow("date of kind A") << 0 << ""
                                    << ""
                                    << ""
                                    << "A" << yok << "";
    QTest::newRow("hidden column") << 10 << ""
                                   << ""
                                   << ""
                                   << "B" << yok << "";
}

void TestCariHesap::ciftTiklama() {
    QFETCH(int, kolon);
    QFETCH(QString, ebelge);
    QFETCH(QString, kargo);
    QFETCH(QString, kargoAdres);
    QFETCH(QString, tur);
    QFETCH(int, eylem);
    QFETCH(QString, adres);
    const TProgramUser u = kullanici(QStringLiteral("BAYI01"));
    TCariHesap hesap([this] { return m_db; }, u, m_props);
    const QDateTime t(QDate(2026, 3, 5), QTime(0, 0));
    // A single row is loaded. Its uuid has an ampersand and a space, and its type is EFATURA, the
    // values the e-document address is checked against.
    hesap.hareketler().satirlariAyarla(
        {{t, QStringLiteral("FTS000000042"), QStringLiteral("Satış"), QString(), t, 100.0, 0.0, 100.0, ebelge,
          kargo, QStringLiteral("u& 1"), QStringLiteral("EFATURA"), kargoAdres, tur}});
    const CiftTiklamaEylemi e = hesap.ciftTiklama(kolon, 0);
    QCOMPARE(int(e.tur), eylem);
    if (eylem == CiftTiklamaEylemi::AdresAc)
        QCOMPARE(e.adres.toString(QUrl::FullyEncoded), adres);
    if (eylem == CiftTiklamaEylemi::FaturaAc) {
        QCOMPARE(e.faturaNo, QStringLiteral("FTS000000042"));
        QCOMPARE(e.tarih, t);
    }
    // Row 1 does not exist, and any column there gives Yok.
    QCOMPARE(int(hesap.ciftTiklama(kolon, 1).tur), int(CiftTiklamaEylemi::Yok)); // no such row
}

// satirAnahtari maps the FTIRSIP kind to two codes. Kinds 1 and 3 give C, and kinds 2 and 4 give
// G. The first two give F, the next two give I. An unknown kind gives two empty codes.
void TestCariHesap::faturaDetay_data() {
    QTest::addColumn<QString>("ftirsip");
    QTest::addColumn<QString>("gckod");
    QTest::addColumn<QString>("bgtip");
    QTest::newRow("sales invoice") << "1"
                                   << "C"
                                   << "F";
    QTest::newRow("purchase invoice") << "2"
                                      << "G"
                                      << "F";
    QTest::newRow("outgoing dispatch") << "3"
                                       << "C"
                                       << "I";
    QTest::newRow("incoming dispatch") << "4"
                                       << "G"
                                       << "I";
    QTest::newRow("other") << "9"
                           << ""
                           << "";
}

void TestCariHesap::faturaDetay() {
    QFETCH(QString, ftirsip);
    QFETCH(QString, gckod);
    QFETCH(QString, bgtip);
    const SatirAnahtari a = satirAnahtari(ftirsip);
    QCOMPARE(a.gckod, gckod);
    QCOMPARE(a.bgtip, bgtip);
    // Only the two invoice kinds go on to open a real document from the database.
    if (ftirsip != QLatin1String("1") && ftirsip != QLatin1String("2"))
        return;
    // The demo's invoice of this kind for BAYI01 (one with an e-document for sales).
    const QString sql =
        ftirsip == QLatin1String("1")
            ? QStringLiteral(
                  "SELECT TOP 1 F.FATIRS_NO FROM TBLFATUIRS F JOIN TB_EBELGE E ON E.BELGE_NO = F.FATIRS_NO "
                  "WHERE F.CARI_KODU = 'BAYI01' AND F.FTIRSIP = '1' ORDER BY F.TARIH DESC")
            : QStringLiteral(
                  "SELECT TOP 1 FATIRS_NO FROM TBLFATUIRS WHERE CARI_KODU = 'BAYI01' AND FTIRSIP = '2'");
    const QString no = tekDeger(m_db, sql);
    QVERIFY(!no.isEmpty());
    const QDateTime tarih =
        StandinServer::scalar(m_db, QStringLiteral("SELECT TARIH FROM TBLFATUIRS WHERE FATIRS_NO = ?"), {no})
            .toDateTime();
    TFaturaDetay detay([this] { return m_db; }, m_props, no, QStringLiteral("BAYI01"), tarih);
    const auto r = detay.ac();
    QVERIFY2(r.ok(), qPrintable(r.error().text));
    QVERIFY(detay.bulundu());
    QCOMPARE(detay.baslik(QStringLiteral("FATIRS_NO")).toString(), no);
    QCOMPARE(detay.baslik(QStringLiteral("FTIRSIP")).toString(), ftirsip);
    // ERP texts with the Turkish letters mapped back.
    QVERIFY2(detay.baslik(QStringLiteral("ACIKLAMA"))
                 .toString()
                 .contains(ftirsip == QLatin1String("1") ? QStringLiteral("SATIŞ FATURASI")
                                                         : QStringLiteral("ALIŞ FATURASI")),
             qPrintable(detay.baslik(QStringLiteral("ACIKLAMA")).toString()));
    // The extra fields come back with their Turkish letters restored, so the texts match exactly.
    QCOMPARE(detay.ek(4), QStringLiteral("İSTENEN SEVK: ŞUBEDEN TESLİM"));
    QVERIFY(detay.ek(1).endsWith(QStringLiteral("KOLİ")));
    QVERIFY(detay.satirlar().rowCount() > 0);
    // The number of lines loaded must match the header's FATKALEM_ADEDI, and the line net totals
    // must add up to the subtotal within a cent.
    QCOMPARE(detay.satirlar().rowCount(), detay.baslik(QStringLiteral("FATKALEM_ADEDI")).toInt());
    QCOMPARE(detay.araToplam(), detay.baslik(QStringLiteral("ARATOPLAM")).toDouble());
    double net = 0;
    for (int i = 0; i < detay.satirlar().rowCount(); ++i)
        net += detay.satirlar().deger(i, QStringLiteral("NETTUTAR")).toDouble();
    QVERIFY2(std::abs(net - detay.araToplam()) < 0.01, qPrintable(QString::number(net)));
    // "1.İsk." shows the stored rate.
    const double isk1 = detay.satirlar().deger(0, QStringLiteral("STHAR_SATISK")).toDouble();
    // The first discount is a stored rate between 0 and 100. The print must show the same value in
    // its column 4.
    QVERIFY(isk1 >= 0 && isk1 <= 100);
    // The e-document: only for a sales invoice.
    QCOMPARE(detay.eBelgeVar(), ftirsip == QLatin1String("1"));
    // A purchase invoice gives an ok result with no address. For a sales invoice, the address's
    // uuid parameter decodes to the stored UUID.
    const auto url = detay.eBelgeAdresiGetir(no);
    QVERIFY2(url.ok(), qPrintable(url.error().text));
    QCOMPARE(url->has_value(), ftirsip == QLatin1String("1"));
    if (url->has_value())
        QCOMPARE(QUrlQuery(**url).queryItemValue(QStringLiteral("uuid")),
                 tekDeger(m_db, QStringLiteral("SELECT UUID FROM TB_EBELGE WHERE BELGE_NO = '%1'").arg(no)));
    // The print: total in words, the first discount as its rate.
    const auto rapor = detay.basim(faturaSablonu(), QStringLiteral("BAYİ"));
    QVERIFY2(rapor.ok(), qPrintable(rapor.error().text));
    QVERIFY(rapor->belge().ok());
    // "YALNIZ : " alone is nine characters, so a length over 12 means the amount in words follows.
    QVERIFY(rapor->degisken(QStringLiteral("YaziIle")).startsWith(QStringLiteral("YALNIZ : ")));
    QVERIFY(rapor->degisken(QStringLiteral("YaziIle")).size() > 12);
    QCOMPARE(rapor->veri().satirlar.at(0).at(4).toDouble(), isk1);
    // An invoice that does not exist leaves the window empty.
    TFaturaDetay yok([this] { return m_db; }, m_props, QStringLiteral("YOK"), QStringLiteral("BAYI01"),
                     tarih);
    QVERIFY(yok.ac().ok());
    QVERIFY(!yok.bulundu());
    QCOMPARE(yok.satirlar().rowCount(), 0);
}

void TestCariHesap::babsVeBankalar() {
    const TProgramUser u = kullanici(QStringLiteral("BAYI01"));
    TCariHesap hesap([this] { return m_db; }, u, m_props);
    // With a customer code, every loaded row belongs to that customer.
    QVERIFY(hesap.BabsYukle(QStringLiteral("BAYI01")).ok());
    const int tek = hesap.babs().rowCount();
    QVERIFY(tek > 0);
    for (int r = 0; r < tek; ++r)
        QCOMPARE(hesap.babs().deger(r, QStringLiteral("CARI_KODU")).toString(), QStringLiteral("BAYI01"));
    QVERIFY(hesap.babs().deger(0, QStringLiteral("NETTOPLAM")).toDouble() >= 5000);
    // NULL: every customer.
    QVERIFY(hesap.BabsYukle(std::nullopt).ok());
    QSet<QString> kodlar;
    for (int r = 0; r < hesap.babs().rowCount(); ++r)
        kodlar << hesap.babs().deger(r, QStringLiteral("CARI_KODU")).toString();
    QVERIFY(kodlar.size() > 1);
    QVERIFY(kodlar.contains(QStringLiteral("BAYI01")));

    QVERIFY(hesap.BankalariYukle().ok());
    QVERIFY(hesap.bankalar().rowCount() >= 3);
    for (int r = 0; r < hesap.bankalar().rowCount(); ++r) {
        // A valid IBAN: mod 97 of the rearranged number is 1.
        const QString iban = hesap.bankalar().deger(r, QStringLiteral("iban_no")).toString();
        // A Turkish IBAN is 26 characters long.
        QCOMPARE(iban.size(), 26);
        QString sayi;
        // The first four characters move to the end, and each letter becomes its two-digit value
        // from A=10 to Z=35. For example, "TR" becomes "2927".
        for (QChar c : QString(iban.mid(4) + iban.left(4)))
            sayi += c.isDigit() ? QString(c) : QString::number(c.unicode() - 'A' + 10);
        int kalan = 0;
        // The remainder is taken digit by digit, so the value never goes past 969 and the long
        // number never has to fit in an int.
        for (QChar c : sayi)
            kalan = (kalan * 10 + c.digitValue()) % 97;
        QCOMPARE(kalan, 1);
        QVERIFY(!hesap.bankalar().deger(r, QStringLiteral("banka_adi")).toString().isEmpty());
    }
}

// QTEST_MAIN creates the application object before running the slots in the order they are
// declared.
QTEST_MAIN(TestCariHesap)
#include "tst_cari_hesap.moc"
