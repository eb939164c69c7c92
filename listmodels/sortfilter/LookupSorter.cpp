/*
 * Orders rows by the list entry that their value indexes; entryOf turns each value into one whole
 * number, and compare() ranks by these numbers alone.
 */
#include "LookupSorter.h"

#include <cmath>

namespace qqsfpm
{
void LookupSorter::setCount(int count)
{
    if (m_count == count)
        return;
    m_count = count;
    emit countChanged();
    invalidate();
}

qint64 LookupSorter::entryOf(const QVariant &value) const
{
    const std::optional<double> number = finiteNumber(value);
    // With a count of 3, the value 2 gives 2, while 2.5, -1 and 3 all give 3 and so tie. The range
    // test comes before the cast, as converting a double outside qint64's range is undefined.
    if (number && *number == std::floor(*number) && *number >= 0 && *number < m_count)
        return qint64(*number);
    return m_count;
}

int LookupSorter::compare(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                          const QQmlSortFilterProxyModel &proxyModel) const
{
    const auto values = sourceData(sourceLeft, sourceRight, proxyModel);
    const qint64 left = entryOf(values.first);
    const qint64 right = entryOf(values.second);
    return left < right ? -1 : left > right ? 1 : 0;
}
} // namespace qqsfpm
