// The gateway and transmitter controllers wired as the transmitter store wires them, with a
// scripted gateway on 127.0.0.1 relaying the frames of transmitter 0x0102 and receiving what the
// host sends on air.

#include "GatewayScript.h"
#include "MivoDevicePayload.h"
#include "MivoGatewayDevice.h"
#include "MivoGatewayController.h"
#include "MivoTcpSocketConnector.h"
#include "MivoTransmitterController.h"
#include "TestSupport.h"
#include "TransmitterControllerTestSupport.h"
#include "Utils.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <memory>

#include <linux/sockios.h>
#include <sys/ioctl.h>

using namespace TxCtlTest;
using namespace K7V::Mivo::GatewayDevicePayload;
using ItemViewList_t = K7V::AttributeItem::ItemViewList_t;
using ConnectorItem = K7V::Mivo::TcpSocketConnector::Attributes::Item;

namespace
{
constexpr quint16 s_wTransmitter = 0x0102;
const QString s_sTransmitterId = QStringLiteral("258");
constexpr quint16 s_wLinkId = 0x2468;

/// One Mivo gateway on 127.0.0.1 in application mode: answers the host as GatewayScript does and
/// relays the transmitter frames the test gives it.
class ScriptedGateway
{
public:
    ScriptedGateway()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, [this]() {
            while (QTcpSocket *pSocket = m_server.nextPendingConnection())
            {
                m_pSocket = pSocket;
                QObject::connect(pSocket, &QTcpSocket::readyRead, pSocket, [this]() {
                    const QByteArray answer = m_script.Feed(m_pSocket->readAll());
                    if (!answer.isEmpty())
                        m_pSocket->write(answer);
                });
            }
        });
        m_server.listen(QHostAddress::LocalHost, 0);
        m_script.metrics.serialNumber = 4321;
    }

    quint16 Port() const { return m_server.serverPort(); }
    bool IsConnected() const { return m_pSocket && m_pSocket->state() == QAbstractSocket::ConnectedState; }

    /// Sends a TransmitterReplyMessage carrying the frame, as heard at `rssi`.
    void Relay(const QByteArray &frame, qint8 rssi = -55)
    {
        m_pSocket->write(
            K7V::Mivo::GatewayPacketBuilder::BuildTransmitterReplyMessagePacket(frame, ++m_wTransaction, rssi));
    }

    /// Hands everything written so far to the kernel and waits until the host's end has acknowledged
    /// it (it then lies in the host's socket), without the event loop.
    bool Flush()
    {
        while (m_pSocket->bytesToWrite() > 0)
            if (!m_pSocket->waitForBytesWritten(30000))
                return false;
        const auto fd = int(m_pSocket->socketDescriptor());
        int nUnacknowledged = 0;
        QElapsedTimer waited;
        waited.start();
        while (ioctl(fd, SIOCOUTQ, &nUnacknowledged) == 0 && nUnacknowledged > 0 && waited.elapsed() < 60000)
            QThread::msleep(1);
        return nUnacknowledged == 0;
    }

    /// The application packets received after the start-up exchange.
    QList<GatewayScript::Received_t> PacketsSince(int nFrom) const { return m_script.ApplicationPackets().mid(nFrom); }
    int PacketCount() const { return int(m_script.ApplicationPackets().size()); }

private:
    QTcpServer m_server;
    QTcpSocket *m_pSocket = nullptr;
    GatewayScript m_script;
    quint16 m_wTransaction = 0;
};

/// Both controllers wired like the transmitter store: gateway payloads to the transmitter
/// controller, transmitter payloads to the gateway controller, both queued.
struct Relay_t
{
    K7V::Mivo::GatewayController gateways;
    K7V::Mivo::TransmitterController transmitters;
    ScriptedGateway gateway;

    Relay_t()
    {
        QObject::connect(
            &gateways, &K7V::DeviceController::DevicePayloadAvailable, &transmitters,
            [this](K7V::DevicePayload::Ptr_t p) { transmitters.RequestSendDevicePayload(p); }, Qt::QueuedConnection);
        QObject::connect(
            &transmitters, &K7V::DeviceController::DevicePayloadAvailable, &gateways,
            [this](K7V::DevicePayload::Ptr_t p) { gateways.RequestSendDevicePayload(p); }, Qt::QueuedConnection);
    }

