#include "AxientTestSupport.h"
#include "Clock.h"
#include "ScriptedAxientReceiver.h"

#include <QSet>
#include <QTcpServer>
#include <QTimer>
#include <QtTest>

using namespace AxientTestSupport;
using TestSupport::LogCapture;

namespace
{
constexpr int s_nWaitMs = ScriptedAxientReceiver::s_nWaitMs;

// The GETs of one antenna, as the receiver saw them.
bool Requested(const QStringList &received, const QString &c, const QString &a)
{
    return received.contains(QStringLiteral("< GET %1 RSSI %2 >").arg(c, a));
}

// The commands without repeats of the one just before. An item's GET goes out again while its
// wait lasts (every 40th poll), so a reply slower than that brings a repeat right after it; an
// item asked again later would still show twice.
QStringList WithoutResends(const QStringList &received)
{
    QStringList asked;
    for (const QString &command : received)
    {
        if (asked.isEmpty() || asked.last() != command)
            asked.append(command);
    }
    return asked;
}

// Closes the device's link and waits until the receiver saw it end, which it reports after every
// command the link carried: what it received is complete then.
bool CloseAndWaitForTheEnd(Device &device, ScriptedAxientReceiver &receiver)
{
    device.Close();
    return receiver.WaitFor([&]() { return receiver.Closures() == 1; }, s_nWaitMs);
}
} // namespace

