/*
 * Starts a simulated transmitter from the tree that TransmitterDevice builds for the family.
 */
#include "SimulatedTransmitterDevice.h"

#include "TransmitterDevice.h"

namespace K7V
{
const QString SimulatedTransmitterDevice::Attributes::Settings::s_Device = QStringLiteral("device");

// This bypasses the class's own GetDefaultAttributesMap, so a change to the starting tree must be
// made in both places.
SimulatedTransmitterDevice::SimulatedTransmitterDevice(const QString &sFamily, const QString &sDeviceId)
    : SimulatedDevice(TransmitterDevice::GetDefaultAttributesMap(sFamily), sDeviceId)
{}

QSharedPointer<DeviceAttributes> SimulatedTransmitterDevice::GetDefaultAttributesMap(const QString &sFamily)
{
    return TransmitterDevice::GetDefaultAttributesMap(sFamily);
}
} // namespace K7V
