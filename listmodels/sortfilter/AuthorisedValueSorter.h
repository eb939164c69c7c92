#pragma once

#include "RoleSorter.h"

#include <QVariantList>

namespace qqsfpm
{
/// Orders rows by the number in one role (or in its `subKey` entry) as a column shows it: only
/// while the row's link ID (the `subKey` entry of role `linkIdRoleName`) is one of `linkIds`; a row
/// under another link ID, or without a number, shows and sorts as `hiddenValue`. Rows that show the
/// same number are left to the next sorter.
class AuthorisedValueSorter : public RoleSorter
{
    Q_OBJECT
    Q_PROPERTY(QString linkIdRoleName READ linkIdRoleName WRITE setLinkIdRoleName NOTIFY linkIdRoleNameChanged)
    Q_PROPERTY(QVariantList linkIds READ linkIds WRITE setLinkIds NOTIFY linkIdsChanged)
    Q_PROPERTY(double hiddenValue READ hiddenValue WRITE setHiddenValue NOTIFY hiddenValueChanged)

public:
    using RoleSorter::RoleSorter;

    QString linkIdRoleName() const { return m_linkIdRoleName; }
    void setLinkIdRoleName(const QString &linkIdRoleName);
    QVariantList linkIds() const { return m_linkIds; }
    void setLinkIds(const QVariantList &linkIds);
    double hiddenValue() const { return m_hiddenValue; }
    void setHiddenValue(double hiddenValue);

Q_SIGNALS:
    void linkIdRoleNameChanged();
    void linkIdsChanged();
    void hiddenValueChanged();

protected:
    int compare(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                const QQmlSortFilterProxyModel &proxyModel) const override;
    /// The link ID decides what a row shows as much as its value does.
    bool readsRoles(const QList<int> &roles, const QQmlSortFilterProxyModel &proxyModel) const override;

private:
    /// The number shown for a row whose value is `value` and whose link ID is `linkId`.
    double shown(const QVariant &value, const QVariant &linkId) const;

    QString m_linkIdRoleName;
    QVariantList m_linkIds;
    double m_hiddenValue = 0;
};
} // namespace qqsfpm
