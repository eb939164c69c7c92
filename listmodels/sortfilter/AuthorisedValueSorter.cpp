/*
 * Sorts rows by the number a reader would see, so that order does not follow values replaced by
 * the hidden value. For both rows, compare fetches the value and the link ID, passes them through
 * shown and compares the results. Each setter that changes something emits its own signal first
 * and then invalidates.
 */
#include "AuthorisedValueSorter.h"

#include "QQmlSortFilterProxyModel.h"

namespace qqsfpm
{
void AuthorisedValueSorter::setLinkIdRoleName(const QString &linkIdRoleName)
{
    if (m_linkIdRoleName == linkIdRoleName)
        return;
    m_linkIdRoleName = linkIdRoleName;
    emit linkIdRoleNameChanged();
    invalidate();
}

void AuthorisedValueSorter::setLinkIds(const QVariantList &linkIds)
{
    if (m_linkIds == linkIds)
        return;
    m_linkIds = linkIds;
    emit linkIdsChanged();
    invalidate();
}

void AuthorisedValueSorter::setHiddenValue(double hiddenValue)
{
    if (m_hiddenValue == hiddenValue)
        return;
    m_hiddenValue = hiddenValue;
    emit hiddenValueChanged();
    invalidate();
}

// With link IDs 3 and 7 and a hidden value of 0, a value of 12.5 gives 12.5 under link 7 but 0
// under link 4.
double AuthorisedValueSorter::shown(const QVariant &value, const QVariant &linkId) const
{
    const std::optional<double> number = finiteNumber(value);
    const std::optional<double> link = finiteNumber(linkId);
    if (!number || !link)
        return m_hiddenValue;
    for (const QVariant &authorised : m_linkIds)
    {
        // The link holds a number by this point, so a list entry that yields no number cannot
        // match it.
        if (finiteNumber(authorised) == link)
            return *number;
    }
    return m_hiddenValue;
}

bool AuthorisedValueSorter::readsRoles(const QList<int> &roles, const QQmlSortFilterProxyModel &proxyModel) const
{
    // Without the link role here, a row whose link ID alone changed could keep its old position.
    return RoleSorter::readsRoles(roles, proxyModel) ||
           proxyModel.roleMayChange(proxyModel.roleForName(m_linkIdRoleName), roles);
}

int AuthorisedValueSorter::compare(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                                   const QQmlSortFilterProxyModel &proxyModel) const
{
    const auto values = sourceData(sourceLeft, sourceRight, proxyModel);
    const int linkRole = proxyModel.roleForName(m_linkIdRoleName);
    const auto linkIdOf = [&](const QModelIndex &index) {
        if (linkRole == -1)
            return QVariant();
        const QVariant data = proxyModel.sourceData(index, linkRole);
        return subKey().isEmpty() ? data : data.toMap().value(subKey());
    };
    const double left = shown(values.first, linkIdOf(sourceLeft));
    const double right = shown(values.second, linkIdOf(sourceRight));
    return left < right ? -1 : left > right ? 1 : 0;
}
} // namespace qqsfpm
