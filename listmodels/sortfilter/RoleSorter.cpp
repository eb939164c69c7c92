/*
 * Compares rows by one role's value, caching the values while a sort runs. beginSort() resolves
 * the role and sizes the cache, comparisons fill it on demand through sourceData(), and endSort()
 * empties it. Outside that bracket each comparison resolves the role and reads both values afresh.
 */
#include "RoleSorter.h"

#include "QQmlSortFilterProxyModel.h"

#include <cmath>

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

void RoleSorter::beginSort(const QQmlSortFilterProxyModel &proxyModel, int sourceRowCount)
{
    m_sorting = true;
    // Resolved once for the whole sort. If it is -1, sourceData() returns two invalid values,
    // which compare as 0, so the rows tie.
    m_sortingRole = proxyModel.roleForName(m_roleName);
    m_values.resize(sourceRowCount);
    // Resetting the flags is what makes old cache entries unusable. A separate flag is needed
    // because an invalid variant is a legitimate value and cannot mark a row as unread.
    m_valueRead.fill(false, sourceRowCount);
}

void RoleSorter::endSort()
{
    m_sorting = false;
    // The values share their data with the source's rows: they are let go, their storage kept.
    m_values.clear();
    m_valueRead.clear();
}

QVariant RoleSorter::readValue(const QModelIndex &index, int role, const QQmlSortFilterProxyModel &proxyModel) const
{
    if (role == -1)
        return QVariant();
    const QVariant value = proxyModel.sourceData(index, role);
    if (m_subKey.isEmpty())
        return value;
    if (value.metaType().id() == QMetaType::QVariantMap)
    {
        // Read in place: no copy of the map.
        const QVariantMap &map = *static_cast<const QVariantMap *>(value.constData());
        const auto found = map.constFind(m_subKey);
        return found == map.cend() ? QVariant() : found.value();
    }
    // Other types go through a conversion. One that is no map becomes an empty map, so the key is
    // not found and the value counts as unset.
    const QVariantMap map = value.toMap();
    const auto found = map.constFind(m_subKey);
    return found == map.cend() ? QVariant() : found.value();
}

QPair<QVariant, QVariant> RoleSorter::sourceData(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                                                 const QQmlSortFilterProxyModel &proxyModel) const
{
    if (!m_sorting)
    {
        const int role = proxyModel.roleForName(m_roleName);
        if (role == -1)
            return {};
        const QVariant left = readValue(sourceLeft, role, proxyModel);
        return {left, readValue(sourceRight, role, proxyModel)};
    }
    if (m_sortingRole == -1)
        return {};
    const auto value = [this, &proxyModel](const QModelIndex &index) {
        // The proxy sorts the rows of a list: the row number names the row.
        const int row = index.row();
        // A row outside the range announced to beginSort() has no cache slot and is read directly.
        if (row < 0 || row >= m_values.size())
            return readValue(index, m_sortingRole, proxyModel);
        if (!m_valueRead.at(row))
        {
            m_values[row] = readValue(index, m_sortingRole, proxyModel);
            m_valueRead[row] = true;
        }
        return m_values.at(row);
    };
    // Held by value: reading the right row may write to the cache.
    const QVariant left = value(sourceLeft);
    return {left, value(sourceRight)};
}

int RoleSorter::compare(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                        const QQmlSortFilterProxyModel &proxyModel) const
{
    const auto values = sourceData(sourceLeft, sourceRight, proxyModel);
    return compareVariants(values.first, values.second);
}

// Decides by the stored type, not by whether a conversion would work: the text "12" gives nothing,
// the integer 12 gives 12.0. NaN and infinities give nothing either. 64-bit integers beyond 2^53
// may be rounded by the double.
std::optional<double> RoleSorter::finiteNumber(const QVariant &value)
{
    switch (value.metaType().id())
    {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        const double number = value.toDouble();
        return std::isfinite(number) ? std::optional(number) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}
} // namespace qqsfpm
