#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <bit>

// Wire types of the Mivo gateway: the application-mode packet, the "V3V3" broadcast datagram and the
// terminal-mode and bootloader-mode lines. Multi-byte wire integers are big-endian, texts Latin-1.
// Every decoded record (`Xxx_t`) has a packed wire twin (`RawXxx_t`) that holds its multi-byte fields
// already byte-swapped; each converts into the other by constructor.

static_assert(std::endian::native == std::endian::little, "the gateway wire records assume a little-endian host");

namespace K7V::Mivo::GatewayDevicePayload
{
/// What the gateway is speaking on its link. The parsers report the confirmed modes (1 to 3); the
/// probing values belong to the gateway device while it tries a mode.
enum OperationMode_e : unsigned char
{
    Unknown = 0,
    Terminal = 1,
    Application = 2,
    Bootloader = 3,
    ProbingApplication = 4,
    ProbingTerminal = 5,
    ProbingBootloader = 6,
};

namespace ApplicationMode
{
/// The command field of an application-mode packet.
enum CommandId_e : unsigned short
{
    ConfigQuery = 0x1E,
    ConfigReply = 0x1F,
    ConfigSet = 0x20,
    IgnoredReply = 0x2C,
    TransmitterLoadMessage = 0x34,
    TransmitterMessageKill = 0x35,
    MetricsQuery = 0x38,
    MetricsReply = 0x39,
    TransmitterReplyMessage = 0x4C,
    SetBootloaderMode = 0x4D,
    SetTerminalMode = 0x4E,
};

/// Fixed sizes of the application-mode frame: start byte, length, 0x02, transaction id and command
/// before the payload, the CRC after it.
struct Constants_t
{
    static constexpr unsigned char bStartByte = 0x02;
    static constexpr unsigned int nHeaderSize = 8;
    static constexpr unsigned int nCrcSize = 2;
    static constexpr unsigned int nMinPacketSize = nHeaderSize + nCrcSize;
};
} // namespace ApplicationMode

namespace Broadcast
{
/// The command field of a broadcast datagram; the values read as two ASCII letters on the wire.
enum CommandId_e : unsigned short
{
    ConfigQuery = 0x4351,  // "CQ"
    ConfigReply = 0x4352,  // "CR"
    ConfigSet = 0x4353,    // "CS"
    Reboot = 0x5243,       // "RC"
};

struct Constants_t
{
    /// The four bytes that begin every datagram.
    static constexpr char szId[] = "V3V3";
    static constexpr unsigned int nIdSize = 4;
    static constexpr unsigned int nHeaderSize = 11;
    static constexpr unsigned int nCrcSize = 2;
    static constexpr unsigned int nMinPacketSize = nHeaderSize + nCrcSize;
};
} // namespace Broadcast

namespace TerminalMode
{
/// The kind of a terminal line.
enum CommandId_e : unsigned char
{
    ReadRegister = 0,
    WriteRegister = 1,
    RegisterValue = 2,
};

/// The registers the application reads and writes; numbers and values travel as decimal text.
enum Register_e : unsigned char
{
    SerialNumber = 2,
    FirmwareVersionMajor = 3,
    FirmwareVersionMinor = 4,
    FirmwareVersionRevision = 5,
    /// Writing 0 switches the gateway to application mode; reading it probes terminal mode.
    OperationMode = 13,
    BootloaderVersionMajor = 14,
    BootloaderVersionMinor = 15,
    BootloaderVersionRevision = 16,
};

/// "\r" in the formats is the carriage return that ends every line; the patterns are regular
/// expressions whose captures are the register number and the value.
struct ReadRegister_t
{
    static inline const QString sHeader = QStringLiteral("$RR ");
    static inline const QString sFormat = QStringLiteral("$RR %1\r");
    static inline const QString sPattern = QStringLiteral("\\$RR (\\d*?)\\r");
};

struct WriteRegister_t
{
    static inline const QString sHeader = QStringLiteral("$RW ");
    static inline const QString sFormat = QStringLiteral("$RW %1,%2\r");
    static inline const QString sPattern = QStringLiteral("\\$RW (\\d*?),(\\d*?)\\r");
    static inline const QString sTerminalModeRegisterFormat = QStringLiteral("$REG,%1,%2\r");
};

/// The gateway's register report. A host never sends one; built by the host it comes out as the
/// write line.
struct RegisterValue_t
{
    static inline const QString sHeader = QStringLiteral("$REG,");
    static inline const QString sFormat = QStringLiteral("$RW %1,%2\r");
    static inline const QString sPattern = QStringLiteral("\\$REG,(\\d*?),(\\d*?)\\r");
    static inline const QString sTerminalModeRegisterFormat = QStringLiteral("$REG,%1,%2\r");
};
} // namespace TerminalMode

namespace BootloaderMode
{
enum CommandId_e : unsigned char
{
    Poke = 0,
};

/// The acknowledgement code byte of the bootloader's reply; passed on as received, never compared.
enum AckCode_e : unsigned char
{
};

struct Constants_t
{
    /// An S0 record header line; the bootloader answers it with its six-byte acknowledgement.
    static constexpr unsigned char pbPokePacketPayload[] = {'S', '0', '0', '3', '0', '0', '0', '0', 'F', 'C', '\n'};
    static constexpr unsigned int nPokePacketPayloadSize = sizeof(pbPokePacketPayload);
    /// 0x02, 'A', the code, 'F', 'F', line feed.
    static constexpr unsigned int nAckPacketSize = 6;
};
} // namespace BootloaderMode

/// Addresses of the discovery and network-settings datagrams.
struct UdpConstants_t
{
    static inline const QString sDiscoveryIp = QStringLiteral("255.255.255.255");
    static inline const QString sSimulatorDestinationIp = QStringLiteral("255.255.255.255");
    static inline const QString sMulticastGroup = QString();
    static inline const QString sListenIp = QString();
    static inline const QString sSimulatorListenIp = QString();
    static inline const QString sSimulatorSenderIp = QString();
    static inline const QString sSimulatorNetworkInterface = QString();
};

namespace Packet::Payload
{
struct Config_t;
struct Metrics_t;
struct MessageKill_t;
struct BroadcastConfigSet_t;
struct BroadcastConfigReply_t;

#pragma pack(push, 1)
/// The gateway configuration as it travels in ConfigSet and ConfigReply.
struct RawConfig_t
{
    RawConfig_t() = default;
    explicit RawConfig_t(const Config_t *config);

