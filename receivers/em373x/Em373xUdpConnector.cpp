/*
 * Distributes the datagrams of one process-wide UDP socket to connectors by sender address.
 * InitSharedSocket has to bind the socket before Init can register a listening connector in the
 * static table; OnPendingData then looks up each sender there and emits IncomingSharedData on the
 * matches. Table access is under one recursive mutex, which the dispatch also holds while it
 * emits. Connectors leave the table when closed or destroyed, while the socket lives until the
 * application's post routine.
 */
#include "Em373xUdpConnector.h"

#include "Utils.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QNetworkDatagram>
#include <QThread>
#include <QUdpSocket>

namespace
{
const QString s_sAlreadyBound = QStringLiteral("Shared EM373x UDP Socket is already bound");
const QString s_sAlreadyBoundToOtherPort =
    QStringLiteral("Shared EM373x UDP Socket is already bound to a different port");
const QString s_sFailedToBind = QStringLiteral("Failed to bound shared EM373x UDP Socket");
const QString s_sNotBoundYet =
    QStringLiteral("Failed to initialize EM373x UDP connector: shared UDP socket is not bound yet");
const QString s_sReadCalled = QStringLiteral("EM373x connector's Read() function unexpectedly called");
} // namespace

namespace K7V::Em373x
{
const QString UdpConnector::Attributes::Item::sDeviceId = QStringLiteral("deviceId");
const QString UdpConnector::Attributes::Item::sMacAddress = QStringLiteral("macAddress");
const QString UdpConnector::Attributes::Item::sDeviceModel = QStringLiteral("deviceModel");

// Turns null by itself when the socket is deleted, so users test it first.
QPointer<QUdpSocket> UdpConnector::s_SharedUdpSocket;
QMultiMap<QString, UdpConnector *> UdpConnector::s_ConnectorsMap;
// Recursive because a slot called directly during the dispatch may close its connector, which
// locks again on the same thread.
QRecursiveMutex UdpConnector::s_ConnectorMapLock;

UdpConnector::UdpConnector(const QString &sId) : K7V::UdpConnector(sId)
{
    // Sending uses the base's short-lived sockets; receiving is the shared socket's.
    m_pListener.reset();
    // A virtual call in the base constructor cannot reach this override, so the three extra
    // properties are added here.
    UdpConnector::BuildDefaultAttributes();
}

UdpConnector::UdpConnector(const Connector::Ptr_t &pSource) : K7V::UdpConnector(pSource)
{
    m_pListener.reset();
}

UdpConnector::~UdpConnector()
{
    // The table holds bare pointers; an entry left behind would let the next datagram reach a
    // destroyed connector.
    UnregisterFromMap();
}

void UdpConnector::InitSharedSocket(QThread *pThread, quint16 nPort)
{
    // Pool threads read the socket's state while devices register.
    QMutexLocker lock(&s_ConnectorMapLock);
    // Returning early leaves the bound socket's thread and signal connection as they are, even if
    // another port is asked for.
    if (s_SharedUdpSocket && s_SharedUdpSocket->state() == QAbstractSocket::BoundState)
    {
        const quint16 nBoundPort = s_SharedUdpSocket->localPort();
        if (nBoundPort == nPort)
            Utils::LogWarning({s_sAlreadyBound});
        else
            Utils::LogWarning({s_sAlreadyBoundToOtherPort, QString::number(nBoundPort), QString::number(nPort)});
        return;
    }

    // An unbound socket may remain from a failed bind or from CloseSharedSocket; it is reused.
    if (!s_SharedUdpSocket)
    {
        s_SharedUdpSocket = new QUdpSocket();
        // Released while the application object still exists, never by static destruction.
        qAddPostRoutine(ReleaseSharedSocket);
    }
    if (!s_SharedUdpSocket->bind(QHostAddress(QHostAddress::AnyIPv4), nPort,
                                 QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint))
    {
        Utils::LogWarning({s_sFailedToBind, s_SharedUdpSocket->errorString(), QString::number(nPort)});
        return;
    }
    // An object can only be moved away from the thread it lives in, so the caller must be on the
    // socket's current thread. A null pThread leaves it there.
    if (pThread && s_SharedUdpSocket->thread() != pThread)
        s_SharedUdpSocket->moveToThread(pThread);
    // Drained where readyRead is delivered: a socket whose datagrams are read through a queued
    // connection stops reporting new ones.
    QObject::connect(s_SharedUdpSocket.data(), &QUdpSocket::readyRead, s_SharedUdpSocket.data(),
                     &UdpConnector::OnPendingData, Qt::DirectConnection);
}

void UdpConnector::CloseSharedSocket()
{
    // The connectors hear of this through the connection made in RegisterOntoMap.
    if (s_SharedUdpSocket)
        s_SharedUdpSocket->close();
}

void UdpConnector::ReleaseSharedSocket()
{
    QMutexLocker lock(&s_ConnectorMapLock);
    if (!s_SharedUdpSocket)
        return;
    QUdpSocket *pSocket = s_SharedUdpSocket.data();
    // Cleared before the teardown, so IsConnected already reports false once the lock is free.
    s_SharedUdpSocket.clear();
    // Nobody is told: the connectors still registered are being torn down with the application.
    pSocket->disconnect();
    pSocket->abort();
    // A socket may be deleted directly only on its own thread; otherwise the deletion is left to
    // that thread's event loop.
    if (pSocket->thread() == QThread::currentThread())
        delete pSocket;
    else
        pSocket->deleteLater();
}

bool UdpConnector::Init()
{
    // A connector that only sends needs no table entry, so it succeeds even while the shared
    // socket is unbound.
    if (!GetValue(K7V::UdpConnector::Attributes::Item::sHasListener).toBool())
        return true;
    if (!IsConnected())
    {
        Utils::LogWarning({s_sNotBoundYet});
        return false;
    }
    RegisterOntoMap();
    return true;
}

void UdpConnector::Close()
{
    UnregisterFromMap();
}

bool UdpConnector::IsConnected() const
{
    QMutexLocker lock(&s_ConnectorMapLock);
    return s_SharedUdpSocket && (s_SharedUdpSocket->state() == QAbstractSocket::BoundState ||
                                 s_SharedUdpSocket->state() == QAbstractSocket::ConnectedState);
}

bool UdpConnector::Read(QByteArray &data) const
{
    Utils::LogWarning({s_sReadCalled});
    return false;
}

void UdpConnector::BuildDefaultAttributes() const
{
    const auto pTree = GetAttributes();
    pTree->AddProperty(Attributes::Item::sDeviceId, AttributeItem::String);
    pTree->AddProperty(Attributes::Item::sMacAddress, AttributeItem::String);
    pTree->AddProperty(Attributes::Item::sDeviceModel, AttributeItem::String);
}

void UdpConnector::RegisterOntoMap()
{
    QMutexLocker lock(&s_ConnectorMapLock);
    const QString sKey = GetValue(K7V::UdpConnector::Attributes::Item::sListenIp).toString();
    // A repeated Init under the same address would otherwise add a second entry and a second
    // Disconnected connection.
    if (s_ConnectorsMap.contains(sKey, this))
        return;
    s_ConnectorsMap.insert(sKey, this);
    if (s_SharedUdpSocket)
        connect(s_SharedUdpSocket.data(), &QUdpSocket::disconnected, this, &Connector::Disconnected);
}

void UdpConnector::UnregisterFromMap()
{
    QMutexLocker lock(&s_ConnectorMapLock);
    // Searched by pointer and not by key, so the entry is found even if the listen address has
    // changed since registration. The return after the erase matters, as the iterator is then
    // invalid.
    for (auto it = s_ConnectorsMap.begin(); it != s_ConnectorsMap.end(); ++it)
    {
        if (it.value() != this)
            continue;
        s_ConnectorsMap.erase(it);
        if (s_SharedUdpSocket)
            s_SharedUdpSocket->disconnect(this);
        return;
    }
}

void UdpConnector::OnPendingData()
{
    QUdpSocket *pSocket = s_SharedUdpSocket.data();
    while (pSocket && pSocket->state() == QAbstractSocket::BoundState && pSocket->hasPendingDatagrams())
    {
        const QNetworkDatagram datagram = pSocket->receiveDatagram();
        QHostAddress sender = datagram.senderAddress();
        // The socket is bound to IPv4 only; a mapped address still reads as dotted IPv4.
        bool bIpv4 = false;
        const quint32 nIpv4 = sender.toIPv4Address(&bIpv4);
        const QString sSender = bIpv4 ? QHostAddress(nIpv4).toString() : sender.toString();
        const QByteArray payload = datagram.data();

        QMutexLocker lock(&s_ConnectorMapLock);
        // Copied first: a slot connected directly may close a connector, which changes the table.
        const QList<UdpConnector *> connectors = s_ConnectorsMap.values(sSender);
        for (UdpConnector *pConnector : connectors)
        {
            // An earlier slot of this round may have removed or deleted this connector; the lookup
            // compares only the pointer before it is used.
            if (s_ConnectorsMap.contains(sSender, pConnector))
                Q_EMIT pConnector->IncomingSharedData(payload);
        }
        // Read again because a slot may have released the socket.
        pSocket = s_SharedUdpSocket.data();
    }
}
} // namespace K7V::Em373x
