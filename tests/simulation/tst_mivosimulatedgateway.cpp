/*
 * Runs simulated gateways against real TCP and UDP sockets and compares the bytes that come back.
 * In the first class, requests go in as packets on a connected client, as discovery datagrams or
 * as payloads given to the gateway, and results come out as packets, answer datagrams or emitted
 * payloads. The second class covers how settings and the device id shape start-up, and the third
 * works through the controller, which adds, removes and feeds several gateways. Ports are fixed
 * and reused, so each test has to release its gateways before the next starts, and a gateway must
 * have taken a client in before anything is relayed to it.
 */
#include "GatewayPacketBuilder.h"
#include "GatewayPacketParser.h"
#include "MivoSimulatedGatewayController.h"
#include "MivoSimulatedGatewayDevice.h"
#include "TestSupport.h"
#include "TransmitterPacketBuilder.h"

#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QThread>
#include <QUdpSocket>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

using namespace K7V;
using Gateway = K7V::Mivo::SimulatedGatewayDevice;
using Response_t = SimulatedDeviceController::Response_t;
using ResponseCode_e = SimulatedDeviceController::ResponseCode_e;
using Config_t = Mivo::GatewayDevicePayload::Packet::Payload::Config_t;
using BroadcastConfigSet_t = Mivo::GatewayDevicePayload::Packet::Payload::BroadcastConfigSet_t;
using BroadcastConfigReply_t = Mivo::GatewayDevicePayload::Packet::Payload::BroadcastConfigReply_t;
using Mivo::GatewayPacketBuilder;

namespace
{
// Ten bytes, as the 0A says: transaction id 12 34 at offset 4, command 00 1E at offset 6 and the
// CRC in the last two. The 53-byte answer carries the same id and command 00 1F.
const QByteArray s_configQuery = TestSupport::Hex("02 00 0A 02 12 34 00 1E 51 72");

/// Reads from the client until `count` bytes arrived or 30 seconds passed.
QByteArray ReadAtLeast(QTcpSocket &socket, qsizetype count)
{
    // The result can be longer than `count`, because each read takes all there is, or shorter
    // after a timeout. Callers therefore compare the size before they look at the content.
    QByteArray bytes = socket.readAll();
    QElapsedTimer timer;
    timer.start();
    while (bytes.size() < count && timer.elapsed() < 30000)
    {
        socket.waitForReadyRead(50);
        // Waiting on the client socket alone serves only that socket. Objects that live on this
        // thread, such as a gateway created by a test, get their events here.
        QCoreApplication::processEvents();
        bytes += socket.readAll();
    }
    return bytes;
}

/// Whatever arrives within `ms`.
QByteArray ReadFor(QTcpSocket &socket, int ms)
{
    // Unlike ReadAtLeast this uses up the whole time, so an empty result means silence for all of
    // `ms`. Bytes left over from an earlier exchange would count too, so callers read expected
    // answers in full first.
    QByteArray bytes;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
    {
        socket.waitForReadyRead(20);
        QCoreApplication::processEvents();
        bytes += socket.readAll();
    }
    return bytes;
}

/// The datagrams that reach the discovery answer port within `ms`, or until there are `enough`.
QList<QNetworkDatagram> AnswersFor(QUdpSocket &listener, int ms, qsizetype enough = -1)
{
    // A negative `enough` turns the early exit off, which is what a check for no answer needs.
    // With a limit the list can still end up longer than `enough`, since the inner loop empties
    // the socket before the count is tested again.
    QList<QNetworkDatagram> datagrams;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms && (enough < 0 || datagrams.size() < enough))
    {
        listener.waitForReadyRead(20);
        QCoreApplication::processEvents();
        while (listener.hasPendingDatagrams())
            datagrams.append(listener.receiveDatagram());
    }
    return datagrams;
}

// Replaces the last two bytes, high byte first: 0x1234 ends the datagram in 12 34. The parameter
// is a copy, so the caller's query stays intact for further rows. The datagram must have at least
// two bytes.
QByteArray WithCrc(QByteArray datagram, quint16 crc)
{
    datagram[datagram.size() - 2] = char(crc >> 8);
    datagram[datagram.size() - 1] = char(crc & 0xFF);
    return datagram;
}

