/*
 * Declares the attribute that this inventory adds to its items, "frequency", as a real number for
 * the base class.
 */
#include "FrequencyInventory.h"

namespace K7V
{
const QString FrequencyInventory::Item::s_szfrequencydKey = QStringLiteral("frequency");

FrequencyInventory::FrequencyInventory(QObject *parent) : Inventory(parent) {}

void FrequencyInventory::CreateCustomAttributes(QSharedPointer<Attributes> pItem) const
{
    pItem->AddConfig(Item::s_szfrequencydKey, AttributeItem::Real);
}
} // namespace K7V
