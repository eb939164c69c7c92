#include "XlsxPackageWriter.h"

#include "XlsxText.h"

#include <xlsxwriter.h>

#include <QFile>
#include <QHash>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <locale.h>

namespace
{
using Xlsx::Worksheet;

// Formats of one workbook: bold rows and the date formats, each also in bold.
class FormatCache
{
public:
    explicit FormatCache(lxw_workbook *workbook) : m_workbook(workbook)
    {
    }

    lxw_format *Get(bool bBold, const QString &sDateFormat)
    {
        if (!bBold && sDateFormat.isEmpty())
            return nullptr;
        const QString sKey = (bBold ? QStringLiteral("b|") : QStringLiteral("-|")) + sDateFormat;
        auto found = m_formats.constFind(sKey);
        if (found != m_formats.cend())
            return found.value();
        lxw_format *format = workbook_add_format(m_workbook);
        if (bBold)
            format_set_bold(format);
        if (!sDateFormat.isEmpty())
            format_set_num_format(format, sDateFormat.toUtf8().constData());
        m_formats.insert(sKey, format);
        return format;
    }

private:
    lxw_workbook *m_workbook;
    QHash<QString, lxw_format *> m_formats;
};

// The numbers of a workbook have one form in every locale ("607.25"), while the writer formats them
// with the C library, which follows the process's numeric locale: the writing thread uses the C
// form for as long as this lives.
class CNumericForm
{
public:
    CNumericForm()
        : m_c(::newlocale(LC_NUMERIC_MASK, "C", locale_t(0))), m_previous(m_c ? ::uselocale(m_c) : locale_t(0))
    {}
    ~CNumericForm()
    {
        if (!m_c)
            return;
        ::uselocale(m_previous);
        ::freelocale(m_c);
    }
    CNumericForm(const CNumericForm &) = delete;
    CNumericForm &operator=(const CNumericForm &) = delete;

private:
    locale_t m_c;
    locale_t m_previous;
};

// Removes a file the writer left, keeping the error number that says why it failed.
void RemoveKeepingError(const QString &sPath)
{
    const int nError = errno;
    QFile::remove(sPath);
    errno = nError;
}

QString LxwErrorText(lxw_error error)
{
    return QString::fromUtf8(lxw_strerror(error));
}

// libxlsxwriter takes the width a spreadsheet program shows and stores it with the cell padding
// (five pixels; seven pixels per character of the default font). The width that gives the stored
// width asked for, to the nearest pixel.
double ShownWidthFor(double storedWidth)
{
    const double pixels = std::round(storedWidth * 7.0);
    if (pixels < 12.0)
        return pixels / 12.0;
    return (pixels - 5.0) / 7.0;
}

bool WriteSheet(lxw_worksheet *target, const Worksheet &sheet, FormatCache &formats, QString &sError)
{
    for (const Worksheet::ColumnRange_t &range : sheet.ColumnWidths())
    {
        const lxw_error error = worksheet_set_column(target, lxw_col_t(range.nFirst - 1), lxw_col_t(range.nLast - 1),
                                                     ShownWidthFor(range.width), nullptr);
        if (error != LXW_NO_ERROR)
        {
            sError = QStringLiteral("column width in sheet %1: %2").arg(sheet.Name(), LxwErrorText(error));
            return false;
        }
    }
    for (int nRow : sheet.BoldRows())
    {
        const lxw_error error =
            worksheet_set_row(target, lxw_row_t(nRow - 1), LXW_DEF_ROW_HEIGHT, formats.Get(true, QString()));
        if (error != LXW_NO_ERROR)
        {
            sError = QStringLiteral("row format in sheet %1: %2").arg(sheet.Name(), LxwErrorText(error));
            return false;
        }
    }

    const auto &cells = sheet.Cells();
    for (auto it = cells.cbegin(); it != cells.cend(); ++it)
    {
        const int nRow = Worksheet::KeyRow(it.key());
        const lxw_row_t row = lxw_row_t(nRow - 1);
        const lxw_col_t column = lxw_col_t(Worksheet::KeyColumn(it.key()) - 1);
        const Worksheet::Cell_t &cell = it.value();
        // A cell written into a bold row shows bold, as it would when typed into one.
        lxw_format *format = formats.Get(sheet.IsRowBold(nRow), cell.dateFormat);
        lxw_error error = LXW_NO_ERROR;
        switch (cell.value.typeId())
        {
        case QMetaType::Bool:
            error = worksheet_write_boolean(target, row, column, cell.value.toBool() ? 1 : 0, format);
            break;
        case QMetaType::Double:
            error = worksheet_write_number(target, row, column, cell.value.toDouble(), format);
            break;
        default:
            error = worksheet_write_string(target, row, column,
                                           Xlsx::EscapeText(cell.value.toString()).toUtf8().constData(), format);
            break;
        }
        if (error != LXW_NO_ERROR)
        {
            sError = QStringLiteral("cell %1,%2 of sheet %3: %4")
                         .arg(nRow)
                         .arg(column + 1)
                         .arg(sheet.Name(), LxwErrorText(error));
            return false;
        }
    }
    return true;
}
} // namespace

namespace Xlsx
{
bool WriteWorkbookPackage(const QString &sPath, const std::vector<std::unique_ptr<Worksheet>> &sheets,
                          int nActiveSheet, QString &sError)
{
    if (sheets.empty())
    {
        sError = QStringLiteral("a workbook needs at least one sheet");
        return false;
    }
    const CNumericForm numbers;
    const QByteArray path = QFile::encodeName(sPath);
    lxw_workbook_options options{};
    lxw_workbook *workbook = workbook_new_opt(path.constData(), &options);
    if (!workbook)
    {
        sError = QStringLiteral("cannot start the workbook");
        return false;
    }
    FormatCache formats(workbook);
    bool bOk = true;
    for (size_t i = 0; bOk && i < sheets.size(); ++i)
    {
        const Worksheet &sheet = *sheets[i];
        lxw_worksheet *target = workbook_add_worksheet(workbook, sheet.Name().toUtf8().constData());
        if (!target)
        {
            sError = QStringLiteral("invalid sheet name %1").arg(sheet.Name());
            bOk = false;
            break;
        }
        bOk = WriteSheet(target, sheet, formats, sError);
        if (bOk && int(i) == nActiveSheet)
            worksheet_activate(target);
    }
    if (!bOk)
    {
        lxw_workbook_free(workbook);
        RemoveKeepingError(sPath);
        return false;
    }
    const lxw_error error = workbook_close(workbook);
    if (error != LXW_NO_ERROR)
    {
        sError = QStringLiteral("writing %1: %2").arg(sPath, LxwErrorText(error));
        RemoveKeepingError(sPath);
        return false;
    }
    return true;
}
} // namespace Xlsx
