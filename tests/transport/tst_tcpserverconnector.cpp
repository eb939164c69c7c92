/*
 * Tests TcpServerConnector against real client sockets: serving several clients by id, limiting
 * their number, refusing bad calls, and closing or failing to listen. Listen starts a connector on
 * a free loopback port and keeps that port in m_port, Connect opens a client to it, and IdOf works
 * out the id the connector should have given that client. Everything runs in one thread, so the
 * connector accepts clients and receives data only while a QTRY macro or qWait handles events.
 */
#include "DummyConnector.h"
#include "LogCapture.h"
#include "TcpServerConnector.h"
#include "TestSupport.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

using namespace K7V;
using ItemView_t = AttributeItem::ItemView_t;

namespace
{
using Client_t = std::unique_ptr<QTcpSocket>;
using TestSupport::LogCapture;

// The probe is closed when it goes out of scope, which releases the port for the connector to
// bind.
quint16 FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// The socket is returned whether or not it got through; tests that expect a refusal look at its
// state. Waiting here does not run the event loop, so the system completes the connection first
// and the connector accepts it later.
Client_t Connect(quint16 port, const QHostAddress &address = QHostAddress::LocalHost)
{
    auto pClient = std::make_unique<QTcpSocket>();
    pClient->connectToHost(address, port);
    pClient->waitForConnected(30000);
    return pClient;
}

QString IdOf(const QTcpSocket &client, const QString &sConnectorId = "sim")
{
    return sConnectorId + "::" + client.localAddress().toString() + "::" + QString::number(client.localPort());
}
} // namespace

class TcpServerConnectorTest : public QObject
{
    Q_OBJECT

private:
    /// A listening server connector on a free loopback port.
    std::unique_ptr<TcpServerConnector> Listen(const QVariant &maxConnections, const QString &sIp = "127.0.0.1")
    {
        auto pServer = std::make_unique<TcpServerConnector>("sim");
        m_port = FreePort();
        pServer->SetValues({ItemView_t("ip", sIp), ItemView_t("port", m_port)});
        // An invalid QVariant stands for "not configured" and leaves the attribute unset, which is
        // a case of its own in the limit test.
        if (maxConnections.isValid())
            pServer->SetValues({ItemView_t("maxConnections", maxConnections)});
        // The null result is caught by QVERIFY(pServer) at the start of each test that calls this.
        if (!pServer->Init())
            return nullptr;
        return pServer;
    }

    // Overwritten by each call of Listen, so Connect(m_port) reaches the connector started last.
    quint16 m_port = 0;

private Q_SLOTS:
    void init() { LogCapture::Install(); }
    void cleanup() { LogCapture::Remove(); }

    void servesTwoClientsUnderTheirOwnIdsAndClosesAThird()
    {
        auto pServer = Listen(2);
        QVERIFY(pServer);
        QVERIFY(pServer->IsConnected());

        Client_t first = Connect(m_port);
        // Waiting for the first client before connecting the second fixes the order in which their
        // ids are listed.
        QTRY_COMPARE(pServer->GetSocketIdList().size(), 1);
        Client_t second = Connect(m_port);
        QTRY_COMPARE(pServer->GetSocketIdList().size(), 2);
        const QStringList ids{IdOf(*first), IdOf(*second)};
        QCOMPARE(pServer->GetSocketIdList(), ids);
        QVERIFY(ids.at(0) != ids.at(1));

        Client_t third = Connect(m_port);
        // The spy misses nothing although it comes after Connect: the connector first has to
        // accept and close the client, and that takes the event loop run by the next line.
        QSignalSpy thirdGone(third.get(), &QTcpSocket::disconnected);
        QTRY_COMPARE(thirdGone.count(), 1);
        QCOMPARE(pServer->GetSocketIdList(), ids);

        // Each id reaches its own client, both ways.
        QVERIFY(pServer->Write(ids.at(1), "to second"));
        // Written in the reverse order of connecting, so data handed out by position instead of by
        // id would end up with the wrong client.
        QVERIFY(pServer->Write(ids.at(0), "to first"));
        QByteArray atFirst, atSecond;
        // The expression is evaluated again at every poll. Appending collects the text even if TCP
        // delivers it in pieces, and a poll without new bytes adds nothing.
        QTRY_COMPARE((atFirst += first->readAll()), QByteArray("to first"));
        QTRY_COMPARE((atSecond += second->readAll()), QByteArray("to second"));

        QStringList arrivals;
        connect(pServer.get(), &TcpServerConnector::IncomingTcpData, this,
                [&arrivals](const QString &sId) { arrivals.append(sId); });
        second->write("from second");
        QTRY_VERIFY(!arrivals.isEmpty());
        QCOMPARE(arrivals.first(), ids.at(1));
        QByteArray data;
        QVERIFY(pServer->Read(ids.at(1), data));
        QCOMPARE(data, QByteArray("from second"));
        // A known client with nothing pending is still a successful read. The buffer holds "from
        // second" from the read before and must come back empty.
        QVERIFY(pServer->Read(ids.at(0), data));
        QVERIFY(data.isEmpty());
    }

