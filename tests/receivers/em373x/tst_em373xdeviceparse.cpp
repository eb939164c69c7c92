/*
 * Checks how an EM373x receiver device judges values to be set and turns datagrams into
 * attributes, with no receiver answering. Helpers in the unnamed namespace build a connector
 * filled with discovery values, a device with its channels in place, and raw packets from typed
 * payloads. The parsing tests hand such bytes to ParsePacket and then compare the attribute tree,
 * the AttributesUpdated signal and the captured log. Qt Test feeds the rows of a function ending
 * in _data to the test function of the same name. Tests that need a device build their own, so
 * nothing parsed in one row reaches the next.
 */
#include "Em373xDevicePayload.h"
#include "Em373xReceiverDevice.h"
#include "Em373xUdpConnector.h"
#include "LogCapture.h"
#include "TestSupport.h"

#include <QtTest>

using K7V::AttributeItem;
using K7V::ValueCheck_t;
using K7V::Em373x::ReceiverDevice;
using K7V::Em373x::UdpConnector;
using TestSupport::Hex;
using TestSupport::LogCapture;
using namespace K7V::Em373x::DevicePayload::Packet;

namespace
{
const AttributeItem::NestedItems_t s_channel1{{"channels", "1"}};
const AttributeItem::NestedItems_t s_channel2{{"channels", "2"}};

// Stands in for discovery: the device reads its id, model, MAC address and listening address from
// these connector values, so they must be set before the device is constructed.
QSharedPointer<UdpConnector> DiscoveredConnector(const QString &sId)
{
    auto pConnector = QSharedPointer<UdpConnector>::create(QStringLiteral("192.168.0.2::5353"));
    pConnector->SetValues({AttributeItem::ItemView_t("deviceId", sId), AttributeItem::ItemView_t("macAddress", "m"),
                           AttributeItem::ItemView_t("deviceModel", "EM3732"),
                           AttributeItem::ItemView_t("listenIp", "192.168.0.2"),
                           AttributeItem::ItemView_t("hasListener", true)});
    return pConnector;
}

/// A device whose channels exist, as loading leaves them (without the network).
struct LoadedDevice : ReceiverDevice
{
    explicit LoadedDevice(const QString &sId = QStringLiteral("0123456789ab"))
        : ReceiverDevice(DiscoveredConnector(sId), 0xC0A80002)
    {
        // Without this loop the tree would have no channel leaves for the parsed values to go to.
        // Each test then starts with leaves that exist but hold no received value.
        for (const QString &sChannelId : GetAllChannels())
            CreateChannelAttributes(sChannelId);
    }
    using ReceiverDevice::ParseConfigPacket;
};

// Joins a frame header and a payload as they stand on the wire. Only the packet id is set, the
// other header fields keep their defaults; with an empty payload the result is the bare 31-byte
// header.
QByteArray Packet(quint32 packetId, const QByteArray &payload)
{
    Frame::Header_t header;
    header.packetId = packetId;
    return Frame::RawHeader_t(header).ToByteArray() + payload;
}

// Starts from values the parser accepts, so a row needs to set just the field it is about. Squelch
// byte 2 gives index 0 and gain byte 10 gives 0. `fill` runs after these defaults and can
// therefore replace them.
QByteArray ConfigReply(quint32 packetId, const std::function<void(Payload::Config_t &)> &fill)
{
    Payload::Config_t config;
    config.label = QStringLiteral("MIC???");
    config.squelchRaw = 2;
    config.audioGainRaw = 10;
    fill(config);
    return Packet(packetId, Payload::RawConfig_t(config).ToByteArray());
}

QByteArray StreamPacket(quint32 packetId, quint8 diversity)
{
    // Neighbouring fields get different numbers, so a parser that mixes up two offsets fails:
    // antenna A has 71 and B has 42, and the four single-step fields run from 1 to 4.
    Payload::Stream_t stream;
    stream.frequencyMin = 470000;
    stream.frequencyMax = 560000;
    stream.diversity = diversity;
    stream.rssiA = 71;
    stream.rssiB = 42;
    stream.audioLevelRms = 1234;
    stream.audioMute = 1;
    stream.peakWarning = 2;
    stream.commandStatusAf = 3;
    stream.commandStatusCom = 4;
    return Packet(packetId, Payload::RawStream_t(stream).ToByteArray());
}

// The text follows the header directly, so the 80-byte limit of the version tests counts from the
// first byte of `text`.
QByteArray VersionReply(const QByteArray &text)
{
    return Packet(ServiceCommandVersionReply, text);
}
} // namespace

