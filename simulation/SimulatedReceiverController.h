#pragma once

#include "SimulatedDeviceController.h"

namespace K7V
{
/// Abstract controller of simulated receivers: a controller type of its own for the kind, with
/// nothing added to the base.
class SimulatedReceiverController : public SimulatedDeviceController
{
    Q_OBJECT

public:
    SimulatedReceiverController() = default;
};
} // namespace K7V
