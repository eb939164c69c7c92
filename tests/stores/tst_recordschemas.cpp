/*
 * These tests pin what the inventories fill in by default, save and restore. Records are added or
 * restored through the inventories' public calls, and the results are read back as values, nested
 * maps, saved forms or signals. A saved form comes from Dehydrate and goes back through Rehydrate,
 * either as a variant map or as a form that stays on the JSON text, and the last two tests hold
 * both roads to the same result. Several defaults depend on the records already present, so the
 * order of additions matters throughout. Channel and scene membership is kept on both sides, and
 * the tests write each side themselves.
 */
#include "ChannelInventory.h"
#include "FrequencyInventory.h"
#include "GroupInventory.h"
#include "LoadProblems.h"
#include "NoteInventory.h"
#include "ReceiverInventory.h"
#include "SceneInventory.h"
#include "SorterInventory.h"
#include "TransmitterInventory.h"
#include "UtilsJson.h"

#include <QJsonDocument>
#include <QtTest>

#include <functional>
#include <memory>

using K7V::AttributeItem;

namespace
{
using Factory_t = std::function<K7V::Inventory *()>;

// Makes a fresh inventory by schema name, and the caller owns the result. An unknown name gives an
// empty function, which throws std::bad_function_call when called, so a new schema in a data table
// needs an entry here first.
Factory_t FactoryOf(const QString &schema)
{
    static const QMap<QString, Factory_t> factories{
        {"channel", [] { return new K7V::ChannelInventory; }},
        {"scene", [] { return new K7V::SceneInventory; }},
        {"group", [] { return new K7V::GroupInventory; }},
        {"note", [] { return new K7V::NoteInventory; }},
        {"sorter", [] { return new K7V::SorterInventory; }},
        {"frequency", [] { return new K7V::FrequencyInventory; }},
        {"receiver", [] { return new K7V::ReceiverInventory; }},
        {"transmitter", [] { return new K7V::TransmitterInventory; }},
    };
    return factories.value(schema);
}

/// The records of an inventory, for a test to look at.
class RecordsView
{
public:
    // The view is reached by a cast from an inventory and does not own it, so the records it hands
    // out live no longer than that inventory.
    virtual ~RecordsView() = default;
    virtual const QMap<QString, QSharedPointer<K7V::Attributes>> &Records() const = 0;
};

// Joins the view to a real inventory, so a test can reach the record objects themselves and not
// just their values. Code that holds a plain Inventory pointer gets to the view with a
// dynamic_cast.
template <typename Inventory_t> class Opened : public Inventory_t, public RecordsView
{
public:
    // The "this->" is needed because the base depends on the template parameter: without it the
    // compiler would not look for m_inventory there.
    const QMap<QString, QSharedPointer<K7V::Attributes>> &Records() const override { return this->m_inventory; }
};

/// The scene ids in a channel's "scenes", in list order.
QStringList ScenesOf(K7V::ChannelInventory &channels, const QString &id)
{
    // Each list entry is a map whose "id" is itself a leaf with a "value", hence the two steps
    // down. A channel without scenes gives an empty list.
    QStringList ids;
    for (const QVariant &scene : channels.GetItemMap(id).value("scenes").toList())
        ids.append(scene.toMap().value("id").toMap().value("value").toString());
    return ids;
}
} // namespace

class TestRecordSchemas : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name ending in "_data" and runs it once for
    // each row. Renaming one of a pair without the other breaks the link, and QFETCH then finds no
    // data.
    void schemaDefaults_data();
    void schemaDefaults();
    void savedFormsHoldExactlyThePersistentKeys_data();
    void savedFormsHoldExactlyThePersistentKeys();
    void groupNumberIsTheIdReadAsANumber_data();
    void groupNumberIsTheIdReadAsANumber();
    void nextSlotIndexFollowsTheHighestSlot_data();
    void nextSlotIndexFollowsTheHighestSlot();
    void restoredChannelWithoutASlotFollowsTheChannelsPresent_data();
    void restoredChannelWithoutASlotFollowsTheChannelsPresent();
    void sceneIndexIsTheSceneCount();
    void channelSideMembershipReportsItsScenes();
    void sceneSideMembershipEmitsOnChange();
    void restoringScenesRebuildsTheChannelsScenes();
    void restoreFromTextTakesRecordsInTheParsedOrder_data();
    void restoreFromTextTakesRecordsInTheParsedOrder();
    void largeRestoreFromTextMatchesRecordByRecord_data();
    void largeRestoreFromTextMatchesRecordByRecord();
};

