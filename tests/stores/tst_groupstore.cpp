/*
 * Checks that the group store completes its list to 17 groups when it is restored, and that a
 * configuration request reaches the row model, the live object and the inventory alike.
 * SavedGroups() builds the saved forms that are fed to Rehydrate(), and RowIds() reads the rows
 * back while checking their roles. A new store has no rows, so tests that need groups call
 * Rehydrate() first, even if only with an empty map. Captured warnings are compared as whole
 * lists, which makes silence part of the expected result.
 */
#include "AppActionCreator.h"
#include "DeviceLiveData.h"
#include "GroupStore.h"
#include "LogCapture.h"
#include "StoreTestSupport.h"

#include <QQmlEngine>
#include <QSignalSpy>
#include <QtTest>

using K7V::GroupStore;
using StoreTestLog::Warning;
using StoreTestLog::Warnings;
using StoreTestSupport::Dispatch;
using StoreTestSupport::RoleValue;
using TestSupport::LogCapture;

namespace
{
/// A saved form of the store holding groups with these ids, each named after its id.
QVariantMap SavedGroups(const QStringList &ids, int nVersion = 1)
{
    // A fresh store supplies the surrounding structure, so only the version and the groups are
    // replaced and the rest keeps the form the store itself writes.
    GroupStore source(nullptr);
    QVariantMap saved = source.Dehydrate().toMap();
    QVariantMap storeEntry = saved.value("groupStore").toMap();
    QVariantMap versionLeaf = storeEntry.value("storeVersion").toMap();
    // Version 1 is accepted by the store; passing 2 produces a form that it refuses. Each level is
    // a copy and is therefore inserted back into its parent.
    versionLeaf.insert("value", nVersion);
    storeEntry.insert("storeVersion", versionLeaf);
    saved.insert("groupStore", storeEntry);

    // A separate inventory produces the group entries, so any number of groups can be saved,
    // including fewer or more than the store would hold by itself.
    K7V::GroupInventory inventory;
    for (const QString &id : ids)
        inventory.AddNewItem(id, {{"name", "Group " + id}});
    saved.insert("groupInventory", inventory.Dehydrate());
    return saved;
}

/// The ids of the rows in row order, each checked against its "id" and "number" roles.
QStringList RowIds(GroupStore &store)
{
    QStringList ids;
    QSListModel *model = store.GetGroupInventoryModel();
    for (int i = 0; i < model->count(); ++i)
    {
        const QVariantMap row = model->get(i);
        const QString id = row.value("modelUuid").toString();
        // The number role must equal the id read as a number, for example 12 for "12". A mismatch
        // returns a sentence instead of ids, which then appears in the failed comparison.
        if (RoleValue(row, "id") != id || RoleValue(row, "number").toUInt() != id.toUInt())
            return {"row " + id + " does not match"};
        ids.append(id);
    }
    // The ids sort as text, so "10" comes before "2". Expected lists must be sorted the same way
    // before they are compared.
    ids.sort();
    return ids;
}

// Both ends are included: Numbered(0, 16) gives 17 ids. A start above the end gives an empty list.
QStringList Numbered(int nFrom, int nTo)
{
    QStringList ids;
    for (int n = nFrom; n <= nTo; ++n)
        ids.append(QString::number(n));
    return ids;
}
} // namespace

class TestGroupStore : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and each data row, so every row starts with no captured
    // warnings.
    void init() { LogCapture::Install(); }
    void cleanup() { LogCapture::Remove(); }

    void newSessionGivesSeventeenEmptyGroups();
    void savedGroupsAreCompleted_data();
    void savedGroupsAreCompleted();
    void configRequestUpdatesRowLiveObjectAndSession_data();
    void configRequestUpdatesRowLiveObjectAndSession();
    void storeConfigRequestsOfThisStoreOnly();
};

