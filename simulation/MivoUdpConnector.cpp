/*
 * Forwards both constructors to the plain UDP connector and adds no attributes of its own.
 */
#include "MivoUdpConnector.h"

namespace K7V::Mivo
{
UdpConnector::UdpConnector(const QString &sId) : K7V::UdpConnector(sId) {}

UdpConnector::UdpConnector(const QSharedPointer<Connector> &pSource) : K7V::UdpConnector(pSource) {}

void UdpConnector::BuildDefaultAttributes() const {}
} // namespace K7V::Mivo
