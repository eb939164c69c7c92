/*
 * Checks how a map of named leaves and lists, one entry of which is normally an "id" leaf, behaves
 * alone and inside a MapListAttributeItem. Each test builds its own objects, so no state passes
 * between tests. Changes travel upward: a leaf's SetValue makes its map emit a signal, and the
 * list holding that map emits its own with a longer path. Lookups go the other way, from list to
 * map by id and from map to leaf or list by name. Removal cuts the parent link, and with it the
 * relay, while pointers already handed out stay usable.
 */
#include "AttributeTestSupport.h"

#include "MapAttributeItem.h"
#include "MapListAttributeItem.h"
#include "NestedMapAttributeItem.h"

#include <QSignalSpy>
#include <QtTest>

using namespace AttributeTestSupport;
using K7V::MapAttributeItem;
using K7V::MapListAttributeItem;
using K7V::NestedMapAttributeItem;

// Makes Path known to QVariant, so that value<Path>() can unpack the path argument a spy has
// recorded. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Path)

class NestedMapAttributeItemTest : public QObject
{
    Q_OBJECT

private slots:
    // A map built without an id still gets the leaf, holding an empty string and marked as a
    // property. The leaf's parent is the map, which has no parent until a list takes it in.
    void newMapHoldsOnlyAnEmptyIdLeaf()
    {
        NestedMapAttributeItem map;
        const QVariantMap saved = map.Convert().toMap();
        QCOMPARE(saved.keys(), QStringList{"id"});
        const auto pId = map.GetMapItem("id");
        QVERIFY(pId);
        QVERIFY(pId->IsTypeProperty());
        QCOMPARE(pId->GetValueType(), VT::String);
        QCOMPARE(pId->GetValue(), QVariant(QString("")));
        QCOMPARE(map.GetId(), QString(""));
        QVERIFY(!map.parent());
        QCOMPARE(pId->parent(), &map);
    }

    // SetId returns the id now held and emits no update, unlike SetValue on the "gain" leaf in
    // leafChangeIsRelayedWithTheMapsId.
    void setIdChangesTheIdSilently()
    {
        NestedMapAttributeItem map(QStringLiteral("5"));
        QSignalSpy spy(&map, &NestedMapAttributeItem::NestedMapAttributeItemUpdated);
        QCOMPARE(map.SetId("Stage left"), QStringLiteral("Stage left"));
        QCOMPARE(map.GetId(), QStringLiteral("Stage left"));
        QCOMPARE(spy.size(), 0);
    }

    // A name can belong to a leaf or to a list, not both. The later add returns false, logs a
    // message and leaves the first holder as it was, here the leaf with value 4.
    void leafAndListShareOneNameSpace()
    {
        NestedMapAttributeItem map;
        QVERIFY(map.AddMapItem("channels", "status", VT::SignedInteger, 4));
        LogCapture log;
        QVERIFY(!map.AddMapList("channels"));
        QVERIFY(log.contains(sListExists));
        QCOMPARE(map.GetSubItemMap("channels").value("value"), QVariant(4));

        QVERIFY(map.AddMapList("antennas"));
        // Emptied so that the next check can be met only by the message from the second refused
        // add.
        log.clear();
        QVERIFY(!map.AddMapItem("antennas", "config", VT::String));
        QVERIFY(log.contains(sItemExists));
        QVERIFY(map.GetMapList("antennas"));
    }

    void lookupsOfTheWrongKindFindNothing()
    {
        NestedMapAttributeItem map;
        map.AddMapList("channels");
        map.AddMapItem("gain", "config", VT::SignedInteger);
        LogCapture log;
        QVERIFY(!map.GetMapItem("channels"));
        QVERIFY(!map.GetMapList("gain"));
        QVERIFY(!map.GetMapList("missing"));
        // So far every lookup has failed without logging: names held by the other kind and an
        // absent list are quiet. An absent leaf, looked up further down, logs one message with its
        // name.
        QVERIFY(log.messages().isEmpty());
        QVERIFY(map.GetSubItemMap("channels").isEmpty());
        QVERIFY(log.contains(sNotFound));
        log.clear();
        QVERIFY(!map.GetMapItem("missing"));
        QCOMPARE(log.messages().size(), 1);
        QVERIFY(log.messages().at(0).contains("missing"));
        QVERIFY(map.GetAttributeItem("channels"));
        QVERIFY(!map.GetAttributeItem("missing"));
    }

    // The id is spared with its value, not just its entry, so a list can still find the map under
    // "5" after the clearing.
    void removeAllItemsKeepsOnlyTheId()
    {
        NestedMapAttributeItem map(QStringLiteral("5"));
        map.AddMapItem("a", "status", VT::SignedInteger);
        map.AddMapItem("b", "config", VT::String);
        map.AddMapList("c");
        map.RemoveAllItems();
        QCOMPARE(map.Convert().toMap().keys(), QStringList{"id"});
        QCOMPARE(map.GetId(), QStringLiteral("5"));
    }

