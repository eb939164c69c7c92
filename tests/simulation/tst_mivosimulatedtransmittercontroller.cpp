/*
 * Drives the transmitter controller through its public requests and judges it by the signals it
 * emits. Each slot builds its own controller and attaches a QSignalSpy before the first request,
 * so an answer given at once is also counted. The add and remove answers are awaited with QTRY
 * macros, which run the event loop until the expected count is there. An answer travels as the
 * first argument of OperationCompleted, a pair of code and texts, and a heartbeat as the first
 * argument of DevicePayloadAvailable.
 */
#include "MivoSimulatedTransmitterController.h"
#include "MivoSimulatedTransmitterDevice.h"

#include <QSignalSpy>
#include <QtTest>

using namespace K7V;
using Response_t = SimulatedDeviceController::Response_t;
using ResponseCode_e = SimulatedDeviceController::ResponseCode_e;

class MivoSimulatedTransmitterControllerTest : public QObject
{
    Q_OBJECT

private slots:
    void deviceIdNamesTheTransmitter_data()
    {
        QTest::addColumn<QVariantMap>("settings");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        const QString failed = QStringLiteral("Failed to add device");
        // A missing, a null and an empty id must end alike: code 4, one shared text and no device
        // kept.
        QTest::newRow("no id") << QVariantMap{{"name", "x"}} << 4 << failed;
        QTest::newRow("null id") << QVariantMap{{"deviceId", QVariant()}} << 4 << failed;
        QTest::newRow("empty id") << QVariantMap{{"deviceId", ""}} << 4 << failed;
        // A numeric id is accepted and appears as text in the answer, so 7 becomes "7".
        QTest::newRow("number") << QVariantMap{{"deviceId", 7}} << 0
                                << "Device added successfully - mivoSimulatedTransmitter - 7";
        QTest::newRow("text") << QVariantMap{{"deviceId", "4660"}} << 0
                              << "Device added successfully - mivoSimulatedTransmitter - 4660";
    }

    void deviceIdNamesTheTransmitter()
    {
        QFETCH(QVariantMap, settings);
        QFETCH(int, code);
        QFETCH(QString, message);
        Mivo::SimulatedTransmitterController controller;
        QCOMPARE(controller.GetFamily(), QStringLiteral("mivoSimulatedTransmitter"));
        QSignalSpy completed(&controller, &SimulatedDeviceController::OperationCompleted);
        controller.RequestAddDevice(settings);
        QTRY_COMPARE(completed.count(), 1);
        // The table holds the code as a plain int, so it is cast back to the enum before the whole
        // pair is compared.
        const Response_t expected{ResponseCode_e(code), {message}};
        QCOMPARE(completed.at(0).at(0).value<Response_t>(), expected);
        QCOMPARE(controller.GetDeviceIds().size(), code == 0 ? 1 : 0);
        controller.PrepareToQuit();
    }

    void heartbeatsLeaveTheControllerUntilRemoval()
    {
        Mivo::SimulatedTransmitterController controller;
        QSignalSpy completed(&controller, &SimulatedDeviceController::OperationCompleted);
        QSignalSpy payloads(&controller, &SimulatedDeviceController::DevicePayloadAvailable);
        controller.RequestAddDevice({{"deviceId", "4660"}});
        QTRY_COMPARE(completed.count(), 1);
        // Host requests change nothing: the first beat follows within 1 to 2 s.
        controller.RequestSetConfig(QStringLiteral("4660"), QString(), QStringLiteral("sleepWakeInterval"), "0");
        // The long limit only matters on failure, because the macro returns as soon as one payload
        // has arrived.
        QTRY_VERIFY_WITH_TIMEOUT(payloads.count() >= 1, 30000);
        const auto pPayload = payloads.at(0).at(0).value<DevicePayload::Ptr_t>();
        QCOMPARE(pPayload->nKind, 3u);
        QCOMPARE(pPayload->sSourceId, QStringLiteral("4660"));

        controller.RequestRemoveDevice(QStringLiteral("4660"));
        // Three answers are due by now: one for the add, one for the config request and one for
        // the removal, which is therefore at index 2.
        QTRY_COMPARE(completed.count(), 3);
        QCOMPARE(completed.at(2).at(0).value<Response_t>().first, ResponseCode_e::Success);
        // The count is taken after the removal was answered. The 2.5 s wait is longer than the 1
        // to 2 s a first beat takes, so a device still beating would raise it.
        const qsizetype count = payloads.count();
        QTest::qWait(2500);
        QCOMPARE(payloads.count(), count);
    }

    void silenceReachesTheTransmittersNamed()
    {
        Mivo::SimulatedTransmitterController controller;
        QSignalSpy completed(&controller, &SimulatedDeviceController::OperationCompleted);
        QSignalSpy payloads(&controller, &SimulatedDeviceController::DevicePayloadAvailable);
        for (const char *id : {"4660", "4661", "4662"})
            controller.RequestAddDevice({{"deviceId", id}});
        QTRY_COMPARE(completed.count(), 3);
        const QStringList silent{QStringLiteral("4660"), QStringLiteral("4662"), QStringLiteral("9999")};
        // The result counts the ids that were found: 4660 and 4662 match, 9999 does not, which
        // gives 2.
        QCOMPARE(controller.SetSilent(silent, true), 2);
        // Drops the beats sent while the devices were being added, so that what follows comes from
        // ending the silence.
        payloads.clear();
        QCOMPARE(controller.SetSilent(silent, false), 2);
        // Each found sends one heartbeat at once.
        QStringList sources;
        // No event loop runs between the call and this loop, so the heartbeats must have been
        // emitted inside SetSilent. 4661 was not named and must not appear.
        for (const QList<QVariant> &arguments : payloads)
            sources.append(arguments.at(0).value<DevicePayload::Ptr_t>()->sSourceId);
        QCOMPARE(sources, (QStringList{QStringLiteral("4660"), QStringLiteral("4662")}));
        controller.PrepareToQuit();
    }
};

QTEST_GUILESS_MAIN(MivoSimulatedTransmitterControllerTest)
#include "tst_mivosimulatedtransmittercontroller.moc"
