#include "UtilsFile.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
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
    if (sSuffix.isEmpty() || SaveNameRefusal(sPath))
        return sPath;
    const QString sDotSuffix = QLatin1Char('.') + sSuffix;
    if (sPath.endsWith(sDotSuffix, Qt::CaseInsensitive))
        return sPath;
    // A name typed with a trailing dot gets the suffix after that dot.
    return sPath.endsWith(QLatin1Char('.')) ? sPath + sSuffix : sPath + sDotSuffix;
}

std::optional<QString> SaveNameRefusal(const QString &sPath)
{
    static const QString s_szNoName = QStringLiteral("The file name is empty.");
    static const QString s_szFolder = QStringLiteral("This name belongs to a folder.");
    const qsizetype nSlash = sPath.lastIndexOf(QLatin1Char('/'));
    if (sPath.mid(nSlash + 1).trimmed().isEmpty())
        return s_szNoName;
    if (QFileInfo(sPath).isDir())
        return s_szFolder;
    return std::nullopt;
}

QString TypedFilePath(const QString &sTyped, const QString &sFolder, const QString &sSuffix)
{
    // A name empty once trimmed stays as it is typed, for the writer to refuse.
    if (sTyped.trimmed().isEmpty())
        return sFolder.endsWith(QLatin1Char('/')) ? sFolder + sTyped : sFolder + QLatin1Char('/') + sTyped;
    const QString sPath = QDir::isAbsolutePath(sTyped) ? sTyped : QDir(sFolder).filePath(sTyped);
    // cleanPath would drop a trailing slash, which says the name is a folder's.
    const QString sClean =
        sTyped.endsWith(QLatin1Char('/')) ? QDir::cleanPath(sPath) + QLatin1Char('/') : QDir::cleanPath(sPath);
    return WithDefaultSuffix(sClean, sSuffix);
}

QString DialogFilePath(const QUrl &chosen, const QUrl &folder, const QString &suffix)
{
    if (chosen.isEmpty())
        return {};
    const QString sFolder = folder.isLocalFile() ? folder.toLocalFile() : folder.path(QUrl::FullyDecoded);
    if (chosen.isLocalFile())
        return TypedFilePath(chosen.toLocalFile(), sFolder, suffix);
    // A URL with a host and of another scheme names no local file: it comes back as its text.
    if (!chosen.scheme().isEmpty() && chosen.toString().startsWith(chosen.scheme() + QStringLiteral("://")))
        return chosen.toString();
    // Typed text made into a URL: a "?" or "#" split it, and a ":" in a name made a scheme of what
    // came before it. Every character of it belongs to the name.
    return TypedFilePath(QUrl::fromPercentEncoding(chosen.toEncoded()), sFolder, suffix);
}
} // namespace K7V::Utils
