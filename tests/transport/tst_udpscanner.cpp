/*
 * Drives a UdpScanner over real sockets, with a Python script playing the remote device. The
 * listening cases set a listener, let PythonSends fire datagrams at it and inspect the reports
 * that Owner gathers. Those reports come through a queued connection, so they arrive only while
 * the test's event loop runs, as it does inside QTRY_COMPARE and qWait. The sending side is
 * checked the other way round: a plain socket acts as the sink for what a direct call to Scan
 * sends out. The fixed 192.168.0.x addresses and the multicast joins depend on the sandbox that
 * init requires before each test.
 */
#include "LogCapture.h"
#include "TestSupport.h"
#include "UdpScanner.h"

#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QtTest>

using namespace K7V;
using TestSupport::LogCapture;

namespace
{
// Sends each hex argument after the first four as one datagram: host, port, source address to bind
// ("-" for any), multicast interface address ("-" for none). Prints the source port it used.
const char *const s_senderScript =
    "import socket, sys\n"
    "host, port, source, iface = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]\n"
    "s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)\n"
    "s.bind(('' if source == '-' else source, 0))\n"
    "if iface != '-':\n"
    "    s.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_IF, socket.inet_aton(iface))\n"
    "    s.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_LOOP, 1)\n"
    "for h in sys.argv[5:]:\n"
    "    s.sendto(bytes.fromhex(h), (host, port))\n"
    "print(s.getsockname()[1])\n";

/// Sends the datagrams from Python; returns the source port, 0 on failure.
quint16 PythonSends(const QString &host, quint16 port, const QList<QByteArray> &datagrams, const QString &source = "-",
                    const QString &iface = "-")
{
    // The order must match sys.argv[1] to sys.argv[4] in the script; whatever follows is taken as
    // datagrams. Hex keeps arbitrary bytes intact on a command line: "V3" travels as "5633", and
    // an empty datagram as an empty argument, which still causes one send of zero bytes.
    QStringList args{host, QString::number(port), source, iface};
    for (const QByteArray &d : datagrams)
        args.append(QString::fromLatin1(d.toHex()));
    const auto result = TestSupport::RunPython(QString::fromLatin1(s_senderScript), args);
    if (result.exitCode != 0)
    {
        qWarning() << result.err;
        return 0;
    }
    // The script's print adds a newline, hence the trim. Output that is not a number also gives 0,
    // so callers need only one test for failure.
    return quint16(result.out.trimmed().toUInt());
}

// Binding to port 0 lets the system pick an unused port. The probe socket closes on return, so the
// number is not reserved and callers hand it to a listener straight away.
quint16 FreeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress::AnyIPv4, 0);
    return probe.localPort();
}

struct Found_t
{
    Connector::Ptr_t pConnector;
    ExternalDevicePayload::Ptr_t pPayload;
};

/// Collects what a scanner reports, through a queued connection as the owners use it.
struct Owner : QObject
{
    // The lambda has this object as its context, so it runs in the owner's thread and the
    // connection ends with the owner. Tests declare the owner after the scanner, which means it is
    // destroyed first.
    explicit Owner(UdpScanner &scanner)
    {
        connect(
            &scanner, &Scanner::ConnectorFound, this,
            [this](Connector::Ptr_t pConnector, ExternalDevicePayload::Ptr_t pPayload) {
                found.append({pConnector, pPayload});
            },
            Qt::QueuedConnection);
    }
    QList<Found_t> found;
};
} // namespace

class UdpScannerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        TESS_REQUIRE_SANDBOX();
        LogCapture::Install();
    }
    void cleanup() { LogCapture::Remove(); }

    void oneTickSendsTheProbeFromEveryInterfaceAndTheListenersPort()
    {
        // Bound to every IPv4 address, so one socket hears the probes of both interfaces.
        QUdpSocket sink;
        QVERIFY(sink.bind(QHostAddress::AnyIPv4, 0));
        const quint16 listenPort = FreeUdpPort();
        UdpScanner scanner(nullptr);
        // With the periodic scan stopped, the explicit Scan below is the only tick, and the number
        // of probes can be checked exactly.
        scanner.Stop();
        scanner.SetListener(listenPort);
        scanner.SetProbePacket("192.168.0.1", sink.localPort(), "V3V3probe");

        scanner.Scan();

        QStringList senders;
        QElapsedTimer clock;
        clock.start();
        // Ends as soon as two probes are in, or after 30 seconds. The inner loop drains the socket
        // because both may be waiting after a single wake-up.
        while (clock.elapsed() < 30000 && senders.size() < 2)
        {
            sink.waitForReadyRead(50);
            while (sink.hasPendingDatagrams())
            {
                const QNetworkDatagram d = sink.receiveDatagram();
                QCOMPARE(d.data(), QByteArray("V3V3probe"));
                senders.append(d.senderAddress().toString() + ":" + QString::number(d.senderPort()));
            }
        }
        // The loop stops at two, so this extra wait is what would reveal a surplus third probe.
        sink.waitForReadyRead(100);
        QVERIFY(!sink.hasPendingDatagrams());
        // The order in which the interfaces' probes arrive is not fixed, so the list is sorted
        // before comparing.
        senders.sort();
        const QString port = QString::number(listenPort);
        // Both probes leave from the listener's own port, so a device that answers the sender
        // reaches the listener.
        QCOMPARE(senders, (QStringList{"192.168.0.1:" + port, "192.168.0.2:" + port}));
    }

    void tickWithoutProbeSendsNothing()
    {
        QUdpSocket sink;
        QVERIFY(sink.bind(QHostAddress::AnyIPv4, 0));
        UdpScanner scanner(nullptr);
        scanner.Stop();
        scanner.SetListener(FreeUdpPort());
        scanner.Scan();
        QVERIFY(!sink.waitForReadyRead(200));
    }

    void answerWithSettingsHeaderBecomesAConnectorAimedAtItsSender()
    {
        const quint16 listenPort = FreeUdpPort();
        UdpScanner scanner(nullptr);
        scanner.Stop();
        Owner owner(scanner);
        scanner.SetListener(listenPort);

        const quint16 sourcePort =
            PythonSends("192.168.0.1", listenPort, {"<K7V>{\"a\":1}</K7V>V3V3answer"}, "192.168.0.2");
        QVERIFY(sourcePort != 0);
        QTRY_COMPARE(owner.found.size(), 1);

        const Found_t &f = owner.found.first();
        const QString id = "192.168.0.2::" + QString::number(sourcePort);
        QCOMPARE(f.pConnector->GetId(), id);
        QCOMPARE(f.pConnector->GetProtocol(), QString("udp"));
        QCOMPARE(f.pConnector->GetValue("destinationIp"), QVariant("192.168.0.2"));
        QCOMPARE(f.pConnector->GetValue("destinationPort").toUInt(), uint(sourcePort));
        QVERIFY(f.pConnector->GetValue("hasListener").isNull());
        QVERIFY(!f.pConnector->IsConnected());
        QCOMPARE(f.pPayload->GetPayload(), QByteArray("V3V3answer"));
        QCOMPARE(f.pPayload->GetSettings(), (QVariantMap{{"a", 1.0}}));
    }

    void prefixLetsOnlyMatchingDatagramsThrough_data()
    {
        QTest::addColumn<QByteArray>("prefix");
        QTest::addColumn<QList<QByteArray>>("sent");
        QTest::addColumn<QList<QByteArray>>("reported");

        // Covers a match with more text, a datagram shorter than the prefix, one that is long
        // enough but differs, an empty one, and one equal to the prefix. With "V3V3" only the
        // first and last get through; with no prefix all five do.
        const QList<QByteArray> sent{"V3V3one", "V3", "XXXXtwo", QByteArray(), "V3V3"};
        QTest::newRow("prefix V3V3") << QByteArray("V3V3") << sent << QList<QByteArray>{"V3V3one", "V3V3"};
        QTest::newRow("no prefix, empty datagram too") << QByteArray() << sent << sent;
    }

    void prefixLetsOnlyMatchingDatagramsThrough()
    {
        QFETCH(QByteArray, prefix);
        QFETCH(QList<QByteArray>, sent);
        QFETCH(QList<QByteArray>, reported);

        const quint16 listenPort = FreeUdpPort();
        UdpScanner scanner(nullptr);
        scanner.Stop();
        Owner owner(scanner);
        scanner.SetListener(listenPort, prefix);
        // The extra last datagram carries the prefix, so it passes the filter in both rows and
        // marks the end. Once it is reported, the earlier ones have had their turn, and a wrongly
        // accepted one shows up in the list. For the "V3V3" row that makes 2 + 1 = 3 reports.
        QVERIFY(PythonSends("127.0.0.1", listenPort, sent + QList<QByteArray>{prefix + "end"}));
        QTRY_COMPARE(owner.found.size(), reported.size() + 1);

        QList<QByteArray> got;
        for (const auto &f : owner.found)
            got.append(f.pPayload->GetPayload());
        // Comparing whole lists also checks the order and that the prefix stays in the payload.
        QCOMPARE(got, reported + QList<QByteArray>{prefix + "end"});
    }

    void listenerSetAgainReplacesThePrefix()
    {
        const quint16 listenPort = FreeUdpPort();
        UdpScanner scanner(nullptr);
        scanner.Stop();
        Owner owner(scanner);
        scanner.SetListener(listenPort, QByteArray("V3V3"));
        // Same port, no prefix: "anything" would be dropped if the first call's prefix were still
        // in force. It also requires that the port can be bound again by the same scanner.
        scanner.SetListener(listenPort);
        QVERIFY(PythonSends("127.0.0.1", listenPort, {"anything"}));
        QTRY_COMPARE(owner.found.size(), 1);
        QCOMPARE(owner.found.first().pPayload->GetPayload(), QByteArray("anything"));
    }

    void multicastListenerHearsTheGroupAndRejoinsEveryTickQuietly()
    {
        UdpScanner scanner(nullptr);
        Owner owner(scanner);
        int ticks = 0;
        // ValidateConnectors serves as the tick counter. This scanner is not stopped, as the test
        // is about what repeated ticks do.
        connect(&scanner, &Scanner::ValidateConnectors, &owner, [&ticks] { ++ticks; });
        scanner.SetListener(8427, QString("239.255.254.253"));
        scanner.SetPeriod(30);

        // The group datagram is heard once through the local loop and once more where it comes back
        // in over the veth pair, since the listener joined on both ends.
        auto heard = [&owner](const QByteArray &bytes) {
            for (const auto &f : owner.found)
            {
                if (f.pPayload->GetPayload() == bytes)
                    return true;
            }
            return false;
        };
        QVERIFY(PythonSends("239.255.254.253", 8427, {"heartbeat 1"}, "-", "192.168.0.1"));
        QTRY_VERIFY(heard("heartbeat 1"));
        // Several ticks must pass between the two heartbeats, so the second one proves that
        // membership survived the rejoining. It is also sent through the other interface.
        QTRY_VERIFY(ticks >= 4);
        QVERIFY(PythonSends("239.255.254.253", 8427, {"heartbeat 2"}, "-", "192.168.0.2"));
        QTRY_VERIFY(heard("heartbeat 2"));
        // Stopped first, so no further tick can log while the lines are examined.
        scanner.Stop();

        // Every interface joined when the listener was set, so no tick reports a new join or fails.
        QCOMPARE(LogCapture::CountStartingWith(QtDebugMsg, "[DBG] New network interface has joined"), 0);
        for (const auto &line : LogCapture::Taken())
            QVERIFY2(line.type == QtDebugMsg, qPrintable(line.text));
        QCOMPARE(LogCapture::CountStartingWith(QtDebugMsg, "[DBG] Failed to join"), 0);
    }

    void busyPortIsLoggedAndNothingIsHeard()
    {
        QUdpSocket squatter;
        // DontShareAddress makes the port exclusive, which forces the scanner's own bind to fail.
        QVERIFY(squatter.bind(QHostAddress::AnyIPv4, 0, QAbstractSocket::DontShareAddress));
        UdpScanner scanner(nullptr);
        scanner.Stop();
        Owner owner(scanner);
        scanner.SetListener(squatter.localPort());
        QCOMPARE(LogCapture::CountStartingWith(QtWarningMsg, "[WRN] Failed to bind listener socket of UDP scanner - "),
                 1);
        scanner.Scan();

        // A datagram to the port reaches the socket that holds it, and the scanner reports nothing.
        QVERIFY(PythonSends("127.0.0.1", squatter.localPort(), {"for the holder"}));
        // Waiting for the holder first proves that the datagram was delivered. The 100 ms after it
        // let the event loop bring a mistaken report to the owner before the list is checked.
        QTRY_VERIFY(squatter.hasPendingDatagrams());
        QTest::qWait(100);
        QVERIFY(owner.found.isEmpty());
    }

    // Stop ends the ticks, not the listening: an answer that arrives without any scan running is
    // still reported.
    void stoppedScannerStillReportsAnswers()
    {
        const quint16 listenPort = FreeUdpPort();
        UdpScanner scanner(nullptr);
        scanner.Stop();
        Owner owner(scanner);
        scanner.SetListener(listenPort);
        QVERIFY(PythonSends("127.0.0.1", listenPort, {"late answer"}));
        QTRY_COMPARE(owner.found.size(), 1);
    }
};

// Supplies a QCoreApplication without a GUI, which the queued signals and socket notifiers need.
// The moc file is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(UdpScannerTest)
#include "tst_udpscanner.moc"
