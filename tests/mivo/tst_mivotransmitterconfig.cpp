/*
 * Checks how a transmitter device turns config and command requests into payloads for a gateway.
 * The device tests first relay a heartbeat, because security, current UI options and gateway
 * channel of a later frame come from what was heard. They then pass in a list of items and parse
 * the frame that DevicePayloadAvailable carries. A config request is also recorded in the
 * attribute tree, where a matching heartbeat confirms it or a timeout fails it. Expected payloads
 * are polled for while the event loop runs; absence is shown by a log line or a short wait. Group
 * payloads come from static builders and need no device.
 */
#include "TestSupport.h"
#include "TransmitterDeviceTestSupport.h"

#include "MapAttributeItem.h"

#include <QSignalSpy>
#include <QtTest>

using namespace TxTest;
using ItemView_t = K7V::AttributeItem::ItemView_t;
using TestSupport::Hex;

namespace
{
// The value has to be easy to spot in text: the log checks search for it both as decimal 48879 and
// as hexadecimal beef.
constexpr quint16 s_wSessionLinkId = 0xBEEF;

// A device that has heard one KV-MN30 heartbeat (UI type 2, mute on, power 2, best gateway on
// RF channel 15), from a secured or a plain frame.
QSharedPointer<TransmitterDevice> HeardDevice(bool secured)
{
    auto pDevice = MakeDevice(TransmitterClock::CreateManual(s_start));
    // The heartbeat's link id 0x1111 differs from s_wSessionLinkId, so a sent frame that carries
    // 0xBEEF must have taken it from the request and not from what was heard. The channel 15 comes
    // back as the last byte, 0F, of the "linkId" frame.
    pDevice->RequestSendDevicePayload(
        Relay(QStringLiteral("9001"), -50, HeartbeatFrame(SampleHeartbeat(3, 10), secured ? 0x1111 : 0, secured), 15));
    return pDevice;
}

// Null payloads and kinds other than 3 are dropped, so an index here matches the spy's index only
// if nothing was dropped. Callers check spy.count() before they index the result.
QList<ParsedFrame_t> Sent(const QSignalSpy &spy)
{
    QList<ParsedFrame_t> frames;
    for (const auto &args : spy)
    {
        const auto pPayload = args.at(0).value<K7V::DevicePayload::Ptr_t>();
        if (pPayload && pPayload->nKind == 3)
            frames << ParseFrame(pPayload->data);
    }
    return frames;
}

// Puts the session link id in front of the item under test. The link id goes into the header of
// the frame built for the other item and yields no frame of its own.
ItemViewList_t Request(const QString &key, const QVariant &value)
{
    return {ItemView_t(QStringLiteral("sessionLinkId"), s_wSessionLinkId), ItemView_t(key, value)};
}
} // namespace

class MivoTransmitterConfigTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // QSignalSpy stores signal arguments as QVariant, so the payload pointer and the item
        // types have to be known to the meta type system before the first spy records one.
        K7V::AttributeItem::RegisterMetaTypes();
        qRegisterMetaType<K7V::DevicePayload::Ptr_t>();
    }

    // Qt Test runs this after each test function and data row, also after a failed one. The
    // timeout is static and thus shared by all devices in the process: the 50 ms set by one test
    // would otherwise make pending requests of later tests expire early.
    void cleanup() { K7V::MapAttributeItem::SetRequestTimeoutMs(K7V::MapAttributeItem::s_nDefaultRequestTimeoutMs); }

    // The expected bytes are literals, independent of the packet builder, so a change of layout or
    // byte order fails here. One row requests a value the heartbeat has already reported and still
    // expects a frame: equality with the reported value is no reason to skip sending.
    void setConfigSendsTheFrameOfEachKey_data()
    {
        QTest::addColumn<bool>("secured");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("command");
        QTest::addColumn<QByteArray>("payload");

        struct Row_t
        {
            const char *name;
            const char *key;
            QVariant value;
            // Settings share command 0x41, while link id, power mode and mute mode have a command
            // each and put the bare value in the payload.
            int command;
            // For 0x41 the first byte selects the setting and the value follows, high byte first:
            // 606300 is 0x0009405C, hence 06 00 09 40 5C. A gain of -10 is the two's complement
            // byte F6, and a name is padded with zeros to 16 bytes. The five UI options share
            // selector 0D and are sent together, so the unchanged ones must be kept: the current
            // state is 05 56, and setting the on/off button from 2 to 1 changes just the two
            // lowest bits, giving 05 55.
            QByteArray payload;
        };
        // Current UI options: onOff 2, audio LEDs 1, heartbeat LED on, brightness 1, aux 5.
        const QList<Row_t> rows{
            {"frequency", "frequency", 606300, 0x41, Hex("06 00 09 40 5C")},
            {"negative mic gain", "audioMicGain", -10, 0x41, Hex("00 F6")},
            {"sleep/wake interval", "sleepWakeInterval", 3000, 0x41, Hex("04 0B B8")},
            {"value already reported", "sleepWakeDuration", 50, 0x41, Hex("05 00 32")},
            {"power level", "paPowerSelected", 1, 0x41, Hex("09 01")},
            {"RF modem channel", "rfModelChannel", 9, 0x41, Hex("01 09")},
            {"group mask", "groupMask", 0x8001, 0x41, Hex("07 00 00 80 01")},
            {"debug function", "debugFunction", 3, 0x41, Hex("FB 03")},
            {"companding table", "compandingTableSelected", 4, 0x41, Hex("0A 04")},
            {"low-frequency roll-off", "lowFreqRolloffSelected", 2, 0x41, Hex("17 02")},
            {"name", "name", QStringLiteral("Bass"), 0x41, Hex("0B 42617373 000000000000000000000000")},
            {"status LED brightness", "statusLedBrightness", 0, 0x41, Hex("0D 00 00 05 16")},
            {"aux button", "auxButtonMode", 3, 0x41, Hex("0D 00 00 03 56")},
            {"on/off button", "onOffButtonMode", 1, 0x41, Hex("0D 00 00 05 55")},
            {"heartbeat LED", "heartbeatLedEnabled", false, 0x41, Hex("0D 00 00 05 46")},
            {"audio LEDs", "audioLedsMode", 3, 0x41, Hex("0D 00 00 05 5E")},
            {"link id with the best gateway's channel", "linkId", 0x4321, 0x59, Hex("43 21 0F")},
            {"power mode", "powerMode", 3, 0x43, Hex("03")},
            {"mute mode", "muteMode", 0, 0x44, Hex("00")},
        };
        // Both passes expect the same payload for a row, since security affects the header and not
        // the command's bytes. The suffix keeps the row names distinct.
        for (bool secured : {false, true})
            for (const auto &row : rows)
                QTest::addRow("%s, %s", row.name, secured ? "secured" : "plain")
                    << secured << QString::fromLatin1(row.key) << row.value << row.command << row.payload;
    }

    void setConfigSendsTheFrameOfEachKey()
    {
        QFETCH(bool, secured);
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(int, command);
        QFETCH(QByteArray, payload);
        LogCapture log;
        auto pDevice = HeardDevice(secured);
        // The spy is attached after the device has heard its heartbeat, so it counts only what the
        // request causes.
        QSignalSpy spy(pDevice.data(), &K7V::Device::DevicePayloadAvailable);
        pDevice->RequestSetConfig(Request(key, value));
        QTRY_COMPARE(spy.count(), 1);

        const auto pPayload = spy.first().at(0).value<K7V::DevicePayload::Ptr_t>();
        // A request to one transmitter leaves as kind 3 with the device's id as decimal source and
        // no peer, targets or settings. Group payloads differ in this: they have source "0" and
        // name the group as peer.
        QCOMPARE(pPayload->nKind, 3u);
        QCOMPARE(pPayload->sSourceId, QStringLiteral("258"));
        QVERIFY(pPayload->sPeerId.isEmpty());
        QVERIFY(pPayload->targetDeviceIds.isEmpty());
        QVERIFY(pPayload->settings.isEmpty());
        const ParsedFrame_t sent = ParseFrame(pPayload->data);
        QVERIFY(sent.bParsed);
        QCOMPARE(int(sent.command), command);
        // Comparing hex text rather than raw bytes makes a failure message readable.
        QCOMPARE(sent.payload.toHex(' '), payload.toHex(' '));
        QCOMPARE(sent.destinationId, s_wTransmitterId);
        QCOMPARE(sent.bSecured, secured);
        // A plain frame carries link id 0 even though the request supplied one; the secured state
        // of the last heartbeat decides, not the presence of "sessionLinkId".
        QCOMPARE(sent.linkId, secured ? s_wSessionLinkId : quint16(0));
        QCOMPARE(pPayload->data.right(2), QByteArray("\xFF\xFF", 2));
        // The capture was started before the device was made, so this covers the lines logged
        // while hearing the heartbeat as well as those of the request.
        for (const auto &line : log.Lines())
        {
            QVERIFY2(!line.contains(QString::number(s_wSessionLinkId)), qPrintable(line));
            QVERIFY2(!line.contains(QStringLiteral("beef"), Qt::CaseInsensitive), qPrintable(line));
        }
    }

    void heartbeatWithTheRequestedValueConfirmsTheRequest()
    {
        auto pDevice = HeardDevice(false);
        pDevice->RequestSetConfig(Request(QStringLiteral("muteMode"), 0));
        // The tree is fetched once and read again after later heartbeats, so the test relies on it
        // being the device's live tree and not a snapshot.
        const auto pTree = pDevice->GetAttributes();
        QTRY_COMPARE(pTree->GetSubItemValue(QStringLiteral("muteMode"), QStringLiteral("requestedValue")),
                     QVariant(0u));

        // Still muted: the request stays.
        pDevice->RequestSendDevicePayload(Relay(QStringLiteral("9001"), -50, HeartbeatFrame(SampleHeartbeat(3, 11))));
        QVERIFY(!pTree->GetSubItemValue(QStringLiteral("muteMode"), QStringLiteral("requestedValue")).isNull());

        // A short heartbeat, all zeros after 60 bytes, must not confirm it.
        const QByteArray full = HeartbeatFrame(SampleHeartbeat(3, 12));
        Heartbeat_t unmuted = SampleHeartbeat(3, 12);
        // Bit 2 of the status flags is the mute state; clearing it makes this heartbeat report the
        // requested value 0.
        unmuted.statusFlags &= ~(1 << 2);
        // Takes 60 payload bytes from behind the 12-byte header and builds a new frame around
        // them, so that header and checksum fit the shorter payload. The frame is well formed and
        // only its heartbeat is too short.
        const QByteArray shortFrame = TransmitterPacketBuilder::BuildFramePacket(
            CommandId_e::Heartbeat, HeartbeatFrame(unmuted).mid(12, 60), s_wTransmitterId, 0, 1, 0, false);
        pDevice->RequestSendDevicePayload(Relay(QStringLiteral("9001"), -50, shortFrame));
        QVERIFY(!pTree->GetSubItemValue(QStringLiteral("muteMode"), QStringLiteral("requestedValue")).isNull());
        QCOMPARE(pTree->GetValue(QStringLiteral("muteMode")).toUInt(), 1u);

        // The full heartbeat has the same counter, 12, as the short one before it and must still
        // be applied: it clears the request and changes the reported value from 1 to 0.
        pDevice->RequestSendDevicePayload(Relay(QStringLiteral("9001"), -50, HeartbeatFrame(unmuted)));
        QVERIFY(pTree->GetSubItemValue(QStringLiteral("muteMode"), QStringLiteral("requestedValue")).isNull());
        QCOMPARE(pTree->GetValue(QStringLiteral("muteMode")).toUInt(), 0u);
    }

    // Follows a request that no frame can be built for: it is recorded as pending, a warning is
    // logged, and after the timeout the value moves from "requestedValue" to "failedRequestValue".
    void keyWithoutAFrameStaysPendingAndFails()
    {
        // Set before the request is made, so that this request expires after 50 ms instead of the
        // default time.
        K7V::MapAttributeItem::SetRequestTimeoutMs(50);
        LogCapture log;
        auto pDevice = HeardDevice(false);
        QSignalSpy spy(pDevice.data(), &K7V::Device::DevicePayloadAvailable);
        pDevice->RequestSetConfig(Request(QStringLiteral("heartbeatLogEnabled"), true));
        const auto pTree = pDevice->GetAttributes();
        QTRY_COMPARE(pTree->GetSubItemValue(QStringLiteral("heartbeatLogEnabled"), QStringLiteral("requestedValue")),
                     QVariant(true));
        QVERIFY(log.Contains(
            QStringLiteral("Cannot update value for MIVO Transmitter attribute - heartbeatLogEnabled - 258")));
        QTRY_COMPARE(
            pTree->GetSubItemValue(QStringLiteral("heartbeatLogEnabled"), QStringLiteral("failedRequestValue")),
            QVariant(true));
        QVERIFY(
            pTree->GetSubItemValue(QStringLiteral("heartbeatLogEnabled"), QStringLiteral("requestedValue")).isNull());
        QCOMPARE(spy.count(), 0);
    }

    // These keys exist elsewhere or not at all, but none is a config leaf of the tree.
    // "stopBroadcast" and "broadcastExpireTime" have a meaning only in group requests, which the
    // controller handles without a device.
    void requestTheTreeRefusesSendsNothing_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("no such leaf") << QStringLiteral("stopBroadcast") << QVariant(1);
        QTest::newRow("request-only key") << QStringLiteral("broadcastExpireTime") << QVariant(10);
        QTest::newRow("property, not config") << QStringLiteral("productId") << QVariant(4);
        QTest::newRow("status, not config") << QStringLiteral("batteryVoltage") << QVariant(1);
    }

    void requestTheTreeRefusesSendsNothing()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        auto pDevice = HeardDevice(false);
        QSignalSpy spy(pDevice.data(), &K7V::Device::DevicePayloadAvailable);
        pDevice->RequestSetConfig(Request(key, value));
        // Nothing signals that a frame will not come, so the event loop runs for 20 ms to let a
        // posted one arrive before the count is read.
        QTest::qWait(20);
        QCOMPARE(spy.count(), 0);
    }

    void secondRequestWhilePendingSendsNothing()
    {
        auto pDevice = HeardDevice(false);
        QSignalSpy spy(pDevice.data(), &K7V::Device::DevicePayloadAvailable);
        pDevice->RequestSetConfig(Request(QStringLiteral("powerMode"), 3));
        pDevice->RequestSetConfig(Request(QStringLiteral("powerMode"), 1));
        QTRY_COMPARE(spy.count(), 1);
        // QTRY_COMPARE stops as soon as the first frame is there. The extra wait gives a frame for
        // the second value, 1, time to show up if the pending request did not block it.
        QTest::qWait(20);
        QCOMPARE(spy.count(), 1);
    }

    // A UI option is sent as part of the combined options, whose layout depends on the UI type.
    // Here the log reports type 0, so no frame is built, yet the request has already been recorded
    // as pending with value 2.
    void uiOptionWithUnknownUiTypeSendsNothing()
    {
        LogCapture log;
        auto pDevice = MakeDevice(TransmitterClock::CreateManual(s_start));
        pDevice->RequestSendDevicePayload(Relay(QStringLiteral("9001"), -50, HeartbeatFrame(SampleHeartbeat(1, 10))));
        QSignalSpy spy(pDevice.data(), &K7V::Device::DevicePayloadAvailable);
        pDevice->RequestSetConfig(Request(QStringLiteral("auxButtonMode"), 2));
        QTRY_VERIFY(log.Contains(QStringLiteral("Unknown UI Type - 0")));
        QCOMPARE(spy.count(), 0);
        QCOMPARE(pDevice->GetAttributes()->GetSubItemValue(QStringLiteral("auxButtonMode"),
                                                           QStringLiteral("requestedValue")),
                 QVariant(2u));
    }

    void nameForAProductWithoutNamesSendsNothing()
    {
        auto pDevice = MakeDevice(TransmitterClock::CreateManual(s_start));
        pDevice->RequestSendDevicePayload(Relay(QStringLiteral("9001"), -50, HeartbeatFrame(SampleHeartbeat(98, 10))));
        QSignalSpy spy(pDevice.data(), &K7V::Device::DevicePayloadAvailable);
        // The frequency request is the control: its frame proves that this device can send, so the
        // total of one means that the name alone was held back.
        pDevice->RequestSetConfig(Request(QStringLiteral("frequency"), 606300));
        pDevice->RequestSetConfig(Request(QStringLiteral("name"), QStringLiteral("X")));
        QTRY_COMPARE(spy.count(), 1);
        QTest::qWait(20);
        QCOMPARE(spy.count(), 1);
    }

    // Four items give three frames in list order. "heartbeatLogEnabled" has no frame and must not
    // use up an id, or the step from the first frame to the second would be 2.
    void itemsOfOneListGetConsecutiveTransactionIds()
    {
        auto pDevice = HeardDevice(false);
        QSignalSpy spy(pDevice.data(), &K7V::Device::DevicePayloadAvailable);
        pDevice->RequestSetConfig(
            {ItemView_t(QStringLiteral("powerMode"), 3), ItemView_t(QStringLiteral("heartbeatLogEnabled"), true),
             ItemView_t(QStringLiteral("muteMode"), 0), ItemView_t(QStringLiteral("frequency"), 500000)});
        QTRY_COMPARE(spy.count(), 3);
        const auto frames = Sent(spy);
        QCOMPARE(int(frames.at(0).command), 0x43);
        QCOMPARE(int(frames.at(1).command), 0x44);
        QCOMPARE(int(frames.at(2).command), 0x41);
        // The subtraction is done in int, so it is cast back to quint16 to give QCOMPARE two
        // operands of the same type.
        QCOMPARE(quint16(frames.at(1).transactionId - frames.at(0).transactionId), quint16(1));
        QCOMPARE(quint16(frames.at(2).transactionId - frames.at(1).transactionId), quint16(1));
        // Without "sessionLinkId" the link id is 0.
        QCOMPARE(frames.at(0).linkId, quint16(0));
    }

    void listWithOnlyTheLinkIdSendsNothing()
    {
        auto pDevice = HeardDevice(true);
        QSignalSpy spy(pDevice.data(), &K7V::Device::DevicePayloadAvailable);
        pDevice->RequestSetConfig({ItemView_t(QStringLiteral("sessionLinkId"), 7)});
        QTest::qWait(20);
        QCOMPARE(spy.count(), 0);
    }

    // The item's path leads into the "rssiList" entry of gateway 9001. Such paths are turned down
    // with their own warning before a frame is built.
    void nestedConfigItemIsRefused()
    {
        LogCapture log;
        auto pDevice = HeardDevice(false);
        QSignalSpy spy(pDevice.data(), &K7V::Device::DevicePayloadAvailable);
        pDevice->RequestSetConfig(
            {ItemView_t({{QStringLiteral("rssiList"), QStringLiteral("9001")}}, QStringLiteral("rssi"), 3)});
        QTRY_VERIFY(
            log.Contains(QStringLiteral("Cannot update the value of MIVO Transmitter nested config attributes - 258")));
        QCOMPARE(spy.count(), 0);
    }

    // Naming the command is enough: the value 0 does not switch it off, and the frame has an empty
    // payload. Link id and security are handled as for config requests.
    void identifyMeSendsAnIdentifyFrameWhateverItsValue()
    {
        auto pDevice = HeardDevice(true);
        QSignalSpy spy(pDevice.data(), &K7V::Device::DevicePayloadAvailable);
        pDevice->RequestSendCommand({ItemView_t(QStringLiteral("sessionLinkId"), s_wSessionLinkId),
                                     ItemView_t(QStringLiteral("identifyMe"), 0)});
        QTRY_COMPARE(spy.count(), 1);
        const ParsedFrame_t sent = Sent(spy).first();
        QCOMPARE(int(sent.command), 0x01);
        QVERIFY(sent.payload.isEmpty());
        QVERIFY(sent.bSecured);
        QCOMPARE(sent.linkId, s_wSessionLinkId);
        QCOMPARE(sent.destinationId, s_wTransmitterId);
        // Nothing is recorded for a command.
        QVERIFY(pDevice->GetAttributes()->GetValue(QStringLiteral("identifyMe")).isNull());
    }

    // Commands and config keys are looked up separately, so "muteMode", valid in RequestSetConfig,
    // is unknown here.
    void commandForAConfigKeyIsUnknown()
    {
        LogCapture log;
        auto pDevice = HeardDevice(false);
        QSignalSpy spy(pDevice.data(), &K7V::Device::DevicePayloadAvailable);
        pDevice->RequestSendCommand({ItemView_t(QStringLiteral("muteMode"), 0)});
        QTRY_VERIFY(log.Contains(QStringLiteral("Unknown MIVO Transmitter command - muteMode")));
        QCOMPARE(spy.count(), 0);
    }

    // Group frames use their group id, 0xFF00 and up, as transaction id. Wrapping from 0xFEFF to 0
    // keeps the ids of single devices out of that range.
    void transactionIdsWrapAfter0xFEFF()
    {
        auto pDevice = HeardDevice(false);
        quint16 id = pDevice->GetNextTransactionId();
        int steps = 0;
        // The starting id is not assumed. A full cycle has 0xFF00 ids, so the bound of 0x10000
        // steps is enough to meet 0xFEFF and still ends the loop if it is never reached.
        while (id != 0xFEFF && steps++ < 0x10000)
            id = pDevice->GetNextTransactionId();
        QCOMPARE(id, quint16(0xFEFF));
        QCOMPARE(pDevice->GetNextTransactionId(), quint16(0));
        QCOMPARE(pDevice->GetNextTransactionId(), quint16(1));
    }

    void broadcastGroupIdsAreTheSixteenGroupsAndAll_data() { AddBroadcastGroupIdRows(); }

    void broadcastGroupIdsAreTheSixteenGroupsAndAll()
    {
        QFETCH(int, id);
        QFETCH(bool, group);
        QCOMPARE(TransmitterDevice::IsBroadcastGroupId(quint16(id)), group);
    }

    // The frame is secured even with link id 0, and the group id 0xFF03 (65283) serves as peer,
    // destination and transaction id. The expiry of 20 travels in the payload's settings, not in
    // the frame.
    void groupMuteBecomesASecuredBroadcastPayload()
    {
        const auto pPayload =
            TransmitterDevice::BuildSetConfigBroadcastRelayPayload(QStringLiteral("muteMode"), 1, 0xFF03, 0, 20);
        QVERIFY(pPayload);
        QCOMPARE(pPayload->nKind, 2u);
        QCOMPARE(pPayload->sSourceId, QStringLiteral("0"));
        QCOMPARE(pPayload->sPeerId, QStringLiteral("65283"));
        QVERIFY(pPayload->targetDeviceIds.isEmpty());
        QCOMPARE(pPayload->settings, (QVariantMap{{QStringLiteral("broadcastExpireTime"), 20}}));
        const ParsedFrame_t sent = ParseFrame(pPayload->data);
        QCOMPARE(int(sent.command), 0x44);
        QVERIFY(sent.bSecured);
        QCOMPARE(sent.linkId, quint16(0));
        QCOMPARE(sent.destinationId, quint16(0xFF03));
        QCOMPARE(sent.transactionId, quint16(0xFF03));
        QCOMPARE(sent.payload, Hex("01"));
    }

    // The refusal is a null payload plus a warning that names key and group; the link id passed in
    // must not appear in the log.
    void groupRequestForAnotherKeyIsRefused()
    {
        LogCapture log;
        QVERIFY(!TransmitterDevice::BuildSetConfigBroadcastRelayPayload(QStringLiteral("frequency"), 500000, 0xFFFF,
                                                                        s_wSessionLinkId, 10));
        QVERIFY(log.Contains(
            QStringLiteral("Cannot broadcast update value for MIVO Transmitter attribute - frequency - 65535")));
        for (const auto &line : log.Lines())
            QVERIFY(!line.contains(QString::number(s_wSessionLinkId)));
    }

    // Stopping needs no frame for the transmitters: kind 4 and the group as peer are the whole
    // message.
    void stopPayloadNamesTheGroup()
    {
        const auto pPayload = TransmitterDevice::BuildStopBroadcastDevicePayload(0xFFFF);
        QCOMPARE(pPayload->nKind, 4u);
        QCOMPARE(pPayload->sSourceId, QStringLiteral("0"));
        QCOMPARE(pPayload->sPeerId, QStringLiteral("65535"));
        QVERIFY(pPayload->data.isEmpty());
        QVERIFY(pPayload->settings.isEmpty());
    }
};

QTEST_GUILESS_MAIN(MivoTransmitterConfigTest)
#include "tst_mivotransmitterconfig.moc"
