/*
 * Turns the host's settings into simulated transmitters and passes a silence request on to those
 * already made.
 */
#include "MivoSimulatedTransmitterController.h"

#include "MivoSimulatedTransmitterDevice.h"

namespace K7V::Mivo
{
QString SimulatedTransmitterController::GetFamily() const
{
    return SimulatedTransmitterDevice::Attributes::Item::Family::sMivoSimulatedTransmitter;
}

SimulatedDevice::Ptr_t SimulatedTransmitterController::CreateDevice(const QVariantMap &settings)
{
    const QVariant deviceId = settings.value(SimulatedTransmitterDevice::Attributes::Settings::sDeviceId);
    if (deviceId.isNull())
        return {};
    const QString sDeviceId = deviceId.toString();
    // A number 0 is kept as the id "0"; empty text is not a null variant, so it needs this second
    // check.
    if (sDeviceId.isEmpty())
        return {};
    return SimulatedTransmitterDevice::Ptr_t::create(sDeviceId, settings);
}

int SimulatedTransmitterController::SetSilent(const QStringList &deviceIds, bool bSilent)
{
    int found = 0;
    for (const QString &sDeviceId : deviceIds)
    {
        // The cast skips a device of another type; an id listed twice counts twice.
        if (const auto pDevice = GetDevice(sDeviceId).dynamicCast<SimulatedTransmitterDevice>())
        {
            pDevice->SetSilent(bSilent);
            ++found;
        }
    }
    return found;
}
} // namespace K7V::Mivo