void TestGroupStore::newSessionGivesSeventeenEmptyGroups()
{
    GroupStore store(nullptr);
    // Constructing the store creates no groups; they appear only with the Rehydrate() call that
    // follows, even though its map is empty.
    QCOMPARE(store.GetGroupInventoryModel()->count(), 0);
    QVERIFY(store.Rehydrate(QVariantMap()));
    QStringList expected = Numbered(0, 16);
    expected.sort();
    QCOMPARE(RowIds(store), expected);
    // The comparison above has already established that there are 17 rows, so each index is in
    // range.
    for (int i = 0; i < 17; ++i)
    {
        const QVariantMap row = store.GetGroupInventoryModel()->get(i);
        // A group that was only filled in has a null name, not an empty text;
        // savedGroupsAreCompleted() relies on this to tell saved groups from added ones.
        QVERIFY(RoleValue(row, "name").isNull());
        QVERIFY(RoleValue(row, "color").isNull());
    }
    const QVariantMap saved = store.Dehydrate().toMap();
    QCOMPARE(saved.keys(), (QStringList{"groupInventory", "groupStore"}));
    QCOMPARE(saved.value("groupInventory").toMap().size(), 17);
    QCOMPARE(Warnings(), QStringList());
}

void TestGroupStore::savedGroupsAreCompleted_data()
{
    QTest::addColumn<QVariantMap>("saved");
    QTest::addColumn<bool>("bResult");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QStringList>("named");
    QTest::addColumn<QStringList>("warnings");

    QTest::newRow("all 17") << SavedGroups(Numbered(0, 16)) << true << Numbered(0, 16) << Numbered(0, 16)
                            << QStringList();
    // Ids 10 to 16 are added without names, so all 17 ids are expected but only the first ten are
    // named.
    QTest::newRow("10 groups are completed silently")
        << SavedGroups(Numbered(0, 9)) << true << Numbered(0, 16) << Numbered(0, 9) << QStringList();
    // A surplus group is not dropped; the count of 18 is merely reported.
    QTest::newRow("18 groups are kept")
        << SavedGroups(Numbered(0, 17)) << true << Numbered(0, 17) << Numbered(0, 17)
        << QStringList{Warning("Invalid group count : 18 of 17 detected.")};
    // Filling starts at the number of saved groups, not at the first free id. With three saved, 3
    // to 16 are tried: 5 exists already and is reported, and 13 are added. That makes 16 groups,
    // with 2 still absent.
    QTest::newRow("a gap stays a gap")
        << SavedGroups({"0", "1", "5"}) << true << (QStringList{"0", "1"} + Numbered(3, 16))
        << QStringList{"0", "1", "5"}
        << QStringList{Warning("Attempting to create a duplicate inventory item", "5"),
                       Warning("Invalid group count : 16 of 17 detected.")};
    QTest::newRow("another store version gives no groups")
        << SavedGroups(Numbered(0, 16), 2) << false << QStringList() << QStringList()
        << QStringList{Warning("Failed to rehydrate store: Store version mismatch", "1")};
}

void TestGroupStore::savedGroupsAreCompleted()
{
    QFETCH(QVariantMap, saved);
    QFETCH(bool, bResult);
    QFETCH(QStringList, ids);
    QFETCH(QStringList, named);
    QFETCH(QStringList, warnings);

    GroupStore store(nullptr);
    // The store starts with 17 groups, so the version row, which expects no ids, shows that a
    // refused form also removes what was there.
    QVERIFY(store.Rehydrate(QVariantMap()));
    LogCapture::Clear();
    QCOMPARE(store.Rehydrate(saved), bResult);
    ids.sort();
    QCOMPARE(RowIds(store), ids);
    QStringList withName;
    for (const QString &id : ids)
    {
        // Only groups from the saved form have a name, so this list shows that completing the
        // store neither renamed nor lost them.
        if (!store.GetInventory()->GetItemValue(id, "name").isNull())
            withName.append(id);
    }
    named.sort();
    QCOMPARE(withName, named);
    QCOMPARE(Warnings(), warnings);
}

