/*
 * Drives a FakeController from the test's own thread and checks what becomes of reported
 * connectors: creation on pool threads, hand-over to the controller's thread, relay of changes and
 * payloads, removal and teardown. A test sets switches on the shared FakeFamilyControl, reports
 * connectors, then compares the spied signals with the counters, events and destructions the
 * control recorded. Creation ends asynchronously, so a test waits with the QTRY macros or goes
 * through AddDevices before it touches a device. The controller gets the control as a raw pointer,
 * so the control is made first and released last. Both are made anew for every test function and
 * data row.
 */
#include "DeviceController.h"
#include "DeviceTestSupport.h"
#include "GenericDevice.h"
#include "TestSupport.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace K7V;

namespace
{
// Takes one argument from each recorded emission, in emission order and with duplicates kept. For
// DeviceAdded, argument 0 is the family and argument 1 the device id, so three added devices give
// the family three times at 0. The index must exist in the spied signal.
QStringList Ids(const QSignalSpy &spy, int argument)
{
    QStringList ids;
    for (const QList<QVariant> &arguments : spy)
        ids.append(arguments.at(argument).toString());
    return ids;
}
} // namespace

// Qt Test runs each private slot as a test; a slot whose name ends in _data fills the rows for the
// slot of the same name without that ending. Helpers therefore stay outside the slots section, or
// they would be run as tests.
class DeviceControllerTest : public QObject
{
    Q_OBJECT

private:
    // Declared before the controller so that, even without cleanup, reverse member destruction
    // ends the controller while the control it points to still exists.
    std::unique_ptr<FakeFamilyControl> m_pControl;
    // Some tests reset this themselves to end the controller early, so it may be null by the time
    // cleanup runs.
    std::unique_ptr<FakeController> m_pController;

    /// Reports the connectors and waits until each has become a device and its creation has ended:
    /// a device is announced while its creation task still holds it, and the task's hold goes only
    /// with the hand-over it posts to the controller's thread once it returns.
    void AddDevices(const QStringList &connectorIds)
    {
        // The spy must exist before the first report, or an early announcement would be missed and
        // the count below would never be reached.
        QSignalSpy added(m_pController.get(), &DeviceController::DeviceAdded);
        for (const QString &sId : connectorIds)
            m_pController->Report(sId);
        // Needs distinct connectors that are not known yet and whose device ids are free: a
        // repeated or clashing one brings no DeviceAdded, and the wait would run into its
        // time-out.
        QTRY_COMPARE(added.count(), connectorIds.size());
        m_pController->WaitForDeviceCreation();
        QVERIFY(TestSupport::RunPostedCalls());
    }

private slots:
    void init()
    {
        m_pControl = std::make_unique<FakeFamilyControl>();
        m_pController = std::make_unique<FakeController>(m_pControl.get());
    }

    void cleanup()
    {
        // Resetting a null pointer does nothing, so tests that have already ended the controller
        // need no special case.
        m_pController.reset();
        m_pControl.reset();
    }

