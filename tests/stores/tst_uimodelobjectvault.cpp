/*
 * Exercises a vault that hands out shared live objects for the rows of a list model, looked up by
 * row id. A test checks objects out, changes the model or gives objects back, then compares
 * values, activity and captured log lines. Fixture setup gives each run a fresh seven-row model, a
 * consistency tester and a vault that goes away with the model. Released objects are deleted
 * through deferred deletion, so tests flush those events themselves before looking at QPointers.
 * Log capture spans the run, which lets tests assert that no warning appeared.
 */
#include "DeviceLiveData.h"
#include "LogCapture.h"
#include "QSListModel.h"
#include "UiModelObjectVault.h"

#include <QAbstractItemModelTester>
#include <QJSEngine>
#include <QLoggingCategory>
#include <QPointer>
#include <QtTest>

#include <memory>

using TestSupport::LogCapture;

namespace
{
// The role that holds a row's id, given to both the model and the vault. Live objects also show
// the id under "dataVaultId", which is there even when no row matches.
const QString s_szUuid = QStringLiteral("modelUuid");

// Builds a full model row. The "secret" item is in the row but not in the vault's key list, so
// tests can prove that items outside that list never reach a live object.
QVariantMap Row(const QString &id, const QString &name, int level)
{
    return {{s_szUuid, id}, {"name", name}, {"level", level}, {"secret", "not a key"}};
}

// CheckOut returns a plain QObject pointer, and this cast gives access to the values. It yields
// null for an object of another type, so a wrong type shows up at the first use.
K7V::DeviceLiveData *Live(QObject *object)
{
    return qobject_cast<K7V::DeviceLiveData *>(object);
}

// Picks out debug messages in the order they were logged, whatever their category, so a test using
// it must expect exactly the debug output of its own steps.
QStringList DebugLines()
{
    QStringList texts;
    for (const auto &line : LogCapture::Raw())
    {
        if (line.type == QtDebugMsg)
            texts.append(line.text);
    }
    return texts;
}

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

// QtTest runs init and cleanup around each test function, and again around each data row, so no
// vault state carries over. A slot ending in _data supplies the rows for the slot of the same name
// without that ending.
class TestUiModelObjectVault : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void holdersShareOneObjectUntilTheLastCheckIn();
    void idWithoutARowGivesOnlyItsId_data();
    void idWithoutARowGivesOnlyItsId();
    void removedRowEmptiesTheObjectAndReinsertionFillsIt();
    void replacedRowsRefillOrEmptyTheObjects();
    void dataChangesTouchOnlyNamedKeyRolesOfTheirRows();
    void aDestroyedHolderGivesBackWhatItStillHolds();
    void checkInWarnsOnlyForAHeldIdPastZero();
    void destroyedVaultWarnsForHeldObjectsInIdOrder();
    void sparesAreReusedAndTakeTheirRowsValuesAgain();
    void sparesGoWithTheirRowsAndPastTheLimit_data();
    void sparesGoWithTheirRowsAndPastTheLimit();
    void debugLogReportsWhatTheLiveObjectsOfChangedRowsHold_data();
    void debugLogReportsWhatTheLiveObjectsOfChangedRowsHold();

private:
    // Declared before the tester that watches it: members are destroyed in reverse order, so the
    // tester goes first here too.
    std::unique_ptr<QSListModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    // Not owned through this pointer: the vault goes when the model does, unless a test deletes it
    // earlier.
    K7V::UiModelObjectVault *m_vault = nullptr;
};

