#pragma once

#include "GatewayDevicePayload.h"

#include <QByteArray>

#include <functional>

namespace K7V::Mivo
{
/// The bytes received from one gateway link that no parser has consumed yet. Each parse call hands
/// every complete packet of the buffer to its handler, drops what was consumed or worthless and keeps
/// an incomplete packet for the next call, so the packets found do not depend on how the bytes were
/// split when they arrived. The buffer never holds more than `s_nMaxBufferSize` bytes between calls:
/// the oldest bytes beyond that are dropped with a warning (an application-mode packet is at most
/// 65535 bytes, so a complete one is never lost that way).
///
/// Not thread-safe: the owner serialises access. A handler must not call back into the stream.
class GatewayPacketStream
{
public:
    static constexpr unsigned int s_nMaxBufferSize = 64 * 1024;

    using ApplicationModeHandler_t =
        std::function<void(GatewayDevicePayload::ApplicationMode::CommandId_e command, unsigned short transactionId,
                           const QByteArray &payload)>;
    using TerminalModeHandler_t = std::function<void(GatewayDevicePayload::TerminalMode::CommandId_e command,
                                                     unsigned short reg, const QByteArray &value)>;
    using BootloaderModeHandler_t = std::function<void(GatewayDevicePayload::BootloaderMode::CommandId_e command,
                                                       GatewayDevicePayload::BootloaderMode::AckCode_e ackCode)>;

    /// Appends received bytes. Bytes held from before beyond the limit are dropped first, so the
    /// buffer stays bounded even when nothing parses it.
    void Append(const QByteArray &bytes);

    /// Parse loops: call the handler once per packet, in order, and set `mode` to the confirmed mode
    /// when a packet was found. Return the number of packets handled.
    int ParseApplicationModePackets(GatewayDevicePayload::OperationMode_e &mode,
                                    const ApplicationModeHandler_t &handler);
    int ParseTerminalModePackets(GatewayDevicePayload::OperationMode_e &mode, const TerminalModeHandler_t &handler);
    int ParseBootloaderModePackets(GatewayDevicePayload::OperationMode_e &mode,
                                   const BootloaderModeHandler_t &handler);

    /// The bytes held for the next call.
    const QByteArray &GetBuffer() const { return m_incomingBuffer; }
    void Clear();

private:
    void Consume(unsigned int offset);
    void LimitSize();

    QByteArray m_incomingBuffer;
};
} // namespace K7V::Mivo
