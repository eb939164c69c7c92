/*
 * Tests a keyed record inventory through a small subclass that supplies the schema: adding,
 * clamped and batched writes, removal, saving and restoring, and lookups. A test starts from one
 * record, r1 with gain 2, and a fresh log capture. SignalLog turns the inventory's signals into
 * text lines, so tests can compare their exact number and order, and Warnings() does the same for
 * captured warnings. Both lists keep growing during a test, so lines from setup steps have to be
 * cleared, or the log connected after them.
 */
#include "Inventory.h"
#include "LogCapture.h"

#include <QtTest>

#include <memory>

using K7V::AttributeItem;
using TestSupport::LogCapture;

namespace
{
const QString s_szGain = QStringLiteral("gain");
const QString s_szName = QStringLiteral("name");
const QString s_szLevel = QStringLiteral("level");
const QString s_szZones = QStringLiteral("zones");

/// Records with a config leaf "gain" (0..10, default 0), a status leaf "level", a map list "zones"
/// and, in the current schema, a property leaf "name" (default "unnamed") that the older one lacks.
class TestInventory : public K7V::Inventory
{
    Q_OBJECT

public:
    explicit TestInventory(bool bOlderSchema = false) : m_bOlderSchema(bOlderSchema) {}

protected:
    // Fills in the leaves of one record. The "id" leaf that the tests read is not added here, so
    // it comes from the base class. The limits are set after AddConfig() because they are
    // sub-items of the gain leaf.
    void CreateCustomAttributes(QSharedPointer<K7V::Attributes> pItem) const override
    {
        pItem->AddConfig(s_szGain, AttributeItem::SignedInteger, 0);
        pItem->SetSubItemValue(s_szGain, "valueMin", 0);
        pItem->SetSubItemValue(s_szGain, "valueMax", 10);
        if (!m_bOlderSchema)
            pItem->AddProperty(s_szName, AttributeItem::String, "unnamed");
        // Being a status leaf, it is left out of the saved form, and a write to it does not emit
        // hydratableDataChanged.
        pItem->AddStatus(s_szLevel, AttributeItem::SignedInteger, 0);
        pItem->AddMapList(s_szZones);
    }

private:
    bool m_bOlderSchema;
};

/// Writes every signal of an inventory, with its first argument, to one list.
class SignalLog
{
public:
    // The lambdas hold a bare `this` and the connections have no context object, so they do not
    // end with the log: the inventory must not emit once the log is gone. Slots run in the order
    // of connection, which puts this log after connections made in the inventory's constructor.
    explicit SignalLog(K7V::Inventory *inventory)
    {
        QObject::connect(inventory, &K7V::Inventory::inventoryItemAdded,
                         [this](const QString &id) { Add("added " + id); });
        QObject::connect(inventory, &K7V::Inventory::inventoryItemAboutToBeRemoved,
                         [this](const QString &id) { Add("aboutToBeRemoved " + id); });
        QObject::connect(inventory, &K7V::Inventory::inventoryItemRemoved,
                         [this](const QString &id) { Add("removed " + id); });
        QObject::connect(inventory, &K7V::Inventory::inventoryItemAttributeUpdated,
                         [this](const QString &id, const AttributeItem::ItemViewList_t &changes) {
                             lastChanges = changes;
                             Add("updated " + id);
                         });
        QObject::connect(inventory, &K7V::Inventory::inventoryItemsAttributeUpdated,
                         [this](const QStringList &ids, const AttributeItem::NestedItems_t &, const QString &item) {
                             Add("updatedAll " + ids.join(',') + ' ' + item);
                         });
        QObject::connect(inventory, &K7V::Inventory::hydratableDataChanged, [this] { Add("hydratable"); });
    }

    void Add(const QString &line) { lines.append(line); }
    int Count(const QString &prefix) const
    {
        return int(std::count_if(lines.cbegin(), lines.cend(), [&](const QString &l) { return l.startsWith(prefix); }));
    }

    QStringList lines;
    AttributeItem::ItemViewList_t lastChanges;
};

// Returns the captured warnings in order and does not clear them, so a second call in the same
// test repeats the earlier texts.
QStringList Warnings()
{
    QStringList texts;
    for (const auto &line : LogCapture::Raw())
    {
        if (line.type == QtWarningMsg)
            texts.append(line.text);
    }
    return texts;
}
} // namespace

class TestInventoryBase : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void addNewItem_data();
    void addNewItem();
    void setValue_data();
    void setValue();
    void batchWritesReportOnce();
    void storeSlotsRunAfterTheInventorysOwnReaction();
    void cleanRemovesInAscendingOrder();
    void rehydrateFromAnOlderSchema();
    void findsAndExportRows();
    void inventoryIsAHydrator();

