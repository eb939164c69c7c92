#pragma once

#include "Inventory.h"

namespace K7V
{
/// Transmitter records holding only their id; complete, though nothing creates one.
class TransmitterInventory : public Inventory
{
    Q_OBJECT

public:
    explicit TransmitterInventory(QObject *parent = nullptr);

protected:
    void CreateCustomAttributes(QSharedPointer<Attributes> pItem) const override;
};
} // namespace K7V