// Drops the 8 header bytes and the 2 CRC bytes, so a 53-byte config answer leaves 43 and a 20-byte
// metrics answer leaves 10. Callers check the packet size first, because under 10 bytes the length
// passed to mid() turns negative.
QByteArray Payload(const QByteArray &packet)
{
    return packet.mid(8, packet.size() - 10);
}
} // namespace

// Every test here, and every data row, gets a fresh gateway on port 3022 with one client already
// taken in, so the bodies can write or relay at once.
class MivoSimulatedGatewayTest : public QObject
{
    Q_OBJECT

private:
    Gateway::Ptr_t m_pGateway;
    std::unique_ptr<QTcpSocket> m_pClient;
    // Payloads the gateway emitted for other devices, in order of arrival. Emptied in init() so
    // that a row counts only its own.
    QList<DevicePayload::Ptr_t> m_payloads;

private slots:
    // The order matters: the gateway has to listen before the client connects, and the signal has
    // to be connected before any packet can cause a payload.
    void init()
    {
        TESS_REQUIRE_SANDBOX();
        m_pGateway = Gateway::Ptr_t::create(QStringLiteral("1001"), QVariantMap{{"deviceId", "1001"}});
        QVERIFY(m_pGateway->Init());
        m_payloads.clear();
        connect(m_pGateway.data(), &Device::DevicePayloadAvailable, this,
                [this](DevicePayload::Ptr_t pPayload) { m_payloads.append(pPayload); });
        m_pClient = std::make_unique<QTcpSocket>();
        m_pClient->connectToHost(QStringLiteral("192.168.0.2"), 3022);
        QVERIFY(m_pClient->waitForConnected(30000));
        // A client counts as connected once the system has finished the handshake, which can be
        // before the server has accepted the socket. Waiting for the socket id keeps a test from
        // relaying while the gateway still has no client.
        QTRY_COMPARE(m_pGateway->GetConnector().staticCast<K7V::TcpServerConnector>()->GetSocketIdList().size(), 1);
    }

    // Runs also after a test that stopped at a failed check, which frees port 3022 for the next
    // init(). The null check covers a run in which no gateway was made.
    void cleanup()
    {
        m_pClient.reset();
        if (m_pGateway)
            m_pGateway->Close();
        m_pGateway.reset();
    }

    // Test functions run in the order they are declared and this one relays before the others do.
    // Gateways share their id sequence, as a later test checks, so ids 1, 2 and 3 can be expected
    // only while it stays ahead of the other relaying tests.
    void relayedHeartbeatsCountFromOne()
    {
        const QByteArray frame(98, '\x03');
        for (int i = 0; i < 3; ++i)
        {
            auto pPayload = DevicePayload::Ptr_t::create();
            pPayload->nKind = 3;
            pPayload->data = frame;
            m_pGateway->RequestSendDevicePayload(pPayload);
        }
        // A relayed packet has 112 bytes: the id at offset 4, the command at 6, the RSSI at 9 and
        // the 98-byte frame from 10 to 107, followed by four more that end in the CRC.
        const QByteArray bytes = ReadAtLeast(*m_pClient, 3 * 112);
        QCOMPARE(bytes.size(), 3 * 112);
        for (int i = 0; i < 3; ++i)
        {
            const QByteArray packet = bytes.mid(i * 112, 112);
            // The expected id is built as four hex digits, so i = 0 gives "0001" and the bytes 00
            // 01.
            QCOMPARE(packet.mid(4, 2), QByteArray::fromHex(QByteArray::number(i + 1, 16).rightJustified(4, '0')));
            QCOMPARE(packet.mid(6, 2), TestSupport::Hex("00 4C"));
            // The RSSI is a signed byte: E2 reads as -30 and F6 as -10. Without the cast to qint8
            // the range check could not be relied on, as char may be unsigned.
            const auto rssi = qint8(packet.at(9));
            QVERIFY(rssi >= -30 && rssi <= -10);
            QCOMPARE(packet.mid(10, 98), frame);
        }
    }

