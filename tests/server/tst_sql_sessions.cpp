/*
 * Runs the statement engine with several sessions and threads at once: cancelling from another
 * thread, waiting on another session's lock, many concurrent writers, a session used after its
 * engine is released, row streaming, and the bounds of the engine's translation cache. Long
 * statements run on a worker std::thread while the main thread sleeps 200 ms, then calls cancel on
 * the same session; the worker sees a Cancelled exception. Outcomes pass between threads through
 * atomics, and collected error texts through a mutex.
 */
#include "SqlEngineFixture.h"

#include <QTest>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

using namespace standin;

// Statement engine: sessions side by side: cancelling, locks, concurrency, lifetime, streaming.
class TestSqlSessions : public SqlEngineFixture {
    Q_OBJECT

private slots:
    void init() { setUpEngine(); }
    void cleanup() { tearDownEngine(); }

    void cancelStopsLongQuery() {
        std::atomic<int> outcome{0}; // 1 finished, 2 cancelled
        std::thread worker([&] {
            RecordingSink sink;
            try {
                // Counting to 1e9 with MAXRECURSION 0 lifting the recursion limit keeps the query
                // busy well past the sleep. A cancel makes executeBatch throw Cancelled instead of
                // returning.
                session->executeBatch(
                    QStringLiteral("WITH R(N) AS (SELECT 1 UNION ALL SELECT N + 1 FROM R WHERE N < "
                                   "1000000000) SELECT COUNT(*) FROM R OPTION (MAXRECURSION 0)"),
                    sink);
                outcome = 1;
            } catch (const Cancelled&) {
                outcome = 2;
            }
        });
        // The sleep lets the worker start its statement before cancel is called from this thread.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        session->cancel();
        worker.join();
        QCOMPARE(outcome.load(), 2);
        // After the cancel the same session still answers, and STOK still counts 4.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM STOK")), QStringLiteral("4"));

        // Inside a procedure: what it did is rolled back.
        ProcedureDef def;
        def.database = QStringLiteral("SIRKET");
        def.name = QStringLiteral("ap_Loop");
        // One insert, then an endless WHILE that ends only by cancel; LOG back at 0 below shows
        // the insert was rolled back.
        def.sqlBody = QStringLiteral(
            "INSERT INTO LOG (TEXT_) VALUES ('x') DECLARE @i INT = 0 WHILE 1 = 1 SET @i = @i + 1");
        engine->registerProcedure(def);
        outcome = 0;
        std::thread proc([&] {
            RecordingSink sink;
            std::vector<Param> none;
            int status = 0;
            try {
                session->callProcedure(QStringLiteral("ap_Loop"), none, sink, status);
                outcome = 1;
            } catch (const Cancelled&) {
                outcome = 2;
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        session->cancel();
        proc.join();
        QCOMPARE(outcome.load(), 2);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM LOG")), QStringLiteral("0"));

        // A cancel that arrives while idle is cleared by resetCancel.
        session->cancel();
        session->resetCancel();
        QCOMPARE(scalar(QStringLiteral("SELECT 1")), QStringLiteral("1"));
    }

    void cancelWhileWaitingForALock() {
        // other keeps its transaction open, so its uncommitted LOG insert holds a lock that the
        // insert on session has to wait for.
        auto other = open(QStringLiteral("other"));
        other->beginTransaction();
        RecordingSink held = run(QStringLiteral("INSERT INTO LOG (TEXT_) VALUES ('held')"), other.get());
        QVERIFY2(held.errors().empty(), qPrintable(held.errorText()));
        std::atomic<int> outcome{0};
        std::thread waiter([&] {
            RecordingSink sink;
            try {
                session->executeBatch(QStringLiteral("INSERT INTO LOG (TEXT_) VALUES ('waits')"), sink);
                outcome = 1;
            } catch (const Cancelled&) {
                outcome = 2;
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        session->cancel();
        waiter.join();
        QCOMPARE(outcome.load(), 2);
        // The lock is still held: a time-out would have been error 1222, not a cancel.
        other->rollbackTransaction();
        // After other rolls back, LOG is empty: 'held' was undone and 'waits' never ran.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM LOG")), QStringLiteral("0"));
    }

    void concurrentSessions() {
        // A procedure that reads, then writes: concurrent calls must wait for
        // each other, not fail.
        ProcedureDef def;
        def.database = QStringLiteral("SIRKET");
        def.name = QStringLiteral("ap_Counter");
        def.params = {param(QStringLiteral("@T"), SqlType::NVarChar, 50)};
        // Reads LOG, then inserts into it; @n is not used further.
        def.sqlBody = QStringLiteral("DECLARE @n INT SELECT @n = COUNT(*) FROM LOG WHERE TEXT_ LIKE 'p%' "
                                     "INSERT INTO LOG (TEXT_) VALUES (@T)");
        engine->registerProcedure(def);
        // 24 threads by 20 iterations, each inserting one 'w' row and one 'p' row, gives 2 × 24 ×
        // 20 = 960 LOG rows at the end.
        constexpr int kThreads = 24;
        constexpr int kRows = 20;
        std::atomic<int> failures{0};
        // Worker threads append to errors, so errorMutex guards it; failures is atomic for the
        // same reason.
        std::mutex errorMutex;
        QStringList errors;
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                // Each thread opens its own named session and is the only one to use it.
                auto s = open(QStringLiteral("worker%1").arg(t));
                for (int i = 0; i < kRows; ++i) {
                    RecordingSink sink;
                    std::vector<Param> p = {arg(QStringLiteral("w%1-%2").arg(t).arg(i))};
                    if (!s->executeSql(
                            QStringLiteral("INSERT INTO LOG (TEXT_) VALUES (@P1) SELECT COUNT(*) FROM LOG "
                                           "WHERE TEXT_ LIKE 'w%'"),
                            QStringLiteral("@P1 NVARCHAR(50)"), p, sink))
                        ++failures;
                    RecordingSink proc;
                    std::vector<Param> q = {arg(QStringLiteral("p%1-%2").arg(t).arg(i))};
                    int status = 0;
                    if (!s->callProcedure(QStringLiteral("ap_Counter"), q, proc, status)) {
                        ++failures;
                        std::lock_guard lock(errorMutex);
                        errors << proc.errorText();
                    }
                }
                RecordingSink mine;
                // Each worker's session must still return a result set at the end.
                s->executeBatch(QStringLiteral("SELECT COUNT(*) FROM sys.dm_exec_sessions"), mine);
                if (mine.sets.empty())
                    ++failures;
            });
        }
        for (auto& th : threads)
            th.join();
        // errors holds only the procedure failures; failures also counts failed batches and a
        // missing result set.
        QVERIFY2(failures.load() == 0, qPrintable(errors.join(u'\n')));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM LOG")), QString::number(2 * kThreads * kRows));
    }

    void sessionOutlivesEngine() {
        // The engine is reset before the session, and the session still answers; session is
        // released last.
        engine.reset();
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM STOK")), QStringLiteral("4"));
        session.reset();
    }

    void streaming() {
        // Rows reach the sink one by one while the statement runs.
        class CountingSink final : public ResultSink {
        public:
            std::int64_t rows = 0;
            std::int64_t doneAt = -1;
            void columns(const std::vector<ColumnInfo>&) override {}
            void row(const std::vector<Value>&) override { ++rows; }
            void statementDone(std::int64_t n) override { doneAt = n; }
            void message(const SqlMessage&) override {}
            void databaseChanged(const QString&, const QString&) override {}
        } sink;
        QVERIFY(session->executeBatch(
            QStringLiteral("WITH R(N) AS (SELECT 1 UNION ALL SELECT N + 1 FROM R WHERE N < "
                           "50000) SELECT N, 'row ' + CAST(N AS VARCHAR(10)) FROM R OPTION (MAXRECURSION 0)"),
            sink));
        // All 50000 rows are counted, and statementDone reports the same number.
        QCOMPARE(sink.rows, std::int64_t(50000));
        QCOMPARE(sink.doneAt, std::int64_t(50000));
    }

    // A stream of ever new batches, large and small, that would take the
    // translation cache past its bounds: the cache stays within them, keeps
    // caching, and every batch is answered right.
    void translationCacheStaysWithinItsBounds() {
        // 40 × 1024 = 40960 characters per batch; 260 batches give 10,649,600, which the check
        // asserts is above kTranslationCacheChars.
        const QString filler(40 * 1024, u'x');
        const int large = 260; // 260 x 40 K characters: beyond the 8 M the cache may keep
        QVERIFY(qsizetype(large) * filler.size() > Engine::kTranslationCacheChars);
        for (int i = 0; i < large; ++i) {
            // i makes each batch text new, so every run is a cache miss that may be added.
            const RecordingSink sink =
                run(QStringLiteral("SELECT %1 AS N, LEN(N'%2') AS L").arg(QString::number(i), filler));
            QCOMPARE(sink.flat(), QStringLiteral("%1|%2").arg(i).arg(filler.size()));
            QVERIFY(engine->translationCacheUse().characters <= Engine::kTranslationCacheChars);
        }
        // After evicting, the cache still holds batches.
        QVERIFY(engine->translationCacheUse().batches > 0);

        // kTranslationCacheBatches + 100 distinct small batches push the count past its limit,
        // checked after each one.
        const qsizetype small = Engine::kTranslationCacheBatches + 100;
        for (qsizetype i = 0; i < small; ++i) {
            const RecordingSink sink = run(QStringLiteral("SELECT %1 + 1").arg(i));
            QCOMPARE(sink.flat(), QString::number(i + 1));
            QVERIFY(engine->translationCacheUse().batches <= Engine::kTranslationCacheBatches);
        }

        // A batch above the longest cached one is answered, twice, and not kept.
        const Engine::CacheUse before = engine->translationCacheUse();
        // kLongestCachedBatch characters plus the surrounding SELECT LEN text make the batch
        // longer than the longest one the cache keeps.
        const QString longText(Engine::kLongestCachedBatch, u'y');
        for (int round = 0; round < 2; ++round) {
            const RecordingSink sink = run(QStringLiteral("SELECT LEN(N'%1')").arg(longText));
            QCOMPARE(sink.flat(), QString::number(longText.size()));
        }
        // Neither count changed, so neither run of the long batch was kept.
        QCOMPARE(engine->translationCacheUse().characters, before.characters);
        QCOMPARE(engine->translationCacheUse().batches, before.batches);
    }
};

QTEST_GUILESS_MAIN(TestSqlSessions)
#include "tst_sql_sessions.moc"
