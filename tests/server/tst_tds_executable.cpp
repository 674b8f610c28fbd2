// The standin-server program: arguments, the ready line (standard output),
// logins, one log line per connection and per error (standard error), and a
// clean stop on SIGTERM/SIGINT.
#include "StandinServer.h"
#include "TestDir.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <csignal>

namespace {

// Path of the server program, taken from the STANDIN_SERVER_EXE build definition.
const QString kProgram = QStringLiteral(STANDIN_SERVER_EXE);

// Runs the server program as a child process and collects its two output streams for later checks.
class ServerProcess {
public:
    // A test that fails before stop() would leave the server running, so the destructor kills it
    // and waits up to 5 s.
    ~ServerProcess() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    // Returns true once the ready line has given a port, and false if the program fails to start
    // within 10 s, exits first, or prints no ready line within 120 s.
    bool start(const QStringList& args,
               const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
        process.setProcessEnvironment(env);
        process.start(kProgram, args);
        if (!process.waitForStarted(10000))
            return false;
        // Creating the demo company takes a moment; then "ready" names the
        // port, on standard output (the log goes to standard error).
        static const QRegularExpression ready(QStringLiteral("ready on 127\\.0\\.0\\.1:(\\d+)"));
        QElapsedTimer timer;
        timer.start();
        // Each pass waits up to 200 ms and drains both streams; the regex runs on all output
        // gathered so far because the ready line may arrive split across reads.
        while (timer.elapsed() < 120000) {
            process.waitForReadyRead(200);
            log += QString::fromUtf8(process.readAllStandardError());
            output += QString::fromUtf8(process.readAllStandardOutput());
            const auto m = ready.match(output);
            if (m.hasMatch()) {
                // With --port 0 the real port is known only from this line.
                port = m.captured(1).toUShort();
                return true;
            }
            // A server that exits early, for example on bad arguments, ends the wait at once
            // instead of after 120 s.
            if (process.state() == QProcess::NotRunning)
                return false;
        }
        return false;
    }

    // Sends the signal and waits for the exit; the rest of the log is kept.
    bool stop(int signal) {
        ::kill(static_cast<pid_t>(process.processId()), signal);
        // Whatever the server writes to stderr while shutting down, such as the stopped line, is
        // added to the log here.
        const bool ended = process.waitForFinished(20000);
        log += QString::fromUtf8(process.readAllStandardError());
        return ended;
    }

    // arg(port) fills %1, then the four-string arg() fills %2 to %5 in order: company database,
    // user, password and application name. For example, port 1433 with app k gives PORT=1433 and
    // APP=k.
    QString connectionString(const QString& user, const QString& password, const QString& app) const {
        return QStringLiteral("DRIVER={FreeTDS};SERVER=127.0.0.1;PORT=%1;DATABASE=%2;UID=%3;PWD=%4;APP=%5;"
                              "TDS_Version=7.4;ClientCharset=UTF-8;Encryption=off;")
            .arg(port)
            .arg(StandinServer::companyDatabase(), user, password, app);
    }

    // The members are public so tests can read the exit status, exit code, log and port directly.
    QProcess process;
    QString log;    // standard error
    QString output; // standard output
    // Stays 0 until start() sees the ready line.
    quint16 port = 0;
};

} // namespace

class TestTdsExecutable : public QObject {
    Q_OBJECT
private slots:
    void servesAndStopsCleanly_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    // Runs once per signal row; for both signals the exit must be normal with code 0.
    void servesAndStopsCleanly() {
        QFETCH(int, signal);
        TestDir dir;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The password for the extra --user login comes from this environment variable;
        // badArguments removes it to get a refusal.
        env.insert(QStringLiteral("STANDIN_PASSWORD"), QStringLiteral("Ek.Giris.77"));
        ServerProcess server;
        // Port 0 lets the system pick a free port, and --data points at a fresh folder so no
        // earlier data is reused.
        QVERIFY2(server.start({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"),
                               dir.path(), QStringLiteral("--demo-size"), QStringLiteral("40"),
                               QStringLiteral("--user"), QStringLiteral("ekkullanici")},
                              env),
                 qPrintable(server.log));
        QVERIFY(server.port > 0);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("exe"));
            db.setDatabaseName(server.connectionString(StandinServer::defaultLogin(),
                                                       StandinServer::defaultPassword(),
                                                       QStringLiteral("EXE-TEST.t1")));
            QVERIFY2(db.open(), qPrintable(db.lastError().text()));
            QCOMPARE(StandinServer::scalar(db, QStringLiteral("SELECT 6 * 7")).toInt(), 42);
            // This query on a missing table must fail and produce the "error 208" log line checked
            // below.
            QVERIFY(!StandinServer::query(db, QStringLiteral("SELECT * FROM exe_yok")).isActive());

