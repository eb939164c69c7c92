#pragma once

#include "ElementList.h"
#include "Filter.h"

#include <QPointer>
#include <QQmlListProperty>
#include <QtQml/qqml.h>

namespace qqsfpm
{
/// An ordered, non-owning list of filters with callbacks after each append, removal and clearing.
/// Implemented by the proxy model, the combining filters, the filter sorter and two proxy roles.
class FilterContainer
{
public:
    FilterContainer();
    virtual ~FilterContainer();

    QList<Filter *> filters() const;
    void appendFilter(Filter *filter);
    /// Removes the first occurrence; the removal callback runs also when the filter was not listed.
    void removeFilter(Filter *filter);
    void clearFilters();

    /// The list for QML, whose object is `object` (the container itself).
    QQmlListProperty<Filter> filtersListProperty(QObject *object);

protected:
    virtual void onFilterAppended(Filter *filter) = 0;
    virtual void onFilterRemoved(Filter *filter) = 0;
    virtual void onFiltersCleared() = 0;

private:
    static void append_filter(QQmlListProperty<Filter> *list, Filter *filter);
    static qsizetype count_filter(QQmlListProperty<Filter> *list);
    static Filter *at_filter(QQmlListProperty<Filter> *list, qsizetype index);
    static void clear_filters(QQmlListProperty<Filter> *list);

    ElementList<Filter> m_filters;
};

/// `FilterContainer.container` in QML: places the filter it is attached to into a container
/// declared elsewhere, and takes it out again when the container changes or the filter goes.
class FilterContainerAttached : public QObject
{
    Q_OBJECT
    QML_ATTACHED(FilterContainerAttached)
    Q_PROPERTY(QObject *container READ container WRITE setContainer NOTIFY containerChanged)

public:
    explicit FilterContainerAttached(QObject *object);
    ~FilterContainerAttached() override;

    QObject *container() const { return m_container; }
    void setContainer(QObject *object);

    static FilterContainerAttached *qmlAttachedProperties(QObject *object);

Q_SIGNALS:
    void containerChanged();

private:
    QPointer<QObject> m_container;
    QPointer<Filter> m_filter;
};
} // namespace qqsfpm

#define FilterContainer_iid "SortFilterProxyModel.FilterContainer"
Q_DECLARE_INTERFACE(qqsfpm::FilterContainer, FilterContainer_iid)
