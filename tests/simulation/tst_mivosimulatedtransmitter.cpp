/*
 * Tests a simulated transmitter without a network: a fixture triggers its beats by hand, collects
 * the payloads it emits and hands it relayed frames. A beat updates the attributes and normally
 * sends a frame, which Decode turns back into a heartbeat to compare with them. Relayed frames go
 * the other way, changing attributes that the next heartbeat then reports. Most tests never call
 * Init(), so no timer beats in between, and those that do call Close() before they end.
 * Transaction ids are shared by all transmitters, so tests compare their differences and not their
 * values.
 */
#include "MivoSimulatedTransmitterDevice.h"
#include "TestSupport.h"
#include "TransmitterPacketBuilder.h"
#include "TransmitterPacketParser.h"

#include <QtEndian>
#include <QtTest>

#include <memory>

using namespace K7V;
using Transmitter = K7V::Mivo::SimulatedTransmitterDevice;
using Heartbeat_t = Mivo::TransmitterDevicePayload::Packet::Payload::Heartbeat_t;
using CommandId_e = Mivo::TransmitterDevicePayload::CommandId_e;
using Mivo::TransmitterPacketBuilder;
using Mivo::TransmitterPacketParser;

namespace
{
/// A transmitter whose beats the test runs by hand; its timer stays stopped.
struct Fixture_t
{
    // The lambda keeps the address of this fixture, so a fixture must not be copied or moved.
    // Connected without a receiver object, it runs directly inside the emit, which lets Beat()
    // find the payload as soon as the call returns.
    explicit Fixture_t(const QString &sId, const QVariantMap &settings = {})
        : pDevice(QSharedPointer<Transmitter>::create(sId, settings))
    {
        QObject::connect(pDevice.data(), &Device::DevicePayloadAvailable,
                         [this](DevicePayload::Ptr_t pPayload) { payloads.append(pPayload); });
    }

    /// Runs one beat and returns the frame it sent (empty when it sent none).
    QByteArray Beat()
    {
        // Comparing the count tells a skipped beat from a sent one. Looking only at the last
        // payload would return the frame of an earlier beat again.
        const qsizetype before = payloads.size();
        // The method is called by name, so renaming it still compiles: the call would then fail at
        // run time and Beat() would return an empty frame. A direct connection finishes the beat
        // before the next line.
        QMetaObject::invokeMethod(pDevice.data(), "SendHeartbeat", Qt::DirectConnection);
        return payloads.size() > before ? payloads.last()->data : QByteArray();
    }

    // Reads the stored attribute and not the last frame, so tests can compare the two. Set()
    // writes to the same store, which is how a test picks a starting state.
    QVariant Value(const char *key) const { return pDevice->GetValue(QLatin1String(key)); }
    void Set(const char *key, const QVariant &value) { pDevice->GetAttributes()->SetValue(QLatin1String(key), value); }

    /// Hands a gateway relay of the frame (lead 0x01, expiry 0x1E) to the transmitter.
    void Relay(const QByteArray &frame, quint32 nKind = 1)
    {
        // Tests read the attributes right after this call and so rely on the frame being handled
        // within it. A kind other than 1 is passed only to show that it is ignored.
        auto pPayload = DevicePayload::Ptr_t::create();
        pPayload->nKind = nKind;
        pPayload->data = TestSupport::Hex("01 1E") + frame;
        pDevice->RequestSendDevicePayload(pPayload);
    }

    QSharedPointer<Transmitter> pDevice;
    // Everything the device emitted since it was made, oldest first. Tests use the length to show
    // that nothing was sent.
    QList<DevicePayload::Ptr_t> payloads;
};

// Unpacks the frame first and then its payload. The optional results are written between the two
// steps, so they can be set even when the function returns false because the payload is not a
// heartbeat.
bool Decode(const QByteArray &frame, Heartbeat_t &heartbeat, CommandId_e *pCommand = nullptr,
            quint16 *pTransactionId = nullptr)
{
    CommandId_e command = CommandId_e::None;
    quint16 transactionId = 0;
    quint16 linkId = 0;
    bool secured = false;
    QByteArray payload;
    if (!TransmitterPacketParser::ParseFramePacket(frame, command, transactionId, linkId, secured, payload))
        return false;
    if (pCommand)
        *pCommand = command;
    if (pTransactionId)
        *pTransactionId = transactionId;
    return TransmitterPacketParser::ParseHeartbeatPayload(payload, heartbeat);
}

// Mute is bit 2 of the status flags: 4 gives 1, while 11 (binary 1011) gives 0.
int MuteOf(const Heartbeat_t &heartbeat)
{
    return (heartbeat.statusFlags >> 2) & 1;
}
} // namespace

