#pragma once

#include <QString>

namespace Xlsx
{
/// Spreadsheet text escapes: "_xHHHH_" (four hexadecimal digits) stands for the UTF-16 unit HHHH,
/// since control characters cannot appear in XML, and "_x005F_" escapes the underscore that
/// starts a literal "_xHHHH_".
QString UnescapeText(const QString &sText);
/// Escapes what the workbook writer leaves alone: the NUL character and literal "_xHHHH_" texts
/// (it escapes the other control characters itself).
QString EscapeText(const QString &sText);
} // namespace Xlsx
