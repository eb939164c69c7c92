// End to end in the sandbox: the simulated installation on a worker thread, found and driven by the
// application's own Mivo gateway and transmitter controllers, wired as the transmitter store wires
// them.
#include "MivoGatewayController.h"
#include "MivoSimulatedGatewayController.h"
#include "MivoSimulatedTransmitterController.h"
#include "MivoTransmitterController.h"
#include "TestSupport.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <memory>

using namespace K7V;

namespace
{
/// Both simulated controllers, created, joined and filled on the worker thread.
struct Installation_t
{
    QSharedPointer<Mivo::SimulatedGatewayController> pGateways;
    QSharedPointer<Mivo::SimulatedTransmitterController> pTransmitters;
    // Atomic because the response handler increments it in the emitting thread while the test
    // thread polls it.
    std::atomic<int> nAdded{0};
};

// The tree is dereferenced without a check, so callers first wait until the controller knows the
// device.
QVariant Value(DeviceController &controller, const QString &sId, const char *key)
{
    return controller.GetAttributes(sId)->GetValue(QLatin1String(key));
}
} // namespace

class SimulatedInstallationTest : public QObject
{
    Q_OBJECT

private:
    QThread m_worker;
    // Lives in the worker thread, so calls invoked on it run there. It stays null until
    // initTestCase creates it, which tells cleanupTestCase whether there is anything to take down.
    QObject *m_pContext = nullptr;
    Installation_t m_installation;

private slots:
    void initTestCase()
    {
        TESS_REQUIRE_SANDBOX();
        m_worker.start();
        // Has no parent, since an object with a parent cannot be moved to another thread.
        m_pContext = new QObject;
        m_pContext->moveToThread(&m_worker);
        QMetaObject::invokeMethod(
            m_pContext,
            [this]() {
                Installation_t &installation = m_installation;
                // Created inside the call so that the controllers belong to the worker thread and
                // its event loop serves them.
                installation.pGateways = QSharedPointer<Mivo::SimulatedGatewayController>::create();
                installation.pTransmitters = QSharedPointer<Mivo::SimulatedTransmitterController>::create();
                installation.pGateways->ConnectDevicePayloadAvailable(installation.pTransmitters);
                installation.pTransmitters->ConnectDevicePayloadAvailable(installation.pGateways);
                // Connected before the first request so that no response is missed. The handler
                // captures the member itself through the reference, so it stays valid after this
                // function returns. Failures are not counted and show up as a timeout below.
                for (auto pController : {installation.pGateways.staticCast<SimulatedDeviceController>(),
                                         installation.pTransmitters.staticCast<SimulatedDeviceController>()})
                    QObject::connect(pController.data(), &SimulatedDeviceController::OperationCompleted,
                                     [&installation](const SimulatedDeviceController::Response_t &response) {
                                         if (response.first == SimulatedDeviceController::ResponseCode_e::Success)
                                             ++installation.nAdded;
                                     });
                installation.pGateways->RequestAddDevice({{"deviceId", "1001"}});
                installation.pTransmitters->RequestAddDevice({{"deviceId", "4660"}});
                installation.pTransmitters->RequestAddDevice({{"deviceId", "4661"}});
            },
            Qt::BlockingQueuedConnection);
        // The blocking call only guarantees that the requests were made, as responses may follow
        // later. One gateway and two transmitters make three successes.
        QTRY_COMPARE(m_installation.nAdded.load(), 3);
    }

    void cleanupTestCase()
    {
        // QtTest calls this function even when initTestCase failed or was skipped.
        if (!m_pContext)
            return;
        QMetaObject::invokeMethod(
            m_pContext,
            [this]() {
                m_installation.pTransmitters->PrepareToQuit();
                m_installation.pGateways.reset(); // ends and waits for the gateway thread
                m_installation.pTransmitters.reset();
                // Handles the events of the calling thread only, so it has to run here in the
                // worker, before its loop is told to quit.
                QCoreApplication::sendPostedEvents();
                delete m_pContext;
            },
            Qt::BlockingQueuedConnection);
        m_worker.quit();
        // Destroying a QThread that still runs aborts the program, so the end is awaited before
        // the member goes.
        m_worker.wait();
    }

