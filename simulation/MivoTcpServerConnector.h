#pragma once

#include "TcpServerConnector.h"

namespace K7V::Mivo
{
/// The simulated gateway's TCP server: the plain server plus the network identity the gateway
/// reports ("macAddress", "subnetMask", "gatewayAddress").
class TcpServerConnector : public K7V::TcpServerConnector
{
    Q_OBJECT

public:
    struct Attributes : K7V::TcpServerConnector::Attributes
    {
        struct Item : K7V::TcpServerConnector::Attributes::Item
        {
            static const QString sMacAddress;
            static const QString sSubnetMask;
            static const QString sGatewayAddress;
        };
    };

    explicit TcpServerConnector(const QString &sId);
    /// Copies the source connector.
    explicit TcpServerConnector(const QSharedPointer<Connector> &pSource);

    void BuildDefaultAttributes() const override;
};
} // namespace K7V::Mivo
