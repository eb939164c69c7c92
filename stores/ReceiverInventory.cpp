/*
 * Builds the fields of a receiver record: the inventory id is a config leaf, while the device id,
 * family, model and channel count are properties, and none is given a starting value here. The
 * strings name the leaves, so code that reads a record has to use these same constants.
 */
#include "ReceiverInventory.h"

namespace K7V
{
const QString ReceiverInventory::Item::s_szInentoryId = QStringLiteral("inventoryId");
const QString ReceiverInventory::Item::s_szInventoryUuid = QStringLiteral("inventoryUuid");
const QString ReceiverInventory::Item::s_szDeviceUuid = QStringLiteral("deviceUuid");
const QString ReceiverInventory::Item::s_szFamily = QStringLiteral("family");
const QString ReceiverInventory::Item::s_szModel = QStringLiteral("deviceModel");
const QString ReceiverInventory::Item::s_szChannelCount = QStringLiteral("channelCount");

ReceiverInventory::ReceiverInventory(QObject *parent) : Inventory(parent) {}

void ReceiverInventory::CreateCustomAttributes(QSharedPointer<Attributes> pItem) const
{
    pItem->AddConfig(Item::s_szInentoryId, AttributeItem::String);
    pItem->AddProperty(Item::s_szDeviceUuid, AttributeItem::String);
    pItem->AddProperty(Item::s_szFamily, AttributeItem::String);
    pItem->AddProperty(Item::s_szModel, AttributeItem::String);
    pItem->AddProperty(Item::s_szChannelCount, AttributeItem::UnsignedInteger);
}
} // namespace K7V
