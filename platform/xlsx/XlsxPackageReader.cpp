/*
 * Reads an .xlsx package into worksheets, going from the zip archive through the relationships to
 * the workbook part and from there to each sheet. Shared strings and cell formats are loaded
 * before the sheets, because cells refer to both by index. The XML helpers pass one stream reader
 * down and each consumes the element it was called on, so the caller can go on with the next
 * sibling. Failures come back as false with a text in sError, and the first one ends the whole
 * read. Malformed XML inside a sheet is the exception: the inner helpers just stop, and
 * ReadWorksheet reports it.
 */
#include "XlsxPackageReader.h"

#include "XlsxDates.h"
#include "XlsxText.h"

#include <unzip.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

#include <cmath>

namespace
{
using Xlsx::Worksheet;

const QString s_sRootRelations = QStringLiteral("_rels/.rels");
// Used when the root relationships are absent or name no main document.
const QString s_sDefaultWorkbook = QStringLiteral("xl/workbook.xml");

// Relationship types end with these names in both the transitional and the strict namespaces.
const QString s_sOfficeDocumentType = QStringLiteral("/officeDocument");
const QString s_sWorksheetType = QStringLiteral("/worksheet");
const QString s_sSharedStringsType = QStringLiteral("/sharedStrings");
const QString s_sStylesType = QStringLiteral("/styles");

// One entry of a relationships part. The type is kept as the full text from the file and is only
// compared by its ending.
struct Relation_t
{
    QString sType;
    QString sTarget; // part name inside the package, without a leading slash
};

// Per cell format index: whether its font is bold and, for date formats, the format code.
struct CellFormat_t
{
    bool bBold = false;
    QString sDateFormat;
};

// The zip archive of a workbook package, read with minizip (the library libxlsxwriter writes
// with; a second copy of minizip's C functions in the same process would capture its calls).
class Package
{
public:
    explicit Package(const QString &sPath) : m_path(QFile::encodeName(sPath))
    {
    }

    ~Package()
    {
        // The handle is null when Open failed or was never called.
        if (m_zip)
            unzClose(m_zip);
    }

    Package(const Package &) = delete;
    Package &operator=(const Package &) = delete;

    bool Open()
    {
        m_zip = unzOpen64(m_path.constData());
        return m_zip != nullptr;
    }

    // The part's bytes; false when the package has no such part or it cannot be inflated.
    bool Read(const QString &sPart, QByteArray &data, QString &sError)
    {
        // Callers reuse one buffer for several parts, so the bytes of the previous part have to go
        // first.
        data.clear();
        // This is more than a test: locating the part also makes it the archive's current file,
        // which is the one unzOpenCurrentFile opens next.
        if (!Has(sPart))
        {
            sError = QStringLiteral("missing part %1").arg(sPart);
            return false;
        }
        if (unzOpenCurrentFile(m_zip) != UNZ_OK)
        {
            sError = QStringLiteral("cannot open part %1").arg(sPart);
            return false;
        }
        char buffer[65536];
        int nRead = 0;
        // The count is 0 at the end of the part and negative on an error, so the loop ends in both
        // cases and the sign is examined after closing.
        while ((nRead = unzReadCurrentFile(m_zip, buffer, sizeof(buffer))) > 0)
            data.append(buffer, nRead);
        // Closing checks the part's CRC.
        const int nClose = unzCloseCurrentFile(m_zip);
        // A part can be read to its end and still fail its checksum, so both results count. The
        // bytes gathered so far are dropped, and the caller never parses half a part.
        if (nRead < 0 || nClose != UNZ_OK)
        {
            sError = QStringLiteral("damaged part %1").arg(sPart);
            data.clear();
            return false;
        }
        return true;
    }

