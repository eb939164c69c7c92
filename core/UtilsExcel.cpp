#include "UtilsExcel.h"

#include "UtilsLogging.h"

#include <XlsxDocument.h>

#include "UtilsFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <utility>

namespace
{
const QString s_szNoDataToExport = QStringLiteral("No data to export");
const QString s_szFileNotExist = QStringLiteral("File not exist");
const QString s_szFileNotWorkbook = QStringLiteral("File is not a readable workbook");
const QString s_szFileNotReadable = QStringLiteral("File cannot be read");
const QString s_szUncomputedFormulas = QStringLiteral("Workbook sheet holds formulas without stored values");
const QString s_szReasonNotReadable = QStringLiteral("%1 Nothing was changed.");
const QString s_szReasonUncomputedFormulas =
    QStringLiteral("The sheet \"%1\" holds formulas whose results were never stored in the file (the first in "
                   "cell %2): it was written by a program that does not compute formulas. Open it in a "
                   "spreadsheet program and save it there, then import it again. Nothing was changed.");
const QString s_szInvalidExcelFileSheetFormat = QStringLiteral("Invalid ExcelFile Sheet Format - No data in cell A1");
const QString s_szFileSheetNotExist = QStringLiteral("Excel file sheet not exist");
const QString s_szSaveExcelFileFailed = QStringLiteral("Saving exported file is failed");
const QString s_szExportExcelFileFailed = QStringLiteral("Eporting excel file is failed");
const QString s_szFileSheetNotPresent = QStringLiteral("Excel file has no sheet for this inventory");
const QString s_szExportFailedText = QStringLiteral("The spreadsheet was not exported");
const QString s_szImportFailedText = QStringLiteral("The spreadsheet was not imported");
const QString s_szReasonNoFile = QStringLiteral("The file does not exist. Nothing was changed.");
const QString s_szReasonNotWorkbookImport =
    QStringLiteral("The file is not a workbook, or it is damaged (%1). Nothing was changed.");
const QString s_szReasonNotWorkbook = QStringLiteral("The file is not a workbook. It was left as it is.");
const QString s_szReasonNothingToExport = QStringLiteral("There is nothing to export.");
const QString s_szReasonValueNotWritten =
    QStringLiteral("A value could not be written into the workbook. Nothing was changed.");
const QString s_szReasonNotSaved = QStringLiteral("The workbook could not be written. Nothing was changed.");
const QString s_szReasonNotReadForExport =
    QStringLiteral("The workbook there could not be read, so its other sheets could not be kept: %1 It was "
                   "left as it is.");
const QString s_szReasonNotWrittenBecause = QStringLiteral("The workbook could not be written: %1. Nothing was changed.");

void SetReason(QString *psReason, const QString &sReason)
{
    if (psReason != nullptr)
        *psReason = sReason;
}

// Writes the whole workbook over the file; false, with the reason for the user in `sReason` and one
// warning naming the file, when it could not. A file that was there is then left as it was.
bool SaveWorkbook(Xlsx::Document &document, const QString &sFilePath, QString &sReason)
{
    QString sWriterText;
    QString sWhy;
    const bool bSaved = K7V::Utils::WriteFileWhole(
        sFilePath,
        [&document, &sWriterText](int, const QString &sNewPath, QString &sWriteReason) {
            if (document.Write(sNewPath))
                return true;
            // The writer's own text names the new file, which the user never sees.
            sWriterText = document.ErrorString();
            if (document.SystemError() != 0)
                sWriteReason = K7V::Utils::SystemReason(document.SystemError());
            return false;
        },
        sWhy);
    if (bSaved)
        return true;
    sReason = sWhy.isEmpty() ? s_szReasonNotSaved : s_szReasonNotWrittenBecause.arg(sWhy);
    if (!sWriterText.isEmpty())
        K7V::Utils::LogDebug({sWriterText, sFilePath});
    K7V::Utils::LogWarning({s_szSaveExcelFileFailed, sFilePath, sReason});
    return false;
}

// The export of several inventories into one workbook that runs on this thread, if any.
struct PendingExport_t
{
    QString sPath;
    // The workbook the sheets go into: the one at the path, read once, or a new one.
    std::unique_ptr<Xlsx::Document> pDocument;
    int nSheets = 0;
    bool bFailed = false;
    // Why a sheet failed, told again to the inventories after it (the user sees it once).
    QString sFailure;
};

std::optional<PendingExport_t> &PendingExport()
{
    thread_local std::optional<PendingExport_t> pending;
    return pending;
}

constexpr double s_keyColumnWidth = 20.0;

// The last workbook read for an import on this thread, so that the stores importing their sheets
// of one file read it once and log what is wrong with it once. Forgotten by ForgetWorkbooks, and
// read again when the file changed.
struct ReadWorkbook_t
{
    QString sPath;
    QByteArray identity;
    std::shared_ptr<Xlsx::Document> pDocument;
    QString sReason;
};

ReadWorkbook_t &LastRead()
{
    thread_local ReadWorkbook_t last;
    return last;
}

// What tells one version of a file from another: its device, inode, size and change time.
QByteArray Identity(const QString &sFilePath)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(sFilePath).constData(), &info) != 0)
        return {};
    return QByteArray::number(qulonglong(info.st_dev)) + ':' + QByteArray::number(qulonglong(info.st_ino)) + ':' +
           QByteArray::number(qlonglong(info.st_size)) + ':' + QByteArray::number(qlonglong(info.st_mtim.tv_sec)) +
           '.' + QByteArray::number(qlonglong(info.st_mtim.tv_nsec)) + ':' +
           QByteArray::number(qlonglong(info.st_ctim.tv_nsec));
}

