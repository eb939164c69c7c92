#include "Clock.h"
#include "GatewayConnectorTestSupport.h"
#include "GatewayScript.h"
#include "GatewayTestLog.h"
#include "MivoDevicePayload.h"
#include "MivoTcpSocketConnector.h"
#include "TcpGatewayDevice.h"
#include "TestSupport.h"
#include "Utils.h"

#include <QMutex>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QSet>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThreadPool>
#include <QUdpSocket>

#include <functional>
#include <memory>

using namespace K7V::Mivo;
using namespace K7V::Mivo::GatewayDevicePayload;
using Item = K7V::GatewayDevice::Attributes::Item;
using ConnectorItem = K7V::Mivo::TcpSocketConnector::Attributes::Item;

namespace
{
// Longer than any answer wait of a gateway start.
constexpr qint64 s_nPastAnyAnswerWaitMs = qint64(24) * 60 * 60 * 1000;

/// Mivo gateways on 127.0.0.1: every accepted connection gets its own GatewayScript, made by the
/// factory, and is answered as the bytes arrive. Lives on the thread that made it.
///
/// The devices under test wait for answers by the gateway's manual clock (Clock()): a wait ends
/// when its answer arrives, however late on a busy machine, and a query the script leaves
/// unanswered moves the clock past the wait at once, as the end of a real wait would.
class FakeTcpGateway
{
public:
    // The optional setUp callback receives each new connection's script and its index, counted
    // from 0 in the order of acceptance. The connection handler captures `this`, so the object has
    // to stay where it was constructed.
    explicit FakeTcpGateway(std::function<void(GatewayScript &, int)> setUp = {})
        : m_pClock(K7V::Clock::CreateManual(QDateTime(QDate(2026, 12, 14), QTime(9, 0)))), m_setUp(std::move(setUp))
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, [this]() {
            // Drains the queue, since several clients may be pending by the time the handler runs;
            // nextPendingConnection() returns null once it is empty.
            while (QTcpSocket *pSocket = m_server.nextPendingConnection())
            {
                // Taken before the append below, so it equals the position the connection will
                // have in m_connections. While setUp runs, that entry does not exist yet and
                // Script(index) would be out of range.
                const int index = int(m_connections.size());
                auto pConnection = std::make_shared<Connection_t>();
                pConnection->pSocket = pSocket;
                // Runs before readyRead is connected, so the script has its mode and metrics in
                // place before the first byte is fed to it.
                if (m_setUp)
                    m_setUp(pConnection->script, index);
                m_connections.append(pConnection);
                const K7V::Clock::Ptr_t pClock = m_pClock;
                // The handler holds its own shared pointer to the connection, so the script
                // outlives its entry in m_connections. With the socket as context object, the
                // handler goes away with the socket; Connection_t points back with a raw pointer,
                // so no ownership cycle arises.
                QObject::connect(pSocket, &QTcpSocket::readyRead, pSocket, [pConnection, pClock]() {
                    GatewayScript &script = pConnection->script;
                    // Remembers how much was recorded before this chunk, so that the loop below
                    // looks only at what this chunk added and an old unanswered query does not
                    // move the clock again.
                    const qsizetype nBefore = script.received.size();
                    const QByteArray answer = script.Feed(pConnection->pSocket->readAll());
                    if (!answer.isEmpty())
                    {
                        // A chunk that produced any answer leaves the clock alone: the waiting
                        // device is about to get its bytes, and advancing now could end that wait
                        // first.
                        pConnection->pSocket->write(answer);
                        return;
                    }
                    for (qsizetype i = nBefore; i < script.received.size(); ++i)
                        if (GatewayScript::AwaitsAnswer(script.received[i]))
                        {
                            // One step is enough however many queries in the chunk went
                            // unanswered, hence the return. The clock is shared by all connections
                            // of this fake, so the step ends the waits of every device that was
                            // given it.
                            pClock->Advance(s_nPastAnyAnswerWaitMs);
                            return;
                        }
                });
            }
        });
        // Port 0 lets the system choose a free port, so tests do not collide on a fixed number;
        // Port() tells which one it was.
        m_server.listen(QHostAddress::LocalHost, 0);
    }

    quint16 Port() const { return m_server.serverPort(); }
    K7V::Clock::Ptr_t Clock() const { return m_pClock; }
    int ConnectionCount() const { return int(m_connections.size()); }
    // The script sits in a heap object held by shared pointer, so the reference stays valid when
    // later connections make the list grow. The connection must have been accepted first: wait for
    // ConnectionCount() or a successful Init().
    GatewayScript &Script(int index) { return m_connections[index]->script; }
    QTcpSocket *Socket(int index) { return m_connections[index]->pSocket; }

private:
    // The socket is a child of m_server, which deletes it; this struct owns only the script.
    struct Connection_t
    {
        QTcpSocket *pSocket = nullptr;
        GatewayScript script;
    };

    // Set once and handed out as a shared pointer, so a device may keep using the clock after the
    // fake is gone.
    const K7V::Clock::Ptr_t m_pClock;
    QTcpServer m_server;
    std::function<void(GatewayScript &, int)> m_setUp;
    QList<std::shared_ptr<Connection_t>> m_connections;
};

