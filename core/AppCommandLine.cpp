/*
 * Turns the raw argument list into an outcome: either text to print with an exit code, or a
 * normalised list of the program's own options. Read filters out the toolkit's options,
 * lower-cases the long option names, lets QCommandLineParser check the result and then rebuilds
 * the list in the order given. One option table feeds both the parser and the help text, so an
 * option added there appears in both. Nothing is printed and the process is not ended here; the
 * outcome carries what is to be done. A usage error takes precedence over help, and help over
 * version.
 */
#include "AppCommandLine.h"

#include "TessaphonOptions.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <array>

namespace
{
// Names must be lower case, because Read lower-cases what was typed before the parser compares it.
// A null szValueName makes the option a flag in the help, the parser and the rebuilt list alike.
struct OptionText_t
{
    const char *szName;
    const char *szValueName; ///< null for a flag
    const char *szDescription;
};

// The options a person gives, as --help lists them: TessaphonOptions' ids without "--".
const std::array<OptionText_t, 5> s_options{{
    {"scale-factor", "MIN:MAX:STEP", "limits and step of the channel grid's zoom"},
    {"no-shadow", nullptr, "draws the controls without drop shadows"},
    {"renderer", "software|vulkanrhi|opengl|openglrhi", "the graphics back end of the user interface"},
    {"opengl", "desktop|software", "the OpenGL implementation"},
    {"temp-repo", "URL", "a repository for the update check"},
}};
const char s_szHelp[] = "help";
const char s_szHelpShort[] = "h";
const char s_szVersion[] = "version";

// bTakesValue makes Read drop the following argument too. A wrong entry would either leave a stray
// value in the list or swallow the option that comes next.
struct ToolkitOption_t
{
    const char *szName;
    bool bTakesValue;
};

// The toolkit's own options, which the application object reads and removes: written with one dash
// or two, a value as the next argument (or after "=", for the few the toolkit reads that way).
const std::array<ToolkitOption_t, 22> s_toolkitOptions{{
    {"platform", true},       {"platformpluginpath", true},
    {"platformtheme", true},  {"plugin", true},
    {"qmljsdebugger", false}, {"qwindowgeometry", true},
    {"qwindowicon", true},    {"qwindowtitle", true},
    {"reverse", false},       {"session", true},
    {"display", true},        {"geometry", true},
    {"name", true},           {"title", true},
    {"visual", true},         {"dialogs", false},
    {"nograb", false},        {"dograb", false},
    {"sync", false},          {"style", true},
    {"stylesheet", true},     {"widgetcount", false},
}};

/// The toolkit option that `argument` names, or null.
const ToolkitOption_t *ToolkitOptionOf(const QString &argument)
{
    if (!argument.startsWith(QLatin1Char('-')))
        return nullptr;
    // Strips one dash or two and cuts at "=", so "-style", "--style" and "--style=x" all give
    // "style". Without "=" indexOf returns -1, and left(-1) keeps the whole name. The comparison
    // is case-sensitive.
    QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    name = name.left(name.indexOf(QLatin1Char('=')));
    const auto it =
        std::find_if(s_toolkitOptions.cbegin(), s_toolkitOptions.cend(),
                     [&name](const ToolkitOption_t &option) { return name == QLatin1String(option.szName); });
    return it == s_toolkitOptions.cend() ? nullptr : &*it;
}

// The file name of the first argument, so "/opt/bin/app" gives "app". An empty list, or a path
// ending in a slash, falls back to the fixed name.
QString ProgramName(const QStringList &arguments)
{
    const QString name = arguments.isEmpty() ? QString() : QFileInfo(arguments.first()).fileName();
    return name.isEmpty() ? QStringLiteral("tessaphon") : name;
}
} // namespace

