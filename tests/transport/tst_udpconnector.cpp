/*
 * Tests the UDP connector with real datagrams inside a network sandbox whose interfaces and
 * addresses the tests know. Datagrams for the connector come from a short Python script run as a
 * child process. What the connector sends is caught by a Sink on the same host, or by a RoutedPeer
 * in another namespace that also reports the link each datagram came in on. Most tests set values,
 * call Init to bind the listener, then write or read and compare the exact datagrams and log
 * lines. Duplicates matter as much as losses, so the helpers keep surplus datagrams for the caller
 * to compare.
 */
#include "LogCapture.h"
#include "TestSupport.h"
#include "UdpConnector.h"

#include <QFile>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QProcess>
#include <QUdpSocket>
#include <QtTest>

#include <functional>

using namespace K7V;
using ItemView_t = AttributeItem::ItemView_t;
using TestSupport::LogCapture;

namespace
{
// Sends each hex argument after the first three as one datagram: host, port, multicast interface
// address (or "-").
const char *const s_senderScript =
    "import socket, sys\n"
    "host, port, iface = sys.argv[1], int(sys.argv[2]), sys.argv[3]\n"
    "s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)\n"
    "if iface != '-':\n"
    "    s.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_IF, socket.inet_aton(iface))\n"
    "    s.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_LOOP, 1)\n"
    "for h in sys.argv[4:]:\n"
    "    s.sendto(bytes.fromhex(h), (host, port))\n";

// Passes each payload as a hex argument, so that zero bytes and other binary data survive the
// command line: "ab" goes as 6162. A failed script prints its error output as a warning and gives
// false, which the caller's QVERIFY turns into a failure.
bool PythonSends(const QString &host, quint16 port, const QList<QByteArray> &datagrams, const QString &iface = "-")
{
    QStringList args{host, QString::number(port), iface};
    for (const QByteArray &d : datagrams)
        args.append(QString::fromLatin1(d.toHex()));
    const auto result = TestSupport::RunPython(QString::fromLatin1(s_senderScript), args);
    if (result.exitCode != 0)
        qWarning() << result.err;
    return result.exitCode == 0;
}

/// A UDP port free now that no bind to port 0 can take before the test binds it: one below the
/// namespace's ephemeral range. A port probed free inside that range went to the next bind to port
/// 0 one time in some 28,000 (a connector's own listener, bound between the probe and the send,
/// then held the sender port, and the send failed). The namespace is the test's own, so only the
/// test binds below that range; each call gives another port.
quint16 FreeUdpPort()
{
    // Lasts for the whole process; 0 means that the range has not been read yet.
    static int nNext = 0;
    if (nNext == 0)
    {
        QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
        // The file holds two numbers split by white space. With "32768 60999" nLow is 32768 and
        // the search starts at 32767. An unreadable file gives 0, which leads to the same start.
        const int nLow = range.open(QIODevice::ReadOnly) ? range.readAll().simplified().split(' ').value(0).toInt() : 0;
        nNext = nLow > 1024 ? nLow - 1 : 32767;
    }
    for (; nNext > 1024; --nNext)
    {
        QUdpSocket probe;
        // The exclusive bind fails while another socket holds the port. On success the probe's
        // destructor frees the port for the caller, and the decrement makes the next call start
        // one lower, so a port is not given twice.
        if (probe.bind(QHostAddress::AnyIPv4, quint16(nNext), QAbstractSocket::DontShareAddress))
            return quint16(nNext--);
    }
    // Every port down to 1025 was taken; 0 is no usable port number.
    return 0;
}

/// A receiving socket of the test, and what it got.
struct Sink
{
    // Port 0 lets the system choose; SenderSettings reads the result back with localPort().
    Sink() { socket.bind(QHostAddress::AnyIPv4, 0); }

    // Returns everything that came, also beyond `expected`, so a caller comparing the list notices
    // duplicates. Take(0) skips the loop and only watches for 100 ms, which is how tests show that
    // nothing was sent.
    QList<QNetworkDatagram> Take(int expected)
    {
        QList<QNetworkDatagram> got;
        QElapsedTimer clock;
        clock.start();
        // Wait for the expected ones, then a little longer for any that should not come.
        while (clock.elapsed() < 30000 && got.size() < expected)
        {
            // Waits in steps of 50 ms, so that the loop can check the 30 s limit between them.
            socket.waitForReadyRead(50);
            while (socket.hasPendingDatagrams())
                got.append(socket.receiveDatagram());
        }
        QTest::qWait(100);
        while (socket.hasPendingDatagrams())
            got.append(socket.receiveDatagram());
        return got;
    }