void TestRecordSchemas::schemaDefaults_data()
{
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("valueType");
    QTest::addColumn<QVariant>("value");

    // Stands for a default that holds no value. This is not the same as QString(""), 0u or false,
    // which are values in their own right.
    const QVariant null;
    // Names the row after schema and key, so a failure says which default moved. The type goes in
    // as an int because that is how the leaf is read back.
    const auto row = [](const char *schema, const QString &key, const char *kind, AttributeItem::ValueType_e type,
                        const QVariant &value) {
        QTest::addRow("%s %s", schema, qPrintable(key)) << schema << key << kind << int(type) << value;
    };
    using C = K7V::ChannelInventory::Item;
    row("channel", C::s_szNameKey, "config", AttributeItem::String, QString(""));
    row("channel", C::s_szRxUnitDeviceIdKey, "config", AttributeItem::String, QString(""));
    row("channel", C::s_szRxChannelNumber, "config", AttributeItem::String, QString(""));
    row("channel", C::s_szTxIdKey, "config", AttributeItem::String, QString(""));
    row("channel", C::s_szGroupKey, "config", AttributeItem::UnsignedInteger, 0u);
    // The slot is worked out, not fixed: the record is the first in its inventory, so it gets 1.
    row("channel", C::s_szSlotIndexKey, "config", AttributeItem::UnsignedInteger, 1u);
    row("channel", C::s_szFrequencyKey, "config", AttributeItem::Real, 0.0);
    row("channel", C::s_szSettingsLockKey, "config", AttributeItem::Boolean, true);
    row("channel", C::s_szUiTabIndexKey, "config", AttributeItem::UnsignedInteger, 0u);
    row("channel", C::s_szRxPanelVisible, "config", AttributeItem::Boolean, true);
    row("channel", C::s_szRxFamily, "status", AttributeItem::String, null);
    row("channel", C::s_szRxUnitDeviceUuidKey, "status", AttributeItem::String, null);
    using S = K7V::SceneInventory::Item;
    row("scene", S::s_szNameKey, "config", AttributeItem::String, null);
    row("scene", S::s_szColor, "config", AttributeItem::String, null);
    // Counts the scenes present before this one, so the first scene gets 0.
    row("scene", S::s_szIndex, "property", AttributeItem::UnsignedInteger, 0u);
    using G = K7V::GroupInventory::Item;
    row("group", G::s_szNameKey, "config", AttributeItem::String, null);
    row("group", G::s_szColor, "config", AttributeItem::String, null);
    // Follows from the id "7" that the test gives its record. Changing the id there changes this
    // number.
    row("group", G::s_szNumber, "property", AttributeItem::UnsignedInteger, 7u);
    using N = K7V::NoteInventory::Item;
    row("note", N::s_szText, "config", AttributeItem::String, QString(""));
    row("note", N::s_szPinned, "config", AttributeItem::Boolean, false);
    row("note", N::s_szLastUpdate, "property", AttributeItem::DateTime, null);
    using So = K7V::SorterInventory::Item;
    row("sorter", So::s_szRoleName, "config", AttributeItem::String, QString("-"));
    row("sorter", So::s_szSortOrder, "config", AttributeItem::UnsignedInteger, 0u);
    row("sorter", So::s_szEnabled, "config", AttributeItem::Boolean, false);
    row("sorter", So::s_szPriority, "config", AttributeItem::UnsignedInteger, 0u);
    row("frequency", K7V::FrequencyInventory::Item::s_szfrequencydKey, "config", AttributeItem::Real, null);
    using R = K7V::ReceiverInventory::Item;
    row("receiver", R::s_szInentoryId, "config", AttributeItem::String, null);
    row("receiver", R::s_szDeviceUuid, "property", AttributeItem::String, null);
    row("receiver", R::s_szFamily, "property", AttributeItem::String, null);
    row("receiver", R::s_szModel, "property", AttributeItem::String, null);
    row("receiver", R::s_szChannelCount, "property", AttributeItem::UnsignedInteger, null);
}

