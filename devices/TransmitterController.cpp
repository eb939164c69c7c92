/*
 * Gives transmitter controllers a default SetRssiListReported that ignores its arguments and
 * changes nothing; a family overrides it.
 */
#include "TransmitterController.h"

namespace K7V
{
TransmitterController::TransmitterController() = default;

TransmitterController::~TransmitterController() = default;

bool TransmitterController::SetRssiListReported(const QString &sDeviceId, bool bReported)
{
    Q_UNUSED(sDeviceId);
    Q_UNUSED(bReported);
    return false;
}
} // namespace K7V
