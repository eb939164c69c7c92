/*
 * Runs the Excel export and import functions of Utils against real files in temporary folders and
 * checks what reaches the disk, the log and the caller. Exported workbooks are read back through
 * an openpyxl dump, so cell types, bold headers and widths are judged by an independent reader,
 * while import tests read fixture workbooks made once before the first test. Two kinds of state
 * outlive a call in Utils: an export opened by BeginWorkbookExport, which holds sheets back until
 * FinishWorkbookExport, and workbooks kept after reading until ForgetWorkbooks. Warnings are
 * compared as whole lists, so an extra or repeated one fails a test; this relies on the log
 * capture being installed anew around each test.
 */
#include "LogCapture.h"
#include "TestSupport.h"
#include "Utils.h"
#include "UtilsExcel.h"
#include "WorkbookTestSupport.h"
#include "XlsxDocument.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <unistd.h>

using namespace K7V;
using TestSupport::DumpWithOpenpyxl;
using TestSupport::LogCapture;

namespace
{
// The warnings logged since the capture was installed or cleared, exactly as Qt passed them.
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

// The text the warning helper gives for these parts, as Qt's debug stream quotes it.
QString Warning(const QStringList &parts)
{
    // Only the outer quotes are added here. Qt's stream would also escape quotes, backslashes and
    // control characters inside the text, so the parts passed in must be free of them to match.
    return QStringLiteral("\"") + Utils::FormatLogText(QStringLiteral("[WRN] "), parts) + QStringLiteral("\"");
}

// A file that cannot be opened gives the same empty array as an empty file. Tests that compare
// bytes therefore check that the first reading is not empty, or list the folder as well.
QByteArray ReadBytes(const QString &sPath)
{
    QFile file(sPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opening for writing truncates what was there. Empty content succeeds too, since write returns 0
// and the size is 0, and leaves an empty file.
bool WriteBytes(const QString &sPath, const QByteArray &bytes)
{
    QFile file(sPath);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The name must match in case. An unknown sheet gives an empty object, so the checks that follow
// fail on their counts instead of crashing.
QJsonObject SheetOf(const QJsonObject &dump, const QString &sName)
{
    for (const auto &sheet : dump.value("sheets").toArray())
    {
        if (sheet.toObject().value("name").toString() == sName)
            return sheet.toObject();
    }
    return {};
}

// Keeps the order of the dump, which the tests on sheet order depend on.
QStringList SheetNamesOf(const QJsonObject &dump)
{
    QStringList names;
    for (const auto &sheet : dump.value("sheets").toArray())
        names.append(sheet.toObject().value("name").toString());
    return names;
}

// Cells by "row,column" with openpyxl's type name and value.
QMap<QString, QPair<QString, QVariant>> CellsOf(const QJsonObject &sheet)
{
    // Rows and columns count from 1, so "2,1" is the first cell under the header. The text keys
    // sort "10,1" before "2,1", which does no harm because callers only look cells up or count
    // them.
    QMap<QString, QPair<QString, QVariant>> cells;
    for (const auto &cell : sheet.value("cells").toArray())
    {
        const QJsonObject object = cell.toObject();
        cells.insert(QStringLiteral("%1,%2").arg(object.value("row").toInt()).arg(object.value("column").toInt()),
                     {object.value("type").toString(), object.value("value").toVariant()});
    }
    return cells;
}

// Checks that the header row is bold and its columns 20 characters wide.
void VerifyHeaderFormat(const QJsonObject &sheet, int nKeyCount)
{
    // A comparison that fails inside this helper returns from the helper only; the calling test
    // carries on, already marked as failed.
    QCOMPARE(sheet.value("boldRows").toArray(), QJsonArray({1}));
    int nHeaderCells = 0;
    for (const auto &cell : sheet.value("cells").toArray())
    {
        const QJsonObject object = cell.toObject();
        // Checks both directions: header cells must be bold and data cells must not be.
        QCOMPARE(object.value("bold").toBool(), object.value("row").toInt() == 1);
        nHeaderCells += object.value("row").toInt() == 1 ? 1 : 0;
    }
    // The loop above passes on a sheet with no cells at all, so the header cells are counted as
    // well.
    QCOMPARE(nHeaderCells, nKeyCount);
    const QJsonObject widths = sheet.value("widths").toObject();
    // The count rules out a width set on a column beyond the keys. In the loop below a missing
    // column reads as 0.0 and fails against 20.0.
    QCOMPARE(widths.size(), nKeyCount);
    for (int nColumn = 1; nColumn <= nKeyCount; ++nColumn)
        QCOMPARE(widths.value(QString::number(nColumn)).toDouble(), 20.0);
}

// Same keys, and each value of the same type and equal.
void VerifyRecords(const QList<QVariantMap> &actual, const QList<QVariantMap> &expected)
{
    // Must come first: on a mismatch it returns before the loop could index past the end of the
    // expected list.
    QCOMPARE(actual.size(), expected.size());
    for (int i = 0; i < actual.size(); ++i)
    {
        // A QVariantMap lists its keys sorted, so the order in which a test writes them does not
        // matter.
        QCOMPARE(actual.at(i).keys(), expected.at(i).keys());
        for (auto it = expected.at(i).cbegin(); it != expected.at(i).cend(); ++it)
        {
            const QVariant value = actual.at(i).value(it.key());
            // The type is compared before the value because QVariant treats numbers of different
            // types as equal: an int 3 and a double 3.0 would pass the comparison below. It also
            // tells a null value from an empty text.
            QVERIFY2(value.typeId() == it.value().typeId(),
                     qPrintable(QStringLiteral("record %1, key %2: type %3").arg(i).arg(it.key(), value.typeName())));
            QCOMPARE(value, it.value());
        }
    }
}

// The order of the keys is the order of the columns: "name" goes to column 1 and "note" to column
// 5.
const QStringList s_channelKeys{"name", "frequency", "muted", "group", "note"};

QList<QVariantMap> ChannelRows()
{
    // The first row fills every exported key, with "group" as an int. The second lacks "group" and
    // "note" and carries a key that is not exported. The fractions are exact in binary, so they
    // can be compared for equality after a round trip.
    return {
        QVariantMap{{"name", "Ch 1"}, {"frequency", 470.125}, {"muted", true}, {"group", 3}, {"note", "lead vocal"}},
        QVariantMap{{"name", "Ch 2"}, {"frequency", 512.5}, {"muted", false}, {"unexported", "x"}},
    };
}

// Writes a workbook of one sheet, "kept", at `sPath` and begins an export over it with the channel
// sheet in it; the workbook's bytes, or none when a step failed.
QByteArray BeginExportOverAWorkbook(const QString &sPath)
{
    // Written before the export begins, so this sheet reaches the disk at once and its bytes can
    // serve as the reference.
    if (!Utils::ExportExcelFileSheet(sPath, "kept", {"k"}, {QVariantMap{{"k", 1.5}}}))
        return {};
    const QByteArray before = ReadBytes(sPath);
    Utils::BeginWorkbookExport(sPath);
    // On success the export is still open when this returns; the caller has to end it with
    // FinishWorkbookExport, or later exports would still belong to it.
    return Utils::ExportExcelFileSheet(sPath, "channelInventory", s_channelKeys, ChannelRows()) ? before : QByteArray();
}

const QStringList s_frequencyKeys{"frequency", "label"};

QList<QVariantMap> FrequencyRows()
{
    return {QVariantMap{{"frequency", 606.0}, {"label", "A1"}}, QVariantMap{{"frequency", 614.25}, {"label", "A2"}}};
}
} // namespace

// QtTest runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. Tests that export write into a temporary folder of their own, so they do
// not depend on each other's files.
class UtilsExcelTest : public QObject
{
    Q_OBJECT

private:
    // Filled once by initTestCase and deleted with the test object. The tests share it and must
    // only read from it; one that needs to change a fixture copies it first.
    QTemporaryDir m_fixtures;

private Q_SLOTS:
    // A failure here makes QtTest skip all the tests, since the import tests have nothing to read
    // without the fixtures. The error output of the fixture maker becomes the failure message.
    void initTestCase()
    {
        QVERIFY(m_fixtures.isValid());
        const auto result = TestSupport::MakeWorkbookFixtures(m_fixtures.path());
        QVERIFY2(result.exitCode == 0, result.err.constData());
        QVERIFY(WriteBytes(m_fixtures.filePath("text.xlsx"), "name;frequency\n"));
    }

    // QtTest calls this before each test function and each data row, so every run starts with an
    // empty list of warnings.
    void init() { LogCapture::Install(); }
    void cleanup() { LogCapture::Remove(); }

    // The first export creates the file and the second must add to it rather than overwrite it.
    void exportsOfTwoInventoriesShareOneWorkbook()
    {
        QTemporaryDir dir;
        const QString sPath = dir.filePath("inventories.xlsx");
        QVERIFY(Utils::ExportExcelFileSheet(sPath, "channelInventory", s_channelKeys, ChannelRows()));
        QVERIFY(Utils::ExportExcelFileSheet(sPath, "frequencyInventory", s_frequencyKeys, FrequencyRows()));
        QCOMPARE(Warnings(), QStringList());

        const QJsonObject dump = DumpWithOpenpyxl(sPath);
        QCOMPARE(SheetNamesOf(dump), QStringList({"channelInventory", "frequencyInventory"}));
        // The index counts from 0, so 1 is the second sheet, the one exported last.
        QCOMPARE(dump.value("active").toInt(), 1);

        const QJsonObject channels = SheetOf(dump, "channelInventory");
        VerifyHeaderFormat(channels, s_channelKeys.size());
        const auto cells = CellsOf(channels);
        for (int i = 0; i < s_channelKeys.size(); ++i)
            QCOMPARE(cells.value(QStringLiteral("1,%1").arg(i + 1)), qMakePair(QString("str"), QVariant(s_channelKeys.at(i))));
        QCOMPARE(cells.value("2,1"), qMakePair(QString("str"), QVariant("Ch 1")));
        QCOMPARE(cells.value("2,2"), qMakePair(QString("float"), QVariant(470.125)));
        QCOMPARE(cells.value("2,3"), qMakePair(QString("bool"), QVariant(true)));
        // The row holds an int, but a whole number may reach openpyxl as int or float depending on
        // how it is written in the file. The value is fixed here and either type is accepted
        // below.
        QCOMPARE(cells.value("2,4").second.toDouble(), 3.0);
        QVERIFY(cells.value("2,4").first == "int" || cells.value("2,4").first == "float");
        QCOMPARE(cells.value("2,5"), qMakePair(QString("str"), QVariant("lead vocal")));
        QCOMPARE(cells.value("3,3"), qMakePair(QString("bool"), QVariant(false)));
        // A key the row lacks leaves a blank cell; keys that are not exported are not written.
        QVERIFY(!cells.contains("3,4"));
        QVERIFY(!cells.contains("3,5"));
        // Column 6 is where the key "unexported" would land if it were added behind the five
        // exported ones.
        QVERIFY(!cells.contains("3,6"));
        // Five header cells, five values for Ch 1 and three for Ch 2 (name, frequency, muted) make
        // 13, so no stray cell can hide elsewhere in the sheet.
        QCOMPARE(cells.size(), s_channelKeys.size() + 5 + 3);

        const QJsonObject frequencies = SheetOf(dump, "frequencyInventory");
        VerifyHeaderFormat(frequencies, s_frequencyKeys.size());
        QCOMPARE(CellsOf(frequencies).value("3,1"), qMakePair(QString("float"), QVariant(614.25)));
        QCOMPARE(CellsOf(frequencies).value("3,2"), qMakePair(QString("str"), QVariant("A2")));
    }

    void oneExportOfSeveralInventoriesWritesTheWorkbookOnce_data()
    {
        QTest::addColumn<bool>("bSecondFails");
        QTest::newRow("every sheet written") << false;
        QTest::newRow("the second sheet fails") << true;
    }

    // Within one export the file is left as it was until every sheet is in the workbook; it is then
    // replaced once. A sheet that fails writes nothing at all, and the sheets after it are told the
    // same reason.
    void oneExportOfSeveralInventoriesWritesTheWorkbookOnce()
    {
        QFETCH(bool, bSecondFails);
        QTemporaryDir dir;
        const QString sPath = dir.filePath("show.xlsx");
        const QByteArray before = BeginExportOverAWorkbook(sPath);
        QVERIFY(!before.isEmpty());
        // The channel sheet has already been accepted by now, yet the file must still hold its old
        // bytes.
        QCOMPARE(ReadBytes(sPath), before);
        QList<QVariantMap> frequencies = FrequencyRows();
        // A list has no cell form. The bad row comes after two good ones, so the failure appears
        // only when part of the sheet has already been gone through.
        if (bSecondFails)
            frequencies.append(QVariantMap{{"label", QVariantList{1, 2}}});
        QString reason;
        QCOMPARE(Utils::ExportExcelFileSheet(sPath, "frequencyInventory", s_frequencyKeys, frequencies, &reason),
                 !bSecondFails);
        QString later;
        // This sheet is valid by itself. It is refused only when the one before it failed, and
        // then with that sheet's reason.
        QCOMPARE(Utils::ExportExcelFileSheet(sPath, "noteInventory", {"note"}, {QVariantMap{{"note", "x"}}}, &later),
                 !bSecondFails);
        QCOMPARE(later, reason);
        QCOMPARE(ReadBytes(sPath), before);
        // No error is returned even after a failed sheet: that failure was already reported by the
        // export calls, and finishing then simply leaves the file alone.
        QCOMPARE(Utils::FinishWorkbookExport(), std::nullopt);
        // Hidden files are listed too, so a temporary file left beside the workbook would be
        // noticed.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"show.xlsx"}));
        if (bSecondFails)
        {
            QCOMPARE(reason, QStringLiteral("A value could not be written into the workbook. Nothing was changed."));
            QCOMPARE(ReadBytes(sPath), before);
            return;
        }
        const QJsonObject dump = DumpWithOpenpyxl(sPath);
        // The sheet already in the file comes first, followed by the new ones in the order they
        // were exported.
        QCOMPARE(SheetNamesOf(dump), QStringList({"kept", "channelInventory", "frequencyInventory", "noteInventory"}));
        QCOMPARE(CellsOf(SheetOf(dump, "frequencyInventory")).value("3,1"), qMakePair(QString("float"), QVariant(614.25)));
        // The export is over: the next one writes at once.
        QVERIFY(Utils::ExportExcelFileSheet(sPath, "kept", {"k"}, {QVariantMap{{"k", 2.5}}}));
        // Reading the file right after the call shows that nothing is held back any more.
        // Replacing "kept" also moves it from first place to last.
        QCOMPARE(SheetNamesOf(DumpWithOpenpyxl(sPath)).last(), QStringLiteral("kept"));
    }

    // The whole workbook replaces the file in one step at the end, so a workbook that does not fit
    // leaves the one there as it was; the reason is the system's.
    void anExportThatCannotBeWrittenLeavesTheFileAsItWas()
    {
        // Root is not bound by the folder's permission bits, so the write would succeed and the
        // expected error would not come.
        if (::geteuid() == 0)
            QSKIP("root writes into any folder (app_german_exports fills a file system instead)");
        QTemporaryDir dir;
        const QString sPath = dir.filePath("show.xlsx");
        const QByteArray before = BeginExportOverAWorkbook(sPath);
        QVERIFY(!before.isEmpty());
        // The folder can no longer take a new file.
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        // QTemporaryDir can delete its contents only if the folder is writable again. The guard is
        // declared after the folder object, so it runs before that object's destructor, even when
        // a check below returns early.
        const auto restore = qScopeGuard([&dir] {
            QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        });
        // The old file itself is still writable; only its folder is not. The error therefore shows
        // that the workbook goes into a new file first and is not written over the old one in
        // place.
        QCOMPARE(Utils::FinishWorkbookExport(), std::optional<QString>("The workbook could not be written: Permission "
                                                                        "denied. Nothing was changed."));
        QCOMPARE(ReadBytes(sPath), before);
    }

    void exportingASheetAgainReplacesItAtTheEnd()
    {
        QTemporaryDir dir;
        const QString sPath = dir.filePath("inventories.xlsx");
        QVERIFY(Utils::ExportExcelFileSheet(sPath, "channelInventory", s_channelKeys, ChannelRows()));
        QVERIFY(Utils::ExportExcelFileSheet(sPath, "frequencyInventory", s_frequencyKeys, FrequencyRows()));
        const QList<QVariantMap> newRows{QVariantMap{{"name", "Replaced"}, {"frequency", 700.5}}};
        // Exports two columns and one row over a sheet that had five columns and two rows, so
        // leftovers of the old sheet would show.
        QVERIFY(Utils::ExportExcelFileSheet(sPath, "channelInventory", {"name", "frequency"}, newRows));
        QCOMPARE(Warnings(), QStringList());

        const QJsonObject dump = DumpWithOpenpyxl(sPath);
        // Replacing removes the old sheet and appends the new one, so the order channel, frequency
        // becomes frequency, channel.
        QCOMPARE(SheetNamesOf(dump), QStringList({"frequencyInventory", "channelInventory"}));
        QCOMPARE(dump.value("active").toInt(), 1);
        const QJsonObject channels = SheetOf(dump, "channelInventory");
        VerifyHeaderFormat(channels, 2);
        const auto cells = CellsOf(channels);
        // Two headers and two values; anything more would be a remnant of the earlier, larger
        // sheet.
        QCOMPARE(cells.size(), 4);
        QCOMPARE(cells.value("2,1"), qMakePair(QString("str"), QVariant("Replaced")));
        QCOMPARE(cells.value("2,2"), qMakePair(QString("float"), QVariant(700.5)));
        // The sheet that was not exported again keeps its values, bold header and widths.
        const QJsonObject frequencies = SheetOf(dump, "frequencyInventory");
        VerifyHeaderFormat(frequencies, s_frequencyKeys.size());
        // Two keys in a header row and two data rows make six cells.
        QCOMPARE(CellsOf(frequencies).size(), 6);
    }

    void aSheetNamedSheetToDeleteSurvivesReplacement()
    {
        QTemporaryDir dir;
        const QString sPath = dir.filePath("book.xlsx");
        QVERIFY(Utils::ExportExcelFileSheet(sPath, "channelInventory", s_channelKeys, ChannelRows()));
        QVERIFY(Utils::ExportExcelFileSheet(sPath, "SheetToDelete", {"mine"}, {QVariantMap{{"mine", "keep me"}}}));
        QVERIFY(Utils::ExportExcelFileSheet(sPath, "channelInventory", s_channelKeys, ChannelRows()));

        // The replaced sheet moves behind the other one, whose name must have no special effect on
        // the export.
        QCOMPARE(Utils::GetExcelFileSheetsNames(sPath), QStringList({"SheetToDelete", "channelInventory"}));
        VerifyRecords(Utils::ImportExcelFileSheet(sPath, "SheetToDelete"), {QVariantMap{{"mine", "keep me"}}});
    }

    void exportLeavesAFileThatIsNoWorkbookAsItWas_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("keys");

        QTest::newRow("text") << QByteArray("name;frequency\nCh 1;470.125\n") << s_channelKeys;
        // An existing file of no bytes counts as a file that is no workbook, unlike a missing
        // file, which an export creates.
        QTest::newRow("empty file") << QByteArray() << s_channelKeys;
        // The length is given explicitly as 11: four bytes of the zip signature and seven letters.
        // It starts like a workbook's container but cannot be read as one.
        QTest::newRow("zip header only") << QByteArray("PK\x03\x04garbage", 11) << s_channelKeys;
        // Has two faults at once. The test expects the warning about saving here too, which fixes
        // that an unreadable file is reported ahead of missing keys.
        QTest::newRow("text, no keys either") << QByteArray("notes") << QStringList();
    }

    void exportLeavesAFileThatIsNoWorkbookAsItWas()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, keys);

        QTemporaryDir dir;
        const QString sPath = dir.filePath("notes.xlsx");
        QVERIFY(WriteBytes(sPath, content));
        QVERIFY(!Utils::ExportExcelFileSheet(sPath, "channelInventory", keys, ChannelRows()));
        QCOMPARE(Warnings(), QStringList({Warning({"Saving exported file is failed", sPath})}));
        QCOMPARE(ReadBytes(sPath), content);
        // For the empty file the byte comparison would also pass if the file had been deleted, so
        // the folder listing proves that it is still there.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"notes.xlsx"}));
    }

