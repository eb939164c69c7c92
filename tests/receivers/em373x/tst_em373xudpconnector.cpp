/*
 * Tests how connectors share one UDP socket on port 8138 and get datagrams according to the
 * sender's address. A Python child process sends real datagrams from a chosen source address,
 * connectors registered with Init() emit what reaches them, and a recorder keeps the arrival order
 * for comparison. The socket is state common to the whole run: the first function binds it, and
 * the last test closes it and binds it again. Tests therefore depend on that order and close the
 * connectors they registered, so that none stays behind for the next test.
 */
#include "Em373xUdpConnector.h"
#include "LogCapture.h"
#include "TestSupport.h"

#include <QThread>
#include <QtTest>

using K7V::AttributeItem;
using K7V::Em373x::UdpConnector;
using TestSupport::LogCapture;

namespace
{
// Sends each hex argument after the first three as one datagram from the source address: source,
// destination, port.
const char *const s_senderScript = "import socket, sys\n"
                                   "s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)\n"
                                   "s.bind((sys.argv[1], 0))\n"
                                   "for h in sys.argv[4:]:\n"
                                   "    s.sendto(bytes.fromhex(h), (sys.argv[2], int(sys.argv[3])))\n";

// Hex keeps arbitrary payload bytes intact on the command line. The script's bind fails if the
// machine does not own the source address, which ends it with a non-zero exit code. True means the
// datagrams were sent, not that they were received, so callers still have to wait for delivery.
bool SendFrom(const QString &source, const QList<QByteArray> &datagrams)
{
    QStringList args{source, QStringLiteral("192.168.0.1"), QStringLiteral("8138")};
    for (const QByteArray &datagram : datagrams)
        args.append(QString::fromLatin1(datagram.toHex()));
    const auto result = TestSupport::RunPython(QString::fromLatin1(s_senderScript), args);
    if (result.exitCode != 0)
        qWarning() << result.err;
    return result.exitCode == 0;
}

// Only configures the connector. It hears nothing until the caller runs Init(), which lets a test
// attach a recorder or check the state before registration.
QSharedPointer<UdpConnector> Listening(const QString &sId, const QString &sListenIp, bool bHasListener = true)
{
    auto pConnector = QSharedPointer<UdpConnector>::create(sId);
    pConnector->SetValues({AttributeItem::ItemView_t("hasListener", bHasListener),
                           AttributeItem::ItemView_t("listenIp", sListenIp),
                           AttributeItem::ItemView_t("listenPort", 8138)});
    return pConnector;
}

/// What the connectors received, in order, as "id:payload".
struct Recorder
{
    // The lambda keeps this recorder's address, so the recorder must not move or go away while a
    // watched connector can still emit. The connection itself ends with the connector, which is
    // its context object.
    void Watch(const QSharedPointer<UdpConnector> &pConnector)
    {
        const QString sId = pConnector->GetId();
        QObject::connect(pConnector.data(), &UdpConnector::IncomingSharedData, pConnector.data(),
                         [this, sId](const QByteArray &data) { got.append(sId + ':' + QString::fromLatin1(data)); });
    }
    QStringList got;
};
} // namespace

