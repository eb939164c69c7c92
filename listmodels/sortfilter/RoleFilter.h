#pragma once

#include "Filter.h"

#include <QVariant>

namespace qqsfpm
{
/// A filter that tests one role of the row, or with `subKey` one entry of a map-valued role.
class RoleFilter : public Filter
{
    Q_OBJECT
    Q_PROPERTY(QString roleName READ roleName WRITE setRoleName NOTIFY roleNameChanged)
    Q_PROPERTY(QString subKey READ subKey WRITE setSubKey NOTIFY subKeyChanged)

public:
    using Filter::Filter;

    QString roleName() const { return m_roleName; }
    void setRoleName(const QString &roleName);
    QString subKey() const { return m_subKey; }
    void setSubKey(const QString &subKey);

Q_SIGNALS:
    void roleNameChanged();
    void subKeyChanged();

protected:
    /// Whether the role read is among `roles`, or may read one of them (a proxy role).
    bool readsRoles(const QList<int> &roles, const QQmlSortFilterProxyModel &proxyModel) const override;
    /// The role's value, or its `subKey` entry (invalid when the value is no map or lacks it).
    QVariant sourceData(const QModelIndex &sourceIndex, const QQmlSortFilterProxyModel &proxyModel) const;

private:
    QString m_roleName;
    QString m_subKey;
};
} // namespace qqsfpm
