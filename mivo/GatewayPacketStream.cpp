/*
 * Collects the raw bytes of one link and turns them into handler calls, one per complete packet.
 * Append adds bytes at the end; a parse call walks the buffer with an offset that the packet
 * parser moves on, and Consume then removes everything before that offset. What stays is the start
 * of an incomplete packet, which the next Append completes.
 */
#include "GatewayPacketStream.h"

#include "GatewayPacketParser.h"
#include "UtilsLogging.h"

namespace K7V::Mivo
{
using namespace GatewayDevicePayload;

void GatewayPacketStream::Append(const QByteArray &bytes)
{
    LimitSize();
    m_incomingBuffer.append(bytes);
}

int GatewayPacketStream::ParseApplicationModePackets(OperationMode_e &mode, const ApplicationModeHandler_t &handler)
{
    int count = 0;
    unsigned int offset = 0;
    {
        // Shares the buffer's data without copying it. The inner scope ends this second reference
        // before Consume, so that remove() can work in place instead of detaching a copy.
        const QByteArray bytes = m_incomingBuffer;
        while (true)
        {
            ApplicationMode::CommandId_e command{};
            unsigned short transactionId = 0;
            QByteArray payload;
            // The offset is input and output at once, and a failed call moves it too. With a
            // 12-byte packet and 8 bytes of a second one, it ends at 12 and Consume leaves 8
            // bytes.
            if (!GatewayPacketParser::ParseNextApplicationModePacket(bytes, offset, mode, command, transactionId,
                                                                     payload, offset))
                break;
            ++count;
            if (handler)
                handler(command, transactionId, payload);
        }
    }
    Consume(offset);
    return count;
}

int GatewayPacketStream::ParseTerminalModePackets(OperationMode_e &mode, const TerminalModeHandler_t &handler)
{
    int count = 0;
    unsigned int offset = 0;
    {
        const QByteArray bytes = m_incomingBuffer;
        while (true)
        {
            TerminalMode::CommandId_e command{};
            unsigned short reg = 0;
            QByteArray value;
            if (!GatewayPacketParser::ParseNextTerminalModePacket(bytes, offset, mode, command, reg, value, offset))
                break;
            ++count;
            if (handler)
                handler(command, reg, value);
        }
    }
    Consume(offset);
    return count;
}

int GatewayPacketStream::ParseBootloaderModePackets(OperationMode_e &mode, const BootloaderModeHandler_t &handler)
{
    int count = 0;
    unsigned int offset = 0;
    {
        const QByteArray bytes = m_incomingBuffer;
        while (true)
        {
            BootloaderMode::CommandId_e command{};
            BootloaderMode::AckCode_e ackCode{};
            if (!GatewayPacketParser::ParseNextBootloaderModePacket(bytes, offset, mode, command, ackCode, offset))
                break;
            ++count;
            if (handler)
                handler(command, ackCode);
        }
    }
    Consume(offset);
    return count;
}

void GatewayPacketStream::Clear()
{
    m_incomingBuffer.clear();
}

void GatewayPacketStream::Consume(unsigned int offset)
{
    if (offset > 0)
        m_incomingBuffer.remove(0, offset);
    LimitSize();
}

void GatewayPacketStream::LimitSize()
{
    // Signed arithmetic keeps a short buffer negative instead of wrapping. With 70000 bytes held,
    // 70000 - 65536 = 4464 bytes go from the front.
    const qsizetype excess = m_incomingBuffer.size() - qsizetype(s_nMaxBufferSize);
    if (excess <= 0)
        return;
    Utils::LogWarning({QStringLiteral("Gateway receive buffer is full, dropping the oldest bytes"),
                       QString::number(excess)});
    m_incomingBuffer.remove(0, excess);
}
} // namespace K7V::Mivo
