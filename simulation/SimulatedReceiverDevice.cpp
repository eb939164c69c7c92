/*
 * Starts a simulated receiver from the tree that ReceiverDevice builds for the family.
 */
#include "SimulatedReceiverDevice.h"

#include "ReceiverDevice.h"

namespace K7V
{
const QString SimulatedReceiverDevice::Attributes::Settings::s_Device = QStringLiteral("device");

SimulatedReceiverDevice::SimulatedReceiverDevice(const QString &sFamily, const QString &sDeviceId)
    : SimulatedDevice(ReceiverDevice::GetDefaultDeviceAttributesMap(sFamily), sDeviceId)
{}

QSharedPointer<DeviceAttributes> SimulatedReceiverDevice::GetDefaultAttributesMap(const QString &sFamily)
{
    // The constructor calls ReceiverDevice directly, so an item added only here would not reach a
    // constructed device.
    return ReceiverDevice::GetDefaultDeviceAttributesMap(sFamily);
}
} // namespace K7V
