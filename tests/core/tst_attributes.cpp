/*
 * Exercises the Attributes tree through its public calls: each test builds a tree, writes or
 * removes something and checks what is stored, returned, signalled and logged. A path is a list of
 * pairs, list name and map id, outermost first, and the empty path stands for the root.
 * BuildReceiverTree supplies the starting values, so many expected numbers (-120, 0, 42, 606000)
 * depend on it. Signal spies are attached after the setup, so that their counts cover the tested
 * call alone. LogCapture serves the tests that tell a silent refusal from a logged one.
 */
#include "AttributeTestSupport.h"

#include "Attributes.h"
#include "MapAttributeItem.h"
#include "MapListAttributeItem.h"

#include <QSignalSpy>
#include <QtTest>

using namespace AttributeTestSupport;
using K7V::Attributes;
using ItemView_t = K7V::AttributeItem::ItemView_t;
using ItemViewList_t = K7V::AttributeItem::ItemViewList_t;
using SubItemView_t = K7V::AttributeItem::SubItemView_t;

// QTest::addColumn and QFETCH carry a Path inside a QVariant, which needs the type known to the
// meta-type system. The macro has to stand outside any namespace and ahead of the first use.
Q_DECLARE_METATYPE(Path)

namespace
{
// Takes the second argument of emission n of AttributesUpdated; the first one is the tree's id. n
// counts from 0 and must be below spy.size(), so the tests compare the size before they call this.
ItemViewList_t ReportOf(const QSignalSpy &spy, int n)
{
    return spy.at(n).at(1).value<ItemViewList_t>();
}
} // namespace

// Qt Test runs the private slots one after another. A slot whose name ends in _data fills the
// table for the slot named without that ending, so such a pair has to be renamed together.
class AttributesTest : public QObject
{
    Q_OBJECT

private slots:
    // Starts from a receiver with no channels, so that one AddConfig has to create the list, the
    // map in it and the leaf.
    void addConfigAtMissingPathCreatesListMapAndLeaf()
    {
        Attributes tree;
        BuildReceiverTree(tree, 0);
        QVERIFY(!tree.Contains(QStringLiteral("channels")));

        LogCapture log;
        // Must come before AddConfig: it shows that reading through a path that does not exist
        // gives null and logs nothing.
        QVERIFY(tree.GetValue(ChannelPath("1"), "audioGain").isNull());
        QVERIFY(log.messages().isEmpty());

        QVERIFY(tree.AddConfig(ChannelPath("1"), "audioGain", VT::SignedInteger));
        QVERIFY(tree.GetMapList("channels"));
        QCOMPARE(tree.GetIdsList("channels"), QStringList{"1"});
        // The map made on the way gets an "id" leaf of its own, filled with the id from the path.
        QCOMPARE(tree.GetValue(ChannelPath("1"), "id"), QVariant(QStringLiteral("1")));
        QVERIFY(tree.IsConfig(ChannelPath("1"), "audioGain"));
        QCOMPARE(tree.GetValueType(ChannelPath("1"), "audioGain"), VT::SignedInteger);

        log.clear();
        // Adding the same leaf again gives false without a message, while a name already used at
        // the root is refused with a log entry, as the next test shows.
        QVERIFY(!tree.AddConfig(ChannelPath("1"), "audioGain", VT::SignedInteger));
        QVERIFY(log.messages().isEmpty());
    }

    // A name belongs to one item whatever its kind. The refused config must leave the status leaf
    // as it was, both its kind and its value true.
    void addAtRootUnderUsedNameIsRefusedWithLog()
    {
        Attributes tree;
        QVERIFY(tree.AddStatus("connected", VT::Boolean, true));
        LogCapture log;
        QVERIFY(!tree.AddConfig("connected", VT::SignedInteger, 3));
        QVERIFY(log.contains(sItemExists));
        QVERIFY(tree.IsStatus("connected"));
        QCOMPARE(tree.GetValue("connected"), QVariant(true));
    }

