/*
 * Checks the frequency store from several sides: messages dispatched to it by action name, signals
 * emitted through a bound action creator, its saved form, and workbook export and import. Messages
 * are written as script text and evaluated with a script engine before they reach the store. Most
 * checks go through Frequencies(), which compares the row model with the inventory before it
 * returns the values. Warnings are captured afresh for each test and compared as whole lists, so
 * an unexpected warning fails a test just as a missing one does. The data functions supply the
 * rows for the test function of the same name.
 */
#include "AppActionCreator.h"
#include "FrequencyStore.h"
#include "LogCapture.h"
#include "StoreTestSupport.h"
#include "UtilsExcel.h"
#include "WorkbookTestSupport.h"

#include <QJsonArray>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <algorithm>

using K7V::FrequencyStore;
using StoreTestLog::Warning;
using StoreTestLog::Warnings;
using StoreTestSupport::Dispatch;
using StoreTestSupport::RoleValue;
using TestSupport::LogCapture;

namespace
{
// Both refusals share the first text and differ only in the reason, so a test can tell a duplicate
// from unusable data.
const QString s_szDuplicate = Warning("Failed to add frequency", "An entry with the same frequency already exists");
const QString s_szNoData = Warning("Failed to add frequency", "No frequency data found");

/// The frequencies of the rows, ascending; also checks that each row mirrors its record.
QList<double> Frequencies(FrequencyStore &store)
{
    QList<double> values;
    QSListModel *model = store.GetFrequencyInventoryModel();
    for (int i = 0; i < model->count(); ++i)
    {
        const QVariantMap row = model->get(i);
        const QString id = row.value("modelUuid").toString();
        // A mismatch gives the single value -1.0, which none of the expected lists contains, so
        // the caller's comparison fails.
        if (RoleValue(row, "frequency") != store.GetInventory()->GetItemValue(id, "frequency") ||
            RoleValue(row, "id") != id)
            return {-1.0};
        values.append(RoleValue(row, "frequency").toDouble());
    }
    // Sorting lets the tests write their expected lists in ascending order whatever the row order
    // is.
    std::sort(values.begin(), values.end());
    return values;
}

// The import and export messages carry a URL, not a path; the store ignores one that does not name
// a local file.
QString FileUrl(const QString &sPath)
{
    return QUrl::fromLocalFile(sPath).toString();
}
} // namespace

class TestFrequencyStore : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() around each test function and each data row, so warnings
    // from one row cannot show up in the next.
    void init() { LogCapture::Install(); }
    void cleanup() { LogCapture::Remove(); }

    void addingFrequencies_data();
    void addingFrequencies();
    void actionsReachTheStoreThroughTheCreator();
    void savedFormRoundTripsAndRefusesAnotherVersion();
    void exportIsReadByOpenpyxlAndImportedBack();
    void importReplacesTheListOnlyAfterAGoodRead_data();
    void importReplacesTheListOnlyAfterAGoodRead();
    void storeConfigRequestsOfThisStoreOnly();
};