void TestRecordSchemas::schemaDefaults()
{
    QFETCH(QString, schema);
    QFETCH(QString, key);
    QFETCH(QString, kind);
    QFETCH(int, valueType);
    QFETCH(QVariant, value);

    std::unique_ptr<K7V::Inventory> inventory(FactoryOf(schema)());
    // The empty map leaves every key to its default. A fresh inventory for each row keeps the
    // defaults that depend on other records predictable.
    QVERIFY(inventory->AddNewItem("7", QVariantMap()));
    const QVariantMap leaf = inventory->GetItemSubMap("7", key);
    QCOMPARE(leaf.value("attributeType").toString(), kind);
    QCOMPARE(leaf.value("valueType").toInt(), valueType);
    const QVariant stored = leaf.value("value");
    // Checked on its own first, so a missing value cannot pass as an empty or zero one.
    QCOMPARE(stored.isNull(), value.isNull());
    if (!value.isNull())
    {
        // Comparing variants converts between number types, so a signed 0 would equal 0u. The type
        // check catches a default stored with the wrong type.
        QCOMPARE(stored.typeId(), value.typeId());
        QCOMPARE(stored, value);
    }
}

void TestRecordSchemas::savedFormsHoldExactlyThePersistentKeys_data()
{
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QStringList>("keys");

    QTest::newRow("channel") << "channel" << QStringList{"frequency",      "group",           "id",
                                                         "name",           "rxChannelNumber", "rxId",
                                                         "rxPanelVisible", "settingsLock",    "slotIndex",
                                                         "txId",           "uiTabIndex"};
    QTest::newRow("scene") << "scene" << QStringList{"channels", "color", "id", "name", "sceneIndex"};
    QTest::newRow("transmitter") << "transmitter" << QStringList{"id"};
}

void TestRecordSchemas::savedFormsHoldExactlyThePersistentKeys()
{
    QFETCH(QString, schema);
    QFETCH(QStringList, keys);

    std::unique_ptr<K7V::Inventory> inventory(FactoryOf(schema)());
    QVERIFY(inventory->AddNewItem("r", QVariantMap()));
    // The channel is put into a scene before it is saved, so the missing "scenes" key in the
    // expected list shows that membership is left out even when there is some. Other inventories
    // skip this step, as the cast gives null.
    if (auto *channels = qobject_cast<K7V::ChannelInventory *>(inventory.get()))
        QVERIFY(channels->AddScene("s1", "r"));
    // A QVariantMap returns its keys in ascending order, so the expected lists must be written
    // alphabetically.
    QCOMPARE(inventory->Dehydrate().toMap().value("r").toMap().keys(), keys);
}

void TestRecordSchemas::groupNumberIsTheIdReadAsANumber_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<quint32>("number");

    QTest::newRow("7") << "7" << 7u;
    QTest::newRow("not a number") << "x" << 0u;
    // A number too large for 32 bits counts as unreadable and gives 0. It is not cut down to its
    // low bits.
    QTest::newRow("beyond 32 bits") << "99999999999" << 0u;
    // A minus sign is accepted and the value wraps: 2^32 - 1 = 4294967295.
    QTest::newRow("minus one") << "-1" << 4294967295u;
    QTest::newRow("16") << "16" << 16u;
}

void TestRecordSchemas::groupNumberIsTheIdReadAsANumber()
{
    QFETCH(QString, id);
    QFETCH(quint32, number);

    K7V::GroupInventory groups;
    QVERIFY(groups.AddNewItem(id, QVariantMap()));
    // A missing value would also convert to 0. The flag tells a stored 0, as for the id "x", from
    // no number at all.
    bool bOk = false;
    QCOMPARE(groups.GetItemValue(id, K7V::GroupInventory::Item::s_szNumber).toUInt(&bOk), number);
    QVERIFY(bOk);
}

void TestRecordSchemas::nextSlotIndexFollowsTheHighestSlot_data()
{
    QTest::addColumn<QVariantList>("slotIndexes");
    QTest::addColumn<quint32>("next");

    QTest::newRow("empty") << QVariantList() << 1u;
    // The gap from 3 to 6 is not filled: the next slot is the highest plus one, 7 + 1 = 8.
    QTest::newRow("1, 2 and 7") << QVariantList{1, 2, 7} << 8u;
    // A stored 0 is a slot like others, so the next is 0 + 1 = 1, the same as for an empty
    // inventory.
    QTest::newRow("a single 0") << QVariantList{0} << 1u;
    // The last channel added has slot 2, yet the answer is still 8, so the highest counts and not
    // the latest.
    QTest::newRow("7 then 2") << QVariantList{7, 2} << 8u;
}

