// The simulated installation as a program: it announces itself, answers discovery from each
// gateway's TCP port and ends cleanly on SIGTERM; the application's gateway controller loses its
// gateways while it is stopped and finds them again when it goes on.
#include "FtdiTestSupport.h"
#include "GatewayDevicePayload.h"
#include "GatewayPacketBuilder.h"
#include "GatewayPacketParser.h"
#include "MivoGatewayController.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QProcess>
#include <QUdpSocket>
#include <QtTest>

#include <csignal>
#include <unistd.h>

using namespace K7V::Mivo;
using BroadcastConfigReply_t = GatewayDevicePayload::Packet::Payload::BroadcastConfigReply_t;

namespace
{
/// The simulator the build made: named by CTest, else beside this test in the build tree.
QString SimulatorPath()
{
    const QString fromEnvironment = qEnvironmentVariable("TESS_SIM_PATH");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../../simulation/host/tessaphon-sim");
}

/// Starts the simulator with those arguments and waits for its first line of output.
QByteArray StartSimulator(QProcess &simulator, const QStringList &arguments)
{
    simulator.start(SimulatorPath(), arguments);
    if (!simulator.waitForStarted(30000))
        return {};
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    while (!out.contains('\n') && timer.elapsed() < 60000)
    {
        simulator.waitForReadyRead(100);
        out += simulator.readAllStandardOutput();
    }
    return out;
}
} // namespace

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
        QCOMPARE(StartSimulator(simulator, {"--gateways", "2", "--transmitters", "3"}),
                 QByteArray("ready: 2 gateways, 3 transmitters\n"));

        QUdpSocket sender;
        QElapsedTimer timer;
        const QByteArray query = GatewayPacketBuilder::BuildBroadcastConfigQueryPacket(7);
        // A unicast reaches one of the sockets that share the port; the sandbox's broadcast reaches all.
        QCOMPARE(sender.writeDatagram(query, QHostAddress(QStringLiteral("192.168.0.255")), 20789), query.size());
        QMap<quint16, quint32> serialByPort;
        timer.start();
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

    // --commands: each line is answered with how many of the transmitters it names were found; an
    // unknown command is told on the error output. A product the app cannot read is refused.
    void commandsSilenceAndWakeTransmitters()
    {
        TESS_REQUIRE_SANDBOX();
        QProcess simulator;
        QCOMPARE(StartSimulator(simulator, {"--gateways", "0", "--transmitters", "3", "--product", "3", "--commands"}),
                 QByteArray("ready: 0 gateways, 3 transmitters\n"));
        simulator.write("silence 4660 4662 4999\nwhistle 4660\nspeak 4662\n");
        QByteArray out;
        QElapsedTimer timer;
        timer.start();
        while (out.count('\n') < 2 && timer.elapsed() < 60000)
        {
            simulator.waitForReadyRead(100);
            out += simulator.readAllStandardOutput();
        }
        QCOMPARE(out, QByteArray("silenced: 2\nspeaking: 1\n"));
        ::kill(pid_t(simulator.processId()), SIGTERM);
        QVERIFY(simulator.waitForFinished(30000));
        QCOMPARE(simulator.exitCode(), 0);
        QVERIFY(simulator.readAllStandardError().contains("tessaphon-sim: unknown command whistle"));

        QProcess refused;
        refused.start(SimulatorPath(), {"--product", "7"});
        QVERIFY(refused.waitForFinished(60000));
        QCOMPARE(refused.exitCode(), 2);
        QVERIFY(refused.readAllStandardError().contains("--product 1, 3, 4 or 98"));
    }

    // A stopped process keeps its TCP links open and answers nothing: the gateway controller loses
    // its gateways after their unanswered keep-alives, and finds them again by discovery once the
    // process goes on.
    void stoppedGatewaysAreLostAndFoundAgain()
    {
        TESS_REQUIRE_SANDBOX();
        // No USB converter of the machine is opened.
        auto pFtdi = TestSupport::InstallFakeFtdi();
        QProcess simulator;
        QCOMPARE(StartSimulator(simulator, {"--gateways", "2", "--transmitters", "3"}),
                 QByteArray("ready: 2 gateways, 3 transmitters\n"));
        const auto pid = pid_t(simulator.processId());
        const QStringList gateways{QStringLiteral("1001"), QStringLiteral("1002")};
        {
            K7V::Mivo::GatewayController controller;
            QSignalSpy removed(&controller, &K7V::DeviceController::DeviceRemoved);
            controller.SetScannerPeriod(1000);
            controller.StartScanner();
            QTRY_COMPARE_WITH_TIMEOUT(controller.GetDeviceIds(), gateways, 60000);

            ::kill(pid, SIGSTOP);
            const int nRemovedBefore = int(removed.count());
            QTRY_COMPARE_WITH_TIMEOUT(controller.GetDeviceIds(), QStringList(), 60000);
            QCOMPARE(int(removed.count()) - nRemovedBefore, 2);
            // Lost because it hangs, not because it ended.
            QVERIFY2(simulator.state() == QProcess::Running, simulator.readAllStandardError().constData());

            ::kill(pid, SIGCONT);
            QTRY_COMPARE_WITH_TIMEOUT(controller.GetDeviceIds(), gateways, 60000);
            controller.PrepareToQuit();
        }
        ::kill(pid, SIGTERM);
        QVERIFY(simulator.waitForFinished(30000));
        QCOMPARE(simulator.exitCode(), 0);
        TestSupport::RemoveFakeFtdi(pFtdi);
    }

    // On a host the simulator meets the host's own interfaces. Inside the sandbox it is started in a
    // namespace of its own whose only link besides lo is a veth pair with one end renamed eth0, as a
    // host's network card would be named; the simulator refuses before it opens any socket.
    void refusesToRunOutsideTheSandbox()
    {
        QProcess simulator;
        const bool bInSandbox = TestSupport::InNetworkSandbox();
        if (bInSandbox)
        {
            QStringList arguments{QStringLiteral("--net")};
            if (::geteuid() != 0)
                arguments << QStringLiteral("--map-root-user");
            arguments << QStringLiteral("--") << QStringLiteral("/bin/sh") << QStringLiteral("-c")
                      << QStringLiteral("ip link add veth0 type veth peer name veth1 && ip link set veth0 name eth0"
                                        " && exec \"$0\"")
                      << SimulatorPath();
            simulator.start(QStringLiteral("unshare"), arguments);
        }
        else
        {
            simulator.start(SimulatorPath(), {});
        }
        QVERIFY2(simulator.waitForFinished(60000), qPrintable(simulator.errorString()));
        const QByteArray err = simulator.readAllStandardError();
        QCOMPARE(simulator.exitStatus(), QProcess::NormalExit);
        QVERIFY2(simulator.exitCode() == 2, err.constData());
        QVERIFY2(err.contains("tessaphon-sim: refusing to run outside scripts/netns-run"), err.constData());
        if (bInSandbox)
            QVERIFY2(err.contains("(interface eth0)"), err.constData());
        QCOMPARE(simulator.readAllStandardOutput(), QByteArray());
    }
};

QTEST_GUILESS_MAIN(TessaphonSimTest)
#include "tst_tessaphonsim.moc"
