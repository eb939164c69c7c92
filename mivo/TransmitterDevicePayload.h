#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <cstddef>

/// Wire types of the Mivo transmitter link: ids, the frame headers and the heartbeat records.
/// Every multi-byte integer on the wire is big-endian; the Raw records hold their fields exactly as
/// they travel (big-endian), the decoded records hold them in host order.
namespace K7V::Mivo::TransmitterDevicePayload
{
/// The transmitter model, as the heartbeat's first byte reports it.
enum class ProductId_e : quint8
{
    Kv7010 = 0,
    Kv7020 = 1,
    KvRs40 = 2,
    KvMn30 = 3,
    KvBt50 = 4,
    Simulated = 98,
};

/// The kind of user interface (buttons and LEDs) a transmitter has; decides the UI feature mask.
enum class UiType_e : quint8
{
    Unknown = 0,
    Basic = 1,
    RefMic = 2,
    PushMic = 3,
};

/// Command of a transmitter frame. A secured frame carries only the low byte, so every id is
/// below 256. `None` is what the parser reports for frames that carry no command.
enum class CommandId_e : quint16
{
    None = 0x00,
    IdentifyMe = 0x01,
    ConfigSet = 0x41,
    PowerModeSet = 0x43,
    MuteModeSet = 0x44,
    Heartbeat = 0x46,
    LinkIdSet = 0x59,
};

/// The property a ConfigSet frame changes; its value follows in 1, 2 or 4 bytes.
enum class PropertyId_e : quint8
{
    AudioMicGain = 0,
    RfModelChannel = 1,
    Reserved3 = 3, // one byte wide; nothing here sends it
    SleepWakeInterval = 4,
    SleepWakeDuration = 5,
    Frequency = 6, // kHz
    GroupMask = 7,
    PaPowerSelected = 9,
    CompandingTableSelected = 10,
    UiFeatureBitMask = 13,
    LowFreqRolloffSelected = 23,
    DebugFunction = 251,
};

/// One property a ConfigSet frame can carry: its id, the attribute key it sets (null when no
/// attribute carries it) and the width of its value on the wire in bytes (1, 2 or 4, big-endian).
struct ConfigSetProperty_t
{
    PropertyId_e eId;
    const char *szKey;
    int nWidth;
};

/// The ConfigSet property of that id; null for an id this link does not know.
const ConfigSetProperty_t *FindConfigSetProperty(PropertyId_e eId);
/// The ConfigSet property that carries that attribute key; null when none does.
const ConfigSetProperty_t *FindConfigSetProperty(const QString &sKey);

/// Transmitter groups 1 to 16 are addressed as 0xFF00 to 0xFF0F, every transmitter as 0xFFFF.
inline constexpr quint16 wFirstGroupId = 0xFF00;
inline constexpr quint16 wLastGroupId = 0xFF0F;
inline constexpr quint16 wAllTransmittersId = 0xFFFF;
/// The host's own address in the source field.
inline constexpr quint16 wHostId = 0;

/// True for a destination that reaches a group or every transmitter rather than one transmitter.
constexpr bool IsBroadcastGroupId(quint16 id)
{
    return (id >= wFirstGroupId && id <= wLastGroupId) || id == wAllTransmittersId;
}

namespace Packet::Frame
{
inline constexpr quint8 nPlainFrameType = 0x02;
inline constexpr quint8 nSecuredFrameType = 0x03;
/// Frame types a transmitter may send that carry nothing this host decodes.
inline constexpr quint8 nOpaqueFrameTypeA = 0x06;
inline constexpr quint8 nOpaqueFrameTypeB = 0x07;
/// Byte 3 of every header.
inline constexpr quint8 nFixedByte = 0x02;
inline constexpr int nHeaderSize = 12;
inline constexpr int nTrailerSize = 2;
inline constexpr int nMinimumFrameSize = nHeaderSize + nTrailerSize;
/// A trailer of 0xFFFF means "no checksum"; frames this host builds always carry it.
inline constexpr quint16 wNoChecksum = 0xFFFF;

#pragma pack(push, 1)
/// Plain header (frame type 2); multi-byte fields big-endian as on the wire.
struct Header_t
{
    quint8 frameType = nPlainFrameType;
    quint16 length = 0; // total frame length; only its low byte is ever non-zero
    quint8 fixed = nFixedByte;
    quint16 transactionId = 0;
    quint16 sourceId = 0;
    quint16 destinationId = 0;
    quint16 commandId = 0;
};

/// Secured header (frame type 3): the link id travels masked with the transaction and destination
/// ids, split over bytes 1 and 10; the command shrinks to one byte.
struct SecuredHeader_t
{
    quint8 frameType = nSecuredFrameType;
    quint8 maskedLinkIdHigh = 0;
    quint8 length = 0;
    quint8 fixed = nFixedByte;
    quint16 transactionId = 0;
    quint16 sourceId = 0;
    quint16 destinationId = 0;
    quint8 maskedLinkIdLow = 0;
    quint8 commandId = 0;
};
#pragma pack(pop)

static_assert(sizeof(Header_t) == nHeaderSize);
static_assert(sizeof(SecuredHeader_t) == nHeaderSize);
static_assert(offsetof(SecuredHeader_t, maskedLinkIdLow) == 10);
} // namespace Packet::Frame

namespace Packet::Payload
{
struct Heartbeat_t;

/// First byte of the ConfigSet payload that carries the transmitter's name.
inline constexpr quint8 nNameConfigSetId = 0x0B;
/// Characters of a transmitter name on the wire.
inline constexpr int nNameSize = 16;

#pragma pack(push, 1)
/// The 84-byte heartbeat of the KV-MN30 and KV-BT50 (and of the simulated transmitter).
struct RawMn30Heartbeat_t
{
    RawMn30Heartbeat_t() = default;
    explicit RawMn30Heartbeat_t(const Heartbeat_t *pHeartbeat);

