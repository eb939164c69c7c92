/*
 * Checks reading and writing of xlsx workbooks from both sides. Loading is tested on packages put
 * together here from raw XML and on fixtures made once in initTestCase; saving is tested by
 * reading the file with openpyxl and by loading it back with Document. Further tests work in
 * memory on the limits of cells, column widths and sheet names. Building packages and dumping
 * saved files needs a Python with openpyxl. Rows and columns count from 1, while sheet indexes
 * count from 0.
 */
#include "TestSupport.h"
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
#include <limits>

using TestSupport::DumpWithOpenpyxl;
using Xlsx::Document;
using Xlsx::Worksheet;

namespace
{
QByteArray ReadBytes(const QString &sPath)
{
    QFile file(sPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Cells come as a flat list in the dump, so this searches it. A cell that isn't there gives an
// empty object, whose values read as false, 0 or an empty text.
QJsonObject FindCell(const QJsonObject &sheet, int nRow, int nColumn)
{
    for (const auto &cell : sheet.value("cells").toArray())
    {
        const QJsonObject object = cell.toObject();
        if (object.value("row").toInt() == nRow && object.value("column").toInt() == nColumn)
            return object;
    }
    return {};
}

// A zip package with the given parts, written by Python's zipfile.
bool MakePackage(const QString &sPath, const QJsonObject &parts)
{
    // The keys of parts are paths inside the package, the values their text. They go to the script
    // as JSON on standard input, and the target path is its first argument. True means the script
    // ended without an error.
    const QString sScript = QStringLiteral("import json, sys, zipfile\n"
                                           "parts = json.loads(sys.stdin.read())\n"
                                           "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                           "    for name, text in parts.items():\n"
                                           "        z.writestr(name, text)\n");
    return TestSupport::RunPython(sScript, {sPath}, QJsonDocument(parts).toJson()).exitCode == 0;
}

// Three fixed parts lead the reader to the sheet: this one names the workbook, the workbook lists
// sheet S under rId1, and the workbook's own relationships turn rId1 into a path.
const QString s_sRels =
    QStringLiteral("<?xml version=\"1.0\"?><Relationships "
                   "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
                   "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                   "Target=\"xl/workbook.xml\"/></Relationships>");
const QString s_sWorkbook =
    QStringLiteral("<?xml version=\"1.0\"?><workbook "
                   "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                   "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets><sheet "
                   "name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
// Target is relative to the folder of the workbook, so it means xl/worksheets/sheet1.xml, the name
// PackageWithSheet gives its sheet part. The two have to change together.
const QString s_sWorkbookRels =
    QStringLiteral("<?xml version=\"1.0\"?><Relationships "
                   "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
                   "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                   "Target=\"worksheets/sheet1.xml\"/></Relationships>");

// sSheetData goes into the XML unchecked, so a test can pass broken markup. The package has no
// shared strings and no content types part; the "minimal" case shows that Load accepts that.
QJsonObject PackageWithSheet(const QString &sSheetData)
{
    return QJsonObject{{"_rels/.rels", s_sRels},
                       {"xl/workbook.xml", s_sWorkbook},
                       {"xl/_rels/workbook.xml.rels", s_sWorkbookRels},
                       {"xl/worksheets/sheet1.xml",
                        QStringLiteral("<?xml version=\"1.0\"?><worksheet "
                                       "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                       "<sheetData>%1</sheetData></worksheet>")
                            .arg(sSheetData)}};
}
} // namespace

class XlsxDocumentTest : public QObject
{
    Q_OBJECT

private:
    // One folder of fixtures for the whole run, filled in initTestCase and deleted with this
    // object. Tests that write use a folder of their own.
    QTemporaryDir m_fixtures;

private Q_SLOTS:
    // If this fails, Qt Test runs none of the test functions, so they can rely on the fixtures
    // being there.
    void initTestCase()
    {
        QVERIFY(m_fixtures.isValid());
        const auto result = TestSupport::MakeWorkbookFixtures(m_fixtures.path());
        QVERIFY2(result.exitCode == 0, result.err.constData());
    }

    // kind picks the branch in the test that creates the file; "missing" has no branch, so nothing
    // is created and Load finds no file.
    void loadTellsMissingFromUnreadable_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("expected");

        QTest::newRow("no file") << "missing" << int(Document::LoadResult_e::NoFile);
        QTest::newRow("text file") << "text" << int(Document::LoadResult_e::NotWorkbook);
        QTest::newRow("empty file") << "empty" << int(Document::LoadResult_e::NotWorkbook);
        QTest::newRow("folder") << "folder" << int(Document::LoadResult_e::NotWorkbook);
        QTest::newRow("zip without workbook") << "zip" << int(Document::LoadResult_e::NotWorkbook);
        QTest::newRow("malformed sheet xml") << "malformed" << int(Document::LoadResult_e::NotWorkbook);
        // The cell asks for shared string 0, but the package has no shared strings, so even the
        // first index is out of range.
        QTest::newRow("shared string index out of range") << "badShared" << int(Document::LoadResult_e::NotWorkbook);
        QTest::newRow("number that is not one") << "badNumber" << int(Document::LoadResult_e::NotWorkbook);
        // XFE is column 24 * 676 + 6 * 26 + 5 = 16385, one past XFD, the last column of a sheet.
        QTest::newRow("cell reference outside the sheet") << "badReference" << int(Document::LoadResult_e::NotWorkbook);
        QTest::newRow("well-formed minimal package") << "minimal" << int(Document::LoadResult_e::Loaded);
    }

    void loadTellsMissingFromUnreadable()
    {
        QFETCH(QString, kind);
        QFETCH(int, expected);

        QTemporaryDir dir;
        const QString sPath = dir.filePath("book.xlsx");
        if (kind == "text")
        {
            QFile file(sPath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("name,frequency\nA,470.1\n");
        }
        else if (kind == "empty")
        {
            QFile file(sPath);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        else if (kind == "folder")
            QVERIFY(QDir().mkpath(sPath));
        else if (kind == "zip")
            QVERIFY(MakePackage(sPath, {{"readme.txt", "hello"}}));
        else if (kind == "malformed")
            QVERIFY(MakePackage(sPath, PackageWithSheet("<row r=\"1\"><c r=\"A1\"><v>1</v></row>")));
        else if (kind == "badShared")
            QVERIFY(MakePackage(sPath, PackageWithSheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>")));
        else if (kind == "badNumber")
            QVERIFY(MakePackage(sPath, PackageWithSheet("<row r=\"1\"><c r=\"A1\"><v>1x</v></c></row>")));
        else if (kind == "badReference")
            QVERIFY(MakePackage(sPath, PackageWithSheet("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>")));
        else if (kind == "minimal")
            QVERIFY(MakePackage(sPath, PackageWithSheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")));

        Document document;
        QCOMPARE(int(document.Load(sPath)), expected);
        QCOMPARE(document.IsLoaded(), expected == int(Document::LoadResult_e::Loaded));
        // A failed load leaves the document without sheets but with an error text, and that goes
        // for a missing file as well.
        if (!document.IsLoaded())
        {
            QCOMPARE(document.SheetCount(), 0);
            QVERIFY(!document.ErrorString().isEmpty());
        }
    }

    void loadReadsHandWrittenPackage_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QVariant>("expected");

        QTest::newRow("shared string") << 1 << 1 << QVariant("key");
        QTest::newRow("inline string") << 1 << 2 << QVariant("inline");
        // A cell without a reference takes the place after the one before it: column 3 after
        // column 2.
        QTest::newRow("inline rich text, cell without reference") << 1 << 3 << QVariant("runs");
        QTest::newRow("rich text without phonetic runs") << 2 << 1 << QVariant("Rich text");
        QTest::newRow("preserved spaces") << 2 << 2 << QVariant("  spaced  ");
        QTest::newRow("boolean") << 2 << 3 << QVariant(true);
        QTest::newRow("escapes in row without number") << 3 << 1 << QVariant("tab\tand_x0041_");
        QTest::newRow("formula keeps its value") << 3 << 2 << QVariant(2.0);
        QTest::newRow("formula text value") << 3 << 3 << QVariant("abc");
        // Dates are loaded as serial numbers: 45293 is 2 January 2024 and .25 is a quarter of a
        // day, 06:00.
        QTest::newRow("date cell as number") << 5 << 1 << QVariant(45293.25);
        QTest::newRow("error cell as its text") << 5 << 2 << QVariant("#N/A");
        QTest::newRow("formatted cell without value") << 5 << 3 << QVariant();
        // This cell lies in column 4, yet the test expects a ColumnCount of 3: a cell without a
        // value is not kept and doesn't widen the used range.
        QTest::newRow("formula without value") << 5 << 4 << QVariant();
        QTest::newRow("row that is not there") << 4 << 1 << QVariant();
    }

    void loadReadsHandWrittenPackage()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QVariant, expected);

        Document document;
        QCOMPARE(document.Load(m_fixtures.filePath("raw.xlsx")), Document::LoadResult_e::Loaded);
        QCOMPARE(document.SheetNames(), QStringList({"strings", "second"}));
        QCOMPARE(document.ActiveSheet(), 1);
        const Worksheet *sheet = document.Sheet("strings");
        QVERIFY(sheet);
        QCOMPARE(sheet->RowCount(), 5);
        QCOMPARE(sheet->ColumnCount(), 3);
        QCOMPARE(sheet->HasCell(row, column), expected.isValid());
        const QVariant value = sheet->CellValue(row, column);
        // QVariant may treat values of different numeric types as equal, so the type is checked on
        // its own.
        QCOMPARE(value.typeId(), expected.typeId());
        QCOMPARE(value, expected);
        QCOMPARE(document.Sheet("second")->RowCount(), 0);
    }

    void loadReadsOpenpyxlWorkbook()
    {
        Document document;
        QCOMPARE(document.Load(m_fixtures.filePath("openpyxl.xlsx")), Document::LoadResult_e::Loaded);
        QCOMPARE(document.SheetNames(),
                 QStringList({"blankRow", "headerGap", "duplicateKeys", "oneValue", "booleans", "numbersAndDates",
                              "empty", "noA1", "headerOnly", "channelinventory", "strings"}));
        const Worksheet *numbers = document.Sheet("numbersAndDates");
        QCOMPARE(numbers->CellValue(2, 1), QVariant(5.0));
        QCOMPARE(numbers->CellValue(2, 2), QVariant(-0.25));
        // This is 12:00 on 2 January 2024. The value is a plain number; dateFormat is what tells a
        // date from a number such as the 5 in column 1.
        QCOMPARE(numbers->CellValue(2, 3), QVariant(45293.5));
        QVERIFY(!numbers->CellAt(2, 3)->dateFormat.isEmpty());
        QVERIFY(numbers->CellAt(2, 1)->dateFormat.isEmpty());
        const Worksheet *strings = document.Sheet("strings");
        QCOMPARE(strings->CellValue(2, 1), QVariant("shared"));
        QCOMPARE(strings->CellValue(2, 2), QVariant("shared"));
        QCOMPARE(strings->CellValue(3, 1), QVariant(QString::fromUtf8("Grüße €")));
        QCOMPARE(strings->CellValue(3, 2), QVariant("line\nbreak"));
        QCOMPARE(strings->ColumnWidth(1), 35.0);
        QCOMPARE(strings->ColumnWidth(2), 0.0);
        QCOMPARE(document.Sheet("booleans")->CellValue(3, 1), QVariant(false));
        QCOMPARE(document.Sheet("empty")->RowCount(), 0);
        // A1 is empty, and the counts still reach 2: they give the last used row and column, not
        // how much is filled.
        QVERIFY(!document.Sheet("noA1")->HasCell(1, 1));
        QCOMPARE(document.Sheet("noA1")->RowCount(), 2);
        QCOMPARE(document.Sheet("noA1")->ColumnCount(), 2);
    }

    // Reads the saved file with openpyxl, so a mistake shared by our writer and our reader can't
    // hide here as it could in the round trip below.
    void savedWorkbookReadsInOpenpyxlWithTypesBoldRowAndWidths()
    {
        QTemporaryDir dir;
        const QString sPath = dir.filePath("out.xlsx");
        Document document;
        Worksheet *first = document.AddSheet("first");
        Worksheet *second = document.AddSheet("second");
        QVERIFY(first && second);
        // Bold belongs to the row and is set before it has cells; the dump still has to show it on
        // the cells written afterwards.
        first->SetRowBold(1, true);
        QVERIFY(first->SetColumnWidth(1, 3, 20));
        QVERIFY(first->Write(1, 1, "key"));
        QVERIFY(first->Write(1, 2, "other"));
        QVERIFY(first->Write(2, 1, 470.125));
        QVERIFY(first->Write(2, 2, true));
        QVERIFY(first->Write(2, 3, qlonglong(7)));
        QVERIFY(first->Write(3, 1, QString::fromUtf8("Grüße")));
        QVERIFY(first->Write(3, 2, QDate(2024, 1, 2)));
        QVERIFY(second->Write(1, 1, "x"));
        document.SetActiveSheet(1);
        QVERIFY2(document.Write(sPath), qPrintable(document.ErrorString()));

        const QJsonObject dump = DumpWithOpenpyxl(sPath);
        const QJsonArray sheets = dump.value("sheets").toArray();
        QCOMPARE(sheets.size(), 2);
        QCOMPARE(sheets.at(0).toObject().value("name").toString(), QString("first"));
        QCOMPARE(sheets.at(1).toObject().value("name").toString(), QString("second"));
        QCOMPARE(dump.value("active").toInt(), 1);

        const QJsonObject sheet = sheets.at(0).toObject();
        QCOMPARE(sheet.value("boldRows").toArray(), QJsonArray({1}));
        QCOMPARE(FindCell(sheet, 1, 1).value("bold").toBool(), true);
        QCOMPARE(FindCell(sheet, 1, 2).value("value").toString(), QString("other"));
        QCOMPARE(FindCell(sheet, 2, 1).value("bold").toBool(), false);
        QCOMPARE(FindCell(sheet, 2, 1).value("type").toString(), QString("float"));
        QCOMPARE(FindCell(sheet, 2, 1).value("value").toDouble(), 470.125);
        QCOMPARE(FindCell(sheet, 2, 2).value("type").toString(), QString("bool"));
        QCOMPARE(FindCell(sheet, 2, 3).value("value").toDouble(), 7.0);
        QCOMPARE(FindCell(sheet, 3, 1).value("value").toString(), QString::fromUtf8("Grüße"));
        QCOMPARE(FindCell(sheet, 3, 2).value("date").toBool(), true);
        QCOMPARE(FindCell(sheet, 3, 2).value("value").toString(), QString("2024-01-02T00:00:00"));
        const QJsonObject widths = sheet.value("widths").toObject();
        QCOMPARE(widths.size(), 3);
        for (const auto &width : widths)
            QCOMPARE(width.toDouble(), 20.0);
    }

    // written is what goes into the cell, read what comes back after saving and loading. They
    // differ where a cell has no matching type: integers, dates and times come back as double, a
    // byte array as text.
    void savedWorkbookLoadsBackAsWritten_data()
    {
        QTest::addColumn<QVariant>("written");
        QTest::addColumn<QVariant>("read");

        QTest::newRow("text") << QVariant("channel 1") << QVariant("channel 1");
        QTest::newRow("control character") << QVariant("a\x01z") << QVariant("a\x01z");
        // Put together from pieces, because a string literal would end at the NUL.
        QTest::newRow("NUL") << QVariant(QString("nul") + QChar(0) + "end") << QVariant(QString("nul") + QChar(0) + "end");
        // _x0041_ is how a workbook spells the character 0x41. Text that happens to look like it
        // has to be escaped on saving, or it would come back as "A".
        QTest::newRow("literal escape") << QVariant("_x0041_ and _x005F_") << QVariant("_x0041_ and _x005F_");
        // An XML parser turns a raw carriage return and line feed into a line feed alone, so the
        // carriage return has to be written in escaped form to survive.
        QTest::newRow("tab and line breaks") << QVariant("a\tb\nc\r\nd") << QVariant("a\tb\nc\r\nd");
        QTest::newRow("leading spaces") << QVariant("  x ") << QVariant("  x ");
        QTest::newRow("surrogate pair") << QVariant(QString::fromUtf8("mic 🎤")) << QVariant(QString::fromUtf8("mic 🎤"));
        QTest::newRow("integer as number") << QVariant(int(-12)) << QVariant(-12.0);
        QTest::newRow("unsigned as number") << QVariant(uint(4000000000u)) << QVariant(4e9);
        QTest::newRow("real") << QVariant(0.1) << QVariant(0.1);
        QTest::newRow("tiny real") << QVariant(1e-300) << QVariant(1e-300);
        QTest::newRow("true") << QVariant(true) << QVariant(true);
        QTest::newRow("false") << QVariant(false) << QVariant(false);
        QTest::newRow("date time as number") << QVariant(QDateTime(QDate(2024, 1, 2), QTime(6, 0)))
                                             << QVariant(45293.25);
        QTest::newRow("time as number") << QVariant(QTime(12, 0)) << QVariant(0.5);
        QTest::newRow("byte array as text") << QVariant(QByteArray("bytes")) << QVariant("bytes");
    }

    void savedWorkbookLoadsBackAsWritten()
    {
        QFETCH(QVariant, written);
        QFETCH(QVariant, read);

        QTemporaryDir dir;
        const QString sPath = dir.filePath("round.xlsx");
        Document document;
        Worksheet *sheet = document.AddSheet("S");
        // Row 1 has a format but no cells, and columns 2 and 4 have a width but no cells; both
        // have to survive the round trip. Columns 1 and 5 show that the width doesn't spill over
        // the ends of the range.
        sheet->SetRowBold(1, true);
        sheet->SetColumnWidth(2, 4, 20);
        QVERIFY(sheet->Write(2, 3, written));
        QVERIFY2(document.Write(sPath), qPrintable(document.ErrorString()));

        Document loaded;
        QCOMPARE(loaded.Load(sPath), Document::LoadResult_e::Loaded);
        const Worksheet *back = loaded.Sheet("S");
        QVERIFY(back);
        QCOMPARE(back->CellValue(2, 3).typeId(), read.typeId());
        QCOMPARE(back->CellValue(2, 3), read);
        QCOMPARE(back->CellAt(2, 3)->dateFormat, sheet->CellAt(2, 3)->dateFormat);
        QVERIFY(back->IsRowBold(1));
        QVERIFY(!back->IsRowBold(2));
        QCOMPARE(back->ColumnWidth(1), 0.0);
        QCOMPARE(back->ColumnWidth(2), 20.0);
        QCOMPARE(back->ColumnWidth(4), 20.0);
        QCOMPARE(back->ColumnWidth(5), 0.0);
    }

    // Both edges are covered: 0, since rows and columns start at 1, and one past each maximum. The
    // other rows try values that have no form in a cell.
    void writeRefusesWhatNoCellHolds_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QVariant>("value");

        QTest::newRow("row 0") << 0 << 1 << QVariant(1);
        QTest::newRow("column 0") << 1 << 0 << QVariant(1);
        QTest::newRow("past the last row") << Worksheet::MaxRows + 1 << 1 << QVariant(1);
        QTest::newRow("past the last column") << 1 << Worksheet::MaxColumns + 1 << QVariant(1);
        QTest::newRow("not a number") << 1 << 1 << QVariant(std::numeric_limits<double>::quiet_NaN());
        QTest::newRow("infinity") << 1 << 1 << QVariant(std::numeric_limits<double>::infinity());
        QTest::newRow("text too long") << 1 << 1 << QVariant(QString(Worksheet::MaxTextLength + 1, 'x'));
        QTest::newRow("list") << 1 << 1 << QVariant(QVariantList{1, 2});
        QTest::newRow("map") << 1 << 1 << QVariant(QVariantMap{{"a", 1}});
        QTest::newRow("invalid date") << 1 << 1 << QVariant(QDate());
    }

    void writeRefusesWhatNoCellHolds()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QVariant, value);

        Worksheet sheet("S");
        QVERIFY(sheet.Write(1, 1, "before"));
        QVERIFY(!sheet.Write(row, column, value));
        // Several data rows aim at this very cell, so the check shows that Write refuses a value
        // before it touches what is there.
        QCOMPARE(sheet.CellValue(1, 1), QVariant("before"));
        QCOMPARE(sheet.Cells().size(), 1);
    }

    // Writing a null QVariant deletes the cell. The used range goes from 4 rows by 3 columns back
    // to 1 by 1, as it follows the cells that are left.
    void writingNullClearsCellAndShrinksUsedRange()
    {
        Worksheet sheet("S");
        QVERIFY(sheet.Write(1, 1, "a"));
        QVERIFY(sheet.Write(4, 3, 1.0));
        QCOMPARE(sheet.RowCount(), 4);
        QCOMPARE(sheet.ColumnCount(), 3);
        QVERIFY(sheet.Write(4, 3, QVariant()));
        QVERIFY(!sheet.HasCell(4, 3));
        QCOMPARE(sheet.RowCount(), 1);
        QCOMPARE(sheet.ColumnCount(), 1);
        QVERIFY(sheet.Write(1, 1, QString(Worksheet::MaxTextLength, 'x')));
    }

    // A later width wins over an earlier one: column 5 goes from 9 to 20 and then to 0, which
    // takes its width away again. Column 7 is set to the 9 it already has.
    void columnWidthsOverlayEarlierOnes()
    {
        Worksheet sheet("S");
        QVERIFY(sheet.SetColumnWidth(1, Worksheet::MaxColumns, 9));
        QVERIFY(sheet.SetColumnWidth(3, 5, 20));
        QVERIFY(sheet.SetColumnWidth(5, 6, 0));
        QVERIFY(sheet.SetColumnWidth(7, 7, 9));
        QVERIFY(!sheet.SetColumnWidth(2, 1, 9));
        QVERIFY(!sheet.SetColumnWidth(1, Worksheet::MaxColumns + 1, 9));
        QVERIFY(!sheet.SetColumnWidth(1, 1, 256));
        const QList<double> expected{9, 9, 20, 20, 0, 0, 9, 9};
        for (int nColumn = 1; nColumn <= expected.size(); ++nColumn)
            QCOMPARE(sheet.ColumnWidth(nColumn), expected.at(nColumn - 1));
        QCOMPARE(sheet.ColumnWidth(Worksheet::MaxColumns), 9.0);
        // 1-2 at 9, 3-4 at 20, 7 onwards at 9 (the single column 7 joins the range after it).
        QCOMPARE(sheet.ColumnWidths().size(), 3);
        QCOMPARE(sheet.ColumnWidths().last().nFirst, 7);
    }

    // valid tells whether the name can join a workbook that already has a sheet "existing". Length
    // is limited to 31 characters, and names that differ in case alone count as the same.
    void sheetNamesFollowSpreadsheetRules_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");

        QTest::newRow("plain") << "channelInventory" << true;
        QTest::newRow("31 characters") << QString(31, 'a') << true;
        QTest::newRow("32 characters") << QString(32, 'a') << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("slash") << "a/b" << false;
        QTest::newRow("colon") << "a:b" << false;
        QTest::newRow("bracket") << "[a]" << false;
        QTest::newRow("question mark") << "a?" << false;
        QTest::newRow("leading apostrophe") << "'a" << false;
        QTest::newRow("inner apostrophe") << "a'b" << true;
        QTest::newRow("case-different duplicate") << "EXISTING" << false;
        QTest::newRow("exact duplicate") << "existing" << false;
    }

    void sheetNamesFollowSpreadsheetRules()
    {
        QFETCH(QString, name);
        QFETCH(bool, valid);

        Document document;
        QVERIFY(document.AddSheet("existing"));
        QCOMPARE(document.AddSheet(name) != nullptr, valid);
        QCOMPARE(document.SheetCount(), valid ? 2 : 1);

        // Renaming a sheet may change the case of its own name.
        Document renamed;
        QVERIFY(renamed.AddSheet("existing"));
        QVERIFY(renamed.AddSheet("other"));
        // "EXISTING" and "existing" are refused as a second sheet but allowed as a new name for
        // the sheet itself, as it can't clash with itself.
        const bool bOwnName = name.compare("existing", Qt::CaseInsensitive) == 0;
        QCOMPARE(renamed.RenameSheet("existing", name), valid || bOwnName);
        QCOMPARE(renamed.SheetNames().first(), valid || bOwnName ? name : QString("existing"));
        // A valid new name means that no sheet called "existing" is left to rename; with a refused
        // one the sheet is still there, but "OTHER" clashes with "other". Rows with the sheet's
        // own name are let through here.
        QVERIFY(!renamed.RenameSheet("existing", "OTHER") || bOwnName);
    }

    // The active index follows its sheet. With c active at 2, deleting a moves c to 1; deleting c
    // itself makes b at 0 active; deleting the last sheet leaves -1. An index past the end is
    // refused.
    void deletingSheetsKeepsTheActiveOne()
    {
        Document document;
        for (const char *name : {"a", "b", "c"})
            QVERIFY(document.AddSheet(name));
        document.SetActiveSheet(2);
        QVERIFY(document.DeleteSheet(0));
        QCOMPARE(document.SheetNames(), QStringList({"b", "c"}));
        QCOMPARE(document.ActiveSheet(), 1);
        QVERIFY(document.DeleteSheet(1));
        QCOMPARE(document.ActiveSheet(), 0);
        QVERIFY(!document.DeleteSheet(1));
        QVERIFY(document.DeleteSheet(0));
        QCOMPARE(document.ActiveSheet(), -1);
    }

    // A write that fails half way leaves no file behind; whoever made the file beside its target
    // keeps the target as it was.
    void failedWriteLeavesNoFile()
    {
        QTemporaryDir dir;
        const QString sPath = dir.filePath("book.xlsx");
        QVERIFY(MakePackage(sPath, PackageWithSheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")));
        Document document;
        QCOMPARE(document.Load(sPath), Document::LoadResult_e::Loaded);
        // SetName on the sheet itself doesn't check the name, unlike AddSheet, so the 40
        // characters get as far as the writer.
        QVERIFY(document.AddSheet("second"));
        // A sheet name no spreadsheet program accepts makes the writer fail half way.
        document.Sheet(0)->SetName(QString(40, 'x'));
        const QString sNew = dir.filePath(".book.xlsx.new");
        QVERIFY(!document.Write(sNew));
        QVERIFY(!document.ErrorString().isEmpty());
        // The new file's name starts with a dot, so QDir::Hidden is needed for a leftover to show
        // up.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"book.xlsx"}));
    }

    void writeIntoMissingFolderFails()
    {
        QTemporaryDir dir;
        Document document;
        QVERIFY(document.AddSheet("S"));
        QVERIFY(!document.Write(dir.filePath("missing/book.xlsx")));
        QVERIFY(!QFileInfo::exists(dir.filePath("missing")));
    }

    // A workbook needs at least one sheet. The failure must come without an empty or partial file
    // being left.
    void writeWithoutSheetsFails()
    {
        QTemporaryDir dir;
        Document document;
        QVERIFY(!document.Write(dir.filePath("book.xlsx")));
        QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
};

QTEST_GUILESS_MAIN(XlsxDocumentTest)
#include "tst_xlsxdocument.moc"
