/*
 * Drives a GatewayDevice with a GatewayScript in place of a real link and checks start-up, mode
 * switches, configuration, register replies and the relaying of transmitter traffic. Packets the
 * device writes go through WritePacket to the script, and the answers return through the event
 * loop into the device's incoming buffer, where the operation mode decides how they are parsed.
 * Tests that call Init run this whole loop; others set the mode by hand and push bytes or payloads
 * straight in. Answer waits follow a manual clock, so a query without an answer costs no real
 * waiting time.
 */
#include "Clock.h"
#include "GatewayScript.h"
#include "GatewayTestLog.h"
#include "MapAttributeItem.h"
#include "MivoDevicePayload.h"
#include "MivoGatewayDevice.h"

#include <QSignalSpy>

#include <QTest>
#include <utility>

using namespace K7V::Mivo;
using namespace K7V::Mivo::GatewayDevicePayload;
using Item = K7V::GatewayDevice::Attributes::Item;

namespace
{
// Longer than any answer wait of a gateway start.
constexpr qint64 s_nPastAnyAnswerWaitMs = qint64(24) * 60 * 60 * 1000;

/// A gateway device whose link is a GatewayScript: written packets are recorded and fed to the
/// script, whose answers arrive later through the event loop, as bytes from a real link would.
/// Its answer waits go by a manual clock: a wait ends when its answer arrives, however late on a
/// busy machine, and a query the script leaves unanswered moves the clock past the wait, as the end
/// of a real wait would.
class ScriptedGatewayDevice : public GatewayDevice
{
public:
    // The clock is kept here as well as handed to the base class, so that WritePacket can move the
    // time the device goes by.
    explicit ScriptedGatewayDevice(bool bTerminalModeLink, const QString &sId = QStringLiteral("usb::1"))
        : GatewayDevice(sId), m_pClock(K7V::Clock::CreateManual(QDateTime(QDate(2026, 12, 14), QTime(9, 0))))
    {
        // Assigned in the body because a base class member cannot stand in this constructor's
        // initialiser list. Together with the firmware version it decides whether the device
        // reports a terminal mode.
        m_bTerminalModeLink = bTerminalModeLink;
        SetClock(m_pClock);
    }

    void Close() override {}
    K7V::Connector::Ptr_t GetConnector() const override { return {}; }

    // Changes the mode field alone and writes nothing, so a test can begin in any mode without the
    // packets of a real switch.
    void SetMode(OperationMode_e eMode) { m_eOperationMode = eMode; }
    /// Bytes as if the link had received them.
    void Receive(const QByteArray &bytes) { AppendIncomingData(bytes); }
    // Hands the device a payload as if it came from the transmitter side; the packets it causes
    // end up in `written`.
    void Payload(K7V::DevicePayload::Ptr_t pPayload) { ReadDevicePayload(pPayload); }
    void Metrics(const QByteArray &payload) { ParseMetricsReplyPayload(payload); }

    // The gateway's side of the link. Change its mode, registers or metrics before Init to get a
    // different gateway.
    GatewayScript script;
    // While false, packets are still recorded but get no answer and do not move the clock, so a
    // test can look at a request that is still pending.
    bool bScripted = true;
    // Packets in the order they were written, application packets and terminal lines alike. Tests
    // clear it after Init to see only what follows the start.
    QList<QByteArray> written;
    /// Set by LoadAttributesFromConnector as a discovery answer would.
    QVariant firmwareRevision;

protected:
    void SendCommand(K7V::AttributeItem::ItemViewList_t) override {}
    void WritePacket(const QByteArray &packet) override
    {
        written.append(packet);
        if (!bScripted)
            return;
        // Marks where the entries added by this packet begin, so that an older query is not taken
        // for one that still waits.
        const qsizetype nBefore = script.received.size();
        const QByteArray answer = script.Feed(packet);
        if (!answer.isEmpty())
        {
            // Queued, because a direct call would parse the answer inside the write, before the
            // device has begun to wait for it. The answer is captured by value, as the local is
            // gone by the time the call runs.
            QMetaObject::invokeMethod(
                this, [this, answer]() { AppendIncomingData(answer); }, Qt::QueuedConnection);
            return;
        }
        // The wait for the answer begins after this write: the clock moves while it runs.
        for (qsizetype i = nBefore; i < script.received.size(); ++i)
            if (GatewayScript::AwaitsAnswer(script.received[i]))
            {
                // A jump made directly here would come before the wait has taken its starting
                // time, and the wait would then sit on a clock that stands still. One jump is
                // longer than any wait, so the loop stops at the first query that needs it.
                QMetaObject::invokeMethod(
                    this, [pClock = m_pClock]() { pClock->Advance(s_nPastAnyAnswerWaitMs); }, Qt::QueuedConnection);
                return;
            }
    }
    void LoadBootloaderModeAttributes() override {}
    void LoadAttributesFromConnector() override
    {
        // The protocol reads "usb" for either kind of link. Terminal support does not follow from
        // it: a device made with `false` still ends up without terminal mode.
        GetAttributes()->SetValue(Item::sConnectorProtocol, QStringLiteral("usb"));
        if (firmwareRevision.isValid())
            GetAttributes()->SetSubItemValue(Item::sFirmwareVersion, Item::SubItem::sRevision, firmwareRevision);
    }

private:
    // Must stay the same object that SetClock received; with two clocks an unanswered wait would
    // not end.
    const K7V::Clock::Ptr_t m_pClock;
};

// An application-mode packet split into its parts, with command 0 for bytes that do not parse.
struct Packet_t
{
    ApplicationMode::CommandId_e command{};
    unsigned short transactionId = 0;
    QByteArray payload;
};

Packet_t Decode(const QByteArray &bytes)
{
    Packet_t packet;
    OperationMode_e mode = Unknown;
    // The command is put back to 0 on failure, in case the parser filled it in before it refused
    // the bytes.
    if (!K7V::Mivo::GatewayPacketParser::ParseApplicationModePacket(bytes, mode, packet.command, packet.transactionId,
                                                                    packet.payload))
        packet.command = ApplicationMode::CommandId_e(0);
    return packet;
}

// Reduces written packets to numbers, so that a test can compare a whole exchange at once. A
// terminal line starts with '$' and becomes -1 whichever register it names; bytes that are neither
// a terminal line nor a valid application packet become 0.
QList<int> Commands(const QList<QByteArray> &written)
{
    QList<int> commands;
    for (const QByteArray &bytes : written)
        commands.append(bytes.startsWith('$') ? -1 : int(Decode(bytes).command));
    return commands;
}

// Creates the Mivo payload class but returns the base pointer, which is what ReadDevicePayload
// takes.
K7V::DevicePayload::Ptr_t MakePayload(quint32 kind, const QByteArray &data, const QVariantMap &settings = {})
{
    auto pPayload = QSharedPointer<K7V::Mivo::DevicePayload>::create();
    pPayload->nKind = kind;
    pPayload->data = data;
    pPayload->settings = settings;
    return pPayload;
}

QByteArray ConfigReply(const Packet::Payload::Config_t &config)
{
    // The transaction id is a fixed 9 and not that of a request, so tests using this expect a
    // configuration reply to be applied without a matching id.
    return GatewayPacketBuilder::BuildConfigReplyPacket(&config, 9);
}
} // namespace