    void theApplicationFindsAndDrivesTheInstallation()
    {
        Mivo::GatewayController gateways;
        Mivo::TransmitterController transmitters;
        // Queued, so a payload is handed over from the event loop and not from within the emitting
        // controller's call. The receiver as context ends the connection when it is destroyed.
        QObject::connect(
            &gateways, &DeviceController::DevicePayloadAvailable, &transmitters,
            [&transmitters](DevicePayload::Ptr_t p) { transmitters.RequestSendDevicePayload(p); },
            Qt::QueuedConnection);
        QObject::connect(
            &transmitters, &DeviceController::DevicePayloadAvailable, &gateways,
            [&gateways](DevicePayload::Ptr_t p) { gateways.RequestSendDevicePayload(p); }, Qt::QueuedConnection);
        gateways.SetScannerPeriod(500);
        gateways.StartScanner();

        QTRY_VERIFY_WITH_TIMEOUT(gateways.GetDeviceIds().contains(QStringLiteral("1001")), 30000);
        // Read without waiting: the name must already be in the tree when the id is listed.
        QCOMPARE(Value(gateways, "1001", "name").toString(), QStringLiteral("KH-SIM"));

        QTRY_VERIFY_WITH_TIMEOUT(
            transmitters.HasDevice(QStringLiteral("4660")) && transmitters.HasDevice(QStringLiteral("4661")), 30000);
        for (const char *id : {"4660", "4661"})
        {
            // Until a report fills the item, toUInt() gives 0 and the wait goes on.
            QTRY_COMPARE_WITH_TIMEOUT(Value(transmitters, id, "productId").toUInt(), 98u, 30000);
            QTRY_VERIFY_WITH_TIMEOUT(Value(transmitters, id, "inMivoRange").toBool(), 30000);
            QTRY_COMPARE_WITH_TIMEOUT(Value(transmitters, id, "maxRssiGatewayId").toString(), QStringLiteral("1001"),
                                      30000);
        }

        // One transmitter's mute confirms with its next heartbeat.
        transmitters.RequestSetConfig(QStringLiteral("4660"), AttributeItem::NestedItems_t{},
                                      QStringLiteral("muteMode"), 1);
        QTRY_COMPARE_WITH_TIMEOUT(Value(transmitters, "4660", "muteMode").toUInt(), 1u, 30000);
        transmitters.RequestSetConfig(QStringLiteral("4660"), AttributeItem::NestedItems_t{},
                                      QStringLiteral("muteMode"), 0);
        // Muting has to be undone and confirmed first, otherwise the wait for the group's mute
        // below would succeed at once on the old value.
        QTRY_COMPARE_WITH_TIMEOUT(Value(transmitters, "4660", "muteMode").toUInt(), 0u, 30000);

        // Group 1 holds 4660 only: its mute reaches 4660 and not 4661.
        transmitters.RequestSetConfig(QStringLiteral("4660"), AttributeItem::NestedItems_t{},
                                      QStringLiteral("groupMask"), 1);
        // Membership must be confirmed before the group is addressed, or the request could go out
        // while 4660 is not yet in it.
        QTRY_COMPARE_WITH_TIMEOUT(Value(transmitters, "4660", "groupMask").toUInt(), 1u, 30000);
        // This id is neither of the two transmitters but addresses the group.
        transmitters.RequestSetConfig(QStringLiteral("65280"),
                                      {AttributeItem::ItemView_t(QStringLiteral("muteMode"), 1)});
        QTRY_COMPARE_WITH_TIMEOUT(Value(transmitters, "4660", "muteMode").toUInt(), 1u, 30000);
        // That nothing changes cannot be polled for, since a wait for 0 would pass immediately.
        // qWait keeps processing events, so a wrongly muted 4661 has time to report it.
        QTest::qWait(2500); // a full heartbeat period of 4661
        QCOMPARE(Value(transmitters, "4661", "muteMode").toUInt(), 0u);

        gateways.StopScanner();
    }
};

QTEST_GUILESS_MAIN(SimulatedInstallationTest)
#include "tst_simulatedinstallation.moc"
