#include "UtilsFile.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace
{
const QString s_szNotALocalFile = QStringLiteral("Not a local file");
} // namespace

namespace K7V::Utils
{
std::optional<QString> LocalFilePath(const QString &sFileUrlOrPath, const QString &sRefusal)
{
    QString sPath;
    // An absolute path is taken as it is written: a name may hold "#", "?" or "%".
    if (QDir::isAbsolutePath(sFileUrlOrPath))
    {
        sPath = sFileUrlOrPath;
    }
    else
    {
        const QUrl url(sFileUrlOrPath, QUrl::TolerantMode);
        if (url.isLocalFile())
            sPath = url.toLocalFile();
    }
    if (sPath.isEmpty() || !QDir::isAbsolutePath(sPath))
    {
        qWarning().noquote().nospace() << (sRefusal.isEmpty() ? s_szNotALocalFile : sRefusal) << ": " << sFileUrlOrPath;
        return std::nullopt;
    }
    return QDir::cleanPath(sPath);
}

QString WithDefaultSuffix(const QString &sPath, const QString &sSuffix)
{
    // What follows the last dot counts as a suffix only when it looks like one: "2026.12.13-2040"
    // in a name made from a date, or "1.5" in a version, does not.
    static const QRegularExpression s_suffixPattern(QStringLiteral("^[A-Za-z0-9]*[A-Za-z][A-Za-z0-9]*$"));
    if (sSuffix.isEmpty() || s_suffixPattern.match(QFileInfo(sPath).suffix()).hasMatch())
        return sPath;
    // A name typed with a trailing dot gets the suffix after that dot.
    return sPath.endsWith(QLatin1Char('.')) ? sPath + sSuffix : sPath + QLatin1Char('.') + sSuffix;
}

QString DialogFilePath(const QUrl &chosen, const QUrl &folder, const QString &suffix)
{
    if (chosen.isEmpty())
        return {};
    QString sPath;
    if (chosen.isLocalFile())
    {
        sPath = chosen.toLocalFile();
    }
    else if (chosen.scheme().isEmpty())
    {
        // The dialog made the URL from the typed text, so a "?" or "#" in a name split it.
        sPath = chosen.path(QUrl::FullyDecoded);
        if (chosen.hasQuery())
            sPath += QLatin1Char('?') + chosen.query(QUrl::FullyDecoded);
        if (chosen.hasFragment())
            sPath += QLatin1Char('#') + chosen.fragment(QUrl::FullyDecoded);
        if (!QDir::isAbsolutePath(sPath))
        {
            const QString sFolder = folder.isLocalFile() ? folder.toLocalFile() : folder.path(QUrl::FullyDecoded);
            sPath = QDir(sFolder).filePath(sPath);
        }
    }
    else
    {
        return chosen.toString();
    }
    return WithDefaultSuffix(QDir::cleanPath(sPath), suffix);
}
} // namespace K7V::Utils
