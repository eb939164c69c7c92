/*
 * Runs a network gateway over two channels: packets and keep-alives use the device's own TCP
 * connector through the base's helpers, while commands leave as UDP broadcasts. IsConnected raises
 * a count of unanswered keep-alives and OnIncomingData clears it, so the two together measure how
 * long the gateway has been silent. The network facts held by the connector are loaded into the
 * attributes, and BuildBroadcastConfigSetPacket later falls back on those, so a partial settings
 * command depends on that load having happened.
 */
#include "TcpGatewayDevice.h"

#include "GatewayPacketBuilder.h"
#include "MapAttributeItem.h"
#include "Utils.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QMutex>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QUdpSocket>

namespace
{
using namespace K7V::Mivo::GatewayDevicePayload;
using Item = K7V::GatewayDevice::Attributes::Item;
using ConnectorItem = K7V::Mivo::TcpSocketConnector::Attributes::Item;
using NetworkSettings = K7V::GatewayDevice::CommandPayload::NetworkSettings;

const QString s_sFailedToBoundUdp =
    QStringLiteral("Failed to bound MIVO Gateway UDP socket. Commands are not going to reach the device.");
const QString s_sUnknownKeepAliveMode = QStringLiteral("Failed to send keep alive packet to device in mode");
const QString s_sKeepAlivesUnanswered =
    QStringLiteral("MIVO TCP Gateway answered none of its last keep alive packets: treated as disconnected");
const QString s_sFailedToWrite = QStringLiteral("Failed to write data to MIVO TCP Gateway");
const QString s_sFailedToRead = QStringLiteral("Failed to read data from MIVO TCP Gateway");
const QString s_sCannotSendNestedAttributeCommand =
    QStringLiteral("Cannot send MIVO TCP Gateway nested command attributes");
const QString s_sUnknownCommand = QStringLiteral("Unknown MIVO TCP Gateway command");
const QString s_sInvalidNetworkSettings =
    QStringLiteral("MIVO Gateway network settings not sent: an address is not IPv4 text");
const QString s_sRebootBroadcast = QStringLiteral("Reboot broadcast to all MIVO Gateways that hear it");

// Guards the creation and release of the shared pointer below, not the use of the socket:
// UdpSocket hands out a copy and unlocks before the caller writes.
QMutex s_udpSocketMutex;
QSharedPointer<QUdpSocket> s_pUdpSocket;

// Runs as a Qt post routine when the application object is destroyed. It drops only the static
// reference, so a caller still holding a copy keeps the socket alive until it lets go.
void ReleaseUdpSocket()
{
    QMutexLocker locker(&s_udpSocketMutex);
    s_pUdpSocket.reset();
}

// The value as an IPv4 address in host order; false when it is not IPv4 text.
bool ParseIpv4(const QVariant &value, quint32 &address)
{
    bool ok = false;
    address = QHostAddress(value.toString()).toIPv4Address(&ok);
    return ok;
}
} // namespace

