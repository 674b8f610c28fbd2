/*
 * Tests the demo company's login procedure, its connection log and the SQL the client sends, all
 * against demo databases built once by initTestCase. Every slot shares one Engine and one Session
 * over the same database files, so a write in one slot is visible to the slots after it. QtTest
 * runs the slots in declaration order, and changedPasswordLogsIn and spareNumberKeepsItsDigits
 * change stored passwords and FYEDEK values for the rest of the run. login() sends the ten
 * parameters of the client's call and returns what the procedure answered. recordField() reads the
 * resulting tb_baglanti rows over its own read-only sqlite3 connection, apart from the engine.
 */
#include "Demo.h"
#include "Engine.h"
#include "RecordingSink.h"
#include "TestDir.h"
#include "Utilities.h"

#include <QTest>

#include <sqlite3.h>

#include <memory>

using namespace standin;
using namespace standin::demo;

namespace {

// Reads a cell as an integer. A bool gives 0 or 1, and a double is truncated toward zero by the
// cast, so 7.9 becomes 7. Any other alternative, such as text or null, gives -999, which no test
// expects as a SONUC or BAGLANTIID, so a wrong type shows up as a failed compare.
std::int64_t asInt(const Value& v) {
    if (const auto* i = std::get_if<std::int64_t>(&v))
        return *i;
    if (const auto* b = std::get_if<bool>(&v))
        return *b;
    if (const auto* d = std::get_if<double>(&v))
        return static_cast<std::int64_t>(*d);
    return -999;
}

// Separates null from other non-text values, so a failing QCOMPARE shows "<null>" or "<not text>"
// rather than an empty string.
QString asText(const Value& v) {
    if (const auto* s = std::get_if<QString>(&v))
        return *s;
    return isNull(v) ? QStringLiteral("<null>") : QStringLiteral("<not text>");
}

// The length 100 matches the varchar(100) that execStatementAsTheClientSendsIt declares for the
// same text parameters.
Param text(const QString& value) {
    Param p;
    p.type = SqlType::VarChar;
    p.length = 100;
    p.value = value;
    return p;
}

Param integer(std::int64_t value) {
    Param p;
    p.type = SqlType::Int;
    p.value = value;
    return p;
}

// Binds as Float, so a full double reaches the update in spareNumberKeepsItsDigits.
Param real(double value) {
    Param p;
    p.type = SqlType::Float;
    p.value = value;
    return p;
}

Param bit(bool value) {
    Param p;
    p.type = SqlType::Bit;
    p.value = value;
    return p;
}

// Parameters in the order the client sends them.
std::vector<Param> loginParams(const QString& code, const QString& password, int terminal,
                               bool representative) {
    // The order is positional: code, password digest, terminal, representative flag, a bit that is
    // always false, then six fixed machine strings. The password is sent only as
    // passwordDigest(password), so the procedure compares digests, and changedPasswordLogsIn has
    // to store digests. The first and last machine strings reappear as HDDID and LANIP in
    // logoutClosesTheRecord.
    return {text(code),
            text(passwordDigest(password)),
            integer(terminal),
            bit(representative),
            bit(false),
            text(QStringLiteral("WD-123")),
            text(QStringLiteral("BFEBFBFF000906EA")),
            text(QStringLiteral("00330-80000-00000-AA000")),
            text(QStringLiteral("203.0.113.7")),
            text(QStringLiteral("192.168.1.20"))};
}

} // namespace

// Each slot checks one behaviour of the demo login or of the client's statements through the
// shared session.
class TestDemoLogin : public QObject {
    Q_OBJECT

    TestDir m_dir;
    // Members are destroyed in reverse order, so m_session goes before the m_engine that opened
    // it, and m_dir goes last, after both have let go of its files.
    std::unique_ptr<Engine> m_engine;
    std::unique_ptr<Session> m_session;
    // Path of the first configured database. recordField opens it directly to see what the login
    // procedure wrote.
    QString m_companyPath;

    // The status output is not examined. A failed call only logs a warning and still returns the
    // sink, so each caller checks errorText() or the values itself.
    RecordingSink login(const QString& code, const QString& password, int terminal, bool representative) {
        RecordingSink sink;
        std::vector<Param> params = loginParams(code, password, terminal, representative);
        int status = -1;
        const bool ok = m_session->callProcedure(QStringLiteral("ap_LoginKontrolNew"), params, sink, status);
        if (!ok)
            qWarning("%s", qPrintable(sink.errorText()));
        return sink;
    }