    // Unlike RemoveAllItems, RemoveItem does take the id away. GetId then gives an empty string,
    // the saved form has no entries, and SetId creates the leaf again as a property.
    void removeItemIdOnlyOnce()
    {
        NestedMapAttributeItem map(QStringLiteral("5"));
        QVERIFY(map.RemoveItem("id"));
        QVERIFY(!map.RemoveItem("id"));
        QCOMPARE(map.GetId(), QString(""));
        QVERIFY(map.Convert().toMap().isEmpty());
        QCOMPARE(map.SetId("6"), QStringLiteral("6"));
        QVERIFY(map.GetMapItem("id")->IsTypeProperty());
    }

    // A list finds its maps by the id each holds now, however the "id" entry came or went.
    void listFindsAMapByTheIdItHoldsNow_data()
    {
        // The steps in "change" are separated by commas and run from left to right; "id" is what
        // the map must hold after the last one.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("id");
        QTest::newRow("unchanged") << ""
                                   << "5";
        QTest::newRow("id leaf written") << "write"
                                         << "7";
        QTest::newRow("id set") << "set"
                                << "8";
        QTest::newRow("id removed") << "remove"
                                    << "";
        QTest::newRow("id removed and set again") << "remove,set"
                                                  << "8";
        // With the leaf gone, a list may claim the name "id". SetId then cannot put a leaf there,
        // so the id stays empty instead of becoming "8".
        QTest::newRow("id name taken by a list") << "remove,list,set"
                                                 << "";
        QTest::newRow("all items removed") << "remove all"
                                           << "5";
        QTest::newRow("saved form with another id") << "restore"
                                                    << "9";
        // Restoring from an empty saved form drops even the id leaf, whereas "remove all" above
        // keeps it.
        QTest::newRow("saved form without id") << "restore empty"
                                               << "";
    }
    void listFindsAMapByTheIdItHoldsNow()
    {
        QFETCH(QString, change);
        QFETCH(QString, id);
        MapListAttributeItem list(QStringLiteral("channels"));
        list.AddNestedMap(QStringLiteral("5"));
        const auto pMap = list.GetNestedMap("5");
        for (const QString &step : change.split(',', Qt::SkipEmptyParts))
        {
            // Writing the leaf directly goes round SetId, so a list that remembered ids from the
            // time of adding would miss this change.
            if (step == "write")
                pMap->GetMapItem("id")->SetValue(QStringLiteral("7"));
            else if (step == "set")
                pMap->SetId(QStringLiteral("8"));
            else if (step == "remove")
                pMap->RemoveItem("id");
            else if (step == "list")
                pMap->AddMapList("id");
            else if (step == "remove all")
                pMap->RemoveAllItems();
            else if (step == "restore")
                pMap->Update(NestedMapAttributeItem(QStringLiteral("9")).Convert().toMap(), true);
            else if (step == "restore empty")
                pMap->Update(QVariantMap(), true);
        }
        // An empty id counts as an id here: after "remove" the list finds the map under "" and
        // reports one empty string. The old id must stop matching in every row but "unchanged".
        QCOMPARE(pMap->GetId(), id);
        QCOMPARE(list.GetNestedMap(id), pMap);
        QCOMPARE(list.GetIdsList(), QStringList{id});
        if (id != "5")
            QVERIFY(!list.GetNestedMap("5"));
    }

