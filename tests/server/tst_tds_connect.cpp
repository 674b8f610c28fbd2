// Logging in to the stand-in server through QODBC and FreeTDS, the
// live-connections view, tsql, many clients at once, restart on the same port.
#include "StandinServer.h"

#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTest>

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

class TestTdsConnect : public QObject {
    Q_OBJECT
private slots:
    // Starts the shared server once for every test slot; if isValid() is false, the whole run
    // stops with the server's errorString as the reason.
    void initTestCase() {
        m_server = std::make_unique<StandinServer>();
        QVERIFY2(m_server->isValid(), qPrintable(m_server->errorString()));
    }
    // Resetting the unique_ptr destroys the shared server after the last slot has run.
    void cleanupTestCase() { m_server.reset(); }

    void loginAccepted() {
        {
            // The QSqlDatabase handle lives only inside the braces, so no copy is left alive when
            // removeDatabase runs below; otherwise Qt warns about a connection still in use.
            QSqlDatabase db = m_server->openDatabase(QStringLiteral("ok"));
            QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
            // For this openDatabase call with only a connection name, DB_NAME() must report the
            // company database.
            QCOMPARE(StandinServer::scalar(db, QStringLiteral("SELECT 1")).toInt(), 1);
            QCOMPARE(StandinServer::scalar(db, QStringLiteral("SELECT DB_NAME()")).toString(),
                     StandinServer::companyDatabase());
        }
        QSqlDatabase::removeDatabase(QStringLiteral("ok"));
    }

