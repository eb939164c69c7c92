/*
 * Checks a clock whose time is either moved by hand or taken from the system, along with the
 * timers and waits that depend on it. The manual tests start a clock at s_start, hang timers on a
 * local owner object and call Advance, which runs the due Timeout handlers on the calling thread
 * before it returns, so results can be compared on the next line. Inside handlers, elapsed time is
 * NowMs less the start in milliseconds. Tests that involve a second thread or the system clock
 * also need real time to pass.
 */
#include "Clock.h"

#include <QScopedPointer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <numeric>

using K7V::Clock;
using K7V::ClockTimer;

namespace
{
// Given without a time zone, so QDateTime takes it as local time; the check of the UTC offset
// builds on that.
const QDateTime s_start(QDate(2026, 3, 14), QTime(9, 26, 53));
} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the table of rows for
// the test of the same name.
class ClockTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void manualClockStandsStillUntilAdvanced()
    {
        // Starting from 09:26:53.000, the advance of 1500 ms must give 09:26:54.500 by each way of
        // reading the clock.
        auto pClock = Clock::CreateManual(s_start);
        QVERIFY(pClock->IsManual());
        QCOMPARE(pClock->Now(), s_start);
        pClock->Advance(1500);
        QCOMPARE(pClock->Now(), s_start.addMSecs(1500));
        QCOMPARE(pClock->NowMs(), s_start.toMSecsSinceEpoch() + 1500);
        // Local wall-clock time, with its offset from UTC.
        QCOMPARE(pClock->Now().time(), s_start.time().addMSecs(1500));
        QCOMPARE(pClock->Now().offsetFromUtc(), s_start.offsetFromUtc());
    }

    void manualTimerFiresOnceWhenItsIntervalIsReached_data()
    {
        QTest::addColumn<QList<qint64>>("steps");
        QTest::addColumn<int>("firedAfterStep"); // -1: never
        QTest::newRow("one step short") << QList<qint64>{9999} << -1;
        QTest::newRow("exactly the interval") << QList<qint64>{10000} << 0;
        QTest::newRow("far beyond, in one step") << QList<qint64>{60000} << 0;
        // The running sums are 4000, 8000, 9999, 10000 and 15000, so the step with index 3 reaches
        // the deadline. The last 5000 shows that a single-shot timer does not fire again.
        QTest::newRow("in small steps") << QList<qint64>{4000, 4000, 1999, 1, 5000} << 3;
    }

    void manualTimerFiresOnceWhenItsIntervalIsReached()
    {
        QFETCH(QList<qint64>, steps);
        QFETCH(int, firedAfterStep);
        auto pClock = Clock::CreateManual(s_start);
        QObject owner;
        ClockTimer *pTimer = pClock->CreateTimer(10000, &owner);
        QSignalSpy spy(pTimer, &ClockTimer::Timeout);
        // A new timer is idle until Start is called; its interval counts from that call, not from
        // its creation.
        QVERIFY(!pTimer->IsActive());
        pTimer->Start();
        QVERIFY(pTimer->IsActive());
        int fired = -1;
        for (int i = 0; i < steps.size(); ++i)
        {
            pClock->Advance(steps.at(i));
            // Keeps the index of the first step after which exactly one timeout has come. Two
            // timeouts within one step would leave it at -1 and fail the test.
            if (fired < 0 && spy.count() == 1)
                fired = i;
        }
        QCOMPARE(fired, firedAfterStep);
        QCOMPARE(spy.count(), firedAfterStep < 0 ? 0 : 1);
        // A single-shot timer goes inactive by firing, and stays active as long as its deadline
        // has not been reached.
        QCOMPARE(pTimer->IsActive(), firedAfterStep < 0);
    }

    void restartingPushesTheDeadlineBack()
    {
        auto pClock = Clock::CreateManual(s_start);
        QObject owner;
        ClockTimer *pTimer = pClock->CreateTimer(10000, &owner);
        QSignalSpy spy(pTimer, &ClockTimer::Timeout);
        pTimer->Start();
        pClock->Advance(9000);
        // The first start set the deadline to 10000; this one, at 9000, moves it to 19000. The
        // next advance ends at 18000, past the old deadline but short of the new one, and the last
        // 1000 reaches it.
        pTimer->Start();
        pClock->Advance(9000);
        QCOMPARE(spy.count(), 0);
        pClock->Advance(1000);
        QCOMPARE(spy.count(), 1);
    }

    void stoppedTimerNeverFires()
    {
        auto pClock = Clock::CreateManual(s_start);
        QObject owner;
        ClockTimer *pTimer = pClock->CreateTimer(100, &owner);
        QSignalSpy spy(pTimer, &ClockTimer::Timeout);
        pTimer->Start();
        // Stopped at 0 with its deadline at 100, so the advance to 1000 passes the time at which
        // it would have fired.
        pTimer->Stop();
        pClock->Advance(1000);
        QCOMPARE(spy.count(), 0);
    }

    void timersFireInDeadlineOrderAndSeeTheirOwnTime()
    {
        auto pClock = Clock::CreateManual(s_start);
        QObject owner;
        // The later timer is created and started first, so the expected order can come only from
        // the deadlines.
        ClockTimer *pLate = pClock->CreateTimer(300, &owner);
        ClockTimer *pEarly = pClock->CreateTimer(100, &owner);
        QList<QPair<QString, qint64>> fired;
        connect(pLate, &ClockTimer::Timeout, this, [&] {
            fired.append({QStringLiteral("late"), pClock->NowMs() - s_start.toMSecsSinceEpoch()});
        });
        connect(pEarly, &ClockTimer::Timeout, this, [&] {
            fired.append({QStringLiteral("early"), pClock->NowMs() - s_start.toMSecsSinceEpoch()});
            // Restarting at 100 sets a deadline of 200, which lies within the advance still in
            // progress and must be served by it. The size check limits this to one restart.
            if (fired.size() == 1)
                pEarly->Start(); // again at 200
        });
        pLate->Start();
        pEarly->Start();
        pClock->Advance(1000);
        const QList<QPair<QString, qint64>> expected{
            {QStringLiteral("early"), 100}, {QStringLiteral("early"), 200}, {QStringLiteral("late"), 300}};
        QCOMPARE(fired, expected);
        // The handlers saw 100, 200 and 300, but once Advance returns the clock stands at its full
        // target.
        QCOMPARE(pClock->NowMs() - s_start.toMSecsSinceEpoch(), qint64(1000));
    }

    // A handler that waits for a thread reading the clock: the advance holds no lock while it runs.
    void handlerMayWaitForAThreadThatReadsTheClock()
    {
        auto pClock = Clock::CreateManual(s_start);
        QObject owner;
        ClockTimer *pTimer = pClock->CreateTimer(100, &owner);
        QSemaphore read;
        std::atomic<qint64> seenMs{-1};
        bool bReadInTime = false;
        // Declared outside the handler so that the thread object outlives it and can be waited for
        // after the advance.
        QScopedPointer<QThread> pReader;
        connect(pTimer, &ClockTimer::Timeout, this, [&] {
            pReader.reset(QThread::create([&] {
                seenMs = pClock->NowMs() - s_start.toMSecsSinceEpoch();
                read.release();
            }));
            pReader->start();
            // Generous: the reader either gets the clock at once or never while this waits.
            bReadInTime = read.tryAcquire(1, 20000);
        });
        pTimer->Start();
        pClock->Advance(1000);
        QVERIFY(pReader);
        // The reader uses locals of this test by reference, so it must have ended before they go
        // out of scope.
        QVERIFY(pReader->wait(60000));
        QVERIFY(bReadInTime);
        // The reader sees the deadline being served, 100, and not the 1000 the advance is heading
        // for.
        QCOMPARE(seenMs.load(), qint64(100));
    }

    // A handler that starts its single-shot timer again with no interval: it runs once per advance,
    // as a zero timer runs once per pass of an event loop, and the advance ends.
    void zeroRestartInAHandlerRunsOncePerAdvance_data()
    {
        QTest::addColumn<QList<qint64>>("steps");
        QTest::addColumn<QList<qint64>>("expected"); // clock time of each run
        QTest::newRow("one advance") << QList<qint64>{500} << QList<qint64>{0};
        // The first advance runs the handler at 0 and then moves to 500. The advance by 0 runs the
        // restarted timer at 500, and the third runs it at 500 again before moving on to 750.
        QTest::newRow("three advances") << QList<qint64>{500, 0, 250} << QList<qint64>{0, 500, 500};
    }

    void zeroRestartInAHandlerRunsOncePerAdvance()
    {
        QFETCH(QList<qint64>, steps);
        QFETCH(QList<qint64>, expected);
        auto pClock = Clock::CreateManual(s_start);
        QObject owner;
        ClockTimer *pTimer = pClock->CreateTimer(0, &owner);
        QList<qint64> runs;
        connect(pTimer, &ClockTimer::Timeout, this, [&] {
            runs.append(pClock->NowMs() - s_start.toMSecsSinceEpoch());
            if (runs.size() < 100) // bounds the old endless advance, so that it fails rather than hangs
                pTimer->Start();
        });
        pTimer->Start();
        for (const qint64 step : steps)
            pClock->Advance(step);
        QCOMPARE(runs, expected);
        // The last run started the timer again, so it is left pending for the next advance.
        QVERIFY(pTimer->IsActive());
        QCOMPARE(pClock->NowMs() - s_start.toMSecsSinceEpoch(),
                 std::accumulate(steps.cbegin(), steps.cend(), qint64(0)));
    }

    void deletedTimerIsForgotten()
    {
        auto pClock = Clock::CreateManual(s_start);
        {
            QObject owner;
            // The timer is running with its deadline at 100 when its owner goes out of scope and
            // deletes it as a child.
            pClock->CreateTimer(100, &owner)->Start();
        }
        pClock->Advance(1000); // must not touch the deleted timer (ASan would tell)
        QCOMPARE(pClock->NowMs() - s_start.toMSecsSinceEpoch(), qint64(1000));
    }

    void repeatingTimerFiresEveryIntervalUntilStopped()
    {
        auto pClock = Clock::CreateManual(s_start);
        QObject owner;
        ClockTimer *pTimer = pClock->CreateTimer(5000, &owner);
        pTimer->SetSingleShot(false);
        QList<qint64> fired;
        connect(pTimer, &ClockTimer::Timeout, this,
                [&] { fired.append(pClock->NowMs() - s_start.toMSecsSinceEpoch()); });
        pTimer->Start();
        pClock->Advance(4999);
        QCOMPARE(fired, QList<qint64>{});
        pClock->Advance(1);
        QCOMPARE(fired, QList<qint64>{5000});
        // Several in one step, each at its own time.
        pClock->Advance(12000);
        // The clock went from 5000 to 17000, which takes in the deadlines 10000 and 15000; the
        // next would be 20000.
        QCOMPARE(fired, (QList<qint64>{5000, 10000, 15000}));
        QVERIFY(pTimer->IsActive());
        pTimer->Stop();
        // Moves to 27000, past 20000 and 25000, where a timer still running would have fired.
        pClock->Advance(10000);
        QCOMPARE(fired.size(), 3);
    }

    void newIntervalRestartsARunningTimer()
    {
        auto pClock = Clock::CreateManual(s_start);
        QObject owner;
        ClockTimer *pTimer = pClock->CreateTimer(5000, &owner);
        pTimer->SetSingleShot(false);
        QSignalSpy spy(pTimer, &ClockTimer::Timeout);
        pTimer->Start();
        pClock->Advance(3000);
        // The value is the same as before, yet setting it counts as a restart: the deadline moves
        // from 5000 to 8000. The clock then goes to 7999 without a timeout and reaches 8000 with
        // the next millisecond.
        pTimer->SetInterval(5000);
        pClock->Advance(4999);
        QCOMPARE(spy.count(), 0);
        pClock->Advance(1);
        QCOMPARE(spy.count(), 1);
        // A stopped timer stays stopped.
        pTimer->Stop();
        pTimer->SetInterval(100);
        pClock->Advance(1000);
        QCOMPARE(spy.count(), 1);
    }

    void manualWaitEndsWhenTheClockPassesItsTimeout()
    {
        auto pClock = Clock::CreateManual(s_start);
        // Stays -1 while the waiter is still waiting; 0 means that the wait timed out, 1 that the
        // condition held.
        std::atomic<int> result{-1};
        std::atomic<bool> bPolled{false};
        QThread *pWaiter = QThread::create([&] {
            const bool bHeld = pClock->WaitForCondition(5, 1000, [&bPolled] {
                bPolled = true;
                return false;
            });
            result = bHeld ? 1 : 0;
        });
        pWaiter->start();
        // Its deadline is set before the first poll; however long it polls, the clock has not moved.
        QTRY_VERIFY(bPolled.load());
        QTest::qWait(100);
        pClock->Advance(999);
        // Real time for the waiter to notice the moved clock; at 999 of 1000 it must go on
        // waiting.
        QTest::qWait(100);
        QCOMPARE(result.load(), -1);
        pClock->Advance(1);
        // The waiter notices the advance on its own thread a little later, so the result is polled
        // for.
        QTRY_COMPARE(result.load(), 0);
        QVERIFY(pWaiter->wait(60000));
        delete pWaiter;
        // A condition that already holds ends the wait at once, though nobody moves the clock.
        QVERIFY(pClock->WaitForCondition(5, 1000, [] { return true; }));
    }

    // The queued call runs on this thread while the wait lets events through. It makes the
    // condition true and uses up the whole timeout together, so the wait has to test the condition
    // once more before it reports a timeout.
    void manualWaitCountsWhatItsLastSleepBrought()
    {
        auto pClock = Clock::CreateManual(s_start);
        bool bAnswered = false;
        // The answer and the end of the wait come in the same sleep.
        QMetaObject::invokeMethod(
            this,
            [&bAnswered, pClock] {
                bAnswered = true;
                pClock->Advance(1000);
            },
            Qt::QueuedConnection);
        QVERIFY(pClock->WaitForCondition(5, 1000, [&bAnswered] { return bAnswered; }));
    }

    void systemClockIsMonotonic()
    {
        auto pClock = Clock::System();
        const qint64 first = pClock->MonotonicMs();
        QTest::qWait(20);
        // Only a lower bound, since the wait may take longer than asked.
        QVERIFY(pClock->MonotonicMs() >= first + 20);
    }

    void systemTimerFiresThroughTheEventLoop()
    {
        auto pClock = Clock::System();
        QVERIFY(!pClock->IsManual());
        QObject owner;
        ClockTimer *pTimer = pClock->CreateTimer(10, &owner);
        QSignalSpy spy(pTimer, &ClockTimer::Timeout);
        pTimer->Start();
        // Nothing advances this clock; the timeout comes from the event loop that the macro keeps
        // running.
        QTRY_COMPARE(spy.count(), 1);
        QVERIFY(!pTimer->IsActive());
    }
};

// Supplies a QCoreApplication without a GUI, which the event loop and queued calls above need.
QTEST_GUILESS_MAIN(ClockTest)
#include "tst_clock.moc"
