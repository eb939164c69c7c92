#pragma once

#include "DeviceController.h"

namespace K7V
{
/// Marks the transmitter role among the family controllers; adds nothing to the device controller and
/// leaves GetFamily, GetDefaultAttributesMap and CreateDevice to the family.
class TransmitterController : public DeviceController
{
    Q_OBJECT

public:
    TransmitterController();
    ~TransmitterController() override;
};
} // namespace K7V
