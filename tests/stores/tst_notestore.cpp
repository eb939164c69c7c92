/*
 * Drives NoteStore by dispatched actions and by direct calls, and checks that its inventory, its
 * list model and the captured warnings agree. The table test starts each row from the same single
 * note, runs the row's actions and compares text, pin, stamp and row count. The other tests take
 * notes through the saved form and through a workbook into a second store that already holds a
 * different note, which shows that loading replaces and does not merge. Log capture is installed
 * around each test, since the warnings are part of what is expected.
 */
#include "LogCapture.h"
#include "NoteStore.h"
#include "StoreTestSupport.h"
#include "UtilsExcel.h"

#include <QJSEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using K7V::NoteStore;
using StoreTestLog::Warning;
using StoreTestLog::Warnings;
using StoreTestSupport::Dispatch;
using StoreTestSupport::RoleValue;
using TestSupport::LogCapture;

namespace
{
// This spelling is a key: the saved form and the workbook's sheet carry it as it stands.
const QString s_szTx = QStringLiteral("transmiterNoteInventory");
// Years before any run, so a kept stamp cannot be mistaken for a renewed one.
const QDateTime s_oldStamp(QDate(2001, 2, 3), QTime(4, 5, 6));

/// How the test finds a note's "lastUpdate" after the actions.
enum class Stamp_e
{
    None,    // no value
    Kept,    // the stamp the note had before
    Renewed, // a stamp taken during the test
};
} // namespace

// A data table column takes only types declared to Qt's meta-type system. The macro specialises a
// Qt template, so it stands outside the unnamed namespace.
Q_DECLARE_METATYPE(Stamp_e)

class TestNoteStore : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around each data row as well, and cleanup also after a failed
    // check.
    void init() { LogCapture::Install(); }
    void cleanup() { LogCapture::Remove(); }

    void edgeCases_data();
    void edgeCases();
    void savedFormRoundTripsAndRefusesAnotherVersion();
    void spreadsheetRoundTripKeepsNotesAndAFailedReadChangesNothing();
};

