#include "RegExpFilter.h"

namespace qqsfpm
{
void RegExpFilter::setPattern(const QString &pattern)
{
    if (m_pattern == pattern)
        return;
    m_pattern = pattern;
    m_regExp.setPattern(pattern);
    emit patternChanged();
    invalidate();
}

void RegExpFilter::setCaseSensitivity(Qt::CaseSensitivity caseSensitivity)
{
    if (m_caseSensitivity == caseSensitivity)
        return;
    m_caseSensitivity = caseSensitivity;
    QRegularExpression::PatternOptions options = m_regExp.patternOptions();
    options.setFlag(QRegularExpression::CaseInsensitiveOption, caseSensitivity == Qt::CaseInsensitive);
    m_regExp.setPatternOptions(options);
    emit caseSensitivityChanged();
    invalidate();
}

bool RegExpFilter::filterRow(const QModelIndex &sourceIndex, const QQmlSortFilterProxyModel &proxyModel) const
{
    // A pattern that is no valid expression matches nothing, quietly: a search box shows no row
    // while its text is half typed ("(").
    if (!m_regExp.isValid())
        return false;
    return m_regExp.match(sourceData(sourceIndex, proxyModel).toString()).hasMatch();
}
} // namespace qqsfpm
