#include "DeviceAttributes.h"

#include "MapAttributeItem.h"

namespace K7V
{
const QString DeviceAttributes::Item::sFamily = QStringLiteral("family");

DeviceAttributes::DeviceAttributes(const QString &sFamily)
{
    BuildDefaultItems(sFamily);
}

DeviceAttributes::DeviceAttributes(const DeviceAttributes &other) : Attributes(other) {}

QString DeviceAttributes::GetFamily() const
{
    // Read for every change report a device relays: one lookup, and no log when there is none.
    const QSharedPointer<AttributeItem> pItem = GetAttributeItem(Item::sFamily);
    if (!pItem || pItem->GetShape() != Shape_e::Leaf)
        return QString();
    return static_cast<const MapAttributeItem *>(pItem.data())->GetValue().toString();
}

void DeviceAttributes::BuildDefaultItems(const QString &sFamily)
{
    AddProperty(Item::sFamily, ValueType_e::String, sFamily);
}
} // namespace K7V
