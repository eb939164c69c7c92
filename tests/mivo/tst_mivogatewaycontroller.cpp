/*
 * Checks how GatewayController finds, starts, keeps and drops gateways, over the network and over
 * USB. The first tests turn single datagrams into TCP connectors directly; the later ones run the
 * scanner with a short period against scripted gateways, a probe responder and a fake FTDI
 * backend. A probe answer leads to a connector, the connector to a device start, and a successful
 * start to the DeviceAdded signal, which the tests watch together with link counts and log lines.
 * Scripted objects and logs are created before the controller, and signal spies before the scanner
 * starts.
 */
#include "ExternalDevicePayload.h"
#include "FtdiTestSupport.h"
#include "GatewayTestLog.h"
#include "MivoGatewayController.h"
#include "ScriptedFtdiBackend.h"
#include "ScriptedNetworkGateway.h"
#include "TcpGatewayDevice.h"
#include "TestSupport.h"
#include "UdpConnector.h"

#include <QRegularExpression>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

#include <atomic>

using namespace K7V::Mivo;
using Item = K7V::GatewayDevice::Attributes::Item;
using TcpItem = K7V::Mivo::TcpSocketConnector::Attributes::Item;
using K7V::Ftdi::FtdiBackend;

namespace
{
// Tests that expect nothing more to happen wait one or two further periods before they check.
constexpr unsigned int s_nPeriodMs = 100;
// Upper limit for one wait. The QTRY macros return as soon as their condition holds, so a passing
// run does not take this long.
constexpr int s_nTimeoutMs = 60000;
// A gateway that answers late is found after a few tries, each longer than the one before.
constexpr int s_nLateGatewayTimeoutMs = 120000;

/// What the UDP scanner reports for one datagram from `port`.
K7V::Connector::Ptr_t AnswerConnector(quint16 port)
{
    auto pConnector = QSharedPointer<K7V::UdpConnector>::create(QStringLiteral("192.168.0.2:%1").arg(port));
    pConnector->GetAttributes()->SetValues({
        {K7V::UdpConnector::Attributes::Item::sDestinationIp, QStringLiteral("192.168.0.2")},
        {K7V::UdpConnector::Attributes::Item::sDestinationPort, int(port)},
    });
    return pConnector;
}

/// Starts the controller's scanners with a short period, so that a test sees several rounds.
void StartFastScanner(GatewayController &controller)
{
    controller.SetScannerPeriod(s_nPeriodMs);
    controller.StartScanner();
}

// Counts the FT_OpenEx calls since the last ClearCalls, so a new attempt to open a converter shows
// up here.
int OpenCount(const ScriptedFtdiBackend &fake)
{
    return int(fake.CallNames().count(QStringLiteral("FT_OpenEx")));
}

/// A network gateway whose start is slow on purpose: once the link is up and the gateway has
/// answered, it waits until the test lets it finish.
class SlowStartTcpGatewayDevice : public TcpGatewayDevice
{
public:
    // Both pointers are borrowed from the controller and must stay valid until Init has returned.
    SlowStartTcpGatewayDevice(QSharedPointer<TcpSocketConnector> pConnector, QSemaphore *pGate,
                              std::atomic<int> *pWaiting)
        : TcpGatewayDevice(std::move(pConnector)), m_pGate(pGate), m_pWaiting(pWaiting)
    {}

    bool Init() override
    {
        // The base start runs first, so the link is already up during the wait. The counter goes
        // up before acquire, so a test can see a blocked start; it never goes down and also counts
        // starts that failed.
        const bool bStarted = TcpGatewayDevice::Init();
        ++*m_pWaiting;
        // Blocks the calling thread. The test handles further answers meanwhile and then opens the
        // gate itself, so this must not run on the test's own thread.
        m_pGate->acquire();
        return bStarted;
    }

private:
    QSemaphore *m_pGate;
    std::atomic<int> *m_pWaiting;
};

/// The family controller with slow network gateway starts, counting the answers it handles.
class SlowStartGatewayController : public GatewayController
{
public:
    ~SlowStartGatewayController() override
    {
        // The order matters: stopping the scanner ends the search, the permits free the starts
        // blocked in Init, and only then can the wait for them end. The gate and the counters are
        // members of this class, so the starts using them must be over before they are destroyed.
        StopScanner();
        m_gate.release(1000);
        WaitForDeviceCreation();
    }

