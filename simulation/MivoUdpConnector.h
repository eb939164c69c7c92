#pragma once

#include "UdpConnector.h"

namespace K7V::Mivo
{
/// The simulated gateway's UDP endpoint: the plain connector, protocol "udp", nothing added.
class UdpConnector : public K7V::UdpConnector
{
    Q_OBJECT

public:
    explicit UdpConnector(const QString &sId);
    explicit UdpConnector(const QSharedPointer<Connector> &pSource);

    void BuildDefaultAttributes() const override;
};
} // namespace K7V::Mivo