// A slot with a "_data" twin runs once per row. Tests make their own devices, but the transaction
// counter is static in GatewayDevice and runs on from one test to the next, so ids are compared
// with each other and not with fixed numbers, except where a test sets the counter itself.
class TestGatewayDevice : public QObject
{
    Q_OBJECT

private slots:
    void initInApplicationModeWritesConfigQueryThenMetricsQuery();
    void initLoadsConfigurationAndTakesTheSerialNumberAsId();
    void initSwitchesAGatewayInTerminalModeBackToApplicationMode();
    void initOnATerminalCapableLinkReadsTheVersionRegisters();
    void initFailsWhenTheTerminalRegistersDoNotAnswer();
    void initOfASilentDeviceFails();
    void broadcastStopSupportFollowsTheFirmwareVersion_data();
    void broadcastStopSupportFollowsTheFirmwareVersion();
    void switchToTheCurrentModeWritesNothing();
    void terminalModeIsRefusedWithoutTerminalSupport();
    void hasTerminalModeNeedsTheLinkAndFirmware110_data();
    void hasTerminalModeNeedsTheLinkAndFirmware110();
    void sameMetricsTwiceChangeNothing();
    void registerRepliesSetVersionsAndSerial_data();
    void registerRepliesSetVersionsAndSerial();
    void registerLinesReachTheAttributes();
    void isUpdateableFollowsTheBootloaderVersion_data();
    void isUpdateableFollowsTheBootloaderVersion();
    void setConfigCarriesPendingRequestsAndTheReplySettlesThem();
    void setConfigWhileARequestIsPendingSendsNothing();
    void setConfigOfAPropertySendsNothing();
    void transmitterReplyBecomesAPayloadForTheTransmitter_data();
    void transmitterReplyBecomesAPayloadForTheTransmitter();
    void shortPayloadsAreDropped_data();
    void shortPayloadsAreDropped();
    void payloadsFromTheTransmitterSideBecomePackets_data();
    void payloadsFromTheTransmitterSideBecomePackets();
    void nothingIsRelayedOutsideApplicationMode_data();
    void nothingIsRelayedOutsideApplicationMode();
    void partialPacketWaitsForItsRest();
    void bytesInUnknownModeStayUntilAModeIsKnown();
    void transactionIdsWrapToZero();
};

void TestGatewayDevice::initInApplicationModeWritesConfigQueryThenMetricsQuery()
{
    ScriptedGatewayDevice device(false);
    QVERIFY(device.Init());
    // Without a terminal link there are no registers to read, so two packets make up the start:
    // the configuration query also serves as the probe that confirms application mode, and the
    // metrics bring the serial number and firmware.
    QCOMPARE(Commands(device.written), QList<int>({ApplicationMode::ConfigQuery, ApplicationMode::MetricsQuery}));
    // The cast brings the sum back from int to 16 bits, so the check also holds when the first id
    // is 65535 and the next is 0.
    QCOMPARE(Decode(device.written[1]).transactionId, quint16(Decode(device.written[0]).transactionId + 1));
    QCOMPARE(device.GetOperationMode(), Application);
}

