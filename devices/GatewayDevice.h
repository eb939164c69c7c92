#pragma once

#include "Device.h"

namespace K7V
{
/// Base of every gateway device: a device whose tree starts as the gateway attribute set, and the
/// keys of that set. The gateway family, the simulated gateway and the transmitter store take the
/// same set from GetDefaultAttributesMap, so all of them share one set of keys.
class GatewayDevice : public Device
{
    Q_OBJECT

public:
    struct Attributes
    {
        struct Item
        {
            static const QString sSerialNumber;
            static const QString sHasTerminalMode;
            static const QString sFirmwareVersion;
            static const QString sBootloaderVersion;
            static const QString sConnectorProtocol;
            static const QString sSerialPort;
            static const QString sEthIpAddress;
            static const QString sEthSubnetMask;
            static const QString sEthGatewayIp;
            static const QString sEthMacAddress;
            static const QString sBroadcastStopSupport;
            static const QString sName;
            static const QString sRfChannel;
            static const QString sRfPower;
            static const QString sRetryCount;
            static const QString sRetryInterval;
            static const QString sEthDisconnectOnIdle;
            static const QString sEthIdleDisconnectTime;
            static const QString sVisibleTxrExpireTime;
            static const QString sBacklightEnable;
            static const QString sCmdReboot;
            static const QString sCmdNetworkSettings;

            /// The parts of a version, kept as sub-items of the version leaves.
            struct SubItem
            {
                static const QString sMajor;
                static const QString sMinor;
                static const QString sRevision;
            };
        };
    };

    /// Keys of the map a "cmdNetworkSettings" request carries.
    struct CommandPayload
    {
        struct NetworkSettings
        {
            static const QString sIpAddress;
            static const QString sSubnetMask;
            static const QString sGatewayIp;
        };
    };

    /// Builds the gateway set for `sFamily` and hands it with the id to the device base.
    GatewayDevice(const QString &sFamily, const QString &sDeviceId);

    /// A new tree holding the gateway set for the family: every value null, no limit set. Any thread.
    static QSharedPointer<DeviceAttributes> GetDefaultAttributesMap(const QString &sFamily);
};
} // namespace K7V
