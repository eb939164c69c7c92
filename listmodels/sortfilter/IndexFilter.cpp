/*
 * Tests a row's source row number against two optional bounds; setting a bound to a different
 * value notifies QML and invalidates the filter.
 */
#include "IndexFilter.h"

#include "QQmlSortFilterProxyModel.h"

namespace qqsfpm
{
void IndexFilter::setMinimumIndex(const QVariant &minimumIndex)
{
    if (m_minimumIndex == minimumIndex)
        return;
    m_minimumIndex = minimumIndex;
    emit minimumIndexChanged();
    invalidate();
}

void IndexFilter::setMaximumIndex(const QVariant &maximumIndex)
{
    if (m_maximumIndex == maximumIndex)
        return;
    m_maximumIndex = maximumIndex;
    emit maximumIndexChanged();
    invalidate();
}

bool IndexFilter::filterRow(const QModelIndex &sourceIndex, const QQmlSortFilterProxyModel &proxyModel) const
{
    const int rows = proxyModel.sourceModel() ? proxyModel.sourceModel()->rowCount() : 0;
    const int row = sourceIndex.row();
    bool ok = false;
    // A bound that does not convert to int, such as an unset one, leaves ok false and is skipped.
    const int minimum = m_minimumIndex.toInt(&ok);
    // With 10 rows, a minimum of -3 becomes 7, so rows 7 to 9 pass.
    if (ok && row < (minimum < 0 ? minimum + rows : minimum))
        return false;
    const int maximum = m_maximumIndex.toInt(&ok);
    // With 10 rows, a maximum of -2 becomes 8, which drops row 9.
    if (ok && row > (maximum < 0 ? maximum + rows : maximum))
        return false;
    return true;
}
} // namespace qqsfpm