class Em373xUdpConnectorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        TESS_REQUIRE_SANDBOX();
        // init() runs only before the test functions, after this one, so the warning below needs a
        // capture of its own.
        LogCapture capture;
        // Before the shared socket exists nothing is connected and a listening connector cannot register.
        const auto pEarly = Listening("early", "192.168.0.2");
        QVERIFY(!pEarly->IsConnected());
        QVERIFY(!pEarly->Init());
        QCOMPARE(LogCapture::Count(QtWarningMsg, "[WRN] Failed to initialize EM373x UDP connector: shared UDP socket "
                                                 "is not bound yet"),
                 1);
        UdpConnector::InitSharedSocket(QThread::currentThread(), 8138);
        // The failed Init() is not repeated: the connected state follows the shared socket, not
        // the connector's own registration.
        QVERIFY(pEarly->IsConnected());
    }

    void init() { LogCapture::Install(); }
    void cleanup() { LogCapture::Remove(); }

    void bindingAgainOnlyLogs_data()
    {
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("warning");
        QTest::newRow("same port") << 8138 << "[WRN] Shared EM373x UDP Socket is already bound";
        // The bound port comes first in the message, the requested one second.
        QTest::newRow("another port")
            << 8139 << "[WRN] Shared EM373x UDP Socket is already bound to a different port - 8138 - 8139";
    }

    // The datagram goes to 8138 in both rows, so its arrival shows that the refused call, even
    // with 8139, left the first binding working.
    void bindingAgainOnlyLogs()
    {
        QFETCH(int, port);
        QFETCH(QString, warning);
        UdpConnector::InitSharedSocket(QThread::currentThread(), quint16(port));
        QCOMPARE(LogCapture::Count(QtWarningMsg, warning), 1);
        const auto pConnector = Listening("c", "192.168.0.2");
        Recorder recorder;
        recorder.Watch(pConnector);
        QVERIFY(pConnector->Init());
        QVERIFY(SendFrom("192.168.0.2", {"still 8138"}));
        QTRY_COMPARE(recorder.got, QStringList{"c:still 8138"});
        pConnector->Close();
    }

    void datagramsReachEveryConnectorOfTheirSender()
    {
        const auto pFirst = Listening("first", "192.168.0.2");
        const auto pSecond = Listening("second", "192.168.0.2");
        const auto pOther = Listening("other", "192.168.0.9");
        const auto pDeaf = Listening("deaf", "192.168.0.2", false);
        Recorder recorder;
        for (const auto &pConnector : {pFirst, pSecond, pOther, pDeaf})
        {
            recorder.Watch(pConnector);
            QVERIFY(pConnector->Init());
        }
        // Registering twice leaves one entry.
        QVERIFY(pFirst->Init());

        // Back to back, in arrival order; the one registered last first; none from another sender.
        QVERIFY(SendFrom("192.168.0.1", {"not for them"}));
        QVERIFY(SendFrom("192.168.0.2", {"a", "b"}));
        QTRY_COMPARE(recorder.got.size(), 4);
        QTest::qWait(100);
        QCOMPARE(recorder.got, QStringList({"second:a", "first:a", "second:b", "first:b"}));

        // Closing twice, or closing one that never registered, is harmless.
        pSecond->Close();
        pSecond->Close();
        pDeaf->Close();
        recorder.got.clear();
        QVERIFY(SendFrom("192.168.0.2", {"c"}));
        QTRY_COMPARE(recorder.got, QStringList{"first:c"});
        for (const auto &pConnector : {pFirst, pOther})
            pConnector->Close();
    }

    // Sends 60 numbered datagrams in one run, so several can queue up before the socket is read;
    // number 7 must come out as "c:7". The second burst starts only after the first has arrived in
    // full and shows that reading goes on afterwards, for 120 entries in total. Order is compared
    // for the first 60 only.
    void burstsAreDispatchedWhole()
    {
        const auto pConnector = Listening("c", "192.168.0.2");
        Recorder recorder;
        recorder.Watch(pConnector);
        QVERIFY(pConnector->Init());
        QList<QByteArray> burst;
        QStringList expected;
        for (int n = 0; n < 60; ++n)
        {
            burst.append(QByteArray::number(n));
            expected.append("c:" + QString::number(n));
        }
        QVERIFY(SendFrom("192.168.0.2", burst));
        QTRY_COMPARE(recorder.got.size(), expected.size());
        QVERIFY(SendFrom("192.168.0.2", burst));
        QTRY_COMPARE(recorder.got.size(), 2 * expected.size());
        QCOMPARE(recorder.got.mid(0, expected.size()), expected);
        pConnector->Close();
    }

    void aDestroyedConnectorLeavesTheTable()
    {
        auto pConnector = Listening("gone", "192.168.0.2");
        QVERIFY(pConnector->Init());
        // Drops the test's only reference without calling Close(), so leaving the table is up to
        // the destruction itself.
        pConnector.reset();
        // Dispatching to it now would touch freed memory.
        const auto pWitness = Listening("witness", "192.168.0.2");
        Recorder recorder;
        recorder.Watch(pWitness);
        QVERIFY(pWitness->Init());
        QVERIFY(SendFrom("192.168.0.2", {"x"}));
        QTRY_COMPARE(recorder.got, QStringList{"witness:x"});
        pWitness->Close();
    }

    void readIsNeverUsed()
    {
        const auto pConnector = Listening("c", "192.168.0.2");
        QByteArray data("untouched");
        QVERIFY(!pConnector->Read(data));
        QCOMPARE(data, QByteArray("untouched"));
        QCOMPARE(LogCapture::Count(QtWarningMsg, "[WRN] EM373x connector's Read() function unexpectedly called"), 1);
        // The copy is built through the base class pointer and must still carry over the id and
        // the listening address.
        const auto pCopy = QSharedPointer<UdpConnector>::create(pConnector.staticCast<K7V::Connector>());
        QCOMPARE(pCopy->GetId(), QStringLiteral("c"));
        QCOMPARE(pCopy->GetValue("listenIp").toString(), QStringLiteral("192.168.0.2"));
        QVERIFY(pCopy->GetAttributes()->Contains("deviceModel"));
    }

    // Last: it leaves the shared socket unbound until it binds it again.
    void closingTheSharedSocketDisconnectsEveryRegisteredConnector()
    {
        const auto pFirst = Listening("first", "192.168.0.2");
        const auto pSecond = Listening("second", "192.168.0.7");
        const auto pUnregistered = Listening("unregistered", "192.168.0.2");
        QVERIFY(pFirst->Init());
        QVERIFY(pSecond->Init());
        // The spies are attached before the socket closes, and their counts are read straight
        // after it without a wait, so the signal has to be emitted during the closing call.
        QSignalSpy first(pFirst.data(), &K7V::Connector::Disconnected);
        QSignalSpy second(pSecond.data(), &K7V::Connector::Disconnected);
        QSignalSpy unregistered(pUnregistered.data(), &K7V::Connector::Disconnected);

        UdpConnector::CloseSharedSocket();
        QCOMPARE(first.count(), 1);
        QCOMPARE(second.count(), 1);
        QCOMPARE(unregistered.count(), 0);
        // A connector that never registered gets no signal, yet it too reports the lost socket and
        // cannot register until the next bind.
        QVERIFY(!pUnregistered->IsConnected());
        QVERIFY(!pUnregistered->Init());

        pFirst->Close();
        pSecond->Close();
        UdpConnector::InitSharedSocket(QThread::currentThread(), 8138);
        QVERIFY(pUnregistered->IsConnected());
    }
};

// Runs without a GUI but with an event loop, which the waiting macros need to deliver datagrams.
// The moc include below is required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(Em373xUdpConnectorTest)
#include "tst_em373xudpconnector.moc"
