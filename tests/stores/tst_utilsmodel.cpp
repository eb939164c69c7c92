/*
 * Checks how changes reach a list model keyed by "modelUuid", both through an inventory mirrored
 * into it and through direct calls of the two row helpers. The inventory tests tie the two with
 * MirrorInventory, hold insertions back for a scope with HeldRows, and count with signal spies
 * what views would be told. The table-driven test starts each data row from the same three rows
 * and compares contents, id lookup, role names, notifications and warnings. Log capture is
 * installed before and removed after each data row, so tests can compare the warnings of their own
 * run.
 */
#include "Inventory.h"
#include "LogCapture.h"
#include "QSListModel.h"
#include "StoreTestLog.h"
#include "UtilsModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using K7V::AttributeItem;
using ItemViewList_t = K7V::AttributeItem::ItemViewList_t;
using StoreTestLog::Warning;
using StoreTestLog::Warnings;
using TestSupport::LogCapture;

namespace
{
// The type stays "String" whatever is passed, as in Leaf(7): rows are compared as whole maps, so
// only equality with the expected map matters.
QVariantMap Leaf(const QVariant &value)
{
    return {{"attributeType", "config"}, {"valueType", "String"}, {"value", value}};
}

// The id appears twice: plain under "modelUuid", the key the model looks rows up by, and as a leaf
// under "id".
QVariantMap Row(const QString &id, const QString &name)
{
    return {{"modelUuid", id}, {"id", Leaf(id)}, {"name", Leaf(name)}};
}

// A path that is not empty makes an entry nested; entries built from a key and a value alone are
// root-level.
const AttributeItem::NestedItems_t s_zoneOne{{"zones", "z1"}};

/// Records of one String leaf "name".
class NameInventory : public K7V::Inventory
{
protected:
    void CreateCustomAttributes(QSharedPointer<K7V::Attributes> pItem) const override
    {
        pItem->AddConfig(QStringLiteral("name"), AttributeItem::String, QString());
    }
};
} // namespace

/// The two row helpers over a real keyed list model holding the rows "a", "b" and "c".
class TestUtilsModel : public QObject
{
    Q_OBJECT

private slots:
    void init() { LogCapture::Install(); }
    void cleanup() { LogCapture::Remove(); }

    void edgeCases_data();
    void edgeCases();
    void nullModelIsNoRow();
    void heldRowsEnterInOneInsertion();
    void aCleanedInventoryLeavesItsMirrorInOneRemoval();
};

// Every record of a cleaned inventory leaves its mirror in one removal, rows still held included;
// a removal per record would cost every view and sorted proxy a pass over the rows left each.
void TestUtilsModel::aCleanedInventoryLeavesItsMirrorInOneRemoval()
{
    NameInventory inventory;
    QSListModel model(QStringLiteral("modelUuid"), nullptr);
    // Fatal mode ends the program at the first inconsistent model signal, so a wrong begin or end
    // of an insertion shows at the change that caused it.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    K7V::Utils::MirrorInventory(&inventory, &model, &inventory);
    for (const char *id : {"a", "b", "c"})
        QVERIFY(inventory.AddNewItem(id, QVariantMap{{"name", QString::fromLatin1(id)}}));
    // Both spies start after "a", "b" and "c" are in, so those insertions are not counted.
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    {
        const K7V::Utils::HeldRows held(&model);
        QVERIFY(inventory.AddNewItem("d", QVariantMap{{"name", "d"}}));
        inventory.Clean();
        QCOMPARE(model.count(), 0);
        // What comes after the clean waits as before.
        QVERIFY(inventory.AddNewItem("e", QVariantMap{{"name", "e"}}));
        // "e" is still waiting here; its row must later enter with "E" already in place, not with
        // "e" followed by a change.
        QVERIFY(inventory.SetValue("e", {}, "name", "E"));
        QCOMPARE(model.count(), 0);
    }
    QCOMPARE(removed.count(), 1);
    // The signal carries parent, first and last row. Rows 0 to 2 are "a", "b" and "c"; had the
    // waiting "d" been put in before the clean, the last would be 3.
    QCOMPARE(removed.at(0).at(1).toInt(), 0);
    QCOMPARE(removed.at(0).at(2).toInt(), 2);
    // The one insertion is "e", made when the hold ended; "d" was dropped without ever entering.
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(model.count(), 1);
    QCOMPARE(model.get(0).value("modelUuid").toString(), "e");
    QCOMPARE(model.get(0).value("name").toMap().value("value").toString(), "E");
    // An empty inventory cleaned changes nothing.
    inventory.RemoveItem("e");
    // Removing "e" was itself a removal, so the spy is emptied to count the clean alone.
    removed.clear();
    inventory.Clean();
    QCOMPARE(removed.count(), 0);
}

