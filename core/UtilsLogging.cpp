/*
 * Writes tagged log lines through Qt's message output. Each level function first asks the default
 * category whether its level is on, then joins the parts behind its tag and streams the text to a
 * logger built for that one message.
 */
#include "UtilsLogging.h"

#include <QDebug>
#include <QLoggingCategory>
#include <QMessageLogger>

namespace
{
const QString s_sLogSeparator = QStringLiteral(" - ");
const QString s_sDebug = QStringLiteral("[DBG] ");
const QString s_sInfo = QStringLiteral("[INF] ");
const QString s_sWarning = QStringLiteral("[WRN] ");
const QString s_sCritical = QStringLiteral("[CRI] ");

const QLoggingCategory &DefaultCategory()
{
    // Qt's own "default" category, so the usual logging rules apply to it.
    return *QLoggingCategory::defaultCategory();
}

// No source context: the message carries no file, no function and line 0.
QMessageLogger Logger()
{
    return QMessageLogger(nullptr, 0, nullptr);
}
} // namespace

namespace K7V::Utils
{
QString FormatLogText(const QString &prefix, const QStringList &parts)
{
    // The prefix brings its own trailing blank, so "[INF] " with the parts "a" and "b" gives
    // "[INF] a - b"; an empty list leaves the prefix alone.
    return prefix + parts.join(s_sLogSeparator);
}

void LogDebug(const QStringList &parts)
{
    // Checked first so that a disabled level costs no joining or formatting.
    if (DefaultCategory().isDebugEnabled())
        Logger().debug(DefaultCategory()) << FormatLogText(s_sDebug, parts);
}

void LogInfo(const QStringList &parts)
{
    if (DefaultCategory().isInfoEnabled())
        Logger().info(DefaultCategory()) << FormatLogText(s_sInfo, parts);
}

void LogWarning(const QStringList &parts)
{
    if (DefaultCategory().isWarningEnabled())
        Logger().warning(DefaultCategory()) << FormatLogText(s_sWarning, parts);
}

void LogCritical(const QStringList &parts)
{
    if (DefaultCategory().isCriticalEnabled())
        Logger().critical(DefaultCategory()) << FormatLogText(s_sCritical, parts);
}
} // namespace K7V::Utils
