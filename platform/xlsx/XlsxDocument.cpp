/*
 * Keeps a workbook's sheets in order together with the index of the active one, and hands the
 * reading and writing of the file to the package reader and writer. Load and Write leave their
 * error text in one shared member, so it tells about whichever ran last. Loading, adding and
 * deleting sheets keep the active index inside the list, or at -1 when the list is empty.
 */
#include "XlsxDocument.h"

#include "XlsxPackageReader.h"
#include "XlsxPackageWriter.h"

#include <QFileInfo>

#include <cerrno>

namespace
{
const QString s_sForbiddenSheetNameCharacters = QStringLiteral("[]:*?/\\");
constexpr int s_nMaxSheetNameLength = 31;

} // namespace

namespace Xlsx
{
Document::Document() = default;
Document::~Document() = default;

Document::LoadResult_e Document::Load(const QString &sPath)
{
    m_sheets.clear();
    m_nActiveSheet = -1;
    m_bLoaded = false;
    m_sError.clear();

    const QFileInfo info(sPath);
    // A link whose target is missing does not "exist" for QFileInfo but is still a link, so it
    // goes on to the next test and is reported as NotWorkbook.
    if (!info.exists() && !info.isSymLink())
    {
        m_sError = QStringLiteral("no file");
        return LoadResult_e::NoFile;
    }
    if (!info.isFile())
    {
        m_sError = QStringLiteral("not a file");
        return LoadResult_e::NotWorkbook;
    }
    // Reading into a local keeps the sheets read before a failure out of the document.
    WorkbookContent_t content;
    if (!ReadWorkbookPackage(sPath, content, m_sError))
        return LoadResult_e::NotWorkbook;
    m_sheets = std::move(content.sheets);
    m_nActiveSheet = m_sheets.empty() ? -1 : content.nActiveSheet;
    m_bLoaded = true;
    return LoadResult_e::Loaded;
}

bool Document::IsLoaded() const
{
    return m_bLoaded;
}

int Document::SheetCount() const
{
    return int(m_sheets.size());
}

QStringList Document::SheetNames() const
{
    QStringList names;
    names.reserve(SheetCount());
    for (const auto &sheet : m_sheets)
        names.append(sheet->Name());
    return names;
}

int Document::SheetIndex(const QString &sName) const
{
    for (int i = 0; i < SheetCount(); ++i)
    {
        if (m_sheets[size_t(i)]->Name() == sName)
            return i;
    }
    return -1;
}

Worksheet *Document::Sheet(int nIndex) const
{
    return nIndex >= 0 && nIndex < SheetCount() ? m_sheets[size_t(nIndex)].get() : nullptr;
}

Worksheet *Document::Sheet(const QString &sName) const
{
    return Sheet(SheetIndex(sName));
}

bool Document::IsValidSheetName(const QString &sName)
{
    // Counted in UCS-4, a character outside the basic plane counts once, though QString holds it
    // as two units.
    if (sName.isEmpty() || sName.toUcs4().size() > s_nMaxSheetNameLength)
        return false;
    if (sName.startsWith(QLatin1Char('\'')) || sName.endsWith(QLatin1Char('\'')))
        return false;
    for (QChar ch : sName)
    {
        if (s_sForbiddenSheetNameCharacters.contains(ch))
            return false;
    }
    return true;
}

// RenameSheet excepts the sheet's own index, so a change of case alone, such as data to Data, is
// allowed. AddSheet passes -1, which excepts no sheet.
bool Document::IsNameTaken(const QString &sName, int nExceptIndex) const
{
    for (int i = 0; i < SheetCount(); ++i)
    {
        if (i != nExceptIndex && m_sheets[size_t(i)]->Name().compare(sName, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

Worksheet *Document::AddSheet(const QString &sName)
{
    if (!IsValidSheetName(sName) || IsNameTaken(sName, -1))
        return nullptr;
    // Each sheet is a separate heap object, so pointers handed out earlier stay valid when the
    // vector grows.
    m_sheets.push_back(std::make_unique<Worksheet>(sName));
    if (m_nActiveSheet < 0)
        m_nActiveSheet = 0;
    return m_sheets.back().get();
}

bool Document::RenameSheet(const QString &sOldName, const QString &sNewName)
{
    const int nIndex = SheetIndex(sOldName);
    if (nIndex < 0 || !IsValidSheetName(sNewName) || IsNameTaken(sNewName, nIndex))
        return false;
    m_sheets[size_t(nIndex)]->SetName(sNewName);
    return true;
}

bool Document::DeleteSheet(int nIndex)
{
    if (nIndex < 0 || nIndex >= SheetCount())
        return false;
    m_sheets.erase(m_sheets.begin() + nIndex);
    // With three sheets and sheet 2 active, deleting sheet 0 gives 1, still the same sheet, and
    // deleting sheet 2 also gives 1, now the last one. Deleting an active sheet 1 keeps 1, the
    // sheet that followed it.
    if (m_sheets.empty())
        m_nActiveSheet = -1;
    else if (m_nActiveSheet > nIndex || m_nActiveSheet >= SheetCount())
        --m_nActiveSheet;
    return true;
}

int Document::ActiveSheet() const
{
    return m_nActiveSheet;
}

void Document::SetActiveSheet(int nIndex)
{
    if (nIndex >= 0 && nIndex < SheetCount())
        m_nActiveSheet = nIndex;
}

bool Document::Write(const QString &sNewPath)
{
    m_sError.clear();
    m_nSystemError = 0;
    // Cleared first, so that a number left by an earlier call is not taken for the cause of this
    // failure.
    errno = 0;
    if (WriteWorkbookPackage(sNewPath, m_sheets, m_nActiveSheet, m_sError))
        return true;
    // The writer's own text names the file; the system's error says why.
    m_nSystemError = errno;
    return false;
}

QString Document::ErrorString() const
{
    return m_sError;
}

int Document::SystemError() const
{
    return m_nSystemError;
}
} // namespace Xlsx
