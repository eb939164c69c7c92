/*
 * Passes its constructor arguments to the device base and refuses every firmware update, whatever
 * files are offered.
 */
#include "SimulatedDevice.h"

namespace K7V
{
SimulatedDevice::SimulatedDevice(QSharedPointer<DeviceAttributes> pAttributes, const QString &sDeviceId)
    : Device(pAttributes, sDeviceId)
{}

bool SimulatedDevice::IsUpdateable()
{
    return false;
}

bool SimulatedDevice::UpdateFirmware(FirmwareFiles_t files)
{
    return false;
}
} // namespace K7V
