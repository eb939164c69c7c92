/*
 * Checks the static functions of TransmitterPacketBuilder against frames written out in hex, and
 * checks which requests come back as an empty array and with what log line. A slot ending in _data
 * fills a table, and the slot of the same name without the suffix runs once for each row. Rows
 * that need different calls carry a Build_t lambda, so the frame is built inside the running test,
 * between init() and cleanup(), where LogCapture collects the messages. The last test compares
 * checksums with Python and feeds the frames to TransmitterPacketParser.
 */
#include "LogCapture.h"
#include "TestSupport.h"
#include "TransmitterPacketBuilder.h"
#include "TransmitterPacketParser.h"
#include "Utils.h"

#include <QtTest>

#include <functional>

using K7V::Mivo::TransmitterPacketBuilder;
using K7V::Mivo::TransmitterPacketParser;
using namespace K7V::Mivo::TransmitterDevicePayload;
using TestSupport::Hex;
using Heartbeat_t = K7V::Mivo::TransmitterDevicePayload::Packet::Payload::Heartbeat_t;

namespace
{
using Build_t = std::function<QByteArray()>;
using TestSupport::LogCapture;
} // namespace

// Lets a std::function be stored as a table column and read back with QFETCH. The macro has to
// stand at global scope, so it follows the anonymous namespace instead of sitting in it.
Q_DECLARE_METATYPE(Build_t)

class TransmitterPacketBuilderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each row of a table, not just once per test function. The checks
    // on the number of captured messages count on that: they refer to a single row.
    void init() { LogCapture::Install(); }
    // Also runs after a row whose check failed, so one failure does not leave the capture
    // installed for the rest.
    void cleanup() { LogCapture::Remove(); }

    // Expected bytes are grouped by field: type (02 plain, 03 secured), a byte that is 00 in plain
    // frames, total length, a fixed 02, then transaction, source and destination id with two bytes
    // each, two bytes holding the command in plain frames, the payload from byte 12 on, and the
    // FFFF trailer. Numbers go high byte first, so destination 1234 is 04D2. The length counts 12
    // header bytes, the payload and 2 trailer bytes, which makes 14 = 0E for an empty payload.
    void framesHaveTheirExactBytes_data()
    {
        // Holds the call, not its result. Data functions run before init(), so a frame built here
        // would log outside the capture.
        QTest::addColumn<Build_t>("build");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("identify, empty payload, 14 bytes")
            << Build_t([] { return TransmitterPacketBuilder::BuildIdentifyMeFramePacket(0, 1234, 0x0102, 0, false); })
            << Hex("02 00 0E 02 01 02 0000 04D2 0001 FFFF");
        // 606250 is 0x0009402A, sent in four bytes behind property id 06. The payload is thus 5
        // bytes and the length 12 + 5 + 2 = 19, or 13 in hex.
        QTest::newRow("frequency 606250 kHz to transmitter 1234, 19 bytes") << Build_t([] {
            return TransmitterPacketBuilder::BuildConfigSetFramePacket("frequency", 606250, ProductId_e::KvMn30, 0,
                                                                       1234, 7, 0, false);
        }) << Hex("02 00 13 02 0007 0000 04D2 0041 06 0009402A FFFF");
        // The gain takes one byte in two's complement: -12 becomes 256 - 12 = 244, or F4, behind
        // property id 00.
        QTest::newRow("audio gain -12 travels as F4") << Build_t([] {
            return TransmitterPacketBuilder::BuildConfigSetFramePacket("audioMicGain", -12, ProductId_e::KvMn30, 0,
                                                                       1234, 8, 0, false);
        }) << Hex("02 00 10 02 0008 0000 04D2 0041 00F4 FFFF");
        // The payload is the new link id in two bytes and the channel in one: 12 34 0F. The link
        // id near the end of the argument list is a separate value for securing the frame, 0 here.
        QTest::newRow("link id 0x1234 on RF channel 15") << Build_t([] {
            return TransmitterPacketBuilder::BuildLinkIdSetFramePacket(0x1234, 15, 0, 1234, 3, 0, false);
        }) << Hex("02 00 11 02 0003 0000 04D2 0059 12340F FFFF");
        // Power mode may go to a group, unlike identify, link id and config requests, which are
        // refused further down. Group ids start at 0xFF00 for group 1, so group 4 is 0xFF03.
        QTest::newRow("power mode 2 to group 4")
            << Build_t([] { return TransmitterPacketBuilder::BuildPowerModeSetFramePacket(2, 0, 0xFF03, 9, 0, false); })
            << Hex("02 00 0F 02 0009 0000 FF03 0043 02 FFFF");
        QTest::newRow("mute to every transmitter")
            << Build_t([] { return TransmitterPacketBuilder::BuildMuteModeSetFramePacket(1, 0, 0xFFFF, 10, 0, false); })
            << Hex("02 00 0F 02 000A 0000 FFFF 0044 01 FFFF");
        // Property id 0B is followed by a fixed field of 16 bytes, here 10 letters and 6 zeros.
        // The length is 17 + 14 = 31, or 1F.
        QTest::newRow("name for a KV-MN30, 17-byte payload") << Build_t([] {
            return TransmitterPacketBuilder::BuildConfigSetFramePacket("name", QStringLiteral("Lead Vocal"),
                                                                       ProductId_e::KvMn30, 0, 77, 0x0100, 0, false);
        }) << Hex("02 00 1F 02 0100 0000 004D 0041 0B 4C65616420566F63616C 000000000000 FFFF");
        // The link id is XORed with transaction and destination id: 0x1234 ^ 0x0001 ^ 0x04D2 =
        // 0x16E7. The high byte 16 goes to byte 1 and the low byte E7 to byte 10, which leaves one
        // byte, 01, for the command.
        QTest::newRow("secured identify masks link 0x1234 with T 1 and D 1234")
            << Build_t([] { return TransmitterPacketBuilder::BuildIdentifyMeFramePacket(0, 1234, 1, 0x1234, true); })
            << Hex("03 16 0E 02 0001 0000 04D2 E7 01 FFFF");
        // Here 0xBEEF ^ 0x00FF ^ 0x04D2 = 0xBAC2, split into BA and C2. The payload itself is not
        // masked and equals the one in the plain frequency row.
        QTest::newRow("secured frequency masks link 0xBEEF with T 0xFF and D 1234") << Build_t([] {
            return TransmitterPacketBuilder::BuildConfigSetFramePacket("frequency", 606250, ProductId_e::KvMn30, 0,
                                                                       1234, 0xFF, 0xBEEF, true);
        }) << Hex("03 BA 13 02 00FF 0000 04D2 C2 41 06 0009402A FFFF");
        // With secured false, link id 0xABCD leaves no trace: byte 1 stays 00 and bytes 10 and 11
        // hold the 16-bit command 0043.
        QTest::newRow("plain header ignores the link id")
            << Build_t([] { return TransmitterPacketBuilder::BuildPowerModeSetPacket(1, 0, 5, 6, 0xABCD, false); })
            << Hex("02 00 0F 02 0006 0000 0005 0043 01 FFFF");
        // Three different ids tell the argument order (source, destination, transaction) from the
        // wire order (transaction, source, destination). With zeros or equal ids a swap would go
        // unnoticed.
        QTest::newRow("source id is written as given")
            << Build_t([] { return TransmitterPacketBuilder::BuildIdentifyMePacket(0x0A0B, 0x0C0D, 0x0E0F, 0, false); })
            << Hex("02 00 0E 02 0E0F 0A0B 0C0D 0001 FFFF");
    }

    void framesHaveTheirExactBytes()
    {
        QFETCH(Build_t, build);
        QFETCH(QByteArray, expected);
        // Compared as spaced hex so that a failure prints readable bytes.
        QCOMPARE(build().toHex(' '), expected.toHex(' '));
    }

    // The width belongs to the property, not to the value passed in: two bytes for ids 04 and 05,
    // four for 06, 07 and 0D, one for the others listed. Wider values lose their high bits, so
    // 0x12345 is sent as 23 45 and 0x1FF as FF.
    void configPayloadsCarryTheirPropertyWidth_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QByteArray>("payload");

        QTest::newRow("audioMicGain") << "audioMicGain" << QVariant(21) << Hex("00 15");
        QTest::newRow("audioMicGain -1") << "audioMicGain" << QVariant(-1) << Hex("00 FF");
        QTest::newRow("rfModelChannel") << "rfModelChannel" << QVariant(15u) << Hex("01 0F");
        QTest::newRow("sleepWakeInterval") << "sleepWakeInterval" << QVariant(300) << Hex("04 012C");
        QTest::newRow("sleepWakeDuration cut to 16 bits") << "sleepWakeDuration" << QVariant(0x12345) << Hex("05 2345");
        QTest::newRow("frequency") << "frequency" << QVariant(606250) << Hex("06 0009402A");
        // A value held as text is converted to a number first; 470000 is 0x00072BF0.
        QTest::newRow("frequency as text") << "frequency" << QVariant(QStringLiteral("470000")) << Hex("06 00072BF0");
        // Group n is bit n - 1, so groups 1 and 16 give 0x0001 | 0x8000 = 0x8001.
        QTest::newRow("groupMask groups 1 and 16") << "groupMask" << QVariant(0x8001u) << Hex("07 00008001");
        QTest::newRow("paPowerSelected") << "paPowerSelected" << QVariant(3) << Hex("09 03");
        QTest::newRow("compandingTableSelected") << "compandingTableSelected" << QVariant(2) << Hex("0A 02");
        QTest::newRow("uiFeatureBitMask") << "uiFeatureBitMask" << QVariant(0x0312u) << Hex("0D 00000312");
        QTest::newRow("lowFreqRolloffSelected") << "lowFreqRolloffSelected" << QVariant(5) << Hex("17 05");
        QTest::newRow("debugFunction cut to 8 bits") << "debugFunction" << QVariant(0x1FF) << Hex("FB FF");
    }

    void configPayloadsCarryTheirPropertyWidth()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(QByteArray, payload);

        const QByteArray frame =
            TransmitterPacketBuilder::BuildConfigSetFramePacket(key, value, ProductId_e::KvBt50, 0, 42, 1, 0, false);
        QCOMPARE(frame.size(), 14 + payload.size());
        // Byte 2 counts the whole frame. The casts are there because char may be signed, which
        // would turn sizes above 127 negative.
        QCOMPARE(quint8(frame.at(2)), quint8(frame.size()));
        QCOMPARE(frame.mid(10, 2), Hex("0041"));
        QCOMPARE(frame.mid(12, payload.size()).toHex(' '), payload.toHex(' '));
        QVERIFY(LogCapture::Raw().isEmpty());
    }

    // An id the builder has no width for still yields its own byte, without a value, plus one
    // debug message. Callers therefore cannot take a non-empty payload as proof that the value was
    // written. Reserved3 does have a width, one byte, so 0x1FF gives 03 FF.
    void propertyIdOutsideTheTableGivesTheIdByteAlone()
    {
        const QByteArray payload =
            TransmitterPacketBuilder::BuildConfigSetPropertyPayload(static_cast<PropertyId_e>(2), 99);
        QCOMPARE(payload, Hex("02"));
        QCOMPARE(LogCapture::Raw().size(), 1);
        QCOMPARE(LogCapture::Raw()[0].type, QtDebugMsg);
        // The captured text itself begins and ends with a quote, hence the escaped pair inside the
        // literal.
        QCOMPARE(LogCapture::Raw()[0].text, QStringLiteral("\"[DBG] Unknown Transmitter ConfigSet property - 2\""));

        QCOMPARE(TransmitterPacketBuilder::BuildConfigSetPropertyPayload(PropertyId_e::Reserved3, 0x1FF), Hex("03 FF"));
    }

    void namePayloadIsSixteenLatin1Bytes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("payload");

        // The letters A to P are 41 to 50 and fill the field, so Q to T are lost and no
        // terminating zero follows.
        QTest::newRow("20 characters cut to 16")
            << "ABCDEFGHIJKLMNOPQRST" << Hex("0B 4142434445464748494A4B4C4D4E4F50");
        QTest::newRow("3 characters and 13 zeros") << "Sax" << Hex("0B 536178 00000000000000000000000000");
        QTest::newRow("empty name") << "" << Hex("0B 00000000000000000000000000000000");
        // In Latin-1 the u with umlaut is the single byte FC, where UTF-8 would take two, C3 BC.
        // Four letters therefore leave 12 zeros.
        QTest::newRow("Latin-1 letter") << QString::fromUtf8("Gr\u00fcn")
                                        << Hex("0B 4772FC6E 000000000000000000000000");
    }

    void namePayloadIsSixteenLatin1Bytes()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, payload);
        for (auto product : {ProductId_e::Kv7020, ProductId_e::KvMn30, ProductId_e::KvBt50})
            QCOMPARE(TransmitterPacketBuilder::BuildConfigSetNamePayload(product, name).toHex(' '), payload.toHex(' '));
    }

    // Products are kept as plain numbers and cast in the test, because the same number is also
    // inserted into the expected message.
    void nameIsRefusedForProductsWithoutOne_data()
    {
        QTest::addColumn<int>("product");
        QTest::newRow("KV-7010") << 0;
        QTest::newRow("KV-RS40") << 2;
        QTest::newRow("simulated") << 98;
    }

    void nameIsRefusedForProductsWithoutOne()
    {
        QFETCH(int, product);
        const QByteArray frame = TransmitterPacketBuilder::BuildConfigSetFramePacket(
            "name", QStringLiteral("Vox"), static_cast<ProductId_e>(product), 0, 12, 1, 0, false);
        // A refused name cancels the whole frame: the result is an empty array, not a header with
        // an empty payload. Callers have to check for that before sending.
        QVERIFY(frame.isEmpty());
        QCOMPARE(LogCapture::Raw().size(), 1);
        QCOMPARE(LogCapture::Raw()[0].type, QtDebugMsg);
        QCOMPARE(LogCapture::Raw()[0].text,
                 QStringLiteral("\"[DBG] Cannot build config set name payload for MIVO transmitter product id - %1\"")
                     .arg(product));
    }

    // Covers the first, a middle and the last of the ids 0xFF00 to 0xFF0F, and 0xFFFF for all
    // transmitters. These requests address one device, so the builder returns nothing and logs one
    // warning.
    void unicastCommandsAreRefusedForGroupIds_data()
    {
        QTest::addColumn<Build_t>("build");
        QTest::addColumn<QString>("warning");

        for (quint16 id : {quint16(0xFF00), quint16(0xFF03), quint16(0xFF0F), quint16(0xFFFF)})
        {
            const QString suffix = QString::number(id, 16);
            // Row names show the id in hex while the warning has it in decimal, so 0xFF03 is
            // expected as 65283. The lambda captures id by value because it runs long after the
            // loop variable is gone.
            QTest::addRow("identify %s", qPrintable(suffix))
                << Build_t([id] { return TransmitterPacketBuilder::BuildIdentifyMeFramePacket(0, id, 1, 0, false); })
                << QStringLiteral("\"[WRN] Cannot request identification for a broadcast group id - %1\"").arg(id);
            QTest::addRow("link id %s", qPrintable(suffix)) << Build_t([id] {
                return TransmitterPacketBuilder::BuildLinkIdSetFramePacket(7, 11, 0, id, 1, 0, false);
            }) << QStringLiteral("\"[WRN] Cannot set LinkId value for a broadcast group id - %1\"").arg(id);
            QTest::addRow("config %s", qPrintable(suffix)) << Build_t([id] {
                return TransmitterPacketBuilder::BuildConfigSetFramePacket("frequency", 600000, ProductId_e::KvMn30, 0,
                                                                           id, 1, 0, false);
            }) << QStringLiteral("\"[WRN] Cannot set Config value for a broadcast group id - frequency - %1\"").arg(id);
            // The key volume is unknown, yet the group warning is expected, so the destination
            // must be checked before the key. In the other order the call would return silently,
            // as unknownConfigKeyGivesNothingAndSaysNothing shows.
            QTest::addRow("config with unknown key %s", qPrintable(suffix)) << Build_t([id] {
                return TransmitterPacketBuilder::BuildConfigSetFramePacket("volume", 1, ProductId_e::KvMn30, 0, id, 1,
                                                                           0, false);
            }) << QStringLiteral("\"[WRN] Cannot set Config value for a broadcast group id - volume - %1\"").arg(id);
        }
    }

    void unicastCommandsAreRefusedForGroupIds()
    {
        QFETCH(Build_t, build);
        QFETCH(QString, warning);
        QVERIFY(build().isEmpty());
        QCOMPARE(LogCapture::Raw().size(), 1);
        QCOMPARE(LogCapture::Raw()[0].type, QtWarningMsg);
        QCOMPARE(LogCapture::Raw()[0].text, warning);
    }

    // Neighbours of the group ids: one below 0xFF00, one above 0xFF0F, one below 0xFFFF, and 0. An
    // off-by-one in the range check would refuse one of them.
    void idsNextToTheGroupRangeAreSingleTransmitters_data()
    {
        QTest::addColumn<int>("id");
        QTest::newRow("0xFEFF") << 0xFEFF;
        QTest::newRow("0xFF10") << 0xFF10;
        QTest::newRow("0xFFFE") << 0xFFFE;
        QTest::newRow("0") << 0;
    }

    void idsNextToTheGroupRangeAreSingleTransmitters()
    {
        QFETCH(int, id);
        QVERIFY(!IsBroadcastGroupId(quint16(id)));
        // Sizes are 14 plus the payload: nothing for identify, 3 bytes for link id and channel, 5
        // for a property id with a four-byte value.
        QCOMPARE(TransmitterPacketBuilder::BuildIdentifyMeFramePacket(0, quint16(id), 1, 0, false).size(), 14);
        QCOMPARE(TransmitterPacketBuilder::BuildLinkIdSetFramePacket(1, 2, 0, quint16(id), 1, 0, false).size(), 17);
        QCOMPARE(TransmitterPacketBuilder::BuildConfigSetFramePacket("groupMask", 1, ProductId_e::KvMn30, 0,
                                                                     quint16(id), 1, 0, false)
                     .size(),
                 19);
        QVERIFY(LogCapture::Raw().isEmpty());
    }

    // Keys must match exactly, including case. Unlike a group destination or a product without a
    // name, an unknown key produces no message, so the empty array is the caller's sole sign of
    // it.
    void unknownConfigKeyGivesNothingAndSaysNothing_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("unknown") << "volume";
        QTest::newRow("case differs") << "Frequency";
        QTest::newRow("UI option packed into the mask first") << "auxButtonMode";
        QTest::newRow("empty") << "";
    }

    void unknownConfigKeyGivesNothingAndSaysNothing()
    {
        QFETCH(QString, key);
        QVERIFY(TransmitterPacketBuilder::BuildConfigSetFramePacket(key, 1, ProductId_e::KvMn30, 0, 12, 1, 0, false)
                    .isEmpty());
        QVERIFY(LogCapture::Raw().isEmpty());
    }

    // Uses secured frames to group ids, so that masking and group addressing must agree in both
    // forms as well. The payload functions return the bare bytes without header or trailer;
    // channel 26 is 1A.
    void bothFormsOfPowerAndMuteBuildTheSameFrame()
    {
        QCOMPARE(TransmitterPacketBuilder::BuildPowerModeSetPacket(1, 0, 0xFF05, 3, 99, true),
                 TransmitterPacketBuilder::BuildPowerModeSetFramePacket(1, 0, 0xFF05, 3, 99, true));
        QCOMPARE(TransmitterPacketBuilder::BuildMuteModeSetPacket(0, 0, 0xFFFF, 4, 99, true),
                 TransmitterPacketBuilder::BuildMuteModeSetFramePacket(0, 0, 0xFFFF, 4, 99, true));
        QCOMPARE(TransmitterPacketBuilder::BuildPowerModeSetPayload(3), Hex("03"));
        QCOMPARE(TransmitterPacketBuilder::BuildMuteModeSetPayload(1), Hex("01"));
        QVERIFY(TransmitterPacketBuilder::BuildIdentifyMePayload().isEmpty());
        QCOMPARE(TransmitterPacketBuilder::BuildLinkIdSetPayload(0xFFFE, 26), Hex("FFFE 1A"));
    }

    void securedFramesDifferOnlyInTransactionAndMaskedLinkId()
    {
        const QByteArray a = TransmitterPacketBuilder::BuildConfigSetFramePacket(
            "frequency", 606250, ProductId_e::KvMn30, 0, 1234, 0x0102, 0x4321, true);
        const QByteArray b = TransmitterPacketBuilder::BuildConfigSetFramePacket(
            "frequency", 606250, ProductId_e::KvMn30, 0, 1234, 0x7F05, 0x4321, true);
        QCOMPARE(a.size(), b.size());
        for (int i = 0; i < a.size(); ++i)
        {
            // Bytes 4 and 5 are the transaction id, bytes 1 and 10 the masked link id. With link
            // 0x4321 and destination 0x04D2 the mask gives 0x46F1 for transaction 0x0102 and
            // 0x38F6 for 0x7F05.
            if (i == 1 || i == 4 || i == 5 || i == 10)
                continue;
            QVERIFY2(a.at(i) == b.at(i), qPrintable(QStringLiteral("byte %1 differs").arg(i)));
        }
        QVERIFY(a != b);
    }

    // The length has one byte and keeps the low 8 bits of the frame size: 241 + 14 = 255 still
    // fits, 242 + 14 = 256 becomes 0, and 314 becomes 58. The frame itself is not cut, so for long
    // payloads byte 2 does not tell its size.
    void lengthByteWrapsForLongPayloads_data()
    {
        QTest::addColumn<int>("payloadSize");
        QTest::addColumn<int>("lengthByte");
        QTest::newRow("241 bytes") << 241 << 255;
        QTest::newRow("242 bytes wraps to 0") << 242 << 0;
        QTest::newRow("300 bytes") << 300 << (314 & 0xFF);
    }

    void lengthByteWrapsForLongPayloads()
    {
        QFETCH(int, payloadSize);
        QFETCH(int, lengthByte);
        const QByteArray payload(payloadSize, '\x5A');
        const QByteArray plain =
            TransmitterPacketBuilder::BuildFramePacket(CommandId_e::ConfigSet, payload, 0, 1, 1, 0, false);
        QCOMPARE(plain.size(), payloadSize + 14);
        QCOMPARE(quint8(plain.at(1)), quint8(0));
        QCOMPARE(quint8(plain.at(2)), quint8(lengthByte));
        const QByteArray secured =
            TransmitterPacketBuilder::BuildFramePacket(CommandId_e::ConfigSet, payload, 0, 1, 1, 0, true);
        QCOMPARE(quint8(secured.at(2)), quint8(lengthByte));
    }

    // The record size follows from the productId inside the record: 85 bytes for id 1, 84 for ids
    // 3, 4 and 98.
    void heartbeatUsesTheRecordOfItsProduct_data()
    {
        QTest::addColumn<int>("product");
        QTest::addColumn<int>("payloadSize");
        QTest::newRow("KV-7020") << 1 << 85;
        QTest::newRow("KV-MN30") << 3 << 84;
        QTest::newRow("KV-BT50") << 4 << 84;
        QTest::newRow("simulated transmitter") << 98 << 84;
    }

    void heartbeatUsesTheRecordOfItsProduct()
    {
        QFETCH(int, product);
        QFETCH(int, payloadSize);
        Heartbeat_t heartbeat;
        heartbeat.productId = quint8(product);
        heartbeat.heartbeatCounter = 0x0102;
        const QByteArray frame = TransmitterPacketBuilder::BuildHeartbeatFramePacket(&heartbeat, 321, 1, 5, 0, false);
        QCOMPARE(frame.size(), payloadSize + 14);
        QCOMPARE(frame.left(12), Hex("02 00") + char(payloadSize + 14) + Hex("02 0005 0141 0001 0046"));
        QCOMPARE(quint8(frame.at(12)), quint8(product));
        // The counter lies 79 bytes into the payload for both record sizes and is sent high byte
        // first.
        QCOMPARE(frame.mid(12 + 79, 2), Hex("0102"));
        QCOMPARE(frame.right(2), Hex("FFFF"));
        QVERIFY(LogCapture::Raw().isEmpty());
    }

    // Ids 0 and 2 are products without a heartbeat record here, 5 and 255 are numbers outside the
    // accepted set. Each gives an empty array and a warning, not the debug message used for a
    // refused name.
    void heartbeatOfOtherProductsIsRefused_data()
    {
        QTest::addColumn<int>("product");
        QTest::newRow("KV-7010") << 0;
        QTest::newRow("KV-RS40") << 2;
        QTest::newRow("5") << 5;
        QTest::newRow("255") << 255;
    }

    void heartbeatOfOtherProductsIsRefused()
    {
        QFETCH(int, product);
        Heartbeat_t heartbeat;
        heartbeat.productId = quint8(product);
        QVERIFY(TransmitterPacketBuilder::BuildHeartbeatFramePacket(&heartbeat, 1, 1, 1, 0, false).isEmpty());
        QCOMPARE(LogCapture::Raw().size(), 1);
        QCOMPARE(LogCapture::Raw()[0].type, QtWarningMsg);
        QCOMPARE(LogCapture::Raw()[0].text,
                 QStringLiteral("\"[WRN] Cannot build heartbeat packet for MIVO transmitter product id - %1\"")
                     .arg(product));
    }

    void noLogLineCarriesTheLinkId()
    {
        // A refused secured request must not leak the session link id into the log.
        const quint16 linkId = 54321;
        TransmitterPacketBuilder::BuildIdentifyMeFramePacket(0, 0xFFFF, 1, linkId, true);
        TransmitterPacketBuilder::BuildLinkIdSetFramePacket(linkId, 3, 0, 0xFF01, 1, linkId, true);
        TransmitterPacketBuilder::BuildConfigSetFramePacket("name", "x", ProductId_e::KvRs40, 0, 5, 1, linkId, true);
        // Left at its defaults on purpose: the count of 4 below needs the default productId to be
        // one that is refused.
        Heartbeat_t heartbeat;
        TransmitterPacketBuilder::BuildHeartbeatFramePacket(&heartbeat, 0, 5, 1, linkId, true);
        QCOMPARE(LogCapture::Raw().size(), 4);
        // The messages print ids in decimal, so the link id is searched for in decimal too.
        for (const auto &message : LogCapture::Raw())
            QVERIFY2(!message.text.contains(QString::number(linkId)), qPrintable(message.text));
    }

    void headerChecksumMatchesPythonForEveryBuiltFrame()
    {
        // Our CRC-16 over every frame this suite builds agrees with binascii.crc_hqx, and a frame
        // carrying that CRC instead of 0xFFFF is accepted by the parser.
        QList<QByteArray> frames;
        // Two even and two odd values: t % 2 switches the frequency frame between plain and
        // secured, and the heartbeat between products 3 and 1 with their different record sizes.
        for (quint16 t : {quint16(0), quint16(1), quint16(0x1234), quint16(0xFEFF)})
        {
            frames << TransmitterPacketBuilder::BuildIdentifyMeFramePacket(0, 1234, t, 0, false)
                   << TransmitterPacketBuilder::BuildConfigSetFramePacket("frequency", 606250, ProductId_e::KvMn30, 0,
                                                                          1234, t, 0xBEEF, t % 2)
                   << TransmitterPacketBuilder::BuildConfigSetFramePacket("name", "Lead Vocal", ProductId_e::Kv7020, 0,
                                                                          77, t, 0, false)
                   << TransmitterPacketBuilder::BuildMuteModeSetFramePacket(1, 0, 0xFFFF, t, 3, true);
            Heartbeat_t heartbeat;
            heartbeat.productId = t % 2 ? 1 : 3;
            heartbeat.heartbeatCounter = t;
            heartbeat.name = QStringLiteral("Talkback");
            frames << TransmitterPacketBuilder::BuildHeartbeatFramePacket(&heartbeat, 1234, 1, t, 0, false);
        }
        QByteArray input;
        // The CRC covers header and payload, so the 2 trailer bytes are cut off first. Each frame
        // is one line of hex, and Python answers with one decimal number per line in the same
        // order.
        for (const auto &frame : std::as_const(frames))
            input += frame.left(frame.size() - 2).toHex() + '\n';
        const auto result =
            TestSupport::RunPython(QStringLiteral("import sys, binascii\n"
                                                  "for line in sys.stdin:\n"
                                                  "    print(binascii.crc_hqx(bytes.fromhex(line.strip()), 0))\n"),
                                   {}, input);
        QCOMPARE(result.exitCode, 0);
        // Without trimmed() the final newline would add an empty entry and the sizes would differ.
        const QList<QByteArray> lines = result.out.trimmed().split('\n');
        QCOMPARE(lines.size(), frames.size());
        for (int i = 0; i < frames.size(); ++i)
        {
            const auto crc = quint16(lines[i].toUInt());
            QByteArray body = frames[i].left(frames[i].size() - 2);
            QCOMPARE(K7V::Utils::Crc16(body.constData(), quint16(body.size()), 0), crc);
            QByteArray withCrc = body;
            // The trailer goes high byte first, like the header fields.
            withCrc.append(char(crc >> 8)).append(char(crc & 0xFF));
            CommandId_e command = CommandId_e::None;
            quint16 transactionId = 0, linkId = 0;
            bool secured = false;
            QByteArray payload;
            QVERIFY(
                TransmitterPacketParser::ParseFramePacket(withCrc, command, transactionId, linkId, secured, payload));
            QCOMPARE(payload, body.mid(12));
        }
    }
};

// Runs the tests with a QCoreApplication and no GUI. The class has Q_OBJECT and is defined in a
// .cpp, so the moc output must be included after it.
QTEST_GUILESS_MAIN(TransmitterPacketBuilderTest)
#include "tst_transmitterpacketbuilder.moc"
