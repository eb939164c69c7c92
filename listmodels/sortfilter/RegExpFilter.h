/*
 * Declares a role filter that searches the role's text with a regular expression. The pattern and
 * case sensitivity are kept beside the compiled expression, and the setters update both together.
 */
#pragma once

#include "RoleFilter.h"

#include <QRegularExpression>

namespace qqsfpm
{
/// Passes rows whose role value, as text, has a match of `pattern` anywhere in it.
class RegExpFilter : public RoleFilter
{
    Q_OBJECT
    Q_PROPERTY(QString pattern READ pattern WRITE setPattern NOTIFY patternChanged)
    Q_PROPERTY(
        Qt::CaseSensitivity caseSensitivity READ caseSensitivity WRITE setCaseSensitivity NOTIFY caseSensitivityChanged)

public:
    using RoleFilter::RoleFilter;

    QString pattern() const { return m_pattern; }
    void setPattern(const QString &pattern);
    Qt::CaseSensitivity caseSensitivity() const { return m_caseSensitivity; }
    void setCaseSensitivity(Qt::CaseSensitivity caseSensitivity);

Q_SIGNALS:
    void patternChanged();
    void caseSensitivityChanged();

protected:
    bool filterRow(const QModelIndex &sourceIndex, const QQmlSortFilterProxyModel &proxyModel) const override;

private:
    QRegularExpression m_regExp;
    // Matches m_regExp, which starts without options. A different default here alone would leave
    // the two out of step, because the setter returns early on an equal value.
    Qt::CaseSensitivity m_caseSensitivity = Qt::CaseSensitive;
    QString m_pattern;
};
} // namespace qqsfpm
