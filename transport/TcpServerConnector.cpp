/*
 * Accepts TCP clients and exchanges bytes with each of them under its own socket id. Init starts
 * the listener from the attribute tree, and OnNewConnection then takes each client over, gives it
 * an id and wires its signals. Arriving bytes are announced with that id, which the receiver
 * passes back to Read or Write. The socket list and the id table are filled together on acceptance
 * and must be emptied together. A socket leaves the list before it is closed, because aborting it
 * can call back into this code.
 */
#include "TcpServerConnector.h"

#include "Attributes.h"
#include "TcpSocketIo.h"
#include "Utils.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace
{
const QString s_sFailedToWriteNoSocketId =
    QStringLiteral("Failed to write to TCP Server connector - No TCP Socket id provided");
const QString s_sFailedToReadNoSocketId =
    QStringLiteral("Failed to read from TCP Server connector - No TCP Socket id provided");
const QString s_sFailedToWrite = QStringLiteral("Failed to write to TCP Server connector");
const QString s_sIncompleteWrite = QStringLiteral("Incomplete write to TCP Server connector");
const QString s_sFailedToRead = QStringLiteral("Failed to read from TCP Server connector");
const QString s_sIncompleteRead = QStringLiteral("Incomplete read from TCP Server connector");
const QString s_sCopyWarning = QStringLiteral("Creating a Device with a Connector that is already in use");
} // namespace