    // Both ends and all 21 whole values from -30 to -10 must turn up. If the values are drawn
    // evenly, 2000 relays make a missing one practically impossible, so a failure points to the
    // range and not to chance.
    void relayedRssiCoversItsWholeRange()
    {
        constexpr int nRelays = 2000;
        auto pPayload = DevicePayload::Ptr_t::create();
        pPayload->nKind = 3;
        pPayload->data = QByteArray(98, '\x03');
        for (int i = 0; i < nRelays; ++i)
            m_pGateway->RequestSendDevicePayload(pPayload);
        const QByteArray bytes = ReadAtLeast(*m_pClient, nRelays * 112);
        // Checked before the loop because the fixed offsets below index straight into the bytes,
        // and because begin() and rbegin() need a set that is not empty.
        QCOMPARE(bytes.size(), nRelays * 112);
        std::set<int> seen;
        for (int i = 0; i < nRelays; ++i)
            seen.insert(qint8(bytes.at(i * 112 + 9)));
        QCOMPARE(*seen.begin(), -30);
        QCOMPARE(*seen.rbegin(), -10);
        QCOMPARE(seen.size(), size_t(21));
    }

    // Four gateways relay one frame each and their ids must be neighbours. The three extra ones
    // take ids 1002 to 1004 and ports 3023 to 3025, next to the gateway from init().
    void gatewaysRelayingAtOnceShareOneSequence()
    {
        std::vector<Gateway::Ptr_t> others;
        std::vector<std::unique_ptr<QTcpSocket>> clients;
        for (int i = 1; i <= 3; ++i)
        {
            const QString sId = QString::number(1001 + i);
            others.push_back(Gateway::Ptr_t::create(sId, QVariantMap{{"deviceId", sId}, {"port", 3022 + i}}));
            QVERIFY(others.back()->Init());
            clients.push_back(std::make_unique<QTcpSocket>());
            clients.back()->connectToHost(QStringLiteral("192.168.0.2"), quint16(3022 + i));
            QVERIFY(clients.back()->waitForConnected(30000));
            // An answer shows the gateway has taken the connection in.
            clients.back()->write(s_configQuery);
            // Reading the whole answer also empties the client, so that the next 112 bytes it
            // receives are the relayed packet alone.
            QCOMPARE(ReadAtLeast(*clients.back(), 53).size(), 53);
        }
        auto pPayload = DevicePayload::Ptr_t::create();
        pPayload->nKind = 3;
        pPayload->data = QByteArray(98, '\x03');
        QList<quint16> ids;
        m_pGateway->RequestSendDevicePayload(pPayload);
        for (const Gateway::Ptr_t &pOther : others)
            pOther->RequestSendDevicePayload(pPayload);
        ids.append(qFromBigEndian<quint16>(ReadAtLeast(*m_pClient, 112).constData() + 4));
        for (const auto &pClient : clients)
        {
            const QByteArray packet = ReadAtLeast(*pClient, 112);
            QCOMPARE(packet.size(), 112);
            ids.append(qFromBigEndian<quint16>(packet.constData() + 4));
        }
        // Sorting makes the check independent of which gateway drew which id. Ids such as 10, 11,
        // 12, 13 pass, while gateways that each kept a count of their own would produce repeats
        // and fail.
        std::sort(ids.begin(), ids.end());
        for (qsizetype i = 1; i < ids.size(); ++i)
            QCOMPARE(ids.at(i), quint16(ids.at(i - 1) + 1));
        for (const Gateway::Ptr_t &pOther : others)
            pOther->Close();
    }

    void queriesAreAnsweredFromTheAttributes()
    {
        m_pClient->write(s_configQuery);
        const QByteArray config = ReadAtLeast(*m_pClient, 53);
        QCOMPARE(config.size(), 53);
        QCOMPARE(config.left(8), TestSupport::Hex("02 00 35 02 12 34 00 1F"));
        // The name fills 32 bytes, padded with zeros. The 11 bytes after it start with channel 0E,
        // which is 14, and hold 255, 0, 0, 1, 30 (00 1E), 45 (00 2D) and 1, the last seven being
        // the values configSetStoresAndAnswers sends as well.
        QCOMPARE(Payload(config),
                 QByteArray("KH-SIM").leftJustified(32, '\0') + TestSupport::Hex("0E FF 00 00 00 01 00 1E 00 2D 01"));

        m_pClient->write(Mivo::GatewayPacketBuilder::BuildMetricsQueryPacket(0x0102));
        const QByteArray metrics = ReadAtLeast(*m_pClient, 20);
        QCOMPARE(metrics.size(), 20);
        QCOMPARE(metrics.mid(4, 2), TestSupport::Hex("01 02"));
        // 63 is 99 and 03 E9 is 1001, the gateway's device id.
        QCOMPARE(Payload(metrics), TestSupport::Hex("63 63 63 00 03 E9 00 00 00 00"));
    }