void TestRecordSchemas::nextSlotIndexFollowsTheHighestSlot()
{
    QFETCH(QVariantList, slotIndexes);
    QFETCH(quint32, next);

    K7V::ChannelInventory channels;
    for (int i = 0; i < slotIndexes.size(); ++i)
    {
        QVERIFY(channels.AddNewItem(QString::number(i),
                                    QVariantMap{{K7V::ChannelInventory::Item::s_szSlotIndexKey, slotIndexes[i]}}));
    }
    // Asking does not reserve the slot: the channel added next without one gets the very same
    // number.
    QCOMPARE(channels.GetNextSlotIndex(), next);
    QVERIFY(channels.AddNewItem("new", QVariantMap()));
    QCOMPARE(channels.GetItemValue("new", K7V::ChannelInventory::Item::s_szSlotIndexKey).toUInt(), next);
}

void TestRecordSchemas::restoredChannelWithoutASlotFollowsTheChannelsPresent_data()
{
    QTest::addColumn<bool>("removeBWhenCArrives");
    QTest::addColumn<quint32>("slotOfD");
    // a = 9; b gets 10; c is stored as 2; d follows 9, 10 and 2.
    QTest::newRow("only the restore changes the records") << false << 11u;
    // A receiver takes b out while the restore runs: d follows the channels that are there.
    QTest::newRow("a receiver removes a restored channel") << true << 10u;
}

void TestRecordSchemas::restoredChannelWithoutASlotFollowsTheChannelsPresent()
{
    QFETCH(bool, removeBWhenCArrives);
    QFETCH(quint32, slotOfD);
    using C = K7V::ChannelInventory::Item;

    K7V::ChannelInventory channels;
    // A restore replaces what was there. If this 50 still counted, b would get 51 and not 10.
    QVERIFY(channels.AddNewItem("old", QVariantMap{{C::s_szSlotIndexKey, 50}}));
    if (removeBWhenCArrives)
    {
        // The handler runs inside Rehydrate, as c is announced and before d gets its slot. With b
        // and its 10 gone, the highest left is a's 9, so d gets 10.
        connect(&channels, &K7V::Inventory::inventoryItemAdded, &channels, [&channels](const QString &id) {
            if (id == "c")
                channels.RemoveItem("b");
        });
    }
    // In a saved form each value sits in a leaf map under "value", while AddNewItem takes the bare
    // value.
    const QVariantMap slot9{{C::s_szSlotIndexKey, QVariantMap{{"value", 9}}}};
    const QVariantMap slot2{{C::s_szSlotIndexKey, QVariantMap{{"value", 2}}}};
    // The map is walked in key order, so a, b, c and d arrive in that order. The expected slots
    // rest on this.
    QVERIFY(channels.Rehydrate(QVariantMap{{"a", slot9}, {"b", QVariantMap()}, {"c", slot2}, {"d", QVariantMap()}}));

    QCOMPARE(channels.GetItemValue("a", C::s_szSlotIndexKey), QVariant(9u));
    QCOMPARE(channels.GetItemValue("c", C::s_szSlotIndexKey), QVariant(2u));
    QCOMPARE(channels.GetItemValue("d", C::s_szSlotIndexKey), QVariant(slotOfD));
    QCOMPARE(channels.Contains("b"), !removeBWhenCArrives);
    if (!removeBWhenCArrives)
        QCOMPARE(channels.GetItemValue("b", C::s_szSlotIndexKey), QVariant(10u));
    // Outside a restore every record is read again.
    QVERIFY(channels.SetValue("a", {}, C::s_szSlotIndexKey, 30u));
    // The slot of a was raised by hand after the restore, past the highest one the restore had
    // reached. A highest slot remembered from the restore would miss the 30 and give a lower
    // number.
    QCOMPARE(channels.GetNextSlotIndex(), 31u);
}

void TestRecordSchemas::sceneIndexIsTheSceneCount()
{
    K7V::SceneInventory scenes;
    for (const char *id : {"c", "a", "b"})
        QVERIFY(scenes.AddNewItem(id, QVariantMap()));
    // Added third, b finds two scenes before it and gets 2. The order of adding decides, not the
    // order of the ids.
    QCOMPARE(scenes.GetItemValue("b", K7V::SceneInventory::Item::s_szIndex).toUInt(), 2u);
    scenes.RemoveItem("a");
    // Two scenes are left and b now carries 9. The next scene still gets 2, the count, where a
    // rule like that of the channel slots would give 10. An index may therefore be given twice
    // over time.
    QVERIFY(scenes.SetValue("b", {}, K7V::SceneInventory::Item::s_szIndex, 9u));
    QVERIFY(scenes.AddNewItem("d", QVariantMap()));
    QCOMPARE(scenes.GetItemValue("d", K7V::SceneInventory::Item::s_szIndex).toUInt(), 2u);
}

