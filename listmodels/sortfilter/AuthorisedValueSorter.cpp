#include "AuthorisedValueSorter.h"

#include "QQmlSortFilterProxyModel.h"

#include <cmath>

namespace qqsfpm
{
namespace
{
/// True for a variant that holds a number (not text that reads as one).
bool IsNumber(const QVariant &value)
{
    switch (value.metaType().id())
    {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return std::isfinite(value.toDouble());
    default:
        return false;
    }
}
} // namespace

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

double AuthorisedValueSorter::shown(const QVariant &value, const QVariant &linkId) const
{
    if (!IsNumber(value) || !IsNumber(linkId))
        return m_hiddenValue;
    const double link = linkId.toDouble();
    for (const QVariant &authorised : m_linkIds)
    {
        if (IsNumber(authorised) && authorised.toDouble() == link)
            return value.toDouble();
    }
    return m_hiddenValue;
}

bool AuthorisedValueSorter::readsRoles(const QList<int> &roles, const QQmlSortFilterProxyModel &proxyModel) const
{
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