void TestUiModelObjectVault::init()
{
    m_model = std::make_unique<QSListModel>(s_szUuid, nullptr);
    // In Fatal mode an inconsistent model signal aborts the run, so a vault failure cannot be
    // blamed on a model that reported its changes wrongly.
    m_tester = std::make_unique<QAbstractItemModelTester>(m_model.get(),
                                                          QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Row index, id number and level all agree: index 3 holds "r3", "Name 3" and level 3. Tests
    // depend on this when they remove or edit rows by index.
    for (int i = 0; i < 7; ++i)
        m_model->append(Row(QStringLiteral("r%1").arg(i), QStringLiteral("Name %1").arg(i), i));
    m_vault = new K7V::UiModelObjectVault(m_model.get(), {s_szUuid, "name", "level"}, s_szUuid);
    // Installed last, so messages from filling the model and building the vault are not recorded.
    LogCapture::Install();
}

void TestUiModelObjectVault::cleanup()
{
    // Objects a test left held warn as the vault goes; that is tested on its own below.
    m_tester.reset();
    // Takes the vault with it, which is why the tester had to go first and the log capture stays
    // until afterwards.
    m_model.reset();
    LogCapture::Remove();
}

// Three check-outs of one id must need three check-ins. The count is checked from both sides:
// still active after the second check-in, released by the third.
void TestUiModelObjectVault::holdersShareOneObjectUntilTheLastCheckIn()
{
    QObject *first = m_vault->CheckOut("r1");
    QCOMPARE(m_vault->CheckOut("r1"), first);
    QCOMPARE(m_vault->CheckOut("r1")->parent(), m_vault);
    // C++ ownership keeps a JavaScript engine from garbage collecting an object the vault still
    // manages.
    QCOMPARE(QJSEngine::objectOwnership(first), QJSEngine::CppOwnership);
    QCOMPARE(Live(first)->value("name").toString(), "Name 1");
    QCOMPARE(Live(first)->value("level").toInt(), 1);
    QVERIFY(!Live(first)->contains("secret"));
    QCOMPARE(Live(first)->value("dataVaultId").toString(), "r1");

    QPointer<QObject> held(first);
    m_vault->CheckIn("r1");
    m_vault->CheckIn("r1");
    QVERIFY(Live(held)->IsActive());
    m_vault->CheckIn("r1");
    QVERIFY(held); // deleted on a later pass, so a holder can still read it while it goes
    // The released object still exists here, so the right-hand side is false and the new check-out
    // has to return a different object. One that is waiting for deletion must not be handed out
    // again.
    QVERIFY(m_vault->CheckOut("r1") != first || !held);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!held);
    QVERIFY(Warnings().isEmpty());
}

void TestUiModelObjectVault::idWithoutARowGivesOnlyItsId_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("empty id") << "";
    QTest::newRow("no such row") << "r99";
}

void TestUiModelObjectVault::idWithoutARowGivesOnlyItsId()
{
    QFETCH(QString, id);
    auto *live = Live(m_vault->CheckOut(id));
    // With no row ever seen, the other keys are absent altogether. An object whose row was removed
    // differs: it keeps its keys, with invalid values.
    QCOMPARE(live->keys(), QStringList{"dataVaultId"});
    QCOMPARE(live->value("dataVaultId").toString(), id);

    // It fills as soon as such a row arrives.
    m_model->append(Row(id, "Late", 42));
    QCOMPARE(live->value("name").toString(), "Late");
    QCOMPARE(live->value("level").toInt(), 42);
}

void TestUiModelObjectVault::removedRowEmptiesTheObjectAndReinsertionFillsIt()
{
    auto *live = Live(m_vault->CheckOut("r3"));
    m_model->remove(3);
    QCOMPARE(live->value("dataVaultId").toString(), "r3");
    // The key stays while its value turns invalid, so a reader of the object sees the value go
    // rather than the key vanish.
    QVERIFY(live->contains("name"));
    QVERIFY(!live->value("name").isValid());
    QVERIFY(!live->value("level").isValid());
    QVERIFY(live->IsActive());
    QCOMPARE(m_vault->CheckOut("r3"), live);

    // The row comes back at index 0 instead of 3, which shows that the object is matched by id and
    // not by position.
    m_model->insert(0, Row("r3", "Back", 33));
    QCOMPARE(live->value("name").toString(), "Back");
    QCOMPARE(live->value("level").toInt(), 33);
}

// Another session replaces every row at once: an object whose id is among the new rows shows the
// new row, any other is emptied.
void TestUiModelObjectVault::replacedRowsRefillOrEmptyTheObjects()
{
    auto *kept = Live(m_vault->CheckOut("r2"));
    auto *gone = Live(m_vault->CheckOut("r5"));
    m_model->setStorage({Row("r2", "New two", 20), Row("r8", "Eight", 8)});
    QCOMPARE(kept->value("name").toString(), "New two");
    QCOMPARE(kept->value("level").toInt(), 20);
    QCOMPARE(gone->value("dataVaultId").toString(), "r5");
    QVERIFY(!gone->value("name").isValid());
    QVERIFY(!gone->value("level").isValid());
    QVERIFY(gone->IsActive());
}

