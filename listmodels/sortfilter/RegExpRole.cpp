/*
 * Splits the text of one source role into several proxy roles, one per named capture group. The
 * pattern decides which roles exist, so changing it is announced before and after as a change of
 * names. names() lists the groups and data() runs the match again for each value requested.
 */
#include "RegExpRole.h"

#include "QQmlSortFilterProxyModel.h"

namespace qqsfpm
{
void RegExpRole::setRoleName(const QString &roleName)
{
    if (m_roleName == roleName)
        return;
    m_roleName = roleName;
    emit roleNameChanged();
}

void RegExpRole::setPattern(const QString &pattern)
{
    if (m_regularExpression.pattern() == pattern)
        return;
    // Must come before the pattern changes: until then names() still returns the old groups.
    emit namesAboutToBeChanged();
    m_regularExpression.setPattern(pattern);
    invalidate();
    emit patternChanged();
    emit namesChanged();
}

Qt::CaseSensitivity RegExpRole::caseSensitivity() const
{
    return m_regularExpression.patternOptions().testFlag(QRegularExpression::CaseInsensitiveOption)
               ? Qt::CaseInsensitive
               : Qt::CaseSensitive;
}

void RegExpRole::setCaseSensitivity(Qt::CaseSensitivity caseSensitivity)
{
    if (this->caseSensitivity() == caseSensitivity)
        return;
    QRegularExpression::PatternOptions options = m_regularExpression.patternOptions();
    options.setFlag(QRegularExpression::CaseInsensitiveOption, caseSensitivity == Qt::CaseInsensitive);
    m_regularExpression.setPatternOptions(options);
    emit caseSensitivityChanged();
}

QStringList RegExpRole::names()
{
    QStringList names;
    if (!m_regularExpression.isValid())
        return names;
    for (const QString &name : m_regularExpression.namedCaptureGroups())
    {
        // Unnamed groups and the whole match have empty names. The pattern "(?<w>\d+)x(\d+)" lists
        // "", "w", "" and so yields one role, "w"; for the text "12x34" its value is "12".
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

QVariant RegExpRole::data(const QModelIndex &sourceIndex, const QQmlSortFilterProxyModel &proxyModel,
                          const QString &name)
{
    const QString text = proxyModel.sourceData(sourceIndex, m_roleName).toString();
    const QRegularExpressionMatch match = m_regularExpression.match(text);
    if (!match.hasMatch())
        return QVariant();
    return match.captured(name);
}
} // namespace qqsfpm
