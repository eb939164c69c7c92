/*
 * Runs the TCP connector against a real listener on the loopback address, with both ends in the
 * test's own thread. Link pairs a listening server with a connector already given its address and
 * port; a test calls Init to connect and then Accept to take the server's end. Collector gathers
 * what the connector reads whenever it signals incoming data. Failures are checked twice, by the
 * return value and by the exact log line that LogCapture holds. Waits for arrivals poll with the
 * event loop running, while checks that something must not happen wait a short fixed time.
 */
#include "DummyConnector.h"
#include "LogCapture.h"
#include "TcpSocketConnector.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

using namespace K7V;
using ItemView_t = AttributeItem::ItemView_t;
using TestSupport::LogCapture;

namespace
{
// Byte i is (i * 7 + i / 256) modulo 256. Since 7 is odd, each block of 256 bytes holds every
// value once, and the second term shifts each block by one, so a lost or repeated block shows up:
// index 0 gives 0, index 256 gives 1793 & 0xFF = 1. The pattern repeats after 65536 bytes.
QByteArray Pattern(int size)
{
    QByteArray data(size, '\0');
    for (int i = 0; i < size; ++i)
        data[i] = char((i * 7 + i / 256) & 0xFF);
    return data;
}

/// Reads through the connector on every IncomingData until `size` bytes arrived.
struct Collector
{
    explicit Collector(TcpSocketConnector &connector) : m_connector(connector)
    {
        // m_context is the connection's context object, so the connection ends with the Collector
        // and the captured `this` is not used afterwards.
        QObject::connect(&connector, &Connector::IncomingData, &m_context, [this] {
            QByteArray chunk;
            // Read stands left of && so that it still runs after an earlier failure; one failed
            // read keeps the flag false for good.
            m_bAllReadsOk = m_connector.Read(chunk) && m_bAllReadsOk;
            m_received += chunk;
        });
    }

    TcpSocketConnector &m_connector;
    QObject m_context;
    QByteArray m_received;
    bool m_bAllReadsOk = true;
};

/// A loopback listener and the connector pointed at it.
struct Link
{
    Link()
    {
        // The server must listen before the values are set, because serverPort() is 0 until then.
        // No port is passed to listen, so the system picks a free one.
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        m_connector.SetValues({ItemView_t("ip", "127.0.0.1"), ItemView_t("port", m_server.serverPort())});
    }

    /// The server's end of the next accepted connection.
    QTcpSocket *Accept()
    {
        // The pending queue is checked first: the server may have taken the link while Init ran
        // events, and waitForNewConnection would then wait for another one. The socket returned
        // belongs to m_server, so callers don't delete it; a timeout gives null.
        if (!m_server.hasPendingConnections() && !m_server.waitForNewConnection(30000))
            return nullptr;
        return m_server.nextPendingConnection();
    }

    // Declared before the connector, so the connector is destroyed first, while its server still
    // exists.
    QTcpServer m_server;
    TcpSocketConnector m_connector{"gw::1"};
};
} // namespace

class TcpSocketConnectorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init and cleanup around each test function and each data row, so each row has
    // its own capture installed.
    void init() { LogCapture::Install(); }
    void cleanup() { LogCapture::Remove(); }

    void bytesTravelBothWays_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("one byte") << 1;
        QTest::newRow("one KiB") << 1024;
        QTest::newRow("every byte value") << 256;
        // TCP keeps no message borders, so 262144 bytes may come in many pieces; both directions
        // below therefore add up chunks until the size is reached.
        QTest::newRow("a quarter MiB, several arrivals") << 256 * 1024;
    }

    void bytesTravelBothWays()
    {
        QFETCH(int, size);
        Link link;
        QVERIFY(link.m_connector.Init());
        QVERIFY(link.m_connector.IsConnected());
        QTcpSocket *pPeer = link.Accept();
        QVERIFY(pPeer);

        const QByteArray toDevice = Pattern(size);
        QVERIFY(link.m_connector.Write(toDevice));
        QByteArray atPeer;
        // The macro evaluates this expression again on each poll, and each evaluation appends what
        // came since the last. The >= lets surplus bytes end the wait too, and the comparison
        // after it then fails.
        QTRY_VERIFY_WITH_TIMEOUT((atPeer += pPeer->readAll()).size() >= size, 60000);
        QCOMPARE(atPeer, toDevice);

        Collector collector(link.m_connector);
        QByteArray fromDevice = toDevice;
        // Reversing makes the answer differ from what was sent for the sizes above one, so an echo
        // of the outgoing bytes would not pass.
        std::reverse(fromDevice.begin(), fromDevice.end());
        pPeer->write(fromDevice);
        QTRY_VERIFY_WITH_TIMEOUT(collector.m_received.size() >= size, 60000);
        QCOMPARE(collector.m_received, fromDevice);
        QVERIFY(collector.m_bAllReadsOk);
        link.m_connector.Close();
    }

    void peerCloseRaisesDisconnectedOnce()
    {
        Link link;
        QSignalSpy disconnected(&link.m_connector, &Connector::Disconnected);
        QVERIFY(link.m_connector.Init());
        QTcpSocket *pPeer = link.Accept();
        QVERIFY(pPeer);

        pPeer->close();
        QTRY_COMPARE(disconnected.count(), 1);
        QVERIFY(!link.m_connector.IsConnected());
        // Gives a second Disconnected time to show up; the QTRY above stops at the first.
        QTest::qWait(100);
        QCOMPARE(disconnected.count(), 1);

        // It stays down: no reconnect of its own, and no traffic.
        QVERIFY(!link.m_connector.Write("x"));
        QCOMPARE(LogCapture::Count(QtDebugMsg, "[DBG] Failed to write to TCP Socket connector - gw::1"), 1);
        // A failed Read must leave the caller's array as it was, hence a value that can be
        // recognised afterwards.
        QByteArray data("keep");
        QVERIFY(!link.m_connector.Read(data));
        QCOMPARE(data, QByteArray("keep"));
        QCOMPARE(LogCapture::Count(QtWarningMsg, "[WRN] Failed to read from TCP Socket connector - gw::1"), 1);
        QVERIFY(!link.m_server.waitForNewConnection(100));
    }

    void closeThenOpenConnectsAgainWithOneRelay()
    {
        Link link;
        QVERIFY(link.m_connector.Init());
        // Takes the first connection out of the server's queue, so that the Accept after Open
        // returns the second one and not this one.
        QVERIFY(link.Accept());
        link.m_connector.Close();
        QVERIFY(!link.m_connector.IsConnected());

        QVERIFY(link.m_connector.Open());
        QVERIFY(link.m_connector.IsConnected());
        QTcpSocket *pPeer = link.Accept();
        QVERIFY(pPeer);

        // Open on a connected connector neither reconnects nor adds a relay.
        QVERIFY(link.m_connector.Open());
        QVERIFY(!link.m_server.waitForNewConnection(100));

        QSignalSpy incoming(&link.m_connector, &Connector::IncomingData);
        // A single byte cannot arrive in two parts, so a count of two could only come from a
        // second relay. The extra 50 ms leaves time for it.
        pPeer->write("A");
        QTRY_COMPARE(incoming.count(), 1);
        QTest::qWait(50);
        QCOMPARE(incoming.count(), 1);
        QByteArray data;
        QVERIFY(link.m_connector.Read(data));
        QCOMPARE(data, QByteArray("A"));
        QVERIFY(link.m_connector.Write("B"));
        QByteArray atPeer;
        QTRY_VERIFY(!(atPeer += pPeer->readAll()).isEmpty());
        QCOMPARE(atPeer, QByteArray("B"));
        link.m_connector.Close();
    }

    void closingAConnectedLinkReportsItsDisconnection()
    {
        Link link;
        QSignalSpy disconnected(&link.m_connector, &Connector::Disconnected);
        QVERIFY(link.m_connector.Init());
        QTcpSocket *pPeer = link.Accept();
        QVERIFY(pPeer);
        QSignalSpy peerGone(pPeer, &QTcpSocket::disconnected);

        link.m_connector.Close();
        // Compared without waiting: Disconnected must have been raised by the time Close returns.
        // The peer learns of it through its own socket, so the next line has to poll.
        QCOMPARE(disconnected.count(), 1);
        QTRY_COMPARE(peerGone.count(), 1);

        // A second Close reports nothing more.
        link.m_connector.Close();
        QCOMPARE(disconnected.count(), 1);
    }

    void closedLinkRaisesNoIncomingData()
    {
        Link link;
        QVERIFY(link.m_connector.Init());
        QTcpSocket *pPeer = link.Accept();
        QVERIFY(pPeer);
        link.m_connector.Close();

        QSignalSpy incoming(&link.m_connector, &Connector::IncomingData);
        pPeer->write("late");
        // Hands the bytes to the system at once, so they are on their way before the wait starts.
        pPeer->flush();
        QTest::qWait(100);
        QCOMPARE(incoming.count(), 0);
        QVERIFY(!link.m_connector.IsConnected());
    }

    void wrongProtocolFailsInitAndOpensNothing_data()
    {
        QTest::addColumn<bool>("withProtocol");
        QTest::addColumn<QString>("message");
        QTest::newRow("foreign protocol") << true << "[DBG] Invalid connector type - dev";
        QTest::newRow("no protocol at all") << false << "[DBG] No connector has been provided - dev";
    }

    void wrongProtocolFailsInitAndOpensNothing()
    {
        QFETCH(bool, withProtocol);
        QFETCH(QString, message);

        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        auto pSource = QSharedPointer<DummyConnector>::create("dev");
        pSource->GetAttributes()->AddProperty("ip", AttributeItem::String, "127.0.0.1");
        pSource->GetAttributes()->AddProperty("port", AttributeItem::UnsignedInteger, server.serverPort());
        // Removing the leaf takes the other failure path, with its own message; in the first row
        // the source keeps the protocol it was built with.
        if (!withProtocol)
            QVERIFY(pSource->GetAttributes()->RemoveItem("protocol"));

        TcpSocketConnector connector(pSource.staticCast<Connector>());
        QVERIFY(!connector.Init());
        QCOMPARE(LogCapture::Count(QtDebugMsg, message), 1);
        QVERIFY(!connector.IsConnected());
        // A refused type must be noticed before any connection attempt, so the server sees none
        // although the address and port given are valid.
        QVERIFY(!server.waitForNewConnection(100));
        connector.Close();
    }

    void refusedPortFailsInitWithTheSocketsError()
    {
        quint16 port = 0;
        {
            // The probe finds a free port and stops listening at the end of this block, so a
            // connect to that port is refused at once.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            port = probe.serverPort();
        }
        TcpSocketConnector connector("gw::2");
        connector.SetValues({ItemView_t("ip", "127.0.0.1"), ItemView_t("port", port)});
        QVERIFY(!connector.Init());
        QCOMPARE(LogCapture::CountStartingWith(QtWarningMsg, "[WRN] Failed to initialize TCP Socket connector - "), 1);
        const QString line = LogCapture::Taken().last().text;
        QVERIFY2(line.endsWith(" - gw::2") && line.contains("refused", Qt::CaseInsensitive), qPrintable(line));
        connector.Close();
        QVERIFY(!connector.IsConnected());
    }

    void silentPeerFailsInitWithinTheBoundedWait()
    {
        // A listener whose accept queue is full: the kernel drops further connection attempts, so a
        // connect neither succeeds nor is refused.
        QTcpServer server;
        // The backlog takes effect when listen is called, so it has to be set before.
        server.setListenBacklogSize(0);
        QVERIFY(server.listen(QHostAddress::LocalHost));
        server.pauseAccepting();
        std::vector<std::unique_ptr<QTcpSocket>> fillers;
        // Each filler that connects takes a place in the queue; the first that cannot within 300
        // ms shows that it is full, and the loop stops. The vector keeps them all alive until the
        // test ends. If all eight connect, the check below fails, since the time-out could not be
        // tested.
        for (int i = 0; i < 8; ++i)
        {
            auto pFiller = std::make_unique<QTcpSocket>();
            pFiller->connectToHost(QHostAddress::LocalHost, server.serverPort());
            const bool bConnected = pFiller->waitForConnected(300);
            fillers.push_back(std::move(pFiller));
            if (!bConnected)
                break;
        }
        QVERIFY2(fillers.back()->state() != QAbstractSocket::ConnectedState, "the accept queue never filled");

        TcpSocketConnector connector("gw::3");
        connector.SetValues({ItemView_t("ip", "127.0.0.1"), ItemView_t("port", server.serverPort())});
        // Returning at all is the bound (the test's time limit catches a wait without one); the
        // reason logged says that the wait ran out.
        QVERIFY(!connector.Init());
        QCOMPARE(LogCapture::CountStartingWith(QtWarningMsg, "[WRN] Failed to initialize TCP Socket connector - "), 1);
        const QString line = LogCapture::Taken().last().text;
        QVERIFY2(line.contains("timed out", Qt::CaseInsensitive), qPrintable(line));
        connector.Close();
        QVERIFY(!connector.IsConnected());
    }

    void initWithoutAnAddressFails()
    {
        TcpSocketConnector connector("gw::4");
        connector.SetValues({ItemView_t("port", 2021)});
        QVERIFY(!connector.Init());
        const auto lines = LogCapture::Taken();
        QVERIFY(!lines.isEmpty());
        // The line reads prefix, reason, id, joined by " - ". Only the presence of a reason is
        // checked, not its wording, and the count of three holds only while the reason has no " -
        // " of its own.
        const QStringList parts = lines.last().text.split(" - ");
        QCOMPARE(parts.size(), 3);
        QCOMPARE(parts.at(0), QString("[WRN] Failed to initialize TCP Socket connector"));
        QVERIFY(!parts.at(1).isEmpty());
        QCOMPARE(parts.at(2), QString("gw::4"));
        connector.Close();
    }

    void readWithNothingWaitingGivesAnEmptyArray()
    {
        Link link;
        QVERIFY(link.m_connector.Init());
        QVERIFY(link.Accept());
        // Read succeeds here and empties the array, unlike a Read without a connection, which
        // fails and keeps the old content.
        QByteArray data("old");
        QVERIFY(link.m_connector.Read(data));
        QVERIFY(data.isEmpty());
        link.m_connector.Close();
    }

    void unconnectedConnectorNeitherWritesNorReads()
    {
        TcpSocketConnector connector("gw::5");
        QVERIFY(!connector.Write("abc"));
        QByteArray data("keep");
        QVERIFY(!connector.Read(data));
        QCOMPARE(data, QByteArray("keep"));
        QCOMPARE(LogCapture::Count(QtDebugMsg, "[DBG] Failed to write to TCP Socket connector - gw::5"), 1);
        QCOMPARE(LogCapture::Count(QtWarningMsg, "[WRN] Failed to read from TCP Socket connector - gw::5"), 1);
    }

    void copyOfAConnectedConnectorWarnsAndStartsUnconnected()
    {
        Link link;
        QVERIFY(link.m_connector.Init());
        QVERIFY(link.Accept());
        auto pSource = QSharedPointer<TcpSocketConnector>(new TcpSocketConnector("gw::6"));
        pSource->SetValues({ItemView_t("ip", "127.0.0.1"), ItemView_t("port", link.m_server.serverPort())});
        QVERIFY(pSource->Init());
        QVERIFY(link.Accept());
        // Drops what the two Inits logged, so only the copy's own messages count.
        LogCapture::Clear();

        TcpSocketConnector copy(pSource.staticCast<Connector>());
        QCOMPARE(
            LogCapture::Count(QtWarningMsg, "[WRN] Creating a Device with a Connector that is already in use - gw::6"),
            1);
        QVERIFY(!copy.IsConnected());
        QVERIFY(pSource->IsConnected());
        QCOMPARE(copy.GetValue("ip"), pSource->GetValue("ip"));
        QCOMPARE(copy.GetValue("port"), pSource->GetValue("port"));

        // The copy connects on its own; the source keeps its link.
        QVERIFY(copy.Init());
        // The third connection on this server, after the link's and the source's, each already
        // accepted. It shows that the copy opened a socket of its own.
        QVERIFY(link.Accept());
        QVERIFY(pSource->IsConnected());
        copy.Close();
        pSource->Close();
        link.m_connector.Close();
    }

    void copyOfAnUnconnectedConnectorIsSilent()
    {
        auto pSource = QSharedPointer<TcpSocketConnector>::create("gw::7");
        TcpSocketConnector copy(pSource.staticCast<Connector>());
        QVERIFY(LogCapture::Taken().isEmpty());
        QCOMPARE(copy.GetId(), QString("gw::7"));
    }

    void destroyingAConnectedConnectorDropsTheLinkSilently()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        auto *pConnector = new TcpSocketConnector("gw::8");
        pConnector->SetValues({ItemView_t("ip", "127.0.0.1"), ItemView_t("port", server.serverPort())});
        QVERIFY(pConnector->Init());
        // Init runs this thread's events while it connects: the server may have taken the link then.
        QVERIFY(server.hasPendingConnections() || server.waitForNewConnection(30000));
        QTcpSocket *pPeer = server.nextPendingConnection();
        QSignalSpy peerGone(pPeer, &QTcpSocket::disconnected);
        QSignalSpy disconnected(pConnector, &Connector::Disconnected);
        delete pConnector;
        // Unlike Close, destruction raises no Disconnected. The spy is a separate object, so its
        // count can be read after the delete; the peer still sees the link go.
        QCOMPARE(disconnected.count(), 0);
        QTRY_COMPARE(peerGone.count(), 1);
    }
};

// Provides an application object without a GUI, which the sockets and the polling macros need for
// their events. The moc file is included because the Q_OBJECT class is defined in this source
// file.
QTEST_GUILESS_MAIN(TcpSocketConnectorTest)
#include "tst_tcpsocketconnector.moc"
