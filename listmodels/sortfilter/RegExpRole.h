#pragma once

#include "ProxyRole.h"

#include <QRegularExpression>

namespace qqsfpm
{
/// One role per named capture group of `pattern`, applied to the text of the role `roleName`.
class RegExpRole : public ProxyRole
{
    Q_OBJECT
    Q_PROPERTY(QString roleName READ roleName WRITE setRoleName NOTIFY roleNameChanged)
    Q_PROPERTY(QString pattern READ pattern WRITE setPattern NOTIFY patternChanged)
    Q_PROPERTY(
        Qt::CaseSensitivity caseSensitivity READ caseSensitivity WRITE setCaseSensitivity NOTIFY caseSensitivityChanged)

public:
    using ProxyRole::ProxyRole;

    QString roleName() const { return m_roleName; }
    void setRoleName(const QString &roleName);
    QString pattern() const { return m_regularExpression.pattern(); }
    void setPattern(const QString &pattern);
    Qt::CaseSensitivity caseSensitivity() const;
    void setCaseSensitivity(Qt::CaseSensitivity caseSensitivity);

    /// The named groups, in group order; none for an invalid pattern.
    QStringList names() override;

Q_SIGNALS:
    void roleNameChanged();
    void patternChanged();
    void caseSensitivityChanged();

private:
    QVariant data(const QModelIndex &sourceIndex, const QQmlSortFilterProxyModel &proxyModel,
                  const QString &name) override;

    QString m_roleName;
    QRegularExpression m_regularExpression;
};
} // namespace qqsfpm
