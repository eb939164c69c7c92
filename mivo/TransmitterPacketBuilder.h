#pragma once

#include "TransmitterDevicePayload.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace K7V::Mivo
{
/// Builds the frames the host sends to Mivo transmitters. Stateless: every operation is static and
/// may run on any thread. Every frame ends with the trailer 0xFFFF ("no checksum"). A builder that
/// refuses returns an empty byte array, and the caller sends nothing.
///
/// The trailing arguments of the frame builders are always: source id (the host is 0), destination
/// id (a transmitter, a group 0xFF00-0xFF0F or 0xFFFF for all), transaction id, the session link id
/// and whether the transmitter is secured (only a secured frame carries the link id, masked).
class TransmitterPacketBuilder
{
public:
    using CommandId_e = TransmitterDevicePayload::CommandId_e;
    using PropertyId_e = TransmitterDevicePayload::PropertyId_e;
    using ProductId_e = TransmitterDevicePayload::ProductId_e;
    using Heartbeat_t = TransmitterDevicePayload::Packet::Payload::Heartbeat_t;
    using SecuredHeader_t = TransmitterDevicePayload::Packet::Frame::SecuredHeader_t;

    TransmitterPacketBuilder() = delete;

    /// Replaces `header` with the 12 header bytes for a payload of `payloadSize` bytes.
    static void BuildFrameHeader(QByteArray &header, const CommandId_e &command, qsizetype payloadSize,
                                 quint16 sourceId, quint16 destinationId, quint16 transactionId, quint16 linkId,
                                 bool secured);
    /// Writes the masked link id into bytes 1 and 10; transaction and destination id must be set.
    static void ScrambleLinkId(SecuredHeader_t &header, quint16 linkId);
    /// Header, payload and the trailer 0xFF 0xFF.
    static QByteArray BuildFramePacket(const CommandId_e &command, const QByteArray &payload, quint16 sourceId,
                                       quint16 destinationId, quint16 transactionId, quint16 linkId, bool secured);

    static QByteArray BuildIdentifyMePayload();
    /// New link id (16 bits) and the RF channel (8 bits) of the gateway that hears the transmitter best.
    static QByteArray BuildLinkIdSetPayload(quint16 newLinkId, quint8 rfChannel);
    static QByteArray BuildPowerModeSetPayload(quint8 powerMode);
    static QByteArray BuildMuteModeSetPayload(quint8 muteMode);
    /// 0x0B and the name in 16 Latin-1 bytes (cut or zero-filled); empty for a product without names.
    static QByteArray BuildConfigSetNamePayload(const ProductId_e &productId, const QString &name);
    /// The id byte and the value in the id's width (1, 2 or 4 bytes, big-endian). An unknown id
    /// gives the id byte alone.
    static QByteArray BuildConfigSetPropertyPayload(const PropertyId_e &propertyId, const QVariant &value);

    static QByteArray BuildIdentifyMePacket(quint16 sourceId, quint16 destinationId, quint16 transactionId,
                                            quint16 linkId, bool secured);
    /// Refuses a group or all-transmitter destination.
    static QByteArray BuildIdentifyMeFramePacket(quint16 sourceId, quint16 destinationId, quint16 transactionId,
                                                 quint16 linkId, bool secured);
    static QByteArray BuildLinkIdSetPacket(quint16 newLinkId, quint8 rfChannel, quint16 sourceId, quint16 destinationId,
                                           quint16 transactionId, quint16 linkId, bool secured);
    /// Refuses a group or all-transmitter destination.
    static QByteArray BuildLinkIdSetFramePacket(quint16 newLinkId, quint8 rfChannel, quint16 sourceId,
                                                quint16 destinationId, quint16 transactionId, quint16 linkId,
                                                bool secured);
    /// Power and mute frames may go to a group.
    static QByteArray BuildPowerModeSetPacket(quint8 powerMode, quint16 sourceId, quint16 destinationId,
                                              quint16 transactionId, quint16 linkId, bool secured);
    static QByteArray BuildPowerModeSetFramePacket(quint8 powerMode, quint16 sourceId, quint16 destinationId,
                                                   quint16 transactionId, quint16 linkId, bool secured);
    static QByteArray BuildMuteModeSetPacket(quint8 muteMode, quint16 sourceId, quint16 destinationId,
                                             quint16 transactionId, quint16 linkId, bool secured);
    static QByteArray BuildMuteModeSetFramePacket(quint8 muteMode, quint16 sourceId, quint16 destinationId,
                                                  quint16 transactionId, quint16 linkId, bool secured);
    static QByteArray BuildConfigSetNamePacket(const QString &name, const ProductId_e &productId, quint16 sourceId,
                                               quint16 destinationId, quint16 transactionId, quint16 linkId,
                                               bool secured);
    static QByteArray BuildConfigSetPropertyPacket(const PropertyId_e &propertyId, const QVariant &value,
                                                   quint16 sourceId, quint16 destinationId, quint16 transactionId,
                                                   quint16 linkId, bool secured);
    /// A ConfigSet for one attribute key ("name", "frequency", ...). Refuses a group destination
    /// (warning) and a key that no property carries (silently).
    static QByteArray BuildConfigSetFramePacket(const QString &key, const QVariant &value, const ProductId_e &productId,
                                                quint16 sourceId, quint16 destinationId, quint16 transactionId,
                                                quint16 linkId, bool secured);
    /// A heartbeat in the record of its product: 85 bytes for product 1, 84 for 3, 4 and 98.
    static QByteArray BuildHeartbeatFramePacket(const Heartbeat_t *pHeartbeat, quint16 sourceId, quint16 destinationId,
                                                quint16 transactionId, quint16 linkId, bool secured);
};
} // namespace K7V::Mivo