/// The network gateway with its mode settable, to reach every keep-alive.
class ModeSettableGatewayDevice : public TcpGatewayDevice
{
public:
    using TcpGatewayDevice::TcpGatewayDevice;
    // Overwrites the mode directly, with no exchange with the gateway, so the probing modes can be
    // held still for a test.
    void SetMode(OperationMode_e eMode) { m_eOperationMode = eMode; }
    void Commands(const K7V::AttributeItem::ItemViewList_t &items) { SendCommand(items); }
};

// Reduces a recording to its command ids in order. Anything that was not an application packet
// becomes -1 and keeps its place, so a stray terminal line makes a comparison fail instead of
// vanishing.
QList<int> Commands(const QList<GatewayScript::Received_t> &received)
{
    QList<int> commands;
    for (const auto &r : received)
        commands.append(r.bApplication ? int(r.command) : -1);
    return commands;
}

/// Datagrams heard on the broadcast command port, with the interface each came in on.
class BroadcastListener
{
public:
    // Must exist before the command under test is sent, because UDP keeps nothing for a socket
    // that is bound later.
    BroadcastListener()
    {
        // The port is shared because the device sends from this same port number, as
        // networkSettingsGoOutOncePerInterface checks; an exclusive bind here would get in its
        // way. Tests check the result through IsBound().
        m_bound = m_socket.bind(QHostAddress::AnyIPv4, TcpGatewayDevice::s_nBroadcastCommandPort,
                                QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint);
        QObject::connect(&m_socket, &QUdpSocket::readyRead, [this]() {
            // Reads until nothing is pending: QUdpSocket does not signal readyRead again while an
            // earlier datagram is left unread.
            while (m_socket.hasPendingDatagrams())
                m_datagrams.append(m_socket.receiveDatagram());
        });
    }

    bool IsBound() const { return m_bound; }
    /// Broadcast sent through an interface is heard twice in the sandbox: looped back on that
    /// interface and again on the far end of the veth pair. The copy that came in on the interface
    /// owning the sender's address is the one sent through it.
    QList<QNetworkDatagram> SentCopies() const
    {
        QList<QNetworkDatagram> copies;
        for (const QNetworkDatagram &datagram : m_datagrams)
        {
            // Looks up the interface of arrival, not of departure. If a datagram sent from address
            // A arrives on the interface that owns A, it is kept; its twin on the far end of the
            // pair finds no entry equal to A and is dropped.
            const QNetworkInterface receiving = QNetworkInterface::interfaceFromIndex(int(datagram.interfaceIndex()));
            for (const QNetworkAddressEntry &entry : receiving.addressEntries())
                if (entry.ip().toIPv4Address() == datagram.senderAddress().toIPv4Address())
                    copies.append(datagram);
        }
        return copies;
    }
    int Heard() const { return int(m_datagrams.size()); }

private:
    QUdpSocket m_socket;
    bool m_bound = false;
    QList<QNetworkDatagram> m_datagrams;
};

// Returns id 0 for a datagram that does not parse, so callers can compare the result in one step.
// The transaction id and payload are output arguments and mean something only after a successful
// parse.
Broadcast::CommandId_e CommandOf(const QNetworkDatagram &datagram, unsigned short &transactionId, QByteArray &payload)
{
    Broadcast::CommandId_e command{};
    if (!GatewayPacketParser::ParseBroadcastPacket(datagram.data(), command, transactionId, payload))
        return Broadcast::CommandId_e(0);
    return command;
}
} // namespace

// Each slot builds its own fake, device and listener, so no slot depends on another having run.
// QtTest calls a slot ending in _data first and then runs its namesake once per row.
class TestTcpGatewayDevice : public QObject
{
    Q_OBJECT

private slots:
    void initOverTcpLoadsTheGatewayAndTakesItsSerialAsId();
    void initSwitchesATerminalModeGatewayBackOverTcp();
    void initFailsWhenNobodyListens();
    void isConnectedWritesTheKeepAliveOfTheMode_data();
    void isConnectedWritesTheKeepAliveOfTheMode();
    void peerCloseMakesTheDeviceReportNotConnected();
    void aGatewayThatSendsNothingForThreeKeepAlivesIsNotConnected_data();
    void aGatewayThatSendsNothingForThreeKeepAlivesIsNotConnected();
    void relayedFrameArrivesAsAPayload();
    void framesFromTheTransmitterSideReachTheGateway();
    void networkSettingsPacketFallsBackToTheCurrentSettings();
    void networkSettingsWithABadAddressBuildNothing_data();
    void networkSettingsWithABadAddressBuildNothing();
    void networkSettingsGoOutOncePerInterface();
    void rebootGoesOutOncePerInterfacePerItem();
    void refusedCommandsSendNothing();
    void eightGatewaysStartConcurrentlyOnThePool();
};