void TestFrequencyStore::addingFrequencies_data()
{
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QList<double>>("frequencies");
    QTest::addColumn<QStringList>("warnings");

    // The second message is still dispatched successfully; the refusal shows only in the warning
    // and in the single remaining value.
    QTest::newRow("the same frequency twice gives one row")
        << QStringList{"{frequencyData: {frequency: 470.125}}", "{frequencyData: {frequency: 470.125}}"}
        << QList<double>{470.125} << QStringList{s_szDuplicate};
    // The two values differ by 0.0001 and both stay, so the duplicate check must be exact.
    // Rounding to three decimals would merge them.
    QTest::newRow("no tolerance in the comparison")
        << QStringList{"{frequencyData: {frequency: 470.125}}", "{frequencyData: {frequency: 470.1251}}"}
        << QList<double>{470.125, 470.1251} << QStringList();
    QTest::newRow("empty map") << QStringList{"{frequencyData: {}}"} << QList<double>{} << QStringList{s_szNoData};
    QTest::newRow("text that is no number")
        << QStringList{"{frequencyData: {frequency: 'abc'}}"} << QList<double>{} << QStringList{s_szNoData};
    // NaN, like -Infinity in the next row, has no JSON form, so these messages have to be script
    // text.
    QTest::newRow("NaN") << QStringList{"{frequencyData: {frequency: NaN}}"} << QList<double>{}
                         << QStringList{s_szNoData};
    QTest::newRow("infinity") << QStringList{"{frequencyData: {frequency: -Infinity}}"} << QList<double>{}
                              << QStringList{s_szNoData};
    QTest::newRow("null") << QStringList{"{frequencyData: {frequency: null}}"} << QList<double>{}
                          << QStringList{s_szNoData};
    QTest::newRow("frequency data that is no object")
        << QStringList{"{frequencyData: 470.125}"} << QList<double>{} << QStringList{s_szNoData};
    // Text is accepted when it converts to a number: '512.5' is stored as 512.5, whereas 'abc'
    // above is refused.
    QTest::newRow("number as text") << QStringList{"{frequencyData: {frequency: '512.5'}}"} << QList<double>{512.5}
                                    << QStringList();
    // The unknown key does not block the entry: 606 is added, and only "label" is reported.
    QTest::newRow("another key is reported and skipped")
        << QStringList{"{frequencyData: {frequency: 606, label: 'A1'}}"} << QList<double>{606.0}
        << QStringList{Warning("Inventory ID not found", "label")};
    // A message without the frequencyData key, or with no text at all, is passed over silently.
    // This differs from the empty map above, where the key is present but holds nothing usable and
    // a warning follows.
    QTest::newRow("message without frequency data") << QStringList{"{}", ""} << QList<double>{} << QStringList();
}

void TestFrequencyStore::addingFrequencies()
{
    QFETCH(QStringList, messages);
    QFETCH(QList<double>, frequencies);
    QFETCH(QStringList, warnings);

    QJSEngine engine;
    FrequencyStore store(nullptr);
    // The spy has to exist before the first message, since it records only signals emitted after
    // its creation.
    QSignalSpy changed(&store, &K7V::Store::hydratableDataChanged);
    for (const QString &message : messages)
        QVERIFY(Dispatch(&store, engine, "AddFreqToInventory", message));
    QCOMPARE(Frequencies(store), frequencies);
    QCOMPARE(store.GetInventory()->Size(), frequencies.size());
    // One change signal per accepted frequency: in the duplicate row two messages are sent but one
    // signal is expected, so a refused entry must not announce a change.
    QCOMPARE(changed.count(), frequencies.size());
    QCOMPARE(Warnings(), warnings);
}

void TestFrequencyStore::actionsReachTheStoreThroughTheCreator()
{
    QQmlEngine engine;
    K7V::AppActionCreator actions;
    // The signals are registered with the engine and the store is bound before anything is
    // emitted; an emission with no receiver connected would simply be lost.
    actions.registerSignals(&engine);
    FrequencyStore store(nullptr);
    store.bind(&actions);

    emit actions.AddFreqToInventory({{"frequency", 470.125}});
    emit actions.AddFreqToInventory({{"frequency", 614.25}});
    QCOMPARE(Frequencies(store), (QList<double>{470.125, 614.25}));
    QVERIFY(store.Contains(614.25));
    // Contains() is as exact as the duplicate check: a difference of 0.0000001 already counts as
    // another frequency.
    QVERIFY(!store.Contains(614.2500001));

    // The id is looked up while the entry still exists and is kept, because the second removal
    // below needs an id that is no longer known.
    const QString id = store.GetInventory()->findIdOf("frequency", 470.125);
    emit actions.RemoveFreqFromInventory(id);
    QCOMPARE(Frequencies(store), QList<double>{614.25});
    emit actions.RemoveFreqFromInventory(id);
    // Exactly one warning after two removals shows that the first was silent and only the repeated
    // one was reported.
    QCOMPARE(Warnings(), QStringList{Warning("Inventory ID not found", id)});

    emit actions.ClearFreqInventory();
    // Rows and inventory are checked separately, since clearing one without the other would leave
    // the list out of step with the data.
    QCOMPARE(store.GetFrequencyInventoryModel()->count(), 0);
    QCOMPARE(store.GetInventory()->Size(), 0);
}