    /// Lets the gateway controller find the scripted gateway and waits until it is announced.
    bool Start()
    {
        QSignalSpy added(&gateways, &K7V::DeviceController::DeviceAdded);
        auto pConnector = K7V::Mivo::TcpSocketConnector::Ptr_t::create(QStringLiteral("4321"));
        pConnector->SetValues({{ConnectorItem::sIp, QStringLiteral("127.0.0.1")},
                               {ConnectorItem::sPort, gateway.Port()},
                               {ConnectorItem::sFirmwareVersionMajor, 1},
                               {ConnectorItem::sFirmwareVersionMinor, 10},
                               {ConnectorItem::sFirmwareVersionRevision, 4}});
        gateways.AddNewDevice(pConnector);
        return added.wait(60000) || added.count() == 1;
    }

    /// Mutes a group for s_nMarkerExpiry seconds, which the gateway gets as a kill and a load, and
    /// waits until the load has come: the gateway has then received everything the host sent before.
    bool SendMarker();
};

/// The frame inside a TransmitterLoadMessage: (expiry, frame).
QPair<int, QByteArray> LoadedFrame(const GatewayScript::Received_t &packet)
{
    if (packet.payload.size() < 2)
        return {-1, {}};
    return {quint8(packet.payload.at(1)), packet.payload.mid(2)};
}

/// The broadcast expiry of SendMarker's group mute, which no other request of these tests uses.
constexpr int s_nMarkerExpiry = 17;

/// The two packets SendMarker's request makes.
bool IsMarker(const QList<GatewayScript::Received_t> &packets)
{
    return packets.size() == 2 && packets.at(0).command == ApplicationMode::TransmitterMessageKill &&
           packets.at(1).command == ApplicationMode::TransmitterLoadMessage &&
           LoadedFrame(packets.at(1)).first == s_nMarkerExpiry;
}

bool Relay_t::SendMarker()
{
    const int nFrom = gateway.PacketCount();
    transmitters.RequestSetConfig(
        QStringLiteral("65280"),
        ItemViewList_t{{"muteMode", 1}, {"broadcastExpireTime", s_nMarkerExpiry}, {"sessionLinkId", s_wLinkId}});
    return QTest::qWaitFor(
        [&] {
            const auto packets = gateway.PacketsSince(nFrom);
            return std::any_of(packets.cbegin(), packets.cend(), [](const GatewayScript::Received_t &packet) {
                return packet.command == ApplicationMode::TransmitterLoadMessage &&
                       LoadedFrame(packet).first == s_nMarkerExpiry;
            });
        },
        60000);
}
} // namespace

