#include "AxientReceiverController.h"
#include "AxientTestSupport.h"
#include "MapAttributeItem.h"
#include "ScriptedAxientReceiver.h"

#include <QSignalSpy>
#include <QtTest>

using namespace AxientTestSupport;
using K7V::AttributeItem;
using K7V::ValueCheck_t;
using TestSupport::LogCapture;

namespace
{
constexpr int s_nWaitMs = ScriptedAxientReceiver::s_nWaitMs;
// Written by the test itself to mark a place in what the device sends: a GET the receiver answers
// as any other, told apart from the device's own by its second blank.
const QString s_sMarker = QStringLiteral("<  GET FW_VER >");

// A device loaded from a scripted receiver of the given arguments.
struct Loaded_t
{
    explicit Loaded_t(const QStringList &args) : receiver(args), device(Connector(receiver.Port()))
    {
        loaded = receiver.Port() != 0 && device.Init();
        QCoreApplication::processEvents();
        // The last GETs of the load may still be on their way.
        loaded = loaded && PassMarker();
    }

    ~Loaded_t() { device.Close(); }

    /// Requests through the framework's entry, as the store does, and runs the queued call only: no
    /// reply and no time-out is handled before the caller looks at the tree.
    void Request(const Path &path, const QString &key, const QVariant &value)
    {
        device.RequestSetConfig({AttributeItem::ItemView_t(path, key, value)});
        QCoreApplication::sendPostedEvents();
    }

    /// The commands received since the last call, once `nExpected` of them have come or `ms` have
    /// passed.
    QStringList NewCommands(int nExpected, int ms = s_nWaitMs)
    {
        receiver.WaitForReceived(nBaseline + nExpected, ms);
        const QStringList all = receiver.Received();
        const QStringList fresh = all.mid(nBaseline);
        nBaseline = int(all.size());
        return fresh;
    }

    /// Writes the marker on the device's link and waits until it arrives; false when it does not.
    /// The link keeps the order, so every command the device wrote before has arrived too: those
    /// received since the last call go to `pBefore`.
    bool PassMarker(QStringList *pBefore = nullptr)
    {
        if (!device.TcpExecute(s_sMarker.toLatin1()))
            return false;
        const auto arrived = [&]() { return receiver.Received().indexOf(s_sMarker, nBaseline) >= 0; };
        if (!receiver.WaitFor(arrived, s_nWaitMs))
            return false;
        const QStringList all = receiver.Received();
        const qsizetype nMarker = all.indexOf(s_sMarker, nBaseline);
        if (pBefore)
            *pBefore = all.mid(nBaseline, nMarker - nBaseline);
        nBaseline = int(nMarker + 1);
        return true;
    }

    /// The commands received since the last call up to a marker written now (see PassMarker).
    QStringList NewCommandsBeforeMarker()
    {
        QStringList before;
        if (!PassMarker(&before))
            before.append(QStringLiteral("(the marker did not arrive)"));
        return before;
    }

    QVariant Value(const Path &path, const QString &key) { return device.GetAttributes()->GetValue(path, key); }
    QVariant Requested(const Path &path, const QString &key)
    {
        return device.GetAttributes()->GetSubItemValue(path, key,
                                                       K7V::MapAttributeItem::Item::SubItem::sRequestedValue);
    }
    QVariant Failed(const Path &path, const QString &key)
    {
        return device.GetAttributes()->GetSubItemValue(path, key,
                                                       K7V::MapAttributeItem::Item::SubItem::sFailedRequestValue);
    }

    ScriptedAxientReceiver receiver;
    Device device;
    bool loaded = false;
    int nBaseline = 0;
};
} // namespace

