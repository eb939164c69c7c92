/*
 * Compares the datagrams made by the packet builder byte for byte, then converts header and
 * payload records between their decoded and raw forms. Each packet row pairs a deferred build call
 * with the bytes laid out by Expected and the warning the call should log, if any. The round trips
 * check single fields as well as the rewritten bytes, so a field moved on one side only is
 * noticed. Arrays too short for a record and the lookup of packet ids by channel come last. The
 * warning checks rely on the log capture that init installs and cleanup removes.
 */
#include "Em373xDevicePayload.h"
#include "Em373xReceiverPacketBuilder.h"
#include "LogCapture.h"
#include "TestSupport.h"

#include <QtTest>

#include <functional>

using K7V::Em373x::ReceiverPacketBuilder;
using namespace K7V::Em373x::DevicePayload::Packet;
using TestSupport::Hex;
using TestSupport::LogCapture;

namespace
{
using Build_t = std::function<QByteArray()>;

constexpr quint32 s_nRequesterId = 0xC0A80002;
// The payload starts here: id 4, length 2, zeros 10, requester id 4, zeros 6, flag 1 and value 4
// make 31 bytes. Expected takes datagram offsets, so payload offsets need this added.
constexpr qsizetype s_nHeader = 31;

/// A packet of `size` zero bytes with `id` at 0, the requester id at 16 (when not 0) and each
/// (datagram offset, bytes) patch written over it.
QByteArray Expected(qsizetype size, const char *id, quint32 requesterId, const QList<QPair<qsizetype, QByteArray>> &patches)
{
    QByteArray packet(size, '\0');
    packet.replace(0, 4, Hex(id));
    // The value only decides whether the field is written. The bytes are those of s_nRequesterId,
    // low byte first, so a row with another id needs its own patch.
    if (requesterId != 0)
        packet.replace(16, 4, Hex("0200A8C0"));
    // Each patch replaces as many bytes as it brings, so the size holds as long as the patch lies
    // inside the packet.
    for (const auto &[offset, bytes] : patches)
        packet.replace(offset, bytes.size(), bytes);
    return packet;
}

// Takes offsets within the payload and adds a single 01 byte for each, so 319 becomes datagram
// offset 350.
void Ones(std::initializer_list<qsizetype> payloadOffsets, QList<QPair<qsizetype, QByteArray>> *pPatches)
{
    for (qsizetype offset : payloadOffsets)
        pPatches->append({s_nHeader + offset, Hex("01")});
}

// Because 7 is odd, the 240 values (3, 10, 17 and so on, modulo 256) all differ, and a shifted or
// swapped byte in the bank shows up.
QByteArray Bank()
{
    QByteArray bank(240, '\0');
    for (int i = 0; i < bank.size(); ++i)
        bank[i] = char(i * 7 + 3);
    return bank;
}

// The label is shorter than the six characters the record holds. The builder warns about that only
// when the label is also marked as changed, so the flag decides which outcome a row sees.
Payload::Config_t TwoCharacterLabel(bool bFlagged)
{
    Payload::Config_t config;
    config.label = QStringLiteral("AB");
    config.changeFlags[Payload::LabelChanged] = bFlagged;
    return config;
}
} // namespace

// The build call travels through a test column as a function, which needs a metatype, and the
// macro has to stand at global scope. The call is deferred because QtTest runs a _data slot before
// init, so a warning logged there would miss the capture.
Q_DECLARE_METATYPE(Build_t)

