#pragma once

#include "XlsxWorksheet.h"

#include <QString>

#include <memory>
#include <vector>

namespace Xlsx
{
/// What a workbook file holds, as far as a Document keeps it.
struct WorkbookContent_t
{
    std::vector<std::unique_ptr<Worksheet>> sheets;
    int nActiveSheet = 0;
};

/// Reads the workbook package (a zip archive of XML parts) at a local path. False, with the
/// reason in sError, when the file cannot be opened or any part it needs is missing or malformed.
bool ReadWorkbookPackage(const QString &sPath, WorkbookContent_t &content, QString &sError);

} // namespace Xlsx
