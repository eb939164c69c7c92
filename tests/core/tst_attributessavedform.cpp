/*
 * Checks the saved form of an Attributes tree: what GetMap produces, what a trip through JSON does
 * to it, and how the constructor and Update read it back. In that form a leaf is a map of
 * sub-items and a list is an array of nested maps, each normally with an "id" leaf. Update with
 * false merges into the existing tree, and with true it empties the tree first. The small helpers
 * build partial forms by hand, and BuildRichReceiver makes the tree that most round trips and
 * merges start from.
 */
#include "AttributeTestSupport.h"

#include "Attributes.h"
#include "MapAttributeItem.h"
#include "MapListAttributeItem.h"

#include "TestSupport.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

using namespace AttributeTestSupport;
using K7V::Attributes;

namespace
{
// Makes the shortest form from which the tests build a new leaf. The further sub-items of a config
// leaf are left out, and merges into existing leaves need even less, often just "value".
QVariantMap Leaf(const QString &sType, int valueType, const QVariant &value)
{
    return QVariantMap{{"attributeType", sType}, {"valueType", valueType}, {"value", value}};
}

// The id goes in last, so it replaces an "id" that the given items may hold. The caller's map is
// untouched, since the insert works on a copy.
QVariantMap NestedMap(const QString &sId, const QVariantMap &items = {})
{
    QVariantMap map = items;
    map.insert("id", Leaf("property", 4, sId));
    return map;
}

// QVariantMap keeps its keys sorted, so equal trees give the same bytes and the tests can compare
// the texts directly.
QByteArray ToJson(const QVariantMap &map)
{
    return QJsonDocument::fromVariant(map).toJson(QJsonDocument::Compact);
}

// The result is not identical to what was saved: integers may return in another width and nulls
// return as std::nullptr_t variants. The tree has to even this out on loading. Text that is no
// JSON object gives an empty map.
QVariantMap FromJson(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).toVariant().toMap();
}

// A receiver with a pending request, a failed one and a leaf holding a list, so that nulls, numbers
// of every kind and nested lists all take the trip.
void BuildRichReceiver(Attributes &tree)
{
    BuildReceiverTree(tree, 3);
    // The null sits in the middle of the list, so it has to survive as an element and keep its
    // place between 1 and "b".
    tree.AddProperty("firmware", VT::Variant, QVariantList{1, QVariant(), QStringLiteral("b")});
    tree.AddConfig(ChannelPath("2"), "squelch", VT::Real, 2.5);
    tree.SetSubItemValue(ChannelPath("2"), "squelch", "valueStep", 0.5);
    // Written directly as a sub-item, which gives the leaf a failed request without having to wait
    // for one to expire.
    tree.SetSubItemValue(ChannelPath("1"), "channelName", "failedRequestValue", QStringLiteral("Old"));
    tree.SetValue(AntennaPath("3", "2"), "antennaStatus", QStringLiteral("ok"));
    tree.SetValue(ChannelPath("3"), "batteryBars", 4u);
}
} // namespace

class AttributesSavedFormTest : public QObject
{
    Q_OBJECT

private slots:
    // Keys come out in alphabetical order, but the maps of a list keep the order of the list,
    // which is why index 1 is channel "2".
    void savedFormHoldsEveryItemByName()
    {
        Attributes tree;
        BuildReceiverTree(tree, 2);
        const QVariantMap map = tree.GetMap();
        QCOMPARE(map.keys(), (QStringList{"channels", "connected", "deviceModel", "deviceName", "id"}));
        QCOMPARE(map.value("id").toMap().value("value"), QVariant(QStringLiteral("rx-01")));
        const QVariantList channels = map.value("channels").toList();
        QCOMPARE(channels.size(), 2);
        QCOMPARE(channels.at(1).toMap().value("id").toMap().value("value"), QVariant(QStringLiteral("2")));
        QCOMPARE(channels.at(1).toMap().value("antennas").toList().size(), 2);
        // A config leaf saves all nine sub-items, including those without a value, so a reader can
        // count on the keys being there.
        QCOMPARE(map.value("deviceName").toMap().keys(),
                 (QStringList{"attributeType", "failedRequestValue", "lengthMax", "requestedValue", "value", "valueMax",
                              "valueMin", "valueStep", "valueType"}));
    }

