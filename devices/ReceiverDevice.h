#pragma once

#include "Device.h"

#include <QList>
#include <QString>

namespace K7V
{
/// Base of the receivers of other makers. Fixes the one attribute model both receiver families
/// share: device items and a "channels" list at the root, one nested map per channel, and in each
/// channel an "antennas" and a "slots" list with one nested map per antenna and per slot. A
/// receiver whose link drops reports itself not connected and every channel inactive before it
/// announces the disconnection. The families decide which channels, antennas and slots exist.
class ReceiverDevice : public Device
{
    Q_OBJECT

public:
    struct Attributes
    {
        struct Item
        {
            struct DeviceItem
            {
                static const QString s_sDeviceId;
                static const QString s_sFlash;
                static const QString s_sEncryptionMode;
                static const QString s_sQuadversityMode;
                static const QString s_sRfBand;
                static const QString s_sTransmissionMode;
                static const QString s_sConnected;
                static const QString s_sModel;
                static const QString s_sFirmwareVersion;
                static const QString s_sMacAddress;
                static const QString s_sChannels;
            };
            struct ChannelItem
            {
                static const QString s_sFlash;
                static const QString s_sMeterRate;
                static const QString s_sAudioGain;
                static const QString s_sAudioMute;
                static const QString s_sChannelName;
                static const QString s_sFrequency;
                static const QString s_sFrequency2;
                static const QString s_sSquelchValue;
                static const QString s_sSquelchValueIndex;
                static const QString s_sCommandModeValueIndex;
                static const QString s_sClockValueIndex;
                static const QString s_sLockMode;
                static const QString s_sBoosterFeed;
                static const QString s_sEncryptionStatus;
                static const QString s_sFdMode;
                static const QString s_sGroupChannel;
                static const QString s_sGroupChannel2;
                static const QString s_sInterferenceStatus;
                static const QString s_sInterferenceStatus2;
                static const QString s_sUnregisteredTxStatus;
                static const QString s_sAntennaStatus;
                static const QString s_sAntennaStatusF2;
                static const QString s_sAudioLedBitmap;
                static const QString s_sAudioLevelPeak;
                static const QString s_sAudioLevelRms;
                static const QString s_sChannelQuality;
                static const QString s_sTxBatteryBars;
                static const QString s_sTxBatteryChargePercent;
                static const QString s_sTxBatteryCycleCount;
                static const QString s_sTxBatteryHealthPercent;
                static const QString s_sTxBatteryMinutes;
                static const QString s_sTxBatteryTemperatureCelsius;
                static const QString s_sTxBatteryTemperatureFahrenheit;
                static const QString s_sTxBatteryType;
                static const QString s_sTxDeviceId;
                static const QString s_sTxInputPad;
                static const QString s_sTxLock;
                static const QString s_sTxModel;
                static const QString s_sTxMuteModeStatus;
                static const QString s_sTxOffset;
                static const QString s_sTxPolarity;
                static const QString s_sTxPowerLevel;
                static const QString s_sTxTalkSwitch;
                static const QString s_sActive;
                static const QString s_sAntennaDiversity;
                static const QString s_sPeakWarning;
                static const QString s_sCommandStatusAf;
                static const QString s_sCommandStatusCom;
                static const QString s_sDeviceId;
                static const QString s_sDeviceUuid;
                static const QString s_sSquelchAvailable;
                static const QString s_sCommandModeAvailable;
                static const QString s_sAntennas;
                static const QString s_sSlots;
            };
            struct AntennaItem
            {
                static const QString s_sRssi;
                static const QString s_sRssiLedBitmap;
                static const QString s_sRssiF2;
                static const QString s_sRssiLedBitmapF2;
            };
            struct SlotItem
            {
                static const QString s_sSlotBatteryBars;
                static const QString s_sSlotBatteryChargePercent;
                static const QString s_sSlotBatteryCycleCount;
                static const QString s_sSlotBatteryHealthPercent;
                static const QString s_sSlotBatteryMinutes;
                static const QString s_sSlotBatteryType;
                static const QString s_sSlotInputPad;
                static const QString s_sSlotOffset;
                static const QString s_sSlotPolarity;
                static const QString s_sSlotRfOutput;
                static const QString s_sSlotRfPower;
                static const QString s_sSlotRfPowerMode;
                static const QString s_sSlotShowlinkStatus;
                static const QString s_sSlotStatus;
                static const QString s_sSlotTxDeviceId;
                static const QString s_sSlotTxModel;
            };
        };
    };

    /// Builds the device set for `sFamily` and hands it with the id to the device base.
    ReceiverDevice(const QString &sFamily, const QString &sDeviceId);

    /// A new tree holding the device set: "family" `sFamily`, "channels" empty, every other value
    /// null. Any thread.
    static QSharedPointer<DeviceAttributes> GetDefaultDeviceAttributesMap(const QString &sFamily);
    /// Adds the channel set to the channel's map in `pAttributes`, creating the map when missing;
    /// items already there keep their values. "family", "deviceUuid" and "deviceId" of the channel
    /// take the first three arguments.
    static void CreateDefaultChannelAttributesMap(const QString &sFamily, const QString &sDeviceUuid,
                                                  const QString &sDeviceId, const QString &sChannelId,
                                                  QSharedPointer<DeviceAttributes> pAttributes);
    /// Adds the antenna set under [("channels", channel), ("antennas", antenna)], creating what is missing.
    static void CreateDefaultChannelAntennaAttributesMap(const QString &sChannelId, const QString &sAntennaId,
                                                         QSharedPointer<DeviceAttributes> pAttributes);
    /// Adds the slot set under [("channels", channel), ("slots", slot)], creating what is missing.
    static void CreateDefaultChannelSlotAttributesMap(const QString &sChannelId, const QString &sSlotId,
                                                      QSharedPointer<DeviceAttributes> pAttributes);

protected Q_SLOTS:
    /// Sets "connected" false, then "active" false on each channel of GetAllChannels(), one report
    /// per change, then reports Disconnected.
    void OnDisconnected() override;

public:
    /// The ids of the receiver's channels, in creation order; none in the base.
    virtual QList<QString> GetAllChannels();
    /// The ids of the antennas each channel has; none in the base.
    virtual QList<QString> GetAllAntennas();
    /// The ids of the slots each channel has; none in the base.
    virtual QList<QString> GetAllSlots();
};
} // namespace K7V
