// The simulated installation as a program: it announces itself, answers discovery from each
// gateway's TCP port and ends cleanly on SIGTERM.
#include "GatewayDevicePayload.h"
#include "GatewayPacketBuilder.h"
#include "GatewayPacketParser.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QProcess>
#include <QUdpSocket>
#include <QtTest>

#include <csignal>

using namespace K7V::Mivo;
using BroadcastConfigReply_t = GatewayDevicePayload::Packet::Payload::BroadcastConfigReply_t;

class TessaphonSimTest : public QObject
{
    Q_OBJECT

private slots:
    void announcesAnswersAndEndsOnSigterm()
    {
        TESS_REQUIRE_SANDBOX();
        QUdpSocket listener;
        QVERIFY(listener.bind(QHostAddress::AnyIPv4, 20790, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint));

        QProcess simulator;
        simulator.start(QStringLiteral(TESS_SIM_PATH), {"--gateways", "2", "--transmitters", "3"});
        QVERIFY(simulator.waitForStarted(30000));
        QByteArray out;
        QElapsedTimer timer;
        timer.start();
        while (!out.contains('\n') && timer.elapsed() < 60000)
        {
            simulator.waitForReadyRead(100);
            out += simulator.readAllStandardOutput();
        }
        QCOMPARE(out, QByteArray("ready: 2 gateways, 3 transmitters\n"));

        QUdpSocket sender;
        const QByteArray query = GatewayPacketBuilder::BuildBroadcastConfigQueryPacket(7);
        // A unicast reaches one of the sockets that share the port; the sandbox's broadcast reaches all.
        QCOMPARE(sender.writeDatagram(query, QHostAddress(QStringLiteral("192.168.0.255")), 20789), query.size());
        QMap<quint16, quint32> serialByPort;
        timer.restart();
        while (serialByPort.size() < 2 && timer.elapsed() < 30000)
        {
            listener.waitForReadyRead(50);
            while (listener.hasPendingDatagrams())
            {
                const QNetworkDatagram datagram = listener.receiveDatagram();
                GatewayDevicePayload::Broadcast::CommandId_e command{};
                unsigned short transactionId = 0;
                QByteArray payload;
                if (GatewayPacketParser::ParseBroadcastPacket(datagram.data(), command, transactionId, payload))
                    serialByPort.insert(quint16(datagram.senderPort()), BroadcastConfigReply_t(payload).serialNumber);
            }
        }
        QCOMPARE(serialByPort, (QMap<quint16, quint32>{{3022, 1001}, {3023, 1002}}));

        ::kill(pid_t(simulator.processId()), SIGTERM);
        QVERIFY(simulator.waitForFinished(30000));
        QCOMPARE(simulator.exitStatus(), QProcess::NormalExit);
        QCOMPARE(simulator.exitCode(), 0);
    }

    void refusesToRunOutsideTheSandbox()
    {
        if (TestSupport::InNetworkSandbox())
            QSKIP("inside the sandbox");
        QProcess simulator;
        simulator.start(QStringLiteral(TESS_SIM_PATH), {});
        QVERIFY(simulator.waitForFinished(30000));
        QCOMPARE(simulator.exitCode(), 2);
    }
};

QTEST_GUILESS_MAIN(TessaphonSimTest)
#include "tst_tessaphonsim.moc"