void TestGatewayDevice::initLoadsConfigurationAndTakesTheSerialNumberAsId()
{
    // The id differs from the script's serial number 1234, so the later check on GetId shows that
    // the start replaced it.
    ScriptedGatewayDevice device(false, QStringLiteral("305419896"));
    // Watching begins before Init, so the first entry in the spy is the first report of the start.
    QSignalSpy updates(&device, &K7V::Device::AttributesUpdated);
    QVERIFY(device.Init());
    const auto pAttributes = device.GetAttributes();
    QCOMPARE(device.GetId(), QStringLiteral("1234"));
    QCOMPARE(pAttributes->GetValue(Item::sSerialNumber).toString(), QStringLiteral("1234"));
    QCOMPARE(pAttributes->GetValue(Item::sName).toString(), QStringLiteral("Stage left"));
    QCOMPARE(pAttributes->GetValue(Item::sRfChannel).toUInt(), 5u);
    QCOMPARE(pAttributes->GetValue(Item::sRfPower).toUInt(), 2u);
    QCOMPARE(pAttributes->GetValue(Item::sRetryCount).toUInt(), 3u);
    QCOMPARE(pAttributes->GetValue(Item::sRetryInterval).toUInt(), 100u);
    QCOMPARE(pAttributes->GetValue(Item::sEthDisconnectOnIdle).toUInt(), 0u);
    QCOMPARE(pAttributes->GetValue(Item::sEthIdleDisconnectTime).toUInt(), 60u);
    QCOMPARE(pAttributes->GetValue(Item::sVisibleTxrExpireTime).toUInt(), 30u);
    QCOMPARE(pAttributes->GetValue(Item::sBacklightEnable).toBool(), true);
    QCOMPARE(pAttributes->GetValue(Item::sHasTerminalMode).toBool(), false);
    // The metrics carry only the major and minor version. With no revision known the text stops at
    // "1.10", and that is not enough for broadcast stop.
    QCOMPARE(pAttributes->GetValue(Item::sFirmwareVersion).toString(), QStringLiteral("1.10"));
    QCOMPARE(pAttributes->GetValue(Item::sBroadcastStopSupport).toBool(), false);

    // The configuration arrives as one report in the order of the record.
    QTRY_VERIFY(!updates.isEmpty());
    // The third argument of the signal carries the changed items. The wait above runs the event
    // loop, as the report may come only after Init has returned.
    const auto configReport = updates.first().at(2).value<K7V::AttributeItem::ItemViewList_t>();
    QStringList keys;
    for (const auto &view : configReport)
        keys.append(view.sItem);
    QCOMPARE(keys, QStringList({Item::sName, Item::sRfChannel, Item::sRfPower, Item::sRetryCount,
                                Item::sEthDisconnectOnIdle, Item::sBacklightEnable, Item::sRetryInterval,
                                Item::sEthIdleDisconnectTime, Item::sVisibleTxrExpireTime}));
}

void TestGatewayDevice::initSwitchesAGatewayInTerminalModeBackToApplicationMode()
{
    ScriptedGatewayDevice device(false);
    // Set before Init, so the script leaves the application probes without an answer and each of
    // them ends when the clock is moved.
    device.script.mode = GatewayScript::Terminal;
    QVERIFY(device.Init());
    // Three unanswered probes, the mode register read, the write of 0 to it, a confirming probe,
    // then the metrics.
    QCOMPARE(Commands(device.written),
             QList<int>({ApplicationMode::ConfigQuery, ApplicationMode::ConfigQuery, ApplicationMode::ConfigQuery, -1,
                         -1, ApplicationMode::ConfigQuery, ApplicationMode::MetricsQuery}));
    QCOMPARE(device.written[3], QByteArray("$RR 13\r"));
    QCOMPARE(device.written[4], QByteArray("$RW 13,0\r"));
    // Both sides are checked: the script's mode shows that the register write took effect at the
    // gateway, the device's mode that it noticed.
    QCOMPARE(device.script.mode, GatewayScript::Application);
    QCOMPARE(device.GetOperationMode(), Application);
    QCOMPARE(device.GetId(), QStringLiteral("1234"));
}

void TestGatewayDevice::initOnATerminalCapableLinkReadsTheVersionRegisters()
{
    // Every read here is answered: on a busy machine an answer may come later than the gateway's
    // usual half second, and the start must still succeed (the device's clock waits for it).
    ScriptedGatewayDevice device(true);
    QVERIFY(device.Init());
    const auto pAttributes = device.GetAttributes();
    QCOMPARE(pAttributes->GetValue(Item::sHasTerminalMode).toBool(), true);
    // The metrics give 1.10 and register 5 adds the 4. That revision is also what turns broadcast
    // stop on, which stays off in the network start above.
    QCOMPARE(pAttributes->GetValue(Item::sFirmwareVersion).toString(), QStringLiteral("1.10.4"));
    QCOMPARE(pAttributes->GetValue(Item::sBootloaderVersion).toString(), QStringLiteral("1.3.7"));
    QCOMPARE(pAttributes->GetValue(Item::sBroadcastStopSupport).toBool(), true);
    QCOMPARE(device.GetOperationMode(), Application);
    QCOMPARE(device.script.mode, GatewayScript::Application);
    // Only the presence of the reads is checked, so their order is left open.
    const QList<QByteArray> lines = device.script.Lines();
    for (const QByteArray &read :
         {QByteArray("$RR 5\r"), QByteArray("$RR 14\r"), QByteArray("$RR 15\r"), QByteArray("$RR 16\r")})
        QVERIFY2(lines.contains(read), read.constData());
    // The registers are read in terminal mode, so the start has to switch there; the mode checks
    // above show that it also came back.
    QVERIFY(Commands(device.written).contains(ApplicationMode::SetTerminalMode));
}

