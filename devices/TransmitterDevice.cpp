/*
 * Defines the attribute keys of a transmitter and builds the tree that starts out with them.
 * GetDefaultAttributesMap makes a new DeviceAttributes and fills it with typed properties, configs
 * and statuses, one command and one map list. The constructor hands such a tree to the Device
 * base, and other callers can take the same set without making a device. Apart from the tree, the
 * class keeps one atomic flag about reporting the RSSI list.
 */
#include "TransmitterDevice.h"

namespace K7V
{
using Item = TransmitterDevice::Attributes::Item;

// These objects are initialized at program start, in the order written. A static initializer in
// another source file may run earlier, so it must not read a key or build a tree. The quoted text,
// not the C++ name, is the key in the tree, so changing it changes what readers have to ask for.
const QString Item::sIsSecured = QStringLiteral("isSecured");
const QString Item::sProductId = QStringLiteral("productId");
const QString Item::sHardwareFeatures = QStringLiteral("hardwareFeatures");
const QString Item::sRfModemPowerInner = QStringLiteral("rfModemPowerInner");
const QString Item::sRfModemPowerOuter = QStringLiteral("rfModemPowerOuter");
const QString Item::sLedEnable = QStringLiteral("ledEnable");
const QString Item::sFrequencyMin = QStringLiteral("frequencyMin");
const QString Item::sFrequencyMax = QStringLiteral("frequencyMax");
const QString Item::sFrequencyStep = QStringLiteral("frequencyStep");
const QString Item::sPaPowerCount = QStringLiteral("paPowerCount");
const QString Item::sPaPowerLevel1 = QStringLiteral("paPowerLevel1");
const QString Item::sPaPowerLevel2 = QStringLiteral("paPowerLevel2");
const QString Item::sPaPowerLevel3 = QStringLiteral("paPowerLevel3");
const QString Item::sPaPowerLevel4 = QStringLiteral("paPowerLevel4");
const QString Item::sPaPowerLevel5 = QStringLiteral("paPowerLevel5");
const QString Item::sCompandingTableAvailable = QStringLiteral("compandingTableAvailable");
const QString Item::sBatteryDesignedCapacity = QStringLiteral("batteryDesignedCapacity");
const QString Item::sUiType = QStringLiteral("uiType");
const QString Item::sFirmwareVersion = QStringLiteral("firmwareVersion");
const QString Item::sFirmwareSideVersion = QStringLiteral("firmwareSideVersion");
const QString Item::sHardwareVersion = QStringLiteral("hardwareVersion");
const QString Item::sLowFreqRolloffAvailable = QStringLiteral("lowFreqRolloffAvailable");
const QString Item::sStatLedBrightnessSupported = QStringLiteral("statusLedBrightnessSupported");
const QString Item::sAudioLedsSupported = QStringLiteral("audioLedsSupported");
const QString Item::sName = QStringLiteral("name");
const QString Item::sFrequency = QStringLiteral("frequency");
const QString Item::sSleepWakeInterval = QStringLiteral("sleepWakeInterval");
const QString Item::sSleepWakeDuration = QStringLiteral("sleepWakeDuration");
const QString Item::sPaPowerSelected = QStringLiteral("paPowerSelected");
const QString Item::sRfModemChannel = QStringLiteral("rfModelChannel");
const QString Item::sAudioMicGain = QStringLiteral("audioMicGain");
const QString Item::sPowerMode = QStringLiteral("powerMode");
const QString Item::sMuteMode = QStringLiteral("muteMode");
const QString Item::sGroupMask = QStringLiteral("groupMask");
const QString Item::sLinkId = QStringLiteral("linkId");
const QString Item::sDebugFunction = QStringLiteral("debugFunction");
const QString Item::sCompandingTableSelected = QStringLiteral("compandingTableSelected");
const QString Item::sLowFreqRolloffSelected = QStringLiteral("lowFreqRolloffSelected");
const QString Item::sOnOffButtonMode = QStringLiteral("onOffButtonMode");
const QString Item::sHeartbeatLedEnabled = QStringLiteral("heartbeatLedEnabled");
const QString Item::sStatLedBrightness = QStringLiteral("statusLedBrightness");
const QString Item::sAudioLedsMode = QStringLiteral("audioLedsMode");
const QString Item::sAuxButtonMode = QStringLiteral("auxButtonMode");
const QString Item::sLastRssi = QStringLiteral("lastRssi");
const QString Item::sBatteryVoltage = QStringLiteral("batteryVoltage");
const QString Item::sChargeState = QStringLiteral("chargeState");
const QString Item::sStatusLock = QStringLiteral("statusLock");
const QString Item::sEncryptionEnabled = QStringLiteral("encryptionEnabled");
const QString Item::sResetCode = QStringLiteral("resetCode");
const QString Item::sHeartbeatCounter = QStringLiteral("heartbeatCounter");
const QString Item::sMcuTemperature = QStringLiteral("mcuTemperature");
const QString Item::sFaultCounter = QStringLiteral("faultCounter");
const QString Item::sBatteryStateOfCharge = QStringLiteral("batteryStateOfCharge");
const QString Item::sBatteryAverageCurrent = QStringLiteral("batteryAverageCurrent");
const QString Item::sBatteryTemperature = QStringLiteral("batteryTemperature");
const QString Item::sBatteryAveragePower = QStringLiteral("batteryAveragePower");
const QString Item::sBatteryFullAvailableCapacity = QStringLiteral("batteryFullAvailableCapacity");
const QString Item::sBatteryRemainingCapacity = QStringLiteral("batteryRemainingCapacity");
const QString Item::sLastHeartbeat = QStringLiteral("lastHeartbeat");
const QString Item::sInMivoRange = QStringLiteral("inMivoRange");
const QString Item::sMaxRssi = QStringLiteral("maxRssi");
const QString Item::sMaxRssiGatewayId = QStringLiteral("maxRssiGatewayId");
const QString Item::sHeartbeatLogEnabled = QStringLiteral("heartbeatLogEnabled");
const QString Item::sMaxRssiGatewayRfChannel = QStringLiteral("maxRssiGatewayRfChannel");
const QString Item::sIdentifyMe = QStringLiteral("identifyMe");
const QString Item::sRssiList = QStringLiteral("rssiList");
// The same three keys serve under each parent version leaf; the parent key tells them apart.
const QString Item::SubItem::sMajor = QStringLiteral("major");
const QString Item::SubItem::sMinor = QStringLiteral("minor");
const QString Item::SubItem::sRevision = QStringLiteral("revision");
// Keys inside one entry of the RSSI list. GetDefaultAttributesMap does not register them, as its
// list starts without entries.
const QString Item::RssiMap::sRssi = QStringLiteral("rssi");
const QString Item::RssiMap::sTimestamp = QStringLiteral("timestamp");
const QString Item::RssiMap::sRfChannel = QStringLiteral("rfChannel");

// GetDefaultAttributesMap is static, so it can run here before the Device base is constructed.
// Each device gets a tree of its own.
TransmitterDevice::TransmitterDevice(const QString &sFamily, const QString &sDeviceId)
    : Device(GetDefaultAttributesMap(sFamily), sDeviceId)
{
}

// The family name goes only to the DeviceAttributes constructor and picks no keys here, so each
// family is given the same set. To add a key, declare it in the header, define its text above and
// register it here; without the last step it is missing from new trees.
QSharedPointer<DeviceAttributes> TransmitterDevice::GetDefaultAttributesMap(const QString &sFamily)
{
    using Type = AttributeItem::ValueType_e;
    auto pAttributes = QSharedPointer<DeviceAttributes>::create(sFamily);

    // Limits and abilities are registered as properties, the settings they bear on as configs
    // further down: frequencyMin, frequencyMax and frequencyStep here, frequency there.
    pAttributes->AddProperty(Item::sIsSecured, Type::Boolean);
    pAttributes->AddProperty(Item::sProductId, Type::UnsignedInteger);
    pAttributes->AddProperty(Item::sHardwareFeatures, Type::UnsignedInteger);
    pAttributes->AddProperty(Item::sRfModemPowerInner, Type::UnsignedInteger);
    pAttributes->AddProperty(Item::sRfModemPowerOuter, Type::UnsignedInteger);
    // An unsigned integer, unlike the Boolean heartbeatLedEnabled, so handle it as a number.
    pAttributes->AddProperty(Item::sLedEnable, Type::UnsignedInteger);
    pAttributes->AddProperty(Item::sFrequencyMin, Type::UnsignedInteger);
    pAttributes->AddProperty(Item::sFrequencyMax, Type::UnsignedInteger);
    pAttributes->AddProperty(Item::sFrequencyStep, Type::UnsignedInteger);
    // The tree holds all five level keys whatever value paPowerCount gets, so finding a level key
    // does not prove that the level is in use.
    pAttributes->AddProperty(Item::sPaPowerCount, Type::UnsignedInteger);
    pAttributes->AddProperty(Item::sPaPowerLevel1, Type::UnsignedInteger);
    pAttributes->AddProperty(Item::sPaPowerLevel2, Type::UnsignedInteger);
    pAttributes->AddProperty(Item::sPaPowerLevel3, Type::UnsignedInteger);
    pAttributes->AddProperty(Item::sPaPowerLevel4, Type::UnsignedInteger);
    pAttributes->AddProperty(Item::sPaPowerLevel5, Type::UnsignedInteger);
    pAttributes->AddProperty(Item::sCompandingTableAvailable, Type::UnsignedInteger);
    pAttributes->AddProperty(Item::sBatteryDesignedCapacity, Type::UnsignedInteger);
    pAttributes->AddProperty(Item::sUiType, Type::UnsignedInteger);
    pAttributes->AddProperty(Item::sFirmwareVersion, Type::String);
    pAttributes->AddProperty(Item::sFirmwareSideVersion, Type::String);
    pAttributes->AddProperty(Item::sHardwareVersion, Type::String);
    pAttributes->AddProperty(Item::sLowFreqRolloffAvailable, Type::UnsignedInteger);
    pAttributes->AddProperty(Item::sStatLedBrightnessSupported, Type::Boolean);
    pAttributes->AddProperty(Item::sAudioLedsSupported, Type::Boolean);

    // Runs after both version leaves are added, since AddSubItem names its parent by key. Two
    // parents with three parts each give six sub-items, such as major under firmwareVersion.
    for (const QString &sVersion : {Item::sFirmwareVersion, Item::sHardwareVersion})
    {
        pAttributes->AddSubItem(sVersion, Item::SubItem::sMajor, Type::UnsignedInteger);
        pAttributes->AddSubItem(sVersion, Item::SubItem::sMinor, Type::UnsignedInteger);
        pAttributes->AddSubItem(sVersion, Item::SubItem::sRevision, Type::UnsignedInteger);
    }

    pAttributes->AddConfig(Item::sName, Type::String);
    pAttributes->AddConfig(Item::sFrequency, Type::UnsignedInteger);
    pAttributes->AddConfig(Item::sSleepWakeInterval, Type::UnsignedInteger);
    pAttributes->AddConfig(Item::sSleepWakeDuration, Type::UnsignedInteger);
    pAttributes->AddConfig(Item::sPaPowerSelected, Type::UnsignedInteger);
    pAttributes->AddConfig(Item::sRfModemChannel, Type::UnsignedInteger);
    // The one signed type among the configs, so a gain below zero, such as -6, can be held.
    pAttributes->AddConfig(Item::sAudioMicGain, Type::SignedInteger);
    pAttributes->AddConfig(Item::sPowerMode, Type::UnsignedInteger);
    pAttributes->AddConfig(Item::sMuteMode, Type::UnsignedInteger);
    pAttributes->AddConfig(Item::sGroupMask, Type::UnsignedInteger);
    pAttributes->AddConfig(Item::sLinkId, Type::UnsignedInteger);
    pAttributes->AddConfig(Item::sDebugFunction, Type::UnsignedInteger);
    pAttributes->AddConfig(Item::sCompandingTableSelected, Type::UnsignedInteger);
    pAttributes->AddConfig(Item::sLowFreqRolloffSelected, Type::UnsignedInteger);
    pAttributes->AddConfig(Item::sOnOffButtonMode, Type::UnsignedInteger);
    pAttributes->AddConfig(Item::sHeartbeatLedEnabled, Type::Boolean);
    pAttributes->AddConfig(Item::sStatLedBrightness, Type::UnsignedInteger);
    pAttributes->AddConfig(Item::sAudioLedsMode, Type::UnsignedInteger);
    pAttributes->AddConfig(Item::sAuxButtonMode, Type::UnsignedInteger);

    // Signed because RSSI values are commonly negative, for example -70; maxRssi below is signed
    // too.
    pAttributes->AddStatus(Item::sLastRssi, Type::SignedInteger);
    pAttributes->AddStatus(Item::sBatteryVoltage, Type::UnsignedInteger);
    pAttributes->AddStatus(Item::sChargeState, Type::UnsignedInteger);
    pAttributes->AddStatus(Item::sStatusLock, Type::UnsignedInteger);
    pAttributes->AddStatus(Item::sEncryptionEnabled, Type::UnsignedInteger);
    pAttributes->AddStatus(Item::sResetCode, Type::UnsignedInteger);
    pAttributes->AddStatus(Item::sHeartbeatCounter, Type::UnsignedInteger);
    pAttributes->AddStatus(Item::sMcuTemperature, Type::SignedInteger);
    pAttributes->AddStatus(Item::sFaultCounter, Type::UnsignedInteger);
    pAttributes->AddStatus(Item::sBatteryStateOfCharge, Type::UnsignedInteger);
    // The sign can show which way the current flows; batteryAveragePower is unsigned and cannot.
    pAttributes->AddStatus(Item::sBatteryAverageCurrent, Type::SignedInteger);
    pAttributes->AddStatus(Item::sBatteryTemperature, Type::SignedInteger);
    pAttributes->AddStatus(Item::sBatteryAveragePower, Type::UnsignedInteger);
    pAttributes->AddStatus(Item::sBatteryFullAvailableCapacity, Type::UnsignedInteger);
    pAttributes->AddStatus(Item::sBatteryRemainingCapacity, Type::UnsignedInteger);
    // The only DateTime leaf in the set. It is null in a new tree, so check for that before
    // working out an age.
    pAttributes->AddStatus(Item::sLastHeartbeat, Type::DateTime);
    pAttributes->AddStatus(Item::sInMivoRange, Type::Boolean);
    pAttributes->AddStatus(Item::sMaxRssi, Type::SignedInteger);
    // The strongest reading is spread over maxRssi, this id and maxRssiGatewayRfChannel. They are
    // separate leaves, so code that updates one must update the others to keep them about the same
    // gateway.
    pAttributes->AddStatus(Item::sMaxRssiGatewayId, Type::String);
    // A config leaf in the middle of the statuses: the call decides the kind, not the position.
    pAttributes->AddConfig(Item::sHeartbeatLogEnabled, Type::Boolean);
    pAttributes->AddStatus(Item::sMaxRssiGatewayRfChannel, Type::UnsignedInteger);

    // A command is registered by key alone, with no value type.
    pAttributes->AddCommand(Item::sIdentifyMe);
    pAttributes->AddMapList(Item::sRssiList);
    return pAttributes;
}

// Relaxed order is enough because no other data is published through the flag; the atomic keeps
// concurrent reads and writes from being a data race. A report being built on another thread may
// still go by the old value.
void TransmitterDevice::SetRssiListReported(bool bReported)
{
    m_bRssiListReported.store(bReported, std::memory_order_relaxed);
}

// Two calls in a row may differ if another thread sets the flag between them, so code that builds
// one report should read it once and keep the result.
bool TransmitterDevice::IsRssiListReported() const
{
    return m_bRssiListReported.load(std::memory_order_relaxed);
}
} // namespace K7V