void TestTcpGatewayDevice::initOverTcpLoadsTheGatewayAndTakesItsSerialAsId()
{
    FakeTcpGateway gateway;
    TcpGatewayDevice device(DiscoveredGatewayConnector(gateway.Port()));
    // Until Init has read the gateway's serial number, the connector's id stands in as the device
    // id. Afterwards GetId() changes to the serial and GetConnectorId() still gives the old value.
    QCOMPARE(device.GetId(), QStringLiteral("305419896"));
    // Has to come before Init, whose waits for answers are measured on this clock.
    device.SetClock(gateway.Clock());
    // The fake accepts and answers on this very thread, so Init can succeed here only if it lets
    // events run while it waits.
    QVERIFY(device.Init());
    QCOMPARE(device.GetId(), QStringLiteral("1234"));
    QCOMPARE(device.GetConnectorId(), QStringLiteral("305419896"));
    QCOMPARE(device.GetOperationMode(), Application);
    // The order counts: the configuration is asked for first, then the metrics. Other tests rely
    // on these two packets being all that a start sends to a gateway in application mode.
    QCOMPARE(Commands(gateway.Script(0).received),
             QList<int>({ApplicationMode::ConfigQuery, ApplicationMode::MetricsQuery}));
    const auto pAttributes = device.GetAttributes();
    QCOMPARE(pAttributes->GetValue(Item::sConnectorProtocol).toString(), QStringLiteral("tcp"));
    QCOMPARE(pAttributes->GetValue(Item::sEthIpAddress).toString(), QStringLiteral("127.0.0.1"));
    QCOMPARE(pAttributes->GetValue(Item::sEthMacAddress).toString(), QStringLiteral("00:1b:2c:3d:4e:5f"));
    QCOMPARE(pAttributes->GetValue(Item::sEthSubnetMask).toString(), QStringLiteral("255.255.255.0"));
    QCOMPARE(pAttributes->GetValue(Item::sEthGatewayIp).toString(), QStringLiteral("192.168.0.254"));
    QCOMPARE(pAttributes->GetValue(Item::sFirmwareVersion).toString(), QStringLiteral("1.10.4"));
    QCOMPARE(pAttributes->GetValue(Item::sHasTerminalMode).toBool(), false);
    QCOMPARE(pAttributes->GetValue(Item::sBroadcastStopSupport).toBool(), true);
    QCOMPARE(pAttributes->GetValue(Item::sName).toString(), QStringLiteral("Stage left"));
    QCOMPARE(pAttributes->GetValue(Item::sRfChannel).toUInt(), 5u);
    device.Close();
}

void TestTcpGatewayDevice::initSwitchesATerminalModeGatewayBackOverTcp()
{
    // The mode is set on acceptance, so the device already meets a gateway in terminal mode with
    // its first query.
    FakeTcpGateway gateway([](GatewayScript &script, int) { script.mode = GatewayScript::Terminal; });
    TcpGatewayDevice device(DiscoveredGatewayConnector(gateway.Port()));
    device.SetClock(gateway.Clock());
    QVERIFY(device.Init());
    // The fake gateway reads when this thread runs its events: the last line of the switch may not
    // have been read when Init returns.
    QTRY_COMPARE(gateway.Script(0).Lines(), QList<QByteArray>({"$RR 13\r", "$RW 13,0\r"}));
    // The script changes its own mode in response to the second line, so this shows that the
    // switch took effect and was not merely sent.
    QCOMPARE(gateway.Script(0).mode, GatewayScript::Application);
    QCOMPARE(device.GetId(), QStringLiteral("1234"));
    device.Close();
}

void TestTcpGatewayDevice::initFailsWhenNobodyListens()
{
    quint16 port = 0;
    {
        // Exists only to obtain a port number. Leaving the block destroys the server and closes
        // the port, so the connection attempt below finds no listener.
        FakeTcpGateway closed;
        port = closed.Port();
    }
    TcpGatewayDevice device(DiscoveredGatewayConnector(port));
    QVERIFY(!device.Init());
    QVERIFY(!device.IsConnected());
}

// An empty keepAlive means that nothing is written in that mode. "metrics" is a tag rather than
// expected bytes, because that packet carries a transaction id that differs from run to run; the
// other values are compared byte for byte.
void TestTcpGatewayDevice::isConnectedWritesTheKeepAliveOfTheMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("keepAlive");
    QTest::newRow("application") << int(Application) << QByteArray("metrics");
    QTest::newRow("terminal") << int(Terminal) << QByteArray("$RR 13\r");
    QTest::newRow("bootloader") << int(Bootloader) << GatewayPacketBuilder::BuildDummyPacket();
    QTest::newRow("unknown") << int(Unknown) << QByteArray();
    QTest::newRow("probing application") << int(ProbingApplication) << QByteArray();
    QTest::newRow("probing terminal") << int(ProbingTerminal) << QByteArray();
    QTest::newRow("probing bootloader") << int(ProbingBootloader) << QByteArray();
}