// Reads the workbook for an import; logs why it cannot and says so in `read`. Any thread.
void ReadForImport(const QString &sFilePath, ReadWorkbook_t &read)
{
    // Only a regular file is read: a named pipe or a device would keep the thread waiting.
    if (const std::optional<QString> refusal = K7V::Utils::ReadRefusal(sFilePath))
    {
        if (!QFileInfo::exists(sFilePath) && !QFileInfo(sFilePath).isSymLink())
        {
            K7V::Utils::LogWarning({s_szFileNotExist, sFilePath});
            read.sReason = s_szReasonNoFile;
        }
        else
        {
            K7V::Utils::LogWarning({s_szFileNotReadable, sFilePath, *refusal});
            read.sReason = s_szReasonNotReadable.arg(*refusal);
        }
        return;
    }
    auto pDocument = std::make_shared<Xlsx::Document>();
    switch (pDocument->Load(sFilePath))
    {
    case Xlsx::Document::LoadResult_e::Loaded:
        read.pDocument = pDocument;
        return;
    case Xlsx::Document::LoadResult_e::NoFile:
        K7V::Utils::LogWarning({s_szFileNotExist, sFilePath});
        read.sReason = s_szReasonNoFile;
        return;
    case Xlsx::Document::LoadResult_e::NotWorkbook:
        break;
    }
    K7V::Utils::LogWarning({s_szFileNotWorkbook, sFilePath, pDocument->ErrorString()});
    read.sReason = s_szReasonNotWorkbookImport.arg(pDocument->ErrorString());
}

// The workbook for an import: the one this thread read last while the file is the same, else read
// now (through `runRead`, when given). Logs why it cannot be read once per version of the file.
const ReadWorkbook_t &LoadForImport(const QString &sFilePath,
                                    const std::function<void(const std::function<void()> &)> &runRead = nullptr)
{
    ReadWorkbook_t &last = LastRead();
    const QByteArray identity = Identity(sFilePath);
    if (last.sPath == sFilePath && last.identity == identity && !identity.isEmpty())
        return last;
    ReadWorkbook_t read{sFilePath, identity, nullptr, QString()};
    const auto reading = [&sFilePath, &read] { ReadForImport(sFilePath, read); };
    if (runRead)
        runRead(reading);
    else
        reading();
    last = std::move(read);
    return last;
}

// The workbook for an import, or null with why in `psReason`.
std::shared_ptr<Xlsx::Document> DocumentForImport(const QString &sFilePath, QString *psReason)
{
    const ReadWorkbook_t &read = LoadForImport(sFilePath);
    if (!read.pDocument)
        SetReason(psReason, read.sReason);
    return read.pDocument;
}

// "A", "B", … "Z", "AA": the column's name as a spreadsheet program shows it.
QString ColumnName(int nColumn)
{
    QString sName;
    for (; nColumn > 0; nColumn = (nColumn - 1) / 26)
        sName.prepend(QChar(u'A' + (nColumn - 1) % 26));
    return sName;
}

