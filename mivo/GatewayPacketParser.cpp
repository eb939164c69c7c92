#include "GatewayPacketParser.h"

#include "UtilsBytes.h"
#include "UtilsText.h"

#include <QRegularExpression>

#include <array>
#include <cstring>

namespace K7V::Mivo
{
using namespace GatewayDevicePayload;

namespace
{
constexpr unsigned short s_wUncheckedCrc = 0xFFFF;

unsigned short ReadBigEndian(const unsigned char *bytes)
{
    return static_cast<unsigned short>((bytes[0] << 8) | bytes[1]);
}

// Position of the first `byte` in [from, size), or `size` when there is none.
unsigned int Find(const unsigned char *data, unsigned int from, unsigned int size, unsigned char byte)
{
    const void *found = std::memchr(data + from, byte, size - from);
    return found ? static_cast<unsigned int>(static_cast<const unsigned char *>(found) - data) : size;
}

// True when the CRC field at the end of the `length` bytes matches the bytes before it, or holds the
// value that gateways and transmitters send when they do not compute one.
bool CrcAccepted(const unsigned char *packet, unsigned int length)
{
    const unsigned short field = ReadBigEndian(packet + length - 2);
    return field == s_wUncheckedCrc || field == Utils::Crc16(packet, static_cast<unsigned short>(length - 2), 0);
}

// A register number: unsigned decimal text, 0 when empty, not a number or above 32 bits; kept in 16 bits.
unsigned short RegisterNumber(const QString &text)
{
    bool ok = false;
    const unsigned int number = text.toUInt(&ok, 10);
    return ok ? static_cast<unsigned short>(number) : 0;
}

// What a candidate packet at a marker byte turned out to be.
enum class Candidate_e
{
    Packet,     // a whole valid packet; the outputs are filled
    Incomplete, // may become one when more bytes arrive
    NotAPacket, // noise: look again one byte later
};

// The scan every receive mode shares: tries each `marker` byte at or after `offset` in turn with
// `tryAt(data, start, size, end)`, which sets `end` just past a packet it reports. Sets `nextOffset`
// as the parser's contract describes.
template <typename TryAt>
bool ScanForPacket(const QByteArray &buffer, unsigned int offset, unsigned char marker, unsigned int &nextOffset,
                   TryAt tryAt)
{
    const auto size = static_cast<unsigned int>(buffer.size());
    const auto *data = reinterpret_cast<const unsigned char *>(buffer.constData());
    if (size == 0)
    {
        nextOffset = 0;
        return false;
    }
    unsigned int position = offset;
    while (position < size)
    {
        const unsigned int start = Find(data, position, size, marker);
        if (start == size)
            break;
        unsigned int end = size;
        switch (tryAt(data, start, size, end))
        {
        case Candidate_e::Packet:
            nextOffset = end;
            return true;
        case Candidate_e::Incomplete:
            nextOffset = start;
            return false;
        case Candidate_e::NotAPacket:
            break;
        }
        position = start + 1;
    }
    nextOffset = size;
    return false;
}

// A terminal line kind: the header that tells it, the pattern that reads it and whether a value
// follows the register number.
struct TerminalLine_t
{
    TerminalMode::CommandId_e command;
    QByteArray header;
    QRegularExpression pattern;
    bool hasValue;
};

// The patterns are compiled once, before the first line is read: compiling one costs far more
// than matching a line, and a gateway in terminal mode sends a line per register. Compiled up
// front, they are only read afterwards, so the controllers' threads may share them.
QRegularExpression LinePattern(const QString &sPattern)
{
    QRegularExpression pattern(sPattern, QRegularExpression::DotMatchesEverythingOption);
    pattern.optimize();
    return pattern;
}

const std::array<TerminalLine_t, 3> &TerminalLines()
{
    using namespace TerminalMode;
    static const std::array<TerminalLine_t, 3> lines{{
        {RegisterValue, RegisterValue_t::sHeader.toLatin1(), LinePattern(RegisterValue_t::sPattern), true},
        {ReadRegister, ReadRegister_t::sHeader.toLatin1(), LinePattern(ReadRegister_t::sPattern), false},
        {WriteRegister, WriteRegister_t::sHeader.toLatin1(), LinePattern(WriteRegister_t::sPattern), true},
    }};
    return lines;
}

// The kind whose header begins `line`, or null.
const TerminalLine_t *TerminalLineOf(const QByteArray &line)
{
    for (const TerminalLine_t &kind : TerminalLines())
    {
        if (line.startsWith(kind.header))
            return &kind;
    }
    return nullptr;
}
} // namespace

// --- Application mode ---------------------------------------------------------------------------

bool GatewayPacketParser::ParseNextApplicationModePacket(const QByteArray &buffer, unsigned int offset,
                                                         OperationMode_e &mode, ApplicationMode::CommandId_e &command,
                                                         unsigned short &transactionId, QByteArray &payload,
                                                         unsigned int &nextOffset)
{
    using Constants = ApplicationMode::Constants_t;
    const auto tryAt = [&](const unsigned char *data, unsigned int start, unsigned int size, unsigned int &end) {
        const unsigned int available = size - start;
        if (available < Constants::nHeaderSize)
            return Candidate_e::Incomplete; // wait for the rest of the header
        const unsigned char *packet = data + start;
        if (packet[3] != Constants::bStartByte)
            return Candidate_e::NotAPacket;
        const unsigned int length = ReadBigEndian(packet + 1);
        if (length > available)
            return Candidate_e::Incomplete; // wait for the rest of the packet
        if (length < Constants::nMinPacketSize || !CrcAccepted(packet, length))
            return Candidate_e::NotAPacket;
        mode = Application;
        transactionId = ReadBigEndian(packet + 4);
        command = static_cast<ApplicationMode::CommandId_e>(ReadBigEndian(packet + 6));
        payload = QByteArray(reinterpret_cast<const char *>(packet + Constants::nHeaderSize),
                             length - Constants::nMinPacketSize);
        end = start + length;
        return Candidate_e::Packet;
    };
    return ScanForPacket(buffer, offset, Constants::bStartByte, nextOffset, tryAt);
}

bool GatewayPacketParser::ParseApplicationModePacket(const QByteArray &buffer, OperationMode_e &mode,
                                                     ApplicationMode::CommandId_e &command,
                                                     unsigned short &transactionId, QByteArray &payload)
{
    unsigned int nextOffset = 0;
    return ParseNextApplicationModePacket(buffer, 0, mode, command, transactionId, payload, nextOffset);
}

// --- Broadcast datagram -------------------------------------------------------------------------

bool GatewayPacketParser::ParseBroadcastPacket(const QByteArray &datagram, Broadcast::CommandId_e &command,
                                               unsigned short &transactionId, QByteArray &payload)
{
    using Constants = Broadcast::Constants_t;
    const auto size = static_cast<unsigned int>(datagram.size());
    const auto *data = reinterpret_cast<const unsigned char *>(datagram.constData());
    if (size < Constants::nMinPacketSize || std::memcmp(data, Constants::szId, Constants::nIdSize) != 0)
        return false;
    if (datagram.size() != ReadBigEndian(data + 4) || !CrcAccepted(data, size))
        return false;
    const auto parsedCommand = static_cast<Broadcast::CommandId_e>(ReadBigEndian(data + 9));
    const unsigned int payloadSize = size - Constants::nMinPacketSize;
    // The records are read from the payload's start; a short one would decode as zeros.
    if ((parsedCommand == Broadcast::ConfigReply && payloadSize < sizeof(Packet::Payload::RawBroadcastConfigReply_t)) ||
        (parsedCommand == Broadcast::ConfigSet && payloadSize < sizeof(Packet::Payload::RawBroadcastConfigSet_t)))
        return false;
    command = parsedCommand;
    transactionId = ReadBigEndian(data + 6);
    payload = datagram.mid(Constants::nHeaderSize, payloadSize);
    return true;
}

// --- Terminal mode ------------------------------------------------------------------------------

bool GatewayPacketParser::ParseNextTerminalModePacket(const QByteArray &buffer, unsigned int offset,
                                                      OperationMode_e &mode, TerminalMode::CommandId_e &command,
                                                      unsigned short &reg, QByteArray &value, unsigned int &nextOffset)
{
    const auto tryAt = [&](const unsigned char *data, unsigned int start, unsigned int size, unsigned int &end) {
        const unsigned int lineEnd = Find(data, start, size, '\r');
        if (lineEnd == size)
            return Candidate_e::Incomplete; // hold the incomplete line from its '$'
        const QByteArray line = buffer.mid(start, lineEnd - start + 1);
        const TerminalLine_t *kind = TerminalLineOf(line);
        if (!kind)
            return Candidate_e::NotAPacket;
        const QStringList captures = Utils::QMatch(QString::fromUtf8(line), kind->pattern);
        if (captures.size() != (kind->hasValue ? 2 : 1))
            return Candidate_e::NotAPacket;
        command = kind->command;
        reg = RegisterNumber(captures.at(0));
        if (kind->hasValue)
            value = captures.at(1).toLatin1();
        else
            value.clear();
        mode = Terminal;
        end = lineEnd + 1;
        return Candidate_e::Packet;
    };
    return ScanForPacket(buffer, offset, '$', nextOffset, tryAt);
}

bool GatewayPacketParser::ParseTerminalModePacket(const QByteArray &buffer, OperationMode_e &mode,
                                                  TerminalMode::CommandId_e &command, unsigned short &reg,
                                                  QByteArray &value)
{
    unsigned int nextOffset = 0;
    return ParseNextTerminalModePacket(buffer, 0, mode, command, reg, value, nextOffset);
}

// --- Bootloader mode ----------------------------------------------------------------------------

bool GatewayPacketParser::ParseNextBootloaderModePacket(const QByteArray &buffer, unsigned int offset,
                                                        OperationMode_e &mode, BootloaderMode::CommandId_e &command,
                                                        BootloaderMode::AckCode_e &ackCode, unsigned int &nextOffset)
{
    using Constants = BootloaderMode::Constants_t;
    const auto tryAt = [&](const unsigned char *data, unsigned int start, unsigned int size, unsigned int &end) {
        if (size - start < Constants::nAckPacketSize)
            return Candidate_e::Incomplete; // wait for the rest of the acknowledgement
        const unsigned char *packet = data + start;
        if (packet[1] != 'A' || packet[3] != 'F' || packet[4] != 'F' || packet[5] != '\n')
            return Candidate_e::NotAPacket;
        mode = Bootloader;
        command = BootloaderMode::Poke;
        ackCode = static_cast<BootloaderMode::AckCode_e>(packet[2]);
        end = start + Constants::nAckPacketSize;
        return Candidate_e::Packet;
    };
    return ScanForPacket(buffer, offset, 0x02, nextOffset, tryAt);
}

bool GatewayPacketParser::ParseBootloaderModePacket(const QByteArray &buffer, OperationMode_e &mode,
                                                    BootloaderMode::CommandId_e &command,
                                                    BootloaderMode::AckCode_e &ackCode)
{
    unsigned int nextOffset = 0;
    return ParseNextBootloaderModePacket(buffer, 0, mode, command, ackCode, nextOffset);
}
} // namespace K7V::Mivo
