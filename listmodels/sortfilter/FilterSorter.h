#pragma once

#include "FilterContainer.h"
#include "Sorter.h"

namespace qqsfpm
{
/// Puts the rows that all of its filters accept before the others.
class FilterSorter : public Sorter, public FilterContainer
{
    Q_OBJECT
    Q_INTERFACES(qqsfpm::FilterContainer)
    Q_PROPERTY(QQmlListProperty<qqsfpm::Filter> filters READ filtersListProperty)
    Q_CLASSINFO("DefaultProperty", "filters")

public:
    using Sorter::Sorter;

    QQmlListProperty<Filter> filtersListProperty() { return FilterContainer::filtersListProperty(this); }

    /// Passed on to every filter, in list order.
    void proxyModelCompleted(const QQmlSortFilterProxyModel &proxyModel) override;

protected:
    int compare(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                const QQmlSortFilterProxyModel &proxyModel) const override;
    void onFilterAppended(Filter *filter) override;
    void onFilterRemoved(Filter *filter) override;
    void onFiltersCleared() override;

private:
    bool indexIsAccepted(const QModelIndex &sourceIndex, const QQmlSortFilterProxyModel &proxyModel) const;
};
} // namespace qqsfpm
