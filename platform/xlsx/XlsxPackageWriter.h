#pragma once

#include "XlsxWorksheet.h"

#include <QString>

#include <memory>
#include <vector>

namespace Xlsx
{
/// Writes a whole workbook to a new file at a local path (which must not be the file being
/// replaced: the caller renames it over the target). False, with the reason in sError, when a
/// sheet name or a value cannot be written or the file cannot be created.
bool WriteWorkbookPackage(const QString &sPath, const std::vector<std::unique_ptr<Worksheet>> &sheets,
                          int nActiveSheet, QString &sError);
} // namespace Xlsx
