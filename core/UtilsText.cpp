/*
 * Searches text for a pattern and returns only its capture groups, through Qt for QString and
 * std::regex for std::string. A match of a pattern without groups gives an empty list, just as no
 * match does.
 */
#include "UtilsText.h"

#include "UtilsLogging.h"

#include <QRegularExpression>

#include <regex>

namespace K7V::Utils
{
QStringList QMatch(const QString &text, const QString &pattern)
{
    const QRegularExpression expression(pattern, QRegularExpression::DotMatchesEverythingOption);
    if (!expression.isValid())
        return {};
    return QMatch(text, expression);
}

QStringList QMatch(const QString &text, const QRegularExpression &expression)
{
    const QRegularExpressionMatch match = expression.match(text);
    if (!match.hasMatch())
        return {};
    QStringList captures;
    // With (a)|(b)|(c) on "b" the last captured index is 2: the list is a null string and "b", so
    // check its size before indexing.
    for (int group = 1; group <= match.lastCapturedIndex(); ++group)
        captures.append(match.captured(group));
    return captures;
}

std::vector<std::string> Match(const std::string &text, const std::string &pattern)
{
    // The standard library reports a malformed pattern by throwing; nothing of ours throws.
    std::regex expression;
    try
    {
        expression.assign(pattern, std::regex::extended);
    }
    catch (const std::regex_error &error)
    {
        LogDebug({QStringLiteral("Invalid regular expression"), QString::fromStdString(pattern),
                  QString::fromLatin1(error.what())});
        return {};
    }

    std::smatch match;
    // A pattern that compiled can still throw here, when matching grows too complex or runs out of
    // memory.
    try
    {
        if (!std::regex_search(text, match, expression))
            return {};
    }
    catch (const std::regex_error &error)
    {
        LogDebug({QStringLiteral("Regular expression search failed"), QString::fromStdString(pattern),
                  QString::fromLatin1(error.what())});
        return {};
    }

    std::vector<std::string> captures;
    // size() counts unmatched trailing groups too: (a)|(b)|(c) on "b" gives "", "b", "".
    for (std::size_t group = 1; group < match.size(); ++group)
        captures.push_back(match[group].matched ? match[group].str() : std::string());
    return captures;
}
} // namespace K7V::Utils
