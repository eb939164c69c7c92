#pragma once

#include "GatewayPacketBuilder.h"
#include "GatewayScript.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

#include <memory>

/// A Mivo gateway on the network as discovery sees it: a TCP server on `address` speaking the
/// application-mode protocol (a GatewayScript per connection) and a UDP socket bound to the same
/// port number from which it sends its "CR" answers. Lives on the thread that made it.
class ScriptedNetworkGateway
{
public:
    enum Answer_e
    {
        ValidAnswer,
        BadCrcAnswer,
        TruncatedAnswer,
    };

    ScriptedNetworkGateway(unsigned short serialNumber, const QHostAddress &address)
        : m_serialNumber(serialNumber), m_address(address)
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, [this]() {
            while (QTcpSocket *pSocket = m_server.nextPendingConnection())
            {
                auto pConnection = std::make_shared<Connection_t>();
                pConnection->pSocket = pSocket;
                pConnection->script.metrics.serialNumber = m_serialNumber;
                m_connections.append(pConnection);
                QObject::connect(pSocket, &QTcpSocket::readyRead, pSocket, [this, pConnection]() {
                    const QByteArray answer = pConnection->script.Feed(pConnection->pSocket->readAll());
                    if (answer.isEmpty() || !m_bAnswering)
                        return;
                    if (m_nAnswerDelayMs <= 0)
                    {
                        pConnection->pSocket->write(answer);
                        return;
                    }
                    QTimer::singleShot(m_nAnswerDelayMs, pConnection->pSocket,
                                       [pConnection, answer]() { pConnection->pSocket->write(answer); });
                });
            }
        });
        m_server.listen(address, 0);
        m_answerSocket.bind(address, m_server.serverPort());
    }

    bool IsListening() const { return m_server.isListening() && m_answerSocket.state() == QAbstractSocket::BoundState; }
    quint16 Port() const { return m_server.serverPort(); }
    /// Connections accepted so far, open or closed.
    int ConnectionCount() const { return int(m_connections.size()); }
    /// Connections that are still open, as far as this side has seen.
    int OpenConnectionCount() const
    {
        int count = 0;
        for (const auto &pConnection : m_connections)
            count += pConnection->pSocket->state() == QAbstractSocket::ConnectedState ? 1 : 0;
        return count;
    }

    /// A gateway that hangs (false) keeps its links open and goes on taking what the host sends,
    /// but answers nothing, on its links or to discovery, until it is set answering again.
    void SetAnswering(bool bAnswering) { m_bAnswering = bAnswering; }
    /// Every answer on a link goes out this long after what it answers arrived (a gateway on a
    /// slow network, or a host that is busy); 0 answers at once.
    void SetAnswerDelayMs(int nDelayMs) { m_nAnswerDelayMs = nDelayMs; }
    /// MetricsQuery packets (the host's keep-alives) received on all its links so far.
    int MetricsQueryCount() const
    {
        int count = 0;
        for (const auto &pConnection : m_connections)
            for (const auto &packet : pConnection->script.ApplicationPackets())
                count += packet.command == K7V::Mivo::GatewayDevicePayload::ApplicationMode::MetricsQuery ? 1 : 0;
        return count;
    }

    /// The "CR" this gateway sends: its serial number, its address and firmware 1.10.4.
    QByteArray ConfigReply(unsigned short transactionId, Answer_e eAnswer) const
    {
        using namespace K7V::Mivo::GatewayDevicePayload::Packet::Payload;
        BroadcastConfigReply_t reply;
        reply.macAddress = QStringLiteral("00:1b:2c:3d:4e:%1").arg(m_serialNumber & 0xFF, 2, 16, QChar('0'));
        reply.ipAddress = m_address.toIPv4Address();
        reply.subnetMask = 0xFFFFFF00;
        reply.gatewayIp = QHostAddress(QStringLiteral("192.168.0.254")).toIPv4Address();
        reply.name = QStringLiteral("Gateway %1").arg(m_serialNumber);
        reply.modelName = QStringLiteral("MV-GW");
        reply.serialNumber = m_serialNumber;
        reply.firmwareVersionMajor = 1;
        reply.firmwareVersionMinor = 10;
        reply.firmwareVersionRevision = 4;
        QByteArray datagram = K7V::Mivo::GatewayPacketBuilder::BuildBroadcastConfigReplyPacket(&reply, transactionId);
        if (eAnswer == BadCrcAnswer)
            datagram[datagram.size() - 1] = char(datagram.at(datagram.size() - 1) ^ 0x5A);
        else if (eAnswer == TruncatedAnswer)
            datagram.chop(20);
        return datagram;
    }

    /// Sends the "CR" from the gateway's own UDP port.
    void Answer(const QHostAddress &to, quint16 port, unsigned short transactionId, Answer_e eAnswer)
    {
        if (m_bAnswering)
            m_answerSocket.writeDatagram(ConfigReply(transactionId, eAnswer), to, port);
    }

    /// Writes the bytes to every open connection, as the gateway sends what it hears on air (a
    /// relayed transmitter frame, for instance).
    void SendToConnections(const QByteArray &bytes)
    {
        for (const auto &pConnection : std::as_const(m_connections))
        {
            if (pConnection->pSocket->state() == QAbstractSocket::ConnectedState)
                pConnection->pSocket->write(bytes);
        }
    }

    /// Stops serving: the server closes and every connection is cut.
    void StopServer()
    {
        m_server.close();
        for (const auto &pConnection : std::as_const(m_connections))
            pConnection->pSocket->abort();
    }

