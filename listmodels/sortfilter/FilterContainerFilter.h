#pragma once

#include "FilterContainer.h"

namespace qqsfpm
{
/// A filter made of child filters (declared inside it in QML); a child's invalidation is its own.
class FilterContainerFilter : public Filter, public FilterContainer
{
    Q_OBJECT
    Q_INTERFACES(qqsfpm::FilterContainer)
    Q_PROPERTY(QQmlListProperty<qqsfpm::Filter> filters READ filtersListProperty NOTIFY filtersChanged)
    Q_CLASSINFO("DefaultProperty", "filters")

public:
    using Filter::Filter;

    QQmlListProperty<Filter> filtersListProperty() { return FilterContainer::filtersListProperty(this); }

    /// Passed on to every child, in list order.
    void proxyModelCompleted(const QQmlSortFilterProxyModel &proxyModel) override;

Q_SIGNALS:
    void filtersChanged();

protected:
    /// Whether a child's answer may change with these roles.
    bool readsRoles(const QList<int> &roles, const QQmlSortFilterProxyModel &proxyModel) const override;
    void onFilterAppended(Filter *filter) override;
    void onFilterRemoved(Filter *filter) override;
    void onFiltersCleared() override;
};

/// Passes rows that at least one enabled child accepts; without an enabled child, none.
class AnyOfFilter : public FilterContainerFilter
{
    Q_OBJECT

public:
    using FilterContainerFilter::FilterContainerFilter;

protected:
    bool filterRow(const QModelIndex &sourceIndex, const QQmlSortFilterProxyModel &proxyModel) const override;
};

/// Passes rows that every child accepts (a disabled child accepts); without children, every row.
class AllOfFilter : public FilterContainerFilter
{
    Q_OBJECT

public:
    using FilterContainerFilter::FilterContainerFilter;

protected:
    bool filterRow(const QModelIndex &sourceIndex, const QQmlSortFilterProxyModel &proxyModel) const override;
};
} // namespace qqsfpm