void TestTcpGatewayDevice::isConnectedWritesTheKeepAliveOfTheMode()
{
    QFETCH(int, mode);
    QFETCH(QByteArray, keepAlive);
    GatewayTestLog log;
    FakeTcpGateway gateway([](GatewayScript &script, int) { script.mode = GatewayScript::Silent; });
    ModeSettableGatewayDevice device(DiscoveredGatewayConnector(gateway.Port()));
    // Opens only the connector and skips the device's Init, so no start queries mix with the
    // keep-alive and the mode stays as the test sets it.
    QVERIFY(device.GetConnector()->Init());
    // A TCP client can be connected before the server's thread has accepted it; without this wait
    // Script(0) might not exist yet.
    QTRY_COMPARE(gateway.ConnectionCount(), 1);
    device.SetMode(OperationMode_e(mode));
    const unsigned short before = GatewayDevice::s_wTransactionId;
    // IsConnected() does two things: it reports the state and writes the keep-alive. It returns
    // true even in the modes that have no keep-alive, where the failure shows only in the log.
    QVERIFY(device.IsConnected());
    // A marker line behind the keep-alive shows that everything written has arrived.
    device.GetConnector()->Write("$RR 99\r");
    QTRY_VERIFY(gateway.Script(0).Lines().contains("$RR 99\r"));
    const auto received = gateway.Script(0).received;
    if (keepAlive.isEmpty())
    {
        // The marker alone was received. In the other branches the count is 2: keep-alive, then
        // marker.
        QCOMPARE(received.size(), 1);
        QCOMPARE(log.Count(QStringLiteral("Failed to send keep alive packet to device in mode - %1").arg(mode)), 1);
    }
    else if (keepAlive == "metrics")
    {
        QCOMPARE(received.size(), 2);
        QCOMPARE(received[0].command, ApplicationMode::MetricsQuery);
        // The cast follows the 16-bit counter over its end: with before at 65535 the sum is 65536
        // and the expected id is 0.
        QCOMPARE(received[0].transactionId, quint16(before + 1));
    }
    else
    {
        QCOMPARE(received.size(), 2);
        QCOMPARE(received[0].line, keepAlive);
    }
    device.Close();
}

void TestTcpGatewayDevice::peerCloseMakesTheDeviceReportNotConnected()
{
    FakeTcpGateway gateway;
    ModeSettableGatewayDevice device(DiscoveredGatewayConnector(gateway.Port()));
    device.SetClock(gateway.Clock());
    QVERIFY(device.Init());
    QSignalSpy disconnected(&device, &K7V::Device::Disconnected);
    // The count is taken before the link is closed, so that the comparison at the end shows that
    // IsConnected() wrote no further keep-alive to a gateway already known to be gone.
    const int before = int(gateway.Script(0).received.size());
    gateway.Socket(0)->close();
    QTRY_COMPARE(disconnected.count(), 1);
    QCOMPARE(disconnected.first().at(0).toString(), QStringLiteral("1234"));
    QVERIFY(!device.IsConnected());
    QCOMPARE(int(gateway.Script(0).received.size()), before);
    device.Close();
}

void TestTcpGatewayDevice::aGatewayThatSendsNothingForThreeKeepAlivesIsNotConnected_data()
{
    // One letter per validation: what the gateway does with that validation's keep-alive. 'a'
    // answers it, 's' stays silent, 'r' leaves it unanswered but relays a transmitter frame. The
    // TCP link stays open throughout. `connected` holds what each validation returns.
    QTest::addColumn<QString>("gateway");
    QTest::addColumn<QString>("connected");
    // The limit is three keep-alives in a row with nothing received. For "sssss", validations 1 to
    // 3 each send one and return true; the fourth finds three unanswered and returns false without
    // sending, as does the fifth. For "ssassss", the answer to the third clears the two silent
    // ones before it, validations 4 to 6 go unanswered, and the seventh reports the loss. Relayed
    // frames clear the count just as answers do.
    QTest::newRow("answers every keep-alive") << QStringLiteral("aaaaaa") << QStringLiteral("++++++");
    QTest::newRow("hangs with its link open") << QStringLiteral("sssss") << QStringLiteral("+++--");
    QTest::newRow("relays frames but answers no keep-alive") << QStringLiteral("rrrrrr") << QStringLiteral("++++++");
    QTest::newRow("answers late, then hangs") << QStringLiteral("ssassss") << QStringLiteral("++++++-");
}

