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
    return static_cast<T>(value.toULongLong());
}

// A fixed text field: Latin-1 up to the first zero byte, at most the field's size.
template <std::size_t N> QString FromField(const unsigned char (&field)[N])
{
    const auto *text = reinterpret_cast<const char *>(field);
    const auto length = std::find(text, text + N, '\0') - text;
    return QString::fromLatin1(text, length);
}

template <std::size_t N> void ToField(const QString &text, unsigned char (&field)[N])
{
    Utils::ConvertAndFill(text, field, N);
}

// Reads a raw record from the start of `bytes`; what the array lacks stays zero.
template <typename Raw> Raw RawFromBytes(const QByteArray &bytes)
{
    Raw raw;
    std::memcpy(static_cast<void *>(&raw), bytes.constData(),
                std::min<std::size_t>(sizeof(Raw), static_cast<std::size_t>(bytes.size())));
    return raw;
}

QString MacFromBytes(const unsigned char (&mac)[6])
{
    return Utils::MacAddressFromBytes(QByteArray(reinterpret_cast<const char *>(mac), sizeof(mac)));
}

// Six zero bytes for a text that is not six hexadecimal parts joined by ":".
void MacToBytes(const QString &text, unsigned char (&mac)[6])
{
    const QByteArray bytes = Utils::MacAddressFromString(text);
    std::memset(mac, 0, sizeof(mac));
    std::memcpy(mac, bytes.constData(), std::min<std::size_t>(sizeof(mac), static_cast<std::size_t>(bytes.size())));
}
} // namespace

// --- Config -------------------------------------------------------------------------------------

RawConfig_t::RawConfig_t(const Config_t *config)
{
    if (!config)
        return;
    ToField(config->name, name);
    rfChannel = config->rfChannel;
    rfPower = config->rfPower;
    retryCount = config->retryCount;
    retryInterval = Utils::SwapBytes(config->retryInterval);
    ethernetDisconnectOnIdle = config->ethernetDisconnectOnIdle;
    ethernetIdleDisconnectTime = Utils::SwapBytes(config->ethernetIdleDisconnectTime);
    visibleTransmitterExpireTime = Utils::SwapBytes(config->visibleTransmitterExpireTime);
    backlightEnable = config->backlightEnable;
}

Config_t::Config_t(const QVariant &name, const QVariant &rfChannel, const QVariant &rfPower,
                   const QVariant &retryCount, const QVariant &retryInterval,
                   const QVariant &ethernetDisconnectOnIdle, const QVariant &ethernetIdleDisconnectTime,
                   const QVariant &visibleTransmitterExpireTime, const QVariant &backlightEnable)
    : name(name.toString()), rfChannel(ToUnsigned<unsigned char>(rfChannel)),
      rfPower(ToUnsigned<unsigned char>(rfPower)), retryCount(ToUnsigned<unsigned char>(retryCount)),
      retryInterval(ToUnsigned<unsigned short>(retryInterval)),
      ethernetDisconnectOnIdle(ToUnsigned<unsigned char>(ethernetDisconnectOnIdle)),
      ethernetIdleDisconnectTime(ToUnsigned<unsigned short>(ethernetIdleDisconnectTime)),
      visibleTransmitterExpireTime(ToUnsigned<unsigned short>(visibleTransmitterExpireTime)),
      backlightEnable(ToUnsigned<unsigned char>(backlightEnable))
{
}

Config_t::Config_t(const RawConfig_t *raw)
{
    if (!raw)
        return;
    name = FromField(raw->name);
    rfChannel = raw->rfChannel;
    rfPower = raw->rfPower;
    retryCount = raw->retryCount;
    retryInterval = Utils::SwapBytes(static_cast<unsigned short>(raw->retryInterval));
    ethernetDisconnectOnIdle = raw->ethernetDisconnectOnIdle;
    ethernetIdleDisconnectTime = Utils::SwapBytes(static_cast<unsigned short>(raw->ethernetIdleDisconnectTime));
    visibleTransmitterExpireTime = Utils::SwapBytes(static_cast<unsigned short>(raw->visibleTransmitterExpireTime));
    backlightEnable = raw->backlightEnable;
}

