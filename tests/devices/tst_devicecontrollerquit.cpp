// The about-to-quit flag stays raised for the rest of the process, so quitting has a test program
// of its own.

#include "DeviceController.h"
#include "DeviceTestSupport.h"
#include "GenericDevice.h"
#include "Utils.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace K7V;

class DeviceControllerQuitTest : public QObject
{
    Q_OBJECT

private slots:
    void aboutToQuitStopsTheScannersRemovesEveryDeviceAndEndsCreation()
    {
        FakeFamilyControl control;
        auto pController = std::make_unique<FakeController>(&control);
        QSignalSpy added(pController.get(), &DeviceController::DeviceAdded);
        pController->Report(QStringLiteral("A"));
        pController->Report(QStringLiteral("B"));
        QTRY_COMPARE(added.count(), 2);
        emit pController->DeviceInitialized(Device::Ptr_t(new GenericDevice(QStringLiteral("Cable::A1"))));
        QTRY_COMPARE(pController->GetDeviceIds().size(), 3);

        // Creations are under way on every thread of the pool when the application quits, and one
        // more waits in the pool's queue behind them.
        control.holdCreation = true;
        const int nThreads = QThread::idealThreadCount();
        for (int n = 0; n <= nThreads; ++n)
            pController->Report(QStringLiteral("Q%1").arg(n));
        QTRY_COMPARE(control.creationEntered.available(), nThreads);

        LogCapture capture;
        QSignalSpy removed(pController.get(), &DeviceController::DeviceRemoved);
        QVERIFY(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));

        QVERIFY(Utils::GetAboutToQuitFlag());
        // The creations under way waited as a device's start does: their waits ended at the flag,
        // their devices never ran Init, and the quit waited for them before it went on. The queued
        // one never started.
        QCOMPARE(capture.CountStartingWith(QtDebugMsg,
                                           QStringLiteral("[DBG] Aborting the initialization of new device - Q")),
                 nThreads);
        QCOMPARE(control.inits.load(), 2);
        QCOMPARE(control.creations.load(), 2 + nThreads);
        const QStringList events = control.Events();
        QVERIFY(events.contains(QStringLiteral("StopScanner")));
        QVERIFY(events.indexOf(QStringLiteral("StopScanner")) < events.indexOf(QStringLiteral("Close:A")));
        QCOMPARE(removed.count(), 3);
        for (const QList<QVariant> &arguments : std::as_const(removed))
            QCOMPARE(arguments.at(0).toString(), s_sFakeFamily);
        QCOMPARE(removed.at(0).at(1).toString(), QStringLiteral("A"));
        QCOMPARE(removed.at(1).at(1).toString(), QStringLiteral("B"));
        QCOMPARE(removed.at(2).at(1).toString(), QStringLiteral("Cable::A1"));
        QVERIFY(pController->GetDeviceIds().isEmpty());

        // Nothing new is created any more.
        control.holdCreation = false;
        pController->Report(QStringLiteral("Z"));
        QTRY_COMPARE(
            capture.CountStartingWith(QtDebugMsg, QStringLiteral("[DBG] Aborting the creation of new device - Z")), 1);
        QCOMPARE(control.creations.load(), 2 + nThreads);

        // The scanner no longer ticks.
        pController->pScanner->SetPeriod(5);
        QTest::qWait(50);
        QCOMPARE(pController->pScanner->scans, 0);
        QCOMPARE(added.count(), 2);
    }
};

QTEST_GUILESS_MAIN(DeviceControllerQuitTest)
#include "tst_devicecontrollerquit.moc"
