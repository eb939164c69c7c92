/*
 * Keeps the sorter list and turns each change to it into a callback of the implementing class. QML
 * reaches the list through four static functions, and a sorter declared elsewhere joins it through
 * the attached object, which calls appendSorter and removeSorter. The list is changed before the
 * callback runs, so an implementer reading sorters() there sees the new state.
 */
#include "SorterContainer.h"

#include <QQmlInfo>

namespace qqsfpm
{
SorterContainer::SorterContainer()
{
    // The callback is pure virtual at this level, so this may run only after the implementing
    // object is constructed.
    m_sorters.setOnDestroyed([this](Sorter *sorter) { onSorterRemoved(sorter); });
}

SorterContainer::~SorterContainer() = default;

QList<Sorter *> SorterContainer::sorters() const
{
    return m_sorters.items();
}

void SorterContainer::appendSorter(Sorter *sorter)
{
    m_sorters.append(sorter);
    onSorterAppended(sorter);
}

void SorterContainer::removeSorter(Sorter *sorter)
{
    m_sorters.removeOne(sorter);
    onSorterRemoved(sorter);
}

void SorterContainer::clearSorters()
{
    m_sorters.clear();
    // One callback stands for the whole list; clearSorters itself makes no onSorterRemoved calls.
    onSortersCleared();
}

QQmlListProperty<Sorter> SorterContainer::sortersListProperty(QObject *object)
{
    // The data pointer is stored as a SorterContainer, not as the QObject, because the static
    // functions cast it straight back from void and the two addresses can differ under multiple
    // inheritance.
    return QQmlListProperty<Sorter>(object, this, &SorterContainer::append_sorter, &SorterContainer::count_sorter,
                                    &SorterContainer::at_sorter, &SorterContainer::clear_sorters);
}

void SorterContainer::append_sorter(QQmlListProperty<Sorter> *list, Sorter *sorter)
{
    if (!sorter)
        return;
    static_cast<SorterContainer *>(list->data)->appendSorter(sorter);
}

qsizetype SorterContainer::count_sorter(QQmlListProperty<Sorter> *list)
{
    return static_cast<SorterContainer *>(list->data)->m_sorters.items().size();
}

Sorter *SorterContainer::at_sorter(QQmlListProperty<Sorter> *list, qsizetype index)
{
    return static_cast<SorterContainer *>(list->data)->m_sorters.items().at(index);
}

void SorterContainer::clear_sorters(QQmlListProperty<Sorter> *list)
{
    static_cast<SorterContainer *>(list->data)->clearSorters();
}

SorterContainerAttached::SorterContainerAttached(QObject *object)
    : QObject(object), m_sorter(qobject_cast<Sorter *>(object))
{
    if (!m_sorter)
        qmlWarning(object) << "SorterContainerAttached must be attached to a Sorter";
}

SorterContainerAttached::~SorterContainerAttached()
{
    // A dying sorter clears its QPointers before deleting its children, so m_sorter is then null
    // and this is skipped.
    if (m_sorter && m_container)
    {
        if (auto *container = qobject_cast<SorterContainer *>(m_container.data()))
            container->removeSorter(m_sorter);
    }
}

void SorterContainerAttached::setContainer(QObject *object)
{
    if (m_container == object)
        return;
    auto *container = qobject_cast<SorterContainer *>(object);
    // A wrong object only warns here: the sorter still leaves its old container, and the property
    // becomes null.
    if (object && !container)
        qmlWarning(parent()) << "container must inherits from SorterContainer, " << object->metaObject()->className()
                             << " provided";
    if (m_container && m_sorter)
    {
        if (auto *current = qobject_cast<SorterContainer *>(m_container.data()))
            current->removeSorter(m_sorter);
    }
    m_container = container ? object : nullptr;
    if (container && m_sorter)
        container->appendSorter(m_sorter);
    emit containerChanged();
}

SorterContainerAttached *SorterContainerAttached::qmlAttachedProperties(QObject *object)
{
    return new SorterContainerAttached(object);
}
} // namespace qqsfpm