void TestGroupStore::configRequestUpdatesRowLiveObjectAndSession_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QVariant>("name");
    QTest::addColumn<bool>("bChanged");
    QTest::addColumn<QStringList>("warnings");

    // The test function gives group 3 this name before each message, so rows expecting it say that
    // the group was left alone.
    const QVariant before("Drums");
    QTest::newRow("a new name") << "{szId: '3', nestedItems: {}, szItem: 'name', value: 'Vocals'}"
                                << QVariant("Vocals") << true << QStringList();
    QTest::newRow("null clears the name") << "{szId: '3', nestedItems: {}, szItem: 'name', value: null}"
                                          << QVariant() << true << QStringList();
    // An undefined value that is present clears the name just as null does, whereas leaving the
    // key out, two rows below, changes nothing.
    QTest::newRow("undefined clears the name") << "{szId: '3', nestedItems: {}, szItem: 'name', value: undefined}"
                                               << QVariant() << true << QStringList();
    // Setting the name it already has is accepted silently but must not announce a change.
    QTest::newRow("the same name") << "{szId: '3', nestedItems: {}, szItem: 'name', value: 'Drums'}" << before
                                   << false << QStringList();
    QTest::newRow("no value in the message") << "{szId: '3', nestedItems: {}, szItem: 'name'}" << before << false
                                             << QStringList();
    // The checks still look at group 3, so this row shows that a request for an unknown id does
    // not spill over to another group.
    QTest::newRow("unknown group") << "{szId: '40', nestedItems: {}, szItem: 'name', value: 'x'}" << before << false
                                   << QStringList{Warning("Inventory ID not found", "40")};
    QTest::newRow("unknown item") << "{szId: '3', nestedItems: {}, szItem: 'size', value: 'x'}" << before << false
                                  << QStringList{Warning("The requested item does not exist size")};
}

void TestGroupStore::configRequestUpdatesRowLiveObjectAndSession()
{
    QFETCH(QString, message);
    QFETCH(QVariant, name);
    QFETCH(bool, bChanged);
    QFETCH(QStringList, warnings);

    QQmlEngine engine;
    K7V::AppActionCreator actions;
    actions.registerSignals(&engine);
    GroupStore store(nullptr);
    store.bind(&actions);
    QVERIFY(store.Rehydrate(QVariantMap()));
    // The first name goes through the bound creator, while the message under test is dispatched
    // directly, so both routes to the store are used.
    emit actions.GroupConfigSetRequest("3", {}, "name", "Drums");
    // The live object is checked out before the tested request and read again after it, so the
    // change must arrive in an object already in use, not just in a newly fetched one.
    auto *live = qobject_cast<K7V::DeviceLiveData *>(store.GetGroupLiveDataVault()->CheckOut("3"));
    QVERIFY(live);
    QCOMPARE(live->value("name").toMap().value("value"), QVariant("Drums"));
    // Created after the setup so that restoring the groups and setting "Drums" are not counted;
    // only the tested message can raise the count.
    QSignalSpy changed(&store, &K7V::Store::hydratableDataChanged);
    LogCapture::Clear();

    QVERIFY(Dispatch(&store, engine, "GroupConfigSetRequest", message));
    QSListModel *model = store.GetGroupInventoryModel();
    // The row is found by its id, because the position of a group in the model is not assumed.
    const QVariantMap row = model->get(model->indexOf("modelUuid", "3"));
    QCOMPARE(RoleValue(row, "name"), name);
    QCOMPARE(live->value("name").toMap().value("value"), name);
    QCOMPARE(store.GetInventory()->GetItemValue("3", "name"), name);
    QCOMPARE(changed.count(), bChanged ? 1 : 0);
    QCOMPARE(Warnings(), warnings);
    // Returns the object taken by CheckOut("3") under the same id; nothing uses the pointer after
    // this.
    store.GetGroupLiveDataVault()->CheckIn("3");
}

void TestGroupStore::storeConfigRequestsOfThisStoreOnly()
{
    QJSEngine engine;
    GroupStore store(nullptr);
    QVERIFY(Dispatch(&store, engine, "SetStoreConfigRequest",
                     "{szStoreId: 'NoteStore', nestedItems: {}, szItem: 'level', value: 3}"));
    // A request addressed to another store passes without a warning; the same item sent under this
    // store's own id is reported below.
    QCOMPARE(Warnings(), QStringList());
    QVERIFY(Dispatch(&store, engine, "SetStoreConfigRequest",
                     "{szStoreId: 'groupStore', nestedItems: {}, szItem: 'level', value: 3}"));
    QCOMPARE(Warnings(), QStringList{Warning("The requested attribute does not exist: level")});
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestGroupStore)
#include "tst_groupstore.moc"