void TestNoteStore::edgeCases_data()
{
    // The values of each row follow the order of these columns, and edgeCases fetches them by the
    // same names and types.
    QTest::addColumn<QStringList>("actions");
    // The note examined after the actions, which need not be the one they name: the row that
    // removes "tx9" looks at "tx1".
    QTest::addColumn<QString>("noteId");
    // An invalid text: the note does not exist.
    QTest::addColumn<QVariant>("text");
    QTest::addColumn<bool>("bPinned");
    QTest::addColumn<Stamp_e>("stamp");
    // Expected of both the list model and the inventory.
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<QStringList>("warnings");

    // The store holds the note "tx1" with the text "hello", not pinned, stamped long ago.
    const QString set =
        QStringLiteral("NoteConfigSetRequest|{noteInventory: '%1', noteId: '%2', szItem: '%3', value: %4}");
    // The arguments are JavaScript object literals. The last placeholder, here and in the set
    // request, has no quotes of its own, so the row supplies them: "'Lead'" gives value: 'Lead',
    // and "true" stays a boolean.
    const QString add = QStringLiteral("AddNoteToInventory|{noteInventory: '%1', noteId: '%2', noteData: %3}");
    const QString remove = QStringLiteral("RemoveNoteFromInventory|{noteInventory: '%1', noteId: '%2'}");
    const QString sInvalidInventory = QStringLiteral("Invalid note inventory");

    QTest::newRow("text for a transmitter without a note creates it")
        << QStringList{set.arg(s_szTx, "tx2", "text", "'Lead'")} << "tx2" << QVariant("Lead") << false
        << Stamp_e::Renewed << 2 << QStringList();
    QTest::newRow("the same text again changes nothing")
        << QStringList{set.arg(s_szTx, "tx1", "text", "'hello'")} << "tx1" << QVariant("hello") << false
        << Stamp_e::Kept << 1 << QStringList();
    QTest::newRow("a new text renews the stamp")
        << QStringList{set.arg(s_szTx, "tx1", "text", "'changed'")} << "tx1" << QVariant("changed") << false
        << Stamp_e::Renewed << 1 << QStringList();
    // Only a change of text renews the stamp; the pin leaves it alone.
    QTest::newRow("pinning keeps the stamp") << QStringList{set.arg(s_szTx, "tx1", "pinned", "true")} << "tx1"
                                             << QVariant("hello") << true << Stamp_e::Kept << 1 << QStringList();
    // The expected text is an empty string, which is a valid QVariant and so means that the note
    // exists. QVariant() would mean that it does not.
    QTest::newRow("pinning a missing note creates it without a stamp")
        << QStringList{set.arg(s_szTx, "tx2", "pinned", "true")} << "tx2" << QVariant("") << true << Stamp_e::None << 2
        << QStringList();
    // Written out by hand because the template always includes a value.
    QTest::newRow("a request without value does nothing")
        << QStringList{"NoteConfigSetRequest|{noteInventory: '" + s_szTx + "', noteId: 'tx1', szItem: 'text'}"} << "tx1"
        << QVariant("hello") << false << Stamp_e::Kept << 1 << QStringList();
    // A note added with its data gets no stamp, unlike one created by setting its text.
    QTest::newRow("adding a note") << QStringList{add.arg(s_szTx, "tx2", "{text: 'Bass', pinned: true}")} << "tx2"
                                   << QVariant("Bass") << true << Stamp_e::None << 2 << QStringList();
    QTest::newRow("adding with an empty id")
        << QStringList{add.arg(s_szTx, "", "{text: 'x'}")} << "" << QVariant() << false << Stamp_e::None << 1
        << QStringList{Warning("Failed to add note", "Invalid note id")};
    // The refused note changes nothing in the existing one: text, pin and stamp stay.
    QTest::newRow("adding an id that has a note")
        << QStringList{add.arg(s_szTx, "tx1", "{text: 'other'}")} << "tx1" << QVariant("hello") << false
        << Stamp_e::Kept << 1 << QStringList{Warning("Failed to add note", "A note with the same ID already exists")};
    QTest::newRow("adding to another inventory")
        << QStringList{add.arg("receiverNoteInventory", "tx2", "{text: 'x'}")} << "tx2" << QVariant() << false
        << Stamp_e::None << 1 << QStringList{Warning("Failed to add note", sInvalidInventory)};
    QTest::newRow("setting in another inventory")
        << QStringList{set.arg("receiverNoteInventory", "tx1", "text", "'x'")} << "tx1" << QVariant("hello") << false
        << Stamp_e::Kept << 1 << QStringList{Warning("Failed to config set note", sInvalidInventory)};
    QTest::newRow("removing from another inventory")
        << QStringList{remove.arg("receiverNoteInventory", "tx1")} << "tx1" << QVariant("hello") << false
        << Stamp_e::Kept << 1 << QStringList{Warning("Failed to remove note", sInvalidInventory)};
    // Setting a value on a missing note goes on to add it, so the warning is the one for adding.
    QTest::newRow("text for an empty id creates nothing")
        << QStringList{set.arg(s_szTx, "", "text", "'x'")} << "" << QVariant() << false << Stamp_e::None << 1
        << QStringList{Warning("Failed to add note", "Invalid note id")};
    QTest::newRow("removing a note") << QStringList{remove.arg(s_szTx, "tx1")} << "tx1" << QVariant() << false
                                     << Stamp_e::None << 0 << QStringList();
    QTest::newRow("removing an unknown note")
        << QStringList{remove.arg(s_szTx, "tx9")} << "tx1" << QVariant("hello") << false << Stamp_e::Kept << 1
        << QStringList{Warning("Inventory ID not found", "tx9")};
    // Nothing follows the bar, so the clear action gets an empty argument. The note added first
    // shows that more than one is removed.
    QTest::newRow("clearing removes every note and row")
        << QStringList{add.arg(s_szTx, "tx2", "{}"), "ClearNoteInventory|"} << "tx1" << QVariant() << false
        << Stamp_e::None << 0 << QStringList();
}

