/*
 * Reads the value that role filters test, and signals when the choice of role or sub-key changes.
 * Subclasses call sourceData() from their row test.
 */
#include "RoleFilter.h"

#include "QQmlSortFilterProxyModel.h"

namespace qqsfpm
{
void RoleFilter::setRoleName(const QString &roleName)
{
    if (m_roleName == roleName)
        return;
    m_roleName = roleName;
    emit roleNameChanged();
    invalidate();
}

void RoleFilter::setSubKey(const QString &subKey)
{
    if (m_subKey == subKey)
        return;
    m_subKey = subKey;
    emit subKeyChanged();
    invalidate();
}

bool RoleFilter::readsRoles(const QList<int> &roles, const QQmlSortFilterProxyModel &proxyModel) const
{
    return proxyModel.roleMayChange(proxyModel.roleForName(m_roleName), roles);
}

QVariant RoleFilter::sourceData(const QModelIndex &sourceIndex, const QQmlSortFilterProxyModel &proxyModel) const
{
    const QVariant value = proxyModel.sourceData(sourceIndex, m_roleName);
    if (m_subKey.isEmpty())
        return value;
    // A value that does not convert to a map gives an empty one, so the lookup fails and the
    // result is an invalid variant, just as for a missing key.
    const QVariantMap map = value.toMap();
    const auto found = map.constFind(m_subKey);
    return found == map.cend() ? QVariant() : found.value();
}
} // namespace qqsfpm
