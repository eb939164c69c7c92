#include "UtilsExcel.h"

#include "UtilsLogging.h"

#include <XlsxDocument.h>

#include <QFileInfo>

namespace
{
const QString s_szNoDataToExport = QStringLiteral("No data to export");
const QString s_szFileNotExist = QStringLiteral("File not exist");
const QString s_szFileNotWorkbook = QStringLiteral("File is not a readable workbook");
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
const QString s_szReasonValueNotWritten = QStringLiteral("A value could not be written into the workbook.");
const QString s_szReasonNotSaved = QStringLiteral("The workbook could not be written.");
const QString s_szReasonNoFolder = QStringLiteral("The workbook could not be written: its folder does not exist.");
const QString s_szReasonFolderReadOnly =
    QStringLiteral("The workbook could not be written: its folder cannot be written.");

void SetReason(QString *psReason, const QString &sReason)
{
    if (psReason != nullptr)
        *psReason = sReason;
}

// Why a workbook could not be saved, in the user's terms; the writer's own text names the
// temporary file, which the user never sees.
QString SaveFailureReason(const QString &sFilePath)
{
    const QFileInfo folder(QFileInfo(sFilePath).absolutePath());
    if (!folder.isDir())
        return s_szReasonNoFolder;
    if (!folder.isWritable())
        return s_szReasonFolderReadOnly;
    return s_szReasonNotSaved;
}

constexpr double s_keyColumnWidth = 20.0;

// Opens the workbook for reading; logs why and returns false when it is not there or not readable.
bool LoadForImport(Xlsx::Document &document, const QString &sFilePath, QString *psReason)
{
    switch (document.Load(sFilePath))
    {
    case Xlsx::Document::LoadResult_e::Loaded:
        return true;
    case Xlsx::Document::LoadResult_e::NoFile:
        K7V::Utils::LogDebug({document.ErrorString(), sFilePath});
        K7V::Utils::LogWarning({s_szFileNotExist});
        SetReason(psReason, s_szReasonNoFile);
        return false;
    case Xlsx::Document::LoadResult_e::NotWorkbook:
        break;
    }
    K7V::Utils::LogWarning({s_szFileNotWorkbook, sFilePath, document.ErrorString()});
    SetReason(psReason, s_szReasonNotWorkbookImport.arg(document.ErrorString()));
    return false;
}

// The sheet's records; std::nullopt, with one warning, when there is no such sheet or A1 is empty.
std::optional<QList<QVariantMap>> ReadSheet(const Xlsx::Document &document, const QString &sSheetName,
                                            K7V::Utils::MissingSheet_e missingSheet = K7V::Utils::MissingSheet_e::Fault)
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
            records.append(record);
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
                                                     MissingSheet_e missingSheet, QString *psReason)
{
    Xlsx::Document document;
    if (!LoadForImport(document, sFilePath, psReason))
        return std::nullopt;
    return ReadSheet(document, sSheetName, missingSheet);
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

bool ExportExcelFileSheet(const QString &sFilePath, const QString &sSheetName, const QStringList &keys,
                          const QList<QVariantMap> &rows, QString *psReason)
{
    Xlsx::Document document;
    if (document.Load(sFilePath) == Xlsx::Document::LoadResult_e::NotWorkbook)
    {
        // Never replace what cannot be read: it may be someone's data.
        LogDebug({document.ErrorString(), sFilePath});
        LogWarning({s_szSaveExcelFileFailed, sFilePath});
        SetReason(psReason, s_szReasonNotWorkbook);
        return false;
    }
    if (keys.isEmpty())
    {
        LogWarning({s_szNoDataToExport, sFilePath});
        SetReason(psReason, s_szReasonNothingToExport);
        return false;
    }

    // The sheet being replaced goes by its position, so a sheet of any other name survives.
    const int nReplacedIndex = document.SheetIndex(sSheetName);
    if (nReplacedIndex >= 0)
        document.DeleteSheet(nReplacedIndex);
    Xlsx::Worksheet *sheet = document.AddSheet(sSheetName);
    if (!sheet)
    {
        LogDebug({QStringLiteral("invalid or already used sheet name"), sSheetName});
        LogWarning({s_szExportExcelFileFailed, sFilePath});
        SetReason(psReason, s_szReasonValueNotWritten);
        return false;
    }
    document.SetActiveSheet(document.SheetCount() - 1);

    sheet->SetRowBold(1, true);
    sheet->SetColumnWidth(1, qMin(int(keys.size()), int(Xlsx::Worksheet::MaxColumns)), s_keyColumnWidth);

    for (int i = 0; i < keys.size(); ++i)
    {
        if (!sheet->Write(1, i + 1, keys.at(i)))
        {
            LogWarning({s_szExportExcelFileFailed, sFilePath});
            SetReason(psReason, s_szReasonValueNotWritten);
            return false;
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
                SetReason(psReason, s_szReasonValueNotWritten);
                return false;
            }
        }
    }

    if (!document.SaveAs(sFilePath))
    {
        LogDebug({document.ErrorString(), sFilePath});
        LogWarning({s_szSaveExcelFileFailed, sFilePath});
        SetReason(psReason, SaveFailureReason(sFilePath));
        return false;
    }
    return true;
}

QMap<QString, QList<QVariantMap>> ImportExcelFile(const QString &sFilePath)
{
    Xlsx::Document document;
    if (!LoadForImport(document, sFilePath, nullptr))
        return {};
    // One reading of the file serves every sheet.
    QMap<QString, QList<QVariantMap>> sheets;
    for (const QString &sName : document.SheetNames())
        sheets.insert(sName, ImportSheet(document, sName));
    return sheets;
}

QStringList GetExcelFileSheetsNames(const QString &sFilePath)
{
    Xlsx::Document document;
    if (!LoadForImport(document, sFilePath, nullptr))
        return {};
    return document.SheetNames();
}
} // namespace K7V::Utils