    void incomingDataComesBeforeIncomingTcpData()
    {
        auto pServer = Listen(1);
        QVERIFY(pServer);
        QStringList journal;
        connect(pServer.get(), &Connector::IncomingData, this, [&journal] { journal.append("data"); });
        connect(pServer.get(), &TcpServerConnector::IncomingTcpData, this,
                [&journal](const QString &sId) { journal.append("tcp " + sId); });
        QSignalSpy disconnected(pServer.get(), &Connector::Disconnected);

        Client_t client = Connect(m_port);
        QTRY_COMPARE(pServer->GetSocketIdList().size(), 1);
        client->write("x");
        QTRY_COMPARE(journal.size(), 2);
        // One arrival raises both signals. The general one comes first, then the one that names
        // the client.
        QCOMPARE(journal, (QStringList{"data", "tcp " + IdOf(*client)}));

        client->disconnectFromHost();
        QTRY_VERIFY(pServer->GetSocketIdList().isEmpty());
        // A leaving client only shortens the list. The connector itself is still listening and so
        // must not report Disconnected.
        QCOMPARE(disconnected.count(), 0);
    }

    void disconnectedClientLeavesTheListAndTheOthersKeepWorking()
    {
        auto pServer = Listen(3);
        QVERIFY(pServer);
        Client_t first = Connect(m_port);
        Client_t second = Connect(m_port);
        Client_t third = Connect(m_port);
        QTRY_COMPARE(pServer->GetSocketIdList().size(), 3);
        // The id is taken while the socket is connected, because a disconnected socket no longer
        // knows its local address and port.
        const QString secondId = IdOf(*second);

        second->disconnectFromHost();
        // The remaining ids must close up without changing their order.
        QTRY_COMPARE(pServer->GetSocketIdList(), (QStringList{IdOf(*first), IdOf(*third)}));
        QVERIFY(!pServer->Write(secondId, "gone"));

        QVERIFY(pServer->Write(IdOf(*third), "still here"));
        QByteArray atThird;
        QTRY_COMPARE((atThird += third->readAll()), QByteArray("still here"));

        // A freed place is taken by the next client.
        Client_t fourth = Connect(m_port);
        QTRY_COMPARE(pServer->GetSocketIdList().size(), 3);
        // The newcomer is added at the end of the list, not in the position the second client
        // left.
        QCOMPARE(pServer->GetSocketIdList().last(), IdOf(*fourth));
    }

    void connectionLimitCountsTheLowEightBits_data()
    {
        QTest::addColumn<QVariant>("maxConnections");
        QTest::addColumn<int>("tracked");
        QTest::newRow("unset") << QVariant() << 0;
        QTest::newRow("zero") << QVariant(0) << 0;
        QTest::newRow("256 counts as 0") << QVariant(256) << 0;
        // The limit is taken modulo 256: 300 - 256 = 44, and 256 itself leaves 0, so that server
        // listens but serves nobody.
        QTest::newRow("300 counts as 44") << QVariant(300) << 44;
    }