    // Each call opens a fresh read-only connection and closes it, so it sees rows the engine has
    // already written. Every column comes back as text through sqlite3_column_text, so SPID 51
    // reads as "51". A missing row gives "<no row>" and a SQL NULL gives "<null>". The column name
    // is pasted into the SQL, so callers pass only literal column names.
    QString recordField(std::int64_t id, const char* column) const {
        sqlite3* db = nullptr;
        sqlite3_open_v2(m_companyPath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* stmt = nullptr;
        const QByteArray sql = QByteArray("SELECT ") + column + " FROM tb_baglanti WHERE BAGLANTIID = ?";
        sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
        sqlite3_bind_int64(stmt, 1, id);
        QString result = QStringLiteral("<no row>");
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            result = t ? QString::fromUtf8(t) : QStringLiteral("<null>");
        }
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return result;
    }

private slots:
    // If initTestCase fails, QtTest runs no other slot, so every later slot can rely on m_session
    // being set.
    void initTestCase() {
        const EngineConfig config =
            ensureDemoDatabases(m_dir.path(), DemoOptions{300, 11, true, QDate(2026, 6, 15)});
        // recordField relies on the company database being first in config.databases.
        m_companyPath = config.databases.at(0).path;
        m_engine = std::make_unique<Engine>(config);
        LoginInfo info;
        info.login = kDefaultLogin;
        // appName and spid are stored with each login as PROGRAM_ADI and SPID, which
        // logoutClosesTheRecord checks.
        info.appName = QStringLiteral("BAYI01.t1.v1.0.0.1");
        info.hostName = QStringLiteral("test-host");
        info.spid = 51;
        m_session = m_engine->openSession(info);
        QVERIFY(m_session);
    }

    // SONUC for each kind of login; -1 stands for no row at all.
    void resultCodes_data() {
        // The column order here must match the QFETCH order in resultCodes.
        QTest::addColumn<bool>("representative");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("terminal");
        QTest::addColumn<int>("sonuc");
        // A code that is found gives SONUC 0 only with the right password on a terminal defined
        // for that dealer. The lower-case row shows the code matches regardless of case.
        QTest::newRow("dealer") << false << "BAYI01"
                                << "1234" << 1 << 0;
        QTest::newRow("dealer, second terminal") << false << "BAYI01"
                                                 << "1234" << 2 << 0;
        QTest::newRow("dealer, code in lower case") << false << "bayi01"
                                                    << "1234" << 1 << 0;
        QTest::newRow("dealer, wrong password") << false << "BAYI01"
                                                << "4321" << 1 << 7;
        QTest::newRow("dealer, empty password") << false << "BAYI01"
                                                << "" << 1 << 7;
        // A terminal that is not defined for the dealer, including 0 and 13, yields no result set
        // at all rather than a SONUC.
        QTest::newRow("dealer, terminal not defined") << false << "BAYI01"
                                                      << "1234" << 3 << -1;
        QTest::newRow("dealer, terminal 0") << false << "BAYI01"
                                            << "1234" << 0 << -1;
        QTest::newRow("dealer, terminal 13") << false << "BAYI01"
                                             << "1234" << 13 << -1;
        QTest::newRow("dealer, terminal of another dealer") << false << "BAYI02"
                                                            << "1234" << 2 << -1;
        // The invoice lock does not refuse the login here; SONUC stays 0.
        QTest::newRow("invoice-locked dealer") << false << "BAYI02"
                                               << "1234" << 1 << 0;
        // A dealer without a condition code gets 2 with the right password but 7 with a wrong one,
        // so the password is checked first.
        QTest::newRow("dealer without condition code") << false << "BAYI04"
                                                       << "1234" << 1 << 2;
        QTest::newRow("dealer without condition, wrong password") << false << "BAYI04"
                                                                  << "x" << 1 << 7;
        QTest::newRow("unknown dealer") << false << "BAYI99"
                                        << "1234" << 1 << 7;
        // A representative code sent without the representative flag, or a dealer code sent with
        // it, is treated as unknown and gets 7.
        QTest::newRow("representative code as dealer") << false << "PLS01"
                                                       << "1234" << 1 << 7;
        QTest::newRow("representative") << true << "PLS01"
                                        << "1234" << 1 << 0;
        QTest::newRow("representative, any terminal") << true << "PLS01"
                                                      << "1234" << 7 << 0;
        QTest::newRow("representative, wrong password") << true << "PLS01"
                                                        << "12345" << 1 << 7;
        QTest::newRow("sales support") << true << "DESTEK"
                                       << "1234" << 1 << 0;
        QTest::newRow("representative without code") << true << "PLS99"
                                                     << "1234" << 1 << 2;
        QTest::newRow("dealer code as representative") << true << "BAYI01"
                                                       << "1234" << 1 << 7;
        // The code is bound as a parameter, so the quote text is just a code that matches nothing
        // and gets 7.
        QTest::newRow("quote in code") << true << "PLS01' OR '1'='1"
                                       << "1234" << 1 << 7;
    }
    // Expects no error text in every row. A negative sonuc means zero result sets. Otherwise there
    // must be exactly one set with one row, and BAGLANTIID must be positive even for refused
    // logins, which refusedAttemptsAreRecorded depends on.
    void resultCodes() {
        QFETCH(bool, representative);
        QFETCH(QString, code);
        QFETCH(QString, password);
        QFETCH(int, terminal);
        QFETCH(int, sonuc);
        const RecordingSink sink = login(code, password, terminal, representative);
        QCOMPARE(sink.errorText(), QString());
        if (sonuc < 0) {
            QCOMPARE(sink.sets.size(), std::size_t(0));
            return;
        }
        QCOMPARE(sink.sets.size(), std::size_t(1));
        QCOMPARE(sink.sets[0].rows.size(), std::size_t(1));
        QCOMPARE(asInt(sink.value(QStringLiteral("SONUC"))), std::int64_t(sonuc));
        QVERIFY(asInt(sink.value(QStringLiteral("BAGLANTIID"))) > 0);
    }