    unsigned char name[32] = {};
    unsigned char rfChannel = 0;
    unsigned char rfPower = 0;
    unsigned char retryCount = 0;
    unsigned short retryInterval = 0;
    unsigned char ethernetDisconnectOnIdle = 0;
    unsigned short ethernetIdleDisconnectTime = 0;
    unsigned short visibleTransmitterExpireTime = 0;
    unsigned char backlightEnable = 0;
};

/// The gateway's answer to MetricsQuery.
struct RawMetrics_t
{
    RawMetrics_t() = default;
    explicit RawMetrics_t(const Metrics_t *metrics);

    unsigned char productId = 0;
    unsigned char hardwareVersion = 0;
    unsigned short firmwareVersion = 0;
    unsigned short serialNumber = 0;
    unsigned short txMessagesInQueue = 0;
    unsigned short visibleTransmitters = 0;
};

/// The transmitter address whose queued frames the gateway drops.
struct RawMessageKill_t
{
    RawMessageKill_t() = default;
    explicit RawMessageKill_t(const MessageKill_t *messageKill);

    unsigned short address = 0;
};

/// Network settings for the gateway whose MAC address the record carries.
struct RawBroadcastConfigSet_t
{
    RawBroadcastConfigSet_t() = default;
    explicit RawBroadcastConfigSet_t(const BroadcastConfigSet_t *config);

    unsigned char macAddress[6] = {};
    unsigned int ipAddress = 0;
    unsigned int subnetMask = 0;
    unsigned int gatewayIp = 0;
    unsigned int dnsIp = 0;
    unsigned char useDhcp = 0;
    unsigned char name[32] = {};
};

/// A gateway's answer to the discovery query: its network settings, then who it is.
struct RawBroadcastConfigReply_t
{
    RawBroadcastConfigReply_t() = default;
    explicit RawBroadcastConfigReply_t(const BroadcastConfigReply_t *config);

    unsigned char macAddress[6] = {};
    unsigned int ipAddress = 0;
    unsigned int subnetMask = 0;
    unsigned int gatewayIp = 0;
    unsigned int dnsIp = 0;
    unsigned char useDhcp = 0;
    unsigned char name[32] = {};
    unsigned short productId = 0;
    unsigned char modelName[16] = {};
    unsigned int serialNumber = 0;
    unsigned char firmwareVersionMajor = 0;
    unsigned char firmwareVersionMinor = 0;
    unsigned char firmwareVersionRevision = 0;
    unsigned char hardwareVersion = 0;
    unsigned short reserved = 0;
};
#pragma pack(pop)

static_assert(sizeof(RawConfig_t) == 43);
static_assert(sizeof(RawMetrics_t) == 10);
static_assert(sizeof(RawMessageKill_t) == 2);
static_assert(sizeof(RawBroadcastConfigSet_t) == 55);
static_assert(sizeof(RawBroadcastConfigReply_t) == 83);

// The decoded records. A record built from a byte array reads its raw record from the start of the
// array; bytes missing from a shorter array count as zero, and nothing past the array is read.

struct Config_t
{
    Config_t() = default;
    /// The first value is taken as text, the others as unsigned numbers cut to their field.
    Config_t(const QVariant &name, const QVariant &rfChannel, const QVariant &rfPower, const QVariant &retryCount,
             const QVariant &retryInterval, const QVariant &ethernetDisconnectOnIdle,
             const QVariant &ethernetIdleDisconnectTime, const QVariant &visibleTransmitterExpireTime,
             const QVariant &backlightEnable);
    explicit Config_t(const RawConfig_t *raw);
    explicit Config_t(const QByteArray &bytes);
    bool operator==(const Config_t &) const = default;

