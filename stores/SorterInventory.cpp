/*
 * Defines what a sort level consists of: a role name, a sort order, an enabled flag and a
 * priority, each declared with a starting value on top of the base inventory.
 */
#include "SorterInventory.h"

namespace K7V
{
const QString SorterInventory::Item::s_szRoleName = QStringLiteral("roleName");
const QString SorterInventory::Item::s_szSortOrder = QStringLiteral("sortOrder");
const QString SorterInventory::Item::s_szEnabled = QStringLiteral("enabled");
const QString SorterInventory::Item::s_szPriority = QStringLiteral("priority");

SorterInventory::SorterInventory(QObject *parent) : Inventory(parent) {}

void SorterInventory::CreateCustomAttributes(QSharedPointer<Attributes> pItem) const
{
    pItem->AddConfig(Item::s_szRoleName, AttributeItem::String, QStringLiteral("-"));
    pItem->AddConfig(Item::s_szSortOrder, AttributeItem::UnsignedInteger, 0);
    // Off at first, so a level created without values has "-" as its role and is not enabled.
    pItem->AddConfig(Item::s_szEnabled, AttributeItem::Boolean, false);
    pItem->AddConfig(Item::s_szPriority, AttributeItem::UnsignedInteger, 0);
}
} // namespace K7V
