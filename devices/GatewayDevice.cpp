/*
 * Defines the keys of a gateway's attribute tree and builds that tree with types but no values.
 * The constructor runs the static builder first and passes the result to the device base, so the
 * tree is complete before the base is constructed. Each key in Item is added once, as a property,
 * a config or a command, and the two versions also get numeric parts.
 */
#include "GatewayDevice.h"

namespace K7V
{
using Item = GatewayDevice::Attributes::Item;

// The keys are built during static initialisation, whose order across source files is not fixed. A
// static object elsewhere must not build a gateway tree in its initialiser, because the keys may
// not exist yet.
const QString Item::sSerialNumber = QStringLiteral("serialNumber");
const QString Item::sHasTerminalMode = QStringLiteral("hasTerminalMode");
const QString Item::sFirmwareVersion = QStringLiteral("firmwareVersion");
const QString Item::sBootloaderVersion = QStringLiteral("bootloaderVersion");
const QString Item::sConnectorProtocol = QStringLiteral("connectorProtocol");
const QString Item::sSerialPort = QStringLiteral("serialPort");
const QString Item::sEthIpAddress = QStringLiteral("ethernetIpAddress");
const QString Item::sEthSubnetMask = QStringLiteral("ethernetSubnetMask");
const QString Item::sEthGatewayIp = QStringLiteral("ethernetGatewayIp");
const QString Item::sEthMacAddress = QStringLiteral("ethernetMacAddress");
const QString Item::sBroadcastStopSupport = QStringLiteral("broadcastStopSupport");
const QString Item::sName = QStringLiteral("name");
const QString Item::sRfChannel = QStringLiteral("rfChannel");
const QString Item::sRfPower = QStringLiteral("rfPower");
const QString Item::sRetryCount = QStringLiteral("retryCount");
const QString Item::sRetryInterval = QStringLiteral("retryInterval");
const QString Item::sEthDisconnectOnIdle = QStringLiteral("ethernetDisconnectOnIdle");
const QString Item::sEthIdleDisconnectTime = QStringLiteral("ethernetIdleDisconnectTime");
const QString Item::sVisibleTxrExpireTime = QStringLiteral("visibleTransmitterExpireTime");
const QString Item::sBacklightEnable = QStringLiteral("backlightEnable");
const QString Item::sCmdReboot = QStringLiteral("cmdReboot");
const QString Item::sCmdNetworkSettings = QStringLiteral("cmdNetworkSettings");
// Both versions use these same three keys, so a part is identified only together with its version
// leaf.
const QString Item::SubItem::sMajor = QStringLiteral("major");
const QString Item::SubItem::sMinor = QStringLiteral("minor");
const QString Item::SubItem::sRevision = QStringLiteral("revision");
// These payload keys differ from the reported properties: a request carries "ipAddress", while the
// tree shows "ethernetIpAddress".
const QString GatewayDevice::CommandPayload::NetworkSettings::sIpAddress = QStringLiteral("ipAddress");
const QString GatewayDevice::CommandPayload::NetworkSettings::sSubnetMask = QStringLiteral("subnetMask");
const QString GatewayDevice::CommandPayload::NetworkSettings::sGatewayIp = QStringLiteral("gatewayIp");

GatewayDevice::GatewayDevice(const QString &sFamily, const QString &sDeviceId)
    : Device(GetDefaultAttributesMap(sFamily), sDeviceId)
{
}

// Static, so the constructor can call it before any part of the device exists. Each call creates a
// separate tree, so a change to one device's tree does not reach another's.
QSharedPointer<DeviceAttributes> GatewayDevice::GetDefaultAttributesMap(const QString &sFamily)
{
    using Type = AttributeItem::ValueType_e;
    auto pAttributes = QSharedPointer<DeviceAttributes>::create(sFamily);

    pAttributes->AddProperty(Item::sSerialNumber, Type::String);
    pAttributes->AddProperty(Item::sHasTerminalMode, Type::Boolean);
    pAttributes->AddProperty(Item::sFirmwareVersion, Type::String);
    pAttributes->AddProperty(Item::sBootloaderVersion, Type::String);
    pAttributes->AddProperty(Item::sConnectorProtocol, Type::String);
    pAttributes->AddProperty(Item::sEthIpAddress, Type::String);
    pAttributes->AddProperty(Item::sEthMacAddress, Type::String);
    pAttributes->AddProperty(Item::sEthGatewayIp, Type::String);
    pAttributes->AddProperty(Item::sEthSubnetMask, Type::String);
    // A number, unlike the Ethernet addresses above, so a textual port name does not fit this
    // type.
    pAttributes->AddProperty(Item::sSerialPort, Type::UnsignedInteger);
    pAttributes->AddProperty(Item::sBroadcastStopSupport, Type::Boolean);

    // The version leaves were added above, and the parts attach to them by key. The parts are
    // numbers, so revision 10 ranks above 9, which a text comparison would get wrong.
    for (const QString &sVersion : {Item::sFirmwareVersion, Item::sBootloaderVersion})
    {
        pAttributes->AddSubItem(sVersion, Item::SubItem::sMajor, Type::UnsignedInteger);
        pAttributes->AddSubItem(sVersion, Item::SubItem::sMinor, Type::UnsignedInteger);
        pAttributes->AddSubItem(sVersion, Item::SubItem::sRevision, Type::UnsignedInteger);
    }

    pAttributes->AddConfig(Item::sName, Type::String);
    pAttributes->AddConfig(Item::sRfChannel, Type::UnsignedInteger);
    pAttributes->AddConfig(Item::sRfPower, Type::UnsignedInteger);
    pAttributes->AddConfig(Item::sRetryCount, Type::UnsignedInteger);
    pAttributes->AddConfig(Item::sRetryInterval, Type::UnsignedInteger);
    // A number on the wire, not a flag.
    pAttributes->AddConfig(Item::sEthDisconnectOnIdle, Type::UnsignedInteger);
    pAttributes->AddConfig(Item::sEthIdleDisconnectTime, Type::UnsignedInteger);
    pAttributes->AddConfig(Item::sVisibleTxrExpireTime, Type::UnsignedInteger);
    pAttributes->AddConfig(Item::sBacklightEnable, Type::Boolean);

    // Commands are added without a value type, unlike the properties and configs.
    pAttributes->AddCommand(Item::sCmdReboot);
    pAttributes->AddCommand(Item::sCmdNetworkSettings);
    return pAttributes;
}
} // namespace K7V
