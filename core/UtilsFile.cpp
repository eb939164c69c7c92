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

QString TypedPath(const QString &sTyped, const QString &sFolder)
{
    // A name empty once trimmed stays as it is typed, for the writer to refuse.
    if (sTyped.trimmed().isEmpty())
        return sFolder.endsWith(QLatin1Char('/')) ? sFolder + sTyped : sFolder + QLatin1Char('/') + sTyped;
    QString sPath;
    if (sTyped == QStringLiteral("~") || sTyped.startsWith(QStringLiteral("~/")))
        sPath = QDir::homePath() + sTyped.mid(1);
    else
        sPath = QDir::isAbsolutePath(sTyped) ? sTyped : QDir(sFolder).filePath(sTyped);
    // cleanPath would drop a trailing slash, which says the name is a folder's.
    const QString sClean = QDir::cleanPath(sPath);
    return sTyped.endsWith(QLatin1Char('/')) && !sClean.endsWith(QLatin1Char('/')) ? sClean + QLatin1Char('/')
                                                                                    : sClean;
}

QString TypedFilePath(const QString &sTyped, const QString &sFolder, const QString &sSuffix)
{
    return WithDefaultSuffix(TypedPath(sTyped, sFolder), sSuffix);
}

std::optional<QString> TypedFolder(const QString &sTyped, const QString &sFolder)
{
    if (sTyped.trimmed().isEmpty())
        return std::nullopt;
    const QFileInfo info(TypedPath(sTyped, sFolder));
    if (!info.isDir())
        return std::nullopt;
    return QDir::cleanPath(info.absoluteFilePath());
}

std::optional<QString> TypedExistingFile(const QString &sTyped, const QString &sFolder, const QStringList &suffixes)
{
    if (sTyped.trimmed().isEmpty())
        return std::nullopt;
    const QString sPath = TypedPath(sTyped, sFolder);
    if (QFileInfo(sPath).isFile())
        return sPath;
    for (const QString &sSuffix : suffixes)
    {
        const QString sWithSuffix = WithDefaultSuffix(sPath, sSuffix);
        if (sWithSuffix != sPath && QFileInfo(sWithSuffix).isFile())
            return sWithSuffix;
    }
    return std::nullopt;
}
} // namespace K7V::Utils
