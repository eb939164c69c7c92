/*
 * Checks how a Heartbeat_t becomes bytes and comes back, and how the status flags and UI feature
 * mask inside it are packed. SampleHeartbeat supplies the values, the two Raw structs lay them out
 * as an 85-byte record for product 1 or an 84-byte record for the other accepted products, and
 * Bytes exposes the memory. Those bytes are compared with a layout packed independently in Python,
 * or passed to ParseHeartbeatPayload and compared field by field through FieldsOf. LogCapture
 * surrounds every test, so a refusal can be matched to its exact message and a success to silence.
 */
#include "LogCapture.h"
#include "TestSupport.h"
#include "TransmitterDevicePayload.h"
#include "TransmitterFrameTestSupport.h"
#include "TransmitterPacketBuilder.h"
#include "TransmitterPacketParser.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using K7V::Mivo::TransmitterPacketBuilder;
using K7V::Mivo::TransmitterPacketParser;
using namespace K7V::Mivo::TransmitterDevicePayload;
using namespace K7V::Mivo::TransmitterDevicePayload::Packet::Payload;
using TestSupport::LogCapture;

namespace
{
// A heartbeat in which every field holds a different, non-zero value.
Heartbeat_t SampleHeartbeat(quint8 productId)
{
    // Negative values and numbers with the top bit set are deliberate test material: they show up
    // a wrong sign, a wrong width or a swapped byte order. Several tests below have these numbers
    // written into their expected bytes, so a change here must be carried over there.
    Heartbeat_t h;
    h.productId = productId;
    h.firmwareMajor = 2;
    h.hardwareMajor = 4;
    h.lastRssi = -60;
    h.statusFlags = 0x5D;
    h.batteryVoltage = 3987;
    h.resetCode = 6;
    h.firmwareMinor = 7;
    h.firmwareRevision = 8;
    h.firmwareSideVersion = 9;
    h.hardwareFeatures = 0xA1;
    h.audioMicGain = -12;
    h.rfModelChannel = 15;
    h.rfModemPowerInner = 11;
    h.ledEnable = 1;
    h.sleepWakeInterval = 300;
    h.sleepWakeDuration = 1200;
    h.frequency = 606250;
    h.frequencyMin = 470000;
    h.frequencyMax = 694000;
    h.frequencyStep = 25;
    h.groupMask = 0x80000001u;
    h.uiFeatureBitMask = 0x3D7;
    h.altFeatureWord = 0xCAFEF00Du;
    h.paPowerCount = 5;
    h.paPowerSelected = 2;
    h.paPowerLevel1 = 1;
    h.paPowerLevel2 = 10;
    h.paPowerLevel3 = 50;
    h.paPowerLevel4 = 100;
    h.paPowerLevel5 = 250;
    h.compandingTableAvailable = 4;
    h.compandingTableSelected = 2;
    h.name = QStringLiteral("Lead Vocal");
    h.altUiByte = 0x5A;
    h.uiType = 2;
    h.batteryStateOfCharge = 87;
    h.batteryAverageCurrent = -245;
    h.batteryTemperature = -5;
    h.batteryAveragePower = 812;
    h.batteryDesignedCapacity = 1500;
    h.batteryFullAvailableCapacity = 1420;
    h.batteryRemainingCapacity = 1234;
    h.rfModemPowerOuter = 13;
    h.heartbeatCounter = 0xBEEF;
    h.mcuTemperature = -41;
    h.hardwareMinor = 99;
    h.faultCounter = 3;
    h.lowFreqRolloff = 0x2B;
    return h;
}

QVariantMap FieldsOf(const Heartbeat_t &h)
{
    // The keys are the names the Python packer looks up, so a field renamed here must be renamed
    // there too. Widening to qint64 keeps signed fields negative and 32-bit unsigned fields
    // positive: groupMask 0x80000001 stays 2147483649. A field left out here also drops out of the
    // round-trip comparison.
    return QVariantMap{
        {"productId", qint64(h.productId)},
        {"firmwareMajor", qint64(h.firmwareMajor)},
        {"hardwareMajor", qint64(h.hardwareMajor)},
        {"lastRssi", qint64(h.lastRssi)},
        {"statusFlags", qint64(h.statusFlags)},
        {"batteryVoltage", qint64(h.batteryVoltage)},
        {"resetCode", qint64(h.resetCode)},
        {"firmwareMinor", qint64(h.firmwareMinor)},
        {"firmwareRevision", qint64(h.firmwareRevision)},
        {"firmwareSideVersion", qint64(h.firmwareSideVersion)},
        {"hardwareFeatures", qint64(h.hardwareFeatures)},
        {"audioMicGain", qint64(h.audioMicGain)},
        {"rfModelChannel", qint64(h.rfModelChannel)},
        {"rfModemPowerInner", qint64(h.rfModemPowerInner)},
        {"ledEnable", qint64(h.ledEnable)},
        {"sleepWakeInterval", qint64(h.sleepWakeInterval)},
        {"sleepWakeDuration", qint64(h.sleepWakeDuration)},
        {"frequency", qint64(h.frequency)},
        {"frequencyMin", qint64(h.frequencyMin)},
        {"frequencyMax", qint64(h.frequencyMax)},
        {"frequencyStep", qint64(h.frequencyStep)},
        {"groupMask", qint64(h.groupMask)},
        {"uiFeatureBitMask", qint64(h.uiFeatureBitMask)},
        {"altFeatureWord", qint64(h.altFeatureWord)},
        {"paPowerCount", qint64(h.paPowerCount)},
        {"paPowerSelected", qint64(h.paPowerSelected)},
        {"paPowerLevel1", qint64(h.paPowerLevel1)},
        {"paPowerLevel2", qint64(h.paPowerLevel2)},
        {"paPowerLevel3", qint64(h.paPowerLevel3)},
        {"paPowerLevel4", qint64(h.paPowerLevel4)},
        {"paPowerLevel5", qint64(h.paPowerLevel5)},
        {"compandingTableAvailable", qint64(h.compandingTableAvailable)},
        {"compandingTableSelected", qint64(h.compandingTableSelected)},
        {"name", h.name},
        {"altUiByte", qint64(h.altUiByte)},
        {"uiType", qint64(h.uiType)},
        {"batteryStateOfCharge", qint64(h.batteryStateOfCharge)},
        {"batteryAverageCurrent", qint64(h.batteryAverageCurrent)},
        {"batteryTemperature", qint64(h.batteryTemperature)},
        {"batteryAveragePower", qint64(h.batteryAveragePower)},
        {"batteryDesignedCapacity", qint64(h.batteryDesignedCapacity)},
        {"batteryFullAvailableCapacity", qint64(h.batteryFullAvailableCapacity)},
        {"batteryRemainingCapacity", qint64(h.batteryRemainingCapacity)},
        {"rfModemPowerOuter", qint64(h.rfModemPowerOuter)},
        {"heartbeatCounter", qint64(h.heartbeatCounter)},
        {"mcuTemperature", qint64(h.mcuTemperature)},
        {"hardwareMinor", qint64(h.hardwareMinor)},
        {"faultCounter", qint64(h.faultCounter)},
        {"lowFreqRolloff", qint64(h.lowFreqRolloff)},
    };
}

// The two wire layouts written down independently, packed by Python's struct module.
const char *const s_sPythonPacker = "import sys, json, struct\n"
                                    "common_head = [('B','productId'),('B','firmwareMajor'),('B','hardwareMajor'),\n"
                                    "  ('b','lastRssi'),('B','statusFlags'),('H','batteryVoltage'),('B','resetCode'),\n"
                                    "  ('B','firmwareMinor')]\n"
                                    "middle = [('B','hardwareFeatures'),('b','audioMicGain'),('B','rfModelChannel'),\n"
                                    "  ('B','rfModemPowerInner'),('B','ledEnable'),('H','sleepWakeInterval'),\n"
                                    "  ('H','sleepWakeDuration'),('I','frequency'),('I','frequencyMin'),\n"
                                    "  ('I','frequencyMax'),('H','frequencyStep'),('I','groupMask')]\n"
                                    "power = [('B','paPowerCount'),('B','paPowerSelected'),('B','paPowerLevel1'),\n"
                                    "  ('B','paPowerLevel2'),('B','paPowerLevel3'),('B','paPowerLevel4'),\n"
                                    "  ('B','paPowerLevel5'),('B','compandingTableAvailable'),\n"
                                    "  ('B','compandingTableSelected'),('16s','name')]\n"
                                    "tail = [('H','batteryDesignedCapacity'),('H','batteryFullAvailableCapacity'),\n"
                                    "  ('H','batteryRemainingCapacity'),('B','rfModemPowerOuter'),\n"
                                    "  ('H','heartbeatCounter'),('b','mcuTemperature'),('B','hardwareMinor'),\n"
                                    "  ('B','faultCounter')]\n"
                                    "mn30 = common_head + [('B','firmwareRevision')] + middle + "
                                    "[('I','uiFeatureBitMask')] + power + \\\n"
                                    "  [('B','uiType'),('B','batteryStateOfCharge'),('h','batteryAverageCurrent'),\n"
                                    "   ('b','batteryTemperature'),('B','zero')] + tail\n"
                                    "kv7020 = common_head + [('B','firmwareSideVersion')] + middle + "
                                    "[('I','altFeatureWord')] + power + \\\n"
                                    "  [('B','altUiByte'),('B','batteryStateOfCharge'),('h','batteryAverageCurrent'),\n"
                                    "   ('H','batteryAveragePower')] + tail + [('B','lowFreqRolloff')]\n"
                                    "request = json.load(sys.stdin)\n"
                                    "v = dict(request['fields'], zero=0)\n"
                                    "v['name'] = v['name'].encode('latin-1')\n"
                                    "layout = mn30 if request['record'] == 'mn30' else kv7020\n"
                                    "fmt = '>' + ''.join(f for f, _ in layout)\n"
                                    "sys.stdout.write(struct.pack(fmt, *[v[n] for _, n in layout]).hex())\n";

QByteArray PythonRecord(const Heartbeat_t &h, const QString &record)
{
    // JSON numbers are doubles, which hold integers of up to 32 bits exactly, so nothing is
    // rounded on the way to Python.
    const QJsonObject request{{"record", record}, {"fields", QJsonObject::fromVariantMap(FieldsOf(h))}};
    const auto result = TestSupport::RunPython(QString::fromLatin1(s_sPythonPacker), {},
                                               QJsonDocument(request).toJson(QJsonDocument::Compact));
    // The script writes its output in its last statement, so a script that failed earlier, for
    // instance on a missing key, gives an empty record here. The caller's size check then fails,
    // and the warning shows the reason.
    if (result.exitCode != 0)
        qWarning() << result.err;
    return QByteArray::fromHex(result.out);
}

// Copies the object's memory as it stands, so the result equals the wire record just as long as
// Raw has no padding and stores its numbers in wire byte order. The comparison with Python checks
// both. The bytes are copied, so passing a temporary is fine.
template <typename Raw> QByteArray Bytes(const Raw &raw)
{
    return QByteArray(reinterpret_cast<const char *>(&raw), sizeof(raw));
}

// The 55 attribute values in the order the value constructor takes them.
const QStringList s_valueOrder{
    "productId",
    "firmwareVersion",
    "firmwareSideVersion",
    "hardwareVersion",
    "lastRssi",
    "powerMode",
    "muteMode",
    "chargeState",
    "statusLock",
    "encryptionEnabled",
    "batteryVoltage",
    "resetCode",
    "hardwareFeatures",
    "audioMicGain",
    "rfModelChannel",
    "rfModemPowerInner",
    "ledEnable",
    "sleepWakeInterval",
    "sleepWakeDuration",
    "frequency",
    "frequencyMin",
    "frequencyMax",
    "frequencyStep",
    "groupMask",
    "paPowerCount",
    "paPowerSelected",
    "paPowerLevel1",
    "paPowerLevel2",
    "paPowerLevel3",
    "paPowerLevel4",
    "paPowerLevel5",
    "compandingTableAvailable",
    "compandingTableSelected",
    "name",
    "uiType",
    "batteryStateOfCharge",
    "batteryAverageCurrent",
    "batteryTemperature",
    "batteryAveragePower",
    "batteryDesignedCapacity",
    "batteryFullAvailableCapacity",
    "batteryRemainingCapacity",
    "rfModemPowerOuter",
    "heartbeatCounter",
    "mcuTemperature",
    "faultCounter",
    "lowFreqRolloffAvailable",
    "lowFreqRolloffSelected",
    "onOffButtonMode",
    "heartbeatLedEnabled",
    "statusLedBrightnessSupported",
    "statusLedBrightness",
    "audioLedsSupported",
    "audioLedsMode",
    "auxButtonMode",
};

// Builds a heartbeat from attributes given by name. An attribute missing from the map reaches the
// constructor as an invalid QVariant, so a test can list just the ones it cares about.
Heartbeat_t FromValues(const QVariantMap &values)
{
    const auto v = [&values](int i) { return values.value(s_valueOrder.at(i)); };
    // Position in s_valueOrder is the sole link between a name and a constructor parameter. Every
    // argument is a QVariant, so two swapped entries would still compile and quietly fill the
    // wrong fields.
    return Heartbeat_t(v(0), v(1), v(2), v(3), v(4), v(5), v(6), v(7), v(8), v(9), v(10), v(11), v(12), v(13), v(14),
                       v(15), v(16), v(17), v(18), v(19), v(20), v(21), v(22), v(23), v(24), v(25), v(26), v(27), v(28),
                       v(29), v(30), v(31), v(32), v(33), v(34), v(35), v(36), v(37), v(38), v(39), v(40), v(41), v(42),
                       v(43), v(44), v(45), v(46), v(47), v(48), v(49), v(50), v(51), v(52), v(53), v(54));
}

// Collects the seven outputs of ParseUiFeatureMask in parameter order, which is also the order of
// the value lists in the mask tests. QVariant is needed because an option that does not apply is
// reported as null, which differs from 0 or false.
struct MaskValues_t
{
    QVariant onOffButtonMode;
    QVariant heartbeatLedEnabled;
    QVariant statusLedBrightnessSupported;
    QVariant statusLedBrightness;
    QVariant audioLedsSupported;
    QVariant audioLedsMode;
    QVariant auxButtonMode;
};
} // namespace