private:
    std::unique_ptr<TestInventory> m_inventory;
};

// r1 is added before the capture starts, so messages from this setup cannot show up in Warnings().
// Its gain of 2 is what the "value held" and "duplicate id" rows rely on.
void TestInventoryBase::init()
{
    m_inventory = std::make_unique<TestInventory>();
    QVERIFY(m_inventory->AddNewItem("r1", QVariantMap{{s_szGain, 2}}));
    LogCapture::Install();
}

// The capture ends first, so messages written while the inventory is destroyed are no longer
// captured.
void TestInventoryBase::cleanup()
{
    LogCapture::Remove();
    m_inventory.reset();
}

// `gain` is the value stored under `id` after the call, whether or not the call added the record.
// For the duplicate it is therefore r1's untouched 2, not the 9 that was passed in.
void TestInventoryBase::addNewItem_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<QStringList>("emitted");
    QTest::addColumn<int>("gain");

    // The inventory's own reaction runs first, then later-connected slots like this log.
    const QStringList added{"hydratable", "added r2"};
    QTest::newRow("values applied") << "r2" << QVariantMap{{s_szGain, 4}, {s_szName, "Lead"}} << true << QStringList()
                                    << added << 4;
    QTest::newRow("key outside the schema") << "r2" << QVariantMap{{"colour", "red"}, {s_szGain, 4}} << true
                                            << QStringList{R"(Inventory ID not found :  "colour")"} << added << 4;
    QTest::newRow("invalid value skipped")
        << "r2" << QVariantMap{{s_szGain, QVariant()}} << true << QStringList() << added << 0;
    // 50 is cut to the maximum of 10 without a warning and the add succeeds. SetValue() treats the
    // same case differently: it stores the 10 but warns and returns false.
    QTest::newRow("value clamped") << "r2" << QVariantMap{{s_szGain, 50}} << true << QStringList() << added << 10;
    // The unknown key is warned about before the duplicate id, so the values are looked at before
    // the id is turned down. No signal follows and r1 keeps its gain.
    QTest::newRow("duplicate id") << "r1" << QVariantMap{{s_szGain, 9}, {"colour", "red"}} << false
                                  << QStringList{R"(Inventory ID not found :  "colour")",
                                                 R"(Attempting to create a duplicate inventory item :  "r1")"}
                                  << QStringList() << 2;
}

void TestInventoryBase::addNewItem()
{
    QFETCH(QString, id);
    QFETCH(QVariantMap, values);
    QFETCH(bool, result);
    QFETCH(QStringList, warnings);
    QFETCH(QStringList, emitted);
    QFETCH(int, gain);

    // Connected after init() has added r1, so the list holds the signals of this one call.
    SignalLog log(m_inventory.get());
    QCOMPARE(m_inventory->AddNewItem(id, values), result);
    QCOMPARE(Warnings(), warnings);
    QCOMPARE(log.lines, emitted);
    QCOMPARE(m_inventory->GetItemValue(id, s_szGain).toInt(), gain);
    QCOMPARE(m_inventory->GetItemValue(id, "id").toString(), id);
    QCOMPARE(m_inventory->Size(), result ? 2 : 1);
}

// An invalid `stored` means that there is nothing to read back, because the leaf or the record
// does not exist.
void TestInventoryBase::setValue_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<QStringList>("emitted");
    QTest::addColumn<QVariant>("stored");

    QTest::newRow("config leaf") << "r1" << s_szGain << QVariant(5) << true << QStringList()
                                 << QStringList{"hydratable", "updated r1"} << QVariant(5);
    QTest::newRow("value held") << "r1" << s_szGain << QVariant(2) << true << QStringList() << QStringList()
                                << QVariant(2);
    // 99 is stored as 10, and the change is signalled, yet the call returns false with a warning.
    // False therefore does not mean that the record stayed as it was.
    QTest::newRow("clamped above maximum")
        << "r1" << s_szGain << QVariant(99) << false << QStringList{R"(The requested item does not exist "gain")"}
        << QStringList{"hydratable", "updated r1"} << QVariant(10);
    // One signal fewer than for the config leaf: a status value is not part of the saved data, so
    // there is nothing new to save.
    QTest::newRow("status leaf") << "r1" << s_szLevel << QVariant(7) << true << QStringList()
                                 << QStringList{"updated r1"} << QVariant(7);
    QTest::newRow("unknown leaf") << "r1"
                                  << "colour" << QVariant("red") << false
                                  << QStringList{R"(The requested item does not exist "colour")"} << QStringList()
                                  << QVariant();
    QTest::newRow("unknown record") << "r9" << s_szGain << QVariant(5) << false
                                    << QStringList{R"(Inventory ID not found :  "r9")"} << QStringList() << QVariant();
}

