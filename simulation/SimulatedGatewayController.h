#pragma once

#include "SimulatedDeviceController.h"

namespace K7V
{
/// Abstract controller of simulated gateways: a controller type of its own for the kind, with
/// nothing added to the base.
class SimulatedGatewayController : public SimulatedDeviceController
{
    Q_OBJECT

public:
    SimulatedGatewayController() = default;
};
} // namespace K7V