private:
    struct Connection_t
    {
        QTcpSocket *pSocket = nullptr;
        GatewayScript script;
    };

    unsigned short m_serialNumber;
    QHostAddress m_address;
    QTcpServer m_server;
    QUdpSocket m_answerSocket;
    QList<std::shared_ptr<Connection_t>> m_connections;
    bool m_bAnswering = true;
    int m_nAnswerDelayMs = 0;
};

/// Listens for the discovery probe on port 20789 (root in the sandbox) and makes every gateway
/// registered with it answer each "CQ" it hears.
class ScriptedProbeResponder
{
public:
    ScriptedProbeResponder()
    {
        m_socket.bind(QHostAddress::AnyIPv4, 20789, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint);
        QObject::connect(&m_socket, &QUdpSocket::readyRead, [this]() {
            while (m_socket.hasPendingDatagrams())
            {
                const QNetworkDatagram datagram = m_socket.receiveDatagram();
                const QByteArray data = datagram.data();
                // "V3V3", length, transaction id, 0x00, "CQ"
                if (data.size() < 12 || !data.startsWith("V3V3") || data.mid(9, 2) != "CQ")
                    continue;
                ++m_probeCount;
                if (!m_bAnswering || (m_nMaxAnsweredProbes >= 0 && m_answeredProbeCount >= m_nMaxAnsweredProbes))
                    continue;
                if (!m_firstAnswer.isValid())
                    m_firstAnswer.start();
                const unsigned short transactionId =
                    (static_cast<unsigned char>(data.at(6)) << 8) | static_cast<unsigned char>(data.at(7));
                for (ScriptedNetworkGateway *pGateway : std::as_const(m_gateways))
                    pGateway->Answer(datagram.senderAddress(), quint16(datagram.senderPort()), transactionId,
                                     m_eAnswer);
                if (!m_gateways.isEmpty())
                    ++m_answeredProbeCount;
            }
        });
    }

    bool IsBound() const { return m_socket.state() == QAbstractSocket::BoundState; }
    void Add(ScriptedNetworkGateway *pGateway) { m_gateways.append(pGateway); }
    void SetAnswer(ScriptedNetworkGateway::Answer_e eAnswer) { m_eAnswer = eAnswer; }
    void SetAnswering(bool bAnswering) { m_bAnswering = bAnswering; }
    /// Answers at most that many probes (negative: all).
    void SetMaxAnsweredProbes(int nMax) { m_nMaxAnsweredProbes = nMax; }
    int ProbeCount() const { return m_probeCount; }
    /// Started when the first answers went out; invalid before.
    const QElapsedTimer &FirstAnswerTimer() const { return m_firstAnswer; }
    int AnsweredProbeCount() const { return m_answeredProbeCount; }

private:
    QUdpSocket m_socket;
    QList<ScriptedNetworkGateway *> m_gateways;
    ScriptedNetworkGateway::Answer_e m_eAnswer = ScriptedNetworkGateway::ValidAnswer;
    bool m_bAnswering = true;
    int m_probeCount = 0;
    int m_answeredProbeCount = 0;
    int m_nMaxAnsweredProbes = -1;
    QElapsedTimer m_firstAnswer;
};
