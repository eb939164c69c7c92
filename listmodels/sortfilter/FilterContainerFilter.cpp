/*
 * Combines child filters into one filter that passes a row when any, or when all, of them accept
 * it. Appending a child connects its invalidated signal to this filter's own invalidate, so a
 * change in a child counts as a change here. Changes to the list itself invalidate too.
 */
#include "FilterContainerFilter.h"

#include <algorithm>

namespace qqsfpm
{
void FilterContainerFilter::proxyModelCompleted(const QQmlSortFilterProxyModel &proxyModel)
{
    for (Filter *filter : filters())
        filter->proxyModelCompleted(proxyModel);
}

bool FilterContainerFilter::readsRoles(const QList<int> &roles, const QQmlSortFilterProxyModel &proxyModel) const
{
    const QList<Filter *> children = filters();
    return std::any_of(children.cbegin(), children.cend(),
                       [&](const Filter *filter) { return filter->mayChangeWith(roles, proxyModel); });
}

void FilterContainerFilter::onFilterAppended(Filter *filter)
{
    connect(filter, &Filter::invalidated, this, &Filter::invalidate);
    invalidate();
}

// One disconnect drops all connections between the pair, so it has to wait until the last entry is
// gone: a child listed twice and removed once stays connected.
void FilterContainerFilter::onFilterRemoved(Filter *filter)
{
    // A child taken out no longer speaks for this filter.
    if (!filters().contains(filter))
        disconnect(filter, &Filter::invalidated, this, &Filter::invalidate);
    invalidate();
}

void FilterContainerFilter::onFiltersCleared()
{
    invalidate();
}

bool AnyOfFilter::filterRow(const QModelIndex &sourceIndex, const QQmlSortFilterProxyModel &proxyModel) const
{
    for (Filter *filter : filters())
    {
        // enabled() is asked first because a disabled filter accepts rows: without the test, one
        // disabled child would let everything through.
        if (filter->enabled() && filter->filterAcceptsRow(sourceIndex, proxyModel))
            return true;
    }
    return false;
}

bool AllOfFilter::filterRow(const QModelIndex &sourceIndex, const QQmlSortFilterProxyModel &proxyModel) const
{
    for (Filter *filter : filters())
    {
        if (!filter->filterAcceptsRow(sourceIndex, proxyModel))
            return false;
    }
    return true;
}
} // namespace qqsfpm