    void connectionLimitCountsTheLowEightBits()
    {
        QFETCH(QVariant, maxConnections);
        QFETCH(int, tracked);

        auto pServer = Listen(maxConnections);
        QVERIFY(pServer);
        QVERIFY(pServer->IsConnected());
        QSignalSpy arrivals(pServer.get(), &TcpServerConnector::IncomingTcpData);

        std::vector<Client_t> clients;
        for (int i = 0; i < tracked; ++i)
            clients.push_back(Connect(m_port));
        // With an expected count of 0 this passes at once; the check after the wait below is the
        // one that matters for those rows.
        QTRY_COMPARE(pServer->GetSocketIdList().size(), tracked);

        // One more is never served.
        clients.push_back(Connect(m_port));
        clients.back()->write("anyone?");
        // Something that should not happen cannot be waited for, so the event loop gets a fixed
        // time in which a wrongly accepted client or its data would show up.
        QTest::qWait(200);
        QCOMPARE(pServer->GetSocketIdList().size(), tracked);
        QCOMPARE(arrivals.count(), 0);
    }

    void plainWriteAndReadAreRefused()
    {
        auto pServer = Listen(1);
        QVERIFY(pServer);
        Client_t client = Connect(m_port);
        QTRY_COMPARE(pServer->GetSocketIdList().size(), 1);

        // The overload without an id cannot tell which client is meant, so it is refused even
        // though exactly one is connected.
        QVERIFY(!pServer->Write(QByteArray("x")));
        QByteArray data("keep");
        QVERIFY(!pServer->Read(data));
        QCOMPARE(data, QByteArray("keep"));
        QCOMPARE(LogCapture::Count(QtWarningMsg,
                                   "[WRN] Failed to write to TCP Server connector - No TCP Socket id provided - sim"),
                 1);
        QCOMPARE(LogCapture::Count(QtWarningMsg,
                                   "[WRN] Failed to read from TCP Server connector - No TCP Socket id provided - sim"),
                 1);
    }

    void unknownSocketIdIsRefusedSilently()
    {
        auto pServer = Listen(1);
        QVERIFY(pServer);
        Client_t client = Connect(m_port);
        QTRY_COMPARE(pServer->GetSocketIdList().size(), 1);
        LogCapture::Clear();

        // Address and form of the id are plausible, but no client has port 1. The lookup by id
        // fails without logging, unlike the direct socket calls in the next test.
        QVERIFY(!pServer->Write("sim::127.0.0.1::1", "x"));
        QByteArray data("keep");
        QVERIFY(!pServer->Read("sim::127.0.0.1::1", data));
        QCOMPARE(data, QByteArray("keep"));
        QVERIFY2(LogCapture::Taken().isEmpty(), qPrintable(LogCapture::Dump()));
    }

    void unconnectedSocketIsRefusedWithAWarningNamingIt()
    {
        auto pServer = Listen(1);
        QVERIFY(pServer);
        QTcpSocket socket;
        // The connector is asked for the id because IdOf is meant for a connected client.
        const QString sSocketId = pServer->GetSocketId(&socket);

        // Passing the socket directly skips the lookup by id and reaches the check of the
        // connection itself, which does log.
        QVERIFY(!pServer->SocketWrite(&socket, "x"));
        QByteArray data("keep");
        QVERIFY(!pServer->SocketRead(&socket, data));
        QCOMPARE(data, QByteArray("keep"));
        QCOMPARE(LogCapture::Count(QtWarningMsg, "[WRN] Failed to write to TCP Server connector - " + sSocketId), 1);
        QCOMPARE(LogCapture::Count(QtWarningMsg, "[WRN] Failed to read from TCP Server connector - " + sSocketId), 1);
        // The log is not cleared after Listen, so this also demands that a successful Init logs
        // nothing.
        QCOMPARE(LogCapture::Taken().size(), 2);
    }