    // TCP keeps no packet borders, so the gateway has to find them itself, both when two queries
    // arrive together (53 + 20 = 73 bytes of answers) and when one arrives in pieces.
    void packetsAreAnsweredHoweverTheyAreSplit()
    {
        const QByteArray both = s_configQuery + Mivo::GatewayPacketBuilder::BuildMetricsQueryPacket(7);
        m_pClient->write(both);
        QCOMPARE(ReadAtLeast(*m_pClient, 73).size(), 73);

        // The cuts fall after the first byte, in the middle of the transaction id and just before
        // the last CRC byte of the ten-byte query.
        for (int cut : {1, 5, 9})
        {
            m_pClient->write(s_configQuery.left(cut));
            m_pClient->flush();
            // The pause shows that an incomplete packet gets no answer, and it also makes the two
            // parts reach the gateway separately. Without it they could be joined on the way and
            // the split would go untested.
            QCOMPARE(ReadFor(*m_pClient, 150).size(), 0);
            m_pClient->write(s_configQuery.mid(cut));
            QCOMPARE(ReadAtLeast(*m_pClient, 53).size(), 53);
        }
    }

    void configSetStoresAndAnswers()
    {
        QSignalSpy updated(m_pGateway.data(), &Device::AttributesUpdated);
        // Only the channel differs from what the gateway starts with, 3 in place of 14, so exactly
        // one attribute may be reported as changed.
        const Config_t config(QStringLiteral("KH-SIM"), 3, 255, 0, 0, 1, 30, 45, 1);
        m_pClient->write(Mivo::GatewayPacketBuilder::BuildConfigSetPacket(&config, 0x4242));
        const QByteArray reply = ReadAtLeast(*m_pClient, 53);
        QCOMPARE(reply.size(), 53);
        QCOMPARE(reply.mid(4, 2), TestSupport::Hex("42 42"));
        // Offset 40 is the channel: 8 header bytes and then the 32-byte name.
        QCOMPARE(quint8(reply.at(8 + 32)), quint8(3));
        // The reply on the socket and the signal are separate results, so having read the reply
        // does not prove that the signal has arrived. The third signal argument holds the changed
        // items.
        QTRY_COMPARE(updated.count(), 1);
        const auto changes = updated.at(0).at(2).value<AttributeItem::ItemViewList_t>();
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.at(0).sItem, QStringLiteral("rfChannel"));

