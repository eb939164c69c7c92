/*
 * Takes a minimal receiver through a disconnection and checks what follows and in which order: the
 * receiver's own state goes down, then that of the channels it lists, then the loss is reported.
 * Load first puts the attribute tree into the connected state, and RecordDisconnection gathers
 * events from both the tree and the device into one list, so their order can be compared. The
 * other tests look at the default trees and at what adding channels or antennas does to them.
 */
#include "DummyConnector.h"
#include "ReceiverDevice.h"

#include <QSignalSpy>
#include <QtTest>

using namespace K7V;

namespace
{
using DeviceItem = ReceiverDevice::Attributes::Item::DeviceItem;
using ChannelItem = ReceiverDevice::Attributes::Item::ChannelItem;

AttributeItem::NestedItems_t ChannelPath(const QString &sChannelId)
{
    // The path has a single step, a pair of list name and entry id. RecordDisconnection reads that
    // id back as the second half of the first step.
    return {{DeviceItem::s_sChannels, sChannelId}};
}

/// A receiver family as small as it gets: its channels are whatever the test says.
class ProbeReceiver : public ReceiverDevice
{
public:
    // These ids only feed GetAllChannels and create nothing in the tree. Load takes its own list,
    // so a test can let the two disagree: a channel listed without a map, or a map that is not
    // listed.
    ProbeReceiver(const QString &sDeviceId, const QList<QString> &channelIds)
        : ReceiverDevice(QStringLiteral("probeReceiver"), sDeviceId), m_channelIds(channelIds),
          m_pConnector(new DummyConnector(sDeviceId))
    {}
    bool Init() override { return true; }
    bool IsUpdateable() override { return false; }
    bool UpdateFirmware(FirmwareFiles_t) override { return false; }
    void Close() override {}
    Connector::Ptr_t GetConnector() const override { return m_pConnector; }
    QList<QString> GetAllChannels() override { return m_channelIds; }

    /// Loads the receiver as a family would: channel maps, "connected" and every "active" true.
    void Load(const QList<QString> &channelIds)
    {
        // The arguments are family, device UUID, device id, channel id and tree, so here the
        // receiver's id fills the UUID place and "RX" is the device id. The maps are made before
        // any "active" is set in them.
        for (const QString &sChannelId : channelIds)
            CreateDefaultChannelAttributesMap(GetFamily(), GetId(), QStringLiteral("RX"), sChannelId, GetAttributes());
        // With two channels this method makes three value changes: one "connected" and two
        // "active". The count of relayed reports in the repeated-disconnection test relies on
        // that.
        GetAttributes()->SetValue(DeviceItem::s_sConnected, true);
        for (const QString &sChannelId : channelIds)
            GetAttributes()->SetValue(ChannelPath(sChannelId), ChannelItem::s_sActive, true);
    }

protected:
    void SetConfig(AttributeItem::ItemViewList_t) override {}
    void SendCommand(AttributeItem::ItemViewList_t) override {}
    void ReadDevicePayload(DevicePayload::Ptr_t) override {}

private:
    QList<QString> m_channelIds;
    Connector::Ptr_t m_pConnector;
};

/// Records, in order, each change report of the tree and the device's Disconnected.
QStringList RecordDisconnection(ProbeReceiver &receiver)
{
    QStringList events;
    // Neither connection has a context object, so the lambdas run directly inside the emission.
    // That keeps the list in true emission order without an event loop.
    auto treeConnection = QObject::connect(receiver.GetAttributes().data(), &Attributes::AttributesUpdated,
                                           [&events](const QString &, const AttributeItem::ItemViewList_t &list) {
                                               for (const auto &view : list)
                                               {
                                                   // An attribute of the receiver itself has no nested
                                                   // path and is written bare, as in "connected=false".
                                                   // One inside a channel gets the channel id in front,
                                                   // as in "1/active=false". The new value sits under
                                                   // the "value" key of the reported map.
                                                   const QString sWhere = view.nestedItems.isEmpty()
                                                                              ? QString()
                                                                              : view.nestedItems.first().second + u'/';
                                                   events.append(sWhere + view.sItem + u'=' +
                                                                 view.value.toMap().value(QStringLiteral("value")).toString());
                                               }
                                           });
    auto deviceConnection = QObject::connect(&receiver, &Device::Disconnected, [&events](const QString &sId) {
        events.append(QStringLiteral("Disconnected:") + sId);
    });
    // Reached by name, as a connector's signal would reach it.
    QMetaObject::invokeMethod(&receiver, "OnDisconnected", Qt::DirectConnection);
    // The lambdas hold a reference to the local list, so both connections must be cut before
    // returning. A later change in the tree would otherwise write to a list that no longer exists,
    // and the receiver is used again after this call.
    QObject::disconnect(treeConnection);
    QObject::disconnect(deviceConnection);
    return events;
}
} // namespace

