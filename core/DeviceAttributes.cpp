#include "DeviceAttributes.h"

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
    return Contains(Item::sFamily) ? GetValue(Item::sFamily).toString() : QString();
}

void DeviceAttributes::BuildDefaultItems(const QString &sFamily)
{
    AddProperty(Item::sFamily, ValueType_e::String, sFamily);
}
} // namespace K7V