    quint8 productId = 0;
    quint8 firmwareMajor = 0;
    quint8 hardwareMajor = 0;
    qint8 lastRssi = 0;
    quint8 statusFlags = 0;
    quint16 batteryVoltage = 0;
    quint8 resetCode = 0;
    quint8 firmwareMinor = 0;
    quint8 firmwareRevision = 0;
    quint8 hardwareFeatures = 0;
    qint8 audioMicGain = 0;
    quint8 rfModelChannel = 0;
    quint8 rfModemPowerInner = 0;
    quint8 ledEnable = 0;
    quint16 sleepWakeInterval = 0;
    quint16 sleepWakeDuration = 0;
    quint32 frequency = 0;
    quint32 frequencyMin = 0;
    quint32 frequencyMax = 0;
    quint16 frequencyStep = 0;
    quint32 groupMask = 0;
    quint32 uiFeatureBitMask = 0;
    quint8 paPowerCount = 0;
    quint8 paPowerSelected = 0;
    quint8 paPowerLevel1 = 0;
    quint8 paPowerLevel2 = 0;
    quint8 paPowerLevel3 = 0;
    quint8 paPowerLevel4 = 0;
    quint8 paPowerLevel5 = 0;
    quint8 compandingTableAvailable = 0; // written, not read: these models report no tables
    quint8 compandingTableSelected = 0;  // written, not read
    unsigned char name[nNameSize] = {};  // Latin-1, zero-filled, no terminator when full
    quint8 uiType = 0;
    quint8 batteryStateOfCharge = 0;
    qint16 batteryAverageCurrent = 0;
    qint8 batteryTemperature = 0;
    quint8 reserved = 0;
    quint16 batteryDesignedCapacity = 0;
    quint16 batteryFullAvailableCapacity = 0;
    quint16 batteryRemainingCapacity = 0;
    quint8 rfModemPowerOuter = 0;
    quint16 heartbeatCounter = 0;
    qint8 mcuTemperature = 0;
    quint8 hardwareMinor = 0;
    quint8 faultCounter = 0;
};

/// The 85-byte heartbeat of the KV-7020. Same layout as the 84-byte one except at offsets 9, 37,
/// 66, 70-71 and the extra byte 84.
struct RawKv7020Heartbeat_t
{
    RawKv7020Heartbeat_t() = default;
    explicit RawKv7020Heartbeat_t(const Heartbeat_t *pHeartbeat);

