/*
 * Adds six properties to a TCP connector's attribute tree, under the keys defined here: three
 * addresses as text and the three parts of a firmware version as unsigned numbers. The constructor
 * that takes an id adds them without values; the copying constructor leaves the tree as its base
 * made it.
 */
#include "MivoTcpSocketConnector.h"

namespace K7V::Mivo
{
const QString TcpSocketConnector::Attributes::Item::sMacAddress = QStringLiteral("macAddress");
const QString TcpSocketConnector::Attributes::Item::sSubnetMask = QStringLiteral("subnetMask");
const QString TcpSocketConnector::Attributes::Item::sGatewayAddress = QStringLiteral("gatewayAddress");
const QString TcpSocketConnector::Attributes::Item::sFirmwareVersionMajor = QStringLiteral("firmwareVersionMajor");
const QString TcpSocketConnector::Attributes::Item::sFirmwareVersionMinor = QStringLiteral("firmwareVersionMinor");
const QString TcpSocketConnector::Attributes::Item::sFirmwareVersionRevision =
    QStringLiteral("firmwareVersionRevision");

TcpSocketConnector::TcpSocketConnector(const QString &sId) : K7V::TcpSocketConnector(sId)
{
    // The base constructor cannot reach this override, because virtual calls made during base
    // construction stay in the base, so the properties have to be added from here.
    TcpSocketConnector::BuildDefaultAttributes();
}

TcpSocketConnector::TcpSocketConnector(const QSharedPointer<K7V::Connector> &pSource) : K7V::TcpSocketConnector(pSource)
{}

void TcpSocketConnector::BuildDefaultAttributes() const
{
    const auto pAttributes = GetAttributes();
    pAttributes->AddProperty(Attributes::Item::sMacAddress, AttributeItem::String);
    pAttributes->AddProperty(Attributes::Item::sSubnetMask, AttributeItem::String);
    pAttributes->AddProperty(Attributes::Item::sGatewayAddress, AttributeItem::String);
    pAttributes->AddProperty(Attributes::Item::sFirmwareVersionMajor, AttributeItem::UnsignedInteger);
    pAttributes->AddProperty(Attributes::Item::sFirmwareVersionMinor, AttributeItem::UnsignedInteger);
    pAttributes->AddProperty(Attributes::Item::sFirmwareVersionRevision, AttributeItem::UnsignedInteger);
}
} // namespace K7V::Mivo