void TestRecordSchemas::channelSideMembershipReportsItsScenes()
{
    K7V::ChannelInventory channels;
    QVERIFY(channels.AddNewItem("ch", QVariantMap()));
    QStringList reports;
    int hydratable = 0;
    // The signal carries the whole new list of scene ids as plain strings, not the single id that
    // came or went. The checks in the handler return from the handler alone, but a failure still
    // fails the test.
    connect(&channels, &K7V::Inventory::inventoryItemAttributeUpdated, this,
            [&](const QString &id, const AttributeItem::ItemViewList_t &changes) {
                QCOMPARE(changes.size(), 1);
                QCOMPARE(changes[0].sItem, "scenes");
                QCOMPARE(changes[0].value.typeId(), QMetaType::QStringList);
                reports.append(id + ": " + changes[0].value.toStringList().join(','));
            });
    connect(&channels, &K7V::Inventory::hydratableDataChanged, this, [&] { ++hydratable; });

    QVERIFY(channels.AddScene("s2", "ch"));
    // Adding a scene twice succeeds without a second report, so the return value says that the
    // membership holds, not that something changed.
    QVERIFY(channels.AddScene("s2", "ch"));
    QVERIFY(channels.AddScene("s1", "ch"));
    QVERIFY(!channels.AddScene("s1", "nobody"));
    // Removing a scene the channel is not in succeeds silently too. False is kept for an unknown
    // channel.
    QVERIFY(channels.RemoveScene("s9", "ch"));
    QVERIFY(channels.RemoveScene("s2", "ch"));
    QVERIFY(channels.RemoveScene("s1", "ch"));
    QVERIFY(!channels.RemoveScene("s1", "nobody"));
    // Eight calls give four reports, one for each real change. Scenes stay in the order they
    // joined, s2 before s1, and the last removal reports an empty list.
    QCOMPARE(reports, (QStringList{"ch: s2", "ch: s2,s1", "ch: s1", "ch: "}));
    QCOMPARE(hydratable, 4);
}

void TestRecordSchemas::sceneSideMembershipEmitsOnChange()
{
    K7V::SceneInventory scenes;
    for (const char *id : {"s3", "s1", "s2"})
        QVERIFY(scenes.AddNewItem(id, QVariantMap()));
    QStringList emitted;
    int hydratable = 0;
    // The scene side names the one pair that changed, with "+" or "-" here, where the channel side
    // reports its full list.
    connect(&scenes, &K7V::SceneInventory::sceneChannelAdded, this,
            [&](const QString &scene, const QString &channel) { emitted.append("+" + scene + "/" + channel); });
    connect(&scenes, &K7V::SceneInventory::sceneChannelRemoved, this,
            [&](const QString &scene, const QString &channel) { emitted.append("-" + scene + "/" + channel); });
    connect(&scenes, &K7V::Inventory::hydratableDataChanged, this, [&] { ++hydratable; });

    for (const char *scene : {"s3", "s1"})
        QVERIFY(scenes.AddChannel(scene, "b"));
    QVERIFY(scenes.AddChannel("s3", "a"));
    // The channel b is already in s3, so this succeeds without a signal. An unknown scene such as
    // s9 is refused instead.
    QVERIFY(scenes.AddChannel("s3", "b"));
    QVERIFY(!scenes.AddChannel("s9", "a"));
    QVERIFY(!scenes.RemoveChannel("s9", "a"));
    // The scene s2 exists but does not hold a, so there is nothing to do and the call succeeds.
    QVERIFY(scenes.RemoveChannel("s2", "a"));
    QCOMPARE(emitted, (QStringList{"+s3/b", "+s1/b", "+s3/a"}));
    QCOMPARE(hydratable, 3);

    // Scenes come back in ascending id order although b joined s3 first. The channels of a scene
    // keep the order they joined in, so b stays before a.
    QCOMPARE(scenes.FindScenes("b"), (QStringList{"s1", "s3"}));
    QCOMPARE(scenes.FindChannels("s3"), (QStringList{"b", "a"}));
    QVERIFY(scenes.FindChannels("s9").isEmpty());
    QVERIFY(scenes.FindScenes("z").isEmpty());

    QVERIFY(scenes.RemoveChannel("s3", "b"));
    QCOMPARE(emitted.last(), "-s3/b");
    QCOMPARE(scenes.FindScenes("b"), QStringList{"s1"});
    // The saved scene follows the removal: of b and a, just a is left.
    QCOMPARE(scenes.Dehydrate().toMap()["s3"].toMap()["channels"].toList().size(), 1);
}

