/*
 * Supplies an inventory whose records are given no attributes of their own here.
 */
#include "TransmitterInventory.h"

namespace K7V
{
TransmitterInventory::TransmitterInventory(QObject *parent) : Inventory(parent) {}

void TransmitterInventory::CreateCustomAttributes(QSharedPointer<Attributes> pItem) const
{
    Q_UNUSED(pItem);
}
} // namespace K7V
