/*
 * Translates between the item names of AxientRxItems and the keys of ReceiverDevice, with one
 * table each for the device, its channels, its antennas and its slots. A table is looked up
 * directly by the Axient name and gives an ItemInfo: the key and two flags. `GetAxientItem()` goes
 * the other way by searching the rows of the table it is given. The caller therefore chooses the
 * level first, and the same table serves both directions.
 */
#include "AxientItemTables.h"

#include "ReceiverDevice.h"

namespace K7V::Axient
{
namespace
{
using DeviceKey = K7V::ReceiverDevice::Attributes::Item::DeviceItem;
using ChannelKey = K7V::ReceiverDevice::Attributes::Item::ChannelItem;
using AntennaKey = K7V::ReceiverDevice::Attributes::Item::AntennaItem;
using SlotKey = K7V::ReceiverDevice::Attributes::Item::SlotItem;

// Rows as (item, key, second frequency only, readable).
ItemInfo Row(const QString &sKey, bool fSecondFrequencyOnly = false, bool fReadable = true)
{
    // Filled by position: the two flags are both bool, so swapping them would compile without a
    // word. The defaults describe the common row, readable and not tied to the second frequency.
    return ItemInfo{sKey, fSecondFrequencyOnly, fReadable};
}
} // namespace

const ItemTable_t &DeviceItems()
{
    using Item = AxientRxItems::DeviceItem;
    // Built at the first call and kept until the program ends, so the reference handed out stays
    // valid. C++ lets one thread build it while others wait. The flash row spells out the first
    // flag as false only to reach the second one, which marks it as not readable.
    static const ItemTable_t table{
        {Item::s_sDeviceId, Row(DeviceKey::s_sDeviceId)},
        {Item::s_sEncryptionMode, Row(DeviceKey::s_sEncryptionMode)},
        {Item::s_sFirmwareVersion, Row(DeviceKey::s_sFirmwareVersion)},
        {Item::s_sFlash, Row(DeviceKey::s_sFlash, false, false)},
        {Item::s_sModel, Row(DeviceKey::s_sModel)},
        {Item::s_sQuadversityMode, Row(DeviceKey::s_sQuadversityMode)},
        {Item::s_sRfBand, Row(DeviceKey::s_sRfBand)},
        {Item::s_sTransmissionMode, Row(DeviceKey::s_sTransmissionMode)},
    };
    return table;
}

const ItemTable_t &ChannelItems()
{
    using Item = AxientRxItems::ChannelItem;
    // `Item` and `ChannelKey` here name other structs than the aliases in `DeviceItems()`, so a
    // row copied between the functions must have its key prefix changed too. Flash has a row of
    // its own here, again not readable. The last four rows carry the second frequency flag; the
    // mode row `s_sFdMode` does not, so it counts whether or not a second frequency is there.
    static const ItemTable_t table{
        {Item::s_sFlash, Row(ChannelKey::s_sFlash, false, false)},
        {Item::s_sAudioGain, Row(ChannelKey::s_sAudioGain)},
        {Item::s_sAudioMute, Row(ChannelKey::s_sAudioMute)},
        {Item::s_sChannelName, Row(ChannelKey::s_sChannelName)},
        {Item::s_sEncryptionStatus, Row(ChannelKey::s_sEncryptionStatus)},
        {Item::s_sFrequency, Row(ChannelKey::s_sFrequency)},
        {Item::s_sGroupChannel, Row(ChannelKey::s_sGroupChannel)},
        {Item::s_sFdMode, Row(ChannelKey::s_sFdMode)},
        {Item::s_sInterferenceStatus, Row(ChannelKey::s_sInterferenceStatus)},
        {Item::s_sUnregisteredTxStatus, Row(ChannelKey::s_sUnregisteredTxStatus)},
        {Item::s_sMeterRate, Row(ChannelKey::s_sMeterRate)},
        {Item::s_sAntennaStatus, Row(ChannelKey::s_sAntennaStatus)},
        {Item::s_sAudioLedBitmap, Row(ChannelKey::s_sAudioLedBitmap)},
        {Item::s_sAudioLevelPeak, Row(ChannelKey::s_sAudioLevelPeak)},
        {Item::s_sAudioLevelRms, Row(ChannelKey::s_sAudioLevelRms)},
        {Item::s_sChannelQuality, Row(ChannelKey::s_sChannelQuality)},
        {Item::s_sTxBatteryBars, Row(ChannelKey::s_sTxBatteryBars)},
        {Item::s_sTxBatteryChargePercent, Row(ChannelKey::s_sTxBatteryChargePercent)},
        {Item::s_sTxBatteryCycleCount, Row(ChannelKey::s_sTxBatteryCycleCount)},
        {Item::s_sTxBatteryHealthPercent, Row(ChannelKey::s_sTxBatteryHealthPercent)},
        {Item::s_sTxBatteryMinutes, Row(ChannelKey::s_sTxBatteryMinutes)},
        {Item::s_sTxBatteryTemperatureCelsius, Row(ChannelKey::s_sTxBatteryTemperatureCelsius)},
        {Item::s_sTxBatteryTemperatureFahrenheit, Row(ChannelKey::s_sTxBatteryTemperatureFahrenheit)},
        {Item::s_sTxBatteryType, Row(ChannelKey::s_sTxBatteryType)},
        {Item::s_sTxDeviceId, Row(ChannelKey::s_sTxDeviceId)},
        {Item::s_sTxInputPad, Row(ChannelKey::s_sTxInputPad)},
        {Item::s_sTxLock, Row(ChannelKey::s_sTxLock)},
        {Item::s_sTxModel, Row(ChannelKey::s_sTxModel)},
        {Item::s_sTxMuteModeStatus, Row(ChannelKey::s_sTxMuteModeStatus)},
        {Item::s_sTxOffset, Row(ChannelKey::s_sTxOffset)},
        {Item::s_sTxPolarity, Row(ChannelKey::s_sTxPolarity)},
        {Item::s_sTxPowerLevel, Row(ChannelKey::s_sTxPowerLevel)},
        {Item::s_sTxTalkSwitch, Row(ChannelKey::s_sTxTalkSwitch)},
        {Item::s_sFrequency2, Row(ChannelKey::s_sFrequency2, true)},
        {Item::s_sGroupChannel2, Row(ChannelKey::s_sGroupChannel2, true)},
        {Item::s_sInterferenceStatus2, Row(ChannelKey::s_sInterferenceStatus2, true)},
        {Item::s_sAntennaStatusF2, Row(ChannelKey::s_sAntennaStatusF2, true)},
    };
    return table;
}

const ItemTable_t &AntennaItems()
{
    using Item = AxientRxItems::AntennaItem;
    // Each reading has two rows, one per frequency: `s_sRssi` is unmarked, while `s_sRssiF2` is
    // marked as belonging to the second frequency only. A new reading that exists for both needs
    // both rows.
    static const ItemTable_t table{
        {Item::s_sRssi, Row(AntennaKey::s_sRssi)},
        {Item::s_sRssiLedBitmap, Row(AntennaKey::s_sRssiLedBitmap)},
        {Item::s_sRssiF2, Row(AntennaKey::s_sRssiF2, true)},
        {Item::s_sRssiLedBitmapF2, Row(AntennaKey::s_sRssiLedBitmapF2, true)},
    };
    return table;
}

const ItemTable_t &SlotItems()
{
    using Item = AxientRxItems::SlotItem;
    // Every row here uses the default flags: readable, and not bound to a second frequency.
    static const ItemTable_t table{
        {Item::s_sSlotBatteryBars, Row(SlotKey::s_sSlotBatteryBars)},
        {Item::s_sSlotBatteryChargePercent, Row(SlotKey::s_sSlotBatteryChargePercent)},
        {Item::s_sSlotBatteryCycleCount, Row(SlotKey::s_sSlotBatteryCycleCount)},
        {Item::s_sSlotBatteryHealthPercent, Row(SlotKey::s_sSlotBatteryHealthPercent)},
        {Item::s_sSlotBatteryMinutes, Row(SlotKey::s_sSlotBatteryMinutes)},
        {Item::s_sSlotBatteryType, Row(SlotKey::s_sSlotBatteryType)},
        {Item::s_sSlotInputPad, Row(SlotKey::s_sSlotInputPad)},
        {Item::s_sSlotOffset, Row(SlotKey::s_sSlotOffset)},
        {Item::s_sSlotPolarity, Row(SlotKey::s_sSlotPolarity)},
        {Item::s_sSlotRfOutput, Row(SlotKey::s_sSlotRfOutput)},
        {Item::s_sSlotRfPower, Row(SlotKey::s_sSlotRfPower)},
        {Item::s_sSlotRfPowerMode, Row(SlotKey::s_sSlotRfPowerMode)},
        {Item::s_sSlotShowlinkStatus, Row(SlotKey::s_sSlotShowlinkStatus)},
        {Item::s_sSlotStatus, Row(SlotKey::s_sSlotStatus)},
        {Item::s_sSlotTxDeviceId, Row(SlotKey::s_sSlotTxDeviceId)},
        {Item::s_sSlotTxModel, Row(SlotKey::s_sSlotTxModel)},
    };
    return table;
}

// Walks the rows one by one, as the table is keyed by the Axient name and not by `sKey`. A key
// should stand in one row of a table only: with two, the result would be whichever row the
// iteration meets first.
QString GetAxientItem(const ItemTable_t &table, const QString &sKey)
{
    for (auto it = table.cbegin(); it != table.cend(); ++it)
    {
        // Only the key is compared, not the flags, so rows that are not readable or are for the
        // second frequency are found too. For example, `ChannelKey::s_sFrequency2` looked up in
        // `ChannelItems()` leads back to `Item::s_sFrequency2`.
        if (it->sKey == sKey)
            return it.key();
    }
    // A key that the table lacks gives a null string, for which `isEmpty()` is true; callers have
    // to check before they use the name.
    return QString();
}
} // namespace K7V::Axient
