#include "TransmitterController.h"

namespace K7V
{
TransmitterController::TransmitterController() = default;

TransmitterController::~TransmitterController() = default;
} // namespace K7V
