/*
 * Tests the receiver controller from the announcing datagram to the loaded device. One part hands
 * heartbeat payloads directly to the static connector builder and compares the resulting id and
 * port. Another calls the controller without a scanner, for its defaults and its refusals. The
 * rest runs the scanner against scripted receivers that send heartbeats, and follows them through
 * connection, load, keep-alive, loss and return. Those tests watch the added and removed signals
 * with spies, which have to exist before the scanner starts.
 */
#include "AxientReceiverController.h"
#include "AxientTestSupport.h"
#include "Clock.h"
#include "ScriptedAxientReceiver.h"
#include "UdpConnector.h"

#include <QSignalSpy>
#include <QtTest>

using namespace AxientTestSupport;
using K7V::Axient::ReceiverController;
using TestSupport::LogCapture;

namespace
{
constexpr int s_nWaitMs = ScriptedAxientReceiver::s_nWaitMs;
// The load also asks for DEVICE_ID, with this same text. Keep-alives can therefore be counted only
// after a marker written once the load is over.
const QString s_sKeepAlive = QStringLiteral("< GET DEVICE_ID >");
// Written by the test itself to mark a place in what the device sends: a GET the receiver answers
// as any other, told apart from the device's own by its second blank.
const QString s_sMarker = QStringLiteral("<  GET FW_VER >");

using UdpItem = K7V::UdpConnector::Attributes::Item;
using TcpItem = K7V::TcpSocketConnector::Attributes::Item;

// What the scanner reports for a datagram from 192.168.0.2:52000.
K7V::Connector::Ptr_t FromScanner()
{
    // The port 52000 is what the row with the settings header expects back; plain heartbeats lead
    // to 2202 whatever the sender's port was.
    auto pConnector = QSharedPointer<K7V::UdpConnector>::create(QStringLiteral("192.168.0.2::52000"));
    pConnector->SetValues(
        {{UdpItem::sDestinationIp, QStringLiteral("192.168.0.2")}, {UdpItem::sDestinationPort, 52000u}});
    return pConnector;
}

// The cid goes into two fields, so a malformed id in a test row appears in both of them, and an
// empty one leaves both empty.
QByteArray Heartbeat(const QByteArray &cid, const QByteArray &function = "AD4Q-A")
{
    return "(cid=" + cid + ")(acn-dcid=" + cid + ")(acn-fctn=" + function + ")(acn-uacn=AD4Q)";
}

// The keep-alives between each two markers, in order.
QList<int> KeepAlivesBetweenMarkers(const QStringList &received)
{
    // Each closing marker opens the next gap, so n markers give n - 1 counts. With M for a marker
    // and K for a keep-alive, M K M M gives {1, 0}. Commands before the first marker or after the
    // last are not counted, and fewer than two markers give an empty list.
    QList<int> counts;
    qsizetype nFrom = received.indexOf(s_sMarker);
    while (nFrom >= 0)
    {
        const qsizetype nNext = received.indexOf(s_sMarker, nFrom + 1);
        if (nNext < 0)
            break;
        counts.append(int(received.mid(nFrom + 1, nNext - nFrom - 1).count(s_sKeepAlive)));
        nFrom = nNext;
    }
    return counts;
}
} // namespace

class TestAxientReceiverController : public QObject
{
    Q_OBJECT

private slots:
    // Every reply of a load may take as long as a busy machine makes it.
    void init() { Device::SetLoadItemTimeoutMs(ScriptedAxientReceiver::s_nWaitMs); }
    // The timeout is set on the class, not on one device, so a value left behind would carry over
    // into the next test.
    void cleanup() { Device::SetLoadItemTimeoutMs(Device::s_nLoadItemTimeoutMs); }