    void CreateDevice(K7V::Connector::Ptr_t pConnector) override
    {
        // Counted before the type check, so Starts() includes connectors that are not TCP.
        ++m_starts;
        const auto pTcpConnector = pConnector.dynamicCast<TcpSocketConnector>();
        if (!pTcpConnector)
        {
            GatewayController::CreateDevice(pConnector);
            return;
        }
        // The device gets pointers to this controller's gate and counter, which makes each network
        // start stop at the gate.
        InitializeDevice(QSharedPointer<SlowStartTcpGatewayDevice>::create(pTcpConnector, &m_gate, &m_waiting));
    }

    /// Lets every start that waits, and the next ones, finish.
    void Release() { m_gate.release(1000); }
    int Starts() const { return m_starts.load(); }
    int WaitingStarts() const { return m_waiting.load(); }
    int HandledAnswers() const { return m_handledAnswers; }

protected:
    void OnConnectorFound(K7V::Connector::Ptr_t pConnector, K7V::ExternalDevicePayload::Ptr_t pPayload) override
    {
        // Counted before the base class decides, so answers that lead to no new start are counted
        // too.
        ++m_handledAnswers;
        GatewayController::OnConnectorFound(pConnector, pPayload);
    }

private:
    // Begins without permits, so the first start blocks until Release; each start then takes one
    // permit.
    QSemaphore m_gate;
    std::atomic<int> m_starts{0};
    std::atomic<int> m_waiting{0};
    int m_handledAnswers = 0;
};
} // namespace

class TestMivoGatewayController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls init and cleanup around each test function and each data row, so the fake
    // backend is installed anew for every run.
    void init() { m_fake = TestSupport::InstallFakeFtdi<ScriptedFtdiBackend>(); }
    void cleanup() { TestSupport::RemoveFakeFtdi(m_fake); }

    void anAnswerBecomesAFamilyTcpConnector_data();
    void anAnswerBecomesAFamilyTcpConnector();
    void anythingButAValidConfigReplyGivesNoConnector_data();
    void anythingButAValidConfigReplyGivesNoConnector();
    void theProbeIsAConfigQueryWithTheNextTransactionId();

    void aScriptedGatewayIsFoundOnceWithItsAttributesLoaded_data();
    void aScriptedGatewayIsFoundOnceWithItsAttributesLoaded();
    void laterAnswersDuringASlowStartOpenNoSecondLink();
    void aGatewayThatAnswersTwoSecondsLateIsFoundOnALaterTry();
    void stoppingTheGatewaysServerRemovesItsDevice();
    void aGatewayThatHangsWithItsLinkOpenIsRemovedAndFoundAgain();
    void aMalformedOrBadCrcAnswerCreatesNothing_data();
    void aMalformedOrBadCrcAnswerCreatesNothing();

    void aUsbGatewayInTerminalModeIsAdded();
    void aFailedConverterNotDescribedGatewayGetsAPlaceholderAndIsNotTriedAgain_data();
    void aFailedConverterNotDescribedGatewayGetsAPlaceholderAndIsNotTriedAgain();
    void aFailedConverterDescribedGatewayIsTriedAgain();

private:
    std::shared_ptr<ScriptedFtdiBackend> m_fake;
};

void TestMivoGatewayController::anAnswerBecomesAFamilyTcpConnector_data()
{
    QTest::addColumn<int>("sourcePort");
    QTest::addColumn<int>("tcpPort");
    // An answer from the probe port 20789 leads to TCP port 2021. An answer from 3022 leads to
    // 3022 itself, the port the simulated gateway serves on.
    QTest::newRow("a gateway answers from its probe port") << 20789 << 2021;
    QTest::newRow("a simulated gateway answers from its server port") << 3022 << 3022;
}

