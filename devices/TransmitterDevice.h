#pragma once

#include "Device.h"

#include <atomic>

namespace K7V
{
/// Base of the transmitter devices: a device whose tree starts as the transmitter attribute set,
/// every key a transmitter has before its first heartbeat fills any value, and the keys of that
/// set. The transmitter store and the family controller take the keys from GetDefaultAttributesMap
/// with an empty family.
class TransmitterDevice : public Device
{
    Q_OBJECT

public:
    struct Attributes
    {
        struct Item
        {
            static const QString sIsSecured;
            static const QString sProductId;
            static const QString sHardwareFeatures;
            static const QString sRfModemPowerInner;
            static const QString sRfModemPowerOuter;
            static const QString sLedEnable;
            static const QString sFrequencyMin;
            static const QString sFrequencyMax;
            static const QString sFrequencyStep;
            static const QString sPaPowerCount;
            static const QString sPaPowerLevel1;
            static const QString sPaPowerLevel2;
            static const QString sPaPowerLevel3;
            static const QString sPaPowerLevel4;
            static const QString sPaPowerLevel5;
            static const QString sCompandingTableAvailable;
            static const QString sBatteryDesignedCapacity;
            static const QString sUiType;
            static const QString sFirmwareVersion;
            static const QString sFirmwareSideVersion;
            static const QString sHardwareVersion;
            static const QString sLowFreqRolloffAvailable;
            static const QString sStatLedBrightnessSupported;
            static const QString sAudioLedsSupported;
            static const QString sName;
            static const QString sFrequency;
            static const QString sSleepWakeInterval;
            static const QString sSleepWakeDuration;
            static const QString sPaPowerSelected;
            static const QString sRfModemChannel;
            static const QString sAudioMicGain;
            static const QString sPowerMode;
            static const QString sMuteMode;
            static const QString sGroupMask;
            static const QString sLinkId;
            static const QString sDebugFunction;
            static const QString sCompandingTableSelected;
            static const QString sLowFreqRolloffSelected;
            static const QString sOnOffButtonMode;
            static const QString sHeartbeatLedEnabled;
            static const QString sStatLedBrightness;
            static const QString sAudioLedsMode;
            static const QString sAuxButtonMode;
            static const QString sLastRssi;
            static const QString sBatteryVoltage;
            static const QString sChargeState;
            static const QString sStatusLock;
            static const QString sEncryptionEnabled;
            static const QString sResetCode;
            static const QString sHeartbeatCounter;
            static const QString sMcuTemperature;
            static const QString sFaultCounter;
            static const QString sBatteryStateOfCharge;
            static const QString sBatteryAverageCurrent;
            static const QString sBatteryTemperature;
            static const QString sBatteryAveragePower;
            static const QString sBatteryFullAvailableCapacity;
            static const QString sBatteryRemainingCapacity;
            static const QString sLastHeartbeat;
            static const QString sInMivoRange;
            static const QString sMaxRssi;
            static const QString sMaxRssiGatewayId;
            static const QString sHeartbeatLogEnabled;
            static const QString sMaxRssiGatewayRfChannel;
            static const QString sIdentifyMe;
            static const QString sRssiList;

            /// The parts of a version, kept as sub-items of the version leaves.
            struct SubItem
            {
                static const QString sMajor;
                static const QString sMinor;
                static const QString sRevision;
            };

            /// The leaves of one "rssiList" entry (whose id is the relaying gateway's id).
            struct RssiMap
            {
                static const QString sRssi;
                static const QString sTimestamp;
                static const QString sRfChannel;
            };
        };
    };

    /// Builds the transmitter set for `sFamily` and hands it with the id to the device base.
    TransmitterDevice(const QString &sFamily, const QString &sDeviceId);

    /// A new tree holding the transmitter set for the family: every value null, no limit set,
    /// "rssiList" empty. Any thread.
    static QSharedPointer<DeviceAttributes> GetDefaultAttributesMap(const QString &sFamily);

    /// Whether the heartbeat report carries the whole "rssiList" (it does until told otherwise).
    /// Converting the list for every heartbeat is the largest share of a heartbeat's cost, and only
    /// a view that shows the list needs it; the tree keeps the list either way. Any thread.
    void SetRssiListReported(bool bReported);
    bool IsRssiListReported() const;

private:
    std::atomic<bool> m_bRssiListReported{true};
};
} // namespace K7V