    // Compares the rebuilt tree with the original twice, as a map and as text, and then looks at a
    // null on its own.
    void jsonRoundTripRebuildsAnEqualTree()
    {
        Attributes tree;
        BuildRichReceiver(tree);
        const QVariantMap saved = tree.GetMap();
        const QByteArray text = ToJson(saved);
        // Makes sure the text does contain nulls; without them the check at the end of the test
        // would prove nothing.
        QVERIFY(text.contains("null"));

        const QVariantMap restored = FromJson(text);
        Attributes rebuilt(restored);
        QCOMPARE(rebuilt.GetMap(), saved);
        QCOMPARE(rebuilt.GetId(), QStringLiteral("rx-01"));
        QCOMPARE(ToJson(rebuilt.GetMap()), text);
        // The nulls are plain null variants again, not std::nullptr_t ones.
        const QVariant nullValue = rebuilt.GetSubItemValue(ChannelPath("1"), "channelName", "value");
        // isNull() would not do here, because it is also true for a std::nullptr_t variant. Only a
        // plain null variant is invalid.
        QVERIFY(!nullValue.isValid());
    }

    // The silent spy is weak proof by itself, because Update with false sends no signal in the
    // merge tests either, where it does change leaves. The text comparison shows that nothing
    // moved.
    void restoringTheSameFormChangesNothing()
    {
        Attributes tree;
        BuildRichReceiver(tree);
        const QByteArray text = ToJson(tree.GetMap());
        QSignalSpy spy(&tree, &Attributes::AttributesUpdated);
        tree.Update(FromJson(text), false);
        QCOMPARE(spy.size(), 0);
        QCOMPARE(ToJson(tree.GetMap()), text);
    }

    // Reads the JSON with a second implementation, so an error shared by the saving and the
    // loading code cannot hide. The script asserts the rules for leaves and lists, and that config
    // leaves alone carry the extra sub-items.
    void pythonFindsEveryLeafWithItsSubItems()
    {
        Attributes tree;
        BuildRichReceiver(tree);
        const QByteArray text = ToJson(tree.GetMap());
        // Walks the JSON independently: a dict value is a leaf, a list value a list of nested maps.
        const QString script = QStringLiteral(
            "import json, sys\n"
            "tree = json.load(sys.stdin)\n"
            "config_extra = {'requestedValue', 'failedRequestValue', 'lengthMax', 'valueMax', 'valueMin', "
            "'valueStep'}\n"
            "leaves = configs = 0\n"
            "def walk(node, where):\n"
            "    global leaves, configs\n"
            "    assert 'id' in node, where\n"
            "    for name, item in node.items():\n"
            "        if isinstance(item, list):\n"
            "            for entry in item:\n"
            "                walk(entry, where + '/' + name + '[' + str(entry['id']['value']) + ']')\n"
            "            continue\n"
            "        assert isinstance(item, dict), (where, name)\n"
            "        for key in ('attributeType', 'valueType', 'value'):\n"
            "            assert key in item, (where, name, key)\n"
            "        assert isinstance(item['valueType'], int) and 0 <= item['valueType'] <= 6\n"
            "        leaves += 1\n"
            "        if item['attributeType'] == 'config':\n"
            "            assert config_extra <= set(item), (where, name)\n"
            "            configs += 1\n"
            "        else:\n"
            "            assert not (config_extra & set(item)), (where, name)\n"
            "walk(tree, '')\n"
            "print(leaves, configs)\n");
        const auto result = TestSupport::RunPython(script, {}, text);
        // A failed assert ends Python with a non-zero code, and its error output names the place
        // in the tree.
        QVERIFY2(result.exitCode == 0, result.err.constData());
        // Root: 5 leaves, 1 config. Per channel: 8 leaves (3 configs) and 2 antennas of 4 leaves.
        // Channel 2 has one more config.
        QCOMPARE(result.out.trimmed(), QByteArray("54 11"));
    }

    // Equality alone would also hold if both trees shared their leaves. Writing 4 to the copy and
    // still reading 0 from the original rules that out.
    void copyConstructorGivesASeparateEqualTree()
    {
        Attributes tree;
        BuildRichReceiver(tree);
        Attributes copy(tree);
        QCOMPARE(copy.GetMap(), tree.GetMap());
        copy.SetValue(ChannelPath("1"), "audioGain", 4);
        QCOMPARE(tree.GetValue(ChannelPath("1"), "audioGain"), QVariant(0));
    }

