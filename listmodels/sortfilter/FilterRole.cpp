/*
 * Computes a boolean role from a list of filters: data() returns false at the first filter that
 * rejects the row, and true when none does, which includes an empty list. Changes to the list, or
 * a listed filter's invalidated signal, invalidate the role.
 */
#include "FilterRole.h"

namespace qqsfpm
{
void FilterRole::proxyModelCompleted(const QQmlSortFilterProxyModel &proxyModel)
{
    for (Filter *filter : filters())
        filter->proxyModelCompleted(proxyModel);
}

void FilterRole::onFilterAppended(Filter *filter)
{
    connect(filter, &Filter::invalidated, this, &ProxyRole::invalidate);
    invalidate();
}

void FilterRole::onFilterRemoved(Filter *filter)
{
    disconnect(filter, &Filter::invalidated, this, &ProxyRole::invalidate);
    invalidate();
}

void FilterRole::onFiltersCleared()
{
    invalidate();
}

QVariant FilterRole::data(const QModelIndex &sourceIndex, const QQmlSortFilterProxyModel &proxyModel)
{
    for (Filter *filter : filters())
    {
        if (!filter->filterAcceptsRow(sourceIndex, proxyModel))
            return false;
    }
    return true;
}
} // namespace qqsfpm
