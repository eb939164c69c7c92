/*
 * Fills a store's attribute tree with its id and version and puts both back whenever the tree is
 * emptied.
 */
#include "StoreAttributes.h"

namespace K7V
{
const QString StoreAttributes::Item::szStoreId = QStringLiteral("storeId");
const QString StoreAttributes::Item::szStoreVersion = QStringLiteral("storeVersion");

StoreAttributes::StoreAttributes(const QString &storeId, int version)
{
    BuildDefaultItems(storeId, version);
}

StoreAttributes::StoreAttributes(const QVariantMap &map) : Attributes(map) {}

void StoreAttributes::BuildDefaultItems(const QString &storeId, int version)
{
    AddProperty(Item::szStoreId, String, storeId);
    AddProperty(Item::szStoreVersion, SignedInteger, version);
}

void StoreAttributes::RemoveAllItems()
{
    // Both values must be read before the base class empties the tree; afterwards there would be
    // nothing to rebuild them from.
    const QString storeId = GetValue(Item::szStoreId).toString();
    const uint version = GetValue(Item::szStoreVersion).toUInt();
    Attributes::RemoveAllItems();
    BuildDefaultItems(storeId, int(version));
}
} // namespace K7V