    quint8 productId = 0;
    quint8 firmwareMajor = 0;
    quint8 hardwareMajor = 0;
    qint8 lastRssi = 0;
    quint8 statusFlags = 0;
    quint16 batteryVoltage = 0;
    quint8 resetCode = 0;
    quint8 firmwareMinor = 0;
    quint8 firmwareSideVersion = 0;
    quint8 hardwareFeatures = 0;
    qint8 audioMicGain = 0;
    quint8 rfModelChannel = 0;
    quint8 rfModemPowerInner = 0;
    quint8 ledEnable = 0;
    quint16 sleepWakeInterval = 0;
    quint16 sleepWakeDuration = 0;
    quint32 frequency = 0;
    quint32 frequencyMin = 0;
    quint32 frequencyMax = 0;
    quint16 frequencyStep = 0;
    quint32 groupMask = 0;
    quint32 altFeatureWord = 0;
    quint8 paPowerCount = 0;
    quint8 paPowerSelected = 0;
    quint8 paPowerLevel1 = 0;
    quint8 paPowerLevel2 = 0;
    quint8 paPowerLevel3 = 0;
    quint8 paPowerLevel4 = 0;
    quint8 paPowerLevel5 = 0;
    quint8 compandingTableAvailable = 0;
    quint8 compandingTableSelected = 0;
    unsigned char name[nNameSize] = {};
    quint8 altUiByte = 0;
    quint8 batteryStateOfCharge = 0;
    qint16 batteryAverageCurrent = 0;
    quint16 batteryAveragePower = 0;
    quint16 batteryDesignedCapacity = 0;
    quint16 batteryFullAvailableCapacity = 0;
    quint16 batteryRemainingCapacity = 0;
    quint8 rfModemPowerOuter = 0;
    quint16 heartbeatCounter = 0;
    qint8 mcuTemperature = 0;
    quint8 hardwareMinor = 0;
    quint8 faultCounter = 0;
    quint8 lowFreqRolloff = 0; // bits 0-2 selected, bits 3-7 available
};
#pragma pack(pop)

static_assert(sizeof(RawMn30Heartbeat_t) == 84);
static_assert(sizeof(RawKv7020Heartbeat_t) == 85);
static_assert(offsetof(RawMn30Heartbeat_t, frequency) == 19);
static_assert(offsetof(RawMn30Heartbeat_t, uiFeatureBitMask) == 37);
static_assert(offsetof(RawMn30Heartbeat_t, name) == 50);
static_assert(offsetof(RawMn30Heartbeat_t, uiType) == 66);
static_assert(offsetof(RawMn30Heartbeat_t, reserved) == 71);
static_assert(offsetof(RawMn30Heartbeat_t, heartbeatCounter) == 79);
static_assert(offsetof(RawKv7020Heartbeat_t, batteryAveragePower) == 70);
static_assert(offsetof(RawKv7020Heartbeat_t, lowFreqRolloff) == 84);

/// Bits of the heartbeat's statusFlags byte.
namespace StatusFlags
{
inline constexpr quint8 nPowerModeMask = 0x03;    // bits 0-1
inline constexpr int nMuteModeShift = 2;          // bit 2
inline constexpr int nChargeStateShift = 3;       // bits 3-4
inline constexpr int nStatusLockShift = 5;        // bit 5
inline constexpr int nEncryptionEnabledShift = 6; // bit 6
} // namespace StatusFlags

/// A heartbeat decoded into host values. Each field is named after the transmitter attribute it
/// feeds; a field the originating record does not carry is 0.
struct Heartbeat_t
{
    Heartbeat_t() = default;
    explicit Heartbeat_t(const RawMn30Heartbeat_t *pRaw);
    explicit Heartbeat_t(const RawKv7020Heartbeat_t *pRaw);
    /// Builds a record from attribute values (the simulated transmitter's), in this order.
    /// Versions pack major in bits 8-15; hardwareVersion's bits 0-7 are the hardware minor.
    Heartbeat_t(const QVariant &productId, const QVariant &firmwareVersion, const QVariant &firmwareSideVersion,
                const QVariant &hardwareVersion, const QVariant &lastRssi, const QVariant &powerMode,
                const QVariant &muteMode, const QVariant &chargeState, const QVariant &statusLock,
                const QVariant &encryptionEnabled, const QVariant &batteryVoltage, const QVariant &resetCode,
                const QVariant &hardwareFeatures, const QVariant &audioMicGain, const QVariant &rfModelChannel,
                const QVariant &rfModemPowerInner, const QVariant &ledEnable, const QVariant &sleepWakeInterval,
                const QVariant &sleepWakeDuration, const QVariant &frequency, const QVariant &frequencyMin,
                const QVariant &frequencyMax, const QVariant &frequencyStep, const QVariant &groupMask,
                const QVariant &paPowerCount, const QVariant &paPowerSelected, const QVariant &paPowerLevel1,
                const QVariant &paPowerLevel2, const QVariant &paPowerLevel3, const QVariant &paPowerLevel4,
                const QVariant &paPowerLevel5, const QVariant &compandingTableAvailable,
                const QVariant &compandingTableSelected, const QVariant &name, const QVariant &uiType,
                const QVariant &batteryStateOfCharge, const QVariant &batteryAverageCurrent,
                const QVariant &batteryTemperature, const QVariant &batteryAveragePower,
                const QVariant &batteryDesignedCapacity, const QVariant &batteryFullAvailableCapacity,
                const QVariant &batteryRemainingCapacity, const QVariant &rfModemPowerOuter,
                const QVariant &heartbeatCounter, const QVariant &mcuTemperature, const QVariant &faultCounter,
                const QVariant &lowFreqRolloffAvailable, const QVariant &lowFreqRolloffSelected,
                const QVariant &onOffButtonMode, const QVariant &heartbeatLedEnabled,
                const QVariant &statusLedBrightnessSupported, const QVariant &statusLedBrightness,
                const QVariant &audioLedsSupported, const QVariant &audioLedsMode, const QVariant &auxButtonMode);

    bool operator==(const Heartbeat_t &other) const = default;