class ReceiverDeviceTest : public QObject
{
    Q_OBJECT

private slots:
    void disconnectionMarksReceiverAndEachChannelDownBeforeReportingIt()
    {
        ProbeReceiver receiver(QStringLiteral("rx-1"), {QStringLiteral("1"), QStringLiteral("2")});
        receiver.Load({QStringLiteral("1"), QStringLiteral("2")});
        QCOMPARE(RecordDisconnection(receiver),
                 (QStringList{QStringLiteral("connected=false"), QStringLiteral("1/active=false"),
                              QStringLiteral("2/active=false"), QStringLiteral("Disconnected:rx-1")}));
    }

    void repeatedDisconnectionChangesNothingAndStillReportsIt()
    {
        ProbeReceiver receiver(QStringLiteral("rx-1"), {QStringLiteral("1"), QStringLiteral("2")});
        receiver.Load({QStringLiteral("1"), QStringLiteral("2")});
        RecordDisconnection(receiver);
        // The spy is attached after the changes were made and still expects all six reports,
        // because the device passes on the tree's reports later, through the event loop. They must
        // be drained and cleared here, or they would be counted against the second disconnection.
        QSignalSpy relayed(&receiver, &Device::AttributesUpdated);
        QTRY_COMPARE(relayed.count(), 3 + 3); // the load's and the first disconnection's reports
        relayed.clear();
        // The values are already false, so setting them again yields no change report, while
        // Disconnected is still emitted.
        QCOMPARE(RecordDisconnection(receiver), QStringList{QStringLiteral("Disconnected:rx-1")});
        // Gives a late relayed report time to arrive, since a count of 0 taken at once would prove
        // nothing.
        QTest::qWait(20);
        QCOMPARE(relayed.count(), 0);
    }

    void withoutChannelsOnlyConnectedChangesBeforeTheReport()
    {
        // The receiver lists no channels although Load puts channel "1" into the tree as active.
        // No "1/active=false" may appear, which shows that the disconnection goes by
        // GetAllChannels and not by the tree's contents.
        ProbeReceiver receiver(QStringLiteral("rx-2"), {});
        receiver.Load({QStringLiteral("1")});
        QCOMPARE(RecordDisconnection(receiver),
                 (QStringList{QStringLiteral("connected=false"), QStringLiteral("Disconnected:rx-2")}));
    }

    void channelWithoutAMapIsPassedOver()
    {
        // The channel without a map comes first on purpose: passing over "9" must not stop the
        // walk before it reaches "1".
        ProbeReceiver receiver(QStringLiteral("rx-3"), {QStringLiteral("9"), QStringLiteral("1")});
        receiver.Load({QStringLiteral("1")});
        QCOMPARE(RecordDisconnection(receiver),
                 (QStringList{QStringLiteral("connected=false"), QStringLiteral("1/active=false"),
                              QStringLiteral("Disconnected:rx-3")}));
        // Trying to mark the missing channel down must not create it as a side effect.
        QVERIFY(!receiver.GetAttributes()->Contains(ChannelPath(QStringLiteral("9"))));
    }

