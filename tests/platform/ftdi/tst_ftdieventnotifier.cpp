/*
 * Checks how a set FtdiEvent turns into the Activated signal of a FtdiEventNotifier. The tests set
 * the event from this thread or another, let the event loop run and count the signals. The
 * notifier starts out disabled, delivers through the loop of the thread it lives in, and takes the
 * event's state when it signals.
 */
#include "FtdiEvent.h"
#include "FtdiEventNotifier.h"

#include <QtTest>

#include <atomic>
#include <thread>

using K7V::Ftdi::FtdiEvent;
using K7V::Ftdi::FtdiEventNotifier;

class FtdiEventNotifierTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initiallySignalledEventActivatesOnceWhenEnabled()
    {
        const auto event = FtdiEvent::Create(false, true);
        FtdiEventNotifier notifier(event);
        QSignalSpy spy(&notifier, &FtdiEventNotifier::Activated);
        QCoreApplication::processEvents();
        QCOMPARE(spy.count(), 0); // created disabled
        notifier.SetEnabled(true);
        // QTRY_COMPARE runs the event loop until the count fits; the pass after it would show a
        // second signal.
        QTRY_COMPARE(spy.count(), 1);
        QCoreApplication::processEvents();
        QCOMPARE(spy.count(), 1);
        QVERIFY(!event->IsSignalled()); // auto-reset: taken
    }

    // An event holds a state, not a count: three sets before the loop runs leave one signal to
    // deliver. The later set shows that the notifier listens again afterwards.
    void setsBeforeTheLoopRunsActivateOnce()
    {
        const auto event = FtdiEvent::Create(false, false);
        FtdiEventNotifier notifier(event);
        notifier.SetEnabled(true);
        QSignalSpy spy(&notifier, &FtdiEventNotifier::Activated);
        event->Set();
        event->Set();
        event->Set();
        QTRY_COMPARE(spy.count(), 1);
        QCoreApplication::processEvents();
        QCOMPARE(spy.count(), 1);
        event->Set();
        QTRY_COMPARE(spy.count(), 2);
    }

    void disabledNotifierStaysQuiet()
    {
        const auto event = FtdiEvent::Create(false, false);
        FtdiEventNotifier notifier(event);
        QSignalSpy spy(&notifier, &FtdiEventNotifier::Activated);
        event->Set();
        QCoreApplication::processEvents();
        QCOMPARE(spy.count(), 0);
        QVERIFY(event->IsSignalled()); // still waiting for a taker
    }

    void setFromAnotherThreadActivatesOnTheNotifiersThread()
    {
        const auto event = FtdiEvent::Create(false, false);
        FtdiEventNotifier notifier(event);
        notifier.SetEnabled(true);
        QThread *activatedOn = nullptr;
        connect(&notifier, &FtdiEventNotifier::Activated, this, [&] { activatedOn = QThread::currentThread(); });
        std::thread setter([&] { event->Set(); });
        setter.join();
        QTRY_VERIFY(activatedOn);
        QCOMPARE(activatedOn, QThread::currentThread());
    }

    void notifierFollowsItsObjectToAnotherThread()
    {
        const auto event = FtdiEvent::Create(false, true);
        QThread worker;
        worker.start();
        auto *notifier = new FtdiEventNotifier(event);
        notifier->SetEnabled(true); // delivery posted while still on this thread
        std::atomic<QThread *> activatedOn{nullptr};
        connect(
            notifier, &FtdiEventNotifier::Activated, notifier, [&] { activatedOn = QThread::currentThread(); },
            Qt::DirectConnection);
        // Posted events move with their object, so the delivery posted before the move runs on the
        // worker. The direct connection records the thread that emits the signal.
        notifier->moveToThread(&worker);
        QTRY_VERIFY(activatedOn.load());
        QCOMPARE(activatedOn.load(), &worker);
        // The notifier belongs to the worker, so it is deleted there, and the blocking call makes
        // sure that is done before the worker's loop ends.
        QMetaObject::invokeMethod(
            notifier, [notifier] { delete notifier; }, Qt::BlockingQueuedConnection);
        worker.quit();
        worker.wait();
    }

    // The event outlives the notifiers, and the setter keeps setting it while 200 of them are
    // created and deleted.
    void destroyingTheNotifierWhileSetsArriveIsSafe()
    {
        const auto event = FtdiEvent::Create(false, false);
        std::atomic<bool> stop{false};
        std::thread setter([&] {
            while (!stop)
                event->Set();
        });
        for (int i = 0; i < 200; ++i)
        {
            auto *notifier = new FtdiEventNotifier(event);
            notifier->SetEnabled(true);
            QCoreApplication::processEvents();
            delete notifier;
        }
        stop = true;
        setter.join();
        QCoreApplication::processEvents(); // nothing posted may reach a deleted notifier
    }

    // With manual reset, Take reports the set state without clearing it, until Reset is called.
    void manualResetEventStaysSetUntilReset()
    {
        const auto event = FtdiEvent::Create(true, false);
        event->Set();
        QVERIFY(event->Take());
        QVERIFY(event->Take());
        event->Reset();
        QVERIFY(!event->Take());
    }
};

QTEST_GUILESS_MAIN(FtdiEventNotifierTest)
#include "tst_ftdieventnotifier.moc"