// The model is made to differ from what it reports, so each value shows whether the vault read it
// because it was told to. Rows 1 and 6 sit just outside the reported range and would expose an
// off-by-one at either end.
void TestUiModelObjectVault::dataChangesTouchOnlyNamedKeyRolesOfTheirRows()
{
    QList<K7V::DeviceLiveData *> live;
    for (int i = 0; i < 7; ++i)
        live.append(Live(m_vault->CheckOut(QStringLiteral("r%1").arg(i))));

    // Change name, level and a non-key item of rows 1 to 6 without telling anyone, then report
    // rows 2 to 5 for "name" and the non-key item only.
    {
        // With signals blocked the model stores the new values and the vault hears nothing, so the
        // live objects keep the old ones until the hand-made report.
        QSignalBlocker blocker(m_model.get());
        for (int row = 1; row <= 6; ++row)
            m_model->setProperties(row, {{"name", "New"}, {"level", 100}, {"secret", "changed"}});
    }
    const int nameRole = m_model->getRole("name");
    const int secretRole = m_model->getRole("secret");
    emit m_model->dataChanged(m_model->index(2), m_model->index(5), {secretRole, nameRole});

    for (int row = 0; row < 7; ++row)
    {
        const bool bReported = row >= 2 && row <= 5;
        QCOMPARE(live[row]->value("name").toString(), bReported ? "New" : QStringLiteral("Name %1").arg(row));
        // The model now holds level 100 for rows 1 to 6, but level was not among the reported
        // roles, so row 3, for example, must still show 3.
        QCOMPARE(live[row]->value("level").toInt(), row);
        QVERIFY(!live[row]->contains("secret"));
    }

    // A report without roles, or with none of the keys, changes nothing.
    emit m_model->dataChanged(m_model->index(0), m_model->index(6), {});
    emit m_model->dataChanged(m_model->index(0), m_model->index(6), {secretRole});
    // Row 1 has been "New" in the model since the blocked edit, so the old name proves that
    // neither report caused a re-read. Qt lets an empty role list mean that all roles changed; the
    // vault does not act on it.
    QCOMPARE(live[1]->value("name").toString(), "Name 1");

    // An ordinary edit reaches the object.
    m_model->setProperty(0, "level", 7);
    QCOMPARE(live[0]->value("level").toInt(), 7);
}

// Check-outs are counted per holder. Here holder has r1 once, r2 twice and r3 once, and other has
// r3 once. Destroying holder returns both counts of r2 and its one of r3, so r2 goes while r3
// lives on until other is destroyed.
void TestUiModelObjectVault::aDestroyedHolderGivesBackWhatItStillHolds()
{
    auto holder = std::make_unique<QObject>();
    auto other = std::make_unique<QObject>();
    QPointer<QObject> moved = m_vault->CheckOut("r1", holder.get());
    QPointer<QObject> twice = m_vault->CheckOut("r2", holder.get());
    m_vault->CheckOut("r2", holder.get());
    QPointer<QObject> shared = m_vault->CheckOut("r3", holder.get());
    m_vault->CheckOut("r3", other.get());
    // A check-in names the holder: one by another holder, or of an id it does not hold, is ignored.
    m_vault->CheckIn("r2", other.get());
    m_vault->CheckIn("r4", holder.get());
    m_vault->CheckIn("r1", holder.get());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!moved);
    QVERIFY(Live(twice)->IsActive());

    holder.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!twice);
    QVERIFY(shared);
    QVERIFY(Live(shared)->IsActive());
    other.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!shared);
    QVERIFY(Warnings().isEmpty());
}

void TestUiModelObjectVault::checkInWarnsOnlyForAHeldIdPastZero()
{
    m_vault->CheckIn("never");
    QVERIFY(LogCapture::Raw().isEmpty());

    // Made directly, without a vault, because the warning comes from the object's own count: one
    // check-out, a check-in to zero, then one too many.
    K7V::DeviceLiveData live("x1", nullptr);
    live.CheckOut();
    live.CheckIn();
    live.CheckIn();
    QVERIFY(!live.IsActive());
    QCOMPARE(Warnings(), QStringList{R"("Attempting to check-in an inactive live data model." :  "x1")"});
}

