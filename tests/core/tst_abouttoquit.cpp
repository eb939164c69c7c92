#include "Utils.h"

#include <QtTest>

using namespace K7V;

namespace
{
// Long enough that a wait which did not return at once would hit the test's time limit: returning
// at all is the check, so that a busy machine cannot fail it.
constexpr unsigned int s_nLongWait = 60 * 60 * 1000;
} // namespace

// The flag is raised once for the whole process: the functions run in this order.
class AboutToQuitTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sleepBegunBeforeTheFlagRunsToItsEnd()
    {
        QVERIFY(!Utils::GetAboutToQuitFlag());
        QMetaObject::invokeMethod(
            this, [] { Utils::SetAboutToQuitFlag(); }, Qt::QueuedConnection);
        QVERIFY(Utils::QSleep(20));
        QVERIFY(Utils::GetAboutToQuitFlag());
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
