/*
 * Builds the datagrams for an EM373x receiver as byte arrays; nothing is sent or kept here. Apart
 * from the multicast query, which is a raw DNS question, a packet is a serialised header followed
 * by a payload. Configuration requests, whether they read or change something, fill a Config_t and
 * pass through BuildConfigSetPacket to BuildConfigPacket, while stream and flash requests go
 * through Frame. The channel is carried by the packet id in the header, which the Get...PacketId
 * methods look up from the channel's text id.
 */
#include "Em373xReceiverPacketBuilder.h"

#include "Utils.h"

#include <QMap>
#include <QtEndian>

namespace
{
using namespace K7V::Em373x::DevicePayload;
using Packet::Frame::Header_t;
using Packet::Frame::RawHeader_t;
using Packet::Payload::Config_t;
using Packet::Payload::Constants_t;
using Packet::Payload::RawConfig_t;
using Packet::Payload::RawStreamConfig_t;
using Packet::Payload::StreamConfig_t;

const QString s_sInvalidChannelId = QStringLiteral("Invalid channel ID");
const QString s_sInvalidBankSize = QStringLiteral("Invalid User Frequency Bank array size");

using PacketIdMap_t = QMap<QString, quint32>;

// Channel ids match as exact text. An unknown one is logged and gives 0, which the builders put
// into the header like a real id, so callers have to pass "1" or "2" to address a channel.
quint32 LookUp(const PacketIdMap_t &map, const QString &channelId)
{
    const auto it = map.constFind(channelId);
    if (it != map.constEnd())
        return it.value();
    K7V::Utils::LogWarning({s_sInvalidChannelId, channelId});
    return 0;
}

// Sets only the two ids; the other header fields, length among them, keep the defaults of
// Header_t.
QByteArray Frame(quint32 packetId, quint32 requesterId, const QByteArray &payload)
{
    Header_t header;
    header.packetId = packetId;
    header.requesterId = requesterId;
    return RawHeader_t(header).ToByteArray() + payload;
}
} // namespace

