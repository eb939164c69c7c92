#pragma once

#include <QString>
#include <QStringList>

namespace K7V
{
/// What the command line asks the program to do.
struct CommandLineOutcome_t
{
    enum Action_e
    {
        Run,         ///< start the application with `options`
        PrintAndExit ///< print `standardOutput` and `standardError`, then end with `exitCode`
    };

    Action_e eAction = Run;
    /// 0 after --help and --version, 2 after a usage error; 0 for Run.
    int exitCode = 0;
    QString standardOutput;
    QString standardError;
    /// For Run: the program path, then each option given, in the order given, as "--name=value"
    /// (a flag as "--name"), names lower-cased; what AppOptions::Parse reads.
    QStringList options;
};

/// Reads the command line before the application object exists, so that --help, --version and a
/// mistyped option end the program at once: no window, no display connection, no network.
/// Option names are read regardless of case; a value follows "=" or comes as the next argument.
/// The toolkit's own options (-platform NAME, -style NAME, -reverse, …) are left to the toolkit.
/// Arguments that are not options are ignored.
class AppCommandLine
{
public:
    /// `arguments` starts with the program path; `appName` and `version` are what --version prints.
    static CommandLineOutcome_t Read(const QStringList &arguments, const QString &appName, const QString &version);

    /// The usage line and one line per option, each ending in a newline; `program` is the name shown.
    static QString HelpText(const QString &program);

    /// Exit code of a usage error.
    static constexpr int s_iUsageErrorExitCode = 2;
};
} // namespace K7V