void TestFrequencyStore::savedFormRoundTripsAndRefusesAnotherVersion()
{
    FrequencyStore store(nullptr);
    store.AddFrequency({{"frequency", 470.125}});
    store.AddFrequency({{"frequency", 500.0}});
    const QVariantMap saved = store.Dehydrate().toMap();
    // A QVariantMap returns its keys in ascending order, so the expected names are listed
    // alphabetically.
    QCOMPARE(saved.keys(), (QStringList{"frequencyInventory", "frequencyStore"}));
    // The saved inventory is keyed by item id, which is what lets the ids survive the round trip
    // checked below.
    QCOMPARE(saved.value("frequencyInventory").toMap().keys(), store.GetInventory()->GetItemIds());

    FrequencyStore restored(nullptr);
    // An entry that is not in the saved form shows that restoring replaces the content: 1.0 must
    // be gone afterwards.
    restored.AddFrequency({{"frequency", 1.0}});
    QVERIFY(restored.Rehydrate(saved));
    QCOMPARE(Frequencies(restored), (QList<double>{470.125, 500.0}));
    QCOMPARE(restored.GetInventory()->GetItemIds(), store.GetInventory()->GetItemIds());
    // An empty map counts as success and leaves an empty list without a warning, unlike a wrong
    // version further down.
    QVERIFY(restored.Rehydrate(QVariantMap()));
    QCOMPARE(Frequencies(restored), QList<double>{});
    QCOMPARE(Warnings(), QStringList());

    // toMap() returns copies, so each changed level must be inserted back into its parent, from
    // the version leaf up to the whole saved form. The original stays intact for the next restore.
    QVariantMap otherVersion = saved;
    QVariantMap storeEntry = otherVersion.value("frequencyStore").toMap();
    QVariantMap versionLeaf = storeEntry.value("storeVersion").toMap();
    versionLeaf.insert("value", 2);
    storeEntry.insert("storeVersion", versionLeaf);
    otherVersion.insert("frequencyStore", storeEntry);
    // The store is filled again first; otherwise the zero counts after the refused version would
    // prove nothing, as the store was already empty.
    QVERIFY(restored.Rehydrate(saved));
    QVERIFY(!restored.Rehydrate(otherVersion));
    QCOMPARE(restored.GetFrequencyInventoryModel()->count(), 0);
    QCOMPARE(restored.GetInventory()->Size(), 0);
    // The changed leaf holds 2 while the warning carries 1, so a test that looks for the saved
    // number in the text would fail.
    QCOMPARE(Warnings(), QStringList{Warning("Failed to rehydrate store: Store version mismatch", "1")});
}

void TestFrequencyStore::exportIsReadByOpenpyxlAndImportedBack()
{
    // The directory and the workbook in it are deleted when this object goes out of scope, so the
    // path is valid only within this test.
    QTemporaryDir dir;
    const QString sPath = dir.filePath("frequencies.xlsx");
    QJSEngine engine;
    FrequencyStore store(nullptr);

    // Nothing to write: no file.
    QVERIFY(Dispatch(&store, engine, "ExportInventory",
                     QString("{szFileUrlString: '%1', inventoryIds: []}").arg(FileUrl(sPath))));
    // The dispatch succeeds although nothing is written, so only the file system shows that an
    // empty store exports no file.
    QVERIFY(!QFileInfo::exists(sPath));

    const QList<double> frequencies{470.125, 512.5, 606.0};
    for (double dFrequency : frequencies)
        store.AddFrequency({{"frequency", dFrequency}});
    // Another inventory named: not this store's business; a URL that is no local file is ignored.
    QVERIFY(Dispatch(&store, engine, "ExportInventory",
                     QString("{szFileUrlString: '%1', inventoryIds: 'channelInventory'}").arg(FileUrl(sPath))));
    QVERIFY(Dispatch(&store, engine, "ExportInventory",
                     "{szFileUrlString: 'http://127.0.0.1/frequencies.xlsx', inventoryIds: []}"));
    // One check covers both requests above: neither the one for another inventory nor the one with
    // the http address may create the file.
    QVERIFY(!QFileInfo::exists(sPath));
    // Only the http address is reported; naming another inventory is a normal case and stays
    // silent.
    QCOMPARE(Warnings(), QStringList{"Not a local file: http://127.0.0.1/frequencies.xlsx"});
    // Drops the expected warning so that the empty list at the end of the test covers the real
    // export and the import alone.
    LogCapture::Clear();
    QVERIFY(Dispatch(&store, engine, "ExportInventory",
                     QString("{szFileUrlString: '%1', inventoryIds: ['frequencyInventory']}").arg(FileUrl(sPath))));

    // The file is read by a separate library, so a mistake shared by the project's own writer and
    // reader cannot hide itself.
    const QJsonObject dump = TestSupport::DumpWithOpenpyxl(sPath);
    const QJsonArray sheets = dump.value("sheets").toArray();
    QCOMPARE(sheets.size(), 1);
    const QJsonObject sheet = sheets.at(0).toObject();
    QCOMPARE(sheet.value("name").toString(), "frequencyInventory");
    QList<double> written;
    for (const auto &cell : sheet.value("cells").toArray())
    {
        const QJsonObject object = cell.toObject();
        // Column 1 is the only one allowed: the sheet carries the frequency and no id. Row 1 holds
        // the key and the rows below hold the values.
        QCOMPARE(object.value("column").toInt(), 1);
        if (object.value("row").toInt() == 1)
            QCOMPARE(object.value("value").toString(), "frequency");
        else
            written.append(object.value("value").toDouble());
    }
    std::sort(written.begin(), written.end());
    QCOMPARE(written, frequencies);

    FrequencyStore imported(nullptr);
    // This entry must vanish on import, which shows that the sheet replaces the list instead of
    // being added to it.
    imported.AddFrequency({{"frequency", 1.0}});
    QVERIFY(Dispatch(&imported, engine, "ImportInventory",
                     QString("{szFileUrlString: '%1', inventoryIds: []}").arg(FileUrl(sPath))));
    QCOMPARE(Frequencies(imported), frequencies);
    QCOMPARE(Warnings(), QStringList());
}

