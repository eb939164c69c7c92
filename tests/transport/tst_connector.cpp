/*
 * Exercises the dummy, TCP client and TCP server connectors through their common base: the
 * attribute tree they are built with, what a copy takes over, how they log refusals, and how the
 * tree moves and lives on. Make and Copy turn a kind name from a data table into a concrete
 * connector, so one test body covers three classes. Log lines are checked through LogCapture,
 * which init installs and cleanup removes around every run of a test function.
 */
#include "DummyConnector.h"
#include "LogCapture.h"
#include "TcpServerConnector.h"
#include "TcpSocketConnector.h"

#include <QTcpServer>
#include <QThread>
#include <QtTest>

using namespace K7V;
using ItemView_t = AttributeItem::ItemView_t;
using TestSupport::LogCapture;

namespace
{
// Any kind other than "dummy" or "tcp" falls through to the server connector, so a mistyped kind
// shows up as a wrong protocol rather than as an error here.
Connector::Ptr_t Make(const QString &kind, const QString &sId)
{
    if (kind == "dummy")
        return Connector::Ptr_t(new DummyConnector(sId));
    if (kind == "tcp")
        return Connector::Ptr_t(new TcpSocketConnector(sId));
    return Connector::Ptr_t(new TcpServerConnector(sId));
}

// The class of the copy depends on kind alone, not on the class of pSource, which lets a test
// build a dummy or a server from a TCP client.
Connector::Ptr_t Copy(const QString &kind, const Connector::Ptr_t &pSource)
{
    if (kind == "dummy")
        return Connector::Ptr_t(new DummyConnector(pSource));
    if (kind == "tcp")
        return Connector::Ptr_t(new TcpSocketConnector(pSource));
    return Connector::Ptr_t(new TcpServerConnector(pSource));
}
} // namespace

class ConnectorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init and cleanup for each data row as well, not just once per test function.
    void init() { LogCapture::Install(); }
    void cleanup() { LogCapture::Remove(); }

    void builtFromIdHasItsIdProtocolAndEmptyLeaves_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("protocol");
        QTest::addColumn<QStringList>("leaves");

        QTest::newRow("dummy") << "dummy"
                               << "dummy" << QStringList{};
        QTest::newRow("tcp client") << "tcp"
                                    << "tcp" << QStringList{"ip", "port"};
        QTest::newRow("tcp server") << "tcpServer"
                                    << "tcpServer" << QStringList{"ip", "port", "maxConnections"};
    }

    void builtFromIdHasItsIdProtocolAndEmptyLeaves()
    {
        QFETCH(QString, kind);
        QFETCH(QString, protocol);
        QFETCH(QStringList, leaves);

        const auto pConnector = Make(kind, "gw::42");
        QCOMPARE(pConnector->GetId(), QString("gw::42"));
        QCOMPARE(pConnector->GetProtocol(), protocol);
        // No Init or Open has run yet. The dummy counts as connected from the start, while both
        // TCP kinds do not.
        QCOMPARE(pConnector->IsConnected(), kind == "dummy");

        const QVariantMap saved = pConnector->GetAttributes()->GetMap();
        QStringList expected = QStringList{"id", "protocol"} + leaves;
        // QVariantMap returns its keys in sorted order, so the expected names must be sorted too:
        // for "tcp" they become id, ip, port, protocol.
        expected.sort();
        QCOMPARE(QStringList(saved.keys()), expected);
        for (const QString &leaf : leaves)
        {
            QVERIFY2(pConnector->GetValue(leaf).isNull(), qPrintable(leaf));
            // A null value alone would not prove that the leaf exists, because an unknown name
            // reads as null as well. IsProperty tells the two apart.
            QVERIFY(pConnector->GetAttributes()->IsProperty(leaf));
        }
        QVERIFY(pConnector->GetValue("noSuchLeaf").isNull());
    }

    void copyCarriesTheValuesInATreeOfItsOwn_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("dummy") << "dummy";
        QTest::newRow("tcp client") << "tcp";
        QTest::newRow("tcp server") << "tcpServer";
    }

    void copyCarriesTheValuesInATreeOfItsOwn()
    {
        QFETCH(QString, kind);

        // The source is a TCP client in every row; only the class of the copy varies.
        const auto pSource = Make("tcp", "src");
        pSource->SetValues({ItemView_t("ip", "127.0.0.1"), ItemView_t("port", 2021)});
        const auto pCopy = Copy(kind, pSource);

        QCOMPARE(pCopy->GetId(), QString("src"));
        // The protocol is copied like any other value, so even a dummy or a server built from this
        // source answers "tcp".
        QCOMPARE(pCopy->GetProtocol(), QString("tcp"));
        QCOMPARE(pCopy->GetValue("ip"), QVariant("127.0.0.1"));
        QCOMPARE(pCopy->GetValue("port").toUInt(), 2021u);
        QVERIFY(pCopy->GetAttributes() != pSource->GetAttributes());

        // Changes are tried in both directions: port 3022 set in the copy must leave 2021 in the
        // source, and the later ip change in the source must not reach the copy.
        pCopy->SetValues({ItemView_t("port", 3022)});
        QCOMPARE(pSource->GetValue("port").toUInt(), 2021u);
        pSource->SetValues({ItemView_t("ip", "127.0.0.2")});
        QCOMPARE(pCopy->GetValue("ip"), QVariant("127.0.0.1"));
    }

    void setValuesReportsOnlyWhatChanged()
    {
        const auto pConnector = Make("tcp", "c");
        QVERIFY(pConnector->SetValues({}).isEmpty());
        QVERIFY(pConnector->GetValue("ip").isNull());

        // Both leaves go from null to a value, so both are reported. Setting the same ip again
        // below reports nothing.
        const auto changed = pConnector->SetValues({ItemView_t("ip", "127.0.0.1"), ItemView_t("port", 80)});
        QCOMPARE(changed.size(), 2);
        QCOMPARE(pConnector->SetValues({ItemView_t("ip", "127.0.0.1")}).size(), 0);
    }

    void dummyIsConnectedButRefusesToOpenWriteAndRead()
    {
        DummyConnector dummy("65280");
        QVERIFY(dummy.Init());
        QVERIFY(dummy.IsConnected());
        QVERIFY(!dummy.Open());
        QCOMPARE(LogCapture::Count(QtDebugMsg, "[DBG] Failed to open a dummy connector - 65280"), 1);
        QVERIFY(!dummy.Write("abc"));
        QCOMPARE(LogCapture::Count(QtDebugMsg, "[DBG] Failed to write to a dummy connector - 65280"), 1);

        // The buffer is filled beforehand to show that a refused read leaves the caller's bytes
        // alone.
        QByteArray data("keep");
        QVERIFY(!dummy.Read(data));
        QCOMPARE(data, QByteArray("keep"));
        QCOMPARE(LogCapture::Count(QtDebugMsg, "[DBG] Failed to read from a dummy connector - 65280"), 1);

        // The snapshot is taken before Close and BuildDefaultAttributes, since neither may add,
        // drop or alter an attribute of a dummy.
        const QVariantMap before = dummy.GetAttributes()->GetMap();
        dummy.Close();
        dummy.BuildDefaultAttributes();
        QCOMPARE(dummy.GetAttributes()->GetMap(), before);
        QCOMPARE(QStringList(before.keys()), (QStringList{"id", "protocol"}));
        QVERIFY(dummy.IsConnected());
    }

    void dummyRaisesNoSignal()
    {
        DummyConnector dummy("1");
        // The spies are attached before Init so that signals raised during any of the calls below
        // are counted.
        QSignalSpy incoming(&dummy, &Connector::IncomingData);
        QSignalSpy disconnected(&dummy, &Connector::Disconnected);
        dummy.Init();
        dummy.Open();
        dummy.Close();
        QByteArray data;
        dummy.Read(data);
        QCOMPARE(incoming.count(), 0);
        QCOMPARE(disconnected.count(), 0);
    }

    void dummyCopiedFromConnectedTcpLogsNothingAndKeepsTcp()
    {
        QTcpServer server;
        // Without a port argument the system picks a free one, which serverPort() then reports.
        QVERIFY(server.listen(QHostAddress::LocalHost));
        auto pTcp = QSharedPointer<TcpSocketConnector>::create("gw");
        pTcp->SetValues({ItemView_t("ip", "127.0.0.1"), ItemView_t("port", server.serverPort())});
        QVERIFY(pTcp->Init());
        // Drops whatever connecting has logged, so the emptiness check further down speaks for the
        // copy alone.
        LogCapture::Clear();

        DummyConnector copy(pTcp.staticCast<Connector>());
        QCOMPARE(copy.GetProtocol(), QString("tcp"));
        QCOMPARE(copy.GetValue("port").toUInt(), uint(server.serverPort()));
        QVERIFY2(LogCapture::Taken().isEmpty(), qPrintable(LogCapture::Dump()));
        // Copying the attributes must not disturb the source's open connection.
        QVERIFY(pTcp->IsConnected());
        pTcp->Close();
    }

    void treeMovesWithTheConnectorToAnotherThread()
    {
        QThread thread;
        thread.start();
        auto *pConnector = new TcpSocketConnector("moved");
        pConnector->moveToThread(&thread);
        // moveToThread takes along an object's children and nothing else, so the tree has to
        // follow as a child or be moved by the connector itself.
        QCOMPARE(pConnector->GetAttributes()->thread(), &thread);
        thread.quit();
        // The connector belongs to this thread now. Waiting for the thread to end ensures that
        // nothing handles its events while it is deleted here.
        QVERIFY(thread.wait(5000));
        delete pConnector;
    }

    void treeKeptByAHolderOutlivesTheConnector()
    {
        auto *pConnector = new DummyConnector("held");
        // This pointer is the last holder once the connector is deleted, and it must be enough to
        // keep the tree readable.
        const ConnectorAttributes::Ptr_t pTree = pConnector->GetAttributes();
        delete pConnector;
        QCOMPARE(pTree->GetProtocol(), QString("dummy"));
        QCOMPARE(pTree->GetId(), QString("held"));
    }
};

QTEST_GUILESS_MAIN(ConnectorTest)
#include "tst_connector.moc"