        // A short one changes nothing and is not answered.
        QByteArray shortSet = Mivo::GatewayPacketBuilder::BuildApplicationModePacket(
            Mivo::GatewayDevicePayload::ApplicationMode::CommandId_e::ConfigSet,
            reinterpret_cast<const unsigned char *>("\x01\x02\x03"), 3, 9);
        // Its payload is 3 bytes where a full config has 43. The channel must still be 3
        // afterwards, the value stored by the complete packet before it.
        m_pClient->write(shortSet);
        QCOMPARE(ReadFor(*m_pClient, 200).size(), 0);
        QCOMPARE(m_pGateway->GetValue(QStringLiteral("rfChannel")).toUInt(), 3u);
    }

    // The first three rows expect an answer and the others silence. `ip` and `dhcp` matter only
    // for answered rows, as the test returns before using them otherwise.
    void discoveryDatagramsAreAnsweredFromTheTcpServer_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<int>("dhcp");
        const QByteArray query = GatewayPacketBuilder::BuildBroadcastConfigQueryPacket(7);
        // The MAC is in capitals here while the reply is expected in small letters, so the row
        // also requires that the comparison ignores case.
        const BroadcastConfigSet_t own(QStringLiteral("AA:BB:CC:DD:EE:FF"), QHostAddress("10.0.0.5").toIPv4Address(),
                                       QHostAddress("255.0.0.0").toIPv4Address(), 0, 0, 2, QStringLiteral("Stage"));
        const BroadcastConfigSet_t other(QStringLiteral("02:00:00:00:00:01"), QHostAddress("10.0.0.6").toIPv4Address(),
                                         0, 0, 0, 0, QStringLiteral("Other"));
        QTest::newRow("query") << query << true << "192.168.0.2" << 0;
        QTest::newRow("query, CRC FFFF") << WithCrc(query, 0xFFFF) << true << "192.168.0.2" << 0;
        QTest::newRow("set for its MAC") << GatewayPacketBuilder::BuildBroadcastConfigSetPacket(&own, 7) << true
                                         << "10.0.0.5" << 1;
        QTest::newRow("set for another MAC")
            << GatewayPacketBuilder::BuildBroadcastConfigSetPacket(&other, 7) << false << QString() << 0;
        QTest::newRow("reboot") << GatewayPacketBuilder::BuildBroadcastRebootPacket(7) << false << QString() << 0;
        QTest::newRow("bad CRC") << WithCrc(query, 0x1234) << false << QString() << 0;
        QTest::newRow("12 bytes") << query.left(12) << false << QString() << 0;
    }

    // Sends one datagram to port 20789 and listens on 20790 for the answer, which must leave from
    // port 3022, the port of the TCP server.
    void discoveryDatagramsAreAnsweredFromTheTcpServer()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(bool, answered);
        QFETCH(QString, ip);
        QFETCH(int, dhcp);
        QUdpSocket listener;
        // Bound before anything is sent, because a datagram that finds no listener is lost.
        QVERIFY(listener.bind(QHostAddress::AnyIPv4, 20790, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint));
        QUdpSocket sender;
        QCOMPARE(sender.writeDatagram(datagram, QHostAddress(QStringLiteral("192.168.0.2")), 20789), datagram.size());

        // An expected answer ends the wait as soon as it arrives and has 30 seconds to do so.
        // Silence can only be shown by waiting, so those rows always take the full 300 ms.
        const QList<QNetworkDatagram> answers = answered ? AnswersFor(listener, 30000, 1) : AnswersFor(listener, 300);
        if (!answered)
        {
            QVERIFY(answers.isEmpty());
            // A datagram that gets no answer must not have changed the stored address either. This
            // matters most for the set meant for another MAC, which carries a new one.
            QCOMPARE(m_pGateway->GetValue(QStringLiteral("ethernetIpAddress")).toString(),
                     QStringLiteral("192.168.0.2"));
            return;
        }
        QVERIFY(!answers.isEmpty());
        const QNetworkDatagram &answer = answers.first();
        QCOMPARE(answer.data().size(), 96);
        QCOMPARE(answer.senderAddress(), QHostAddress(QStringLiteral("192.168.0.2")));
        QCOMPARE(answer.senderPort(), 3022);
        Mivo::GatewayDevicePayload::Broadcast::CommandId_e command{};
        unsigned short transactionId = 0;
        QByteArray payload;
        QVERIFY(Mivo::GatewayPacketParser::ParseBroadcastPacket(answer.data(), command, transactionId, payload));
        QCOMPARE(command, Mivo::GatewayDevicePayload::Broadcast::CommandId_e::ConfigReply);
        // The id of the request comes back in the reply, which lets a sender match the two.
        QCOMPARE(transactionId, quint16(7));
        const BroadcastConfigReply_t reply(payload);
        QCOMPARE(reply.macAddress, QStringLiteral("aa:bb:cc:dd:ee:ff"));
        QCOMPARE(QHostAddress(reply.ipAddress).toString(), ip);
        QCOMPARE(int(reply.useDhcp), dhcp);
        QCOMPARE(reply.serialNumber, 1001u);
        QCOMPARE(reply.productId, quint16(99));
        QCOMPARE(reply.modelName, QStringLiteral("MIVO SimGateway"));
        QCOMPARE(reply.firmwareVersionMajor, quint8(99));
        QCOMPARE(reply.hardwareVersion, quint8(99));
        // Rows that only query see the starting address, and the set row sees its new one, so the
        // address tells which other values to expect.
        if (ip == QStringLiteral("192.168.0.2"))
        {
            QCOMPARE(QHostAddress(reply.subnetMask).toString(), QStringLiteral("255.255.255.0"));
            QCOMPARE(QHostAddress(reply.gatewayIp).toString(), QStringLiteral("192.168.0.1"));
            QCOMPARE(reply.name, QStringLiteral("KH-SIM"));
        }
        else
        {
            QCOMPARE(reply.name, QStringLiteral("Stage"));
            // The TCP server stays where it was.
            m_pClient->write(s_configQuery);
            QCOMPARE(ReadAtLeast(*m_pClient, 53).size(), 53);
        }
    }

    // All 30 datagrams are sent before this thread handles events again, so they can pile up at
    // the gateway. A reader that took one datagram for each notification could leave the rest
    // lying there.
    void everyDatagramOfABurstIsAnswered()
    {
        QUdpSocket listener;
        QVERIFY(listener.bind(QHostAddress::AnyIPv4, 20790, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint));
        QUdpSocket sender;
        constexpr int nBurst = 30;
        for (int i = 1; i <= nBurst; ++i)
        {
            const QByteArray query = GatewayPacketBuilder::BuildBroadcastConfigQueryPacket(quint16(i));
            QCOMPARE(sender.writeDatagram(query, QHostAddress(QStringLiteral("192.168.0.2")), 20789), query.size());
        }
        // Each query has its own id, 1 to 30, and the set keeps an id once. As collecting stops
        // when 30 answers are in, one query answered twice would leave fewer ids and fail the
        // comparison.
        std::set<unsigned short> answered;
        for (const QNetworkDatagram &answer : AnswersFor(listener, 60000, nBurst))
        {
            Mivo::GatewayDevicePayload::Broadcast::CommandId_e command{};
            unsigned short transactionId = 0;
            QByteArray payload;
            if (Mivo::GatewayPacketParser::ParseBroadcastPacket(answer.data(), command, transactionId, payload))
                answered.insert(transactionId);
        }
        QCOMPARE(answered.size(), size_t(nBurst));
    }

    // Only a frame for a single transmitter names a target. The group address FF00 (65280) and the
    // address for all, FFFF (65535), leave the target list empty, which the controller test uses
    // to reach every device.
    void loadedFramesGoToTheirTransmitter_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QString>("peer");
        QTest::addColumn<QStringList>("targets");
        using Builder = Mivo::TransmitterPacketBuilder;
        QTest::newRow("one transmitter") << Builder::BuildMuteModeSetPacket(1, 0, 1001, 1, 0, true) << "1001"
                                         << QStringList{"1001"};
        QTest::newRow("group 1") << Builder::BuildMuteModeSetPacket(1, 0, 0xFF00, 1, 0, true) << "65280"
                                 << QStringList{};
        QTest::newRow("everyone") << Builder::BuildMuteModeSetPacket(1, 0, 0xFFFF, 1, 0, false) << "65535"
                                  << QStringList{};
        // Changes the first byte of an otherwise valid frame. The empty peer tells the test to
        // expect neither a payload nor an answer.
        QByteArray typeOne = Builder::BuildMuteModeSetPacket(1, 0, 1001, 1, 0, false);
        typeOne[0] = 1;
        QTest::newRow("frame type 1") << typeOne << QString() << QStringList{};
    }

    void loadedFramesGoToTheirTransmitter()
    {
        QFETCH(QByteArray, frame);
        QFETCH(QString, peer);
        QFETCH(QStringList, targets);
        // The 30 given here comes back as the second byte, 1E, of the emitted payload, after the
        // lead byte 01 and before the unchanged frame.
        m_pClient->write(Mivo::GatewayPacketBuilder::BuildTransmitterLoadMessagePacket(frame, 5, 30));
        if (peer.isEmpty())
        {
            QCOMPARE(ReadFor(*m_pClient, 200).size(), 0);
            QVERIFY(m_payloads.isEmpty());
            return;
        }
        QTRY_COMPARE(m_payloads.size(), 1);
        const DevicePayload::Ptr_t pPayload = m_payloads.at(0);
        QCOMPARE(pPayload->nKind, 1u);
        QCOMPARE(pPayload->sSourceId, QStringLiteral("1001"));
        QCOMPARE(pPayload->sPeerId, peer);
        QCOMPARE(pPayload->targetDeviceIds, targets);
        QCOMPARE(pPayload->data, QByteArray("\x01\x1E", 2) + frame);
        // Loading a frame is one-way: the gateway emits a payload and writes nothing back to the
        // client.
        QCOMPARE(ReadFor(*m_pClient, 100).size(), 0);
    }
};