void TestGatewayDevice::initFailsWhenTheTerminalRegistersDoNotAnswer()
{
    // Declared before the device, the log is destroyed after it and so covers the device's whole
    // life.
    GatewayTestLog log;
    ScriptedGatewayDevice device(true);
    // One missing register is enough to fail the start, even though the others still answer.
    device.script.registers.remove(16);
    QVERIFY(!device.Init());
    QCOMPARE(log.Count(QStringLiteral("Failed to read MIVO Gateway Terminal mode attributes")), 1);
    // A failed read does not switch back: the device stays in the mode it had reached.
    QCOMPARE(device.GetOperationMode(), Terminal);
}

void TestGatewayDevice::initOfASilentDeviceFails()
{
    GatewayTestLog log;
    ScriptedGatewayDevice device(false);
    // A silent gateway answers neither application packets nor terminal lines, so both rounds of
    // probes have to run out.
    device.script.mode = GatewayScript::Silent;
    QVERIFY(!device.Init());
    QCOMPARE(log.Count(QStringLiteral("Failed to confirm the device is a MIVO Gateway - usb::1")), 1);
    // The mode returns to Unknown and is not left at one of the probing values.
    QCOMPARE(device.GetOperationMode(), Unknown);
    // Application probes, then terminal probes; bootloader mode is not probed.
    QCOMPARE(Commands(device.written), QList<int>({ApplicationMode::ConfigQuery, ApplicationMode::ConfigQuery,
                                                   ApplicationMode::ConfigQuery, -1, -1, -1}));
}

void TestGatewayDevice::broadcastStopSupportFollowsTheFirmwareVersion_data()
{
    // The word holds the major version in its high byte and the minor in its low byte, so 0x010A
    // is 1.10 and 0x0063 is 0.99. Support begins at 1.10.4. The parts have to be compared in order
    // of weight: 1.11.0 passes although its revision is below 4, and 1.9.9 fails although its
    // revision is above it.
    QTest::addColumn<int>("firmwareWord");
    QTest::addColumn<int>("revision");
    QTest::addColumn<bool>("supported");
    QTest::newRow("1.10.3") << 0x010A << 3 << false;
    QTest::newRow("1.10.4") << 0x010A << 4 << true;
    QTest::newRow("1.11.0") << 0x010B << 0 << true;
    QTest::newRow("2.0.0") << 0x0200 << 0 << true;
    QTest::newRow("0.99.0") << 0x0063 << 0 << false;
    QTest::newRow("1.9.9") << 0x0109 << 9 << false;
}

void TestGatewayDevice::broadcastStopSupportFollowsTheFirmwareVersion()
{
    QFETCH(int, firmwareWord);
    QFETCH(int, revision);
    QFETCH(bool, supported);
    ScriptedGatewayDevice device(false);
    // Major and minor reach the device through the metrics, the revision through the connector.
    // Init reads both, so they are set before it.
    device.script.metrics.firmwareVersion = quint16(firmwareWord);
    device.firmwareRevision = revision;
    QVERIFY(device.Init());
    QCOMPARE(device.GetAttributes()->GetValue(Item::sBroadcastStopSupport).toBool(), supported);
}

void TestGatewayDevice::switchToTheCurrentModeWritesNothing()
{
    ScriptedGatewayDevice device(false);
    device.SetMode(Application);
    // Being in the wanted mode already counts as success, without asking the gateway.
    QVERIFY(device.SetApplicationMode());
    QVERIFY(device.written.isEmpty());
}

void TestGatewayDevice::terminalModeIsRefusedWithoutTerminalSupport()
{
    GatewayTestLog log;
    ScriptedGatewayDevice device(true);
    // The link itself could carry terminal mode, so this attribute alone has to cause the refusal.
    device.GetAttributes()->SetValue(Item::sHasTerminalMode, false);
    // The device is already in terminal mode and must still be refused, so the check for support
    // has to come before the shortcut for the current mode.
    device.SetMode(Terminal);
    QVERIFY(!device.SetTerminalMode());
    QVERIFY(device.written.isEmpty());
    QCOMPARE(device.GetOperationMode(), Terminal);
    QCOMPARE(log.Count(QStringLiteral("MIVO Gateway Terminal mode not available")), 1);
}

void TestGatewayDevice::hasTerminalModeNeedsTheLinkAndFirmware110_data()
{
    // Both the link and the firmware must allow it. 0x0109 is 1.9, which as a version lies below
    // 1.10, and a network link stays without terminal mode even at 2.0.
    QTest::addColumn<bool>("terminalLink");
    QTest::addColumn<int>("firmwareWord");
    QTest::addColumn<bool>("hasTerminalMode");
    QTest::newRow("usb 1.9") << true << 0x0109 << false;
    QTest::newRow("usb 1.10") << true << 0x010A << true;
    QTest::newRow("usb 2.0") << true << 0x0200 << true;
    QTest::newRow("network 1.10") << false << 0x010A << false;
    QTest::newRow("network 2.0") << false << 0x0200 << false;
}

void TestGatewayDevice::hasTerminalModeNeedsTheLinkAndFirmware110()
{
    QFETCH(bool, terminalLink);
    QFETCH(int, firmwareWord);
    QFETCH(bool, hasTerminalMode);
    ScriptedGatewayDevice device(terminalLink);
    // The third argument is the firmware word, the fourth the serial number.
    const Packet::Payload::Metrics_t metrics(1, 1, firmwareWord, 1234, 0, 0);
    device.SetMode(Application);
    // No Init is needed: in application mode a single metrics reply sets the version, the serial
    // number and the terminal mode flag.
    device.Receive(GatewayPacketBuilder::BuildMetricsReplyPacket(&metrics, 1));
    QCOMPARE(device.GetAttributes()->GetValue(Item::sHasTerminalMode).toBool(), hasTerminalMode);
    QCOMPARE(device.GetAttributes()->GetValue(Item::sSerialNumber).toString(), QStringLiteral("1234"));
}

