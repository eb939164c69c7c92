// Intake of the UDP scanner: a Python sender on the veth pair sends datagrams as fast as it can,
// nine in ten with the scanner's prefix; the scanner builds a connector and a payload for each
// matching one. Prints datagrams/s taken in, connectors built, datagrams dropped by the prefix and
// datagrams lost before the scanner read them (socket buffer overruns).
#include "TestSupport.h"
#include "UdpScanner.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QUdpSocket>
#include <QtTest>

using namespace K7V;

namespace
{
// Takes the port and the count as arguments. Indexes 9, 19, 29 and so on carry the wrong prefix,
// and each datagram is 64 bytes long. The pause of at least 1 ms after every 256 datagrams caps
// the sending rate at about 256000 per second.
const char *const s_senderScript = "import socket, sys, time\n"
                                   "port, count = int(sys.argv[1]), int(sys.argv[2])\n"
                                   "s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)\n"
                                   "s.bind(('192.168.0.2', 0))\n"
                                   "good = b'V3V3' + bytes(60)\n"
                                   "bad = b'XXXX' + bytes(60)\n"
                                   "for i in range(count):\n"
                                   "    s.sendto(bad if i % 10 == 9 else good, ('192.168.0.1', port))\n"
                                   "    if i % 256 == 255:\n"
                                   "        time.sleep(0.001)\n";
} // namespace

class UdpScannerBench : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void intake()
    {
        TESS_REQUIRE_SANDBOX();
        constexpr int s_nCount = 50000;
        // 50000 less 5000 gives 45000. The count has to stay a multiple of ten for this to match
        // the script's pattern exactly.
        const int nExpected = s_nCount - s_nCount / 10;

        // Binding to port 0 lets the system pick a free port. The inner block closes the probe at
        // its end, so the port is free again when the scanner is given it.
        quint16 port = 0;
        {
            QUdpSocket probe;
            probe.bind(QHostAddress::AnyIPv4, 0);
            port = probe.localPort();
        }
        UdpScanner scanner(nullptr);
        scanner.Stop();
        scanner.SetListener(port, QByteArray("V3V3"));
        int nBuilt = 0;
        QElapsedTimer clock;
        // Context of the connection below. It is declared after nBuilt and clock and so destroyed
        // before them, which ends the connection while the captured locals still exist.
        QObject owner;
        connect(&scanner, &Scanner::ConnectorFound, &owner,
                [&](Connector::Ptr_t pConnector, ExternalDevicePayload::Ptr_t pPayload) {
                    // The clock starts with the first connector, which keeps the start-up time of
                    // the Python process out of the rate.
                    if (nBuilt++ == 0)
                        clock.start();
                    Q_UNUSED(pConnector);
                    Q_UNUSED(pPayload);
                });

        QProcess sender;
        sender.start(QString::fromLatin1(TestSupport::SystemPython),
                     {"-c", QString::fromLatin1(s_senderScript), QString::number(port), QString::number(s_nCount)});
        QVERIFY(sender.waitForStarted(10000));
        QElapsedTimer deadline;
        deadline.start();
        // Events are processed while the sender runs, because the scanner has to read during the
        // sending; merely waiting for the process would let the socket buffer overflow.
        while (sender.state() != QProcess::NotRunning && deadline.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        // Drain what is still queued.
        QElapsedTimer idle;
        idle.start();
        int nLast = nBuilt;
        // The sender's exit does not mean that everything has been read. Each new connector
        // restarts the idle time, so the loop ends only after 300 ms without one.
        while (idle.elapsed() < 300)
        {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            if (nBuilt != nLast)
            {
                nLast = nBuilt;
                idle.restart();
            }
        }
        QCOMPARE(sender.exitCode(), 0);
        // Also guards the line below: without a first connector the clock was never started and
        // its elapsed time would mean nothing.
        QVERIFY(nBuilt > 0);
        const double seconds = clock.nsecsElapsed() / 1e9;

        // Only the built connectors are counted. The dropped figure follows from the script's one
        // in ten, and the lost figure is the shortfall against the expected number: 44100 built
        // would give 900 lost. Losses are reported and do not fail the run.
        qInfo().noquote() << QStringLiteral("udp scanner intake: %1 datagrams sent, %2 connectors built, %3 dropped "
                                            "by the prefix, %4 lost; %5 connectors/s over %6 s")
                                 .arg(s_nCount)
                                 .arg(nBuilt)
                                 .arg(s_nCount / 10)
                                 .arg(nExpected - nBuilt)
                                 .arg(nBuilt / seconds, 0, 'f', 0)
                                 .arg(seconds, 0, 'f', 3);
    }
};

QTEST_GUILESS_MAIN(UdpScannerBench)
#include "bench_udpscanner.moc"