class Em373xDeviceParseTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs init and cleanup around each data row, not just around each function, so a
    // count of warnings covers one row alone.
    void init() { LogCapture::Install(); }
    void cleanup() { LogCapture::Remove(); }

    // The rule the views are given for a channel's values is the one by which a receiver records a
    // request (CheckValue): a value refused has no form and is never sent; a name's form is the one
    // the receiver records and reports, in capitals.
    void checkValueIsTheRuleOfWhatIsRecorded_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        // An invalid QVariant as the form means that the value was refused; it differs from a
        // valid but empty string, which is the form of an empty name.
        QTest::addColumn<QVariant>("form");
        QTest::addColumn<QString>("refusal"); // a part of the reason; empty where the value is taken
        QTest::newRow("name") << "channelName" << QVariant("MIC 1") << QVariant("MIC 1") << QString();
        QTest::newRow("name in small letters") << "channelName" << QVariant("mic 1") << QVariant("MIC 1") << QString();
        QTest::newRow("Latin-1 name") << "channelName" << QVariant(QStringLiteral("Über"))
                                      << QVariant(QStringLiteral("ÜBER")) << QString();
        // No capital of its own: it stays, one byte on the wire.
        QTest::newRow("sharp s") << "channelName" << QVariant(QStringLiteral("STRAßE"))
                                 << QVariant(QStringLiteral("STRAßE")) << QString();
        // An empty name is taken, and its form is a valid empty string.
        QTest::newRow("empty name") << "channelName" << QVariant("") << QVariant("") << QString();
        QTest::newRow("name of 7 characters")
            << "channelName" << QVariant("LONGNAM") << QVariant() << "At most 6 characters";
        QTest::newRow("euro sign") << "channelName" << QVariant(QStringLiteral("mic\u20ac")) << QVariant()
                                   << QStringLiteral("Not \"\u20ac\" (U+20AC)");
        QTest::newRow("omega") << "channelName" << QVariant(QStringLiteral("\u03a9")) << QVariant()
                               << QStringLiteral("Not \"\u03a9\" (U+03A9)");
        // The emoji takes two UTF-16 units. The refusal must name the whole code point U+1F600 and
        // not one of its surrogates.
        QTest::newRow("emoji") << "channelName" << QVariant(QStringLiteral("A\U0001F600")) << QVariant()
                               << QStringLiteral("Not \"\U0001F600\" (U+1F600)");
        // Composed first: "É" is one Latin-1 character.
        QTest::newRow("combining accent")
            << "channelName" << QVariant(QStringLiteral("E\u0301")) << QVariant("\u00c9") << QString();
        // No composed letter exists for Q with an acute accent, so the accent is left over. It is
        // named by its code point alone, as is the control character below.
        QTest::newRow("combining accent without a Latin-1 letter")
            << "channelName" << QVariant(QStringLiteral("Q\u0301")) << QVariant() << "Not U+0301";
        // Its capital is no Latin-1 character.
        QTest::newRow("y with diaeresis")
            << "channelName" << QVariant(QStringLiteral("\u00ff")) << QVariant() << "Not \"\u0178\" (U+0178)";
        // The question mark fills up labels and is dropped on reading: "A?B" would come back as
        // "AB", so it can't be part of a name.
        QTest::newRow("label filler") << "channelName" << QVariant("A?B") << QVariant() << "Not \"?\" (U+003F)";
        QTest::newRow("control character") << "channelName" << QVariant("a\nb") << QVariant() << "Not U+000A";
        QTest::newRow("squelch index") << "squelchValueIndex" << QVariant(2) << QVariant(2) << QString();
        // The squelch list has 13 entries, so indices 0 to 12 exist and 99 is past the end.
        QTest::newRow("squelch index too high") << "squelchValueIndex" << QVariant(99) << QVariant() << "settings";
        QTest::newRow("command index negative") << "commandModeValueIndex" << QVariant(-1) << QVariant() << "settings";
    }

    void checkValueIsTheRuleOfWhatIsRecorded()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(QVariant, form);
        QFETCH(QString, refusal);
        const AttributeItem::NestedItems_t path{{QStringLiteral("channels"), QStringLiteral("1")}};
        const ValueCheck_t check = ReceiverDevice::CheckValue(path, key, value);
        // Every string contains the empty string, so a plain contains() would pass for an accepted
        // value whatever the reason said. Accepted rows therefore compare the whole text.
        if (refusal.isEmpty())
            QCOMPARE(check.sRefusal, QString());
        else
            QVERIFY2(check.sRefusal.contains(refusal), qPrintable(check.sRefusal));
        QCOMPARE(check.form, form);
        // A field of the name stops where the label does.
        QCOMPARE(ReceiverDevice::GetTextRule(path, key).LengthMax(), key == "channelName" ? 6 : 0);
    }

    void constructionTakesTheConnectorsValues_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("deviceId");
        // The shown id is "EM373-" and the last six characters in capitals: 0123456789ab gives
        // 6789AB. An id with fewer than six characters is used whole, as the next row shows.
        QTest::newRow("twelve characters") << "0123456789ab" << "EM373-6789AB";
        QTest::newRow("four characters") << "ab12" << "EM373-AB12";
    }

    void constructionTakesTheConnectorsValues()
    {
        QFETCH(QString, id);
        QFETCH(QString, deviceId);
        LoadedDevice device(id);
        const auto pTree = device.GetAttributes();
        // GetId keeps the id exactly as the connector gave it; only the deviceId attribute carries
        // the shortened form.
        QCOMPARE(device.GetId(), id);
        QCOMPARE(device.GetFamily(), QStringLiteral("em373xReceiver"));
        QCOMPARE(pTree->GetValue("deviceId").toString(), deviceId);
        QCOMPARE(pTree->GetValue("macAddress").toString(), QStringLiteral("m"));
        QCOMPARE(pTree->GetValue("deviceModel").toString(), QStringLiteral("EM3732"));
        QVERIFY(pTree->GetSubItemValue("deviceId", "lengthMax").isNull());
        QCOMPARE(device.GetConnector()->GetValue("listenIp").toString(), QStringLiteral("192.168.0.2"));

        // Channels "1" and "2", antennas A then B, no slots, the one extra leaf.
        QCOMPARE(pTree->GetIdsList("channels"), QStringList({"1", "2"}));
        QCOMPARE(pTree->GetIdsList(s_channel2, "antennas"), QStringList({"A", "B"}));
        QVERIFY(pTree->GetIdsList(s_channel1, "slots").isEmpty());
        QVERIFY(pTree->IsConfig(s_channel1, "userFreqBank"));
        QCOMPARE(pTree->GetSubItemValue(s_channel1, "channelName", "lengthMax").toULongLong(), 6u);
        // The limits -10 and 18 match gain bytes 0 and 28, that is, the byte minus 10.
        QCOMPARE(pTree->GetSubItemValue(s_channel1, "audioGain", "valueMin").toInt(), -10);
        QCOMPARE(pTree->GetSubItemValue(s_channel1, "audioGain", "valueMax").toInt(), 18);
        QCOMPARE(pTree->GetValue(s_channel1, "squelchAvailable").toList().size(), 13);
        QCOMPARE(pTree->GetValue(s_channel1, "family").toString(), QStringLiteral("em373xReceiver"));
    }

    void configRepliesFillTheChannel_data()
    {
        QTest::addColumn<QByteArray>("packet");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");

        // The squelch index is the byte minus 2, and bytes 0 and 1 also end at index 0. Byte 14
        // gives index 12, the last of the 13 entries, whose value is 30.
        const auto squelch = [](quint8 raw) {
            return ConfigReply(ConfigReplyChannel1, [raw](Payload::Config_t &c) { c.squelchRaw = raw; });
        };
        QTest::newRow("squelch byte 0: index 0") << squelch(0) << "1" << "squelchValueIndex" << QVariant(0);
        QTest::newRow("squelch byte 1: value 0") << squelch(1) << "1" << "squelchValue" << QVariant(0);
        QTest::newRow("squelch byte 2: index 0") << squelch(2) << "1" << "squelchValueIndex" << QVariant(0);
        QTest::newRow("squelch byte 14: index 12") << squelch(14) << "1" << "squelchValueIndex" << QVariant(12);
        QTest::newRow("squelch byte 14: value 30") << squelch(14) << "1" << "squelchValue" << QVariant(30);
        const auto gain = [](quint8 raw) {
            return ConfigReply(ConfigReplyChannel2, [raw](Payload::Config_t &c) { c.audioGainRaw = raw; });
        };
        QTest::newRow("gain byte 0: -10") << gain(0) << "2" << "audioGain" << QVariant(-10);
        QTest::newRow("gain byte 28: 18") << gain(28) << "2" << "audioGain" << QVariant(18);
        // Fillers are dropped wherever they stand, not only at the end of the label.
        QTest::newRow("label A?B???: AB")
            << ConfigReply(ConfigReplyChannel1, [](Payload::Config_t &c) { c.label = QStringLiteral("A?B???"); })
            << "1" << "channelName" << QVariant("AB");
        QTest::newRow("frequency") << ConfigReply(ConfigReplyChannel2, [](Payload::Config_t &c) {
            c.frequency = 518000;
        }) << "2" << "frequency" << QVariant(518000);
        // An index of 200 is recorded as it came: what the receiver reports for the command mode
        // isn't held to a list here, unlike the squelch byte.
        QTest::newRow("command mode") << ConfigReply(ConfigReplyChannel1, [](Payload::Config_t &c) {
            c.commandModeValueIndex = 200;
        }) << "1" << "commandModeValueIndex" << QVariant(200);
        // 0x5A is a printable ASCII character, so the 240 bytes survive the comparison as strings
        // further down.
        QTest::newRow("bank") << ConfigReply(ConfigReplyChannel1, [](Payload::Config_t &c) {
            c.userFreqBank.fill(0x5A);
        }) << "1" << "userFreqBank" << QVariant(QByteArray(240, 0x5A));

        // Zero means antenna B and any other byte tried here means A, including 255.
        QTest::newRow("diversity 0: B") << StreamPacket(StreamChannel1, 0) << "1" << "antennaDiversity" << QVariant("B");
        QTest::newRow("diversity 1: A") << StreamPacket(StreamChannel2, 1) << "2" << "antennaDiversity" << QVariant("A");
        QTest::newRow("diversity 255: A") << StreamPacket(StreamChannel1, 255) << "1" << "antennaDiversity"
                                          << QVariant("A");
        QTest::newRow("stream level") << StreamPacket(StreamChannel2, 0) << "2" << "audioLevelRms" << QVariant(1234);
        QTest::newRow("stream command status") << StreamPacket(StreamChannel2, 0) << "2" << "commandStatusCom"
                                               << QVariant(4);
    }

    void configRepliesFillTheChannel()
    {
        QFETCH(QByteArray, packet);
        QFETCH(QString, channel);
        QFETCH(QString, key);
        QFETCH(QVariant, value);

        LoadedDevice device;
        QSignalSpy updates(&device, &K7V::Device::AttributesUpdated);
        device.ParsePacket(packet);
        // One datagram makes one report, however many leaves it fills.
        QCOMPARE(updates.count(), 1);
        const AttributeItem::NestedItems_t path{{"channels", channel}};
        const QVariant stored = device.GetAttributes()->GetValue(path, key);
        // Compared as text because the stored number may have another integer type than the
        // literal in the row. A missing value would read as an empty string, which no row expects.
        QCOMPARE(stored.toString(), value.toString());
        // The report names the leaf with its whole sub-item map.
        const auto items = updates.first().at(2).value<AttributeItem::ItemViewList_t>();
        // A report carries many leaves, so the one in question is searched for by key and path.
        // Its value is a map of sub-items, where the entry "value" must equal what the tree holds.
        QVERIFY(std::any_of(items.cbegin(), items.cend(), [&](const AttributeItem::ItemView_t &item) {
            return item.sItem == key && item.nestedItems == path && item.value.toMap().value("value") == stored;
        }));
        QVERIFY2(LogCapture::Taken().isEmpty(), qPrintable(LogCapture::Dump()));
    }

    void streamsFillAntennasAndFrequencyLimits()
    {
        LoadedDevice device;
        device.ParsePacket(StreamPacket(StreamChannel2, 1));
        const auto pTree = device.GetAttributes();
        // The two antennas must not be swapped: rssiA belongs to "A" and rssiB to "B".
        QCOMPARE(pTree->GetValue({{"channels", "2"}, {"antennas", "A"}}, "rssi").toInt(), 71);
        QCOMPARE(pTree->GetValue({{"channels", "2"}, {"antennas", "B"}}, "rssi").toInt(), 42);
        QCOMPARE(pTree->GetSubItemValue(s_channel2, "frequency", "valueMin").toUInt(), 470000u);
        QCOMPARE(pTree->GetSubItemValue(s_channel2, "frequency", "valueMax").toUInt(), 560000u);
        // The packet was for channel 2, so channel 1 must still be without a level.
        QVERIFY(pTree->GetValue(s_channel1, "audioLevelRms").isNull());
    }

    void squelchBeyondTheListDropsTheWholeReply()
    {
        LoadedDevice device;
        QSignalSpy updates(&device, &K7V::Device::AttributesUpdated);
        device.ParsePacket(ConfigReply(ConfigReplyChannel1, [](Payload::Config_t &c) {
            // Byte 15 gives index 13, one past the last entry.
            c.squelchRaw = 15;
            // A valid frequency in the same reply shows whether anything was stored before the
            // squelch was refused; it must stay null below.
            c.frequency = 518000;
        }));
        // A dropped reply is still reported, with an empty list.
        QCOMPARE(updates.count(), 1);
        QVERIFY(updates.first().at(2).value<AttributeItem::ItemViewList_t>().isEmpty());
        QVERIFY(device.GetAttributes()->GetValue(s_channel1, "frequency").isNull());
        QCOMPARE(LogCapture::Count(QtWarningMsg, "[WRN] Invalid Sennheiser EM373x squelch item - 13"), 1);
    }

    void versionIsReadFromTheFirst80Bytes_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("version");
        QTest::newRow("inside 80 bytes") << QByteArray("Name: EM3732\r\nDevice: 2.10.4\r\nMore text") << "2.10.4";
        QTest::newRow("beyond 80 bytes") << QByteArray(80, ' ') + "Device: 2.10.4" << QString();
        // "Device: 2.10.4" has 14 bytes, so after 66 spaces it ends exactly at byte 80 and is
        // still read whole.
        QTest::newRow("cut at byte 80") << QByteArray(66, ' ') + "Device: 2.10.4" << "2.10.4";
        // With 67 spaces the text ends at byte 81. The last digit is cut off, and the remaining
        // "2.10." must not be taken for a version.
        QTest::newRow("one byte beyond 80: no match") << QByteArray(67, ' ') + "Device: 2.10.4" << QString();
        QTest::newRow("short reply, own bytes only") << QByteArray("Device: 1.2.3") << "1.2.3";
        QTest::newRow("no version") << QByteArray("Device: x") << QString();
    }

    void versionIsReadFromTheFirst80Bytes()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, version);
        LoadedDevice device;
        QSignalSpy updates(&device, &K7V::Device::AttributesUpdated);
        // Exactly sized, so a read past the reply is caught.
        const TestSupport::ExactBytes_t exact(VersionReply(text));
        device.ParsePacket(exact.array);
        QCOMPARE(device.GetAttributes()->GetValue("firmwareVersion").toString(), version);
        // The tree reports the version itself; the packet's own report is empty.
        QVERIFY(updates.count() >= 1);
        // The last report is the packet's own, since a version that was found has already been
        // reported by the tree before it.
        QVERIFY(updates.last().at(2).value<AttributeItem::ItemViewList_t>().isEmpty());
    }

    void oddDatagramsGiveEmptyReports_data()
    {
        QTest::addColumn<QByteArray>("packet");
        QTest::addColumn<int>("reports");
        QTest::addColumn<QString>("warning");
        // One byte less than a header: no report at all, whereas a bare header with an unknown id
        // gives an empty one.
        QTest::newRow("30 bytes: ignored") << QByteArray(30, '\x02') << 0 << QString();
        QTest::newRow("31 bytes, unknown id") << Packet(0x12345678, {}) << 1 << QString();
        // The warning names the device, the size received and the size expected, so one byte short
        // of 333 is enough to refuse the payload.
        QTest::newRow("config reply of 332 bytes")
            << Packet(ConfigReplyChannel1, QByteArray(332, '\0')) << 1
            << "[WRN] Invalid packet payload - 0123456789ab - 332 - 333";
        QTest::newRow("stream of 61 bytes") << Packet(StreamChannel2, QByteArray(61, '\0')) << 1
                                            << "[WRN] Invalid packet payload - 0123456789ab";
    }

    void oddDatagramsGiveEmptyReports()
    {
        QFETCH(QByteArray, packet);
        QFETCH(int, reports);
        QFETCH(QString, warning);
        LoadedDevice device;
        QSignalSpy updates(&device, &K7V::Device::AttributesUpdated);
        device.ParsePacket(packet);
        QCOMPARE(updates.count(), reports);
        // With no report expected the spy is empty, and first() must not be called on it.
        if (reports)
            QVERIFY(updates.first().at(2).value<AttributeItem::ItemViewList_t>().isEmpty());
        if (!warning.isEmpty())
            QCOMPARE(LogCapture::Count(QtWarningMsg, warning), 1);
    }

    void unusedOperationsDoNothing()
    {
        LoadedDevice device;
        QVERIFY(!device.IsUpdateable());
        QVERIFY(!device.UpdateFirmware({}));
        // Never initialised: no datagram has come, so nothing is sent and it is not connected.
        QVERIFY(!device.IsConnected());
    }

    void anyDatagramKeepsTheReceiverConnected()
    {
        LoadedDevice device;
        // These 12 bytes are shorter than a header and can't be parsed, yet their arrival alone
        // counts as a sign of life.
        device.OnIncomingPacket(QByteArray("not a packet"));
        // The keep-alive cannot go out here (no shared socket); being connected does not depend on it.
        QVERIFY(device.IsConnected());
        // Close must end the connected state at once, although a datagram has only just come.
        device.Close();
        QVERIFY(!device.IsConnected());
    }
};

// The guiless main runs the tests without a display. The moc file is included after it because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(Em373xDeviceParseTest)
#include "tst_em373xdeviceparse.moc"