namespace K7V::Em373x
{
QByteArray ReceiverPacketBuilder::BuildMulticastQueryPacket()
{
    // Id 0, flags 0, one question, no records; the name's labels end with a zero byte; PTR, IN.
    QByteArray query = QByteArray::fromHex("000000000001000000000000");
    // The bytes go in unchanged, so the array must already hold length-prefixed labels without the
    // closing zero, which the next append supplies.
    query.append(reinterpret_cast<const char *>(UdpConstants_t::abServiceName.data()),
                 qsizetype(UdpConstants_t::abServiceName.size()));
    query.append(QByteArray::fromHex("00000C0001"));
    return query;
}

QByteArray ReceiverPacketBuilder::BuildServiceCommandVersionQueryPacket()
{
    // Zero filling defines every byte not written below. The size must be at least 1038, since the
    // last write is at index 1037.
    QByteArray payload(Constants_t::nVersionQueryPayloadSize, '\0');
    const QByteArray text = Constants_t::sVersionQueryCommand.toLatin1();
    // The text's length goes little-endian into bytes 2 and 3, ahead of the text at byte 4: 10
    // characters would give 0A 00.
    qToLittleEndian<quint16>(quint16(text.size()), payload.data() + 2);
    Utils::ConvertAndFill(Constants_t::sVersionQueryCommand, reinterpret_cast<unsigned char *>(payload.data() + 4),
                          Constants_t::nVersionQueryTextAreaSize);
    payload[1035] = 1;
    payload[1036] = 1;
    payload[1037] = 1;

    Header_t header;
    header.packetId = Packet::ServiceCommandVersionQuery;
    // The length counts header and payload together, so it has to be set before the header is
    // serialised.
    header.length = quint16(RawHeader_t::nSize + payload.size());
    return RawHeader_t(header).ToByteArray() + payload;
}

QByteArray ReceiverPacketBuilder::BuildConfigQueryPacket(quint32 requesterId, const QString &channelId)
{
    // A query is an ordinary configuration packet with queryFlag set; no change flag is raised
    // here, and the remaining fields keep their defaults.
    Config_t config;
    config.queryFlag = 1;
    return BuildConfigSetPacket(requesterId, channelId, &config);
}

// A null `pConfig` sends a default configuration. The configuration is copied during the call, so
// callers can pass the address of a local.
QByteArray ReceiverPacketBuilder::BuildConfigSetPacket(quint32 requesterId, const QString &channelId,
                                                       const Config_t *pConfig)
{
    Header_t header;
    header.packetId = GetConfigRequestPacketId(channelId);
    header.requesterId = requesterId;
    return BuildConfigPacket(&header, pConfig);
}

QByteArray ReceiverPacketBuilder::BuildSetFrequencyPacket(quint32 requesterId, const QString &channelId,
                                                          quint32 frequency, quint8 param1, quint8 param2)
{
    Config_t config;
    config.frequency = frequency;
    config.frequencyParam1 = param1;
    config.frequencyParam2 = param2;
    // Each value written above has its own change flag; a field added to this request needs its
    // flag raised too.
    config.changeFlags[Packet::Payload::FrequencyChanged] = true;
    config.changeFlags[Packet::Payload::FrequencyParam2Changed] = true;
    config.changeFlags[Packet::Payload::FrequencyParam1Changed] = true;
    return BuildConfigSetPacket(requesterId, channelId, &config);
}

QByteArray ReceiverPacketBuilder::BuildSetUserFreqBankPacket(quint32 requesterId, const QString &channelId,
                                                             const QByteArray &bank)
{
    // The size must match exactly, because std::copy writes as many bytes as `bank` holds into the
    // configuration's array. A shorter, longer or empty bank gives an empty array instead of a
    // packet, which callers need to check for.
    if (bank.size() != RawConfig_t::nUserFreqBankSize)
    {
        Utils::LogWarning({s_sInvalidBankSize, QString::number(bank.size())});
        return QByteArray();
    }
    Config_t config;
    std::copy(bank.cbegin(), bank.cend(), config.userFreqBank.begin());
    config.changeFlags[Packet::Payload::UserFreqBankChanged] = true;
    return BuildConfigSetPacket(requesterId, channelId, &config);
}

QByteArray ReceiverPacketBuilder::BuildStreamConfigSetPacket(quint32 requesterId, const QString &channelId,
                                                             const StreamConfig_t *pConfig)
{
    // Null stands for a default-constructed stream configuration.
    const StreamConfig_t config = pConfig ? *pConfig : StreamConfig_t();
    return Frame(GetStreamRequestPacketId(channelId), requesterId, RawStreamConfig_t(config).ToByteArray());
}

QByteArray ReceiverPacketBuilder::BuildFlashCommandPacket(quint32 requesterId, const QString &channelId)
{
    // The payload is the same for both channels; only the packet id tells them apart. QByteArray
    // makes its own copy of the constant bytes.
    const auto &payload = Constants_t::abFlashCommandPayload;
    return Frame(GetFlashCommandPacketId(channelId), requesterId,
                 QByteArray(reinterpret_cast<const char *>(payload.data()), qsizetype(payload.size())));
}

// Either pointer may be null, and a default-constructed value then takes its place.
QByteArray ReceiverPacketBuilder::BuildConfigPacket(const Header_t *pHeader, const Config_t *pConfig)
{
    const Header_t header = pHeader ? *pHeader : Header_t();
    const Config_t config = pConfig ? *pConfig : Config_t();
    return RawHeader_t(header).ToByteArray() + RawConfig_t(config).ToByteArray();
}

quint32 ReceiverPacketBuilder::GetConfigRequestPacketId(const QString &channelId)
{
    static const PacketIdMap_t map{{QStringLiteral("1"), Packet::ConfigRequestChannel1},
                                   {QStringLiteral("2"), Packet::ConfigRequestChannel2}};
    return LookUp(map, channelId);
}

quint32 ReceiverPacketBuilder::GetStreamRequestPacketId(const QString &channelId)
{
    static const PacketIdMap_t map{{QStringLiteral("1"), Packet::StreamRequestChannel1},
                                   {QStringLiteral("2"), Packet::StreamRequestChannel2}};
    return LookUp(map, channelId);
}

quint32 ReceiverPacketBuilder::GetFlashCommandPacketId(const QString &channelId)
{
    static const PacketIdMap_t map{{QStringLiteral("1"), Packet::FlashCommandChannel1},
                                   {QStringLiteral("2"), Packet::FlashCommandChannel2}};
    return LookUp(map, channelId);
}

// "2" gives FrequencyBankRequestChannel2, while "3" logs a warning and gives 0.
quint32 ReceiverPacketBuilder::GetFrequencyBankRequestPacketId(const QString &channelId)
{
    static const PacketIdMap_t map{{QStringLiteral("1"), Packet::FrequencyBankRequestChannel1},
                                   {QStringLiteral("2"), Packet::FrequencyBankRequestChannel2}};
    return LookUp(map, channelId);
}
} // namespace K7V::Em373x
