#include "Clock.h"
#include "Em373xReceiverController.h"
#include "Em373xUdpConnector.h"
#include "LogCapture.h"
#include "ScriptedReceiver.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

using K7V::AttributeItem;
using K7V::Em373x::ReceiverController;
using TestSupport::Hex;
using TestSupport::LogCapture;

namespace
{
const QString s_sFamily = QStringLiteral("em373xReceiver");
const QString s_sReceiverId = QStringLiteral("0a1b2c3d4e5f");
constexpr unsigned int s_nPeriodMs = 200;
constexpr qsizetype s_nHeader = 31;

AttributeItem::NestedItems_t Channel(const QString &sChannelId)
{
    return {{"channels", sChannelId}};
}

/// A request of this controller: `size` zero bytes, the id bytes at 0, the requester id
/// 192.168.0.2 at 16, and each (payload offset, bytes) patch.
QByteArray Request(qsizetype size, const char *id, const QList<QPair<qsizetype, QByteArray>> &patches)
{
    QByteArray packet(size, '\0');
    packet.replace(0, 4, Hex(id));
    packet.replace(16, 4, Hex("0200A8C0"));
    for (const auto &[offset, bytes] : patches)
        packet.replace(s_nHeader + offset, bytes.size(), bytes);
    return packet;
}

QByteArray ConfigSet(const char *id, const QList<QPair<qsizetype, QByteArray>> &patches)
{
    return Request(364, id, patches);
}

QByteArray PeerBankOfChannel2WithFrequency()
{
    QByteArray bank(240, '\0');
    for (int i = 0; i < 240; ++i)
        bank[i] = char((100 + i) % 256);
    return Hex("70E70700") + bank.mid(4);
}
} // namespace

class Em373xReceiverControllerTest : public QObject
{
    Q_OBJECT

private:
    /// A controller that finds `peer` and announces its device.
    /// A controller that finds `peer` and announces its device. On the system clock it ticks every
    /// s_nPeriodMs; on a clock the test drives, with its own period.
    bool Discover(ScriptedReceiver &peer, const QStringList &args = {}, K7V::Clock::Ptr_t pClock = {})
    {
        if (!peer.Start(args))
            return false;
        m_pController.reset(new ReceiverController(pClock));
        m_pAdded.reset(new QSignalSpy(m_pController.data(), &K7V::DeviceController::DeviceAdded));
        m_pRemoved.reset(new QSignalSpy(m_pController.data(), &K7V::DeviceController::DeviceRemoved));
        if (!pClock)
            m_pController->SetScannerPeriod(s_nPeriodMs);
        m_pController->StartScanner();
        return true;
    }

    /// Moves `clock` on to the next tick (5 s on) until the device is announced: each tick
    /// probes, and the answer, the device's load and its announcement come before the next step.
    bool WaitForDeviceAtTicks(K7V::Clock &clock)
    {
        for (int nTick = 0; nTick < 12 && m_pAdded->isEmpty(); ++nTick)
        {
            clock.Advance(5000);
            QElapsedTimer waited;
            waited.start();
            while (waited.elapsed() < 5000 && m_pAdded->isEmpty())
                QTest::qWait(20);
        }
        return m_pAdded->size() == 1;
    }

    bool WaitForDevice()
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 60000 && m_pAdded->isEmpty())
            QTest::qWait(20);
        return m_pAdded->size() == 1;
    }

    QScopedPointer<ReceiverController> m_pController;
    QScopedPointer<QSignalSpy> m_pAdded;
    QScopedPointer<QSignalSpy> m_pRemoved;