    void deviceTreeStartsWithTheDeviceSetUnderTheDeviceId()
    {
        ProbeReceiver receiver(QStringLiteral("rx-4"), {});
        QCOMPARE(receiver.GetId(), QStringLiteral("rx-4"));
        QCOMPARE(receiver.GetFamily(), QStringLiteral("probeReceiver"));
        QVERIFY(receiver.GetAttributes()->IsStatus(DeviceItem::s_sConnected));
        // The attribute is present as a status but has no value until something sets it, so null
        // here differs from false.
        QVERIFY(receiver.GetValue(DeviceItem::s_sConnected).isNull());
        QVERIFY(receiver.GetAttributes()->GetIdsList(DeviceItem::s_sChannels).isEmpty());
        QVERIFY(receiver.GetAllAntennas().isEmpty());
        QVERIFY(receiver.GetAllSlots().isEmpty());
    }

    void addingAChannelAgainKeepsItsFirstValues()
    {
        auto pTree = ReceiverDevice::GetDefaultDeviceAttributesMap(QString());
        ReceiverDevice::CreateDefaultChannelAttributesMap(QStringLiteral("famA"), QStringLiteral("uuidA"),
                                                          QStringLiteral("devA"), QStringLiteral("1"), pTree);
        pTree->SetValue(ChannelPath(QStringLiteral("1")), ChannelItem::s_sChannelName, QStringLiteral("Lead vocal"));
        // Only the channel id matches the first call. Family, UUID and device id all differ, so
        // any overwriting would show in the checks below.
        ReceiverDevice::CreateDefaultChannelAttributesMap(QStringLiteral("famB"), QStringLiteral("uuidB"),
                                                          QStringLiteral("devB"), QStringLiteral("1"), pTree);
        const auto path = ChannelPath(QStringLiteral("1"));
        QCOMPARE(pTree->GetIdsList(DeviceItem::s_sChannels), QStringList{QStringLiteral("1")});
        QCOMPARE(pTree->GetValue(path, DeviceAttributes::Item::sFamily).toString(), QStringLiteral("famA"));
        QCOMPARE(pTree->GetValue(path, ChannelItem::s_sDeviceUuid).toString(), QStringLiteral("uuidA"));
        QCOMPARE(pTree->GetValue(path, ChannelItem::s_sDeviceId).toString(), QStringLiteral("devA"));
        QCOMPARE(pTree->GetValue(path, ChannelItem::s_sChannelName).toString(), QStringLiteral("Lead vocal"));
        // Counts the top-level entries of the channel's map, so a change to the default channel
        // set has to be matched here.
        QCOMPARE(pTree->GetNestedMapAttributeItem(path, false)->Convert().toMap().size(), 54);
    }

    void antennaOfAnUnknownChannelCreatesABareChannelMap()
    {
        auto pTree = ReceiverDevice::GetDefaultDeviceAttributesMap(QString());
        ReceiverDevice::CreateDefaultChannelAntennaAttributesMap(QStringLiteral("4"), QStringLiteral("A"), pTree);
        const auto pChannel = pTree->GetNestedMapAttributeItem(ChannelPath(QStringLiteral("4")), false);
        QVERIFY(pChannel);
        // The channel gets just its id and the antenna list, not the full default set. The keys
        // are compared in ascending order.
        QCOMPARE(pChannel->Convert().toMap().keys(), (QStringList{ChannelItem::s_sAntennas, QStringLiteral("id")}));
        QCOMPARE(pTree->GetIdsList(ChannelPath(QStringLiteral("4")), ChannelItem::s_sAntennas),
                 QStringList{QStringLiteral("A")});
        QVERIFY(!pChannel->GetMapList(ChannelItem::s_sSlots));
    }
};

QTEST_GUILESS_MAIN(ReceiverDeviceTest)
#include "tst_receiverdevice.moc"