void TestGatewayDevice::sameMetricsTwiceChangeNothing()
{
    ScriptedGatewayDevice device(true);
    const Packet::Payload::Metrics_t metrics(1, 1, 0x010A, 1234, 0, 0);
    device.SetMode(Application);
    device.Receive(GatewayPacketBuilder::BuildMetricsReplyPacket(&metrics, 1));
    QCOMPARE(device.GetAttributes()->GetValue(Item::sFirmwareVersion).toString(), QStringLiteral("1.10"));
    // The spy is made after the first reply, whose changes are wanted, so a count of 0 speaks for
    // the second reply alone.
    QSignalSpy reports(device.GetAttributes().data(), &K7V::Attributes::AttributesUpdated);
    // Only the transaction id differs from the first reply. Equal values must not be reported as
    // changes.
    device.Receive(GatewayPacketBuilder::BuildMetricsReplyPacket(&metrics, 2));
    QCOMPARE(reports.count(), 0);
}

void TestGatewayDevice::registerRepliesSetVersionsAndSerial_data()
{
    // Register and value pairs, in the order the gateway reports them.
    QTest::addColumn<QList<std::pair<int, QByteArray>>>("replies");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    using Replies = QList<std::pair<int, QByteArray>>;
    // Register 2 holds the serial number, 3 to 5 the firmware's major, minor and revision, and 14
    // and 15 the bootloader's major and minor.
    QTest::newRow("serial") << Replies{{2, "ABC"}} << Item::sSerialNumber << "ABC";
    // A major part that is not a number reads as 0 and does not block the minor part. The next row
    // does the same with 4294967296, which is one more than the largest unsigned 32-bit value.
    QTest::newRow("major not a number") << Replies{{3, "x"}, {4, "10"}} << Item::sFirmwareVersion << "0.10";
    QTest::newRow("major above 32 bits") << Replies{{3, "4294967296"}, {4, "1"}} << Item::sFirmwareVersion << "0.1";
    QTest::newRow("firmware with revision")
        << Replies{{3, "1"}, {4, "10"}, {5, "3"}} << Item::sFirmwareVersion << "1.10.3";
    // A reported revision of 0 is shown, whereas a revision that was not reported is left out of
    // the text.
    QTest::newRow("revision 0") << Replies{{3, "1"}, {4, "10"}, {5, "0"}} << Item::sFirmwareVersion << "1.10.0";
    QTest::newRow("bootloader") << Replies{{14, "1"}, {15, "10"}} << Item::sBootloaderVersion << "1.10";
    // 258 is 0x0102, and its low byte is 2.
    QTest::newRow("register 258 acts as 2") << Replies{{258, "XYZ"}} << Item::sSerialNumber << "XYZ";
    // Register 13 holds the operation mode, so its value must not turn up as a serial number.
    QTest::newRow("mode register ignored") << Replies{{13, "1"}} << Item::sSerialNumber << "";
}

void TestGatewayDevice::registerRepliesSetVersionsAndSerial()
{
    using Replies = QList<std::pair<int, QByteArray>>;
    // The alias keeps the comma of the pair type out of the macro, which would otherwise split its
    // arguments there.
    QFETCH(Replies, replies);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    ScriptedGatewayDevice device(true);
    device.SetMode(Terminal);
    // Replies build on each other: for 3, 4 and 5 with the values 1, 10 and 3, the version grows
    // to 1.10.3.
    for (const auto &[reg, value] : replies)
        device.ParseRegisterReplyPayload(quint16(reg), value);
    QCOMPARE(device.GetAttributes()->GetValue(key).toString(), expected);
}

void TestGatewayDevice::registerLinesReachTheAttributes()
{
    ScriptedGatewayDevice device(true);
    device.SetMode(ProbingTerminal);
    // One arrival holds three register replies, a line that is not a reply and a reply without its
    // closing carriage return. "$RR 5" must be passed over without stopping the lines behind it,
    // or the revision 3 would be lost. The replies also turn the probing mode into Terminal.
    device.Receive("$REG,3,1\r$REG,4,10\r$RR 5\r$REG,5,3\r$REG,2,77");
    QCOMPARE(device.GetOperationMode(), Terminal);
    QCOMPARE(device.GetAttributes()->GetValue(Item::sFirmwareVersion).toString(), QStringLiteral("1.10.3"));
    QVERIFY(device.GetAttributes()->GetValue(Item::sSerialNumber).isNull());
    // The carriage return alone completes the line kept in the buffer, and only now does the
    // serial number appear.
    device.Receive("\r");
    QCOMPARE(device.GetAttributes()->GetValue(Item::sSerialNumber).toString(), QStringLiteral("77"));
}

void TestGatewayDevice::isUpdateableFollowsTheBootloaderVersion_data()
{
    // Without a known version there is no update. Bootloader 1.10 counts only once its revision is
    // known, even if that is 0, while 1.9 counts without one. In bootloader mode the gateway is
    // updateable with no version at all.
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<bool>("bootloaderMode");
    QTest::addColumn<bool>("updateable");
    QTest::newRow("empty") << QByteArray() << false << false;
    QTest::newRow("1.10") << QByteArray("$REG,14,1\r$REG,15,10\r") << false << false;
    QTest::newRow("1.10.0") << QByteArray("$REG,14,1\r$REG,15,10\r$REG,16,0\r") << false << true;
    QTest::newRow("1.9") << QByteArray("$REG,14,1\r$REG,15,9\r") << false << true;
    QTest::newRow("bootloader mode") << QByteArray() << true << true;
}

