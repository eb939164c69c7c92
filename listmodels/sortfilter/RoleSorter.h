#pragma once

#include "Sorter.h"

#include <QPair>

namespace qqsfpm
{
/// Orders rows by the values of one role, or of one entry (`subKey`) of a map-valued role.
class RoleSorter : public Sorter
{
    Q_OBJECT
    Q_PROPERTY(QString roleName READ roleName WRITE setRoleName NOTIFY roleNameChanged)
    Q_PROPERTY(QString subKey READ subKey WRITE setSubKey NOTIFY subKeyChanged)

public:
    using Sorter::Sorter;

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
    /// The two values compared; both invalid when the proxy model has no role of that name.
    QPair<QVariant, QVariant> sourceData(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                                         const QQmlSortFilterProxyModel &proxyModel) const;
    int compare(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                const QQmlSortFilterProxyModel &proxyModel) const override;

private:
    QString m_roleName;
    QString m_subKey;
};
} // namespace qqsfpm
