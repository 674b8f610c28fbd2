// Transactions over several database files: committed whole or not at all
// when the server dies in the middle of the commit (a child process ends
// itself at the crash seam; the next engine start settles the files), and
// writers of both files take turns.
#include "Engine.h"
#include "RecordingSink.h"
#include "TestDir.h"

#include <QTest>

#include <sqlite3.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

using namespace standin;

namespace {

const char* kCompany = R"(
CREATE TABLE STOK (ID INT NOT NULL PRIMARY KEY, CODE VARCHAR(20) NOT NULL, NAME NVARCHAR(100),
                   FIYAT DECIMAL(18,2), AKTIF BIT, TARIH DATETIME, ACIKLAMA NVARCHAR(MAX), RESIM VARBINARY(MAX))
INSERT INTO STOK VALUES (1, 'A-100', N'IŞIK FİLTRE', 10.5, 1, '2026-01-05 09:30:15.123', NULL, 0x00FF10),
                        (2, 'A-200', N'İSTANBUL KAYIŞ', 20, 1, '2026-01-06 10:00:00.000', 'x', NULL),
                        (3, 'B-300', N'ISTANBUL CONTA', 5.25, 0, '2026-02-01 00:00:00.000', NULL, NULL)
CREATE UNIQUE INDEX IX_STOK_CODE ON STOK (CODE)
CREATE TABLE LOG (ID INT IDENTITY(1,1) PRIMARY KEY, TEXT_ NVARCHAR(50) NOT NULL)
INSERT INTO LOG (TEXT_) VALUES (N'ilk')
CREATE TABLE SAYAC (N INT NOT NULL)
INSERT INTO SAYAC VALUES (0)
)";

// The ERP's tables have no primary key, as many of the real ones.
const char* kErp = R"(
CREATE TABLE TBLSTOKBIL (STOK_KODU VARCHAR(35) NOT NULL, BAKIYE FLOAT)
INSERT INTO TBLSTOKBIL VALUES ('A-100', 7), ('A-200', 0), ('B-300', 12.5)
CREATE TABLE SAYAC (N INT NOT NULL)
INSERT INTO SAYAC VALUES (0)
CREATE TABLE NUMARA (NO INT NOT NULL)
CREATE UNIQUE INDEX IX_NUMARA ON NUMARA (NO)
)";

const char* kArchive = R"(
CREATE TABLE ARSIV (ID INT IDENTITY(1,1) PRIMARY KEY, NOT_ NVARCHAR(50))
)";

const char* kProcedure = R"(
CREATE PROCEDURE dbo.AKTAR @kod VARCHAR(20) AS
BEGIN
  UPDATE STOK SET AKTIF = 0 WHERE CODE = @kod
  INSERT INTO NETSIS.dbo.TBLSTOKBIL VALUES (@kod, 1)
END
)";

EngineConfig configIn(const TestDir& dir) {
    EngineConfig config;
    config.databases = {{QStringLiteral("SIRKET"), dir.file(QStringLiteral("sirket.db"))},
                        {QStringLiteral("NETSIS"), dir.file(QStringLiteral("netsis.db"))},
                        {QStringLiteral("ARSIV"), dir.file(QStringLiteral("arsiv.db"))}};
    config.defaultDatabase = QStringLiteral("SIRKET");
    config.logins = {{QStringLiteral("b2b"), QStringLiteral("secret")}};
    return config;
}

std::unique_ptr<Session> openIn(Engine& engine, const QString& database) {
    LoginInfo login;
    login.login = QStringLiteral("b2b");
    login.appName = QStringLiteral("test");
    login.database = database;
    return engine.openSession(login);
}

// Runs a batch; the error text, empty when it went through.
QString runIn(Session& s, const QString& sql) {
    RecordingSink sink;
    s.executeBatch(sql, sink);
    return sink.errorText();
}

