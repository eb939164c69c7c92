#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace K7V::Utils
{
/// File names as the file dialogs and the actions hand them over. A dialog gives a "file:" URL for a
/// file picked from its list but a path without a scheme for a typed name, so both are taken alike.
/// Callable from any thread.

/// The local path `sFileUrlOrPath` names: the local file of a "file:" URL, or an absolute local
/// path without a scheme, each with redundant separators and "." and ".." parts removed.
/// std::nullopt, with one warning (`sRefusal`, ": " and the text), for empty text, a URL of any other
/// scheme or a relative name.
std::optional<QString> LocalFilePath(const QString &sFileUrlOrPath, const QString &sRefusal = QString());

/// The path with "." and `sSuffix` (given without the dot) appended unless it already ends with
/// them, in any case: "gala", "gala." and "St.Paul" become "gala.tps", "gala.tps" and
/// "St.Paul.tps", while "gala.tps" and "show.TPS" stay as they are. A path SaveNameRefusal refuses
/// (an empty name, a folder) is returned unchanged.
QString WithDefaultSuffix(const QString &sPath, const QString &sSuffix);

/// Why no file can be written under `sPath`: its name (after the last "/") is empty once trimmed,
/// or it names an existing folder. std::nullopt when neither holds. Touches the file system.
std::optional<QString> SaveNameRefusal(const QString &sPath);

/// The path a name typed into a file dialog names: "~" and a name starting with "~/" inside the
/// home folder, any other absolute name as it is, a relative one inside `sFolder` (a local path, "/"
/// included), with redundant separators and "." and ".." parts removed. Every character typed is
/// kept, ":", "?", "#", "%" and spaces included; a trailing "/" is kept, since it says the name is a
/// folder's; a name empty once trimmed stays as typed, after `sFolder` and a "/".
QString TypedPath(const QString &sTyped, const QString &sFolder);

/// The file a name typed into a save dialog names: TypedPath with `sSuffix` added as
/// WithDefaultSuffix adds it.
QString TypedFilePath(const QString &sTyped, const QString &sFolder, const QString &sSuffix);

/// The existing folder a name typed into a file dialog names (TypedPath: absolute, relative, "/",
/// "..", "~", with or without a trailing "/"), which the dialog enters; std::nullopt for a name
/// empty once trimmed or one that names no folder. Touches the file system.
std::optional<QString> TypedFolder(const QString &sTyped, const QString &sFolder);

/// The existing file a name typed into an open dialog names: the name as typed (TypedPath), else
/// with the first of `suffixes` (each without the dot) that gives one; std::nullopt when none does.
/// Touches the file system.
std::optional<QString> TypedExistingFile(const QString &sTyped, const QString &sFolder, const QStringList &suffixes);

/// The operating system's own words for an error number ("No space left on device").
QString SystemReason(int nErrno);

/// Why `sPath` cannot be read as a file, told before anything opens it: the system's reason when
/// it cannot be looked at ("No such file or directory", "Permission denied"), or that it is a
/// folder ("Is a directory"), a named pipe, a device or a socket. std::nullopt for a regular file
/// (a link to one included) this process may read. Touches the file system, never blocks on what
/// it finds.
std::optional<QString> ReadRefusal(const QString &sPath);

/// Reads the whole of a regular file into `bytes`. Anything else is refused before it is opened
/// (ReadRefusal), and the file is opened without waiting, so a named pipe put in its place in the
/// meantime is refused too. False, with the reason in the system's words in `sReason`, when it
/// cannot be read; logs nothing.
bool ReadRegularFile(const QString &sPath, QByteArray &bytes, QString &sReason);

/// Why no file can be written under `sPath` at all, told before anything is written: the path
/// names a folder, a named pipe, a device or a socket, the existing file or its folder is not
/// writable ("Permission denied", "Read-only file system"), or the folder is missing ("No such
/// file or directory"). std::nullopt when a write may be tried. Touches the file system.
std::optional<QString> WriteRefusal(const QString &sPath);

/// Writes the new content of a file into the file made for it beside the target: into `fd`, open for
/// writing at its start, or through `sNewPath` for a writer that opens the file by its name. False,
/// with why in `sReason` (the system's words where the system refused), when it could not.
using FileContentWriter = std::function<bool(int fd, const QString &sNewPath, QString &sReason)>;

/// The one way a file is written whole (sessions, settings, workbooks, the heartbeat log's start):
/// the content goes to a new hidden file beside the target, is flushed to the disk and renamed over
/// the target, and the folder is flushed after the rename, so the old content stays until the new
/// one is complete (a full disk or a crash never leaves half a file). A new file gets the
/// permissions the process gives new files; a replaced one keeps its mode, and its owner and group
/// where the process may give them (else the mode alone). A symbolic link stays a link, whether the
/// file it leads to exists or not: that file is the one written, as the toolkit's save-file class
/// does. False, with the system's reason in `sReason`, when WriteRefusal refuses or a step fails
/// (the new file is then removed and the target left as it was); logs nothing.
/// With `pOpenFd`, the new file stays open after the rename, positioned after what was written, and
/// the caller owns the descriptor (-1 on failure).
bool WriteFileWhole(const QString &sPath, const FileContentWriter &write, QString &sReason, int *pOpenFd = nullptr);
/// The same with the content given.
bool WriteFileWhole(const QString &sPath, const QByteArray &bytes, QString &sReason, int *pOpenFd = nullptr);
/// Writes all of `bytes` to `fd` (again after an interrupted or partial write); false, with the
/// system's reason in `sReason`, when the system refuses.
bool WriteAll(int fd, QByteArrayView bytes, QString &sReason);

/// The file a write to `sPath` replaces: the end of a chain of symbolic links, existing or not;
/// `sPath` itself when it is no link (or the links go round in a loop).
QString WriteTarget(const QString &sPath);
} // namespace K7V::Utils
