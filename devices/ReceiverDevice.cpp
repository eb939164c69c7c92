/*
 * Builds a receiver's attribute tree in layers and marks the receiver offline when its link drops.
 * The constructor gives the device base a tree with the root items and an empty channel list; the
 * static builders then hang channels, antennas and slots on a tree the caller passes in. Each
 * builder reaches its place by a path of list names and ids, so a channel id must be the same in
 * every call and in what GetAllChannels returns. OnDisconnected walks those ids to clear the flags
 * before the base handles the loss.
 */
#include "ReceiverDevice.h"

namespace K7V
{
using DeviceItem = ReceiverDevice::Attributes::Item::DeviceItem;
using ChannelItem = ReceiverDevice::Attributes::Item::ChannelItem;
using AntennaItem = ReceiverDevice::Attributes::Item::AntennaItem;
using SlotItem = ReceiverDevice::Attributes::Item::SlotItem;

// Keys need to be unique only within one map. "deviceId" and "flash" exist both at the root and in
// each channel, and only the path tells them apart.
const QString DeviceItem::s_sDeviceId = QStringLiteral("deviceId");
const QString DeviceItem::s_sFlash = QStringLiteral("flash");
const QString DeviceItem::s_sEncryptionMode = QStringLiteral("encryptionMode");
const QString DeviceItem::s_sQuadversityMode = QStringLiteral("quadversityMode");
const QString DeviceItem::s_sRfBand = QStringLiteral("rfBand");
const QString DeviceItem::s_sTransmissionMode = QStringLiteral("transmissionMode");
const QString DeviceItem::s_sConnected = QStringLiteral("connected");
const QString DeviceItem::s_sModel = QStringLiteral("deviceModel");
const QString DeviceItem::s_sFirmwareVersion = QStringLiteral("firmwareVersion");
const QString DeviceItem::s_sMacAddress = QStringLiteral("macAddress");
// The name of the root list, and the first step of every channel, antenna and slot path.
const QString DeviceItem::s_sChannels = QStringLiteral("channels");

const QString ChannelItem::s_sFlash = QStringLiteral("flash");
const QString ChannelItem::s_sMeterRate = QStringLiteral("meterRate");
const QString ChannelItem::s_sAudioGain = QStringLiteral("audioGain");
const QString ChannelItem::s_sAudioMute = QStringLiteral("audioMute");
const QString ChannelItem::s_sChannelName = QStringLiteral("channelName");
const QString ChannelItem::s_sFrequency = QStringLiteral("frequency");
const QString ChannelItem::s_sFrequency2 = QStringLiteral("frequency2");
const QString ChannelItem::s_sSquelchValue = QStringLiteral("squelchValue");
const QString ChannelItem::s_sSquelchValueIndex = QStringLiteral("squelchValueIndex");
const QString ChannelItem::s_sCommandModeValueIndex = QStringLiteral("commandModeValueIndex");
const QString ChannelItem::s_sClockValueIndex = QStringLiteral("clockValueIndex");
const QString ChannelItem::s_sLockMode = QStringLiteral("lockMode");
const QString ChannelItem::s_sBoosterFeed = QStringLiteral("boosterFeed");
const QString ChannelItem::s_sEncryptionStatus = QStringLiteral("encryptionStatus");
const QString ChannelItem::s_sFdMode = QStringLiteral("fdMode");
const QString ChannelItem::s_sGroupChannel = QStringLiteral("groupChannel");
const QString ChannelItem::s_sGroupChannel2 = QStringLiteral("groupChannel2");
const QString ChannelItem::s_sInterferenceStatus = QStringLiteral("interferenceStatus");
const QString ChannelItem::s_sInterferenceStatus2 = QStringLiteral("interferenceStatus2");
const QString ChannelItem::s_sUnregisteredTxStatus = QStringLiteral("unregisteredTxStatus");
const QString ChannelItem::s_sAntennaStatus = QStringLiteral("antennaStatus");
const QString ChannelItem::s_sAntennaStatusF2 = QStringLiteral("antennaStatusF2");
const QString ChannelItem::s_sAudioLedBitmap = QStringLiteral("audioLedBitmap");
const QString ChannelItem::s_sAudioLevelPeak = QStringLiteral("audioLevelPeak");
const QString ChannelItem::s_sAudioLevelRms = QStringLiteral("audioLevelRms");
const QString ChannelItem::s_sChannelQuality = QStringLiteral("channelQuality");
const QString ChannelItem::s_sTxBatteryBars = QStringLiteral("txBatteryBars");
const QString ChannelItem::s_sTxBatteryChargePercent = QStringLiteral("txBatteryChargePercent");
const QString ChannelItem::s_sTxBatteryCycleCount = QStringLiteral("txBatteryCycleCount");
const QString ChannelItem::s_sTxBatteryHealthPercent = QStringLiteral("txBatteryHealthPercent");
const QString ChannelItem::s_sTxBatteryMinutes = QStringLiteral("txBatteryMinutes");
const QString ChannelItem::s_sTxBatteryTemperatureCelsius = QStringLiteral("txBatteryTemperatureCelsius");
const QString ChannelItem::s_sTxBatteryTemperatureFahrenheit = QStringLiteral("txBatteryTemperatureFahrenheit");
const QString ChannelItem::s_sTxBatteryType = QStringLiteral("txBatteryType");
const QString ChannelItem::s_sTxDeviceId = QStringLiteral("txDeviceId");
const QString ChannelItem::s_sTxInputPad = QStringLiteral("txInputPad");
const QString ChannelItem::s_sTxLock = QStringLiteral("txLock");
const QString ChannelItem::s_sTxModel = QStringLiteral("txModel");
const QString ChannelItem::s_sTxMuteModeStatus = QStringLiteral("txMuteModeStatus");
const QString ChannelItem::s_sTxOffset = QStringLiteral("txOffset");
const QString ChannelItem::s_sTxPolarity = QStringLiteral("txPolarity");
const QString ChannelItem::s_sTxPowerLevel = QStringLiteral("txPowerLevel");
const QString ChannelItem::s_sTxTalkSwitch = QStringLiteral("txTalkSwitch");
// OnDisconnected clears this flag on each channel, so it has to stay a plain boolean.
const QString ChannelItem::s_sActive = QStringLiteral("active");
const QString ChannelItem::s_sAntennaDiversity = QStringLiteral("antennaDiversity");
const QString ChannelItem::s_sPeakWarning = QStringLiteral("peakWarning");
const QString ChannelItem::s_sCommandStatusAf = QStringLiteral("commandStatusAf");
const QString ChannelItem::s_sCommandStatusCom = QStringLiteral("commandStatusCom");
const QString ChannelItem::s_sDeviceId = QStringLiteral("deviceId");
const QString ChannelItem::s_sDeviceUuid = QStringLiteral("deviceUuid");
const QString ChannelItem::s_sSquelchAvailable = QStringLiteral("squelchAvailable");
const QString ChannelItem::s_sCommandModeAvailable = QStringLiteral("commandModeAvailable");
// These two name lists inside a channel and are not added with the channel set. They appear in the
// tree only once the first antenna or slot is added, so a reader must expect a channel without
// them.
const QString ChannelItem::s_sAntennas = QStringLiteral("antennas");
const QString ChannelItem::s_sSlots = QStringLiteral("slots");

const QString AntennaItem::s_sRssi = QStringLiteral("rssi");
const QString AntennaItem::s_sRssiLedBitmap = QStringLiteral("rssiLedBitmap");
const QString AntennaItem::s_sRssiF2 = QStringLiteral("rssiF2");
const QString AntennaItem::s_sRssiLedBitmapF2 = QStringLiteral("rssiLedBitmapF2");

// The slot keys carry their own prefix, so a slot's "slotBatteryBars" cannot be mistaken for its
// channel's "txBatteryBars".
const QString SlotItem::s_sSlotBatteryBars = QStringLiteral("slotBatteryBars");
const QString SlotItem::s_sSlotBatteryChargePercent = QStringLiteral("slotBatteryChargePercent");
const QString SlotItem::s_sSlotBatteryCycleCount = QStringLiteral("slotBatteryCycleCount");
const QString SlotItem::s_sSlotBatteryHealthPercent = QStringLiteral("slotBatteryHealthPercent");
const QString SlotItem::s_sSlotBatteryMinutes = QStringLiteral("slotBatteryMinutes");
const QString SlotItem::s_sSlotBatteryType = QStringLiteral("slotBatteryType");
const QString SlotItem::s_sSlotInputPad = QStringLiteral("slotInputPad");
const QString SlotItem::s_sSlotOffset = QStringLiteral("slotOffset");
const QString SlotItem::s_sSlotPolarity = QStringLiteral("slotPolarity");
const QString SlotItem::s_sSlotRfOutput = QStringLiteral("slotRfOutput");
const QString SlotItem::s_sSlotRfPower = QStringLiteral("slotRfPower");
const QString SlotItem::s_sSlotRfPowerMode = QStringLiteral("slotRfPowerMode");
const QString SlotItem::s_sSlotShowlinkStatus = QStringLiteral("slotShowlinkStatus");
const QString SlotItem::s_sSlotStatus = QStringLiteral("slotStatus");
const QString SlotItem::s_sSlotTxDeviceId = QStringLiteral("slotTxDeviceId");
const QString SlotItem::s_sSlotTxModel = QStringLiteral("slotTxModel");

namespace
{
// Gives the one-step path to a channel's map: id "2" becomes [("channels", "2")]. The channel
// builder and OnDisconnected both use it, so they address the same map. The outer braces form the
// list and the inner ones the pair of list name and id.
AttributeItem::NestedItems_t ChannelPath(const QString &sChannelId)
{
    return {{DeviceItem::s_sChannels, sChannelId}};
}
} // namespace

// The new receiver has no channels yet. They have to be added to its tree with the static builders
// below, because nothing here derives them from the family or the id.
ReceiverDevice::ReceiverDevice(const QString &sFamily, const QString &sDeviceId)
    : Device(GetDefaultDeviceAttributesMap(sFamily), sDeviceId)
{
}

// Static, so that the constructor can call it while the device base is still waiting for its
// argument. The family reaches the tree through create; the other items get a type but no value.
QSharedPointer<DeviceAttributes> ReceiverDevice::GetDefaultDeviceAttributesMap(const QString &sFamily)
{
    using Type = AttributeItem::ValueType_e;
    auto pAttributes = QSharedPointer<DeviceAttributes>::create(sFamily);
    // Added without a value: the id given to the constructor goes to the device base and is not
    // written here.
    pAttributes->AddConfig(DeviceItem::s_sDeviceId, Type::String);
    pAttributes->AddConfig(DeviceItem::s_sFlash, Type::Variant);
    pAttributes->AddStatus(DeviceItem::s_sEncryptionMode, Type::Variant);
    pAttributes->AddStatus(DeviceItem::s_sQuadversityMode, Type::Variant);
    pAttributes->AddStatus(DeviceItem::s_sRfBand, Type::String);
    pAttributes->AddStatus(DeviceItem::s_sTransmissionMode, Type::Variant);
    // Stays null until something sets it, so "not yet known" differs from the false that
    // OnDisconnected writes.
    pAttributes->AddStatus(DeviceItem::s_sConnected, Type::Boolean);
    pAttributes->AddProperty(DeviceItem::s_sModel, Type::String);
    pAttributes->AddProperty(DeviceItem::s_sFirmwareVersion, Type::String);
    pAttributes->AddProperty(DeviceItem::s_sMacAddress, Type::String);
    // Added even though it is empty, so that a receiver without channels still has the list.
    pAttributes->AddMapList(DeviceItem::s_sChannels);
    return pAttributes;
}

// Fills one channel's map with every channel key except the names of the antenna and slot lists,
// plus "family". The tree is shared with the caller, so the items land in the caller's own tree
// and nothing is returned. Calling it again for the same channel adds what is missing but cannot
// give the channel another device id, uuid or family, because existing items keep their values.
void ReceiverDevice::CreateDefaultChannelAttributesMap(const QString &sFamily, const QString &sDeviceUuid,
                                                       const QString &sDeviceId, const QString &sChannelId,
                                                       QSharedPointer<DeviceAttributes> pAttributes)
{
    // Without a tree nothing is added, and the caller gets no sign of it.
    if (!pAttributes)
        return;
    using Type = AttributeItem::ValueType_e;
    // Every add below uses this same path, so all items end up in the one channel map.
    const AttributeItem::NestedItems_t path = ChannelPath(sChannelId);
    // Adding by path creates the channel's map on the first add; an item that exists already keeps
    // its value, and that add's false result means nothing here.
    pAttributes->AddConfig(path, ChannelItem::s_sFlash, Type::Variant);
    pAttributes->AddConfig(path, ChannelItem::s_sMeterRate, Type::UnsignedInteger);
    // Signed, so a gain below zero can be stored; the unsigned items around it cannot hold one.
    pAttributes->AddConfig(path, ChannelItem::s_sAudioGain, Type::SignedInteger);
    pAttributes->AddConfig(path, ChannelItem::s_sAudioMute, Type::Variant);
    pAttributes->AddConfig(path, ChannelItem::s_sChannelName, Type::String);
    pAttributes->AddConfig(path, ChannelItem::s_sFrequency, Type::UnsignedInteger);
    pAttributes->AddConfig(path, ChannelItem::s_sFrequency2, Type::UnsignedInteger);
    pAttributes->AddConfig(path, ChannelItem::s_sSquelchValue, Type::Variant);
    pAttributes->AddConfig(path, ChannelItem::s_sSquelchValueIndex, Type::Variant);
    pAttributes->AddConfig(path, ChannelItem::s_sCommandModeValueIndex, Type::Variant);
    pAttributes->AddConfig(path, ChannelItem::s_sClockValueIndex, Type::Variant);
    pAttributes->AddConfig(path, ChannelItem::s_sLockMode, Type::Variant);
    pAttributes->AddConfig(path, ChannelItem::s_sBoosterFeed, Type::Variant);
    // From here on the items are statuses rather than configs. The method that adds an item fixes
    // its kind, so moving a line between the groups needs the other method as well.
    pAttributes->AddStatus(path, ChannelItem::s_sEncryptionStatus, Type::Variant);
    pAttributes->AddStatus(path, ChannelItem::s_sFdMode, Type::Variant);
    pAttributes->AddStatus(path, ChannelItem::s_sGroupChannel, Type::String);
    pAttributes->AddStatus(path, ChannelItem::s_sGroupChannel2, Type::String);
    pAttributes->AddStatus(path, ChannelItem::s_sInterferenceStatus, Type::Variant);
    pAttributes->AddStatus(path, ChannelItem::s_sInterferenceStatus2, Type::Variant);
    pAttributes->AddStatus(path, ChannelItem::s_sUnregisteredTxStatus, Type::Variant);
    pAttributes->AddStatus(path, ChannelItem::s_sAntennaStatus, Type::Variant);
    pAttributes->AddStatus(path, ChannelItem::s_sAntennaStatusF2, Type::Variant);
    // A bitmap is a set of bits rather than a quantity. Unsigned storage keeps the top bit from
    // being read as a sign.
    pAttributes->AddStatus(path, ChannelItem::s_sAudioLedBitmap, Type::UnsignedInteger);
    pAttributes->AddStatus(path, ChannelItem::s_sAudioLevelPeak, Type::UnsignedInteger);
    pAttributes->AddStatus(path, ChannelItem::s_sAudioLevelRms, Type::UnsignedInteger);
    pAttributes->AddStatus(path, ChannelItem::s_sChannelQuality, Type::UnsignedInteger);
    pAttributes->AddStatus(path, ChannelItem::s_sTxBatteryBars, Type::UnsignedInteger);
    pAttributes->AddStatus(path, ChannelItem::s_sTxBatteryChargePercent, Type::UnsignedInteger);
    pAttributes->AddStatus(path, ChannelItem::s_sTxBatteryCycleCount, Type::UnsignedInteger);
    pAttributes->AddStatus(path, ChannelItem::s_sTxBatteryHealthPercent, Type::UnsignedInteger);
    pAttributes->AddStatus(path, ChannelItem::s_sTxBatteryMinutes, Type::UnsignedInteger);
    // Both temperature scales need a sign: -20 degrees Celsius is -4 degrees Fahrenheit. The two
    // are separate items and nothing here converts one into the other, so whoever sets one must
    // set the other too.
    pAttributes->AddStatus(path, ChannelItem::s_sTxBatteryTemperatureCelsius, Type::SignedInteger);
    pAttributes->AddStatus(path, ChannelItem::s_sTxBatteryTemperatureFahrenheit, Type::SignedInteger);
    pAttributes->AddStatus(path, ChannelItem::s_sTxBatteryType, Type::Variant);
    pAttributes->AddStatus(path, ChannelItem::s_sTxDeviceId, Type::String);
    pAttributes->AddStatus(path, ChannelItem::s_sTxInputPad, Type::SignedInteger);
    pAttributes->AddStatus(path, ChannelItem::s_sTxLock, Type::Variant);
    pAttributes->AddStatus(path, ChannelItem::s_sTxModel, Type::Variant);
    pAttributes->AddStatus(path, ChannelItem::s_sTxMuteModeStatus, Type::Variant);
    // Signed like the input pad above, so an offset can go either way from zero.
    pAttributes->AddStatus(path, ChannelItem::s_sTxOffset, Type::SignedInteger);
    pAttributes->AddStatus(path, ChannelItem::s_sTxPolarity, Type::Variant);
    pAttributes->AddStatus(path, ChannelItem::s_sTxPowerLevel, Type::UnsignedInteger);
    pAttributes->AddStatus(path, ChannelItem::s_sTxTalkSwitch, Type::Variant);
    pAttributes->AddStatus(path, ChannelItem::s_sActive, Type::Boolean);
    pAttributes->AddStatus(path, ChannelItem::s_sAntennaDiversity, Type::Variant);
    pAttributes->AddStatus(path, ChannelItem::s_sPeakWarning, Type::Variant);
    pAttributes->AddStatus(path, ChannelItem::s_sCommandStatusAf, Type::Variant);
    pAttributes->AddStatus(path, ChannelItem::s_sCommandStatusCom, Type::Variant);
    // The only items of the channel that start with a value are this one and the next two. The
    // uuid comes before the id in the parameter list but after it here, and both are strings, so
    // swapped arguments compile without a warning. With uuid "u-7" and device id "R12" the channel
    // must show "deviceId" "R12" and "deviceUuid" "u-7".
    pAttributes->AddProperty(path, ChannelItem::s_sDeviceId, Type::String, sDeviceId);
    pAttributes->AddProperty(path, ChannelItem::s_sDeviceUuid, Type::String, sDeviceUuid);
    // Uses the key of the device attributes class instead of one from ChannelItem, so a channel
    // names its family under the key that class defines.
    pAttributes->AddProperty(path, DeviceAttributes::Item::sFamily, Type::String, sFamily);
    pAttributes->AddProperty(path, ChannelItem::s_sSquelchAvailable, Type::Variant);
    pAttributes->AddProperty(path, ChannelItem::s_sCommandModeAvailable, Type::Variant);
}

// Adds one antenna to one channel, so it has to be called once for each pair of the two. Called
// before the channel builder, it leaves a channel map that holds only the antenna list; the
// channel items are still missing until that builder runs for the same id.
void ReceiverDevice::CreateDefaultChannelAntennaAttributesMap(const QString &sChannelId, const QString &sAntennaId,
                                                              QSharedPointer<DeviceAttributes> pAttributes)
{
    if (!pAttributes)
        return;
    using Type = AttributeItem::ValueType_e;
    // The steps run from the root inwards, so the channel must come first. Channel "1" and antenna
    // "A" give channels, 1, antennas, A, and the signal items hang below that.
    const AttributeItem::NestedItems_t path{{DeviceItem::s_sChannels, sChannelId}, {ChannelItem::s_sAntennas, sAntennaId}};
    // Signed, because signal strength is commonly given in negative decibel figures, while the
    // bitmap beside it is unsigned.
    pAttributes->AddStatus(path, AntennaItem::s_sRssi, Type::SignedInteger);
    pAttributes->AddStatus(path, AntennaItem::s_sRssiLedBitmap, Type::UnsignedInteger);
    // The F2 pair is added for every antenna, whether or not the receiver ever fills it; until
    // then both items stay null.
    pAttributes->AddStatus(path, AntennaItem::s_sRssiF2, Type::SignedInteger);
    pAttributes->AddStatus(path, AntennaItem::s_sRssiLedBitmapF2, Type::UnsignedInteger);
}

// Works like the antenna builder, one call per channel and slot, but under the "slots" list.
// Antennas and slots are separate lists, so the same id may be used in both without a clash.
void ReceiverDevice::CreateDefaultChannelSlotAttributesMap(const QString &sChannelId, const QString &sSlotId,
                                                           QSharedPointer<DeviceAttributes> pAttributes)
{
    if (!pAttributes)
        return;
    using Type = AttributeItem::ValueType_e;
    // Channel "1" and slot "3" give channels, 1, slots, 3.
    const AttributeItem::NestedItems_t path{{DeviceItem::s_sChannels, sChannelId}, {ChannelItem::s_sSlots, sSlotId}};
    // The slot battery items mirror the channel's "txBattery" items in name and type, except that
    // a slot has no temperatures. Setting one set does not change the other.
    pAttributes->AddStatus(path, SlotItem::s_sSlotBatteryBars, Type::UnsignedInteger);
    pAttributes->AddStatus(path, SlotItem::s_sSlotBatteryChargePercent, Type::UnsignedInteger);
    pAttributes->AddStatus(path, SlotItem::s_sSlotBatteryCycleCount, Type::UnsignedInteger);
    pAttributes->AddStatus(path, SlotItem::s_sSlotBatteryHealthPercent, Type::UnsignedInteger);
    pAttributes->AddStatus(path, SlotItem::s_sSlotBatteryMinutes, Type::UnsignedInteger);
    pAttributes->AddStatus(path, SlotItem::s_sSlotBatteryType, Type::Variant);
    pAttributes->AddStatus(path, SlotItem::s_sSlotInputPad, Type::SignedInteger);
    pAttributes->AddStatus(path, SlotItem::s_sSlotOffset, Type::SignedInteger);
    pAttributes->AddStatus(path, SlotItem::s_sSlotPolarity, Type::Variant);
    pAttributes->AddStatus(path, SlotItem::s_sSlotRfOutput, Type::Variant);
    pAttributes->AddStatus(path, SlotItem::s_sSlotRfPower, Type::UnsignedInteger);
    pAttributes->AddStatus(path, SlotItem::s_sSlotRfPowerMode, Type::Variant);
    pAttributes->AddStatus(path, SlotItem::s_sSlotShowlinkStatus, Type::Variant);
    pAttributes->AddStatus(path, SlotItem::s_sSlotStatus, Type::Variant);
    pAttributes->AddStatus(path, SlotItem::s_sSlotTxDeviceId, Type::String);
    pAttributes->AddStatus(path, SlotItem::s_sSlotTxModel, Type::Variant);
}

// Updates the tree first and calls the base last, so whoever reacts to the disconnection already
// finds the flags cleared. With channels "1" and "2" the order is: "connected" false, "active"
// false on 1, "active" false on 2, then the base. Other items such as frequency, levels and
// battery are not reset here, so a reader has to check the flags before relying on them.
void ReceiverDevice::OnDisconnected()
{
    // The local shared pointer keeps the tree alive until the handler ends, even if code that
    // reacts to a change releases its own reference.
    const QSharedPointer<DeviceAttributes> pAttributes = GetAttributes();
    pAttributes->SetValue(DeviceItem::s_sConnected, false);
    // Virtual, so the family's override supplies the ids. The loop runs over a local constant
    // copy: a list the family changes meanwhile does not disturb it, and the loop causes no
    // detach. Each id must have been given to CreateDefaultChannelAttributesMap before, since that
    // is what adds the "active" item.
    const QList<QString> channelIds = GetAllChannels();
    for (const QString &sChannelId : channelIds)
        pAttributes->SetValue(ChannelPath(sChannelId), ChannelItem::s_sActive, false);
    // Must stay last: called earlier, it would announce the loss while channels still show as
    // active.
    Device::OnDisconnected();
}

// With this empty list OnDisconnected clears only the root flag. A family with channels has to
// override it, or its channels stay marked active after the link is gone.
QList<QString> ReceiverDevice::GetAllChannels()
{
    return {};
}

// One list for the whole receiver, not one per channel, so an override describes antennas that
// every channel has. OnDisconnected does not need it, because antennas carry no "active" flag.
QList<QString> ReceiverDevice::GetAllAntennas()
{
    return {};
}

// Follows the same rule as the antennas: one list that holds for every channel. Slot statuses keep
// their last values when the link drops.
QList<QString> ReceiverDevice::GetAllSlots()
{
    return {};
}
} // namespace K7V