void TestFrequencyStore::importReplacesTheListOnlyAfterAGoodRead_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("inventoryIds");
    QTest::addColumn<QList<double>>("frequencies");
    QTest::addColumn<QStringList>("warnings");

    // These are the two frequencies the test function adds before importing; a row expecting them
    // says that the import left the list alone.
    const QList<double> kept{1.0, 2.0};
    // Every row carries every key of the sheet, so the inventory reports "label" for each row it adds.
    const QString sLabel = Warning("Inventory ID not found", "label");
    // One warning for each row of repeated.xlsx, in sheet order: 600 is added and its label
    // reported, the second 600 is a duplicate, the third row has no frequency, and 610 is added
    // with its label reported.
    const QStringList repeatedWarnings{sLabel, s_szDuplicate, s_szNoData, sLabel};
    QTest::newRow("sheet with repeated frequencies") << "repeated.xlsx"
                                                     << "[]" << QList<double>{600.0, 610.0} << repeatedWarnings;
    // It is enough that the store's inventory is among the names; the other name is no obstacle
    // and gives no warning.
    QTest::newRow("only the frequency inventory named")
        << "repeated.xlsx"
        << "['channelInventory', 'frequencyInventory']" << QList<double>{600.0, 610.0} << repeatedWarnings;
    QTest::newRow("another inventory named") << "repeated.xlsx"
                                             << "['channelInventory']" << kept << QStringList();
    // Only the capital F differs, and that is enough for the store to treat the name as another
    // inventory's.
    QTest::newRow("names compared exactly") << "repeated.xlsx"
                                            << "['FrequencyInventory']" << kept << QStringList();
    // A sheet that exists but has no entries is a good read, so the list becomes empty; a workbook
    // lacking the sheet, below, leaves it as it was.
    QTest::newRow("sheet with only its key row empties the list") << "keysOnly.xlsx"
                                                                  << "[]" << QList<double>{} << QStringList();
    QTest::newRow("missing file keeps the list") << "missing.xlsx"
                                                 << "[]" << kept << QStringList{Warning("[WRN] File not exist")};
    // Our own export of channels without frequencies: no fault, so no warning.
    QTest::newRow("workbook without the sheet keeps the list") << "channelsOnly.xlsx"
                                                               << "[]" << kept << QStringList();
    // %DIR% stands for the temporary directory, which does not exist yet when the rows are built;
    // the test function fills it in.
    QTest::newRow("file that is no workbook keeps the list")
        << "text.xlsx"
        << "[]" << kept << QStringList{Warning("[WRN] File is not a readable workbook - %DIR%/text.xlsx - ")};
}

