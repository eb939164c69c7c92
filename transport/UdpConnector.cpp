/*
 * Receives datagrams through one long-lived listening socket and sends them through sockets that
 * exist for a single datagram. Init and Open lead to SetListener, which binds, connects the relays
 * and joins the multicast group. From then on DrainListener moves arrivals into a queue guarded by
 * a mutex, and Read takes them out one by one. Write reads its addresses from the attribute tree
 * on every call, so a changed value counts from the next datagram, while changed listener values
 * need a new SetListener. It then picks between one routed send and one send per interface.
 */
#include "UdpConnector.h"

#include "Utils.h"

#include <QNetworkAddressEntry>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QUdpSocket>

namespace
{
const QString s_sFailedToBoundUdpListener = QStringLiteral("Failed to bound listener socket of UDP connector");
const QString s_sInvalidMulticastGroup = QStringLiteral("Invalid multicast group");
const QString s_sFailedToJoinMulticastGroup = QStringLiteral("Failed to join UDP connector into multicast group");
const QString s_sFailedToBoundUdpSender = QStringLiteral("Failed to bound sender socket of UDP connector");
const QString s_sIncompleteWrite = QStringLiteral("Incomplete write to UDP connector");
const QString s_sNoNetworkInterface = QStringLiteral("No network interface to send on for UDP connector");
const QString s_sEmptyWrite = QStringLiteral("Empty datagram not sent by UDP connector");

// Keeps the low 16 bits, so 65616 becomes 80. A leaf without a value gives 0, which lets the
// system pick a free port when it is used for binding.
quint16 Port(const QVariant &value)
{
    return quint16(value.toUInt() & 0xFFFFu);
}

// Multicast and broadcast datagrams stay on the link they are sent on, so they go out on every
// interface; anything else is routed by the system and written once, or a host with two interfaces
// on the way to a device would send it each datagram twice.
bool ReachesOneLinkOnly(const QHostAddress &destination, const QList<QNetworkInterface> &interfaces)
{
    if (destination.isMulticast() || destination.isBroadcast())
        return true;
    for (const QNetworkInterface &networkInterface : interfaces)
    {
        const QList<QNetworkAddressEntry> entries = networkInterface.addressEntries();
        for (const QNetworkAddressEntry &entry : entries)
        {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol && entry.broadcast() == destination)
                return true;
        }
    }
    return false;
}

// Sends the datagram from a socket of its own bound to `sender`, gone before the next, so a fixed
// sender port can be bound again; false, with a warning, when it could not bind or send it whole.
bool SendOnce(const QHostAddress &sender, quint16 nSenderPort, const QNetworkDatagram &datagram,
              const QString &sSenderIp, const QString &sId)
{
    QUdpSocket socket;
    if (!socket.bind(sender, nSenderPort))
    {
        K7V::Utils::LogWarning(
            {s_sFailedToBoundUdpSender, socket.errorString(), sSenderIp, QString::number(nSenderPort), sId});
        return false;
    }
    const qint64 nWritten = socket.writeDatagram(datagram);
    socket.flush();
    // A failed send returns -1, which differs from every size, so this one test covers both an
    // error and a short write.
    if (nWritten != datagram.data().size())
    {
        // The socket's reason, as the system gave it ("Unable to send a datagram" for a send the
        // system could not take at that moment).
        K7V::Utils::LogWarning({s_sIncompleteWrite, sId, socket.errorString(), datagram.destinationAddress().toString(),
                                QString::number(datagram.interfaceIndex())});
        return false;
    }
    return true;
}

// SetListener joins and Close leaves through this same selection, so the two stay matched as long
// as the interfaces do not change.
QList<QNetworkInterface> MulticastInterfaces()
{
    QList<QNetworkInterface> interfaces;
    for (const QNetworkInterface &networkInterface : K7V::Utils::GetNetworkInterfaces())
    {
        if (networkInterface.flags().testFlag(QNetworkInterface::CanMulticast))
            interfaces.append(networkInterface);
    }
    return interfaces;
}
} // namespace