    /// The settings of a connector that listens on any port and sends to this sink at 192.168.0.1,
    /// followed by `extra`.
    AttributeItem::ItemViewList_t SenderSettings(const AttributeItem::ItemViewList_t &extra = {}) const
    {
        // The listener is on although these tests only send, because Write fails without one.
        // Values in `extra` come last: the broadcast test names destinationIp a second time and
        // relies on the later entry winning.
        AttributeItem::ItemViewList_t settings{ItemView_t("hasListener", true), ItemView_t("listenPort", 0),
                                               ItemView_t("destinationIp", "192.168.0.1"),
                                               ItemView_t("destinationPort", socket.localPort())};
        settings.append(extra);
        return settings;
    }

    QUdpSocket socket;
};

/// The sender addresses of the datagrams, sorted.
QStringList Senders(const QList<QNetworkDatagram> &datagrams)
{
    QStringList senders;
    for (const auto &d : datagrams)
        senders.append(d.senderAddress().toString());
    // Copies sent on different interfaces have no fixed order of arrival. Sorting removes that,
    // and repeated addresses stay, so the number of copies is still compared.
    senders.sort();
    return senders;
}

/// The peer of routed_peer.py as a child process of the test: two more links on one subnet from
/// the test's namespace to a namespace of the peer's, at 192.168.10.3 on that subnet and at
/// 192.168.20.3 a route away. What reaches its port is collected; the links go when it stops.
class RoutedPeer
{
public:
    // Given to the script on its command line and used by the tests as destinationPort, so both
    // sides agree.
    static constexpr quint16 s_nPort = 53300;

    RoutedPeer() = default;
    RoutedPeer(const RoutedPeer &) = delete;
    RoutedPeer &operator=(const RoutedPeer &) = delete;
    ~RoutedPeer()
    {
        // A peer that never started, or has already ended, needs no goodbye.
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.write("quit\n");
        m_process.closeWriteChannel();
        // Waiting for the end matters, since the links go only when the peer stops and later tests
        // expect the plain sandbox. A peer that ignores both the command and the closed input is
        // killed after 60 s.
        if (!m_process.waitForFinished(60000))
            m_process.kill();
    }

    bool Start()
    {
        m_process.start(QString::fromLatin1(TestSupport::SystemPython),
                        {TestSupport::SourcePath(QStringLiteral("tests/transport/routed_peer.py")), "--port",
                         QString::number(s_nPort)});
        m_process.setReadChannel(QProcess::StandardOutput);
        // A started process is not yet a usable one, so this also waits for the script's READY
        // line.
        return m_process.waitForStarted(60000) && WaitFor([this] { return m_bReady; });
    }