// A restore's rows enter a mirrored model in one insertion, changes made to them while they wait
// included; a removal through the helpers puts them in first, so every change keeps its order.
void TestUtilsModel::heldRowsEnterInOneInsertion()
{
    NameInventory inventory;
    QSListModel model(QStringLiteral("modelUuid"), nullptr);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    K7V::Utils::MirrorInventory(&inventory, &model, &inventory);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    {
        const K7V::Utils::HeldRows held(&model);
        // A second hold on the same model ends first, being declared last; the rows must still
        // enter once, not once per hold.
        const K7V::Utils::HeldRows nested(&model);
        for (const char *id : {"a", "b", "c", "d"})
            QVERIFY(inventory.AddNewItem(id, QVariantMap{{"name", QString::fromLatin1(id).toUpper()}}));
        QVERIFY(inventory.SetValue("c", {}, "name", "changed"));
        QCOMPARE(model.count(), 0);
    }
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(model.count(), 4);
    // Rows enter in the order they were added, so "c" stands at index 2.
    QCOMPARE(model.get(2).value("modelUuid").toString(), "c");
    QCOMPARE(model.get(2).value("name").toMap().value("value").toString(), "changed");

    {
        const K7V::Utils::HeldRows held(&model);
        QVERIFY(inventory.AddNewItem("e", QVariantMap{{"name", "E"}}));
        inventory.RemoveItem("a");
        // The removal first lets "e" in, then takes "a" out: 4 + 1 - 1 = 4, leaving "b", "c", "d",
        // "e". With "e" still waiting the count would be 3.
        QCOMPARE(model.count(), 4);
        QCOMPARE(model.get(3).value("modelUuid").toString(), "e");
    }
    // The second insertion is the one the removal forced; the end of the hold adds none, as
    // nothing waits any more.
    QCOMPARE(inserted.count(), 2);
    QCOMPARE(model.count(), 4);
}

void TestUtilsModel::edgeCases_data()
{
    QTest::addColumn<bool>("bRemove");
    QTest::addColumn<QString>("id");
    QTest::addColumn<ItemViewList_t>("items");
    // Compared only for SetModelValue; the removal rows fill it with true.
    QTest::addColumn<bool>("bResult");
    // The rows after the call, as (id, name value) pairs; "gain" only where a row got that role.
    QTest::addColumn<QVariantList>("rows");
    QTest::addColumn<QStringList>("roles");
    // Rows notified through dataChanged, and the roles the notification named.
    QTest::addColumn<QList<int>>("changedRows");
    QTest::addColumn<int>("changedRoleCount");
    QTest::addColumn<QStringList>("warnings");

    // Sorted by name, since the test sorts the model's roles before comparing.
    const QStringList roles{"id", "modelUuid", "name"};
    const QVariantList unchanged{Row("a", "A"), Row("b", "B"), Row("c", "C")};
    const QString sNested = Warning("Ignoring nested attribute", "zones");

    QTest::newRow("report for an id without a row") << false << "x" << ItemViewList_t{{"name", Leaf("X")}} << false
                                                    << unchanged << roles << QList<int>{} << 0 << QStringList();
    // A found row is announced even with nothing written. The role list is then empty, which Qt
    // views read as any role may have changed.
    QTest::newRow("empty report for an existing row")
        << false << "b" << ItemViewList_t{} << true << unchanged << roles << QList<int>{1} << 0 << QStringList();
    // Each nested entry is skipped with its own warning, and "gain" does not become a role.
    QTest::newRow("only nested entries") << false << "b"
                                         << ItemViewList_t{{s_zoneOne, "gain", Leaf(1)},
                                                           {{{"zones", "z2"}, {"taps", "t1"}}, "gain", Leaf(2)}}
                                         << true << unchanged << roles << QList<int>{1} << 0
                                         << QStringList{sNested, sNested};
    // Both entries write the same role, so the notification names it once.
    QTest::newRow("two entries for one item: the later wins")
        << false << "b" << ItemViewList_t{{"name", Leaf("first")}, {"name", Leaf("second")}} << true
        << QVariantList{Row("a", "A"), Row("b", "second"), Row("c", "C")} << roles << QList<int>{1} << 1
        << QStringList();
    QTest::newRow("root-level and nested entries mixed")
        << false << "c" << ItemViewList_t{{s_zoneOne, "gain", Leaf(1)}, {"name", Leaf("Z")}} << true
        << QVariantList{Row("a", "A"), Row("b", "B"), Row("c", "Z")} << roles << QList<int>{2} << 1
        << QStringList{sNested};
    QVariantMap withGain = Row("a", "A");
    withGain.insert("gain", Leaf(7));
    QTest::newRow("item the row never had becomes a role")
        << false << "a" << ItemViewList_t{{"gain", Leaf(7)}} << true
        << QVariantList{withGain, Row("b", "B"), Row("c", "C")} << QStringList{"gain", "id", "modelUuid", "name"}
        << QList<int>{0} << 1 << QStringList();
    // The whole report is dropped, the new name too, without a notification or a warning, yet the
    // call returns true.
    QTest::newRow("report cannot move a row to another id")
        << false << "a" << ItemViewList_t{{"modelUuid", "c"}, {"name", Leaf("renamed")}} << true << unchanged << roles
        << QList<int>{} << 0 << QStringList();
    QTest::newRow("removing an id without a row")
        << true << "x" << ItemViewList_t{} << true << unchanged << roles << QList<int>{} << 0 << QStringList();
    QTest::newRow("removing the middle row moves the last one up")
        << true << "b" << ItemViewList_t{} << true << QVariantList{Row("a", "A"), Row("c", "C")} << roles
        << QList<int>{} << 0 << QStringList();
    QTest::newRow("removing the first row")
        << true << "a" << ItemViewList_t{} << true << QVariantList{Row("b", "B"), Row("c", "C")} << roles
        << QList<int>{} << 0 << QStringList();
}

