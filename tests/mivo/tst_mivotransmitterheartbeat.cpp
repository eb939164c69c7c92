/*
 * Sends heartbeat frames through a transmitter device and checks both outcomes: the values left in
 * its attribute tree and the single report it emits with AttributesUpdated. The expected tree
 * content for each product is kept in two tables, one for values and one for limits, and the first
 * test walks both. Later tests send further frames to the same device to see what counts as a
 * change, while a manual clock fixes the time stamps. The long random test compares the device
 * with a second one that is driven step by step through the individual update methods.
 */
#include "MapListAttributeItem.h"
#include "TransmitterDeviceTestSupport.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

using namespace TxTest;

namespace
{
using Limits_t = QMap<QString, QVariantMap>; // key -> sub-item -> expected value

// The type of the expected value picks the comparison, so the tables can hold plain int literals
// whatever integer type the tree stores. The arguments are therefore not interchangeable.
bool SameValue(const QVariant &actual, const QVariant &expected)
{
    // A null expectation means the attribute must be unset; a stored 0 or empty string does not
    // satisfy it. QString() in a table is not null in this sense: QVariant(QString()) still holds
    // a string, so the attribute must exist and be empty.
    if (expected.isNull())
        return actual.isNull();
    if (actual.isNull())
        return false;
    switch (expected.typeId())
    {
    case QMetaType::QString:
        return actual.toString() == expected.toString();
    // The stored type must be bool as well, because an integer 1 would also convert to true.
    case QMetaType::Bool:
        return actual.typeId() == QMetaType::Bool && actual.toBool() == expected.toBool();
    case QMetaType::QDateTime:
        return actual.toDateTime() == expected.toDateTime();
    // Compares integers by value across widths and signedness, for example an expected -250
    // against any signed type that can hold it.
    default:
        return actual.toLongLong() == expected.toLongLong();
    }
}

// What the sample heartbeat of each product must leave in the tree, from the record layouts:
// product 1 reads the 85-byte record, 3, 4 and 98 the 84-byte one.
QVariantMap ExpectedValues(quint8 product, quint16 counter, bool secured, quint16 linkId)
{
    // Product 1 differs from the others in more than record length: it has companding and roll-off
    // values but no LED, button mode or battery temperature items, and those are expected to stay
    // unset.
    const bool kv7020 = product == 1;
    const bool named = product == 1 || product == 3 || product == 4;
    // Product 98 shares the 84-byte record with 3 and 4 but shows only "2.5". Its revision 7 still
    // appears in "firmwareSideVersion" and in the "revision" sub-item of "firmwareVersion".
    const bool threePart = product == 3 || product == 4;
    // Marks an attribute that must stay unset in the tree; the first-report test also leaves such
    // keys out of the list of items it expects.
    const QVariant none;
    return {
        {"isSecured", secured},
        {"productId", product},
        {"hardwareFeatures", 0x21},
        {"rfModemPowerInner", 11},
        {"rfModemPowerOuter", 12},
        {"ledEnable", 1},
        {"frequencyMin", 470000},
        {"frequencyMax", 694000},
        {"frequencyStep", 25},
        {"paPowerCount", 3},
        {"paPowerLevel1", 10},
        {"paPowerLevel2", 20},
        {"paPowerLevel3", 30},
        {"paPowerLevel4", 40},
        {"paPowerLevel5", 50},
        {"compandingTableAvailable", kv7020 ? 2 : 0},
        {"compandingTableSelected", kv7020 ? 1 : 0},
        {"uiType", kv7020 ? 0 : 2},
        {"batteryDesignedCapacity", 2000},
        {"firmwareVersion", threePart ? QStringLiteral("2.5.7") : QStringLiteral("2.5")},
        {"firmwareSideVersion", kv7020 ? QStringLiteral("0") : QStringLiteral("7")},
        {"hardwareVersion", QStringLiteral("3.1")},
        {"lowFreqRolloffAvailable", kv7020 ? 5 : 0},
        {"statusLedBrightnessSupported", !kv7020},
        {"audioLedsSupported", !kv7020},
        // A product without names gets "lengthMax" 0, which cuts the reported name.
        {"name", named ? QStringLiteral("Lead Vocal") : QString()},
        {"sleepWakeInterval", 2000},
        {"sleepWakeDuration", 50},
        {"paPowerSelected", 2},
        {"frequency", 606250},
        {"rfModelChannel", 7},
        {"powerMode", 2},
        {"muteMode", 1},
        {"groupMask", 5},
        {"audioMicGain", kv7020 ? 40 : -6},
        {"linkId", linkId},
        {"lowFreqRolloffSelected", kv7020 ? 3 : 0},
        {"onOffButtonMode", kv7020 ? none : QVariant(2)},
        {"heartbeatLedEnabled", kv7020 ? none : QVariant(true)},
        {"statusLedBrightness", kv7020 ? none : QVariant(1)},
        {"audioLedsMode", kv7020 ? none : QVariant(1)},
        {"auxButtonMode", kv7020 ? none : QVariant(5)},
        {"batteryVoltage", 3700},
        {"chargeState", 3},
        {"statusLock", 1},
        {"encryptionEnabled", 0},
        {"resetCode", 4},
        {"heartbeatCounter", counter},
        {"mcuTemperature", -3},
        {"faultCounter", 1},
        {"batteryStateOfCharge", 87},
        {"batteryAverageCurrent", -250},
        {"batteryTemperature", kv7020 ? none : QVariant(25)},
        {"batteryAveragePower", kv7020 ? 900 : 0},
        {"batteryFullAvailableCapacity", 1900},
        {"batteryRemainingCapacity", 1500},
        {"lastHeartbeat", s_start},
        {"inMivoRange", true},
        // Never written from a heartbeat.
        {"lastRssi", none},
    };
}

// Lists the sub-items expected beside the values. Some are fixed numbers; others repeat fields of
// the same heartbeat, such as the "frequency" range 470000 to 694000 in steps of 25, or "valueMax"
// 3 of "paPowerSelected", which equals "paPowerCount".
Limits_t ExpectedLimits(quint8 product)
{
    const bool named = product == 1 || product == 3 || product == 4;
    const QVariant none;
    // The gain range depends on the product: 0 to 63 for product 1, -12 to 21 for 3 and 4, and no
    // limits at all for 98, where both sub-items must be unset.
    const QVariant gainMin = product == 1 ? QVariant(0) : (named ? QVariant(-12) : none);
    const QVariant gainMax = product == 1 ? QVariant(63) : (named ? QVariant(21) : none);
    return {
        {"sleepWakeInterval", {{"valueMin", 1000}, {"valueMax", 10000}}},
        {"sleepWakeDuration", {{"valueMin", 50}, {"valueMax", 50}}},
        {"rfModelChannel", {{"valueMin", 0}, {"valueMax", 15}}},
        {"powerMode", {{"valueMin", 0}, {"valueMax", 4}}},
        {"muteMode", {{"valueMin", 0}, {"valueMax", 1}}},
        {"paPowerSelected", {{"valueMin", 0}, {"valueMax", 3}}},
        {"compandingTableSelected", {{"valueMin", 0}, {"valueMax", 255}}},
        {"lowFreqRolloffSelected", {{"valueMin", 0}, {"valueMax", 255}}},
        {"name", {{"lengthMax", named ? 16 : 0}}},
        {"frequency", {{"valueMin", 470000}, {"valueMax", 694000}, {"valueStep", 25}}},
        {"audioMicGain", {{"valueMin", gainMin}, {"valueMax", gainMax}}},
        {"firmwareVersion", {{"major", 2}, {"minor", 5}, {"revision", product == 1 ? 0 : 7}}},
        {"hardwareVersion", {{"major", 3}, {"minor", 1}, {"revision", 0}}},
    };
}

// The report's last sub-item map per key.
QMap<QString, QVariantMap> ByKey(const ItemViewList_t &report)
{
    // The value of "rssiList" is a list, so toMap() gives an empty map for it. Its key can be
    // looked up here, but its content has to be read from the report itself.
    QMap<QString, QVariantMap> items;
    for (const auto &item : report)
        items.insert(item.sItem, item.value.toMap());
    return items;
}

// Sends one heartbeat and returns the report it caused. The spy lives only for this call, so
// earlier reports are not counted, and the report must be emitted before RequestSendDevicePayload
// returns because no event loop runs here.
ItemViewList_t Apply(const QSharedPointer<TransmitterDevice> &pDevice, const Heartbeat_t &hb, quint16 linkId = 0,
                     bool secured = false)
{
    QSignalSpy spy(pDevice.data(), &K7V::Device::AttributesUpdated);
    pDevice->RequestSendDevicePayload(Relay(QStringLiteral("9001"), -50, HeartbeatFrame(hb, linkId, secured), 11));
    const auto reports = HeartbeatReports(spy);
    // An empty list stands for no heartbeat report as well as for more than one, so a caller that
    // needs exactly one checks isEmpty().
    return reports.size() == 1 ? reports.first() : ItemViewList_t();
}
} // namespace