class Em373xPacketsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { LogCapture::Install(); }
    void cleanup() { LogCapture::Remove(); }

    void packetsHaveTheirExactBytes_data()
    {
        QTest::addColumn<Build_t>("build");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<QString>("warning");

        QTest::newRow("config query on 2: query flag only")
            << Build_t([] { return ReceiverPacketBuilder::BuildConfigQueryPacket(s_nRequesterId, "2"); })
            << Expected(364, "06061206", s_nRequesterId, {{s_nHeader + 315, Hex("01")}}) << QString();

        // 2D 04 is 0x042D = 1069, the size of the whole datagram, and the 19 before the text is
        // 25, the text's length with its line end. The three 01 bytes at 1066 are the last of the
        // packet.
        QByteArray versionText = QByteArray("[servicecommand]version\r\n");
        QTest::newRow("version query: length, no requester, text, 01 01 01")
            << Build_t([] { return ReceiverPacketBuilder::BuildServiceCommandVersionQueryPacket(); })
            << Expected(1069, "873A1ECA", 0,
                        {{4, Hex("2D04")}, {s_nHeader, Hex("00001900")}, {s_nHeader + 4, versionText},
                         {1066, Hex("010101")}})
            << QString();

        // 518000 is 0x0007E770, sent low byte first. The flag bytes are not contiguous: flags 2
        // and 3 sit at 319 and 320 but flag 4 at 323, with the reserved bytes 321 and 322 between
        // them.
        QList<QPair<qsizetype, QByteArray>> frequencyPatches{{s_nHeader, Hex("70E70700")}};
        Ones({319, 324, 325}, &frequencyPatches);
        QTest::newRow("set frequency 518000 on 1: frequency and flags 2, 5, 6")
            << Build_t([] { return ReceiverPacketBuilder::BuildSetFrequencyPacket(s_nRequesterId, "1", 518000, 0, 0); })
            << Expected(364, "01061206", s_nRequesterId, frequencyPatches) << QString();

        QTest::newRow("bank of 240 on 1: the bank and flag 3")
            << Build_t([] { return ReceiverPacketBuilder::BuildSetUserFreqBankPacket(s_nRequesterId, "1", Bank()); })
            << Expected(364, "01061206", s_nRequesterId, {{s_nHeader + 4, Bank()}, {s_nHeader + 320, Hex("01")}})
            << QString();
        // A bank one byte short or long yields an empty array, not a padded or cut bank, and the
        // warning names the size it got.
        QTest::newRow("bank of 239: nothing") << Build_t([] {
            return ReceiverPacketBuilder::BuildSetUserFreqBankPacket(s_nRequesterId, "1", Bank().left(239));
        }) << QByteArray() << QStringLiteral("[WRN] Invalid User Frequency Bank array size - 239");
        QTest::newRow("bank of 241: nothing") << Build_t([] {
            return ReceiverPacketBuilder::BuildSetUserFreqBankPacket(s_nRequesterId, "1", Bank() + 'x');
        }) << QByteArray() << QStringLiteral("[WRN] Invalid User Frequency Bank array size - 241");

        QTest::newRow("flash on 2")
            << Build_t([] { return ReceiverPacketBuilder::BuildFlashCommandPacket(s_nRequesterId, "2"); })
            << Expected(43, "CA1465CD", s_nRequesterId, {{s_nHeader, Hex("03 00000000000000000000 01")}})
            << QString();

        QTest::newRow("stream configuration on 1 at rate 250") << Build_t([] {
            const Payload::StreamConfig_t config(250, 10000);
            return ReceiverPacketBuilder::BuildStreamConfigSetPacket(s_nRequesterId, "1", &config);
        }) << Expected(44, "01070107", s_nRequesterId, {{s_nHeader, Hex("FA00 1027 01 000000000000 01 01")}})
           << QString();
        // 0x10064 keeps only its low 16 bits, 0x0064 = 100, and nothing is logged, so a caller has
        // to keep the rate within 65535 itself.
        QTest::newRow("stream configuration cuts the rate to 16 bits") << Build_t([] {
            const Payload::StreamConfig_t config(0x10064, 10000);
            return ReceiverPacketBuilder::BuildStreamConfigSetPacket(s_nRequesterId, "2", &config);
        }) << Expected(44, "01101206", s_nRequesterId, {{s_nHeader, Hex("6400 1027 01 000000000000 01 01")}})
           << QString();

        // An unknown channel still gives a packet of full size. Only the id is 0 and a warning is
        // logged, so a caller can't detect the case by an empty result.
        QTest::newRow("channel 3: packet id 0")
            << Build_t([] { return ReceiverPacketBuilder::BuildConfigQueryPacket(s_nRequesterId, "3"); })
            << Expected(364, "00000000", s_nRequesterId, {{s_nHeader + 315, Hex("01")}})
            << QStringLiteral("[WRN] Invalid channel ID - 3");

        // The packet is built even though the label is refused: the six label bytes stay zero
        // while the changed flag still goes out as 1.
        QTest::newRow("two-character label with flag 4: zero label, flag, warning") << Build_t([] {
            const Payload::Config_t config = TwoCharacterLabel(true);
            return ReceiverPacketBuilder::BuildConfigSetPacket(s_nRequesterId, "1", &config);
        }) << Expected(364, "01061206", s_nRequesterId, {{s_nHeader + 323, Hex("01")}})
           << QStringLiteral("[WRN] Invalid label string length - AB");
        QTest::newRow("two-character label without flag 4: silent") << Build_t([] {
            const Payload::Config_t config = TwoCharacterLabel(false);
            return ReceiverPacketBuilder::BuildConfigSetPacket(s_nRequesterId, "1", &config);
        }) << Expected(364, "01061206", s_nRequesterId, {}) << QString();

        // Distinct values show where each setting lands: 306 to 311 hold command mode, lock mode,
        // audio gain, squelch, booster feed and clock in that order, and 329 and 330 hold the gain
        // and squelch flags.
        QTest::newRow("config set: every field at its offset") << Build_t([] {
            Payload::Config_t config;
            config.label = QStringLiteral("MIC1??");
            config.commandModeValueIndex = 3;
            config.lockMode = 4;
            config.audioGainRaw = 6;
            config.squelchRaw = 7;
            config.boosterFeed = 8;
            config.clockValueIndex = 9;
            config.changeFlags[Payload::LabelChanged] = true;
            config.changeFlags[Payload::AudioGainRawChanged] = true;
            config.changeFlags[Payload::SquelchRawChanged] = true;
            return ReceiverPacketBuilder::BuildConfigSetPacket(s_nRequesterId, "1", &config);
        }) << Expected(364, "01061206", s_nRequesterId,
                       {{s_nHeader + 297, Hex("4D4943313F3F")},
                        {s_nHeader + 306, Hex("030406070809")},
                        {s_nHeader + 323, Hex("01")},
                        {s_nHeader + 329, Hex("0101")}})
           << QString();
    }

    void packetsHaveTheirExactBytes()
    {
        QFETCH(Build_t, build);
        QFETCH(QByteArray, expected);
        QFETCH(QString, warning);

        const QByteArray packet = build();
        QCOMPARE(packet.size(), expected.size());
        QCOMPARE(packet.toHex(' '), expected.toHex(' '));
        if (warning.isEmpty())
            QVERIFY2(LogCapture::Taken().isEmpty(), qPrintable(LogCapture::Dump()));
        else
            QCOMPARE(LogCapture::Count(QtWarningMsg, warning), 1);
    }

    void headerRoundTrips()
    {
        Frame::Header_t header;
        header.packetId = 0xCA1E3774;
        header.length = 0x1234;
        header.requesterId = 0xC0A80002;
        header.headerFlag = true;
        header.headerValue = 0xA1B2C3D4;
        const Frame::RawHeader_t raw(header);
        QCOMPARE(raw.ToByteArray().toHex(' '),
                 Hex("74371ECA 3412 00000000000000000000 0200A8C0 000000000000 01 D4C3B2A1").toHex(' '));

        const Frame::Header_t back(raw.ToByteArray() + "payload");
        QCOMPARE(back.packetId, header.packetId);
        QCOMPARE(back.length, header.length);
        QCOMPARE(back.requesterId, header.requesterId);
        QCOMPARE(back.headerFlag, true);
        QCOMPARE(back.headerValue, header.headerValue);
        QCOMPARE(Frame::RawHeader_t(back).ToByteArray(), raw.ToByteArray());

        // Any non-zero flag byte reads as true and comes back as 1.
        QByteArray flagged = raw.ToByteArray();
        flagged[26] = char(0x80);
        QCOMPARE(Frame::Header_t(flagged).headerFlag, true);
    }

    void configurationRoundTrips()
    {
        // Every byte the record carries, with flags as 0/1 and a label holding "?", a space and a zero.
        Payload::RawConfig_t raw;
        // The first four bytes become 01 0E 1B 28, which read low byte first give the frequency
        // 0x281B0E01 checked below. Bytes 4 to 243 are the user frequency bank.
        for (qsizetype i = 0; i < 244; ++i)
            raw.bytes[i] = quint8(i * 13 + 1);
        // The explicit size keeps the zero byte and what follows it; without it the array would
        // end after the space.
        const QByteArray label("A? \0Z!", 6);
        std::copy(label.cbegin(), label.cend(), raw.bytes.begin() + 297);
        // The decoded record doesn't carry byte 305, so it has to be zero here for the final byte
        // comparison to hold. The others take the low byte of their offset, 303 becoming 47.
        for (qsizetype i = 303; i <= 311; ++i)
            raw.bytes[i] = i == 305 ? 0 : quint8(i);
        raw.bytes[315] = 1;
        for (int flag : {0, 3, 4, 7, 9, 11})
            raw.bytes[Payload::RawConfig_t::ChangeFlagOffset(flag)] = 1;
        raw.bytes[332] = 1;

        const Payload::Config_t config(raw);
        QCOMPARE(config.frequency, 0x281B0E01u);
        QCOMPARE(config.label.size(), 6);
        QCOMPARE(config.label, QString::fromLatin1(label));
        // The second parameter comes first in the record, at 303, and the first one follows at
        // 304.
        QCOMPARE(config.frequencyParam2, quint8(303 & 0xFF));
        QCOMPARE(config.frequencyParam1, quint8(304 & 0xFF));
        QCOMPARE(config.commandModeValueIndex, quint8(306 & 0xFF));
        QCOMPARE(config.audioGainRaw, quint8(308 & 0xFF));
        QCOMPARE(config.squelchRaw, quint8(309 & 0xFF));
        QCOMPARE(config.clockValueIndex, quint8(311 & 0xFF));
        QCOMPARE(config.queryFlag, quint8(1));
        QCOMPARE(config.GetUserFreqBank(), raw.ToByteArray().mid(4, 240));
        const std::array<bool, 12> flags{true, false, false, true, true, false, false, true, false, true, false, true};
        QCOMPARE(config.changeFlags, flags);
        QCOMPARE(config.configFlag1, false);
        QCOMPARE(config.configFlag2, true);
        QCOMPARE(Payload::RawConfig_t(config).ToByteArray().toHex(), raw.ToByteArray().toHex());

        // Reserved bytes are not carried.
        QByteArray noisy = raw.ToByteArray();
        for (qsizetype offset : {244, 296, 305, 312, 314, 316, 321, 322})
            noisy[offset] = char(0xEE);
        QCOMPARE(Payload::RawConfig_t(Payload::Config_t(noisy)).ToByteArray().toHex(), raw.ToByteArray().toHex());
    }

    void streamRoundTrips()
    {
        // Only offsets 8 to 17 and 25 to 33 are filled, the ones the decoded record carries. The
        // 16-bit levels begin at odd offset 25, so they are not aligned. A0 86 01 00 is 0x000186A0
        // = 100000.
        QByteArray bytes(60, '\0');
        bytes.replace(8, 4, Hex("70E70700"));
        bytes.replace(12, 4, Hex("A0860100"));
        bytes.replace(16, 2, Hex("01FF"));
        bytes.replace(25, 9, Hex("3412 7856 BC9A 02 03 04"));
        const Payload::Stream_t stream(bytes);
        QCOMPARE(stream.frequencyMin, 518000u);
        QCOMPARE(stream.frequencyMax, 100000u);
        QCOMPARE(stream.audioMute, quint8(1));
        QCOMPARE(stream.diversity, quint8(0xFF));
        QCOMPARE(stream.rssiA, quint16(0x1234));
        QCOMPARE(stream.rssiB, quint16(0x5678));
        QCOMPARE(stream.audioLevelRms, quint16(0x9ABC));
        QCOMPARE(stream.peakWarning, quint8(2));
        QCOMPARE(stream.commandStatusAf, quint8(3));
        QCOMPARE(stream.commandStatusCom, quint8(4));
        QCOMPARE(Payload::RawStream_t(stream).ToByteArray().toHex(), bytes.toHex());

        // Bytes that are not read come back as zeros.
        QByteArray noisy = bytes;
        for (qsizetype offset : {0, 7, 18, 24, 34, 59})
            noisy[offset] = char(0x55);
        QCOMPARE(Payload::RawStream_t(Payload::Stream_t(noisy)).ToByteArray().toHex(), bytes.toHex());

        const Payload::StreamConfig_t config(Payload::RawStreamConfig_t(Payload::StreamConfig_t(250, 10000)));
        QCOMPARE(config.meterRate, quint16(250));
        QCOMPARE(config.streamParameter, quint16(10000));
    }

    void frequencyBanksDropTheGapsBetweenRuns()
    {
        Payload::RawFreqBanks_t raw;
        // The pattern repeats after 251 bytes while the runs start 240 or 224 bytes apart, so a
        // run copied from a neighbour's place differs from the expected one.
        for (std::size_t i = 0; i < raw.bytes.size(); ++i)
            raw.bytes[i] = quint8(i % 251);
        const Payload::FreqBanks_t banks(raw);
        QByteArray expected;
        // Six runs have 4 bytes between neighbours, the first gap being 236 to 239. The sizes add
        // up to 236 + 4 x 220 + 224 = 1340.
        for (const auto &[offset, size] : QList<QPair<qsizetype, qsizetype>>{
                 {0, 236}, {240, 220}, {464, 220}, {688, 220}, {912, 220}, {1136, 224}})
            expected += raw.ToByteArray().mid(offset, size);
        QCOMPARE(expected.size(), 1340);
        QCOMPARE(banks.ToByteArray(), expected);

        QByteArray gapless = raw.ToByteArray();
        for (qsizetype gap : {236, 460, 684, 908, 1132})
            gapless.replace(gap, 4, QByteArray(4, '\0'));
        QCOMPARE(Payload::RawFreqBanks_t(banks).ToByteArray(), gapless);
        QCOMPARE(Payload::FreqBanks_t(gapless).ToByteArray(), expected);
    }

    void shortArraysGiveZeroRecords_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("empty") << 0;
        QTest::newRow("one byte") << 1;
        QTest::newRow("12 bytes, one short of the smallest record") << 12;
    }

    void shortArraysGiveZeroRecords()
    {
        QFETCH(int, size);
        // Exactly sized, so AddressSanitizer sees any read past the end.
        const TestSupport::ExactBytes_t bytes(QByteArray(size, char(0xAB)));
        // A short array has to give a whole record of zeros at its full size. The input is filled
        // with 0xAB, so a partial copy would show.
        QCOMPARE(Frame::Header_t(bytes.array).packetId, 0u);
        QCOMPARE(Frame::RawHeader_t(bytes.array).ToByteArray(), QByteArray(31, '\0'));
        QCOMPARE(Payload::RawConfig_t(Payload::Config_t(bytes.array)).ToByteArray(), QByteArray(333, '\0'));
        QCOMPARE(Payload::RawStream_t(Payload::Stream_t(bytes.array)).ToByteArray(), QByteArray(60, '\0'));
        QCOMPARE(Payload::StreamConfig_t(bytes.array).meterRate, quint16(0));
        QCOMPARE(Payload::FreqBanks_t(bytes.array).ToByteArray(), QByteArray(1340, '\0'));
        // One byte short of a whole record is still too short.
        QCOMPARE(Frame::Header_t(QByteArray(30, char(0xAB))).packetId, 0u);
        QCOMPARE(Payload::Stream_t(QByteArray(59, char(0xAB))).frequencyMin, 0u);
        QCOMPARE(Payload::Config_t(QByteArray(332, char(0xAB))).frequency, 0u);
    }

    void channelIdsMapToTheirPacketIds()
    {
        QCOMPARE(ReceiverPacketBuilder::GetConfigRequestPacketId("1"), quint32(ConfigRequestChannel1));
        QCOMPARE(ReceiverPacketBuilder::GetStreamRequestPacketId("2"), quint32(StreamRequestChannel2));
        QCOMPARE(ReceiverPacketBuilder::GetFlashCommandPacketId("1"), quint32(FlashCommandChannel1));
        QCOMPARE(ReceiverPacketBuilder::GetFrequencyBankRequestPacketId("2"), quint32(FrequencyBankRequestChannel2));
        // An empty channel id is treated like an unknown one: packet id 0 and a single warning,
        // with nothing after the dash.
        QCOMPARE(ReceiverPacketBuilder::GetFlashCommandPacketId(""), 0u);
        QCOMPARE(LogCapture::Count(QtWarningMsg, QStringLiteral("[WRN] Invalid channel ID - ")), 1);
    }
};

// Q_OBJECT is used in a .cpp file here, so the moc output has to be included after the class.
QTEST_GUILESS_MAIN(Em373xPacketsTest)
#include "tst_em373xpackets.moc"
