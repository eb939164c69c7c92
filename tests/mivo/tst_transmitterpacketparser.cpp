/*
 * Feeds hand-written and builder-made frames to TransmitterPacketParser and checks the fields it
 * extracts, the input it rejects and the messages it logs. Frame tests go through Outputs_t, whose
 * preset values reveal whether a call wrote to its outputs. Checksums are compared with Python
 * through PythonCrcs, so an error shared by builder and parser cannot hide. Later tests peel off
 * the relay wrapping around a frame and check the shortcut that recognises a heartbeat without
 * parsing it fully.
 */
#include "LogCapture.h"
#include "TestSupport.h"
#include "TransmitterPacketBuilder.h"
#include "TransmitterPacketParser.h"
#include "Utils.h"

#include <QRandomGenerator>
#include <QtEndian>
#include <QtTest>

using K7V::Mivo::TransmitterPacketBuilder;
using K7V::Mivo::TransmitterPacketParser;
using namespace K7V::Mivo::TransmitterDevicePayload;
using TestSupport::Hex;
using SecuredHeader_t = K7V::Mivo::TransmitterDevicePayload::Packet::Frame::SecuredHeader_t;
using TestSupport::LogCapture;

namespace
{
// CRC-16/XMODEM of each input, computed by Python's binascii: the independent oracle.
QList<quint16> PythonCrcs(const QList<QByteArray> &inputs)
{
    // One hex line per input, so the answers come back in the same order.
    QByteArray input;
    for (const auto &bytes : inputs)
        input += bytes.toHex() + '\n';
    const auto result =
        TestSupport::RunPython(QStringLiteral("import sys, binascii\n"
                                              "for line in sys.stdin:\n"
                                              "    print(binascii.crc_hqx(bytes.fromhex(line.strip()), 0))\n"),
                               {}, input);
    QList<quint16> crcs;
    // A failed Python run gives an empty list; the caller notices because the sizes no longer
    // match.
    if (result.exitCode != 0)
        return crcs;
    for (const auto &line : result.out.trimmed().split('\n'))
        crcs << quint16(line.toUInt());
    return crcs;
}

// Appends the trailer high byte first: 0x1234 becomes 12 34. The body is copied, so one body can
// be used with many trailers.
QByteArray WithTrailer(const QByteArray &body, quint16 trailer)
{
    QByteArray frame = body;
    frame.append(char(trailer >> 8)).append(char(trailer & 0xFF));
    return frame;
}

// Outputs preset to values no frame in these tests produces, to see which ones a call touched.
struct Outputs_t
{
    CommandId_e command = CommandId_e(0xBEEF);
    quint16 transactionId = 0xAAAA;
    quint16 linkId = 0xBBBB;
    bool secured = true;
    QByteArray payload = "untouched";

    // Passes the members as the output arguments. A fresh object is needed for each call, or
    // values from the call before would pass for untouched ones.
    bool Parse(const QByteArray &frame)
    {
        return TransmitterPacketParser::ParseFramePacket(frame, command, transactionId, linkId, secured, payload);
    }
};
} // namespace

class TransmitterPacketParserTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { LogCapture::Install(); }
    void cleanup() { LogCapture::Remove(); }

    // All trailers are FFFF, which the parser takes without a checksum, so the rows can vary the
    // header freely. A plain frame reports link id 0.
    void acceptedFramesYieldTheirFields_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("transactionId");
        QTest::addColumn<int>("linkId");
        QTest::addColumn<bool>("secured");
        QTest::addColumn<QByteArray>("payload");

        QTest::newRow("plain, empty payload")
            << Hex("02 00 0E 02 0102 0000 04D2 0001 FFFF") << 0x01 << 0x0102 << 0 << false << QByteArray();
        QTest::newRow("plain frequency") << Hex("02 00 13 02 0007 0000 04D2 0041 06 0009402A FFFF") << 0x41 << 7 << 0
                                         << false << Hex("06 0009402A");
        QTest::newRow("plain heartbeat from a transmitter")
            << Hex("02 00 10 02 FFFE 04D2 0000 0046 0304 FFFF") << 0x46 << 0xFFFE << 0 << false << Hex("0304");
        // Bytes 1 and 10 form the masked link id 0x16E7, and 0x16E7 ^ 0x0001 ^ 0x04D2 gives back
        // 0x1234. Byte 11 alone is the command.
        QTest::newRow("secured identify")
            << Hex("03 16 0E 02 0001 0000 04D2 E7 01 FFFF") << 0x01 << 1 << 0x1234 << true << QByteArray();
        QTest::newRow("secured frequency") << Hex("03 BA 13 02 00FF 0000 04D2 C2 41 06 0009402A FFFF") << 0x41 << 0xFF
                                           << 0xBEEF << true << Hex("06 0009402A");
        // The length says 1 though the frame has 15 bytes, and byte 3 is 99 instead of 02. The
        // payload is taken from the real array size: 15 - 12 - 2 = 1 byte. Byte 1 is 7F and still
        // does not affect the link id.
        QTest::newRow("length, fixed byte and source are not checked")
            << Hex("02 7F 01 99 0003 FFFF 0001 0044 01 FFFF") << 0x44 << 3 << 0 << false << Hex("01");
        // A plain frame has a 16-bit command, so 0x0146 must not be shortened to 0x46, the
        // heartbeat.
        QTest::newRow("command above 255 in a plain frame")
            << Hex("02 00 0E 02 0001 0000 0001 0146 FFFF") << 0x146 << 1 << 0 << false << QByteArray();
    }

    void acceptedFramesYieldTheirFields()
    {
        QFETCH(QByteArray, frame);
        QFETCH(int, command);
        QFETCH(int, transactionId);
        QFETCH(int, linkId);
        QFETCH(bool, secured);
        QFETCH(QByteArray, payload);

        Outputs_t out;
        QVERIFY(out.Parse(frame));
        QCOMPARE(int(out.command), command);
        QCOMPARE(int(out.transactionId), transactionId);
        QCOMPARE(int(out.linkId), linkId);
        QCOMPARE(out.secured, secured);
        QCOMPARE(out.payload.toHex(' '), payload.toHex(' '));
        QVERIFY(LogCapture::Raw().isEmpty());
    }

    // The rows also fix the order of checks: size first, then trailer, then type. Messages are
    // compared character for character, so rewording one in the parser means changing it here.
    void rejectedFramesLeaveTheOutputsAlone_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QString>("message");

        QTest::newRow("empty") << QByteArray() << "\"[DBG] Invalid frame packet size\"";
        // One byte short of the minimum of 14, which is a 12-byte header and a 2-byte trailer.
        QTest::newRow("13 bytes of a valid type")
            << Hex("02 00 0E 02 0102 0000 04D2 0001 FF") << "\"[DBG] Invalid frame packet size\"";
        QTest::newRow("unknown type 5") << Hex("05 00 0E 02 0102 0000 04D2 0001 FFFF")
                                        << "\"[DBG] Invalid frame packet type - 5\"";
        QTest::newRow("unknown type 0") << Hex("00 00 0E 02 0102 0000 04D2 0001 FFFF")
                                        << "\"[DBG] Invalid frame packet type - 0\"";
        QTest::newRow("unknown type 255")
            << Hex("FF 00 0E 02 0102 0000 04D2 0001 FFFF") << "\"[DBG] Invalid frame packet type - 255\"";
        QTest::newRow("wrong trailer") << Hex("02 00 0E 02 0102 0000 04D2 0001 1234")
                                       << "\"[DBG] Invalid frame packet cheksum\"";
        // Type 9 is unknown as well, but the checksum message is expected, so a damaged frame is
        // not reported as an unknown type.
        QTest::newRow("trailer checked before the type")
            << Hex("09 00 0E 02 0102 0000 04D2 0001 FFFE") << "\"[DBG] Invalid frame packet cheksum\"";
    }

    void rejectedFramesLeaveTheOutputsAlone()
    {
        QFETCH(QByteArray, frame);
        QFETCH(QString, message);

        Outputs_t out;
        QVERIFY(!out.Parse(frame));
        // The outputs must be written after the last check has passed; a caller may keep its
        // earlier values when a frame is refused.
        QCOMPARE(out.command, CommandId_e(0xBEEF));
        QCOMPARE(out.transactionId, quint16(0xAAAA));
        QCOMPARE(out.linkId, quint16(0xBBBB));
        QCOMPARE(out.secured, true);
        QCOMPARE(out.payload, QByteArray("untouched"));
        QCOMPARE(LogCapture::Raw().size(), 1);
        QCOMPARE(LogCapture::Raw()[0].type, QtDebugMsg);
        QCOMPARE(LogCapture::Raw()[0].text, message);
    }

    // Types 6 and 7 are accepted without being interpreted: the command becomes None, the payload
    // is emptied and both ids stay as they were. A caller must look at the command before using
    // the ids, since true alone does not mean they were set.
    void opaqueFrameTypesPassWithoutCommand_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("type 6") << Hex("06 00 10 02 0102 0000 04D2 0046 AABB FFFF");
        QTest::newRow("type 7") << Hex("07 12 34 56 7890 ABCD EF01 2345 FFFF");
    }

    void opaqueFrameTypesPassWithoutCommand()
    {
        QFETCH(QByteArray, frame);
        Outputs_t out;
        // Changed from the preset true so that the check below notices a parser that sets the flag
        // for these types.
        out.secured = false;
        QVERIFY(out.Parse(frame));
        QCOMPARE(out.command, CommandId_e::None);
        QVERIFY(out.payload.isEmpty());
        QCOMPARE(out.transactionId, quint16(0xAAAA));
        QCOMPARE(out.linkId, quint16(0xBBBB));
        QCOMPARE(out.secured, false);
        QVERIFY(LogCapture::Raw().isEmpty());
    }

    void trailerWithTheRightCrcIsAcceptedAndAnyOtherRejected()
    {
        // Frames as transmitters send them: the trailer is the CRC of header and payload, here
        // computed by Python. Every one is accepted; flipping any single bit of it rejects it.
        const QList<QByteArray> bodies{
            Hex("02 00 0E 02 0102 0000 04D2 0001"),
            Hex("02 00 13 02 0007 0000 04D2 0041 06 0009402A"),
            Hex("03 BA 13 02 00FF 0000 04D2 C2 41 06 0009402A"),
            Hex("07 00 0E 02 0000 0000 0000 0000"),
            Hex("02 00 10 02 FFFE 04D2 0000 0046 0304"),
            QByteArray(12, '\0') + QByteArray(200, '\xA5'),
        };
        const QList<quint16> crcs = PythonCrcs(bodies);
        QCOMPARE(crcs.size(), bodies.size());
        for (int i = 0; i < bodies.size(); ++i)
        {
            QCOMPARE(K7V::Utils::Crc16(bodies[i].constData(), quint16(bodies[i].size()), 0), crcs[i]);
            const QByteArray frame = WithTrailer(bodies[i], crcs[i]);
            Outputs_t out;
            // The last body starts with type 0, which is rejected even with the right CRC. It is
            // there for the comparison of Crc16 on a 212-byte input.
            if (quint8(frame.at(0)) != 0)
                QVERIFY2(out.Parse(frame), qPrintable(frame.toHex(' ')));
            for (int bit = 0; bit < 16; ++bit)
            {
                const quint16 wrong = crcs[i] ^ quint16(1u << bit);
                // A trailer of FFFF turns the check off, so that value would be accepted and is
                // skipped.
                if (wrong == 0xFFFF)
                    continue;
                Outputs_t bad;
                QVERIFY(!bad.Parse(WithTrailer(bodies[i], wrong)));
            }
            QByteArray flipped = frame;
            // Flips one bit in the middle, which falls into the body for all these sizes: index 7
            // of 14 bytes, 107 of 214. The trailer then no longer fits.
            flipped[flipped.size() / 2] = char(flipped.at(flipped.size() / 2) ^ 0x10);
            Outputs_t bad;
            QVERIFY(!bad.Parse(flipped));
        }
    }

    void trailerOfAllOnesSkipsTheCheck()
    {
        QByteArray frame = Hex("02 00 13 02 0007 0000 04D2 0041 06 0009402A FFFF");
        // Index 14 is the third payload byte: 06 00 09 40 2A becomes 06 00 77 40 2A.
        frame[14] = '\x77'; // payload changed in transit; nobody can tell without a CRC
        Outputs_t out;
        QVERIFY(out.Parse(frame));
        QCOMPARE(out.payload, Hex("06 0077402A"));
    }

    void securedLinkIdRoundTripsForRandomTriples()
    {
        // The fixed seed makes a failing triple come up again on the next run.
        QRandomGenerator random(20261212);
        for (int i = 0; i < 5000; ++i)
        {
            const auto linkId = quint16(random.bounded(0x10000));
            const auto transactionId = quint16(random.bounded(0x10000));
            const auto destination = quint16(random.bounded(0x10000));
            // Mute mode is built for group ids too, so any random destination will do. Identify
            // would return an empty array for some of them.
            const QByteArray frame =
                TransmitterPacketBuilder::BuildMuteModeSetFramePacket(1, 0, destination, transactionId, linkId, true);
            Outputs_t out;
            QVERIFY(out.Parse(frame));
            QCOMPARE(out.linkId, linkId);
            QCOMPARE(out.transactionId, transactionId);
            QCOMPARE(out.command, CommandId_e::MuteModeSet);
            QVERIFY(out.secured);

            // A transaction or destination id changed in transit changes the unmasked link id.
            QByteArray altered = frame;
            // Between 1 and 255, never 0, so the XOR below does change the byte.
            const auto delta = quint8(1 + random.bounded(255));
            // Index 4 or 8. Both bytes enter the mask for the high half, so the link id comes out
            // changed by exactly delta in its high byte. The frame still parses because its
            // trailer is FFFF.
            const int index = 4 + 4 * random.bounded(2); // transaction or destination, high byte
            altered[index] = char(quint8(altered.at(index)) ^ delta);
            Outputs_t other;
            QVERIFY(other.Parse(altered));
            QVERIFY(other.linkId != linkId);
        }
    }

    void scrambleAndUnscrambleAreInverse_data()
    {
        QTest::addColumn<int>("linkId");
        QTest::addColumn<int>("transactionId");
        QTest::addColumn<int>("destination");
        QTest::addColumn<int>("high");
        QTest::addColumn<int>("low");

        QTest::newRow("all zero") << 0 << 0 << 0 << 0 << 0;
        QTest::newRow("link 0x1234 T 1 D 1234") << 0x1234 << 1 << 1234 << 0x16 << 0xE7;
        // Here 0x00FF ^ 0x04D2 = 0x042D is itself the link id, so the XOR cancels to 0. A masked
        // value of 0 therefore does not mean that there is no link id.
        QTest::newRow("link equal to T xor D masks to 0") << (0x00FF ^ 0x04D2) << 0x00FF << 0x04D2 << 0 << 0;
        QTest::newRow("all ones") << 0xFFFF << 0xFFFF << 0xFFFF << 0xFF << 0xFF;
    }

    void scrambleAndUnscrambleAreInverse()
    {
        QFETCH(int, linkId);
        QFETCH(int, transactionId);
        QFETCH(int, destination);
        QFETCH(int, high);
        QFETCH(int, low);

        SecuredHeader_t header;
        // The header holds its ids in wire order, high byte first. Both must be set before
        // ScrambleLinkId, which takes them from the header; UnscrambleLinkId hands the transaction
        // id back in host order.
        header.transactionId = qToBigEndian(quint16(transactionId));
        header.destinationId = qToBigEndian(quint16(destination));
        TransmitterPacketBuilder::ScrambleLinkId(header, quint16(linkId));
        QCOMPARE(int(header.maskedLinkIdHigh), high);
        QCOMPARE(int(header.maskedLinkIdLow), low);
        quint16 t = 0, l = 0;
        TransmitterPacketParser::UnscrambleLinkId(header, t, l);
        QCOMPARE(int(t), transactionId);
        QCOMPARE(int(l), linkId);
    }

    // A relay payload is one leading byte, the RSSI as a signed byte, the frame, and two trailing
    // bytes that are dropped. B5 is 181 - 256 = -75. The gateway id is not in the data; it is the
    // second argument handed through to the output.
    void relayPayloadIsSplit_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("rssi");
        QTest::addColumn<QByteArray>("frame");

        QTest::newRow("identify frame at -75 dBm") << Hex("AA B5 02 00 0E 02 0102 0000 04D2 0001 FFFF 1234") << -75
                                                   << Hex("02 00 0E 02 0102 0000 04D2 0001 FFFF");
        QTest::newRow("positive RSSI") << Hex("00 05 0102 0000") << 5 << Hex("0102");
        QTest::newRow("5 bytes give a 1-byte frame") << Hex("00 80 42 00 00") << -128 << Hex("42");
    }

    void relayPayloadIsSplit()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, rssi);
        QFETCH(QByteArray, frame);

        QString gatewayId;
        qint8 gotRssi = 0;
        QByteArray gotFrame;
        QVERIFY(TransmitterPacketParser::ParseGatewayRelayPayload(data, QStringLiteral("40321"), gatewayId, gotRssi,
                                                                  gotFrame));
        QCOMPARE(gatewayId, QStringLiteral("40321"));
        QCOMPARE(int(gotRssi), rssi);
        QCOMPARE(gotFrame.toHex(' '), frame.toHex(' '));
    }

    // The shortest relay payload has 5 bytes. With 4 the two leading and two trailing bytes are
    // there but no frame between them, which has its own message. The outputs keep their values in
    // each case.
    void shortRelayPayloadsAreRejected_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QByteArray() << "\"[DBG] Invalid relay packet size\"";
        QTest::newRow("3 bytes") << Hex("00 B5 02") << "\"[DBG] Invalid relay packet size\"";
        QTest::newRow("4 bytes") << Hex("00 B5 02 00") << "\"[DBG] Invalid relay payload size\"";
    }

    void shortRelayPayloadsAreRejected()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, message);
        QString gatewayId = QStringLiteral("before");
        qint8 rssi = 7;
        QByteArray frame = "before";
        QVERIFY(!TransmitterPacketParser::ParseGatewayRelayPayload(data, QStringLiteral("1"), gatewayId, rssi, frame));
        QCOMPARE(gatewayId, QStringLiteral("before"));
        QCOMPARE(int(rssi), 7);
        QCOMPARE(frame, QByteArray("before"));
        QCOMPARE(LogCapture::Raw().size(), 1);
        QCOMPARE(LogCapture::Raw()[0].text, message);
    }

    // The relay step does not judge the frame it cuts out: a single byte passes, and
    // ParseFramePacket then refuses it for its size. Callers need to check both results.
    void oneByteFrameFromARelayIsTooShort()
    {
        QString gatewayId;
        qint8 rssi = 0;
        QByteArray frame;
        QVERIFY(TransmitterPacketParser::ParseGatewayRelayPayload(Hex("00 80 02 00 00"), "9", gatewayId, rssi, frame));
        Outputs_t out;
        QVERIFY(!out.Parse(frame));
        QCOMPARE(LogCapture::Raw().last().text, QStringLiteral("\"[DBG] Invalid frame packet size\""));
    }

    // IsHeartbeatRelay takes the whole relay payload, so frame byte n is found at n + 2. The type
    // decides how the command is read: 16 bits in a plain frame, byte 11 alone in a secured one.
    void heartbeatRelayIsToldByItsHeader_data()
    {
        QTest::addColumn<QByteArray>("relay");
        QTest::addColumn<bool>("heartbeat");
        const auto relay = [](const QByteArray &frame) { return Hex("01 C0") + frame + Hex("00 00"); };
        const auto frame = [](CommandId_e command, bool secured) {
            return TransmitterPacketBuilder::BuildFramePacket(command, QByteArray(84, '\x01'), 258, 0, 77, 0x2468,
                                                              secured);
        };
        QTest::newRow("plain heartbeat") << relay(frame(CommandId_e::Heartbeat, false)) << true;
        // Byte 10 holds the low half of the masked link id, 0x2468 ^ 0x004D = 0x2425, so 25. Read
        // as 16 bits the command would be 0x2546 and the heartbeat would be missed.
        QTest::newRow("secured heartbeat") << relay(frame(CommandId_e::Heartbeat, true)) << true;
        QTest::newRow("plain mute") << relay(frame(CommandId_e::MuteModeSet, false)) << false;
        QTest::newRow("secured link id") << relay(frame(CommandId_e::LinkIdSet, true)) << false;
        QTest::newRow("plain command 0x0146") << relay(Hex("02 0E 10 02 0102 0000 04D2 0146 FFFF")) << false;
        QTest::newRow("opaque type 6 with 0x46 in place")
            << relay(Hex("06 00 10 02 0102 0000 04D2 0046 AABB FFFF")) << false;
        // The frame ends after 11 bytes, before the low command byte. At that position stands the
        // first trailing byte of the relay, which must not be taken for a command.
        QTest::newRow("header cut short") << relay(Hex("02 0E 10 02 0102 0000 04D2 00")) << false;
        QTest::newRow("empty") << QByteArray() << false;
    }

    void heartbeatRelayIsToldByItsHeader()
    {
        QFETCH(QByteArray, relay);
        QFETCH(bool, heartbeat);
        QCOMPARE(TransmitterPacketParser::IsHeartbeatRelay(relay), heartbeat);
    }
};

// As in the builder tests, no GUI is needed, and the moc output must follow the class because it
// is defined in a .cpp.
QTEST_GUILESS_MAIN(TransmitterPacketParserTest)
#include "tst_transmitterpacketparser.moc"
