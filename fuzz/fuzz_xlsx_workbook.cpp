// Workbook reading from hostile files: the input picks which part of an otherwise valid package it
// replaces (a worksheet, the shared strings, the styles or the workbook part) and is turned into
// that part's XML from a vocabulary of element fragments, so random bytes reach the cell, row,
// string and style handling instead of stopping at the first malformed byte. A loaded workbook is
// walked cell by cell, and now and then saved and loaded again.
#include "XlsxDocument.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QPair>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace
{
const char *const s_fragments[] = {
    "<row>", "<row r=\"1\">", "<row r=\"2\" s=\"1\" customFormat=\"1\">", "<row r=\"1048577\">", "<row r=\"x\">",
    "</row>", "<c>", "<c r=\"A1\">", "<c r=\"B2\" t=\"s\">", "<c r=\"XFD1048576\" t=\"b\">", "<c r=\"C1\" t=\"inlineStr\">",
    "<c r=\"A0\">", "<c r=\"AAAA1\">", "<c t=\"str\">", "<c t=\"e\">", "<c t=\"d\" s=\"2\">", "<c t=\"n\" s=\"99\">",
    "<c t=\"q\">", "</c>", "<v>", "</v>", "<f>", "</f>", "<is>", "</is>", "<t>", "</t>", "<t xml:space=\"preserve\">",
    "<r>", "</r>", "<rPh>", "</rPh>", "0", "1", "-1", "2.5e3", "1e999", "nan", "true", "2024-01-02T03:04:05",
    "_x0041_", "_x005F_", "_xZZZZ_", "&amp;", "&#0;", "<si>", "</si>", "<font>", "</font>", "<b/>", "<b val=\"0\"/>",
    "<fonts>", "</fonts>", "<cellXfs>", "</cellXfs>", "<xf numFmtId=\"14\" fontId=\"0\"/>",
    "<xf numFmtId=\"164\" fontId=\"-1\"/>", "<numFmt numFmtId=\"164\" formatCode=\"[h]:mm;@\"/>", "<cols>", "</cols>",
    "<col min=\"1\" max=\"16384\" width=\"20\"/>", "<col min=\"0\" max=\"-3\" width=\"1e308\"/>", "<sheetData>",
    "</sheetData>", "<sheet name=\"S\" r:id=\"rId1\"/>", "<sheet name=\"\" r:id=\"rId9\"/>", "<sheets>", "</sheets>",
    "<workbookView activeTab=\"7\"/>", " ", "<", ">", "\"", "/",
};
constexpr size_t s_fragmentCount = sizeof(s_fragments) / sizeof(s_fragments[0]);

const QByteArray s_main = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
const QByteArray s_rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

quint32 Crc32(const QByteArray &data)
{
    static quint32 table[256];
    static bool bReady = false;
    if (!bReady)
    {
        for (quint32 n = 0; n < 256; ++n)
        {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        bReady = true;
    }
    quint32 crc = 0xFFFFFFFFu;
    for (char ch : data)
        crc = table[(crc ^ quint8(ch)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

void Put16(QByteArray &out, quint32 value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

void Put32(QByteArray &out, quint32 value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// A zip archive with the parts stored uncompressed.
QByteArray Zip(const QList<QPair<QByteArray, QByteArray>> &parts)
{
    QByteArray archive;
    QByteArray directory;
    for (const auto &[name, data] : parts)
    {
        const quint32 crc = Crc32(data);
        const quint32 offset = quint32(archive.size());
        Put32(archive, 0x04034b50);
        Put16(archive, 20);
        Put16(archive, 0);
        Put16(archive, 0);
        Put16(archive, 0);
        Put16(archive, 0x21);
        Put32(archive, crc);
        Put32(archive, quint32(data.size()));
        Put32(archive, quint32(data.size()));
        Put16(archive, quint32(name.size()));
        Put16(archive, 0);
        archive.append(name);
        archive.append(data);

        Put32(directory, 0x02014b50);
        Put16(directory, 20);
        Put16(directory, 20);
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0x21);
        Put32(directory, crc);
        Put32(directory, quint32(data.size()));
        Put32(directory, quint32(data.size()));
        Put16(directory, quint32(name.size()));
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0);
        Put32(directory, 0);
        Put32(directory, offset);
        directory.append(name);
    }
    const quint32 directoryOffset = quint32(archive.size());
    archive.append(directory);
    Put32(archive, 0x06054b50);
    Put16(archive, 0);
    Put16(archive, 0);
    Put16(archive, quint32(parts.size()));
    Put16(archive, quint32(parts.size()));
    Put32(archive, quint32(directory.size()));
    Put32(archive, directoryOffset);
    Put16(archive, 0);
    return archive;
}

QByteArray Relation(const char *id, const char *type, const char *target)
{
    return QByteArray("<Relationship Id=\"") + id + "\" Type=\"" + s_rel + "/" + type + "\" Target=\"" + target +
           "\"/>";
}

// The folder of the workbook that every input is written to and read from: in memory where the
// system has such a folder. On a disk each input waited for a write-back, because a file that is cut
// to nothing and written again is flushed when it is closed; that wait was most of every run.
const QTemporaryDir &WorkFolder()
{
    static const QTemporaryDir inMemory(QStringLiteral("/dev/shm/fuzz_xlsx_workbook-XXXXXX"));
    if (inMemory.isValid())
        return inMemory;
    static const QTemporaryDir usual;
    return usual;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QTemporaryDir &dir = WorkFolder();
    static unsigned nSaves = 0;
    if (size == 0 || !dir.isValid())
        return 0;

    QByteArray fuzzed;
    for (size_t i = 1; i < size; ++i)
        fuzzed.append(s_fragments[data[i] % s_fragmentCount]);

    QByteArray sheet = "<worksheet " + s_main + "><cols><col min=\"2\" max=\"3\" width=\"20\"/></cols><sheetData>" +
                       "<row r=\"1\" s=\"1\" customFormat=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>" +
                       "<row r=\"2\"><c r=\"A2\" s=\"2\"><v>45000.5</v></c></row></sheetData></worksheet>";
    QByteArray strings = "<sst " + s_main + "><si><t>key</t></si><si><r><t>a</t></r></si></sst>";
    QByteArray styles = "<styleSheet " + s_main +
                        "><numFmts><numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd\"/></numFmts><fonts><font/>"
                        "<font><b/></font></fonts><cellXfs><xf numFmtId=\"0\" fontId=\"0\"/><xf numFmtId=\"0\" "
                        "fontId=\"1\"/><xf numFmtId=\"164\" fontId=\"0\"/></cellXfs></styleSheet>";
    QByteArray workbook = "<workbook " + s_main + " xmlns:r=\"" + s_rel +
                          "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    switch (data[0] % 4)
    {
    case 0: sheet = "<worksheet " + s_main + ">" + fuzzed + "</worksheet>"; break;
    case 1: strings = "<sst " + s_main + ">" + fuzzed + "</sst>"; break;
    case 2: styles = "<styleSheet " + s_main + ">" + fuzzed + "</styleSheet>"; break;
    default:
        workbook = "<workbook " + s_main + " xmlns:r=\"" + s_rel + "\">" + fuzzed + "</workbook>";
        break;
    }
    const QByteArray packageRelations =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
        Relation("rId1", "officeDocument", "xl/workbook.xml") + "</Relationships>";
    const QByteArray workbookRelations =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
        Relation("rId1", "worksheet", "worksheets/sheet1.xml") + Relation("rId2", "sharedStrings", "sharedStrings.xml") +
        Relation("rId3", "styles", "/xl/styles.xml") + "</Relationships>";

    const QString sPath = dir.filePath(QStringLiteral("fuzz.xlsx"));
    {
        QFile file(sPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(Zip({{"_rels/.rels", packageRelations},
                        {"xl/workbook.xml", workbook},
                        {"xl/_rels/workbook.xml.rels", workbookRelations},
                        {"xl/worksheets/sheet1.xml", sheet},
                        {"xl/sharedStrings.xml", strings},
                        {"xl/styles.xml", styles}}));
    }

    Xlsx::Document document;
    if (document.Load(sPath) != Xlsx::Document::LoadResult_e::Loaded)
        return 0;
    for (int i = 0; i < document.SheetCount(); ++i)
    {
        const Xlsx::Worksheet *worksheet = document.Sheet(i);
        for (int nRow = 1; nRow <= qMin(worksheet->RowCount(), 4); ++nRow)
        {
            for (int nColumn = 1; nColumn <= qMin(worksheet->ColumnCount(), 4); ++nColumn)
                (void)worksheet->CellValue(nRow, nColumn).toString();
        }
    }
    // Saving what was read must either work and read back, or fail and leave no file behind.
    if (++nSaves % 512 == 0)
    {
        const QString sSaved = dir.filePath(QStringLiteral("saved.xlsx"));
        QFile::remove(sSaved);
        if (document.Write(sSaved))
        {
            Xlsx::Document reloaded;
            if (reloaded.Load(sSaved) != Xlsx::Document::LoadResult_e::Loaded)
                __builtin_trap();
        }
        else if (QDir(dir.path()).entryList(QDir::Files | QDir::Hidden) != QStringList{QStringLiteral("fuzz.xlsx")})
        {
            __builtin_trap(); // neither the workbook nor its temporary file may be left
        }
    }
    return 0;
}
