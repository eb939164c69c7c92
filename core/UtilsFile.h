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

/// The path with "." and `sSuffix` (given without the dot) appended when its file name has no
/// suffix: "gala" and "gala." become "gala.tps", while "gala.tps" and "gala.v2" stay as they are. A
/// suffix is letters and digits with at least one letter after the last dot, so "show 1.5" and
/// "1234 - 2026.12.13-2040" get the suffix too.
QString WithDefaultSuffix(const QString &sPath, const QString &sSuffix);

/// The file a file dialog names, as the path of a local file: `chosen` is the dialog's selected
/// file (a "file:" URL, or for a typed name a URL without a scheme whose path may be relative),
/// `folder` the folder the dialog shows. A relative name is taken inside `folder`, and `suffix` is
/// added as WithDefaultSuffix adds it. A URL of any other scheme comes back as its text, for the
/// receiver to refuse; an empty URL as empty text.
QString DialogFilePath(const QUrl &chosen, const QUrl &folder, const QString &suffix);
} // namespace K7V::Utils