// The sheet's records; std::nullopt, with one warning, when there is no such sheet, A1 is empty
// or the sheet holds formulas without their computed values (`psReason` then says so).
std::optional<QList<QVariantMap>> ReadSheet(const Xlsx::Document &document, const QString &sSheetName,
                                            K7V::Utils::MissingSheet_e missingSheet = K7V::Utils::MissingSheet_e::Fault,
                                            QString *psReason = nullptr, QList<int> *pRowNumbers = nullptr)
{
    const Xlsx::Worksheet *sheet = document.Sheet(sSheetName);
    if (!sheet)
    {
        if (missingSheet == K7V::Utils::MissingSheet_e::Expected)
            K7V::Utils::LogInfo({s_szFileSheetNotPresent, sSheetName});
        else
            K7V::Utils::LogWarning({s_szFileSheetNotExist});
        return std::nullopt;
    }
    if (!sheet->HasCell(1, 1))
    {
        K7V::Utils::LogWarning({s_szInvalidExcelFileSheetFormat});
        return std::nullopt;
    }
    // A formula without its result in a record would be read as an empty cell, and an import
    // would replace good data with it.
    for (const auto &[nRow, nColumn] : sheet->UncomputedFormulas())
    {
        if (nRow < 2 || !sheet->HasCell(1, nColumn))
            continue;
        const QString sCell = ColumnName(nColumn) + QString::number(nRow);
        K7V::Utils::LogWarning({s_szUncomputedFormulas, sSheetName, sCell});
        SetReason(psReason, s_szReasonUncomputedFormulas.arg(sSheetName, sCell));
        return std::nullopt;
    }

    const int nRowCount = sheet->RowCount();
    const int nColumnCount = sheet->ColumnCount();
    if (nRowCount < 2)
        return QList<QVariantMap>();

    // Columns without a key in row 1 are not part of any record.
    QList<QPair<int, QString>> keyColumns;
    for (int nColumn = 1; nColumn <= nColumnCount; ++nColumn)
    {
        if (sheet->HasCell(1, nColumn))
            keyColumns.append({nColumn, sheet->CellValue(1, nColumn).toString()});
    }

    QList<QVariantMap> records;
    for (int nRow = 2; nRow <= nRowCount; ++nRow)
    {
        QVariantMap record;
        bool bEmpty = true;
        for (const auto &[nColumn, sKey] : keyColumns)
        {
            const QVariant value = sheet->CellValue(nRow, nColumn);
            if (value.isValid())
                bEmpty = false;
            // A later column with the same key replaces the earlier value.
            record.insert(sKey, value);
        }
        if (!bEmpty)
        {
            records.append(record);
            if (pRowNumbers != nullptr)
                pRowNumbers->append(nRow);
        }
    }
    return records;
}

QList<QVariantMap> ImportSheet(const Xlsx::Document &document, const QString &sSheetName)
{
    return ReadSheet(document, sSheetName).value_or(QList<QVariantMap>());
}
} // namespace