namespace K7V
{
const QString UdpConnector::Attributes::Item::sSenderIp = QStringLiteral("senderIp");
const QString UdpConnector::Attributes::Item::sSenderPort = QStringLiteral("senderPort");
const QString UdpConnector::Attributes::Item::sSenderNetworkInterface = QStringLiteral("senderNetworkInterface");
const QString UdpConnector::Attributes::Item::sDestinationIp = QStringLiteral("destinationIp");
const QString UdpConnector::Attributes::Item::sDestinationPort = QStringLiteral("destinationPort");
const QString UdpConnector::Attributes::Item::sHasListener = QStringLiteral("hasListener");
const QString UdpConnector::Attributes::Item::sListenIp = QStringLiteral("listenIp");
const QString UdpConnector::Attributes::Item::sListenPort = QStringLiteral("listenPort");
const QString UdpConnector::Attributes::Item::sMulticastGroup = QStringLiteral("multicastGroup");
const QString UdpConnector::Attributes::Item::Protocol::sUdp = QStringLiteral("udp");

UdpConnector::UdpConnector(const QString &sId)
    : Connector(ConnectorAttributes::Ptr_t::create(Attributes::Item::Protocol::sUdp), sId),
      m_pListener(new QUdpSocket(this))
{
    // Named with its class because virtual dispatch does not reach subclasses during construction.
    // A subclass with further leaves has to add them in its own constructor.
    UdpConnector::BuildDefaultAttributes();
}

// The leaves are not built here, since they come with the source's tree. A null source hands a
// null tree to the base class.
UdpConnector::UdpConnector(const QSharedPointer<Connector> &pSource)
    : Connector(pSource ? pSource->GetAttributes() : ConnectorAttributes::Ptr_t()), m_pListener(new QUdpSocket(this))
{}

UdpConnector::~UdpConnector()
{
    // The pointer may be empty in a subclass that released the listener. Otherwise the signals are
    // cut first, so that nothing the socket emits while it is destroyed reaches a connector that
    // is itself going away. The reset comes before the QObject base deletes its children, and a
    // socket deleted here is no longer among them.
    if (m_pListener)
    {
        m_pListener->disconnect();
        m_pListener.reset();
    }
}

bool UdpConnector::Init()
{
    if (!GetValue(Attributes::Item::sHasListener).toBool())
        return true;
    return SetListener();
}

bool UdpConnector::Open()
{
    // A bound listener is left as it is, so changed listen values are not picked up here.
    // SetListener is the call that binds anew.
    if (IsConnected())
        return true;
    return Init();
}

bool UdpConnector::SetListener()
{
    if (m_pListener->state() == QAbstractSocket::BoundState)
        Close();

    const QString sListenIp = GetValue(Attributes::Item::sListenIp).toString();
    // The default is the IPv4 wildcard and not the dual-stack one, because a socket bound to the
    // latter cannot join an IPv4 multicast group.
    const QHostAddress address = sListenIp.isEmpty() ? QHostAddress(QHostAddress::AnyIPv4) : QHostAddress(sListenIp);
    const quint16 nPort = Port(GetValue(Attributes::Item::sListenPort));

    // The sharing flags let other sockets that also ask for sharing bind the same port, as is
    // usual for multicast and broadcast listeners.
    if (!m_pListener->bind(address, nPort, QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint))
    {
        Utils::LogWarning(
            {s_sFailedToBoundUdpListener, m_pListener->errorString(), sListenIp, QString::number(nPort), GetId()});
        return false;
    }
    // Connected only after a successful bind, so a failed attempt leaves no relay behind and a
    // retry does not double them. The direct connection empties the socket within the readyRead
    // emission itself.
    connect(m_pListener.data(), &QUdpSocket::readyRead, this, &UdpConnector::DrainListener, Qt::DirectConnection);
    connect(m_pListener.data(), &QUdpSocket::disconnected, this, &Connector::Disconnected);

    const QString sGroup = GetValue(Attributes::Item::sMulticastGroup).toString();
    if (sGroup.isEmpty())
        return true;
    const QHostAddress group(sGroup);
    // QHostAddress is null for text it cannot parse, which is how a wrong group is told from an
    // absent one, handled above.
    if (group.isNull())
    {
        Utils::LogDebug({s_sInvalidMulticastGroup, sGroup});
        return false;
    }
    // Joining needs a bound socket, hence its place after bind. An interface that refuses is only
    // logged, and the result stays true even if none joined.
    for (const QNetworkInterface &networkInterface : MulticastInterfaces())
    {
        if (!m_pListener->joinMulticastGroup(group, networkInterface))
            Utils::LogDebug({s_sFailedToJoinMulticastGroup, networkInterface.humanReadableName(), group.toString(),
                             QString::number(int(m_pListener->error()))});
    }
    return true;
}

void UdpConnector::Close()
{
    const QHostAddress group(GetValue(Attributes::Item::sMulticastGroup).toString());
    if (!group.isNull() && m_pListener->state() == QAbstractSocket::BoundState)
    {
        for (const QNetworkInterface &networkInterface : MulticastInterfaces())
            m_pListener->leaveMulticastGroup(group, networkInterface);
    }
    Utils::AbortSocket(*m_pListener);
    // Read may run on another thread, so the queue is cleared under the lock. Without the
    // clearing, datagrams from before the close would be handed out after the next Open.
    QMutexLocker lock(&m_queueMutex);
    m_receivedDatagrams.clear();
}

void UdpConnector::DrainListener()
{
    // Signals are counted here and emitted after the loop, when the lock is free. A slot that
    // calls Read directly would otherwise wait forever on the mutex this thread holds, as it is
    // not recursive. Three pending datagrams are thus all queued first and then announced by three
    // signals, one for each Read.
    int nReceived = 0;
    while (m_pListener && m_pListener->state() == QAbstractSocket::BoundState && m_pListener->hasPendingDatagrams())
    {
        const QByteArray data = m_pListener->receiveDatagram().data();
        QMutexLocker lock(&m_queueMutex);
        m_receivedDatagrams.enqueue(data);
        ++nReceived;
    }
    for (int n = 0; n < nReceived; ++n)
        Q_EMIT IncomingData();
}

bool UdpConnector::IsConnected() const
{
    return m_pListener->state() == QAbstractSocket::BoundState ||
           m_pListener->state() == QAbstractSocket::ConnectedState;
}

bool UdpConnector::Write(const QByteArray &data) const
{
    if (!IsConnected())
        return false;
    if (data.isEmpty())
    {
        Utils::LogDebug({s_sEmptyWrite, GetId()});
        return false;
    }

    const QString sInterface = GetValue(Attributes::Item::sSenderNetworkInterface).toString();
    const QString sSenderIp = GetValue(Attributes::Item::sSenderIp).toString();
    const quint16 nSenderPort = Port(GetValue(Attributes::Item::sSenderPort));
    const QString sDestinationIp = GetValue(Attributes::Item::sDestinationIp).toString();
    const quint16 nDestinationPort = Port(GetValue(Attributes::Item::sDestinationPort));
    const QHostAddress destination =
        sDestinationIp.isEmpty() ? QHostAddress(QHostAddress::AnyIPv4) : QHostAddress(sDestinationIp);
    QList<QNetworkInterface> interfaces = Utils::GetNetworkInterfaces();
    // Decided on the full list, before it is narrowed to the named interface, so the broadcast
    // address of another local interface still counts as broadcast.
    const bool bPerInterface = ReachesOneLinkOnly(destination, interfaces);
    if (!sInterface.isEmpty())
    {
        interfaces.removeIf([&sInterface](const QNetworkInterface &networkInterface) {
            return networkInterface.humanReadableName() != sInterface;
        });
    }
    // An empty list does not stop a unicast payload without a named interface, because the
    // system's routes need no entry from it. In the other cases there is nothing to send on, and
    // the calls to first() below rely on the list not being empty.
    if (interfaces.isEmpty() && (bPerInterface || !sInterface.isEmpty()))
    {
        Utils::LogWarning({s_sNoNetworkInterface, sInterface, GetId()});
        return false;
    }

    if (!bPerInterface)
    {
        // Written once; the system's routes choose the way, unless an interface is named: then it
        // leaves through that one (an address alone would not keep it there where two cards share a
        // subnet). It leaves from the configured address, else from the named interface's, else
        // from the one the route gives.
        const QHostAddress sender = !sSenderIp.isEmpty()    ? QHostAddress(sSenderIp)
                                    : !sInterface.isEmpty() ? Utils::GetLocalIpAddress(interfaces.first())
                                                            : QHostAddress(QHostAddress::AnyIPv4);
        QNetworkDatagram datagram(data, destination, nDestinationPort);
        if (!sInterface.isEmpty())
            datagram.setInterfaceIndex(uint(interfaces.first().index()));
        return SendOnce(sender, nSenderPort, datagram, sSenderIp, GetId());
    }
    bool bSent = false;
    for (const QNetworkInterface &networkInterface : std::as_const(interfaces))
    {
        // Each interface sends from its own address unless one is configured, so receivers see a
        // source they can answer on their link.
        const QHostAddress sender =
            sSenderIp.isEmpty() ? Utils::GetLocalIpAddress(networkInterface) : QHostAddress(sSenderIp);
        QNetworkDatagram datagram(data, destination, nDestinationPort);
        datagram.setInterfaceIndex(uint(networkInterface.index()));
        // SendOnce stands left of the ||, so it runs for every interface. The other way round, the
        // first success would skip the rest. With results true, false, true, all three sends are
        // made and Write returns true.
        bSent = SendOnce(sender, nSenderPort, datagram, sSenderIp, GetId()) || bSent;
    }
    return bSent;
}

bool UdpConnector::Read(QByteArray &data) const
{
    if (!IsConnected())
        return false;
    QMutexLocker lock(&m_queueMutex);
    // An empty queue is no failure: the result is true and `data` is empty, so callers have to
    // look at the size to know whether something arrived.
    data = m_receivedDatagrams.isEmpty() ? QByteArray() : m_receivedDatagrams.dequeue();
    return true;
}

void UdpConnector::BuildDefaultAttributes() const
{
    // The method can be const because it changes the tree behind the shared pointer and not the
    // connector itself.
    const auto pTree = GetAttributes();
    pTree->AddProperty(Attributes::Item::sSenderIp, AttributeItem::String);
    pTree->AddProperty(Attributes::Item::sSenderPort, AttributeItem::UnsignedInteger);
    pTree->AddProperty(Attributes::Item::sSenderNetworkInterface, AttributeItem::String);
    pTree->AddProperty(Attributes::Item::sDestinationIp, AttributeItem::String);
    pTree->AddProperty(Attributes::Item::sDestinationPort, AttributeItem::UnsignedInteger);
    pTree->AddProperty(Attributes::Item::sHasListener, AttributeItem::Boolean);
    pTree->AddProperty(Attributes::Item::sListenIp, AttributeItem::String);
    pTree->AddProperty(Attributes::Item::sListenPort, AttributeItem::UnsignedInteger);
    pTree->AddProperty(Attributes::Item::sMulticastGroup, AttributeItem::String);
}
} // namespace K7V
