/*
 * Defines the controller's constructor and destructor out of line, both defaulted.
 */
#include "ReceiverController.h"

namespace K7V
{
ReceiverController::ReceiverController() = default;

ReceiverController::~ReceiverController() = default;
} // namespace K7V
