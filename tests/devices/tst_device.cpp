/*
 * Tests the Device base class through a small subclass that records the calls reaching its virtual
 * methods. The tests cover how a device takes over an attribute tree, passes on its connector's
 * values, hands requests to the subclass and reports tree changes as signals. Where work is
 * deferred, a test acts, checks that nothing has happened yet, and then lets the event loop run
 * before comparing. Devices live on the test's main thread, which the payload tests use to tell
 * direct from cross-thread delivery.
 */
#include "Device.h"
#include "DeviceTestSupport.h"
#include "DummyConnector.h"

#include <QSignalSpy>
#include <QThread>
#include <QUuid>
#include <QtTest>

using namespace K7V;

namespace
{
/// The smallest concrete device: records what reaches its virtual slots.
class ProbeDevice : public Device
{
public:
    // The connector stays in the subclass and the base reaches it through GetConnector(). Leaving
    // the argument out gives a device without a connector.
    ProbeDevice(QSharedPointer<DeviceAttributes> pAttributes, const QString &sDeviceId,
                Connector::Ptr_t pConnector = {})
        : Device(pAttributes, sDeviceId), m_pConnector(pConnector)
    {}
    bool Init() override { return true; }
    bool IsUpdateable() override { return false; }
    bool UpdateFirmware(FirmwareFiles_t) override { return false; }
    void Close() override {}
    Connector::Ptr_t GetConnector() const override { return m_pConnector; }
    void Disconnect() { OnDisconnected(); }

    // Entries are kept in arrival order as a name and a number: the list size for SetConfig and
    // SendCommand, nKind for a payload.
    QStringList calls;
    // Gets one entry for each "Payload" entry in calls, telling which thread delivered it.
    QList<QThread *> payloadThreads;

protected:
    void SetConfig(AttributeItem::ItemViewList_t list) override
    {
        calls.append(QStringLiteral("SetConfig:%1").arg(list.size()));
    }
    void SendCommand(AttributeItem::ItemViewList_t list) override
    {
        calls.append(QStringLiteral("SendCommand:%1").arg(list.size()));
    }
    void ReadDevicePayload(DevicePayload::Ptr_t pPayload) override
    {
        calls.append(QStringLiteral("Payload:%1").arg(pPayload->nKind));
        payloadThreads.append(QThread::currentThread());
    }

private:
    Connector::Ptr_t m_pConnector;
};

QSharedPointer<DeviceAttributes> FamilyTree()
{
    return FakeDefaultAttributes(QStringLiteral("probeFamily"));
}
} // namespace

class DeviceTest : public QObject
{
    Q_OBJECT

private slots:
    void freshPayloadRecordIsEmpty()
    {
        const DevicePayload payload;
        QCOMPARE(payload.nKind, 0u);
        QVERIFY(payload.sSourceId.isEmpty());
        QVERIFY(payload.sPeerId.isEmpty());
        QVERIFY(payload.targetDeviceIds.isEmpty());
        QVERIFY(payload.data.isEmpty());
        QVERIFY(payload.settings.isEmpty());
    }

    void deviceBuiltWithoutTreeHasFreshUuidEmptyFamilyAndOneWarning()
    {
        // Has to exist before the device, because the warning is logged during construction.
        LogCapture capture;
        ProbeDevice device(nullptr, QStringLiteral("ignored"));
        QCOMPARE(capture.CountStartingWith(QtWarningMsg,
                                           QStringLiteral("[WRN] Device created with invalid connector or attributes - ")),
                 1);
        // QUuid::fromString() yields a null UUID for text that is not one, so this proves that the
        // replacement id is well formed.
        QVERIFY(!QUuid::fromString(device.GetId()).isNull());
        QVERIFY(device.GetId() != QStringLiteral("ignored"));
        QCOMPARE(device.GetFamily(), QString());
        QVERIFY(device.GetAttributes()->GetFamily().isEmpty());
        // An empty family string alone would not show that the item is present in the fallback
        // tree.
        QVERIFY(device.GetAttributes()->Contains(DeviceAttributes::Item::sFamily));
    }

