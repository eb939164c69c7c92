#pragma once

#include "Connector.h"

#include <QHash>
#include <QList>
#include <QSharedPointer>
#include <QStringList>

class QTcpServer;
class QTcpSocket;

namespace K7V
{
/// A listening TCP transport: listens on the tree's "ip" and "port", tracks up to "maxConnections"
/// clients (an 8-bit count) and writes to and reads from one connection at a time by its socket id,
/// "<connector id>::<peer address>::<peer port>". The plain Write/Read refuse to act; arrivals are
/// announced per connection by IncomingTcpData. Lives in one thread with its listener and sockets.
class TcpServerConnector : public Connector
{
    Q_OBJECT

public:
    struct Attributes
    {
        struct Item
        {
            static const QString sIp;
            static const QString sPort;
            static const QString sMaxConnections;
            struct Protocol
            {
                static const QString sTcpServer;
            };
        };
    };

    /// A tree with "protocol" "tcpServer", the given id and "ip", "port", "maxConnections" without
    /// values.
    explicit TcpServerConnector(const QString &sId);
    /// A copy of the source's tree with a listener of its own, not listening. Warns when the source
    /// is connected.
    explicit TcpServerConnector(const QSharedPointer<Connector> &pSource);
    ~TcpServerConnector() override;

    bool Init() override;
    bool Open() override;
    void Close() override;
    /// Whether the listener is listening.
    bool IsConnected() const override;
    /// Refused: a listener has no single peer; use the socket id form.
    bool Write(const QByteArray &data) const override;
    /// Refused: a listener has no single peer; use the socket id form.
    bool Read(QByteArray &data) const override;
    void BuildDefaultAttributes() const override;

    /// The ids of the tracked connections, in the order of acceptance.
    QStringList GetSocketIdList() const;
    /// Writes to the tracked connection `sSocketId`; false without a message when there is none.
    bool Write(const QString &sSocketId, const QByteArray &data) const;
    /// Reads from the tracked connection `sSocketId`; false without a message, `data` unchanged,
    /// when there is none.
    bool Read(const QString &sSocketId, QByteArray &data) const;

    QString GetSocketId(const QTcpSocket *pSocket) const;
    bool IsSocketConnected(const QTcpSocket *pSocket) const;
    /// Drops and deletes (later) every tracked connection that is no longer connected.
    void ClearDisconnectedSockets();
    bool SocketWrite(QTcpSocket *pSocket, const QByteArray &data) const;
    bool SocketRead(QTcpSocket *pSocket, QByteArray &data) const;

Q_SIGNALS:
    /// Bytes are waiting on the tracked connection `sTcpSocketId`; raised right after IncomingData.
    void IncomingTcpData(QString sTcpSocketId);

protected Q_SLOTS:
    void OnNewConnection();
    void OnDisconnection();
    void OnReadyRead();

private:
    /// The low eight bits of "maxConnections"; 0 when unset.
    quint8 GetConnectionLimit() const;
    /// The tracked connection whose socket id is `sSocketId`; null when there is none.
    QTcpSocket *FindSocket(const QString &sSocketId) const;
    /// "<connector id>::<peer address>::<peer port>" as the socket reports its peer now.
    QString PeerSocketId(const QTcpSocket *pSocket) const;
    /// A socket id of the peer's address and port that no tracked connection holds.
    QString MakeSocketId(const QTcpSocket *pSocket) const;
    static void CloseSocket(QTcpSocket *pSocket);

    QList<QTcpSocket *> m_sockets;
    QSharedPointer<QTcpServer> m_pServer;
    /// The id each tracked socket got when it was accepted: kept, so that it still names the
    /// connection after the peer has gone.
    QHash<const QTcpSocket *, QString> m_socketIds;
};
} // namespace K7V
