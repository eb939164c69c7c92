#pragma once

#include "GatewayDevicePayload.h"

#include <QByteArray>

namespace K7V::Mivo
{
/// Builds what the host (and the simulated gateway) sends to a Mivo gateway: application-mode
/// packets, broadcast datagrams and terminal-mode and bootloader-mode lines. Stateless; callable from
/// any thread. The caller chooses every transaction id. A builder that refuses returns an empty array.
class GatewayPacketBuilder
{
public:
    GatewayPacketBuilder() = delete;

    // Application mode: 0x02, length, 0x02, transaction id, command, payload, CRC-16/XMODEM.

    /// The frame around `size` bytes of `payload` (none when `size` is 0).
    static QByteArray BuildApplicationModePacket(const GatewayDevicePayload::ApplicationMode::CommandId_e &command,
                                                 const unsigned char *payload, unsigned short size,
                                                 unsigned short transactionId);
    static QByteArray BuildConfigQueryPacket(unsigned short transactionId);
    static QByteArray BuildConfigSetPacket(const GatewayDevicePayload::Packet::Payload::Config_t *config,
                                           unsigned short transactionId);
    static QByteArray BuildConfigReplyPacket(const GatewayDevicePayload::Packet::Payload::Config_t *config,
                                             unsigned short transactionId);
    static QByteArray BuildTransmitterMessageKillPacket(
        const GatewayDevicePayload::Packet::Payload::MessageKill_t *messageKill, unsigned short transactionId);
    static QByteArray BuildSetTerminalModePacket(unsigned short transactionId);
    static QByteArray BuildSetBootloaderModePacket(unsigned short transactionId);
    static QByteArray BuildMetricsQueryPacket(unsigned short transactionId);
    static QByteArray BuildMetricsReplyPacket(const GatewayDevicePayload::Packet::Payload::Metrics_t *metrics,
                                              unsigned short transactionId);
    /// Hands a transmitter frame to the gateway, which sends it on air for `expiry` seconds.
    static QByteArray BuildTransmitterLoadMessagePacket(const QByteArray &frame, unsigned short transactionId,
                                                        unsigned char expiry);
    /// The gateway's relay of a frame it heard, with the RSSI it heard it at.
    static QByteArray BuildTransmitterReplyMessagePacket(const QByteArray &frame, unsigned short transactionId,
                                                         signed char rssi);

    // Broadcast datagram: "V3V3", length, transaction id, 0x00, command, payload, CRC-16/XMODEM.

    static QByteArray BuildBroadcastPacket(const GatewayDevicePayload::Broadcast::CommandId_e &command,
                                           const unsigned char *payload, unsigned short size,
                                           unsigned short transactionId);
    /// The discovery probe; every gateway that hears it answers with a "CR".
    static QByteArray BuildBroadcastConfigQueryPacket(unsigned short transactionId);
    static QByteArray BuildBroadcastConfigSetPacket(
        const GatewayDevicePayload::Packet::Payload::BroadcastConfigSet_t *config, unsigned short transactionId);
    static QByteArray BuildBroadcastConfigReplyPacket(
        const GatewayDevicePayload::Packet::Payload::BroadcastConfigReply_t *config, unsigned short transactionId);
    /// Restarts every gateway that hears it.
    static QByteArray BuildBroadcastRebootPacket(unsigned short transactionId);

    // Terminal mode: text lines ended by a carriage return.

    static QByteArray BuildTerminalModePacket(const GatewayDevicePayload::TerminalMode::CommandId_e &command,
                                              const GatewayDevicePayload::TerminalMode::Register_e &reg,
                                              unsigned char value);
    /// "$RR n"; for the operation-mode register it is the probe and keep-alive of terminal mode.
    static QByteArray BuildReadRegisterPacket(const GatewayDevicePayload::TerminalMode::Register_e &reg);
    static QByteArray BuildWriteRegisterPacket(const GatewayDevicePayload::TerminalMode::Register_e &reg,
                                               unsigned char value);
    /// Writes 0 to the operation-mode register: back to application mode.
    static QByteArray BuildSetApplicationModePacket();

    // Bootloader mode.

    /// 0x02 followed by `size` bytes of `data`.
    static QByteArray BuildBootloaderModePacket(const GatewayDevicePayload::BootloaderMode::CommandId_e &command,
                                                const unsigned char *data, unsigned short size);
    /// The bootloader probe, 0x02 and "S0030000FC\n": tells whether the gateway is in bootloader
    /// mode and keeps that mode's link alive.
    static QByteArray BuildDummyPacket();
};
} // namespace K7V::Mivo
