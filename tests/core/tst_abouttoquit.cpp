#include "Utils.h"

#include <QtTest>

using namespace K7V;

namespace
{
// Long enough that a wait which did not return at once would hit the test's time limit: returning
// at all is the check, so that a busy machine cannot fail it.
constexpr unsigned int s_nLongWait = 60 * 60 * 1000;
} // namespace

// The flag is raised once for the whole process: the functions run in this order. Returning from a
// sleep of an hour at all is the check that it ended at the flag.
class AboutToQuitTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sleepsUnderWayEndAtTheFlag()
    {
        QVERIFY(!Utils::GetAboutToQuitFlag());
        // A pool thread sleeps as a device's start does; it says so from inside its sleep.
        QSemaphore asleep;
        bool sleptOnThread = true;
        QThread *thread = QThread::create([&asleep, &sleptOnThread] {
            QTimer::singleShot(0, [&asleep] { asleep.release(); });
            sleptOnThread = Utils::QSleep(s_nLongWait);
        });
        thread->start();
        // This thread sleeps too; the flag is raised while both sleeps run, from inside this one.
        bool raised = false;
        QMetaObject::invokeMethod(
            this,
            [&asleep, &raised] {
                asleep.acquire();
                Utils::SetAboutToQuitFlag();
                raised = true;
            },
            Qt::QueuedConnection);
        QVERIFY(!Utils::QSleep(s_nLongWait));
        QVERIFY(raised);
        QVERIFY(thread->wait());
        delete thread;
        QVERIFY(!sleptOnThread);
    }

    void flagStaysRaised()
    {
        Utils::SetAboutToQuitFlag();
        QVERIFY(Utils::GetAboutToQuitFlag());
    }

    void qSleepReturnsFalseAtOnce() { QVERIFY(!Utils::QSleep(s_nLongWait)); }

    void waitForConditionStopsAfterOneCall()
    {
        int calls = 0;
        QVERIFY(!Utils::WaitForCondition(s_nLongWait, s_nLongWait, [&calls] {
            ++calls;
            return false;
        }));
        QCOMPARE(calls, 1);
    }

    void waitForConditionThatHoldsStillSucceeds()
    {
        QVERIFY(Utils::WaitForCondition(10, s_nLongWait, [] { return true; }));
    }

    void flagIsSeenOnOtherThreads()
    {
        bool sleptOnThread = true;
        QThread *thread = QThread::create([&sleptOnThread] { sleptOnThread = Utils::QSleep(s_nLongWait); });
        thread->start();
        QVERIFY(thread->wait());
        delete thread;
        QVERIFY(!sleptOnThread);
    }
};

QTEST_GUILESS_MAIN(AboutToQuitTest)
#include "tst_abouttoquit.moc"