namespace K7V
{
const QString TcpServerConnector::Attributes::Item::sIp = QStringLiteral("ip");
const QString TcpServerConnector::Attributes::Item::sPort = QStringLiteral("port");
const QString TcpServerConnector::Attributes::Item::sMaxConnections = QStringLiteral("maxConnections");
const QString TcpServerConnector::Attributes::Item::Protocol::sTcpServer = QStringLiteral("tcpServer");

TcpServerConnector::TcpServerConnector(const QString &sId)
    : Connector(ConnectorAttributes::Ptr_t::create(Attributes::Item::Protocol::sTcpServer), sId),
      m_pServer(new QTcpServer(this))
{
    TcpServerConnector::BuildDefaultAttributes();
}

// The leaves come with the copied tree, so no defaults are added here. A null source leaves the
// tree without them and with an empty protocol, which Init refuses.
TcpServerConnector::TcpServerConnector(const QSharedPointer<Connector> &pSource)
    : Connector(pSource ? pSource->GetAttributes() : ConnectorAttributes::Ptr_t()), m_pServer(new QTcpServer(this))
{
    if (pSource && pSource->IsConnected())
        Utils::LogWarning({s_sCopyWarning, pSource->GetId()});
}

TcpServerConnector::~TcpServerConnector()
{
    // The listener deletes every socket it handed out; none of them may call back into a dying
    // connector on the way.
    for (QTcpSocket *pSocket : std::as_const(m_sockets))
        pSocket->disconnect(this);
    m_sockets.clear();
    m_socketIds.clear();
    m_pServer->disconnect();
    // The listener has both a parent and a shared pointer. Deleting it through the pointer first
    // also removes it from its parent, so it is not deleted twice.
    m_pServer.reset();
}

bool TcpServerConnector::Init()
{
    if (!CheckProtocol(Attributes::Item::Protocol::sTcpServer))
        return false;

    const QString sIp = GetValue(Attributes::Item::sIp).toString();
    // Without an "ip" the listener accepts clients on all IPv4 interfaces.
    const QHostAddress address = sIp.isEmpty() ? QHostAddress(QHostAddress::AnyIPv4) : QHostAddress(sIp);
    // An unset port reads as 0, which lets the system pick a free one.
    const int nPort = GetValue(Attributes::Item::sPort).toInt();

    // This bounds only the clients still waiting inside QTcpServer; the number being served is
    // checked in OnNewConnection.
    m_pServer->setMaxPendingConnections(GetConnectionLimit());
    if (!m_pServer->listen(address, quint16(nPort)))
    {
        Utils::LogWarning({m_pServer->errorString(), sIp, QString::number(nPort), GetId()});
        return false;
    }
    // Close cuts this connection, so each Init has to make it again.
    connect(m_pServer.data(), &QTcpServer::newConnection, this, &TcpServerConnector::OnNewConnection,
            Qt::UniqueConnection);
    return true;
}

bool TcpServerConnector::Open()
{
    // listen() fails on a server that is already listening, so a repeated Open must not reach
    // Init.
    if (IsConnected())
        return true;
    return Init();
}

void TcpServerConnector::Close()
{
    // Aborting a socket raises its disconnected, which clears the list again: take the list first.
    const QList<QTcpSocket *> sockets = std::exchange(m_sockets, {});
    m_socketIds.clear();
    for (QTcpSocket *pSocket : sockets)
        CloseSocket(pSocket);
    m_pServer->disconnect();
    m_pServer->close();
}

bool TcpServerConnector::IsConnected() const
{
    return m_pServer->isListening();
}

bool TcpServerConnector::Write(const QByteArray &data) const
{
    Utils::LogWarning({s_sFailedToWriteNoSocketId, GetId()});
    return false;
}

bool TcpServerConnector::Read(QByteArray &data) const
{
    Utils::LogWarning({s_sFailedToReadNoSocketId, GetId()});
    return false;
}

void TcpServerConnector::BuildDefaultAttributes() const
{
    GetAttributes()->AddProperty(Attributes::Item::sIp, AttributeItem::String);
    GetAttributes()->AddProperty(Attributes::Item::sPort, AttributeItem::UnsignedInteger);
    GetAttributes()->AddProperty(Attributes::Item::sMaxConnections, AttributeItem::UnsignedInteger);
}

QStringList TcpServerConnector::GetSocketIdList() const
{
    QStringList ids;
    ids.reserve(m_sockets.size());
    for (const QTcpSocket *pSocket : m_sockets)
        ids.append(GetSocketId(pSocket));
    return ids;
}

bool TcpServerConnector::Write(const QString &sSocketId, const QByteArray &data) const
{
    QTcpSocket *pSocket = FindSocket(sSocketId);
    return pSocket && SocketWrite(pSocket, data);
}

bool TcpServerConnector::Read(const QString &sSocketId, QByteArray &data) const
{
    QTcpSocket *pSocket = FindSocket(sSocketId);
    return pSocket && SocketRead(pSocket, data);
}

// The stored id comes first because a closed socket no longer reports its peer, and an id rebuilt
// at that point would differ from the one handed out. Only a socket missing from the table gets
// the rebuilt form.
QString TcpServerConnector::GetSocketId(const QTcpSocket *pSocket) const
{
    const auto it = m_socketIds.constFind(pSocket);
    if (it != m_socketIds.constEnd())
        return it.value();
    return PeerSocketId(pSocket);
}

bool TcpServerConnector::IsSocketConnected(const QTcpSocket *pSocket) const
{
    return TcpSocketIo::IsConnected(*pSocket);
}

void TcpServerConnector::ClearDisconnectedSockets()
{
    QList<QTcpSocket *> gone;
    // The index moves on only past a socket that stays, since takeAt shifts the next one into the
    // same place. With A, B, C and B gone, i stays 1 after B is taken and meets C next.
    for (qsizetype i = 0; i < m_sockets.size();)
    {
        if (IsSocketConnected(m_sockets.at(i)))
        {
            ++i;
            continue;
        }
        gone.append(m_sockets.takeAt(i));
    }
    // Only now close them: aborting one may raise its disconnected and bring us back here.
    for (QTcpSocket *pSocket : std::as_const(gone))
    {
        // The table is keyed by the socket's address in memory, so the entry must go before the
        // socket is deleted: a later socket could get the same address and would inherit the old
        // id.
        m_socketIds.remove(pSocket);
        CloseSocket(pSocket);
    }
}

bool TcpServerConnector::SocketWrite(QTcpSocket *pSocket, const QByteArray &data) const
{
    const TcpSocketIo::Result_e result = TcpSocketIo::Write(*pSocket, data);
    if (result == TcpSocketIo::Result_e::NotConnected)
        Utils::LogWarning({s_sFailedToWrite, GetSocketId(pSocket)});
    else if (result == TcpSocketIo::Result_e::Incomplete)
        Utils::LogWarning({s_sIncompleteWrite, GetId()});
    // False covers both a missing connection and an incomplete write; only the log message tells
    // them apart.
    return result == TcpSocketIo::Result_e::Done;
}

bool TcpServerConnector::SocketRead(QTcpSocket *pSocket, QByteArray &data) const
{
    return TcpSocketIo::Report(TcpSocketIo::Read(*pSocket, data), &Utils::LogWarning, s_sFailedToRead,
                               s_sIncompleteRead, GetSocketId(pSocket));
}

void TcpServerConnector::OnNewConnection()
{
    QTcpSocket *pSocket = m_pServer->nextPendingConnection();
    if (!pSocket)
        return;

    // Dead connections give up their places before the limit is checked, so a returning client is
    // not refused on account of its own old socket.
    ClearDisconnectedSockets();

    // With a limit of 2, a client is taken while 0 or 1 are tracked and turned away at 2. An unset
    // limit reads as 0 and turns everyone away.
    if (GetConnectionLimit() <= m_sockets.size())
    {
        // Over the limit: nobody would ever serve it, so it is not left open.
        pSocket->abort();
        // Deleting at once is possible here, unlike in CloseSocket, because none of this socket's
        // signals are connected to the connector yet.
        delete pSocket;
        return;
    }

    // The id is made before the socket joins the list, so it is compared with the other
    // connections only.
    m_socketIds.insert(pSocket, MakeSocketId(pSocket));
    connect(pSocket, &QTcpSocket::disconnected, this, &TcpServerConnector::OnDisconnection);
    connect(pSocket, &QTcpSocket::readyRead, this, &Connector::IncomingData);
    connect(pSocket, &QTcpSocket::readyRead, this, &TcpServerConnector::OnReadyRead);
    m_sockets.append(pSocket);
}

// The sender is not looked up: the sweep drops every tracked socket that is no longer connected,
// however many were lost together.
void TcpServerConnector::OnDisconnection()
{
    ClearDisconnectedSockets();
}

void TcpServerConnector::OnReadyRead()
{
    // sender() is set only while a signal is being delivered, so a direct call of this slot ends
    // here.
    const QTcpSocket *pSocket = qobject_cast<QTcpSocket *>(sender());
    if (!pSocket)
        return;
    Q_EMIT IncomingTcpData(GetSocketId(pSocket));
}

quint8 TcpServerConnector::GetConnectionLimit() const
{
    // Only the low eight bits count: 260 gives a limit of 4, and 256 gives 0.
    return quint8(GetValue(Attributes::Item::sMaxConnections).toUInt() & 0xFFu);
}

QTcpSocket *TcpServerConnector::FindSocket(const QString &sSocketId) const
{
    for (QTcpSocket *pSocket : m_sockets)
    {
        if (GetSocketId(pSocket) == sSocketId)
            return pSocket;
    }
    return nullptr;
}

QString TcpServerConnector::PeerSocketId(const QTcpSocket *pSocket) const
{
    return Utils::QConcat(GetId(), K7V::Attributes::sIdSeparator, pSocket->peerAddress().toString(),
                          K7V::Attributes::sIdSeparator, pSocket->peerPort());
}

// The first connection from a peer gets the plain id, a second live one the same id with "::2"
// added, a third "::3". A number becomes free again once its connection is dropped.
QString TcpServerConnector::MakeSocketId(const QTcpSocket *pSocket) const
{
    const QString sBase = PeerSocketId(pSocket);
    // Two live connections share a peer address and port only when they reached different local
    // addresses; the later one gets a running number so that each id names one connection.
    const QStringList taken = GetSocketIdList();
    QString sId = sBase;
    for (int n = 2; taken.contains(sId); ++n)
        sId = Utils::QConcat(sBase, K7V::Attributes::sIdSeparator, n);
    return sId;
}

// The caller must have taken the socket out of the list and the id table already, because the
// pointer becomes invalid once the event loop deletes it.
void TcpServerConnector::CloseSocket(QTcpSocket *pSocket)
{
    Utils::AbortSocket(*pSocket);
    // Later: this may run inside the socket's own disconnected.
    pSocket->deleteLater();
}
} // namespace K7V