void TestUtilsModel::edgeCases()
{
    QFETCH(bool, bRemove);
    QFETCH(QString, id);
    QFETCH(ItemViewList_t, items);
    QFETCH(bool, bResult);
    QFETCH(QVariantList, rows);
    QFETCH(QStringList, roles);
    QFETCH(QList<int>, changedRows);
    QFETCH(int, changedRoleCount);
    QFETCH(QStringList, warnings);

    QSListModel model(QStringLiteral("modelUuid"), nullptr);
    model.append(Row("a", "A"));
    model.append(Row("b", "B"));
    model.append(Row("c", "C"));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);

    if (bRemove)
        K7V::Utils::RemoveFromModel(&model, id);
    else
        QCOMPARE(K7V::Utils::SetModelValue(&model, id, items), bResult);

    QCOMPARE(model.count(), rows.size());
    for (int i = 0; i < rows.size(); ++i)
    {
        // Whole maps are compared, so a "gain" key appearing in a row that never received it would
        // fail.
        QCOMPARE(model.get(i), rows.at(i).toMap());
        // The uuid index follows the rows: each id is found where it now stands.
        QCOMPARE(model.indexOf("modelUuid", rows.at(i).toMap().value("modelUuid")), i);
    }
    if (bRemove)
        QCOMPARE(model.indexOf("modelUuid", id), -1);
    QStringList roleNames;
    for (const QByteArray &name : model.roleNames())
        roleNames.append(QString::fromUtf8(name));
    roleNames.sort();
    QCOMPARE(roleNames, roles);

    QCOMPARE(changed.count(), changedRows.size());
    for (int i = 0; i < changedRows.size(); ++i)
    {
        // First and last changed index must be the same row, so a notification spanning neighbours
        // fails.
        QCOMPARE(changed.at(i).at(0).toModelIndex().row(), changedRows.at(i));
        QCOMPARE(changed.at(i).at(1).toModelIndex().row(), changedRows.at(i));
        QCOMPARE(changed.at(i).at(2).value<QList<int>>().size(), changedRoleCount);
    }
    // Fewer than three expected rows means one was really removed; removing "x" leaves three and
    // must signal nothing.
    QCOMPARE(removed.count(), bRemove && rows.size() < 3 ? 1 : 0);
    QCOMPARE(Warnings(), warnings);
}

void TestUtilsModel::nullModelIsNoRow()
{
    // A null model counts as a missing row: false, and no warning logged.
    QVERIFY(!K7V::Utils::SetModelValue(nullptr, "a", {{"name", Leaf("A")}}));
    K7V::Utils::RemoveFromModel(nullptr, "a");
    QCOMPARE(Warnings(), QStringList());
}

QTEST_GUILESS_MAIN(TestUtilsModel)
#include "tst_utilsmodel.moc"