void TestTcpGatewayDevice::aGatewayThatSendsNothingForThreeKeepAlivesIsNotConnected()
{
    QFETCH(QString, gateway);
    QFETCH(QString, connected);
    GatewayTestLog log;
    FakeTcpGateway fake;
    TcpGatewayDevice device(DiscoveredGatewayConnector(fake.Port()));
    device.SetClock(fake.Clock());
    QVERIFY(device.Init());
    GatewayScript &script = fake.Script(0);
    // Start queries are recorded as application packets too, so they are subtracted when the
    // keep-alives are counted at the end.
    const int nStartPackets = int(script.ApplicationPackets().size());
    // Connected after the device's own handler: once it counts, the device has taken the bytes.
    QSignalSpy incoming(device.GetConnector().data(), &K7V::Connector::IncomingData);

    QString results;
    int keepAlives = 0;
    for (const QChar step : gateway)
    {
        // Set before IsConnected(), which writes the keep-alive that this step's behaviour applies
        // to.
        script.bAnswerMetricsQuery = step == u'a';
        const int nReceived = int(script.received.size());
        const int nIncoming = int(incoming.count());
        const bool bConnected = device.IsConnected();
        results += bConnected ? u'+' : u'-';
        // A failed validation writes no keep-alive, so there is nothing to wait for; the waits
        // below would run into their timeout.
        if (!bConnected)
            continue;
        ++keepAlives;
        // Waits until the fake has read the keep-alive. Otherwise the next round could change
        // bAnswerMetricsQuery first, and this packet would be treated by the wrong letter's rule.
        QTRY_COMPARE(int(script.received.size()), nReceived + 1);
        QCOMPARE(script.received.last().command, ApplicationMode::MetricsQuery);
        if (step == u'r')
            fake.Socket(0)->write(GatewayScript::TransmitterReply(2, 0x0102, -61));
        // For 'a' and 'r' the device must have taken the bytes before the next validation, or that
        // validation would still count this one as silent.
        if (step != u's')
            QTRY_VERIFY(incoming.count() > nIncoming);
    }
    QCOMPARE(results, connected);

    // A lost gateway is asked nothing more: a marker behind the last validation is all that follows
    // the keep-alives. Its link is still open on both ends.
    device.GetConnector()->Write("$RR 99\r");
    QTRY_VERIFY(script.Lines().contains("$RR 99\r"));
    // The marker is a terminal line and so is not among the application packets; the difference is
    // the number of keep-alives alone.
    QCOMPARE(int(script.ApplicationPackets().size()) - nStartPackets, keepAlives);
    // The connector still sees a working link: the device judged the gateway lost by its silence,
    // not by a closed socket.
    QVERIFY(device.GetConnector()->IsConnected());
    QCOMPARE(fake.Socket(0)->state(), QAbstractSocket::ConnectedState);
    // The loss is logged once, not on every failed validation: "+++--" has two failures and one
    // message.
    QCOMPARE(log.Count(QStringLiteral("answered none of its last keep alive packets")),
             connected.contains(u'-') ? 1 : 0);
    device.Close();
}

void TestTcpGatewayDevice::relayedFrameArrivesAsAPayload()
{
    FakeTcpGateway gateway;
    TcpGatewayDevice device(DiscoveredGatewayConnector(gateway.Port()));
    device.SetClock(gateway.Clock());
    QVERIFY(device.Init());
    QSignalSpy payloads(&device, &K7V::Device::DevicePayloadAvailable);
    // Split across two writes, as a stream may deliver it.
    const QByteArray reply = GatewayScript::TransmitterReply(2, 0x0102, -61);
    // Sends the first five bytes alone. flush() hands them to the system at once, and the short
    // wait lets the device read them before the rest follows; without both, the two writes could
    // arrive as one piece and nothing would be reassembled.
    gateway.Socket(0)->write(reply.left(5));
    gateway.Socket(0)->flush();
    QTest::qWait(20);
    gateway.Socket(0)->write(reply.mid(5));
    QTRY_COMPARE(payloads.count(), 1);
    const auto pPayload = payloads.first().at(0).value<K7V::DevicePayload::Ptr_t>();
    QCOMPARE(pPayload->nKind, 1u);
    // The peer id is the sender address in decimal: 0x0102 is 1 * 256 + 2 = 258. The source id is
    // the gateway's serial, not the connector's id.
    QCOMPARE(pPayload->sPeerId, QStringLiteral("258"));
    QCOMPARE(pPayload->sSourceId, QStringLiteral("1234"));
    QCOMPARE(qint8(pPayload->data.at(1)), qint8(-61));
    QCOMPARE(pPayload->settings.value(K7V::Mivo::DevicePayload::Settings::sRfChannel).toUInt(), 5u);
    device.Close();
}

void TestTcpGatewayDevice::framesFromTheTransmitterSideReachTheGateway()
{
    FakeTcpGateway gateway;
    ModeSettableGatewayDevice device(DiscoveredGatewayConnector(gateway.Port()));
    device.SetClock(gateway.Clock());
    QVERIFY(device.Init());
    auto pPayload = QSharedPointer<K7V::Mivo::DevicePayload>::create();
    pPayload->nKind = K7V::Mivo::DevicePayload::GroupFrame;
    pPayload->data = QByteArray(14, '\x02');
    pPayload->settings = {{K7V::Mivo::DevicePayload::Settings::sBroadcastExpireTime, 25}};
    device.RequestSendDevicePayload(pPayload);
    // Four packets: the two start queries at indexes 0 and 1, then the two that this one payload
    // causes. The kill goes out ahead of the load, and the expire time 25 from the payload's
    // settings ends up in byte 1 of the load message.
    QTRY_COMPARE(gateway.Script(0).received.size(), 4);
    const auto received = gateway.Script(0).received;
    QCOMPARE(received[2].command, ApplicationMode::TransmitterMessageKill);
    QCOMPARE(received[3].command, ApplicationMode::TransmitterLoadMessage);
    QCOMPARE(int(quint8(received[3].payload.at(1))), 25);
    device.Close();
}