void TestGatewayDevice::isUpdateableFollowsTheBootloaderVersion()
{
    QFETCH(QByteArray, lines);
    QFETCH(bool, bootloaderMode);
    QFETCH(bool, updateable);
    ScriptedGatewayDevice device(true);
    device.SetMode(Terminal);
    device.Receive(lines);
    // The mode changes only after the register lines were received, because those are read in
    // terminal mode.
    if (bootloaderMode)
        device.SetMode(Bootloader);
    QCOMPARE(device.IsUpdateable(), updateable);
    // With an empty argument the update is refused in each row, also where the gateway is
    // updateable.
    QVERIFY(!device.UpdateFirmware({}));
}

void TestGatewayDevice::setConfigCarriesPendingRequestsAndTheReplySettlesThem()
{
    ScriptedGatewayDevice device(false);
    QVERIFY(device.Init());
    device.written.clear();
    // From here the test plays the gateway itself, so the request stays pending until a reply is
    // pushed in by hand.
    device.bScripted = false;
    const auto pAttributes = device.GetAttributes();
    bool bRecorded = false;
    // Records a wanted power of 3 without sending it. The next SetConfig, though for another key,
    // has to take it along.
    pAttributes->SetRequestedValue(Item::sRfPower, 3, bRecorded);
    QVERIFY(bRecorded);

    device.SetConfig({}, Item::sRfChannel, 7);
    QCOMPARE(device.written.size(), 1);
    const Packet_t packet = Decode(device.written[0]);
    QCOMPARE(packet.command, ApplicationMode::ConfigSet);
    // The packet carries the whole configuration, not one value: channel 7 from this call, power 3
    // from the pending request, and the name and retry interval as they currently stand.
    const Packet::Payload::Config_t sent(packet.payload);
    QCOMPARE(int(sent.rfChannel), 7);
    QCOMPARE(int(sent.rfPower), 3);
    QCOMPARE(sent.name, QStringLiteral("Stage left"));
    QCOMPARE(int(sent.retryInterval), 100);

    // The gateway confirms what was sent by echoing it, and this one reply settles both requests.
    device.Receive(ConfigReply(sent));
    QCOMPARE(pAttributes->GetValue(Item::sRfChannel).toUInt(), 7u);
    QCOMPARE(pAttributes->GetValue(Item::sRfPower).toUInt(), 3u);
    // The requested values must be gone after the reply. If they stayed, the next SetConfig for
    // the same key would be taken as still pending and send nothing.
    QVERIFY(
        pAttributes->GetSubItemValue(Item::sRfChannel, K7V::MapAttributeItem::Item::SubItem::sRequestedValue).isNull());
    QVERIFY(
        pAttributes->GetSubItemValue(Item::sRfPower, K7V::MapAttributeItem::Item::SubItem::sRequestedValue).isNull());
}

void TestGatewayDevice::setConfigWhileARequestIsPendingSendsNothing()
{
    ScriptedGatewayDevice device(false);
    QVERIFY(device.Init());
    device.written.clear();
    device.bScripted = false;
    device.SetConfig({}, Item::sRfChannel, 7);
    // The request for 7 has no answer yet, so 8 is dropped and not queued: one packet is written
    // and the requested value stays 7.
    device.SetConfig({}, Item::sRfChannel, 8);
    QCOMPARE(device.written.size(), 1);
    QCOMPARE(device.GetAttributes()->GetRequestedValue(Item::sRfChannel).toUInt(), 7u);
}

void TestGatewayDevice::setConfigOfAPropertySendsNothing()
{
    ScriptedGatewayDevice device(false);
    device.SetMode(Application);
    // The serial number is a property, which cannot be requested to change, and an unknown key is
    // treated the same way. Application mode is set above so that the mode is not what holds the
    // packets back.
    device.SetConfig({}, Item::sSerialNumber, QStringLiteral("99"));
    device.SetConfig({}, QStringLiteral("noSuchKey"), 1);
    QVERIFY(device.written.isEmpty());
}

void TestGatewayDevice::transmitterReplyBecomesAPayloadForTheTransmitter_data()
{
    // Types 2, 3, 6 and 7 are handed on; 4 and 0 are refused with a log line that names the type.
    QTest::addColumn<int>("frameType");
    QTest::addColumn<bool>("relayed");
    QTest::newRow("type 2") << 2 << true;
    QTest::newRow("type 3") << 3 << true;
    QTest::newRow("type 6") << 6 << true;
    QTest::newRow("type 7") << 7 << true;
    QTest::newRow("type 4") << 4 << false;
    QTest::newRow("type 0") << 0 << false;
}

