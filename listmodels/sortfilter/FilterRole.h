#pragma once

#include "FilterContainer.h"
#include "SingleRole.h"

namespace qqsfpm
{
/// True when every filter of its list accepts the row (a disabled filter accepts).
class FilterRole : public SingleRole, public FilterContainer
{
    Q_OBJECT
    Q_INTERFACES(qqsfpm::FilterContainer)
    Q_PROPERTY(QQmlListProperty<qqsfpm::Filter> filters READ filtersListProperty)
    Q_CLASSINFO("DefaultProperty", "filters")

public:
    using SingleRole::SingleRole;

    QQmlListProperty<Filter> filtersListProperty() { return FilterContainer::filtersListProperty(this); }

    /// Passed on to every filter, in list order, so that expression filters inside notice outside
    /// changes too.
    void proxyModelCompleted(const QQmlSortFilterProxyModel &proxyModel) override;

protected:
    void onFilterAppended(Filter *filter) override;
    void onFilterRemoved(Filter *filter) override;
    void onFiltersCleared() override;

private:
    QVariant data(const QModelIndex &sourceIndex, const QQmlSortFilterProxyModel &proxyModel) override;
};
} // namespace qqsfpm