void TestTcpGatewayDevice::networkSettingsPacketFallsBackToTheCurrentSettings()
{
    // The connector is not opened here, as building the packet needs only the device's attributes
    // and the passed settings.
    TcpGatewayDevice device(DiscoveredGatewayConnector(1));
    const auto pAttributes = device.GetAttributes();
    pAttributes->SetValues({{Item::sEthIpAddress, QStringLiteral("192.168.0.50")},
                            {Item::sEthSubnetMask, QStringLiteral("255.255.0.0")},
                            {Item::sEthGatewayIp, QStringLiteral("192.168.0.1")},
                            {Item::sEthMacAddress, QStringLiteral("00:1b:2c:3d:4e:5f")},
                            {Item::sName, QStringLiteral("Stage left")}});

    // Each setting falls back on its own: with no settings all addresses are the current ones, and
    // with just ipAddress given that one changes while mask, router, MAC address and name stay.
    for (const QVariantMap &settings : {QVariantMap(), QVariantMap({{"ipAddress", "10.1.2.3"}})})
    {
        const QByteArray datagram = device.BuildBroadcastConfigSetPacket(settings);
        Broadcast::CommandId_e command{};
        unsigned short transactionId = 0;
        QByteArray payload;
        QVERIFY(GatewayPacketParser::ParseBroadcastPacket(datagram, command, transactionId, payload));
        QCOMPARE(command, Broadcast::ConfigSet);
        const Packet::Payload::BroadcastConfigSet_t config(payload);
        QCOMPARE(config.macAddress, QStringLiteral("00:1b:2c:3d:4e:5f"));
        QCOMPARE(QHostAddress(config.ipAddress).toString(),
                 settings.isEmpty() ? QStringLiteral("192.168.0.50") : QStringLiteral("10.1.2.3"));
        QCOMPARE(QHostAddress(config.subnetMask).toString(), QStringLiteral("255.255.0.0"));
        QCOMPARE(QHostAddress(config.gatewayIp).toString(), QStringLiteral("192.168.0.1"));
        QCOMPARE(config.dnsIp, 0u);
        QCOMPARE(int(config.useDhcp), 0);
        QCOMPARE(config.name, QStringLiteral("Stage left"));
    }
}

// A key that is present but holds no IPv4 address is refused even though a valid current value
// exists; the fallback applies to missing keys only. In the last row the settings are empty and
// the test leaves the attributes unset, so there is nothing usable to fall back to.
void TestTcpGatewayDevice::networkSettingsWithABadAddressBuildNothing_data()
{
    QTest::addColumn<QVariantMap>("settings");
    QTest::newRow("host name") << QVariantMap({{"ipAddress", "gateway.local"}});
    QTest::newRow("ipv6") << QVariantMap({{"subnetMask", "fe80::1"}});
    QTest::newRow("empty router") << QVariantMap({{"gatewayIp", ""}});
    QTest::newRow("no current address") << QVariantMap();
}

void TestTcpGatewayDevice::networkSettingsWithABadAddressBuildNothing()
{
    QFETCH(QVariantMap, settings);
    TcpGatewayDevice device(DiscoveredGatewayConnector(1));
    if (!settings.isEmpty())
        device.GetAttributes()->SetValues({{Item::sEthIpAddress, QStringLiteral("192.168.0.50")},
                                           {Item::sEthSubnetMask, QStringLiteral("255.255.255.0")},
                                           {Item::sEthGatewayIp, QStringLiteral("192.168.0.1")}});
    const unsigned short before = GatewayDevice::s_wTransactionId;
    QVERIFY(device.BuildBroadcastConfigSetPacket(settings).isEmpty());
    // An unchanged counter shows that the addresses are checked before a transaction id is taken,
    // so a refused packet uses up no id.
    QCOMPARE(GatewayDevice::s_wTransactionId.load(), before);

    GatewayTestLog log;
    QVERIFY(!device.SendCommand({}, Item::sCmdNetworkSettings, settings));
    QCOMPARE(log.Count(QStringLiteral("network settings not sent")), 1);
}