class MivoSimulatedGatewaySettingsTest : public QObject
{
    Q_OBJECT

private slots:
    // Attributes and connector values are read before Init(), so they have to be in place once the
    // constructor returns.
    void settingsShapeTheEndpoints()
    {
        TESS_REQUIRE_SANDBOX();
        Gateway gateway(QStringLiteral("1010"), {{"deviceId", "1010"},
                                                 {"port", 3040},
                                                 {"macAddress", "02:00:00:00:03:f2"},
                                                 {"maxConnections", QVariant()},
                                                 {"networkInterface", "nosuch0"}});
        QCOMPARE(gateway.GetValue(QStringLiteral("ethernetMacAddress")).toString(),
                 QStringLiteral("02:00:00:00:03:f2"));
        QCOMPARE(gateway.GetValue(QStringLiteral("ethernetIpAddress")).toString(), QString());
        QCOMPARE(gateway.GetValue(QStringLiteral("serialNumber")).toString(), QStringLiteral("1010"));
        QCOMPARE(gateway.GetConnectorProtocol(), QStringLiteral("tcpServer"));
        // An invalid QVariant for "maxConnections" counts as not set and leaves the limit at 1.
        QCOMPARE(gateway.GetConnectorValue(QStringLiteral("maxConnections")).toUInt(), 1u);
        // Registered before Init() because that call is expected to log it, and the test fails if
        // the message never comes. An unknown interface costs the gateway its discovery answers
        // but not its start.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("answers cannot leave - 1010 - nosuch0")));
        QVERIFY(gateway.Init());
        QVERIFY(gateway.IsConnected());
        // An empty "ip": the server listens on every address.
        QTcpSocket client;
        client.connectToHost(QStringLiteral("127.0.0.1"), 3040);
        QVERIFY(client.waitForConnected(30000));
        gateway.Close();
        QVERIFY(!gateway.IsConnected());
    }