    QString name;
    unsigned char rfChannel = 0;
    unsigned char rfPower = 0;
    unsigned char retryCount = 0;
    unsigned short retryInterval = 0;
    unsigned char ethernetDisconnectOnIdle = 0;
    unsigned short ethernetIdleDisconnectTime = 0;
    unsigned short visibleTransmitterExpireTime = 0;
    unsigned char backlightEnable = 0;
};

struct Metrics_t
{
    Metrics_t() = default;
    Metrics_t(const QVariant &productId, const QVariant &hardwareVersion, const QVariant &firmwareVersion,
              const QVariant &serialNumber, const QVariant &txMessagesInQueue, const QVariant &visibleTransmitters);
    explicit Metrics_t(const RawMetrics_t *raw);
    explicit Metrics_t(const QByteArray &bytes);
    bool operator==(const Metrics_t &) const = default;

    unsigned char productId = 0;
    unsigned char hardwareVersion = 0;
    /// Major version in the high byte, minor in the low byte.
    unsigned short firmwareVersion = 0;
    unsigned short serialNumber = 0;
    unsigned short txMessagesInQueue = 0;
    unsigned short visibleTransmitters = 0;
};

struct MessageKill_t
{
    MessageKill_t() = default;
    explicit MessageKill_t(const QVariant &address);
    explicit MessageKill_t(const RawMessageKill_t *raw);
    explicit MessageKill_t(const QByteArray &bytes);
    bool operator==(const MessageKill_t &) const = default;

    /// 0xFFFF addresses every transmitter.
    unsigned short address = 0;
};

/// IPv4 addresses are host-order numbers (first dotted part in the most significant byte); the MAC
/// address is text of six lower-case hexadecimal pairs joined by ":".
struct BroadcastConfigSet_t
{
    BroadcastConfigSet_t() = default;
    BroadcastConfigSet_t(const QVariant &macAddress, const QVariant &ipAddress, const QVariant &subnetMask,
                         const QVariant &gatewayIp, const QVariant &dnsIp, const QVariant &useDhcp,
                         const QVariant &name);
    explicit BroadcastConfigSet_t(const RawBroadcastConfigSet_t *raw);
    explicit BroadcastConfigSet_t(const QByteArray &bytes);
    bool operator==(const BroadcastConfigSet_t &) const = default;

    QString macAddress;
    unsigned int ipAddress = 0;
    unsigned int subnetMask = 0;
    unsigned int gatewayIp = 0;
    unsigned int dnsIp = 0;
    unsigned char useDhcp = 0;
    QString name;
};

struct BroadcastConfigReply_t
{
    BroadcastConfigReply_t() = default;
    /// `firmwareVersion` is one 16-bit number: its high byte is the major version, its low byte the
    /// minor; revision and reserved are 0.
    BroadcastConfigReply_t(const QVariant &macAddress, const QVariant &ipAddress, const QVariant &subnetMask,
                           const QVariant &gatewayIp, const QVariant &dnsIp, const QVariant &useDhcp,
                           const QVariant &name, const QVariant &productId, const QVariant &modelName,
                           const QVariant &serialNumber, const QVariant &firmwareVersion,
                           const QVariant &hardwareVersion);
    explicit BroadcastConfigReply_t(const RawBroadcastConfigReply_t *raw);
    explicit BroadcastConfigReply_t(const QByteArray &bytes);
    bool operator==(const BroadcastConfigReply_t &) const = default;

    QString macAddress;
    unsigned int ipAddress = 0;
    unsigned int subnetMask = 0;
    unsigned int gatewayIp = 0;
    unsigned int dnsIp = 0;
    unsigned char useDhcp = 0;
    QString name;
    unsigned short productId = 0;
    QString modelName;
    unsigned int serialNumber = 0;
    unsigned char firmwareVersionMajor = 0;
    unsigned char firmwareVersionMinor = 0;
    unsigned char firmwareVersionRevision = 0;
    unsigned char hardwareVersion = 0;
    /// Copied in both directions as the two bytes stand, without byte swapping.
    unsigned short reserved = 0;
};
} // namespace Packet::Payload
} // namespace K7V::Mivo::GatewayDevicePayload
