#pragma once

#include "GatewayDevicePayload.h"

#include <QByteArray>

namespace K7V::Mivo
{
/// Reads what a Mivo gateway sends: application-mode packets, terminal-mode lines and bootloader
/// acknowledgements out of a receive buffer that may hold several packets, a partial one and noise,
/// and single broadcast datagrams. Stateless; callable from any thread; never reads past the input.
///
/// The `ParseNext...` operations look for the first valid packet at or after `offset`. On success they
/// fill the outputs and set `nextOffset` just past the packet. On failure the other outputs are left
/// alone and `nextOffset` is where the caller's bytes are still needed: the start of an incomplete
/// packet, or the buffer's end when nothing is worth keeping. The caller loops from each `nextOffset`
/// until a call returns false, then drops the bytes before the last `nextOffset`.
class GatewayPacketParser
{
public:
    GatewayPacketParser() = delete;

    static bool ParseNextApplicationModePacket(const QByteArray &buffer, unsigned int offset,
                                               GatewayDevicePayload::OperationMode_e &mode,
                                               GatewayDevicePayload::ApplicationMode::CommandId_e &command,
                                               unsigned short &transactionId, QByteArray &payload,
                                               unsigned int &nextOffset);
    /// The first valid packet from offset 0; what follows it is not looked at.
    static bool ParseApplicationModePacket(const QByteArray &buffer, GatewayDevicePayload::OperationMode_e &mode,
                                           GatewayDevicePayload::ApplicationMode::CommandId_e &command,
                                           unsigned short &transactionId, QByteArray &payload);

    /// True when `datagram` as a whole is one valid broadcast datagram. A "CR" or "CS" whose payload
    /// is shorter than its record is refused.
    static bool ParseBroadcastPacket(const QByteArray &datagram, GatewayDevicePayload::Broadcast::CommandId_e &command,
                                     unsigned short &transactionId, QByteArray &payload);

    /// A line from '$' to its carriage return; `value` is the value text (empty for "$RR").
    static bool ParseNextTerminalModePacket(const QByteArray &buffer, unsigned int offset,
                                            GatewayDevicePayload::OperationMode_e &mode,
                                            GatewayDevicePayload::TerminalMode::CommandId_e &command,
                                            unsigned short &reg, QByteArray &value, unsigned int &nextOffset);
    static bool ParseTerminalModePacket(const QByteArray &buffer, GatewayDevicePayload::OperationMode_e &mode,
                                        GatewayDevicePayload::TerminalMode::CommandId_e &command, unsigned short &reg,
                                        QByteArray &value);

    /// The bootloader's six-byte acknowledgement: 0x02, 'A', code, 'F', 'F', line feed.
    static bool ParseNextBootloaderModePacket(const QByteArray &buffer, unsigned int offset,
                                              GatewayDevicePayload::OperationMode_e &mode,
                                              GatewayDevicePayload::BootloaderMode::CommandId_e &command,
                                              GatewayDevicePayload::BootloaderMode::AckCode_e &ackCode,
                                              unsigned int &nextOffset);
    static bool ParseBootloaderModePacket(const QByteArray &buffer, GatewayDevicePayload::OperationMode_e &mode,
                                          GatewayDevicePayload::BootloaderMode::CommandId_e &command,
                                          GatewayDevicePayload::BootloaderMode::AckCode_e &ackCode);
};
} // namespace K7V::Mivo
