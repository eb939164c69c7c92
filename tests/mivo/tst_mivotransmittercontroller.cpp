/*
 * Checks how the controller routes relays and requests by transmitter id. A relay whose frame
 * parses and whose target matches its source creates an unknown device through the event loop;
 * later relays go to that device. A request for a group id becomes gateway payloads at once, while
 * one for a single id goes to its device or is logged as unknown. Attribute reports wait for the
 * event loop and are merged per transmitter unless that transmitter is marked as kept. Tests
 * therefore drain posted calls before they count reports or conclude that nothing more will come.
 */
#include "TestSupport.h"
#include "TransmitterControllerTestSupport.h"

#include "MivoTransmitterController.h"
#include "MivoTransmitterDevice.h"

#include <algorithm>

#include <QMap>
#include <QSignalSpy>
#include <QtTest>

using K7V::Mivo::TransmitterController;
using K7V::Mivo::TransmitterPacketParser;
using ItemView_t = K7V::AttributeItem::ItemView_t;
using ItemViewList_t = K7V::AttributeItem::ItemViewList_t;
using namespace TxCtlTest;

// Needed to use the list as a test data column and to read it out of a recorded signal. It
// specializes a Qt template and so has to stand at global scope, outside the namespaces.
Q_DECLARE_METATYPE(ItemViewList_t)

namespace
{
// Start of the log line for an id without a device; the line continues with " - " and the id.
const QString s_sUnknownId = QStringLiteral("Cannot set config attribute for a unknown device id");

// Null pointers are kept, so sizes and indexes match those of the spy and callers have to check an
// entry before using it.
QList<K7V::DevicePayload::Ptr_t> Payloads(const QSignalSpy &spy)
{
    QList<K7V::DevicePayload::Ptr_t> payloads;
    for (const auto &args : spy)
        payloads << args.at(0).value<K7V::DevicePayload::Ptr_t>();
    return payloads;
}

/// Relays heartbeats of `source` until the controller has announced its device.
void MakeKnown(TransmitterController &controller, quint16 source, bool bSecured = false, quint16 linkId = 0)
{
    // The spy exists before the relay is sent, so the announcement cannot be missed. The frame
    // that creates a device is not passed on to it: afterwards the tree holds no heartbeat values,
    // and a test that needs some must relay another heartbeat.
    QSignalSpy added(&controller, &K7V::DeviceController::DeviceAdded);
    const QString sId = QString::number(source);
    controller.RequestSendDevicePayload(
        Relay("1001", sId, HeartbeatFrame(source, SampleHeartbeat(1), linkId, bSecured)));
    QTRY_COMPARE(added.count(), 1);
    QCOMPARE(added.at(0).at(1).toString(), sId);
}

/// Counts the posted calls an object is handed (queued signals, posted invokeMethod).
class PostedCallCounter : public QObject
{
public:
    // Keeps a reference and uses it again in the destructor, so the watched object must outlive
    // the counter. Declaring the counter after the object ensures that.
    explicit PostedCallCounter(QObject &watched) : m_watched(watched) { watched.installEventFilter(this); }
    ~PostedCallCounter() override { m_watched.removeEventFilter(this); }

    bool eventFilter(QObject *pObject, QEvent *pEvent) override
    {
        // Qt delivers queued signals and posted invocations as MetaCall events. Direct calls and
        // direct connections create no event and are not counted.
        if (pObject == &m_watched && pEvent->type() == QEvent::MetaCall)
            ++nCalls;
        // Returning true would swallow the event, and the watched object would not get the call.
        return false;
    }

    int nCalls = 0;

private:
    QObject &m_watched;
};

/// The value a report gives an item, null when it does not name it.
QVariant ReportedValue(const ItemViewList_t &report, const QString &sItem)
{
    // A report's item holds a map with the reading under "value". For an absent item the
    // conversion gives an empty map, and the lookup in it gives the null result.
    return ItemView_t::GetValue(report, sItem).toMap().value(QStringLiteral("value"));
}
} // namespace