    // Every column the client reads, with the type it reads it as.
    void answerColumns_data() {
        // The type is stored as int because the QTest column is declared int; answerColumns casts
        // the reported type back to int before comparing.
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("type");
        // Each row is named after its column, so a failure names the column.
        const auto add = [](const char* name, SqlType type) {
            QTest::newRow(name) << QString::fromLatin1(name) << static_cast<int>(type);
        };
        add("SONUC", SqlType::Int);
        add("CARIDURUM", SqlType::VarChar);
        add("PLSKODU", SqlType::VarChar);
        add("IS_KARGOLIMIT", SqlType::Bit);
        add("BYEDEK", SqlType::Bit);
        add("FYEDEK", SqlType::Float);
        add("SYEDEK", SqlType::NVarChar);
        add("IADEYETKI", SqlType::VarChar);
        add("BAGLANTIID", SqlType::Int);
        add("NETSISADI", SqlType::NVarChar);
        add("NETSISFIFRE", SqlType::NVarChar);
        add("KULLANICITIPI", SqlType::Int);
        add("PLSKISIT", SqlType::NVarChar);
        add("ISK_ISACTIVE", SqlType::Bit);
        add("ISKKISIT_ISACTIVE", SqlType::Bit);
        add("SIPARIS_MESSAGE", SqlType::Bit);
        add("POS_MESSAGE", SqlType::Bit);
        add("ISOZELFIYAT", SqlType::Bit);
    }
    // Checks one column's type in both a dealer answer and a representative answer, so both
    // branches of the procedure must report the same type.
    void answerColumns() {
        QFETCH(QString, column);
        QFETCH(int, type);
        for (const bool representative : {false, true}) {
            const RecordingSink sink =
                representative ? login(QStringLiteral("PLS01"), QStringLiteral("1234"), 1, true)
                               : login(QStringLiteral("BAYI01"), QStringLiteral("1234"), 1, false);
            QCOMPARE(static_cast<int>(sink.column(column).type), type);
        }
    }

    // In a dealer's answer KULLANICITIPI is 0 and the ERP user name is null.
    void customerAnswer() {
        RecordingSink sink = login(QStringLiteral("BAYI02"), QStringLiteral("1234"), 1, false);
        QCOMPARE(asText(sink.value(QStringLiteral("CARIDURUM"))), QStringLiteral("B"));
        QCOMPARE(asText(sink.value(QStringLiteral("PLSKODU"))), QStringLiteral("P01"));
        QCOMPARE(asInt(sink.value(QStringLiteral("KULLANICITIPI"))), std::int64_t(0));
        QVERIFY(isNull(sink.value(QStringLiteral("NETSISADI"))));
    }