            QSqlDatabase extra =
                QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("exe-extra"));
            extra.setDatabaseName(server.connectionString(
                QStringLiteral("ekkullanici"), QStringLiteral("Ek.Giris.77"), QStringLiteral("EK")));
            // The extra login must succeed with the password from STANDIN_PASSWORD.
            QVERIFY2(extra.open(), qPrintable(extra.lastError().text()));
            extra.close();

            // Stop with a client still connected.
            QVERIFY(server.stop(signal));
            QCOMPARE(server.process.exitStatus(), QProcess::NormalExit);
            QCOMPARE(server.process.exitCode(), 0);
            // The old connection must be dead once the server has stopped.
            QVERIFY(!StandinServer::query(db, QStringLiteral("SELECT 1")).isActive());
        }
        QSqlDatabase::removeDatabase(QStringLiteral("exe"));
        QSqlDatabase::removeDatabase(QStringLiteral("exe-extra"));

        // One line per connection and per error; never a password.
        QVERIFY2(
            server.log.contains(QRegularExpression(QStringLiteral("spid \\d+: connected .*'EXE-TEST.t1'"))),
            qPrintable(server.log));
        QVERIFY2(server.log.contains(QStringLiteral("error 208")), qPrintable(server.log));
        QVERIFY2(server.log.contains(QStringLiteral("stopped")), qPrintable(server.log));
        // Neither the default password nor the extra login's password may appear on stderr.
        QVERIFY(!server.log.contains(StandinServer::defaultPassword()));
        // Standard output carries the ready line and nothing else.
        QCOMPARE(server.output.count(QLatin1Char('\n')), 1);
        QVERIFY2(!server.log.contains(QStringLiteral("ready on")), qPrintable(server.log));
        QVERIFY(!server.log.contains(QStringLiteral("Ek.Giris.77")));
    }

    // A second start over the same folder uses the databases already there;
    // a --demo-size that differs from the kept company's is named in the log.
    void keepsItsData() {
        TestDir dir;
        const QStringList args = {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"),
                                  dir.path(), QStringLiteral("--demo-size")};
        {
            ServerProcess first;
            // The first start creates a 30-product company in an empty folder, so it must not
            // report existing data.
            QVERIFY2(first.start(args + QStringList{QStringLiteral("30")}), qPrintable(first.log));
            QVERIFY2(!first.log.contains(QStringLiteral("already holds")), qPrintable(first.log));
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("keep"));
                db.setDatabaseName(first.connectionString(
                    StandinServer::defaultLogin(), StandinServer::defaultPassword(), QStringLiteral("k")));
                QVERIFY(db.open());
                // A table created by a client must survive the stop.
                QVERIFY(StandinServer::query(db, QStringLiteral("CREATE TABLE kalici (n int)")).isActive());
                QVERIFY(StandinServer::query(db, QStringLiteral("INSERT INTO kalici VALUES (5)")).isActive());
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("keep"));
            QVERIFY(first.stop(SIGTERM));
        }
        ServerProcess second;
        // Same folder with a different --demo-size: the server keeps the 30-product company and
        // must log both that fact and that 50 was not applied.
        QVERIFY2(second.start(args + QStringList{QStringLiteral("50")}), qPrintable(second.log));
        QVERIFY2(second.log.contains(QStringLiteral("already holds a company of 30 products")) &&
                     second.log.contains(QStringLiteral("--demo-size 50 applies only to a new company")),
                 qPrintable(second.log));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("keep"));
            db.setDatabaseName(second.connectionString(
                StandinServer::defaultLogin(), StandinServer::defaultPassword(), QStringLiteral("k")));
            QVERIFY(db.open());
            // The row written in the first run comes back, so the data stayed on disk across the
            // stop and restart.
            QCOMPARE(StandinServer::scalar(db, QStringLiteral("SELECT n FROM kalici")).toInt(), 5);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("keep"));
        QVERIFY(second.stop(SIGTERM));
        QCOMPARE(second.process.exitCode(), 0);
    }

    // A client's transaction writes the company database and the ERP's; the
    // server dies in the middle of its commit (the crash seam) and starts
    // again on the same files: the change is in both databases or in
    // neither, and the client's next transaction goes through.
    void crashMidCommitLeavesBothOrNeither_data() {
        // stage is passed to the server in STANDIN_CRASH_AT; committed says whether the change
        // must survive the crash.
        QTest::addColumn<QString>("stage");
        QTest::addColumn<bool>("committed");
        QTest::newRow("between the two files") << QStringLiteral("commit-between-files") << false;
        QTest::newRow("after the commit") << QStringLiteral("after-commit") << true;
    }
    void crashMidCommitLeavesBothOrNeither() {
        QFETCH(QString, stage);
        QFETCH(bool, committed);
        TestDir dir;
        const QStringList args = {QStringLiteral("--port"),      QStringLiteral("0"),
                                  QStringLiteral("--data"),      dir.path(),
                                  QStringLiteral("--demo-size"), QStringLiteral("30")};
        // A three-part name, so a session in the company database writes the ERP database's table
        // inside the same transaction.
        const QString erpTable = StandinServer::erpDatabase() + QStringLiteral(".dbo.aktarim_erp");
        // Selects durum of row 1 and the ERP row count, which stateOf joins as "durum|count";
        // right after setup that gives H|0.
        const QString state = QStringLiteral("SELECT (SELECT durum FROM aktarim_b2b WHERE no = 1), "
                                             "(SELECT COUNT(*) FROM %1)")
                                  .arg(erpTable);
        // Runs the statements in one transaction on a fresh connection and returns an empty string
        // on success; on failure it returns the first failing statement or the driver's error text
        // and skips any later statements.
        auto inOneGo = [&](ServerProcess& server, const QStringList& statements) -> QString {
            QString failure;
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("tx"));
                db.setDatabaseName(server.connectionString(
                    StandinServer::defaultLogin(), StandinServer::defaultPassword(), QStringLiteral("tx")));
                if (!db.open() || !db.transaction())
                    failure = db.lastError().text();
                for (const QString& sql : statements)
                    if (failure.isEmpty() && !StandinServer::query(db, sql).isActive())
                        failure = sql;
                if (failure.isEmpty() && !db.commit())
                    failure = db.lastError().text();
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("tx"));
            return failure;
        };
        // Returns an empty string if the connection or query fails, so the QCOMPARE reports that
        // as a mismatch.
        auto stateOf = [&](ServerProcess& server) {
            QString text;
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("look"));
                db.setDatabaseName(server.connectionString(
                    StandinServer::defaultLogin(), StandinServer::defaultPassword(), QStringLiteral("l")));
                if (db.open()) {
                    QSqlQuery q = StandinServer::query(db, state);
                    if (q.next())
                        text = q.value(0).toString() + u'|' + q.value(1).toString();
                }
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("look"));
            return text;
        };
        {
            ServerProcess first;
            // The first run only creates the tables and stops normally, so the crash run starts
            // from a known state.
            QVERIFY2(first.start(args), qPrintable(first.log));
            const QString failure = inOneGo(
                first,
                {QStringLiteral("CREATE TABLE aktarim_b2b (no int NOT NULL PRIMARY KEY, durum char(1))"),
                 QStringLiteral("INSERT INTO aktarim_b2b VALUES (1, 'H')"),
                 QStringLiteral("CREATE TABLE %1 (no int, aciklama varchar(20))").arg(erpTable)});
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
            QCOMPARE(stateOf(first), QStringLiteral("H|0"));
            QVERIFY(first.stop(SIGTERM));
        }
        {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // Only this run gets STANDIN_CRASH_AT, so only its commit is cut short at the given
            // stage.
            env.insert(QStringLiteral("STANDIN_CRASH_AT"), stage);
            ServerProcess dying;
            QVERIFY2(dying.start(args, env), qPrintable(dying.log));
            const QString failure =
                inOneGo(dying, {QStringLiteral("UPDATE aktarim_b2b SET durum = 'E' WHERE no = 1"),
                                QStringLiteral("INSERT INTO %1 VALUES (1, 'gönderildi')").arg(erpTable)});
            QVERIFY(!failure.isEmpty()); // the server went away during the commit
            QVERIFY(dying.process.waitForFinished(20000));
            // The test expects this exit code from the crash, not the 0 of a normal stop.
            QCOMPARE(dying.process.exitCode(), 86);
        }
        ServerProcess again;
        QVERIFY2(again.start(args), qPrintable(again.log));
        // For after-commit, both writes survived and the result is E|1; for commit-between-files,
        // neither did, the result is H|0, and the restart must log that work was undone.
        QCOMPARE(stateOf(again), committed ? QStringLiteral("E|1") : QStringLiteral("H|0"));
        QCOMPARE(again.log.contains(QStringLiteral("undone there")), !committed);
        // Nothing is left locked or half-done: the next transaction commits.
        const QString failure =
            inOneGo(again, {QStringLiteral("UPDATE aktarim_b2b SET durum = 'K' WHERE no = 1"),
                            QStringLiteral("INSERT INTO %1 VALUES (2, 'yeni')").arg(erpTable)});
        // The new transaction must commit, so no lock or half-done state was left behind.
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // Worked example: after-commit holds ERP rows 1 and 2, giving K|2; otherwise only row 2
        // was added, giving K|1.
        QCOMPARE(stateOf(again), committed ? QStringLiteral("K|2") : QStringLiteral("K|1"));
        QVERIFY(again.stop(SIGTERM));
    }

    // A port already taken: the second server says so and exits with 1.
    void portInUse() {
        TestDir dir;
        ServerProcess first;
        QVERIFY2(first.start({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"),
                              dir.path(), QStringLiteral("--demo-size"), QStringLiteral("20")}),
                 qPrintable(first.log));
        // A plain QProcess is used because this server is expected to exit without ever printing a
        // ready line.
        QProcess second;
        // Asks for the first server's actual port, which is already taken.
        second.start(kProgram, {QStringLiteral("--port"), QString::number(first.port),
                                QStringLiteral("--data"), dir.path()});
        QVERIFY(second.waitForFinished(60000));
        // Exit code 1 with "cannot listen" on stderr separates a port clash from bad arguments,
        // which exit with 2.
        QCOMPARE(second.exitCode(), 1);
        QVERIFY(QString::fromUtf8(second.readAllStandardError()).contains(QStringLiteral("cannot listen")));
        QVERIFY(first.stop(SIGTERM));
        QCOMPARE(first.process.exitCode(), 0);
    }

    // --help is no mistake: the usage on standard output, exit 0.
    void help() {
        QProcess p;
        p.start(kProgram, {QStringLiteral("--help")});
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(out.startsWith(QStringLiteral("usage: standin-server --port PORT")), qPrintable(out));
        QVERIFY(out.contains(QStringLiteral("--demo-size N")));
        // Nothing may appear on stderr, because --help is not treated as an error.
        QCOMPARE(p.readAllStandardError(), QByteArray());
    }

    // Each row must be refused before the server starts: exit code 2, usage on stderr and nothing
    // on stdout.
    void badArguments_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no port") << QStringList{QStringLiteral("--data"), QStringLiteral("/tmp/x")};
        QTest::newRow("port not a number") << QStringList{QStringLiteral("--port"), QStringLiteral("abc")};
        QTest::newRow("unknown option")
            << QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--verbose")};
        // --user needs a password, and with STANDIN_PASSWORD removed in badArguments there is
        // none.
        QTest::newRow("user without password") << QStringList{QStringLiteral("--port"), QStringLiteral("0"),
                                                              QStringLiteral("--user"), QStringLiteral("u")};
    }
    void badArguments() {
        QFETCH(QStringList, args);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Removed so the user-without-password row cannot pick up a password from the test's own
        // environment.
        env.remove(QStringLiteral("STANDIN_PASSWORD"));
        p.setProcessEnvironment(env);
        p.start(kProgram, args);
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 2);
        QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("usage:")));
        QCOMPARE(p.readAllStandardOutput(), QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestTdsExecutable)
#include "tst_tds_executable.moc"