class MivoSimulatedTransmitterTest : public QObject
{
    Q_OBJECT

private slots:
    void firstBeatIsASecuredHeartbeatOfProduct98()
    {
        // 4660 is 0x1234, the address that the relayed frames further down are written for. The
        // name in the settings has no effect: the heartbeat must still say SIMK7V.
        Fixture_t fixture(QStringLiteral("4660"), {{QStringLiteral("name"), QStringLiteral("ignored")}});
        QVERIFY(!fixture.pDevice->IsConnected());
        QVERIFY(fixture.pDevice->Init());
        QVERIFY(fixture.pDevice->IsConnected());
        // Gives anything that Init() might have queued the chance to run, so that the empty list
        // really shows that Init() sends nothing.
        QCoreApplication::processEvents();
        QVERIFY(fixture.payloads.isEmpty()); // nothing at Init
        // Closing stops the timer, which leaves the beat made by hand as the only source of a
        // frame. Beats triggered this way work on a closed device too.
        fixture.pDevice->Close();
        QVERIFY(!fixture.pDevice->IsConnected());

        const QByteArray frame = fixture.Beat();
        QCOMPARE(frame.size(), 98);
        QCOMPARE(quint8(frame.at(0)), quint8(3));
        // Addresses are stored high byte first, the sender at offset 6 and the receiver at offset
        // 8.
        QCOMPARE(qFromBigEndian<quint16>(frame.constData() + 6), quint16(4660));
        QCOMPARE(qFromBigEndian<quint16>(frame.constData() + 8), quint16(1));
        Heartbeat_t heartbeat;
        CommandId_e command = CommandId_e::None;
        QVERIFY(Decode(frame, heartbeat, &command));
        QCOMPARE(command, CommandId_e::Heartbeat);
        QCOMPARE(heartbeat.productId, quint8(98));
        QCOMPARE(heartbeat.heartbeatCounter, quint16(2));
        QCOMPARE(heartbeat.batteryStateOfCharge, quint8(96));
        QCOMPARE(heartbeat.name, QStringLiteral("SIMK7V"));
        QCOMPARE(heartbeat.frequency, quint32(607250));
        QCOMPARE(heartbeat.audioMicGain, qint8(8));
        QCOMPARE(heartbeat.hardwareMinor, quint8(99));

        const DevicePayload::Ptr_t pPayload = fixture.payloads.last();
        QCOMPARE(pPayload->nKind, quint32(3));
        QCOMPARE(pPayload->sSourceId, QStringLiteral("4660"));
        // A heartbeat names no receiver in its payload, so it is not limited to certain devices.
        QVERIFY(pPayload->sPeerId.isEmpty());
        QVERIFY(pPayload->targetDeviceIds.isEmpty());
        QVERIFY(pPayload->settings.isEmpty());
    }

    // The charge moves by one each beat and turns round at both ends. From 96 at beat 1 it falls
    // to 6 at beat 91 and to 5 at beat 92, where charging starts; 90 beats later, at 182, it
    // reaches 95 and falls again. 183 beats are the fewest that show both turns.
    void batteryWalksBetweenFiveAndNinetyFive()
    {
        Fixture_t fixture(QStringLiteral("1"));
        // beat -> (state of charge, charging)
        const QMap<int, std::pair<uint, bool>> checkpoints{{1, {96, false}}, {91, {6, false}},   {92, {5, true}},
                                                           {93, {6, true}},  {182, {95, false}}, {183, {94, false}}};
        for (int beat = 1; beat <= 183; ++beat)
        {
            fixture.Beat();
            // Beats that are not listed must be skipped, because looking up a missing key would
            // give a default of 0 and false.
            if (!checkpoints.contains(beat))
                continue;
            QCOMPARE(fixture.Value("batteryStateOfCharge").toUInt(), checkpoints[beat].first);
            QCOMPARE(fixture.Value("chargeState").toBool(), checkpoints[beat].second);
        }
        QCOMPARE(fixture.Value("heartbeatCounter").toUInt(), 183u);
    }

