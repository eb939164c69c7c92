#pragma once

#include "SimulatedDevice.h"

namespace K7V
{
/// Abstract simulated gateway: starts from the gateway kind's tree plus the items only a
/// simulator needs (identity and counts of its discovery and metrics answers, its DNS and DHCP
/// settings).
class SimulatedGatewayDevice : public SimulatedDevice
{
    Q_OBJECT

public:
    struct Attributes
    {
        struct Item
        {
            static const QString sProductId;
            static const QString sModelName;
            static const QString sHardwareVersion;
            static const QString sTxMessagesInQueue;
            static const QString sVisibleTransmitters;
            static const QString sEthDnsIp;
            static const QString sEthUseDhcp;
        };
    };

    SimulatedGatewayDevice(const QString &sFamily, const QString &sDeviceId);

    /// A new tree: the gateway kind's set for the family, then the seven simulator items, null.
    static QSharedPointer<DeviceAttributes> GetDefaultAttributesMap(const QString &sFamily);
};
} // namespace K7V