    // Part names are compared without regard to case.
    bool Has(const QString &sPart)
    {
        // The 2 asks minizip to ignore case. A hit moves the archive's current file, so no other
        // lookup may come between this call and opening the part.
        return unzLocateFile(m_zip, sPart.toUtf8().constData(), 2) == UNZ_OK;
    }

private:
    QByteArray m_path;
    unzFile m_zip = nullptr;
};

bool IsElement(const QXmlStreamReader &xml, QLatin1StringView name)
{
    return xml.name() == name;
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". Without a slash the index is -1, the
// folder is empty and the whole name is kept.
QString RelationsPartOf(const QString &sPart)
{
    const int nSlash = sPart.lastIndexOf(QLatin1Char('/'));
    return sPart.left(nSlash + 1) + QStringLiteral("_rels/") + sPart.mid(nSlash + 1) + QStringLiteral(".rels");
}

// A relationship target is relative to the folder of the part that holds the relationship,
// or absolute from the package root when it starts with a slash.
QString ResolveTarget(const QString &sSourcePart, const QString &sTarget)
{
    // For the source "xl/workbook.xml", the target "worksheets/sheet1.xml" becomes
    // "/xl/worksheets/sheet1.xml" and "../a.xml" becomes "/a.xml". The leading slash is then
    // removed, since part names are looked up without one. An empty source stands for the package
    // root.
    QString sPath;
    if (sTarget.startsWith(QLatin1Char('/')))
        sPath = sTarget;
    else
        sPath = QLatin1Char('/') + sSourcePart.left(sSourcePart.lastIndexOf(QLatin1Char('/')) + 1) + sTarget;
    sPath = QDir::cleanPath(sPath);
    while (sPath.startsWith(QLatin1Char('/')))
        sPath.remove(0, 1);
    return sPath;
}

// Relationships of a part by id; a package without the relations part yields none.
bool ReadRelations(Package &package, const QString &sSourcePart, QHash<QString, Relation_t> &relations,
                   QString &sError)
{
    const QString sRelationsPart = sSourcePart.isEmpty() ? s_sRootRelations : RelationsPartOf(sSourcePart);
    // Not an error by itself: the caller falls back to a default or reports the relationship it
    // needed.
    if (!package.Has(sRelationsPart))
        return true;
    QByteArray data;
    if (!package.Read(sRelationsPart, data, sError))
        return false;
    QXmlStreamReader xml(data);
    while (!xml.atEnd())
    {
        xml.readNext();
        if (!xml.isStartElement() || !IsElement(xml, QLatin1StringView("Relationship")))
            continue;
        const auto attributes = xml.attributes();
        // External targets are not parts of the package, so they must not be resolved to part
        // names.
        if (attributes.value(QLatin1StringView("TargetMode")) == QLatin1StringView("External"))
            continue;
        const QString sTarget = attributes.value(QLatin1StringView("Target")).toString();
        // A repeated id replaces the earlier entry.
        relations.insert(attributes.value(QLatin1StringView("Id")).toString(),
                         {attributes.value(QLatin1StringView("Type")).toString(), ResolveTarget(sSourcePart, sTarget)});
    }
    // atEnd is also true after a parse error, so only this test tells a damaged part from a
    // finished one.
    if (xml.hasError())
    {
        sError = QStringLiteral("%1: %2").arg(sRelationsPart, xml.errorString());
        return false;
    }
    return true;
}

// The text of a shared or inline string item: its own <t>, or the <t> of every rich-text run;
// phonetic runs (<rPh>) are not part of the text.
QString ReadStringItem(QXmlStreamReader &xml)
{
    // Expects the reader on the start of the item and leaves it on the item's end. Runs are joined
    // in file order, so "Net" and " weight" give "Net weight", and an item without text gives an
    // empty string.
    QString sText;
    while (xml.readNextStartElement())
    {
        if (IsElement(xml, QLatin1StringView("t")))
            sText += xml.readElementText(QXmlStreamReader::IncludeChildElements);
        else if (IsElement(xml, QLatin1StringView("r")))
        {
            while (xml.readNextStartElement())
            {
                if (IsElement(xml, QLatin1StringView("t")))
                    sText += xml.readElementText(QXmlStreamReader::IncludeChildElements);
                else
                    xml.skipCurrentElement();
            }
        }
        else
            xml.skipCurrentElement();
    }
    return Xlsx::UnescapeText(sText);
}

bool ReadSharedStrings(const QByteArray &data, QStringList &strings, QString &sError)
{
    QXmlStreamReader xml(data);
    while (!xml.atEnd())
    {
        xml.readNext();
        // Every item adds one entry, even an empty one, because cells refer to strings by their
        // position in this list.
        if (xml.isStartElement() && IsElement(xml, QLatin1StringView("si")))
            strings.append(ReadStringItem(xml));
    }
    if (xml.hasError())
    {
        sError = QStringLiteral("shared strings: %1").arg(xml.errorString());
        return false;
    }
    return true;
}

bool IsTrue(QStringView value)
{
    return value == QLatin1StringView("1") || value == QLatin1StringView("true");
}

// Cell formats (cellXfs) with the boldness of their font and their date format, if any.
bool ReadStyles(const QByteArray &data, QList<CellFormat_t> &formats, QString &sError)
{
    // One pass is enough because the number formats and fonts stand before cellXfs in a styles
    // part; the cell formats are resolved against what has been collected by then.
    QHash<int, QString> customFormats;
    QList<bool> boldFonts;
    QXmlStreamReader xml(data);
    while (!xml.atEnd())
    {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (IsElement(xml, QLatin1StringView("numFmt")))
        {
            const auto attributes = xml.attributes();
            customFormats.insert(attributes.value(QLatin1StringView("numFmtId")).toInt(),
                                 attributes.value(QLatin1StringView("formatCode")).toString());
        }
        else if (IsElement(xml, QLatin1StringView("fonts")))
        {
            // Only children of the fonts list are counted, so that a position in boldFonts equals
            // the fontId used by the cell formats. Fonts that stand elsewhere in the part would
            // shift the numbering.
            while (xml.readNextStartElement())
            {
                bool bBold = false;
                if (IsElement(xml, QLatin1StringView("font")))
                {
                    while (xml.readNextStartElement())
                    {
                        if (IsElement(xml, QLatin1StringView("b")))
                        {
                            const auto value = xml.attributes().value(QLatin1StringView("val"));
                            // A bare <b/> means bold; val="0" switches it off.
                            bBold = value.isEmpty() || IsTrue(value);
                        }
                        // Moves to the end of this child, so that the loop goes on with its next
                        // sibling and not with its content.
                        xml.skipCurrentElement();
                    }
                    boldFonts.append(bBold);
                }
                else
                    xml.skipCurrentElement();
            }
        }
        else if (IsElement(xml, QLatin1StringView("cellXfs")))
        {
            while (xml.readNextStartElement())
            {
                if (IsElement(xml, QLatin1StringView("xf")))
                {
                    const auto attributes = xml.attributes();
                    // A missing or unreadable attribute gives 0, the first font and number format
                    // 0.
                    const int nFontId = attributes.value(QLatin1StringView("fontId")).toInt();
                    const int nFormatId = attributes.value(QLatin1StringView("numFmtId")).toInt();
                    CellFormat_t format;
                    format.bBold = nFontId >= 0 && nFontId < boldFonts.size() && boldFonts.at(nFontId);
                    // A code defined in the file wins over the built-in one with the same id. If
                    // that code shows no date, the format stays empty and the built-in table is
                    // not asked.
                    const auto custom = customFormats.constFind(nFormatId);
                    if (custom != customFormats.cend())
                    {
                        if (Xlsx::IsDateFormatCode(custom.value()))
                            format.sDateFormat = custom.value();
                    }
                    else
                        format.sDateFormat = Xlsx::BuiltinDateFormatCode(nFormatId);
                    // Appended in file order, as the s attribute of cells and rows is an index
                    // into this list.
                    formats.append(format);
                }
                xml.skipCurrentElement();
            }
        }
    }
    if (xml.hasError())
    {
        sError = QStringLiteral("styles: %1").arg(xml.errorString());
        return false;
    }
    return true;
}

// "B12" -> row 12, column 2; false when the text is no cell reference inside the sheet.
bool ParseCellReference(QStringView reference, int &nRow, int &nColumn)
{
    // Letters are digits in base 26 with A = 1: "B" gives 2 and "AA" gives 1 * 26 + 1 = 27. At
    // most three are taken; a fourth stays in the row text and makes its conversion fail.
    int i = 0;
    int nCol = 0;
    while (i < reference.size() && i < 3 && reference.at(i).isLetter())
    {
        // isLetter also accepts letters outside A to Z, which would give a meaningless column.
        const char16_t ch = reference.at(i).toUpper().unicode();
        if (ch < u'A' || ch > u'Z')
            return false;
        nCol = nCol * 26 + (ch - u'A' + 1);
        ++i;
    }
    // There must be at least one letter and one to seven characters after the letters, which keeps
    // the row number well inside an int.
    if (i == 0 || i == reference.size() || reference.size() - i > 7)
        return false;
    bool bOk = false;
    const int nR = reference.mid(i).toInt(&bOk);
    // toInt accepts a sign, so the digit test is what refuses "B+12".
    if (!bOk || !reference.at(i).isDigit() || !Worksheet::IsValidPosition(nR, nCol))
        return false;
    nRow = nR;
    nColumn = nCol;
    return true;
}

// Holds references only: the two lists belong to ReadWorkbookPackage and must outlive the context.
struct SheetContext_t
{
    const QStringList &sharedStrings;
    const QList<CellFormat_t> &formats;
};

// Null when the index is absent, unreadable or out of range; the cell then simply has no format.
// The pointer leads into the context's list, which must not change while it is in use.
const CellFormat_t *FormatOf(const SheetContext_t &context, QStringView styleIndex)
{
    if (styleIndex.isEmpty())
        return nullptr;
    bool bOk = false;
    const int nIndex = styleIndex.toInt(&bOk);
    if (!bOk || nIndex < 0 || nIndex >= context.formats.size())
        return nullptr;
    return &context.formats.at(nIndex);
}

// What a cell's t attribute says about its value. A shared string holds an index, while an inline
// string takes its text from <is> and not from <v>.
enum class CellType_e
{
    Number,
    SharedString,
    InlineString,
    Boolean,
    FormulaString,
    Error,
    Date,
};

// A cell without a type is a number. An unknown type gives false, which ends the read instead of
// storing a value that may be misunderstood.
bool ParseCellType(QStringView type, CellType_e &cellType)
{
    if (type.isEmpty() || type == QLatin1StringView("n"))
        cellType = CellType_e::Number;
    else if (type == QLatin1StringView("s"))
        cellType = CellType_e::SharedString;
    else if (type == QLatin1StringView("inlineStr"))
        cellType = CellType_e::InlineString;
    else if (type == QLatin1StringView("b"))
        cellType = CellType_e::Boolean;
    else if (type == QLatin1StringView("str"))
        cellType = CellType_e::FormulaString;
    else if (type == QLatin1StringView("e"))
        cellType = CellType_e::Error;
    else if (type == QLatin1StringView("d"))
        cellType = CellType_e::Date;
    else
        return false;
    return true;
}

// Expects the reader on the start of a cell. nColumn comes in as the column of the previous cell
// in the row and goes out as this cell's column. True does not mean that a value was stored: cells
// with formatting only and uncomputed formulas also return true.
bool ReadCell(QXmlStreamReader &xml, const SheetContext_t &context, int nRow, int &nColumn, Worksheet &sheet,
              QString &sError)
{
    CellType_e type = CellType_e::Number;
    const CellFormat_t *format = nullptr;
    {
        // The copy of the attributes must be gone before the reader moves on, or the reader
        // copies them again for every element.
        const QXmlStreamAttributes attributes = xml.attributes();
        const auto reference = attributes.value(QLatin1StringView("r"));
        // A cell without a reference follows the one before it: after column 3 it is column 4.
        if (reference.isEmpty())
            ++nColumn;
        else
        {
            int nRefRow = 0;
            if (!ParseCellReference(reference, nRefRow, nColumn) || nRefRow != nRow)
            {
                sError = QStringLiteral("bad cell reference %1 in row %2").arg(reference.toString()).arg(nRow);
                return false;
            }
        }
        // Needed for the counted column, which has not passed through ParseCellReference and may
        // have run past the last one.
        if (!Worksheet::IsValidPosition(nRow, nColumn))
        {
            sError = QStringLiteral("cell outside the sheet in row %1").arg(nRow);
            return false;
        }
        if (!ParseCellType(attributes.value(QLatin1StringView("t")), type))
        {
            sError = QStringLiteral("unknown cell type %1 in row %2")
                         .arg(attributes.value(QLatin1StringView("t")).toString())
                         .arg(nRow);
            return false;
        }
        // Points into the context's formats and not into the attributes, so it stays usable after
        // this block.
        format = FormatOf(context, attributes.value(QLatin1StringView("s")));
    }

    QString sValue;
    bool bHasValue = false;
    QString sInline;
    bool bHasInline = false;
    bool bHasFormula = false;
    // Runs to the end of the cell before anything is decided, so every later return of true leaves
    // the reader ready for the next cell.
    while (xml.readNextStartElement())
    {
        if (IsElement(xml, QLatin1StringView("f")))
        {
            bHasFormula = true;
            xml.skipCurrentElement(); // formulas keep only their last computed value
        }
        else if (IsElement(xml, QLatin1StringView("v")))
        {
            sValue = xml.readElementText();
            bHasValue = true;
        }
        else if (IsElement(xml, QLatin1StringView("is")))
        {
            sInline = ReadStringItem(xml);
            bHasInline = true;
        }
        else
            xml.skipCurrentElement(); // formulas keep only their last computed value
    }
    // After an error the reader finds no further elements, so the loops above end by themselves
    // and ReadWorksheet builds the message.
    if (xml.hasError())
        return true; // reported by the caller
    // Tested before the type, since a formula without a result has no value to convert whatever
    // its type. The sheet is told the position and gets no cell.
    if (bHasFormula && (!bHasValue || sValue.trimmed().isEmpty()))
    {
        sheet.NoteUncomputedFormula(nRow, nColumn);
        return true;
    }

    Worksheet::Cell_t cell;
    if (type == CellType_e::InlineString)
    {
        if (!bHasInline)
            return true;
        cell.value = sInline;
    }
    else if (!bHasValue)
        return true; // a cell that only carries formatting
    else if (type == CellType_e::Number)
    {
        bool bOk = false;
        const double number = QStringView(sValue).trimmed().toDouble(&bOk);
        if (!bOk || !std::isfinite(number))
        {
            sError = QStringLiteral("bad number in row %1, column %2").arg(nRow).arg(nColumn);
            return false;
        }
        cell.value = number;
        // The format is empty unless it shows dates, so an ordinary number stays one. With a date
        // format such as "d-mmm-yy" the serial can be recognised as a date.
        if (format)
            cell.dateFormat = format->sDateFormat;
    }
    else if (type == CellType_e::SharedString)
    {
        bool bOk = false;
        // With no shared strings part the list is empty, so any index is refused here.
        const int nIndex = QStringView(sValue).trimmed().toInt(&bOk);
        if (!bOk || nIndex < 0 || nIndex >= context.sharedStrings.size())
        {
            sError = QStringLiteral("bad shared string index in row %1, column %2").arg(nRow).arg(nColumn);
            return false;
        }
        cell.value = context.sharedStrings.at(nIndex);
    }
    else if (type == CellType_e::Boolean)
    {
        const QStringView boolean = QStringView(sValue).trimmed();
        if (boolean == QLatin1StringView("1") || boolean == QLatin1StringView("true"))
            cell.value = true;
        else if (boolean == QLatin1StringView("0") || boolean == QLatin1StringView("false"))
            cell.value = false;
        else
        {
            sError = QStringLiteral("bad boolean in row %1, column %2").arg(nRow).arg(nColumn);
            return false;
        }
    }
    else if (type == CellType_e::FormulaString)
        cell.value = Xlsx::UnescapeText(sValue);
    else if (type == CellType_e::Error)
        cell.value = sValue;
    else
    {
        // Converted to a serial, so an ISO date is stored like a numeric date cell: "1900-03-01"
        // becomes 61.
        const double serial = Xlsx::IsoTextToSerial(sValue.trimmed());
        if (!std::isfinite(serial))
        {
            sError = QStringLiteral("bad date in row %1, column %2").arg(nRow).arg(nColumn);
            return false;
        }
        cell.value = serial;
        // Without a date format the cell would look like a bare number, so a full date and time
        // format stands in.
        cell.dateFormat = format && !format->sDateFormat.isEmpty() ? format->sDateFormat
                                                                   : QStringLiteral("yyyy-mm-dd hh:mm:ss");
    }
    sheet.SetCell(nRow, nColumn, cell);
    return true;
}

bool ReadSheetData(QXmlStreamReader &xml, const SheetContext_t &context, Worksheet &sheet, QString &sError)
{
    // Kept across the loop, since a row may leave out its number: after row 5 such a row is row 6.
    int nRow = 0;
    while (xml.readNextStartElement())
    {
        if (!IsElement(xml, QLatin1StringView("row")))
        {
            xml.skipCurrentElement();
            continue;
        }
        {
            // Dropped before the cells are read (see ReadCell).
            const QXmlStreamAttributes attributes = xml.attributes();
            const auto rowNumber = attributes.value(QLatin1StringView("r"));
            if (rowNumber.isEmpty())
                ++nRow;
            else
            {
                bool bOk = false;
                nRow = rowNumber.toInt(&bOk);
                if (!bOk)
                    nRow = 0;
            }
            // Also catches a number that could not be read, which was set to 0 above.
            if (nRow < 1 || nRow > Worksheet::MaxRows)
            {
                sError = QStringLiteral("bad row number %1").arg(rowNumber.toString());
                return false;
            }
            // The row's style index counts only when customFormat is set; otherwise the row is not
            // marked bold.
            if (IsTrue(attributes.value(QLatin1StringView("customFormat"))))
            {
                const CellFormat_t *format = FormatOf(context, attributes.value(QLatin1StringView("s")));
                if (format && format->bBold)
                    sheet.SetRowBold(nRow, true);
            }
        }
        // Columns are counted anew in each row, so a first cell without a reference lands in
        // column 1.
        int nColumn = 0;
        while (xml.readNextStartElement())
        {
            if (!IsElement(xml, QLatin1StringView("c")))
            {
                xml.skipCurrentElement();
                continue;
            }
            if (!ReadCell(xml, context, nRow, nColumn, sheet, sError))
                return false;
        }
    }
    return true;
}

bool ReadColumns(QXmlStreamReader &xml, Worksheet &sheet)
{
    while (xml.readNextStartElement())
    {
        if (IsElement(xml, QLatin1StringView("col")))
        {
            const auto attributes = xml.attributes();
            // One element covers a range of columns, both ends included: min 2 and max 4 set B to
            // D.
            const int nFirst = attributes.value(QLatin1StringView("min")).toInt();
            const int nLast = attributes.value(QLatin1StringView("max")).toInt();
            bool bOk = false;
            const double width = attributes.value(QLatin1StringView("width")).toDouble(&bOk);
            // Entries without a usable width are passed over. The end of the range and the width
            // are capped, so a max beyond the sheet or a width of 300 is cut to the limit.
            if (bOk && width > 0)
                sheet.SetColumnWidth(nFirst, qMin(nLast, int(Worksheet::MaxColumns)), qMin(255.0, width));
        }
        xml.skipCurrentElement();
    }
    return true;
}

bool ReadWorksheet(const QByteArray &data, const SheetContext_t &context, Worksheet &sheet, QString &sError)
{
    QXmlStreamReader xml(data);
    // Refuses a part with another root element, which would otherwise pass as an empty sheet.
    if (!xml.readNextStartElement() || !IsElement(xml, QLatin1StringView("worksheet")))
    {
        sError = QStringLiteral("sheet %1 is no worksheet").arg(sheet.Name());
        return false;
    }
    while (xml.readNextStartElement())
    {
        if (IsElement(xml, QLatin1StringView("sheetData")))
        {
            if (!ReadSheetData(xml, context, sheet, sError))
                return false;
        }
        else if (IsElement(xml, QLatin1StringView("cols")))
            ReadColumns(xml, sheet);
        else
            xml.skipCurrentElement();
    }
    // Errors met in the cell and column helpers surface here as well, because the reader keeps its
    // error state.
    if (xml.hasError())
    {
        sError = QStringLiteral("sheet %1: %2").arg(sheet.Name(), xml.errorString());
        return false;
    }
    return true;
}

// A sheet as the workbook part lists it; the relation id leads to the part with its cells.
struct SheetEntry_t
{
    QString sName;
    QString sRelationId;
};

// Collects the sheets in file order. nActiveSheet is taken over unchecked and keeps the caller's
// value when there is no workbookView; the caller limits it once the sheets are read.
bool ReadWorkbookPart(const QByteArray &data, QList<SheetEntry_t> &entries, int &nActiveSheet, QString &sError)
{
    QXmlStreamReader xml(data);
    while (!xml.atEnd())
    {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (IsElement(xml, QLatin1StringView("workbookView")))
            nActiveSheet = xml.attributes().value(QLatin1StringView("activeTab")).toInt();
        else if (IsElement(xml, QLatin1StringView("sheet")))
        {
            SheetEntry_t entry;
            for (const auto &attribute : xml.attributes())
            {
                // The relation id is an attribute "id" with a namespace prefix, usually r:id.
                // Asking for any prefix, not a fixed one, finds it whatever prefix the file
                // declares.
                if (attribute.name() == QLatin1StringView("name") && attribute.prefix().isEmpty())
                    entry.sName = attribute.value().toString();
                else if (attribute.name() == QLatin1StringView("id") && !attribute.prefix().isEmpty())
                    entry.sRelationId = attribute.value().toString();
            }
            entries.append(entry);
        }
    }
    if (xml.hasError())
    {
        sError = QStringLiteral("workbook: %1").arg(xml.errorString());
        return false;
    }
    if (entries.isEmpty())
    {
        sError = QStringLiteral("workbook has no sheets");
        return false;
    }
    return true;
}

// The result points into the hash and is valid only while that is unchanged. A hash has no fixed
// order, so which entry is found is open when several types match.
const Relation_t *FindByType(const QHash<QString, Relation_t> &relations, const QString &sTypeSuffix)
{
    for (auto it = relations.cbegin(); it != relations.cend(); ++it)
    {
        if (it.value().sType.endsWith(sTypeSuffix))
            return &it.value();
    }
    return nullptr;
}
} // namespace

namespace Xlsx
{
// Sheets are added to content as they are read, so after a failure it may hold some of them and
// the caller has to discard it.
bool ReadWorkbookPackage(const QString &sPath, WorkbookContent_t &content, QString &sError)
{
    Package package(sPath);
    if (!package.Open())
    {
        sError = QStringLiteral("not a zip archive");
        return false;
    }

    QHash<QString, Relation_t> rootRelations;
    if (!ReadRelations(package, QString(), rootRelations, sError))
        return false;
    const Relation_t *officeDocument = FindByType(rootRelations, s_sOfficeDocumentType);
    const QString sWorkbookPart = officeDocument ? officeDocument->sTarget : s_sDefaultWorkbook;

    // One buffer serves all parts in turn; each is parsed completely before the next is read into
    // it.
    QByteArray data;
    if (!package.Read(sWorkbookPart, data, sError))
        return false;
    QList<SheetEntry_t> entries;
    int nActiveSheet = 0;
    if (!ReadWorkbookPart(data, entries, nActiveSheet, sError))
        return false;

    QHash<QString, Relation_t> relations;
    if (!ReadRelations(package, sWorkbookPart, relations, sError))
        return false;

    QStringList sharedStrings;
    // The part is optional: a workbook without shared text has none. A relation that names a part
    // which cannot be read is an error.
    if (const Relation_t *part = FindByType(relations, s_sSharedStringsType))
    {
        if (!package.Read(part->sTarget, data, sError) || !ReadSharedStrings(data, sharedStrings, sError))
            return false;
    }
    QList<CellFormat_t> formats;
    // Without styles the list stays empty, so FormatOf gives null and numeric cells remain plain
    // numbers.
    if (const Relation_t *part = FindByType(relations, s_sStylesType))
    {
        if (!package.Read(part->sTarget, data, sError) || !ReadStyles(data, formats, sError))
            return false;
    }

    const SheetContext_t context{sharedStrings, formats};
    for (const SheetEntry_t &entry : entries)
    {
        auto sheet = std::make_unique<Worksheet>(entry.sName);
        const auto relation = relations.constFind(entry.sRelationId);
        if (relation == relations.cend())
        {
            sError = QStringLiteral("sheet %1 has no part").arg(entry.sName);
            return false;
        }
        // Chart and dialog sheets hold no cells; they are kept as empty sheets.
        if (relation.value().sType.endsWith(s_sWorksheetType))
        {
            if (!package.Read(relation.value().sTarget, data, sError) || !ReadWorksheet(data, context, *sheet, sError))
                return false;
        }
        // Added in the workbook's order, sheets without cells included, so that the active tab's
        // index still names the right sheet.
        content.sheets.push_back(std::move(sheet));
    }
    // With three sheets an active tab of 7 becomes 2 and a negative one 0. The upper bound is at
    // least 0, as ReadWorkbookPart refuses a workbook without sheets.
    content.nActiveSheet = qBound(0, nActiveSheet, int(content.sheets.size()) - 1);
    return true;
}
} // namespace Xlsx
