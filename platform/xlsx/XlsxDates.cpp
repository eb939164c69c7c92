/*
 * Converts calendar dates, times of day and ISO 8601 text to spreadsheet serial numbers, and tells
 * which number format codes show dates. The text conversion ends in the date and time conversions,
 * so a parsed text and a ready-made date follow the same rules. Input that cannot be converted
 * gives NaN instead of an error, so a caller has to test the result before storing it. Nothing
 * here changes shared state.
 */
#include "XlsxDates.h"

#include <QDateTime>

#include <limits>

namespace
{
constexpr double s_msecsPerDay = 86400000.0;
const QDate s_epoch(1899, 12, 30);
const QDate s_firstRealLeapGap(1900, 3, 1);
} // namespace

namespace Xlsx
{
double TimeToSerial(const QTime &time)
{
    if (!time.isValid())
        return std::numeric_limits<double>::quiet_NaN();
    // The divisor is a double, so noon gives 43200000 / 86400000 = 0.5 and the result stays below
    // 1.
    return time.msecsSinceStartOfDay() / s_msecsPerDay;
}

double DateToSerial(const QDate &date, const QTime &time)
{
    if (!date.isValid())
        return std::numeric_limits<double>::quiet_NaN();
    // 1900-03-01 lies 61 days after the epoch and stays 61; 1900-02-28 lies 60 days after it and
    // becomes 59. Serial 60 is left to the 29 February that never existed.
    double days = double(s_epoch.daysTo(date));
    if (date < s_firstRealLeapGap)
        days -= 1;
    return days + (time.isValid() ? TimeToSerial(time) : 0.0);
}

double IsoTextToSerial(const QString &sText)
{
    const QDateTime dateTime = QDateTime::fromString(sText, Qt::ISODateWithMs);
    if (dateTime.isValid())
        return DateToSerial(dateTime.date(), dateTime.time());
    const QDate date = QDate::fromString(sText, Qt::ISODate);
    if (date.isValid())
        return DateToSerial(date, QTime(0, 0));
    const QTime time = QTime::fromString(sText, Qt::ISODateWithMs);
    if (time.isValid())
        return TimeToSerial(time);
    return std::numeric_limits<double>::quiet_NaN();
}

bool IsDateFormatCode(const QString &sCode)
{
    // Only the first section (positive numbers) decides; quoted text, escaped characters and
    // bracketed parts (colours, conditions, locales) are not format letters, but elapsed-time
    // brackets such as [h] are.
    bool bQuoted = false;
    for (int i = 0; i < sCode.size(); ++i)
    {
        const QChar ch = sCode.at(i);
        if (bQuoted)
        {
            bQuoted = ch != QLatin1Char('"');
            continue;
        }
        if (ch == QLatin1Char('"'))
            bQuoted = true;
        else if (ch == QLatin1Char('\\') || ch == QLatin1Char('_') || ch == QLatin1Char('*'))
            ++i;
        else if (ch == QLatin1Char(';'))
            return false;
        else if (ch == QLatin1Char('['))
        {
            const int nEnd = sCode.indexOf(QLatin1Char(']'), i);
            if (nEnd < 0)
                return false;
            // [hh] holds nothing but h and counts as elapsed time. [Red] holds a d among other
            // letters, so the scan jumps past its closing bracket instead.
            const QString sInner = sCode.mid(i + 1, nEnd - i - 1).toLower();
            if (!sInner.isEmpty() && (sInner.count(QLatin1Char('h')) == sInner.size() ||
                                      sInner.count(QLatin1Char('m')) == sInner.size() ||
                                      sInner.count(QLatin1Char('s')) == sInner.size()))
                return true;
            i = nEnd;
        }
        else
        {
            const QChar lower = ch.toLower();
            if (lower == QLatin1Char('y') || lower == QLatin1Char('m') || lower == QLatin1Char('d') ||
                lower == QLatin1Char('h') || lower == QLatin1Char('s'))
                return true;
        }
    }
    return false;
}

// An empty result means "no date format"; ReadStyles stores it as it is, and such cells stay plain
// numbers.
QString BuiltinDateFormatCode(int nFormatId)
{
    switch (nFormatId)
    {
    case 14: return QStringLiteral("mm-dd-yy");
    case 15: return QStringLiteral("d-mmm-yy");
    case 16: return QStringLiteral("d-mmm");
    case 17: return QStringLiteral("mmm-yy");
    case 18: return QStringLiteral("h:mm AM/PM");
    case 19: return QStringLiteral("h:mm:ss AM/PM");
    case 20: return QStringLiteral("h:mm");
    case 21: return QStringLiteral("h:mm:ss");
    case 22: return QStringLiteral("m/d/yy h:mm");
    case 45: return QStringLiteral("mm:ss");
    case 46: return QStringLiteral("[h]:mm:ss");
    case 47: return QStringLiteral("mmss.0");
    default: return {};
    }
}
} // namespace Xlsx
