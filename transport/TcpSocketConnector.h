#pragma once

#include "Connector.h"

#include <QSharedPointer>

class QTcpSocket;

namespace K7V
{
/// A TCP client link to the "ip" and "port" of its tree, with keep-alive on. It relays the
/// socket's arrivals as IncomingData and the peer's close as Disconnected; framing belongs to the
/// device family. One socket serves every connection of the connector: Close then Open reuses it.
/// Lives in one thread with its socket (a QObject child); every call is made from there.
class TcpSocketConnector : public Connector
{
    Q_OBJECT

public:
    struct Attributes
    {
        struct Item
        {
            static const QString sIp;
            static const QString sPort;
            struct Protocol
            {
                static const QString sTcp;
            };
        };
    };

    /// How long Init() blocks for the connection, in milliseconds.
    static constexpr int s_nConnectWaitMs = 3000;
    /// How often Init() looks at the connection's progress meanwhile, in milliseconds.
    static constexpr int s_nConnectPollMs = 10;

    /// A tree with "protocol" "tcp", the given id and the leaves "ip" and "port" without values.
    explicit TcpSocketConnector(const QString &sId);
    /// A copy of the source's tree with a socket of its own, not connected. Warns when the source is
    /// connected; the source is left untouched.
    explicit TcpSocketConnector(const QSharedPointer<Connector> &pSource);
    ~TcpSocketConnector() override;

    /// Connects, blocking the calling thread for at most s_nConnectWaitMs while its events run
    /// (Utils::WaitForCondition); the application's quit ends the wait at once, without success.
    bool Init() override;
    bool Open() override;
    /// Aborts the connection (a connected socket still reports Disconnected here) and removes the
    /// relays.
    void Close() override;
    bool IsConnected() const override;
    bool Write(const QByteArray &data) const override;
    bool Read(QByteArray &data) const override;
    void BuildDefaultAttributes() const override;

private:
    QSharedPointer<QTcpSocket> m_pSocket;
};
} // namespace K7V