void TestUiModelObjectVault::destroyedVaultWarnsForHeldObjectsInIdOrder()
{
    // Checked out as r5 before r2, yet the warnings must come as r2, r5, so the order follows the
    // ids. r4 was given back and must not be mentioned.
    QPointer<QObject> b = m_vault->CheckOut("r5");
    QPointer<QObject> a = m_vault->CheckOut("r2");
    m_vault->CheckOut("r4");
    m_vault->CheckIn("r4");
    delete m_vault;
    QCOMPARE(Warnings(),
             (QStringList{R"(The live data object with id ' "r2" ' is being deleted while still active.)",
                          R"(The live data object with id ' "r5" ' is being deleted while still active.)"}));
    // No deferred deletion is flushed here: held objects go together with the vault, at once.
    QVERIFY(!a);
    QVERIFY(!b);
}

// With a spare limit a released object of an existing row is kept and comes back with its row's
// values of now, though it missed the changes made while no one held it.
void TestUiModelObjectVault::sparesAreReusedAndTakeTheirRowsValuesAgain()
{
    m_vault->SetSpareLimit(2);
    auto holder = std::make_unique<QObject>();
    QPointer<K7V::DeviceLiveData> first = Live(m_vault->CheckOut("r1", holder.get()));
    m_vault->CheckIn("r1", holder.get());
    // Without a spare limit this flush would delete the released object; with one it must survive,
    // inactive.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first);
    QVERIFY(!first->IsActive());

    m_model->setProperties(1, {{"name", "Renamed"}, {"level", 11}});
    QSignalSpy updated(first.data(), &K7V::DeviceLiveData::valuesUpdated);
    QCOMPARE(Live(m_vault->CheckOut("r1")), first.data());
    QVERIFY(first->IsActive());
    QCOMPARE(first->value("name").toString(), "Renamed");
    QCOMPARE(first->value("level").toInt(), 11);
    QCOMPARE(first->value("dataVaultId").toString(), "r1");
    QVERIFY(!first->contains("secret"));
    // Two values changed while the object was a spare, but taking it out again announces them in a
    // single update.
    QCOMPARE(updated.count(), 1);
    // Held again, it follows its row as before.
    m_model->setProperty(1, "level", 12);
    QCOMPARE(first->value("level").toInt(), 12);

    // An id without a row is never kept.
    QPointer<QObject> rowless = m_vault->CheckOut("r99");
    m_vault->CheckIn("r99");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!rowless);

    // The holder that goes gives back what it held: kept as a spare, as a check-in is.
    m_vault->CheckIn("r1");
    holder.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first);
    QVERIFY(!first->IsActive());
    QVERIFY(Warnings().isEmpty());
}

void TestUiModelObjectVault::sparesGoWithTheirRowsAndPastTheLimit_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("kept");
    // r1, r2 and r3 are released in that order with a limit of 3; then:
    QTest::newRow("nothing") << "" << QStringList{"r1", "r2", "r3"};
    QTest::newRow("a fourth released: the longest released goes") << "fourth" << QStringList{"r2", "r3", "r4"};
    QTest::newRow("the limit lowered") << "lower" << QStringList{"r3"};
    QTest::newRow("no limit") << "none" << QStringList{};
    QTest::newRow("a spare's row removed") << "remove" << QStringList{"r1", "r3"};
    // Unlike a held object, which is refilled when its id is among the new rows, a spare is
    // dropped on replacement even though r2 is there again.
    QTest::newRow("the rows replaced, its row among them") << "replace" << QStringList{};
    QTest::newRow("all rows cleared") << "clear" << QStringList{};
    QTest::newRow("one checked out again") << "again" << QStringList{"r1", "r3"};
}