    // Without an id Init() has to refuse and log the reason, and the gateway must not report
    // itself as connected.
    void anEmptyIdDoesNotStart()
    {
        Gateway gateway(QString(), {});
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                               "Failed to initialize MIVO Simulated Gateway - Empty device id - "
                                               "mivoSimulatedGateway")));
        QVERIFY(!gateway.Init());
        QVERIFY(!gateway.IsConnected());
    }
};

class MivoSimulatedGatewayControllerTest : public QObject
{
    Q_OBJECT

private slots:
    // The first id is given as a number and the third as text, yet they must clash, so ids are
    // compared as text. The third request has a free port, which leaves the id as the only ground
    // for refusing it.
    void gatewaysRunOnThreadsOfTheirOwnUntilRemoved()
    {
        TESS_REQUIRE_SANDBOX();
        auto pController = std::make_unique<Mivo::SimulatedGatewayController>();
        QSignalSpy completed(pController.get(), &SimulatedDeviceController::OperationCompleted);
        pController->RequestAddDevice({{"deviceId", 1001}});
        pController->RequestAddDevice({{"deviceId", "1002"}, {"port", 3023}});
        pController->RequestAddDevice({{"deviceId", "1001"}, {"port", 3024}});
        QTRY_COMPARE(completed.count(), 3);
        QCOMPARE(completed.at(0).at(0).value<Response_t>().second,
                 QStringList{"Device added successfully - mivoSimulatedGateway - 1001"});
        QCOMPARE(completed.at(2).at(0).value<Response_t>().second,
                 QStringList{"Device id already in use - mivoSimulatedGateway - 1001"});

        QTcpSocket client;
        client.connectToHost(QStringLiteral("192.168.0.2"), 3023);
        QVERIFY(client.waitForConnected(30000));
        client.write(s_configQuery);
        QCOMPARE(ReadAtLeast(client, 53).size(), 53);

        pController->RequestRemoveDevice(QStringLiteral("1002"));
        QTRY_COMPARE(completed.count(), 4);
        QCOMPARE(completed.at(3).at(0).value<Response_t>().first, ResponseCode_e::Success);
        // The state is tested first because waitForDisconnected() returns false on a socket that
        // is already closed. Either way removing the gateway must have ended the client's
        // connection.
        QVERIFY(client.state() != QAbstractSocket::ConnectedState || client.waitForDisconnected(2000));
        QCOMPARE(pController->GetDeviceIds(), QStringList{"1001"});

        // Destroyed with a gateway still running: its thread ends, nothing leaks.
        pController.reset();
        QTcpSocket late;
        late.connectToHost(QStringLiteral("192.168.0.2"), 3022);
        // Gateway 1001 used the default port 3022. A connection made here would mean that
        // something still listens after the controller is gone.
        QVERIFY(!late.waitForConnected(500));
    }

