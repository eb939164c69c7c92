#pragma once

#include <QStringList>

namespace K7V::Utils
{
/// Log helpers: the parts are joined with " - ", prefixed with the level tag and handed to Qt's
/// message output in the category "default" as one quoted string. Callable from any thread.
void LogDebug(const QStringList &parts);
void LogInfo(const QStringList &parts);
void LogWarning(const QStringList &parts);
void LogCritical(const QStringList &parts);

/// The text the helpers write, before Qt's debug stream quotes it: prefix and joined parts.
QString FormatLogText(const QString &prefix, const QStringList &parts);
} // namespace K7V::Utils
