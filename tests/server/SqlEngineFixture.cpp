/*
 * Builds the statement engine that the engine's test programs share. It has two file-backed
 * databases in a temporary folder, SIRKET as default and NETSIS, one login and a frozen clock.
 * setUpEngine opens the default session and runs one schema script per database, each inside its
 * own transaction. After that, run executes a batch on a given session or the default one and
 * collects the results in a RecordingSink, and scalar turns the first cell into text. param and
 * arg build procedure parameter declarations and call arguments with defaults. tearDownEngine
 * releases everything in reverse order.
 */
#include "SqlEngineFixture.h"

#include <QTest>

using namespace standin;

namespace {

// The four STOK rows mix dotted and dotless capital I, lowercase Turkish letters, an inactive
// item, a shared GRUP, and NULL date and description values. LOG has an identity key, so inserts
// that name only TEXT_ get their IDs from the engine.
const char* kCompanySchema = R"(
BEGIN TRAN
CREATE TABLE STOK (ID INT NOT NULL PRIMARY KEY, CODE VARCHAR(20) NOT NULL, NAME NVARCHAR(100), GRUP VARCHAR(10),
                   FIYAT DECIMAL(18,2), AKTIF BIT, TARIH DATETIME, ACIKLAMA NVARCHAR(MAX))
INSERT INTO STOK VALUES (1, 'A-100', N'IŞIK FİLTRE', 'FLT', 10.5, 1, '2026-01-05 09:30:15.123', NULL),
                        (2, 'A-200', N'İSTANBUL KAYIŞ', 'KYS', 20, 1, '2026-01-06 10:00:00.000', 'x'),
                        (3, 'B-300', N'ISTANBUL CONTA', 'FLT', 5.25, 0, '2026-02-01 00:00:00.000', NULL),
                        (4, 'C-400', N'şanzıman yağı', 'YAG', 100, 1, NULL, NULL)
CREATE TABLE LOG (ID INT IDENTITY(1,1) PRIMARY KEY, TEXT_ NVARCHAR(50) NOT NULL)
COMMIT
)";

// Only three stock codes have an ERP balance, one of them zero, so C-400 has no ERP row at all.
const char* kErpSchema = R"(
BEGIN TRAN
CREATE TABLE TBLSTOKBIL (STOK_KODU VARCHAR(35) NOT NULL, BAKIYE FLOAT)
INSERT INTO TBLSTOKBIL VALUES ('A-100', 7), ('A-200', 0), ('B-300', 12.5)
COMMIT
)";

} // namespace

// A parameter declaration; when no length is given it is 4000, and output and the default value
// are optional.
ProcParam param(const QString& name, SqlType type, int length, bool output,
                std::optional<Value> defaultValue) {
    ProcParam p;
    p.name = name;
    p.type = type;
    p.length = length;
    p.output = output;
    p.defaultValue = std::move(defaultValue);
    return p;
}

// A call argument, positional when the name is empty.
Param arg(Value v, const QString& name, bool output) {
    Param p;
    p.name = name;
    p.value = std::move(v);
    p.output = output;
    return p;
}

// The engine must exist before any session is opened, and the schema scripts need the sessions. A
// failed script fails the test with the sink's error text.
void SqlEngineFixture::setUpEngine() {
    dir = std::make_unique<TestDir>();
    EngineConfig config;
    config.databases = {{QStringLiteral("SIRKET"), dir->file(QStringLiteral("sirket.db"))},
                        {QStringLiteral("NETSIS"), dir->file(QStringLiteral("netsis.db"))}};
    config.defaultDatabase = QStringLiteral("SIRKET");
    config.logins = {{QStringLiteral("b2b"), QStringLiteral("secret")}};
    engine = std::make_unique<Engine>(config);
    // Every clock reading in a batch returns the same fixed instant with milliseconds, so time
    // functions give repeatable results.
    engine->setClock([] { return QDateTime(QDate(2026, 3, 10), QTime(14, 5, 6, 789)); });
    session = open();
    RecordingSink a = run(QString::fromUtf8(kCompanySchema));
    QVERIFY2(a.errors().empty(), qPrintable(a.errorText()));
    // A separate session bound to NETSIS runs the ERP script. It is closed when the function
    // returns; session stays the default one.
    auto erp = open(QStringLiteral("setup"), QStringLiteral("NETSIS"));
    RecordingSink b = run(QString::fromUtf8(kErpSchema), erp.get());
    QVERIFY2(b.errors().empty(), qPrintable(b.errorText()));
}

// Sessions go first, then the engine, and the folder that holds the database files goes last.
void SqlEngineFixture::tearDownEngine() {
    session.reset();
    engine.reset();
    dir.reset();
}

// Every session logs in as b2b with the same host and client process number; only the application
// name and database change.
std::unique_ptr<Session> SqlEngineFixture::open(const QString& app, const QString& db) {
    LoginInfo login;
    login.login = QStringLiteral("b2b");
    login.appName = app;
    login.hostName = QStringLiteral("host1");
    login.database = db;
    login.clientPid = 4242;
    return engine->openSession(login);
}

// A null session means the default session.
RecordingSink SqlEngineFixture::run(const QString& sql, Session* s) {
    RecordingSink sink;
    (s ? s : session.get())->executeBatch(sql, sink);
    return sink;
}

// Always returns text: "error " followed by the message, "<no row>" when the first result set is
// missing or empty, "NULL" for a null cell, or the value's text. A batch that fails after
// producing rows still reports the error.
QString SqlEngineFixture::scalar(const QString& sql) {
    RecordingSink sink = run(sql);
    if (!sink.errors().empty())
        return QStringLiteral("error ") + sink.errorText();
    if (sink.sets.empty() || sink.sets[0].rows.empty())
        return QStringLiteral("<no row>");
    const Value& v = sink.sets[0].rows[0][0];
    return isNull(v) ? QStringLiteral("NULL") : sql::valueText(v);
}