    quint8 productId = 0; // ProductId_e
    quint8 firmwareMajor = 0;
    quint8 hardwareMajor = 0;
    qint8 lastRssi = 0; // only the simulated transmitter uses it
    quint8 statusFlags = 0;
    quint16 batteryVoltage = 0;
    quint8 resetCode = 0;
    quint8 firmwareMinor = 0;
    quint8 firmwareRevision = 0;    // 84-byte record only
    quint8 firmwareSideVersion = 0; // 85-byte record only
    quint8 hardwareFeatures = 0;
    qint8 audioMicGain = 0;
    quint8 rfModelChannel = 0;
    quint8 rfModemPowerInner = 0;
    quint8 ledEnable = 0;
    quint16 sleepWakeInterval = 0;
    quint16 sleepWakeDuration = 0;
    quint32 frequency = 0;     // kHz
    quint32 frequencyMin = 0;  // kHz
    quint32 frequencyMax = 0;  // kHz
    quint16 frequencyStep = 0; // kHz
    quint32 groupMask = 0;
    quint32 uiFeatureBitMask = 0; // 84-byte record only
    quint32 altFeatureWord = 0;   // 85-byte record only; carried, not interpreted
    quint8 paPowerCount = 0;
    quint8 paPowerSelected = 0;
    quint8 paPowerLevel1 = 0;
    quint8 paPowerLevel2 = 0;
    quint8 paPowerLevel3 = 0;
    quint8 paPowerLevel4 = 0;
    quint8 paPowerLevel5 = 0;
    quint8 compandingTableAvailable = 0;
    quint8 compandingTableSelected = 0;
    QString name;         // at most 16 characters
    quint8 altUiByte = 0; // 85-byte record only; carried, not interpreted
    quint8 uiType = 0;    // UiType_e; 84-byte record only
    quint8 batteryStateOfCharge = 0;
    qint16 batteryAverageCurrent = 0;
    qint8 batteryTemperature = 0;    // 84-byte record only
    quint16 batteryAveragePower = 0; // 85-byte record only
    quint16 batteryDesignedCapacity = 0;
    quint16 batteryFullAvailableCapacity = 0;
    quint16 batteryRemainingCapacity = 0;
    quint8 rfModemPowerOuter = 0;
    quint16 heartbeatCounter = 0;
    qint8 mcuTemperature = 0;
    quint8 hardwareMinor = 0;
    quint8 faultCounter = 0;
    quint8 lowFreqRolloff = 0; // bits 0-2 selected, bits 3-7 available; 85-byte record only
};

/// UI feature mask: bits 0-1 onOffButtonMode, 2-3 audioLedsMode, 4 heartbeatLedEnabled,
/// 5 statusLedBrightnessSupported, 6 statusLedBrightness, 7 audioLedsSupported, 8-10 auxButtonMode
/// (UI types 2 and 3 only). Builds it for UI types 1 to 3; any other type leaves mask 0 and fails.
bool BuildUiFeatureMask(const UiType_e &eUiType, const QVariant &onOffButtonMode, const QVariant &heartbeatLedEnabled,
                        const QVariant &statusLedBrightnessSupported, const QVariant &statusLedBrightness,
                        const QVariant &audioLedsSupported, const QVariant &audioLedsMode,
                        const QVariant &auxButtonMode, quint32 &mask);
/// The mask of the five configuration values alone (both "supported" bits clear), as sent in a
/// ConfigSet.
bool BuildUiConfigFeatureMask(const UiType_e &eUiType, const QVariant &onOffButtonMode,
                              const QVariant &heartbeatLedEnabled, const QVariant &statusLedBrightness,
                              const QVariant &audioLedsMode, const QVariant &auxButtonMode, quint32 &mask);
/// Unpacks a mask. UI type 0 succeeds with every configuration value null and both "supported"
/// values false; an unknown type fails after unpacking bits 0-7 (auxButtonMode stays null).
bool ParseUiFeatureMask(const UiType_e &eUiType, quint32 mask, QVariant &onOffButtonMode, QVariant &heartbeatLedEnabled,
                        QVariant &statusLedBrightnessSupported, QVariant &statusLedBrightness,
                        QVariant &audioLedsSupported, QVariant &audioLedsMode, QVariant &auxButtonMode);
bool ParseUiFeatureMaskConfig(const UiType_e &eUiType, quint32 mask, QVariant &onOffButtonMode,
                              QVariant &heartbeatLedEnabled, QVariant &statusLedBrightness, QVariant &audioLedsMode,
                              QVariant &auxButtonMode);
bool ParseUiFeatureMaskProperties(const UiType_e &eUiType, quint32 mask, QVariant &statusLedBrightnessSupported,
                                  QVariant &audioLedsSupported);
} // namespace Packet::Payload
} // namespace K7V::Mivo::TransmitterDevicePayload
