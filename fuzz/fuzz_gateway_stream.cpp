// Feeds arbitrary bytes to the gateway receive path: whole and in chunks, in each operating mode.
// The packets found must not depend on the chunking, every offset must stay inside the buffer, and
// every packet found must survive being built again.
#include "GatewayPacketBuilder.h"
#include "GatewayPacketParser.h"
#include "GatewayPacketStream.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace K7V::Mivo;
using namespace K7V::Mivo::GatewayDevicePayload;

namespace
{
void Check(bool condition)
{
    if (!condition)
        std::abort();
}

struct Item_t
{
    int kind;
    int number;
    QByteArray bytes;
    bool operator==(const Item_t &) const = default;
};

// Runs one parse loop of the mode over the stream and appends what it found.
void ParseAll(GatewayPacketStream &stream, int modeChoice, QList<Item_t> &items)
{
    OperationMode_e mode = Unknown;
    switch (modeChoice)
    {
    case 0:
        stream.ParseApplicationModePackets(mode, [&](auto command, unsigned short transactionId,
                                                     const QByteArray &payload) {
            Check(payload.size() <= 65525);
            items.append({int(command), int(transactionId), payload});
        });
        break;
    case 1:
        stream.ParseTerminalModePackets(mode, [&](auto command, unsigned short reg, const QByteArray &value) {
            items.append({int(command), int(reg), value});
        });
        break;
    default:
        stream.ParseBootloaderModePackets(mode, [&](auto command, BootloaderMode::AckCode_e ackCode) {
            items.append({int(command), int(ackCode), {}});
        });
        break;
    }
}

void CheckOffsets(const QByteArray &buffer, unsigned int offset)
{
    OperationMode_e mode = Unknown;
    unsigned int nextOffset = 0;
    const auto size = static_cast<unsigned int>(buffer.size());

    ApplicationMode::CommandId_e command{};
    unsigned short transactionId = 0;
    QByteArray payload;
    if (GatewayPacketParser::ParseNextApplicationModePacket(buffer, offset, mode, command, transactionId, payload,
                                                            nextOffset))
    {
        Check(nextOffset > offset && nextOffset <= size && mode == Application);
        // The same packet built again reads back the same.
        const QByteArray rebuilt = GatewayPacketBuilder::BuildApplicationModePacket(
            command, reinterpret_cast<const unsigned char *>(payload.constData()),
            static_cast<unsigned short>(payload.size()), transactionId);
        Check(rebuilt.size() == payload.size() + 10);
        OperationMode_e mode2 = Unknown;
        ApplicationMode::CommandId_e command2{};
        unsigned short transactionId2 = 0;
        QByteArray payload2;
        Check(GatewayPacketParser::ParseApplicationModePacket(rebuilt, mode2, command2, transactionId2, payload2));
        Check(command2 == command && transactionId2 == transactionId && payload2 == payload);
    }
    else
        Check(nextOffset <= size && (size == 0 || nextOffset >= std::min(offset, size)));

    TerminalMode::CommandId_e line{};
    unsigned short reg = 0;
    QByteArray value;
    if (GatewayPacketParser::ParseNextTerminalModePacket(buffer, offset, mode, line, reg, value, nextOffset))
        Check(nextOffset > offset && nextOffset <= size && buffer.at(nextOffset - 1) == '\r');
    else
        Check(nextOffset <= size);

    BootloaderMode::CommandId_e poke{};
    BootloaderMode::AckCode_e ackCode{};
    if (GatewayPacketParser::ParseNextBootloaderModePacket(buffer, offset, mode, poke, ackCode, nextOffset))
        Check(nextOffset >= offset + 6 && nextOffset <= size);
    else
        Check(nextOffset <= size);
}

// Turns the input into a stream of real packets and lines with slices of the input as noise between
// them, so that random inputs reach the paths behind the checksum and the patterns too.
QByteArray WithRealPackets(const QByteArray &input)
{
    QByteArray stream;
    for (qsizetype at = 0; at < input.size();)
    {
        const auto head = quint8(input.at(at));
        const qsizetype noise = std::min<qsizetype>(head % 8, input.size() - at);
        stream += input.mid(at, noise);
        at += noise;
        const qsizetype length = std::min<qsizetype>(head / 8, input.size() - at);
        const QByteArray body = input.mid(at, length);
        at += std::max<qsizetype>(length, 1);
        switch (head % 3)
        {
        case 0:
            stream += GatewayPacketBuilder::BuildApplicationModePacket(
                static_cast<ApplicationMode::CommandId_e>(head), reinterpret_cast<const unsigned char *>(body.data()),
                static_cast<unsigned short>(body.size()), head);
            break;
        case 1:
            stream += "$REG," + QByteArray::number(head) + "," + QByteArray::number(length) + "\r";
            break;
        default:
            stream += QByteArray::fromHex("0241") + char(head) + QByteArray("FF\n");
            break;
        }
    }
    return stream;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const int chunkSize = 1 + data[0] % 64;
    const int modeChoice = data[1] % 3;
    // The parser sees exactly the fuzzer's bytes, so a read past them is caught.
    const QByteArray raw = QByteArray::fromRawData(reinterpret_cast<const char *>(data + 2),
                                                   static_cast<qsizetype>(size - 2));
    const QByteArray bytes = (data[1] & 0x80) ? WithRealPackets(raw) : raw;

    CheckOffsets(bytes, 0);
    CheckOffsets(bytes, data[0]);

    GatewayPacketStream whole;
    whole.Append(bytes);
    QList<Item_t> wholeItems;
    ParseAll(whole, modeChoice, wholeItems);

    GatewayPacketStream chunked;
    QList<Item_t> chunkedItems;
    for (qsizetype at = 0; at < bytes.size(); at += chunkSize)
    {
        chunked.Append(bytes.mid(at, chunkSize));
        ParseAll(chunked, modeChoice, chunkedItems);
    }
    // Below the buffer limit the chunking changes nothing.
    if (bytes.size() <= qsizetype(GatewayPacketStream::s_nMaxBufferSize))
    {
        Check(wholeItems == chunkedItems);
        Check(whole.GetBuffer() == chunked.GetBuffer());
    }
    Check(chunked.GetBuffer().size() <= qsizetype(GatewayPacketStream::s_nMaxBufferSize));
    return 0;
}
