/*
 * Checks a placeholder device that answers questions about itself but does nothing when asked to
 * act. Most of the checks build a device on the stack and query it directly on the test thread.
 * The last one sends a device to a worker thread and back, to see that its connector goes along
 * and stays usable after the device is gone.
 */
#include "DummyConnector.h"
#include "GenericDevice.h"

#include <QSignalSpy>
#include <QtTest>

using namespace K7V;

class GenericDeviceTest : public QObject
{
    Q_OBJECT

private slots:
    void placeholderCarriesItsIdFamilyAndADummyConnectorOfTheSameId()
    {
        GenericDevice device(QStringLiteral("Cable::A1"));
        QCOMPARE(device.GetId(), QStringLiteral("Cable::A1"));
        QCOMPARE(device.GetFamily(), QStringLiteral("genericDevice"));
        QCOMPARE(device.GetConnectorId(), QStringLiteral("Cable::A1"));
        QCOMPARE(device.GetConnectorProtocol(), DummyConnector::Attributes::Item::Protocol::sDummy);
        // A QVariantMap returns its keys in ascending order, so the expected list has to be
        // written in that order too.
        QCOMPARE(device.GetAttributes()->GetMap().keys(),
                 (QStringList{DeviceAttributes::Item::sFamily, QStringLiteral("id")}));
        QVERIFY(device.Init());
        QVERIFY(device.IsConnected());
        QVERIFY(!device.IsUpdateable());
        QVERIFY(!device.UpdateFirmware({}));
    }

    void requestsChangeNothingAndEmitNothing()
    {
        GenericDevice device(QStringLiteral("Cable::A1"));
        const QVariantMap before = device.GetAttributes()->GetMap();
        QSignalSpy updated(&device, &Device::AttributesUpdated);
        QSignalSpy payloads(&device, &Device::DevicePayloadAvailable);
        QSignalSpy disconnected(&device, &Device::Disconnected);
        const AttributeItem::ItemViewList_t list{AttributeItem::ItemView_t(DeviceAttributes::Item::sFamily, 1)};
        device.RequestSetConfig(list);
        device.RequestSendCommand(list);
        device.RequestSendDevicePayload(DevicePayload::Ptr_t::create());
        device.Close();
        // Runs the event loop briefly, so a signal or call queued by the requests above would land
        // before the checks. Without it a late emission would go unnoticed.
        QTest::qWait(20);
        QCOMPARE(device.GetAttributes()->GetMap(), before);
        // Counts cannot be negative, so a sum of 0 proves that each of the three spies stayed
        // empty.
        QCOMPARE(updated.count() + payloads.count() + disconnected.count(), 0);
    }

    void defaultSetIsTheBareTreeOfTheGivenFamily()
    {
        const auto pTree = GenericDevice::GetDefaultAttributesMap(QStringLiteral("other"));
        QCOMPARE(pTree->GetFamily(), QStringLiteral("other"));
        QCOMPARE(pTree->GetMap().keys(), (QStringList{DeviceAttributes::Item::sFamily, QStringLiteral("id")}));
    }

    void connectorMovesWithThePlaceholderAndOutlivesItWhenShared()
    {
        Connector::Ptr_t pConnector;
        QThread worker;
        worker.start();
        {
            GenericDevice device(QStringLiteral("Cable::A2"));
            pConnector = device.GetConnector();
            // Only the device is moved, and the connector has to follow by itself. QObject lets an
            // object be pushed only from the thread it lives in, so the way back must run on the
            // worker. There, home has already been captured on the test thread, and the blocking
            // call keeps the captured reference valid until the move is done.
            device.moveToThread(&worker);
            QCOMPARE(pConnector->thread(), &worker);
            // Destroyed here while it lives on the worker thread: bring it home first.
            QMetaObject::invokeMethod(
                &device, [&device, home = QThread::currentThread()]() { device.moveToThread(home); },
                Qt::BlockingQueuedConnection);
        }
        // A QThread must not be destroyed while it still runs, so the event loop is told to end
        // and the thread gets up to 5000 ms to finish.
        worker.quit();
        QVERIFY(worker.wait(5000));
        QCOMPARE(pConnector->GetId(), QStringLiteral("Cable::A2"));
        // A QObject parent deletes its children, so a connector that outlives the device must be
        // held by the shared pointer alone.
        QCOMPARE(pConnector->parent(), nullptr);
    }
};

QTEST_GUILESS_MAIN(GenericDeviceTest)
#include "tst_genericdevice.moc"