class TestAxientReceiverConfig : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // A confirmation, and each reply of a load, may take as long as anything else the receiver
        // does; the tests about failures shorten the time-out for themselves.
        K7V::MapAttributeItem::SetRequestTimeoutMs(s_nWaitMs);
        Device::SetLoadItemTimeoutMs(s_nWaitMs);
        LogCapture::Install(true);
    }
    void cleanup()
    {
        LogCapture::Remove();
        K7V::MapAttributeItem::SetRequestTimeoutMs(K7V::MapAttributeItem::s_nDefaultRequestTimeoutMs);
        Device::SetLoadItemTimeoutMs(Device::s_nLoadItemTimeoutMs);
    }

    void gainRequestsSendTheRecordedValuePlus18()
    {
        Loaded_t rx({"--model", "AD4D-A"});
        QVERIFY(rx.loaded);
        const Path c2 = Channel("2");
        QCOMPARE(rx.Value(c2, ChannelKey::s_sAudioGain), QVariant(6));

        rx.Request(c2, ChannelKey::s_sAudioGain, 12);
        QCOMPARE(rx.Requested(c2, ChannelKey::s_sAudioGain).toInt(), 12);
        QCOMPARE(rx.NewCommands(1), QStringList{"< SET 2 AUDIO_GAIN 30 >"});
        QTRY_COMPARE_WITH_TIMEOUT(rx.Value(c2, ChannelKey::s_sAudioGain), QVariant(12), s_nWaitMs);
        QVERIFY(rx.Requested(c2, ChannelKey::s_sAudioGain).isNull());

        rx.Request(c2, ChannelKey::s_sAudioGain, -18);
        QCOMPARE(rx.NewCommands(1), QStringList{"< SET 2 AUDIO_GAIN 0 >"});
        QTRY_COMPARE_WITH_TIMEOUT(rx.Value(c2, ChannelKey::s_sAudioGain), QVariant(-18), s_nWaitMs);

        // Out of range: the tree records 42 and that is what the receiver gets.
        rx.Request(c2, ChannelKey::s_sAudioGain, 50);
        QCOMPARE(rx.Requested(c2, ChannelKey::s_sAudioGain).toInt(), 42);
        QCOMPARE(rx.NewCommands(1), QStringList{"< SET 2 AUDIO_GAIN 60 >"});
        // "< REP 2 AUDIO_GAIN 060 >" confirms it.
        QTRY_COMPARE_WITH_TIMEOUT(rx.Value(c2, ChannelKey::s_sAudioGain), QVariant(42), s_nWaitMs);
        // Confirmed, not expired: the request ended with the report, and an ended request has no
        // time-out left to fail by.
        QVERIFY(rx.Requested(c2, ChannelKey::s_sAudioGain).isNull());
        QVERIFY(rx.Failed(c2, ChannelKey::s_sAudioGain).isNull());
    }

    // A name goes as it is, braced; one longer than the wire carries goes not at all
    // (requestsThatWriteNothing), never cut.
    void namesAndIdsGoBraced()
    {
        Loaded_t rx({"--model", "AD4D-A"});
        QVERIFY(rx.loaded);
        rx.Request(Channel("1"), ChannelKey::s_sChannelName, QStringLiteral("Lead Vox"));
        QCOMPARE(rx.NewCommands(1), QStringList{"< SET 1 CHAN_NAME {Lead Vox} >"});
        QTRY_COMPARE_WITH_TIMEOUT(rx.Value(Channel("1"), ChannelKey::s_sChannelName).toString(),
                                  QStringLiteral("Lead Vox"), s_nWaitMs);
        QVERIFY(rx.Requested(Channel("1"), ChannelKey::s_sChannelName).isNull());

        rx.Request({}, DeviceKey::s_sDeviceId, QStringLiteral("Stage-L"));
        QCOMPARE(rx.NewCommands(1), QStringList{"< SET DEVICE_ID {Stage-L} >"});
        QTRY_COMPARE_WITH_TIMEOUT(rx.Value({}, DeviceKey::s_sDeviceId).toString(), QStringLiteral("Stage-L"),
                                  s_nWaitMs);
        for (const QString c : {"1", "2"})
            QCOMPARE(rx.Value(Channel(c), ChannelKey::s_sDeviceId).toString(), QStringLiteral("Stage-L"));
    }

    void meterRateStartsSamples()
    {
        Loaded_t rx({"--model", "AD4D-A"});
        QVERIFY(rx.loaded);
        QCOMPARE(rx.Value(Channel("1"), ChannelKey::s_sChannelQuality), QVariant(4u));
        rx.Request(Channel("1"), ChannelKey::s_sMeterRate, 100);
        QCOMPARE(rx.NewCommands(1), QStringList{"< SET 1 METER_RATE 100 >"});
        QTRY_COMPARE_WITH_TIMEOUT(rx.Value(Channel("1"), ChannelKey::s_sMeterRate), QVariant(100u), s_nWaitMs);
        // The samples' values differ from the loaded ones.
        QTRY_COMPARE_WITH_TIMEOUT(rx.Value(Channel("1"), ChannelKey::s_sChannelQuality), QVariant(5u), s_nWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(rx.Value(Antenna("1", "1"), AntennaKey::s_sRssi), QVariant(81), s_nWaitMs);
        QCOMPARE(rx.Value(Channel("2"), ChannelKey::s_sChannelQuality), QVariant(4u));
    }

    // The rule the views are given is the one the receiver applies before it sends: what it refuses
    // here, a request never sends (requestsThatWriteNothing), and the controller, which the request
    // tracker and the views ask, gives the same judgement.
    void checkValueIsTheRuleOfWhatIsSent_data()
    {
        QTest::addColumn<Path>("path");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("refusal"); // a part of the reason; empty where the value is taken
        QTest::newRow("name") << Channel("1") << "channelName" << QVariant("Mic 1/2") << QString();
        QTest::newRow("name of 8 characters") << Channel("1") << "channelName" << QVariant("Lead Vox") << QString();
        QTest::newRow("name longer than the wire carries")
            << Channel("1") << "channelName" << QVariant("Lead Vocals") << "At most 8 characters";
        QTest::newRow("name with an umlaut") << Channel("1") << "channelName" << QVariant(QStringLiteral("Über"))
                                             << QStringLiteral("Not \"Ü\" (U+00DC)");
        QTest::newRow("name with an emoji") << Channel("1") << "channelName" << QVariant(QStringLiteral("A\U0001F600"))
                                            << QStringLiteral("Not \"\U0001F600\" (U+1F600)");
        // The accent is composed with its letter first: the receiver would get "é", one character.
        QTest::newRow("name with a combining accent")
            << Channel("1") << "channelName" << QVariant(QStringLiteral("Cafe\u0301")) << "Not \"\u00e9\" (U+00E9)";
        QTest::newRow("name closing the command")
            << Channel("1") << "channelName" << QVariant("x}>< SET") << "Not \"}\" (U+007D)";
        QTest::newRow("name with a tab") << Channel("1") << "channelName" << QVariant("Vox\t2") << "Not U+0009";
        QTest::newRow("name ending in a space") << Channel("1") << "channelName" << QVariant("Vox ") << "No space";
        QTest::newRow("empty name") << Channel("1") << "channelName" << QVariant("") << "one character";
        QTest::newRow("device id with a brace") << Path{} << "deviceId" << QVariant("a{b") << "Not \"{\"";
        QTest::newRow("device id") << Path{} << "deviceId" << QVariant("Stage-L") << QString();
        QTest::newRow("device id longer than the wire carries")
            << Path{} << "deviceId" << QVariant("Stage-Left") << "At most 8 characters";
        QTest::newRow("mute with a command")
            << Channel("2") << "audioMute" << QVariant("ON >< SET FLASH ON") << "No spaces";
        QTest::newRow("gain") << Channel("2") << "audioGain" << QVariant(-18) << QString();
        QTest::newRow("flash") << Path{} << "flash" << QVariant("ON") << QString();
    }

    void checkValueIsTheRuleOfWhatIsSent()
    {
        QFETCH(Path, path);
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(QString, refusal);
        const ValueCheck_t check = Device::CheckValue(path, key, value);
        if (refusal.isEmpty())
        {
            QCOMPARE(check.sRefusal, QString());
            QCOMPARE(check.form, value);
        }
        else
        {
            QVERIFY2(check.sRefusal.contains(refusal), qPrintable(check.sRefusal));
            QVERIFY(check.form.isNull());
        }
        K7V::Axient::ReceiverController controller;
        const ValueCheck_t given = controller.CheckValue(path, key, value);
        QCOMPARE(given.sRefusal, check.sRefusal);
        QCOMPARE(given.form, check.form);
        // A field of a name stops where the wire does.
        QCOMPARE(controller.GetTextRule(path, key).LengthMax(), key == "channelName" || key == "deviceId" ? 8 : 0);
    }

    void requestsThatWriteNothing_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<Path>("path");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("recorded"); // the request stays and fails after the time-out
        QTest::addColumn<QString>("warning");
        const QStringList ad4d{"--model", "AD4D-A"};
        // Judged before anything is recorded: the leaf keeps no request of it.
        const QString unsafe = FamilyWarning("Unsafe value not sent") + " \"%1\"";
        QTest::newRow("name closing the command")
            << ad4d << Channel("1") << "channelName" << QVariant("x}>< SET") << false << unsafe.arg("channelName");
        QTest::newRow("name with a tab") << ad4d << Channel("1") << "channelName" << QVariant("Vox\t2") << false
                                         << unsafe.arg("channelName");
        QTest::newRow("name outside ASCII") << ad4d << Channel("1") << "channelName" << QVariant(QString::fromUtf8("é"))
                                            << false << unsafe.arg("channelName");
        QTest::newRow("name longer than the wire carries")
            << ad4d << Channel("1") << "channelName" << QVariant("Lead Vocals") << false << unsafe.arg("channelName");
        QTest::newRow("mute with a command") << ad4d << Channel("2") << "audioMute" << QVariant("ON >< SET FLASH ON")
                                             << false << unsafe.arg("audioMute");
        QTest::newRow("device id with a brace")
            << ad4d << Path{} << "deviceId" << QVariant("a{b") << false << unsafe.arg("deviceId");
        QTest::newRow("equal to the value")
            << ad4d << Channel("1") << "channelName" << QVariant("Vox 1") << false << QString();
        QTest::newRow("config key without item")
            << ad4d << Channel("1") << "lockMode" << QVariant(1) << true << QString();
        QTest::newRow("status leaf") << ad4d << Channel("1") << "active" << QVariant(false) << false << QString();
        QTest::newRow("antenna leaf") << ad4d << Antenna("1", "1") << "rssi" << QVariant(50) << false << QString();
        QTest::newRow("no such channel") << ad4d << Channel("3") << "audioGain" << QVariant(1) << false << QString();
        QTest::newRow("inactive channel in quadversity")
            << QStringList{"--model", "AD4Q-A", "--quadversity", "ON"} << Channel("2") << "audioGain" << QVariant(1)
            << true << FamilyWarning("The channel of interest is inactive");
    }

    void requestsThatWriteNothing()
    {
        QFETCH(QStringList, args);
        QFETCH(Path, path);
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(bool, recorded);
        QFETCH(QString, warning);
        Loaded_t rx(args);
        QVERIFY(rx.loaded);
        LogCapture::Clear();
        // Short: a request that stays is to fail.
        K7V::MapAttributeItem::SetRequestTimeoutMs(400);
        rx.Request(path, key, value);
        QCOMPARE(!rx.Requested(path, key).isNull(), recorded);
        QCOMPARE(rx.NewCommandsBeforeMarker(), QStringList{});
        if (!warning.isEmpty())
            QVERIFY2(CountRaw(warning) == 1, qPrintable(LogCapture::Dump()));
        if (recorded)
        {
            QTRY_VERIFY_WITH_TIMEOUT(!rx.Failed(path, key).isNull(), s_nWaitMs);
            QVERIFY(rx.Requested(path, key).isNull());
        }
        // Failing sends nothing either.
        QCOMPARE(rx.NewCommandsBeforeMarker(), QStringList{});
    }

    void aSecondRequestWhileOneIsPendingSendsNothing()
    {
        Loaded_t rx({"--model", "AD4D-A"});
        QVERIFY(rx.loaded);
        // Both in one queued call: the second is handled before the receiver can confirm the first.
        rx.device.RequestSetConfig({AttributeItem::ItemView_t(Channel("1"), ChannelKey::s_sAudioGain, 20),
                                    AttributeItem::ItemView_t(Channel("1"), ChannelKey::s_sAudioGain, 21),
                                    AttributeItem::ItemView_t(Channel("2"), ChannelKey::s_sAudioGain, 22)});
        QCoreApplication::processEvents();
        QCOMPARE(rx.NewCommands(2), (QStringList{"< SET 1 AUDIO_GAIN 38 >", "< SET 2 AUDIO_GAIN 40 >"}));
        QTRY_COMPARE_WITH_TIMEOUT(rx.Value(Channel("1"), ChannelKey::s_sAudioGain), QVariant(20), s_nWaitMs);
        QCOMPARE(rx.NewCommandsBeforeMarker(), QStringList{});
    }

    void connectionCheckSendsOneKeepAlive()
    {
        Loaded_t rx({"--model", "AD4D-A"});
        QVERIFY(rx.loaded);
        QSignalSpy disconnected(&rx.device, &Device::Disconnected);
        QVERIFY(rx.device.IsConnected());
        QCOMPARE(rx.NewCommandsBeforeMarker(), QStringList{"< GET DEVICE_ID >"});

        rx.receiver.CloseLinks();
        QTRY_COMPARE_WITH_TIMEOUT(disconnected.size(), 1, s_nWaitMs);
        QCOMPARE(disconnected.first().first().toString(), sCid);
        QCOMPARE(rx.Value({}, DeviceKey::s_sConnected), QVariant(false));
        QCOMPARE(rx.Value(Channel("2"), ChannelKey::s_sActive), QVariant(false));
        QVERIFY(!rx.device.IsConnected());
        QCOMPARE(rx.NewCommands(1, 200), QStringList{});
    }

    // A receiver that hangs keeps its TCP link open: the link alone would keep it connected for ever.
    // One keep-alive goes out per validation; '+' is a validation that found it connected.
    void aReceiverThatAnswersNoKeepAliveIsNotConnected_data()
    {
        QTest::addColumn<bool>("answers");
        QTest::addColumn<QString>("validations");
        QTest::newRow("answers every keep-alive") << true << "++++++";
        QTest::newRow("hangs with its link open") << false << "+++--";
    }

    void aReceiverThatAnswersNoKeepAliveIsNotConnected()
    {
        QFETCH(bool, answers);
        QFETCH(QString, validations);
        Loaded_t rx({"--model", "AD4D-A"});
        QVERIFY(rx.loaded);
        if (!answers)
            rx.receiver.Pause();
        QString seen;
        for (qsizetype i = 0; i < validations.size(); ++i)
        {
            seen += rx.device.IsConnected() ? u'+' : u'-';
            if (!answers)
                continue;
            // Something from the receiver has arrived before the next validation.
            const int nGain = 30 + int(i % 2);
            rx.receiver.Send(QStringLiteral("< REP 1 AUDIO_GAIN %1 >").arg(nGain, 3, 10, QLatin1Char('0')));
            QTRY_COMPARE_WITH_TIMEOUT(rx.Value(Channel("1"), ChannelKey::s_sAudioGain), QVariant(nGain - 18), s_nWaitMs);
        }
        if (!answers)
            rx.receiver.Resume();
        QCOMPARE(seen, validations);
    }

    void closeWritesNothingAndReportsNoDisconnection()
    {
        Loaded_t rx({"--model", "AD4D-A"});
        QVERIFY(rx.loaded);
        QSignalSpy disconnected(&rx.device, &Device::Disconnected);
        rx.device.Close();
        QVERIFY(rx.receiver.WaitFor([&]() { return rx.receiver.Closures() == 1; }, s_nWaitMs));
        QCoreApplication::processEvents();
        QCOMPARE(disconnected.size(), 0);
        QCOMPARE(rx.NewCommands(1, 200), QStringList{});
        QVERIFY(!rx.device.IsConnected());
    }

    void commandsFirmwareAndPayloadsDoNothing()
    {
        Loaded_t rx({"--model", "AD4D-A"});
        QVERIFY(rx.loaded);
        LogCapture::Clear();
        rx.device.RequestSendCommand({});
        QCoreApplication::processEvents();
        rx.device.RequestSendCommand({AttributeItem::ItemView_t(Channel("1"), "flash", "ON")});
        QCoreApplication::processEvents();
        QCOMPARE(LogCapture::Count(QtDebugMsg, "[DBG] Unknown Axient Receiver command"), 2);

        QVERIFY(!rx.device.IsUpdateable());
        K7V::Device::FirmwareFiles_t files;
        files.insert("receiver.bin", QSharedPointer<std::istream>());
        QVERIFY(!rx.device.UpdateFirmware(files));
        QVERIFY(!rx.device.UpdateFirmware({}));

        rx.device.RequestSendDevicePayload(K7V::DevicePayload::Ptr_t());
        QCOMPARE(LogCapture::Count(QtWarningMsg, "[WRN] Invalid DataPacket"), 1);
        QCOMPARE(rx.NewCommandsBeforeMarker(), QStringList{});
    }
};

QTEST_GUILESS_MAIN(TestAxientReceiverConfig)
#include "tst_axientreceiverconfig.moc"
