/*
 * Turns commands and decoded records into the bytes that go out on the gateway link. Application
 * packets and broadcast datagrams share one path: a record is converted to its packed raw twin,
 * viewed as plain bytes and passed to the framing helper, which lets a callback write the header,
 * copies the payload and closes with the checksum. The two kinds differ just in that callback and
 * the header size. Terminal commands are filled into text formats instead, and a bootloader packet
 * is one lead byte before the data; neither of these carries a checksum.
 */
#include "GatewayPacketBuilder.h"

#include "UtilsBytes.h"
#include "UtilsLogging.h"

#include <cstring>

namespace K7V::Mivo
{
using namespace GatewayDevicePayload;
using namespace GatewayDevicePayload::Packet::Payload;

namespace
{
// Both frames end in a two-byte CRC-16/XMODEM.
constexpr unsigned int s_nCrcSize = 2;

// Writes the high byte first whatever the host's byte order, so 0x4351 goes out as 0x43 0x51, the
// letters "CQ".
void AppendBigEndian(QByteArray &bytes, unsigned short value)
{
    bytes.append(static_cast<char>(value >> 8));
    bytes.append(static_cast<char>(value & 0xFF));
}

// Appends the CRC-16/XMODEM of the header and the `size` payload bytes after it, big-endian.
void AppendCrc(QByteArray &packet, unsigned int headerSize, unsigned short size)
{
    // The inner call runs over the header from seed 0, and its result seeds the run over the
    // payload, which gives the same CRC as one pass over both. Header and payload together can
    // exceed 65535 bytes, while each count on its own fits 16 bits. The payload is found at
    // `headerSize`, so the header must be exactly that long.
    const unsigned short crc =
        Utils::Crc16(packet.constData() + headerSize, size, Utils::Crc16(packet.constData(), headerSize, 0));
    AppendBigEndian(packet, crc);
}

// `size` bytes of `payload` (none when it is null) framed: `writeHeader(packet, size)` appends the
// `headerSize` bytes before them, the CRC follows them.
template <typename WriteHeader>
QByteArray Framed(unsigned int headerSize, const unsigned char *payload, unsigned short size, WriteHeader writeHeader)
{
    // This has to come before the header is written: the length field must count the bytes that
    // are really appended, so a null payload with a nonzero size still gives a consistent empty
    // frame.
    if (!payload)
        size = 0;
    QByteArray packet;
    packet.reserve(headerSize + size + s_nCrcSize);
    // The callback must append exactly `headerSize` bytes, because the CRC step locates the
    // payload by that number.
    writeHeader(packet, size);
    if (size > 0)
        packet.append(reinterpret_cast<const char *>(payload), size);
    AppendCrc(packet, headerSize, size);
    return packet;
}

// The view is a wire image just for the packed raw records, whose multi-byte fields are already
// swapped. It borrows the record's memory, so the record must outlive its use; the builders keep
// it in a local until the frame has copied the bytes.
template <typename Raw> const unsigned char *BytesOf(const Raw &raw)
{
    return reinterpret_cast<const unsigned char *>(&raw);
}

// The frame a gateway carries to or from a transmitter: 0x01, one byte (the expiry or the RSSI), the
// frame, then `trailingZeros` zero bytes.
QByteArray BuildTransmitterMessagePacket(ApplicationMode::CommandId_e command, char leadByte, const QByteArray &frame,
                                         qsizetype trailingZeros, unsigned short transactionId)
{
    QByteArray payload;
    payload.reserve(frame.size() + 2 + trailingZeros);
    payload.append(char(0x01));
    payload.append(leadByte);
    payload.append(frame);
    // A count of 0 appends nothing. A five-byte frame gives a payload of 7 bytes without trailing
    // zeros and 9 with two, hence length fields of 17 and 19.
    payload.append(trailingZeros, char(0x00));
    // The local payload may be passed by pointer because the framing copies it before this
    // function returns.
    return GatewayPacketBuilder::BuildApplicationModePacket(
        command, reinterpret_cast<const unsigned char *>(payload.constData()),
        static_cast<unsigned short>(payload.size()), transactionId);
}
} // namespace

// --- Application mode ---------------------------------------------------------------------------

QByteArray GatewayPacketBuilder::BuildApplicationModePacket(const ApplicationMode::CommandId_e &command,
                                                            const unsigned char *payload, unsigned short size,
                                                            unsigned short transactionId)
{
    using Constants = ApplicationMode::Constants_t;
    // The callback captures by reference, which holds because it runs before this call returns. It
    // writes 1 + 2 + 1 + 2 + 2 = 8 bytes, the declared header size.
    return Framed(Constants::nHeaderSize, payload, size, [&](QByteArray &packet, unsigned short payloadSize) {
        packet.append(static_cast<char>(Constants::bStartByte));
        // The length field wraps for payloads the system never builds; the CRC covers the bytes written.
        AppendBigEndian(packet, static_cast<unsigned short>(payloadSize + Constants::nMinPacketSize));
        // The parser checks for this second 0x02 at offset 3 to tell a real packet from a stray
        // start byte.
        packet.append(static_cast<char>(Constants::bStartByte));
        AppendBigEndian(packet, transactionId);
        AppendBigEndian(packet, static_cast<unsigned short>(command));
    });
}

QByteArray GatewayPacketBuilder::BuildConfigQueryPacket(unsigned short transactionId)
{
    return BuildApplicationModePacket(ApplicationMode::ConfigQuery, nullptr, 0, transactionId);
}

// The raw record is 43 bytes, so the length field reads 43 + 10 = 53, or 0x0035.
QByteArray GatewayPacketBuilder::BuildConfigSetPacket(const Config_t *config, unsigned short transactionId)
{
    const RawConfig_t raw(config);
    return BuildApplicationModePacket(ApplicationMode::ConfigSet, BytesOf(raw), sizeof(raw), transactionId);
}

QByteArray GatewayPacketBuilder::BuildConfigReplyPacket(const Config_t *config, unsigned short transactionId)
{
    const RawConfig_t raw(config);
    return BuildApplicationModePacket(ApplicationMode::ConfigReply, BytesOf(raw), sizeof(raw), transactionId);
}

// The payload is the two address bytes, which makes a packet of 12 bytes.
QByteArray GatewayPacketBuilder::BuildTransmitterMessageKillPacket(const MessageKill_t *messageKill,
                                                                   unsigned short transactionId)
{
    const RawMessageKill_t raw(messageKill);
    return BuildApplicationModePacket(ApplicationMode::TransmitterMessageKill, BytesOf(raw), sizeof(raw),
                                      transactionId);
}

// The way back is not an application packet but the register write of
// BuildSetApplicationModePacket, since the gateway then speaks terminal lines.
QByteArray GatewayPacketBuilder::BuildSetTerminalModePacket(unsigned short transactionId)
{
    return BuildApplicationModePacket(ApplicationMode::SetTerminalMode, nullptr, 0, transactionId);
}

QByteArray GatewayPacketBuilder::BuildSetBootloaderModePacket(unsigned short transactionId)
{
    return BuildApplicationModePacket(ApplicationMode::SetBootloaderMode, nullptr, 0, transactionId);
}

QByteArray GatewayPacketBuilder::BuildMetricsQueryPacket(unsigned short transactionId)
{
    return BuildApplicationModePacket(ApplicationMode::MetricsQuery, nullptr, 0, transactionId);
}

QByteArray GatewayPacketBuilder::BuildMetricsReplyPacket(const Metrics_t *metrics, unsigned short transactionId)
{
    const RawMetrics_t raw(metrics);
    return BuildApplicationModePacket(ApplicationMode::MetricsReply, BytesOf(raw), sizeof(raw), transactionId);
}

QByteArray GatewayPacketBuilder::BuildTransmitterLoadMessagePacket(const QByteArray &frame,
                                                                   unsigned short transactionId, unsigned char expiry)
{
    return BuildTransmitterMessagePacket(ApplicationMode::TransmitterLoadMessage, static_cast<char>(expiry), frame, 0,
                                         transactionId);
}

QByteArray GatewayPacketBuilder::BuildTransmitterReplyMessagePacket(const QByteArray &frame,
                                                                    unsigned short transactionId, signed char rssi)
{
    // The cast keeps the bit pattern, so an RSSI of -70 travels as 0xBA.
    return BuildTransmitterMessagePacket(ApplicationMode::TransmitterReplyMessage, static_cast<char>(rssi), frame, 2,
                                         transactionId);
}

// --- Broadcast datagram -------------------------------------------------------------------------

QByteArray GatewayPacketBuilder::BuildBroadcastPacket(const Broadcast::CommandId_e &command,
                                                      const unsigned char *payload, unsigned short size,
                                                      unsigned short transactionId)
{
    using Constants = Broadcast::Constants_t;
    return Framed(Constants::nHeaderSize, payload, size, [&](QByteArray &packet, unsigned short payloadSize) {
        // The explicit size of 4 leaves out the string's terminating zero.
        packet.append(Constants::szId, Constants::nIdSize);
        // The length counts the whole datagram: 13 for an empty payload, 55 + 13 = 68 for a
        // ConfigSet. The parser rejects a datagram whose size differs from it.
        AppendBigEndian(packet, static_cast<unsigned short>(payloadSize + Constants::nMinPacketSize));
        AppendBigEndian(packet, transactionId);
        // This byte fills offset 8 and puts the command at offset 9, where the parser reads it.
        packet.append(char(0x00));
        AppendBigEndian(packet, static_cast<unsigned short>(command));
    });
}

QByteArray GatewayPacketBuilder::BuildBroadcastConfigQueryPacket(unsigned short transactionId)
{
    return BuildBroadcastPacket(Broadcast::ConfigQuery, nullptr, 0, transactionId);
}

QByteArray GatewayPacketBuilder::BuildBroadcastConfigSetPacket(const BroadcastConfigSet_t *config,
                                                               unsigned short transactionId)
{
    const RawBroadcastConfigSet_t raw(config);
    return BuildBroadcastPacket(Broadcast::ConfigSet, BytesOf(raw), sizeof(raw), transactionId);
}

// The full 83-byte record is sent, which meets the parser's minimum payload for this command.
QByteArray GatewayPacketBuilder::BuildBroadcastConfigReplyPacket(const BroadcastConfigReply_t *config,
                                                                 unsigned short transactionId)
{
    const RawBroadcastConfigReply_t raw(config);
    return BuildBroadcastPacket(Broadcast::ConfigReply, BytesOf(raw), sizeof(raw), transactionId);
}

QByteArray GatewayPacketBuilder::BuildBroadcastRebootPacket(unsigned short transactionId)
{
    return BuildBroadcastPacket(Broadcast::Reboot, nullptr, 0, transactionId);
}

// --- Terminal mode ------------------------------------------------------------------------------

QByteArray GatewayPacketBuilder::BuildTerminalModePacket(const TerminalMode::CommandId_e &command,
                                                         const TerminalMode::Register_e &reg, unsigned char value)
{
    const auto regNumber = static_cast<unsigned int>(reg);
    const auto valueNumber = static_cast<unsigned int>(value);
    switch (command)
    {
    case TerminalMode::ReadRegister:
        return TerminalMode::ReadRegister_t::sFormat.arg(regNumber).toLatin1();
    case TerminalMode::WriteRegister:
        // Each `arg` fills the lowest-numbered marker left, so the register must come before the
        // value. Register 13 with value 0 gives "$RW 13,0" and the carriage return.
        return TerminalMode::WriteRegister_t::sFormat.arg(regNumber).arg(valueNumber).toLatin1();
    case TerminalMode::RegisterValue:
        return TerminalMode::RegisterValue_t::sFormat.arg(regNumber).arg(valueNumber).toLatin1();
    }
    // Reached when `command` holds none of the three enumerators; the empty array tells the caller
    // that nothing was built.
    Utils::LogWarning({QStringLiteral("Failed to build MIVO Gateway terminal mode packet"),
                       QString::number(static_cast<unsigned int>(command))});
    return {};
}

QByteArray GatewayPacketBuilder::BuildReadRegisterPacket(const TerminalMode::Register_e &reg)
{
    // The 0 is a filler, as the read format has no place for a value.
    return BuildTerminalModePacket(TerminalMode::ReadRegister, reg, 0);
}

QByteArray GatewayPacketBuilder::BuildWriteRegisterPacket(const TerminalMode::Register_e &reg, unsigned char value)
{
    return BuildTerminalModePacket(TerminalMode::WriteRegister, reg, value);
}

QByteArray GatewayPacketBuilder::BuildSetApplicationModePacket()
{
    return BuildWriteRegisterPacket(TerminalMode::OperationMode, 0);
}

// --- Bootloader mode ----------------------------------------------------------------------------

QByteArray GatewayPacketBuilder::BuildBootloaderModePacket(const BootloaderMode::CommandId_e &command,
                                                           const unsigned char *data, unsigned short size)
{
    if (command != BootloaderMode::Poke)
    {
        Utils::LogWarning({QStringLiteral("Failed to build MIVO Gateway bootloader mode packet"),
                           QString::number(static_cast<unsigned int>(command))});
        return {};
    }
    QByteArray packet;
    packet.reserve(1 + size);
    packet.append(char(0x02));
    // Null or empty data leaves the lone 0x02 as the result.
    if (data && size > 0)
        packet.append(reinterpret_cast<const char *>(data), size);
    return packet;
}

QByteArray GatewayPacketBuilder::BuildDummyPacket()
{
    // The constant is a character array without a terminating zero, so its size is the 11 bytes of
    // the line and the packet has 12.
    return BuildBootloaderModePacket(BootloaderMode::Poke, BootloaderMode::Constants_t::pbPokePacketPayload,
                                     BootloaderMode::Constants_t::nPokePacketPayloadSize);
}
} // namespace K7V::Mivo