void TestRecordSchemas::restoringScenesRebuildsTheChannelsScenes()
{
    K7V::ChannelInventory channels;
    K7V::SceneInventory scenes;
    for (const char *id : {"c1", "c2", "c3"})
        QVERIFY(channels.AddNewItem(id, QVariantMap{{"name", QString("Ch ") + id}}));
    for (const char *id : {"s1", "s2"})
        QVERIFY(scenes.AddNewItem(id, QVariantMap()));
    // c1 joins s2 before s1, so its order of joining differs from the ascending one, and c2 joins
    // no scene. Both cases are checked after the restore.
    const QList<std::pair<QString, QString>> members{{"s2", "c1"}, {"s1", "c3"}, {"s1", "c1"}};
    for (const auto &member : members)
    {
        // The two inventories are not connected to each other here, so each membership has to be
        // written to both sides.
        QVERIFY(scenes.AddChannel(member.first, member.second));
        QVERIFY(channels.AddScene(member.first, member.second));
    }
    // Going through JSON text, and not just through variants, shows that the forms survive what a
    // file can hold.
    const QByteArray channelJson = QJsonDocument::fromVariant(channels.Dehydrate()).toJson();
    const QByteArray sceneJson = QJsonDocument::fromVariant(scenes.Dehydrate()).toJson();

    // Restore as the channel store does: channels, then scenes, then the channel side from them.
    K7V::ChannelInventory restoredChannels;
    K7V::SceneInventory restoredScenes;
    QVERIFY(restoredChannels.Rehydrate(QJsonDocument::fromJson(channelJson).toVariant()));
    QVERIFY(restoredScenes.Rehydrate(QJsonDocument::fromJson(sceneJson).toVariant()));
    for (const QString &scene : restoredScenes.GetItemIds())
    {
        for (const QString &channel : restoredScenes.FindChannels(scene))
            QVERIFY(restoredChannels.AddScene(scene, channel));
    }
    QCOMPARE(restoredChannels.GetItemIds(), channels.GetItemIds());
    // Rebuilt in ascending scene order, whatever order the channels joined in.
    QCOMPARE(ScenesOf(channels, "c1"), (QStringList{"s2", "s1"}));
    QCOMPARE(ScenesOf(restoredChannels, "c1"), (QStringList{"s1", "s2"}));
    QCOMPARE(ScenesOf(restoredChannels, "c2"), QStringList());
    QCOMPARE(ScenesOf(restoredChannels, "c3"), QStringList{"s1"});
    // The scene side needs no rebuilding: its channels are part of its own saved form, c2 without
    // scenes included.
    for (const QString &channel : channels.GetItemIds())
        QCOMPARE(restoredScenes.FindScenes(channel), scenes.FindScenes(channel));
    QCOMPARE(restoredChannels.GetItemValue("c3", "name").toString(), "Ch c3");
    // "scenes" is not saved, so the saved forms agree whatever its order.
    QCOMPARE(QJsonDocument::fromVariant(restoredChannels.Dehydrate()).toJson(), channelJson);
}

void TestRecordSchemas::restoreFromTextTakesRecordsInTheParsedOrder_data()
{
    QTest::addColumn<int>("records");
    QTest::newRow("a few") << 4;
    QTest::newRow("enough to be parsed ahead") << 600;
}