Config_t::Config_t(const QByteArray &bytes)
{
    const auto raw = RawFromBytes<RawConfig_t>(bytes);
    *this = Config_t(&raw);
}

// --- Metrics ------------------------------------------------------------------------------------

RawMetrics_t::RawMetrics_t(const Metrics_t *metrics)
{
    if (!metrics)
        return;
    productId = metrics->productId;
    hardwareVersion = metrics->hardwareVersion;
    firmwareVersion = Utils::SwapBytes(metrics->firmwareVersion);
    serialNumber = Utils::SwapBytes(metrics->serialNumber);
    txMessagesInQueue = Utils::SwapBytes(metrics->txMessagesInQueue);
    visibleTransmitters = Utils::SwapBytes(metrics->visibleTransmitters);
}

Metrics_t::Metrics_t(const QVariant &productId, const QVariant &hardwareVersion, const QVariant &firmwareVersion,
                     const QVariant &serialNumber, const QVariant &txMessagesInQueue,
                     const QVariant &visibleTransmitters)
    : productId(ToUnsigned<unsigned char>(productId)), hardwareVersion(ToUnsigned<unsigned char>(hardwareVersion)),
      firmwareVersion(ToUnsigned<unsigned short>(firmwareVersion)),
      serialNumber(ToUnsigned<unsigned short>(serialNumber)),
      txMessagesInQueue(ToUnsigned<unsigned short>(txMessagesInQueue)),
      visibleTransmitters(ToUnsigned<unsigned short>(visibleTransmitters))
{
}

Metrics_t::Metrics_t(const RawMetrics_t *raw)
{
    if (!raw)
        return;
    productId = raw->productId;
    hardwareVersion = raw->hardwareVersion;
    firmwareVersion = Utils::SwapBytes(static_cast<unsigned short>(raw->firmwareVersion));
    serialNumber = Utils::SwapBytes(static_cast<unsigned short>(raw->serialNumber));
    txMessagesInQueue = Utils::SwapBytes(static_cast<unsigned short>(raw->txMessagesInQueue));
    visibleTransmitters = Utils::SwapBytes(static_cast<unsigned short>(raw->visibleTransmitters));
}

Metrics_t::Metrics_t(const QByteArray &bytes)
{
    const auto raw = RawFromBytes<RawMetrics_t>(bytes);
    *this = Metrics_t(&raw);
}

// --- MessageKill --------------------------------------------------------------------------------

RawMessageKill_t::RawMessageKill_t(const MessageKill_t *messageKill)
{
    if (messageKill)
        address = Utils::SwapBytes(messageKill->address);
}

MessageKill_t::MessageKill_t(const QVariant &address) : address(ToUnsigned<unsigned short>(address))
{
}

MessageKill_t::MessageKill_t(const RawMessageKill_t *raw)
{
    if (raw)
        address = Utils::SwapBytes(static_cast<unsigned short>(raw->address));
}

MessageKill_t::MessageKill_t(const QByteArray &bytes)
{
    const auto raw = RawFromBytes<RawMessageKill_t>(bytes);
    *this = MessageKill_t(&raw);
}

// --- Broadcast configuration set ----------------------------------------------------------------

RawBroadcastConfigSet_t::RawBroadcastConfigSet_t(const BroadcastConfigSet_t *config)
{
    if (!config)
        return;
    MacToBytes(config->macAddress, macAddress);
    ipAddress = Utils::SwapBytes(config->ipAddress);
    subnetMask = Utils::SwapBytes(config->subnetMask);
    gatewayIp = Utils::SwapBytes(config->gatewayIp);
    dnsIp = Utils::SwapBytes(config->dnsIp);
    useDhcp = config->useDhcp;
    ToField(config->name, name);
}

BroadcastConfigSet_t::BroadcastConfigSet_t(const QVariant &macAddress, const QVariant &ipAddress,
                                           const QVariant &subnetMask, const QVariant &gatewayIp,
                                           const QVariant &dnsIp, const QVariant &useDhcp, const QVariant &name)
    : macAddress(macAddress.toString()), ipAddress(ToUnsigned<unsigned int>(ipAddress)),
      subnetMask(ToUnsigned<unsigned int>(subnetMask)), gatewayIp(ToUnsigned<unsigned int>(gatewayIp)),
      dnsIp(ToUnsigned<unsigned int>(dnsIp)), useDhcp(ToUnsigned<unsigned char>(useDhcp)), name(name.toString())
{
}