class TestMivoTransmitterRelay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The gateway controller owns the discovery sockets, even when they stay idle.
        TESS_REQUIRE_SANDBOX();
        // The gateway is offered once: on a busy machine its start may wait longer than the usual
        // half second for each answer.
        K7V::Mivo::GatewayDevice::SetAnswerTimeoutMs(30000);
    }

    void cleanupTestCase()
    {
        K7V::Mivo::GatewayDevice::SetAnswerTimeoutMs(K7V::Mivo::GatewayDevice::s_nAnswerTimeoutMs);
    }

    void relayedHeartbeatsMakeOneTransmitterAndUpdateIt()
    {
        Relay_t relay;
        QVERIFY(relay.Start());
        QTRY_VERIFY(relay.gateway.IsConnected());
        QSignalSpy added(&relay.transmitters, &K7V::DeviceController::DeviceAdded);
        QSignalSpy updated(&relay.transmitters, &K7V::DeviceController::AttributesUpdated);

        relay.gateway.Relay(HeartbeatFrame(s_wTransmitter, SampleHeartbeat(1)));
        QTRY_COMPARE(added.count(), 1);
        QCOMPARE(added.at(0).at(0).toString(), QStringLiteral("mivoTransmitter"));
        QCOMPARE(added.at(0).at(1).toString(), s_sTransmitterId);

        for (quint16 counter = 2; counter <= 5; ++counter)
            relay.gateway.Relay(HeartbeatFrame(s_wTransmitter, SampleHeartbeat(counter, counter % 2)));
        const auto pTree = relay.transmitters.GetAttributes(s_sTransmitterId);
        QTRY_COMPARE(pTree->GetValue("heartbeatCounter").toUInt(), 5u);
        QCOMPARE(pTree->GetValue("muteMode").toUInt(), 1u);
        QCOMPARE(pTree->GetValue("inMivoRange").toBool(), true);
        QCOMPARE(pTree->GetValue("maxRssiGatewayId").toString(), QStringLiteral("4321"));
        QTRY_VERIFY(!updated.isEmpty());
        QCOMPARE(updated.last().at(1).toString(), s_sTransmitterId);

        // 1000 relays of random bytes, of frames from the host, from groups and from everyone.
        QRandomGenerator random(1234);
        for (int i = 0; i < 1000; ++i)
        {
            switch (i % 4)
            {
            case 0:
            case 1:
                relay.gateway.Relay(RandomGarbageFrame(random));
                break;
            case 2: {
                const quint16 sources[] = {0, 0xFF00, 0xFF0F, 0xFF10, 0xFFFF};
                relay.gateway.Relay(HeartbeatFrame(sources[random.bounded(5)], SampleHeartbeat(7)));
                break;
            }
            default: {
                // A well-formed heartbeat with one byte changed: a wrong checksum.
                QByteArray frame = HeartbeatFrame(quint16(1 + random.bounded(0xFEFF)), SampleHeartbeat(7));
                const int at = int(random.bounded(12, int(frame.size()) - 2));
                frame[at] = char(frame.at(at) ^ 0x5A);
                const quint16 crc = K7V::Utils::Crc16(frame.constData(), quint16(frame.size() - 2), 0);
                quint16 wrong = crc ^ 0x8001;
                if (wrong == 0xFFFF) // 0xFFFF is accepted without a check
                    wrong = crc ^ 0x8002;
                frame[frame.size() - 2] = char(wrong >> 8);
                frame[frame.size() - 1] = char(wrong & 0xFF);
                relay.gateway.Relay(frame);
                break;
            }
            }
        }
        // A heartbeat after the noise: once it is applied, all the noise has passed.
        relay.gateway.Relay(HeartbeatFrame(s_wTransmitter, SampleHeartbeat(9)));
        QTRY_COMPARE(pTree->GetValue("heartbeatCounter").toUInt(), 9u);
        QCOMPARE(added.count(), 1);
        QCOMPARE(relay.transmitters.GetDeviceIds(), QStringList{s_sTransmitterId});
    }

    void heartbeatsWaitingForTheThreadReachTheTransmitterAsTheNewestOne()
    {
        Relay_t relay;
        QVERIFY(relay.Start());
        QTRY_VERIFY(relay.gateway.IsConnected());
        QSignalSpy added(&relay.transmitters, &K7V::DeviceController::DeviceAdded);
        relay.gateway.Relay(HeartbeatFrame(s_wTransmitter, SampleHeartbeat(1)));
        QTRY_COMPARE(added.count(), 1);
        relay.gateway.Relay(HeartbeatFrame(s_wTransmitter, SampleHeartbeat(2)));
        const auto pTree = relay.transmitters.GetAttributes(s_sTransmitterId);
        QTRY_COMPARE(pTree->GetValue("heartbeatCounter").toUInt(), 2u);

        QSignalSpy relayed(&relay.gateways, &K7V::DeviceController::DevicePayloadAvailable);
        QSignalSpy updated(&relay.transmitters, &K7V::DeviceController::AttributesUpdated);
        // 300 heartbeats reach the host while its thread is held busy.
        constexpr quint16 nLast = 301;
        for (quint16 counter = 2; counter <= nLast; ++counter)
            relay.gateway.Relay(HeartbeatFrame(s_wTransmitter, SampleHeartbeat(counter, counter % 2)),
                                qint8(-40 - counter % 30));
        QVERIFY(relay.gateway.Flush());

        QTRY_COMPARE(pTree->GetValue("heartbeatCounter").toUInt(), uint(nLast));
        QVERIFY(TestSupport::RunPostedCalls());
        // Read in one go, they wait as one relay and reach the store as one report.
        QVERIFY2(relayed.count() <= 3, qPrintable(QString::number(relayed.count())));
        QVERIFY2(updated.count() <= 3, qPrintable(QString::number(updated.count())));
        QCOMPARE(pTree->GetValue("muteMode").toUInt(), uint(nLast % 2));
        QCOMPARE(pTree->GetValue("maxRssi").toInt(), -40 - nLast % 30);
    }

    void muteForOneTransmitterReachesTheGateway_data() { AddPlainAndSecuredRows(); }

    void muteForOneTransmitterReachesTheGateway()
    {
        QFETCH(bool, secured);
        Relay_t relay;
        QVERIFY(relay.Start());
        QTRY_VERIFY(relay.gateway.IsConnected());
        QSignalSpy added(&relay.transmitters, &K7V::DeviceController::DeviceAdded);
        relay.gateway.Relay(HeartbeatFrame(s_wTransmitter, SampleHeartbeat(1), s_wLinkId, secured));
        QTRY_COMPARE(added.count(), 1);
        relay.gateway.Relay(HeartbeatFrame(s_wTransmitter, SampleHeartbeat(2), s_wLinkId, secured));
        const auto pTree = relay.transmitters.GetAttributes(s_sTransmitterId);
        QTRY_COMPARE(pTree->GetValue("heartbeatCounter").toUInt(), 2u);
        QCOMPARE(pTree->GetValue("isSecured").toBool(), secured);

        const int nFrom = relay.gateway.PacketCount();
        relay.transmitters.RequestSetConfig(s_sTransmitterId,
                                            ItemViewList_t{{"muteMode", 1}, {"sessionLinkId", s_wLinkId}});
        QTRY_VERIFY(!relay.gateway.PacketsSince(nFrom).isEmpty());
        const auto packets = relay.gateway.PacketsSince(nFrom);
        QCOMPARE(packets.size(), 1);
        QCOMPARE(packets.at(0).command, ApplicationMode::TransmitterLoadMessage);
        const auto [expiry, frame] = LoadedFrame(packets.at(0));
        QCOMPARE(expiry, 30);
        const ParsedFrame_t f = ParseFrame(frame);
        QVERIFY(f.bParsed);
        QCOMPARE(f.command, CommandId_e::MuteModeSet);
        QCOMPARE(f.bSecured, secured);
        QCOMPARE(f.linkId, quint16(secured ? s_wLinkId : 0));
        QCOMPARE(qFromBigEndian<quint16>(frame.constData() + 8), s_wTransmitter);
        QCOMPARE(f.payload, QByteArray(1, '\x01'));
    }

    void groupRequestsReachTheGateway_data()
    {
        QTest::addColumn<ItemViewList_t>("items");
        QTest::addColumn<QList<int>>("commands");
        QTest::addColumn<int>("expiry");
        QTest::newRow("group mute: kill, then load for 10 s")
            << ItemViewList_t{{"muteMode", 1}, {"sessionLinkId", s_wLinkId}}
            << QList<int>{ApplicationMode::TransmitterMessageKill, ApplicationMode::TransmitterLoadMessage} << 10;
        QTest::newRow("group mute with expiry 300: clamped to 30")
            << ItemViewList_t{{"muteMode", 1}, {"broadcastExpireTime", 300}, {"sessionLinkId", s_wLinkId}}
            << QList<int>{ApplicationMode::TransmitterMessageKill, ApplicationMode::TransmitterLoadMessage} << 30;
        QTest::newRow("stop broadcast: kill only")
            << ItemViewList_t{{"stopBroadcast", true}, {"sessionLinkId", s_wLinkId}}
            << QList<int>{ApplicationMode::TransmitterMessageKill} << 0;
    }

    void groupRequestsReachTheGateway()
    {
        QFETCH(ItemViewList_t, items);
        QFETCH(QList<int>, commands);
        QFETCH(int, expiry);
        Relay_t relay;
        QVERIFY(relay.Start());
        QTRY_VERIFY(relay.gateway.IsConnected());

        const int nFrom = relay.gateway.PacketCount();
        relay.transmitters.RequestSetConfig(QStringLiteral("65280"), items);
        QTRY_COMPARE(relay.gateway.PacketsSince(nFrom).size(), commands.size());
        QVERIFY(relay.SendMarker());
        const auto packets = relay.gateway.PacketsSince(nFrom).mid(0, commands.size());
        QVERIFY(IsMarker(relay.gateway.PacketsSince(nFrom + int(commands.size()))));
        for (int i = 0; i < packets.size(); ++i)
            QCOMPARE(int(packets.at(i).command), commands.at(i));
        QCOMPARE(packets.at(0).payload, QByteArray("\xFF\xFF", 2));
        if (packets.size() < 2)
            return;
        const auto [loadedExpiry, frame] = LoadedFrame(packets.at(1));
        QCOMPARE(loadedExpiry, expiry);
        const ParsedFrame_t f = ParseFrame(frame);
        QVERIFY(f.bParsed);
        QCOMPARE(f.command, CommandId_e::MuteModeSet);
        QVERIFY(f.bSecured);
        QCOMPARE(f.linkId, s_wLinkId);
        QCOMPARE(qFromBigEndian<quint16>(frame.constData() + 8), quint16(0xFF00));
    }

    void requestForAnUnknownTransmitterSendsNothing()
    {
        Relay_t relay;
        QVERIFY(relay.Start());
        QTRY_VERIFY(relay.gateway.IsConnected());
        LogCapture log;
        const int nFrom = relay.gateway.PacketCount();
        relay.transmitters.RequestSetConfig(QStringLiteral("999"),
                                            ItemViewList_t{{"muteMode", 1}, {"sessionLinkId", s_wLinkId}});
        QCOMPARE(log.Count(QStringLiteral("Cannot set config attribute for a unknown device id - 999")), 1);
        QVERIFY(relay.SendMarker());
        QVERIFY(IsMarker(relay.gateway.PacketsSince(nFrom)));
    }
};

QTEST_GUILESS_MAIN(TestMivoTransmitterRelay)
#include "tst_mivotransmitterrelay.moc"