void TestTcpGatewayDevice::networkSettingsGoOutOncePerInterface()
{
    TESS_REQUIRE_SANDBOX();
    BroadcastListener listener;
    QVERIFY(listener.IsBound());
    ModeSettableGatewayDevice device(DiscoveredGatewayConnector(1));
    device.GetAttributes()->SetValues({{Item::sEthIpAddress, QStringLiteral("192.168.0.50")},
                                       {Item::sEthSubnetMask, QStringLiteral("255.255.255.0")},
                                       {Item::sEthGatewayIp, QStringLiteral("192.168.0.1")},
                                       {Item::sEthMacAddress, QStringLiteral("00:1b:2c:3d:4e:5f")}});
    const int interfaces = int(K7V::Utils::GetNetworkInterfaces().size());
    // The expected counts below assume the sandbox's two interfaces. With just one, sending once
    // per interface could not be told from sending once in all.
    QCOMPARE(interfaces, 2);

    device.Commands({{Item::sCmdNetworkSettings, QVariantMap({{"ipAddress", "192.168.0.77"}})}});
    QTRY_COMPARE(listener.SentCopies().size(), interfaces);
    // Reaching the count proves only that enough copies came. The extra wait gives a surplus one
    // time to arrive, and the comparison is then repeated on a fresh list.
    QTest::qWait(200);
    const auto copies = listener.SentCopies();
    QCOMPARE(copies.size(), interfaces);
    QSet<int> interfaceIndexes;
    for (const QNetworkDatagram &datagram : copies)
    {
        QCOMPARE(datagram.destinationPort(), int(TcpGatewayDevice::s_nBroadcastCommandPort));
        QCOMPARE(datagram.senderPort(), int(TcpGatewayDevice::s_nBroadcastCommandPort));
        QCOMPARE(datagram.destinationAddress(), QHostAddress(QStringLiteral("255.255.255.255")));
        unsigned short transactionId = 0;
        QByteArray payload;
        QCOMPARE(CommandOf(datagram, transactionId, payload), Broadcast::ConfigSet);
        const Packet::Payload::BroadcastConfigSet_t config(payload);
        QCOMPARE(QHostAddress(config.ipAddress).toString(), QStringLiteral("192.168.0.77"));
        QCOMPARE(config.macAddress, QStringLiteral("00:1b:2c:3d:4e:5f"));
        interfaceIndexes.insert(int(datagram.interfaceIndex()));
    }
    // Two copies through the same interface would also give the right total; distinct indexes show
    // that each interface carried one.
    QCOMPARE(interfaceIndexes.size(), interfaces);
}

void TestTcpGatewayDevice::rebootGoesOutOncePerInterfacePerItem()
{
    TESS_REQUIRE_SANDBOX();
    GatewayTestLog log;
    BroadcastListener listener;
    QVERIFY(listener.IsBound());
    ModeSettableGatewayDevice device(DiscoveredGatewayConnector(1));
    const int interfaces = int(K7V::Utils::GetNetworkInterfaces().size());
    const unsigned short before = GatewayDevice::s_wTransactionId;
    // The same command twice in one list: every item is carried out, and duplicates are not
    // merged. With two interfaces that makes four datagrams.
    device.Commands({{Item::sCmdReboot, QVariant()}, {Item::sCmdReboot, QVariant()}});
    QTRY_COMPARE(listener.SentCopies().size(), 2 * interfaces);
    QTest::qWait(200);
    QMap<int, int> perTransaction;
    for (const QNetworkDatagram &datagram : listener.SentCopies())
    {
        unsigned short transactionId = 0;
        QByteArray payload;
        QCOMPARE(CommandOf(datagram, transactionId, payload), Broadcast::Reboot);
        QVERIFY(payload.isEmpty());
        ++perTransaction[transactionId];
    }
    // Each item takes one transaction id, and its copies on all interfaces share it. With before
    // at 10 and two interfaces, ids 11 and 12 are each heard twice; the casts keep the keys right
    // when the counter wraps.
    const QMap<int, int> expected{{quint16(before + 1), interfaces}, {quint16(before + 2), interfaces}};
    QCOMPARE(perTransaction, expected);
    // Logged per item, not per datagram.
    QCOMPARE(log.Count(QStringLiteral("[INF] Reboot broadcast to all MIVO Gateways")), 2);
}