    // Here "channels" is a string leaf, so the path channels/1 has nothing to descend into.
    // Creating, adding, removing and listing must all fail, and the leaf must not be replaced by a
    // list to make room for the path.
    void pathThroughLeafFindsAndCreatesNothing()
    {
        Attributes tree;
        tree.AddStatus("channels", VT::String, QStringLiteral("not a list"));
        const Path through{{"channels", "1"}};
        // The second argument is true here, yet no map comes back because a leaf holds the name.
        QVERIFY(!tree.GetNestedMapAttributeItem(through, true));
        QVERIFY(!tree.AddConfig(through, "audioGain", VT::SignedInteger));
        QVERIFY(!tree.RemoveItem(through, "id"));
        QVERIFY(tree.GetIdsList(through, "antennas").isEmpty());
        QCOMPARE(tree.GetValue("channels"), QVariant(QStringLiteral("not a list")));
    }

    // An empty path alone names no item, so Contains gives false; with an item name it searches
    // the root. A path alone asks for the nested map, and with two channels "3" is missing both as
    // a map and as a step towards "rssi".
    void containsOfEmptyPathIsFalseButFindsRootItems()
    {
        Attributes tree;
        BuildReceiverTree(tree, 2);
        QVERIFY(!tree.Contains(Path()));
        QVERIFY(tree.Contains(Path(), "id"));
        QVERIFY(tree.Contains(Path(), "channels"));
        QVERIFY(tree.Contains(ChannelPath("2")));
        QVERIFY(tree.Contains(AntennaPath("2", "1")));
        QVERIFY(!tree.Contains(ChannelPath("3")));
        QVERIFY(tree.Contains(AntennaPath("1", "2"), "rssi"));
        QVERIFY(!tree.Contains(ChannelPath("3"), "rssi"));
    }

    // IsCommand gives true for a leaf of another kind and even for a list, so callers cannot use
    // it to learn the kind of an item. IsConfig does look at the kind.
    void isCommandTellsOnlyThatTheItemExists()
    {
        Attributes tree;
        BuildReceiverTree(tree, 1);
        tree.AddCommand("reboot");
        QVERIFY(tree.IsCommand("reboot"));
        QVERIFY(tree.IsCommand("deviceName"));
        QVERIFY(tree.IsCommand("channels"));
        QVERIFY(!tree.IsCommand("missing"));

        LogCapture log;
        // The two ways for IsConfig to give false differ in the log: a missing name leaves a
        // message, a list under that name leaves none.
        QVERIFY(!tree.IsConfig("missing"));
        QVERIFY(log.contains(sNotFound));
        log.clear();
        QVERIFY(!tree.IsConfig("channels"));
        QVERIFY(log.messages().isEmpty());
    }

    // One row for each depth: no pair, one pair and two pairs. The values must differ from those
    // BuildReceiverTree stores, because writing an equal value reports nothing.
    void singleChangeIsReportedOnceWithItsPath_data()
    {
        QTest::addColumn<Path>("path");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QVariant>("value");

        QTest::newRow("root leaf") << Path() << "connected" << QVariant(true);
        QTest::newRow("channel leaf") << ChannelPath("3") << "audioLevel" << QVariant(-20);
        QTest::newRow("antenna leaf, both pairs outermost first") << AntennaPath("1", "2") << "rssi" << QVariant(-61);
    }

