#pragma once

#include "Device.h"

#include <QMetaType>
#include <QSharedPointer>
#include <QString>

namespace K7V
{
/// Base of every simulated device: a device that answers from its own attribute values instead of
/// hardware and can never be updated. Owned by SimulatedDevice::Ptr_t alone (no QObject parent, no
/// deferred deletion). Its Close() runs on the device's own thread and never takes the controller's
/// device-map lock (the controller may hold it while it waits for the close).
class SimulatedDevice : public Device
{
    Q_OBJECT

public:
    using Ptr_t = QSharedPointer<SimulatedDevice>;

    /// Hands both to the device base, which keeps its own copy of the tree with that id.
    SimulatedDevice(QSharedPointer<DeviceAttributes> pAttributes, const QString &sDeviceId);

    /// Always false: a simulated device has no firmware.
    bool IsUpdateable() override;
    /// Ignores the files and returns false.
    bool UpdateFirmware(FirmwareFiles_t files) override;
};
} // namespace K7V

Q_DECLARE_METATYPE(K7V::SimulatedDevice::Ptr_t)
