/*
 * Exercises TransmitterClock and its timers in both forms. With a manual clock, time moves when a
 * test calls Advance, so a deadline can be hit to the millisecond without waiting; a timer counts
 * from its latest Start and announces its end through Timeout, which a QSignalSpy or a lambda
 * records. The system clock appears in the last test, where the timer needs a running event loop.
 */
#include "TransmitterClock.h"

#include <QSignalSpy>
#include <QtTest>

using K7V::Mivo::TransmitterClock;
using K7V::Mivo::TransmitterClockTimer;

namespace
{
// No time zone is given, so this is local time; the tests compare differences from it and hold in
// whatever zone they run.
const QDateTime s_start(QDate(2026, 3, 14), QTime(9, 26, 53));
} // namespace

class TransmitterClockTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void manualClockStandsStillUntilAdvanced()
    {
        auto pClock = TransmitterClock::CreateManual(s_start);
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
        // 4000 + 4000 + 1999 = 9999 is still one short, the step of 1 at index 3 reaches 10000,
        // and the 5000 after it must not fire the timer again.
        QTest::newRow("in small steps") << QList<qint64>{4000, 4000, 1999, 1, 5000} << 3;
    }

    void manualTimerFiresOnceWhenItsIntervalIsReached()
    {
        QFETCH(QList<qint64>, steps);
        QFETCH(int, firedAfterStep);
        auto pClock = TransmitterClock::CreateManual(s_start);
        // Declared after pClock and so destroyed before it, taking the timer along while the clock
        // still exists.
        QObject owner;
        TransmitterClockTimer *pTimer = pClock->CreateTimer(10000, &owner);
        QSignalSpy spy(pTimer, &TransmitterClockTimer::Timeout);
        QVERIFY(!pTimer->IsActive());
        pTimer->Start();
        QVERIFY(pTimer->IsActive());
        int fired = -1;
        for (int i = 0; i < steps.size(); ++i)
        {
            pClock->Advance(steps.at(i));
            // Needs a count of exactly 1, so a timer that fired twice within one step would leave
            // fired at -1 and fail the row.
            if (fired < 0 && spy.count() == 1)
                fired = i;
        }
        QCOMPARE(fired, firedAfterStep);
        QCOMPARE(spy.count(), firedAfterStep < 0 ? 0 : 1);
        QCOMPARE(pTimer->IsActive(), firedAfterStep < 0);
    }

    void restartingPushesTheDeadlineBack()
    {
        auto pClock = TransmitterClock::CreateManual(s_start);
        QObject owner;
        TransmitterClockTimer *pTimer = pClock->CreateTimer(10000, &owner);
        QSignalSpy spy(pTimer, &TransmitterClockTimer::Timeout);
        pTimer->Start();
        pClock->Advance(9000);
        // Restarted at 9000, the deadline moves from 10000 to 19000. The second advance ends at
        // 18000 and stays silent; the last 1000 reaches it.
        pTimer->Start();
        pClock->Advance(9000);
        QCOMPARE(spy.count(), 0);
        pClock->Advance(1000);
        QCOMPARE(spy.count(), 1);
    }

    void stoppedTimerNeverFires()
    {
        auto pClock = TransmitterClock::CreateManual(s_start);
        QObject owner;
        TransmitterClockTimer *pTimer = pClock->CreateTimer(100, &owner);
        QSignalSpy spy(pTimer, &TransmitterClockTimer::Timeout);
        pTimer->Start();
        pTimer->Stop();
        pClock->Advance(1000);
        QCOMPARE(spy.count(), 0);
    }

    void timersFireInDeadlineOrderAndSeeTheirOwnTime()
    {
        auto pClock = TransmitterClock::CreateManual(s_start);
        QObject owner;
        // Created and started before pEarly, so neither order of creation nor order of starting
        // can produce the expected result.
        TransmitterClockTimer *pLate = pClock->CreateTimer(300, &owner);
        TransmitterClockTimer *pEarly = pClock->CreateTimer(100, &owner);
        QList<QPair<QString, qint64>> fired;
        connect(pLate, &TransmitterClockTimer::Timeout, this, [&] {
            fired.append({QStringLiteral("late"), pClock->NowMs() - s_start.toMSecsSinceEpoch()});
        });
        connect(pEarly, &TransmitterClockTimer::Timeout, this, [&] {
            fired.append({QStringLiteral("early"), pClock->NowMs() - s_start.toMSecsSinceEpoch()});
            // True in the first early firing alone. An unconditional restart would fire every 100
            // ms up to 1000.
            if (fired.size() == 1)
                pEarly->Start(); // again at 200
        });
        pLate->Start();
        pEarly->Start();
        // One call must stop at 100, 200 and 300 on its way, including the deadline set by a
        // handler during the call, and still end at 1000.
        pClock->Advance(1000);
        const QList<QPair<QString, qint64>> expected{
            {QStringLiteral("early"), 100}, {QStringLiteral("early"), 200}, {QStringLiteral("late"), 300}};
        QCOMPARE(fired, expected);
        QCOMPARE(pClock->NowMs() - s_start.toMSecsSinceEpoch(), qint64(1000));
    }

    void deletedTimerIsForgotten()
    {
        auto pClock = TransmitterClock::CreateManual(s_start);
        {
            // The owner dies with its timer still running, 100 ms before the deadline that the
            // later Advance passes.
            QObject owner;
            pClock->CreateTimer(100, &owner)->Start();
        }
        pClock->Advance(1000); // must not touch the deleted timer (ASan would tell)
        QCOMPARE(pClock->NowMs() - s_start.toMSecsSinceEpoch(), qint64(1000));
    }

    void systemTimerFiresThroughTheEventLoop()
    {
        auto pClock = TransmitterClock::System();
        QVERIFY(!pClock->IsManual());
        QObject owner;
        TransmitterClockTimer *pTimer = pClock->CreateTimer(10, &owner);
        QSignalSpy spy(pTimer, &TransmitterClockTimer::Timeout);
        pTimer->Start();
        // Runs the event loop while it waits, which is what lets the real timer fire.
        QTRY_COMPARE(spy.count(), 1);
        QVERIFY(!pTimer->IsActive());
    }
};

QTEST_GUILESS_MAIN(TransmitterClockTest)
#include "tst_transmitterclock.moc"