    void reportedConnectorsBecomeDevicesCreatedOnThePoolWhileTheGuiThreadRuns()
    {
        // Each creation goes on only once the GUI thread's timer has ticked for it, however long the
        // machine takes to run that thread.
        m_pControl->holdCreation = true;
        int guiTicks = 0;
        QTimer ticker;
        // Each tick is counted before it releases one permit, so a creation let through the gate
        // implies at least one counted tick. Three connectors need three ticks, which come only if
        // this thread's event loop keeps running.
        connect(&ticker, &QTimer::timeout, this, [this, &guiTicks]() {
            ++guiTicks;
            m_pControl->creationGate.release();
        });
        ticker.start(5);
        // The value -1 means that no device has arrived yet; only the first DeviceAdded replaces
        // it, so later devices cannot hide a first one that came at tick 0.
        int ticksAtFirstDevice = -1;
        connect(m_pController.get(), &DeviceController::DeviceAdded, this, [&]() {
            if (ticksAtFirstDevice < 0)
                ticksAtFirstDevice = guiTicks;
        });
        QSignalSpy added(m_pController.get(), &DeviceController::DeviceAdded);

        m_pController->Report(QStringLiteral("A"));
        m_pController->Report(QStringLiteral("B"));
        m_pController->Report(QStringLiteral("C"));
        QTRY_COMPARE(added.count(), 3);

        // The GUI thread kept handling its timer while the devices initialised.
        QVERIFY(ticksAtFirstDevice > 0);
        const QList<QThread *> initThreads = m_pControl->InitThreads();
        QCOMPARE(initThreads.size(), 3);
        // Any Init on the test's thread, which is also the controller's, would block its event
        // loop, so each recorded thread has to differ from it.
        for (QThread *pThread : initThreads)
            QVERIFY(pThread != QThread::currentThread());

        QCOMPARE(Ids(added, 0), QStringList(3, s_sFakeFamily));
        QStringList addedIds = Ids(added, 1);
        // The pool may finish the three creations in any order, so the announced ids are sorted
        // first. GetDeviceIds is compared as it comes and must therefore be in sorted order
        // already.
        addedIds.sort();
        QCOMPARE(addedIds, (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
        QCOMPARE(m_pController->GetDeviceIds(), addedIds);
        for (const QString &sId : addedIds)
        {
            FakeDevice *pDevice = m_pController->Fake(sId);
            QVERIFY(pDevice);
            // After the hand-over the device and its connector both belong to the controller's
            // thread. Qt allows a parent only within one thread, so the move has to come before
            // the device can become the controller's child.
            QCOMPARE(pDevice->thread(), QThread::currentThread());
            QCOMPARE(pDevice->GetConnector()->thread(), QThread::currentThread());
            QCOMPARE(pDevice->parent(), m_pController.get());
        }
    }

    void connectorReportedAgainWhilePendingStartsNoSecondCreation()
    {
        // The delay keeps the first creation under way while the second report comes in. The third
        // report, after DeviceAdded, covers the other case: a connector whose device is already in
        // the map.
        m_pControl->initDelayMs = 200;
        QSignalSpy added(m_pController.get(), &DeviceController::DeviceAdded);
        m_pController->Report(QStringLiteral("A"));
        m_pController->Report(QStringLiteral("A"));
        QTRY_COMPARE(added.count(), 1);
        m_pController->Report(QStringLiteral("A"));
        // Nothing is expected to happen, so there is no condition to wait for; the event loop
        // simply gets 50 ms in which a wrongly started creation would show in the counter.
        QTest::qWait(50);
        QCOMPARE(m_pControl->creations.load(), 1);
        QCOMPARE(added.count(), 1);
    }

    void familyThatBuildsNoDeviceLeavesItsConnectorPending()
    {
        m_pControl->buildNothing = true;
        m_pController->Report(QStringLiteral("A"));
        QTRY_COMPARE(m_pControl->creations.load(), 1);
        // The creation is counted before it reads the flag: it has ended before the flag changes.
        m_pController->WaitForDeviceCreation();
        m_pControl->buildNothing = false;
        // The family could build a device by now, so a count that stays at 1 shows that the
        // connector itself is still held as pending and that the report was ignored.
        m_pController->Report(QStringLiteral("A"));
        QTest::qWait(50);
        QCOMPARE(m_pControl->creations.load(), 1);
        QVERIFY(m_pController->IsConnectorKnown(Connector::Ptr_t(new DummyConnector(QStringLiteral("A")))));
        QVERIFY(m_pController->GetDeviceIds().isEmpty());
    }

    void connectorOfADeviceInTheMapIsKnown()
    {
        AddDevices({QStringLiteral("A")});
        QVERIFY(m_pController->IsConnectorKnown(Connector::Ptr_t(new DummyConnector(QStringLiteral("A")))));
        // Ids are compared with regard to case: "a" is a different connector from "A".
        QVERIFY(!m_pController->IsConnectorKnown(Connector::Ptr_t(new DummyConnector(QStringLiteral("a")))));
    }

    void failedInitIsClosedReleasedOnTheControllersThreadAndTriedAgainOnTheNextReport()
    {
        m_pControl->SetFailing(QStringLiteral("A"), true);
        QSignalSpy failed(m_pController.get(), &DeviceController::DeviceInitializationFailed);
        QSignalSpy added(m_pController.get(), &DeviceController::DeviceAdded);
        m_pController->Report(QStringLiteral("A"));
        // The failure signal carries the device, so it arrives while the device still exists; the
        // destruction is waited for separately below.
        QTRY_COMPARE(failed.count(), 1);
        failed.clear(); // the spy's copy must not keep the device alive
        QTRY_COMPARE(m_pControl->Destructions().size(), 1);
        QVERIFY(m_pControl->Events().contains(QStringLiteral("Close:A")));
        const auto destruction = m_pControl->Destructions().first();
        // Both recorded threads must be the controller's. The device was created on a pool thread,
        // so this holds only if it was moved over before its last share went.
        QCOMPARE(destruction.pThread, QThread::currentThread());
        QCOMPARE(destruction.pOwner, QThread::currentThread());
        // A failed connector is forgotten, unlike one whose family built nothing, which stays
        // pending. That is what lets the next report start another try.
        QVERIFY(!m_pController->IsConnectorKnown(Connector::Ptr_t(new DummyConnector(QStringLiteral("A")))));

        m_pControl->SetFailing(QStringLiteral("A"), false);
        m_pController->Report(QStringLiteral("A"));
        QTRY_COMPARE(added.count(), 1);
        // Two creations in all: the failed one and the one that succeeded.
        QCOMPARE(m_pControl->creations.load(), 2);
        QCOMPARE(m_pController->GetDeviceIds(), QStringList{QStringLiteral("A")});
    }

    void failedTriesOfAConnectorAreCountedAndToldOnceEachUntilOneSucceeds()
    {
        LogCapture capture;
        m_pControl->SetFailing(QStringLiteral("A"), true);
        QSignalSpy failed(m_pController.get(), &DeviceController::DeviceInitializationFailed);
        QSignalSpy added(m_pController.get(), &DeviceController::DeviceAdded);
        // The next report is sent only once the failure has been both told and counted. A report
        // sent while the connector is still pending would start no creation, and the count would
        // stay behind n.
        for (int n = 1; n <= 2; ++n)
        {
            m_pController->Report(QStringLiteral("A"));
            QTRY_COMPARE(failed.count(), n);
            QTRY_COMPARE(m_pController->FailedTries(QStringLiteral("A")), n);
        }
        failed.clear();
        QCOMPARE(LogCapture::CountStartingWith(QtWarningMsg, QStringLiteral("[WRN] Failed to initialize device")), 2);
        // The longer prefix includes the try number and so matches the second warning alone, while
        // the shorter one above matches both.
        QCOMPARE(LogCapture::CountStartingWith(
                     QtWarningMsg, QStringLiteral("[WRN] Failed to initialize device - fakeFamily - A - try 2")),
                 1);

        // The third try succeeds; the count starts anew, also for the connector's next device.
        m_pControl->SetFailing(QStringLiteral("A"), false);
        m_pController->Report(QStringLiteral("A"));
        QTRY_COMPARE(added.count(), 1);
        QCOMPARE(m_pController->FailedTries(QStringLiteral("A")), 0);
        m_pController->RemoveDevice(QStringLiteral("A"), false);
        m_pController->Report(QStringLiteral("A"));
        QTRY_COMPARE(added.count(), 2);
        // Tries 1 and 2 fail and try 3 succeeds, which sets the count back to 0. The device made
        // after the removal is therefore try 1 again, not try 4.
        const QStringList tries{QStringLiteral("A:1"), QStringLiteral("A:2"), QStringLiteral("A:3"),
                                QStringLiteral("A:1")};
        QCOMPARE(m_pControl->Tries(), tries);
    }

    void deviceHandedOverWithATimerRunningIsLogged_data()
    {
        QTest::addColumn<bool>("initFails");
        QTest::addColumn<bool>("closeStopsTimer");
        QTest::addColumn<int>("warnings");
        // Only a timer still running at the hand-over is warned of. A failed device is closed
        // before it is handed over, so a Close that stops the timer leaves nothing to report and
        // the last row expects 0.
        QTest::newRow("loaded with its timer running") << false << false << 1;
        QTest::newRow("failed and closed with its timer running") << true << false << 1;
        QTest::newRow("failed and closed with its timer stopped") << true << true << 0;
    }

    void deviceHandedOverWithATimerRunningIsLogged()
    {
        QFETCH(bool, initFails);
        QFETCH(bool, closeStopsTimer);
        QFETCH(int, warnings);
        LogCapture capture;
        m_pControl->timerInInit = true;
        m_pControl->closeStopsTimer = closeStopsTimer;
        m_pControl->SetFailing(QStringLiteral("A"), initFails);
        QSignalSpy added(m_pController.get(), &DeviceController::DeviceAdded);
        QSignalSpy failed(m_pController.get(), &DeviceController::DeviceInitializationFailed);
        m_pController->Report(QStringLiteral("A"));
        // The row decides which of the two signals comes. Waiting for their sum to be 1 serves
        // both cases and also fails if a device is told as both added and failed.
        QTRY_COMPARE(added.count() + failed.count(), 1);
        QCOMPARE(LogCapture::CountStartingWith(QtWarningMsg,
                                               QStringLiteral("[WRN] A device is handed to its "
                                                              "controller's thread with timers running "
                                                              "on the thread that loaded it - fakeFamily - A")),
                 warnings);
        // Qt moves a running timer by a call it posts to the device and frees its list of timers only
        // when that call runs: let it run before the controller (and the device) can go.
        m_pController->WaitForDeviceCreation();
        QCoreApplication::sendPostedEvents();
    }

    void reportedConnectorDiesOnTheControllersThread()
    {
        m_pControl->initDelayMs = 100;
        // Atomic because the connector may be released on a pool thread while this thread polls
        // the value.
        std::atomic<QThread *> diedOn{nullptr};
        QSignalSpy added(m_pController.get(), &DeviceController::DeviceAdded);
        // The connector is made inside the emit, so the test keeps no share of it. The last share
        // is then dropped by the controller or its creation task, and the place where that happens
        // is what is checked.
        emit m_pController->pScanner->ConnectorFound(
            K7V::Connector::Ptr_t(new RecordingConnector(QStringLiteral("A"), &diedOn)),
            K7V::ExternalDevicePayload::Ptr_t::create());
        QTRY_COMPARE(added.count(), 1);
        QTRY_VERIFY(diedOn.load() != nullptr);
        QCOMPARE(diedOn.load(), QThread::currentThread());
    }

    void deviceArrivingUnderAnIdInUseIsDroppedAndItsConnectorStaysKnown()
    {
        // Two different connectors lead to the same device id X, so the second device meets an id
        // that is already taken when it arrives.
        m_pControl->SetDeviceId(QStringLiteral("A"), QStringLiteral("X"));
        m_pControl->SetDeviceId(QStringLiteral("A2"), QStringLiteral("X"));
        AddDevices({QStringLiteral("A")});
        FakeDevice *pLive = m_pController->Fake(QStringLiteral("X"));
        QVERIFY(pLive);

        LogCapture capture;
        QSignalSpy added(m_pController.get(), &DeviceController::DeviceAdded);
        m_pController->Report(QStringLiteral("A2"));
        QTRY_VERIFY(m_pControl->Events().contains(QStringLiteral("Close:A2")));
        QTRY_COMPARE(m_pControl->Destructions().size(), 1);
        QCOMPARE(m_pControl->Destructions().first().sConnectorId, QStringLiteral("A2"));
        QCOMPARE(m_pControl->Destructions().first().pThread, QThread::currentThread());
        QCOMPARE(
            capture.CountStartingWith(QtWarningMsg, QStringLiteral("[WRN] A device with this id is already present")),
            1);
        QCOMPARE(added.count(), 0);
        // The same object is still in the map: the newcomer was dropped, rather than put in the
        // place of the live device.
        QCOMPARE(m_pController->Fake(QStringLiteral("X")), pLive);
        QCOMPARE(pLive->GetConnectorId(), QStringLiteral("A"));

        // Known while the live device is there: no creation on further reports.
        const Connector::Ptr_t pSecond(new DummyConnector(QStringLiteral("A2")));
        QVERIFY(m_pController->IsConnectorKnown(pSecond));
        m_pController->Report(QStringLiteral("A2"));
        QTest::qWait(50);
        // One creation for A and one for A2; the repeated report of A2 adds none, because it would
        // only build another device to be dropped.
        QCOMPARE(m_pControl->creations.load(), 2);

        // Once the live device is gone the second connector may become the device.
        m_pController->RemoveDevice(QStringLiteral("X"), false);
        // Removing X releases A2 too, although the removed device was the one on connector A.
        // Otherwise A2 would stay known for good and could never take over the id.
        QVERIFY(!m_pController->IsConnectorKnown(pSecond));
        m_pController->Report(QStringLiteral("A2"));
        QTRY_COMPARE(added.count(), 1);
        QCOMPARE(m_pController->Fake(QStringLiteral("X"))->GetConnectorId(), QStringLiteral("A2"));
    }

    void leafChangeReachesTheControllersAttributesUpdated()
    {
        AddDevices({QStringLiteral("A")});
        QSignalSpy updated(m_pController.get(), &DeviceController::AttributesUpdated);
        m_pController->GetAttributes(QStringLiteral("A"))->SetValue(s_sFakeLevel, -42);
        QTRY_COMPARE(updated.count(), 1);
        QCOMPARE(updated.at(0).at(0).toString(), s_sFakeFamily);
        QCOMPARE(updated.at(0).at(1).toString(), QStringLiteral("A"));
        // The third signal argument is a list of item views. For a change made in the tree, each
        // view's value is the leaf's whole map, so the number is found under "value" inside it.
        const auto list = updated.at(0).at(2).value<AttributeItem::ItemViewList_t>();
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().sItem, s_sFakeLevel);
        QCOMPARE(list.first().value.toMap().value(QStringLiteral("value")).toLongLong(), -42);
    }

    void devicePayloadIsRelayedByTheController()
    {
        AddDevices({QStringLiteral("A")});
        QSignalSpy relayed(m_pController.get(), &DeviceController::DevicePayloadAvailable);
        auto pPayload = DevicePayload::Ptr_t::create();
        pPayload->nKind = 1;
        emit m_pController->Fake(QStringLiteral("A"))->DevicePayloadAvailable(pPayload);
        QTRY_COMPARE(relayed.count(), 1);
        // Shared pointers compare by address, so this requires the very payload object the device
        // sent and not an equal copy.
        QCOMPARE(relayed.at(0).at(0).value<DevicePayload::Ptr_t>(), pPayload);
    }

    void batchDeliverySurvivesAListenerThatRemovesTheSenderOrEndsTheController_data()
    {
        // What waits for the controller's event loop: merged reports, or payloads kept in line; and
        // what the first one handed on leads to, through a listener on the controller's thread.
        QTest::addColumn<bool>("reports");
        QTest::addColumn<bool>("endsController");
        QTest::addColumn<QStringList>("delivered");
        // Removing A does not take back what it has already sent: A:3 was in line before the
        // removal and is still delivered after B:2.
        QTest::newRow("a payload's relay removes its sender") << false << false << QStringList{"A:1", "B:2", "A:3"};
        QTest::newRow("a payload's relay ends the controller") << false << true << QStringList{"A:1"};
        // The two reports of A merge into one that keeps the place of the first and carries the
        // value of the last. A=1, B=2, A=3 thus becomes A:3, B:2.
        QTest::newRow("a report removes its sender") << true << false << QStringList{"A:3", "B:2"};
        QTest::newRow("a report ends the controller") << true << true << QStringList{"A:3"};
    }

    void batchDeliverySurvivesAListenerThatRemovesTheSenderOrEndsTheController()
    {
        QFETCH(bool, reports);
        QFETCH(bool, endsController);
        QFETCH(QStringList, delivered);
        if (reports)
            m_pController->SetReportsMerged(true);
        else
            m_pController->SetPayloadsMerged([](const DevicePayload &) { return QString(); });
        // The merge mode is set before any device exists, so it applies to everything these
        // devices send.
        AddDevices({QStringLiteral("A"), QStringLiteral("B")});
        // A QPointer does not keep the device alive and turns null when it is destroyed, so it can
        // show the end of the sender without delaying it.
        const QPointer<Device> sender(m_pController->Fake(QStringLiteral("A")));

        QStringList got;
        // Only the first delivery acts; later ones are just recorded. The record is made before
        // the action because the action may end the controller that is delivering.
        const auto handOn = [this, &got, endsController](const QString &sDeviceId, qint64 nValue) {
            got.append(sDeviceId + u':' + QString::number(nValue));
            if (got.size() > 1)
                return;
            // This destroys the controller from within its own signal, so the delivery loop must
            // not touch its members afterwards. What was still waiting is lost, hence the single
            // entry expected in these rows.
            if (endsController)
                m_pController.reset();
            else
                m_pController->RemoveDevice(sDeviceId, false);
        };
        connect(m_pController.get(), &DeviceController::AttributesUpdated, this,
                [&handOn](const QString &, const QString &sDeviceId, const AttributeItem::ItemViewList_t &items) {
                    // After merging, the last item holds the newest value. It is a plain number
                    // here because the test emits the view itself instead of changing the tree.
                    handOn(sDeviceId, items.last().value.toLongLong());
                });
        connect(m_pController.get(), &DeviceController::DevicePayloadAvailable, this,
                [&handOn](const DevicePayload::Ptr_t &pPayload) { handOn(pPayload->sSourceId, pPayload->nKind); });

        // All three are emitted without a turn of the event loop in between, so they wait together
        // and are handed on as one batch by RunPostedCalls.
        for (const auto &[sDeviceId, nValue] : QList<QPair<QString, int>>{{"A", 1}, {"B", 2}, {"A", 3}})
        {
            FakeDevice *pDevice = m_pController->Fake(sDeviceId);
            if (reports)
            {
                emit pDevice->AttributesUpdated(s_sFakeFamily, sDeviceId,
                                                {AttributeItem::ItemView_t(s_sFakeLevel, nValue)});
                continue;
            }
            auto pPayload = DevicePayload::Ptr_t::create();
            pPayload->sSourceId = sDeviceId;
            pPayload->nKind = quint32(nValue);
            emit pDevice->DevicePayloadAvailable(pPayload);
        }
        QVERIFY(TestSupport::RunPostedCalls());
        QCOMPARE(got, delivered);
        QVERIFY(sender.isNull());
        // In the other rows the controller no longer exists and must not be asked.
        if (!endsController)
            QCOMPARE(m_pController->GetDeviceIds(), QStringList{QStringLiteral("B")});
    }

    void payloadsForAKeptDeviceKeepTheirPlaces()
    {
        // Merged by their sender while they wait, but those addressed to a kept device each keep
        // their place, in order.
        m_pController->SetPayloadsMerged([](const DevicePayload &payload) { return payload.sSourceId; });
        AddDevices({QStringLiteral("A")});
        m_pController->SetEveryOneKept(QStringLiteral("T1"), true);
        QStringList got;
        connect(m_pController.get(), &DeviceController::DevicePayloadAvailable, this,
                [&got](const DevicePayload::Ptr_t &pPayload) {
                    got.append(pPayload->targetDeviceIds.join(u',') + u':' + QString::number(pPayload->nKind));
                });
        quint32 nKind = 0;
        // Kinds 1 to 5 go to T1, T2, T1, T2, T1, all with the merge key "A". T2:4 takes the place
        // of T2:2, while the payloads for the kept T1 are left as they are, which gives T1:1,
        // T2:4, T1:3, T1:5.
        for (const char *szTarget : {"T1", "T2", "T1", "T2", "T1"})
        {
            auto pPayload = DevicePayload::Ptr_t::create();
            pPayload->sSourceId = QStringLiteral("A");
            pPayload->targetDeviceIds = {QString::fromLatin1(szTarget)};
            pPayload->nKind = ++nKind;
            emit m_pController->Fake(QStringLiteral("A"))->DevicePayloadAvailable(pPayload);
        }
        QVERIFY(TestSupport::RunPostedCalls());
        QCOMPARE(got, (QStringList{"T1:1", "T2:4", "T1:3", "T1:5"}));
    }

    void payloadReaderThatEndsTheControllerEndsTheHandOut()
    {
        AddDevices({QStringLiteral("A"), QStringLiteral("B")});
        QStringList readers;
        for (const QString &sDeviceId : {QStringLiteral("A"), QStringLiteral("B")})
        {
            m_pController->Fake(sDeviceId)->onPayload = [this, &readers, sDeviceId] {
                // Recorded before the reset: ending the controller can destroy the device that
                // holds this lambda, and its captures with it.
                readers.append(sDeviceId);
                m_pController.reset();
            };
        }
        m_pController->RequestSendDevicePayload(DevicePayload::Ptr_t::create());
        // The readers run within the request call, in id order. Once A's reader has ended the
        // controller, the loop has to stop before it reaches B.
        QCOMPARE(readers, QStringList{QStringLiteral("A")});
    }

    void disconnectedDeviceIsRemovedWithDeviceRemoved()
    {
        AddDevices({QStringLiteral("A"), QStringLiteral("B")});
        QSignalSpy removed(m_pController.get(), &DeviceController::DeviceRemoved);
        // One disconnection has to lead through the whole removal: the signal, the closing, the
        // destruction and the forgetting of the connector, so that a later report may create the
        // device again.
        m_pController->Fake(QStringLiteral("A"))->SimulateDisconnection();
        QTRY_COMPARE(removed.count(), 1);
        QCOMPARE(removed.at(0).at(0).toString(), s_sFakeFamily);
        QCOMPARE(removed.at(0).at(1).toString(), QStringLiteral("A"));
        QCOMPARE(m_pController->GetDeviceIds(), QStringList{QStringLiteral("B")});
        QVERIFY(m_pControl->Events().contains(QStringLiteral("Close:A")));
        QTRY_COMPARE(m_pControl->Destructions().size(), 1);
        QVERIFY(!m_pController->IsConnectorKnown(Connector::Ptr_t(new DummyConnector(QStringLiteral("A")))));
    }

    void validationRemovesOnlyDevicesThatAreNotConnected()
    {
        AddDevices({QStringLiteral("A"), QStringLiteral("B")});
        QSignalSpy removed(m_pController.get(), &DeviceController::DeviceRemoved);
        m_pController->Fake(QStringLiteral("B"))->connected = false;
        emit m_pController->pScanner->ValidateConnectors();
        // Compared without waiting, so the validation must be carried out within the emit.
        QCOMPARE(Ids(removed, 1), QStringList{QStringLiteral("B")});
        QCOMPARE(m_pController->GetDeviceIds(), QStringList{QStringLiteral("A")});
    }

    void payloadWithoutTargetsReachesEveryDeviceInIdOrder()
    {
        // Added in the order C, A, B to show that the delivery follows the ids and not the order
        // of arrival.
        AddDevices({QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("B")});
        auto pPayload = DevicePayload::Ptr_t::create();
        pPayload->nKind = 3;
        m_pController->RequestSendDevicePayload(pPayload);
        QCOMPARE(m_pControl->Events().filter(QStringLiteral("Payload:")),
                 (QStringList{QStringLiteral("Payload:A"), QStringLiteral("Payload:B"), QStringLiteral("Payload:C")}));
    }

    void payloadWithTargetsReachesOnlyThosePresentInListOrder()
    {
        AddDevices({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        auto pPayload = DevicePayload::Ptr_t::create();
        // With targets given, the order is that of the list: C comes before A. The id without a
        // device is skipped and does not stop the delivery to those after it.
        pPayload->targetDeviceIds = {QStringLiteral("C"), QStringLiteral("missing"), QStringLiteral("A")};
        m_pController->RequestSendDevicePayload(pPayload);
        QCOMPARE(m_pControl->Events().filter(QStringLiteral("Payload:")),
                 (QStringList{QStringLiteral("Payload:C"), QStringLiteral("Payload:A")}));
    }

    void payloadReachesNothingOnAControllerWithoutDevices()
    {
        m_pController->RequestSendDevicePayload(DevicePayload::Ptr_t::create());
        // A null payload is accepted too when there is no device to hand it to.
        m_pController->RequestSendDevicePayload(nullptr);
        QVERIFY(m_pControl->Events().filter(QStringLiteral("Payload:")).isEmpty());
    }

    void requestsReachTheDeviceInRequestOrder()
    {
        AddDevices({QStringLiteral("A")});
        m_pController->RequestSetConfig(QStringLiteral("A"), {}, s_sFakeName, QStringLiteral("x"));
        m_pController->RequestSendCommand(QStringLiteral("A"), {}, s_sFakeName, QStringLiteral("y"));
        m_pController->RequestSetConfig(QStringLiteral("unknown"), {}, s_sFakeName, QStringLiteral("z"));
        m_pController->RequestSetConfig(QStringLiteral("A"), AttributeItem::ItemViewList_t{});
        FakeDevice *pDevice = m_pController->Fake(QStringLiteral("A"));
        // Four requests are made but three arrive: the one for the unknown id is dropped, while
        // the one with an empty list still reaches the device and is recorded as "SetConfig:".
        // Configs and commands share one order.
        QTRY_COMPARE(pDevice->calls.size(), 3);
        QCOMPARE(pDevice->calls, (QStringList{QStringLiteral("SetConfig:name=x"), QStringLiteral("SendCommand:name=y"),
                                              QStringLiteral("SetConfig:")}));
    }

    void unknownIdGivesTheFamilysDefaultMapWithOneDebugLine()
    {
        LogCapture capture;
        const QVariantMap map = m_pController->GetAttributesMap(QStringLiteral("nobody"));
        QCOMPARE(map, FakeDefaultAttributes(QString())->GetMap());
        QCOMPARE(
            capture.CountStartingWith(
                QtDebugMsg, QStringLiteral("[DBG] Returning default attributes map for unknown device id - nobody")),
            1);
    }

    void genericPlaceholderIsKeptQuietlyAndSurvivesValidation()
    {
        AddDevices({QStringLiteral("A")});
        QSignalSpy added(m_pController.get(), &DeviceController::DeviceAdded);
        QSignalSpy removed(m_pController.get(), &DeviceController::DeviceRemoved);
        QSignalSpy updated(m_pController.get(), &DeviceController::AttributesUpdated);
        const Device::Ptr_t pPlaceholder(new GenericDevice(QStringLiteral("Cable::A1")));
        // Emitting the controller's own signal brings in a device that no creation task built. The
        // test keeps a share, so it can still examine the placeholder after its removal.
        emit m_pController->DeviceInitialized(pPlaceholder);
        QTRY_COMPARE(m_pController->GetDeviceIds(), (QStringList{QStringLiteral("A"), QStringLiteral("Cable::A1")}));
        QCOMPARE(added.count(), 0);
        QCOMPARE(pPlaceholder->parent(), m_pController.get());

        // Not relayed, kept by validation and by a disconnection, and its connector stays known.
        emit pPlaceholder->AttributesUpdated(GenericDevice::Attributes::Item::Family::sGenericDevice,
                                             QStringLiteral("Cable::A1"), {});
        emit pPlaceholder->Disconnected(QStringLiteral("Cable::A1"));
        m_pController->ValidateDevices();
        m_pController->RemoveKnownDevice(QStringLiteral("Cable::A1"));
        // Gives a removal or relay that was only queued time to run, so that the zero counts below
        // mean something.
        QTest::qWait(20);
        QCOMPARE(removed.count(), 0);
        QCOMPARE(updated.count(), 0);
        QVERIFY(m_pController->GetDeviceIds().contains(QStringLiteral("Cable::A1")));
        QVERIFY(m_pController->IsConnectorKnown(Connector::Ptr_t(new DummyConnector(QStringLiteral("Cable::A1")))));

        auto pPayload = DevicePayload::Ptr_t::create();
        m_pController->RequestSendDevicePayload(pPayload);
        QCOMPARE(m_pControl->Events().filter(QStringLiteral("Payload:")), QStringList{QStringLiteral("Payload:A")});

        m_pController->RemoveDevice(QStringLiteral("Cable::A1"), true);
        QCOMPARE(removed.count(), 1);
        // The removal is told under the controller's family, although the placeholder's own
        // attributes name the generic one.
        QCOMPARE(removed.at(0).at(0).toString(), s_sFakeFamily);
        QCOMPARE(removed.at(0).at(1).toString(), QStringLiteral("Cable::A1"));
        QCOMPARE(pPlaceholder->parent(), nullptr);
    }

    void removingAnUnknownIdDoesNothing()
    {
        QSignalSpy removed(m_pController.get(), &DeviceController::DeviceRemoved);
        m_pController->RemoveDevice(QStringLiteral("nobody"), true);
        QCOMPARE(removed.count(), 0);
    }

    void removedDeviceDiesWhenTheRemovalReturnsWhileItsTreeMayBeKept()
    {
        AddDevices({QStringLiteral("A")});
        const QSharedPointer<DeviceAttributes> pTree = m_pController->GetAttributes(QStringLiteral("A"));
        // The tree's parent stands for the device here and is watched without holding it.
        const QPointer<QObject> watch(pTree->parent());
        QVERIFY(!watch.isNull());
        m_pController->RemoveDevice(QStringLiteral("A"), false);
        // Checked with no turn of the event loop in between, so the device must be destroyed
        // within the call and not by a deferred deletion.
        QVERIFY(watch.isNull());
        // The tree has to be detached before the device goes: a QObject deletes its children,
        // which would destroy the tree while the shared pointer still refers to it.
        QCOMPARE(pTree->parent(), nullptr);
        QCOMPARE(pTree->GetId(), QStringLiteral("A"));
    }

    void deviceHeldByAQueuedSignalOutlivesItsController()
    {
        Device::Ptr_t pDevice(new GenericDevice(QStringLiteral("Cable::B2")));
        QPointer<Device> watch(pDevice.data());
        emit m_pController->DeviceInitialized(pDevice);
        // No events are processed between the emit and this reset, so the controller never takes
        // the device in.
        m_pController.reset(); // the queued entry dies with the controller, the device with our share
        QVERIFY(!watch.isNull());
        QCOMPARE(pDevice->parent(), nullptr);
        pDevice.reset();
        QVERIFY(watch.isNull());
    }

    void controllerDestroyedWithDevicesAndCreationsInFlightReleasesEverythingOnce()
    {
        AddDevices({QStringLiteral("A"), QStringLiteral("B")});
        // Set only after A and B are ready, so that just C and D are slow and still under way when
        // the controller goes.
        m_pControl->initDelayMs = 100;
        m_pController->Report(QStringLiteral("C"));
        m_pController->Report(QStringLiteral("D"));
        // A count of 3 means that at least one of C and D has begun; the other may still wait in
        // the pool's queue, so requiring 4 here could fail on a machine with few threads.
        QTRY_VERIFY(m_pControl->creations.load() >= 3);
        m_pController.reset();
        // Each counted creation must end in exactly one destruction, be it a device in the map or
        // one still being created. A task that never started is not counted and owes none.
        QTRY_COMPARE(m_pControl->Destructions().size(), m_pControl->creations.load());
        for (const auto &destruction : m_pControl->Destructions())
            QCOMPARE(destruction.pThread, destruction.pOwner);
    }
};

// Runs the tests under a QCoreApplication, which gives the main thread the event loop that timers
// and queued calls need, without a display. The moc include after it is required because the
// Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(DeviceControllerTest)
#include "tst_devicecontroller.moc"