void TestGatewayDevice::transmitterReplyBecomesAPayloadForTheTransmitter()
{
    QFETCH(int, frameType);
    QFETCH(bool, relayed);
    GatewayTestLog log;
    ScriptedGatewayDevice device(false, QStringLiteral("1234"));
    // The relayed payload has to carry the gateway's own channel in its settings, so a known value
    // is set here.
    device.GetAttributes()->SetValue(Item::sRfChannel, 9);
    device.SetMode(Application);
    QSignalSpy payloads(&device, &K7V::Device::DevicePayloadAvailable);
    // The transmitter id 0x0102 is 258 in decimal, the text expected below as the peer id and the
    // only target.
    const QByteArray packet = GatewayScript::TransmitterReply(quint8(frameType), 0x0102, -57);
    device.Receive(packet);
    if (!relayed)
    {
        QCOMPARE(payloads.count(), 0);
        QCOMPARE(log.Count(QStringLiteral("Invalid transmitter frame type - %1 - 1234").arg(frameType)), 1);
        return;
    }
    QCOMPARE(payloads.count(), 1);
    const auto pPayload = payloads.first().at(0).value<K7V::DevicePayload::Ptr_t>();
    QCOMPARE(pPayload->nKind, quint32(K7V::Mivo::DevicePayload::TransmitterReply));
    QCOMPARE(pPayload->sSourceId, QStringLiteral("1234"));
    QCOMPARE(pPayload->sPeerId, QStringLiteral("258"));
    QCOMPARE(pPayload->targetDeviceIds, QStringList({QStringLiteral("258")}));
    QCOMPARE(pPayload->data, Decode(packet).payload);
    // Byte 1 is the signal strength. The cast is needed because it depends on the platform whether
    // a plain char is signed.
    QCOMPARE(qint8(pPayload->data.at(1)), qint8(-57));
    QCOMPARE(pPayload->settings.value(K7V::Mivo::DevicePayload::Settings::sRfChannel).toUInt(), 9u);
}

void TestGatewayDevice::shortPayloadsAreDropped_data()
{
    // The empty row covers a reply in which not even the frame type can be read.
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("size");
    QTest::newRow("config reply 42 bytes") << int(ApplicationMode::ConfigReply) << 42;
    QTest::newRow("metrics reply 9 bytes") << int(ApplicationMode::MetricsReply) << 9;
    QTest::newRow("transmitter reply 9 bytes") << int(ApplicationMode::TransmitterReplyMessage) << 9;
    QTest::newRow("transmitter reply empty") << int(ApplicationMode::TransmitterReplyMessage) << 0;
}

void TestGatewayDevice::shortPayloadsAreDropped()
{
    QFETCH(int, command);
    QFETCH(int, size);
    GatewayTestLog log;
    ScriptedGatewayDevice device(false, QStringLiteral("1234"));
    device.SetMode(Application);
    QSignalSpy payloads(&device, &K7V::Device::DevicePayloadAvailable);
    QSignalSpy reports(device.GetAttributes().data(), &K7V::Attributes::AttributesUpdated);
    // Bytes that would make a valid record or frame if only they were long enough.
    QByteArray payload(size, '\x07');
    // Byte 2 is the frame type, after the lead byte and the signal strength. A type of 2 would be
    // relayed, so only the length can cause the refusal. The size check keeps the write inside the
    // array.
    if (size > 2)
        payload[2] = 2;
    // The buffer is its own allocation of exactly `size` bytes, so reading past it is caught.
    const QByteArray packet = GatewayPacketBuilder::BuildApplicationModePacket(
        ApplicationMode::CommandId_e(command), reinterpret_cast<const unsigned char *>(payload.constData()),
        quint16(size), 1);
    device.Receive(packet);
    QCOMPARE(payloads.count(), 0);
    QCOMPARE(reports.count(), 0);
    QCOMPARE(log.Count(QStringLiteral("payload is too short")), 1);
    // A refused packet must still leave the buffer, or it would stand in the way of the bytes that
    // follow.
    QVERIFY(device.GetIncomingBuffer().isEmpty());
}

void TestGatewayDevice::payloadsFromTheTransmitterSideBecomePackets_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<QList<int>>("commands");
    QTest::addColumn<int>("expiry");
    const QByteArray frame("\x03\x00\x00\x00\x00\x00\x01\x02", 8);
    const int kill = ApplicationMode::TransmitterMessageKill;
    const int load = ApplicationMode::TransmitterLoadMessage;
    // A message for one transmitter is loaded directly with an expiry of 30. For a group a kill
    // goes out before the load, and the expiry is 10 unless the settings name another.
    QTest::newRow("one transmitter") << 3 << QVariantMap() << QList<int>({load}) << 30;
    QTest::newRow("group without expiry") << 2 << QVariantMap() << QList<int>({kill, load}) << 10;
    QTest::newRow("group with expiry 20")
        << 2 << QVariantMap({{"broadcastExpireTime", 20}}) << QList<int>({kill, load}) << 20;
    // The expiry travels in one byte: 300 is 0x012C, and the low byte 0x2C is 44.
    QTest::newRow("group expiry cut to a byte")
        << 2 << QVariantMap({{"broadcastExpireTime", 300}}) << QList<int>({kill, load}) << 44;
    // No load packet is expected here, so -1 only fills the expiry column and is not compared.
    QTest::newRow("stop broadcast") << 4 << QVariantMap() << QList<int>({kill}) << -1;
    QTest::newRow("unknown kind") << 9 << QVariantMap() << QList<int>() << -1;
}

