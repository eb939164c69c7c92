#pragma once

#include <QMap>
#include <QString>

// The Axient item names and the attribute keys they stand for, one table per level of the
// receiver tree. Internal to the Axient receiver: the device and its tests use it.

namespace K7V::Axient
{
/// One row of an item table.
struct ItemInfo
{
    /// The attribute key the item's value is stored under.
    QString sKey;
    /// The item describes the channel's second frequency; the loading skips it.
    bool fSecondFrequencyOnly = false;
    /// The item may be asked for with GET ("FLASH" is only ever set).
    bool fReadable = false;
};

/// Item name to row, walked in ascending order of the name (UTF-16 code units, so "_" sorts after
/// capital letters and digits).
using ItemTable_t = QMap<QString, ItemInfo>;

namespace AxientRxItems
{
struct DeviceItem
{
    static inline const QString s_sDeviceId = QStringLiteral("DEVICE_ID");
    static inline const QString s_sEncryptionMode = QStringLiteral("ENCRYPTION_MODE");
    static inline const QString s_sFirmwareVersion = QStringLiteral("FW_VER");
    static inline const QString s_sFlash = QStringLiteral("FLASH");
    static inline const QString s_sModel = QStringLiteral("MODEL");
    static inline const QString s_sQuadversityMode = QStringLiteral("QUADVERSITY_MODE");
    static inline const QString s_sRfBand = QStringLiteral("RF_BAND");
    static inline const QString s_sTransmissionMode = QStringLiteral("TRANSMISSION_MODE");
};

struct ChannelItem
{
    static inline const QString s_sFlash = QStringLiteral("FLASH");
    static inline const QString s_sAudioGain = QStringLiteral("AUDIO_GAIN");
    static inline const QString s_sAudioMute = QStringLiteral("AUDIO_MUTE");
    static inline const QString s_sChannelName = QStringLiteral("CHAN_NAME");
    static inline const QString s_sEncryptionStatus = QStringLiteral("ENCRYPTION_STATUS");
    static inline const QString s_sFrequency = QStringLiteral("FREQUENCY");
    static inline const QString s_sGroupChannel = QStringLiteral("GROUP_CHANNEL");
    static inline const QString s_sFdMode = QStringLiteral("FD_MODE");
    static inline const QString s_sInterferenceStatus = QStringLiteral("INTERFERENCE_STATUS");
    static inline const QString s_sUnregisteredTxStatus = QStringLiteral("UNREGISTERED_TX_STATUS");
    static inline const QString s_sMeterRate = QStringLiteral("METER_RATE");
    static inline const QString s_sAntennaStatus = QStringLiteral("ANTENNA_STATUS");
    static inline const QString s_sAudioLedBitmap = QStringLiteral("AUDIO_LED_BITMAP");
    static inline const QString s_sAudioLevelPeak = QStringLiteral("AUDIO_LEVEL_PEAK");
    static inline const QString s_sAudioLevelRms = QStringLiteral("AUDIO_LEVEL_RMS");
    static inline const QString s_sChannelQuality = QStringLiteral("CHAN_QUALITY");
    static inline const QString s_sTxBatteryBars = QStringLiteral("TX_BATT_BARS");
    static inline const QString s_sTxBatteryChargePercent = QStringLiteral("TX_BATT_CHARGE_PERCENT");
    static inline const QString s_sTxBatteryCycleCount = QStringLiteral("TX_BATT_CYCLE_COUNT");
    static inline const QString s_sTxBatteryHealthPercent = QStringLiteral("TX_BATT_HEALTH_PERCENT");
    static inline const QString s_sTxBatteryMinutes = QStringLiteral("TX_BATT_MINS");
    static inline const QString s_sTxBatteryTemperatureCelsius = QStringLiteral("TX_BATT_TEMP_C");
    static inline const QString s_sTxBatteryTemperatureFahrenheit = QStringLiteral("TX_BATT_TEMP_F");
    static inline const QString s_sTxBatteryType = QStringLiteral("TX_BATT_TYPE");
    static inline const QString s_sTxDeviceId = QStringLiteral("TX_DEVICE_ID");
    static inline const QString s_sTxInputPad = QStringLiteral("TX_INPUT_PAD");
    static inline const QString s_sTxLock = QStringLiteral("TX_LOCK");
    static inline const QString s_sTxModel = QStringLiteral("TX_MODEL");
    static inline const QString s_sTxMuteModeStatus = QStringLiteral("TX_MUTE_MODE_STATUS");
    static inline const QString s_sTxOffset = QStringLiteral("TX_OFFSET");
    static inline const QString s_sTxPolarity = QStringLiteral("TX_POLARITY");
    static inline const QString s_sTxPowerLevel = QStringLiteral("TX_POWER_LEVEL");
    static inline const QString s_sTxTalkSwitch = QStringLiteral("TX_TALK_SWITCH");
    static inline const QString s_sFrequency2 = QStringLiteral("FREQUENCY2");
    static inline const QString s_sGroupChannel2 = QStringLiteral("GROUP_CHANNEL2");
    static inline const QString s_sInterferenceStatus2 = QStringLiteral("INTERFERENCE_STATUS2");
    static inline const QString s_sAntennaStatusF2 = QStringLiteral("ANTENNA_STATUSF2");
};

struct AntennaItem
{
    static inline const QString s_sRssi = QStringLiteral("RSSI");
    static inline const QString s_sRssiLedBitmap = QStringLiteral("RSSI_LED_BITMAP");
    static inline const QString s_sRssiF2 = QStringLiteral("RSSIF2");
    static inline const QString s_sRssiLedBitmapF2 = QStringLiteral("RSSI_LED_BITMAPF2");
};

struct SlotItem
{
    static inline const QString s_sSlotBatteryBars = QStringLiteral("SLOT_BATT_BARS");
    static inline const QString s_sSlotBatteryChargePercent = QStringLiteral("SLOT_BATT_CHARGE_PERCENT");
    static inline const QString s_sSlotBatteryCycleCount = QStringLiteral("SLOT_BATT_CYCLE_COUNT");
    static inline const QString s_sSlotBatteryHealthPercent = QStringLiteral("SLOT_BATT_HEALTH_PERCENT");
    static inline const QString s_sSlotBatteryMinutes = QStringLiteral("SLOT_BATT_MINS");
    static inline const QString s_sSlotBatteryType = QStringLiteral("SLOT_BATT_TYPE");
    static inline const QString s_sSlotInputPad = QStringLiteral("SLOT_INPUT_PAD");
    static inline const QString s_sSlotOffset = QStringLiteral("SLOT_OFFSET");
    static inline const QString s_sSlotPolarity = QStringLiteral("SLOT_POLARITY");
    static inline const QString s_sSlotRfOutput = QStringLiteral("SLOT_RF_OUTPUT");
    static inline const QString s_sSlotRfPower = QStringLiteral("SLOT_RF_POWER");
    static inline const QString s_sSlotRfPowerMode = QStringLiteral("SLOT_RF_POWER_MODE");
    static inline const QString s_sSlotShowlinkStatus = QStringLiteral("SLOT_SHOWLINK_STATUS");
    static inline const QString s_sSlotStatus = QStringLiteral("SLOT_STATUS");
    static inline const QString s_sSlotTxDeviceId = QStringLiteral("SLOT_TX_DEVICE_ID");
    static inline const QString s_sSlotTxModel = QStringLiteral("SLOT_TX_MODEL");
};
} // namespace AxientRxItems

/// The four tables, built on first use (thread-safe) and never changed; shared by every device.
const ItemTable_t &DeviceItems();
const ItemTable_t &ChannelItems();
const ItemTable_t &AntennaItems();
const ItemTable_t &SlotItems();

/// The item name whose row carries the attribute key `sKey` (exact, case-sensitive); a null string
/// when no row does.
QString GetAxientItem(const ItemTable_t &table, const QString &sKey);
} // namespace K7V::Axient
