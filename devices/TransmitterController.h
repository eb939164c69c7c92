#pragma once

#include "DeviceController.h"

namespace K7V
{
/// Marks the transmitter role among the family controllers; leaves GetFamily,
/// GetDefaultAttributesMap and CreateDevice to the family.
class TransmitterController : public DeviceController
{
    Q_OBJECT

public:
    TransmitterController();
    ~TransmitterController() override;

    /// Whether that transmitter's heartbeat reports carry its whole "rssiList"
    /// (TransmitterDevice::SetRssiListReported); false when the family has no transmitter with that
    /// id (here: always, the family keeps its devices). Controller's thread.
    virtual bool SetRssiListReported(const QString &sDeviceId, bool bReported);
};
} // namespace K7V