    // A request belongs to the running session, so neither way of loading may bring it back: not
    // the constructor, nor a merge into a tree that already has the leaf.
    void savedRequestIsNotRestoredAsPending()
    {
        Attributes tree;
        BuildReceiverTree(tree, 1);
        tree.SetRequestedValue(ChannelPath("1"), "audioGain", 9);
        const QVariantMap saved = FromJson(ToJson(tree.GetMap()));

        Attributes rebuilt(saved);
        QVERIFY(rebuilt.GetSubItemValue(ChannelPath("1"), "audioGain", "requestedValue").isNull());
        // If the saved 9 had come back as pending, this request would be refused with a null,
        // which reads as 0 and not as 5.
        QCOMPARE(rebuilt.SetRequestedValue(ChannelPath("1"), "audioGain", 5).toInt(), 5);

        Attributes defaults;
        BuildReceiverTree(defaults, 1);
        defaults.Update(saved, false);
        QVERIFY(defaults.GetSubItemValue(ChannelPath("1"), "audioGain", "requestedValue").isNull());
        QCOMPARE(defaults.SetRequestedValue(ChannelPath("1"), "audioGain", 5).toInt(), 5);
    }

    // Each row merges one form into the rich receiver and names one thing to read back. An empty
    // log column is a check too: the merge must then log nothing.
    void mergeFollowsTheRulesOfTheSavedForm_data()
    {
        QTest::addColumn<QVariantMap>("form");
        QTest::addColumn<QString>("check"); // what to read back, see the test
        QTest::addColumn<QVariant>("expected");
        QTest::addColumn<QString>("log");

        // Has no attribute type, which is enough for a leaf that exists. The 99 meets the same
        // maximum of 42 as a normal write.
        const QVariantMap gain{{"value", 99}};
        QTest::newRow("value beyond the maximum is limited")
            << QVariantMap{{"channels", QVariantList{NestedMap("1", {{"audioGain", gain}})}}} << "ch1.audioGain"
            << QVariant(42) << QString();
        // The step is 0.5, so 2.7 lies between 2.5 and 3.0 and goes to the nearer 2.5.
        QTest::newRow("value off the step is snapped")
            << QVariantMap{{"channels", QVariantList{NestedMap("2", {{"squelch", QVariantMap{{"value", 2.7}}}})}}}
            << "ch2.squelch" << QVariant(2.5) << QString();
        QTest::newRow("value of a wrong type is converted")
            << QVariantMap{{"connected", QVariantMap{{"value", "true"}}}} << "connected" << QVariant(true) << QString();
        QTest::newRow("sub-items the form lacks are kept")
            << QVariantMap{{"deviceName", QVariantMap{{"value", "Stage"}}}} << "deviceName.lengthMax" << QVariant(8u)
            << QString();
        // The string "3" stays a string: a sub-item the leaf does not know is stored without
        // conversion.
        QTest::newRow("unknown sub-item added as it comes")
            << QVariantMap{{"deviceName", QVariantMap{{"colour", "3"}}}} << "deviceName.colour"
            << QVariant(QStringLiteral("3")) << QString();
        QTest::newRow("new leaf built from the form")
            << QVariantMap{{"serial", Leaf("property", 4, 1234)}} << "serial" << QVariant(1234) << QString();
        QTest::newRow("leaf without attribute type is empty")
            << QVariantMap{{"broken", QVariantMap{{"value", 1}}}} << "broken.map" << QVariant(QVariantMap())
            << QStringLiteral("Cannot create attribute item of unknown attribute type");
        // A merge does not turn a leaf into a list or, in the next row, a list into a leaf. The
        // existing item stays whole and the refusal is logged.
        QTest::newRow("list where a leaf is: refused") << QVariantMap{{"connected", QVariantList{NestedMap("1")}}}
                                                       << "connected" << QVariant(false) << sListExists;
        QTest::newRow("leaf where a list is: refused")
            << QVariantMap{{"channels", Leaf("status", 1, 3)}} << "channels.ids" << QVariant(QStringList{"1", "2", "3"})
            << sItemExists;
        // The log ends with the QMetaType id of the refused variant, 10 for a string. A bad entry
        // does not stop the merge: "connected" comes first in key order, and "deviceModel" after
        // it is still updated.
        QTest::newRow("string at item level skipped")
            << QVariantMap{{"connected", "true"}, {"deviceModel", QVariantMap{{"value", "RX8"}}}} << "deviceModel"
            << QVariant(QStringLiteral("RX8")) << sInvalidType + " - connected - 10";
        QTest::newRow("string list at item level skipped")
            << QVariantMap{{"connected", QStringList{"a"}}} << "connected" << QVariant(false)
            << sInvalidType + " - connected - 11";
        // The null goes in as a std::nullptr_t variant but is logged with type 0, the invalid
        // type, so it is turned into a plain null before the check.
        QTest::newRow("null at item level skipped as invalid")
            << QVariantMap{{"connected", QVariant::fromValue(nullptr)}} << "connected" << QVariant(false)
            << sInvalidType + " - connected - 0";
        // Ids 1 and 3 are absent from the form and stay, 2 is merged where it is, and 5 goes to
        // the end.
        QTest::newRow("list merged by id, appended, never removed")
            << QVariantMap{{"channels", QVariantList{NestedMap("2", {{"rfLevel", QVariantMap{{"value", -7}}}}),
                                                     NestedMap("5", {{"rfLevel", Leaf("status", 1, -9)}})}}}
            << "channels.ids" << QVariant(QStringList{"1", "2", "3", "5"}) << QString();
        QTest::newRow("merged map keeps its place and gets the value")
            << QVariantMap{{"channels", QVariantList{NestedMap("2", {{"rfLevel", QVariantMap{{"value", -7}}}})}}}
            << "ch2.rfLevel" << QVariant(-7) << QString();
        QTest::newRow("appended map is built from the form")
            << QVariantMap{{"channels", QVariantList{NestedMap("5", {{"rfLevel", Leaf("status", 1, -9)}})}}}
            << "ch5.rfLevel" << QVariant(-9) << QString();
        QTest::newRow("nested list merged two levels down")
            << QVariantMap{{"channels", QVariantList{NestedMap(
                                            "3", {{"antennas", QVariantList{NestedMap(
                                                                   "2", {{"rssi", QVariantMap{{"value", -44}}}})}}})}}}
            << "ch3.ant2.rssi" << QVariant(-44) << QString();
        // A list that is new to the tree takes the entries as they come, equal ids included.
        QTest::newRow("new list built with every entry")
            << QVariantMap{{"slots", QVariantList{NestedMap("1"), NestedMap("1")}}} << "slots.ids"
            << QVariant(QStringList{"1", "1"}) << QString();
        // In an existing list each entry is looked up by id first. The first "9" is appended and
        // the second one finds it, so one map results.
        QTest::newRow("duplicate ids merge into one in an existing list")
            << QVariantMap{{"channels", QVariantList{NestedMap("9"), NestedMap("9")}}} << "channels.ids"
            << QVariant(QStringList{"1", "2", "3", "9"}) << QString();
    }

