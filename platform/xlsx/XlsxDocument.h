#pragma once

#include "XlsxWorksheet.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace Xlsx
{
/// A spreadsheet workbook (".xlsx") held in memory: its worksheets in order and the active one.
/// Loading reads the workbook, its relationships, shared and inline strings, numbers, booleans,
/// dates (as numbers), bold rows and column widths. Saving writes the whole workbook anew
/// (values, their types, date formats, bold rows and column widths; no other formatting).
/// Not thread-safe; one instance is used by one thread at a time.
class Document
{
public:
    enum class LoadResult_e
    {
        Loaded,
        NoFile,      ///< nothing at the path
        NotWorkbook, ///< a file or folder that is not a readable workbook
    };

    Document();
    ~Document();
    Document(const Document &) = delete;
    Document &operator=(const Document &) = delete;

    /// Replaces the content by the workbook at the path; on failure the document is empty.
    LoadResult_e Load(const QString &sPath);
    /// True after a successful Load.
    bool IsLoaded() const;

    int SheetCount() const;
    QStringList SheetNames() const;
    /// Index of the sheet with exactly this name (case-sensitive); -1 when there is none.
    int SheetIndex(const QString &sName) const;
    /// Null when the index or name is unknown.
    Worksheet *Sheet(int nIndex) const;
    Worksheet *Sheet(const QString &sName) const;

    /// Appends an empty sheet; null when the name is not a valid sheet name or is already used
    /// (spreadsheet programs compare sheet names without regard to case).
    Worksheet *AddSheet(const QString &sName);
    /// False when there is no sheet sOldName or the new name is invalid or taken by another sheet.
    bool RenameSheet(const QString &sOldName, const QString &sNewName);
    bool DeleteSheet(int nIndex);

    /// The sheet shown when the workbook is opened; -1 when there is no sheet.
    int ActiveSheet() const;
    void SetActiveSheet(int nIndex);

    /// Writes the whole workbook into the file at `sNewPath`, which the caller made for it beside
    /// the file it replaces (K7V::Utils::WriteFileWhole renames it over that one once it is
    /// complete); on failure the file is removed. A workbook needs at least one sheet. Numbers are
    /// written in the one form spreadsheet files use, whatever the process's locale.
    bool Write(const QString &sNewPath);

    /// Why the last Load or Write failed.
    QString ErrorString() const;
    /// The system's error number of the last Write that failed while writing the file (a full
    /// disk, a read-only file system); 0 when the failure had no such cause.
    int SystemError() const;

    /// Sheet name rules of spreadsheet programs: 1 to 31 characters, none of []:*?/\ and no
    /// apostrophe at either end.
    static bool IsValidSheetName(const QString &sName);

private:
    bool IsNameTaken(const QString &sName, int nExceptIndex) const;

    std::vector<std::unique_ptr<Worksheet>> m_sheets;
    int m_nActiveSheet = -1;
    bool m_bLoaded = false;
    QString m_sError;
    int m_nSystemError = 0;
};
} // namespace Xlsx
