/*
 * Finds network gateways for a UDP scanner: it supplies the ports, address and probe to send, then
 * turns each answer into a TCP connector. ScannerConnectorId and BuildTcpConnectorFromScanner
 * parse the same bytes and must form the id alike, so that a caller can match an answer to a known
 * gateway without building a connector. The values stored here are the ones TcpGatewayDevice later
 * loads as its attributes.
 */
#include "GatewayPacketBuilder.h"
#include "GatewayPacketParser.h"
#include "TcpGatewayDevice.h"
#include "UdpConnector.h"

#include <QHostAddress>

namespace
{
using namespace K7V::Mivo::GatewayDevicePayload;
using TcpItem = K7V::Mivo::TcpSocketConnector::Attributes::Item;

constexpr quint16 s_nUdpListenerPort = 20790;
// The probe goes to the port gateways listen on for every broadcast command.
constexpr quint16 s_nUdpProbePort = K7V::Mivo::TcpGatewayDevice::s_nBroadcastCommandPort;
// A real gateway answers from its probe port and serves its packets on this TCP port; a simulated
// gateway answers from the port of its own TCP server.
constexpr quint16 s_nGatewayTcpPort = 2021;

QString DottedIpv4(unsigned int address)
{
    return QHostAddress(quint32(address)).toString();
}
} // namespace

namespace K7V::Mivo
{
quint16 TcpGatewayDevice::GetUdpListenerPort()
{
    return s_nUdpListenerPort;
}

quint16 TcpGatewayDevice::GetUdpProbePort()
{
    return s_nUdpProbePort;
}

QString TcpGatewayDevice::GetUdpProbeIp()
{
    return UdpConstants_t::sDiscoveryIp;
}

QByteArray TcpGatewayDevice::GetUdpProbePacket()
{
    return GatewayPacketBuilder::BuildBroadcastConfigQueryPacket(NextTransactionId());
}

QString TcpGatewayDevice::ScannerConnectorId(ExternalDevicePayload::Ptr_t pPayload)
{
    Broadcast::CommandId_e command{};
    unsigned short transactionId = 0;
    QByteArray payload;
    // The order matters: the command is compared only once parsing has succeeded, as before that
    // it holds just its initial value.
    if (!pPayload ||
        !GatewayPacketParser::ParseBroadcastPacket(pPayload->GetPayload(), command, transactionId, payload) ||
        command != Broadcast::ConfigReply)
        return {};
    return QString::number(Packet::Payload::BroadcastConfigReply_t(payload).serialNumber);
}

Connector::Ptr_t TcpGatewayDevice::BuildTcpConnectorFromScanner(Connector::Ptr_t pConnector,
                                                                ExternalDevicePayload::Ptr_t pPayload)
{
    // The cast gives null for a null connector as well as for one of another type, so the next
    // test covers both.
    const auto pUdpConnector = pConnector.dynamicCast<K7V::UdpConnector>();
    if (!pUdpConnector || !pPayload)
        return {};

    Broadcast::CommandId_e command{};
    unsigned short transactionId = 0;
    QByteArray payload;
    if (!GatewayPacketParser::ParseBroadcastPacket(pPayload->GetPayload(), command, transactionId, payload) ||
        command != Broadcast::ConfigReply)
        return {};

    const Packet::Payload::BroadcastConfigReply_t reply(payload);
    const QString sId = QString::number(reply.serialNumber);

    // The port the answer came from decides the TCP port: 20789 is replaced by 2021, while an
    // answer from 50123 keeps 50123.
    quint16 nPort = quint16(pUdpConnector->GetValue(K7V::UdpConnector::Attributes::Item::sDestinationPort).toUInt());
    if (nPort == s_nUdpProbePort)
        nPort = s_nGatewayTcpPort;

    const auto pTcpConnector = QSharedPointer<TcpSocketConnector>::create(sId);
    // The port and version parts are stored as int; the device reads the version parts back with
    // toUInt.
    pTcpConnector->GetAttributes()->SetValues({
        {TcpItem::sIp, DottedIpv4(reply.ipAddress)},
        {TcpItem::sPort, int(nPort)},
        {TcpItem::sMacAddress, reply.macAddress},
        {TcpItem::sSubnetMask, DottedIpv4(reply.subnetMask)},
        {TcpItem::sGatewayAddress, DottedIpv4(reply.gatewayIp)},
        {TcpItem::sFirmwareVersionMajor, int(reply.firmwareVersionMajor)},
        {TcpItem::sFirmwareVersionMinor, int(reply.firmwareVersionMinor)},
        {TcpItem::sFirmwareVersionRevision, int(reply.firmwareVersionRevision)},
    });
    return pTcpConnector;
}
} // namespace K7V::Mivo
