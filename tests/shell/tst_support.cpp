// The test seams themselves: the scripted presenter and the manual clock
// are what every later test leans on, so their rules are checked here.
#include "ManualClock.h"
#include "Messages.h"
#include "ScriptedPresenter.h"

#include <QTest>

class TestSupport : public QObject {
    Q_OBJECT
private slots:
    // Queued answers are given out in order, so the first question gets true and the second false.
    // Messages and questions are recorded apart, MesajDikkat is recorded as kind 1, and verify
    // passes once every queued answer has been used.
    void presenterRecordsMessagesAndAnswers() {
        ScriptedPresenter p;
        p.expectQuestion(true, QStringLiteral("çıkmak"));
        p.expectQuestion(false);
        MesajGoster(QStringLiteral("Kaydedildi"), MesajOlumlu);
        QVERIFY(OnayAl(QStringLiteral("Programdan çıkmak istiyor musunuz?")));
        QVERIFY(!OnayAl(QStringLiteral("Emin misiniz?")));
        MesajGoster(QStringLiteral("Hata : x"), MesajDikkat);
        QCOMPARE(p.messages().size(), 2);
        QCOMPARE(p.questions().size(), 2);
        QCOMPARE(p.lastMessage(), QStringLiteral("Hata : x"));
        QCOMPARE(p.lastKind(), 1);
        QVERIFY(p.verify());
    }

    // An answer that was queued but never asked for makes verify fail.
    void presenterReportsUnusedAnswers() {
        ScriptedPresenter p;
        p.expectQuestion(true);
        QVERIFY(!p.verify());
    }

    // A presenter installs itself for its lifetime and puts back whatever was installed before
    // when it is destroyed.
    void presenterRestoresPrevious() {
        MessagePresenter* before = messagePresenter();
        {
            ScriptedPresenter p;
            QCOMPARE(messagePresenter(), static_cast<MessagePresenter*>(&p));
        }
        QCOMPARE(messagePresenter(), before);
    }

    // Over 2500 ms with intervals 1000 and 1500, fast fires at 1000 and 2000 and the single shot
    // at 1500 in between, and now() inside each callback reads that due time. The single shot ends
    // inactive, and a stopped timer stays silent over the next 5000 ms.
    void manualClockFiresDueTimersInOrder() {
        ManualClock clock;
        const QDateTime start = clock.now();
        QStringList fired;
        auto fast = clock.createTimer();
        fast->setInterval(1000);
        fast->setCallback([&] { fired << QStringLiteral("fast@%1").arg(start.msecsTo(clock.now())); });
        auto once = clock.createTimer();
        once->setInterval(1500);
        once->setSingleShot(true);
        once->setCallback([&] { fired << QStringLiteral("once@%1").arg(start.msecsTo(clock.now())); });
        fast->start();
        once->start();
        clock.advance(2500);
        QCOMPARE(fired, (QStringList{QStringLiteral("fast@1000"), QStringLiteral("once@1500"),
                                     QStringLiteral("fast@2000")}));
        QVERIFY(!once->isActive());
        QCOMPARE(start.msecsTo(clock.now()), 2500);
        fast->stop();
        clock.advance(5000);
        QCOMPARE(fired.size(), 3);
    }

    // A stop inside the timer's own callback takes effect at once: over 1000 ms at interval 100 it
    // fires once, not ten times.
    void manualClockTimerStoppedInsideItsCallback() {
        ManualClock clock;
        int count = 0;
        auto t = clock.createTimer();
        t->setInterval(100);
        t->setCallback([&] {
            ++count;
            t->stop();
        });
        t->start();
        clock.advance(1000);
        QCOMPARE(count, 1);
    }
};

QTEST_GUILESS_MAIN(TestSupport)
#include "tst_support.moc"