    // The signal carries the map's id, the path, the leaf's name and the leaf's saved form. The
    // path is empty because no list has added a step yet. The spy starts after the setup, so it
    // counts SetValue alone.
    void leafChangeIsRelayedWithTheMapsId()
    {
        NestedMapAttributeItem map(QStringLiteral("3"));
        map.AddMapItem("gain", "config", VT::SignedInteger, 1);
        QSignalSpy spy(&map, &NestedMapAttributeItem::NestedMapAttributeItemUpdated);
        map.GetMapItem("gain")->SetValue(7);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("3"));
        QVERIFY(spy.at(0).at(1).value<Path>().isEmpty());
        QCOMPARE(spy.at(0).at(2).toString(), QStringLiteral("gain"));
        QCOMPARE(spy.at(0).at(3).toMap().value("value"), QVariant(7));
    }

    void removedLeafIsDetached()
    {
        NestedMapAttributeItem map;
        map.AddMapItem("gain", "config", VT::SignedInteger, 1);
        const auto pLeaf = map.GetMapItem("gain");
        QVERIFY(map.RemoveItem("gain"));
        QVERIFY(!pLeaf->parent());
        QSignalSpy spy(&map, &NestedMapAttributeItem::NestedMapAttributeItemUpdated);
        pLeaf->SetValue(2);
        QCOMPARE(spy.size(), 0);
    }

    // Adding by an id already present succeeds but makes no second map, so callers can use it to
    // ensure that an entry exists.
    void addNestedMapByIdTwiceKeepsOne()
    {
        MapListAttributeItem list(QStringLiteral("channels"));
        QVERIFY(list.AddNestedMap(QStringLiteral("1")));
        QVERIFY(list.AddNestedMap(QStringLiteral("1")));
        QCOMPARE(list.GetIdsList(), QStringList{"1"});
        QCOMPARE(list.GetNestedMap("1")->parent(), &list);
    }

    // Saved forms are added without the duplicate check that adding by id has. Lookup and removal
    // both take the earliest match: "gain" reads 1 at first, and 2 once the first map is removed.
    void savedMapsWithOneIdAreAllAdded()
    {
        MapListAttributeItem list(QStringLiteral("channels"));
        QVariantMap first = NestedMapAttributeItem(QStringLiteral("4")).Convert().toMap();
        first.insert("gain", QVariantMap{{"attributeType", "status"}, {"valueType", 1}, {"value", 1}});
        QVariantMap second = first;
        second.insert("gain", QVariantMap{{"attributeType", "status"}, {"valueType", 1}, {"value", 2}});
        QVERIFY(list.AddNestedMap(first));
        QVERIFY(list.AddNestedMap(second));
        QCOMPARE(list.GetIdsList(), (QStringList{"4", "4"}));
        QCOMPARE(list.GetNestedMap("4")->GetSubItemMap("gain").value("value"), QVariant(1));
        QVERIFY(list.RemoveNestedMap("4"));
        QCOMPARE(list.GetIdsList(), QStringList{"4"});
        QCOMPARE(list.GetNestedMap("4")->GetSubItemMap("gain").value("value"), QVariant(2));
    }

    void removingAnAbsentIdChangesNothing()
    {
        MapListAttributeItem list(QStringLiteral("channels"));
        list.AddNestedMap(QStringLiteral("1"));
        QVERIFY(!list.RemoveNestedMap("2"));
        QCOMPARE(list.GetIdsList(), QStringList{"1"});
        QVERIFY(!list.GetNestedMap("2"));
        // A null map pointer is refused with false.
        QVERIFY(!list.AddNestedMap(MapListAttributeItem::NestedMapPtr_t()));
    }

    // The iterator keeps its own copy of the maps, so removing while walking is allowed. Map "3"
    // leaves the list during the first round, yet is still visited third; the later attempts to
    // remove it find nothing.
    void iteratorWalksASnapshot()
    {
        MapListAttributeItem list(QStringLiteral("channels"));
        for (const auto *id : {"1", "2", "3"})
            list.AddNestedMap(QString::fromLatin1(id));
        auto it = list.GetMapListIterator();
        QStringList visited;
        while (it.hasNext())
        {
            const auto pMap = it.next();
            visited.append(pMap->GetId());
            list.RemoveNestedMap(pMap->GetId());
            list.RemoveNestedMap(QStringLiteral("3"));
        }
        QCOMPARE(visited, (QStringList{"1", "2", "3"}));
        QVERIFY(list.GetIdsList().isEmpty());
    }

    void removedMapIsDetachedAndSurvivesItsHolder()
    {
        // Declared outside the block so that the map outlives the list, which is destroyed at the
        // inner closing brace.
        MapListAttributeItem::NestedMapPtr_t pKept;
        {
            MapListAttributeItem list(QStringLiteral("channels"));
            list.AddNestedMap(QStringLiteral("1"));
            pKept = list.GetNestedMap("1");
            pKept->AddMapItem("gain", "status", VT::SignedInteger);
            QVERIFY(list.RemoveNestedMap("1"));
            QVERIFY(!pKept->parent());
            QSignalSpy spy(&list, &MapListAttributeItem::MapListAttributeItemUpdated);
            pKept->GetMapItem("gain")->SetValue(3);
            QCOMPARE(spy.size(), 0);
        }
        QCOMPARE(pKept->GetSubItemMap("gain").value("value"), QVariant(3));
    }

    void convertOfAnEmptyListIsAnEmptyList()
    {
        MapListAttributeItem list(QStringLiteral("channels"));
        // The type is checked too, because toList() on an invalid QVariant would also give an
        // empty list.
        QCOMPARE(list.Convert().typeId(), int(QMetaType::QVariantList));
        QVERIFY(list.Convert().toList().isEmpty());
    }

    // The path grows from the inside out. The antenna map starts with an empty path, its list puts
    // {"antennas", "2"} in front, and the outer list then puts {"channels", "7"} before that, so
    // the outermost step comes first.
    void listPutsItsStepInFrontOfThePath()
    {
        MapListAttributeItem list(QStringLiteral("channels"));
        list.AddNestedMap(QStringLiteral("7"));
        auto pChannel = list.GetNestedMap("7");
        pChannel->AddMapList("antennas");
        pChannel->GetMapList("antennas")->AddNestedMap(QStringLiteral("2"));
        auto pAntenna = pChannel->GetMapList("antennas")->GetNestedMap("2");
        pAntenna->AddMapItem("rssi", "status", VT::SignedInteger);

        QSignalSpy spy(&list, &MapListAttributeItem::MapListAttributeItemUpdated);
        pAntenna->GetMapItem("rssi")->SetValue(-50);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).value<Path>(), (Path{{"channels", "7"}, {"antennas", "2"}}));
        QCOMPARE(spy.at(0).at(1).toString(), QStringLiteral("rssi"));
    }
};

QTEST_GUILESS_MAIN(NestedMapAttributeItemTest)
#include "tst_nestedmapattributeitem.moc"
