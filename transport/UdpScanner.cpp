/*
 * Finds devices by listening on a UDP port and, if a probe is set, by sending it out to make them
 * answer. SetListener prepares the socket, the group and the prefix filter, and Scan renews group
 * membership and sends the probe on every tick. Answers do not wait for a tick: readyRead leads to
 * OnPendingDatagrams, which emits ConnectorFound for each accepted datagram. One socket both sends
 * and receives, so replies to the probe's source port arrive at the listener.
 */
#include "UdpScanner.h"

#include "Attributes.h"
#include "UdpConnector.h"
#include "Utils.h"

#include <QNetworkInterface>

namespace
{
const QString s_sJoinedMulticastGroup = QStringLiteral("New network interface has joined multicast group");
const QString s_sFailedToJoinMulticastGroup = QStringLiteral("Failed to join multicast group");
const QString s_sFailedToBindListener = QStringLiteral("Failed to bind listener socket of UDP scanner");

bool CanMulticast(const QNetworkInterface &networkInterface)
{
    return networkInterface.flags().testFlag(QNetworkInterface::CanMulticast);
}
} // namespace

namespace K7V
{
UdpScanner::UdpScanner(QObject *pParent, Clock::Ptr_t pClock) : Scanner(pParent, pClock), m_listener(this) {}

UdpScanner::~UdpScanner()
{
    CloseSocket();
}

void UdpScanner::SetProbePacket(const QString &sDestinationIp, quint16 nDestinationPort, const QByteArray &data)
{
    // Scan takes a null destination as "no probe", so an empty or unreadable address here turns
    // probing off.
    m_probe.setDestination(QHostAddress(sDestinationIp), nDestinationPort);
    m_probe.setData(data);
}

void UdpScanner::SetListener(quint16 nPort)
{
    SetListener(nPort, QString(), QByteArray());
}

void UdpScanner::SetListener(quint16 nPort, const QString &sGroup)
{
    SetListener(nPort, sGroup, QByteArray());
}

void UdpScanner::SetListener(quint16 nPort, const QByteArray &prefix)
{
    SetListener(nPort, QString(), prefix);
}

void UdpScanner::SetListener(quint16 nPort, const QString &sGroup, const QByteArray &prefix)
{
    // Has to come before the group is replaced below, because CloseSocket leaves the group still
    // held in m_multicastGroup.
    if (m_listener.state() == QAbstractSocket::BoundState)
        CloseSocket();

    m_prefix = prefix;
    const bool bBound = m_listener.bind(QHostAddress(QHostAddress::AnyIPv4), nPort,
                                        QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint);
    // The unique connection keeps repeated calls, for instance a retry after a failed bind, from
    // adding a second relay.
    connect(&m_listener, &QUdpSocket::readyRead, this, &UdpScanner::OnPendingDatagrams, Qt::UniqueConnection);
    // Stored even when the bind failed; Scan and CloseSocket test the bound state as well before
    // they use it.
    m_multicastGroup = QHostAddress(sGroup);

    if (!bBound)
    {
        Utils::LogWarning({s_sFailedToBindListener, m_listener.errorString(), QString::number(nPort)});
        return;
    }
    if (m_multicastGroup.isNull())
        return;

    for (const QNetworkInterface &networkInterface : Utils::GetNetworkInterfaces())
    {
        if (!CanMulticast(networkInterface))
            continue;
        if (!m_listener.joinMulticastGroup(m_multicastGroup, networkInterface))
            Utils::LogDebug({s_sFailedToJoinMulticastGroup, networkInterface.humanReadableName(),
                             m_multicastGroup.toString(), QString::number(int(m_listener.error()))});
    }
}

void UdpScanner::Scan()
{
    const QList<QNetworkInterface> interfaces = Utils::GetNetworkInterfaces();
    for (const QNetworkInterface &networkInterface : interfaces)
    {
        // Joining again fails on interfaces already in the group; only those that joined since the
        // last tick succeed.
        if (!m_multicastGroup.isNull() && m_listener.state() == QAbstractSocket::BoundState &&
            CanMulticast(networkInterface) && m_listener.joinMulticastGroup(m_multicastGroup, networkInterface))
        {
            Utils::LogDebug(
                {s_sJoinedMulticastGroup, networkInterface.humanReadableName(), m_multicastGroup.toString()});
        }

        if (!m_probe.destinationAddress().isNull())
        {
            // The one probe object is readdressed for each interface. Source address and interface
            // index together make it leave through that interface rather than the one the routes
            // prefer.
            m_probe.setSender(Utils::GetLocalIpAddress(networkInterface), 0);
            m_probe.setInterfaceIndex(uint(networkInterface.index()));
            m_listener.writeDatagram(m_probe);
        }
    }
}

void UdpScanner::OnPendingDatagrams()
{
    // The state is tested again on each turn because a slot of ConnectorFound may close the socket
    // while datagrams are still pending.
    while (m_listener.state() == QAbstractSocket::BoundState && m_listener.hasPendingDatagrams())
    {
        const QNetworkDatagram datagram = m_listener.receiveDatagram();
        const QByteArray bytes = datagram.data();
        if (!m_prefix.isEmpty() && !bytes.startsWith(m_prefix))
            continue;

        const QString sSenderIp = datagram.senderAddress().toString();
        const quint16 nSenderPort = quint16(datagram.senderPort());
        // The id joins the sender's address, the separator and its port, so two devices behind one
        // address but on different ports get different ids. The same sender yields the same id
        // each time, and repeats are not filtered here.
        Connector::Ptr_t pConnector(new UdpConnector(Utils::QConcat(sSenderIp, Attributes::sIdSeparator, nSenderPort)));
        pConnector->SetValues(
            {AttributeItem::ItemView_t(UdpConnector::Attributes::Item::sDestinationIp, sSenderIp),
             AttributeItem::ItemView_t(UdpConnector::Attributes::Item::sDestinationPort, int(nSenderPort))});
        // The payload holds the whole datagram, prefix included.
        const auto pPayload = ExternalDevicePayload::Ptr_t::create(bytes);
        Q_EMIT ConnectorFound(pConnector, pPayload);
    }
}

void UdpScanner::CloseSocket()
{
    if (!m_multicastGroup.isNull() && m_listener.state() == QAbstractSocket::BoundState)
    {
        for (const QNetworkInterface &networkInterface : Utils::GetNetworkInterfaces())
        {
            if (CanMulticast(networkInterface))
                m_listener.leaveMulticastGroup(m_multicastGroup, networkInterface);
        }
    }
    Utils::AbortSocket(m_listener);
}
} // namespace K7V