// Each test function builds its own device, so no tree content carries over between tests or data
// rows. A slot ending in _data supplies the rows for the slot of the same name without the suffix.
class MivoTransmitterHeartbeatTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this once before the first test function, so the types are registered before a
    // spy records signal arguments that are read back with value<ItemViewList_t>().
    void initTestCase() { K7V::AttributeItem::RegisterMetaTypes(); }

    void firstHeartbeatReportsEveryMappedItemOnce_data()
    {
        QTest::addColumn<quint8>("product");
        QTest::addColumn<bool>("secured");
        QTest::newRow("KV-7020, 85-byte record") << quint8(1) << false;
        QTest::newRow("KV-MN30, 84-byte record") << quint8(3) << false;
        QTest::newRow("KV-BT50, 84-byte record") << quint8(4) << false;
        QTest::newRow("simulated, 84-byte record") << quint8(98) << false;
        QTest::newRow("KV-MN30, secured frame") << quint8(3) << true;
    }

    void firstHeartbeatReportsEveryMappedItemOnce()
    {
        QFETCH(quint8, product);
        QFETCH(bool, secured);
        // Only the secured row has a link id other than zero, so it shows that the id reaches
        // "linkId"; the other rows expect 0 there.
        const quint16 linkId = secured ? 0x2468 : 0;
        auto pDevice = MakeDevice(TransmitterClock::CreateManual(s_start));
        QSignalSpy spy(pDevice.data(), &K7V::Device::AttributesUpdated);
        pDevice->RequestSendDevicePayload(
            Relay(QStringLiteral("9001"), -50, HeartbeatFrame(SampleHeartbeat(product, 10), linkId, secured), 11));

        // Exactly one report leaves the device directly; the tree's RSSI summary follows it later.
        QCOMPARE(spy.count(), 1);
        const auto report = spy.first().at(2).value<ItemViewList_t>();
        QCOMPARE(spy.first().at(0).toString(), QStringLiteral("mivoTransmitter"));
        // The second signal argument is the device id as text, the same 258 that
        // longerHeartbeatIsReadFromItsRecord puts into its frame.
        QCOMPARE(spy.first().at(1).toString(), QStringLiteral("258"));
        QVERIFY(IsHeartbeatReport(report));

        const QVariantMap values = ExpectedValues(product, 10, secured, linkId);
        const Limits_t limits = ExpectedLimits(product);
        const auto items = ByKey(report);

        // Builds the exact set of keys the first report must hold: the list, each attribute with
        // an expected value and each attribute with limits. The contains() check is needed because
        // "frequency" and others are in both tables, while the reported keys come from a map and
        // occur once.
        QStringList expectedKeys{QStringLiteral("rssiList")};
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            if (!it.value().isNull())
                expectedKeys << it.key();
        for (auto it = limits.cbegin(); it != limits.cend(); ++it)
            if (!expectedKeys.contains(it.key()))
                expectedKeys << it.key();
        QStringList reportedKeys = items.keys();
        expectedKeys.sort();
        reportedKeys.sort();
        // Comparing whole sorted lists catches unexpected items as well as missing ones, for
        // example a "batteryTemperature" item for product 1.
        QCOMPARE(reportedKeys, expectedKeys);

        // The tree is checked for every key, including those that must be unset. The report is
        // checked only where it has the item, since the key comparison above has already settled
        // which ones belong there.
        for (auto it = values.cbegin(); it != values.cend(); ++it)
        {
            const QVariant actual = pDevice->GetAttributes()->GetValue(it.key());
            if (!SameValue(actual, it.value()))
                QFAIL(qPrintable(
                    QStringLiteral("%1: %2, expected %3").arg(it.key(), actual.toString(), it.value().toString())));
            if (items.contains(it.key()))
                QVERIFY2(SameValue(items.value(it.key()).value(QStringLiteral("value")), it.value()),
                         qPrintable(it.key()));
        }
        // A limit expected to be unset passes when the sub-item is absent, because value() on a
        // map returns an invalid variant for a missing key. This covers the gain limits of product
        // 98.
        for (auto it = limits.cbegin(); it != limits.cend(); ++it)
            for (auto sub = it.value().cbegin(); sub != it.value().cend(); ++sub)
            {
                const QVariant actual = pDevice->GetAttributes()->GetSubItemValue(it.key(), sub.key());
                QVERIFY2(SameValue(actual, sub.value()), qPrintable(it.key() + '.' + sub.key()));
                QVERIFY2(SameValue(items.value(it.key()).value(sub.key()), sub.value()),
                         qPrintable(it.key() + '.' + sub.key()));
            }
        // The list comes last in the report and has one entry, since a single gateway relayed the
        // frame.
        QCOMPARE(report.last().value.toList().size(), 1);
    }

    void secondHeartbeatReportsOnlyWhatChanged_data()
    {
        QTest::addColumn<quint8>("product");
        QTest::newRow("KV-7020") << quint8(1);
        QTest::newRow("KV-MN30") << quint8(3);
        QTest::newRow("KV-BT50") << quint8(4);
        QTest::newRow("simulated") << quint8(98);
    }

    // Runs three heartbeats on one device. The second differs only in its counter and arrival
    // time; the third also changes a flag and a count, to show which items follow from a changed
    // field.
    void secondHeartbeatReportsOnlyWhatChanged()
    {
        QFETCH(quint8, product);
        auto pClock = TransmitterClock::CreateManual(s_start);
        auto pDevice = MakeDevice(pClock);
        QVERIFY(!Apply(pDevice, SampleHeartbeat(product, 10)).isEmpty());
        // Moves the time on so that "lastHeartbeat" has a new value to report.
        pClock->Advance(1000);
        const auto report = Apply(pDevice, SampleHeartbeat(product, 11));
        QStringList keys = ByKey(report).keys();
        keys.sort();
        QCOMPARE(keys, (QStringList{QStringLiteral("heartbeatCounter"), QStringLiteral("lastHeartbeat"),
                                    QStringLiteral("rssiList")}));
        QCOMPARE(pDevice->GetAttributes()->GetValue(QStringLiteral("lastHeartbeat")).toDateTime(),
                 s_start.addMSecs(1000));

        Heartbeat_t changed = SampleHeartbeat(product, 12);
        changed.statusFlags &= ~(1 << 2); // unmute
        // "paPowerSelected" is expected in the report although its value stays 2: the count is the
        // source of its "valueMax", which goes from 3 to 5, and a changed limit reports the item
        // too. The five power levels do not follow, as they are filled whatever the count is.
        changed.paPowerCount = 5;
        pClock->Advance(1000);
        keys = ByKey(Apply(pDevice, changed)).keys();
        keys.sort();
        QCOMPARE(keys, (QStringList{QStringLiteral("heartbeatCounter"), QStringLiteral("lastHeartbeat"),
                                    QStringLiteral("muteMode"), QStringLiteral("paPowerCount"),
                                    QStringLiteral("paPowerSelected"), QStringLiteral("rssiList")}));
        QCOMPARE(pDevice->GetAttributes()
                     ->GetSubItemValue(QStringLiteral("paPowerSelected"), QStringLiteral("valueMax"))
                     .toUInt(),
                 5u);
    }

    // Told to leave the list out, the report ends with the heartbeat's own items; the tree keeps
    // the list and the best reading. Told again, the next report carries the list as it stands.
    void rssiListIsLeftOutWhileNotReported()
    {
        auto pDevice = MakeDevice(TransmitterClock::CreateManual(s_start));
        // Reporting the list is the default, which the other tests rely on when they expect
        // "rssiList" at the end.
        QVERIFY(pDevice->IsRssiListReported());
        pDevice->SetRssiListReported(false);
        QSignalSpy spy(pDevice.data(), &K7V::Device::AttributesUpdated);
        pDevice->RequestSendDevicePayload(
            Relay(QStringLiteral("9001"), -50, HeartbeatFrame(SampleHeartbeat(3, 10)), 11));
        QCOMPARE(spy.count(), 1);
        const auto report = spy.first().at(2).value<ItemViewList_t>();
        QVERIFY(!report.isEmpty());
        QVERIFY(!ByKey(report).contains(QStringLiteral("rssiList")));
        QVERIFY(ByKey(report).contains(QStringLiteral("heartbeatCounter")));
        QCOMPARE(pDevice->GetAttributes()->GetIdsList(QStringLiteral("rssiList")), QStringList{"9001"});
        QCOMPARE(pDevice->GetAttributes()->GetValue(QStringLiteral("maxRssi")).toInt(), -50);

        pDevice->SetRssiListReported(true);
        const auto next = Apply(pDevice, SampleHeartbeat(3, 11));
        QVERIFY(IsHeartbeatReport(next));
        // The report must carry the same converted list that the tree holds, not just the latest
        // reading.
        QCOMPARE(next.last().value, pDevice->GetAttributes()->GetMapList(QStringLiteral("rssiList"))->Convert());
    }

    void fixedLimitsAreWrittenOnlyOnce()
    {
        auto pDevice = MakeDevice(TransmitterClock::CreateManual(s_start));
        Apply(pDevice, SampleHeartbeat(3, 10));
        // Overwrites the fixed minimum of 1000 with 1500 as a marker. If the second heartbeat
        // wrote the limit again, the marker would be lost and 1000 would come back.
        pDevice->GetAttributes()->SetSubItemValue(QStringLiteral("sleepWakeInterval"), QStringLiteral("valueMin"),
                                                  1500);
        Apply(pDevice, SampleHeartbeat(3, 11));
        QCOMPARE(pDevice->GetAttributes()
                     ->GetSubItemValue(QStringLiteral("sleepWakeInterval"), QStringLiteral("valueMin"))
                     .toUInt(),
                 1500u);
    }

    // Sends revision 7 and then 0. The full version follows to "2.5.0" and its "revision" sub-item
    // to 0, but the side version stays at "7". Product 3 is used because its version string shows
    // the revision.
    void sideVersionKeepsTheLastNonZeroRevision()
    {
        auto pDevice = MakeDevice(TransmitterClock::CreateManual(s_start));
        Apply(pDevice, SampleHeartbeat(3, 10));
        Heartbeat_t zero = SampleHeartbeat(3, 11);
        zero.firmwareRevision = 0;
        Apply(pDevice, zero);
        const auto pTree = pDevice->GetAttributes();
        QCOMPARE(pTree->GetValue(QStringLiteral("firmwareSideVersion")).toString(), QStringLiteral("7"));
        QCOMPARE(pTree->GetValue(QStringLiteral("firmwareVersion")).toString(), QStringLiteral("2.5.0"));
        QCOMPARE(pTree->GetSubItemValue(QStringLiteral("firmwareVersion"), QStringLiteral("revision")).toUInt(), 0u);
    }

    // On the wire 0 is taken by "no reading", so zero degrees arrives as 1 and positive values are
    // lowered by one. Negative values pass unchanged. The rows include both ends of the qint8
    // range.
    void batteryTemperatureIsReportedOneDegreeLowAboveZero_data()
    {
        QTest::addColumn<int>("wire");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("1 gives 0") << 1 << QVariant(0);
        QTest::newRow("26 gives 25") << 26 << QVariant(25);
        QTest::newRow("127 gives 126") << 127 << QVariant(126);
        QTest::newRow("-5 stays") << -5 << QVariant(-5);
        QTest::newRow("-128 stays") << -128 << QVariant(-128);
        QTest::newRow("0 means none") << 0 << QVariant();
    }

    void batteryTemperatureIsReportedOneDegreeLowAboveZero()
    {
        QFETCH(int, wire);
        QFETCH(QVariant, expected);
        auto pDevice = MakeDevice(TransmitterClock::CreateManual(s_start));
        Heartbeat_t hb = SampleHeartbeat(3, 10);
        hb.batteryTemperature = qint8(wire);
        Apply(pDevice, hb);
        QVERIFY(SameValue(pDevice->GetAttributes()->GetValue(QStringLiteral("batteryTemperature")), expected));
    }

    // A device writes only what changed since its previous heartbeat; a device that writes every
    // item of every heartbeat through the four steps must end up with the same tree and the same
    // changes, heartbeat after heartbeat.
    void changedItemsMatchAFullRewrite()
    {
        auto pClock = TransmitterClock::CreateManual(s_start);
        auto pDevice = MakeDevice(pClock);
        auto pReference = MakeDevice(pClock);
        // The fixed seed gives the same sequence in each run, so a failing step can be reproduced.
        // Adding or reordering random calls changes all later steps.
        QRandomGenerator random(20261212);
        Heartbeat_t hb = SampleHeartbeat(3, 1);
        quint16 linkId = 0;
        bool secured = false;
        const quint8 products[] = {1, 3, 4, 98};
        for (int step = 0; step < 400; ++step)
        {
            // The counter rises with each step, so there is at least one changed item even when
            // the random choice leaves its fields as they were.
            hb.heartbeatCounter = quint16(step + 1);
            // Change a few fields, some of them sources of limits.
            switch (random.bounded(12))
            {
            case 0:
                // Switching product on a live device changes the record layout, the limits and the
                // set of items that apply, all without a new tree.
                hb.productId = products[random.bounded(4)];
                break;
            case 1:
                hb.statusFlags = quint8(random.bounded(128));
                break;
            case 2:
                // Drawn separately, so the selected level can lie above the count.
                hb.paPowerCount = quint8(random.bounded(6));
                hb.paPowerSelected = quint8(random.bounded(6));
                break;
            case 3:
                // The minimum moves between 470000 and 479975. The frequency runs up to 719995 in
                // steps of 5, so it can miss the 25 grid or fall outside the range.
                hb.frequencyMin = 470000 + 25 * random.bounded(400);
                hb.frequency = 470000 + 5 * random.bounded(50000);
                break;
            case 4:
                hb.frequencyStep = quint16(random.bounded(3) * 25);
                break;
            case 5:
                // The second name has 22 characters, more than the "lengthMax" of 16, so cutting
                // is covered along with the limit of 0 for product 98.
                hb.name = random.bounded(2) ? QStringLiteral("Lead Vocal") : QStringLiteral("Choir Left Ambient Mic");
                break;
            case 6:
                hb.uiType = quint8(random.bounded(5));
                hb.uiFeatureBitMask = random.bounded(0x800);
                break;
            case 7:
                // Gives -2 to 2, which covers the negative, "no reading" and lowered positive
                // cases.
                hb.batteryTemperature = qint8(random.bounded(5) - 2);
                break;
            case 8:
                hb.firmwareRevision = quint8(random.bounded(3));
                break;
            case 9:
                secured = !secured;
                linkId = secured ? quint16(random.bounded(65535)) : 0;
                break;
            case 10:
                // Gain runs from -30 to 69 and the interval from 0 to 11999, so both go beyond
                // their limits on either side.
                hb.audioMicGain = qint8(random.bounded(100) - 30);
                hb.sleepWakeInterval = quint16(random.bounded(12000));
                break;
            default:
                hb.lowFreqRolloff = quint8(random.bounded(256));
                break;
            }
            pClock->Advance(1000);
            ItemViewList_t report = Apply(pDevice, hb, linkId, secured);
            QVERIFY(!report.isEmpty());
            // The reference is driven without a relay and so has no reading to list. The check
            // before this line also matters because removeLast() must not be called on an empty
            // list.
            report.removeLast(); // "rssiList"

            // The reference gets the record as the device read it from the wire.
            const QByteArray frame = HeartbeatFrame(hb, linkId, secured);
            Heartbeat_t decoded;
            // Dropping 12 bytes at the front and 2 at the end of the frame leaves the payload the
            // parser expects.
            QVERIFY(TransmitterPacketParser::ParseHeartbeatPayload(frame.mid(12, frame.size() - 14), decoded));
            ItemViewList_t expected;
            // The four calls collect their items in one list, which is compared with the report
            // position by position, so they must run in the order the device uses.
            pReference->UpdateProperties(decoded, secured, expected);
            pReference->UpdateConfigConstraints(K7V::Mivo::TransmitterDevicePayload::ProductId_e(decoded.productId),
                                                expected);
            pReference->UpdateConfig(decoded, linkId, expected);
            pReference->UpdateStatus(decoded, expected);

            // A size mismatch ends the test here, which keeps the indexes in the loop below valid
            // for both lists.
            QCOMPARE(report.size(), expected.size());
            for (int i = 0; i < report.size(); ++i)
            {
                QCOMPARE(report.at(i).sItem, expected.at(i).sItem);
                QCOMPARE(report.at(i).value, expected.at(i).value);
            }
            // Comparing whole trees also finds a stale value that neither report mentions. The
            // four keys removed below depend on the relay's reading, which the reference never
            // receives.
            QVariantMap tree = pDevice->GetAttributes()->GetMap();
            QVariantMap referenceTree = pReference->GetAttributes()->GetMap();
            for (const char *key : {"rssiList", "maxRssi", "maxRssiGatewayId", "maxRssiGatewayRfChannel"})
            {
                tree.remove(QString::fromLatin1(key));
                referenceTree.remove(QString::fromLatin1(key));
            }
            QCOMPARE(tree, referenceTree);
        }
    }

    void longerHeartbeatIsReadFromItsRecord()
    {
        auto pDevice = MakeDevice(TransmitterClock::CreateManual(s_start));
        const Heartbeat_t hb = SampleHeartbeat(3, 10);
        const QByteArray frame = HeartbeatFrame(hb);
        // Adds nine filler bytes behind the payload and builds a new frame around it, as the last
        // two bytes of a finished frame are not payload. A "faultCounter" read from the filler
        // would be 90 (0x5A) instead of 1.
        const QByteArray longer = frame.mid(12, frame.size() - 14) + QByteArray(9, '\x5A');
        QSignalSpy spy(pDevice.data(), &K7V::Device::AttributesUpdated);
        pDevice->RequestSendDevicePayload(
            Relay(QStringLiteral("9001"), -50,
                  TransmitterPacketBuilder::BuildFramePacket(CommandId_e::Heartbeat, longer, 258, 0, 1, 0, false)));
        QCOMPARE(HeartbeatReports(spy).size(), 1);
        QCOMPARE(pDevice->GetAttributes()->GetValue(QStringLiteral("faultCounter")).toUInt(), 1u);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include below is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(MivoTransmitterHeartbeatTest)
#include "tst_mivotransmitterheartbeat.moc"