void TestInventoryBase::setValue()
{
    QFETCH(QString, id);
    QFETCH(QString, item);
    QFETCH(QVariant, value);
    QFETCH(bool, result);
    QFETCH(QStringList, warnings);
    QFETCH(QStringList, emitted);
    QFETCH(QVariant, stored);

    SignalLog log(m_inventory.get());
    QCOMPARE(m_inventory->SetValue(id, {}, item, value), result);
    // Compared before the reads below, since reading from an unknown record can add warnings of
    // its own.
    QCOMPARE(Warnings(), warnings);
    QCOMPARE(log.lines, emitted);
    QCOMPARE(m_inventory->GetItemValue(id, item).toInt(), stored.toInt());
    // toInt() turns an invalid value into 0, so the line above cannot tell a missing leaf from a
    // stored 0. This one can.
    QCOMPARE(m_inventory->GetItemValue(id, item).isValid(), stored.isValid());
    if (!emitted.isEmpty())
    {
        // The report carries the leaf's whole sub-item map after the change.
        QCOMPARE(log.lastChanges.size(), 1);
        QCOMPARE(log.lastChanges[0].sItem, item);
        QCOMPARE(log.lastChanges[0].value.toMap(), m_inventory->GetItemSubMap(id, item));
    }
}

void TestInventoryBase::batchWritesReportOnce()
{
    SignalLog log(m_inventory.get());
    // Gain appears twice with 6. The second entry finds the value already held and changes
    // nothing, so the four entries give three changes, reported in the order given by a single
    // signal.
    QVERIFY(m_inventory->SetValues("r1", {{s_szGain, 6}, {s_szLevel, 3}, {s_szName, "Lead"}, {s_szGain, 6}}));
    QCOMPARE(log.lines, (QStringList{"hydratable", "updated r1"}));
    QCOMPARE(log.lastChanges.size(), 3);
    QCOMPARE(log.lastChanges[2].sItem, s_szName);
    QCOMPARE(log.lastChanges[2].value.toMap().value("value").toString(), "Lead");

    // One failing entry is warned about; the others still change and are reported.
    log.lines.clear();
    // Gain 12 is cut to 10, which counts as a failure but still changes the 6 from before. With
    // level going from 3 to 4, that makes two changes.
    QVERIFY(!m_inventory->SetValues("r1", {{s_szGain, 12}, {s_szLevel, 4}}));
    QCOMPARE(Warnings(), QStringList{R"(The requested item does not exist "gain")"});
    QCOMPARE(log.lines, (QStringList{"hydratable", "updated r1"}));
    QCOMPARE(log.lastChanges.size(), 2);

    TestInventory empty;
    SignalLog emptyLog(&empty);
    QVERIFY(empty.SetValueAll({}, s_szGain, 3));
    QVERIFY(emptyLog.lines.isEmpty());

    QVERIFY(m_inventory->AddNewItem("r2", QVariantMap{{s_szGain, 3}}));
    QVERIFY(m_inventory->AddNewItem("r0", QVariantMap()));
    log.lines.clear();
    // r1 has gain 10 by now, r0 the default 0 and r2 already 3. The report names just the records
    // that changed, in id order, hence r0 and r1.
    QVERIFY(m_inventory->SetValueAll({}, s_szGain, 3));
    QCOMPARE(log.lines, (QStringList{"hydratable", "updatedAll r0,r1 gain"}));

    log.lines.clear();
    // The levels were 0, 4 and 0, so all three records change. Level is a status leaf, so no
    // hydratable line comes first.
    QVERIFY(m_inventory->SetValueAll({}, s_szLevel, 1));
    QCOMPARE(log.lines, (QStringList{"updatedAll r0,r1,r2 level"}));
}