BroadcastConfigSet_t::BroadcastConfigSet_t(const RawBroadcastConfigSet_t *raw)
{
    if (!raw)
        return;
    macAddress = MacFromBytes(raw->macAddress);
    ipAddress = Utils::SwapBytes(static_cast<unsigned int>(raw->ipAddress));
    subnetMask = Utils::SwapBytes(static_cast<unsigned int>(raw->subnetMask));
    gatewayIp = Utils::SwapBytes(static_cast<unsigned int>(raw->gatewayIp));
    dnsIp = Utils::SwapBytes(static_cast<unsigned int>(raw->dnsIp));
    useDhcp = raw->useDhcp;
    name = FromField(raw->name);
}

BroadcastConfigSet_t::BroadcastConfigSet_t(const QByteArray &bytes)
{
    const auto raw = RawFromBytes<RawBroadcastConfigSet_t>(bytes);
    *this = BroadcastConfigSet_t(&raw);
}

// --- Broadcast configuration reply --------------------------------------------------------------

RawBroadcastConfigReply_t::RawBroadcastConfigReply_t(const BroadcastConfigReply_t *config)
{
    if (!config)
        return;
    MacToBytes(config->macAddress, macAddress);
    ipAddress = Utils::SwapBytes(config->ipAddress);
    subnetMask = Utils::SwapBytes(config->subnetMask);
    gatewayIp = Utils::SwapBytes(config->gatewayIp);
    dnsIp = Utils::SwapBytes(config->dnsIp);
    useDhcp = config->useDhcp;
    ToField(config->name, name);
    productId = Utils::SwapBytes(config->productId);
    ToField(config->modelName, modelName);
    serialNumber = Utils::SwapBytes(config->serialNumber);
    firmwareVersionMajor = config->firmwareVersionMajor;
    firmwareVersionMinor = config->firmwareVersionMinor;
    firmwareVersionRevision = config->firmwareVersionRevision;
    hardwareVersion = config->hardwareVersion;
    reserved = config->reserved;
}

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
    const auto version = ToUnsigned<unsigned short>(firmwareVersion);
    firmwareVersionMajor = static_cast<unsigned char>(version >> 8);
    firmwareVersionMinor = static_cast<unsigned char>(version & 0xFF);
}

BroadcastConfigReply_t::BroadcastConfigReply_t(const RawBroadcastConfigReply_t *raw)
{
    if (!raw)
        return;
    macAddress = MacFromBytes(raw->macAddress);
    ipAddress = Utils::SwapBytes(static_cast<unsigned int>(raw->ipAddress));
    subnetMask = Utils::SwapBytes(static_cast<unsigned int>(raw->subnetMask));
    gatewayIp = Utils::SwapBytes(static_cast<unsigned int>(raw->gatewayIp));
    dnsIp = Utils::SwapBytes(static_cast<unsigned int>(raw->dnsIp));
    useDhcp = raw->useDhcp;
    name = FromField(raw->name);
    productId = Utils::SwapBytes(static_cast<unsigned short>(raw->productId));
    modelName = FromField(raw->modelName);
    serialNumber = Utils::SwapBytes(static_cast<unsigned int>(raw->serialNumber));
    firmwareVersionMajor = raw->firmwareVersionMajor;
    firmwareVersionMinor = raw->firmwareVersionMinor;
    firmwareVersionRevision = raw->firmwareVersionRevision;
    hardwareVersion = raw->hardwareVersion;
    reserved = raw->reserved;
}

BroadcastConfigReply_t::BroadcastConfigReply_t(const QByteArray &bytes)
{
    const auto raw = RawFromBytes<RawBroadcastConfigReply_t>(bytes);
    *this = BroadcastConfigReply_t(&raw);
}
} // namespace K7V::Mivo::GatewayDevicePayload::Packet::Payload