void createDatabases(const TestDir& dir) {
    Engine engine(configIn(dir));
    const std::pair<const char*, const char*> scripts[] = {
        {"SIRKET", kCompany}, {"SIRKET", kProcedure}, {"NETSIS", kErp}, {"ARSIV", kArchive}};
    for (const auto& [database, sql] : scripts) {
        auto s = openIn(engine, QString::fromLatin1(database));
        const QString failure = runIn(*s, QString::fromUtf8(sql));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
}

// Every user table of every file, row by row with its rowid, and the
// engine's marks: what a crash may not leave half-written.
QString contents(const TestDir& dir) {
    QString out;
    for (const char* file : {"sirket.db", "netsis.db", "arsiv.db"}) {
        sqlite3* db = nullptr;
        const QByteArray path = dir.file(QString::fromLatin1(file)).toUtf8();
        if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            return QStringLiteral("cannot open %1").arg(QString::fromLatin1(file));
        QStringList tables;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' "
                           "AND name NOT LIKE 'STANDIN%' ORDER BY name",
                           -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        for (const QString& t : tables) {
            out += QStringLiteral("%1.%2:").arg(QString::fromLatin1(file), t);
            const QByteArray sql = "SELECT rowid, * FROM \"" + t.toUtf8() + "\" ORDER BY rowid";
            sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
            while (sqlite3_step(st) == SQLITE_ROW) {
                out += u' ';
                for (int i = 0; i < sqlite3_column_count(st); ++i) {
                    const int type = sqlite3_column_type(st, i);
                    out += type == SQLITE_NULL ? QStringLiteral("NULL")
                           : type == SQLITE_BLOB
                               ? QString::fromLatin1(
                                     QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)),
                                                sqlite3_column_bytes(st, i))
                                         .toHex())
                               : QString::number(type) + u':' +
                                     QString::fromUtf8(
                                         reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
                    out += u'|';
                }
            }
            sqlite3_finalize(st);
            out += u'\n';
        }
        // The marks' tables may stay (made inside the transaction), empty.
        for (const char* marks : {"STANDIN_XACT", "STANDIN_XACT_UNDO"}) {
            const QByteArray sql = QByteArray("SELECT COUNT(*) FROM ") + marks;
            if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK &&
                sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) != 0)
                out += QStringLiteral("%1.%2: %3 rows\n")
                           .arg(QString::fromLatin1(file), QString::fromLatin1(marks))
                           .arg(sqlite3_column_int(st, 0));
            sqlite3_finalize(st);
        }
        sqlite3_close_v2(db);
    }
    return out;
}

