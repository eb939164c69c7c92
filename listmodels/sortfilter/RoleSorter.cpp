#include "RoleSorter.h"

#include "QQmlSortFilterProxyModel.h"

namespace qqsfpm
{
void RoleSorter::setRoleName(const QString &roleName)
{
    if (m_roleName == roleName)
        return;
    m_roleName = roleName;
    emit roleNameChanged();
    invalidate();
}

void RoleSorter::setSubKey(const QString &subKey)
{
    if (m_subKey == subKey)
        return;
    m_subKey = subKey;
    emit subKeyChanged();
    invalidate();
}

bool RoleSorter::readsRoles(const QList<int> &roles, const QQmlSortFilterProxyModel &proxyModel) const
{
    return proxyModel.roleMayChange(proxyModel.roleForName(m_roleName), roles);
}

QPair<QVariant, QVariant> RoleSorter::sourceData(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                                                 const QQmlSortFilterProxyModel &proxyModel) const
{
    const int role = proxyModel.roleForName(m_roleName);
    if (role == -1)
        return {};
    auto read = [&](const QModelIndex &index) {
        const QVariant value = proxyModel.sourceData(index, role);
        if (m_subKey.isEmpty())
            return value;
        const QVariantMap map = value.toMap();
        const auto found = map.constFind(m_subKey);
        return found == map.cend() ? QVariant() : found.value();
    };
    const QVariant left = read(sourceLeft);
    return {left, read(sourceRight)};
}

int RoleSorter::compare(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                        const QQmlSortFilterProxyModel &proxyModel) const
{
    const auto values = sourceData(sourceLeft, sourceRight, proxyModel);
    return compareVariants(values.first, values.second);
}
} // namespace qqsfpm
