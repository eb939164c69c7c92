#pragma once

#include <QDate>
#include <QTime>

namespace Xlsx
{
/// Spreadsheet date-time numbers: days since 1899-12-30 with the time of day as the fraction,
/// for dates from 1900-03-01 on (earlier dates count from 1899-12-31, as spreadsheet programs
/// keep a 29 February 1900). A null or invalid date gives NaN.
double DateToSerial(const QDate &date, const QTime &time);
/// The fraction of a day; an invalid time gives NaN.
double TimeToSerial(const QTime &time);
/// The number of an ISO 8601 date, time or date-time text as stored in date cells; NaN when the
/// text is none of them.
double IsoTextToSerial(const QString &sText);
/// True when a number format code shows numbers as dates or times.
bool IsDateFormatCode(const QString &sCode);
/// The code of a built-in number format that shows dates or times; empty for the others.
QString BuiltinDateFormatCode(int nFormatId);
} // namespace Xlsx