    void exportWithoutKeysFailsAndTouchesNothing()
    {
        QTemporaryDir dir;
        const QString sPath = dir.filePath("book.xlsx");
        // With no file at the path, the refused export must not leave an empty one behind.
        QVERIFY(!Utils::ExportExcelFileSheet(sPath, "channelInventory", {}, ChannelRows()));
        QVERIFY(!QFileInfo::exists(sPath));

        QVERIFY(Utils::ExportExcelFileSheet(sPath, "frequencyInventory", s_frequencyKeys, FrequencyRows()));
        const QByteArray before = ReadBytes(sPath);
        // An empty key list does not mean that the sheet should be cleared: the existing sheet
        // stays as it is.
        QVERIFY(!Utils::ExportExcelFileSheet(sPath, "frequencyInventory", {}, FrequencyRows()));
        QCOMPARE(ReadBytes(sPath), before);
        QCOMPARE(Warnings(),
                 QStringList({Warning({"No data to export", sPath}), Warning({"No data to export", sPath})}));
    }

    void exportOfAValueWithoutCellFormFailsAndTouchesNothing_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QVariant>("value");

        QTest::newRow("list value") << "channelInventory" << QVariant(QVariantList{1, 2});
        QTest::newRow("map value") << "channelInventory" << QVariant(QVariantMap{{"a", 1}});
        // A spreadsheet cell holds at most 32767 characters, so 40000 is beyond the limit.
        QTest::newRow("text too long") << "channelInventory" << QVariant(QString(40000, 'x'));
        // In this row and the next the value is valid and the sheet name alone causes the failure.
        // A slash is not allowed in sheet names.
        QTest::newRow("sheet name a spreadsheet refuses") << "channel/Inventory" << QVariant("x");
        // Sheet names must differ in more than case, and the test has already written
        // "frequencyInventory" into the book.
        QTest::newRow("sheet name taken in another case") << "FREQUENCYINVENTORY" << QVariant("x");
    }

    void exportOfAValueWithoutCellFormFailsAndTouchesNothing()
    {
        QFETCH(QString, sheet);
        QFETCH(QVariant, value);

        QTemporaryDir dir;
        const QString sPath = dir.filePath("book.xlsx");
        QVERIFY(Utils::ExportExcelFileSheet(sPath, "frequencyInventory", s_frequencyKeys, FrequencyRows()));
        const QByteArray before = ReadBytes(sPath);
        QList<QVariantMap> rows = ChannelRows();
        // Appended after the valid rows, so the export fails late and must still leave the file
        // untouched.
        rows.append(QVariantMap{{"name", value}});
        QVERIFY(!Utils::ExportExcelFileSheet(sPath, sheet, s_channelKeys, rows));
        QCOMPARE(Warnings(), QStringList({Warning({"Eporting excel file is failed", sPath})}));
        QCOMPARE(ReadBytes(sPath), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"book.xlsx"}));
    }

    void exportWithoutRowsWritesTheHeaderOnly()
    {
        QTemporaryDir dir;
        const QString sPath = dir.filePath("book.xlsx");
        QVERIFY(Utils::ExportExcelFileSheet(sPath, "channelInventory", s_channelKeys, {}));
        const QJsonObject sheet = SheetOf(DumpWithOpenpyxl(sPath), "channelInventory");
        VerifyHeaderFormat(sheet, s_channelKeys.size());
        QCOMPARE(CellsOf(sheet).size(), s_channelKeys.size());
        // A header without rows is a valid sheet: the import gives no records and logs no warning.
        QCOMPARE(Utils::ImportExcelFileSheet(sPath, "channelInventory"), QList<QVariantMap>());
        QCOMPARE(Warnings(), QStringList());
    }

    void exportIntoAMissingFolderFails()
    {
        QTemporaryDir dir;
        // The export does not create the folder; the missing one makes it fail.
        const QString sPath = dir.filePath("missing/book.xlsx");
        QString reason;
        QVERIFY(!Utils::ExportExcelFileSheet(sPath, "channelInventory", s_channelKeys, ChannelRows(), &reason));
        // The system's own words, in the log and for the person.
        QCOMPARE(Warnings(),
                 QStringList({Warning({"Saving exported file is failed", sPath, "No such file or directory"})}));
        QCOMPARE(reason, "The workbook could not be written: No such file or directory. Nothing was changed.");
    }

    void importReadsWhatWasExported()
    {
        QTemporaryDir dir;
        const QString sPath = dir.filePath("book.xlsx");
        QList<QVariantMap> rows = ChannelRows();
        // None of its keys is exported, so this row becomes a blank row in the sheet. The import
        // skips blank rows, so four rows go out and three records come back.
        rows.insert(1, QVariantMap{{"unexported", "only keys that are not exported"}});
        rows.append(QVariantMap{{"note", "last"}});
        QVERIFY(Utils::ExportExcelFileSheet(sPath, "channelInventory", s_channelKeys, rows));

        // The int 3 returns as the double 3.0. An exported key that a row lacked returns as a null
        // value under its key, while a key that was not exported is gone altogether.
        const QList<QVariantMap> expected{
            QVariantMap{{"name", "Ch 1"}, {"frequency", 470.125}, {"muted", true}, {"group", 3.0}, {"note", "lead vocal"}},
            QVariantMap{{"name", "Ch 2"}, {"frequency", 512.5}, {"muted", false}, {"group", QVariant()},
                        {"note", QVariant()}},
            QVariantMap{{"name", QVariant()}, {"frequency", QVariant()}, {"muted", QVariant()}, {"group", QVariant()},
                        {"note", "last"}},
        };
        VerifyRecords(Utils::ImportExcelFileSheet(sPath, "channelInventory"), expected);
        QCOMPARE(Warnings(), QStringList());
    }

    void importFollowsTheSheetLayout_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QList<QVariantMap>>("expected");
        QTest::addColumn<QString>("warning");

        // Stands for a blank cell under a header. The key is still present in the record, and
        // VerifyRecords tells this null from an empty text.
        const QVariant null;
        QTest::newRow("blank row is skipped")
            << "openpyxl.xlsx" << "blankRow"
            << QList<QVariantMap>{QVariantMap{{"name", "A"}, {"frequency", 470.125}, {"on", true}},
                                  QVariantMap{{"name", "B"}, {"frequency", 500.0}, {"on", false}}}
            << "";
        QTest::newRow("column without header is ignored")
            << "openpyxl.xlsx" << "headerGap" << QList<QVariantMap>{QVariantMap{{"name", "A"}, {"frequency", 1.5}}}
            << "";
        // The second record shows the strict form of the rule: a blank cell in the later column
        // gives null and does not fall back to the earlier column.
        QTest::newRow("later column of a duplicate key wins, even when empty")
            << "openpyxl.xlsx" << "duplicateKeys"
            << QList<QVariantMap>{QVariantMap{{"k", 2.0}, {"other", "x"}}, QVariantMap{{"k", null}, {"other", "y"}}}
            << "";
        QTest::newRow("one value gives every key")
            << "openpyxl.xlsx" << "oneValue" << QList<QVariantMap>{QVariantMap{{"a", null}, {"b", "only"}, {"c", null}}}
            << "";
        QTest::newRow("booleans and numbers")
            << "openpyxl.xlsx" << "booleans"
            << QList<QVariantMap>{QVariantMap{{"flag", true}, {"count", 0.0}}, QVariantMap{{"flag", false}, {"count", null}}}
            << "";
        // Whole numbers also come back as doubles. A date is given as its day count, where the
        // fraction .5 is half a day, and is not turned into a date type.
        QTest::newRow("numbers as doubles, dates as numbers, numeric key as text")
            << "openpyxl.xlsx" << "numbersAndDates"
            << QList<QVariantMap>{QVariantMap{{"int", 5.0}, {"real", -0.25}, {"date", 45293.5}, {"7", "x"}}} << "";
        QTest::newRow("shared strings") << "openpyxl.xlsx" << "strings"
                                        << QList<QVariantMap>{QVariantMap{{"text", "shared"}, {"again", "shared"}},
                                                              QVariantMap{{"text", QString::fromUtf8("Grüße €")},
                                                                          {"again", "line\nbreak"}}}
                                        << "";
        QTest::newRow("inline strings, rich text, formulas and errors")
            << "raw.xlsx" << "strings"
            << QList<QVariantMap>{QVariantMap{{"key", "Rich text"}, {"inline", "  spaced  "}, {"runs", true}},
                                  QVariantMap{{"key", "tab\tand_x0041_"}, {"inline", 2.0}, {"runs", "abc"}},
                                  QVariantMap{{"key", 45293.25}, {"inline", "#N/A"}, {"runs", null}}}
            << "";
        QTest::newRow("header row only") << "openpyxl.xlsx" << "headerOnly" << QList<QVariantMap>{} << "";
        // This row and the next expect the same warning: cell A1 decides whether a sheet has a key
        // row, even if other cells are filled.
        QTest::newRow("empty sheet") << "openpyxl.xlsx" << "empty" << QList<QVariantMap>{}
                                     << "Invalid ExcelFile Sheet Format - No data in cell A1";
        QTest::newRow("no cell at A1") << "openpyxl.xlsx" << "noA1" << QList<QVariantMap>{}
                                       << "Invalid ExcelFile Sheet Format - No data in cell A1";
        // The fixture holds "channelinventory". Looking up a sheet is strict about case, although
        // an export refuses a name that differs from another only in case.
        QTest::newRow("sheet name differs in case") << "openpyxl.xlsx" << "channelInventory" << QList<QVariantMap>{}
                                                    << "Excel file sheet not exist";
        QTest::newRow("no such sheet") << "openpyxl.xlsx" << "nothing" << QList<QVariantMap>{}
                                       << "Excel file sheet not exist";
        QTest::newRow("no file") << "missing.xlsx" << "blankRow" << QList<QVariantMap>{} << "File not exist";
        QTest::newRow("formula outside the records")
            << "formulas.xlsx" << "outside" << QList<QVariantMap>{QVariantMap{{"name", "A"}, {"frequency", 470.125}}}
            << "";
        // One formula without a stored result inside the records fails the whole sheet, rather
        // than giving a record with a gap. The same outside the records, as in the row above, is
        // ignored.
        QTest::newRow("formula without its result in a record")
            << "formulas.xlsx" << "inside" << QList<QVariantMap>{} << "Workbook sheet holds formulas without stored values";
        // An empty file name makes filePath give the fixture folder itself.
        QTest::newRow("a folder") << "" << "blankRow" << QList<QVariantMap>{} << "File cannot be read";
        QTest::newRow("file that is no workbook")
            << "text.xlsx"
            << "blankRow" << QList<QVariantMap>{} << "File is not a readable workbook";
    }

    void importFollowsTheSheetLayout()
    {
        QFETCH(QString, file);
        QFETCH(QString, sheet);
        QFETCH(QList<QVariantMap>, expected);
        QFETCH(QString, warning);

        // A file that is no workbook is named in its warning, with the reader's reason.
        QStringList parts{warning};
        if (file == "text.xlsx")
        {
            // Loading the file directly yields the reader's own error text, so the expected
            // warning follows its wording instead of repeating it here.
            Xlsx::Document document;
            document.Load(m_fixtures.filePath(file));
            parts << m_fixtures.filePath(file) << document.ErrorString();
        }
        else if (file == "missing.xlsx")
        {
            parts << m_fixtures.filePath(file);
        }
        else if (file == "formulas.xlsx")
        {
            // The warning names the sheet and the cell of the first formula that has no stored
            // value.
            parts << sheet << "B3";
        }
        else if (file.isEmpty())
        {
            parts << m_fixtures.filePath(file) << "Is a directory";
        }
        const QStringList expectedWarnings = warning.isEmpty() ? QStringList() : QStringList({Warning(parts)});
        VerifyRecords(Utils::ImportExcelFileSheet(m_fixtures.filePath(file), sheet), expected);
        QCOMPARE(Warnings(), expectedWarnings);

        // The reading form fails exactly where a warning is due; a key row alone is a good read.
        // The workbook just read is used again, and what is wrong with it is not logged again.
        LogCapture::Clear();
        QCOMPARE(Utils::ReadExcelFileSheet(m_fixtures.filePath(file), sheet).has_value(), warning.isEmpty());
        // The folder and the text file fail as whole files, and that result is remembered, so a
        // second read is silent. A missing file or a problem within one sheet is found again by
        // each call and logged again.
        QCOMPARE(Warnings(), file.isEmpty() || file == "text.xlsx" ? QStringList() : expectedWarnings);
        // Drops what was remembered, so the third read starts from the disk and must log every
        // expected warning again, including those for the folder and the text file.
        Utils::ForgetWorkbooks();
        LogCapture::Clear();
        const auto read = Utils::ReadExcelFileSheet(m_fixtures.filePath(file), sheet);
        QCOMPARE(read.has_value(), warning.isEmpty());
        // A failed read holds no list, so it may be dereferenced only when it has a value.
        if (read)
            VerifyRecords(*read, expected);
        QCOMPARE(Warnings(), expectedWarnings);
    }

    void importOfTheWholeFileReadsEverySheet()
    {
        const auto sheets = Utils::ImportExcelFile(m_fixtures.filePath("openpyxl.xlsx"));
        // The names are expected in sorted order. The two sheets without a cell at A1 are among
        // them, so a bad sheet neither stops the import nor drops out of the result.
        QCOMPARE(QStringList(sheets.keys()),
                 QStringList({"blankRow", "booleans", "channelinventory", "duplicateKeys", "empty", "headerGap",
                              "headerOnly", "noA1", "numbersAndDates", "oneValue", "strings"}));
        QCOMPARE(sheets.value("blankRow").size(), 2);
        VerifyRecords(sheets.value("channelinventory"), {QVariantMap{{"name", "lower case sheet"}}});
        QCOMPARE(sheets.value("empty"), QList<QVariantMap>());
        const QString sInvalid = Warning({"Invalid ExcelFile Sheet Format - No data in cell A1"});
        // One warning each for "empty" and "noA1"; the text does not name the sheet, so the two
        // are identical.
        QCOMPARE(Warnings(), QStringList({sInvalid, sInvalid}));

        LogCapture::Clear();
        QVERIFY(Utils::ImportExcelFile(m_fixtures.filePath("text.xlsx")).isEmpty());
        QCOMPARE(Warnings().size(), 1);
        // Dropping the closing quote turns the expected text into a prefix, since the real warning
        // goes on with further parts.
        QVERIFY2(Warnings().first().startsWith(Warning({"File is not a readable workbook"}).chopped(1)),
                 qPrintable(Warnings().first()));
    }

    void sheetNamesComeInWorkbookOrder()
    {
        // "strings" before "second" is not alphabetical, which shows that the order comes from the
        // workbook.
        QCOMPARE(Utils::GetExcelFileSheetsNames(m_fixtures.filePath("raw.xlsx")), QStringList({"strings", "second"}));
        QCOMPARE(Warnings(), QStringList());
        QCOMPARE(Utils::GetExcelFileSheetsNames(m_fixtures.filePath("missing.xlsx")), QStringList());
        QCOMPARE(Warnings(), QStringList({Warning({"File not exist", m_fixtures.filePath("missing.xlsx")})}));
    }

    void exportIntoAnOpenpyxlWorkbookKeepsItsSheets()
    {
        QTemporaryDir dir;
        const QString sPath = dir.filePath("book.xlsx");
        // Works on a copy because the fixture is shared with the other tests.
        QVERIFY(QFile::copy(m_fixtures.filePath("openpyxl.xlsx"), sPath));
        const QStringList before = Utils::GetExcelFileSheetsNames(sPath);
        const auto contentBefore = Utils::ImportExcelFile(sPath);
        LogCapture::Clear();

        QVERIFY(Utils::ExportExcelFileSheet(sPath, "frequencyInventory", s_frequencyKeys, FrequencyRows()));
        // The existing sheets keep their order and the new one is appended.
        QCOMPARE(Utils::GetExcelFileSheetsNames(sPath), before + QStringList({"frequencyInventory"}));
        auto contentAfter = Utils::ImportExcelFile(sPath);
        contentAfter.remove("frequencyInventory");
        // Goes by the records read before the export. A sheet lost since then would read as an
        // empty list, and the name check above catches that even for sheets that had no records.
        for (auto it = contentBefore.cbegin(); it != contentBefore.cend(); ++it)
            VerifyRecords(contentAfter.value(it.key()), it.value());
    }
};

// Creates a QCoreApplication, so the tests need no display. The moc include after it is required
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(UtilsExcelTest)
#include "tst_utilsexcel.moc"
