#pragma once

#include "SimulatedDevice.h"

namespace K7V
{
/// Abstract simulated transmitter: starts from exactly the transmitter kind's default tree.
class SimulatedTransmitterDevice : public SimulatedDevice
{
    Q_OBJECT

public:
    struct Attributes
    {
        struct Settings
        {
            /// Declared for simulator hosts; nothing reads it.
            static const QString s_Device;
        };
    };

    SimulatedTransmitterDevice(const QString &sFamily, const QString &sDeviceId);

    /// A new tree holding the transmitter kind's default set for the family.
    static QSharedPointer<DeviceAttributes> GetDefaultAttributesMap(const QString &sFamily);
};
} // namespace K7V
