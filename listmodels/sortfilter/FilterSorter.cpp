/*
 * Sorts rows into two groups by whether the filters accept them; a change to the list or in a
 * listed filter invalidates the sorter.
 */
#include "FilterSorter.h"

namespace qqsfpm
{
void FilterSorter::proxyModelCompleted(const QQmlSortFilterProxyModel &proxyModel)
{
    for (Filter *filter : filters())
        filter->proxyModelCompleted(proxyModel);
}

int FilterSorter::compare(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                          const QQmlSortFilterProxyModel &proxyModel) const
{
    const bool left = indexIsAccepted(sourceLeft, proxyModel);
    const bool right = indexIsAccepted(sourceRight, proxyModel);
    // Rows of the same group tie, whether both pass or both fail. With an empty filter list every
    // row passes, so every pair ties.
    if (left == right)
        return 0;
    // Accepted counts as smaller: left accepted and right rejected gives -1, the reverse gives 1.
    return left ? -1 : 1;
}

void FilterSorter::onFilterAppended(Filter *filter)
{
    connect(filter, &Filter::invalidated, this, &Sorter::invalidate);
    invalidate();
}

void FilterSorter::onFilterRemoved(Filter *filter)
{
    disconnect(filter, &Filter::invalidated, this, &Sorter::invalidate);
    invalidate();
}

void FilterSorter::onFiltersCleared()
{
    invalidate();
}

bool FilterSorter::indexIsAccepted(const QModelIndex &sourceIndex, const QQmlSortFilterProxyModel &proxyModel) const
{
    for (Filter *filter : filters())
    {
        if (!filter->filterAcceptsRow(sourceIndex, proxyModel))
            return false;
    }
    return true;
}
} // namespace qqsfpm
