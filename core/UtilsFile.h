#pragma once

#include <QString>
#include <QStringList>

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
} // namespace K7V::Utils
