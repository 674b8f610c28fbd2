// The standin-demo program: creates a company in an empty folder, keeps an
// existing one, and refuses (exit 3, nothing touched) when asked for another
// size, seed, date or kind over a folder that already holds a company.
#include "Demo.h"
#include "TestDir.h"

#include <QProcess>
#include <QTest>

#include <sqlite3.h>

namespace {

// The path to the demo executable comes from the STANDIN_DEMO_EXE macro, which is set when the
// test is compiled.
const QString kProgram = QStringLiteral(STANDIN_DEMO_EXE);

// exitCode stays -1 and both texts stay empty when the program times out or crashes, so a
// comparison against 0 or 3 fails instead of passing by chance.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

Run runDemo(const QStringList& args) {
    QProcess p;
    p.start(kProgram, args);
    Run run;
    // The wait is up to 120 seconds; a program that hangs or ends abnormally is reported as a Run
    // with its defaults.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = p.exitCode();
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

// Runs one statement on a database file; false on any error.
bool execSql(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(path.toUtf8().constData(), &db) == SQLITE_OK &&
              sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    // Close is called even when opening failed, because sqlite3_open can hand back a handle on
    // error and closing a null handle does nothing.
    sqlite3_close(db);
    return ok;
}

} // namespace

class TestDemoExecutable : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the arguments for the second run, which are appended after --dir, and the
    // exit code expected from it: 0 to keep the company, 3 to refuse.
    void createsThenKeepsOrRefuses_data() {
        QTest::addColumn<QStringList>("again");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("same arguments") << QStringList{QStringLiteral("--demo-size"), QStringLiteral("30"),
                                                       QStringLiteral("--seed"), QStringLiteral("5")}
                                        << 0;
        QTest::newRow("folder only") << QStringList{} << 0;
        QTest::newRow("another size")
            << QStringList{QStringLiteral("--demo-size"), QStringLiteral("40")} << 3;
        QTest::newRow("another seed") << QStringList{QStringLiteral("--seed"), QStringLiteral("6")} << 3;
        QTest::newRow("another date")
            << QStringList{QStringLiteral("--date"), QStringLiteral("2026-03-02")} << 3;
        // The first run made a company with content (withContent is checked below), so asking for
        // schema only over it counts as another kind.
        QTest::newRow("schema only") << QStringList{QStringLiteral("--schema-only")} << 3;
    }
    void createsThenKeepsOrRefuses() {
        QFETCH(QStringList, again);
        QFETCH(int, exitCode);
        TestDir dir;
        const QStringList folder{QStringLiteral("--dir"), dir.path()};

        // The first run always goes into a fresh folder with size 30, seed 5 and date 2026-03-01;
        // the rows then differ from these.
        const Run first =
            runDemo(folder + QStringList{QStringLiteral("--demo-size"), QStringLiteral("30"),
                                         QStringLiteral("--seed"), QStringLiteral("5"),
                                         QStringLiteral("--date"), QStringLiteral("2026-03-01")});
        QCOMPARE(first.exitCode, 0);
        QVERIFY2(first.out.contains(QStringLiteral("B2BDEMO: ")) &&
                     first.out.contains(QStringLiteral("ready in")),
                 qPrintable(first.out));
        QVERIFY2(!first.out.contains(QStringLiteral("already holds")), qPrintable(first.out));
        const auto made = standin::demo::existingDemo(dir.path());
        QVERIFY(made.has_value());
        QCOMPARE(made->products, 30);
        QCOMPARE(made->seed, std::uint64_t(5));
        QCOMPARE(made->referenceDate, QDate(2026, 3, 1));
        QVERIFY(made->withContent);
        // A mark of this very company, to see that the second run leaves it.
        const QString company = dir.file(QStringLiteral("B2BDEMO.sqlite"));
        // The marker table belongs only to this file, so it is gone if the second run rebuilds or
        // replaces the company.
        QVERIFY(execSql(company, "CREATE TABLE isaret (n INT); INSERT INTO isaret VALUES (7);"));

        const Run second = runDemo(folder + again);
        QCOMPARE(second.exitCode, exitCode);
        // Both outcomes share this description: a kept company reports it on stdout with "; kept
        // as it is.", and a refusal reports it on stderr.
        const QString what =
            QStringLiteral("already holds a demo company of 30 products (seed 5, dated 2026-03-01)");
        if (exitCode == 0) {
            QVERIFY2(second.out.contains(what + QStringLiteral("; kept as it is.")), qPrintable(second.out));
            QVERIFY2(second.err.isEmpty(), qPrintable(second.err));
        } else {
            QVERIFY2(second.err.contains(what) &&
                         second.err.contains(QStringLiteral("nothing was created")) &&
                         second.err.contains(QStringLiteral("use another --dir")),
                     qPrintable(second.err));
            QVERIFY2(!second.out.contains(QStringLiteral("ready in")), qPrintable(second.out));
        }
        const auto kept = standin::demo::existingDemo(dir.path());
        QVERIFY(kept.has_value());
        QCOMPARE(kept->products, 30);
        QCOMPARE(kept->seed, std::uint64_t(5));
        // Only success of the query is checked, not the stored 7; the query fails if the marker
        // table no longer exists.
        QVERIFY(execSql(company, "SELECT n FROM isaret"));
    }

    // An empty or foreign folder holds no company.
    void noCompany() {
        TestDir dir;
        QVERIFY(!standin::demo::existingDemo(dir.path()).has_value());
        // A path that does not exist gives no company either.
        QVERIFY(!standin::demo::existingDemo(dir.file(QStringLiteral("yok"))).has_value());
        // Files with the expected names but no SQLite content must not be taken as a company.
        dir.write(QStringLiteral("B2BDEMO.sqlite"), "not a database");
        dir.write(QStringLiteral("NETSIS.sqlite"), "not a database");
        QVERIFY(!standin::demo::existingDemo(dir.path()).has_value());
    }
};

// The tests run without a GUI application, since they only start processes and read files.
QTEST_GUILESS_MAIN(TestDemoExecutable)
#include "tst_demo_executable.moc"
