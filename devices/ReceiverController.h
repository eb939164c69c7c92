#pragma once

#include "DeviceController.h"

namespace K7V
{
/// Marks the receiver role among the family controllers; adds nothing to the device controller and
/// leaves GetFamily, GetDefaultAttributesMap and CreateDevice to the family.
class ReceiverController : public DeviceController
{
    Q_OBJECT

public:
    ReceiverController();
    ~ReceiverController() override;
};
} // namespace K7V
