/*
 * Builds a connector in memory from a port and an optional id and fills in its address, network
 * and firmware values, so a test can have one without running discovery.
 */
#pragma once

#include "MivoTcpSocketConnector.h"

#include <QString>

/// A connector as discovery fills it for a gateway at 127.0.0.1:port.
inline K7V::Mivo::TcpSocketConnector::Ptr_t DiscoveredGatewayConnector(quint16 port,
                                                                       const QString &sId = QStringLiteral("305419896"))
{
    using ConnectorItem = K7V::Mivo::TcpSocketConnector::Attributes::Item;
    // The id is passed at creation, not through SetValues; two calls that omit it give separate
    // connectors with the same id.
    auto pConnector = K7V::Mivo::TcpSocketConnector::Ptr_t::create(sId);
    // Only the port comes from the caller. The other seven items are fixed, so connectors made
    // here share one MAC address and firmware 1.10.4 even when their ports differ.
    pConnector->SetValues({{ConnectorItem::sIp, QStringLiteral("127.0.0.1")},
                           {ConnectorItem::sPort, port},
                           {ConnectorItem::sMacAddress, QStringLiteral("00:1b:2c:3d:4e:5f")},
                           {ConnectorItem::sSubnetMask, QStringLiteral("255.255.255.0")},
                           {ConnectorItem::sGatewayAddress, QStringLiteral("192.168.0.254")},
                           {ConnectorItem::sFirmwareVersionMajor, 1},
                           {ConnectorItem::sFirmwareVersionMinor, 10},
                           {ConnectorItem::sFirmwareVersionRevision, 4}});
    return pConnector;
}
