/*
 * Collects command-line options into a map from lower-cased name to value, then hands out and logs
 * what it holds. The argc/argv form of Parse only decodes its arguments; the list form filters,
 * splits and stores them, adding to whatever earlier calls left in the map.
 */
#include "AppOptions.h"

#include "TessaphonOptions.h"
#include "UtilsLogging.h"

#include <algorithm>

namespace
{
const QString s_sArgumentPrefix = QStringLiteral("--");
const QString s_sArgumentAssignmentOperator = QStringLiteral("=");
const QString s_sOptionSet = QStringLiteral("Application option set:");
} // namespace

namespace K7V
{
AppOptions *AppOptions::GetInstance()
{
    static AppOptions instance;
    return &instance;
}

void AppOptions::Parse(int argc, char **argv, const QStringList &optionIds)
{
    if (argc < 1 || argv == nullptr)
        return;

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
    {
        if (argv[i] != nullptr)
            arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    Parse(arguments, optionIds);
}

void AppOptions::Parse(const QStringList &arguments, const QStringList &optionIds)
{
    QStringList lowerCaseIds;
    for (const QString &id : optionIds)
        lowerCaseIds.append(id.toLower());

    for (const QString &argument : arguments)
    {
        // Only the first "=" splits the argument: "--Title=A=B" becomes the name "--title" with
        // the value "A=B".
        const qsizetype assignment = argument.indexOf(s_sArgumentAssignmentOperator);
        // Option ids hold no "=", so an argument starts with an id exactly when its name does.
        const QString name = (assignment < 0 ? argument : argument.left(assignment)).toLower();
        if (!name.startsWith(s_sArgumentPrefix))
            continue;
        // A listed id admits longer names too: with the id "--log", "--LogFile=x" is kept, under
        // its own name "--logfile".
        const bool listed = std::any_of(lowerCaseIds.cbegin(), lowerCaseIds.cend(),
                                        [&name](const QString &id) { return name.startsWith(id); });
        if (!listed)
            continue;

        if (assignment < 0)
        {
            m_parsedOptions.insert(name, true);
            continue;
        }
        QString value = argument.mid(assignment + s_sArgumentAssignmentOperator.size());
        // The whole name is looked up here, unlike the prefix test above, so a longer name that
        // merely begins with an enumerated id keeps its value's case.
        if (TessaphonOptions::s_EnumeratedOptionIds.contains(name))
            value = value.toLower();
        m_parsedOptions.insert(name, value);
    }
}

QString AppOptions::GetValue(const QString &name) const
{
    // Keys are stored lower-cased and compared exactly, so a name passed with capitals finds
    // nothing.
    const auto it = m_parsedOptions.constFind(name);
    if (it == m_parsedOptions.cend())
        return QString();
    return it->toString();
}

QVariantMap AppOptions::GetParsedOptions() const
{
    return m_parsedOptions;
}

void AppOptions::LogParsedOptions() const
{
    for (auto it = m_parsedOptions.cbegin(); it != m_parsedOptions.cend(); ++it)
        Utils::LogInfo({s_sOptionSet, it.key(), it.value().toString()});
}
} // namespace K7V