void TestMivoGatewayController::anAnswerBecomesAFamilyTcpConnector()
{
    QFETCH(int, sourcePort);
    QFETCH(int, tcpPort);
    using namespace K7V::Mivo::GatewayDevicePayload::Packet::Payload;
    BroadcastConfigReply_t reply;
    reply.macAddress = QStringLiteral("00:1b:2c:3d:4e:5f");
    reply.ipAddress = 0xC0A8010A; // 192.168.1.10
    reply.subnetMask = 0xFFFFFF00;
    reply.gatewayIp = 0xC0A80101;
    reply.serialNumber = 305419896;
    reply.firmwareVersionMajor = 1;
    reply.firmwareVersionMinor = 10;
    reply.firmwareVersionRevision = 4;
    const auto pPayload = K7V::ExternalDevicePayload::Ptr_t::create(
        K7V::Mivo::GatewayPacketBuilder::BuildBroadcastConfigReplyPacket(&reply, 7));

    const auto pConnector =
        TcpGatewayDevice::BuildTcpConnectorFromScanner(AnswerConnector(quint16(sourcePort)), pPayload);
    // Comes first, since the checks below use the connector without testing it for null.
    QVERIFY(pConnector.dynamicCast<TcpSocketConnector>());
    QCOMPARE(pConnector->GetId(), QStringLiteral("305419896"));
    QCOMPARE(pConnector->GetProtocol(), QStringLiteral("tcp"));
    // The address is the one inside the reply, not that of the datagram's sender, which
    // AnswerConnector sets to 192.168.0.2.
    QCOMPARE(pConnector->GetValue(TcpItem::sIp).toString(), QStringLiteral("192.168.1.10"));
    QCOMPARE(pConnector->GetValue(TcpItem::sPort).toInt(), tcpPort);
    QCOMPARE(pConnector->GetValue(TcpItem::sMacAddress).toString(), QStringLiteral("00:1b:2c:3d:4e:5f"));
    QCOMPARE(pConnector->GetValue(TcpItem::sSubnetMask).toString(), QStringLiteral("255.255.255.0"));
    QCOMPARE(pConnector->GetValue(TcpItem::sGatewayAddress).toString(), QStringLiteral("192.168.1.1"));
    QCOMPARE(pConnector->GetValue(TcpItem::sFirmwareVersionMajor).toUInt(), 1u);
    QCOMPARE(pConnector->GetValue(TcpItem::sFirmwareVersionMinor).toUInt(), 10u);
    QCOMPARE(pConnector->GetValue(TcpItem::sFirmwareVersionRevision).toUInt(), 4u);
}

void TestMivoGatewayController::anythingButAValidConfigReplyGivesNoConnector_data()
{
    using namespace K7V::Mivo;
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<bool>("fromUdp");
    ScriptedNetworkGateway gateway(77, QHostAddress::LocalHost);
    QByteArray badCrc = gateway.ConfigReply(1, ScriptedNetworkGateway::BadCrcAnswer);
    // The query and the reboot packet are built like any other packet but are not config replies,
    // so their command has to rule them out.
    QTest::newRow("config query") << GatewayPacketBuilder::BuildBroadcastConfigQueryPacket(1) << true;
    QTest::newRow("reboot") << GatewayPacketBuilder::BuildBroadcastRebootPacket(1) << true;
    QTest::newRow("bad CRC") << badCrc << true;
    QTest::newRow("truncated") << gateway.ConfigReply(1, ScriptedNetworkGateway::TruncatedAnswer) << true;
    QTest::newRow("empty") << QByteArray() << true;
    // The datagram is good here; only the kind of connector it came from makes the result null.
    QTest::newRow("valid answer on a connector that is not UDP")
        << gateway.ConfigReply(1, ScriptedNetworkGateway::ValidAnswer) << false;
}

void TestMivoGatewayController::anythingButAValidConfigReplyGivesNoConnector()
{
    QFETCH(QByteArray, datagram);
    QFETCH(bool, fromUdp);
    // The TCP connector is wrapped explicitly so that both branches of the conditional have the
    // same pointer type.
    const K7V::Connector::Ptr_t pSource =
        fromUdp ? AnswerConnector(20789) : K7V::Connector::Ptr_t(QSharedPointer<TcpSocketConnector>::create("x"));
    QVERIFY(
        !TcpGatewayDevice::BuildTcpConnectorFromScanner(pSource, K7V::ExternalDevicePayload::Ptr_t::create(datagram)));
}

