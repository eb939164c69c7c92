#pragma once

#include "Em373xDevicePayload.h"

#include <QByteArray>
#include <QString>

namespace K7V::Em373x
{
/// Builds every packet the system sends to an EM373x receiver: the frame header followed by the
/// payload, and the mDNS query that finds receivers. Stateless apart from the channel id tables,
/// which are filled once; callable from any thread. A builder never fails: an unknown channel id
/// gives packet id 0 and a warning, a bank that is not 240 bytes an empty array and a warning.
class ReceiverPacketBuilder
{
public:
    ReceiverPacketBuilder() = delete;

    /// The 53-byte PTR query for "_em373x._sub._sennheiser._udp.local".
    static QByteArray BuildMulticastQueryPacket();
    /// 1069 bytes, requester id 0, "[servicecommand]version".
    static QByteArray BuildServiceCommandVersionQueryPacket();
    /// A zero configuration with the query flag: the receiver answers with the channel's configuration.
    static QByteArray BuildConfigQueryPacket(quint32 requesterId, const QString &channelId);
    static QByteArray BuildConfigSetPacket(quint32 requesterId, const QString &channelId,
                                           const DevicePayload::Packet::Payload::Config_t *pConfig);
    static QByteArray BuildSetFrequencyPacket(quint32 requesterId, const QString &channelId, quint32 frequency,
                                              quint8 param1, quint8 param2);
    /// Empty (and a warning) unless `bank` is 240 bytes.
    static QByteArray BuildSetUserFreqBankPacket(quint32 requesterId, const QString &channelId,
                                                 const QByteArray &bank);
    static QByteArray BuildStreamConfigSetPacket(quint32 requesterId, const QString &channelId,
                                                 const DevicePayload::Packet::Payload::StreamConfig_t *pConfig);
    static QByteArray BuildFlashCommandPacket(quint32 requesterId, const QString &channelId);

    /// 31 header bytes and 333 configuration bytes.
    static QByteArray BuildConfigPacket(const DevicePayload::Packet::Frame::Header_t *pHeader,
                                        const DevicePayload::Packet::Payload::Config_t *pConfig);

    /// The channel's packet ids; 0 and the warning "Invalid channel ID" for a channel other than
    /// "1" and "2".
    static quint32 GetConfigRequestPacketId(const QString &channelId);
    static quint32 GetStreamRequestPacketId(const QString &channelId);
    static quint32 GetFlashCommandPacketId(const QString &channelId);
    static quint32 GetFrequencyBankRequestPacketId(const QString &channelId);
};
} // namespace K7V::Em373x
