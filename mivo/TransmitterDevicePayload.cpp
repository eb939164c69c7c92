/*
 * Converts heartbeats between packed big-endian wire records and host-order values, packs and
 * unpacks the UI feature mask, and looks up ConfigSet properties in a constant table. One set of
 * copy templates serves encoding and decoding, so a field is mapped in a single place, and the
 * record constructors add what is specific to their layout. A heartbeat can also be built from
 * attribute variants, which calls the mask builder once the UI type is known. Apart from the
 * constant table and a log text, the functions share no state and work only on their arguments.
 */
#include "TransmitterDevicePayload.h"

#include "Utils.h"

#include <QtEndian>

namespace K7V::Mivo::TransmitterDevicePayload::Packet::Payload
{
namespace
{
const QString s_sUnknownUiType = QStringLiteral("Unknown UI Type");

// Attribute values arrive as variants of any numeric (or numeric text) type; each is cut to the
// width of its wire field, so a negative number travels as its two's complement.
template <typename T> T Unsigned(const QVariant &value)
{
    // A null or non-numeric variant converts to 0, so a missing attribute ends up as a zero field.
    // Values too wide for T keep their low bits: 300 stored in a quint8 becomes 44.
    return static_cast<T>(value.toULongLong());
}

template <typename T> T Signed(const QVariant &value)
{
    // Going through the signed 64-bit type keeps the sign until the cut: -70 in a qint8 is the
    // byte 0xBA. A value outside the range wraps, so 200 becomes -56.
    return static_cast<T>(value.toLongLong());
}

// Taking the field as a reference to an array of exactly nNameSize bytes makes the compiler reject
// a buffer of another size.
QString NameFromField(const unsigned char (&field)[nNameSize])
{
    const auto *text = reinterpret_cast<const char *>(field);
    // A name of 16 characters fills the field with no terminating zero, so the length is bounded
    // here; reading it as a plain C string would run on into the bytes that follow.
    return QString::fromLatin1(text, static_cast<qsizetype>(qstrnlen(text, nNameSize)));
}

// A heartbeat and its raw records convert into one another through `CopyXxx(to, from)` templates
// that serve both ways round: bytes are copied, multi-byte numbers change between big-endian and host
// order (the same exchange either way; a packed field is passed by value), the name changes between
// the fixed Latin-1 field and a QString.
template <typename T> T Swapped(T value)
{
    // On a little-endian host this reverses the bytes, and doing it twice gives the value back:
    // 4000 is 0x0FA0, becomes 0xA00F in the raw record and 0x0FA0 again when decoded. On a
    // big-endian host it changes nothing.
    return qToBigEndian(value);
}

// Decoding overload; the argument types select it when the target is a heartbeat.
void CopyName(QString &to, const unsigned char (&from)[nNameSize])
{
    to = NameFromField(from);
}

// Encoding overload, selected when the target is a raw record. Together the two let CopyCommon
// call CopyName without knowing its direction.
void CopyName(unsigned char (&to)[nNameSize], const QString &from)
{
    Utils::ConvertAndFill(from, to, nNameSize);
}

// The fields both records share. The companding bytes are not among them: the 84-byte record's are
// written but never read.
template <typename To, typename From> void CopyCommon(To &to, const From &from)
{
    // Fields are matched by name, not by offset, because the decoded heartbeat is laid out
    // differently from the raw records. A new field wider than one byte must go through Swapped.
    // Forgetting it is hard to notice: encoding and decoding on the same host would still agree,
    // while the bytes on the wire would be in host order.
    to.productId = from.productId;
    to.firmwareMajor = from.firmwareMajor;
    to.hardwareMajor = from.hardwareMajor;
    to.lastRssi = from.lastRssi;
    to.statusFlags = from.statusFlags;
    to.batteryVoltage = Swapped(from.batteryVoltage);
    to.resetCode = from.resetCode;
    to.firmwareMinor = from.firmwareMinor;
    to.hardwareFeatures = from.hardwareFeatures;
    to.audioMicGain = from.audioMicGain;
    to.rfModelChannel = from.rfModelChannel;
    to.rfModemPowerInner = from.rfModemPowerInner;
    to.ledEnable = from.ledEnable;
    to.sleepWakeInterval = Swapped(from.sleepWakeInterval);
    to.sleepWakeDuration = Swapped(from.sleepWakeDuration);
    to.frequency = Swapped(from.frequency);
    to.frequencyMin = Swapped(from.frequencyMin);
    to.frequencyMax = Swapped(from.frequencyMax);
    to.frequencyStep = Swapped(from.frequencyStep);
    to.groupMask = Swapped(from.groupMask);
    to.paPowerCount = from.paPowerCount;
    to.paPowerSelected = from.paPowerSelected;
    to.paPowerLevel1 = from.paPowerLevel1;
    to.paPowerLevel2 = from.paPowerLevel2;
    to.paPowerLevel3 = from.paPowerLevel3;
    to.paPowerLevel4 = from.paPowerLevel4;
    to.paPowerLevel5 = from.paPowerLevel5;
    CopyName(to.name, from.name);
    to.batteryStateOfCharge = from.batteryStateOfCharge;
    // The current is signed; Swapped works on the qint16 itself, so the sign survives both ways:
    // -2 is 0xFFFE, travels through 0xFEFF on a little-endian host and returns as -2.
    to.batteryAverageCurrent = Swapped(from.batteryAverageCurrent);
    to.batteryDesignedCapacity = Swapped(from.batteryDesignedCapacity);
    to.batteryFullAvailableCapacity = Swapped(from.batteryFullAvailableCapacity);
    to.batteryRemainingCapacity = Swapped(from.batteryRemainingCapacity);
    to.rfModemPowerOuter = from.rfModemPowerOuter;
    to.heartbeatCounter = Swapped(from.heartbeatCounter);
    to.mcuTemperature = from.mcuTemperature;
    to.hardwareMinor = from.hardwareMinor;
    to.faultCounter = from.faultCounter;
}

// The fields only the 84-byte record carries.
template <typename To, typename From> void CopyMn30Only(To &to, const From &from)
{
    // These fields sit where the 85-byte record holds something else: offset 9 is the revision
    // here and the side version there, and offset 66 is the UI type here and altUiByte there.
    // Keeping them out of CopyCommon stops one meaning from being stored under the other's name.
    to.firmwareRevision = from.firmwareRevision;
    to.uiFeatureBitMask = Swapped(from.uiFeatureBitMask);
    to.uiType = from.uiType;
    to.batteryTemperature = from.batteryTemperature;
}

// The fields only the 85-byte record carries, its companding bytes included.
template <typename To, typename From> void CopyKv7020Only(To &to, const From &from)
{
    to.firmwareSideVersion = from.firmwareSideVersion;
    to.altFeatureWord = Swapped(from.altFeatureWord);
    to.compandingTableAvailable = from.compandingTableAvailable;
    to.compandingTableSelected = from.compandingTableSelected;
    to.altUiByte = from.altUiByte;
    // This 16-bit value covers offsets 70 and 71, which the 84-byte record uses for the battery
    // temperature and its reserved byte.
    to.batteryAveragePower = Swapped(from.batteryAveragePower);
    to.lowFreqRolloff = from.lowFreqRolloff;
}
} // namespace

// Encodes a heartbeat into a record whose bytes are already in wire order. The pointer is
// dereferenced unchecked, so it must not be null. Values that only the 85-byte record carries,
// such as the average power, are dropped.
RawMn30Heartbeat_t::RawMn30Heartbeat_t(const Heartbeat_t *pHeartbeat)
{
    CopyCommon(*this, *pHeartbeat);
    CopyMn30Only(*this, *pHeartbeat);
    // Copied by hand because CopyCommon leaves these bytes out. Decoding sets them to 0, so a
    // heartbeat with non-zero companding values does not compare equal to itself after a round
    // trip through this record.
    compandingTableAvailable = pHeartbeat->compandingTableAvailable;
    compandingTableSelected = pHeartbeat->compandingTableSelected;
    reserved = 0;
}

// Encodes for the 85-byte layout; pHeartbeat must not be null. The UI type, UI feature mask,
// firmware revision and battery temperature have no place in it and are lost.
RawKv7020Heartbeat_t::RawKv7020Heartbeat_t(const Heartbeat_t *pHeartbeat)
{
    CopyCommon(*this, *pHeartbeat);
    CopyKv7020Only(*this, *pHeartbeat);
}

// Decodes an 84-byte record. The pointer must refer to a complete record; neither its length nor
// its productId is checked here, so choosing the matching record type is up to the caller. Fields
// known only to the 85-byte record keep their default of 0.
Heartbeat_t::Heartbeat_t(const RawMn30Heartbeat_t *pRaw)
{
    CopyCommon(*this, *pRaw);
    CopyMn30Only(*this, *pRaw);
    // These models report no companding tables: bytes 48 and 49 are not read.
    compandingTableAvailable = 0;
    compandingTableSelected = 0;
}

// Decodes an 85-byte record under the same preconditions as the constructor above. The UI type
// stays 0, so passing it to ParseUiFeatureMask succeeds but yields null configuration values.
Heartbeat_t::Heartbeat_t(const RawKv7020Heartbeat_t *pRaw)
{
    CopyCommon(*this, *pRaw);
    CopyKv7020Only(*this, *pRaw);
}

// Fills the fields of both layouts, so the result can be encoded into either raw record. The
// parameters all have the same type, so the compiler cannot notice two swapped arguments; call
// sites must follow the declared order exactly.
Heartbeat_t::Heartbeat_t(
    const QVariant &productId_, const QVariant &firmwareVersion_, const QVariant &firmwareSideVersion_,
    const QVariant &hardwareVersion_, const QVariant &lastRssi_, const QVariant &powerMode_, const QVariant &muteMode_,
    const QVariant &chargeState_, const QVariant &statusLock_, const QVariant &encryptionEnabled_,
    const QVariant &batteryVoltage_, const QVariant &resetCode_, const QVariant &hardwareFeatures_,
    const QVariant &audioMicGain_, const QVariant &rfModelChannel_, const QVariant &rfModemPowerInner_,
    const QVariant &ledEnable_, const QVariant &sleepWakeInterval_, const QVariant &sleepWakeDuration_,
    const QVariant &frequency_, const QVariant &frequencyMin_, const QVariant &frequencyMax_,
    const QVariant &frequencyStep_, const QVariant &groupMask_, const QVariant &paPowerCount_,
    const QVariant &paPowerSelected_, const QVariant &paPowerLevel1_, const QVariant &paPowerLevel2_,
    const QVariant &paPowerLevel3_, const QVariant &paPowerLevel4_, const QVariant &paPowerLevel5_,
    const QVariant &compandingTableAvailable_, const QVariant &compandingTableSelected_, const QVariant &name_,
    const QVariant &uiType_, const QVariant &batteryStateOfCharge_, const QVariant &batteryAverageCurrent_,
    const QVariant &batteryTemperature_, const QVariant &batteryAveragePower_, const QVariant &batteryDesignedCapacity_,
    const QVariant &batteryFullAvailableCapacity_, const QVariant &batteryRemainingCapacity_,
    const QVariant &rfModemPowerOuter_, const QVariant &heartbeatCounter_, const QVariant &mcuTemperature_,
    const QVariant &faultCounter_, const QVariant &lowFreqRolloffAvailable_, const QVariant &lowFreqRolloffSelected_,
    const QVariant &onOffButtonMode_, const QVariant &heartbeatLedEnabled_,
    const QVariant &statusLedBrightnessSupported_, const QVariant &statusLedBrightness_,
    const QVariant &audioLedsSupported_, const QVariant &audioLedsMode_, const QVariant &auxButtonMode_)
{
    productId = Unsigned<quint8>(productId_);
    // Versions travel as one number, major in the high byte.
    firmwareMajor = static_cast<quint8>(Unsigned<quint16>(firmwareVersion_) >> 8);
    firmwareMinor = 0;
    firmwareRevision = 0;
    firmwareSideVersion = Unsigned<quint8>(firmwareSideVersion_);
    // Both halves of the hardware version are kept: 0x0103 gives major 1 and minor 3.
    const quint16 hardwareVersion = Unsigned<quint16>(hardwareVersion_);
    hardwareMajor = static_cast<quint8>(hardwareVersion >> 8);
    hardwareMinor = static_cast<quint8>(hardwareVersion & 0xFF);
    lastRssi = Signed<qint8>(lastRssi_);

    // Each value is masked to its own width before shifting, so one that is too large cannot spill
    // into a neighbour: a power mode of 5 is stored as 1. Power mode 1, mute 1, charge state 2,
    // lock 0 and encryption 1 give 1 + 4 + 16 + 0 + 64 = 85, or 0x55. Bit 7 stays clear.
    statusFlags =
        static_cast<quint8>((Unsigned<quint8>(powerMode_) & StatusFlags::nPowerModeMask) |
                            ((Unsigned<quint8>(muteMode_) & 1) << StatusFlags::nMuteModeShift) |
                            ((Unsigned<quint8>(chargeState_) & 3) << StatusFlags::nChargeStateShift) |
                            ((Unsigned<quint8>(statusLock_) & 1) << StatusFlags::nStatusLockShift) |
                            ((Unsigned<quint8>(encryptionEnabled_) & 1) << StatusFlags::nEncryptionEnabledShift));

    batteryVoltage = Unsigned<quint16>(batteryVoltage_);
    resetCode = Unsigned<quint8>(resetCode_);
    hardwareFeatures = Unsigned<quint8>(hardwareFeatures_);
    audioMicGain = Signed<qint8>(audioMicGain_);
    rfModelChannel = Unsigned<quint8>(rfModelChannel_);
    rfModemPowerInner = Unsigned<quint8>(rfModemPowerInner_);
    ledEnable = Unsigned<quint8>(ledEnable_);
    sleepWakeInterval = Unsigned<quint16>(sleepWakeInterval_);
    sleepWakeDuration = Unsigned<quint16>(sleepWakeDuration_);
    frequency = Unsigned<quint32>(frequency_);
    frequencyMin = Unsigned<quint32>(frequencyMin_);
    frequencyMax = Unsigned<quint32>(frequencyMax_);
    frequencyStep = Unsigned<quint16>(frequencyStep_);
    groupMask = Unsigned<quint32>(groupMask_);
    paPowerCount = Unsigned<quint8>(paPowerCount_);
    paPowerSelected = Unsigned<quint8>(paPowerSelected_);
    paPowerLevel1 = Unsigned<quint8>(paPowerLevel1_);
    paPowerLevel2 = Unsigned<quint8>(paPowerLevel2_);
    paPowerLevel3 = Unsigned<quint8>(paPowerLevel3_);
    paPowerLevel4 = Unsigned<quint8>(paPowerLevel4_);
    paPowerLevel5 = Unsigned<quint8>(paPowerLevel5_);
    compandingTableAvailable = Unsigned<quint8>(compandingTableAvailable_);
    compandingTableSelected = Unsigned<quint8>(compandingTableSelected_);
    // Cutting to 16 characters here keeps the decoded name within what the wire field can hold.
    name = name_.toString().left(nNameSize);
    uiType = Unsigned<quint8>(uiType_);
    batteryStateOfCharge = Unsigned<quint8>(batteryStateOfCharge_);
    batteryAverageCurrent = Signed<qint16>(batteryAverageCurrent_);
    batteryTemperature = Signed<qint8>(batteryTemperature_);
    batteryAveragePower = Unsigned<quint16>(batteryAveragePower_);
    batteryDesignedCapacity = Unsigned<quint16>(batteryDesignedCapacity_);
    batteryFullAvailableCapacity = Unsigned<quint16>(batteryFullAvailableCapacity_);
    batteryRemainingCapacity = Unsigned<quint16>(batteryRemainingCapacity_);
    rfModemPowerOuter = Unsigned<quint8>(rfModemPowerOuter_);
    heartbeatCounter = Unsigned<quint16>(heartbeatCounter_);
    mcuTemperature = Signed<qint8>(mcuTemperature_);
    faultCounter = Unsigned<quint8>(faultCounter_);
    // The selected value is held to three bits so that it cannot alter the available bits above
    // it. Available 7 and selected 2 give 56 + 2 = 58, or 0x3A. The cast back to one byte leaves
    // room for five available bits; higher ones are dropped.
    lowFreqRolloff = static_cast<quint8>((Unsigned<quint8>(lowFreqRolloffSelected_) & 7) |
                                         (Unsigned<quint8>(lowFreqRolloffAvailable_) << 3));
    // No attribute supplies these two 85-byte-record fields, so they are sent as 0.
    altFeatureWord = 0;
    altUiByte = 0;

    // Uses the uiType field, already cut to one byte, so it must run after that assignment. A type
    // the builder refuses, 0 included, does not fail the construction; the heartbeat simply
    // carries an empty mask.
    quint32 mask = 0;
    if (BuildUiFeatureMask(static_cast<UiType_e>(uiType), onOffButtonMode_, heartbeatLedEnabled_,
                           statusLedBrightnessSupported_, statusLedBrightness_, audioLedsSupported_, audioLedsMode_,
                           auxButtonMode_, mask))
        uiFeatureBitMask = mask;
    else
        uiFeatureBitMask = 0;
}

// Type 0 fails here although ParseUiFeatureMask accepts it: there is nothing to unpack for it, but
// also no mask to build.
bool BuildUiFeatureMask(const UiType_e &eUiType, const QVariant &onOffButtonMode, const QVariant &heartbeatLedEnabled,
                        const QVariant &statusLedBrightnessSupported, const QVariant &statusLedBrightness,
                        const QVariant &audioLedsSupported, const QVariant &audioLedsMode,
                        const QVariant &auxButtonMode, quint32 &mask)
{
    // Cleared first so that a failing call never leaves the caller's earlier value in place.
    mask = 0;
    // Null variants convert to 0 or false and leave their bits clear. With onOffButtonMode 2,
    // audioLedsMode 1, heartbeat LED on, brightness supported and set to 1, and audio LEDs
    // unsupported, the byte is 2 + 4 + 16 + 32 + 64 = 118, or 0x76.
    const quint32 lowByte =
        (static_cast<quint32>(onOffButtonMode.toInt()) & 3) | ((static_cast<quint32>(audioLedsMode.toInt()) & 3) << 2) |
        (quint32(heartbeatLedEnabled.toBool()) << 4) | (quint32(statusLedBrightnessSupported.toBool()) << 5) |
        ((static_cast<quint32>(statusLedBrightness.toInt()) & 1) << 6) | (quint32(audioLedsSupported.toBool()) << 7);
    switch (eUiType)
    {
    case UiType_e::Basic:
        // The auxiliary button mode is ignored for this type, whatever the caller passes.
        mask = lowByte;
        return true;
    case UiType_e::RefMic:
    case UiType_e::PushMic:
        // Continuing the example, auxButtonMode 3 adds 0x300 and gives 0x376.
        mask = lowByte | ((auxButtonMode.toUInt() & 7) << 8);
        return true;
    default:
        Utils::LogDebug({s_sUnknownUiType, QString::number(static_cast<unsigned>(eUiType))});
        return false;
    }
}

bool BuildUiConfigFeatureMask(const UiType_e &eUiType, const QVariant &onOffButtonMode,
                              const QVariant &heartbeatLedEnabled, const QVariant &statusLedBrightness,
                              const QVariant &audioLedsMode, const QVariant &auxButtonMode, quint32 &mask)
{
    // The two false arguments are the "supported" flags, which land in bits 5 and 7. The values
    // that gave 0x376 in the full mask give 0x356 here.
    return BuildUiFeatureMask(eUiType, onOffButtonMode, heartbeatLedEnabled, false, statusLedBrightness, false,
                              audioLedsMode, auxButtonMode, mask);
}

bool ParseUiFeatureMask(const UiType_e &eUiType, quint32 mask, QVariant &onOffButtonMode, QVariant &heartbeatLedEnabled,
                        QVariant &statusLedBrightnessSupported, QVariant &statusLedBrightness,
                        QVariant &audioLedsSupported, QVariant &audioLedsMode, QVariant &auxButtonMode)
{
    // Outputs are reset before the first return, so values from an earlier call cannot survive on
    // any path. Null marks a value that was not reported, as distinct from a reported 0.
    onOffButtonMode = QVariant();
    heartbeatLedEnabled = QVariant();
    statusLedBrightness = QVariant();
    audioLedsMode = QVariant();
    auxButtonMode = QVariant();
    statusLedBrightnessSupported = false;
    audioLedsSupported = false;

    // A transmitter without a known UI reports nothing through the mask.
    if (eUiType == UiType_e::Unknown)
        return true;

    // Reverses the layout of BuildUiFeatureMask, so the shifts in both must change together. Modes
    // are stored as int and flags as bool. 0x376 yields onOffButtonMode 2, audioLedsMode 1,
    // heartbeat LED on, brightness supported and 1, and audio LEDs unsupported.
    onOffButtonMode = static_cast<int>(mask & 3);
    audioLedsMode = static_cast<int>((mask >> 2) & 3);
    heartbeatLedEnabled = ((mask >> 4) & 1) != 0;
    statusLedBrightnessSupported = ((mask >> 5) & 1) != 0;
    statusLedBrightness = static_cast<int>((mask >> 6) & 1);
    audioLedsSupported = ((mask >> 7) & 1) != 0;

    switch (eUiType)
    {
    case UiType_e::Basic:
        // auxButtonMode stays null for this type even if bits 8 to 10 are set.
        return true;
    case UiType_e::RefMic:
    case UiType_e::PushMic:
        // Three bits give 0 to 7; 0x376 shifted right by 8 is 3.
        auxButtonMode = static_cast<int>((mask >> 8) & 7);
        return true;
    default:
        // The low byte has already been handed out at this point, so callers have to check the
        // result before using the values.
        Utils::LogDebug({s_sUnknownUiType, QString::number(static_cast<unsigned>(eUiType))});
        return false;
    }
}

bool ParseUiFeatureMaskConfig(const UiType_e &eUiType, quint32 mask, QVariant &onOffButtonMode,
                              QVariant &heartbeatLedEnabled, QVariant &statusLedBrightness, QVariant &audioLedsMode,
                              QVariant &auxButtonMode)
{
    // The "supported" flags are unpacked into locals and discarded; the result of the full parse
    // is passed on unchanged.
    QVariant statusLedBrightnessSupported;
    QVariant audioLedsSupported;
    return ParseUiFeatureMask(eUiType, mask, onOffButtonMode, heartbeatLedEnabled, statusLedBrightnessSupported,
                              statusLedBrightness, audioLedsSupported, audioLedsMode, auxButtonMode);
}

bool ParseUiFeatureMaskProperties(const UiType_e &eUiType, quint32 mask, QVariant &statusLedBrightnessSupported,
                                  QVariant &audioLedsSupported)
{
    // Counterpart of the function above: here the configuration values are discarded and the two
    // flags kept. For UI type 0 it returns true with both flags false.
    QVariant onOffButtonMode;
    QVariant heartbeatLedEnabled;
    QVariant statusLedBrightness;
    QVariant audioLedsMode;
    QVariant auxButtonMode;
    return ParseUiFeatureMask(eUiType, mask, onOffButtonMode, heartbeatLedEnabled, statusLedBrightnessSupported,
                              statusLedBrightness, audioLedsSupported, audioLedsMode, auxButtonMode);
}
} // namespace K7V::Mivo::TransmitterDevicePayload::Packet::Payload

