#pragma once

#include <QString>
#include <QUrl>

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

/// The path a name typed into a file dialog names: an absolute name as it is, a relative one
/// inside `sFolder` (a local path, "/" included), with redundant separators and "." and ".."
/// parts removed and `sSuffix` added as WithDefaultSuffix adds it. Every character typed is kept,
/// ":", "?", "#", "%" and spaces included; a name empty once trimmed is kept as typed.
QString TypedFilePath(const QString &sTyped, const QString &sFolder, const QString &sSuffix);

/// The file a file dialog names, as the path of a local file: `chosen` is the dialog's selected
/// file (a "file:" URL, or typed text made into a URL, which may be relative or look like another
/// scheme: "act1:intro"), `folder` the folder the dialog shows. Resolved as TypedFilePath does. A
/// URL with a host ("scheme://") and of another scheme comes back as its text, for the receiver to
/// refuse; an empty URL as empty text.
QString DialogFilePath(const QUrl &chosen, const QUrl &folder, const QString &suffix);
} // namespace K7V::Utils