// A file read on its text restores its records in the order the usual parser gives them: by code
// points, where U+1F600 comes after U+FF21 (its UTF-16 units come before). A channel saved without
// a slot takes the next one, so the order shows in the slots.
void TestRecordSchemas::restoreFromTextTakesRecordsInTheParsedOrder()
{
    QFETCH(int, records);
    QVariantMap saved;
    // Even numbers get a U+1F600 key and odd ones a U+FF21 key, so both kinds of order are at odds
    // in each run. The empty records leave every slot to be worked out.
    for (int n = 0; n < records; ++n)
        saved.insert(QString::fromUtf8(n % 2 == 0 ? "\xf0\x9f\x98\x80 %1" : "\xef\xbc\xa1 %1").arg(n), QVariantMap());
    const QByteArray text = K7V::Utils::CompactJsonBytes(saved);
    const QVariant onText = K7V::Utils::SavedFormOfText(text);
    QVERIFY(onText.isValid());
    const QVariant parsed = K7V::Utils::SavedFormOnce(QJsonDocument::fromJson(text).object());

    const auto restore = [](const QVariant &form, QStringList &added) {
        auto channels = std::make_unique<K7V::ChannelInventory>();
        // Connected before the restore, so the log holds the order in which the records were
        // really added.
        connect(channels.get(), &K7V::Inventory::inventoryItemAdded, [&added](const QString &id) { added << id; });
        // QVERIFY returns without a value when it fails, which a lambda that returns a pointer
        // cannot do. The inner lambda takes that return, and the failure is still recorded.
        [&] { QVERIFY(channels->Rehydrate(form)); }();
        return channels;
    };
    QStringList addedFromText;
    QStringList addedParsed;
    const auto fromText = restore(onText, addedFromText);
    const auto fromParsed = restore(parsed, addedParsed);
    // Makes sure the case is a real one: by UTF-16 units a U+1F600 key would come first.
    QCOMPARE(addedParsed.first(), QString::fromUtf8("\xef\xbc\xa1 1"));
    QCOMPARE(addedFromText, addedParsed);
    // Each channel takes the next slot as it arrives, so equal slots on both sides confirm the
    // order a second time, from the records themselves.
    for (const QString &id : addedParsed)
        QCOMPARE(fromText->GetItemValue(id, K7V::ChannelInventory::Item::s_szSlotIndexKey),
                 fromParsed->GetItemValue(id, K7V::ChannelInventory::Item::s_szSlotIndexKey));
}

void TestRecordSchemas::largeRestoreFromTextMatchesRecordByRecord_data()
{
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QString>("orderedKey");
    // Each schema brings the key whose default is worked out from the records before it, the
    // hardest part to get right when records are read out of turn.
    QTest::newRow("channels") << "channel" << K7V::ChannelInventory::Item::s_szSlotIndexKey;
    QTest::newRow("scenes") << "scene" << K7V::SceneInventory::Item::s_szIndex;
}

