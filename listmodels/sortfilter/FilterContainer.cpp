/*
 * Keeps a list of filters and tells the deriving class about changes through three hooks, whether
 * a change comes from C++, from a QML list property or from the attached `container` property. The
 * list is changed first and the hook runs after it, so a hook that reads filters() sees the new
 * state. A filter destroyed while it is listed is reported through the removal hook as well.
 */
#include "FilterContainer.h"

#include <QQmlInfo>

namespace qqsfpm
{
FilterContainer::FilterContainer()
{
    m_filters.setOnDestroyed([this](Filter *filter) { onFilterRemoved(filter); });
}

FilterContainer::~FilterContainer() = default;

QList<Filter *> FilterContainer::filters() const
{
    return m_filters.items();
}

void FilterContainer::appendFilter(Filter *filter)
{
    m_filters.append(filter);
    onFilterAppended(filter);
}

void FilterContainer::removeFilter(Filter *filter)
{
    m_filters.removeOne(filter);
    onFilterRemoved(filter);
}

void FilterContainer::clearFilters()
{
    m_filters.clear();
    onFiltersCleared();
}

QQmlListProperty<Filter> FilterContainer::filtersListProperty(QObject *object)
{
    // The data pointer is `this` as a FilterContainer, because the static functions cast it back
    // from void* to that type. `object` would not do in its place: a class that inherits both a
    // QObject type and FilterContainer holds the two at different addresses.
    return QQmlListProperty<Filter>(object, this, &FilterContainer::append_filter, &FilterContainer::count_filter,
                                    &FilterContainer::at_filter, &FilterContainer::clear_filters);
}

void FilterContainer::append_filter(QQmlListProperty<Filter> *list, Filter *filter)
{
    if (!filter)
        return;
    static_cast<FilterContainer *>(list->data)->appendFilter(filter);
}

qsizetype FilterContainer::count_filter(QQmlListProperty<Filter> *list)
{
    return static_cast<FilterContainer *>(list->data)->m_filters.items().size();
}

Filter *FilterContainer::at_filter(QQmlListProperty<Filter> *list, qsizetype index)
{
    return static_cast<FilterContainer *>(list->data)->m_filters.items().at(index);
}

void FilterContainer::clear_filters(QQmlListProperty<Filter> *list)
{
    static_cast<FilterContainer *>(list->data)->clearFilters();
}

FilterContainerAttached::FilterContainerAttached(QObject *object)
    : QObject(object), m_filter(qobject_cast<Filter *>(object))
{
    if (!m_filter)
        qmlWarning(object) << "FilterContainer must be attached to a Filter";
}

FilterContainerAttached::~FilterContainerAttached()
{
    // Both members are QPointers and turn null when their object is destroyed, so a container that
    // went first is not touched.
    if (m_filter && m_container)
    {
        if (auto *container = qobject_cast<FilterContainer *>(m_container.data()))
            container->removeFilter(m_filter);
    }
}

void FilterContainerAttached::setContainer(QObject *object)
{
    if (m_container == object)
        return;
    auto *container = qobject_cast<FilterContainer *>(object);
    if (object && !container)
        qmlWarning(parent()) << "container must inherits from FilterContainer, " << object->metaObject()->className()
                             << " provided";
    // The old container lets go of the filter before the new one takes it, so a move does not
    // leave it listed in both.
    if (m_container && m_filter)
    {
        if (auto *current = qobject_cast<FilterContainer *>(m_container.data()))
            current->removeFilter(m_filter);
    }
    // An object of another type counts as none: the filter has left its old container and joins no
    // new one.
    m_container = container ? object : nullptr;
    if (container && m_filter)
        container->appendFilter(m_filter);
    emit containerChanged();
}

FilterContainerAttached *FilterContainerAttached::qmlAttachedProperties(QObject *object)
{
    return new FilterContainerAttached(object);
}
} // namespace qqsfpm