    // Each row is one refused login: the user, the password, the database asked for, and text the
    // server's error must contain.
    void loginRefused_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong password") << StandinServer::defaultLogin() << QStringLiteral("yanlis")
                                        << QString() << QStringLiteral("Login failed for user 'b2b'.");
        QTest::newRow("unknown login") << QStringLiteral("kimse") << QStringLiteral("x") << QString()
                                       << QStringLiteral("Login failed for user 'kimse'.");
        // The password is a single space; the trimmed() check in loginRefused explains why the log
        // test skips it.
        QTest::newRow("empty password") << StandinServer::defaultLogin() << QStringLiteral(" ") << QString()
                                        << QStringLiteral("Login failed for user 'b2b'.");
        // This row changes only the database name; the empty user and password are passed to
        // openDatabase as they stand.
        QTest::newRow("unknown database")
            << QString() << QString() << QStringLiteral("YOKBOYLEDB")
            << QStringLiteral(
                   "Cannot open database \"YOKBOYLEDB\" requested by the login. The login failed.");
    }
    void loginRefused() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, database);
        QFETCH(QString, message);
        {
            // Every row reuses the connection name "refused", so it is removed at the end of each
            // row before the next addDatabase.
            QSqlDatabase db = m_server->openDatabase(QStringLiteral("refused"), database, user, password);
            QVERIFY(!db.isOpen());
            // The check uses contains() rather than equality because lastError().text() can carry
            // driver text around the server's message.
            QVERIFY2(db.lastError().text().contains(message), qPrintable(db.lastError().text()));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("refused"));
        // The refusal is logged without the password.
        const QString log = m_server->logLines().join(QLatin1Char('\n'));
        QVERIFY(log.contains(QStringLiteral("login")));
        // A blank password is skipped because " " would be found in nearly any log text and would
        // prove nothing; for the other rows, the password must appear nowhere in the joined log.
        if (!password.trimmed().isEmpty())
            QVERIFY(!log.contains(password));
    }

    void otherDatabaseByName() {
        {
            // Naming the ERP database at login must put the session there instead of in the
            // company database.
            QSqlDatabase db = m_server->openDatabase(QStringLiteral("erp"), StandinServer::erpDatabase());
            QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
            QCOMPARE(StandinServer::scalar(db, QStringLiteral("SELECT DB_NAME()")).toString(),
                     StandinServer::erpDatabase());
        }
        QSqlDatabase::removeDatabase(QStringLiteral("erp"));
    }

    void connectionIsLogged() {
        // A unique application name lets the test pick this connection's line out of the lines
        // that every other test writes to the shared server's log.
        const QString app = QStringLiteral("LOGTEST.t7.v1.0.0.1");
        {
            QSqlDatabase db = m_server->openDatabase(QStringLiteral("logged"), {}, {}, {}, app);
            QVERIFY(db.isOpen());
        }
        QSqlDatabase::removeDatabase(QStringLiteral("logged"));
        QStringList connected;
        for (const QString& line : m_server->logLines())
            if (line.contains(app))
                connected << line;
        // Exactly one line must match: the connection is logged once, with its spid and login but
        // never the password.
        QCOMPARE(connected.size(), 1);
        QVERIFY(connected.first().contains(QStringLiteral("spid ")));
        QVERIFY(connected.first().contains(StandinServer::defaultLogin()));
        QVERIFY(!connected.first().contains(StandinServer::defaultPassword()));
    }

    // Runs the same lookup through both catalog views that list live sessions.
    void liveConnectionsShowApplicationName_data() {
        QTest::addColumn<QString>("sql");
        QTest::newRow("sysprocesses")
            << QStringLiteral("SELECT program_name FROM master.dbo.sysprocesses WHERE program_name = ?");
        QTest::newRow("dm_exec_sessions")
            << QStringLiteral("SELECT program_name FROM sys.dm_exec_sessions WHERE program_name = ?");
    }
    void liveConnectionsShowApplicationName() {
        QFETCH(QString, sql);
        const QString app = QStringLiteral("B2B-0042.t3.v1.0.0.1");
        {
            QSqlDatabase db = m_server->openDatabase(QStringLiteral("live"), {}, {}, {}, app);
            QVERIFY(db.isOpen());
            // The app name is bound as a parameter, so the row must match it exactly; trimmed() in
            // the comparison allows for a padded fixed-width column.
            QSqlQuery q = StandinServer::query(db, sql, {app});
            QVERIFY2(q.isActive(), qPrintable(q.lastError().text()));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString().trimmed(), app);
            // finish() releases the result set before the engine's connection list is read
            // directly.
            q.finish();
            bool listed = false;
            // Cross-checks the engine's own list: one row must carry the app name and a spid of 51
            // or above, the range SQL Server uses for user sessions.
            for (const standin::ConnectionRow& row : m_server->engine().liveConnections())
                listed = listed || (row.programName == app && row.spid >= 51);
            QVERIFY(listed);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("live"));
    }

    void tsqlLogsInAndQueries() {
        // The tsql tests run only where FreeTDS's command-line client is on PATH; otherwise they
        // are skipped, not failed.
        const QString tsql = QStandardPaths::findExecutable(QStringLiteral("tsql"));
        if (tsql.isEmpty())
            QSKIP("tsql (freetds-bin) is not installed");
        QProcess p;
        // Uses the fixture's login against the fixture's actual port and asks for the company
        // database with -D.
        p.start(tsql, {QStringLiteral("-H"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                       QString::number(m_server->port()), QStringLiteral("-U"), StandinServer::defaultLogin(),
                       QStringLiteral("-P"), StandinServer::defaultPassword(), QStringLiteral("-D"),
                       StandinServer::companyDatabase()});
        QVERIFY(p.waitForStarted());
        // The batch runs on "go", and "exit" then ends tsql; the N'' literal with non-ASCII
        // letters checks that Unicode text comes back intact.
        p.write("select 41 + 1 as cevap, N'Işık' as ad\ngo\nexit\n");
        // Closing stdin gives tsql end of input, so the process ends and waitForFinished does not
        // hang.
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(20000));
        // stdout and stderr are joined so the checks do not depend on which stream tsql writes
        // each part to.
        const QString out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        QVERIFY2(out.contains(QStringLiteral("cevap")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("42")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("Işık")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("(1 row affected)")), qPrintable(out));
    }

    void tsqlWrongPasswordShowsMessage() {
        const QString tsql = QStandardPaths::findExecutable(QStringLiteral("tsql"));
        if (tsql.isEmpty())
            QSKIP("tsql (freetds-bin) is not installed");
        QProcess p;
        p.start(tsql, {QStringLiteral("-H"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                       QString::number(m_server->port()), QStringLiteral("-U"), StandinServer::defaultLogin(),
                       QStringLiteral("-P"), QStringLiteral("yanlis")});
        QVERIFY(p.waitForStarted());
        // No batch is sent; closing stdin lets tsql finish once the login has been refused.
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(20000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        // The output must carry the login-failure error number 18456 as well as the message text.
        QVERIFY2(out.contains(QStringLiteral("18456")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("Login failed for user 'b2b'.")), qPrintable(out));
    }

    // 50 clients open at the same time, each with its own session.
    void fiftyConcurrentConnections() {
        constexpr int kClients = 50;
        // Both latches also count the main thread, hence kClients + 1; the main thread arrives at
        // each one between its own steps.
        std::latch allOpen(kClients + 1);
        std::latch checked(kClients + 1);
        std::atomic<int> opened{0};
        std::atomic<int> correct{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < kClients; ++i) {
            // Each thread makes its own connection, named c0 to c49, because a QSqlDatabase
            // connection may be used only from the thread that created it.
            threads.emplace_back([&, i] {
                const QString name = QStringLiteral("c%1").arg(i);
                {
                    QSqlDatabase db =
                        m_server->openDatabase(name, {}, {}, {}, QStringLiteral("paralel-%1").arg(i));
                    opened += db.isOpen() ? 1 : 0;
                    // Every thread arrives here even if its open failed, so a failure shows up in
                    // the counts instead of blocking the latch; past this point all opened
                    // connections exist at once.
                    allOpen.arrive_and_wait();
                    if (db.isOpen()) {
                        // Own session: a temporary table of the same name per client.
                        StandinServer::query(db, QStringLiteral("CREATE TABLE #mine (n int)"));
                        StandinServer::query(db, QStringLiteral("INSERT INTO #mine VALUES (?)"), {i});
                        const QVariant mine =
                            StandinServer::scalar(db, QStringLiteral("SELECT n FROM #mine"));
                        const QVariant echo =
                            StandinServer::scalar(db, QStringLiteral("SELECT ? * 2"), {QVariant(i)});
                        if (mine.toInt() == i && echo.toInt() == 2 * i)
                            ++correct;
                    }
                    // Keeps each connection open until every client has finished its queries and
                    // the main thread has taken its count.
                    checked.arrive_and_wait();
                }
                QSqlDatabase::removeDatabase(name);
            });
        }
        allOpen.arrive_and_wait();
        // The count is taken after all clients have passed allOpen and before checked releases
        // them, so every opened connection is still live; the check uses >= because the shared
        // server may hold other connections too.
        const int live = m_server->server().connectionCount();
        checked.arrive_and_wait();
        for (std::thread& t : threads)
            t.join();
        QCOMPARE(opened.load(), kClients);
        QVERIFY2(live >= kClients, qPrintable(QString::number(live)));
        QCOMPARE(correct.load(), kClients);
    }

    // The fixture restarts on the same port; a new connection works again.
    void restartOnSamePort() {
        // This test uses its own server, so stopping it leaves the shared server running for the
        // other slots.
        StandinServer server;
        QVERIFY(server.isValid());
        const auto port = server.port();
        {
            QSqlDatabase db = server.openDatabase(QStringLiteral("restart"));
            QVERIFY(db.isOpen());
            server.stop();
            // With the server stopped, a query on the open handle fails, and reopening must also
            // fail because nothing is listening.
            QVERIFY(!StandinServer::query(db, QStringLiteral("SELECT 1")).isActive());
            db.close();
            QVERIFY(!db.open());
            // start() must come back on the same port so that the unchanged QSqlDatabase settings
            // reach it again.
            QVERIFY(server.start());
            QCOMPARE(server.port(), port);
            QVERIFY2(db.open(), qPrintable(db.lastError().text()));
            QCOMPARE(StandinServer::scalar(db, QStringLiteral("SELECT 7")).toInt(), 7);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("restart"));
    }

private:
    // Shared by all slots; restartOnSamePort creates its own instance instead.
    std::unique_ptr<StandinServer> m_server;
};

QTEST_GUILESS_MAIN(TestTdsConnect)
#include "tst_tds_connect.moc"