void TestFrequencyStore::importReplacesTheListOnlyAfterAGoodRead()
{
    QFETCH(QString, file);
    QFETCH(QString, inventoryIds);
    QFETCH(QList<double>, frequencies);
    QFETCH(QStringList, warnings);

    // All four files' preparation is repeated for each data row in a fresh directory; missing.xlsx
    // is deliberately never created.
    QTemporaryDir dir;
    // The first and last rows have no label, yet the sheet has a label column, so they come back
    // with that key too.
    QVERIFY(K7V::Utils::ExportExcelFileSheet(dir.filePath("repeated.xlsx"), "frequencyInventory",
                                             {"frequency", "label"},
                                             {{{"frequency", 600.0}},
                                              {{"frequency", 600.0}, {"label", "again"}},
                                              {{"label", "no frequency"}},
                                              {{"frequency", 610.0}}}));
    QVERIFY(K7V::Utils::ExportExcelFileSheet(dir.filePath("keysOnly.xlsx"), "frequencyInventory", {"frequency"}, {}));
    QVERIFY(K7V::Utils::ExportExcelFileSheet(dir.filePath("channelsOnly.xlsx"), "channelInventory", {"name"},
                                             {{{"name", "Ch 1"}}}));
    QFile text(dir.filePath("text.xlsx"));
    QVERIFY(text.open(QIODevice::WriteOnly) && text.write("frequency\n600\n") > 0);
    // Closing flushes the text to disk before the store opens the same file by its path.
    text.close();

    QJSEngine engine;
    FrequencyStore store(nullptr);
    store.AddFrequency({{"frequency", 1.0}});
    store.AddFrequency({{"frequency", 2.0}});
    LogCapture::Clear();
    QSignalSpy failures(&store, &K7V::Store::fileOperationFailed);
    // %1 stands inside quotes because it is a URL, while %2 is already a script list. Both are
    // filled in by one arg() call, so a percent sign in the path is not taken for a placeholder.
    QVERIFY(
        Dispatch(&store, engine, "ImportInventory",
                 QString("{szFileUrlString: '%1', inventoryIds: %2}").arg(FileUrl(dir.filePath(file)), inventoryIds)));
    QCOMPARE(Frequencies(store), frequencies);
    // Each expected warning begins the logged one (the reader's own words may follow).
    const QStringList logged = Warnings();
    // The sizes are compared first: on a difference QCOMPARE leaves the function, so the loop
    // cannot read past the end of the shorter list.
    QCOMPARE(logged.size(), warnings.size());
    for (qsizetype i = 0; i < logged.size(); ++i)
    {
        const QString expected = QString(warnings.at(i)).replace("%DIR%", dir.path()).trimmed();
        QVERIFY2(logged.at(i).startsWith(expected), qPrintable(logged.at(i)));
    }
    // A file that cannot be read is told to the person, with the same reason.
    const bool bUnreadable = file == "missing.xlsx" || file == "text.xlsx";
    // Only the two files that cannot be read raise the signal. A workbook without the sheet, or a
    // request for another inventory, is no failure.
    QCOMPARE(failures.size(), bUnreadable ? 1 : 0);
    if (!failures.isEmpty())
    {
        // The signal carries three texts: the general message, the local path rather than the URL,
        // and a reason whose wording is left open and only has to be present.
        QCOMPARE(failures.at(0).at(0).toString(), K7V::Utils::ImportFailedText());
        QCOMPARE(failures.at(0).at(1).toString(), dir.filePath(file));
        QVERIFY(!failures.at(0).at(2).toString().isEmpty());
    }
}

void TestFrequencyStore::storeConfigRequestsOfThisStoreOnly()
{
    QJSEngine engine;
    FrequencyStore store(nullptr);
    // The saved form before the requests is the reference for the last check, which shows that
    // neither request altered what would be saved.
    const QVariant before = store.Dehydrate();
    QVERIFY(Dispatch(&store, engine, "SetStoreConfigRequest",
                     "{szStoreId: 'groupStore', nestedItems: {}, szItem: 'level', value: 3}"));
    // A request for another store's id must be silent, since 'level' would be reported if this
    // store tried to handle it, as the next request shows.
    QCOMPARE(Warnings(), QStringList());
    QVERIFY(Dispatch(&store, engine, "SetStoreConfigRequest",
                     "{szStoreId: 'frequencyStore', nestedItems: {}, szItem: 'level', value: 3}"));
    QCOMPARE(Warnings(), QStringList{Warning("The requested attribute does not exist: level")});
    QCOMPARE(store.Dehydrate(), before);
}

// The guiless main creates a QCoreApplication, so the tests need no display. The moc file is
// included because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestFrequencyStore)
#include "tst_frequencystore.moc"