class TestMivoTransmitterController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The family is a property of the controller; its default attributes exist but leave "family"
    // empty.
    void familyIsMivoTransmitter()
    {
        TransmitterController controller;
        QCOMPARE(controller.GetFamily(), QStringLiteral("mivoTransmitter"));
        QVERIFY(controller.GetDefaultAttributesMap());
        QCOMPARE(controller.GetDefaultAttributesMap()->GetValue(QStringLiteral("family")).toString(), QString());
    }

    // Kind 2 carries a frame for a group and kind 4 stops a broadcast. The n-th entry of
    // "commands" belongs to the n-th payload; for kind 4 the commands, expiry and link id columns
    // are not looked at.
    void groupRequestBecomesGatewayPayloads_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<ItemViewList_t>("items");
        QTest::addColumn<QList<quint32>>("kinds");
        QTest::addColumn<QList<quint16>>("commands");
        QTest::addColumn<int>("expireTime");
        QTest::addColumn<quint16>("linkId");

        const ItemView_t link("sessionLinkId", 0x1234);
        QTest::newRow("broadcast mute without expiry takes 10 s")
            << "65535" << ItemViewList_t{{"muteMode", 1}, link} << QList<quint32>{2} << QList<quint16>{0x44} << 10
            << quint16(0x1234);
        // Frames follow the order of the items. The expiry comes after both of them in the list
        // and still applies to both, so it has to be found before the first payload is built.
        QTest::newRow("group 1 power then mute, expiry 20")
            << "65280" << ItemViewList_t{{"powerMode", 2}, {"muteMode", 1}, {"broadcastExpireTime", 20}, link}
            << QList<quint32>{2, 2} << QList<quint16>{0x43, 0x44} << 20 << quint16(0x1234);
        // 65295 is 0xFF0F, the last of the sixteen groups. A missing link id becomes 0, but the
        // frame is still secured.
        QTest::newRow("group 16 without link id") << "65295" << ItemViewList_t{{"muteMode", 0}} << QList<quint32>{2}
                                                  << QList<quint16>{0x44} << 10 << quint16(0);
        // The stop item comes second and has a null value: its presence counts, not its value or
        // position, and the mute item before it is dropped.
        QTest::newRow("stop wins over everything else")
            << "65280" << ItemViewList_t{{"muteMode", 1}, {"stopBroadcast", QVariant()}, link} << QList<quint32>{4}
            << QList<quint16>{} << 0 << quint16(0);
        QTest::newRow("only link and expiry emit nothing")
            << "65280" << ItemViewList_t{link, {"broadcastExpireTime", 20}} << QList<quint32>{} << QList<quint16>{} << 0
            << quint16(0);
        // The expiry is limited to 5 to 30, and a value outside that range is moved to the nearer
        // end instead of being refused.
        QTest::newRow("expiry below 5 is clamped to 5")
            << "65535" << ItemViewList_t{{"muteMode", 1}, {"broadcastExpireTime", 1}, link} << QList<quint32>{2}
            << QList<quint16>{0x44} << 5 << quint16(0x1234);
        QTest::newRow("expiry 0 is clamped to 5")
            << "65535" << ItemViewList_t{{"muteMode", 1}, {"broadcastExpireTime", 0}, link} << QList<quint32>{2}
            << QList<quint16>{0x44} << 5 << quint16(0x1234);
        QTest::newRow("expiry 256 is clamped to 30, not cut to 0")
            << "65535" << ItemViewList_t{{"muteMode", 1}, {"broadcastExpireTime", 256}, link} << QList<quint32>{2}
            << QList<quint16>{0x44} << 30 << quint16(0x1234);
        // The limit must be applied to the full number before it is narrowed to a byte: the low
        // byte of 300 is 44, and that of 256 is 0.
        QTest::newRow("expiry 300 is clamped to 30, not cut to 44")
            << "65535" << ItemViewList_t{{"muteMode", 1}, {"broadcastExpireTime", 300}, link} << QList<quint32>{2}
            << QList<quint16>{0x44} << 30 << quint16(0x1234);
        // The comparison has to be signed. Taken as unsigned, -7 would be a huge number and end up
        // at 30 instead of 5.
        QTest::newRow("negative expiry is clamped to 5")
            << "65535" << ItemViewList_t{{"muteMode", 1}, {"broadcastExpireTime", -7}, link} << QList<quint32>{2}
            << QList<quint16>{0x44} << 5 << quint16(0x1234);
    }

    void groupRequestBecomesGatewayPayloads()
    {
        QFETCH(QString, id);
        QFETCH(ItemViewList_t, items);
        QFETCH(QList<quint32>, kinds);
        QFETCH(QList<quint16>, commands);
        QFETCH(int, expireTime);
        QFETCH(quint16, linkId);

        TransmitterController controller;
        QSignalSpy spy(&controller, &K7V::DeviceController::DevicePayloadAvailable);
        LogCapture log;
        controller.RequestSetConfig(id, items);

        // Read without waiting: payloads for a group are emitted during RequestSetConfig, as no
        // device takes part.
        const auto payloads = Payloads(spy);
        QCOMPARE(payloads.size(), kinds.size());
        for (int i = 0; i < payloads.size(); ++i)
        {
            const auto &p = payloads.at(i);
            QVERIFY(p);
            QCOMPARE(p->nKind, kinds.at(i));
            QCOMPARE(p->sSourceId, QStringLiteral("0"));
            QCOMPARE(p->sPeerId, id);
            QVERIFY(p->targetDeviceIds.isEmpty());
            // A stop payload has no frame, so the checks of expiry and frame fields below do not
            // apply to it.
            if (p->nKind == 4)
            {
                QVERIFY(p->data.isEmpty());
                QVERIFY(p->settings.isEmpty());
                continue;
            }
            QCOMPARE(p->settings.value("broadcastExpireTime").toInt(), expireTime);
            const ParsedFrame_t f = ParseFrame(p->data);
            QVERIFY(f.bParsed);
            QCOMPARE(quint16(f.command), commands.at(i));
            QVERIFY(f.bSecured);
            QCOMPARE(f.linkId, linkId);
            QCOMPARE(f.destinationId, quint16(id.toUInt()));
            // The group id doubles as transaction id, so two frames of one request carry the same
            // one.
            QCOMPARE(f.transactionId, quint16(id.toUInt()));
        }
        QCOMPARE(log.Count(s_sUnknownId), 0);
        // A request that holds just link id and expiry is legal and must pass without a warning.
        if (kinds.isEmpty())
            QCOMPARE(log.Lines(), QStringList());
    }

    void groupRequestForOtherKeyWarnsAndSendsNothing()
    {
        TransmitterController controller;
        QSignalSpy spy(&controller, &K7V::DeviceController::DevicePayloadAvailable);
        LogCapture log;
        controller.RequestSetConfig("65280", ItemViewList_t{{"frequency", 500000}, {"sessionLinkId", 7}});
        QCOMPARE(spy.count(), 0);
        QCOMPARE(log.Count("frequency"), 1);
        // The other items of the same request still go out.
        controller.RequestSetConfig("65280", ItemViewList_t{{"frequency", 500000}, {"muteMode", 1}});
        // The count covers both requests: the first sent nothing, so the single payload is the
        // second one's mute frame.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(log.Count("frequency"), 2);
    }

    void requestForUnknownSingleIdLogsAndSendsNothing_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("unknown transmitter") << "258";
        QTest::newRow("not a number") << "abc";
        // The low 16 bits of 131071 are 0xFFFF: the id must not turn into "every transmitter".
        QTest::newRow("above 16 bits") << "131071";
        // 65296 is 0xFF10, one above the last group, and is therefore treated like an unknown
        // single transmitter.
        QTest::newRow("group id out of the group range") << "65296";
    }

    void requestForUnknownSingleIdLogsAndSendsNothing()
    {
        QFETCH(QString, id);
        TransmitterController controller;
        QSignalSpy spy(&controller, &K7V::DeviceController::DevicePayloadAvailable);
        LogCapture log;
        controller.RequestSetConfig(id, {}, "muteMode", 1);
        // The log is checked right after the call, so the unknown id has to be noticed there and
        // not in a posted step.
        QCOMPARE(log.Count(s_sUnknownId + " - " + id), 1);
        // Gives a payload that was wrongly posted the chance to arrive before the count is read.
        QCoreApplication::processEvents();
        QCOMPARE(spy.count(), 0);
    }

    // Unlike config requests, commands have no group form. The request is dropped without a
    // payload and without a log line.
    void commandForGroupIdDoesNothing()
    {
        TransmitterController controller;
        QSignalSpy spy(&controller, &K7V::DeviceController::DevicePayloadAvailable);
        LogCapture log;
        controller.RequestSendCommand("65535", {}, "identifyMe", true);
        QCoreApplication::processEvents();
        QCOMPARE(spy.count(), 0);
        QCOMPARE(log.Lines(), QStringList());
    }

    void relayFromUnknownTransmitterCreatesOneDevice()
    {
        TransmitterController controller;
        QSignalSpy added(&controller, &K7V::DeviceController::DeviceAdded);
        QSignalSpy updated(&controller, &K7V::DeviceController::AttributesUpdated);
        // Two relays of the same id before the first device is announced: one device only.
        controller.RequestSendDevicePayload(Relay("1001", "258", HeartbeatFrame(258, SampleHeartbeat(1))));
        // Device 258 is still being created at this point, so the controller has to remember the
        // pending id or this relay would start a second one.
        controller.RequestSendDevicePayload(Relay("1002", "258", HeartbeatFrame(258, SampleHeartbeat(1))));
        QTRY_COMPARE(added.count(), 1);
        QCOMPARE(added.at(0).at(0).toString(), QStringLiteral("mivoTransmitter"));
        QCOMPARE(added.at(0).at(1).toString(), QStringLiteral("258"));
        QVERIFY(controller.HasDevice("258"));
        // Neither of the two frames reached the device.
        QVERIFY(TestSupport::RunPostedCalls());
        // A null value shows that the relays which arrived before the announcement were used for
        // creating the device and not queued for it.
        QCOMPARE(controller.GetAttributes("258")->GetValue("heartbeatCounter"), QVariant());

        controller.RequestSendDevicePayload(Relay("1001", "258", HeartbeatFrame(258, SampleHeartbeat(2))));
        QTRY_COMPARE(controller.GetAttributes("258")->GetValue("heartbeatCounter").toUInt(), 2u);
        QTRY_VERIFY(updated.count() > 0);
        QCOMPARE(added.count(), 1);
    }

    // The controller hands the choice to the transmitter's device; an unknown id changes nothing.
    void rssiListReportingReachesTheDevice()
    {
        TransmitterController controller;
        MakeKnown(controller, 258);
        // False tells the caller that no device with this id exists.
        QVERIFY(!controller.SetRssiListReported("999", false));
        QSignalSpy updated(&controller, &K7V::DeviceController::AttributesUpdated);
        // A new counter per pass makes it possible to tell the report of this pass's heartbeat
        // from an older one.
        quint16 counter = 2;
        // Starting with false and going back to true shows that the list can be switched off and
        // on again.
        for (const bool bReported : {false, true})
        {
            QVERIFY(controller.SetRssiListReported("258", bReported));
            updated.clear();
            controller.RequestSendDevicePayload(Relay("1001", "258", HeartbeatFrame(258, SampleHeartbeat(counter))));
            const auto lastReport = [&updated] {
                return updated.isEmpty() ? ItemViewList_t() : updated.last().at(2).value<ItemViewList_t>();
            };
            // Waits until the latest report names a counter, because the RSSI summary can be
            // reported separately and without one.
            QTRY_VERIFY(!ReportedValue(lastReport(), "heartbeatCounter").isNull());
            const ItemViewList_t report = lastReport();
            QCOMPARE(ReportedValue(report, "heartbeatCounter").toUInt(), uint(counter));
            const bool bHasList = std::any_of(report.cbegin(), report.cend(),
                                              [](const ItemView_t &item) { return item.sItem == "rssiList"; });
            QCOMPARE(bHasList, bReported);
            ++counter;
        }
    }

    void relayThatDoesNotParseCreatesNothing_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QByteArray>("data");

        const QByteArray good = HeartbeatFrame(258, SampleHeartbeat(1));
        // Puts two bytes before and two after a frame. The wrapping stays intact, so a row is
        // rejected for the damage to its frame and not for a broken relay.
        const auto relay = [](const QByteArray &frame) { return QByteArray("\x01\xC0", 2) + frame + QByteArray(2, 0); };
        QByteArray badCrc = good;
        // The checksum is the frame's last two bytes, which are overwritten here while the
        // contents stay unchanged.
        badCrc[badCrc.size() - 1] = 0x12;
        badCrc[badCrc.size() - 2] = 0x34;
        QByteArray badType = good;
        badType[0] = 0x09;

        QTest::newRow("empty relay") << "258" << QByteArray();
        // Four bytes are just the two before and the two after, with no room for a frame between
        // them.
        QTest::newRow("relay of 4 bytes") << "258" << QByteArray("\x01\x02\x03\x04", 4);
        QTest::newRow("frame of 13 bytes") << "258" << relay(good.left(13));
        QTest::newRow("wrong checksum") << "258" << relay(badCrc);
        QTest::newRow("unknown frame type") << "258" << relay(badType);
        // In this row and the next three the target equals the frame's source, so the source range
        // alone causes the rejection: 0, the groups and the ids above them cannot be a
        // transmitter.
        QTest::newRow("source 0 (the host)") << "0" << relay(HeartbeatFrame(0, SampleHeartbeat(1)));
        QTest::newRow("source group 1") << "65280" << relay(HeartbeatFrame(0xFF00, SampleHeartbeat(1)));
        QTest::newRow("source above the groups") << "65296" << relay(HeartbeatFrame(0xFF10, SampleHeartbeat(1)));
        QTest::newRow("broadcast source") << "65535" << relay(HeartbeatFrame(0xFFFF, SampleHeartbeat(1)));
        QTest::newRow("target other than the source") << "259" << relay(good);
        // "0258" is the number 258 but not its usual text. Since devices are held by their text
        // id, accepting it would allow two entries for one transmitter.
        QTest::newRow("target not in canonical form") << "0258" << relay(good);
    }

    void relayThatDoesNotParseCreatesNothing()
    {
        QFETCH(QString, target);
        QFETCH(QByteArray, data);
        TransmitterController controller;
        QSignalSpy added(&controller, &K7V::DeviceController::DeviceAdded);
        // Relay() supplies gateway and target; its data is then replaced as a whole so that even
        // an empty relay can be tested.
        auto pPayload = Relay("1001", target, {});
        pPayload->data = data;
        controller.RequestSendDevicePayload(pPayload);
        // A real relay after it is announced: the garbage is queued before it and made nothing.
        controller.RequestSendDevicePayload(Relay("1001", "4660", HeartbeatFrame(4660, SampleHeartbeat(1))));
        QTRY_COMPARE(added.count(), 1);
        // Runs whatever is still posted after the first announcement, so a late device made from
        // the bad relay would be counted below.
        QVERIFY(TestSupport::RunPostedCalls());
        QCOMPARE(added.count(), 1);
        QCOMPARE(controller.GetDeviceIds(), QStringList{"4660"});
    }

    // The target list, not the source inside the frame, picks the receivers. With the list
    // cleared, the frame of 258 with counter 9 goes to the devices of both 258 and 300.
    void relayWithoutTargetsReachesEveryDeviceAndCreatesNothing()
    {
        TransmitterController controller;
        MakeKnown(controller, 258);
        MakeKnown(controller, 300);
        QSignalSpy added(&controller, &K7V::DeviceController::DeviceAdded);
        auto pPayload = Relay("1001", "258", HeartbeatFrame(258, SampleHeartbeat(9)));
        pPayload->targetDeviceIds.clear();
        controller.RequestSendDevicePayload(pPayload);
        QTRY_COMPARE(controller.GetAttributes("258")->GetValue("heartbeatCounter").toUInt(), 9u);
        // The device of 300 gets it as well (it books the gateway's RSSI).
        QTRY_COMPARE(controller.GetAttributes("300")->GetValue("heartbeatCounter").toUInt(), 9u);
        QCOMPARE(added.count(), 0);
    }

    // The first row stresses merging for one transmitter, the second keeps 40 × 25 = 1000
    // heartbeats of different transmitters apart.
    void reportsWaitingForTheThreadAreMergedPerTransmitter_data()
    {
        QTest::addColumn<int>("transmitters");
        QTest::addColumn<int>("heartbeats");
        QTest::newRow("one transmitter, 400 heartbeats") << 1 << 400;
        QTest::newRow("40 transmitters, 25 heartbeats each, from three gateways") << 40 << 25;
    }

    void reportsWaitingForTheThreadAreMergedPerTransmitter()
    {
        QFETCH(int, transmitters);
        QFETCH(int, heartbeats);
        TransmitterController controller;
        QList<quint16> sources;
        for (int i = 0; i < transmitters; ++i)
        {
            sources << quint16(300 + i);
            MakeKnown(controller, sources.last());
        }
        // Finishes what creating the devices has posted, so that the counters installed below
        // start from a quiet state.
        QVERIFY(TestSupport::RunPostedCalls());

        // A listener on the thread, as the stores are: every report reaches it as a posted call.
        QObject listener;
        QList<std::pair<QString, ItemViewList_t>> taken;
        connect(
            &controller, &K7V::DeviceController::AttributesUpdated, &listener,
            [&taken](const QString &, const QString &sId, const ItemViewList_t &report) {
                taken.append({sId, report});
            },
            Qt::QueuedConnection);
        // Installed after setup, so the calls that announced the devices are not included.
        PostedCallCounter controllerCalls(controller);
        PostedCallCounter listenerCalls(listener);

        // The thread is held busy: every heartbeat arrives before any report could be taken.
        for (int n = 0; n < heartbeats; ++n)
        {
            const quint16 counter = quint16(10 + n);
            for (quint16 source : std::as_const(sources))
                controller.RequestSendDevicePayload(Relay(QString::number(1001 + n % 3), QString::number(source),
                                                          HeartbeatFrame(source, SampleHeartbeat(counter, n % 2)),
                                                          qint8(-40 - n % 20)));
        }
        // An empty list proves that no report was delivered while the loop ran.
        QVERIFY(taken.isEmpty());

        // What the listener holds once every report is taken: each item as its last view gives it.
        QMap<QString, QMap<QString, QVariant>> shown;
        // Applies the reports in the order they came, so a later view of an item replaces an
        // earlier one. Nested views are left out, as their item name alone does not identify them.
        const auto fold = [&taken, &shown] {
            for (const auto &[sId, report] : std::as_const(taken))
                for (const auto &view : report)
                    if (view.nestedItems.isEmpty())
                        shown[sId][view.sItem] = view.value.toMap().value(QStringLiteral("value"));
        };
        // 409 for 400 heartbeats and 34 for 25, as the counters start at 10.
        const auto lastCounter = uint(10 + heartbeats - 1);
        // Rebuilds the picture from all reports taken so far on each poll. The size check matters:
        // without it, transmitters that have not reported yet would go unnoticed.
        const auto allLatest = [&] {
            shown.clear();
            fold();
            return shown.size() == transmitters && std::all_of(shown.cbegin(), shown.cend(), [&](const auto &items) {
                       return items.value("heartbeatCounter").toUInt() == lastCounter;
                   });
        };
        QTRY_VERIFY(allLatest());
        // The counters may be complete before the RSSI summaries have been delivered, so the rest
        // is drained before calls are counted and summaries compared.
        QVERIFY(TestSupport::RunPostedCalls());

        // However many heartbeats came, the controller was handed a delivery or two (the
        // heartbeats' reports, then the RSSI summaries its devices relay from their trees) and the
        // listener one report per transmitter and delivery, never one per heartbeat.
        QVERIFY2(controllerCalls.nCalls <= 3, qPrintable(QString::number(controllerCalls.nCalls)));
        // For 40 transmitters this allows 120 reports where one per heartbeat would make 1000; for
        // one transmitter it allows 3 instead of 400.
        QVERIFY2(listenerCalls.nCalls <= 3 * transmitters, qPrintable(QString::number(listenerCalls.nCalls)));
        // Each posted call to the listener is one report, so equal numbers show that none was
        // counted without being taken.
        QCOMPARE(listenerCalls.nCalls, int(taken.size()));

        // Folded again because reports may have come in after the last poll.
        shown.clear();
        fold();
        // The last heartbeat index decides: 399 gives 1 for the single transmitter, 24 gives 0 for
        // the forty.
        const auto lastMute = uint((heartbeats - 1) % 2);
        for (quint16 source : std::as_const(sources))
        {
            const QString sId = QString::number(source);
            const auto pTree = controller.GetAttributes(sId);
            const auto &items = shown[sId];
            // The latest heartbeat's state, as the transmitter's tree holds it.
            QCOMPARE(items.value("heartbeatCounter").toUInt(), lastCounter);
            QCOMPARE(pTree->GetValue("heartbeatCounter").toUInt(), lastCounter);
            QCOMPARE(items.value("muteMode").toUInt(), lastMute);
            QCOMPARE(pTree->GetValue("muteMode").toUInt(), lastMute);
            QCOMPARE(items.value("inMivoRange").toBool(), true);
            QCOMPARE(items.value("maxRssi"), pTree->GetValue("maxRssi"));
            QCOMPARE(items.value("maxRssiGatewayId"), pTree->GetValue("maxRssiGatewayId"));
        }
    }

    void waitingReportGoesBeforeTheTransmitterIsRemoved()
    {
        TransmitterController controller;
        QStringList events;
        // Sender and receiver are the same object on one thread, so these connections are direct
        // and the list shows the order of emission.
        connect(&controller, &K7V::DeviceController::DeviceAdded, &controller,
                [&events](const QString &, const QString &sId) { events << "added " + sId; });
        connect(
            &controller, &K7V::DeviceController::AttributesUpdated, &controller,
            [&events](const QString &, const QString &sId, const ItemViewList_t &report) {
                events << QStringLiteral("report %1 %2").arg(sId, ReportedValue(report, "heartbeatCounter").toString());
            });
        connect(&controller, &K7V::DeviceController::DeviceRemoved, &controller,
                [&events](const QString &, const QString &sId) { events << "removed " + sId; });
        MakeKnown(controller, 258);
        controller.RequestSendDevicePayload(Relay("1001", "258", HeartbeatFrame(258, SampleHeartbeat(5))));
        controller.RequestSendDevicePayload(Relay("1001", "258", HeartbeatFrame(258, SampleHeartbeat(6))));
        // Two heartbeats are waiting here. Removal has to bring out their merged report, with
        // counter 6, before it announces itself; otherwise the last state would be lost or arrive
        // for a transmitter that listeners have already dropped.
        controller.RemoveDevice("258", false);
        QVERIFY(TestSupport::RunPostedCalls());
        QCOMPARE(events, (QStringList{"added 258", "report 258 6", "removed 258"}));
    }

    void everyReportOfAKeptTransmitterReachesTheListenerInOrder()
    {
        // A heartbeat log needs each heartbeat's report: those of a kept transmitter wait one by
        // one, the others' are still merged.
        TransmitterController controller;
        MakeKnown(controller, 258);
        MakeKnown(controller, 259);
        QVERIFY(TestSupport::RunPostedCalls());
        QStringList events;
        connect(&controller, &K7V::DeviceController::AttributesUpdated, &controller,
                [&events](const QString &, const QString &sId, const ItemViewList_t &report) {
                    const QVariant counter = ReportedValue(report, "heartbeatCounter");
                    // Reports with just the RSSI summary have no counter and are left out, which
                    // keeps the expected list to heartbeats.
                    if (!counter.isNull())
                        events << QStringLiteral("report %1 %2").arg(sId, counter.toString());
                });
        // Sends one heartbeat per source before moving to the next counter, so the two
        // transmitters' frames arrive interleaved.
        const auto heartbeats = [&controller](int nFirst, int nLast, const QList<quint16> &sources) {
            for (int counter = nFirst; counter <= nLast; ++counter)
                for (quint16 source : sources)
                    controller.RequestSendDevicePayload(
                        Relay("1001", QString::number(source), HeartbeatFrame(source, SampleHeartbeat(counter))));
        };

        controller.SetEveryOneKept("258", true);
        heartbeats(5, 7, {258, 259});
        QVERIFY(TestSupport::RunPostedCalls());
        // The kept 258 yields 5, 6 and 7 in order, while 259 yields only its latest, 7. Order is
        // kept within a transmitter; the interleaving between the two is not.
        QCOMPARE(events, (QStringList{"report 258 5", "report 258 6", "report 258 7", "report 259 7"}));

        events.clear();
        // Turning it off restores merging for later reports: 8 is replaced by 9 before delivery.
        controller.SetEveryOneKept("258", false);
        heartbeats(8, 9, {258});
        QVERIFY(TestSupport::RunPostedCalls());
        QCOMPARE(events, QStringList{"report 258 9"});
    }

    void singleRequestReachesTheDeviceAsItsFrame_data() { AddPlainAndSecuredRows(); }

    void singleRequestReachesTheDeviceAsItsFrame()
    {
        QFETCH(bool, secured);
        TransmitterController controller;
        MakeKnown(controller, 258, secured, 0x0BEE);
        // The second heartbeat is the one the device processes. It must have taken effect before
        // the request, because the device secures its frames according to what it last heard.
        controller.RequestSendDevicePayload(
            Relay("1001", "258", HeartbeatFrame(258, SampleHeartbeat(2), 0x0BEE, secured)));
        QTRY_COMPARE(controller.GetAttributes("258")->GetValue("isSecured").toBool(), secured);

        QSignalSpy spy(&controller, &K7V::DeviceController::DevicePayloadAvailable);
        // The link id stands after the item it applies to, so its place in the list must not
        // matter.
        controller.RequestSetConfig("258", ItemViewList_t{{"muteMode", 1}, {"sessionLinkId", 0x0BEE}});
        QTRY_COMPARE(spy.count(), 1);
        const auto pPayload = Payloads(spy).at(0);
        QCOMPARE(pPayload->nKind, 3u);
        QCOMPARE(pPayload->sSourceId, QStringLiteral("258"));
        const ParsedFrame_t f = ParseFrame(pPayload->data);
        QVERIFY(f.bParsed);
        QCOMPARE(f.command, CommandId_e::MuteModeSet);
        QCOMPARE(f.bSecured, secured);
        // The plain row expects 0 although the request names 0x0BEE: the link id is used in
        // secured frames only.
        QCOMPARE(f.linkId, quint16(secured ? 0x0BEE : 0));
        QCOMPARE(f.destinationId, quint16(258));
        QCOMPARE(f.payload, QByteArray(1, '\x01'));
        // Sending does not settle the request. It stays pending in the tree until a heartbeat
        // confirms it or it times out.
        QCOMPARE(controller.GetAttributes("258")->GetRequestedValue("muteMode").toUInt(), 1u);
    }
};

QTEST_GUILESS_MAIN(TestMivoTransmitterController)
#include "tst_mivotransmittercontroller.moc"