    void sourceIdComesFromTheDeviceId_data()
    {
        QTest::addColumn<QString>("deviceId");
        QTest::addColumn<int>("sourceId");
        QTest::newRow("decimal") << "4660" << 4660;
        // 70000 does not fit into 16 bits, and 70000 - 65536 leaves 4464. Ids that cannot be read
        // as a 32-bit number give 0.
        QTest::newRow("cut to 16 bits") << "70000" << 4464;
        QTest::newRow("letters") << "tx1" << 0;
        QTest::newRow("beyond 32 bits") << "4294967296" << 0;
    }

    void sourceIdComesFromTheDeviceId()
    {
        QFETCH(QString, deviceId);
        QFETCH(int, sourceId);
        Fixture_t fixture(deviceId);
        const QByteArray frame = fixture.Beat();
        // Makes sure that the two address bytes at offset 6 exist before they are read.
        QVERIFY(frame.size() >= 14);
        QCOMPARE(int(qFromBigEndian<quint16>(frame.constData() + 6)), sourceId);
    }

    // The beats alternate as first, second, second, first, so counters kept per device would not
    // give steps of one.
    void transmittersShareOneTransactionSequence()
    {
        Fixture_t first(QStringLiteral("1"));
        Fixture_t second(QStringLiteral("2"));
        QList<quint16> ids;
        for (Fixture_t *pFixture : {&first, &second, &second, &first})
        {
            Heartbeat_t heartbeat;
            quint16 transactionId = 0;
            QVERIFY(Decode(pFixture->Beat(), heartbeat, nullptr, &transactionId));
            // Only the steps are compared, since earlier tests have already used up ids. The cast
            // keeps this right when the id wraps: from 65535 to 0 the difference still becomes 1.
            ids.append(transactionId);
        }
        for (qsizetype i = 1; i < ids.size(); ++i)
            QCOMPARE(quint16(ids.at(i) - ids.at(i - 1)), quint16(1));
    }

    // A period lies within 500 ms of the interval but never under 100 ms. So 1500 gives 1000 to
    // 2000, 300 gives 100 to 800 because -200 is lifted to 100, and 0 gives 100 to 500.
    void periodsStayAroundTheInterval_data()
    {
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("lowest");
        QTest::addColumn<int>("highest");
        QTest::newRow("default") << 1500 << 1000 << 2000;
        QTest::newRow("short: at least 100 ms") << 300 << 100 << 800;
        QTest::newRow("zero") << 0 << 100 << 500;
    }

    void periodsStayAroundTheInterval()
    {
        QFETCH(int, interval);
        QFETCH(int, lowest);
        QFETCH(int, highest);
        Fixture_t fixture(QStringLiteral("1"));
        fixture.Set("sleepWakeInterval", interval);
        // Each starts at the opposite end, so the first period drawn already replaces it or equals
        // it.
        int seenLow = highest;
        int seenHigh = lowest;
        for (int i = 0; i < 2000; ++i)
        {
            const int period = fixture.pDevice->GenerateHeartbeatPeriod();
            QVERIFY2(period >= lowest && period <= highest, qPrintable(QString::number(period)));
            seenLow = std::min(seenLow, period);
            seenHigh = std::max(seenHigh, period);
        }
        // Drawn over the whole range, not a part of it.
        QVERIFY(seenLow < lowest + (highest - lowest) / 10);
        // Some period must fall into the lowest tenth of the range and some into the highest. For
        // the default interval that means below 1100 and above 1900.
        QVERIFY(seenHigh > highest - (highest - lowest) / 10);
    }

    // The hot and cold rows start 2 away from the limits 127 and -128, closer than the largest
    // step of 5, so the limits are soon put to the test.
    void temperatureStaysWithinASignedByte_data()
    {
        QTest::addColumn<int>("start");
        QTest::newRow("hot") << 125;
        QTest::newRow("cold") << -126;
        QTest::newRow("default") << 25;
    }

    void temperatureStaysWithinASignedByte()
    {
        QFETCH(int, start);
        Fixture_t fixture(QStringLiteral("1"));
        fixture.Set("mcuTemperature", start);
        int previous = start;
        for (int beat = 0; beat < 1000; ++beat)
        {
            // Three things must hold after each beat: the value fits a signed byte, it moved by at
            // most 5, and the frame carries the same value. A value that wrapped from 127 to -128
            // would still fit the byte, but the step check would catch it.
            Heartbeat_t heartbeat;
            QVERIFY(Decode(fixture.Beat(), heartbeat));
            const int temperature = fixture.Value("mcuTemperature").toInt();
            QVERIFY2(temperature >= -128 && temperature <= 127, qPrintable(QString::number(temperature)));
            QVERIFY(std::abs(temperature - previous) <= 5);
            QCOMPARE(int(heartbeat.mcuTemperature), temperature);
            previous = temperature;
        }
    }

