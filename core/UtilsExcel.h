#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace K7V::Utils
{
/// Spreadsheet workbooks (".xlsx") of inventories, one inventory per sheet: row 1 holds the keys
/// from column A on, every further row one record. Called on any one thread at a time per file;
/// they block while the file is read or written and share no state.

/// Reads one sheet (name matched case-sensitively) and says whether the read succeeded, so an
/// import can replace its inventory only when there was something valid to replace it with.
/// - std::nullopt, with one warning, when the read failed: the file is missing ("File not exist"),
///   is no readable workbook ("File is not a readable workbook", the file and why), the sheet does
///   not exist ("Excel file sheet not exist") or A1 holds no key ("Invalid ExcelFile Sheet Format -
///   No data in cell A1"). The caller keeps its data as it was.
/// - A list otherwise, with no warning: the records in row order as described for
///   ImportExcelFileSheet. A sheet with only its key row is a successful read of zero records
///   (an empty list), and the caller is expected to empty its inventory.
/// An import of several inventories from one workbook passes MissingSheet_e::Expected: a workbook
/// may carry only some of them (an export writes no sheet for an empty inventory), so a missing
/// sheet is then logged as information, not as a warning; the result is std::nullopt all the same.
enum class MissingSheet_e
{
    Fault,
    Expected,
};
/// When the file is missing, no regular file (it is then not opened), cannot be read or is no
/// readable workbook, or the sheet holds formulas without their stored results, `psReason` (when
/// given) gets why, as a plain text for the user (the system's own words where the system
/// refused); it is left as it was otherwise. `pRowNumbers` (when given) gets the sheet row of each
/// record. The stores that import their sheets of one workbook in one action read it once: the
/// workbook last read on this thread is used again until ForgetWorkbooks or until the file changes,
/// and what is wrong with it is logged once.
std::optional<QList<QVariantMap>> ReadExcelFileSheet(const QString &sFilePath, const QString &sSheetName,
                                                     MissingSheet_e missingSheet = MissingSheet_e::Fault,
                                                     QString *psReason = nullptr, QList<int> *pRowNumbers = nullptr);

/// Where a record of an imported sheet is, for a message: "row 7 of channelInventory".
QString SheetRowPlace(const QString &sSheetName, int nRow);

/// The start of an import: reads the workbook as ReadExcelFileSheet does, `runRead` running the
/// reading (it may hand it to another thread and wait), and keeps it as the one this thread read
/// last. How many records the named sheets (every sheet when none is named) may hold: their rows
/// below the first; 0 when it cannot be read.
qsizetype PrepareImport(const QString &sFilePath, const QStringList &sheetNames,
                        const std::function<void(const std::function<void()> &)> &runRead);

/// Drops the workbook this thread read last (see ReadExcelFileSheet): the end of an import.
void ForgetWorkbooks();

/// The records of one sheet (name matched case-sensitively), in row order. Each map holds every
/// key of row 1 (a null value where the row has no cell); values are doubles, texts or booleans
/// (dates come as numbers); rows without any value are left out. Empty, with one warning, when
/// the file is no readable workbook, has no such sheet or the sheet has no key in A1.
QList<QVariantMap> ImportExcelFileSheet(const QString &sFilePath, const QString &sSheetName);

/// Writes the keys into row 1 (bold, 20 characters wide) and each map's values for those keys
/// into the rows below, as a sheet appended to the workbook at the path (a new one when there is
/// no file); a sheet of that name is replaced, so the new one is the last. The other sheets keep
/// their values. The file is only replaced once the whole workbook is written (Utils::WriteFileWhole),
/// and within an export begun by BeginWorkbookExport only at its end. False, with one warning
/// naming the file, when there are no keys, a value cannot be written, the file is not a readable
/// workbook (it is then left as it was) or saving fails; `psReason` then gets the reason as a plain
/// text for the user. A file that was there is left as it was whenever this fails.
bool ExportExcelFileSheet(const QString &sFilePath, const QString &sSheetName, const QStringList &keys,
                          const QList<QVariantMap> &rows, QString *psReason = nullptr);

/// One export of several inventories into one workbook, on this thread: from here until
/// FinishWorkbookExport, ExportExcelFileSheet with this file puts its sheet into one workbook in
/// memory (the file's, read once, or a new one) and writes nothing.
void BeginWorkbookExport(const QString &sFilePath);
/// Writes the workbook of the export begun on this thread over its file, once, beside it and
/// renamed. Nothing is written when no sheet was added or one of them failed (its inventory told
/// why, and the file stays as it was). The reason for the user, with one warning naming the file,
/// when the workbook could not be written; std::nullopt otherwise.
std::optional<QString> FinishWorkbookExport();

/// What a failed export tells the user, before the file and the reason: the same for every
/// inventory, so one export that fails for each of its sheets says it once.
QString ExportFailedText();
/// What a failed import tells the user, before the file and the reason.
QString ImportFailedText();

/// Every sheet of the workbook by name, each read as ImportExcelFileSheet reads it; empty, with
/// one warning, when the file is no readable workbook.
QMap<QString, QList<QVariantMap>> ImportExcelFile(const QString &sFilePath);

/// The workbook's sheet names in workbook order; empty, with one warning, when the file is no
/// readable workbook.
QStringList GetExcelFileSheetsNames(const QString &sFilePath);
} // namespace K7V::Utils
