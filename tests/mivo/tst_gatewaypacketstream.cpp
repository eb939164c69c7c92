/*
 * Checks that GatewayPacketStream finds the same packets however the received bytes are cut up, in
 * application, terminal and bootloader mode. A prepared stream mixes noise, whole packets, damaged
 * ones and a half one; helpers append it chunk by chunk, parse after each chunk and collect what
 * the callback reports. The tests compare the collected list, the bytes left in the buffer and, in
 * some, the mode that parsing sets. Others cover an overlong length claim and the limit on the
 * buffer's size.
 */
#include "GatewayCrcOracle.h"
#include "GatewayPacketBuilder.h"
#include "GatewayPacketStream.h"
#include "TestSupport.h"

#include <QRegularExpression>
#include <QtTest>

using namespace K7V::Mivo;
using namespace K7V::Mivo::GatewayDevicePayload;
using namespace K7V::Mivo::GatewayDevicePayload::Packet::Payload;
using TestSupport::Hex;

namespace
{
struct Frame_t
{
    int command;
    int transactionId;
    QByteArray payload;
    // Compares every field, so whole QList results can be compared with ==.
    bool operator==(const Frame_t &) const = default;
};

// Noise, two complete packets, a packet with a wrong CRC, a packet with the unchecked CRC 0xFFFF and
// the first half of one more packet.
struct MixedStream_t
{
    MixedStream_t()
    {
        const Metrics_t metrics(1, 2, 0x0109, 4242, 0, 3);
        const QByteArray frame = Hex("0A0B0C0D0E");
        first = GatewayPacketBuilder::BuildMetricsReplyPacket(&metrics, 0x0100);
        second = GatewayPacketBuilder::BuildTransmitterReplyMessagePacket(frame, 0x0101, -70);
        badCrc = GatewayPacketBuilder::BuildConfigQueryPacket(0x0102);
        // Flipping the lowest bit of the last byte changes the CRC alone, so length, command and
        // payload still look right and only the CRC check can reject the packet.
        badCrc[badCrc.size() - 1] = char(badCrc.at(badCrc.size() - 1) ^ 0x01);
        uncheckedCrc = Hex("02000D020103004C01B5FFFF");
        // The literal has 12 bytes but its length field says 0x000D, 13. The byte inserted at
        // index 10, just before FFFF, makes the length right and the payload 01 B5 77.
        uncheckedCrc.insert(10, char(0x77));
        const Config_t config(QStringLiteral("Half"), 1, 2, 3, 4, 5, 6, 7, 8);
        const QByteArray last = GatewayPacketBuilder::BuildConfigReplyPacket(&config, 0x0104);
        // With an odd size the extra byte falls into rest; half + rest is the whole packet again.
        half = last.left(last.size() / 2);
        rest = last.mid(half.size());
        // Noise: start bytes that lead nowhere, a header-like run with a bad byte 3, text.
        noise = Hex("00FF0201020304") + QByteArray("hello") + Hex("020010AA00000000") + Hex("7E7E");
        bytes = noise + first + second + badCrc + uncheckedCrc + half;
        // A packet is 8 header bytes, the payload and 2 CRC bytes, so the payload is 10 bytes
        // shorter than the packet. badCrc, id 0x0102, is left out because it must not be reported.
        expected = {{ApplicationMode::MetricsReply, 0x0100, first.mid(8, first.size() - 10)},
                    {ApplicationMode::TransmitterReplyMessage, 0x0101, second.mid(8, second.size() - 10)},
                    {ApplicationMode::TransmitterReplyMessage, 0x0103, Hex("01B577")}};
    }

    QByteArray noise, first, second, badCrc, uncheckedCrc, half, rest, bytes;
    QList<Frame_t> expected;
};

// Feeds `bytes` in chunks of `chunkSize`, parsing after each, and returns the packets found.
QList<Frame_t> FeedInChunks(GatewayPacketStream &stream, const QByteArray &bytes, int chunkSize, OperationMode_e &mode)
{
    QList<Frame_t> frames;
    for (qsizetype at = 0; at < bytes.size(); at += chunkSize)
    {
        stream.Append(bytes.mid(at, chunkSize));
        // mode belongs to the caller, so a mode found in one chunk is still set when the next one
        // is parsed.
        stream.ParseApplicationModePackets(mode,
                                           [&](auto command, unsigned short transactionId, const QByteArray &payload) {
                                               frames.append({int(command), int(transactionId), payload});
                                           });
    }
    return frames;
}

struct Line_t
{
    int command;
    int reg;
    QByteArray value;
    bool operator==(const Line_t &) const = default;
};

QList<Line_t> FeedLinesInChunks(GatewayPacketStream &stream, const QByteArray &bytes, int chunkSize)
{
    QList<Line_t> lines;
    OperationMode_e mode = ProbingTerminal;
    for (qsizetype at = 0; at < bytes.size(); at += chunkSize)
    {
        stream.Append(bytes.mid(at, chunkSize));
        stream.ParseTerminalModePackets(mode, [&](auto command, unsigned short reg, const QByteArray &value) {
            lines.append({int(command), int(reg), value});
        });
    }
    return lines;
}
} // namespace

class GatewayPacketStreamTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void testStreamChecksumsAgreeWithPython()
    {
        const MixedStream_t stream;
        // The result is a text of mismatches, empty when the CRCs agree.
        const QString disagreements =
            GatewayCrcOracle::Disagreements({stream.first, stream.second, stream.half + stream.rest});
        QVERIFY2(disagreements.isEmpty(), qPrintable(disagreements));
        // The corrupted packet really is corrupted.
        QVERIFY(!GatewayCrcOracle::Disagreements({stream.badCrc}).isEmpty());
    }

    void mixedStreamYieldsTheValidPacketsAndKeepsTheHalfOne()
    {
        const MixedStream_t mixed;
        GatewayPacketStream stream;
        OperationMode_e mode = ProbingApplication;
        const QList<Frame_t> frames = FeedInChunks(stream, mixed.bytes, int(mixed.bytes.size()), mode);
        QCOMPARE(frames.size(), mixed.expected.size());
        QVERIFY(frames == mixed.expected);
        QCOMPARE(mode, Application);
        QCOMPARE(stream.GetBuffer().toHex(' '), mixed.half.toHex(' '));
    }

    void chunkSizeDoesNotChangeThePacketsFound_data()
    {
        QTest::addColumn<int>("chunkSize");
        // Small sizes put cuts inside headers, payloads and CRCs; with 1 byte a packet is spread
        // over as many calls as it has bytes.
        for (int size = 1; size <= 64; ++size)
            QTest::addRow("%d-byte chunks", size) << size;
    }
    void chunkSizeDoesNotChangeThePacketsFound()
    {
        QFETCH(int, chunkSize);
        const MixedStream_t mixed;
        GatewayPacketStream stream;
        OperationMode_e mode = ProbingApplication;
        const QList<Frame_t> frames = FeedInChunks(stream, mixed.bytes, chunkSize, mode);
        QVERIFY(frames == mixed.expected);
        QCOMPARE(stream.GetBuffer().toHex(' '), mixed.half.toHex(' '));
    }

    void heldHalfPacketCompletesWithTheNextBytes()
    {
        const MixedStream_t mixed;
        GatewayPacketStream stream;
        OperationMode_e mode = ProbingApplication;
        FeedInChunks(stream, mixed.bytes, 7, mode);
        // Must be the same stream, because its buffer holds the first half; rest alone lacks the
        // start of the packet.
        const QList<Frame_t> frames = FeedInChunks(stream, mixed.rest, 3, mode);
        QCOMPARE(frames.size(), 1);
        QCOMPARE(frames.at(0).command, int(ApplicationMode::ConfigReply));
        QCOMPARE(Config_t(frames.at(0).payload).name, QStringLiteral("Half"));
        QVERIFY(stream.GetBuffer().isEmpty());
    }

    void modeIsLeftAloneWhenNothingParses()
    {
        GatewayPacketStream stream;
        OperationMode_e mode = ProbingApplication;
        stream.Append(Hex("0102030405"));
        // A null callback is allowed: packets are then only counted, and the count is returned.
        QCOMPARE(stream.ParseApplicationModePackets(mode, nullptr), 0);
        QCOMPARE(mode, ProbingApplication);
        QCOMPARE(stream.GetBuffer(), Hex("02030405")); // may be the start of a packet
    }

    void overlongLengthDelaysButDoesNotStopRealPackets()
    {
        // A header-like run in the noise claims 65535 bytes; the real packets behind it come out once
        // that many bytes arrived and the claim fails its CRC.
        const QByteArray fake = Hex("02FFFF0200000000");
        QByteArray realPackets;
        for (int i = 0; i < 100; ++i)
            realPackets += GatewayPacketBuilder::BuildMetricsQueryPacket(static_cast<unsigned short>(i));
        // The filler brings the total to exactly the claimed 65535 bytes, so the claim can be
        // judged only with the last chunk. The claimed packet then ends in 5555, not in the
        // unchecked CRC FFFF.
        QByteArray filler(65535 - fake.size() - realPackets.size(), '\x55');
        const QByteArray bytes = fake + realPackets + filler;

        GatewayPacketStream stream;
        OperationMode_e mode = ProbingApplication;
        int found = 0;
        int bufferPeak = 0;
        for (qsizetype at = 0; at < bytes.size(); at += 1000)
        {
            stream.Append(bytes.mid(at, 1000));
            // True just for the last round, at = 65000, which carries the remaining 535 bytes.
            const bool complete = at + 1000 >= bytes.size();
            const int count = stream.ParseApplicationModePackets(mode, nullptr);
            bufferPeak = std::max(bufferPeak, int(stream.GetBuffer().size()));
            QCOMPARE(count, complete ? 100 : 0);
            found += count;
        }
        QCOMPARE(found, 100);
        QVERIFY(stream.GetBuffer().isEmpty());
        QVERIFY(bufferPeak <= int(GatewayPacketStream::s_nMaxBufferSize));
    }

    void terminalLinesDoNotDependOnChunkSize_data()
    {
        QTest::addColumn<int>("chunkSize");
        for (int size : {1, 2, 3, 5, 8, 13, 64})
            QTest::addRow("%d-byte chunks", size) << size;
    }
    void terminalLinesDoNotDependOnChunkSize()
    {
        QFETCH(int, chunkSize);
        // $REG,x has no register number and gives no line. The last $REG,3,9 lacks its carriage
        // return and has to stay in the buffer.
        const QByteArray bytes("\r\n$RR 13\r$REG,13,1\r noise $REG,x\r$REG,2,12345\r$RW 13,0\r$REG,3,9");
        GatewayPacketStream stream;
        const QList<Line_t> lines = FeedLinesInChunks(stream, bytes, chunkSize);
        const QList<Line_t> expected{{TerminalMode::ReadRegister, 13, QByteArray()},
                                     {TerminalMode::RegisterValue, 13, "1"},
                                     {TerminalMode::RegisterValue, 2, "12345"},
                                     {TerminalMode::WriteRegister, 13, "0"}};
        QVERIFY(lines == expected);
        QCOMPARE(stream.GetBuffer(), QByteArray("$REG,3,9"));
    }

    void bootloaderAcknowledgementsDoNotDependOnChunkSize_data()
    {
        QTest::addColumn<int>("chunkSize");
        for (int size : {1, 2, 4, 7, 64})
            QTest::addRow("%d-byte chunks", size) << size;
    }
    void bootloaderAcknowledgementsDoNotDependOnChunkSize()
    {
        QFETCH(int, chunkSize);
        // An acknowledgement here is six bytes: 02 41, the code, 46 46 and 0A. Around codes 30 and
        // 31 stand a leading FF, a stray 02 and a 00; the last three bytes begin a third
        // acknowledgement and must be kept.
        const QByteArray bytes = Hex("FF02413046460A0202413146460A00024132");
        GatewayPacketStream stream;
        OperationMode_e mode = ProbingBootloader;
        QList<int> codes;
        for (qsizetype at = 0; at < bytes.size(); at += chunkSize)
        {
            stream.Append(bytes.mid(at, chunkSize));
            stream.ParseBootloaderModePackets(mode, [&](auto, BootloaderMode::AckCode_e code) { codes << int(code); });
        }
        QCOMPARE(codes, QList<int>({0x30, 0x31}));
        QCOMPARE(mode, Bootloader);
        QCOMPARE(stream.GetBuffer(), Hex("024132"));
    }

    void endlessLineIsCutToTheLimitWithAWarning()
    {
        GatewayPacketStream stream;
        // Has to be set before the message comes; QtTest fails the test if the expected warning
        // does not appear.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("receive buffer is full")));
        stream.Append("$REG,2," + QByteArray(70000, '9'));
        OperationMode_e mode = Terminal;
        QCOMPARE(stream.ParseTerminalModePackets(mode, nullptr), 0);
        QCOMPARE(stream.GetBuffer().size(), qsizetype(GatewayPacketStream::s_nMaxBufferSize));

        // What follows is still read.
        stream.Append("\r$REG,3,1\r");
        QList<Line_t> lines;
        stream.ParseTerminalModePackets(mode, [&](auto command, unsigned short reg, const QByteArray &value) {
            lines.append({int(command), int(reg), value});
        });
        // The carriage return ends the cut line, which gives no entry, so only register 3 is
        // reported.
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.at(0).reg, 3);
        QVERIFY(stream.GetBuffer().isEmpty());
    }

    void unparsedBytesStayBounded()
    {
        GatewayPacketStream stream;
        stream.Append(QByteArray(70000, 'x'));
        // One Append alone may leave the buffer above the limit.
        QCOMPARE(stream.GetBuffer().size(), 70000);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("receive buffer is full")));
        stream.Append(QByteArray(10, 'y'));
        // The second Append cuts the old bytes to the limit first and then adds its 10, so the new
        // bytes are kept whole.
        QCOMPARE(stream.GetBuffer().size(), qsizetype(GatewayPacketStream::s_nMaxBufferSize) + 10);
        QVERIFY(stream.GetBuffer().endsWith("xyyyyyyyyyy"));
        stream.Clear();
        QVERIFY(stream.GetBuffer().isEmpty());
    }
};

// The moc include after this is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(GatewayPacketStreamTest)
#include "tst_gatewaypacketstream.moc"