void TestNoteStore::edgeCases()
{
    QFETCH(QStringList, actions);
    QFETCH(QString, noteId);
    QFETCH(QVariant, text);
    QFETCH(bool, bPinned);
    QFETCH(Stamp_e, stamp);
    QFETCH(int, rowCount);
    QFETCH(QStringList, warnings);

    QJSEngine engine;
    NoteStore store(nullptr);
    store.AddNote(s_szTx, "tx1", {{"text", "hello"}, {"lastUpdate", s_oldStamp}});
    auto *inventory = store.GetInventory(s_szTx);
    // Confirms that a stamp given with the data is stored as it is; the rows that expect a kept
    // stamp rest on this.
    QCOMPARE(inventory->GetItemValue("tx1", "lastUpdate").toDateTime(), s_oldStamp);
    // The second of slack lets a stamp cut to whole seconds pass: one of 12:00:00.000 taken at
    // 12:00:00.900 is still later than 11:59:59.900.
    const QDateTime started = QDateTime::currentDateTime().addSecs(-1);
    // Drops whatever the setup logged, so that the list holds only warnings from the actions.
    LogCapture::Clear();

    for (const QString &action : actions)
    {
        // Splits at the first bar only, so the argument may contain bars itself.
        const qsizetype nBar = action.indexOf('|');
        QVERIFY(Dispatch(&store, engine, action.left(nBar), action.mid(nBar + 1)));
    }

    QCOMPARE(Warnings(), warnings);
    QSListModel *model = store.GetTxNoteInventoryModel();
    QCOMPARE(model->count(), rowCount);
    QCOMPARE(inventory->Size(), rowCount);
    // The row is found by the note id in "modelUuid"; a negative index means that there is none.
    const int nRow = model->indexOf("modelUuid", noteId);
    QCOMPARE(inventory->Contains(noteId), text.isValid());
    QCOMPARE(nRow >= 0, text.isValid());
    // A note that must not exist has no values to compare.
    if (!text.isValid())
        return;
    const QVariantMap row = model->get(nRow);
    QCOMPARE(inventory->GetItemValue(noteId, "text"), text);
    QCOMPARE(RoleValue(row, "text"), text);
    QCOMPARE(inventory->GetItemValue(noteId, "pinned").toBool(), bPinned);
    QCOMPARE(RoleValue(row, "pinned").toBool(), bPinned);
    const QVariant lastUpdate = inventory->GetItemValue(noteId, "lastUpdate");
    // The row must carry the same stamp as the inventory, so the checks below hold for both.
    QCOMPARE(RoleValue(row, "lastUpdate"), lastUpdate);
    switch (stamp)
    {
    case Stamp_e::None:
        QVERIFY(lastUpdate.isNull());
        break;
    case Stamp_e::Kept:
        QCOMPARE(lastUpdate.toDateTime(), s_oldStamp);
        break;
    case Stamp_e::Renewed:
        QVERIFY2(lastUpdate.toDateTime() >= started && lastUpdate.toDateTime() <= QDateTime::currentDateTime(),
                 qPrintable(lastUpdate.toDateTime().toString(Qt::ISODateWithMs)));
        break;
    }
}

