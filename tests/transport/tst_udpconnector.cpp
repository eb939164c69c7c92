#include "LogCapture.h"
#include "TestSupport.h"
#include "UdpConnector.h"

#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QtTest>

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

quint16 FreeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress::AnyIPv4, 0);
    return probe.localPort();
}

/// A receiving socket of the test, and what it got.
struct Sink
{
    Sink() { socket.bind(QHostAddress::AnyIPv4, 0); }

    QList<QNetworkDatagram> Take(int expected)
    {
        QList<QNetworkDatagram> got;
        QElapsedTimer clock;
        clock.start();
        // Wait for the expected ones, then a little longer for any that should not come.
        while (clock.elapsed() < 30000 && got.size() < expected)
        {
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
        AttributeItem::ItemViewList_t settings{ItemView_t("hasListener", true), ItemView_t("listenPort", 0),
                                               ItemView_t("destinationIp", "192.168.0.1"),
                                               ItemView_t("destinationPort", socket.localPort())};
        settings.append(extra);
        return settings;
    }

    QUdpSocket socket;
};

QStringList Senders(const QList<QNetworkDatagram> &datagrams)
{
    QStringList senders;
    for (const auto &d : datagrams)
        senders.append(d.senderAddress().toString() + ":" + QString::number(d.senderPort()));
    senders.sort();
    return senders;
}
} // namespace

class UdpConnectorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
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
        QCOMPARE(connector.GetAttributes()->GetMap().size(), leaves.size() + 2);
    }

    void withoutListenerNothingFlows()
    {
        UdpConnector connector("u");
        connector.SetValues({ItemView_t("destinationIp", "192.168.0.1"), ItemView_t("destinationPort", 9)});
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
        connector.SetValues({ItemView_t("hasListener", true), ItemView_t("listenIp", ""), ItemView_t("listenPort", 0)});
        QVERIFY(connector.Init());
        QVERIFY(connector.IsConnected());
        connector.Close();
        QVERIFY(!connector.IsConnected());
    }

    void listenPortKeepsItsLowSixteenBits()
    {
        UdpConnector connector("u");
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
        QTest::qWait(50);

        QByteArray data;
        QVERIFY(connector.Read(data));
        QCOMPARE(data, QByteArray("first"));
        QVERIFY(connector.Read(data));
        QCOMPARE(data, QByteArray("second"));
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
        QObject consumer;
        connect(
            &connector, &Connector::IncomingData, &consumer,
            [&connector, &received, drainsEachCall] {
                QByteArray data;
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
        QVERIFY(connector.IsConnected());
        QVERIFY(connector.Open());
        QCOMPARE(LogCapture::Count(QtDebugMsg, "[DBG] Invalid multicast group - abc"), 1);
        connector.Close();
    }

    void busyListenPortFailsInitWithAWarning()
    {
        QUdpSocket squatter;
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
        QVERIFY(connector.Init());
        QSignalSpy incoming(&connector, &Connector::IncomingData);
        QVERIFY(PythonSends("127.0.0.1", port, {"once"}));
        QTRY_COMPARE(incoming.count(), 1);
        QTest::qWait(50);
        QCOMPARE(incoming.count(), 1);
        connector.Close();
    }

    void writeSendsOncePerInterfaceFromItsAddress()
    {
        Sink sink;
        UdpConnector connector("u");
        connector.SetValues(sink.SenderSettings());
        QVERIFY(connector.Init());
        QVERIFY(connector.Write("hello"));
        const auto got = sink.Take(2);
        QCOMPARE(got.size(), 2);
        QStringList addresses;
        for (const auto &d : got)
        {
            QCOMPARE(d.data(), QByteArray("hello"));
            addresses.append(d.senderAddress().toString());
        }
        addresses.sort();
        QCOMPARE(addresses, (QStringList{"192.168.0.1", "192.168.0.2"}));
        connector.Close();
    }

    void fixedSenderPortIsUsedOnEveryInterface()
    {
        Sink sink;
        const quint16 senderPort = FreeUdpPort();
        UdpConnector connector("u");
        connector.SetValues(sink.SenderSettings({ItemView_t("senderPort", senderPort)}));
        QVERIFY(connector.Init());
        QVERIFY(connector.Write("p"));
        const QString port = QString::number(senderPort);
        QCOMPARE(Senders(sink.Take(2)), (QStringList{"192.168.0.1:" + port, "192.168.0.2:" + port}));
        connector.Close();
    }

    void namingOneInterfaceSendsOnlyThere_data()
    {
        QTest::addColumn<QString>("interface");
        QTest::addColumn<QString>("sender");
        QTest::newRow("veth0") << "veth0"
                               << "192.168.0.1";
        QTest::newRow("veth1") << "veth1"
                               << "192.168.0.2";
    }

    void namingOneInterfaceSendsOnlyThere()
    {
        QFETCH(QString, interface);
        QFETCH(QString, sender);
        Sink sink;
        UdpConnector connector("u");
        connector.SetValues(sink.SenderSettings({ItemView_t("senderNetworkInterface", interface)}));
        QVERIFY(connector.Init());
        QVERIFY(connector.Write("only"));
        const auto got = sink.Take(1);
        QCOMPARE(got.size(), 1);
        QCOMPARE(got.first().senderAddress().toString(), sender);
        connector.Close();
    }

    void namingNoInterfaceSendsNothingAndFails()
    {
        Sink sink;
        UdpConnector connector("u");
        connector.SetValues(sink.SenderSettings({ItemView_t("senderNetworkInterface", "eth9")}));
        QVERIFY(connector.Init());
        QVERIFY(!connector.Write("none"));
        QCOMPARE(LogCapture::Count(QtWarningMsg, "[WRN] No network interface to send on for UDP connector - eth9 - u"),
                 1);
        QVERIFY(sink.Take(0).isEmpty());
        connector.Close();
    }

    void emptyDatagramIsNotSent()
    {
        Sink sink;
        UdpConnector connector("u");
        connector.SetValues(sink.SenderSettings());
        QVERIFY(connector.Init());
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
        QVERIFY(PythonSends("239.255.254.253", 8427, {"heartbeat"}, "192.168.0.1"));
        QTRY_VERIFY(incoming.count() >= 1);
        // Other tests of the run may use the same group and port: look for ours among what came.
        QList<QByteArray> heard;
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
        QVERIFY(LogCapture::Taken().isEmpty());
        QVERIFY(!copy.IsConnected());
        QCOMPARE(copy.GetAttributes()->GetMap(), pSource->GetAttributes()->GetMap());
        pSource->Close();
    }

    void closeOnAnUnboundConnectorChangesNothing()
    {
        UdpConnector connector("u");
        connector.Close();
        QVERIFY(!connector.IsConnected());
        QVERIFY(LogCapture::Taken().isEmpty());
    }
};

QTEST_GUILESS_MAIN(UdpConnectorTest)
#include "tst_udpconnector.moc"
