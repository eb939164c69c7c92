#include "GatewayPacketParser.h"

#include "UtilsBytes.h"
#include "UtilsText.h"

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
} // namespace

// --- Application mode ---------------------------------------------------------------------------

bool GatewayPacketParser::ParseNextApplicationModePacket(const QByteArray &buffer, unsigned int offset,
                                                         OperationMode_e &mode, ApplicationMode::CommandId_e &command,
                                                         unsigned short &transactionId, QByteArray &payload,
                                                         unsigned int &nextOffset)
{
    using Constants = ApplicationMode::Constants_t;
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
        const unsigned int start = Find(data, position, size, Constants::bStartByte);
        if (start == size)
            break;
        const unsigned int available = size - start;
        if (available < Constants::nHeaderSize)
        {
            nextOffset = start; // wait for the rest of the header
            return false;
        }
        const unsigned char *packet = data + start;
        if (packet[3] == Constants::bStartByte)
        {
            const unsigned int length = ReadBigEndian(packet + 1);
            if (length > available)
            {
                nextOffset = start; // wait for the rest of the packet
                return false;
            }
            if (length >= Constants::nMinPacketSize && CrcAccepted(packet, length))
            {
                mode = Application;
                transactionId = ReadBigEndian(packet + 4);
                command = static_cast<ApplicationMode::CommandId_e>(ReadBigEndian(packet + 6));
                payload = QByteArray(reinterpret_cast<const char *>(packet + Constants::nHeaderSize),
                                     length - Constants::nMinPacketSize);
                nextOffset = start + length;
                return true;
            }
        }
        position = start + 1; // not a packet: look again one byte later
    }
    nextOffset = size;
    return false;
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
        const unsigned int start = Find(data, position, size, '$');
        if (start == size)
            break;
        const unsigned int end = Find(data, start, size, '\r');
        if (end == size)
        {
            nextOffset = start; // hold the incomplete line from its '$'
            return false;
        }
        const QByteArray line = buffer.mid(start, end - start + 1);
        const QString text = QString::fromUtf8(line);
        if (line.startsWith(TerminalMode::RegisterValue_t::sHeader.toLatin1()))
        {
            const QStringList captures = Utils::QMatch(text, TerminalMode::RegisterValue_t::sPattern);
            if (captures.size() == 2)
            {
                command = TerminalMode::RegisterValue;
                reg = RegisterNumber(captures.at(0));
                value = captures.at(1).toLatin1();
                mode = Terminal;
                nextOffset = end + 1;
                return true;
            }
        }
        else if (line.startsWith(TerminalMode::ReadRegister_t::sHeader.toLatin1()))
        {
            const QStringList captures = Utils::QMatch(text, TerminalMode::ReadRegister_t::sPattern);
            if (captures.size() == 1)
            {
                command = TerminalMode::ReadRegister;
                reg = RegisterNumber(captures.at(0));
                value.clear();
                mode = Terminal;
                nextOffset = end + 1;
                return true;
            }
        }
        else if (line.startsWith(TerminalMode::WriteRegister_t::sHeader.toLatin1()))
        {
            const QStringList captures = Utils::QMatch(text, TerminalMode::WriteRegister_t::sPattern);
            if (captures.size() == 2)
            {
                command = TerminalMode::WriteRegister;
                reg = RegisterNumber(captures.at(0));
                value = captures.at(1).toLatin1();
                mode = Terminal;
                nextOffset = end + 1;
                return true;
            }
        }
        position = start + 1; // not a line we know: look again one byte later
    }
    nextOffset = size;
    return false;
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
        const unsigned int start = Find(data, position, size, 0x02);
        if (start == size)
            break;
        if (size - start < BootloaderMode::Constants_t::nAckPacketSize)
        {
            nextOffset = start; // wait for the rest of the acknowledgement
            return false;
        }
        const unsigned char *packet = data + start;
        if (packet[1] == 'A' && packet[3] == 'F' && packet[4] == 'F' && packet[5] == '\n')
        {
            mode = Bootloader;
            command = BootloaderMode::Poke;
            ackCode = static_cast<BootloaderMode::AckCode_e>(packet[2]);
            nextOffset = start + BootloaderMode::Constants_t::nAckPacketSize;
            return true;
        }
        position = start + 1;
    }
    nextOffset = size;
    return false;
}

bool GatewayPacketParser::ParseBootloaderModePacket(const QByteArray &buffer, OperationMode_e &mode,
                                                    BootloaderMode::CommandId_e &command,
                                                    BootloaderMode::AckCode_e &ackCode)
{
    unsigned int nextOffset = 0;
    return ParseNextBootloaderModePacket(buffer, 0, mode, command, ackCode, nextOffset);
}
} // namespace K7V::Mivo