    void representativeAnswer_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("plsKodu");
        QTest::addColumn<QString>("kisit");
        QTest::addColumn<bool>("orderAlerts");
        QTest::addColumn<QString>("erpUser");
        QTest::addColumn<QString>("erpPassword");
        // A representative gets kind 1, its own code and a PLSKISIT filter on that code. Sales
        // support gets kind 2, empty code and filter, and order alerts on.
        QTest::newRow("representative") << "PLS01" << 1 << "P01"
                                        << "AND PLASIYER_KODU='P01'" << false << "PLS01"
                                        << "netsis1";
        QTest::newRow("sales support") << "DESTEK" << 2 << ""
                                       << "" << true << "DESTEK"
                                       << "netsisdestek";
    }
    // SIPARIS_MESSAGE is a bit, so asInt turns it into 0 or 1 to compare with orderAlerts.
    // NETSISFIFRE arrives encoded and is compared only after radix64Decode.
    void representativeAnswer() {
        QFETCH(QString, code);
        QFETCH(int, kind);
        QFETCH(QString, plsKodu);
        QFETCH(QString, kisit);
        QFETCH(bool, orderAlerts);
        QFETCH(QString, erpUser);
        QFETCH(QString, erpPassword);
        RecordingSink sink = login(code, QStringLiteral("1234"), 1, true);
        QCOMPARE(asInt(sink.value(QStringLiteral("SONUC"))), std::int64_t(0));
        QCOMPARE(asInt(sink.value(QStringLiteral("KULLANICITIPI"))), std::int64_t(kind));
        QCOMPARE(asText(sink.value(QStringLiteral("PLSKODU"))), plsKodu);
        QCOMPARE(asText(sink.value(QStringLiteral("PLSKISIT"))), kisit);
        QCOMPARE(asInt(sink.value(QStringLiteral("SIPARIS_MESSAGE"))), std::int64_t(orderAlerts));
        QCOMPARE(asText(sink.value(QStringLiteral("NETSISADI"))), erpUser);
        QCOMPARE(radix64Decode(asText(sink.value(QStringLiteral("NETSISFIFRE")))), erpPassword);
    }

    // A refused login learns nothing about the account.
    void refusedLoginAnswersNothingElse() {
        // Covers both the representative and the dealer branch with the same wrong password.
        for (const auto& [code, rep] :
             {std::pair{QStringLiteral("PLS01"), true}, std::pair{QStringLiteral("BAYI02"), false}}) {
            RecordingSink sink = login(code, QStringLiteral("wrong"), 1, rep);
            QCOMPARE(asInt(sink.value(QStringLiteral("SONUC"))), std::int64_t(7));
            // Each column is null rather than empty text; QVERIFY2 names the failing column.
            for (const char* column :
                 {"CARIDURUM", "PLSKODU", "NETSISADI", "NETSISFIFRE", "PLSKISIT", "KULLANICITIPI"})
                QVERIFY2(isNull(sink.value(QString::fromLatin1(column))), column);
        }
    }

    // The login is recorded with the machine and connection; ap_Logout
    // closes the record once.
    void logoutClosesTheRecord() {
        // The record is read through recordField's own connection, so these checks show what is
        // stored in tb_baglanti, not what was sent back.
        RecordingSink sink = login(QStringLiteral("BAYI01"), QStringLiteral("1234"), 1, false);
        const std::int64_t id = asInt(sink.value(QStringLiteral("BAGLANTIID")));
        QCOMPARE(recordField(id, "KULLANICI_KODU"), QStringLiteral("BAYI01"));
        QCOMPARE(recordField(id, "TERMINAL_NO"), QStringLiteral("1"));
        QCOMPARE(recordField(id, "HDDID"), QStringLiteral("WD-123"));
        QCOMPARE(recordField(id, "LANIP"), QStringLiteral("192.168.1.20"));
        QCOMPARE(recordField(id, "PROGRAM_ADI"), QStringLiteral("BAYI01.t1.v1.0.0.1"));
        QCOMPARE(recordField(id, "SPID"), QStringLiteral("51"));
        QCOMPARE(recordField(id, "CIKIS_TARIHI"), QStringLiteral("<null>"));
        // Only the year prefix of GIRIS_TARIHI is checked, against the local clock's current year.
        QVERIFY(recordField(id, "GIRIS_TARIHI").startsWith(QString::number(QDate::currentDate().year())));

        RecordingSink logoutSink;
        std::vector<Param> params{integer(id)};
        int status = -1;
        // ap_Logout takes only the BAGLANTIID returned by the login and answers with no result
        // set.
        QVERIFY2(m_session->callProcedure(QStringLiteral("ap_Logout"), params, logoutSink, status),
                 qPrintable(logoutSink.errorText()));
        QCOMPARE(logoutSink.sets.size(), std::size_t(0));
        const QString closed = recordField(id, "CIKIS_TARIHI");
        // The exit time is stored as text with milliseconds, in the form yyyy-MM-dd HH:mm:ss.zzz.
        QVERIFY(QDateTime::fromString(closed, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).isValid());

        // The 5 ms pause means a second logout that rewrote the exit time would store a different
        // millisecond value. An equal value therefore shows the record was closed only once.
        QTest::qWait(5);
        QVERIFY(m_session->callProcedure(QStringLiteral("ap_Logout"), params, logoutSink, status));
        QCOMPARE(recordField(id, "CIKIS_TARIHI"), closed);
        // Another login stays open.
        RecordingSink other = login(QStringLiteral("PLS01"), QStringLiteral("1234"), 1, true);
        // The later representative login gets its own record, whose exit time stays null.
        QCOMPARE(recordField(asInt(other.value(QStringLiteral("BAGLANTIID"))), "CIKIS_TARIHI"),
                 QStringLiteral("<null>"));
    }

    void refusedAttemptsAreRecorded() {
        const RecordingSink wrong = login(QStringLiteral("BAYI01"), QStringLiteral("0000"), 1, false);
        // A refused login still writes a tb_baglanti row, with SONUC "7", and its BAGLANTIID
        // points to that row.
        QCOMPARE(recordField(asInt(wrong.value(QStringLiteral("BAGLANTIID"))), "SONUC"), QStringLiteral("7"));
    }

    // Runs ad-hoc SQL on the company session. decl is the T-SQL parameter declaration text for the
    // values in given, and both are empty by default. A failure is logged with the statement and
    // the sink is still returned.
    RecordingSink run(const QString& sql, const QString& decl = {}, const std::vector<Param>& given = {}) {
        RecordingSink sink;
        std::vector<Param> params = given;
        const bool ok = m_session->executeSql(sql, decl, params, sink);
        if (!ok)
            qWarning("%s: %s", qPrintable(sql), qPrintable(sink.errorText()));
        return sink;
    }

    // Statements the client sends to the objects of the demo company run
    // on it and find what they look for.
    void clientStatements_data() {
        // rows -1 means "more than one row"; it is used where the exact count depends on the
        // generated demo data.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<int>("rows");
        QTest::newRow("settings") << "select * from tb_ayarlar"
                                  << "" << 1;
        QTest::newRow("program switch-off")
            << "SELECT PROGRAMMUSTERI_ISPASSIVE,PROGRAMPLASIYER_ISPASSIVE,PROGRAMPASSIVE_MESSAGE FROM "
               "TB_AYARLAR"
            << "" << 1;
        QTest::newRow("version") << "select VERSIYON from tb_ayarlar"
                                 << "" << 1;
        // Three branch rows but only two distinct SUBE_KODU values, so the GROUP BY statement in
        // the next rows must collapse one pair.
        QTest::newRow("branches") << "SELECT SUBE_KODU,DEPO_KODU,SUBE_ADI FROM TB_SUBELER"
                                  << "" << 3;
        QTest::newRow("single branch") << "SELECT SUBE_KODU,DEPO_KODU,SUBE_ADI FROM TB_AYARLAR"
                                       << "" << 1;
        QTest::newRow("branch codes") << "SELECT SUBE_KODU FROM TB_SUBELER GROUP BY SUBE_KODU"
                                      << "" << 2;
        // The argument "2" is bound as varchar(100) against DOVIZ_ID, so the comparison has to
        // convert between text and number.
        QTest::newRow("euro") << "SELECT DOVIZ_DEGER FROM TB_DOVIZ WHERE DOVIZ_ID = @P1"
                              << "2" << 1;
        QTest::newRow("customer") << "select * from VW_CARI where cari_kod=@P1"
                                  << "BAYI01" << 1;
        // Two customers share BAYI01 as AYNICARI, and the quick customer panel row returns the
        // same two.
        QTest::newRow("same customer") << "select * from VW_CARI where AYNICARI <> '' AND AYNICARI =@P1"
                                       << "BAYI01" << 2;
        QTest::newRow("representative card") << "SELECT * FROM TB_PLSKAYIT WHERE KOD=@P1"
                                             << "P01" << 1;
        QTest::newRow("representative list") << "SELECT PLASIYER_KODU,PLASIYER_KODU AS PLS1 FROM "
                                                "TB_CARISABIT WHERE ISNULL(PLASIYER_KODU,'') <> '' "
                                                "GROUP BY (PLASIYER_KODU) ORDER BY (PLASIYER_KODU)"
                                             << "" << 8;
        QTest::newRow("representative password")
            << "select sifre from tb_plasiyer where plasiyer_giris_kodu=@P1"
            << "PLS01" << 1;
        QTest::newRow("dealer passwords")
            << "select "
               "sifre1,sifre2,sifre3,sifre4,sifre5,sifre6,sifre7,sifre8,sifre9,sifre10,sifre11,sifre12 from "
               "tb_carisabit where cari_kod=@P1"
            << "BAYI01" << 1;
        QTest::newRow("customer lookup")
            << "select cari_kod,cari_isim,tel1,il,ilce,BAKIYE_R,PLASIYER_KODU,Kosul_Kodu,GRUBU from "
               "VW_CARIBAKIYE "
               "where 1=1 AND PLASIYER_KODU=@P1 order by cari_kod"
            << "P01" << -1;
        QTest::newRow("quick customer panel")
            << "SELECT CARI_KOD,CARI_ISIM,KOSUL_KODU,BAKIYE from VW_CARIBAKIYE WHERE 1=1 AND CARI_KOD IN "
               "(SELECT "
               "CARI_KOD FROM VW_CARI WHERE AYNICARI = @P1) ORDER BY CARI_KOD"
            << "BAYI01" << 2;
        // The pattern contains a non-ASCII capital letter, so the LIKE match has to handle it.
        QTest::newRow("stock lookup") << "select stok_kodu,stok_adi,grup_kodu,kod_1,kod_2 from vw_liste "
                                         "where 1=1 AND stok_adi LIKE @P1 order by "
                                         "stok_kodu"
                                      << "%FİLTRE%" << -1;
        QTest::newRow("column settings")
            << "SELECT kl_baslik,kl_carpan,kl_iskcarpan,kl_resim,kl_stok_kodu,kl_stok_adi,kl_marka,kl_arac,"
               "kl_TedarikciDurum,kl_birim,kl_min_siparisadet,kl_stok_durumu,kl_bakiye,kl_liste_fiyati,kl_"
               "ureticikodu,"
               "kl_stoknot,kl_isk1,kl_isk2,kl_isk3,kl_isk4,kl_isk5,kl_isk6,kl_isk7,kl_net_maliyet,"
               "kl_kdv_dahil_net_maliyet,kl_sizin_fiyatiniz,kl_isk_fiat,kl_muadil,kl_tamamlayici,kl_kampanya_"
               "fiyati,"
               "kl_rafkodu,kl_kampanya,kl_dovizfiat,kl_doviztipi,KL_KOLIADEDI from tb_plasiyer where "
               "plasiyer_giris_kodu=@P1"
            << "PLS01" << 1;
        QTest::newRow("next equivalence group") << "SELECT MAX(MUADILID) + 1 FROM TB_STOKSABIT"
                                                << "" << 1;
        QTest::newRow("customer check") << "SELECT CARI_KOD,CARI_ISIM FROM TB_CARISABIT WHERE CARI_KOD=@P1"
                                        << "BAYI05" << 1;
    }
    // A statement is bound to its argument only when its text contains @P1, and then always as
    // varchar(100). Each statement must produce exactly one result set.
    void clientStatements() {
        QFETCH(QString, sql);
        QFETCH(QString, argument);
        QFETCH(int, rows);
        const bool withArgument = sql.contains(QLatin1String("@P1"));
        const RecordingSink sink =
            withArgument ? run(sql, QStringLiteral("@P1 varchar(100)"), {text(argument)}) : run(sql);
        QCOMPARE(sink.errorText(), QString());
        QCOMPARE(sink.sets.size(), std::size_t(1));
        if (rows < 0)
            QVERIFY(sink.sets[0].rows.size() > 1);
        else
            QCOMPARE(sink.sets[0].rows.size(), std::size_t(rows));
    }

    // The open-purchase hint of the stock column: the ERP's open purchase
    // lines of a product hold the main warehouse's quantity in transit.
    static QString openPurchaseSql() {
        // One query string shared by both checks in openPurchasesMatchStockInTransit. GROUP BY
        // STOK_KODU gives at most one row per product, and no row when no line qualifies.
        return QStringLiteral(
            "SELECT MAX(STHAR_TARIH),SUM(STHAR_GCMIK-FIRMA_DOVTUT) FROM TBLSIPATRA WHERE "
            "(TBLSIPATRA.SUBE_KODU = 0)\n"
            "AND (STHAR_HTUR = 'H') AND (STHAR_GCKOD='G') AND ((((STHAR_GCMIK > FIRMA_DOVTUT) OR "
            "(STHAR_MALFISK <> FIRMA_DOVMAL))\n"
            "AND(TBLSIPATRA.L_YEDEK9<>-1)) OR (((STHAR_GCMIK2 <> FIRMA_DOVTUT) OR (KKMALF <> "
            "FIRMA_DOVMAL))AND(TBLSIPATRA.L_YEDEK9=-1)))\n"
            "AND ( ISNULL(TBLSIPATRA.C_YEDEK6,  '' ) <> 'P') AND STOK_KODU=@P1\n"
            "GROUP BY STOK_KODU");
    }

    // The hint query runs on a second session opened on kErpDatabase with its own spid. The
    // product list comes from the company session through run().
    void openPurchasesMatchStockInTransit() {
        LoginInfo info;
        info.login = kDefaultLogin;
        info.database = kErpDatabase;
        info.spid = 52;
        const std::unique_ptr<Session> erp = m_engine->openSession(info);
        const RecordingSink products =
            run(QStringLiteral("SELECT L.STOK_KODU, D.YOLDAKI_MIKTAR FROM VW_LISTE L JOIN TB_STOKDEPO D ON "
                               "D.STOK_KODU = L.STOK_KODU AND D.DEPO_KODU = 1 WHERE L.STOK_DURUM = '3YOL'"));
        // More than three products in transit must exist, so the loop below actually compares
        // something.
        QVERIFY(products.sets.at(0).rows.size() > 3);
        for (const auto& row : products.sets[0].rows) {
            RecordingSink hint;
            std::vector<Param> params{text(asText(row[0]))};
            QVERIFY(erp->executeSql(openPurchaseSql(), QStringLiteral("@P1 varchar(35)"), params, hint));
            QCOMPARE(hint.sets.at(0).rows.size(), std::size_t(1));
            const Value sum = hint.sets[0].rows[0][1];
            // SUM and YOLDAKI_MIKTAR may come back as double or as integer, so both are turned
            // into double. QCOMPARE on doubles compares fuzzily.
            const double open =
                std::holds_alternative<double>(sum) ? std::get<double>(sum) : double(asInt(sum));
            const double transit =
                std::holds_alternative<double>(row[1]) ? std::get<double>(row[1]) : double(asInt(row[1]));
            QCOMPARE(open, transit);
        }
        // A product without an open purchase gives no row.
        const RecordingSink available =
            run(QStringLiteral("SELECT TOP 1 STOK_KODU FROM VW_LISTE WHERE STOK_DURUM = '1VAR'"));
        RecordingSink none;
        std::vector<Param> params{text(asText(available.sets.at(0).rows.at(0).at(0)))};
        QVERIFY(erp->executeSql(openPurchaseSql(), QStringLiteral("@P1 varchar(35)"), params, none));
        QCOMPARE(none.sets.at(0).rows.size(), std::size_t(0));
    }

    // The client reads TBLSIPATRA and TBLSTOKBIL on the company connection;
    // the company database reaches the ERP's tables by synonyms.
    void erpTablesFromTheCompanyConnection() {
        // Passes only if the company connection resolves the ERP table name, yields one row and
        // reports no error.
        const RecordingSink sink = run(QStringLiteral("SELECT COUNT(*) FROM TBLSTOKBIL"));
        QCOMPARE(sink.errorText(), QString());
        QCOMPARE(sink.sets.at(0).rows.size(), std::size_t(1));
    }

    // The spare number of the user's definition reaches the client as stored,
    // not rounded to a few digits.
    void spareNumberKeepsItsDigits() {
        // 1234567.891 has ten significant digits, more than a short rounding would keep.
        const double value = 1234567.891;
        const RecordingSink rep =
            run(QStringLiteral("update tb_plasiyer set FYEDEK=@P1 where plasiyer_giris_kodu=@P2"),
                QStringLiteral("@P1 float,@P2 varchar(100)"), {real(value), text(QStringLiteral("PLS03"))});
        QCOMPARE(rep.errorText(), QString());
        const RecordingSink cust =
            run(QStringLiteral("update tb_carisabit set FYEDEK=@P1 where cari_kod=@P2"),
                QStringLiteral("@P1 float,@P2 varchar(100)"), {real(value), text(QStringLiteral("BAYI02"))});
        QCOMPARE(cust.errorText(), QString());
        // Both the representative PLS03 and the dealer BAYI02 must return FYEDEK as a double equal
        // to the stored value. These updates stay in the shared database for later slots.
        for (const auto& [code, isRep] :
             {std::pair{QStringLiteral("PLS03"), true}, std::pair{QStringLiteral("BAYI02"), false}}) {
            const RecordingSink sink = login(code, QStringLiteral("1234"), 1, isRep);
            const Value fyedek = sink.value(QStringLiteral("FYEDEK"));
            const auto* got = std::get_if<double>(&fyedek);
            QVERIFY2(got, qPrintable(code));
            QCOMPARE(*got, value);
        }
    }

    // What the password window writes is what the login checks.
    void changedPasswordLogsIn() {
        // The new password is stored as its digest, the same function loginParams applies, so a
        // login with the plain new password must match it.
        const RecordingSink update =
            run(QStringLiteral("update tb_plasiyer set sifre=@P1 where plasiyer_giris_kodu=@P2"),
                QStringLiteral("@P1 varchar(100),@P2 varchar(100)"),
                {text(passwordDigest(QStringLiteral("Yeni Şifre"))), text(QStringLiteral("PLS02"))});
        QCOMPARE(update.errorText(), QString());
        QCOMPARE(asInt(login(QStringLiteral("PLS02"), QStringLiteral("Yeni Şifre"), 1, true)
                           .value(QStringLiteral("SONUC"))),
                 std::int64_t(0));
        // The old password is refused with 7 once the stored digest has changed.
        QCOMPARE(asInt(login(QStringLiteral("PLS02"), QStringLiteral("1234"), 1, true)
                           .value(QStringLiteral("SONUC"))),
                 std::int64_t(7));

        // Only sifre2 changes. Terminal 2 now accepts the new password while terminal 1 still
        // accepts "1234", which is what the test expects of one password column per terminal. The
        // result of this update is not checked.
        run(QStringLiteral("update tb_carisabit set sifre2=@P1 where cari_kod=@P2"),
            QStringLiteral("@P1 varchar(100),@P2 varchar(100)"),
            {text(passwordDigest(QStringLiteral("ikinci"))), text(QStringLiteral("BAYI01"))});
        QCOMPARE(asInt(login(QStringLiteral("BAYI01"), QStringLiteral("ikinci"), 2, false)
                           .value(QStringLiteral("SONUC"))),
                 std::int64_t(0));
        QCOMPARE(asInt(login(QStringLiteral("BAYI01"), QStringLiteral("1234"), 1, false)
                           .value(QStringLiteral("SONUC"))),
                 std::int64_t(0));
    }

    // The client's own form: a parameterised EXEC statement.
    void execStatementAsTheClientSendsIt() {
        // Sends the login the way the client does, as a positional EXEC with declared @P1 to @P10
        // whose types match those loginParams builds.
        RecordingSink sink;
        std::vector<Param> params = loginParams(QStringLiteral("BAYI01"), QStringLiteral("1234"), 1, false);
        const bool ok = m_session->executeSql(
            QStringLiteral("EXEC ap_LoginKontrolNew @P1,@P2,@P3,@P4,@P5,@P6,@P7,@P8,@P9,@P10"),
            QStringLiteral("@P1 varchar(100),@P2 varchar(100),@P3 int,@P4 bit,@P5 bit,@P6 varchar(100),"
                           "@P7 varchar(100),@P8 varchar(100),@P9 varchar(100),@P10 varchar(100)"),
            params, sink);
        QVERIFY2(ok, qPrintable(sink.errorText()));
        // The procedure's single result set must pass through the EXEC statement unchanged.
        QCOMPARE(sink.sets.size(), std::size_t(1));
        QCOMPARE(asInt(sink.value(QStringLiteral("SONUC"))), std::int64_t(0));
    }
};

// Runs under a QCoreApplication without a GUI. The .moc include is needed because the Q_OBJECT
// class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestDemoLogin)
#include "tst_demo_login.moc"
