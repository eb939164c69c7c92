#pragma once

#include "SimulatedDeviceController.h"

namespace K7V
{
/// Abstract controller of simulated transmitters: a controller type of its own for the kind, with
/// nothing added to the base.
class SimulatedTransmitterController : public SimulatedDeviceController
{
    Q_OBJECT

public:
    SimulatedTransmitterController() = default;
};
} // namespace K7V