    // The device writes "dev-1" into its own copy, so the given tree keeps the id "given". Later
    // writes to the given tree must not show through the device either.
    void deviceWorksOnACopyOfTheGivenTree()
    {
        const QSharedPointer<DeviceAttributes> pGiven = FamilyTree();
        pGiven->SetId(QStringLiteral("given"));
        ProbeDevice device(pGiven, QStringLiteral("dev-1"));
        QCOMPARE(device.GetId(), QStringLiteral("dev-1"));
        QCOMPARE(device.GetFamily(), QStringLiteral("probeFamily"));
        QCOMPARE(pGiven->GetId(), QStringLiteral("given"));
        QVERIFY(device.GetAttributes() != pGiven);

        pGiven->SetValue(s_sFakeName, QStringLiteral("changed"));
        QVERIFY(device.GetValue(s_sFakeName).isNull());
        QVERIFY(device.GetValue(QStringLiteral("noSuchItem")).isNull());
        // The copy is a QObject child of the device although it is also handed out by shared
        // pointer; sharedTreeOutlivesItsDevice() covers what this means on destruction.
        QCOMPARE(device.GetAttributes()->parent(), &device);
    }

    // With a null connector the getters answer with empty strings, a null variant and null
    // attributes, so callers need no connector check of their own.
    void deviceWithoutConnectorAnswersEmptyConnectorValues()
    {
        ProbeDevice device(FamilyTree(), QStringLiteral("dev-1"));
        QCOMPARE(device.GetConnectorId(), QString());
        QCOMPARE(device.GetConnectorProtocol(), QString());
        QVERIFY(device.GetConnectorValue(ConnectorAttributes::Item::sProtocol).isNull());
        QVERIFY(device.GetConnectorAttributes().isNull());
    }

    void deviceAnswersItsConnectorsValues()
    {
        const Connector::Ptr_t pConnector(new DummyConnector(QStringLiteral("Cable::A1")));
        ProbeDevice device(FamilyTree(), QStringLiteral("dev-1"), pConnector);
        QCOMPARE(device.GetConnectorId(), QStringLiteral("Cable::A1"));
        QCOMPARE(device.GetConnectorProtocol(), QStringLiteral("dummy"));
        QCOMPARE(device.GetConnectorValue(ConnectorAttributes::Item::sProtocol).toString(), QStringLiteral("dummy"));
        QCOMPARE(device.GetConnectorAttributes(), pConnector->GetAttributes());
    }

    void requestWithEmptyListStillRunsSetConfigOnce()
    {
        ProbeDevice device(FamilyTree(), QStringLiteral("dev-1"));
        device.RequestSetConfig({});
        QTRY_COMPARE(device.calls, QStringList{QStringLiteral("SetConfig:0")});
        // QTRY_COMPARE stops at the first match, so the extra wait gives an unwanted second call
        // time to show up.
        QTest::qWait(10);
        QCOMPARE(device.calls.size(), 1);
    }

    void requestsRunInRequestOrderOnlyAfterTheCallerReturns()
    {
        ProbeDevice device(FamilyTree(), QStringLiteral("dev-1"));
        const AttributeItem::ItemViewList_t one{AttributeItem::ItemView_t(s_sFakeName, QStringLiteral("a"))};
        // Lists of one and two items make the two SetConfig calls distinguishable, which is what
        // lets the order be checked.
        const AttributeItem::ItemViewList_t two{one.first(), one.first()};
        device.RequestSetConfig(one);
        device.RequestSetConfig(two);
        device.RequestSendCommand(one);
        // Nothing may run inside the request calls themselves; the recorded calls arrive once
        // QTRY_COMPARE processes events.
        QVERIFY(device.calls.isEmpty());
        QTRY_COMPARE(device.calls, (QStringList{QStringLiteral("SetConfig:1"), QStringLiteral("SetConfig:2"),
                                                QStringLiteral("SendCommand:1")}));
    }

    void payloadRunsAtOnceOnTheDevicesOwnThread()
    {
        ProbeDevice device(FamilyTree(), QStringLiteral("dev-1"));
        auto pPayload = DevicePayload::Ptr_t::create();
        pPayload->nKind = 3;
        device.RequestSendDevicePayload(pPayload);
        // A plain QCOMPARE without an event loop is deliberate: on the device's own thread a
        // payload is handled before the request returns, unlike the deferred config and command
        // requests.
        QCOMPARE(device.calls, QStringList{QStringLiteral("Payload:3")});
    }