    void buildTcpConnectorFromScanner_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<bool>("udp");
        QTest::addColumn<QString>("id"); // null: no connector
        QTest::addColumn<uint>("port");
        QTest::newRow("AD4Q heartbeat") << Heartbeat(sCid.toLatin1()) << true << sCid << 2202u;
        // The heartbeat is the same as in the row above. Only the header in front of it moves the
        // expected port from 2202 to the sender's 52000.
        QTest::newRow("settings header: the sender's port")
            << QByteArray("<K7V>{\"simulated\":true}</K7V>") + Heartbeat(sCid.toLatin1()) << true << sCid << 52000u;
        // The longest id accepted; the row with 65 characters below is the first one refused.
        QTest::newRow("AD4D, 64-character id")
            << Heartbeat(QByteArray(64, 'a'), "AD4D") << true << QString(64, 'a') << 2202u;
        // The cid here is acceptable, so the function alone makes the builder refuse.
        QTest::newRow("other function") << QByteArray("(cid=abc)(acn-fctn=ULXD4Q)") << true << QString() << 0u;
        QTest::newRow("no cid") << QByteArray("(acn-fctn=AD4Q-A)") << true << QString() << 0u;
        QTest::newRow("empty cid") << Heartbeat("") << true << QString() << 0u;
        QTest::newRow("65-character id") << Heartbeat(QByteArray(65, 'a')) << true << QString() << 0u;
        QTest::newRow("id with |") << Heartbeat("abc|def") << true << QString() << 0u;
        QTest::newRow("id with ::") << Heartbeat("abc::def") << true << QString() << 0u;
        // The payload is the one the first row accepts, so only the type of the source connector
        // can cause the refusal.
        QTest::newRow("not a UDP connector") << Heartbeat(sCid.toLatin1()) << false << QString() << 0u;
    }

    void buildTcpConnectorFromScanner()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(bool, udp);
        QFETCH(QString, id);
        QFETCH(uint, port);
        const auto pPayload = QSharedPointer<K7V::ExternalDevicePayload>::create(datagram);
        const K7V::Connector::Ptr_t pSource =
            udp ? FromScanner() : K7V::Connector::Ptr_t(QSharedPointer<K7V::TcpSocketConnector>::create(sCid));
        const auto pBuilt = Device::BuildTcpConnectorFromScanner(pSource, pPayload);
        // Refused rows carry a null QString, not an empty one. The test has to return here,
        // because the checks below dereference the connector.
        if (id.isNull())
        {
            QVERIFY(!pBuilt);
            return;
        }
        QVERIFY(pBuilt);
        QCOMPARE(pBuilt->GetProtocol(), QStringLiteral("tcp"));
        QCOMPARE(pBuilt->GetId(), id);
        QCOMPARE(pBuilt->GetValue(TcpItem::sIp).toString(), QStringLiteral("192.168.0.2"));
        QCOMPARE(pBuilt->GetValue(TcpItem::sPort).toUInt(), port);
    }

    void defaultAttributesHaveNoFamily()
    {
        TESS_REQUIRE_SANDBOX();
        ReceiverController controller;
        QCOMPARE(controller.GetFamily(), QStringLiteral("axientReceiver"));
        const auto pTree = controller.GetDefaultAttributesMap();
        // The family is known to the controller but not written into the default tree. The
        // comparison holds for a missing value as well as for an empty one, since both convert to
        // an empty string.
        QCOMPARE(pTree->GetValue(QStringLiteral("family")).toString(), QString());
        QVERIFY(pTree->GetIdsList(DeviceKey::s_sChannels).isEmpty());
        QVERIFY(pTree->Contains(DeviceKey::s_sConnected));
    }

    void createDeviceRefusesOtherConnectors()
    {
        TESS_REQUIRE_SANDBOX();
        LogCapture capture;
        ReceiverController controller;
        QSignalSpy failed(&controller, &ReceiverController::DeviceInitializationFailed);
        // A connector of the wrong type and a null pointer take the same way out: one warning each
        // and no failure signal, hence the count of 2.
        controller.CreateDevice(FromScanner());
        controller.CreateDevice(K7V::Connector::Ptr_t());
        QCOMPARE(LogCapture::CountStartingWith(QtWarningMsg,
                                               "[WRN] Unknown connector type at Axient Receiver device creation"),
                 2);
        // Gives a failure signal sent through the event loop the chance to arrive before the spy
        // is read.
        QCoreApplication::processEvents();
        QCOMPARE(failed.size(), 0);
    }

    void heartbeatsBringEachReceiverOnce()
    {
        TESS_REQUIRE_SANDBOX();
        ScriptedAxientReceiver receiver({"--host", "192.168.0.2", "--port", "2202", "--model", "AD4Q-A", "--heartbeat",
                                         "239.255.254.253:8427", "--heartbeat-ms", "200", "--cid", sCid});
        // The port has to be exactly this one, because a plain heartbeat makes the controller
        // connect to 2202.
        QVERIFY(receiver.Port() == 2202);
        // The ticks go by a clock that stands still but for the test's steps; heartbeats and the
        // load need none.
        const auto pClock = K7V::Clock::CreateManual(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
        ReceiverController controller(pClock);
        QSignalSpy added(&controller, &ReceiverController::DeviceAdded);
        QSignalSpy removed(&controller, &ReceiverController::DeviceRemoved);
        controller.StartScanner();

        QVERIFY(receiver.WaitFor([&]() { return added.size() >= 1; }, s_nWaitMs));
        QCOMPARE(added.first(), (QList<QVariant>{QStringLiteral("axientReceiver"), sCid}));
        // The tree is read with no further wait: a device that has been announced is expected to
        // be loaded, down to the antennas of its last channel.
        const auto pTree = controller.GetAttributes(sCid);
        QCOMPARE(pTree->GetValue(DeviceKey::s_sConnected), QVariant(true));
        QCOMPARE(pTree->GetIdsList(DeviceKey::s_sChannels), (QStringList{"1", "2", "3", "4"}));
        QCOMPARE(pTree->GetValue(Antenna("4", "2"), AntennaKey::s_sRssi), QVariant(83));

        // Further heartbeats add nothing; every tick (5 s apart) sends one keep-alive, and nothing
        // else does. The ticks run on this thread inside the clock's steps, so markers written from
        // here between the steps fence what each step sent: the last millisecond before a tick
        // sends none, the tick one.
        auto *pDevice = controller.findChild<Device *>();
        // The markers go out through the device's own link, so they arrive in order with its
        // keep-alives. A second connection could not guarantee that order.
        QVERIFY(pDevice);
        constexpr int nTicks = 4;
        QVERIFY(pDevice->TcpExecute(s_sMarker.toLatin1()));
        for (int nTick = 0; nTick < nTicks; ++nTick)
        {
            // 4999 ms and 1 ms make up one 5 s tick. Each round writes two markers, one on either
            // side of the tick, so the gaps count 0 and then 1.
            pClock->Advance(4999);
            QVERIFY(pDevice->TcpExecute(s_sMarker.toLatin1()));
            pClock->Advance(1);
            QVERIFY(pDevice->TcpExecute(s_sMarker.toLatin1()));
            // The receiver is heard between two ticks, as it is in the 5 s between them: one that
            // answers none of three keep-alives is lost.
            const int nGain = 30 + nTick % 2;
            // The gain alternates between 030 and 031, stored as 12 and 13. With the same value
            // each round, the wait below would be satisfied by the previous round's report and
            // prove nothing.
            receiver.Send(QStringLiteral("< REP 1 AUDIO_GAIN %1 >").arg(nGain, 3, 10, QLatin1Char('0')));
            QVERIFY(receiver.WaitFor(
                [&]() { return pTree->GetValue(Channel("1"), ChannelKey::s_sAudioGain) == QVariant(nGain - 18); },
                s_nWaitMs));
        }
        // One opening marker and two for each of the 4 rounds make 9. Waiting for the last of them
        // makes sure the keep-alives before it have been received too.
        QVERIFY(receiver.WaitFor([&]() { return receiver.Received().count(s_sMarker) == 2 * nTicks + 1; }, s_nWaitMs));
        QCOMPARE(added.size(), 1);
        QCOMPARE(receiver.Connections(), 1);
        QList<int> expected;
        for (int nTick = 0; nTick < nTicks; ++nTick)
            expected << 0 << 1;
        // Nine markers enclose eight gaps, expected as 0, 1, 0, 1, 0, 1, 0, 1.
        QCOMPARE(KeepAlivesBetweenMarkers(receiver.Received()), expected);

        // The peer closing the link removes the device; the next heartbeat brings it back.
        receiver.CloseLinks();
        QVERIFY(receiver.WaitFor([&]() { return removed.size() >= 1; }, s_nWaitMs));
        QCOMPARE(removed.first(), (QList<QVariant>{QStringLiteral("axientReceiver"), sCid}));
        QVERIFY(receiver.WaitFor([&]() { return added.size() >= 2; }, s_nWaitMs));
        QCOMPARE(added.at(1), (QList<QVariant>{QStringLiteral("axientReceiver"), sCid}));
        QCOMPARE(receiver.Connections(), 2);
        // The returning receiver has the same cid, so it must stand in the list once and not
        // beside its former self.
        QCOMPARE(controller.GetDeviceIds(), QStringList{sCid});
        controller.StopScanner();
    }

    void otherHeartbeatsOpenNoConnection()
    {
        TESS_REQUIRE_SANDBOX();
        ScriptedAxientReceiver other({"--host", "192.168.0.2", "--port", "2203", "--function", "ULXD4Q", "--heartbeat",
                                      "239.255.254.253:8427", "--heartbeat-ms", "100"});
        // The function is not overridden here, so the blank-free but forbidden id x|y is what has
        // to keep the controller away.
        ScriptedAxientReceiver forged({"--host", "192.168.0.2", "--port", "2202", "--heartbeat", "239.255.254.253:8427",
                                       "--heartbeat-ms", "100", "--cid", "x|y"});
        ReceiverController controller;
        QSignalSpy added(&controller, &ReceiverController::DeviceAdded);
        controller.SetScannerPeriod(500);
        controller.StartScanner();
        // The condition is never true, so this simply runs events for 1500 ms. That is about
        // fifteen heartbeats from each receiver and three scanner periods of 500 ms.
        other.WaitFor([]() { return false; }, 1500);
        QCOMPARE(other.Connections(), 0);
        QCOMPARE(forged.Connections(), 0);
        QCOMPARE(added.size(), 0);
    }
};

// Supplies a QCoreApplication without a GUI, which the sockets, timers and signals of these tests
// need for their event loop.
QTEST_GUILESS_MAIN(TestAxientReceiverController)
#include "tst_axientreceivercontroller.moc"