void TestTcpGatewayDevice::refusedCommandsSendNothing()
{
    TESS_REQUIRE_SANDBOX();
    GatewayTestLog log;
    BroadcastListener listener;
    QVERIFY(listener.IsBound());
    ModeSettableGatewayDevice device(DiscoveredGatewayConnector(1));
    const K7V::AttributeItem::NestedItems_t nested{{QStringLiteral("list"), QStringLiteral("1")}};
    // Refused because of the nesting alone: the same command with an empty nested list is accepted
    // further down.
    QVERIFY(!device.SendCommand(nested, Item::sCmdReboot, QVariant()));
    // An existing attribute of the device is still not a command, and is reported in the same way
    // as a name that does not exist.
    QVERIFY(!device.SendCommand({}, Item::sRfChannel, 3));
    QVERIFY(!device.SendCommand({}, QStringLiteral("cmdSelfDestruct"), QVariant()));
    QVERIFY(!device.SendCommand({}, Item::sCmdNetworkSettings, QVariantMap({{"ipAddress", "x"}})));
    QCOMPARE(log.Count(QStringLiteral("Cannot send MIVO TCP Gateway nested command attributes")), 1);
    QCOMPARE(log.Count(QStringLiteral("Unknown MIVO TCP Gateway command - rfChannel")), 1);
    QCOMPARE(log.Count(QStringLiteral("Unknown MIVO TCP Gateway command - cmdSelfDestruct")), 1);
    // A reboot behind them is all that goes out.
    QVERIFY(device.SendCommand({}, Item::sCmdReboot, QVariant()));
    // Any datagram from the refused calls would have been sent ahead of this reboot; network
    // settings that slipped through would then fail the command check below.
    QTRY_COMPARE(listener.SentCopies().size(), int(K7V::Utils::GetNetworkInterfaces().size()));
    QTest::qWait(200);
    for (const QNetworkDatagram &datagram : listener.SentCopies())
    {
        unsigned short transactionId = 0;
        QByteArray payload;
        QCOMPARE(CommandOf(datagram, transactionId, payload), Broadcast::Reboot);
    }
}

void TestTcpGatewayDevice::eightGatewaysStartConcurrentlyOnThePool()
{
    constexpr int nGateways = 8;
    // Eight starts at once on a busy machine may wait longer than a gateway's usual half second for
    // an answer; each must succeed here, and on the fake gateway's clock each waits for its answer.
    FakeTcpGateway gateway(
        [](GatewayScript &script, int index) { script.metrics.serialNumber = quint16(1000 + index); });
    // Captured here because currentThread() inside the pool's lambda would name the worker.
    QThread *const pMainThread = QThread::currentThread();

    QMutex mutex;
    QList<std::pair<bool, QSharedPointer<TcpGatewayDevice>>> results;
    QThreadPool pool;
    // Allows all eight at once, even on a machine with fewer cores, where the pool's default limit
    // would make some starts wait their turn.
    pool.setMaxThreadCount(nGateways);
    for (int i = 0; i < nGateways; ++i)
    {
        // Locals are captured by reference, so they must outlive the workers, which waitForDone()
        // ensures; `i` is copied because the loop goes on changing it. The device is created
        // inside the worker so that it belongs to the thread that runs Init, and moveToThread()
        // has to be called from that same thread.
        pool.start([&, i]() {
            auto pDevice = QSharedPointer<TcpGatewayDevice>::create(
                DiscoveredGatewayConnector(gateway.Port(), QString::number(i)));
            pDevice->SetClock(gateway.Clock());
            const bool bOk = pDevice->Init();
            // As the controller does: the device continues on the controller's thread.
            pDevice->moveToThread(pMainThread);
            QMutexLocker locker(&mutex);
            results.append({bOk, pDevice});
        });
    }
    // Polling keeps this thread's events running, and the fake gateway answers from here. Blocking
    // in waitForDone() first would leave the workers waiting for answers that nobody sends.
    QTRY_COMPARE_WITH_TIMEOUT(
        [&]() {
            QMutexLocker locker(&mutex);
            return int(results.size());
        }(),
        nGateways, 120000);
    // A result is appended before its worker has quite ended. After this call no worker touches
    // the locals any more, so the results can be read without the lock.
    pool.waitForDone();

    QSet<QString> ids;
    for (const auto &[bOk, pDevice] : results)
    {
        QVERIFY(bOk);
        ids.insert(pDevice->GetId());
        QCOMPARE(pDevice->thread(), pMainThread);
    }
    // Serials follow the order of connection, not the loop index, so the ids are checked as a set:
    // 1000 to 1007, each once.
    QCOMPARE(ids.size(), nGateways);
    for (int i = 0; i < nGateways; ++i)
        QVERIFY(ids.contains(QString::number(1000 + i)));

    // Every packet of every gateway carried its own transaction id.
    QSet<int> transactionIds;
    int packets = 0;
    for (int i = 0; i < gateway.ConnectionCount(); ++i)
        for (const auto &packet : gateway.Script(i).ApplicationPackets())
        {
            transactionIds.insert(packet.transactionId);
            ++packets;
        }
    // Two start queries per gateway make 16 packets. They are counted before IsConnected() below
    // sends further ones, and 16 distinct ids show that concurrent starts do not draw the same
    // number from the shared counter.
    QCOMPARE(packets, 2 * nGateways);
    QCOMPARE(transactionIds.size(), packets);

    // The moved devices keep working on this thread.
    for (const auto &[bOk, pDevice] : results)
        QVERIFY(pDevice->IsConnected());
    for (const auto &[bOk, pDevice] : results)
        pDevice->Close();
}

// Provides a QCoreApplication, which the sockets' event handling needs, without requiring a
// display. The moc output is included because the Q_OBJECT class is declared in this source file
// rather than in a header.
QTEST_GUILESS_MAIN(TestTcpGatewayDevice)
#include "tst_tcpgatewaydevice.moc"
