#pragma once

#include "SimulatedDevice.h"

namespace K7V
{
/// Abstract simulated receiver: starts from exactly the receiver kind's default tree.
class SimulatedReceiverDevice : public SimulatedDevice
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

    SimulatedReceiverDevice(const QString &sFamily, const QString &sDeviceId);

    /// A new tree holding the receiver kind's default set for the family.
    static QSharedPointer<DeviceAttributes> GetDefaultAttributesMap(const QString &sFamily);
};
} // namespace K7V