void TestRecordSchemas::largeRestoreFromTextMatchesRecordByRecord()
{
    QFETCH(QString, schema);
    QFETCH(QString, orderedKey);

    // Enough records to be read ahead on other threads when the form is on a file's text, among
    // them records whose default depends on the records before them, values of the wrong type and
    // a record that is no object.
    std::unique_ptr<K7V::Inventory> source(FactoryOf(schema)());
    // The ids are padded to three digits, so key order is also the order of adding: r399 holds
    // slot 400 or scene index 399.
    for (int i = 0; i < 600; ++i)
        QVERIFY(source->AddNewItem(QStringLiteral("r%1").arg(i, 3, 10, QChar('0')), QVariantMap{{"name", i}}));
    QVariantMap saved = source->Dehydrate().toMap();
    // Nested maps are values, so the record is copied out, changed and put back. Changing the copy
    // alone would leave the saved form as it was.
    const auto edit = [&saved](const QString &id, const QString &key, const QVariant &entry) {
        QVariantMap record = saved[id].toMap();
        record[key] = entry;
        saved[id] = record;
    };
    // Takes one entry out of a leaf and keeps the rest, unlike edit, which replaces the leaf as a
    // whole.
    const auto without = [&saved](const QString &id, const QString &key, const QString &sSubItem) {
        QVariantMap record = saved[id].toMap();
        QVariantMap leaf = record[key].toMap();
        leaf.remove(sSubItem);
        record[key] = leaf;
        saved[id] = record;
    };
    // Without its value the leaf falls back to the default, which has to be worked out from r000
    // to r004.
    without("r005", orderedKey, "value");
    // A value that is present but null is kept as null. It is neither replaced by the default nor
    // counted as a problem.
    edit("r130", orderedKey, QVariantMap{{"value", QVariant::fromValue(nullptr)}});
    edit("r131", orderedKey, "no leaf");
    without("r400", orderedKey, "value");
    edit("r200", "name", QVariantMap{{"value", QVariantList{1, 2}}});
    edit("r201", orderedKey, QVariantMap{{"value", "seven"}});
    for (int i = 300; i < 310; ++i)
        edit(QStringLiteral("r%1").arg(i), "name", 1.5);
    // The whole record is a number. It is reported, yet a record with this id is still made and
    // still counts for those after it.
    saved["r250"] = 4;
    const QByteArray text = K7V::Utils::CompactJsonBytes(saved);
    const QVariant onText = K7V::Utils::SavedFormOfText(text);
    QVERIFY(onText.isValid());

    const auto restore = [&schema](const QVariant &form, K7V::LoadProblems &problems) {
        std::unique_ptr<K7V::Inventory> inventory;
        if (schema == "channel")
            inventory = std::make_unique<Opened<K7V::ChannelInventory>>();
        else
            inventory = std::make_unique<Opened<K7V::SceneInventory>>();
        QStringList added;
        // The rows that show a record read its map as its addition is told; one record is written
        // first.
        QMap<QString, QVariantMap> told;
        // The handler uses the plain pointer because ownership leaves through the return value.
        K7V::Inventory *pInventory = inventory.get();
        connect(pInventory, &K7V::Inventory::inventoryItemAdded, [&added, &told, pInventory](const QString &id) {
            added << id;
            bool bChanged = false;
            if (id == "r300") // without a signal
                pInventory->SetValue(id, {}, "name", "written as added", bChanged, false);
            told[id] = pInventory->GetItemMap(id);
        });
        {
            // The inner block ends the collecting before the problems are taken, so each restore
            // hands over its own.
            const K7V::LoadProblems::Collecting collecting;
            [&] { QVERIFY(inventory->Rehydrate(form)); }();
        }
        problems = K7V::LoadProblems::Take();
        // The additions must be announced once for each record and in key order, r250 among them.
        [&] { QCOMPARE(added, inventory->GetItemIds()); }();
        for (const QString &id : added)
            [&] { QCOMPARE(told.value(id), inventory->GetItemMap(id)); }();
        // The restore must not write over what a listener set while it ran. The saved name of
        // r300, 1.5, is still reported as a problem.
        [&] { QCOMPARE(inventory->GetItemValue("r300", "name").toString(), "written as added"); }();
        return inventory;
    };
    K7V::LoadProblems byRecord;
    K7V::LoadProblems ahead;
    // The first restore reads the variant map and serves as the yardstick, the second reads the
    // text. Both come from the same edited data, so a difference is down to the road taken.
    const auto one = restore(saved, byRecord);
    const auto other = restore(onText, ahead);
    QCOMPARE(QJsonDocument::fromVariant(other->Dehydrate()).toJson(),
             QJsonDocument::fromVariant(one->Dehydrate()).toJson());
    // r131, r200, r201, r250 and r300 to r309, in key order.
    QCOMPARE(byRecord.Count(), 14);
    QCOMPARE(byRecord.Summary(), QStringLiteral("record \"131\", %1: \"no leaf\"\nrecord r200, name: [1,2]\n"
                                                "record \"201\", %1: \"seven\"\nrecord r250: 4\n"
                                                "record r300, name: 1.5\nand 9 more")
                                     .arg(orderedKey));
    QCOMPARE(ahead.Count(), byRecord.Count());
    QCOMPARE(ahead.Summary(), byRecord.Summary());
    // A default that depends on the records before: the next slot, the count of scenes.
    QCOMPARE(other->GetItemValue("r005", orderedKey), one->GetItemValue("r005", orderedKey));
    // r399 has slot 400, so the channel r400 gets 401. The scene r400 has 400 scenes before it,
    // the broken r250 included, so it gets 400.
    QCOMPARE(other->GetItemValue("r400", orderedKey).toUInt(), schema == "channel" ? 401u : 400u);
    QCOMPARE(other->GetItemValue("r130", orderedKey), QVariant());
    QCOMPARE(other->GetItemValue("r250", "name"), one->GetItemValue("r250", "name"));

    // Every record, built where it was parsed, lives on the inventory's thread, leaves and lists too.
    const auto *pView = dynamic_cast<const RecordsView *>(other.get());
    // A cast across to the second base. It works because the restore built an Opened inventory,
    // and would give null for a plain one.
    QVERIFY(pView != nullptr);
    const auto &records = pView->Records();
    QCOMPARE(records.size(), 600);
    for (const auto &pItem : records)
    {
        // A QObject gets its queued calls on the thread it belongs to. A record left on the thread
        // that parsed it would miss them once that thread is gone.
        QCOMPARE(pItem->thread(), other->thread());
        // The search goes down through all levels, so a leaf deep inside a list is checked as
        // well.
        for (const QObject *pNode : pItem->findChildren<QObject *>())
            QCOMPARE(pNode->thread(), other->thread());
    }
}

// Runs the tests with a core application and no display. The moc include after it is needed
// because the class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(TestRecordSchemas)
#include "tst_recordschemas.moc"
