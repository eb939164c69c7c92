/*
 * Defines the controller's constructor and destructor out of line, both defaulted.
 */
#include "GatewayController.h"

namespace K7V
{
GatewayController::GatewayController() = default;

GatewayController::~GatewayController() = default;
} // namespace K7V
