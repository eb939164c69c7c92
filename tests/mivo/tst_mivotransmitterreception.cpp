/*
 * Drives one transmitter device per test run with relayed frames and checks what ends up in its
 * attribute tree. Relay wraps a frame with the gateway id, the RSSI and, if given, the channel;
 * the device books that reading first and then looks at the frame, where the duplicate filter
 * decides whether a heartbeat is applied. Time comes from a manual clock, so ages and timeouts
 * move only when a test calls Advance. Heartbeat reports are read straight after the call, whereas
 * changes of the tree itself are reported later through the event loop, so tests that count those
 * have to wait.
 */
#include "TransmitterDeviceTestSupport.h"

#include "MapListAttributeItem.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

using namespace TxTest;

namespace
{
// A null result is how the tests recognise an attribute that has not been set yet, as opposed to
// one set to false or 0.
QVariant Value(const QSharedPointer<TransmitterDevice> &pDevice, const QString &key)
{
    return pDevice->GetAttributes()->GetValue(key);
}

// The ids come in list order, and comparing two QStringLists is sensitive to order, so the checks
// on this result also fix the order of the entries.
QStringList RssiIds(const QSharedPointer<TransmitterDevice> &pDevice)
{
    return pDevice->GetAttributes()->GetIdsList(QStringLiteral("rssiList"));
}

// The path has one step, the list name plus the gateway id, which selects the entry; the key is
// then looked up inside that entry.
QVariant RssiValue(const QSharedPointer<TransmitterDevice> &pDevice, const QString &gatewayId, const QString &key)
{
    return pDevice->GetAttributes()->GetValue({{QStringLiteral("rssiList"), gatewayId}}, key);
}

// A relayed frame that is not a heartbeat: an identify frame echoed back.
QByteArray OtherFrame()
{
    // Used where only the booking of the reading matters: such a frame neither starts the in-range
    // period nor moves the duplicate filter.
    return TransmitterPacketBuilder::BuildIdentifyMeFramePacket(s_wTransmitterId, 0, 5, 0, false);
}
} // namespace

class MivoTransmitterReceptionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Has to run before the first test, because the signal spies below record arguments by meta
    // type and the tests convert them back.
    void initTestCase() { K7V::AttributeItem::RegisterMetaTypes(); }

    void deviceTakesTheConnectorIdAndStaysConnected()
    {
        auto pDevice = MakeDevice(TransmitterClock::CreateManual(s_start));
        QCOMPARE(pDevice->GetId(), QStringLiteral("258"));
        QCOMPARE(pDevice->GetFamily(), QStringLiteral("mivoTransmitter"));
        QVERIFY(pDevice->Init());
        QVERIFY(pDevice->IsConnected());
        QVERIFY(!pDevice->IsUpdateable());
        QCOMPARE(pDevice->GetConnector()->GetId(), QStringLiteral("258"));
        QCOMPARE(pDevice->GetConnector()->GetProtocol(), QStringLiteral("dummy"));
        // Null, not false: until a heartbeat has been accepted the range is unknown. False appears
        // only after a transmitter that was in range has timed out.
        QVERIFY(Value(pDevice, QStringLiteral("inMivoRange")).isNull());
    }

    // Both gateways relay the same frame, so the second relay is a repeat for the duplicate filter
    // and still has to be booked. -60 is greater than -70, so the summary takes id 9002 together
    // with its channel 15.
    void twoGatewaysGiveTwoEntriesAndTheStrongerIsBest()
    {
        auto pClock = TransmitterClock::CreateManual(s_start);
        auto pDevice = MakeDevice(pClock);
        const QByteArray frame = HeartbeatFrame(SampleHeartbeat(3, 10));
        pDevice->RequestSendDevicePayload(Relay(QStringLiteral("9001"), -70, frame, 11));
        // Separates the two readings in time, so that the timestamp checks can tell whether a
        // relay stamps its own entry alone: 9001 must stay at s_start while 9002 gets 20 ms more.
        pClock->Advance(20);
        pDevice->RequestSendDevicePayload(Relay(QStringLiteral("9002"), -60, frame, 15));

        QCOMPARE(RssiIds(pDevice), (QStringList{QStringLiteral("9001"), QStringLiteral("9002")}));
        QCOMPARE(RssiValue(pDevice, QStringLiteral("9001"), QStringLiteral("rssi")).toInt(), -70);
        QCOMPARE(RssiValue(pDevice, QStringLiteral("9001"), QStringLiteral("rfChannel")).toUInt(), 11u);
        QCOMPARE(RssiValue(pDevice, QStringLiteral("9001"), QStringLiteral("timestamp")).toDateTime(), s_start);
        QCOMPARE(RssiValue(pDevice, QStringLiteral("9002"), QStringLiteral("rssi")).toInt(), -60);
        QCOMPARE(RssiValue(pDevice, QStringLiteral("9002"), QStringLiteral("timestamp")).toDateTime(),
                 s_start.addMSecs(20));
        QCOMPARE(Value(pDevice, QStringLiteral("maxRssi")).toInt(), -60);
        QCOMPARE(Value(pDevice, QStringLiteral("maxRssiGatewayId")).toString(), QStringLiteral("9002"));
        QCOMPARE(Value(pDevice, QStringLiteral("maxRssiGatewayRfChannel")).toUInt(), 15u);
    }

    void bestGatewayNeedsAStrictlyGreaterRssi_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<QString>("best");
        QTest::newRow("tie goes to the earlier entry") << -60 << -60 << QStringLiteral("9001");
        QTest::newRow("second stronger by one") << -61 << -60 << QStringLiteral("9002");
        QTest::newRow("first stronger") << -50 << -60 << QStringLiteral("9001");
        // 127 is the top of the qint8 range. The reading is kept without wrapping, and the tie
        // still goes to the first entry.
        QTest::newRow("strongest reading") << 127 << 127 << QStringLiteral("9001");
    }

    void bestGatewayNeedsAStrictlyGreaterRssi()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(QString, best);
        auto pDevice = MakeDevice(TransmitterClock::CreateManual(s_start));
        // Books the readings directly, without a frame. The columns are int, so values in the rows
        // must stay within -128 to 127 to survive the cast.
        pDevice->UpdateRssi(QStringLiteral("9001"), qint8(first), 11);
        pDevice->UpdateRssi(QStringLiteral("9002"), qint8(second), 15);
        QCOMPARE(Value(pDevice, QStringLiteral("maxRssiGatewayId")).toString(), best);
        QCOMPARE(Value(pDevice, QStringLiteral("maxRssi")).toInt(), qMax(first, second));
        // The channel must belong to the winning entry and not to the one booked last: with -50
        // and -60, gateway 9002 is booked last but 11 is expected.
        QCOMPARE(Value(pDevice, QStringLiteral("maxRssiGatewayRfChannel")).toUInt(),
                 best == QLatin1String("9001") ? 11u : 15u);
    }

    // -128 is the value the maximum starts from, and a gateway must be strictly above it to be
    // named. A lone reading of -128 is therefore listed, yet the summary has an empty id and
    // channel 0.
    void readingsAtTheFloorNameNoGateway()
    {
        auto pDevice = MakeDevice(TransmitterClock::CreateManual(s_start));
        pDevice->UpdateRssi(QStringLiteral("9001"), -128, 11);
        QCOMPARE(RssiIds(pDevice), QStringList{QStringLiteral("9001")});
        QCOMPARE(Value(pDevice, QStringLiteral("maxRssi")).toInt(), -128);
        QCOMPARE(Value(pDevice, QStringLiteral("maxRssiGatewayId")).toString(), QString());
        QCOMPARE(Value(pDevice, QStringLiteral("maxRssiGatewayRfChannel")).toUInt(), 0u);
    }

    // The age limit is inclusive: an entry goes when its age exceeds 10000 ms, so the two rows sit
    // one millisecond either side of the edge.
    void entriesOlderThanTenSecondsDropOutOnTheNextRelay_data()
    {
        QTest::addColumn<qint64>("age");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("best");
        QTest::newRow("exactly 10000 ms is fresh")
            << qint64(10000) << QStringList{QStringLiteral("9001"), QStringLiteral("9002")} << QStringLiteral("9001");
        QTest::newRow("10001 ms is stale")
            << qint64(10001) << QStringList{QStringLiteral("9002")} << QStringLiteral("9002");
    }

    // Stale entries are removed while a relay is being booked, not by a timer, so the list is read
    // once before and once after the second relay.
    void entriesOlderThanTenSecondsDropOutOnTheNextRelay()
    {
        QFETCH(qint64, age);
        QFETCH(QStringList, ids);
        QFETCH(QString, best);
        auto pClock = TransmitterClock::CreateManual(s_start);
        auto pDevice = MakeDevice(pClock);
        pDevice->RequestSendDevicePayload(Relay(QStringLiteral("9001"), -50, OtherFrame(), 11));
        pClock->Advance(age);
        // Between relays a stale entry stays in the list.
        QCOMPARE(RssiIds(pDevice), QStringList{QStringLiteral("9001")});
        // At -90 this gateway loses to the -50 of 9001 as long as that entry is listed. It becomes
        // best only if the old entry was removed before the summary was worked out.
        pDevice->RequestSendDevicePayload(Relay(QStringLiteral("9002"), -90, OtherFrame(), 15));
        QCOMPARE(RssiIds(pDevice), ids);
        QCOMPARE(Value(pDevice, QStringLiteral("maxRssiGatewayId")).toString(), best);
    }

    // The seeds are fixed, so a failing row replays the same sequence of relays.
    void listAndBestFollowEveryRelayOfManyGateways_data()
    {
        QTest::addColumn<int>("gateways");
        QTest::addColumn<uint>("seed");
        QTest::newRow("3 gateways") << 3 << 1u;
        QTest::newRow("8 gateways") << 8 << 2u;
        QTest::newRow("32 gateways") << 32 << 3u;
    }

    // Readings rise, fall and tie, and gateways fall silent and come back: after every relay the
    // list holds the fresh gateways in the order they were first heard, each with its last
    // reading, and the summary names the first of the highest, as a plain walk over the list finds.
    void listAndBestFollowEveryRelayOfManyGateways()
    {
        QFETCH(int, gateways);
        QFETCH(uint, seed);
        // One row of the reference list that the device is compared with. The list keeps the order
        // in which gateways were first heard, which decides ties.
        struct Entry_t
        {
            QString id;
            int rssi = 0;
            uint channel = 0;
            qint64 stampMs = 0;
        };
        QList<Entry_t> expected;
        QRandomGenerator random(seed);
        auto pClock = TransmitterClock::CreateManual(s_start);
        auto pDevice = MakeDevice(pClock);
        for (int step = 0; step < 1500; ++step)
        {
            // A window of half the gateways is heard at a time, and it moves every 300 relays.
            const int first = (step / 300) * qMax(1, gateways / 4);
            // With 8 gateways the window starts at 0, 2, 4, 6 and 8 over the 1500 steps and the
            // offset is 0 to 4; in the second window indices 2 to 6 are heard. The modulo brings
            // the last windows back to gateways that had fallen silent.
            const int gateway = (first + int(random.bounded(qMax(1, gateways / 2 + 1)))) % gateways;
            const QString id = QString::number(9001 + gateway);
            // About one reading in ten is at the floor, where it cannot win. The others take one
            // of six values from -40 down to -55, few enough that ties for the highest are common.
            const int rssi = random.bounded(10) == 0 ? -128 : -40 - 3 * int(random.bounded(6));
            const uint channel = random.bounded(40u);
            // Most steps move 0 to 399 ms. About one in fifty jumps by exactly the age limit: the
            // entry of the previous step is then 10000 ms old and stays, while one that was
            // already 1 ms old before the jump goes.
            pClock->Advance(random.bounded(50) == 0 ? 10000 : qint64(random.bounded(400)));
            pDevice->UpdateRssi(id, qint8(rssi), quint8(channel));

            // Read after Advance and with no further move of the clock, so it is the same instant
            // at which the device stamped the reading.
            const qint64 nowMs = pClock->NowMs();
            // A known gateway is overwritten where it stands and a new one goes to the end, so a
            // fresh reading never changes the order.
            auto it = std::find_if(expected.begin(), expected.end(), [&](const Entry_t &e) { return e.id == id; });
            if (it == expected.end())
                it = expected.insert(expected.end(), Entry_t{id});
            *it = {id, rssi, channel, nowMs};
            // Removal comes after the new reading is stored. A gateway last heard 10400 ms ago and
            // heard again now has age 0 at this point, so it keeps its old place instead of moving
            // to the end.
            expected.removeIf([nowMs](const Entry_t &e) { return nowMs - e.stampMs > 10000; });
            // Starting at -128 with a strict comparison gives the expected result for both special
            // cases: the first of equal readings wins, and a list holding nothing but floor
            // readings yields an empty id and channel 0.
            int best = -128;
            QString bestId;
            uint bestChannel = 0;
            QStringList ids;
            for (const Entry_t &e : std::as_const(expected))
            {
                ids << e.id;
                if (e.rssi > best)
                {
                    best = e.rssi;
                    bestId = e.id;
                    bestChannel = e.channel;
                }
            }

            // Comparing the ids first also ensures that each lookup by id below finds an entry.
            QCOMPARE(RssiIds(pDevice), ids);
            for (const Entry_t &e : std::as_const(expected))
            {
                QCOMPARE(RssiValue(pDevice, e.id, QStringLiteral("rssi")).toInt(), e.rssi);
                QCOMPARE(RssiValue(pDevice, e.id, QStringLiteral("rfChannel")).toUInt(), e.channel);
                QCOMPARE(RssiValue(pDevice, e.id, QStringLiteral("timestamp")).toDateTime().toMSecsSinceEpoch(),
                         e.stampMs);
            }
            QCOMPARE(Value(pDevice, QStringLiteral("maxRssi")).toInt(), best);
            QCOMPARE(Value(pDevice, QStringLiteral("maxRssiGatewayId")).toString(), bestId);
            QCOMPARE(Value(pDevice, QStringLiteral("maxRssiGatewayRfChannel")).toUInt(), bestChannel);
        }
    }

    // Relay is called without its channel argument. The reading still counts, so 9001 is best at
    // -50 with channel 0, the same channel the summary shows when no gateway is named.
    void relayWithoutChannelSettingBooksChannelZero()
    {
        auto pDevice = MakeDevice(TransmitterClock::CreateManual(s_start));
        pDevice->RequestSendDevicePayload(Relay(QStringLiteral("9001"), -50, OtherFrame()));
        QCOMPARE(RssiValue(pDevice, QStringLiteral("9001"), QStringLiteral("rfChannel")).toUInt(), 0u);
        QCOMPARE(Value(pDevice, QStringLiteral("maxRssiGatewayRfChannel")).toUInt(), 0u);
    }

    // The reading is booked before the frame is parsed, so a damaged frame loses its content but
    // still tells how well the gateway hears the transmitter.
    void unparsableFrameStillBooksTheRssi()
    {
        LogCapture log;
        auto pDevice = MakeDevice(TransmitterClock::CreateManual(s_start));
        QSignalSpy spy(pDevice.data(), &K7V::Device::AttributesUpdated);
        pDevice->RequestSendDevicePayload(Relay(QStringLiteral("9001"), -42, QByteArray("short"), 3));
        QCOMPARE(RssiIds(pDevice), QStringList{QStringLiteral("9001")});
        QCOMPARE(Value(pDevice, QStringLiteral("maxRssi")).toInt(), -42);
        QVERIFY(log.Contains(QStringLiteral("Invalid MIVO Transmitter frame packet - 258")));
        QVERIFY(HeartbeatReports(spy).isEmpty());
        // The summary leaves through the tree's own report.
        QTRY_COMPARE(spy.count(), 1);
    }

    void payloadOfAnotherKindChangesNothing_data()
    {
        QTest::addColumn<quint32>("kind");
        QTest::newRow("2") << 2u;
        QTest::newRow("3") << 3u;
        QTest::newRow("4") << 4u;
    }

    // The kind is checked before anything is unpacked, so neither the reading nor the heartbeat
    // gets through.
    void payloadOfAnotherKindChangesNothing()
    {
        QFETCH(quint32, kind);
        LogCapture log;
        auto pDevice = MakeDevice(TransmitterClock::CreateManual(s_start));
        auto pPayload = Relay(QStringLiteral("9001"), -50, HeartbeatFrame(SampleHeartbeat(3, 10)), 11);
        // The rest of the payload is a good relay of a good heartbeat, which leaves the kind as
        // the sole reason for the refusal.
        pPayload->nKind = kind;
        pDevice->RequestSendDevicePayload(pPayload);
        QVERIFY(RssiIds(pDevice).isEmpty());
        QVERIFY(Value(pDevice, QStringLiteral("maxRssi")).isNull());
        QVERIFY(Value(pDevice, QStringLiteral("productId")).isNull());
        // Exactly one line: the payload must not go on to the parsers and cause their messages as
        // well.
        QCOMPARE(log.Lines().size(), 1);
        QVERIFY(log.Contains(QStringLiteral("Cannot handle device payload type - %1 - 258").arg(kind)));
    }

    // Here the relay packet itself cannot be split, so there is no reading to book. That differs
    // from an unparsable frame inside a good relay, where the reading survives.
    void relayTooShortToSplitIsLoggedAndIgnored()
    {
        LogCapture log;
        auto pDevice = MakeDevice(TransmitterClock::CreateManual(s_start));
        auto pPayload = Relay(QStringLiteral("9001"), -50, QByteArray(), 11); // 4 bytes
        pDevice->RequestSendDevicePayload(pPayload);
        QVERIFY(RssiIds(pDevice).isEmpty());
        QVERIFY(log.Contains(QStringLiteral("Invalid MIVO Gateway relay packet - 258")));
    }

    // Against the last accepted counter, the same value and the two below it are dropped and
    // everything else is accepted. After 10 that means 10, 9 and 8 are dropped while 7 passes as a
    // restarted transmitter.
    void duplicateFilterDropsARepeatAndTheTwoBelowIt_data()
    {
        QTest::addColumn<QList<int>>("counters");
        QTest::addColumn<QList<int>>("accepted");
        // The filter starts from 0 and does not treat the first heartbeat specially, so a first
        // counter of 0 is taken for a repeat.
        QTest::newRow("the first counter equals the initial 0") << QList<int>{0, 1} << QList<int>{1};
        QTest::newRow("repeat") << QList<int>{10, 10} << QList<int>{10};
        QTest::newRow("one and two behind") << QList<int>{10, 9, 8} << QList<int>{10};
        QTest::newRow("three behind is a restart") << QList<int>{10, 7} << QList<int>{10, 7};
        QTest::newRow("late copy after a newer one") << QList<int>{10, 12, 11, 13} << QList<int>{10, 12, 13};
        // Distance is not counted around the wrap: 65535 is accepted although it would be one
        // behind the initial 0, and 0 is then accepted as far below 65535.
        QTest::newRow("wrap from 65535 to 0") << QList<int>{65535, 0} << QList<int>{65535, 0};
        QTest::newRow("far ahead") << QList<int>{1, 60000} << QList<int>{1, 60000};
    }

    void duplicateFilterDropsARepeatAndTheTwoBelowIt()
    {
        QFETCH(QList<int>, counters);
        QFETCH(QList<int>, accepted);
        // Each row needs its own device, because the last counter lives in the device and has to
        // start from 0.
        auto pDevice = MakeDevice(TransmitterClock::CreateManual(s_start));
        QSignalSpy spy(pDevice.data(), &K7V::Device::AttributesUpdated);
        for (int counter : counters)
            pDevice->RequestSendDevicePayload(
                Relay(QStringLiteral("9001"), -50, HeartbeatFrame(SampleHeartbeat(3, quint16(counter))), 11));
        // Collects the counters of the applied heartbeats in the order they were reported. A
        // report item is a map, with the counter under "value".
        QList<int> seen;
        for (const auto &report : HeartbeatReports(spy))
            seen << K7V::AttributeItem::ItemView_t::GetValue(report, QStringLiteral("heartbeatCounter"))
                        .toMap()
                        .value(QStringLiteral("value"))
                        .toInt();
        QCOMPARE(seen, accepted);
    }

    // Booking the reading and filtering repeats are independent: the second copy is dropped as a
    // heartbeat, but its gateway is listed and, at -60 against -70, becomes best.
    void sameHeartbeatFromTwoGatewaysIsAppliedOnceButBooksBoth()
    {
        auto pClock = TransmitterClock::CreateManual(s_start);
        auto pDevice = MakeDevice(pClock);
        QSignalSpy spy(pDevice.data(), &K7V::Device::AttributesUpdated);
        const QByteArray frame = HeartbeatFrame(SampleHeartbeat(3, 10));
        pDevice->RequestSendDevicePayload(Relay(QStringLiteral("9001"), -70, frame, 11));
        pDevice->RequestSendDevicePayload(Relay(QStringLiteral("9002"), -60, frame, 15));
        QCOMPARE(HeartbeatReports(spy).size(), 1);
        QCOMPARE(RssiIds(pDevice).size(), 2);
        QCOMPARE(Value(pDevice, QStringLiteral("maxRssiGatewayId")).toString(), QStringLiteral("9002"));
        // The heartbeat report carries the list as it stood when it was applied.
        const auto report = HeartbeatReports(spy).first();
        // The list is the last item of the report. It has one entry, so 9001 was booked before its
        // heartbeat was applied, and 9002 came too late to be included.
        QCOMPARE(report.last().value.toList().size(), 1);
    }

    // The range ends by the clock alone, without another relay, and its limit is exclusive: true
    // at 9999 ms and false at 10000 ms, whereas an RSSI entry of 10000 ms is still fresh.
    void acceptedHeartbeatPutsTheTransmitterInRangeForTenSeconds()
    {
        auto pClock = TransmitterClock::CreateManual(s_start);
        auto pDevice = MakeDevice(pClock);
        pDevice->RequestSendDevicePayload(Relay(QStringLiteral("9001"), -50, HeartbeatFrame(SampleHeartbeat(3, 10))));
        QCOMPARE(Value(pDevice, QStringLiteral("inMivoRange")), QVariant(true));
        pClock->Advance(9999);
        QCOMPARE(Value(pDevice, QStringLiteral("inMivoRange")), QVariant(true));
        QCoreApplication::processEvents(); // the RSSI summary of the relay
        // Created after the pending summary has been delivered, so that the one report counted
        // below is the change of range.
        QSignalSpy spy(pDevice.data(), &K7V::Device::AttributesUpdated);
        pClock->Advance(1);
        QCOMPARE(Value(pDevice, QStringLiteral("inMivoRange")), QVariant(false));
        // Leaving range is reported once, through the tree.
        QTRY_COMPARE(spy.count(), 1);
        const auto items = spy.first().at(2).value<ItemViewList_t>();
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().sItem, QStringLiteral("inMivoRange"));
        pClock->Advance(60000);
        // Runs the event loop for a moment, so that a second report, had one been queued, would
        // arrive before the count is checked again.
        QTest::qWait(10);
        QCOMPARE(spy.count(), 1);
    }

    // Timeline: the heartbeat at 0 would expire at 10000, but the repeat at 6000 moves that to
    // 16000. The transmitter is thus still in range at 12000 and out at exactly 16000. Once out,
    // the same counter 10 is not enough; counter 11 brings it back.
    void droppedRepeatKeepsInRangeButOnlyANewHeartbeatReturnsIt()
    {
        auto pClock = TransmitterClock::CreateManual(s_start);
        auto pDevice = MakeDevice(pClock);
        const QByteArray frame = HeartbeatFrame(SampleHeartbeat(3, 10));
        pDevice->RequestSendDevicePayload(Relay(QStringLiteral("9001"), -50, frame));
        pClock->Advance(6000);
        pDevice->RequestSendDevicePayload(Relay(QStringLiteral("9001"), -50, frame)); // repeat: restarts
        pClock->Advance(6000);
        QCOMPARE(Value(pDevice, QStringLiteral("inMivoRange")), QVariant(true));
        pClock->Advance(4000);
        QCOMPARE(Value(pDevice, QStringLiteral("inMivoRange")), QVariant(false));

        pDevice->RequestSendDevicePayload(Relay(QStringLiteral("9001"), -50, frame)); // repeat: stays out
        QCOMPARE(Value(pDevice, QStringLiteral("inMivoRange")), QVariant(false));
        pDevice->RequestSendDevicePayload(Relay(QStringLiteral("9001"), -50, HeartbeatFrame(SampleHeartbeat(3, 11))));
        QCOMPARE(Value(pDevice, QStringLiteral("inMivoRange")), QVariant(true));
    }

    void framesThatAreNotHeartbeatsDoNotKeepTheTransmitterInRange()
    {
        auto pClock = TransmitterClock::CreateManual(s_start);
        auto pDevice = MakeDevice(pClock);
        pDevice->RequestSendDevicePayload(Relay(QStringLiteral("9001"), -50, HeartbeatFrame(SampleHeartbeat(3, 10))));
        // Counter 11 is new, so the duplicate filter gives no reason to ignore this frame; what
        // decides is the product.
        Heartbeat_t unsupported = SampleHeartbeat(3, 11);
        // Product 2 has no heartbeat record: the same bytes with another product byte.
        QByteArray unsupportedFrame = HeartbeatFrame(unsupported);
        unsupportedFrame[12] = char(2);
        // Four steps of 2500 ms end exactly at the 10000 ms limit. Had any of the earlier frames
        // restarted the period, even the one at 2500, the transmitter would still be in range
        // here.
        for (int i = 0; i < 4; ++i)
        {
            pClock->Advance(2500);
            pDevice->RequestSendDevicePayload(Relay(QStringLiteral("9001"), -50, OtherFrame()));
            pDevice->RequestSendDevicePayload(Relay(QStringLiteral("9001"), -50, unsupportedFrame));
        }
        QCOMPARE(Value(pDevice, QStringLiteral("inMivoRange")), QVariant(false));
    }

    void shortHeartbeatIsRefusedWithoutTouchingTheAttributes()
    {
        LogCapture log;
        auto pClock = TransmitterClock::CreateManual(s_start);
        auto pDevice = MakeDevice(pClock);
        QSignalSpy spy(pDevice.data(), &K7V::Device::AttributesUpdated);
        const QByteArray full = HeartbeatFrame(SampleHeartbeat(3, 10));
        // The payload starts at byte 12 of the frame. Taking 60 bytes from there leaves a valid
        // beginning, product byte included, with the end missing.
        const QByteArray shortPayload = full.mid(12, 60);
        // The cut payload is put into a newly built frame, so the frame parses and the refusal
        // comes from the heartbeat size check, which logs the 60.
        pDevice->RequestSendDevicePayload(
            Relay(QStringLiteral("9001"), -50,
                  TransmitterPacketBuilder::BuildFramePacket(CommandId_e::Heartbeat, shortPayload, s_wTransmitterId, 0,
                                                             78, 0, false)));
        // The size is checked before any value is written: productId stays null although its byte
        // was present, and the range stays unknown instead of becoming true.
        QVERIFY(HeartbeatReports(spy).isEmpty());
        QVERIFY(Value(pDevice, QStringLiteral("productId")).isNull());
        QVERIFY(Value(pDevice, QStringLiteral("inMivoRange")).isNull());
        QVERIFY(log.Contains(QStringLiteral("Invalid heartbeat payload size - 60")));
        // Nor does it count as a heartbeat for the duplicate filter.
        pDevice->RequestSendDevicePayload(Relay(QStringLiteral("9001"), -50, full));
        // The full frame has the same counter 10 as the refused one, so it would be dropped as a
        // repeat if the short one had been remembered.
        QCOMPARE(HeartbeatReports(spy).size(), 1);
    }
};

// Runs with a core application and no GUI; the application object provides the event loop that
// QTRY_COMPARE, qWait and processEvents depend on.
QTEST_GUILESS_MAIN(MivoTransmitterReceptionTest)
#include "tst_mivotransmitterreception.moc"
