#pragma once

#include "SimulatedTransmitterController.h"

namespace K7V::Mivo
{
/// Makes simulated Mivo transmitters from the host's settings ("deviceId" names each). They stay
/// on the controller's thread, where their heartbeat timers run; initialisation, removal and
/// quitting are the base controller's.
class SimulatedTransmitterController : public K7V::SimulatedTransmitterController
{
    Q_OBJECT

public:
    SimulatedTransmitterController() = default;

    /// "mivoSimulatedTransmitter".
    QString GetFamily() const override;
    /// Null when "deviceId" is absent, null or empty text; a number becomes its decimal text.
    SimulatedDevice::Ptr_t CreateDevice(const QVariantMap &settings) override;
    /// Silences the transmitters of those ids, or lets them speak again (`SetSilent` of each);
    /// returns how many it found. Controller's thread.
    int SetSilent(const QStringList &deviceIds, bool bSilent);
};
} // namespace K7V::Mivo