// A spare never outlives its row, and the spares are bounded.
void TestUiModelObjectVault::sparesGoWithTheirRowsAndPastTheLimit()
{
    QFETCH(QString, change);
    QFETCH(QStringList, kept);
    m_vault->SetSpareLimit(3);
    QMap<QString, QPointer<QObject>> objects;
    // r4 stays checked out at first, so it counts as a spare only in the case that releases it.
    for (const QString id : {"r1", "r2", "r3", "r4"})
        objects.insert(id, m_vault->CheckOut(id));
    for (const QString id : {"r1", "r2", "r3"})
        m_vault->CheckIn(id);
    QObject *again = nullptr;
    if (change == "fourth")
        m_vault->CheckIn("r4");
    else if (change == "lower")
        m_vault->SetSpareLimit(1);
    else if (change == "none")
        m_vault->SetSpareLimit(0);
    else if (change == "remove")
        m_model->remove(2);
    else if (change == "replace")
        m_model->setStorage({Row("r2", "New two", 20)});
    else if (change == "clear")
        m_model->clear();
    else if (change == "again")
        again = m_vault->CheckOut("r2");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QStringList spares;
    // A spare is an object that still exists but is not active. QMap iterates in key order, so the
    // result can be compared with the id-ordered expected lists.
    for (auto it = objects.cbegin(); it != objects.cend(); ++it)
    {
        if (it.value() && !Live(it.value())->IsActive())
            spares.append(it.key());
    }
    QCOMPARE(spares, kept);
    if (again)
    {
        QCOMPARE(again, objects.value("r2").data());
        // Released once more, it is kept again, as the latest.
        m_vault->CheckIn("r2");
        // The release order is now r1, r3, r2, r4. With a limit of 3 the oldest, r1, is dropped;
        // had r2 kept its former place, r1 would still go but r3 would no longer be newer than it.
        m_vault->CheckIn("r4");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!objects.value("r1"));
        QVERIFY(objects.value("r3") && objects.value("r2") && objects.value("r4"));
    }
    // The vault held on to nothing more: whatever is left goes with it, without a warning.
    for (const auto &object : std::as_const(objects))
    {
        // Objects still held would warn when the vault is deleted, so they are given back first.
        if (object && Live(object)->IsActive())
            m_vault->CheckIn(Live(object)->GetUuid());
    }
    delete m_vault;
    m_vault = nullptr;
    for (const auto &object : std::as_const(objects))
        QVERIFY(!object);
    QVERIFY(Warnings().isEmpty());
}

void TestUiModelObjectVault::debugLogReportsWhatTheLiveObjectsOfChangedRowsHold_data()
{
    QTest::addColumn<bool>("bEnabled");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("expected");
    // The line starts with the vault's object name and lists the key roles in alphabetical order,
    // without "secret" and without "dataVaultId".
    const QString nine = R"(vault: the live object of 'r9' holds {"level":9,"modelUuid":"r9","name":"Nine"})";
    QTest::newRow("a row arrives") << true << "append" << QStringList{nine};
    QTest::newRow("a row changes")
        << true << "edit"
        << QStringList{R"(vault: the live object of 'r1' holds {"level":1,"modelUuid":"r1","name":"One"})"};
    QTest::newRow("the rows are replaced")
        << true << "replace"
        << QStringList{nine, R"(vault: the live object of 'r2' holds {"level":20,"modelUuid":"r2","name":"Two"})"};
    QTest::newRow("not asked for") << false << "append" << QStringList{};
}

// Every row that arrives or changes reports what a live object of it holds, whether or not one is held.
void TestUiModelObjectVault::debugLogReportsWhatTheLiveObjectsOfChangedRowsHold()
{
    // Nothing is checked out in this test, so the reports cannot depend on an existing live
    // object.
    QFETCH(bool, bEnabled);
    QFETCH(QString, change);
    QFETCH(QStringList, expected);
    m_vault->setObjectName("vault");
    QLoggingCategory::setFilterRules(QStringLiteral("tessaphon.livedata.debug=%1").arg(bEnabled ? "true" : "false"));
    if (change == "append")
        m_model->append(Row("r9", "Nine", 9));
    else if (change == "edit")
        m_model->setProperty(1, "name", "One");
    else
        m_model->setStorage({Row("r9", "Nine", 9), Row("r2", "Two", 20)});
    // Filter rules are global to the process, and a failing QCOMPARE returns at once, so they are
    // reset before the comparison to keep them from reaching later tests.
    QLoggingCategory::setFilterRules(QString());
    QCOMPARE(DebugLines(), expected);
}

// Creates a QCoreApplication, so the tests need no display. The moc output is included after it
// because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestUiModelObjectVault)
#include "tst_uimodelobjectvault.moc"