private Q_SLOTS:
    void init()
    {
        TESS_REQUIRE_SANDBOX();
        LogCapture::Install(true);
    }

    void cleanup()
    {
        m_pAdded.reset();
        m_pRemoved.reset();
        m_pController.reset();
        LogCapture::Remove();
    }

    void discoveredReceiverIsLoadedAndStreams()
    {
        ScriptedReceiver peer;
        QVERIFY(Discover(peer));
        QVERIFY(WaitForDevice());
        QCOMPARE(m_pAdded->first(), QVariantList({s_sFamily, s_sReceiverId}));
        QCOMPARE(m_pController->GetRequesterId(), 0xC0A80002u);
        QCOMPARE(m_pController->GetFamily(), s_sFamily);

        const auto pTree = m_pController->GetAttributes(s_sReceiverId);
        QCOMPARE(pTree->GetValue("deviceId").toString(), QStringLiteral("EM373-3D4E5F"));
        QCOMPARE(pTree->GetValue("macAddress").toString(), QStringLiteral("0a:1b:2c:3d:4e:5f"));
        QCOMPARE(pTree->GetValue("deviceModel").toString(), QStringLiteral("EM3732"));
        QCOMPARE(pTree->GetValue("firmwareVersion").toString(), QStringLiteral("2.10.4"));
        QCOMPARE(pTree->GetValue("connected").toBool(), true);
        QCOMPARE(pTree->GetIdsList("channels"), QStringList({"1", "2"}));
        for (const QString &sChannelId : {QStringLiteral("1"), QStringLiteral("2")})
        {
            QCOMPARE(pTree->GetValue(Channel(sChannelId), "active").toBool(), true);
            QCOMPARE(pTree->GetValue(Channel(sChannelId), "squelchAvailable").toList().size(), 13);
            QCOMPARE(pTree->GetSubItemValue(Channel(sChannelId), "channelName", "lengthMax").toInt(), 6);
            QCOMPARE(pTree->GetSubItemValue(Channel(sChannelId), "audioGain", "valueMax").toInt(), 18);
        }
        QCOMPARE(pTree->GetValue(Channel("1"), "channelName").toString(), QStringLiteral("VOX"));
        QCOMPARE(pTree->GetValue(Channel("2"), "squelchValueIndex").toInt(), 0);

        // The keep-alive asks for the streams, which fill the meters.
        QTRY_VERIFY_WITH_TIMEOUT(!pTree->GetValue(Channel("2"), "audioLevelRms").isNull(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!pTree->GetValue(Channel("1"), "audioLevelRms").isNull(), 30000);
        QCOMPARE(pTree->GetValue(Channel("1"), "antennaDiversity").toString(), QStringLiteral("A"));
        QCOMPARE(pTree->GetValue(Channel("2"), "antennaDiversity").toString(), QStringLiteral("B"));
        QCOMPARE(pTree->GetValue({{"channels", "2"}, {"antennas", "B"}}, "rssi").toInt(), 40);
        QCOMPARE(pTree->GetSubItemValue(Channel("1"), "frequency", "valueMin").toUInt(), 470000u);
        QCOMPARE(pTree->GetSubItemValue(Channel("1"), "frequency", "valueMax").toUInt(), 560000u);

        // Every request carries the requester id; each went out once, from one address, though both
        // of the sandbox's interfaces are on the receiver's network.
        QVERIFY(!peer.ReceivedBetween(0).isEmpty());
        QCOMPARE(peer.ReceivedBetween(0).first(), Request(364, "01061206", {{315, Hex("01")}}));
        QCOMPARE(peer.SendersFrom(0).size(), 1);
        // Answers kept coming while it loaded; it was announced once.
        QCOMPARE(m_pAdded->count(), 1);
        QCOMPARE(m_pRemoved->count(), 0);
    }

    void requestsReachThePeerAndRepliesSettleThem()
    {
        ScriptedReceiver peer;
        QVERIFY(Discover(peer));
        QVERIFY(WaitForDevice());
        // No keep-alive in between: only the requests reach the peer.
        m_pController->StopScanner();
        const qsizetype start = peer.Mark();
        QVERIFY(start > 0);

        m_pController->RequestSetConfig(s_sReceiverId, {{Channel("1"), "channelName", "mic1"},
                                                        {Channel("1"), "audioGain", -4},
                                                        {Channel("2"), "squelchValueIndex", 5}});
        const QList<QByteArray> expected{
            ConfigSet("01061206", {{297, Hex("4D4943313F3F")}, {308, Hex("06")}, {323, Hex("01")}, {329, Hex("01")}}),
            ConfigSet("06061206", {{309, Hex("07")}, {330, Hex("01")}})};
        // One request, one datagram: everything that came before a marker sent after them.
        QTRY_COMPARE(peer.ReceivedBetween(start).size(), 2);
        const qsizetype end = peer.Mark();
        QVERIFY(end > start);
        QCOMPARE(peer.ReceivedBetween(start, end - 1), expected);

        const auto pTree = m_pController->GetAttributes(s_sReceiverId);
        QTRY_COMPARE(pTree->GetValue(Channel("1"), "channelName").toString(), QStringLiteral("MIC1"));
        QTRY_COMPARE(pTree->GetValue(Channel("1"), "audioGain").toInt(), -4);
        QTRY_COMPARE(pTree->GetValue(Channel("2"), "squelchValueIndex").toInt(), 5);
        QCOMPARE(pTree->GetValue(Channel("2"), "squelchValue").toInt(), 7);
        for (const auto &[sChannelId, sKey] : QList<QPair<QString, QString>>{
                 {"1", "channelName"}, {"1", "audioGain"}, {"2", "squelchValueIndex"}})
            QVERIFY(pTree->GetSubItemValue(Channel(sChannelId), sKey, "requestedValue").isNull());
    }

    void requestsAreEncodedFromWhatTheTreeRecords_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QList<QByteArray>>("expected");
        QTest::addColumn<QString>("settled");

        QTest::newRow("gain 40 is clamped to 18")
            << "1" << "audioGain" << QVariant(40)
            << QList<QByteArray>{ConfigSet("01061206", {{308, Hex("1C")}, {329, Hex("01")}})} << "18";
        QTest::newRow("gain -20 is clamped to -10")
            << "2" << "audioGain" << QVariant(-20)
            << QList<QByteArray>{ConfigSet("06061206", {{308, Hex("00")}, {329, Hex("01")}})} << "-10";
        // Never cut, never sent with a character the reply would drop: the label shows what was asked.
        QTest::newRow("a name longer than six: nothing")
            << "1"
            << "channelName" << QVariant("longname") << QList<QByteArray>{} << QString();
        QTest::newRow("a name with the label's filler: nothing")
            << "2"
            << "channelName" << QVariant("?a?") << QList<QByteArray>{} << QString();
        QTest::newRow("a name of six goes whole, in capitals")
            << "1"
            << "channelName" << QVariant("longna")
            << QList<QByteArray>{ConfigSet("01061206", {{297, Hex("4C4F4E474E41")}, {323, Hex("01")}})} << "LONGNA";
        QTest::newRow("squelch 13: nothing") << "1" << "squelchValueIndex" << QVariant(13) << QList<QByteArray>{}
                                             << QString();
        QTest::newRow("command mode 256: nothing") << "1" << "commandModeValueIndex" << QVariant(256)
                                                   << QList<QByteArray>{} << QString();
        QTest::newRow("a name outside Latin-1: nothing") << "1" << "channelName" << QVariant("mic\u20ac")
                                                         << QList<QByteArray>{} << QString();
        QTest::newRow("frequency 518000 on 2: bank, then frequency")
            << "2" << "frequency" << QVariant(518000)
            << QList<QByteArray>{ConfigSet("06061206", {{4, PeerBankOfChannel2WithFrequency()}, {320, Hex("01")}}),
                                 ConfigSet("06061206", {{0, Hex("70E70700")}, {319, Hex("01")}, {324, Hex("0101")}})}
            << "518000";
        QTest::newRow("flash of the unit: 1, then 2")
            << QString() << "flash" << QVariant(true)
            << QList<QByteArray>{Request(43, "B91465CD", {{0, Hex("03 00000000000000000000 01")}}),
                                 Request(43, "CA1465CD", {{0, Hex("03 00000000000000000000 01")}})}
            << QString();
        QTest::newRow("meter rate 250")
            << "1" << "meterRate" << QVariant(250)
            << QList<QByteArray>{Request(44, "01070107", {{0, Hex("FA00 1027 01 000000000000 01 01")}})} << "250";
    }

    void requestsAreEncodedFromWhatTheTreeRecords()
    {
        QFETCH(QString, channel);
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(QList<QByteArray>, expected);
        QFETCH(QString, settled);

        ScriptedReceiver peer;
        QVERIFY(Discover(peer));
        QVERIFY(WaitForDevice());
        m_pController->StopScanner();
        const qsizetype start = peer.Mark();
        QVERIFY(start > 0);
        LogCapture::Clear();

        const AttributeItem::NestedItems_t path = channel.isEmpty() ? AttributeItem::NestedItems_t() : Channel(channel);
        m_pController->RequestSetConfig(s_sReceiverId, path, key, value);
        if (expected.isEmpty())
        {
            QTest::qWait(500);
            QVERIFY(peer.ReceivedBetween(start).isEmpty());
            QVERIFY(LogCapture::CountStartingWith(QtWarningMsg, "[WRN] Invalid Sennheiser EM373x") == 1);
            return;
        }
        QTRY_COMPARE(peer.ReceivedBetween(start).size(), expected.size());
        const qsizetype end = peer.Mark();
        QVERIFY(end > start);
        QCOMPARE(peer.ReceivedBetween(start, end - 1), expected);
        if (!settled.isEmpty())
            QTRY_COMPARE(m_pController->GetAttributes(s_sReceiverId)->GetValue(path, key).toString(), settled);
    }

    void unusableAnswersCreateNothing_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("address is not the sender") << "foreign";
        QTest::newRow("SRV port 0") << "port0";
        QTest::newRow("no ID") << "noid";
        QTest::newRow("compressed names") << "compressed";
        QTest::newRow("truncated") << "truncated";
    }

    void unusableAnswersCreateNothing()
    {
        QFETCH(QString, answer);
        ScriptedReceiver peer;
        QVERIFY(Discover(peer, {"--answer", answer}));
        QTest::qWait(1500);
        QCOMPARE(m_pAdded->count(), 0);
        QVERIFY(peer.Received().isEmpty());
    }

    void lateVersionReplyIsAskedForEvery40Polls()
    {
        ScriptedReceiver peer;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(Discover(peer, {"--version-delay-ms", "300"}));
        QVERIFY(WaitForDevice());
        // Forty polls of at least 5 ms (a timer may fire 5 % early) lie between two queries, so the
        // load cannot have asked more often than that in the time it took; asking at every poll
        // would have asked some sixty times before the answer.
        const qint64 nSpanMs = clock.elapsed();
        const QList<QByteArray> received = peer.ReceivedBetween(0);
        const auto queries = std::count_if(received.cbegin(), received.cend(),
                                           [](const QByteArray &bytes) { return bytes.startsWith(Hex("873A1ECA")); });
        QVERIFY2(queries >= 1 && queries <= nSpanMs / 190 + 1,
                 qPrintable(QStringLiteral("%1 in %2 ms").arg(queries).arg(nSpanMs)));
    }

    void receiverWithoutVersionIsNeverAdded()
    {
        ScriptedReceiver peer;
        QVERIFY(Discover(peer, {"--no-version"}));
        // Tried again on later answers: more than one load's queries.
        const auto loads = [&peer] {
            const QList<QByteArray> received = peer.ReceivedBetween(0);
            return std::count_if(received.cbegin(), received.cend(), [](const QByteArray &bytes) {
                return bytes.startsWith(Hex("01061206")) && bytes.at(s_nHeader + 315) == 1;
            });
        };
        QTRY_VERIFY_WITH_TIMEOUT(loads() >= 2, 60000);
        // A load asks for the channels again while their answer is late, so two queries can belong to
        // one load: its warning comes when its wait for the version ends.
        QTRY_VERIFY_WITH_TIMEOUT(
            LogCapture::CountStartingWith(QtWarningMsg,
                                          "[WRN] Sennheiser EM373x Receiver failed to load firmware version") >= 1,
            60000);
        QCOMPARE(m_pAdded->count(), 0);
    }

    void silentReceiverIsRemovedAtTheFirstTickAfterTenSecondsOfSilence_data()
    {
        // Where the validation ticks (every 5 s) fall in the silence, and when the first tick
        // after 10 s of it comes; both from the start of the silence, in the controller's clock.
        QTest::addColumn<qint64>("tickPhaseMs");
        QTest::addColumn<qint64>("removalMs");
        QTest::newRow("a tick as the silence starts") << qint64(0) << qint64(10000);
        QTest::newRow("ticks 2.5 s into it") << qint64(2500) << qint64(12500);
        QTest::newRow("ticks 4.9 s into it") << qint64(4900) << qint64(14900);
    }

    void silentReceiverIsRemovedAtTheFirstTickAfterTenSecondsOfSilence()
    {
        QFETCH(qint64, tickPhaseMs);
        QFETCH(qint64, removalMs);
        const auto pClock = K7V::Clock::CreateManual(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
        ScriptedReceiver peer;
        QVERIFY(Discover(peer, {}, pClock));
        // The controller's clock stands still but for the test's steps: the device is found and
        // loaded at a tick, and every datagram it hears until the next step is stamped with that
        // tick's time, the start of the silence.
        QVERIFY(WaitForDeviceAtTicks(*pClock));
        QVERIFY2(peer.GoSilent() > 0, "the receiver sent nothing before it went silent");
        // What the receiver sent before it went silent is handled before the clock moves on: its
        // last datagram is handled after all the others.
        const auto pTree = m_pController->GetAttributes(s_sReceiverId);
        QTRY_COMPARE_WITH_TIMEOUT(pTree->GetValue("firmwareVersion").toString(), ScriptedReceiver::s_szLastFirmware,
                                  60000);
        if (tickPhaseMs > 0)
        {
            pClock->Advance(tickPhaseMs);
            // A new period starts the ticks over from now.
            m_pController->SetScannerPeriod(5000);
        }
        pClock->Advance(removalMs - tickPhaseMs - 1);
        QCOMPARE(m_pRemoved->count(), 0);
        pClock->Advance(1);
        QCOMPARE(m_pRemoved->count(), 1);
        QCOMPARE(m_pRemoved->first(), QVariantList({s_sFamily, s_sReceiverId}));
    }

    // Leaves the shared socket bound again for the tests after it.
    void closingTheSharedSocketRemovesEveryDevice()
    {
        ScriptedReceiver peer;
        QVERIFY(Discover(peer));
        QVERIFY(WaitForDevice());
        K7V::Em373x::UdpConnector::CloseSharedSocket();
        QTRY_COMPARE(m_pRemoved->count(), 1);
        QVERIFY(m_pController->GetDeviceIds().isEmpty());
        K7V::Em373x::UdpConnector::InitSharedSocket(QThread::currentThread(), 8138);
    }

    void secondControllerOnlyLogs()
    {
        ReceiverController first;
        LogCapture::Clear();
        {
            ReceiverController second;
        }
        QCOMPARE(LogCapture::Count(QtWarningMsg, "[WRN] Shared EM373x UDP Socket is already bound"), 1);
    }
};

QTEST_GUILESS_MAIN(Em373xReceiverControllerTest)
#include "tst_em373xreceivercontroller.moc"
