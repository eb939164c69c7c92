/*
 * Tests a row's role value against a lower and an upper bound. The value comes from
 * RoleFilter::sourceData and is ordered by compareVariants, the same function RoleSorter uses, so
 * filtering and sorting agree on order. A setter stores its new value before it signals, then
 * calls invalidate(); setting an equal value does neither.
 */
#include "RangeFilter.h"

#include "Sorter.h"

namespace qqsfpm
{
void RangeFilter::setMinimumValue(const QVariant &minimumValue)
{
    if (m_minimumValue == minimumValue)
        return;
    m_minimumValue = minimumValue;
    emit minimumValueChanged();
    invalidate();
}

void RangeFilter::setMinimumInclusive(bool minimumInclusive)
{
    if (m_minimumInclusive == minimumInclusive)
        return;
    m_minimumInclusive = minimumInclusive;
    emit minimumInclusiveChanged();
    invalidate();
}

void RangeFilter::setMaximumValue(const QVariant &maximumValue)
{
    if (m_maximumValue == maximumValue)
        return;
    m_maximumValue = maximumValue;
    emit maximumValueChanged();
    invalidate();
}

void RangeFilter::setMaximumInclusive(bool maximumInclusive)
{
    if (m_maximumInclusive == maximumInclusive)
        return;
    m_maximumInclusive = maximumInclusive;
    emit maximumInclusiveChanged();
    invalidate();
}

bool RangeFilter::filterRow(const QModelIndex &sourceIndex, const QQmlSortFilterProxyModel &proxyModel) const
{
    const QVariant value = sourceData(sourceIndex, proxyModel);
    // A value that is not set lies in no range.
    if (isUnsetVariant(value))
        return !m_minimumValue.isValid() && !m_maximumValue.isValid();
    if (m_minimumValue.isValid())
    {
        const int comparison = compareVariants(value, m_minimumValue);
        // With a minimum of 5, the value 5 compares as 0: it passes when inclusive (0 < 0 is
        // false) and fails when exclusive (0 <= 0). Values that cannot be ordered also compare as
        // 0, so they count as equal to the bound.
        if (m_minimumInclusive ? comparison < 0 : comparison <= 0)
            return false;
    }
    if (m_maximumValue.isValid())
    {
        const int comparison = compareVariants(value, m_maximumValue);
        if (m_maximumInclusive ? comparison > 0 : comparison >= 0)
            return false;
    }
    return true;
}
} // namespace qqsfpm
