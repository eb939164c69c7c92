/*
 * Holds one sheet in memory: a sparse ordered map of cells, a set of bold rows and a sorted list
 * of column width ranges, with rows and columns counted from 1. Write turns a variant into cell
 * form through ToCell, which refuses what a cell cannot hold, and hands the result to SetCell,
 * where cells are stored or erased and the cached used range is kept in step. Bold rows and widths
 * do not count towards that range.
 */
#include "XlsxWorksheet.h"

#include "XlsxDates.h"

#include <QDateTime>

#include <cmath>

namespace
{
const QString s_sDateFormat = QStringLiteral("yyyy-mm-dd");
const QString s_sTimeFormat = QStringLiteral("hh:mm:ss");
const QString s_sDateTimeFormat = QStringLiteral("yyyy-mm-dd hh:mm:ss");

bool IsNumberType(int nTypeId)
{
    switch (nTypeId)
    {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// The cell form of a value; false when it has none.
bool ToCell(const QVariant &value, Xlsx::Worksheet::Cell_t &cell)
{
    const int nTypeId = value.typeId();
    if (nTypeId == QMetaType::Bool)
    {
        cell.value = value.toBool();
        return true;
    }
    if (IsNumberType(nTypeId))
    {
        const double number = value.toDouble();
        // NaN and infinities are refused here, so a stored number is always finite.
        if (!std::isfinite(number))
            return false;
        cell.value = number;
        return true;
    }
    // Dates and times become plain doubles; only dateFormat sets such a cell apart from an
    // ordinary number.
    if (nTypeId == QMetaType::QDate || nTypeId == QMetaType::QTime || nTypeId == QMetaType::QDateTime)
    {
        double serial = 0;
        if (nTypeId == QMetaType::QDate)
        {
            serial = Xlsx::DateToSerial(value.toDate(), QTime(0, 0));
            cell.dateFormat = s_sDateFormat;
        }
        else if (nTypeId == QMetaType::QTime)
        {
            serial = Xlsx::TimeToSerial(value.toTime());
            cell.dateFormat = s_sTimeFormat;
        }
        else
        {
            const QDateTime dateTime = value.toDateTime();
            serial = Xlsx::DateToSerial(dateTime.date(), dateTime.time());
            cell.dateFormat = s_sDateTimeFormat;
        }
        if (!std::isfinite(serial))
            return false;
        cell.value = serial;
        return true;
    }
    // convert() changes the variant in place, so it works on a copy. Types with no string form are
    // refused.
    QVariant text = value;
    if (nTypeId != QMetaType::QString && !text.convert(QMetaType(QMetaType::QString)))
        return false;
    const QString sText = text.toString();
    if (sText.size() > Xlsx::Worksheet::MaxTextLength)
        return false;
    cell.value = sText;
    return true;
}
} // namespace

namespace Xlsx
{
Worksheet::Worksheet(const QString &sName) : m_sName(sName)
{
}

const QString &Worksheet::Name() const
{
    return m_sName;
}

void Worksheet::SetName(const QString &sName)
{
    m_sName = sName;
}

bool Worksheet::IsValidPosition(int nRow, int nColumn)
{
    return nRow >= 1 && nRow <= MaxRows && nColumn >= 1 && nColumn <= MaxColumns;
}

quint64 Worksheet::CellKey(int nRow, int nColumn)
{
    // The row fills the bits above the low 16, so the map iterates row by row, then by column: row
    // 3, column 2 gives 3 * 65536 + 2 = 196610. The column must fit in 16 bits or it would spill
    // into the row, hence the position checks before a key is built.
    return (quint64(nRow) << 16) | quint64(nColumn);
}

int Worksheet::KeyRow(quint64 key)
{
    return int(key >> 16);
}

int Worksheet::KeyColumn(quint64 key)
{
    return int(key & 0xFFFF);
}

bool Worksheet::HasCell(int nRow, int nColumn) const
{
    return IsValidPosition(nRow, nColumn) && m_cells.contains(CellKey(nRow, nColumn));
}

QVariant Worksheet::CellValue(int nRow, int nColumn) const
{
    const Cell_t *cell = CellAt(nRow, nColumn);
    return cell ? cell->value : QVariant();
}

const Worksheet::Cell_t *Worksheet::CellAt(int nRow, int nColumn) const
{
    if (!IsValidPosition(nRow, nColumn))
        return nullptr;
    const auto found = m_cells.constFind(CellKey(nRow, nColumn));
    // The pointer leads into the map, so it must not be kept across a change to the cells.
    return found == m_cells.cend() ? nullptr : &found.value();
}

bool Worksheet::Write(int nRow, int nColumn, const QVariant &value)
{
    if (!IsValidPosition(nRow, nColumn))
        return false;
    // Writing an empty value erases the cell and counts as success, unlike a value ToCell refuses,
    // which leaves the old cell as it was.
    if (!value.isValid() || value.isNull())
    {
        SetCell(nRow, nColumn, Cell_t{});
        return true;
    }
    Cell_t cell;
    if (!ToCell(value, cell))
        return false;
    SetCell(nRow, nColumn, cell);
    return true;
}

void Worksheet::SetCell(int nRow, int nColumn, const Cell_t &cell)
{
    if (!IsValidPosition(nRow, nColumn))
        return;
    const quint64 key = CellKey(nRow, nColumn);
    if (cell.value.isValid())
    {
        // Files and exports fill sheets in row order: appending needs no search.
        if (m_cells.isEmpty() || m_cells.lastKey() < key)
            m_cells.insert(m_cells.cend(), key, cell);
        else
            m_cells.insert(key, cell);
        m_nRowCount = qMax(m_nRowCount, nRow);
        m_nColumnCount = qMax(m_nColumnCount, nColumn);
        return;
    }
    // A cell short of both bounds cannot have set either, so the rescan is skipped. With 5 rows
    // and 3 columns in use, erasing row 2, column 1 returns here, while erasing row 5, column 1
    // rescans every cell, as another may still hold row 5.
    if (m_cells.remove(key) == 0 || (nRow < m_nRowCount && nColumn < m_nColumnCount))
        return;
    // The cell may have bounded the used range.
    m_nRowCount = 0;
    m_nColumnCount = 0;
    for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it)
    {
        m_nRowCount = qMax(m_nRowCount, KeyRow(it.key()));
        m_nColumnCount = qMax(m_nColumnCount, KeyColumn(it.key()));
    }
}

int Worksheet::RowCount() const
{
    return m_nRowCount;
}

int Worksheet::ColumnCount() const
{
    return m_nColumnCount;
}

const QMap<quint64, Worksheet::Cell_t> &Worksheet::Cells() const
{
    return m_cells;
}

void Worksheet::SetRowBold(int nRow, bool bBold)
{
    if (nRow < 1 || nRow > MaxRows)
        return;
    if (bBold)
        m_boldRows.insert(nRow);
    else
        m_boldRows.remove(nRow);
}

void Worksheet::NoteUncomputedFormula(int nRow, int nColumn)
{
    m_uncomputedFormulas.append({nRow, nColumn});
}

const QList<QPair<int, int>> &Worksheet::UncomputedFormulas() const
{
    return m_uncomputedFormulas;
}

bool Worksheet::IsRowBold(int nRow) const
{
    return m_boldRows.contains(nRow);
}

const QSet<int> &Worksheet::BoldRows() const
{
    return m_boldRows;
}

bool Worksheet::SetColumnWidth(int nFirst, int nLast, double width)
{
    // The width test is negated so that NaN, which fails every comparison, is refused too.
    if (nFirst < 1 || nLast < nFirst || nLast > MaxColumns || !(width >= 0 && width <= 255))
        return false;
    // Ranges keep a file's "every column from here on" in one entry instead of thousands.
    QList<ColumnRange_t> ranges;
    // At worst the new range splits an old one, adding two entries.
    ranges.reserve(m_columnWidths.size() + 2);
    bool bInserted = false;
    // Joins a range to the previous one when they touch and have equal widths, so the list stays
    // as short as it can be.
    const auto append = [&ranges](const ColumnRange_t &range) {
        if (!ranges.isEmpty() && ranges.last().nLast + 1 == range.nFirst && ranges.last().width == range.width)
            ranges.last().nLast = range.nLast;
        else
            ranges.append(range);
    };
    // Rebuilds the list sorted and free of overlaps, the new range overriding what it covers. With
    // columns 1 to 10 at width 8, setting 4 to 6 to width 12 gives 1 to 3 at 8, 4 to 6 at 12 and 7
    // to 10 at 8.
    for (const ColumnRange_t &range : std::as_const(m_columnWidths))
    {
        if (range.nLast < nFirst)
        {
            append(range);
            continue;
        }
        if (range.nFirst < nFirst)
            append({range.nFirst, nFirst - 1, range.width});
        if (!bInserted)
        {
            // Width 0 clears: the old entries are cut away and nothing takes their place, so
            // ColumnWidth finds a gap and returns 0.
            if (width > 0)
                append({nFirst, nLast, width});
            bInserted = true;
        }
        // Keeps what lies past nLast; qMax leaves a range that starts beyond it whole.
        if (range.nLast > nLast)
            append({qMax(range.nFirst, nLast + 1), range.nLast, range.width});
    }
    // Reached when every old range ends before nFirst, or there are none.
    if (!bInserted && width > 0)
        append({nFirst, nLast, width});
    m_columnWidths = ranges;
    return true;
}

double Worksheet::ColumnWidth(int nColumn) const
{
    for (const ColumnRange_t &range : m_columnWidths)
    {
        // The ranges are sorted, so no later one can hold the column.
        if (nColumn < range.nFirst)
            break;
        if (nColumn <= range.nLast)
            return range.width;
    }
    return 0.0;
}

const QList<Worksheet::ColumnRange_t> &Worksheet::ColumnWidths() const
{
    return m_columnWidths;
}
} // namespace Xlsx
