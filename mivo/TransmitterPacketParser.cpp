/*
 * Unpacks what a gateway relays in stages: ParseGatewayRelayPayload strips the relay bytes,
 * ParseFramePacket checks the frame and splits off command and payload, and ParseHeartbeatPayload
 * decodes the payload of a heartbeat. The caller passes each stage's output to the next.
 * IsHeartbeatRelay is a shortcut that looks at the raw relay without copying. Lengths are tested
 * before bytes are read, and outputs are written only after the tests that can reject the input.
 */
#include "TransmitterPacketParser.h"

#include "Utils.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace K7V::Mivo
{
namespace
{
using namespace TransmitterDevicePayload;
using namespace TransmitterDevicePayload::Packet;

const QString s_sInvalidFrameSize = QStringLiteral("Invalid frame packet size");
const QString s_sInvalidFrameChecksum = QStringLiteral("Invalid frame packet cheksum");
const QString s_sInvalidFrameType = QStringLiteral("Invalid frame packet type");
const QString s_sInvalidRelayPacketSize = QStringLiteral("Invalid relay packet size");
const QString s_sInvalidRelayPayloadSize = QStringLiteral("Invalid relay payload size");
const QString s_sUnsupportedProduct =
    QStringLiteral("Invalid heartbeat packet from a MIVO Transmitter: product id is not currently supported");
const QString s_sInvalidHeartbeatSize = QStringLiteral("Invalid heartbeat payload size");

// The relay wraps the frame in a lead byte, the RSSI and two trailing bytes.
constexpr qsizetype nRelayOverhead = 4;

quint16 ReadBigEndian16(const char *bytes)
{
    return qFromBigEndian<quint16>(bytes);
}

// Crc16 counts in 16 bits; chain it so that any input length is covered.
quint16 FrameCrc(const char *data, qsizetype size)
{
    // Starts from 0 and feeds each result into the next call, so the chunks give the same value as
    // one pass. 70000 bytes are handled as 65535 and then 4465.
    quint16 crc = 0;
    while (size > 0)
    {
        // Limited before the cast: a remaining size of 65536 cast directly would become 0, and the
        // loop would never end.
        const auto chunk = static_cast<unsigned short>(std::min<qsizetype>(size, 0xFFFF));
        crc = Utils::Crc16(data, chunk, crc);
        data += chunk;
        size -= chunk;
    }
    return crc;
}

// Adds the device id to a log line only when there is one, so that no empty part is logged.
QStringList WithDevice(QStringList parts, const QString &deviceId)
{
    if (!deviceId.isEmpty())
        parts.append(deviceId);
    return parts;
}

// Decodes a heartbeat of the record `Raw`; a shorter payload is refused, as zero-filling it would
// report made-up zero values.
template <typename Raw> bool Decode(const QByteArray &payload, Payload::Heartbeat_t &heartbeat, const QString &deviceId)
{
    if (payload.size() < qsizetype(sizeof(Raw)))
    {
        Utils::LogDebug(WithDevice({s_sInvalidHeartbeatSize, QString::number(payload.size())}, deviceId));
        return false;
    }
    Raw raw;
    // Copied rather than read through a cast pointer, because the payload bytes need not be
    // aligned for `Raw`. The size test above keeps the copy inside the payload.
    std::memcpy(static_cast<void *>(&raw), payload.constData(), sizeof(raw));
    heartbeat = Payload::Heartbeat_t(&raw);
    return true;
}
} // namespace

// Reverses TransmitterPacketBuilder::ScrambleLinkId: masked 0x1230 with transaction 1 and
// destination 5 gives 0x1234 again. The transaction id is converted first because the unmasking
// uses it.
void TransmitterPacketParser::UnscrambleLinkId(const SecuredHeader_t &header, quint16 &transactionId, quint16 &linkId)
{
    transactionId = qFromBigEndian(header.transactionId);
    const quint16 masked = static_cast<quint16>((header.maskedLinkIdHigh << 8) + header.maskedLinkIdLow);
    linkId = masked ^ transactionId ^ qFromBigEndian(header.destinationId);
}

bool TransmitterPacketParser::ParseFramePacket(const QByteArray &frame, CommandId_e &command, quint16 &transactionId,
                                               quint16 &linkId, bool &secured, QByteArray &payload)
{
    const qsizetype size = frame.size();
    if (size < Frame::nMinimumFrameSize)
    {
        Utils::LogDebug({s_sInvalidFrameSize});
        return false;
    }
    const char *bytes = frame.constData();
    const quint16 trailer = ReadBigEndian16(bytes + size - Frame::nTrailerSize);
    // The CRC covers everything except the trailer itself. 0xFFFF is tested first and accepted
    // without computing anything.
    if (trailer != Frame::wNoChecksum && FrameCrc(bytes, size - Frame::nTrailerSize) != trailer)
    {
        Utils::LogDebug({s_sInvalidFrameChecksum});
        return false;
    }

    // Both layouts keep the type in byte 0, so it can be read before the header struct is chosen.
    // The cast avoids negative values where char is signed.
    const auto frameType = static_cast<quint8>(bytes[0]);
    switch (frameType)
    {
    case Frame::nPlainFrameType: {
        Frame::Header_t header;
        std::memcpy(static_cast<void *>(&header), bytes, sizeof(header));
        secured = false;
        command = static_cast<CommandId_e>(qFromBigEndian(header.commandId));
        transactionId = qFromBigEndian(header.transactionId);
        linkId = 0;
        break;
    }
    case Frame::nSecuredFrameType: {
        Frame::SecuredHeader_t header;
        std::memcpy(static_cast<void *>(&header), bytes, sizeof(header));
        secured = true;
        command = static_cast<CommandId_e>(header.commandId);
        UnscrambleLinkId(header, transactionId, linkId);
        break;
    }
    // These types passed the same size and trailer tests. As only the command and payload are set,
    // a caller must check for CommandId_e::None before using the other outputs.
    case Frame::nOpaqueFrameTypeA:
    case Frame::nOpaqueFrameTypeB:
        command = CommandId_e::None;
        payload.clear();
        return true;
    default:
        Utils::LogDebug({s_sInvalidFrameType, QString::number(frameType)});
        return false;
    }
    // Measured from the array's size, not from the header's length field: 17 bytes give a 3-byte
    // payload and 14 bytes an empty one.
    payload = frame.mid(Frame::nHeaderSize, size - Frame::nMinimumFrameSize);
    return true;
}

bool TransmitterPacketParser::ParseGatewayRelayPayload(const QByteArray &data, const QString &senderId,
                                                       QString &gatewayId, qint8 &rssi, QByteArray &frame)
{
    const qsizetype size = data.size();
    if (size < nRelayOverhead)
    {
        Utils::LogDebug({s_sInvalidRelayPacketSize});
        return false;
    }
    // Exactly four bytes is a complete wrapper around no frame, logged with its own text to tell
    // it from a truncated relay.
    if (size == nRelayOverhead)
    {
        Utils::LogDebug({s_sInvalidRelayPayloadSize});
        return false;
    }
    // The byte is signed: 0xC4 means -60.
    rssi = static_cast<qint8>(data.at(1));
    gatewayId = senderId;
    // Drops two bytes at each end, so a 20-byte relay yields a 16-byte frame. The frame is not
    // examined here; even one byte is passed on for ParseFramePacket to judge.
    frame = data.mid(2, size - nRelayOverhead);
    return true;
}

bool TransmitterPacketParser::ParseGatewayRelayPayload(const DevicePayload::Ptr_t &pPayload, QString &gatewayId,
                                                       qint8 &rssi, QByteArray &frame)
{
    // A null payload is refused without a log line.
    if (!pPayload)
        return false;
    return ParseGatewayRelayPayload(pPayload->data, pPayload->sSourceId, gatewayId, rssi, frame);
}

bool TransmitterPacketParser::IsHeartbeatRelay(const QByteArray &relayData)
{
    // The frame starts after the lead and RSSI bytes; its command is the header's last two bytes
    // (plain, big-endian) or its last byte (secured).
    constexpr qsizetype nFrameOffset = 2;
    // 18 bytes at least, which makes the fixed offsets below valid.
    if (relayData.size() < nRelayOverhead + Frame::nMinimumFrameSize)
        return false;
    const char *frame = relayData.constData() + nFrameOffset;
    // The low command byte sits at the same place in both layouts, relay index 13, so one test
    // rejects other commands early.
    const auto command = quint8(frame[Frame::nHeaderSize - 1]);
    if (command != quint8(CommandId_e::Heartbeat))
        return false;
    switch (quint8(frame[0]))
    {
    case Frame::nPlainFrameType:
        // The high byte must be zero too, or a 16-bit command sharing the low byte would pass as a
        // heartbeat.
        return frame[Frame::nHeaderSize - 2] == 0;
    case Frame::nSecuredFrameType:
        return true;
    default:
        return false;
    }
}

bool TransmitterPacketParser::ParseHeartbeatPayload(const QByteArray &payload, Heartbeat_t &heartbeat,
                                                    const QString &deviceId)
{
    // Guards the read of byte 0 below, which selects the record and with it the minimum size that
    // Decode demands.
    if (payload.isEmpty())
    {
        Utils::LogDebug(WithDevice({s_sInvalidHeartbeatSize, QString::number(payload.size())}, deviceId));
        return false;
    }
    const auto product = static_cast<quint8>(payload.at(0));
    switch (static_cast<ProductId_e>(product))
    {
    case ProductId_e::Kv7020:
        return Decode<Payload::RawKv7020Heartbeat_t>(payload, heartbeat, deviceId);
    case ProductId_e::KvMn30:
    case ProductId_e::KvBt50:
    case ProductId_e::Simulated:
        return Decode<Payload::RawMn30Heartbeat_t>(payload, heartbeat, deviceId);
    default:
        Utils::LogDebug(WithDevice({s_sUnsupportedProduct, QString::number(product)}, deviceId));
        return false;
    }
}
} // namespace K7V::Mivo