    // Checks what each gateway relays and in which order when many requests are made without a
    // pause.
    void aBurstReachesEachGatewayWholeAndInOrder()
    {
        TESS_REQUIRE_SANDBOX();
        Mivo::SimulatedGatewayController controller;
        QSignalSpy completed(&controller, &SimulatedDeviceController::OperationCompleted);
        controller.RequestAddDevice({{"deviceId", "1001"}});
        controller.RequestAddDevice({{"deviceId", "1002"}, {"port", 3023}});
        QTRY_COMPARE(completed.count(), 2);
        QTcpSocket first;
        QTcpSocket second;
        first.connectToHost(QStringLiteral("192.168.0.2"), 3022);
        second.connectToHost(QStringLiteral("192.168.0.2"), 3023);
        QVERIFY(first.waitForConnected(30000));
        QVERIFY(second.waitForConnected(30000));
        // An answer shows each gateway's thread has taken its connection in: payloads handed on
        // before that would find no client.
        for (QTcpSocket *pClient : {&first, &second})
        {
            pClient->write(s_configQuery);
            QCOMPARE(ReadAtLeast(*pClient, 53).size(), 53);
        }

        // Frames 0..4 to every gateway, one for 1002 alone (named twice), a kind no gateway relays
        // and a null payload, all within one pass of the controller's loop.
        const auto frame = [](char tag) { return QByteArray(98, tag); };
        // Nothing in this loop handles events, so the requests follow each other directly. The
        // extra payloads go in after frame 2 to show that they keep their place among the frames
        // for all.
        for (char tag = 0; tag < 5; ++tag)
        {
            auto pPayload = DevicePayload::Ptr_t::create();
            pPayload->nKind = 3;
            pPayload->data = frame(tag);
            controller.RequestSendDevicePayload(pPayload);
            if (tag == 2)
            {
                auto pTargeted = DevicePayload::Ptr_t::create();
                pTargeted->nKind = 3;
                pTargeted->data = frame('T');
                pTargeted->targetDeviceIds = {"1002", "1002"};
                controller.RequestSendDevicePayload(pTargeted);
                auto pOtherKind = DevicePayload::Ptr_t::create();
                pOtherKind->nKind = 1;
                pOtherKind->data = frame('X');
                controller.RequestSendDevicePayload(pOtherKind);
                controller.RequestSendDevicePayload(DevicePayload::Ptr_t());
            }
        }
        // Reduces each 112-byte packet to the first byte of its frame, at offset 10, which is the
        // tag. A trailing piece shorter than a packet is left out.
        const auto tags = [](const QByteArray &bytes) {
            QByteArray seen;
            for (qsizetype offset = 0; offset + 112 <= bytes.size(); offset += 112)
                seen.append(bytes.at(offset + 10));
            return seen;
        };
        const QByteArray firstBytes = ReadAtLeast(first, 5 * 112);
        const QByteArray secondBytes = ReadAtLeast(second, 7 * 112);
        QCOMPARE(firstBytes.size(), 5 * 112);
        QCOMPARE(secondBytes.size(), 7 * 112);
        QCOMPARE(tags(firstBytes), QByteArray::fromHex("0001020304"));
        // 1002 relays the targeted frame twice because its id is listed twice, which makes 5 + 2 =
        // 7 packets. The length is given because the first tag is a zero byte, where a plain C
        // string would end.
        QCOMPARE(tags(secondBytes), QByteArray("\x00\x01\x02TT\x03\x04", 7));
    }
};

// Each test object lives in its own block and is destroyed before the next one runs. Combining the
// results with OR keeps any failure visible in the exit status, but the status is not a count: 1
// and 1 still give 1.
int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    int status = 0;
    {
        MivoSimulatedGatewayTest test;
        status |= QTest::qExec(&test, argc, argv);
    }
    {
        MivoSimulatedGatewaySettingsTest test;
        status |= QTest::qExec(&test, argc, argv);
    }
    {
        MivoSimulatedGatewayControllerTest test;
        status |= QTest::qExec(&test, argc, argv);
    }
    return status;
}

#include "tst_mivosimulatedgateway.moc"
