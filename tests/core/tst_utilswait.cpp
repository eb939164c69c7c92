#include "Utils.h"

#include <QtTest>

using namespace K7V;

// The about-to-quit flag is process-wide and never lowered, so its effect is tested in
// tst_abouttoquit; here it stays down.
class UtilsWaitTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(!Utils::GetAboutToQuitFlag()); }

    void qSleepRunsQueuedCallsOfTheThreadAndReturnsTrue_data()
    {
        QTest::addColumn<unsigned int>("ms");
        QTest::newRow("20 ms") << 20u;
        QTest::newRow("zero") << 0u;
    }

    void qSleepRunsQueuedCallsOfTheThreadAndReturnsTrue()
    {
        QFETCH(unsigned int, ms);
        bool called = false;
        QMetaObject::invokeMethod(
            this, [&called] { called = true; }, Qt::QueuedConnection);
        QVERIFY(Utils::QSleep(ms));
        QVERIFY(called);
    }

    void qSleepWorksOnAPoolThread()
    {
        // Device initialisation sleeps on the controllers' pool threads, which run no loop of their own.
        bool result = false;
        QThread *thread = QThread::create([&result] { result = Utils::QSleep(10); });
        thread->start();
        QVERIFY(thread->wait(60000));
        delete thread;
        QVERIFY(result);
    }

    void sleepZeroReturns()
    {
        Utils::Sleep(0);
        Utils::Sleep(1);
    }

    void waitForConditionThatHoldsCallsItOnce()
    {
        int calls = 0;
        QVERIFY(Utils::WaitForCondition(10, 1000, [&calls] {
            ++calls;
            return true;
        }));
        QCOMPARE(calls, 1);
    }

    void waitForConditionSeesAnswerDeliveredByEvents()
    {
        bool answered = false;
        QTimer::singleShot(30, this, [&answered] { answered = true; });
        QVERIFY(Utils::WaitForCondition(5, 60000, [&answered] { return answered; }));
    }

    void waitForConditionCountsWhatItsLastSleepBrought()
    {
        // The answer comes in the first sleep, which ends well past the deadline.
        bool answered = false;
        QMetaObject::invokeMethod(
            this,
            [&answered] {
                answered = true;
                QThread::msleep(100);
            },
            Qt::QueuedConnection);
        QVERIFY(Utils::WaitForCondition(5, 10, [&answered] { return answered; }));
    }

    void waitForConditionWithZeroTimeoutNeverCallsIt()
    {
        int calls = 0;
        QVERIFY(!Utils::WaitForCondition(10, 0, [&calls] {
            ++calls;
            return true;
        }));
        QCOMPARE(calls, 0);
    }

    void waitForConditionGivesUpAfterTimeout()
    {
        int calls = 0;
        QVERIFY(!Utils::WaitForCondition(10, 100, [&calls] {
            ++calls;
            return false;
        }));
        // About timeout / period calls; a coarse timer may fire a little early.
        QVERIFY2(calls >= 1 && calls <= 12, qPrintable(QString::number(calls)));
    }

    void waitForConditionWithoutConditionGivesFalse()
    {
        QVERIFY(!Utils::WaitForCondition(10, 100, std::function<bool()>()));
    }
};

QTEST_GUILESS_MAIN(UtilsWaitTest)
#include "tst_utilswait.moc"
