#pragma once

#include "TcpSocketConnector.h"

#include <QSharedPointer>
#include <QString>

namespace K7V::Mivo
{
/// The TCP link of a network gateway: a plain TCP client connector that also carries what the
/// gateway's discovery answer said about it (MAC address, subnet mask, router, firmware version),
/// so that the gateway device can show them. Lives and is used like its base.
class TcpSocketConnector : public K7V::TcpSocketConnector
{
    Q_OBJECT

public:
    struct Attributes : K7V::TcpSocketConnector::Attributes
    {
        struct Item : K7V::TcpSocketConnector::Attributes::Item
        {
            static const QString sMacAddress;
            static const QString sSubnetMask;
            static const QString sGatewayAddress;
            static const QString sFirmwareVersionMajor;
            static const QString sFirmwareVersionMinor;
            static const QString sFirmwareVersionRevision;
        };
    };

    using Ptr_t = QSharedPointer<TcpSocketConnector>;

    /// "ip", "port" and the six gateway properties, all without values.
    explicit TcpSocketConnector(const QString &sId);
    /// A copy of the source's whole tree (the gateway properties come along when it has them) and a
    /// socket of its own; warns when the source is connected.
    explicit TcpSocketConnector(const QSharedPointer<K7V::Connector> &pSource);

    /// Adds the six gateway properties; called by the id constructor only.
    void BuildDefaultAttributes() const override;
};
} // namespace K7V::Mivo