    void closeDropsEveryConnectionAndOpenListensAgain()
    {
        auto pServer = Listen(2);
        QVERIFY(pServer);
        Client_t first = Connect(m_port);
        QTRY_COMPARE(pServer->GetSocketIdList().size(), 1);
        QSignalSpy firstGone(first.get(), &QTcpSocket::disconnected);

        pServer->Close();
        QVERIFY(!pServer->IsConnected());
        // The list must be empty as soon as Close returns, without the event loop having run. The
        // client learns of it later, hence the wait on the next line.
        QVERIFY(pServer->GetSocketIdList().isEmpty());
        QTRY_COMPARE(firstGone.count(), 1);
        Client_t refused = Connect(m_port);
        QVERIFY(refused->state() != QAbstractSocket::ConnectedState);
        // Closing a connector that is already closed must do no harm.
        pServer->Close();

        // Open listens with the attributes still stored in the connector, so m_port remains the
        // right port.
        QVERIFY(pServer->Open());
        QVERIFY(pServer->IsConnected());
        // Opening while already listening counts as success and must not disturb the listener.
        QVERIFY(pServer->Open());
        Client_t again = Connect(m_port);
        QTRY_COMPARE(pServer->GetSocketIdList(), QStringList{IdOf(*again)});
    }

    void busyPortFailsInitWithTheListenersError()
    {
        QTcpServer squatter;
        // Holds the port for the whole test so that the connector cannot bind it.
        QVERIFY(squatter.listen(QHostAddress::LocalHost));
        TcpServerConnector server("sim");
        server.SetValues({ItemView_t("ip", "127.0.0.1"), ItemView_t("port", squatter.serverPort()),
                          ItemView_t("maxConnections", 1)});
        QVERIFY(!server.Init());
        QVERIFY(!server.IsConnected());
        const QString expectedTail = " - 127.0.0.1 - " + QString::number(squatter.serverPort()) + " - sim";
        const auto lines = LogCapture::Taken();
        QVERIFY(!lines.isEmpty());
        QCOMPARE(lines.last().type, QtWarningMsg);
        QVERIFY2(lines.last().text.startsWith("[WRN] ") && lines.last().text.endsWith(expectedTail),
                 qPrintable(lines.last().text));
        // The error text between prefix and tail comes from the system and may differ by platform,
        // so only its presence is checked: the line must be longer than both fixed parts together.
        QVERIFY(lines.last().text.size() > QString("[WRN] ").size() + expectedTail.size());
        // Close must also cope with a connector whose Init failed.
        server.Close();
    }

    void wrongProtocolFailsInit()
    {
        auto pSource = QSharedPointer<DummyConnector>::create("sim");
        // The copy takes over the protocol "dummy" from its source, and Init turns that down
        // before it listens.
        TcpServerConnector server(pSource.staticCast<Connector>());
        QVERIFY(!server.Init());
        QVERIFY(!server.IsConnected());
        QCOMPARE(LogCapture::Count(QtDebugMsg, "[DBG] Invalid connector type - sim"), 1);
    }

    void loopbackAddressServesOnlyLocalClients()
    {
        TESS_REQUIRE_SANDBOX();
        auto pServer = Listen(2, "127.0.0.1");
        QVERIFY(pServer);
        Client_t outside = Connect(m_port, QHostAddress("192.168.0.1"));
        QVERIFY(outside->state() != QAbstractSocket::ConnectedState);
        Client_t local = Connect(m_port);
        QTRY_COMPARE(pServer->GetSocketIdList(), QStringList{IdOf(*local)});
    }

    void emptyAddressListensOnEveryIPv4Address()
    {
        TESS_REQUIRE_SANDBOX();
        auto pServer = Listen(2, "");
        QVERIFY(pServer);
        Client_t outside = Connect(m_port, QHostAddress("192.168.0.1"));
        QCOMPARE(outside->state(), QAbstractSocket::ConnectedState);
        Client_t local = Connect(m_port);
        QTRY_COMPARE(pServer->GetSocketIdList(), (QStringList{IdOf(*outside), IdOf(*local)}));
        // A connection to one of the machine's own addresses also uses that address as its source,
        // which is why it appears in the id.
        QVERIFY(IdOf(*outside).startsWith("sim::192.168.0.1::"));
    }

    void destroyingAServingConnectorDropsItsClients()
    {
        auto pServer = Listen(2);
        QVERIFY(pServer);
        Client_t client = Connect(m_port);
        QTRY_COMPARE(pServer->GetSocketIdList().size(), 1);
        QSignalSpy gone(client.get(), &QTcpSocket::disconnected);
        // Destroys the connector without a prior Close while a client is being served; the client
        // must still see the connection end.
        pServer.reset();
        QTRY_COMPARE(gone.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TcpServerConnectorTest)
#include "tst_tcpserverconnector.moc"