    void payloadFromAnotherThreadRunsOnTheDevicesThread()
    {
        ProbeDevice device(FamilyTree(), QStringLiteral("dev-1"));
        auto pPayload = DevicePayload::Ptr_t::create();
        pPayload->nKind = 2;
        QScopedPointer<QThread> pThread(QThread::create([&device, pPayload]() { device.RequestSendDevicePayload(pPayload); }));
        pThread->start();
        // The main thread processes no events while it waits. A request that blocked until the
        // device had handled the payload would therefore hit the 5000 ms limit.
        QVERIFY(pThread->wait(5000));
        QTRY_COMPARE(device.calls, QStringList{QStringLiteral("Payload:2")});
        QCOMPARE(device.payloadThreads, QList<QThread *>{QThread::currentThread()});
    }

    void leafChangeIsReportedWithTheFamilyOnceTheEventLoopRan()
    {
        ProbeDevice device(FamilyTree(), QStringLiteral("dev-1"));
        QSignalSpy spy(&device, &Device::AttributesUpdated);
        device.GetAttributes()->SetValue(s_sFakeName, QStringLiteral("mic 1"));
        QCOMPARE(spy.count(), 0);
        QTRY_COMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("probeFamily"));
        QCOMPARE(spy.at(0).at(1).toString(), QStringLiteral("dev-1"));
        // The report holds one view for the changed leaf. Its value is a map of sub-items, so the
        // new text sits one level down under "value".
        const auto list = spy.at(0).at(2).value<AttributeItem::ItemViewList_t>();
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().sItem, s_sFakeName);
        QCOMPARE(list.first().value.toMap().value(QStringLiteral("value")).toString(), QStringLiteral("mic 1"));
    }

    void burstOfTreeReportsIsRelayedOneByOneInOrder()
    {
        ProbeDevice device(FamilyTree(), QStringLiteral("dev-1"));
        const auto pTree = device.GetAttributes();
        QStringList seen;
        connect(&device, &Device::AttributesUpdated, &device,
                [&seen, pTree](const QString &, const QString &, const AttributeItem::ItemViewList_t &list) {
                    const QString sValue = list.first().value.toMap().value(QStringLiteral("value")).toString();
                    seen.append(sValue);
                    // A write made by a listener is relayed after the whole burst, by a later pass.
                    if (sValue == QStringLiteral("a"))
                        pTree->SetValue(s_sFakeName, QStringLiteral("from listener"));
                });
        // Three writes to the same item must give three reports; they are not merged into the last
        // value.
        for (const char *szValue : {"a", "b", "c"})
            pTree->SetValue(s_sFakeName, QString::fromLatin1(szValue));
        QVERIFY(seen.isEmpty());
        // Delivers just the events posted to this device, without running the full event loop.
        // Looking at the first three entries keeps the next check valid whether or not the
        // listener's own write has been relayed by then.
        QCoreApplication::sendPostedEvents(&device);
        QCOMPARE(seen.mid(0, 3), (QStringList{"a", "b", "c"}));
        QTRY_COMPARE(seen, (QStringList{"a", "b", "c", "from listener"}));
    }

    void baseDisconnectionReportsTheIdAndBaseIsAlwaysConnected()
    {
        ProbeDevice device(FamilyTree(), QStringLiteral("dev-1"));
        QVERIFY(device.IsConnected());
        QSignalSpy spy(&device, &Device::Disconnected);
        device.Disconnect();
        // The signal must arrive during the call itself, as no events are processed in between.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("dev-1"));
    }

    void sharedTreeOutlivesItsDevice()
    {
        QSharedPointer<DeviceAttributes> pTree;
        {
            ProbeDevice device(FamilyTree(), QStringLiteral("dev-1"));
            pTree = device.GetAttributes();
        }
        QCOMPARE(pTree->GetId(), QStringLiteral("dev-1"));
        // A QObject deletes its children when destroyed, so the device has to give up its
        // parenthood of the tree first. Otherwise pTree would point to a deleted object here.
        QCOMPARE(pTree->parent(), nullptr);
        pTree->SetValue(s_sFakeName, QStringLiteral("still alive"));
        QCOMPARE(pTree->GetValue(s_sFakeName).toString(), QStringLiteral("still alive"));
    }
};

QTEST_GUILESS_MAIN(DeviceTest)
#include "tst_device.moc"
