/*
 * Builds the description of a device family on top of Attributes: the constructor files the family
 * name and an empty device list, and each AddDevice call then files one model as a nested map in
 * that list, under the model's name.
 */
#include "DeviceInfoAttributes.h"

namespace K7V
{
const QString DeviceInfoAttributes::Item::s_szFamily = QStringLiteral("family");
const QString DeviceInfoAttributes::Item::s_szSupportedDevices = QStringLiteral("supportedDevices");
const QString DeviceInfoAttributes::Item::DeviceMap::s_szModel = QStringLiteral("deviceModel");
const QString DeviceInfoAttributes::Item::DeviceMap::s_szManufacturer = QStringLiteral("manufacturer");

DeviceInfoAttributes::DeviceInfoAttributes(const QString &sFamily)
{
    BuildDefaultItems(sFamily);
}

DeviceInfoAttributes::DeviceInfoAttributes(const DeviceInfoAttributes &other) : Attributes(other) {}

void DeviceInfoAttributes::BuildDefaultItems(const QString &sFamily)
{
    AddProperty(Item::s_szFamily, ValueType_e::String, sFamily);
    AddMapList(Item::s_szSupportedDevices);
}

QString DeviceInfoAttributes::GetFamily() const
{
    return GetValue(Item::s_szFamily).toString();
}

bool DeviceInfoAttributes::AddDevice(const QString &sModel, const QString &sManufacturer)
{
    // The path names the list and then the model's map inside it. Both leaves use the same path,
    // so they end up side by side in one map.
    const NestedItems_t path{std::make_pair(Item::s_szSupportedDevices, sModel)};
    // Both are tried, so a model map that lacks only one of them is completed.
    const bool bModel = AddProperty(path, Item::DeviceMap::s_szModel, ValueType_e::String, sModel);
    const bool bManufacturer = AddProperty(path, Item::DeviceMap::s_szManufacturer, ValueType_e::String, sManufacturer);
    return bModel && bManufacturer;
}
} // namespace K7V
