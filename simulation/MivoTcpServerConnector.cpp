/*
 * Extends a plain TCP server's attributes with three text items for the network identity, given no
 * value here; only the constructor taking an id adds them.
 */
#include "MivoTcpServerConnector.h"

namespace K7V::Mivo
{
const QString TcpServerConnector::Attributes::Item::sMacAddress = QStringLiteral("macAddress");
const QString TcpServerConnector::Attributes::Item::sSubnetMask = QStringLiteral("subnetMask");
const QString TcpServerConnector::Attributes::Item::sGatewayAddress = QStringLiteral("gatewayAddress");

TcpServerConnector::TcpServerConnector(const QString &sId) : K7V::TcpServerConnector(sId)
{
    // During the base constructor a virtual call stops at the base version, so these items have to
    // be added here.
    TcpServerConnector::BuildDefaultAttributes();
}

TcpServerConnector::TcpServerConnector(const QSharedPointer<Connector> &pSource) : K7V::TcpServerConnector(pSource) {}

void TcpServerConnector::BuildDefaultAttributes() const
{
    GetAttributes()->AddProperty(Attributes::Item::sMacAddress, AttributeItem::ValueType_e::String);
    GetAttributes()->AddProperty(Attributes::Item::sSubnetMask, AttributeItem::ValueType_e::String);
    GetAttributes()->AddProperty(Attributes::Item::sGatewayAddress, AttributeItem::ValueType_e::String);
}
} // namespace K7V::Mivo