class TestAxientReceiverLoading : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Every reply may take as long as a busy machine makes it; the test of an item never
        // answered keeps the receiver's own second.
        Device::SetLoadItemTimeoutMs(s_nWaitMs);
        LogCapture::Install(true);
    }
    void cleanup()
    {
        LogCapture::Remove();
        Device::SetLoadItemTimeoutMs(Device::s_nLoadItemTimeoutMs);
    }

    void loadsEveryModel_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("channels");
        QTest::addColumn<QStringList>("active");
        QTest::addColumn<QStringList>("antennas"); // loaded on each active channel
        QTest::newRow("AD4D") << QStringList{"--model", "AD4D-A"} << QStringList{"1", "2"} << QStringList{"1", "2"}
                              << QStringList{"1", "2"};
        QTest::newRow("AD4Q") << QStringList{"--model", "AD4Q-A"} << QStringList{"1", "2", "3", "4"}
                              << QStringList{"1", "2", "3", "4"} << QStringList{"1", "2"};
        QTest::newRow("AD4Q quadversity")
            << QStringList{"--model", "AD4Q-A", "--quadversity", "ON"} << QStringList{"1", "2", "3", "4"}
            << QStringList{"1", "3"} << QStringList{"1", "2", "3", "4"};
        QTest::newRow("AD4Q, every reply in two parts")
            << QStringList{"--model", "AD4Q-A", "--split"} << QStringList{"1", "2", "3", "4"}
            << QStringList{"1", "2", "3", "4"} << QStringList{"1", "2"};
        QTest::newRow("other model") << QStringList{"--model", "ULXD4Q"} << QStringList{} << QStringList{}
                                     << QStringList{};
    }

    void loadsEveryModel()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, channels);
        QFETCH(QStringList, active);
        QFETCH(QStringList, antennas);
        ScriptedAxientReceiver receiver(args);
        QVERIFY(receiver.Port() != 0);

        Device device(Connector(receiver.Port()));
        QVERIFY(device.Init());

        const auto pTree = device.GetAttributes();
        QCOMPARE(pTree->GetValue(DeviceKey::s_sConnected), QVariant(true));
        QCOMPARE(pTree->GetValue(DeviceKey::s_sDeviceId).toString(), QStringLiteral("Rack 1"));
        QCOMPARE(pTree->GetIdsList(DeviceKey::s_sChannels), channels);

        QVERIFY(CloseAndWaitForTheEnd(device, receiver));
        const QStringList received = receiver.Received();
        const QStringList asked = WithoutResends(received);
        // Device items first, one at a time, in name order.
        QCOMPARE(asked.mid(0, 7),
                 (QStringList{"< GET DEVICE_ID >", "< GET ENCRYPTION_MODE >", "< GET FW_VER >", "< GET MODEL >",
                              "< GET QUADVERSITY_MODE >", "< GET RF_BAND >", "< GET TRANSMISSION_MODE >"}));
        // Every item asked for in one go, none of them again once the next was asked for.
        QCOMPARE(QSet<QString>(asked.cbegin(), asked.cend()).size(), asked.size());
        QCOMPARE(asked.size(), 7 + int(active.size()) * (32 + 2 * int(antennas.size())));

        for (const QString &c : channels)
        {
            const bool fActive = active.contains(c);
            QCOMPARE(pTree->GetValue(Channel(c), ChannelKey::s_sActive), QVariant(fActive));
            QCOMPARE(pTree->GetIdsList(Channel(c), ChannelKey::s_sAntennas).size(), channels.size());
            QCOMPARE(pTree->GetIdsList(Channel(c), ChannelKey::s_sSlots).size(), 8);
            QCOMPARE(pTree->GetSubItemValue(Channel(c), ChannelKey::s_sChannelName, "lengthMax").toUInt(), 8u);
            QCOMPARE(pTree->GetSubItemValue(Channel(c), ChannelKey::s_sAudioGain, "valueMin").toInt(), -18);
            QCOMPARE(pTree->GetSubItemValue(Channel(c), ChannelKey::s_sAudioGain, "valueMax").toInt(), 42);
            QCOMPARE(pTree->GetValue(Channel(c), ChannelKey::s_sDeviceId).toString(), QStringLiteral("Rack 1"));
            QCOMPARE(received.contains(QStringLiteral("< GET %1 AUDIO_GAIN >").arg(c)), fActive);
            if (!fActive)
                continue;
            QCOMPARE(pTree->GetValue(Channel(c), ChannelKey::s_sAudioGain), QVariant(6));
            QCOMPARE(pTree->GetValue(Channel(c), ChannelKey::s_sChannelName).toString(),
                     QStringLiteral("Vox %1").arg(c));
            QCOMPARE(pTree->GetValue(Channel(c), ChannelKey::s_sTxDeviceId), QVariant(QString("")));
            QCOMPARE(pTree->GetValue(Channel(c), ChannelKey::s_sTxBatteryMinutes), QVariant(65535u));
            for (const QString a : {"1", "2", "3", "4"})
            {
                const bool fLoaded = antennas.contains(a);
                QCOMPARE(Requested(received, c, a), fLoaded);
                if (fLoaded)
                    QCOMPARE(pTree->GetValue(Antenna(c, a), AntennaKey::s_sRssi), QVariant(83));
            }
        }
        QCOMPARE(pTree->GetSubItemValue(DeviceKey::s_sDeviceId, "lengthMax").toUInt(), 8u);
    }

    void anItemNeverAnsweredFailsTheLoadAtItsSecond()
    {
        Device::SetLoadItemTimeoutMs(Device::s_nLoadItemTimeoutMs);
        ScriptedAxientReceiver receiver({"--model", "AD4Q-A", "--silent", "ENCRYPTION_MODE"});
        // The load's waits go by a clock that stands still but for the steps below, which a timer
        // takes from inside the load (its waits run this thread's events). The item's wait starts
        // before its GET goes out. Two repeats of the GET after a step show that the wait polled
        // after it, still waiting; none after the step that reaches its second, that it gave up.
        const auto pClock = K7V::Clock::CreateManual(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
        Device device(Connector(receiver.Port()), pClock);
        enum Step_e
        {
            WaitingForTheGet,
            AtNineHundredNinetyNine,
            AtTheSecond,
            StillWaitingAfterItsSecond
        };
        Step_e step = WaitingForTheGet;
        qsizetype nGetsAtStep = 0;
        const auto gets = [&receiver] { return receiver.Received().count("< GET ENCRYPTION_MODE >"); };
        QTimer stepper;
        connect(&stepper, &QTimer::timeout, this, [&] {
            const qsizetype nGets = gets();
            if (step == WaitingForTheGet && nGets >= 1)
            {
                pClock->Advance(999);
                step = AtNineHundredNinetyNine;
                nGetsAtStep = nGets;
            }
            else if (step == AtNineHundredNinetyNine && nGets >= nGetsAtStep + 2)
            {
                pClock->Advance(1);
                step = AtTheSecond;
                nGetsAtStep = nGets;
            }
            else if (step == AtTheSecond && nGets >= nGetsAtStep + 2)
            {
                // Ends a wait that outlasts its second.
                step = StillWaitingAfterItsSecond;
                pClock->Advance(60000);
            }
        });
        stepper.start(10);
        QVERIFY(!device.Init());
        stepper.stop();
        QCOMPARE(step, AtTheSecond);

        QVERIFY(device.GetAttributes()->GetValue(DeviceKey::s_sConnected).isNull());
        QVERIFY(device.GetAttributes()->GetIdsList(DeviceKey::s_sChannels).isEmpty());
        QCOMPARE(LogCapture::CountStartingWith(
                     QtDebugMsg,
                     QStringLiteral("[DBG] Axient Receiver device attribute failed to load - %1 - ENCRYPTION_MODE")
                         .arg(sCid)),
                 1);
        // Nothing is asked for after the silent item.
        QVERIFY(CloseAndWaitForTheEnd(device, receiver));
        QCOMPARE(WithoutResends(receiver.Received()), (QStringList{"< GET DEVICE_ID >", "< GET ENCRYPTION_MODE >"}));
    }

    void loadChannelWithoutSubtreeFailsAtOnce()
    {
        Device device(Connector(1));
        QVERIFY(!device.LoadChannelAttributes("3"));
        QCOMPARE(CountRaw(QStringLiteral("\"Axient Receiver channel attribute failed to load\" :  \"3\"")), 1);
        QVERIFY(!device.LoadAntennasAttributes("3", "1"));
    }

    void aReceiverThatCannotBeReachedLoadsNothing()
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const quint16 port = closed.serverPort();
        closed.close();
        Device device(Connector(port));
        QVERIFY(!device.Init());
        QVERIFY(device.GetAttributes()->GetValue(DeviceKey::s_sConnected).isNull());
        device.Close();
    }
};

QTEST_GUILESS_MAIN(TestAxientReceiverLoading)
#include "tst_axientreceiverloading.moc"
