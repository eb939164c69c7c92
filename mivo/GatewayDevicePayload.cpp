/*
 * Converts gateway payloads between byte arrays, raw records laid out as sent, and records with
 * ordinary numbers and QStrings. Decoding goes from bytes to a raw record and then through a
 * CopyXxx function into the record; encoding builds the raw record from a pointer to the record
 * through the same function. The constructors taking QVariants fill a record from loose values
 * without touching byte order, which changes only in the copy step.
 */
#include "GatewayDevicePayload.h"

#include "UtilsBytes.h"

#include <algorithm>
#include <cstring>

namespace K7V::Mivo::GatewayDevicePayload::Packet::Payload
{
namespace
{
// A number cut to the width of its field: values that are not numbers count as 0.
template <typename T> T ToUnsigned(const QVariant &value)
{
    // The cast keeps the low bits and does not clamp: 300 for a one-byte field becomes 44, and
    // 65537 for a two-byte field becomes 1.
    return static_cast<T>(value.toULongLong());
}

// A fixed text field: Latin-1 up to the first zero byte, at most the field's size.
template <std::size_t N> QString FromField(const unsigned char (&field)[N])
{
    const auto *text = reinterpret_cast<const char *>(field);
    // Without a zero byte, find returns the end and the length is N, so a completely filled field
    // is read whole and never beyond its end.
    const auto length = std::find(text, text + N, '\0') - text;
    return QString::fromLatin1(text, length);
}

template <std::size_t N> void ToField(const QString &text, unsigned char (&field)[N])
{
    // N is deduced from the array, so the size handed on cannot differ from the field's real size.
    Utils::ConvertAndFill(text, field, N);
}

// Reads a raw record from the start of `bytes`; what the array lacks stays zero.
template <typename Raw> Raw RawFromBytes(const QByteArray &bytes)
{
    Raw raw;
    // The smaller size bounds the copy on both sides: a short array is not read past its end, and
    // bytes beyond the record are ignored. The cast to void states that writing bytes over a type
    // with constructors is intended.
    std::memcpy(static_cast<void *>(&raw), bytes.constData(),
                std::min<std::size_t>(sizeof(Raw), static_cast<std::size_t>(bytes.size())));
    return raw;
}

QString MacFromBytes(const unsigned char (&mac)[6])
{
    // The explicit length matters because an address may contain zero bytes, at which a QByteArray
    // built from the pointer alone would stop.
    return Utils::MacAddressFromBytes(QByteArray(reinterpret_cast<const char *>(mac), sizeof(mac)));
}

// Six zero bytes for a text that is not six hexadecimal parts joined by ":".
void MacToBytes(const QString &text, unsigned char (&mac)[6])
{
    const QByteArray bytes = Utils::MacAddressFromString(text);
    // Cleared first because the conversion may give fewer than six bytes; those it does not supply
    // then stay zero.
    std::memset(mac, 0, sizeof(mac));
    std::memcpy(mac, bytes.constData(), std::min<std::size_t>(sizeof(mac), static_cast<std::size_t>(bytes.size())));
}

// A record decoded from the raw record at the start of `bytes`.
template <typename Record, typename Raw> Record FromBytes(const QByteArray &bytes)
{
    const auto raw = RawFromBytes<Raw>(bytes);
    // The raw record lives only until this returns, so the constructor must copy what it needs and
    // not keep the pointer.
    return Record(&raw);
}

// Each record and its raw twin convert into one another through one `CopyXxx(to, from)` that
// serves both ways round. A multi-byte number changes byte order, the same exchange either way (a
// packed field is passed by value); a text changes between a fixed Latin-1 field and a QString.
template <typename T> T Swapped(T value)
{
    // The exchange happens at the width of the source field, so both twins must declare a number
    // equally wide: 0x0102 becomes 0x0201 as two bytes but 0x02010000 as four.
    return Utils::SwapBytes(value);
}

template <std::size_t N> void CopyText(QString &to, const unsigned char (&from)[N])
{
    to = FromField(from);
}

// The argument types pick the direction: an array source is decoded by the overload above, a
// QString source is encoded by this one. That is what lets one CopyXxx body serve both ways.
template <std::size_t N> void CopyText(unsigned char (&to)[N], const QString &from)
{
    ToField(from, to);
}

void CopyMac(QString &to, const unsigned char (&from)[6])
{
    to = MacFromBytes(from);
}

void CopyMac(unsigned char (&to)[6], const QString &from)
{
    MacToBytes(from, to);
}

// A new field must have the same name in both twins and be added here once. If a multi-byte field
// is copied without Swapped, a round trip still gives the right value because both directions are
// wrong alike, so test it against the raw bytes.
template <typename To, typename From> void CopyConfig(To &to, const From &from)
{
    CopyText(to.name, from.name);
    to.rfChannel = from.rfChannel;
    to.rfPower = from.rfPower;
    to.retryCount = from.retryCount;
    to.retryInterval = Swapped(from.retryInterval);
    to.ethernetDisconnectOnIdle = from.ethernetDisconnectOnIdle;
    to.ethernetIdleDisconnectTime = Swapped(from.ethernetIdleDisconnectTime);
    to.visibleTransmitterExpireTime = Swapped(from.visibleTransmitterExpireTime);
    to.backlightEnable = from.backlightEnable;
}

template <typename To, typename From> void CopyMetrics(To &to, const From &from)
{
    // Built from a single byte in this record, hence no exchange; the broadcast reply has a
    // two-byte productId, which is swapped there.
    to.productId = from.productId;
    to.hardwareVersion = from.hardwareVersion;
    to.firmwareVersion = Swapped(from.firmwareVersion);
    to.serialNumber = Swapped(from.serialNumber);
    to.txMessagesInQueue = Swapped(from.txMessagesInQueue);
    to.visibleTransmitters = Swapped(from.visibleTransmitters);
}

// The network settings that lead both broadcast records.
template <typename To, typename From> void CopyNetworkSettings(To &to, const From &from)
{
    // Shared by the set and reply records, so a change here alters both. The MAC address changes
    // between text and six bytes, while the IP addresses are four-byte numbers and are swapped.
    CopyMac(to.macAddress, from.macAddress);
    to.ipAddress = Swapped(from.ipAddress);
    to.subnetMask = Swapped(from.subnetMask);
    to.gatewayIp = Swapped(from.gatewayIp);
    to.dnsIp = Swapped(from.dnsIp);
    to.useDhcp = from.useDhcp;
    CopyText(to.name, from.name);
}

template <typename To, typename From> void CopyBroadcastConfigReply(To &to, const From &from)
{
    CopyNetworkSettings(to, from);
    to.productId = Swapped(from.productId);
    CopyText(to.modelName, from.modelName);
    to.serialNumber = Swapped(from.serialNumber);
    // The version parts are separate bytes here and need no exchange, unlike the single two-byte
    // firmwareVersion in CopyMetrics.
    to.firmwareVersionMajor = from.firmwareVersionMajor;
    to.firmwareVersionMinor = from.firmwareVersionMinor;
    to.firmwareVersionRevision = from.firmwareVersionRevision;
    to.hardwareVersion = from.hardwareVersion;
    to.reserved = from.reserved;
}
} // namespace

// --- Config -------------------------------------------------------------------------------------

RawConfig_t::RawConfig_t(const Config_t *config)
{
    // A null pointer skips the copy, so the raw record can also be built with nothing to encode.
    if (config)
        CopyConfig(*this, *config);
}

// In the initialisers the name outside the parentheses is the member and the one inside is the
// parameter. The text is kept at full length here; the fixed field size applies only when ToField
// encodes it.
Config_t::Config_t(const QVariant &name, const QVariant &rfChannel, const QVariant &rfPower, const QVariant &retryCount,
                   const QVariant &retryInterval, const QVariant &ethernetDisconnectOnIdle,
                   const QVariant &ethernetIdleDisconnectTime, const QVariant &visibleTransmitterExpireTime,
                   const QVariant &backlightEnable)
    : name(name.toString()), rfChannel(ToUnsigned<unsigned char>(rfChannel)),
      rfPower(ToUnsigned<unsigned char>(rfPower)), retryCount(ToUnsigned<unsigned char>(retryCount)),
      retryInterval(ToUnsigned<unsigned short>(retryInterval)),
      ethernetDisconnectOnIdle(ToUnsigned<unsigned char>(ethernetDisconnectOnIdle)),
      ethernetIdleDisconnectTime(ToUnsigned<unsigned short>(ethernetIdleDisconnectTime)),
      visibleTransmitterExpireTime(ToUnsigned<unsigned short>(visibleTransmitterExpireTime)),
      backlightEnable(ToUnsigned<unsigned char>(backlightEnable))
{}

Config_t::Config_t(const RawConfig_t *raw)
{
    if (raw)
        CopyConfig(*this, *raw);
}

// FromBytes builds its result through the raw pointer constructor, not this one, so the delegation
// does not call itself.
Config_t::Config_t(const QByteArray &bytes) : Config_t(FromBytes<Config_t, RawConfig_t>(bytes)) {}

// --- Metrics ------------------------------------------------------------------------------------

RawMetrics_t::RawMetrics_t(const Metrics_t *metrics)
{
    if (metrics)
        CopyMetrics(*this, *metrics);
}

// The first two values are cut to one byte and the other four to two bytes, so a serialNumber of
// 65536 or more loses its upper part.
Metrics_t::Metrics_t(const QVariant &productId, const QVariant &hardwareVersion, const QVariant &firmwareVersion,
                     const QVariant &serialNumber, const QVariant &txMessagesInQueue,
                     const QVariant &visibleTransmitters)
    : productId(ToUnsigned<unsigned char>(productId)), hardwareVersion(ToUnsigned<unsigned char>(hardwareVersion)),
      firmwareVersion(ToUnsigned<unsigned short>(firmwareVersion)),
      serialNumber(ToUnsigned<unsigned short>(serialNumber)),
      txMessagesInQueue(ToUnsigned<unsigned short>(txMessagesInQueue)),
      visibleTransmitters(ToUnsigned<unsigned short>(visibleTransmitters))
{}

Metrics_t::Metrics_t(const RawMetrics_t *raw)
{
    if (raw)
        CopyMetrics(*this, *raw);
}

Metrics_t::Metrics_t(const QByteArray &bytes) : Metrics_t(FromBytes<Metrics_t, RawMetrics_t>(bytes)) {}

// --- MessageKill --------------------------------------------------------------------------------

RawMessageKill_t::RawMessageKill_t(const MessageKill_t *messageKill)
{
    // With one field there is no CopyXxx function; this line and its mirror in the constructor
    // from the raw record must stay in step.
    if (messageKill)
        address = Swapped(messageKill->address);
}

MessageKill_t::MessageKill_t(const QVariant &address) : address(ToUnsigned<unsigned short>(address)) {}

MessageKill_t::MessageKill_t(const RawMessageKill_t *raw)
{
    if (raw)
        address = Swapped(raw->address);
}

MessageKill_t::MessageKill_t(const QByteArray &bytes) : MessageKill_t(FromBytes<MessageKill_t, RawMessageKill_t>(bytes))
{}

// --- Broadcast configuration set ----------------------------------------------------------------

RawBroadcastConfigSet_t::RawBroadcastConfigSet_t(const BroadcastConfigSet_t *config)
{
    if (config)
        CopyNetworkSettings(*this, *config);
}

BroadcastConfigSet_t::BroadcastConfigSet_t(const QVariant &macAddress, const QVariant &ipAddress,
                                           const QVariant &subnetMask, const QVariant &gatewayIp, const QVariant &dnsIp,
                                           const QVariant &useDhcp, const QVariant &name)
    : macAddress(macAddress.toString()), ipAddress(ToUnsigned<unsigned int>(ipAddress)),
      subnetMask(ToUnsigned<unsigned int>(subnetMask)), gatewayIp(ToUnsigned<unsigned int>(gatewayIp)),
      dnsIp(ToUnsigned<unsigned int>(dnsIp)), useDhcp(ToUnsigned<unsigned char>(useDhcp)), name(name.toString())
{}

BroadcastConfigSet_t::BroadcastConfigSet_t(const RawBroadcastConfigSet_t *raw)
{
    if (raw)
        CopyNetworkSettings(*this, *raw);
}

BroadcastConfigSet_t::BroadcastConfigSet_t(const QByteArray &bytes)
    : BroadcastConfigSet_t(FromBytes<BroadcastConfigSet_t, RawBroadcastConfigSet_t>(bytes))
{}

// --- Broadcast configuration reply --------------------------------------------------------------

RawBroadcastConfigReply_t::RawBroadcastConfigReply_t(const BroadcastConfigReply_t *config)
{
    if (config)
        CopyBroadcastConfigReply(*this, *config);
}

// The firmware version arrives as one number and is split in the body. firmwareVersionRevision and
// reserved have no parameter here; CopyBroadcastConfigReply carries them over from a raw reply.
BroadcastConfigReply_t::BroadcastConfigReply_t(const QVariant &macAddress, const QVariant &ipAddress,
                                               const QVariant &subnetMask, const QVariant &gatewayIp,
                                               const QVariant &dnsIp, const QVariant &useDhcp, const QVariant &name,
                                               const QVariant &productId, const QVariant &modelName,
                                               const QVariant &serialNumber, const QVariant &firmwareVersion,
                                               const QVariant &hardwareVersion)
    : macAddress(macAddress.toString()), ipAddress(ToUnsigned<unsigned int>(ipAddress)),
      subnetMask(ToUnsigned<unsigned int>(subnetMask)), gatewayIp(ToUnsigned<unsigned int>(gatewayIp)),
      dnsIp(ToUnsigned<unsigned int>(dnsIp)), useDhcp(ToUnsigned<unsigned char>(useDhcp)), name(name.toString()),
      productId(ToUnsigned<unsigned short>(productId)), modelName(modelName.toString()),
      serialNumber(ToUnsigned<unsigned int>(serialNumber)), hardwareVersion(ToUnsigned<unsigned char>(hardwareVersion))
{
    // Cut to two bytes before the split, so higher bits cannot reach the major part: 0x0203 gives
    // major 2 and minor 3, and 0x10203 gives the same.
    const auto version = ToUnsigned<unsigned short>(firmwareVersion);
    firmwareVersionMajor = static_cast<unsigned char>(version >> 8);
    firmwareVersionMinor = static_cast<unsigned char>(version & 0xFF);
}

BroadcastConfigReply_t::BroadcastConfigReply_t(const RawBroadcastConfigReply_t *raw)
{
    // The major and minor bytes come over separately here, so the split done by the constructor
    // above is not needed.
    if (raw)
        CopyBroadcastConfigReply(*this, *raw);
}

BroadcastConfigReply_t::BroadcastConfigReply_t(const QByteArray &bytes)
    : BroadcastConfigReply_t(FromBytes<BroadcastConfigReply_t, RawBroadcastConfigReply_t>(bytes))
{}
} // namespace K7V::Mivo::GatewayDevicePayload::Packet::Payload