namespace K7V
{
QString AppCommandLine::HelpText(const QString &program)
{
    QList<QPair<QString, QString>> rows;
    for (const OptionText_t &option : s_options)
    {
        QString names = QStringLiteral("--") + QLatin1String(option.szName);
        if (option.szValueName != nullptr)
            names += QLatin1Char('=') + QLatin1String(option.szValueName);
        rows.append({names, QLatin1String(option.szDescription)});
    }
    rows.append({QStringLiteral("-h, --help"), QStringLiteral("prints this help and exits")});
    rows.append({QStringLiteral("--version"), QStringLiteral("prints the name and version and exits")});

    // The longest left column sets the width, so the descriptions line up. The renderer row is the
    // longest with 46 characters, so "-h, --help" with its 10 is padded by 36 spaces.
    qsizetype width = 0;
    for (const auto &row : rows)
        width = std::max(width, row.first.size());
    QString text = QStringLiteral("Usage: %1 [options]\n").arg(program);
    for (const auto &row : rows)
        text += QStringLiteral("  ") + row.first.leftJustified(width) + QStringLiteral("  ") + row.second +
                QLatin1Char('\n');
    return text;
}

CommandLineOutcome_t AppCommandLine::Read(const QStringList &arguments, const QString &appName, const QString &version)
{
    const QString program = ProgramName(arguments);

    // The toolkit's options are taken out, and our option names lower-cased, before the parser
    // sees the list; "--" ends the options, as the parser has it.
    QStringList ours{arguments.isEmpty() ? program : arguments.first()};
    // Once "--" has been seen, everything passes unchanged, even an argument that looks like a
    // toolkit option.
    bool bOptionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i)
    {
        const QString &argument = arguments.at(i);
        if (bOptionsEnded)
        {
            ours.append(argument);
            continue;
        }
        if (argument == QLatin1String("--"))
        {
            bOptionsEnded = true;
            ours.append(argument);
            continue;
        }
        if (const ToolkitOption_t *pToolkit = ToolkitOptionOf(argument))
        {
            // "-style x" loses both arguments, "-style=x" only the one. If the value is missing at
            // the end of the list, i just moves past the end and the loop stops.
            if (pToolkit->bTakesValue && !argument.contains(QLatin1Char('=')))
                ++i;
            continue;
        }
        // Short options such as "-h" and separate values keep their case; only names after two
        // dashes are lower-cased.
        if (!argument.startsWith(QLatin1String("--")))
        {
            ours.append(argument);
            continue;
        }
        // Only the part before "=" is lower-cased: "--Temp-Repo=URL" becomes "--temp-repo=URL",
        // since values such as URLs can depend on case.
        const qsizetype assignment = argument.indexOf(QLatin1Char('='));
        ours.append(assignment < 0 ? argument.toLower()
                                   : argument.left(assignment).toLower() + argument.mid(assignment));
    }

    QCommandLineParser parser;
    for (const OptionText_t &option : s_options)
    {
        if (option.szValueName != nullptr)
            parser.addOption(QCommandLineOption(QLatin1String(option.szName), QLatin1String(option.szDescription),
                                                QLatin1String(option.szValueName)));
        else
            parser.addOption(QCommandLineOption(QLatin1String(option.szName), QLatin1String(option.szDescription)));
    }
    // The descriptions stay empty because HelpText writes its own rows for these options and the
    // parser's help text is not used.
    parser.addOption(QCommandLineOption({QLatin1String(s_szHelpShort), QLatin1String(s_szHelp)}, QString()));
    parser.addOption(QCommandLineOption(QLatin1String(s_szVersion), QString()));

    CommandLineOutcome_t outcome;
    // parse reports an error by returning false, where process would print it and end the
    // application itself. The error text goes to standardError, followed by the full help.
    if (!parser.parse(ours))
    {
        outcome.eAction = CommandLineOutcome_t::PrintAndExit;
        outcome.exitCode = s_iUsageErrorExitCode;
        outcome.standardError =
            program + QStringLiteral(": ") + parser.errorText() + QLatin1Char('\n') + HelpText(program);
        return outcome;
    }
    if (parser.isSet(QLatin1String(s_szHelp)))
    {
        outcome.eAction = CommandLineOutcome_t::PrintAndExit;
        outcome.standardOutput = HelpText(program);
        return outcome;
    }
    if (parser.isSet(QLatin1String(s_szVersion)))
    {
        outcome.eAction = CommandLineOutcome_t::PrintAndExit;
        outcome.standardOutput = appName + QLatin1Char(' ') + version + QLatin1Char('\n');
        return outcome;
    }

    // The options in the order given, each value in turn, so that a later one replaces an earlier
    // one as it would on the command line.
    outcome.options.append(ours.first());
    // Counts how many values of each option have been used. optionNames repeats a name for each
    // time it was given, while values returns all of its values at once, so the count pairs them
    // up. For "--opengl=desktop --no-shadow --opengl=software" the first visit takes index 0 and
    // the second index 1, and the order is kept.
    QHash<QString, qsizetype> valuesUsed;
    for (const QString &name : parser.optionNames())
    {
        const auto it = std::find_if(s_options.cbegin(), s_options.cend(), [&name](const OptionText_t &option) {
            return name == QLatin1String(option.szName);
        });
        if (it == s_options.cend())
            continue;
        const QString option = QStringLiteral("--") + name;
        if (it->szValueName == nullptr)
        {
            outcome.options.append(option);
            continue;
        }
        const QStringList values = parser.values(name);
        const qsizetype index = valuesUsed[name]++;
        if (index < values.size())
            outcome.options.append(option + QLatin1Char('=') + values.at(index));
    }
    return outcome;
}
} // namespace K7V