// Slots connected from outside read the inventory while it is emitting, which fixes what they may
// rely on: an added record is already there, one about to be removed can still be read with its
// last gain of 8, and a removed one is gone. For add, update and removal, hydratableDataChanged
// comes before the signal that reports the finished step.
void TestInventoryBase::storeSlotsRunAfterTheInventorysOwnReaction()
{
    QStringList order;
    connect(m_inventory.get(), &K7V::Inventory::hydratableDataChanged, this, [&] { order.append("hydratable"); });
    connect(m_inventory.get(), &K7V::Inventory::inventoryItemAdded, this, [&](const QString &id) {
        order.append("store added " + id + (m_inventory->Contains(id) ? " present" : " missing"));
    });
    connect(m_inventory.get(), &K7V::Inventory::inventoryItemAboutToBeRemoved, this, [&](const QString &id) {
        order.append("store aboutToBeRemoved gain " + m_inventory->GetItemValue(id, s_szGain).toString());
    });
    connect(m_inventory.get(), &K7V::Inventory::inventoryItemRemoved, this, [&](const QString &id) {
        order.append("store removed " + id + (m_inventory->Contains(id) ? " present" : " gone"));
    });
    connect(m_inventory.get(), &K7V::Inventory::inventoryItemAttributeUpdated, this, [&](const QString &id) {
        order.append("store updated gain " + m_inventory->GetItemValue(id, s_szGain).toString());
    });

    QVERIFY(m_inventory->AddNewItem("r2", QVariantMap{{s_szGain, 1}}));
    QVERIFY(m_inventory->SetValue("r2", {}, s_szGain, 8));
    m_inventory->RemoveItem("r2");
    QCOMPARE(order, (QStringList{"hydratable", "store added r2 present", "hydratable", "store updated gain 8",
                                 "store aboutToBeRemoved gain 8", "hydratable", "store removed r2 gone"}));

    m_inventory->RemoveItem("r2");
    QCOMPARE(Warnings(), QStringList{R"(Inventory ID not found :  "r2")"});
    // Still the seven entries from before, so removing an unknown id warns but emits nothing.
    QCOMPARE(order.size(), 7);
}

// Records added as c, a, b leave as a, b, c. Each one goes through its three signals before the
// next is touched, so a slot sees the remaining records still in place.
void TestInventoryBase::cleanRemovesInAscendingOrder()
{
    TestInventory inventory;
    for (const char *id : {"c", "a", "b"})
        QVERIFY(inventory.AddNewItem(id, QVariantMap()));
    SignalLog log(&inventory);
    inventory.Clean();
    QCOMPARE(log.lines, (QStringList{"aboutToBeRemoved a", "hydratable", "removed a", "aboutToBeRemoved b",
                                     "hydratable", "removed b", "aboutToBeRemoved c", "hydratable", "removed c"}));
    QCOMPARE(inventory.Size(), 0);

    log.lines.clear();
    inventory.Clean();
    QVERIFY(log.lines.isEmpty());
}

// Saves from an inventory without the "name" leaf and restores into one that has it. Leaves that
// the saved form lacks must come back with their defaults: "unnamed" for the name and 0 for the
// level, although r2 was saved with level 3 and r1 held 5.
void TestInventoryBase::rehydrateFromAnOlderSchema()
{
    TestInventory older(true);
    QVERIFY(older.AddNewItem("r2", QVariantMap{{s_szGain, 4}, {s_szLevel, 3}}));
    QVERIFY(older.AddNewItem("r1", QVariantMap{{s_szGain, 7}}));
    QVariantMap saved = older.Dehydrate().toMap();
    QCOMPARE(saved.keys(), (QStringList{"r1", "r2"}));
    QCOMPARE(saved["r2"].toMap().keys(), (QStringList{"gain", "id", "zones"})); // no status leaf
    QCOMPARE(saved["r2"].toMap()["gain"].toMap().size(), 9);
    // An inner id edited by hand does not rename the record.
    QVariantMap r2 = saved["r2"].toMap();
    r2["id"] = QVariantMap{{"attributeType", "property"}, {"valueType", 4}, {"value", "edited"}};
    // toMap() returned a copy, so the edited record has to be put back to reach the saved form.
    saved["r2"] = r2;

    // The current inventory holds r1 and a status value that must not survive.
    QVERIFY(m_inventory->SetValue("r1", {}, s_szLevel, 5));
    SignalLog log(m_inventory.get());
    QVERIFY(m_inventory->Rehydrate(saved));
    // The inventory is emptied first, then r1 and r2 are added in key order. Even r1, present on
    // both sides, is removed and built anew, which is how its level 5 gets lost.
    QCOMPARE(log.lines, (QStringList{"aboutToBeRemoved r1", "hydratable", "removed r1", "hydratable", "added r1",
                                     "hydratable", "added r2"}));
    QCOMPARE(m_inventory->GetItemIds(), (QStringList{"r1", "r2"}));
    QCOMPARE(m_inventory->GetItemValue("r1", s_szGain).toInt(), 7);
    QCOMPARE(m_inventory->GetItemValue("r2", s_szGain).toInt(), 4);
    QCOMPARE(m_inventory->GetItemValue("r2", s_szName).toString(), "unnamed");
    QCOMPARE(m_inventory->GetItemValue("r1", s_szLevel).toInt(), 0);
    QCOMPARE(m_inventory->GetItemValue("r2", s_szLevel).toInt(), 0);
    // The key in the outer map decides the id, not the "edited" inside the record.
    QCOMPARE(m_inventory->GetItemValue("r2", "id").toString(), "r2");

    log.lines.clear();
    QVERIFY(m_inventory->SetValue("r2", {}, s_szGain, 5));
    QCOMPARE(log.lines, (QStringList{"hydratable", "updated r2"}));

    QVERIFY(m_inventory->Rehydrate(QVariantMap()));
    QCOMPARE(m_inventory->Size(), 0);
    // A value that is no map is not an error: the call returns true and the inventory is left
    // empty, as with an empty map.
    QVERIFY(m_inventory->Rehydrate(QVariant("not a form")));
    QCOMPARE(m_inventory->Size(), 0);
}