namespace K7V::Mivo::TransmitterDevicePayload
{
namespace
{
// Every ConfigSet property, with the key of the attribute it sets and its width on the wire. The
// host builds its ConfigSet frames from it and the simulated transmitter reads them back with it.
constexpr ConfigSetProperty_t s_configSetProperties[] = {
    {PropertyId_e::AudioMicGain, "audioMicGain", 1},
    {PropertyId_e::RfModelChannel, "rfModelChannel", 1},
    {PropertyId_e::Reserved3, nullptr, 1},
    {PropertyId_e::SleepWakeInterval, "sleepWakeInterval", 2},
    {PropertyId_e::SleepWakeDuration, "sleepWakeDuration", 2},
    {PropertyId_e::Frequency, "frequency", 4},
    {PropertyId_e::GroupMask, "groupMask", 4},
    {PropertyId_e::PaPowerSelected, "paPowerSelected", 1},
    {PropertyId_e::CompandingTableSelected, "compandingTableSelected", 1},
    {PropertyId_e::UiFeatureBitMask, "uiFeatureBitMask", 4},
    {PropertyId_e::LowFreqRolloffSelected, "lowFreqRolloffSelected", 1},
    {PropertyId_e::DebugFunction, "debugFunction", 1},
};
} // namespace

// Searches the table linearly. The returned pointer refers to a static table entry, so it stays
// valid for the whole run and must not be deleted. An entry found by id can have a null szKey, as
// Reserved3 does, so check it before use.
const ConfigSetProperty_t *FindConfigSetProperty(PropertyId_e eId)
{
    for (const ConfigSetProperty_t &property : s_configSetProperties)
    {
        if (property.eId == eId)
            return &property;
    }
    return nullptr;
}

const ConfigSetProperty_t *FindConfigSetProperty(const QString &sKey)
{
    for (const ConfigSetProperty_t &property : s_configSetProperties)
    {
        // The comparison is exact and case-sensitive: "frequency" finds the four-byte entry,
        // "Frequency" finds nothing. Entries without a key are skipped first, because a
        // QLatin1String made from null is empty and would otherwise match an empty sKey.
        if (property.szKey && sKey == QLatin1String(property.szKey))
            return &property;
    }
    return nullptr;
}
} // namespace K7V::Mivo::TransmitterDevicePayload
