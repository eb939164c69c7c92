/*
 * Keeps one outgoing TCP connection to the "ip" and "port" of the attribute tree. Init starts
 * connecting, waits with events running until the attempt succeeds, fails or runs out of time, and
 * only then relays the socket's arrivals and loss as the connector's own signals. Write and Read
 * work directly on that socket and turn its outcome into a logged true or false.
 */
#include "TcpSocketConnector.h"

#include "TcpSocketIo.h"
#include "Utils.h"

#include <QTcpSocket>

namespace
{
const QString s_sFailedToInitialize = QStringLiteral("Failed to initialize TCP Socket connector");
const QString s_sConnectAbandoned = QStringLiteral("TCP Socket connector stopped connecting: the application quits");
const QString s_sFailedToWrite = QStringLiteral("Failed to write to TCP Socket connector");
const QString s_sIncompleteWrite = QStringLiteral("Incomplete write to TCP Socket connector");
const QString s_sFailedToRead = QStringLiteral("Failed to read from TCP Socket connector");
const QString s_sIncompleteRead = QStringLiteral("Incomplete read from TCP Socket connector");
const QString s_sCopyWarning = QStringLiteral("Creating a Device with a Connector that is already in use");
} // namespace

namespace K7V
{
const QString TcpSocketConnector::Attributes::Item::sIp = QStringLiteral("ip");
const QString TcpSocketConnector::Attributes::Item::sPort = QStringLiteral("port");
const QString TcpSocketConnector::Attributes::Item::Protocol::sTcp = QStringLiteral("tcp");

TcpSocketConnector::TcpSocketConnector(const QString &sId)
    : Connector(ConnectorAttributes::Ptr_t::create(Attributes::Item::Protocol::sTcp), sId),
      m_pSocket(new QTcpSocket(this))
{
    TcpSocketConnector::BuildDefaultAttributes();
}

// Only the settings are copied, not the link: the new socket starts unconnected and needs its own
// Init or Open.
TcpSocketConnector::TcpSocketConnector(const QSharedPointer<Connector> &pSource)
    : Connector(pSource ? pSource->GetAttributes() : ConnectorAttributes::Ptr_t()), m_pSocket(new QTcpSocket(this))
{
    if (pSource && pSource->IsConnected())
        Utils::LogWarning({s_sCopyWarning, pSource->GetId()});
}

TcpSocketConnector::~TcpSocketConnector()
{
    // Destroying a connected socket aborts it; nobody should hear of that from a dying connector.
    m_pSocket->disconnect();
    m_pSocket.reset();
}

bool TcpSocketConnector::Init()
{
    if (!CheckProtocol(Attributes::Item::Protocol::sTcp))
        return false;

    // A host name works here too, since connectToHost looks names up.
    const QString sIp = GetValue(Attributes::Item::sIp).toString();
    const int nPort = GetValue(Attributes::Item::sPort).toInt();

    m_pSocket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    m_pSocket->connectToHost(sIp, quint16(nPort), QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    // Waited for with the thread's events running (they carry the connection's progress), so that
    // the application's quit ends the wait at once.
    Utils::WaitForCondition(s_nConnectPollMs, s_nConnectWaitMs, [this] {
        // Unconnected ends the wait as well: connectToHost has left that state, so being back in
        // it means the attempt failed, and the remaining time need not be spent.
        const QAbstractSocket::SocketState state = m_pSocket->state();
        return state == QAbstractSocket::ConnectedState || state == QAbstractSocket::UnconnectedState;
    });
    // The socket's state decides, not the result of the wait, so refusal, time-out and quit are
    // all handled in this one branch.
    if (m_pSocket->state() != QAbstractSocket::ConnectedState)
    {
        // An attempt still under way ends here, with the socket's own time-out as its reason.
        if (m_pSocket->state() != QAbstractSocket::UnconnectedState)
            m_pSocket->waitForConnected(0);
        if (Utils::GetAboutToQuitFlag())
            Utils::LogDebug({s_sConnectAbandoned, GetId()});
        else
            Utils::LogWarning({s_sFailedToInitialize, m_pSocket->errorString(), GetId()});
        // Returns the socket to the unconnected state, from which a later Init can start a new
        // attempt.
        m_pSocket->abort();
        return false;
    }

    // Unique: an Init without Close in between must not relay every arrival twice.
    connect(m_pSocket.data(), &QTcpSocket::readyRead, this, &Connector::IncomingData, Qt::UniqueConnection);
    // Connected only after success, so a first attempt that fails raises no Disconnected.
    connect(m_pSocket.data(), &QTcpSocket::disconnected, this, &Connector::Disconnected, Qt::UniqueConnection);
    return true;
}

bool TcpSocketConnector::Open()
{
    // A live link is left alone; otherwise the caller may block for up to s_nConnectWaitMs.
    if (IsConnected())
        return true;
    return Init();
}

void TcpSocketConnector::Close()
{
    // The socket object itself is kept, so Open can use it again.
    Utils::AbortSocket(*m_pSocket);
}

bool TcpSocketConnector::IsConnected() const
{
    return TcpSocketIo::IsConnected(*m_pSocket);
}

bool TcpSocketConnector::Write(const QByteArray &data) const
{
    return TcpSocketIo::Report(TcpSocketIo::Write(*m_pSocket, data), &Utils::LogDebug, s_sFailedToWrite,
                               s_sIncompleteWrite, GetId());
}

bool TcpSocketConnector::Read(QByteArray &data) const
{
    return TcpSocketIo::Report(TcpSocketIo::Read(*m_pSocket, data), &Utils::LogWarning, s_sFailedToRead,
                               s_sIncompleteRead, GetId());
}

void TcpSocketConnector::BuildDefaultAttributes() const
{
    // Both leaves need values, for example through SetValues, before Init reads them.
    GetAttributes()->AddProperty(Attributes::Item::sIp, AttributeItem::String);
    GetAttributes()->AddProperty(Attributes::Item::sPort, AttributeItem::UnsignedInteger);
}
} // namespace K7V
