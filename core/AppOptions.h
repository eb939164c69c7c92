#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace K7V
{
/// The options given on the command line, parsed once at start-up and read-only afterwards.
/// Parsed on the main thread before other threads exist; then read from the GUI thread.
class AppOptions
{
public:
    /// The process-wide instance, created on the first call (thread-safe); never null.
    static AppOptions *GetInstance();

    /// The application uses GetInstance(); a separate instance is for tests.
    AppOptions() = default;
    AppOptions(const AppOptions &) = delete;
    AppOptions &operator=(const AppOptions &) = delete;

    /// Reads every argument (the program path included) that starts with "--" and with one of
    /// `optionIds` (a prefix test, regardless of case). The name is the argument's own text before
    /// its first "=", lower-cased; the value is the boolean true without "=", otherwise the text
    /// after the first "=". The values of the enumerated options (--opengl, --renderer) are
    /// lower-cased, every other value is kept as given. A later argument replaces an earlier one.
    void Parse(int argc, char **argv, const QStringList &optionIds);

    /// As above, over arguments already decoded.
    void Parse(const QStringList &arguments, const QStringList &optionIds);

    /// The value's text ("true" for a flag) of the option stored under exactly `name`; a null text
    /// when the option was not given.
    QString GetValue(const QString &name) const;

    /// A copy of the parsed options; flags hold the boolean true.
    QVariantMap GetParsedOptions() const;

    /// Logs one info line per option, in name order: "Application option set:", name and value.
    void LogParsedOptions() const;

private:
    QVariantMap m_parsedOptions;
};
} // namespace K7V