    /// Sends a marker to `destination` through each of the peer's two links and waits for both. The
    /// peer hears them after everything sent before through either link: what came before them is
    /// returned, without the markers, and in `pWays` (where given) the way each came: its sender's
    /// address and the link it came in on at the peer ("192.168.10.2 far1").
    QList<QByteArray> ReceivedBeforeMarks(const QString &destination, QList<QByteArray> *pWays = nullptr)
    {
        m_process.write("mark " + destination.toLatin1() + '\n');
        // m_received is never cleared, so the target counts all markers so far: 2 on the first
        // call, 4 on the second. For the same reason a later call returns the earlier datagrams
        // again. On a time-out the text returned here shows up in the caller's failed comparison.
        if (!WaitFor([this] { return m_received.count("MARK") >= 2 * (m_nMarks + 1); }))
            return {"no marker came back"};
        ++m_nMarks;
        QList<QByteArray> received;
        for (qsizetype i = 0; i < m_received.size(); ++i)
        {
            if (m_received.at(i) == "MARK")
                continue;
            received.append(m_received.at(i));
            // m_ways and m_received grow together, so index i means the same datagram in both; the
            // marker entries are skipped in both.
            if (pWays != nullptr)
                pWays->append(m_ways.at(i));
        }
        return received;
    }

private:
    // Reads the peer's output until `done` holds, 60 s have passed or the process has ended, so a
    // crashed peer does not cost the full wait. On failure the peer's error output is printed.
    bool WaitFor(const std::function<bool()> &done)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < 60000 && m_process.state() == QProcess::Running)
        {
            m_process.waitForReadyRead(50);
            while (m_process.canReadLine())
            {
                // A line "RX <sender> far1 6669727374" has four words: the middle two become the
                // way, the last decodes to "first". Lines with another number of words are not
                // recorded.
                const QList<QByteArray> words = m_process.readLine().trimmed().split(' ');
                m_bReady = m_bReady || words.first() == "READY";
                if (words.size() == 4 && words.first() == "RX")
                {
                    m_ways.append(words.at(1) + ' ' + words.at(2));
                    // Both lists get their entry before `done` is asked again, which keeps them
                    // equally long.
                    m_received.append(QByteArray::fromHex(words.at(3)));
                }
            }
        }
        if (!done())
            qWarning() << m_process.readAllStandardError();
        return done();
    }

    QProcess m_process;
    bool m_bReady = false;
    QList<QByteArray> m_received;
    QList<QByteArray> m_ways;
    int m_nMarks = 0;
};
} // namespace

class UdpConnectorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Comes first, since the interface names, the addresses and the free port search hold only
        // inside the sandbox.
        TESS_REQUIRE_SANDBOX();
        LogCapture::Install();
    }
    void cleanup() { LogCapture::Remove(); }

    void builtFromIdHasTheNineUdpLeaves()
    {
        UdpConnector connector("u");
        QCOMPARE(connector.GetProtocol(), QString("udp"));
        const QStringList leaves{"senderIp",      "senderPort",      "senderNetworkInterface",
                                 "destinationIp", "destinationPort", "hasListener",
                                 "listenIp",      "listenPort",      "multicastGroup"};
        for (const QString &leaf : leaves)
        {
            QVERIFY2(connector.GetAttributes()->IsProperty(leaf), qPrintable(leaf));
            QVERIFY(connector.GetValue(leaf).isNull());
        }
        // The nine leaves and two more entries, 11 in all. A leaf added to the connector fails
        // here until it is listed above.
        QCOMPARE(connector.GetAttributes()->GetMap().size(), leaves.size() + 2);
    }

    void withoutListenerNothingFlows()
    {
        UdpConnector connector("u");
        connector.SetValues({ItemView_t("destinationIp", "192.168.0.1"), ItemView_t("destinationPort", 9)});
        // Having no listener is a valid setting, so Init and Open succeed; but the connector then
        // counts as not connected, and Write fails although a destination is set.
        QVERIFY(connector.Init());
        QVERIFY(connector.Open());
        QVERIFY(!connector.IsConnected());
        QVERIFY(!connector.Write("x"));
        QByteArray data("keep");
        QVERIFY(!connector.Read(data));
        QCOMPARE(data, QByteArray("keep"));
    }

    void listenerOnAnyAddressAndSystemPortBinds()
    {
        UdpConnector connector("u");
        // An empty listenIp stands for any address and port 0 for the system's choice. The test
        // doesn't learn the port chosen, so it checks the state alone.
        connector.SetValues({ItemView_t("hasListener", true), ItemView_t("listenIp", ""), ItemView_t("listenPort", 0)});
        QVERIFY(connector.Init());
        QVERIFY(connector.IsConnected());
        connector.Close();
        QVERIFY(!connector.IsConnected());
    }

    void listenPortKeepsItsLowSixteenBits()
    {
        UdpConnector connector("u");
        // 70000 is 65536 + 4464, so the low sixteen bits give port 4464, where the datagram is
        // sent below.
        connector.SetValues({ItemView_t("hasListener", true), ItemView_t("listenPort", 70000)});
        QVERIFY(connector.Init());
        QSignalSpy incoming(&connector, &Connector::IncomingData);
        QVERIFY(PythonSends("127.0.0.1", 4464, {"low bits"}));
        QTRY_VERIFY(incoming.count() >= 1);
        QByteArray data;
        QVERIFY(connector.Read(data));
        QCOMPARE(data, QByteArray("low bits"));
        connector.Close();
    }

    void queuedDatagramsAreReadOneByOneInOrder()
    {
        const quint16 port = FreeUdpPort();
        UdpConnector connector("u");
        connector.SetValues({ItemView_t("hasListener", true), ItemView_t("listenPort", port)});
        QVERIFY(connector.Init());
        QSignalSpy incoming(&connector, &Connector::IncomingData);
        QVERIFY(PythonSends("127.0.0.1", port, {"first", "second"}));
        QTRY_VERIFY(incoming.count() >= 1);
        // The first signal may come before the second datagram; this leaves time for both to be
        // queued before reading starts.
        QTest::qWait(50);

        QByteArray data;
        QVERIFY(connector.Read(data));
        QCOMPARE(data, QByteArray("first"));
        QVERIFY(connector.Read(data));
        QCOMPARE(data, QByteArray("second"));
        // With the queue empty, Read still succeeds and gives an empty array. The reading loops in
        // later tests use that as their end mark.
        QVERIFY(connector.Read(data));
        QVERIFY(data.isEmpty());
        connector.Close();
    }

    void burstsReachAQueuedConsumerWhole_data()
    {
        QTest::addColumn<bool>("drainsEachCall");
        QTest::newRow("one datagram per signal") << false;
        QTest::newRow("everything queued per signal") << true;
    }

    void burstsReachAQueuedConsumerWhole()
    {
        // A consumer that read the socket through a queued connection once made it stop reporting
        // after the first burst; the connector drains the socket itself and reports each datagram.
        QFETCH(bool, drainsEachCall);
        const quint16 port = FreeUdpPort();
        UdpConnector connector("u");
        connector.SetValues({ItemView_t("hasListener", true), ItemView_t("listenPort", port)});
        QVERIFY(connector.Init());
        QList<QByteArray> received;
        // Declared after the connector and the list that the lambda refers to, so it is destroyed
        // first and takes the connection and any queued calls with it.
        QObject consumer;
        connect(
            &connector, &Connector::IncomingData, &consumer,
            [&connector, &received, drainsEachCall] {
                QByteArray data;
                // In the row that reads one datagram per call, 30 datagrams need 30 signals, so a
                // missing signal leaves the list short. In the other row one call may empty the
                // queue, and the calls still waiting find an empty array and do nothing.
                while (connector.Read(data) && !data.isEmpty())
                {
                    received.append(data);
                    if (!drainsEachCall)
                        break;
                }
            },
            Qt::QueuedConnection);

        QList<QByteArray> expected;
        for (int burst = 0; burst < 3; ++burst)
        {
            QList<QByteArray> datagrams;
            for (int n = 0; n < 30; ++n)
                datagrams.append(QByteArray::number(burst) + '-' + QByteArray::number(n));
            expected += datagrams;
            QVERIFY(PythonSends("127.0.0.1", port, datagrams));
            // Each burst must arrive whole before the next is sent, at 30, 60 and 90 datagrams. A
            // connector that goes silent after the first burst therefore fails at the second.
            QTRY_COMPARE(received.size(), expected.size());
        }
        QCOMPARE(received, expected);
        connector.Close();
    }

    void invalidGroupFailsInitButStaysBound()
    {
        const quint16 port = FreeUdpPort();
        UdpConnector connector("u");
        connector.SetValues(
            {ItemView_t("hasListener", true), ItemView_t("listenPort", port), ItemView_t("multicastGroup", "abc")});
        QVERIFY(!connector.Init());
        QCOMPARE(LogCapture::Count(QtDebugMsg, "[DBG] Invalid multicast group - abc"), 1);
        // The bind comes before the group is joined and is kept when the group is bad, so Init
        // returns false on a connector that is bound.
        QVERIFY(connector.IsConnected());
        QVERIFY(connector.Open());
        // Still one message: Open on a bound connector returns true without trying the group
        // again.
        QCOMPARE(LogCapture::Count(QtDebugMsg, "[DBG] Invalid multicast group - abc"), 1);
        connector.Close();
    }

    void busyListenPortFailsInitWithAWarning()
    {
        QUdpSocket squatter;
        // DontShareAddress keeps the port exclusive, so the connector's bind to it has to fail.
        QVERIFY(squatter.bind(QHostAddress::AnyIPv4, 0, QAbstractSocket::DontShareAddress));
        UdpConnector connector("u");
        connector.SetValues({ItemView_t("hasListener", true), ItemView_t("listenPort", squatter.localPort())});
        QVERIFY(!connector.Init());
        QVERIFY(!connector.IsConnected());
        QCOMPARE(
            LogCapture::CountStartingWith(QtWarningMsg, "[WRN] Failed to bound listener socket of UDP connector - "),
            1);
        QVERIFY(LogCapture::Taken().last().text.endsWith(" - " + QString::number(squatter.localPort()) + " - u"));
    }

    void initAgainRebindsWithOneRelay()
    {
        const quint16 port = FreeUdpPort();
        UdpConnector connector("u");
        connector.SetValues({ItemView_t("hasListener", true), ItemView_t("listenPort", port)});
        QVERIFY(connector.Init());
        // The second Init must bind the same port anew. A relay left over from the first would
        // raise two signals for the single datagram below.
        QVERIFY(connector.Init());
        QSignalSpy incoming(&connector, &Connector::IncomingData);
        QVERIFY(PythonSends("127.0.0.1", port, {"once"}));
        QTRY_COMPARE(incoming.count(), 1);
        QTest::qWait(50);
        QCOMPARE(incoming.count(), 1);
        connector.Close();
    }

    void unicastLeavesOnceAndOnlyBroadcastAndMulticastPerInterface_data()
    {
        // In the sandbox both interfaces are on one subnet, and a broadcast or group datagram sent
        // on one of them is heard twice: looped back, and from the other end of the pair.
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("interface");
        QTest::addColumn<QStringList>("senders");
        // Two interfaces, each heard twice, make four datagrams.
        const QStringList both{"192.168.0.1", "192.168.0.1", "192.168.0.2", "192.168.0.2"};
        QTest::newRow("unicast") << "192.168.0.1" << QString() << QStringList{"192.168.0.1"};
        QTest::newRow("unicast, veth1 named: from its address") << "192.168.0.1"
                                                                << "veth1" << QStringList{"192.168.0.2"};
        QTest::newRow("broadcast") << "255.255.255.255" << QString() << both;
        QTest::newRow("the subnet's broadcast") << "192.168.0.255" << QString() << both;
        QTest::newRow("multicast") << "239.255.254.250" << QString() << both;
        QTest::newRow("broadcast, veth0 named") << "255.255.255.255"
                                                << "veth0" << QStringList{"192.168.0.1", "192.168.0.1"};
        QTest::newRow("broadcast, veth1 named") << "255.255.255.255"
                                                << "veth1" << QStringList{"192.168.0.2", "192.168.0.2"};
    }

    void unicastLeavesOnceAndOnlyBroadcastAndMulticastPerInterface()
    {
        QFETCH(QString, destination);
        QFETCH(QString, interface);
        QFETCH(QStringList, senders);
        Sink sink;
        const QHostAddress group(destination);
        if (group.isMulticast())
        {
            // The sink joins the group on both interfaces, since a join on one would miss the
            // copies arriving on the other.
            for (const char *name : {"veth0", "veth1"})
                QVERIFY(sink.socket.joinMulticastGroup(group, QNetworkInterface::interfaceFromName(name)));
        }
        // A fixed sender port lets the loop at the end check that every copy leaves from it,
        // whichever interface it took.
        const quint16 senderPort = FreeUdpPort();
        UdpConnector connector("u");
        connector.SetValues(sink.SenderSettings({ItemView_t("destinationIp", destination),
                                                 ItemView_t("senderNetworkInterface", interface),
                                                 ItemView_t("senderPort", senderPort)}));
        QVERIFY(connector.Init());
        QVERIFY2(connector.Write("hello"), qPrintable(LogCapture::Dump()));
        const auto got = sink.Take(senders.size());
        QCOMPARE(Senders(got), senders);
        for (const auto &d : got)
        {
            QCOMPARE(d.data(), QByteArray("hello"));
            QCOMPARE(d.senderPort(), senderPort);
        }
        connector.Close();
    }

    void unicastIsWrittenOnceAndTheRouteChoosesTheWay_data()
    {
        QTest::addColumn<QString>("destination");
        QTest::newRow("a peer on the subnet of two interfaces") << "192.168.10.3";
        QTest::newRow("a peer beyond a router") << "192.168.20.3";
    }

    void unicastIsWrittenOnceAndTheRouteChoosesTheWay()
    {
        QFETCH(QString, destination);
        {
            // The inner block ends the peer before the last check, which needs its links to be
            // gone.
            RoutedPeer peer;
            QVERIFY(peer.Start());
            UdpConnector connector("u");
            connector.SetValues({ItemView_t("hasListener", true), ItemView_t("listenPort", 0),
                                 ItemView_t("destinationIp", destination),
                                 ItemView_t("destinationPort", RoutedPeer::s_nPort)});
            QVERIFY(connector.Init());
            QVERIFY2(connector.Write("first"), qPrintable(LogCapture::Dump()));
            QVERIFY2(connector.Write("second"), qPrintable(LogCapture::Dump()));
            // Sending once per interface would give "first" twice and "second" twice. The marks go
            // through both links after the writes, so a late copy would be in this list too.
            QCOMPARE(peer.ReceivedBeforeMarks(destination), (QList<QByteArray>{"first", "second"}));
            connector.Close();
        }
        // The peer's links are gone with it.
        QVERIFY(TestSupport::InNetworkSandbox());
    }

    void unicastThroughANamedInterfaceLeavesOnThatLink_data()
    {
        // The peer's address lies on the subnet of both links; the route alone would take either.
        QTest::addColumn<QString>("interface");
        QTest::addColumn<QByteArray>("way");
        // The sender's address is that of the named near end, and the far link is its counterpart
        // at the peer.
        QTest::newRow("near0 named") << "near0" << QByteArray("192.168.10.1 far0");
        QTest::newRow("near1 named") << "near1" << QByteArray("192.168.10.2 far1");
    }

    void unicastThroughANamedInterfaceLeavesOnThatLink()
    {
        QFETCH(QString, interface);
        QFETCH(QByteArray, way);
        RoutedPeer peer;
        QVERIFY(peer.Start());
        UdpConnector connector("u");
        connector.SetValues(
            {ItemView_t("hasListener", true), ItemView_t("listenPort", 0), ItemView_t("destinationIp", "192.168.10.3"),
             ItemView_t("destinationPort", RoutedPeer::s_nPort), ItemView_t("senderNetworkInterface", interface)});
        QVERIFY(connector.Init());
        QVERIFY2(connector.Write("first"), qPrintable(LogCapture::Dump()));
        QVERIFY2(connector.Write("second"), qPrintable(LogCapture::Dump()));
        QList<QByteArray> ways;
        QCOMPARE(peer.ReceivedBeforeMarks("192.168.10.3", &ways), (QList<QByteArray>{"first", "second"}));
        // Both writes must take the named link, so a choice made anew for each write would show
        // here.
        QCOMPARE(ways, (QList<QByteArray>{way, way}));
        connector.Close();
    }

    void namingNoInterfaceSendsNothingAndFails()
    {
        Sink sink;
        UdpConnector connector("u");
        connector.SetValues(sink.SenderSettings({ItemView_t("senderNetworkInterface", "eth9")}));
        // An unknown interface name doesn't stop Init; it matters only at Write, which must fail
        // and not fall back to another interface.
        QVERIFY(connector.Init());
        QVERIFY(!connector.Write("none"));
        QCOMPARE(LogCapture::Count(QtWarningMsg, "[WRN] No network interface to send on for UDP connector - eth9 - u"),
                 1);
        QVERIFY(sink.Take(0).isEmpty());
        connector.Close();
    }

    // A send the system refuses is told with its reason, and Write says it failed.
    void refusedSendIsToldWithTheSystemsReason()
    {
        Sink sink;
        UdpConnector connector("u");
        connector.SetValues(sink.SenderSettings());
        QVERIFY(connector.Init());
        // An IPv4 datagram carries at most 65507 bytes of UDP data (65535 less 20 for the IP
        // header and 8 for the UDP header), so the system refuses 70000.
        QVERIFY(!connector.Write(QByteArray(70000, 'x')));
        QCOMPARE(LogCapture::CountStartingWith(
                     QtWarningMsg, "[WRN] Incomplete write to UDP connector - u - Datagram was too large to send - "
                                   "192.168.0.1 - "),
                 1);
        // A refused send must not spoil the socket: the next one that fits goes out. value(0)
        // gives an empty datagram if none came, so the comparison then fails without an access
        // past the end.
        QVERIFY2(connector.Write("fits"), qPrintable(LogCapture::Dump()));
        QCOMPARE(sink.Take(1).value(0).data(), QByteArray("fits"));
        connector.Close();
    }

    void emptyDatagramIsNotSent()
    {
        Sink sink;
        UdpConnector connector("u");
        connector.SetValues(sink.SenderSettings());
        QVERIFY(connector.Init());
        // UDP itself could carry an empty datagram; the connector reports it as a failed write and
        // sends nothing.
        QVERIFY(!connector.Write(QByteArray()));
        QVERIFY(sink.Take(0).isEmpty());
        connector.Close();
    }

    void multicastListenerReceivesAGroupDatagram()
    {
        UdpConnector connector("u");
        connector.SetValues({ItemView_t("hasListener", true), ItemView_t("listenPort", 8427),
                             ItemView_t("multicastGroup", "239.255.254.253")});
        QVERIFY(connector.Init());
        QSignalSpy incoming(&connector, &Connector::IncomingData);
        // The last argument makes the script send on the interface with that address, with
        // loopback on, so listeners on this host hear it.
        QVERIFY(PythonSends("239.255.254.253", 8427, {"heartbeat"}, "192.168.0.1"));
        QTRY_VERIFY(incoming.count() >= 1);
        // Other tests of the run may use the same group and port: look for ours among what came.
        QList<QByteArray> heard;
        // The lambda runs anew on each poll and drains the connector, while `heard` lies outside
        // it and keeps what earlier polls read.
        QTRY_VERIFY([&] {
            QByteArray data;
            while (connector.Read(data) && !data.isEmpty())
                heard.append(data);
            return heard.contains("heartbeat");
        }());
        QCOMPARE(LogCapture::CountStartingWith(QtDebugMsg, "[DBG] Failed to join"), 0);

        // After Close the group is left and nothing arrives.
        connector.Close();
        QVERIFY(!connector.IsConnected());
        // A new spy starts at zero, whatever the first one has counted.
        QSignalSpy late(&connector, &Connector::IncomingData);
        QVERIFY(PythonSends("239.255.254.253", 8427, {"late"}, "192.168.0.1"));
        QTest::qWait(100);
        QCOMPARE(late.count(), 0);
    }

    void copyKeepsEveryValueAndStartsUnbound()
    {
        auto pSource = QSharedPointer<UdpConnector>::create("10.0.0.7::5000");
        pSource->SetValues({ItemView_t("destinationIp", "10.0.0.7"), ItemView_t("destinationPort", 5000),
                            ItemView_t("hasListener", true), ItemView_t("listenPort", 0)});
        QVERIFY(pSource->Init());
        LogCapture::Clear();
        UdpConnector copy(pSource.staticCast<Connector>());
        // Copying a bound UDP connector logs nothing, whereas copying a connected TCP connector
        // gives a warning.
        QVERIFY(LogCapture::Taken().isEmpty());
        QVERIFY(!copy.IsConnected());
        // Compares the whole attribute map, so values that were never set must match as well.
        QCOMPARE(copy.GetAttributes()->GetMap(), pSource->GetAttributes()->GetMap());
        pSource->Close();
    }

    void closeOnAnUnboundConnectorChangesNothing()
    {
        UdpConnector connector("u");
        // Close comes without any Init before it and must neither log nor change the state.
        connector.Close();
        QVERIFY(!connector.IsConnected());
        QVERIFY(LogCapture::Taken().isEmpty());
    }
};

// Starts an application object without a GUI, whose event loop delivers the signals the tests wait
// for; the moc output is included for the class defined above.
QTEST_GUILESS_MAIN(UdpConnectorTest)
#include "tst_udpconnector.moc"