namespace K7V::Mivo
{
// The base is constructed before m_pConnector exists, so the id has to come from the argument. The
// device then works on its own copy, and the connector passed in is not kept.
TcpGatewayDevice::TcpGatewayDevice(QSharedPointer<TcpSocketConnector> pConnector)
    : GatewayDevice(pConnector ? pConnector->GetId() : QString()),
      m_pConnector(QSharedPointer<TcpSocketConnector>::create(pConnector.staticCast<K7V::Connector>()))
{
    AttachConnector(*m_pConnector);
    m_bTerminalModeLink = false;
}

TcpGatewayDevice::~TcpGatewayDevice()
{
    // Has to happen in this destructor: by the time the base destructor runs, m_pConnector is
    // already gone.
    DetachConnector(*m_pConnector);
    m_pConnector.reset();
}

bool TcpGatewayDevice::Init()
{
    return InitOverConnector(*m_pConnector);
}

void TcpGatewayDevice::Close()
{
    CloseConnector(*m_pConnector);
}

bool TcpGatewayDevice::IsConnected()
{
    // Checked first, so a link that is down gets no keep-alive and leaves the count as it is.
    if (!m_pConnector->IsConnected())
        return false;

    if (m_nUnansweredKeepAlives >= s_nUnansweredKeepAlivesToLose)
    {
        // Said once: the controller removes the device at the first false.
        if (m_nUnansweredKeepAlives == s_nUnansweredKeepAlivesToLose)
            Utils::LogWarning({s_sKeepAlivesUnanswered, QString::number(m_nUnansweredKeepAlives), GetId()});
        // Parks the count one past the limit so that the equality test above holds only once. With
        // a limit of 3, three validations in a row write and count up to 3, the fourth warns and
        // stores 4, and later ones return false silently unless incoming data clears the count.
        m_nUnansweredKeepAlives = s_nUnansweredKeepAlivesToLose + 1;
        return false;
    }

    switch (m_eOperationMode)
    {
    case Application:
        WritePacket(GatewayPacketBuilder::BuildMetricsQueryPacket(NextTransactionId()));
        break;
    case Bootloader:
        WritePacket(GatewayPacketBuilder::BuildDummyPacket());
        break;
    case Terminal:
        WritePacket(GatewayPacketBuilder::BuildReadRegisterPacket(TerminalMode::OperationMode));
        break;
    default:
        // Nothing asked, so nothing is owed.
        Utils::LogDebug({s_sUnknownKeepAliveMode, QString::number(m_eOperationMode), GetId()});
        return true;
    }
    // Counted whatever became of the write, since WritePacket reports nothing back. Unknown modes
    // return before this point and so cannot run into the limit.
    ++m_nUnansweredKeepAlives;
    return true;
}

Connector::Ptr_t TcpGatewayDevice::GetConnector() const
{
    return m_pConnector;
}

void TcpGatewayDevice::WritePacket(const QByteArray &packet)
{
    WriteToConnector(*m_pConnector, packet, s_sFailedToWrite);
}

void TcpGatewayDevice::OnIncomingData()
{
    // Only a read that yields data clears the count; a signal with nothing to read, or a failed
    // read, leaves the gateway's silence running.
    if (ReadFromConnector(*m_pConnector, s_sFailedToRead) > 0)
        m_nUnansweredKeepAlives = 0;
}

void TcpGatewayDevice::LoadAttributesFromConnector()
{
    const auto pAttributes = GetAttributes();
    pAttributes->SetValues({
        {Item::sConnectorProtocol, GetConnectorProtocol()},
        {Item::sEthIpAddress, GetConnectorValue(ConnectorItem::sIp)},
        {Item::sEthSubnetMask, GetConnectorValue(ConnectorItem::sSubnetMask)},
        {Item::sEthGatewayIp, GetConnectorValue(ConnectorItem::sGatewayAddress)},
        {Item::sEthMacAddress, GetConnectorValue(ConnectorItem::sMacAddress)},
    });
    // The discovery answer is the only source of a network gateway's firmware revision.
    pAttributes->SetSubItemValue(Item::sFirmwareVersion, Item::SubItem::sMajor,
                                 GetConnectorValue(ConnectorItem::sFirmwareVersionMajor).toUInt());
    pAttributes->SetSubItemValue(Item::sFirmwareVersion, Item::SubItem::sMinor,
                                 GetConnectorValue(ConnectorItem::sFirmwareVersionMinor).toUInt());
    pAttributes->SetSubItemValue(Item::sFirmwareVersion, Item::SubItem::sRevision,
                                 GetConnectorValue(ConnectorItem::sFirmwareVersionRevision).toUInt());
    // Comes after all three version parts are stored, so that the update does not work from a mix
    // of old and new parts.
    UpdateFirmwareVersionAttribute();
}

// Sets only the id and the protocol; the addresses and firmware version that
// LoadAttributesFromConnector fills in are left untouched.
void TcpGatewayDevice::LoadBootloaderModeAttributes()
{
    const auto pAttributes = GetAttributes();
    pAttributes->SetId(GetId());
    pAttributes->SetValue(Item::sConnectorProtocol, GetConnectorProtocol());
}

void TcpGatewayDevice::SendCommand(AttributeItem::ItemViewList_t itemViewList)
{
    // The result of each command is dropped, so one that is refused does not keep the later ones
    // from being sent.
    for (const auto &view : itemViewList)
        SendCommand(view.nestedItems, view.sItem, view.value);
}

bool TcpGatewayDevice::SendCommand(const AttributeItem::NestedItems_t &nestedItems, const QString &sItem,
                                   const QVariant &value)
{
    if (!nestedItems.isEmpty())
    {
        Utils::LogWarning({s_sCannotSendNestedAttributeCommand, GetId()});
        return false;
    }
    const auto pAttributes = GetAttributes();
    // Contains is asked first so that only names the tree knows are looked up; an unknown name
    // gives null and is refused below together with items that are not commands.
    const auto pLeaf = pAttributes->Contains(sItem) ? pAttributes->GetMapAttributeItem({}, sItem) : nullptr;
    if (!pLeaf || !pLeaf->IsTypeCommand())
    {
        Utils::LogDebug({s_sUnknownCommand, sItem});
        return false;
    }

    QByteArray datagram;
    if (sItem == Item::sCmdReboot)
    {
        datagram = GatewayPacketBuilder::BuildBroadcastRebootPacket(NextTransactionId());
        // The reboot datagram names no gateway: every gateway on the segment restarts.
        Utils::LogInfo({s_sRebootBroadcast, GetId()});
    }
    else if (sItem == Item::sCmdNetworkSettings)
    {
        // The value replaces the current settings key by key. An empty result means an address
        // failed to parse, and the command ends before the socket is touched.
        datagram = BuildBroadcastConfigSetPacket(value.toMap());
        if (datagram.isEmpty())
        {
            Utils::LogWarning({s_sInvalidNetworkSettings, GetId()});
            return false;
        }
    }
    else
    {
        // Reached by an item that the attributes do list as a command but for which no datagram
        // exists here.
        Utils::LogDebug({s_sUnknownCommand, sItem});
        return false;
    }

    const auto pSocket = UdpSocket();
    const QHostAddress destination(UdpConstants_t::sDiscoveryIp);
    for (const QNetworkInterface &networkInterface : Utils::GetNetworkInterfaces())
    {
        QNetworkDatagram outgoing(datagram, destination, s_nBroadcastCommandPort);
        outgoing.setInterfaceIndex(uint(networkInterface.index()));
        pSocket->writeDatagram(outgoing);
    }
    return true;
}

QByteArray TcpGatewayDevice::BuildBroadcastConfigSetPacket(const QVariantMap &settings)
{
    const auto pAttributes = GetAttributes();
    const auto setting = [&settings, &pAttributes](const QString &sKey, const QString &sAttribute) {
        return settings.contains(sKey) ? settings.value(sKey) : pAttributes->GetValue(sAttribute);
    };

    quint32 ipAddress = 0;
    quint32 subnetMask = 0;
    quint32 gatewayIp = 0;
    if (!ParseIpv4(setting(NetworkSettings::sIpAddress, Item::sEthIpAddress), ipAddress) ||
        !ParseIpv4(setting(NetworkSettings::sSubnetMask, Item::sEthSubnetMask), subnetMask) ||
        !ParseIpv4(setting(NetworkSettings::sGatewayIp, Item::sEthGatewayIp), gatewayIp))
        return QByteArray();

    // The MAC address and name come from the attributes alone, so the settings map cannot change
    // them.
    const Packet::Payload::BroadcastConfigSet_t config(pAttributes->GetValue(Item::sEthMacAddress).toString(),
                                                       ipAddress, subnetMask, gatewayIp, 0u, 0u,
                                                       pAttributes->GetValue(Item::sName).toString());
    // The transaction id is drawn only after all three addresses have parsed, so refused settings
    // use none up.
    return GatewayPacketBuilder::BuildBroadcastConfigSetPacket(&config, NextTransactionId());
}

QSharedPointer<QUdpSocket> TcpGatewayDevice::UdpSocket()
{
    QMutexLocker locker(&s_udpSocketMutex);
    // The pointer is set even when the bind fails, so this block, with its warning and its post
    // routine, is not repeated for later commands.
    if (!s_pUdpSocket)
    {
        s_pUdpSocket = QSharedPointer<QUdpSocket>::create();
        // Sharing the address lets other sockets that also allow it use the same port on this
        // machine.
        if (!s_pUdpSocket->bind(QHostAddress::AnyIPv4, s_nBroadcastCommandPort,
                                QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint))
            Utils::LogWarning({s_sFailedToBoundUdp});
        // Kept for the whole run (a failed bind is not tried again) and let go while the
        // application object still exists.
        qAddPostRoutine(ReleaseUdpSocket);
    }
    return s_pUdpSocket;
}
} // namespace K7V::Mivo