namespace K7V::Utils
{
std::optional<QList<QVariantMap>> ReadExcelFileSheet(const QString &sFilePath, const QString &sSheetName,
                                                     MissingSheet_e missingSheet, QString *psReason,
                                                     QList<int> *pRowNumbers)
{
    const std::shared_ptr<Xlsx::Document> pDocument = DocumentForImport(sFilePath, psReason);
    if (!pDocument)
        return std::nullopt;
    return ReadSheet(*pDocument, sSheetName, missingSheet, psReason, pRowNumbers);
}

QString SheetRowPlace(const QString &sSheetName, int nRow)
{
    return QStringLiteral("row %1 of %2").arg(nRow).arg(sSheetName);
}

qsizetype PrepareImport(const QString &sFilePath, const QStringList &sheetNames,
                        const std::function<void(const std::function<void()> &)> &runRead)
{
    const std::shared_ptr<Xlsx::Document> pDocument = LoadForImport(sFilePath, runRead).pDocument;
    if (!pDocument)
        return 0;
    qsizetype nRecords = 0;
    for (const QString &sName : pDocument->SheetNames())
    {
        const Xlsx::Worksheet *sheet = pDocument->Sheet(sName);
        if (sheet != nullptr && (sheetNames.isEmpty() || sheetNames.contains(sName)))
            nRecords += std::max(0, sheet->RowCount() - 1);
    }
    return nRecords;
}

void ForgetWorkbooks()
{
    LastRead() = ReadWorkbook_t();
}

QList<QVariantMap> ImportExcelFileSheet(const QString &sFilePath, const QString &sSheetName)
{
    return ReadExcelFileSheet(sFilePath, sSheetName).value_or(QList<QVariantMap>());
}

QString ExportFailedText()
{
    return s_szExportFailedText;
}

QString ImportFailedText()
{
    return s_szImportFailedText;
}

void BeginWorkbookExport(const QString &sFilePath)
{
    PendingExport().emplace().sPath = sFilePath;
}

std::optional<QString> FinishWorkbookExport()
{
    std::optional<PendingExport_t> pending = std::exchange(PendingExport(), std::nullopt);
    // A sheet that failed was told by its inventory's export; nothing is written then.
    if (!pending || pending->bFailed || pending->nSheets == 0 || !pending->pDocument)
        return std::nullopt;
    QString sReason;
    if (!SaveWorkbook(*pending->pDocument, pending->sPath, sReason))
        return sReason;
    return std::nullopt;
}

bool ExportExcelFileSheet(const QString &sFilePath, const QString &sSheetName, const QStringList &keys,
                          const QList<QVariantMap> &rows, QString *psReason)
{
    std::optional<PendingExport_t> &pending = PendingExport();
    PendingExport_t *pBatch = pending && pending->sPath == sFilePath ? &*pending : nullptr;
    const auto fail = [&](const QString &sReason) {
        SetReason(psReason, sReason);
        if (pBatch != nullptr && !pBatch->bFailed)
        {
            pBatch->bFailed = true;
            pBatch->sFailure = sReason;
        }
        return false;
    };
    if (pBatch != nullptr && pBatch->bFailed)
        return fail(pBatch->sFailure);

    std::unique_ptr<Xlsx::Document> pOwnDocument;
    Xlsx::Document *pDocument = pBatch != nullptr ? pBatch->pDocument.get() : nullptr;
    if (pDocument == nullptr)
    {
        // Nothing is opened that is no regular file or cannot be written anyway.
        if (const std::optional<QString> refusal = WriteRefusal(sFilePath))
        {
            LogWarning({s_szSaveExcelFileFailed, sFilePath, *refusal});
            return fail(s_szReasonNotWrittenBecause.arg(*refusal));
        }
        if (QFileInfo::exists(sFilePath))
        {
            if (const std::optional<QString> refusal = ReadRefusal(sFilePath))
            {
                LogWarning({s_szSaveExcelFileFailed, sFilePath, *refusal});
                return fail(s_szReasonNotReadForExport.arg(*refusal));
            }
        }
        pOwnDocument = std::make_unique<Xlsx::Document>();
        if (pOwnDocument->Load(sFilePath) == Xlsx::Document::LoadResult_e::NotWorkbook)
        {
            // Never replace what cannot be read: it may be someone's data.
            LogDebug({pOwnDocument->ErrorString(), sFilePath});
            LogWarning({s_szSaveExcelFileFailed, sFilePath});
            return fail(s_szReasonNotWorkbook);
        }
        pDocument = pOwnDocument.get();
    }
    if (keys.isEmpty())
    {
        LogWarning({s_szNoDataToExport, sFilePath});
        SetReason(psReason, s_szReasonNothingToExport);
        return false;
    }
    // The workbook read once serves every sheet of the export.
    if (pBatch != nullptr && pOwnDocument)
        pBatch->pDocument = std::move(pOwnDocument);
    Xlsx::Document &document = *pDocument;

    // The sheet being replaced goes by its position, so a sheet of any other name survives.
    const int nReplacedIndex = document.SheetIndex(sSheetName);
    if (nReplacedIndex >= 0)
        document.DeleteSheet(nReplacedIndex);
    Xlsx::Worksheet *sheet = document.AddSheet(sSheetName);
    if (!sheet)
    {
        LogDebug({QStringLiteral("invalid or already used sheet name"), sSheetName});
        LogWarning({s_szExportExcelFileFailed, sFilePath});
        return fail(s_szReasonValueNotWritten);
    }
    document.SetActiveSheet(document.SheetCount() - 1);

    sheet->SetRowBold(1, true);
    sheet->SetColumnWidth(1, qMin(int(keys.size()), int(Xlsx::Worksheet::MaxColumns)), s_keyColumnWidth);

    for (int i = 0; i < keys.size(); ++i)
    {
        if (!sheet->Write(1, i + 1, keys.at(i)))
        {
            LogWarning({s_szExportExcelFileFailed, sFilePath});
            return fail(s_szReasonValueNotWritten);
        }
    }
    for (int n = 0; n < rows.size(); ++n)
    {
        const QVariantMap &row = rows.at(n);
        for (int i = 0; i < keys.size(); ++i)
        {
            if (!sheet->Write(n + 2, i + 1, row.value(keys.at(i))))
            {
                LogWarning({s_szExportExcelFileFailed, sFilePath});
                return fail(s_szReasonValueNotWritten);
            }
        }
    }
    // One export of several inventories writes the workbook once, at its end.
    if (pBatch != nullptr)
    {
        ++pBatch->nSheets;
        return true;
    }
    QString sReason;
    if (!SaveWorkbook(document, sFilePath, sReason))
        return fail(sReason);
    return true;
}

QMap<QString, QList<QVariantMap>> ImportExcelFile(const QString &sFilePath)
{
    const std::shared_ptr<Xlsx::Document> pDocument = DocumentForImport(sFilePath, nullptr);
    if (!pDocument)
        return {};
    // One reading of the file serves every sheet.
    QMap<QString, QList<QVariantMap>> sheets;
    for (const QString &sName : pDocument->SheetNames())
        sheets.insert(sName, ImportSheet(*pDocument, sName));
    return sheets;
}

QStringList GetExcelFileSheetsNames(const QString &sFilePath)
{
    const std::shared_ptr<Xlsx::Document> pDocument = DocumentForImport(sFilePath, nullptr);
    if (!pDocument)
        return {};
    return pDocument->SheetNames();
}
} // namespace K7V::Utils