    // Update must stay silent towards listeners even in the rows that change values, so the spy
    // has to be empty whatever the form was.
    void mergeFollowsTheRulesOfTheSavedForm()
    {
        QFETCH(QVariantMap, form);
        QFETCH(QString, check);
        QFETCH(QVariant, expected);
        QFETCH(QString, log);

        Attributes tree;
        BuildRichReceiver(tree);
        QSignalSpy spy(&tree, &Attributes::AttributesUpdated);
        LogCapture capture;
        tree.Update(form, false);
        QCOMPARE(spy.size(), 0);

        QVariant actual;
        // The order of the branches matters. The channel checks and "channels.ids" also contain a
        // dot, and so does "broken.map", so they must be caught before the general branch, which
        // splits "deviceName.lengthMax" into leaf and sub-item.
        if (check == "ch1.audioGain")
            actual = tree.GetValue(ChannelPath("1"), "audioGain");
        else if (check == "ch2.squelch")
            actual = tree.GetValue(ChannelPath("2"), "squelch");
        else if (check == "ch2.rfLevel")
            actual = tree.GetValue(ChannelPath("2"), "rfLevel");
        else if (check == "ch5.rfLevel")
            actual = tree.GetValue(ChannelPath("5"), "rfLevel");
        else if (check == "ch3.ant2.rssi")
            actual = tree.GetValue(AntennaPath("3", "2"), "rssi");
        else if (check == "channels.ids")
            actual = tree.GetIdsList("channels");
        else if (check == "slots.ids")
            actual = tree.GetIdsList("slots");
        else if (check.endsWith(".map"))
            actual = tree.GetSubItemMap(check.section('.', 0, 0));
        else if (check.contains('.'))
            actual = tree.GetSubItemValue(check.section('.', 0, 0), check.section('.', 1));
        else
            actual = tree.GetValue(check);

        // Lists and maps are compared as they are. Single values are compared as text further
        // down, so that 42 matches in any integer width.
        if (expected.typeId() == QMetaType::QStringList || expected.typeId() == QMetaType::QVariantMap)
            QCOMPARE(actual, expected);
        else
        {
            // Numbers may come back in another width; a boolean or a string keeps its type.
            if (expected.typeId() == QMetaType::Bool || expected.typeId() == QMetaType::QString)
                QCOMPARE(actual.typeId(), expected.typeId());
            else
                QCOMPARE(actual.typeId() == QMetaType::UnknownType, expected.typeId() == QMetaType::UnknownType);
            QCOMPARE(actual.toString(), expected.toString());
        }
        // Without an expected message the log must be empty; otherwise it must contain the given
        // text, and further messages are allowed.
        if (log.isEmpty())
            QVERIFY2(capture.messages().isEmpty(), qPrintable(capture.messages().join('\n')));
        else
            QVERIFY2(capture.contains(log), qPrintable(capture.messages().join('\n')));
    }

