#pragma once

#include "DevicePayload.h"
#include "TransmitterDevicePayload.h"

#include <QByteArray>
#include <QString>

namespace K7V::Mivo
{
/// Reads the frames Mivo transmitters send, as the gateways relay them. Stateless: every operation
/// is static and may run on any thread. A parser that rejects its input returns false, logs one
/// debug line and leaves its output arguments as they were; nothing reads past the input.
class TransmitterPacketParser
{
public:
    using CommandId_e = TransmitterDevicePayload::CommandId_e;
    using Heartbeat_t = TransmitterDevicePayload::Packet::Payload::Heartbeat_t;
    using SecuredHeader_t = TransmitterDevicePayload::Packet::Frame::SecuredHeader_t;

    TransmitterPacketParser() = delete;

    /// The transaction id and the unmasked link id of a secured header.
    static void UnscrambleLinkId(const SecuredHeader_t &header, quint16 &transactionId, quint16 &linkId);

    /// Accepts a frame of at least 14 bytes whose trailer is 0xFFFF or the CRC-16/XMODEM of the
    /// rest, of type 2 (plain), 3 (secured) or 6/7 (no command: command 0, empty payload, the
    /// other outputs untouched). The link id is 0 for a plain frame.
    static bool ParseFramePacket(const QByteArray &frame, CommandId_e &command, quint16 &transactionId, quint16 &linkId,
                                 bool &secured, QByteArray &payload);

    /// Splits a gateway's relay (lead byte, RSSI, frame, two trailing bytes) received from the
    /// gateway `senderId`; the gateway id is the sender.
    static bool ParseGatewayRelayPayload(const QByteArray &data, const QString &senderId, QString &gatewayId,
                                         qint8 &rssi, QByteArray &frame);
    /// The same for a relayed device payload: its bytes, sent by the gateway named as its source.
    static bool ParseGatewayRelayPayload(const DevicePayload::Ptr_t &pPayload, QString &gatewayId, qint8 &rssi,
                                         QByteArray &frame);

    /// True when a gateway's relay (lead byte, RSSI, frame, two trailing bytes) carries a plain or
    /// secured heartbeat frame, by its header alone: the frame's checksum is not checked.
    static bool IsHeartbeatRelay(const QByteArray &relayData);

    /// Decodes a heartbeat payload in the record of its product (byte 0): 85 bytes for product 1,
    /// 84 for products 3, 4 and 98. A payload shorter than its record is refused; bytes beyond the
    /// record are ignored. `deviceId` only names the transmitter in the log lines.
    static bool ParseHeartbeatPayload(const QByteArray &payload, Heartbeat_t &heartbeat,
                                      const QString &deviceId = QString());
};
} // namespace K7V::Mivo