    // Writes one leaf and follows the change to the root, where it must arrive as one signal with
    // one entry that names the full path from the root.
    void singleChangeIsReportedOnceWithItsPath()
    {
        QFETCH(Path, path);
        QFETCH(QString, item);
        QFETCH(QVariant, value);

        Attributes tree;
        BuildReceiverTree(tree, 4);
        QSignalSpy spy(&tree, &Attributes::AttributesUpdated);
        // The change reaches the root without a connection per node (which would cost a session of
        // 100,000 records hundreds of megabytes): the leaf's signal has nothing to disconnect.
        QVERIFY(!QObject::disconnect(tree.GetMapAttributeItem(path, item).data(),
                                     QMetaMethod::fromSignal(&K7V::MapAttributeItem::MapAttributeItemUpdated), nullptr,
                                     QMetaMethod()));

        // SetValue sets this flag through a reference, and its return value is the value as
        // stored.
        bool bChanged = false;
        QCOMPARE(tree.SetValue(path, item, value, bChanged), value);
        QVERIFY(bChanged);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("rx-01"));
        const auto report = ReportOf(spy, 0);
        QCOMPARE(report.size(), 1);
        QCOMPARE(report.at(0).nestedItems, path);
        QCOMPARE(report.at(0).sItem, item);
        // The entry carries the leaf's whole sub-item map and not the bare value, so a receiver of
        // the signal has to look up "value" in it.
        QCOMPARE(report.at(0).value.toMap(), tree.GetSubItemMap(path, item));
        QCOMPARE(report.at(0).value.toMap().value("value"), value);
    }

    // -120 is what the built tree already holds for "rssi". The write therefore leaves bChanged
    // false and no signal is sent.
    void writeOfStoredValueReportsNothing()
    {
        Attributes tree;
        BuildReceiverTree(tree, 1);
        QSignalSpy spy(&tree, &Attributes::AttributesUpdated);
        bool bChanged = false;
        tree.SetValue(AntennaPath("1", "1"), "rssi", -120, bChanged);
        QVERIFY(!bChanged);
        QCOMPARE(spy.size(), 0);
    }

    // SetId changes the id without a report of its own. The next change must already carry
    // "rx-02", so the id has to be read when the signal is sent and not be remembered from the
    // time the tree was built.
    void reportCarriesTheIdAtTheTimeOfTheChange()
    {
        Attributes tree;
        BuildReceiverTree(tree, 1);
        QSignalSpy spy(&tree, &Attributes::AttributesUpdated);
        QCOMPARE(tree.SetId("rx-02"), QStringLiteral("rx-02"));
        QCOMPARE(spy.size(), 0);
        tree.SetValue(ChannelPath("1"), "audioLevel", -3);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("rx-02"));
    }

    // Both the returned list and the signal hold the changed leaves in batch order. Three entries
    // go in and two come out, since the audioLevel entry repeats the stored -120.
    void setValuesEmitsOnceForTheLeavesItChanged()
    {
        Attributes tree;
        BuildReceiverTree(tree, 2);
        QSignalSpy spy(&tree, &Attributes::AttributesUpdated);

        const ItemViewList_t batch{ItemView_t(AntennaPath("2", "1"), "rssi", -70),
                                   ItemView_t(ChannelPath("2"), "audioLevel", -120), // unchanged
                                   ItemView_t("connected", true)};
        // One signal stands for the whole batch, so a receiver has to go through the list and not
        // read just its first entry.
        const auto report = tree.SetValues(batch);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(ReportOf(spy, 0).size(), 2);
        QCOMPARE(report.size(), 2);
        QCOMPARE(report.at(0).nestedItems, AntennaPath("2", "1"));
        QCOMPARE(report.at(0).sItem, QStringLiteral("rssi"));
        QCOMPARE(report.at(0).value.toMap().value("value"), QVariant(-70));
        QCOMPARE(report.at(1).nestedItems, Path());
        QCOMPARE(report.at(1).sItem, QStringLiteral("connected"));
        QCOMPARE(ReportOf(spy, 0).at(1).sItem, QStringLiteral("connected"));

        // The same values again change nothing: empty report, no signal.
        QVERIFY(tree.SetValues(batch).isEmpty());
        QCOMPARE(spy.size(), 1);
    }

    // The second argument false holds back the signal but not the writes: "active" reads true
    // afterwards. The caller then has the returned report as its one notice of what changed.
    void setValuesWithoutEmissionReturnsTheReportOnly()
    {
        Attributes tree;
        BuildReceiverTree(tree, 1);
        QSignalSpy spy(&tree, &Attributes::AttributesUpdated);
        const auto report = tree.SetValues(
            {ItemView_t(ChannelPath("1"), "rfLevel", -40), ItemView_t(ChannelPath("1"), "active", true)}, false);
        QCOMPARE(report.size(), 2);
        QCOMPARE(spy.size(), 0);
        QCOMPARE(tree.GetValue(ChannelPath("1"), "active"), QVariant(true));
    }

    // Three of the four entries have no leaf to write: channel 9 does not exist, "noSuchLeaf" is
    // missing in an existing map, and "antennas" is a list. They must not stop the last entry,
    // which is written and reported.
    void batchSkipsEntriesThatFindNoLeaf()
    {
        Attributes tree;
        BuildReceiverTree(tree, 1);
        QSignalSpy spy(&tree, &Attributes::AttributesUpdated);
        LogCapture log;
        const auto report =
            tree.SetValues({ItemView_t(ChannelPath("9"), "rfLevel", -40), ItemView_t(ChannelPath("1"), "noSuchLeaf", 1),
                            ItemView_t(ChannelPath("1"), "antennas", 1), ItemView_t(ChannelPath("1"), "rfLevel", -41)});
        QCOMPARE(report.size(), 1);
        QCOMPARE(report.at(0).sItem, QStringLiteral("rfLevel"));
        QCOMPARE(spy.size(), 1);
        // Of the three skipped entries, the missing leaf is the one that logs. The path that finds
        // no map and the name that belongs to a list pass silently.
        QCOMPARE(log.messages().size(), 1);
        QVERIFY(log.contains(sNotFound) && log.messages().at(0).contains("noSuchLeaf"));
    }

    // Guards against carrying a map found for one entry over to the next. The channel 9 entry
    // follows one for channel 1, so a leftover map would put -1 into channel 1's rfLevel, where
    // -40 is expected.
    void batchEntriesReachTheLeavesTheirOwnPathsName()
    {
        // Entries that share a path list, equal lists built apart, interleaved paths and a path
        // that names nothing.
        Attributes tree;
        BuildReceiverTree(tree, 2);
        const Path channel1 = ChannelPath("1");
        const auto report = tree.SetValues(
            {ItemView_t(channel1, "rfLevel", -40), ItemView_t(ChannelPath("2"), "rfLevel", -41),
             ItemView_t(AntennaPath("1", "1"), "rssi", -70), ItemView_t(channel1, "active", true),
             ItemView_t(ChannelPath("9"), "rfLevel", -1), ItemView_t(ChannelPath("1"), "audioLevel", -3),
             ItemView_t(AntennaPath("2", "1"), "rssi", -71), ItemView_t(ChannelPath("2"), "active", true)});
        QCOMPARE(tree.GetValue(ChannelPath("1"), "rfLevel"), QVariant(-40));
        QCOMPARE(tree.GetValue(ChannelPath("2"), "rfLevel"), QVariant(-41));
        QCOMPARE(tree.GetValue(AntennaPath("1", "1"), "rssi"), QVariant(-70));
        QCOMPARE(tree.GetValue(AntennaPath("2", "1"), "rssi"), QVariant(-71));
        QCOMPARE(tree.GetValue(ChannelPath("1"), "audioLevel"), QVariant(-3));
        QCOMPARE(tree.GetValue(ChannelPath("1"), "active"), QVariant(true));
        QCOMPARE(tree.GetValue(ChannelPath("2"), "active"), QVariant(true));
        // The paths of the batch in their order, without the channel 9 entry: eight entries go in
        // and seven are reported.
        const QList<Path> paths{ChannelPath("1"), ChannelPath("2"),      AntennaPath("1", "1"), ChannelPath("1"),
                                ChannelPath("1"), AntennaPath("2", "1"), ChannelPath("2")};
        QCOMPARE(report.size(), paths.size());
        for (qsizetype i = 0; i < paths.size(); ++i)
            QCOMPARE(report.at(i).nestedItems, paths.at(i));
    }

    // Repeated writes to a leaf are not folded into one. Each entry holds the sub-items as they
    // were right after its own write, so the first shows -40 although the leaf ends at -30.
    void leafChangedTwiceInOneBatchIsListedTwice()
    {
        Attributes tree;
        BuildReceiverTree(tree, 1);
        const auto report = tree.SetValues(
            {ItemView_t(ChannelPath("1"), "rfLevel", -40), ItemView_t(ChannelPath("1"), "rfLevel", -30)});
        QCOMPARE(report.size(), 2);
        QCOMPARE(report.at(0).value.toMap().value("value"), QVariant(-40));
        QCOMPARE(report.at(1).value.toMap().value("value"), QVariant(-30));
    }

    // Three entries name two leaves, and the report has two items: channel 2's audioGain is listed
    // once although two entries name it. SetValues differs, as it lists a leaf again for a second
    // change.
    void setSubItemValuesReportsChangedLeavesOnce()
    {
        Attributes tree;
        BuildReceiverTree(tree, 2);
        QSignalSpy spy(&tree, &Attributes::AttributesUpdated);
        const auto report = tree.SetSubItemValues({SubItemView_t(ChannelPath("1"), "audioGain", "valueMax", 30),
                                                   SubItemView_t(ChannelPath("2"), "audioGain", "valueMax", 30),
                                                   SubItemView_t(ChannelPath("2"), "audioGain", "valueMin", -18)});
        QCOMPARE(report.size(), 2);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(tree.GetSubItemValue(ChannelPath("2"), "audioGain", "valueMax"), QVariant(30));
    }

    // Writing the sub-item "value" this way stores 12 and sets bChanged, but sends no signal. Code
    // that needs listeners to hear of the change has to use SetValue or one of the batch calls.
    void subItemWriteReportsNothing()
    {
        Attributes tree;
        BuildReceiverTree(tree, 1);
        QSignalSpy spy(&tree, &Attributes::AttributesUpdated);
        bool bChanged = false;
        tree.SetSubItemValue(ChannelPath("1"), "audioGain", "value", 12, bChanged);
        QVERIFY(bChanged);
        QCOMPARE(tree.GetValue(ChannelPath("1"), "audioGain"), QVariant(12));
        QCOMPARE(spy.size(), 0);
    }

    // The return value is what the leaf stored, not what was passed in. 99 is cut to the maximum
    // of 42, and "Stage left front" is cut to its first 8 characters, "Stage le".
    void writesAreConvertedAndLimitedByTheLeaf()
    {
        Attributes tree;
        BuildReceiverTree(tree, 1);
        QCOMPARE(tree.SetValue(ChannelPath("1"), "audioGain", 99).toInt(), 42);
        QCOMPARE(tree.SetValue("deviceName", QStringLiteral("Stage left front")), QVariant(QStringLiteral("Stage le")));
    }

    // A null result has several causes: the request was refused, it was met at once, or there is
    // no config leaf to ask. The form and awaited columns tell these apart, since the
    // RequestAnswered signal carries both.
    void setRequestedValueAnswersNullWhenNothingIsPending_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QVariant>("request");
        QTest::addColumn<bool>("pendingBefore");
        QTest::addColumn<QVariant>("result");
        QTest::addColumn<int>("reports");
        // The answer: the request in the leaf's form, and the request the leaf awaits afterwards.
        QTest::addColumn<QVariant>("form");
        QTest::addColumn<QVariant>("awaited");

        QTest::newRow("accepted") << "audioGain" << QVariant(6) << false << QVariant(6) << 1 << QVariant(6)
                                  << QVariant(6);
        // The limit applies to the request itself: 60 becomes 42, and 42 is what the leaf then
        // waits for.
        QTest::newRow("limited request") << "audioGain" << QVariant(60) << false << QVariant(42) << 1 << QVariant(42)
                                         << QVariant(42);
        // The test first requests 12. The later 6 is refused without a report, its form is still
        // given, and 12 stays the awaited request.
        QTest::newRow("refused while pending")
            << "audioGain" << QVariant(6) << true << QVariant() << 0 << QVariant(6) << QVariant(12);
        // Even the same number is refused while it is pending, so asking again does not count as a
        // new request.
        QTest::newRow("refused while its own form is pending")
            << "audioGain" << QVariant(12) << true << QVariant() << 0 << QVariant(12) << QVariant(12);
        // The leaf already holds 0, so there is nothing to wait for. Result and awaited are null
        // as after a failure, but the form is 0, which shows that the leaf did take the request.
        QTest::newRow("equal to the value: met at once")
            << "audioGain" << QVariant(0) << false << QVariant() << -1 << QVariant(0) << QVariant();
        QTest::newRow("not a config leaf")
            << "rfLevel" << QVariant(3) << false << QVariant() << 0 << QVariant() << QVariant();
        QTest::newRow("no such leaf") << "noSuchLeaf" << QVariant(3) << false << QVariant() << 0 << QVariant()
                                      << QVariant();
    }

    // Runs one request per row and checks three things together: the return value, the
    // RequestAnswered signal, and whether the leaf's own report came before that signal.
    void setRequestedValueAnswersNullWhenNothingIsPending()
    {
        QFETCH(QString, item);
        QFETCH(QVariant, request);
        QFETCH(bool, pendingBefore);
        QFETCH(QVariant, result);
        QFETCH(int, reports);
        QFETCH(QVariant, form);
        QFETCH(QVariant, awaited);

        Attributes tree;
        BuildReceiverTree(tree, 1);
        // Sent before the spies exist, so the report and the answer to this first request are not
        // counted.
        if (pendingBefore)
            QCOMPARE(tree.SetRequestedValue(ChannelPath("1"), item, 12), QVariant(12));
        QSignalSpy spy(&tree, &Attributes::AttributesUpdated);
        QSignalSpy answers(&tree, &Attributes::RequestAnswered);
        QStringList order;
        // The two spies keep separate lists and cannot show which signal came first. These
        // connections write both into one list.
        connect(&tree, &Attributes::AttributesUpdated, this, [&] { order.append(QStringLiteral("report")); });
        connect(&tree, &Attributes::RequestAnswered, this, [&] { order.append(QStringLiteral("answer")); });
        LogCapture log; // the refusals log at debug level; not checked here
        const QVariant answer = tree.SetRequestedValue(ChannelPath("1"), item, request);
        // One answer is sent in every row, even for a refusal or a missing leaf, so a listener
        // that waits for an answer is not left without one.
        QCOMPARE(answers.size(), 1);
        const auto answered = answers.at(0).at(1).value<ItemView_t>();
        QCOMPARE(answered.nestedItems, ChannelPath("1"));
        QCOMPARE(answered.sItem, item);
        // Nulls are compared first because toInt() gives 0 for a null variant, which would look
        // the same as a real request for 0.
        QCOMPARE(answered.value.isNull(), form.isNull());
        if (!form.isNull())
            QCOMPARE(answered.value.toInt(), form.toInt());
        const QVariant awaitedNow = answers.at(0).at(2).value<QVariant>();
        QCOMPARE(awaitedNow.isNull(), awaited.isNull());
        if (!awaited.isNull())
            QCOMPARE(awaitedNow.toInt(), awaited.toInt());
        // After the leaf's report, if there is one.
        QCOMPARE(order.last(), QStringLiteral("answer"));
        QCOMPARE(answer.isNull(), result.isNull());
        if (!result.isNull())
            QCOMPARE(answer.toInt(), result.toInt());
        // -1: the leaf decides whether a request met at once is reported.
        if (reports >= 0)
            QCOMPARE(spy.size(), reports);
        // Holds for the row with -1 too: the leaf may report or stay silent, but must not report
        // twice.
        QVERIFY(spy.size() <= 1);
        if (reports == 1)
        {
            QCOMPARE(spy.size(), 1);
            QCOMPARE(tree.GetRequestedValue(ChannelPath("1"), item).toInt(), result.toInt());
        }
    }

    // With no request pending, the call gives the current value 606000. After the request it gives
    // 610000 while GetValue stays at 606000, because a request does not change the value. A path
    // that finds nothing gives null.
    void requestedValueFallsBackToTheValue()
    {
        Attributes tree;
        BuildReceiverTree(tree, 1);
        QCOMPARE(tree.GetRequestedValue(ChannelPath("1"), "frequency"), QVariant(606000u));
        tree.SetRequestedValue(ChannelPath("1"), "frequency", 610000u);
        QCOMPARE(tree.GetRequestedValue(ChannelPath("1"), "frequency").toUInt(), 610000u);
        QCOMPARE(tree.GetValue(ChannelPath("1"), "frequency").toUInt(), 606000u);
        QVERIFY(tree.GetRequestedValue(ChannelPath("7"), "frequency").isNull());
    }

    // Writing the value that was asked for ends the request. The value and the cleared
    // requestedValue arrive in the same report, so a listener does not see the new value with the
    // old request still open.
    void valueEqualToTheRequestConfirmsIt()
    {
        Attributes tree;
        BuildReceiverTree(tree, 1);
        tree.SetRequestedValue(ChannelPath("1"), "frequency", 610000u);
        QSignalSpy spy(&tree, &Attributes::AttributesUpdated);
        tree.SetValues({ItemView_t(ChannelPath("1"), "frequency", 610000u)});
        QCOMPARE(spy.size(), 1);
        const auto subItems = ReportOf(spy, 0).at(0).value.toMap();
        QVERIFY(subItems.value("requestedValue").isNull());
        QCOMPARE(subItems.value("value").toUInt(), 610000u);
    }

    // The rfLevel entry takes no request, so it is missing from the report, while the two
    // audioGain requests share one signal.
    void setRequestedValuesReportsOnce()
    {
        Attributes tree;
        BuildReceiverTree(tree, 2);
        QSignalSpy spy(&tree, &Attributes::AttributesUpdated);
        const auto report = tree.SetRequestedValues({ItemView_t(ChannelPath("1"), "audioGain", 10),
                                                     ItemView_t(ChannelPath("2"), "audioGain", 11),
                                                     ItemView_t(ChannelPath("2"), "rfLevel", 11)});
        QCOMPARE(report.size(), 2);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(tree.GetSubItemValue(ChannelPath("2"), "audioGain", "requestedValue").toInt(), 11);
    }

    // Added as 3, 1, 2 and listed the same way, so the ids are not sorted. A missing list gives an
    // empty result, whether the name is unknown at the root or inside an existing map.
    void getIdsListFollowsInsertionOrder()
    {
        Attributes tree;
        for (const auto *id : {"3", "1", "2"})
            tree.AddStatus(ChannelPath(id), "rfLevel", VT::SignedInteger);
        QCOMPARE(tree.GetIdsList("channels"), (QStringList{"3", "1", "2"}));
        QVERIFY(tree.GetIdsList("missing").isEmpty());
        QVERIFY(tree.GetIdsList(ChannelPath("1"), "antennas").isEmpty());
    }

    // The root gets items with the names used in the calls: it has "connected", and "antennas"
    // with map 7. If a path that finds nothing fell back to the root, "connected" would vanish and
    // "7" would be listed.
    void unresolvedPathRemovesAndListsNothing()
    {
        Attributes tree;
        BuildReceiverTree(tree, 1);
        tree.AddMapList("antennas");
        tree.GetMapList("antennas")->AddNestedMap(QStringLiteral("7"));
        QVERIFY(!tree.RemoveItem(ChannelPath("5"), "connected"));
        QVERIFY(tree.Contains("connected"));
        QVERIFY(tree.GetIdsList(ChannelPath("5"), "antennas").isEmpty());
        QCOMPARE(tree.GetIdsList(ChannelPath("1"), "antennas"), (QStringList{"1", "2"}));
    }

    // Covers a leaf two lists deep, a leaf at the root and a whole list named through the empty
    // path. Removing the same leaf twice gives false the second time.
    void removeItemWorksAtEveryLevel()
    {
        Attributes tree;
        BuildReceiverTree(tree, 1);
        QVERIFY(tree.RemoveItem(AntennaPath("1", "2"), "rssi"));
        QVERIFY(!tree.Contains(AntennaPath("1", "2"), "rssi"));
        QVERIFY(!tree.RemoveItem(AntennaPath("1", "2"), "rssi"));
        QVERIFY(tree.RemoveItem("id"));
        // The id lives in an ordinary leaf that can be removed, and GetId then gives an empty
        // string.
        QCOMPARE(tree.GetId(), QString(""));
        QVERIFY(tree.RemoveItem(Path(), "channels"));
        QVERIFY(!tree.Contains("channels"));
    }

    // The id leaf survives with its value and its kind, while the other leaves and the channel
    // list go. Update with clearing behaves differently and drops the id as well.
    void removeAllItemsKeepsTheId()
    {
        Attributes tree;
        BuildReceiverTree(tree, 2);
        tree.SetId("12");
        tree.RemoveAllItems();
        QCOMPARE(tree.GetMap().keys(), QStringList{"id"});
        QCOMPARE(tree.GetId(), QStringLiteral("12"));
        QVERIFY(tree.IsProperty("id"));
    }

    // The shared pointer keeps the leaf alive after its removal, so it can still be written. That
    // write must not show up as a change of the tree it has left.
    void removedLeafNoLongerReportsThroughTheTree()
    {
        Attributes tree;
        BuildReceiverTree(tree, 1);
        // Has to be fetched before RemoveItem, as the tree cannot hand it out afterwards.
        const auto pLeaf = tree.GetMapAttributeItem(ChannelPath("1"), "rfLevel");
        QVERIFY(pLeaf);
        QVERIFY(tree.RemoveItem(ChannelPath("1"), "rfLevel"));
        QSignalSpy spy(&tree, &Attributes::AttributesUpdated);
        pLeaf->SetValue(-10);
        QCOMPARE(spy.size(), 0);
        QVERIFY(!pLeaf->parent());
    }

    // A request that gets no matching value within the timeout is given up. The leaf reports this
    // by itself, later and outside any call on the tree, and the report still has to name the path
    // to channel 2.
    void requestExpiryIsReportedWithItsPath()
    {
        // A static setting, not tied to one tree. It is lowered before the request is made, so
        // that the wait below stays short.
        K7V::MapAttributeItem::SetRequestTimeoutMs(50);
        Attributes tree;
        BuildReceiverTree(tree, 2);
        QSignalSpy spy(&tree, &Attributes::AttributesUpdated);
        tree.SetRequestedValue(ChannelPath("2"), "audioGain", 7);
        QCOMPARE(spy.size(), 1);
        // The expiry comes from a timer, so the event loop has to run; QTRY_COMPARE runs it until
        // the second signal arrives or its own limit is reached. The first signal was for the
        // request itself.
        QTRY_COMPARE(spy.size(), 2);
        const auto report = ReportOf(spy, 1);
        QCOMPARE(report.size(), 1);
        QCOMPARE(report.at(0).nestedItems, ChannelPath("2"));
        QCOMPARE(report.at(0).value.toMap().value("failedRequestValue").toInt(), 7);
        K7V::MapAttributeItem::SetRequestTimeoutMs(K7V::MapAttributeItem::s_nDefaultRequestTimeoutMs);
    }

    // Takes a leaf, a list and a nested map out of the tree, then lets the inner scope destroy it.
    // What they hold must still be readable through the shared pointers.
    void treeOutlivesNothingItHandsOut()
    {
        // Items a caller still holds survive the tree (the sanitizer build checks the rest).
        QSharedPointer<K7V::MapAttributeItem> pLeaf;
        QSharedPointer<K7V::MapListAttributeItem> pList;
        QSharedPointer<K7V::NestedMapAttributeItem> pChannel;
        {
            auto pTree = QSharedPointer<Attributes>::create();
            BuildReceiverTree(*pTree, 2);
            pLeaf = pTree->GetMapAttributeItem(AntennaPath("2", "2"), "rssi");
            pList = pTree->GetMapList("channels");
            pChannel = pTree->GetNestedMapAttributeItem(ChannelPath("1"), false);
        }
        QVERIFY(pLeaf && pList && pChannel);
        QCOMPARE(pLeaf->GetValue(), QVariant(-120));
        QCOMPARE(pList->GetIdsList(), (QStringList{"1", "2"}));
        QCOMPARE(pChannel->GetId(), QStringLiteral("1"));
        // Changes a leaf whose tree is gone, so its report has no root to go to. No check follows:
        // the point is that the write does not touch the destroyed tree.
        pLeaf->SetValue(-50);
    }
};

// Creates a QCoreApplication without a GUI; its event loop is what lets the request timer fire.
// The moc file is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(AttributesTest)
#include "tst_attributes.moc"