// Runs the batches, each in a session of its own, in a child process that
// ends itself at the seam; the child's exit code (86 at the seam).
int runAndCrash(const TestDir& dir, const QString& database, const QStringList& batches,
                const QByteArray& stage) {
    const pid_t child = fork();
    if (child == 0) {
        setenv("STANDIN_CRASH_AT", stage.constData(), 1);
        {
            Engine engine(configIn(dir));
            for (const QString& batch : batches) {
                auto s = openIn(engine, database);
                RecordingSink sink;
                s->executeBatch(batch, sink);
            }
        }
        _exit(0); // the seam was never reached
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

class TestSqlTransactions : public QObject {
    Q_OBJECT
private slots:
    // A transaction writing several files, the server ending at each point
    // of its commit: after the next start every file agrees, with the
    // transaction in all of them or in none, and no mark is left.
    void crashMidCommitLeavesWholeOrNothing_data() {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("batch");
        QTest::addColumn<QByteArray>("stage");
        QTest::addColumn<bool>("committed");
        struct Case {
            const char* name;
            const char* database;
            const char* batch;
        };
        const Case cases[] = {
            {"update both", "SIRKET",
             "BEGIN TRAN UPDATE STOK SET FIYAT = FIYAT + 1, NAME = N'ÇĞÖ ŞÜİ', ACIKLAMA = NULL, RESIM = 0x0A "
             "WHERE ID IN (1, 2) UPDATE NETSIS.dbo.TBLSTOKBIL SET BAKIYE = BAKIYE - 1 WHERE STOK_KODU = "
             "'A-100' "
             "COMMIT"},
            {"insert and delete, no key", "SIRKET",
             "BEGIN TRAN INSERT INTO LOG (TEXT_) VALUES (N'a'), (N'b') DELETE FROM STOK WHERE ID = 3 "
             "INSERT INTO NETSIS..TBLSTOKBIL VALUES ('Z-1', 3) DELETE FROM NETSIS..TBLSTOKBIL WHERE "
             "STOK_KODU = 'A-200' COMMIT"},
            {"keys moved, whole table emptied", "SIRKET",
             "BEGIN TRAN UPDATE STOK SET CODE = 'T' WHERE ID = 1 UPDATE STOK SET CODE = 'A-100' WHERE ID = 2 "
             "UPDATE STOK SET ID = ID + 10 DELETE FROM NETSIS..TBLSTOKBIL "
             "INSERT INTO NETSIS..TBLSTOKBIL VALUES ('A-100', 1) COMMIT"},
            {"savepoint rolled back inside", "SIRKET",
             "BEGIN TRAN UPDATE STOK SET AKTIF = 0 WHERE ID = 1 SAVE TRAN s DELETE FROM STOK ROLLBACK TRAN s "
             "UPDATE NETSIS..SAYAC SET N = N + 5 COMMIT"},
            {"writing procedure", "SIRKET", "EXEC dbo.AKTAR 'B-300'"},
            {"from the ERP database", "NETSIS",
             "BEGIN TRAN UPDATE SAYAC SET N = 7 UPDATE SIRKET.dbo.SAYAC SET N = 8 COMMIT"},
            {"three files", "SIRKET",
             "BEGIN TRAN UPDATE SAYAC SET N = 1 UPDATE NETSIS..SAYAC SET N = 2 "
             "INSERT INTO ARSIV..ARSIV (NOT_) VALUES (N'arşiv') COMMIT"},
        };
        struct Stage {
            const char* name;
            const char* value;
            bool committed;
        };
        const Stage stages[] = {
            {"between files", "commit-between-files", false},
            {"after commit", "after-commit", true},
        };
        for (const Case& c : cases)
            for (const Stage& st : stages)
                QTest::addRow("%s, %s", c.name, st.name)
                    << QString::fromLatin1(c.database) << QString::fromUtf8(c.batch) << QByteArray(st.value)
                    << st.committed;
        QTest::addRow("three files, before the last file")
            << QStringLiteral("SIRKET")
            << QStringLiteral("BEGIN TRAN UPDATE SAYAC SET N = 1 UPDATE NETSIS..SAYAC SET N = 2 "
                              "INSERT INTO ARSIV..ARSIV (NOT_) VALUES (N'x') COMMIT")
            << QByteArray("commit-between-files:3") << false;
    }
    void crashMidCommitLeavesWholeOrNothing() {
        QFETCH(QString, database);
        QFETCH(QString, batch);
        QFETCH(QByteArray, stage);
        QFETCH(bool, committed);

        // What the transaction makes when nothing goes wrong.
        QString before;
        QString after;
        {
            TestDir dir;
            createDatabases(dir);
            before = contents(dir);
            {
                Engine engine(configIn(dir));
                auto s = openIn(engine, database);
                const QString failure = runIn(*s, batch);
                QVERIFY2(failure.isEmpty(), qPrintable(failure));
            }
            // The session's last marks (all done) go at the next start.
            { Engine restarted(configIn(dir)); }
            after = contents(dir);
            QVERIFY(after != before);
        }

        TestDir dir;
        createDatabases(dir);
        QCOMPARE(contents(dir), before);
        QCOMPARE(runAndCrash(dir, database, {batch}, stage), 86);
        { Engine restarted(configIn(dir)); }
        QCOMPARE(contents(dir), committed ? after : before);
    }

    // Transactions one after the other, each writing both files, on one
    // connection or each on its own; the server dies in the middle of the
    // n-th commit (which also marks the earlier ones done and clears their
    // marks): after the next start the earlier ones are there, the n-th is
    // not, and no mark is left.
    void crashInALaterTransaction_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<bool>("oneConnection");
        for (int n : {2, 3, 5}) {
            QTest::addRow("%d, one connection", n) << n << true;
            QTest::addRow("%d, a connection each", n) << n << false;
        }
    }
    void crashInALaterTransaction() {
        QFETCH(int, n);
        QFETCH(bool, oneConnection);
        const QString step = QStringLiteral("BEGIN TRAN UPDATE SAYAC SET N = N + 1 "
                                            "UPDATE NETSIS..SAYAC SET N = N + 1 COMMIT ");
        QStringList batches;
        for (int i = 0; i < n; ++i)
            batches << step;
        if (oneConnection)
            batches = QStringList{batches.join(QString())};
        TestDir dir;
        createDatabases(dir);
        QCOMPARE(runAndCrash(dir, QStringLiteral("SIRKET"), batches,
                             "commit-between-files:2:" + QByteArray::number(n)),
                 86);
        { Engine restarted(configIn(dir)); }
        const QString text = contents(dir);
        QVERIFY2(!text.contains(QStringLiteral("STANDIN")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("sirket.db.SAYAC: 1:1|1:%1|").arg(n - 1)), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("netsis.db.SAYAC: 1:1|1:%1|").arg(n - 1)), qPrintable(text));
    }

    // The start-up that settles a torn transaction dies itself half-way:
    // the next start finishes the job.
    void crashDuringRecovery_data() {
        QTest::addColumn<QByteArray>("commitStage");
        QTest::addColumn<QByteArray>("recoveryStage");
        QTest::addColumn<bool>("committed");
        QTest::newRow("putting back, after the first file")
            << QByteArray("commit-between-files:3") << QByteArray("recovery-after-first") << false;
        QTest::newRow("marking whole, between files")
            << QByteArray("after-commit") << QByteArray("mark-between-files") << true;
    }
    void crashDuringRecovery() {
        QFETCH(QByteArray, commitStage);
        QFETCH(QByteArray, recoveryStage);
        QFETCH(bool, committed);
        const QString batch =
            QStringLiteral("BEGIN TRAN UPDATE SAYAC SET N = 1 UPDATE NETSIS..SAYAC SET N = 2 "
                           "INSERT INTO ARSIV..ARSIV (NOT_) VALUES (N'x') COMMIT");
        TestDir dir;
        createDatabases(dir);
        const QString before = contents(dir);
        QCOMPARE(runAndCrash(dir, QStringLiteral("SIRKET"), {batch}, commitStage), 86);
        const QString torn = contents(dir);
        QVERIFY(torn != before);
        const pid_t child = fork();
        if (child == 0) {
            setenv("STANDIN_CRASH_AT", recoveryStage.constData(), 1);
            { Engine engine(configIn(dir)); }
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        QCOMPARE(WEXITSTATUS(status), 86);
        const QString half = contents(dir);
        QVERIFY(half != torn);
        { Engine restarted(configIn(dir)); }
        const QString settled = contents(dir);
        QVERIFY2(!settled.contains(QStringLiteral("STANDIN")), qPrintable(settled));
        if (!committed) {
            QCOMPARE(settled, before);
        } else {
            QVERIFY2(settled.contains(QStringLiteral("sirket.db.SAYAC: 1:1|1:1|")) &&
                         settled.contains(QStringLiteral("netsis.db.SAYAC: 1:1|1:2|")) &&
                         settled.contains(QStringLiteral("arsiv.db.ARSIV: 1:1|1:1|3:x|")),
                     qPrintable(settled));
        }
    }

    // Two sessions at once take a number from the ERP's counter and write
    // it to both files, each in its own transaction: they take turns, no
    // number is taken twice and no increment is lost in either file.
    void writersOfBothFilesTakeTurns() {
        TestDir dir;
        createDatabases(dir);
        auto engine = std::make_unique<Engine>(configIn(dir));
        constexpr int kRounds = 60;
        QString failures[2];
        auto writer = [&](int k) {
            auto s = openIn(*engine, QStringLiteral("SIRKET"));
            for (int i = 0; i < kRounds && failures[k].isEmpty(); ++i)
                failures[k] =
                    runIn(*s, QStringLiteral(
                                  "BEGIN TRAN DECLARE @n INT SELECT @n = N + 1 FROM NETSIS..SAYAC "
                                  "UPDATE NETSIS..SAYAC SET N = @n INSERT INTO NETSIS..NUMARA VALUES (@n) "
                                  "UPDATE SAYAC SET N = N + 1 COMMIT"));
        };
        std::thread a(writer, 0);
        std::thread b(writer, 1);
        a.join();
        b.join();
        QVERIFY2(failures[0].isEmpty(), qPrintable(failures[0]));
        QVERIFY2(failures[1].isEmpty(), qPrintable(failures[1]));
        auto s = openIn(*engine, QStringLiteral("SIRKET"));
        RecordingSink sink;
        s->executeBatch(QStringLiteral("SELECT (SELECT N FROM SAYAC), (SELECT N FROM NETSIS..SAYAC), "
                                       "(SELECT COUNT(DISTINCT NO) FROM NETSIS..NUMARA)"),
                        sink);
        QCOMPARE(sink.flat(), QStringLiteral("120|120|120"));
        // Each transaction cleared the marks of the ones before it: only the
        // last one's (and the one's before, marked done) are left.
        RecordingSink marks;
        s->executeBatch(QStringLiteral("SELECT (SELECT COUNT(*) FROM STANDIN_XACT WHERE STATE = 'P'), "
                                       "(SELECT COUNT(*) FROM STANDIN_XACT WHERE STATE = 'D'), "
                                       "(SELECT COUNT(*) FROM NETSIS..STANDIN_XACT_UNDO)"),
                        marks);
        QCOMPARE(marks.flat(), QStringLiteral("1|1|2"));
        // The engine's marks are its own: no catalogue shows them.
        for (const char* sql :
             {"SELECT COUNT(*) FROM sys.tables WHERE name LIKE 'STANDIN_X%'",
              "SELECT COUNT(*) FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_NAME LIKE 'STANDIN_X%'",
              "USE NETSIS SELECT COUNT(*) FROM sys.objects WHERE name LIKE 'STANDIN_X%'"}) {
            RecordingSink catalogue;
            s->executeBatch(QString::fromLatin1(sql), catalogue);
            QCOMPARE(catalogue.flat(), QStringLiteral("0"));
        }
        RecordingSink tables;
        s->executeBatch(QStringLiteral("EXEC sp_tables @table_name = 'STANDIN%'"), tables);
        QCOMPARE(tables.sets.size(), size_t(1));
        QVERIFY(tables.sets[0].rows.empty());
        // The last ones' marks go at the next start.
        s.reset();
        engine.reset();
        Engine restarted(configIn(dir));
        QVERIFY(!contents(dir).contains(QStringLiteral("STANDIN")));
    }
};

QTEST_GUILESS_MAIN(TestSqlTransactions)
#include "tst_sql_transactions.moc"
