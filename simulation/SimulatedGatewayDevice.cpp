/*
 * Builds the attribute tree that a simulated gateway starts with. The constructor has the static
 * builder make the tree and passes it to the SimulatedDevice base together with the device id. The
 * builder extends what GatewayDevice supplies, declaring each extra item under one of the key
 * constants with its value type.
 */
#include "SimulatedGatewayDevice.h"

#include "GatewayDevice.h"

namespace K7V
{
// Build no tree from another file's static initialiser, as these keys may not be constructed yet.
const QString SimulatedGatewayDevice::Attributes::Item::sProductId = QStringLiteral("productId");
const QString SimulatedGatewayDevice::Attributes::Item::sModelName = QStringLiteral("modelName");
const QString SimulatedGatewayDevice::Attributes::Item::sHardwareVersion = QStringLiteral("hardwareVersion");
const QString SimulatedGatewayDevice::Attributes::Item::sTxMessagesInQueue = QStringLiteral("txMessagesInQueue");
const QString SimulatedGatewayDevice::Attributes::Item::sVisibleTransmitters = QStringLiteral("visibleTransmitters");
const QString SimulatedGatewayDevice::Attributes::Item::sEthDnsIp = QStringLiteral("ethernetDnsIp");
const QString SimulatedGatewayDevice::Attributes::Item::sEthUseDhcp = QStringLiteral("ethernetUseDhcp");

SimulatedGatewayDevice::SimulatedGatewayDevice(const QString &sFamily, const QString &sDeviceId)
    : SimulatedDevice(GetDefaultAttributesMap(sFamily), sDeviceId)
{}

QSharedPointer<DeviceAttributes> SimulatedGatewayDevice::GetDefaultAttributesMap(const QString &sFamily)
{
    using ValueType_e = AttributeItem::ValueType_e;
    // The tree is extended in place through this pointer, so it must not be null, and another
    // holder of the same tree would see the additions.
    QSharedPointer<DeviceAttributes> pAttributes = GatewayDevice::GetDefaultAttributesMap(sFamily);
    pAttributes->AddProperty(Attributes::Item::sProductId, ValueType_e::UnsignedInteger);
    pAttributes->AddProperty(Attributes::Item::sModelName, ValueType_e::String);
    pAttributes->AddProperty(Attributes::Item::sHardwareVersion, ValueType_e::UnsignedInteger);
    pAttributes->AddConfig(Attributes::Item::sTxMessagesInQueue, ValueType_e::UnsignedInteger);
    pAttributes->AddConfig(Attributes::Item::sVisibleTransmitters, ValueType_e::UnsignedInteger);
    pAttributes->AddConfig(Attributes::Item::sEthDnsIp, ValueType_e::String);
    pAttributes->AddConfig(Attributes::Item::sEthUseDhcp, ValueType_e::Boolean);
    return pAttributes;
}
} // namespace K7V