    // Settings and commands from the host have no effect here; the transmitter is changed by
    // relayed frames, as the next test shows. Events are handled before the check so that a queued
    // request could not slip past it.
    void hostRequestsChangeNothing()
    {
        Fixture_t fixture(QStringLiteral("4660"));
        fixture.pDevice->RequestSetConfig({AttributeItem::ItemView_t(QStringLiteral("powerMode"), 2)});
        fixture.pDevice->RequestSendCommand({AttributeItem::ItemView_t(QStringLiteral("identifyMe"), 1)});
        QCoreApplication::processEvents();
        QCOMPARE(fixture.Value("powerMode").toUInt(), 0u);
    }

    // Rows that must be ignored expect the value the attribute starts with, such as 0 for
    // "muteMode" or 607250 for "frequency". The frames are for 4660, which is 12 34 in the ones
    // written out as bytes.
    void relayedFramesForItChangeTheNextHeartbeat_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("expected");

        const auto mute = [](quint16 destination) {
            return TransmitterPacketBuilder::BuildMuteModeSetPacket(1, 0, destination, 5, 0, true);
        };
        // Byte 2, 0F, is the frame's length of 15. The receiver 12 34 is at offset 8, the command
        // 31 44 at offset 10, the value 01 after it and the checksum at the end.
        QTest::newRow("mute to its address")
            << TestSupport::Hex("03 12 0F 02 00 05 00 00 12 34 31 44 01 FF FF") << "muteMode" << QVariant(1u);
        QTest::newRow("mute to everyone") << mute(0xFFFF) << "muteMode" << QVariant(1u);
        QTest::newRow("mute to another") << mute(4661) << "muteMode" << QVariant(0u);
        QTest::newRow("mute to a group it is not in") << mute(0xFF00) << "muteMode" << QVariant(0u);
        QTest::newRow("power mode, plain frame")
            << TransmitterPacketBuilder::BuildPowerModeSetPacket(2, 0, 4660, 6, 0, false) << "powerMode"
            << QVariant(2u);
        QTest::newRow("link id") << TransmitterPacketBuilder::BuildLinkIdSetPacket(0xBEEF, 3, 0, 4660, 7, 0, true)
                                 << "linkId" << QVariant(0xBEEFu);
        QTest::newRow("name") << TransmitterPacketBuilder::BuildConfigSetNamePacket(
                                     QStringLiteral("Lead vocal"), Mivo::TransmitterDevicePayload::ProductId_e::KvMn30,
                                     0, 4660, 8, 0, true)
                              << "name" << QVariant(QStringLiteral("Lead vocal"));
        // A negative value checks that the sign survives the way through the frame, the attribute
        // and the heartbeat.
        QTest::newRow("negative gain") << TransmitterPacketBuilder::BuildConfigSetFramePacket(
                                              QStringLiteral("audioMicGain"), -12,
                                              Mivo::TransmitterDevicePayload::ProductId_e::KvMn30, 0, 4660, 9, 0, true)
                                       << "audioMicGain" << QVariant(-12);
        QTest::newRow("frequency, four bytes")
            << TransmitterPacketBuilder::BuildConfigSetFramePacket(QStringLiteral("frequency"), 500000,
                                                                   Mivo::TransmitterDevicePayload::ProductId_e::KvMn30,
                                                                   0, 4660, 10, 0, true)
            << "frequency" << QVariant(500000u);
        QTest::newRow("interval, two bytes")
            << TransmitterPacketBuilder::BuildConfigSetFramePacket(QStringLiteral("sleepWakeInterval"), 2500,
                                                                   Mivo::TransmitterDevicePayload::ProductId_e::KvMn30,
                                                                   0, 4660, 11, 0, false)
            << "sleepWakeInterval" << QVariant(2500u);
        // The item number 06 is followed by a single byte where the frequency needs four, so the
        // value must stay as it was.
        QTest::newRow("short ConfigSet") << TestSupport::Hex("03 12 10 02 00 06 00 00 12 34 32 41 06 01 FF FF")
                                         << "frequency" << QVariant(607250u);
        QTest::newRow("mute without payload")
            << TransmitterPacketBuilder::BuildFramePacket(CommandId_e::MuteModeSet, {}, 0, 4660, 12, 0, true)
            << "muteMode" << QVariant(0u);
        // The mute frame from the first row without its last two bytes: it still claims 15 but has
        // only 13.
        QTest::newRow("too short to be a frame")
            << TestSupport::Hex("03 12 0F 02 00 05 00 00 12 34 31 44 01") << "muteMode" << QVariant(0u);
        QTest::newRow("garbage") << TestSupport::Hex("99 88 77 66 55 44 33 22 11 00 12 34 44 01 FF FF") << "muteMode"
                                 << QVariant(0u);
        // Differs from the first row only in its last two bytes, so the checksum alone decides
        // that this one is ignored.
        QTest::newRow("bad checksum") << TestSupport::Hex("03 12 0F 02 00 05 00 00 12 34 31 44 01 12 34") << "muteMode"
                                      << QVariant(0u);
    }

    void relayedFramesForItChangeTheNextHeartbeat()
    {
        QFETCH(QByteArray, frame);
        QFETCH(QString, key);
        QFETCH(QVariant, expected);
        Fixture_t fixture(QStringLiteral("4660"));
        fixture.Relay(frame);
        // Read before any beat, which shows that the frame itself changes the attribute and not
        // the heartbeat that follows.
        QCOMPARE(fixture.pDevice->GetValue(key), expected);

        // The next heartbeat reports the value.
        Heartbeat_t heartbeat;
        QVERIFY(Decode(fixture.Beat(), heartbeat));
        // Only these four keys are compared with the heartbeat. For the others, such as
        // "powerMode" or "linkId", the attribute check above is the whole test.
        if (key == QStringLiteral("muteMode"))
            QCOMPARE(uint(MuteOf(heartbeat)), expected.toUInt());
        else if (key == QStringLiteral("name"))
            QCOMPARE(heartbeat.name, expected.toString());
        else if (key == QStringLiteral("audioMicGain"))
            QCOMPARE(int(heartbeat.audioMicGain), expected.toInt());
        else if (key == QStringLiteral("frequency"))
            QCOMPARE(heartbeat.frequency, expected.toUInt());
    }

    // Group addresses start at FF00 for group 1, which is bit 0 of the mask, and FF01 stands for
    // group 2. A frame for a group counts only if that bit is set.
    void groupFramesApplyOnceItJoinsTheGroup()
    {
        Fixture_t fixture(QStringLiteral("4660"));
        const QByteArray muteGroup1 = TransmitterPacketBuilder::BuildMuteModeSetPacket(1, 0, 0xFF00, 20, 0, true);
        fixture.Relay(muteGroup1);
        QCOMPARE(fixture.Value("muteMode").toUInt(), 0u);

        // A ConfigSet sent to the device's own address: item 07 with the four-byte value 1, which
        // makes it a member of group 1 only.
        fixture.Relay(TestSupport::Hex("03 12 13 02 00 06 00 00 12 34 32 41 07 00 00 00 01 FF FF"));
        QCOMPARE(fixture.Value("groupMask").toUInt(), 1u);
        fixture.Relay(TransmitterPacketBuilder::BuildMuteModeSetPacket(1, 0, 0xFF01, 21, 0, true));
        QCOMPARE(fixture.Value("muteMode").toUInt(), 0u); // group 2: not a member
        // The very same bytes as at the start, transaction id included, now take effect. Having
        // been ignored once does not stop a frame from being accepted later.
        fixture.Relay(muteGroup1);
        QCOMPARE(fixture.Value("muteMode").toUInt(), 1u);
        Heartbeat_t heartbeat;
        QVERIFY(Decode(fixture.Beat(), heartbeat));
        QCOMPARE(MuteOf(heartbeat), 1);
        QCOMPARE(heartbeat.groupMask, 1u);
    }

    // Each call breaks one condition: the wrong kind, the wrong lead byte, a lead with nothing
    // after it and a null payload. The mute frame used is one that works when relayed properly, so
    // only the broken condition can keep the mode at 0.
    void onlyRelayedFramesAreRead()
    {
        Fixture_t fixture(QStringLiteral("4660"));
        const QByteArray mute = TestSupport::Hex("03 12 0F 02 00 05 00 00 12 34 31 44 01 FF FF");
        fixture.Relay(mute, 3); // a transmitter's own frame kind
        QCOMPARE(fixture.Value("muteMode").toUInt(), 0u);
        auto pPayload = DevicePayload::Ptr_t::create();
        pPayload->nKind = 1;
        pPayload->data = TestSupport::Hex("02 1E") + mute; // not a relay lead
        fixture.pDevice->RequestSendDevicePayload(pPayload);
        pPayload->data = TestSupport::Hex("01");
        fixture.pDevice->RequestSendDevicePayload(pPayload);
        fixture.pDevice->RequestSendDevicePayload(DevicePayload::Ptr_t());
        QCOMPARE(fixture.Value("muteMode").toUInt(), 0u);
    }

    void aBeatWithoutAFrameSendsNothing()
    {
        Fixture_t fixture(QStringLiteral("1"));
        fixture.Set("productId", 7); // no heartbeat record for this product
        // Both warnings are announced before the beat because they are logged during it. Each is
        // also required: the test fails if one of them does not appear.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("Cannot build heartbeat packet for MIVO transmitter")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("built no heartbeat, beat skipped - 1")));
        QVERIFY(fixture.Beat().isEmpty());
        QVERIFY(fixture.payloads.isEmpty());
    }

    void productSettingNamesTheHeartbeatsProduct_data()
    {
        QTest::addColumn<QVariantMap>("settings");
        QTest::addColumn<int>("product");
        QTest::newRow("none") << QVariantMap{} << 98;
        QTest::newRow("named product") << QVariantMap{{"productId", 3}} << 3;
        QTest::newRow("one without names") << QVariantMap{{"productId", 98}} << 98;
    }

    // The setting changes the product in the heartbeat but not the name, and the frame must decode
    // for each product used here.
    void productSettingNamesTheHeartbeatsProduct()
    {
        QFETCH(QVariantMap, settings);
        QFETCH(int, product);
        Fixture_t fixture(QStringLiteral("4660"), settings);
        Heartbeat_t heartbeat;
        QVERIFY(Decode(fixture.Beat(), heartbeat));
        QCOMPARE(int(heartbeat.productId), product);
        QCOMPARE(heartbeat.name, QStringLiteral("SIMK7V"));
    }

    // Silence holds back the frames only: the device stays connected meanwhile. The counter is
    // read after the silent beat, and the heartbeat sent on speaking again must carry the next
    // number.
    void silentItKeepsItsBeatAndSpeaksAgainAtOnce()
    {
        Fixture_t fixture(QStringLiteral("4660"));
        // Ten minutes, set before Init() starts the timer. With a normal interval a timer beat
        // could add a payload and upset the counts below.
        fixture.Set("sleepWakeInterval", 600000); // no beat of the timer within the test
        QVERIFY(fixture.pDevice->Init());
        fixture.pDevice->SetSilent(false); // speaking already: nothing at once
        QVERIFY(fixture.payloads.isEmpty());
        fixture.pDevice->SetSilent(true);
        QVERIFY(fixture.Beat().isEmpty());
        QVERIFY(fixture.payloads.isEmpty());
        QVERIFY(fixture.pDevice->IsConnected());
        const uint counter = fixture.Value("heartbeatCounter").toUInt();
        // The heartbeat is sent within this call, with no event loop in between. The earlier call
        // with the same value sent nothing, so it is the change from silent to speaking that
        // triggers it.
        fixture.pDevice->SetSilent(false);
        QCOMPARE(fixture.payloads.size(), 1); // one heartbeat at once
        Heartbeat_t heartbeat;
        QVERIFY(Decode(fixture.payloads.last()->data, heartbeat));
        QCOMPARE(uint(heartbeat.heartbeatCounter), counter + 1);
        QVERIFY(!fixture.Beat().isEmpty());
        fixture.pDevice->Close();
    }

    void timerBeatsOnceInitialised()
    {
        Fixture_t fixture(QStringLiteral("1"));
        fixture.Set("sleepWakeInterval", 0); // 100 to 500 ms
        QVERIFY(fixture.pDevice->Init());
        // A second payload is needed to show that the timer goes on after its first beat.
        QTRY_VERIFY_WITH_TIMEOUT(fixture.payloads.size() >= 2, 30000);
        fixture.pDevice->Close();
        const qsizetype count = fixture.payloads.size();
        // 600 ms is longer than the longest possible period of 500 ms, so a timer still running
        // after Close() would have added a payload by now.
        QTest::qWait(600);
        QCOMPARE(fixture.payloads.size(), count);
    }
};

// Provides a main() with a QCoreApplication, whose event handling the timer tests need, and no
// window system.
QTEST_GUILESS_MAIN(MivoSimulatedTransmitterTest)
#include "tst_mivosimulatedtransmitter.moc"
