#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>
#include <QVariant>

namespace Xlsx
{
/// One worksheet of a workbook held in memory: cell values, bold rows and column widths.
/// Rows and columns count from 1. Not thread-safe; owned by its Document.
class Worksheet
{
public:
    static constexpr int MaxRows = 1048576;
    static constexpr int MaxColumns = 16384;
    /// Longest text a cell can hold.
    static constexpr int MaxTextLength = 32767;

    /// A stored cell: a double, a QString or a bool, and for numbers shown as dates or times the
    /// number format code that shows them so.
    struct Cell_t
    {
        QVariant value;
        QString dateFormat;
    };

    explicit Worksheet(const QString &sName);

    const QString &Name() const;
    void SetName(const QString &sName);

    /// True when the cell holds a value (a cell that only carries formatting holds none).
    bool HasCell(int nRow, int nColumn) const;
    /// The cell's value (double, QString or bool); a null QVariant when the cell holds none.
    QVariant CellValue(int nRow, int nColumn) const;
    /// The cell with its date format; null when the cell holds no value.
    const Cell_t *CellAt(int nRow, int nColumn) const;

    /// Writes a value as the cell's type follows from it: bool as a boolean, any number as a
    /// number, QDate/QTime/QDateTime as a date-time number with a date format, anything else
    /// that converts to text as text. A null value clears the cell. False, and the cell
    /// unchanged, when the position is outside the sheet, the value is a number that is not
    /// finite, the text is too long or the value has no cell form (lists, maps).
    bool Write(int nRow, int nColumn, const QVariant &value);
    /// Stores an already typed cell as read from a file (no conversion).
    void SetCell(int nRow, int nColumn, const Cell_t &cell);

    /// The used range, which always starts at A1: the last row and the last column that hold a
    /// value; 0 when the sheet holds none.
    int RowCount() const;
    int ColumnCount() const;
    /// Cells in row-major order; the key is CellKey(row, column).
    const QMap<quint64, Cell_t> &Cells() const;
    static quint64 CellKey(int nRow, int nColumn);
    static int KeyRow(quint64 key);
    static int KeyColumn(quint64 key);

    void SetRowBold(int nRow, bool bBold);
    bool IsRowBold(int nRow) const;
    const QSet<int> &BoldRows() const;

    /// Width of the columns nFirst to nLast as the file states it (in characters of the default
    /// font, cell padding included; 20 shows as 19.29 in a spreadsheet program, as stored to the
    /// nearest pixel); false when the range is outside the sheet or the width is not between 0
    /// and 255.
    bool SetColumnWidth(int nFirst, int nLast, double width);
    /// The column's width; 0 when it has the default width.
    double ColumnWidth(int nColumn) const;
    /// Columns nFirst to nLast share one width; ranges are ordered, apart and never empty.
    struct ColumnRange_t
    {
        int nFirst;
        int nLast;
        double width;
    };
    const QList<ColumnRange_t> &ColumnWidths() const;

    static bool IsValidPosition(int nRow, int nColumn);

    /// A formula cell the file holds without its computed value (a workbook written by a program
    /// that does not compute formulas): the cell is read as empty, and its position is kept.
    void NoteUncomputedFormula(int nRow, int nColumn);
    /// The formula cells without a stored value, as (row, column), in the order they were read.
    const QList<QPair<int, int>> &UncomputedFormulas() const;

private:
    QString m_sName;
    QMap<quint64, Cell_t> m_cells;
    QSet<int> m_boldRows;
    QList<ColumnRange_t> m_columnWidths;
    int m_nRowCount = 0;
    int m_nColumnCount = 0;
    QList<QPair<int, int>> m_uncomputedFormulas;
};
} // namespace Xlsx
