/*
 * Tests how gateway packets are built, how their records are encoded, and how both are parsed
 * back, for two framings: application-mode packets searched for in a byte stream, and broadcast
 * datagrams that must fill their buffer exactly. Builder output is compared with fixed hex, built
 * packets are then parsed again, and further cases feed the parsers damaged, partial or noisy
 * bytes. Many built packets pass through Kept into a shared list that the last slot gives to an
 * outside checksum check, so it relies on QtTest running slots in declaration order.
 */
#include "GatewayCrcOracle.h"
#include "GatewayPacketBuilder.h"
#include "GatewayPacketParser.h"
#include "TestSupport.h"
#include "UtilsBytes.h"

#include <QtTest>

#include <memory>

using namespace K7V::Mivo;
using namespace K7V::Mivo::GatewayDevicePayload;
using namespace K7V::Mivo::GatewayDevicePayload::Packet::Payload;
using TestSupport::ExactBytes_t;
using TestSupport::Hex;

namespace
{
// Every packet a test builds, checked against Python's CRC at the end of the run.
QByteArrayList g_builtPackets;

// Returns the packet unchanged, so a build call can be wrapped in place. Pass only packets that
// end in a computed CRC: hand-written ones with a wrong checksum or FFFF must stay out, because
// the closing check expects no disagreement at all.
QByteArray Kept(const QByteArray &packet)
{
    g_builtPackets << packet;
    return packet;
}

// Replaces the last two bytes by the CRC of the bytes before them.
QByteArray WithCrc(QByteArray packet)
{
    // The parameter is a copy, so the caller's array keeps its old ending. The input needs two
    // placeholder bytes at the end, since whatever stands there is cut off before the CRC is
    // computed.
    packet.chop(2);
    const unsigned short crc = K7V::Utils::Crc16(packet.constData(), static_cast<unsigned short>(packet.size()), 0);
    // The CRC goes out high byte first, like the other 16-bit fields of both framings: 0x5172
    // becomes 51 72.
    packet.append(char(crc >> 8));
    packet.append(char(crc & 0xFF));
    return packet;
}

// The 16-bit values have two different bytes each, so a swapped byte order shows up in the hex.
// After the 32-byte name the numbers encode as 05 03 02 0102 01 0304 0506 01, which makes 43 bytes
// in all.
Config_t StageConfig()
{
    return Config_t(QStringLiteral("Stage Left"), 5, 3, 2, 0x0102, 1, 0x0304, 0x0506, 1);
}

// Encodes to the ten bytes 01 02 010A BEEF 0003 0102. The serial number 0xBEEF has its top bit
// set, so a signed conversion on the way back would not compare equal.
Metrics_t SampleMetrics()
{
    return Metrics_t(1, 2, 0x010A, 0xBEEF, 3, 0x0102);
}

// The MAC address mixes upper and lower case on purpose: decoding gives lower case, so a decoded
// record does not equal this one until its address text is adjusted.
BroadcastConfigSet_t SampleSet()
{
    return BroadcastConfigSet_t(QStringLiteral("0A:1b:2C:3d:4E:5f"), 0xC0A8000Au, 0xFFFFFF00u, 0xC0A80001u, 0x08080808u,
                                0, QStringLiteral("Gateway 1"));
}

// Starts with the same values as SampleSet, because the reply record begins with the same 55
// bytes. 123456 travels as the four bytes 00 01 E2 40.
BroadcastConfigReply_t SampleReply()
{
    return BroadcastConfigReply_t(QStringLiteral("0A:1b:2C:3d:4E:5f"), 0xC0A8000Au, 0xFFFFFF00u, 0xC0A80001u,
                                  0x08080808u, 0, QStringLiteral("Gateway 1"), 0x0102, QStringLiteral("MV-GW4"), 123456,
                                  0x010A, 3);
}

// Gathers the parser's output arguments in one value. The starting values differ from what a
// successful parse yields: no test expects 12345 as an offset, so an output that was not written
// is noticed.
struct ParsedPacket_t
{
    bool ok = false;
    OperationMode_e mode = Unknown;
    ApplicationMode::CommandId_e command{};
    unsigned short transactionId = 0;
    QByteArray payload;
    unsigned int nextOffset = 12345;
};

ParsedPacket_t ParseNext(const QByteArray &buffer, unsigned int offset)
{
    ParsedPacket_t parsed;
    parsed.ok = GatewayPacketParser::ParseNextApplicationModePacket(
        buffer, offset, parsed.mode, parsed.command, parsed.transactionId, parsed.payload, parsed.nextOffset);
    return parsed;
}
} // namespace

// QtTest passes table cells through the meta-type system, so this enum must be declared before it
// can be a column type. The broadcast command enum avoids that by travelling as int.
Q_DECLARE_METATYPE(ApplicationMode::CommandId_e)

class GatewayPacketsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // --- application mode: building ---

    void crcOfTheNineDigitsIsTheCheckValue()
    {
        // 0x31C3 is the well-known check value of CRC-16/XMODEM, with polynomial 0x1021 and
        // initial value 0. It pins the algorithm itself, apart from any packet layout.
        QCOMPARE(K7V::Utils::Crc16("123456789", 9, 0), static_cast<unsigned short>(0x31C3));
    }

    // QtTest calls this first and then runs the function of the same name without _data once per
    // row. The expected bytes are written out by hand rather than computed, so a builder and a
    // parser that share the same mistake cannot hide it from each other.
    void builderWritesExpectedBytes_data()
    {
        QTest::addColumn<QByteArray>("built");
        QTest::addColumn<QByteArray>("expected");

        const Config_t config = StageConfig();
        const Metrics_t metrics = SampleMetrics();
        const MessageKill_t kill(0xFFFF);
        const QByteArray frame = Hex("A1B2C3");
        // The bytes read as start byte 02, total length 000A, a fixed 02, transaction 1234,
        // command 001E and CRC 5172. The length counts the whole packet, so ten is the size
        // without a payload.
        QTest::newRow("config query 0x1234")
            << GatewayPacketBuilder::BuildConfigQueryPacket(0x1234) << Hex("02000A021234001E5172");
        QTest::newRow("metrics query") << GatewayPacketBuilder::BuildMetricsQueryPacket(1)
                                       << Hex("02000A0200010038CD4C");
        QTest::newRow("set terminal mode")
            << GatewayPacketBuilder::BuildSetTerminalModePacket(0xFFFF) << Hex("02000A02FFFF004E60ED");
        // Transaction 0 is an ordinary value here, as is 0xFFFF in the row before; both go into
        // the packet as given.
        QTest::newRow("set bootloader mode")
            << GatewayPacketBuilder::BuildSetBootloaderModePacket(0) << Hex("02000A020000004DD44E");
        QTest::newRow("message kill for all")
            << GatewayPacketBuilder::BuildTransmitterMessageKillPacket(&kill, 7) << Hex("02000C0200070035FFFFFB50");
        // The length 0x35 is 53: ten bytes of framing plus the 43-byte record. The ten letters of
        // the name are followed by 22 zero bytes to fill its field. The reply below carries the
        // same payload, so only its command and CRC differ.
        QTest::newRow("config set") << GatewayPacketBuilder::BuildConfigSetPacket(&config, 0x0102)
                                    << Hex("0200350201020020"
                                           "5374616765204C65667400000000000000000000000000000000000000000000"
                                           "0503020102010304050601"
                                           "462B");
        QTest::newRow("config reply") << GatewayPacketBuilder::BuildConfigReplyPacket(&config, 0x0102)
                                      << Hex("020035020102001F"
                                             "5374616765204C65667400000000000000000000000000000000000000000000"
                                             "0503020102010304050601"
                                             "DC60");
        QTest::newRow("metrics reply") << GatewayPacketBuilder::BuildMetricsReplyPacket(&metrics, 9)
                                       << Hex("02001402000900390102010ABEEF00030102A79D");
        // The frame is preceded by 01 and the expiry, 30 being 1E. That gives 10 + 2 + 3 = 15
        // bytes, length 000F.
        QTest::newRow("transmitter load, expiry 30")
            << GatewayPacketBuilder::BuildTransmitterLoadMessagePacket(frame, 0x10, 30)
            << Hex("02000F0200100034011EA1B2C3C3A6");
        // The signal strength is stored as one signed byte: -60 is 256 - 60 = 196, or C4. Two zero
        // bytes follow the frame, so the length is 10 + 2 + 3 + 2 = 17, or 0011.
        QTest::newRow("transmitter reply, rssi -60")
            << GatewayPacketBuilder::BuildTransmitterReplyMessagePacket(frame, 0x11, -60)
            << Hex("020011020011004C01C4A1B2C30000E78B");
    }
    void builderWritesExpectedBytes()
    {
        QFETCH(QByteArray, built);
        QFETCH(QByteArray, expected);
        // Comparing hex text makes a failure readable. A mismatch also leaves the function here,
        // so a packet with unexpected bytes does not reach the shared list.
        QCOMPARE(built.toHex(' '), expected.toHex(' '));
        Kept(built);
    }

    // With a null payload pointer the size of 5 must not count: the length stays 000A instead of
    // becoming 000F, and the result equals the plain config query.
    void genericBuilderWithoutPayloadIgnoresTheSize()
    {
        const QByteArray packet =
            Kept(GatewayPacketBuilder::BuildApplicationModePacket(ApplicationMode::ConfigQuery, nullptr, 5, 0x1234));
        QCOMPARE(packet, Hex("02000A021234001E5172"));
    }

    // --- application mode: parsing ---

    void parserReadsEveryBuiltPacketBack_data()
    {
        QTest::addColumn<QByteArray>("packet");
        QTest::addColumn<ApplicationMode::CommandId_e>("command");
        QTest::addColumn<int>("transactionId");
        QTest::addColumn<QByteArray>("payload");

        const Config_t config = StageConfig();
        const Metrics_t metrics = SampleMetrics();
        const MessageKill_t kill(0xFFFF);
        // The raw records hold the fields in wire order and byte order. Their memory image is
        // therefore the payload expected in the packet, which works only while the structs have no
        // padding; the record tests below pin the sizes to 43 and 10 bytes.
        const RawConfig_t rawConfig(&config);
        const RawMetrics_t rawMetrics(&metrics);
        const QByteArray configBytes(reinterpret_cast<const char *>(&rawConfig), sizeof(rawConfig));
        const QByteArray metricsBytes(reinterpret_cast<const char *>(&rawMetrics), sizeof(rawMetrics));
        const QByteArray frame = Hex("0102030405060708");
        // 65535 is the largest transaction number. The column is an int, so a number that came
        // back sign-extended as -1 would fail the comparison.
        QTest::newRow("config query") << GatewayPacketBuilder::BuildConfigQueryPacket(65535)
                                      << ApplicationMode::ConfigQuery << 65535 << QByteArray();
        QTest::newRow("config set") << GatewayPacketBuilder::BuildConfigSetPacket(&config, 2)
                                    << ApplicationMode::ConfigSet << 2 << configBytes;
        QTest::newRow("config reply") << GatewayPacketBuilder::BuildConfigReplyPacket(&config, 3)
                                      << ApplicationMode::ConfigReply << 3 << configBytes;
        QTest::newRow("metrics reply") << GatewayPacketBuilder::BuildMetricsReplyPacket(&metrics, 4)
                                       << ApplicationMode::MetricsReply << 4 << metricsBytes;
        QTest::newRow("message kill") << GatewayPacketBuilder::BuildTransmitterMessageKillPacket(&kill, 5)
                                      << ApplicationMode::TransmitterMessageKill << 5 << Hex("FFFF");
        QTest::newRow("transmitter load") << GatewayPacketBuilder::BuildTransmitterLoadMessagePacket(frame, 6, 10)
                                          << ApplicationMode::TransmitterLoadMessage << 6 << (Hex("010A") + frame);
        // 127 is the largest value of the signed strength byte and is written as 7F. The expected
        // payload includes the leading 01 and the two trailing zero bytes, because the parser
        // returns the payload whole and does not unwrap the frame.
        QTest::newRow("transmitter reply")
            << GatewayPacketBuilder::BuildTransmitterReplyMessagePacket(frame, 7, 127)
            << ApplicationMode::TransmitterReplyMessage << 7 << (Hex("017F") + frame + Hex("0000"));
        // The parser checks the framing but not the command number. A command it does not know is
        // handed on with its payload, and the caller has to decide what to do with it.
        QTest::newRow("unknown command passes through")
            << GatewayPacketBuilder::BuildApplicationModePacket(static_cast<ApplicationMode::CommandId_e>(0xABCD),
                                                                reinterpret_cast<const unsigned char *>("xyz"), 3, 8)
            << static_cast<ApplicationMode::CommandId_e>(0xABCD) << 8 << QByteArray("xyz");
    }
    void parserReadsEveryBuiltPacketBack()
    {
        QFETCH(QByteArray, packet);
        QFETCH(ApplicationMode::CommandId_e, command);
        QFETCH(int, transactionId);
        QFETCH(QByteArray, payload);
        Kept(packet);

        const ParsedPacket_t parsed = ParseNext(packet, 0);
        QVERIFY(parsed.ok);
        QCOMPARE(parsed.mode, Application);
        QCOMPARE(parsed.command, command);
        QCOMPARE(int(parsed.transactionId), transactionId);
        QCOMPARE(parsed.payload.toHex(), payload.toHex());
        // On success the offset points just behind the packet, which is where the next search has
        // to start.
        QCOMPARE(parsed.nextOffset, static_cast<unsigned int>(packet.size()));
    }

    // On failure nextOffset tells the caller how much of the buffer is finished with: bytes before
    // it can be dropped, and bytes from it on must be kept until more arrive. It is either the
    // position of a possible packet start or the buffer size.
    void parserReportsWhereBytesAreStillNeeded_data()
    {
        QTest::addColumn<QByteArray>("buffer");
        QTest::addColumn<unsigned int>("offset");
        QTest::addColumn<unsigned int>("nextOffset");

        const QByteArray query = GatewayPacketBuilder::BuildConfigQueryPacket(0x1234);
        QTest::newRow("empty buffer") << QByteArray() << 0u << 0u;
        // An offset beyond the data is brought back to the buffer size, here 0, and in the row
        // with offset 11 to 10.
        QTest::newRow("empty buffer, offset beyond") << QByteArray() << 5u << 0u;
        QTest::newRow("offset at the end") << query << 10u << 10u;
        QTest::newRow("offset beyond the end") << query << 11u << 10u;
        // Eight bytes are needed before a start byte can be judged, enough to reach the end of the
        // command field. With seven the parser waits at that start byte.
        QTest::newRow("7 bytes from a start byte") << query.left(7) << 0u << 0u;
        // No byte here is 02, so all seven are finished with and the offset moves to the end.
        QTest::newRow("garbage without start byte") << Hex("00FF1103045566") << 0u << 7u;
        QTest::newRow("garbage then 7 bytes") << (Hex("AABB") + query.left(7)) << 0u << 2u;
        // The header is complete and claims ten bytes but only nine are there, so the position
        // stays at the start of the packet.
        QTest::newRow("complete header, packet cut short") << query.left(9) << 0u << 0u;
        QTest::newRow("lone start byte at the end") << Hex("1102") << 0u << 1u;
        // The query holds a second 02 at byte 3. A search from byte 1 stops there, because only
        // seven bytes remain and it might still be the start of a packet. From byte 4 on there is
        // no further 02, so the next row ends at 10.
        QTest::newRow("offset past the start byte, 0x02 at byte 3") << query << 1u << 3u;
        QTest::newRow("offset past every start byte") << query << 4u << 10u;
    }
    void parserReportsWhereBytesAreStillNeeded()
    {
        QFETCH(QByteArray, buffer);
        QFETCH(unsigned int, offset);
        QFETCH(unsigned int, nextOffset);
        const ExactBytes_t exact(buffer);
        const ParsedPacket_t parsed = ParseNext(exact.array, offset);
        QVERIFY(!parsed.ok);
        QCOMPARE(parsed.nextOffset, nextOffset);
    }

    void failedParseLeavesOutputsUnchanged()
    {
        // Each output starts with a recognisable value that this packet could not produce, so a
        // partial write before the CRC check would be seen. Only nextOffset may change on failure.
        OperationMode_e mode = ProbingApplication;
        auto command = static_cast<ApplicationMode::CommandId_e>(0x7777);
        unsigned short transactionId = 42;
        QByteArray payload("keep");
        unsigned int nextOffset = 99;
        // The config query with its last CRC byte raised from 72 to 73.
        const QByteArray bad = Hex("02000A021234001E5173");
        QVERIFY(!GatewayPacketParser::ParseNextApplicationModePacket(bad, 0, mode, command, transactionId, payload,
                                                                     nextOffset));
        QCOMPARE(mode, ProbingApplication);
        QCOMPARE(command, static_cast<ApplicationMode::CommandId_e>(0x7777));
        QCOMPARE(transactionId, 42);
        QCOMPARE(payload, QByteArray("keep"));
        QCOMPARE(nextOffset, 3u); // its byte 3 is a start byte with fewer than 8 bytes behind it
    }

    // Follows the way a receiver works through a stream: take one packet, go on from the returned
    // offset, and keep the unfinished rest for the next read.
    void parserFindsPacketAfterNoiseAndHoldsTheNextPartialOne()
    {
        const QByteArray first = Kept(GatewayPacketBuilder::BuildMetricsQueryPacket(0x0101));
        const QByteArray second = Kept(GatewayPacketBuilder::BuildConfigQueryPacket(0x0202));
        // Three bytes here are 02 and look like starts with lengths 0xAB02, 0x0102 and 0x0302, all
        // longer than the buffer. Their fourth bytes are 01, 03 and 00 instead of 02. The parser
        // must reject them on that byte before it waits for the claimed length, or the real packet
        // behind them would be held back.
        const QByteArray noise = Hex("FF0002AB02010203");
        const QByteArray buffer = noise + first + second.left(5);

        const ParsedPacket_t one = ParseNext(buffer, 0);
        QVERIFY(one.ok);
        QCOMPARE(one.command, ApplicationMode::MetricsQuery);
        QCOMPARE(one.transactionId, 0x0101);
        QCOMPARE(one.nextOffset, static_cast<unsigned int>(noise.size() + first.size()));

        const ParsedPacket_t two = ParseNext(buffer, one.nextOffset);
        QVERIFY(!two.ok);
        // The five bytes of the second packet begin at 8 + 10 = 18, and the offset stays there.
        // Calling again with more data appended finds the packet from the same place.
        QCOMPARE(two.nextOffset, one.nextOffset);
    }

    // Each row puts a bad packet in front of a good one. The parser has to move past the bad one
    // within the same call and return the good one, not stop with a failure.
    void parserSkipsPacketsThatAreNotValid_data()
    {
        QTest::addColumn<QByteArray>("invalid");

        QTest::newRow("wrong CRC") << Hex("02000A021234001E5173");
        // The CRC is recomputed for the changed bytes, so it is the fixed byte that makes the
        // packet invalid and not a checksum left over from before the change.
        QTest::newRow("byte 3 not 0x02") << WithCrc(Hex("02000A031234001E0000"));
        // Ten bytes is the smallest possible packet, so 9, 8 and 0 are not lengths at all. They
        // must be refused before the length is used to locate the CRC: with length 0, the position
        // two bytes before the end would lie in front of the packet.
        QTest::newRow("length 9") << WithCrc(Hex("020009021234001E0000"));
        QTest::newRow("length 8") << WithCrc(Hex("020008021234001E0000"));
        QTest::newRow("length 0") << WithCrc(Hex("020000021234001E0000"));
    }
    void parserSkipsPacketsThatAreNotValid()
    {
        QFETCH(QByteArray, invalid);
        const QByteArray valid = Kept(GatewayPacketBuilder::BuildMetricsQueryPacket(0x0303));
        const QByteArray buffer = invalid + valid;
        const ParsedPacket_t parsed = ParseNext(buffer, 0);
        QVERIFY(parsed.ok);
        QCOMPARE(parsed.command, ApplicationMode::MetricsQuery);
        QCOMPARE(parsed.transactionId, 0x0303);
        // The end offset covers both packets, which shows that the bad bytes were consumed
        // together with the good ones.
        QCOMPARE(parsed.nextOffset, static_cast<unsigned int>(buffer.size()));
    }

    void packetOfLengthTenHasAnEmptyPayload()
    {
        const ParsedPacket_t parsed = ParseNext(Hex("02000A021234001E5172"), 0);
        QVERIFY(parsed.ok);
        QVERIFY(parsed.payload.isEmpty());
    }

    // FFFF in the CRC field means that the checksum is not compared. The other checks still apply:
    // the second row has the length 000D, or 13, for its three payload bytes.
    void uncheckedCrcIsAcceptedWhateverTheContent_data()
    {
        QTest::addColumn<QByteArray>("packet");
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("no payload") << Hex("02000A02BEEF0039FFFF") << QByteArray();
        QTest::newRow("random payload") << Hex("02000D02000100394A5B6CFFFF") << Hex("4A5B6C");
    }
    void uncheckedCrcIsAcceptedWhateverTheContent()
    {
        QFETCH(QByteArray, packet);
        QFETCH(QByteArray, payload);
        const ParsedPacket_t parsed = ParseNext(packet, 0);
        QVERIFY(parsed.ok);
        QCOMPARE(parsed.payload, payload);
    }

    void overlongLengthHoldsParsingUntilItsBytesArriveThenResynchronises()
    {
        // Noise that looks like a header claiming 40 bytes, followed by a real packet.
        const QByteArray fake = Hex("020028020000");
        const QByteArray valid = Kept(GatewayPacketBuilder::BuildMetricsQueryPacket(0x0404));
        QByteArray buffer = fake + valid;
        ParsedPacket_t parsed = ParseNext(buffer, 0);
        QVERIFY(!parsed.ok);
        QCOMPARE(parsed.nextOffset, 0u);

        // Once 40 bytes are there the fake's CRC fails and the search resumes one byte later.
        buffer += QByteArray(40 - buffer.size(), '\x55');
        parsed = ParseNext(buffer, 0);
        QVERIFY(parsed.ok);
        QCOMPARE(parsed.transactionId, 0x0404);
        QCOMPARE(parsed.nextOffset, static_cast<unsigned int>(fake.size() + valid.size()));
    }

    // This entry point takes no offset and gives none back. It skips the two bytes in front and
    // returns the first packet, and the three bytes behind it are neither an error nor reported.
    void singlePacketParseIgnoresWhatFollows()
    {
        const QByteArray first = GatewayPacketBuilder::BuildConfigQueryPacket(1);
        const QByteArray buffer = Hex("3300") + first + Hex("02000A");
        OperationMode_e mode = Unknown;
        ApplicationMode::CommandId_e command{};
        unsigned short transactionId = 0;
        QByteArray payload;
        QVERIFY(GatewayPacketParser::ParseApplicationModePacket(buffer, mode, command, transactionId, payload));
        QCOMPARE(mode, Application);
        QCOMPARE(command, ApplicationMode::ConfigQuery);
        QCOMPARE(transactionId, 1);
    }

    // --- application mode: records ---

    void configRoundTripsThroughItsRawForm_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expectedName");

        QTest::newRow("short name") << QStringLiteral("Stage Left") << QStringLiteral("Stage Left");
        QTest::newRow("empty name") << QString() << QString();
        // The dash is not a Latin-1 character and becomes a question mark, while the accented
        // letters survive. The expected name therefore differs from the input in that one place.
        QTest::newRow("Latin-1 name") << QStringLiteral("Bühne Süd – é") << QStringLiteral("Bühne Süd ? é");
        QTest::newRow("exactly 32") << QString(32, QLatin1Char('x')) << QString(32, QLatin1Char('x'));
        QTest::newRow("40 characters cut to 32") << QStringLiteral("0123456789012345678901234567890123456789")
                                                 << QStringLiteral("01234567890123456789012345678901");
    }
    void configRoundTripsThroughItsRawForm()
    {
        QFETCH(QString, name);
        QFETCH(QString, expectedName);
        // The numbers sit at the edges of their fields, such as 255, 0xFFFF and 0x8001, so that
        // sign extension or a lost bit would show in the comparison below.
        const Config_t config(name, 255, 0, 7, 0xFFFF, 1, 0x1234, 0x8001, 0);
        const RawConfig_t raw(&config);
        const QByteArray bytes(reinterpret_cast<const char *>(&raw), sizeof(raw));
        // 32 bytes of name plus 11 bytes of numbers. Padding between the fields would make this
        // larger and would break the payload layout.
        QCOMPARE(bytes.size(), 43);
        // A name of 32 characters fills its field and leaves no room for a terminator, so decoding
        // has to stop at the field width and not look for a zero byte.
        if (expectedName.size() == 32)
            QVERIFY(!bytes.left(32).contains('\0'));
        QCOMPARE(bytes.mid(32).toHex(), QByteArray("ff0007ffff011234800100"));

        const ExactBytes_t exact(bytes);
        const Config_t decoded(exact.array);
        // Only the name may change on the round trip; the numbers have to come back exactly. The
        // record can be decoded from a byte array or from the raw struct, and both must agree.
        Config_t expected = config;
        expected.name = expectedName;
        QCOMPARE(decoded.name, expectedName);
        QVERIFY(decoded == expected);
        QVERIFY(Config_t(&raw) == expected);
    }

    void configFromQVariantsCutsNumbersToTheirField()
    {
        // Values are converted to numbers first and then cut to the width of the field: 300 - 256
        // = 44, 0x12345 loses its top digit, -1 becomes 255 and 65536 becomes 0. Text that is not
        // a number and an empty QVariant both give 0.
        const Config_t config(QStringLiteral("n"), 300, QStringLiteral("7"), QStringLiteral("abc"), 0x12345, -1,
                              QVariant(), 65536, 2);
        QCOMPARE(config.rfChannel, 44);
        QCOMPARE(config.rfPower, 7);
        QCOMPARE(config.retryCount, 0);
        QCOMPARE(config.retryInterval, 0x2345);
        QCOMPARE(config.ethernetDisconnectOnIdle, 255);
        QCOMPARE(config.ethernetIdleDisconnectTime, 0);
        QCOMPARE(config.visibleTransmitterExpireTime, 0);
        // The flag keeps the number it was given; it is not reduced to 0 or 1.
        QCOMPARE(config.backlightEnable, 2);
    }

    void metricsRoundTripAndLayout()
    {
        const Metrics_t metrics = SampleMetrics();
        const RawMetrics_t raw(&metrics);
        const QByteArray bytes(reinterpret_cast<const char *>(&raw), sizeof(raw));
        QCOMPARE(bytes.toHex(), QByteArray("0102010abeef00030102"));
        const ExactBytes_t exact(bytes);
        const Metrics_t decoded(exact.array);
        QVERIFY(decoded == metrics);
        // The firmware version packs two numbers: the high byte of 0x010A is 1 and the low byte is
        // 10.
        QCOMPARE(decoded.firmwareVersion >> 8, 1);
        QCOMPARE(decoded.firmwareVersion & 0xFF, 10);
        QCOMPARE(decoded.serialNumber, 0xBEEF);
        QCOMPARE(Metrics_t(300, 1, 0x10000, 2, 3, 4).productId, 44);
    }

    void messageKillRoundTripAndLayout()
    {
        const MessageKill_t kill(0x1234);
        const RawMessageKill_t raw(&kill);
        const QByteArray bytes(reinterpret_cast<const char *>(&raw), sizeof(raw));
        QCOMPARE(bytes.toHex(), QByteArray("1234"));
        const ExactBytes_t exact(bytes);
        QCOMPARE(MessageKill_t(exact.array).address, 0x1234);
        // The address keeps only its low 16 bits, so 0x1FFFF turns into 0xFFFF, the value that the
        // builder test uses for all transmitters.
        QCOMPARE(MessageKill_t(QVariant(0x1FFFF)).address, 0xFFFF);
    }

    // Frames are opaque and are not escaped, so they may contain 02 or FF; the length field alone
    // tells where the packet ends. The 300-byte frame makes the load packet 312 bytes long, or
    // 0138, which needs both bytes of the length.
    void transmitterMessagesCarryTheFrameUnchanged_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("empty frame") << QByteArray();
        QTest::newRow("one byte") << Hex("07");
        QTest::newRow("frame with start bytes and FF") << Hex("0202FFFF000102");
        QTest::newRow("long frame") << QByteArray(300, '\x5A');
    }
    void transmitterMessagesCarryTheFrameUnchanged()
    {
        QFETCH(QByteArray, frame);
        const QByteArray load = Kept(GatewayPacketBuilder::BuildTransmitterLoadMessagePacket(frame, 0x0A0B, 200));
        ParsedPacket_t parsed = ParseNext(load, 0);
        QVERIFY(parsed.ok);
        QCOMPARE(parsed.command, ApplicationMode::TransmitterLoadMessage);
        QCOMPARE(parsed.payload.size(), frame.size() + 2);
        QCOMPARE(quint8(parsed.payload.at(0)), 0x01);
        // The expiry is read as unsigned, so 200 stays 200. The strength in the reply below is
        // signed, and -128 is its lowest value.
        QCOMPARE(quint8(parsed.payload.at(1)), 200);
        QCOMPARE(parsed.payload.mid(2), frame);

        const QByteArray reply = Kept(GatewayPacketBuilder::BuildTransmitterReplyMessagePacket(frame, 0x0C0D, -128));
        parsed = ParseNext(reply, 0);
        QVERIFY(parsed.ok);
        QCOMPARE(parsed.command, ApplicationMode::TransmitterReplyMessage);
        QCOMPARE(parsed.payload.size(), frame.size() + 4);
        QCOMPARE(quint8(parsed.payload.at(0)), 0x01);
        QCOMPARE(qint8(parsed.payload.at(1)), -128);
        QCOMPARE(parsed.payload.mid(2, frame.size()), frame);
        QCOMPARE(parsed.payload.right(2), Hex("0000"));
    }

    // A record built from too few bytes takes what is there and treats the rest as zero. The sizes
    // are chosen around field borders: 32 ends the config name, and 42 stops just before the last
    // config byte.
    void recordsFromShortBytesAreZeroFilled_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("one byte") << Hex("41");
        QTest::newRow("name only, no terminator") << QByteArray(32, 'N');
        QTest::newRow("one byte short") << QByteArray(42, 'N');
    }
    void recordsFromShortBytesAreZeroFilled()
    {
        QFETCH(QByteArray, bytes);
        const ExactBytes_t exact(bytes);

        const Config_t config(exact.array);
        QCOMPARE(config.name, QString::fromLatin1(bytes.left(32)));
        // This field occupies bytes 40 and 41, so it is zero unless at least 42 bytes are given.
        // The backlight flag is byte 42, which no row reaches.
        if (bytes.size() < 42)
            QCOMPARE(config.visibleTransmitterExpireTime, 0);
        QCOMPARE(config.backlightEnable, 0);

        const Metrics_t metrics(exact.array);
        if (bytes.isEmpty())
            QVERIFY(metrics == Metrics_t());
        const MessageKill_t kill(exact.array);
        // The bytes fill the address from the high end: the single byte 41 gives 0x4100 and not
        // 0x0041.
        QCOMPARE(kill.address >> 8, bytes.isEmpty() ? 0 : int(quint8(bytes.at(0))));
        QCOMPARE(kill.address & 0xFF, bytes.size() < 2 ? 0 : int(quint8(bytes.at(1))));
        const BroadcastConfigSet_t set(exact.array);
        // In the broadcast record the name begins at byte 23, after 6 bytes of MAC address, four
        // addresses of 4 bytes and the DHCP flag at byte 22. With 42 bytes given, 19 letters of it
        // remain.
        QCOMPARE(set.name, QString::fromLatin1(bytes.mid(23)));
        if (bytes.size() < 23)
            QCOMPARE(set.useDhcp, 0);
        const BroadcastConfigReply_t reply(exact.array);
        // Serial number and model name lie behind the first 55 bytes of the reply, beyond the
        // longest input here, so both have to be empty in each row.
        QCOMPARE(reply.serialNumber, 0u);
        QCOMPARE(reply.modelName, QString());
    }

    // --- broadcast datagram ---

    void broadcastBuilderWritesExpectedBytes_data()
    {
        QTest::addColumn<QByteArray>("built");
        QTest::addColumn<QByteArray>("expected");

        const BroadcastConfigSet_t set = SampleSet();
        const BroadcastConfigReply_t reply = SampleReply();
        // A datagram starts with the marker 56335633, then come the total length 000D, the
        // transaction 0001, a zero byte, the command as two letters (4351 is CQ) and the CRC. That
        // is 13 bytes without a payload.
        QTest::newRow("CQ transaction 1")
            << GatewayPacketBuilder::BuildBroadcastConfigQueryPacket(1) << Hex("56335633000D00010043510EF2");
        QTest::newRow("RC") << GatewayPacketBuilder::BuildBroadcastRebootPacket(0x0203)
                            << Hex("56335633000D0203005243A528");
        // The length 0x44 is 68: 13 bytes of framing and the 55-byte record. The reply below has
        // 83 bytes of payload, which makes 96, or 0x60.
        QTest::newRow("CS") << GatewayPacketBuilder::BuildBroadcastConfigSetPacket(&set, 5)
                            << Hex("56335633004400050043530A1B2C3D4E5FC0A8000AFFFFFF00C0A80001080808080047617465"
                                   "776179203100000000000000000000000000000000000000000000006AEC");
        QTest::newRow("CR") << GatewayPacketBuilder::BuildBroadcastConfigReplyPacket(&reply, 6)
                            << Hex("56335633006000060043520A1B2C3D4E5FC0A8000AFFFFFF00C0A80001080808080047617465"
                                   "77617920310000000000000000000000000000000000000000000000010"
                                   "24D562D475734000000000000000000000001E240010A000300009853");
    }
    void broadcastBuilderWritesExpectedBytes()
    {
        QFETCH(QByteArray, built);
        QFETCH(QByteArray, expected);
        QCOMPARE(built.toHex(' '), expected.toHex(' '));
        Kept(built);
    }

    void broadcastParserReadsBuiltDatagramsBack_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("transactionId");
        QTest::addColumn<int>("payloadSize");

        const BroadcastConfigSet_t set = SampleSet();
        const BroadcastConfigReply_t reply = SampleReply();
        QTest::newRow("CQ") << GatewayPacketBuilder::BuildBroadcastConfigQueryPacket(0xFFFF)
                            << int(Broadcast::ConfigQuery) << 0xFFFF << 0;
        QTest::newRow("RC") << GatewayPacketBuilder::BuildBroadcastRebootPacket(9) << int(Broadcast::Reboot) << 9 << 0;
        QTest::newRow("CS") << GatewayPacketBuilder::BuildBroadcastConfigSetPacket(&set, 10)
                            << int(Broadcast::ConfigSet) << 10 << 55;
        QTest::newRow("CR") << GatewayPacketBuilder::BuildBroadcastConfigReplyPacket(&reply, 11)
                            << int(Broadcast::ConfigReply) << 11 << 83;
    }
    void broadcastParserReadsBuiltDatagramsBack()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(int, command);
        QFETCH(int, transactionId);
        QFETCH(int, payloadSize);
        Kept(datagram);
        const ExactBytes_t exact(datagram);
        Broadcast::CommandId_e parsedCommand{};
        unsigned short parsedTransactionId = 0;
        QByteArray payload;
        QVERIFY(GatewayPacketParser::ParseBroadcastPacket(exact.array, parsedCommand, parsedTransactionId, payload));
        QCOMPARE(int(parsedCommand), command);
        QCOMPARE(int(parsedTransactionId), transactionId);
        QCOMPARE(payload.size(), payloadSize);
        // The payload begins at byte 11, behind the marker, length, transaction, zero byte and
        // command.
        QCOMPARE(payload, datagram.mid(11, payloadSize));
    }

    void broadcastParserRejectsWhatIsNotOneDatagram_data()
    {
        QTest::addColumn<QByteArray>("datagram");

        const QByteArray query = GatewayPacketBuilder::BuildBroadcastConfigQueryPacket(1);
        // QByteArray shares its data until it is written to, so changing a byte in a copy leaves
        // the query itself intact.
        QByteArray longer = query;
        // Byte 5 is the low byte of the length. The datagram still has 13 bytes, so it now claims
        // 14, and the next one claims 12.
        longer[5] = char(0x0E);
        QByteArray shorter = query;
        shorter[5] = char(0x0C);
        QByteArray badMagic = query;
        badMagic[3] = '4';
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("12 bytes") << query.left(12);
        // These three rows get a fresh CRC, so that the changed field is the reason for the
        // rejection and not the checksum.
        QTest::newRow("wrong magic, right CRC") << WithCrc(badMagic);
        QTest::newRow("length one more, right CRC") << WithCrc(longer);
        QTest::newRow("length one less, right CRC") << WithCrc(shorter);
        // Unlike the stream parser, this one accepts nothing behind the packet: the length field
        // must equal the size of the datagram.
        QTest::newRow("trailing byte") << (query + Hex("00"));
        QTest::newRow("wrong CRC") << Hex("56335633000D00010043510EF3");
        QTest::newRow("application-mode packet") << GatewayPacketBuilder::BuildConfigQueryPacket(1);
    }
    void broadcastParserRejectsWhatIsNotOneDatagram()
    {
        QFETCH(QByteArray, datagram);
        const ExactBytes_t exact(datagram);
        // The starting values must survive a rejected datagram, the same rule as for the
        // application-mode parser.
        auto command = static_cast<Broadcast::CommandId_e>(0x1111);
        unsigned short transactionId = 77;
        QByteArray payload("keep");
        QVERIFY(!GatewayPacketParser::ParseBroadcastPacket(exact.array, command, transactionId, payload));
        QCOMPARE(int(command), 0x1111);
        QCOMPARE(transactionId, 77);
        QCOMPARE(payload, QByteArray("keep"));
    }

    void broadcastParserAcceptsUncheckedCrcAndIgnoresByteEight()
    {
        Broadcast::CommandId_e command{};
        unsigned short transactionId = 0;
        QByteArray payload;
        // Byte 8 is 77 here, where the builder writes 00, and the parser accepts it. The CRC field
        // is FFFF, which skips the comparison, and the length 000F matches the 15 bytes.
        QVERIFY(GatewayPacketParser::ParseBroadcastPacket(Hex("56335633000F4242775243ABCDFFFF"), command, transactionId,
                                                          payload));
        QCOMPARE(command, Broadcast::Reboot);
        QCOMPARE(transactionId, 0x4242);
        QCOMPARE(payload, Hex("ABCD"));
    }

    // For these two commands the payload must be at least as long as the record, 83 or 55 bytes.
    // One byte less is refused, while an extra byte is accepted. A query has no such minimum and
    // may even carry a payload.
    void shortConfigReplyOrSetIsRejected_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("payloadSize");
        QTest::addColumn<bool>("accepted");

        QTest::newRow("CR of 83") << int(Broadcast::ConfigReply) << 83 << true;
        QTest::newRow("CR of 84") << int(Broadcast::ConfigReply) << 84 << true;
        QTest::newRow("CR of 82") << int(Broadcast::ConfigReply) << 82 << false;
        QTest::newRow("CR empty") << int(Broadcast::ConfigReply) << 0 << false;
        QTest::newRow("CS of 55") << int(Broadcast::ConfigSet) << 55 << true;
        QTest::newRow("CS of 54") << int(Broadcast::ConfigSet) << 54 << false;
        QTest::newRow("CQ with a payload") << int(Broadcast::ConfigQuery) << 3 << true;
    }
    void shortConfigReplyOrSetIsRejected()
    {
        QFETCH(int, command);
        QFETCH(int, payloadSize);
        QFETCH(bool, accepted);
        const QByteArray payload(payloadSize, '\x11');
        // The generic builder sets a matching length and CRC for any payload size, so only the
        // size rule can cause a rejection. The checksum is right even in the refused rows, which
        // is why they can go into the shared list.
        const QByteArray datagram = Kept(GatewayPacketBuilder::BuildBroadcastPacket(
            static_cast<Broadcast::CommandId_e>(command), reinterpret_cast<const unsigned char *>(payload.constData()),
            static_cast<unsigned short>(payload.size()), 3));
        Broadcast::CommandId_e parsedCommand{};
        unsigned short transactionId = 0;
        QByteArray parsedPayload;
        QCOMPARE(GatewayPacketParser::ParseBroadcastPacket(datagram, parsedCommand, transactionId, parsedPayload),
                 accepted);
    }

    // The text must have six parts separated by colons, each a hexadecimal number. If one part is
    // wrong the whole address becomes zero; the good parts are not kept.
    void macAddressTextTravelsAsSixBytes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("decoded");

        QTest::newRow("mixed case") << QStringLiteral("0A:1b:2C:3d:4E:5f") << Hex("0A1B2C3D4E5F")
                                    << QStringLiteral("0a:1b:2c:3d:4e:5f");
        QTest::newRow("dashes") << QStringLiteral("0A-1B-2C-3D-4E-5F") << Hex("000000000000")
                                << QStringLiteral("00:00:00:00:00:00");
        QTest::newRow("five parts") << QStringLiteral("0A:1B:2C:3D:4E") << Hex("000000000000")
                                    << QStringLiteral("00:00:00:00:00:00");
        QTest::newRow("empty part") << QStringLiteral("0A:1B:2C:3D:4E:") << Hex("000000000000")
                                    << QStringLiteral("00:00:00:00:00:00");
        QTest::newRow("not hexadecimal") << QStringLiteral("0A:1B:2C:3D:4E:GG") << Hex("000000000000")
                                         << QStringLiteral("00:00:00:00:00:00");
        // A part may have fewer or more than two digits. Only its low byte is used, so 1FF gives
        // FF and 1 gives 01, and decoding writes two lower-case digits for each.
        QTest::newRow("long part keeps its low byte")
            << QStringLiteral("1FF:1:2:3:4:5") << Hex("FF0102030405") << QStringLiteral("ff:01:02:03:04:05");
    }
    void macAddressTextTravelsAsSixBytes()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, decoded);
        BroadcastConfigSet_t set = SampleSet();
        set.macAddress = text;
        const RawBroadcastConfigSet_t raw(&set);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(raw.macAddress), 6).toHex(), bytes.toHex());
        QCOMPARE(BroadcastConfigSet_t(&raw).macAddress, decoded);

        // The reply record has its own conversion to and from raw form, so the same texts are
        // tried there too.
        BroadcastConfigReply_t reply = SampleReply();
        reply.macAddress = text;
        const RawBroadcastConfigReply_t rawReply(&reply);
        QCOMPARE(BroadcastConfigReply_t(&rawReply).macAddress, decoded);
    }

    void broadcastRecordsRoundTrip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("modelName");
        QTest::addColumn<QString>("expectedName");
        QTest::addColumn<QString>("expectedModelName");

        // QtTest turns plain string literals into QString when they are streamed into a row, so
        // they fit these columns.
        QTest::newRow("short texts") << "Gateway 1"
                                     << "MV-GW4"
                                     << "Gateway 1"
                                     << "MV-GW4";
        // 32 and 16 characters fill the name and model fields to the last byte, so decoding must
        // not depend on a terminator or run on into the next field.
        QTest::newRow("full fields, no terminator") << QString(32, QLatin1Char('G')) << QString(16, QLatin1Char('M'))
                                                    << QString(32, QLatin1Char('G')) << QString(16, QLatin1Char('M'));
        QTest::newRow("texts cut to their fields") << QString(40, QLatin1Char('g')) << QString(20, QLatin1Char('m'))
                                                   << QString(32, QLatin1Char('g')) << QString(16, QLatin1Char('m'));
        QTest::newRow("Latin-1") << QStringLiteral("Salle é") << QStringLiteral("Modèle") << QStringLiteral("Salle é")
                                 << QStringLiteral("Modèle");
    }
    void broadcastRecordsRoundTrip()
    {
        QFETCH(QString, name);
        QFETCH(QString, modelName);
        QFETCH(QString, expectedName);
        QFETCH(QString, expectedModelName);

        BroadcastConfigSet_t set = SampleSet();
        set.name = name;
        const QByteArray setDatagram = Kept(GatewayPacketBuilder::BuildBroadcastConfigSetPacket(&set, 1));
        Broadcast::CommandId_e command{};
        unsigned short transactionId = 0;
        QByteArray payload;
        QVERIFY(GatewayPacketParser::ParseBroadcastPacket(setDatagram, command, transactionId, payload));
        const BroadcastConfigSet_t decodedSet(payload);
        BroadcastConfigSet_t expectedSet = set;
        expectedSet.name = expectedName;
        // Decoding writes the address in lower case, so the expected record has to use that form
        // before the two can be equal.
        expectedSet.macAddress = QStringLiteral("0a:1b:2c:3d:4e:5f");
        QVERIFY(decodedSet == expectedSet);
        // This looks at the payload of the set datagram and so has to come before the reply is
        // parsed into the same variable.
        if (expectedName.size() == 32)
            QVERIFY(!payload.mid(23, 32).contains('\0'));

        BroadcastConfigReply_t reply = SampleReply();
        reply.name = name;
        reply.modelName = modelName;
        const QByteArray replyDatagram = Kept(GatewayPacketBuilder::BuildBroadcastConfigReplyPacket(&reply, 2));
        QVERIFY(GatewayPacketParser::ParseBroadcastPacket(replyDatagram, command, transactionId, payload));
        const BroadcastConfigReply_t decoded(payload);
        QCOMPARE(decoded.name, expectedName);
        QCOMPARE(decoded.modelName, expectedModelName);
        QCOMPARE(decoded.macAddress, QStringLiteral("0a:1b:2c:3d:4e:5f"));
        QCOMPARE(decoded.ipAddress, 0xC0A8000Au);
        QCOMPARE(decoded.subnetMask, 0xFFFFFF00u);
        QCOMPARE(decoded.gatewayIp, 0xC0A80001u);
        QCOMPARE(decoded.dnsIp, 0x08080808u);
        QCOMPARE(decoded.productId, 0x0102);
        QCOMPARE(decoded.serialNumber, 123456u);
        QCOMPARE(decoded.hardwareVersion, 3);
        // Decoding and encoding again gives the same bytes.
        const RawBroadcastConfigReply_t again(&decoded);
        // This holds for the cut names too, since the decoded texts already fit their fields. It
        // also covers fields that are not compared one by one above, such as the firmware version.
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(&again), sizeof(again)).toHex(), payload.toHex());
    }

    void replyFirmwareVersionSplitsIntoMajorAndMinor()
    {
        // The constructor takes the version as one number, 0x010A, and stores its bytes separately
        // as 1 and 10. Revision and reserved are not passed in and have to start at 0.
        const BroadcastConfigReply_t reply = SampleReply();
        QCOMPARE(reply.firmwareVersionMajor, 1);
        QCOMPARE(reply.firmwareVersionMinor, 10);
        QCOMPARE(reply.firmwareVersionRevision, 0);
        QCOMPARE(reply.reserved, 0);
    }

    void replyReservedBytesAreCopiedAsTheyStand()
    {
        // 81 zero bytes and two reserved ones make up the 83 bytes of the record. The reserved
        // bytes have to come out again in the same order, AB before CD, and must not be cleared.
        QByteArray payload = QByteArray(81, '\0') + Hex("ABCD");
        const BroadcastConfigReply_t decoded(payload);
        const RawBroadcastConfigReply_t raw(&decoded);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(&raw), sizeof(raw)).right(2), Hex("ABCD"));
    }

    // --- the independent checksum oracle; runs last ---

    void pythonAgreesWithEveryChecksumBuilt()
    {
        // Guards against a check that passes because little was collected. With the present rows a
        // full passing run gathers 58 packets. Running this slot alone leaves the list empty and
        // fails here, and so would moving it ahead of the tests that fill the list.
        QVERIFY(g_builtPackets.size() > 40);
        const QString disagreements = GatewayCrcOracle::Disagreements(g_builtPackets);
        // The text is empty when there is no disagreement; otherwise it becomes the failure
        // message.
        QVERIFY2(disagreements.isEmpty(), qPrintable(disagreements));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(GatewayPacketsTest)
#include "tst_gatewaypackets.moc"