void TestInventoryBase::findsAndExportRows()
{
    QVERIFY(m_inventory->AddNewItem("r3", QVariantMap{{s_szGain, 2}, {s_szName, "Lead"}}));
    QVERIFY(m_inventory->AddNewItem("r2", QVariantMap{{s_szGain, 5}}));

    QVERIFY(m_inventory->findIdOf(s_szGain, 9).isNull());
    // r1 and r3 both hold 2. The single search returns the first in id order, the list search
    // below returns both.
    QCOMPARE(m_inventory->findIdOf(s_szGain, 2), "r1");
    QCOMPARE(m_inventory->findIdOf(s_szGain, qlonglong(5)), "r2"); // numbers compare by value
    QCOMPARE(m_inventory->FindAllIdsOf(s_szGain, 2), (QStringList{"r1", "r3"}));
    QVERIFY(m_inventory->FindAllIdsOf(s_szGain, 9).isEmpty());
    // The zones leaf reads as an invalid value in the exported rows, yet searching for an invalid
    // value does not match it.
    QVERIFY(m_inventory->findIdOf(s_szZones, QVariant()).isNull());
    QVERIFY(m_inventory->FindAllIdsOf("colour", QVariant()).isEmpty());

    const QList<QVariantMap> rows = m_inventory->GetInventoryValues(false);
    QCOMPARE(rows.size(), 3);
    // Rows come in id order, so index 2 is r3 although it was added before r2. Passing false
    // leaves the "id" key out.
    QCOMPARE(rows[2].keys(), (QStringList{s_szGain, s_szLevel, s_szName, s_szZones}));
    QCOMPARE(rows[2][s_szName].toString(), "Lead");
    QVERIFY(!rows[2][s_szZones].isValid());
    const QList<QVariantMap> rowsWithId = m_inventory->GetInventoryValues(true);
    QCOMPARE(rowsWithId[1]["id"].toString(), "r2");
    QVERIFY(Warnings().isEmpty());

    QVERIFY(m_inventory->GetItemMap("r9").isEmpty());
    QVERIFY(m_inventory->GetItemSubMap("r9", s_szGain).isEmpty());
    QVERIFY(!m_inventory->GetItemValue("r9", s_szGain).isValid());
    // Three reads of the unknown r9 give two warnings, so one of them returns its empty result
    // silently.
    QCOMPARE(Warnings(), (QStringList{R"(Inventory ID not found :  "r9")", R"(Inventory ID not found :  "r9")"}));
    QCOMPARE(m_inventory->GetItemMap("r1")[s_szLevel].toMap().value("attributeType").toString(), "status");
}

void TestInventoryBase::inventoryIsAHydrator()
{
    K7V::Hydrator *hydrator = qobject_cast<K7V::Hydrator *>(m_inventory.get());
    QVERIFY(hydrator);
    // The lookup by the text "Hydrator", without the namespace, must lead to the same address as
    // the cast. Saving and cleaning through that pointer then act on the inventory's own records.
    QCOMPARE(m_inventory->qt_metacast("Hydrator"), static_cast<void *>(hydrator));
    QCOMPARE(hydrator->Dehydrate().toMap().keys(), QStringList{"r1"});
    hydrator->Clean();
    QCOMPARE(m_inventory->Size(), 0);
}

QTEST_GUILESS_MAIN(TestInventoryBase)
#include "tst_inventory.moc"