    // 30 is written while the maximum is still 42, and the new maximum of 20 then leaves it alone.
    // A leaf can therefore hold a value above its own limit after a merge, until the next write:
    // setting 30 again gives 20.
    void mergedLimitsDoNotTouchTheValueWrittenBeforeThem()
    {
        // Sub-items are merged in key order: "value" before "valueMax".
        Attributes tree;
        BuildReceiverTree(tree, 1);
        tree.Update(
            {{"channels", QVariantList{NestedMap("1", {{"audioGain", QVariantMap{{"value", 30}, {"valueMax", 20}}}})}}},
            false);
        QCOMPARE(tree.GetValue(ChannelPath("1"), "audioGain").toInt(), 30);
        QCOMPARE(tree.GetSubItemValue(ChannelPath("1"), "audioGain", "valueMax").toInt(), 20);
        QCOMPARE(tree.SetValue(ChannelPath("1"), "audioGain", 30).toInt(), 20);
    }

    // The form starts with "2", but the map keeps its second place: the order of the form decides
    // only where new maps such as "3" are added.
    void mergeKeepsOrderOfExistingMaps()
    {
        Attributes tree;
        tree.AddStatus(ChannelPath("1"), "rfLevel", VT::SignedInteger);
        tree.AddStatus(ChannelPath("2"), "rfLevel", VT::SignedInteger);
        tree.Update({{"channels", QVariantList{NestedMap("2"), NestedMap("3")}}}, false);
        QCOMPARE(tree.GetIdsList("channels"), (QStringList{"1", "2", "3"}));
    }

    // Clearing takes the id leaf too, unlike RemoveAllItems. A form without an id thus leaves a
    // tree whose GetId is empty until SetId is called.
    void updateWithClearKeepsOnlyTheForm()
    {
        Attributes tree;
        BuildReceiverTree(tree, 2);
        tree.Update({{"serial", Leaf("property", 4, "A1")}}, true);
        QCOMPARE(tree.GetMap().keys(), QStringList{"serial"});
        QVERIFY(!tree.Contains("id"));
        QCOMPARE(tree.GetId(), QString(""));
        // The id leaf is created again when the id is set.
        QCOMPARE(tree.SetId("rx-09"), QStringLiteral("rx-09"));
        QVERIFY(tree.IsProperty("id"));
    }

    // A map without an "id" leaf counts as having the empty id. A saved entry without an id
    // therefore finds such a map and updates it, instead of adding another one at each load.
    void savedMapWithoutIdMergesIntoTheFirstMapWithoutId()
    {
        Attributes tree;
        tree.AddMapList("channels");
        auto pList = tree.GetMapList("channels");
        // The overload that takes a map builds the nested map from the form and adds no id, while
        // the one below takes an id string.
        pList->AddNestedMap(QVariantMap{{"rfLevel", Leaf("status", 1, 1)}});
        pList->AddNestedMap(QStringLiteral("2"));
        QCOMPARE(tree.GetIdsList("channels"), (QStringList{"", "2"}));
        tree.Update({{"channels", QVariantList{QVariantMap{{"rfLevel", QVariantMap{{"value", 5}}}}}}}, false);
        QCOMPARE(tree.GetIdsList("channels"), (QStringList{"", "2"}));
        QCOMPARE(pList->GetNestedMap("")->GetSubItemMap("rfLevel").value("value"), QVariant(5));
    }

    // Loading must also connect the new items to their root. The leaf is two lists deep, so the
    // signal, the id and the whole path have to work through every level built from the form.
    void rebuiltTreeReportsChangesLikeTheOriginal()
    {
        Attributes tree;
        BuildReceiverTree(tree, 2);
        Attributes rebuilt(FromJson(ToJson(tree.GetMap())));
        QSignalSpy spy(&rebuilt, &Attributes::AttributesUpdated);
        rebuilt.SetValue(AntennaPath("2", "2"), "rssi", -60);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("rx-01"));
        const auto report = spy.at(0).at(1).value<K7V::AttributeItem::ItemViewList_t>();
        QCOMPARE(report.at(0).nestedItems, AntennaPath("2", "2"));
    }
};

QTEST_GUILESS_MAIN(AttributesSavedFormTest)
#include "tst_attributessavedform.moc"