void TestMivoGatewayController::theProbeIsAConfigQueryWithTheNextTransactionId()
{
    // Read before the probe is built, because building it takes the next id. The cast keeps the
    // value in 16 bits: after 65535 comes 0.
    const unsigned short next = static_cast<unsigned short>(GatewayDevice::s_wTransactionId.load() + 1);
    QCOMPARE(TcpGatewayDevice::GetUdpProbePacket(), GatewayPacketBuilder::BuildBroadcastConfigQueryPacket(next));
    QCOMPARE(TcpGatewayDevice::GetUdpListenerPort(), quint16(20790));
    QCOMPARE(TcpGatewayDevice::GetUdpProbePort(), quint16(20789));
    QCOMPARE(TcpGatewayDevice::GetUdpProbeIp(), QStringLiteral("255.255.255.255"));
}

void TestMivoGatewayController::aScriptedGatewayIsFoundOnceWithItsAttributesLoaded_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("loopback") << QStringLiteral("127.0.0.1");
    QTest::newRow("sandbox address") << QStringLiteral("192.168.0.2");
}

void TestMivoGatewayController::aScriptedGatewayIsFoundOnceWithItsAttributesLoaded()
{
    TESS_REQUIRE_SANDBOX();
    QFETCH(QString, address);
    // Declared before the responder, which is given its address, so the gateway is destroyed after
    // it.
    ScriptedNetworkGateway gateway(4660, QHostAddress(address));
    QVERIFY(gateway.IsListening());
    // 2021 is the port that an answer from 20789 leads to. With a different one, the link can come
    // up only if the port is taken from the gateway's answer.
    QVERIFY(gateway.Port() != 2021);
    ScriptedProbeResponder responder;
    QVERIFY(responder.IsBound());
    responder.Add(&gateway);

    // Locals are destroyed in reverse order, so the log outlives the controller and covers its
    // whole life.
    GatewayTestLog log;
    GatewayController controller;
    // Connected before the scanner starts, so no signal is missed. Argument 0 is the family and
    // argument 1 the id, here the serial number as text.
    QSignalSpy added(&controller, &K7V::DeviceController::DeviceAdded);
    StartFastScanner(controller);

    QTRY_COMPARE_WITH_TIMEOUT(added.count(), 1, s_nTimeoutMs);
    QCOMPARE(added.at(0).at(0).toString(), QStringLiteral("mivoGateway"));
    QCOMPARE(added.at(0).at(1).toString(), QStringLiteral("4660"));
    // Later answers of the same gateway find it known. A start that failed (a gateway that answers
    // later than the start waits, as on a busy machine) closes its link and is tried again at the
    // next answer: every link beyond the first is one such start, and one link is left open.
    const int answered = responder.AnsweredProbeCount();
    QTRY_VERIFY_WITH_TIMEOUT(responder.AnsweredProbeCount() >= answered + 3, s_nTimeoutMs);
    // One more period gives the controller time to deal with the last answer before the count is
    // checked.
    QTest::qWait(int(s_nPeriodMs));
    QCOMPARE(added.count(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(gateway.OpenConnectionCount(), 1, s_nTimeoutMs);
    // With one failed start in the log, for example, the gateway must have seen 2 connections, of
    // which 1 is still open.
    QCOMPARE(gateway.ConnectionCount(), 1 + log.Count(QStringLiteral("Failed to initialize device")));

    const auto pAttributes = controller.GetAttributes(QStringLiteral("4660"));
    QCOMPARE(pAttributes->GetValue(Item::sSerialNumber).toString(), QStringLiteral("4660"));
    QCOMPARE(pAttributes->GetValue(Item::sConnectorProtocol).toString(), QStringLiteral("tcp"));
    QCOMPARE(pAttributes->GetValue(Item::sEthIpAddress).toString(), address);
    QCOMPARE(pAttributes->GetValue(Item::sName).toString(), QStringLiteral("Stage left"));
    QCOMPARE(pAttributes->GetValue(Item::sFirmwareVersion).toString(), QStringLiteral("1.10.4"));
    QCOMPARE(pAttributes->GetValue(Item::sBroadcastStopSupport).toBool(), true);
    controller.StopScanner();
}

void TestMivoGatewayController::laterAnswersDuringASlowStartOpenNoSecondLink()
{
    TESS_REQUIRE_SANDBOX();
    ScriptedNetworkGateway gateway(4662, QHostAddress::LocalHost);
    QVERIFY(gateway.IsListening());
    ScriptedProbeResponder responder;
    QVERIFY(responder.IsBound());
    responder.Add(&gateway);

    GatewayTestLog log;
    SlowStartGatewayController controller;
    QSignalSpy added(&controller, &K7V::DeviceController::DeviceAdded);
    StartFastScanner(controller);

    // The first start has its link and holds on; the gateway keeps answering the scans meanwhile,
    // and the controller handles those answers.
    QTRY_COMPARE_WITH_TIMEOUT(controller.WaitingStarts(), 1, s_nTimeoutMs);
    // Taken once the start is blocked, so the three further answers counted from here are handled
    // while it waits.
    const int handled = controller.HandledAnswers();
    QTRY_VERIFY_WITH_TIMEOUT(controller.HandledAnswers() >= handled + 3, s_nTimeoutMs);
    // At least three more answers were handled, yet there is one start and one link: a gateway
    // whose start is under way is not started again.
    QCOMPARE(controller.Starts(), 1);
    QCOMPARE(gateway.ConnectionCount(), 1);
    QCOMPARE(gateway.OpenConnectionCount(), 1);

    // Frees the blocked start and leaves 999 permits over, so a new try after a failed start does
    // not block.
    controller.Release();
    QTRY_COMPARE_WITH_TIMEOUT(added.count(), 1, s_nTimeoutMs);
    QCOMPARE(added.at(0).at(1).toString(), QStringLiteral("4662"));
    const int answered = responder.AnsweredProbeCount();
    QTRY_VERIFY_WITH_TIMEOUT(responder.AnsweredProbeCount() >= answered + 3, s_nTimeoutMs);
    QTest::qWait(int(s_nPeriodMs));
    QCOMPARE(added.count(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(gateway.OpenConnectionCount(), 1, s_nTimeoutMs);
    // A link beyond the first is only ever a failed start tried again.
    const int failures = log.Count(QStringLiteral("Failed to initialize device"));
    QCOMPARE(gateway.ConnectionCount(), 1 + failures);
    QCOMPARE(controller.Starts(), 1 + failures);
    controller.StopScanner();
}

void TestMivoGatewayController::aGatewayThatAnswersTwoSecondsLateIsFoundOnALaterTry()
{
    TESS_REQUIRE_SANDBOX();
    // Every answer on its link comes two seconds after the query, four times the first try's wait.
    ScriptedNetworkGateway gateway(4665, QHostAddress::LocalHost);
    QVERIFY(gateway.IsListening());
    gateway.SetAnswerDelayMs(2000);
    ScriptedProbeResponder responder;
    QVERIFY(responder.IsBound());
    responder.Add(&gateway);

    GatewayTestLog log;
    GatewayController controller;
    QSignalSpy added(&controller, &K7V::DeviceController::DeviceAdded);
    StartFastScanner(controller);
    // Each try waits longer for the answers than the one before; a later one takes them.
    QTRY_VERIFY_WITH_TIMEOUT(!added.isEmpty(), s_nLateGatewayTimeoutMs);
    controller.StopScanner();
    QCOMPARE(added.at(0).at(1).toString(), QStringLiteral("4665"));

    // Every failed try is told once, with its number, and once with its reason.
    const QRegularExpression tryLine(QStringLiteral("Failed to initialize device - mivoGateway - 4665 - try (\\d+)"));
    QStringList tries;
    int reasons = 0;
    for (const QString &line : log.Lines())
    {
        if (const QRegularExpressionMatch match = tryLine.match(line); match.hasMatch())
            tries.append(match.captured(1));
        if (line.contains(QStringLiteral("MIVO Gateway")) && line.contains(QStringLiteral(" - no answer within ")))
            ++reasons;
    }
    // Without this check an empty list would pass the loop below and prove nothing about later
    // tries.
    QVERIFY(!tries.isEmpty());
    // The numbers must run without gaps or repeats: entry 0 is 1, entry 1 is 2, and so on.
    for (int n = 0; n < tries.size(); ++n)
        QCOMPARE(tries.at(n), QString::number(n + 1));
    // Each failed try must have exactly one reason line to go with it, so the two totals have to
    // match.
    QCOMPARE(reasons, tries.size());
    QCOMPARE(log.Count(QStringLiteral("New device added - mivoGateway - tcp - 4665")), 1);
}

void TestMivoGatewayController::stoppingTheGatewaysServerRemovesItsDevice()
{
    TESS_REQUIRE_SANDBOX();
    ScriptedNetworkGateway gateway(4661, QHostAddress::LocalHost);
    ScriptedProbeResponder responder;
    QVERIFY(responder.IsBound());
    responder.Add(&gateway);

    GatewayController controller;
    QSignalSpy added(&controller, &K7V::DeviceController::DeviceAdded);
    QSignalSpy removed(&controller, &K7V::DeviceController::DeviceRemoved);
    StartFastScanner(controller);
    QTRY_COMPARE_WITH_TIMEOUT(added.count(), 1, s_nTimeoutMs);

    // The probe answers stop before the server does. In the other order, an answer sent in between
    // could make the controller try a gateway that no longer listens.
    responder.SetAnswering(false);
    gateway.StopServer();
    QTRY_COMPARE_WITH_TIMEOUT(removed.count(), 1, s_nTimeoutMs);
    QCOMPARE(removed.at(0).at(0).toString(), QStringLiteral("mivoGateway"));
    QCOMPARE(removed.at(0).at(1).toString(), QStringLiteral("4661"));
    QVERIFY(controller.GetDeviceIds().isEmpty());
    controller.StopScanner();
}

void TestMivoGatewayController::aGatewayThatHangsWithItsLinkOpenIsRemovedAndFoundAgain()
{
    TESS_REQUIRE_SANDBOX();
    ScriptedNetworkGateway hanging(4663, QHostAddress::LocalHost);
    // Serves as the control: it goes through the same keep-alive checks as the hanging gateway and
    // has to survive them.
    ScriptedNetworkGateway healthy(4664, QHostAddress::LocalHost);
    ScriptedProbeResponder responder;
    QVERIFY(responder.IsBound());
    responder.Add(&hanging);
    responder.Add(&healthy);

    GatewayController controller;
    QSignalSpy added(&controller, &K7V::DeviceController::DeviceAdded);
    QSignalSpy removed(&controller, &K7V::DeviceController::DeviceRemoved);
    StartFastScanner(controller);
    // QStringList compares in order. The same order is expected at the end, after 4663 was added
    // last, so the ids are not listed in order of adding.
    QTRY_COMPARE_WITH_TIMEOUT(controller.GetDeviceIds(), QStringList({"4663", "4664"}), s_nTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(hanging.OpenConnectionCount(), 1, s_nTimeoutMs);

    // It hangs: its link stays open and takes the keep-alives, but nothing comes back.
    hanging.SetAnswering(false);
    // Metrics queries serve as the keep-alives. The counts are taken after the answers stop, so
    // the differences below leave out the queries that were still answered.
    const int nHangingBefore = hanging.MetricsQueryCount();
    const int nHealthyBefore = healthy.MetricsQueryCount();
    QTRY_COMPARE_WITH_TIMEOUT(removed.count(), 1, s_nTimeoutMs);
    QCOMPARE(removed.at(0).at(1).toString(), QStringLiteral("4663"));
    // Lost no earlier than its third unanswered keep-alive; the gateway that answers the same
    // validations stays.
    QVERIFY(hanging.MetricsQueryCount() - nHangingBefore >= TcpGatewayDevice::s_nUnansweredKeepAlivesToLose);
    QVERIFY(healthy.MetricsQueryCount() - nHealthyBefore >= TcpGatewayDevice::s_nUnansweredKeepAlivesToLose);
    QCOMPARE(controller.GetDeviceIds(), QStringList({"4664"}));
    // The host lets go of the hung link, as of a closed one.
    QTRY_COMPARE_WITH_TIMEOUT(hanging.OpenConnectionCount(), 0, s_nTimeoutMs);
    QCOMPARE(healthy.OpenConnectionCount(), 1);

    // Answering again, it is found again by discovery, over a new link.
    hanging.SetAnswering(true);
    // Two signals from the first finds and one for the return of 4663 make 3, so the entry at
    // index 2 is the new one.
    QTRY_COMPARE_WITH_TIMEOUT(added.count(), 3, s_nTimeoutMs);
    QCOMPARE(added.at(2).at(1).toString(), QStringLiteral("4663"));
    QCOMPARE(controller.GetDeviceIds(), QStringList({"4663", "4664"}));
    QTRY_COMPARE_WITH_TIMEOUT(hanging.OpenConnectionCount(), 1, s_nTimeoutMs);
    // Still the single removal from before: the return of 4663 must not drop either gateway.
    QCOMPARE(removed.count(), 1);
    controller.StopScanner();
}

void TestMivoGatewayController::aMalformedOrBadCrcAnswerCreatesNothing_data()
{
    QTest::addColumn<int>("answer");
    // The enum value travels through the int column and is cast back to Answer_e in the test.
    QTest::newRow("bad CRC") << int(ScriptedNetworkGateway::BadCrcAnswer);
    QTest::newRow("truncated") << int(ScriptedNetworkGateway::TruncatedAnswer);
}

void TestMivoGatewayController::aMalformedOrBadCrcAnswerCreatesNothing()
{
    TESS_REQUIRE_SANDBOX();
    QFETCH(int, answer);
    ScriptedNetworkGateway gateway(4662, QHostAddress::LocalHost);
    ScriptedProbeResponder responder;
    QVERIFY(responder.IsBound());
    responder.Add(&gateway);
    // Set before the scanner starts, so no valid answer can go out first.
    responder.SetAnswer(ScriptedNetworkGateway::Answer_e(answer));

    GatewayController controller;
    QSignalSpy added(&controller, &K7V::DeviceController::DeviceAdded);
    StartFastScanner(controller);
    // Waits until answers were really sent, since the zero counts below would otherwise prove
    // nothing. The two periods after it leave time to handle the last one.
    QTRY_VERIFY_WITH_TIMEOUT(responder.AnsweredProbeCount() >= 5, s_nTimeoutMs);
    QTest::qWait(int(s_nPeriodMs) * 2);
    QCOMPARE(added.count(), 0);
    // Says more than the missing signal does: not even a TCP link was tried.
    QCOMPARE(gateway.ConnectionCount(), 0);
    QVERIFY(controller.GetDeviceIds().isEmpty());
    controller.StopScanner();
}

void TestMivoGatewayController::aUsbGatewayInTerminalModeIsAdded()
{
    TESS_REQUIRE_SANDBOX();
    // The reference leads to the script held by the fake backend, so mode and serial number have
    // to be set here, before the scanner opens the converter.
    GatewayScript &script = m_fake->AddGateway("Gateway", "GW000123");
    script.mode = GatewayScript::Terminal;
    script.metrics.serialNumber = 4321;

    GatewayController controller;
    QSignalSpy added(&controller, &K7V::DeviceController::DeviceAdded);
    StartFastScanner(controller);
    QTRY_COMPARE_WITH_TIMEOUT(added.count(), 1, s_nTimeoutMs);
    QCOMPARE(added.at(0).at(0).toString(), QStringLiteral("mivoGateway"));
    // The id is the serial number that the gateway reports, 4321, not the converter's own
    // GW000123.
    QCOMPARE(added.at(0).at(1).toString(), QStringLiteral("4321"));
    controller.StopScanner();

    const auto pAttributes = controller.GetAttributes(QStringLiteral("4321"));
    QCOMPARE(pAttributes->GetValue(Item::sConnectorProtocol).toString(), QStringLiteral("usb"));
    QCOMPARE(pAttributes->GetValue(Item::sHasTerminalMode).toBool(), true);
    QCOMPARE(pAttributes->GetValue(Item::sFirmwareVersion).toString(), QStringLiteral("1.10.4"));
    QCOMPARE(pAttributes->GetValue(Item::sBootloaderVersion).toString(), QStringLiteral("1.3.7"));
    QCOMPARE(pAttributes->GetValue(Item::sSerialPort).toUInt(), 0u);
    // A single open is enough for the whole find: terminal mode is recognised on the link that was
    // opened first.
    QCOMPARE(OpenCount(*m_fake), 1);
}

void TestMivoGatewayController::aFailedConverterNotDescribedGatewayGetsAPlaceholderAndIsNotTriedAgain_data()
{
    QTest::addColumn<QByteArray>("description");
    QTest::newRow("another product") << QByteArray("USB Serial Dongle");
    // Differs from "Gateway" only in its first letter, so the match on the description has to be
    // case-sensitive.
    QTest::newRow("the word in lower case") << QByteArray("gateway");
}

void TestMivoGatewayController::aFailedConverterNotDescribedGatewayGetsAPlaceholderAndIsNotTriedAgain()
{
    TESS_REQUIRE_SANDBOX();
    QFETCH(QByteArray, description);
    // A converter with no gateway script behind it, so the start on it fails.
    m_fake->AddDevice(description, "FT000042");
    // The placeholder's id is description, two colons and serial, such as USB Serial
    // Dongle::FT000042.
    const QString sConnectorId = QString::fromLatin1(description + "::FT000042");

    GatewayTestLog log;
    GatewayController controller;
    QSignalSpy added(&controller, &K7V::DeviceController::DeviceAdded);
    StartFastScanner(controller);
    // Waits on the id list because a placeholder sends no DeviceAdded signal, as the count of 0
    // below confirms.
    QTRY_VERIFY_WITH_TIMEOUT(controller.GetDeviceIds().contains(sConnectorId), s_nTimeoutMs);
    QCOMPARE(log.Count(QStringLiteral("Generic USB device initialized - ") + sConnectorId), 1);
    QCOMPARE(controller.GetAttributes(sConnectorId)->GetFamily(), QStringLiteral("genericDevice"));

    // Further scans and validations leave it alone.
    m_fake->ClearCalls();
    // The call record was cleared once the placeholder existed, so only later calls count. The
    // device list must be read five more times without a single open.
    QTRY_VERIFY_WITH_TIMEOUT(m_fake->CallNames().count(QStringLiteral("FT_CreateDeviceInfoList")) >= 5, s_nTimeoutMs);
    QCOMPARE(OpenCount(*m_fake), 0);
    QCOMPARE(added.count(), 0);
    QVERIFY(controller.GetDeviceIds().contains(sConnectorId));
    controller.StopScanner();
}

void TestMivoGatewayController::aFailedConverterDescribedGatewayIsTriedAgain()
{
    TESS_REQUIRE_SANDBOX();
    // With this description a failed start leaves no placeholder behind, so later scans open the
    // converter again.
    m_fake->AddDevice("Gateway", "GW000999");

    GatewayController controller;
    QSignalSpy added(&controller, &K7V::DeviceController::DeviceAdded);
    StartFastScanner(controller);
    // A second open stands for a second try. The limit is doubled because two starts have to fit
    // into the wait.
    QTRY_VERIFY_WITH_TIMEOUT(OpenCount(*m_fake) >= 2, 2 * s_nTimeoutMs);
    // Stopped before the checks, so that scanning does not go on while they run.
    controller.StopScanner();
    QCOMPARE(added.count(), 0);
    QVERIFY(controller.GetDeviceIds().isEmpty());
}

// Runs the tests on a QCoreApplication, which gives the scanners, sockets and timers an event loop
// without a GUI.
QTEST_GUILESS_MAIN(TestMivoGatewayController)
#include "tst_mivogatewaycontroller.moc"
