#include "XlsxDocument.h"

#include "XlsxPackageReader.h"
#include "XlsxPackageWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>

namespace
{
const QString s_sForbiddenSheetNameCharacters = QStringLiteral("[]:*?/\\");
constexpr int s_nMaxSheetNameLength = 31;

// The file a save replaces: the final target of a symbolic link, so the link stays a link.
QString ResolveTarget(const QString &sPath)
{
    const QFileInfo info(sPath);
    if (!info.isSymLink())
        return info.absoluteFilePath();
    const QString sCanonical = info.canonicalFilePath();
    return sCanonical.isEmpty() ? info.symLinkTarget() : sCanonical;
}

// A name in the target's folder that nothing uses yet; hidden, so a file manager does not show
// the half-written workbook.
QString TemporaryPathFor(const QString &sTarget)
{
    const QFileInfo info(sTarget);
    // Short enough for any file system that holds the target's name.
    const QString sBase = info.fileName().left(64);
    for (int nAttempt = 0; nAttempt < 100; ++nAttempt)
    {
        const QString sCandidate = info.absolutePath() + QStringLiteral("/.") + sBase +
                                   QStringLiteral(".%1.tmp").arg(QRandomGenerator::global()->generate(), 8, 16,
                                                                 QLatin1Char('0'));
        if (!QFileInfo::exists(sCandidate) && !QFileInfo(sCandidate).isSymLink())
            return sCandidate;
    }
    return {};
}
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

bool Document::SaveAs(const QString &sPath)
{
    m_sError.clear();
    m_nSystemError = 0;
    const QString sTarget = ResolveTarget(sPath);
    const QFileInfo targetInfo(sTarget);
    if (targetInfo.exists() && !targetInfo.isFile())
    {
        m_sError = QStringLiteral("%1 is not a file").arg(sTarget);
        return false;
    }
    const QString sTemporary = TemporaryPathFor(sTarget);
    if (sTemporary.isEmpty())
    {
        m_sError = QStringLiteral("no temporary file name in %1").arg(targetInfo.absolutePath());
        return false;
    }
    errno = 0;
    if (!WriteWorkbookPackage(sTemporary, m_sheets, m_nActiveSheet, m_sError))
    {
        // The writer's own text names the temporary file; the system's error says why.
        m_nSystemError = errno;
        QFile::remove(sTemporary);
        return false;
    }
    // The new file gets the permissions of the one it replaces.
    if (targetInfo.exists())
        QFile::setPermissions(sTemporary, QFile::permissions(sTarget));
    // rename() replaces the target in one step: readers see the old workbook or the new one.
    if (std::rename(QFile::encodeName(sTemporary).constData(), QFile::encodeName(sTarget).constData()) != 0)
    {
        m_nSystemError = errno;
        m_sError = QStringLiteral("cannot replace %1").arg(sTarget);
        QFile::remove(sTemporary);
        return false;
    }
    return true;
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