void TestNoteStore::savedFormRoundTripsAndRefusesAnotherVersion()
{
    NoteStore store(nullptr);
    const QVariantMap empty = store.Dehydrate().toMap();
    // Even an empty store saves both keys: its own entry, which holds the version, and the
    // inventory.
    QCOMPARE(empty.keys(), (QStringList{"NoteStore", s_szTx}));
    QCOMPARE(empty.value(s_szTx).toMap(), QVariantMap());

    QSignalSpy changed(&store, &K7V::Store::hydratableDataChanged);
    store.NoteConfigSetRequest(s_szTx, "tx1", "text", "Lead");
    store.NoteConfigSetRequest(s_szTx, "tx2", "pinned", true);
    // At least two, since one request may announce more than one change.
    QVERIFY(changed.count() >= 2);
    const QVariantMap saved = store.Dehydrate().toMap();

    NoteStore restored(nullptr);
    // This note must be gone after Rehydrate; the equal saved form and the count of 2 show it.
    restored.AddNote(s_szTx, "old", {});
    QVERIFY(restored.Rehydrate(saved));
    QCOMPARE(restored.Dehydrate().toMap(), saved);
    QCOMPARE(restored.GetTxNoteInventoryModel()->count(), 2);

    // Each value() and toMap() gives a copy, so the changed version has to be put back level by
    // level, from the leaf to the outer map.
    QVariantMap otherVersion = saved;
    QVariantMap storeEntry = otherVersion.value("NoteStore").toMap();
    QVariantMap versionLeaf = storeEntry.value("storeVersion").toMap();
    versionLeaf.insert("value", 2);
    storeEntry.insert("storeVersion", versionLeaf);
    otherVersion.insert("NoteStore", storeEntry);
    QVERIFY(!restored.Rehydrate(otherVersion));
    // Refused data still empties the store: the two notes restored before are gone. A failed
    // workbook import, by contrast, keeps them.
    QCOMPARE(restored.GetTxNoteInventoryModel()->count(), 0);
    QCOMPARE(Warnings(), QStringList{Warning("Failed to rehydrate store: Store version mismatch", "1")});
}

void TestNoteStore::spreadsheetRoundTripKeepsNotesAndAFailedReadChangesNothing()
{
    QTemporaryDir dir;
    const QString sPath = dir.filePath("notes.xlsx");
    NoteStore store(nullptr);
    // An empty inventory writes no file.
    store.ExportInventoryToExcel(s_szTx, sPath, {});
    QVERIFY(!QFileInfo::exists(sPath));
    store.AddNote(s_szTx, "tx1", {{"text", "Lead"}, {"pinned", true}});
    store.NoteConfigSetRequest(s_szTx, "tx2", "text", "Bass");
    // The list names the inventories to export. This one leaves the notes out, so again no file
    // appears although there are notes now.
    store.ExportInventoryToExcel(s_szTx, sPath, {"channelInventory"});
    QVERIFY(!QFileInfo::exists(sPath));
    store.ExportInventoryToExcel(s_szTx, sPath, {s_szTx});
    QCOMPARE(K7V::Utils::GetExcelFileSheetsNames(sPath), QStringList{s_szTx});

    NoteStore imported(nullptr);
    imported.AddNote(s_szTx, "other", {{"text", "replaced"}});
    // With an empty list the import still reads the sheet.
    imported.ImportNoteInventoryFromExcel(s_szTx, sPath, {});
    QCOMPARE(imported.GetInventory(s_szTx)->GetItemIds(), (QStringList{"tx1", "tx2"}));
    QCOMPARE(imported.GetInventory(s_szTx)->GetItemValue("tx1", "text"), QVariant("Lead"));
    QCOMPARE(imported.GetInventory(s_szTx)->GetItemValue("tx1", "pinned"), QVariant(true));
    QCOMPARE(imported.GetInventory(s_szTx)->GetItemValue("tx2", "text"), QVariant("Bass"));
    QCOMPARE(imported.GetTxNoteInventoryModel()->count(), 2);
    QCOMPARE(Warnings(), QStringList());

    // The file is missing, so the notes stay as they were and one warning is logged.
    imported.ImportNoteInventoryFromExcel(s_szTx, dir.filePath("missing.xlsx"), {});
    QCOMPARE(imported.GetInventory(s_szTx)->GetItemIds(), (QStringList{"tx1", "tx2"}));
    QCOMPARE(Warnings(), QStringList{Warning("[WRN] File not exist - " + dir.filePath("missing.xlsx"))});
}

// The test runs on a QCoreApplication and needs no display.
QTEST_GUILESS_MAIN(TestNoteStore)
#include "tst_notestore.moc"