// Lets QtTest store a Heartbeat_t in a data column and fetch it again. It has to stand outside any
// namespace and before the first addColumn that uses the type.
Q_DECLARE_METATYPE(Heartbeat_t)

class TransmitterDevicePayloadTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls init and cleanup around every data row, not just every test function. The tests
    // that expect exactly one message rely on each row starting with an empty capture.
    void init() { LogCapture::Install(); }
    void cleanup() { LogCapture::Remove(); }

    void recordsMatchTheLayoutPythonPacks_data()
    {
        QTest::addColumn<int>("product");
        QTest::newRow("KV-7020, 85 bytes") << 1;
        QTest::newRow("KV-MN30, 84 bytes") << 3;
    }

    void recordsMatchTheLayoutPythonPacks()
    {
        QFETCH(int, product);
        const Heartbeat_t h = SampleHeartbeat(quint8(product));
        const bool kv7020 = product == 1;
        // The Raw type chosen here decides the layout; the Python side is told the same choice by
        // name.
        const QByteArray ours = kv7020 ? Bytes(RawKv7020Heartbeat_t(&h)) : Bytes(RawMn30Heartbeat_t(&h));
        const QByteArray python = PythonRecord(h, kv7020 ? "kv7020" : "mn30");
        // The Python format starts with '>', meaning big-endian without padding, so the sizes are
        // plain sums. Both layouts take 72 bytes up to the battery capacities and 12 for the
        // shared tail, which makes 84; the KV-7020 adds lowFreqRolloff as byte 84 and so has 85.
        QCOMPARE(python.size(), kv7020 ? 85 : 84);
        // Hex with spaces makes a failing comparison readable byte by byte.
        QCOMPARE(ours.toHex(' '), python.toHex(' '));
    }

    void fieldsSitAtTheirOffsets()
    {
        // The same heartbeat goes through both structs although its product id is 3: the struct
        // type fixes the layout, whatever the id says.
        const Heartbeat_t h = SampleHeartbeat(3);
        const QByteArray mn30 = Bytes(RawMn30Heartbeat_t(&h));
        // -12 as an unsigned byte is 256 - 12 = 244, or 0xF4.
        QCOMPARE(quint8(mn30.at(11)), quint8(0xF4)); // audio gain -12
        // Frequency 606250 is 0x0009402A, stored with the high byte first.
        QCOMPARE(mn30.mid(19, 4), QByteArray::fromHex("0009402A"));
        // Ten characters leave six bytes of the 16-byte field, and these must be zero.
        QCOMPARE(mn30.mid(50, 16), QByteArray("Lead Vocal") + QByteArray(6, '\0'));
        QCOMPARE(quint8(mn30.at(66)), quint8(2));
        // The filler byte that the Python layout calls zero. The KV-7020 has the low byte of
        // batteryAveragePower in this place.
        QCOMPARE(quint8(mn30.at(71)), quint8(0));
        QCOMPARE(mn30.mid(79, 2), QByteArray::fromHex("BEEF"));

        const QByteArray kv = Bytes(RawKv7020Heartbeat_t(&h));
        QCOMPARE(quint8(kv.at(11)), quint8(0xF4));
        // Byte 9 differs between the layouts: here it is firmwareSideVersion, 9 in the sample,
        // while the 84-byte record keeps firmwareRevision, 8, in it.
        QCOMPARE(quint8(kv.at(9)), quint8(9));
        QCOMPARE(kv.mid(37, 4), QByteArray::fromHex("CAFEF00D"));
        // Average power 812 is 0x032C. The 84-byte record splits the same two bytes into the
        // battery temperature and the filler.
        QCOMPARE(kv.mid(70, 2), QByteArray::fromHex("032C"));
        QCOMPARE(quint8(kv.at(84)), quint8(0x2B));
    }

    void heartbeatRoundTripsWithTheListedLosses_data()
    {
        QTest::addColumn<Heartbeat_t>("sent");
        QTest::addColumn<Heartbeat_t>("received");

        for (quint8 product : {quint8(3), quint8(4), quint8(98)})
        {
            const Heartbeat_t sent = SampleHeartbeat(product);
            Heartbeat_t received = sent;
            // The 84-byte layout does have bytes for the two companding values, yet the decoded
            // heartbeat is expected to hold 0 for them. The five fields cleared after these have
            // no place in that layout at all.
            received.compandingTableAvailable = 0;
            received.compandingTableSelected = 0;
            received.firmwareSideVersion = 0;
            received.altFeatureWord = 0;
            received.altUiByte = 0;
            received.batteryAveragePower = 0;
            received.lowFreqRolloff = 0;
            QTest::addRow("84 bytes, product %d", product) << sent << received;
        }
        const Heartbeat_t sent = SampleHeartbeat(1);
        Heartbeat_t received = sent;
        // These four have no place in the 85-byte record. The bytes where the other layout keeps
        // them carry firmwareSideVersion, altFeatureWord, altUiByte and part of
        // batteryAveragePower, and those must not leak into the fields cleared here.
        received.firmwareRevision = 0;
        received.uiFeatureBitMask = 0;
        received.uiType = 0;
        received.batteryTemperature = 0;
        QTest::newRow("85 bytes, product 1") << sent << received;
    }

    void heartbeatRoundTripsWithTheListedLosses()
    {
        QFETCH(Heartbeat_t, sent);
        QFETCH(Heartbeat_t, received);

        // The whole way: frame built, relayed, parsed, payload decoded.
        const QByteArray frame = TransmitterPacketBuilder::BuildHeartbeatFramePacket(&sent, 1234, 1, 77, 0x2222, true);
        // Wraps the frame in two leading and two trailing bytes. The second, 0xC4, is 196, and
        // read as a signed byte 196 - 256 = -60, the RSSI expected below.
        const QByteArray relay = QByteArray("\x01\xC4", 2) + frame + QByteArray(2, '\0');
        QString gatewayId;
        qint8 rssi = 0;
        QByteArray relayedFrame;
        // Each stage feeds the next: the relay parser yields the frame, the frame parser yields
        // the payload, and the payload parser fills the heartbeat. QVERIFY leaves the test at the
        // first failure, so no later stage runs on a missing result.
        QVERIFY(TransmitterPacketParser::ParseGatewayRelayPayload(relay, "5", gatewayId, rssi, relayedFrame));
        QCOMPARE(int(rssi), -60);
        TransmitterPacketParser::CommandId_e command{};
        quint16 transactionId = 0, linkId = 0;
        bool secured = false;
        QByteArray payload;
        QVERIFY(
            TransmitterPacketParser::ParseFramePacket(relayedFrame, command, transactionId, linkId, secured, payload));
        QCOMPARE(command, CommandId_e::Heartbeat);
        QCOMPARE(linkId, quint16(0x2222));
        Heartbeat_t decoded;
        QVERIFY(TransmitterPacketParser::ParseHeartbeatPayload(payload, decoded));
        // Compares the listed fields without relying on Heartbeat_t's own operator==, which the
        // next line checks separately.
        QCOMPARE(FieldsOf(decoded), FieldsOf(received));
        QVERIFY(decoded == received);
        QVERIFY(LogCapture::Raw().isEmpty());
    }

    void shortHeartbeatIsRefused_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("message");

        const Heartbeat_t kv = SampleHeartbeat(1);
        const Heartbeat_t mn = SampleHeartbeat(3);
        QTest::newRow("KV-7020 in 84 bytes")
            << Bytes(RawKv7020Heartbeat_t(&kv)).left(84) << "\"[DBG] Invalid heartbeat payload size - 84 - 1234\"";
        QTest::newRow("KV-MN30 in 83 bytes")
            << Bytes(RawMn30Heartbeat_t(&mn)).left(83) << "\"[DBG] Invalid heartbeat payload size - 83 - 1234\"";
        QTest::newRow("product byte alone")
            << QByteArray(1, char(98)) << "\"[DBG] Invalid heartbeat payload size - 1 - 1234\"";
        // There is no product byte to read, so an empty payload has to be reported by its size.
        QTest::newRow("empty") << QByteArray() << "\"[DBG] Invalid heartbeat payload size - 0 - 1234\"";
        // The payload is long enough for either record, so the refusal can come from nothing but
        // the id, the first of 85 equal bytes. The row after this does the same with id 2.
        QTest::newRow("KV-7010") << QByteArray(85, '\0')
                                 << "\"[DBG] Invalid heartbeat packet from a MIVO Transmitter: product id is not "
                                    "currently supported - 0 - 1234\"";
        QTest::newRow("KV-RS40") << QByteArray(85, '\2')
                                 << "\"[DBG] Invalid heartbeat packet from a MIVO Transmitter: product id is not "
                                    "currently supported - 2 - 1234\"";
    }

    void shortHeartbeatIsRefused()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QString, message);
        // Filled beforehand so that the test can see that a refused payload leaves the caller's
        // heartbeat exactly as it was.
        Heartbeat_t heartbeat = SampleHeartbeat(4);
        // The text passed here comes back at the end of each expected message.
        QVERIFY(!TransmitterPacketParser::ParseHeartbeatPayload(payload, heartbeat, QStringLiteral("1234")));
        QVERIFY(heartbeat == SampleHeartbeat(4));
        QCOMPARE(LogCapture::Raw().size(), 1);
        QCOMPARE(LogCapture::Raw()[0].type, QtDebugMsg);
        QCOMPARE(LogCapture::Raw()[0].text, message);
    }

    void longerHeartbeatIsCutToItsRecord_data()
    {
        QTest::addColumn<int>("product");
        QTest::addColumn<int>("recordSize");
        QTest::newRow("KV-7020") << 1 << 85;
        // Byte 84 is where the 85-byte record keeps lowFreqRolloff. For product 4 it already lies
        // beyond the record and must not be taken for that field.
        QTest::newRow("KV-BT50, byte 84 ignored") << 4 << 84;
    }

    void longerHeartbeatIsCutToItsRecord()
    {
        QFETCH(int, product);
        QFETCH(int, recordSize);
        const Heartbeat_t h = SampleHeartbeat(quint8(product));
        const QByteArray exact = product == 1 ? Bytes(RawKv7020Heartbeat_t(&h)) : Bytes(RawMn30Heartbeat_t(&h));
        QCOMPARE(exact.size(), recordSize);
        Heartbeat_t fromExact, fromLonger;
        QVERIFY(TransmitterPacketParser::ParseHeartbeatPayload(exact, fromExact));
        // The 40 extra bytes are non-zero, so reading any of them into a field would make the two
        // results differ.
        QVERIFY(TransmitterPacketParser::ParseHeartbeatPayload(exact + QByteArray(40, '\x77'), fromLonger));
        QVERIFY(fromExact == fromLonger);
    }

    void nameFieldHoldsSixteenCharactersWithoutTerminator_data()
    {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QString>("name");
        QTest::newRow("full field") << QByteArray("ABCDEFGHIJKLMNOP") << "ABCDEFGHIJKLMNOP";
        // The explicit length of 16 is needed because the text contains zeros: without it
        // QByteArray would stop at the first one and the field would be short. What follows that
        // zero, here Kit, must not show up in the name.
        QTest::newRow("stops at the first zero") << QByteArray("Drum\0Kit\0\0\0\0\0\0\0\0", 16) << "Drum";
        QTest::newRow("empty when the first byte is zero") << QByteArray("\0Hidden\0\0\0\0\0\0\0\0\0", 16) << "";
        // The single byte 0xFC has to decode to one character; read as UTF-8 it would be invalid.
        QTest::newRow("Latin-1") << QByteArray("Gr\xFCn\0\0\0\0\0\0\0\0\0\0\0\0", 16) << QString::fromUtf8("Gr\u00fcn");
    }

    void nameFieldHoldsSixteenCharactersWithoutTerminator()
    {
        QFETCH(QByteArray, field);
        QFETCH(QString, name);
        for (quint8 product : {quint8(1), quint8(3)})
        {
            Heartbeat_t h = SampleHeartbeat(product);
            // For product 1 byte 66 is altUiByte, for product 3 it is uiType. Both are set so that
            // one check serves both layouts: a reader that ran past the full field would return
            // ABCDEFGHIJKLMNOPQ.
            h.altUiByte = 'Q'; // byte 66 follows the name and is never part of it
            h.uiType = 'Q';
            QByteArray bytes = product == 1 ? Bytes(RawKv7020Heartbeat_t(&h)) : Bytes(RawMn30Heartbeat_t(&h));
            // Overwrites bytes 50 to 65 in place with another 16, so the bytes after the name keep
            // their offsets.
            bytes.replace(50, 16, field);
            Heartbeat_t decoded;
            QVERIFY(TransmitterPacketParser::ParseHeartbeatPayload(bytes, decoded));
            QCOMPARE(decoded.name, name);

            // Written back, the name fills its 16 bytes the same way.
            h.name = name;
            const QByteArray written = product == 1 ? Bytes(RawKv7020Heartbeat_t(&h)) : Bytes(RawMn30Heartbeat_t(&h));
            // For Drum this checks bytes 50 to 53, and the next line expects twelve zeros in bytes
            // 54 to 65. For the full field the second comparison is between two empty arrays, as
            // no terminator is written.
            QCOMPARE(written.mid(50, name.size()), name.toLatin1());
            QCOMPARE(written.mid(50 + name.size(), 16 - name.size()), QByteArray(16 - name.size(), '\0'));
            QCOMPARE(written.at(66), 'Q');
        }
    }

    void statusFlagsPackFiveValues_data()
    {
        QTest::addColumn<QVariantList>("values"); // power, mute, charge, lock, encryption
        QTest::addColumn<int>("flags");

        QTest::newRow("all zero") << QVariantList{0, 0, 0, 0, 0} << 0x00;
        QTest::newRow("power mode 3") << QVariantList{3, 0, 0, 0, 0} << 0x03;
        QTest::newRow("muted") << QVariantList{0, 1, 0, 0, 0} << 0x04;
        QTest::newRow("charge state 3") << QVariantList{0, 0, 3, 0, 0} << 0x18;
        QTest::newRow("locked") << QVariantList{0, 0, 0, true, 0} << 0x20;
        QTest::newRow("encrypted") << QVariantList{0, 0, 0, 0, true} << 0x40;
        // Power mode takes bits 0 and 1, mute bit 2, charge state bits 3 and 4, lock bit 5 and
        // encryption bit 6: 0x03 + 0x04 + 0x18 + 0x20 + 0x40 = 0x7F.
        QTest::newRow("everything, bit 7 never set") << QVariantList{3, 1, 3, 1, 1} << 0x7F;
        // Values are masked, not clamped. Power 5 keeps 1, mute 2 keeps 0, and charge 6 keeps 2,
        // which lands at 0x10; with lock and encryption the sum is 0x71.
        QTest::newRow("values cut to their bits") << QVariantList{5, 2, 6, 3, 255} << (0x01 | 0x10 | 0x20 | 0x40);
    }

    void statusFlagsPackFiveValues()
    {
        QFETCH(QVariantList, values);
        QFETCH(int, flags);
        QVariantMap attributes{{"productId", 3}};
        // Same order as the entries of the values column, since the loop pairs the two lists by
        // index.
        const QStringList keys{"powerMode", "muteMode", "chargeState", "statusLock", "encryptionEnabled"};
        for (int i = 0; i < keys.size(); ++i)
            attributes.insert(keys[i], values[i]);
        const Heartbeat_t h = FromValues(attributes);
        QCOMPARE(int(h.statusFlags), flags);
        // Byte 4 of the record must carry the flags unchanged from the field.
        QCOMPARE(quint8(Bytes(RawMn30Heartbeat_t(&h)).at(4)), quint8(flags));
    }

    void statusFlagsWithBitSevenAreReadAsSent()
    {
        Heartbeat_t h = SampleHeartbeat(3);
        // Set directly in the field, because the value constructor leaves bit 7 clear. The decoder
        // must hand the byte over unmasked, so that a bit it does not know about is kept.
        h.statusFlags = 0xFF;
        QByteArray bytes = Bytes(RawMn30Heartbeat_t(&h));
        Heartbeat_t decoded;
        QVERIFY(TransmitterPacketParser::ParseHeartbeatPayload(bytes, decoded));
        QCOMPARE(int(decoded.statusFlags), 0xFF);
    }

    void valueConstructorConvertsAttributeValues()
    {
        QVariantMap values;
        // Gives every attribute a valid number first, so the results below do not depend on how a
        // null value is converted.
        for (const auto &key : s_valueOrder)
            values.insert(key, 0);
        values["productId"] = 98;
        values["firmwareVersion"] = 0x6305;
        // Too large for one byte: the low eight bits remain, 0xFF.
        values["firmwareSideVersion"] = 0x1FF;
        values["hardwareVersion"] = QStringLiteral("25444"); // 0x6364, numeric text
        values["lastRssi"] = -70;
        values["audioMicGain"] = -12;
        values["batteryAverageCurrent"] = -300;
        values["batteryTemperature"] = -8;
        // 200 does not fit a signed byte and wraps to 200 - 256 = -56.
        values["mcuTemperature"] = 200; // cut to signed 8 bits
        values["frequency"] = 606250.0;
        values["groupMask"] = 0x1FFFFFFFFLL; // cut to 32 bits
        // The first 16 characters, spaces included, are kept: "A name longer th".
        values["name"] = QStringLiteral("A name longer than sixteen");
        values["lowFreqRolloffAvailable"] = 0x3F;
        values["lowFreqRolloffSelected"] = 0x0D;
        values["uiType"] = 3;
        values["onOffButtonMode"] = 2;
        values["heartbeatLedEnabled"] = true;
        values["statusLedBrightnessSupported"] = true;
        values["statusLedBrightness"] = 1;
        values["audioLedsSupported"] = false;
        values["audioLedsMode"] = 1;
        values["auxButtonMode"] = 5;

        const Heartbeat_t h = FromValues(values);
        QCOMPARE(int(h.productId), 98);
        // The high byte of 0x6305 becomes the major number, while minor and revision are both
        // expected to be 0. The hardware version 0x6364, by contrast, is split into 0x63 and 0x64.
        QCOMPARE(int(h.firmwareMajor), 0x63);
        QCOMPARE(int(h.firmwareMinor), 0);
        QCOMPARE(int(h.firmwareRevision), 0);
        QCOMPARE(int(h.firmwareSideVersion), 0xFF);
        QCOMPARE(int(h.hardwareMajor), 0x63);
        QCOMPARE(int(h.hardwareMinor), 0x64);
        QCOMPARE(int(h.lastRssi), -70);
        QCOMPARE(int(h.audioMicGain), -12);
        QCOMPARE(int(h.batteryAverageCurrent), -300);
        QCOMPARE(int(h.batteryTemperature), -8);
        QCOMPARE(int(h.mcuTemperature), -56);
        QCOMPARE(h.frequency, 606250u);
        QCOMPARE(h.groupMask, 0xFFFFFFFFu);
        QCOMPARE(h.name, QStringLiteral("A name longer th"));
        // 0x0D & 7 is 5 and 0x3F << 3 is 0x1F8. Together they make 0x1FD, and the cut to a byte
        // leaves 0xFD.
        QCOMPARE(int(h.lowFreqRolloff), 0xFD); // (0x0D & 7) | (0x3F << 3), kept to 8 bits
        // From left to right: aux button 5 shifted to bit 8, on/off mode 2, audio LEDs mode 1
        // shifted to bit 2, heartbeat LED, brightness supported, brightness 1. The sum is 0x576;
        // bit 7 stays clear because audioLedsSupported is false.
        QCOMPARE(h.uiFeatureBitMask, 0x0500u | 0x02u | 0x04u | 0x10u | 0x20u | 0x40u);
        // This field and altUiByte have no entry among the constructor's attributes, so they can
        // only be 0 here.
        QCOMPARE(h.altFeatureWord, 0u);
        QCOMPARE(int(h.altUiByte), 0);
        QVERIFY(LogCapture::Raw().isEmpty());
    }

    void valueConstructorLeavesMaskZeroForAnUnknownUiType()
    {
        // Both modes are non-zero, so a mask of 0 shows that they were dropped, not that there was
        // nothing to pack. The constructor cannot return a failure; the logged message is the
        // visible sign. The attributes left out are null and must add no message of their own.
        QVariantMap values{{"productId", 98}, {"uiType", 0}, {"onOffButtonMode", 3}, {"auxButtonMode", 7}};
        const Heartbeat_t h = FromValues(values);
        QCOMPARE(h.uiFeatureBitMask, 0u);
        QCOMPARE(LogCapture::Raw().size(), 1);
        QCOMPARE(LogCapture::Raw()[0].text, QStringLiteral("\"[DBG] Unknown UI Type - 0\""));
    }

    void uiFeatureMaskIsBuiltPerUiType_data()
    {
        QTest::addColumn<int>("uiType");
        QTest::addColumn<QVariantList>("values"); // onOff, hbLed, brightSupported, bright, ledsSupported, ledsMode, aux
        QTest::addColumn<bool>("ok");
        QTest::addColumn<uint>("mask");

        // The rows that follow set one option at a time to pin its bits: on/off mode 0 and 1,
        // audio LEDs mode 2 and 3, heartbeat LED 4, brightness supported 5, brightness 6, audio
        // LEDs supported 7. The aux button takes bits 8 to 10, for UI types 2 and 3 but not for
        // type 1.
        QTest::newRow("basic, all clear") << 1 << QVariantList{0, false, false, 0, false, 0, 0} << true << 0x000u;
        QTest::newRow("basic, on/off mode 3") << 1 << QVariantList{3, false, false, 0, false, 0, 0} << true << 0x003u;
        QTest::newRow("basic, audio LEDs mode 2")
            << 1 << QVariantList{0, false, false, 0, false, 2, 0} << true << 0x008u;
        QTest::newRow("basic, heartbeat LED") << 1 << QVariantList{0, true, false, 0, false, 0, 0} << true << 0x010u;
        QTest::newRow("basic, brightness supported")
            << 1 << QVariantList{0, false, true, 0, false, 0, 0} << true << 0x020u;
        QTest::newRow("basic, brightness 1") << 1 << QVariantList{0, false, false, 1, false, 0, 0} << true << 0x040u;
        QTest::newRow("basic, audio LEDs supported")
            << 1 << QVariantList{0, false, false, 0, true, 0, 0} << true << 0x080u;
        QTest::newRow("basic ignores the aux button")
            << 1 << QVariantList{0, false, false, 0, false, 0, 7} << true << 0x000u;
        // On/off 1 gives 0x01, LEDs mode 3 gives 0x0C, the four single bits give 0xF0 and aux
        // button 5 gives 0x500, which makes 0x5FD.
        QTest::newRow("refMic, aux button 5") << 2 << QVariantList{1, true, true, 1, true, 3, 5} << true << 0x5FDu;
        QTest::newRow("pushMic, aux button 7") << 3 << QVariantList{0, false, false, 0, false, 0, 7} << true << 0x700u;
        QTest::newRow("on/off mode 5 packs as 1")
            << 1 << QVariantList{5, false, false, 0, false, 0, 0} << true << 0x001u;
        // 9 & 7 is 1, so bit 8 alone is set. An oversized value must not spill into neighbouring
        // bits.
        QTest::newRow("aux button 9 packs as 1")
            << 2 << QVariantList{0, false, false, 0, false, 0, 9} << true << 0x100u;
        QTest::newRow("brightness 2 packs as 0")
            << 1 << QVariantList{0, false, false, 2, false, 0, 0} << true << 0x000u;
        QTest::newRow("null values pack as 0") << 3 << QVariantList{{}, {}, {}, {}, {}, {}, {}} << true << 0x000u;
        // All options are non-zero, which shows that a failure discards the whole mask and does
        // not leave a partly built one.
        QTest::newRow("unknown UI type 0 fails with mask 0")
            << 0 << QVariantList{3, true, true, 1, true, 3, 7} << false << 0x000u;
        QTest::newRow("UI type 4 fails") << 4 << QVariantList{3, true, true, 1, true, 3, 7} << false << 0x000u;
    }

    void uiFeatureMaskIsBuiltPerUiType()
    {
        QFETCH(int, uiType);
        QFETCH(QVariantList, values);
        QFETCH(bool, ok);
        QFETCH(uint, mask);

        // A non-zero start value shows that the mask is written in every case: a failing call must
        // overwrite it with 0.
        quint32 built = 0xDEADBEEF;
        const UiType_e type = static_cast<UiType_e>(uiType);
        QCOMPARE(BuildUiFeatureMask(type, values[0], values[1], values[2], values[3], values[4], values[5], values[6],
                                    built),
                 ok);
        QCOMPARE(built, quint32(mask));
        if (ok)
        {
            QVERIFY(LogCapture::Raw().isEmpty());
            // The configuration form leaves both "supported" bits clear.
            quint32 config = 0;
            QVERIFY(BuildUiConfigFeatureMask(type, values[0], values[1], values[3], values[5], values[6], config));
            // 0xA0 is bit 5 and bit 7, the two "supported" flags, which the configuration form
            // takes no arguments for. For the refMic row 0x5FD becomes 0x55D.
            QCOMPARE(config, quint32(mask) & ~0xA0u);
        }
        else
        {
            QCOMPARE(LogCapture::Raw().size(), 1);
            QCOMPARE(LogCapture::Raw()[0].text, QStringLiteral("\"[DBG] Unknown UI Type - %1\"").arg(uiType));
        }
    }

    void uiFeatureMaskIsReadPerUiType_data()
    {
        QTest::addColumn<int>("uiType");
        QTest::addColumn<uint>("mask");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QVariantList>("values"); // onOff, hbLed, brightSupported, bright, ledsSupported, ledsMode, aux

        // Reading differs from building here: type 0 counts as success although the builder
        // refuses it. The five options come back null and the two "supported" flags false, even
        // with all eleven bits set.
        QTest::newRow("unknown type reads nothing")
            << 0 << 0x7FFu << true << QVariantList{{}, {}, false, {}, false, {}, {}};
        // The aux button is null and not 7, because UI type 1 has none, although its bits are set
        // in the mask.
        QTest::newRow("basic, all bits") << 1 << 0x7FFu << true << QVariantList{3, true, true, 1, true, 3, {}};
        // 0x006 is binary 0110: the lower pair gives on/off mode 2, the upper pair audio LEDs mode
        // 1.
        QTest::newRow("basic, on/off 2 and audio LEDs 1")
            << 1 << 0x006u << true << QVariantList{2, false, false, 0, false, 1, {}};
        QTest::newRow("refMic, aux 5") << 2 << 0x5FDu << true << QVariantList{1, true, true, 1, true, 3, 5};
        QTest::newRow("pushMic, aux 0") << 3 << 0x020u << true << QVariantList{0, false, true, 0, false, 0, 0};
        QTest::newRow("bits above 10 are ignored")
            << 3 << 0xFFFFF800u << true << QVariantList{0, false, false, 0, false, 0, 0};
        QTest::newRow("UI type 5 fails after bits 0-7")
            << 5 << 0x7FFu << false << QVariantList{3, true, true, 1, true, 3, {}};
    }

    void uiFeatureMaskIsReadPerUiType()
    {
        QFETCH(int, uiType);
        QFETCH(uint, mask);
        QFETCH(bool, ok);
        QFETCH(QVariantList, values);

        const UiType_e type = static_cast<UiType_e>(uiType);
        // Each output starts as 1, so an expected null or false proves that the reader reset it
        // and did not just leave it alone.
        MaskValues_t got{1, 1, 1, 1, 1, 1, 1};
        QCOMPARE(ParseUiFeatureMask(type, mask, got.onOffButtonMode, got.heartbeatLedEnabled,
                                    got.statusLedBrightnessSupported, got.statusLedBrightness, got.audioLedsSupported,
                                    got.audioLedsMode, got.auxButtonMode),
                 ok);
        const QVariantList actual{got.onOffButtonMode,     got.heartbeatLedEnabled, got.statusLedBrightnessSupported,
                                  got.statusLedBrightness, got.audioLedsSupported,  got.audioLedsMode,
                                  got.auxButtonMode};
        for (int i = 0; i < values.size(); ++i)
        {
            // Null has to match null before values are compared, because a null QVariant may still
            // carry a type. A plain comparison could then fail, or could let a null pass for 0.
            QCOMPARE(actual[i].isNull(), values[i].isNull());
            if (!values[i].isNull())
                QCOMPARE(actual[i], values[i]);
        }

        // The two partial readers give the same values.
        QVariant onOff, hbLed, bright, ledsMode, aux, brightSupported, ledsSupported;
        // The configuration reader covers five options and the properties reader the two
        // "supported" flags, so together they must give all seven values and the same success or
        // failure as the full reader.
        QCOMPARE(ParseUiFeatureMaskConfig(type, mask, onOff, hbLed, bright, ledsMode, aux), ok);
        QCOMPARE(onOff, got.onOffButtonMode);
        QCOMPARE(hbLed, got.heartbeatLedEnabled);
        QCOMPARE(bright, got.statusLedBrightness);
        QCOMPARE(ledsMode, got.audioLedsMode);
        QCOMPARE(aux, got.auxButtonMode);
        QCOMPARE(ParseUiFeatureMaskProperties(type, mask, brightSupported, ledsSupported), ok);
        QCOMPARE(brightSupported, got.statusLedBrightnessSupported);
        QCOMPARE(ledsSupported, got.audioLedsSupported);
    }

    void kv7020HeartbeatCarriesNoUiOptions()
    {
        const Heartbeat_t sent = SampleHeartbeat(1);
        const QByteArray bytes = Bytes(RawKv7020Heartbeat_t(&sent));
        Heartbeat_t decoded;
        QVERIFY(TransmitterPacketParser::ParseHeartbeatPayload(bytes, decoded));
        QCOMPARE(int(decoded.uiType), 0);
        QCOMPARE(decoded.uiFeatureBitMask, 0u);
        // Preset to values that differ from the expected result, so the checks below see a real
        // reset.
        QVariant onOff = 1, hbLed = 1, brightSupported = true, bright = 1, ledsSupported = true, ledsMode = 1, aux = 1;
        // Type 0 with mask 0, which is what the 85-byte record decodes to, must be accepted
        // without an error. Heartbeats of this product can then go through the same reader as the
        // others.
        QVERIFY(ParseUiFeatureMask(static_cast<UiType_e>(decoded.uiType), decoded.uiFeatureBitMask, onOff, hbLed,
                                   brightSupported, bright, ledsSupported, ledsMode, aux));
        QVERIFY(onOff.isNull() && hbLed.isNull() && bright.isNull() && ledsMode.isNull() && aux.isNull());
        QCOMPARE(brightSupported, QVariant(false));
        QCOMPARE(ledsSupported, QVariant(false));
    }

    // The shared helper has to create the columns "id" and "group" with the types int and bool,
    // because the test fetches them by these names.
    void broadcastGroupIdsAreTheSixteenGroupsAndAll_data() { AddBroadcastGroupIdRows(); }

    void broadcastGroupIdsAreTheSixteenGroupsAndAll()
    {
        QFETCH(int, id);
        QFETCH(bool, group);
        // Ids arrive as int and are narrowed to the 16 bits that the function takes.
        QCOMPARE(IsBroadcastGroupId(quint16(id)), group);
    }
};

// The tests need no GUI, so a QCoreApplication is enough. The moc output is included after this
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TransmitterDevicePayloadTest)
#include "tst_transmitterdevicepayload.moc"
