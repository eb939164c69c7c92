#include "UtilsFile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace
{
const QString s_szNotALocalFile = QStringLiteral("Not a local file");
// How much of the target's name the name of the new file beside it keeps, in bytes.
constexpr qsizetype s_nTemporaryBaseBytes = 64;

// Why something of this kind is no file to read or write; std::nullopt for a regular file.
std::optional<QString> KindRefusal(mode_t mode)
{
    if (S_ISREG(mode))
        return std::nullopt;
    if (S_ISDIR(mode))
        return K7V::Utils::SystemReason(EISDIR);
    if (S_ISFIFO(mode))
        return QStringLiteral("It is a named pipe (FIFO), not a file.");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("It is a device, not a file.");
    if (S_ISSOCK(mode))
        return QStringLiteral("It is a socket, not a file.");
    return QStringLiteral("It is not a regular file.");
}

// Closes a descriptor on every way out.
struct Descriptor_t
{
    int fd = -1;
    ~Descriptor_t()
    {
        if (fd >= 0)
            ::close(fd);
    }
    // Closes now: a failed close can lose written data, so its error counts.
    int Close()
    {
        const int result = ::close(fd);
        fd = -1;
        return result;
    }
};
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

QString SystemReason(int nErrno)
{
    return qt_error_string(nErrno);
}

std::optional<QString> ReadRefusal(const QString &sPath)
{
    struct stat info = {};
    const QByteArray name = QFile::encodeName(sPath);
    if (::stat(name.constData(), &info) != 0)
        return SystemReason(errno);
    if (const std::optional<QString> refusal = KindRefusal(info.st_mode))
        return refusal;
    if (::faccessat(AT_FDCWD, name.constData(), R_OK, AT_EACCESS) != 0)
        return SystemReason(errno);
    return std::nullopt;
}

bool ReadRegularFile(const QString &sPath, QByteArray &bytes, QString &sReason)
{
    bytes.clear();
    if (const std::optional<QString> refusal = ReadRefusal(sPath))
    {
        sReason = *refusal;
        return false;
    }
    // Opened without waiting: a named pipe that took the file's place since is refused below.
    Descriptor_t file{::open(QFile::encodeName(sPath).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    struct stat info = {};
    if (file.fd < 0 || ::fstat(file.fd, &info) != 0)
    {
        sReason = SystemReason(errno);
        return false;
    }
    if (const std::optional<QString> refusal = KindRefusal(info.st_mode))
    {
        sReason = *refusal;
        return false;
    }
    // The size is a first guess: the file may grow while it is read.
    qsizetype nUsed = 0;
    bytes.resize(qsizetype(qMax<off_t>(info.st_size, 0)) + 1);
    for (;;)
    {
        if (nUsed == bytes.size())
            bytes.resize(bytes.size() * 2);
        const ssize_t nRead = ::read(file.fd, bytes.data() + nUsed, size_t(bytes.size() - nUsed));
        if (nRead < 0 && errno == EINTR)
            continue;
        if (nRead < 0)
        {
            sReason = SystemReason(errno);
            bytes.clear();
            return false;
        }
        if (nRead == 0)
            break;
        nUsed += nRead;
    }
    bytes.truncate(nUsed);
    return true;
}

std::optional<QString> WriteRefusal(const QString &sPath)
{
    const QByteArray name = QFile::encodeName(sPath);
    struct stat info = {};
    if (::stat(name.constData(), &info) == 0)
    {
        if (const std::optional<QString> refusal = KindRefusal(info.st_mode))
            return refusal;
        // The new content replaces the file by a rename, which its own permissions would not stop.
        if (::faccessat(AT_FDCWD, name.constData(), W_OK, AT_EACCESS) != 0)
            return SystemReason(errno);
    }
    else if (errno != ENOENT)
    {
        return SystemReason(errno);
    }
    const QByteArray folder = QFile::encodeName(QFileInfo(sPath).absolutePath());
    if (::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return SystemReason(errno);
    return std::nullopt;
}

QString WriteTarget(const QString &sPath)
{
    // As the toolkit's save-file class follows links: to their end, whether it exists or not.
    QFileInfo info(sPath);
    for (int nDepth = 0; nDepth < 128 && info.isSymLink(); ++nDepth)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? sPath : info.filePath();
}

bool WriteFileWhole(const QString &sPathGiven, const FileContentWriter &write, QString &sReason, int *pOpenFd)
{
    if (pOpenFd != nullptr)
        *pOpenFd = -1;
    const QString sPath = WriteTarget(sPathGiven);
    if (const std::optional<QString> refusal = WriteRefusal(sPath))
    {
        sReason = *refusal;
        return false;
    }
    const QByteArray name = QFile::encodeName(sPath);
    struct stat target = {};
    const bool bReplacing = ::stat(name.constData(), &target) == 0;

    // A hidden name beside the file, so a file manager does not show the half-written one, short
    // enough for any file system that holds the target's name; created with the mode the process
    // gives new files.
    const QFileInfo targetInfo(sPath);
    const QByteArray folder = QFile::encodeName(targetInfo.absolutePath());
    QString sBase = targetInfo.fileName();
    while (QFile::encodeName(sBase).size() > s_nTemporaryBaseBytes)
        sBase.chop(1);
    QByteArray temporary;
    Descriptor_t file;
    for (int nTry = 0; nTry < 100 && file.fd < 0; ++nTry)
    {
        temporary = folder + "/." + QFile::encodeName(sBase) + '.' +
                    QByteArray::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, '0') + ".tmp";
        file.fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (file.fd < 0 && errno != EEXIST)
            break;
    }
    if (file.fd < 0)
    {
        sReason = SystemReason(errno);
        return false;
    }
    const auto fail = [&](const QString &sWhy) {
        sReason = sWhy;
        if (file.fd >= 0)
            file.Close();
        ::unlink(temporary.constData());
        return false;
    };
    if (bReplacing)
    {
        // The owner and group of the file replaced, where this process may give them; a
        // colleague's session on a shared folder stays theirs. Otherwise the group alone, else
        // neither: the mode is kept all the same.
        if ((target.st_uid != ::geteuid() || target.st_gid != ::getegid()) &&
            ::fchown(file.fd, target.st_uid, target.st_gid) != 0)
            (void)!::fchown(file.fd, uid_t(-1), target.st_gid);
        // After the owner: a change of owner clears the set-id bits.
        if (::fchmod(file.fd, target.st_mode & 07777) != 0)
            return fail(SystemReason(errno));
    }
    QString sWriteReason;
    if (!write(file.fd, QFile::decodeName(temporary), sWriteReason))
        return fail(sWriteReason);
    // A full disk may only show when the data reaches it.
    if (::fsync(file.fd) != 0 && errno != EINVAL)
        return fail(SystemReason(errno));
    if (pOpenFd == nullptr && file.Close() != 0)
        return fail(SystemReason(errno));
    if (::rename(temporary.constData(), name.constData()) != 0)
        return fail(SystemReason(errno));
    // The rename itself reaches the disk with the folder.
    if (Descriptor_t directory{::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)}; directory.fd >= 0)
        (void)::fsync(directory.fd);
    if (pOpenFd != nullptr)
        *pOpenFd = std::exchange(file.fd, -1);
    return true;
}

bool WriteAll(int fd, QByteArrayView bytes, QString &sReason)
{
    for (qsizetype nDone = 0; nDone < bytes.size();)
    {
        const ssize_t nWritten = ::write(fd, bytes.constData() + nDone, size_t(bytes.size() - nDone));
        if (nWritten < 0 && errno == EINTR)
            continue;
        if (nWritten < 0)
        {
            sReason = SystemReason(errno);
            return false;
        }
        nDone += nWritten;
    }
    return true;
}

bool WriteFileWhole(const QString &sPath, const QByteArray &bytes, QString &sReason, int *pOpenFd)
{
    return WriteFileWhole(
        sPath, [&bytes](int fd, const QString &, QString &sWriteReason) { return WriteAll(fd, bytes, sWriteReason); },
        sReason, pOpenFd);
}
} // namespace K7V::Utils
