#pragma once

#include "DeviceController.h"

namespace K7V
{
/// Marks the gateway role among the family controllers; adds nothing to the device controller and
/// leaves GetFamily, GetDefaultAttributesMap and CreateDevice to the family.
class GatewayController : public DeviceController
{
    Q_OBJECT

public:
    GatewayController();
    ~GatewayController() override;
};
} // namespace K7V