void TestGatewayDevice::payloadsFromTheTransmitterSideBecomePackets()
{
    QFETCH(int, kind);
    QFETCH(QVariantMap, settings);
    QFETCH(QList<int>, commands);
    QFETCH(int, expiry);
    const QByteArray frame("\x03\x00\x00\x00\x00\x00\x01\x02", 8);
    ScriptedGatewayDevice device(false);
    device.SetMode(Application);
    device.Payload(MakePayload(quint32(kind), frame, settings));
    QCOMPARE(Commands(device.written), commands);
    unsigned short previousId = 0;
    for (const QByteArray &bytes : device.written)
    {
        const Packet_t packet = Decode(bytes);
        // The packets of one payload must have ids that follow each other without a gap. Here 0
        // means that there is no earlier packet to compare with.
        if (previousId != 0)
            QCOMPARE(packet.transactionId, quint16(previousId + 1));
        previousId = packet.transactionId;
        // The kill is addressed to 0xFFFF, which reaches every transmitter, and not to an address
        // taken from the frame.
        if (packet.command == ApplicationMode::TransmitterMessageKill)
            QCOMPARE(Packet::Payload::MessageKill_t(packet.payload).address, quint16(0xFFFF));
        if (packet.command == ApplicationMode::TransmitterLoadMessage)
        {
            // 0x01, the expiry byte, then the frame.
            QCOMPARE(int(quint8(packet.payload.at(1))), expiry);
            QCOMPARE(packet.payload.mid(2), frame);
        }
    }
}

void TestGatewayDevice::nothingIsRelayedOutsideApplicationMode_data()
{
    // Probing counts as outside as well, since the gateway has not yet confirmed application mode.
    QTest::addColumn<int>("mode");
    QTest::newRow("unknown") << int(Unknown);
    QTest::newRow("terminal") << int(Terminal);
    QTest::newRow("bootloader") << int(Bootloader);
    QTest::newRow("probing application") << int(ProbingApplication);
}

void TestGatewayDevice::nothingIsRelayedOutsideApplicationMode()
{
    QFETCH(int, mode);
    ScriptedGatewayDevice device(false);
    device.SetMode(OperationMode_e(mode));
    // In application mode each of these kinds writes at least one packet, so an empty list is the
    // effect of the mode.
    for (quint32 kind : {2u, 3u, 4u})
        device.Payload(MakePayload(kind, QByteArray(8, '\x03')));
    QVERIFY(device.written.isEmpty());
}

void TestGatewayDevice::partialPacketWaitsForItsRest()
{
    ScriptedGatewayDevice device(false);
    device.SetMode(Application);
    // The two configurations differ only in the channel, so the value left at the end shows which
    // one was applied last.
    Packet::Payload::Config_t first = device.script.config;
    first.rfChannel = 1;
    Packet::Payload::Config_t second = device.script.config;
    second.rfChannel = 2;
    const Packet::Payload::Metrics_t metrics(1, 1, 0x0200, 4321, 0, 0);
    const QByteArray third = GatewayPacketBuilder::BuildMetricsReplyPacket(&metrics, 3);
    QSignalSpy reports(device.GetAttributes().data(), &K7V::Attributes::AttributesUpdated);
    // Two whole packets and the first 7 bytes of a third arrive together. The whole ones must be
    // handled and removed one by one, giving two reports, while the 7 bytes stay unchanged.
    device.Receive(ConfigReply(first) + ConfigReply(second) + third.left(7));
    QCOMPARE(reports.count(), 2);
    QCOMPARE(device.GetAttributes()->GetValue(Item::sRfChannel).toUInt(), 2u);
    QCOMPARE(device.GetIncomingBuffer(), third.left(7));
    // The rest completes the metrics reply. Its serial number 4321 is not the script's 1234, so
    // the value can only come from this packet.
    device.Receive(third.mid(7));
    QCOMPARE(device.GetAttributes()->GetValue(Item::sSerialNumber).toString(), QStringLiteral("4321"));
    QVERIFY(device.GetIncomingBuffer().isEmpty());
}

void TestGatewayDevice::bytesInUnknownModeStayUntilAModeIsKnown()
{
    GatewayTestLog log;
    ScriptedGatewayDevice device(false);
    const QByteArray reply = ConfigReply(device.script.config);
    // Two arrivals give two log lines, and the buffer has to join the halves in order.
    device.Receive(reply.left(20));
    device.Receive(reply.mid(20));
    QCOMPARE(log.Count(QStringLiteral("Failed to parse incoming packet - unknown operation mode")), 2);
    QCOMPARE(device.GetIncomingBuffer(), reply);
    device.SetMode(ProbingApplication);
    // Setting the mode does not parse what is already waiting, so parsing is started by hand. The
    // valid reply then turns the probing mode into Application.
    device.ParseIncomingData();
    QCOMPARE(device.GetOperationMode(), Application);
    QCOMPARE(device.GetAttributes()->GetValue(Item::sName).toString(), QStringLiteral("Stage left"));
    QVERIFY(device.GetIncomingBuffer().isEmpty());
}

void TestGatewayDevice::transactionIdsWrapToZero()
{
    // Two steps below the wrap: the calls give 65535, the largest 16-bit value, then 0 and 1, so 0
    // is an ordinary id that is not skipped. The counter is static, so the value set here stays in
    // force for later devices.
    GatewayDevice::s_wTransactionId = 65534;
    QCOMPARE(GatewayDevice::NextTransactionId(), quint16(65535));
    QCOMPARE(GatewayDevice::NextTransactionId(), quint16(0));
    QCOMPARE(GatewayDevice::NextTransactionId(), quint16(1));
}

// The core application behind this macro supplies the event loop that the queued answers need,
// without a display.
QTEST_GUILESS_MAIN(TestGatewayDevice)
#include "tst_gatewaydevice.moc"
