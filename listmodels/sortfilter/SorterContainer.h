#pragma once

#include "ElementList.h"
#include "Sorter.h"

#include <QPointer>
#include <QQmlListProperty>
#include <QtQml/qqml.h>

namespace qqsfpm
{
/// An ordered, non-owning list of sorters with callbacks after each append, removal and clearing.
/// Implemented by the proxy model.
class SorterContainer
{
public:
    SorterContainer();
    virtual ~SorterContainer();

    QList<Sorter *> sorters() const;
    void appendSorter(Sorter *sorter);
    /// Removes the first occurrence; the removal callback runs also when the sorter was not listed.
    void removeSorter(Sorter *sorter);
    void clearSorters();

    /// The list for QML, whose object is `object` (the container itself).
    QQmlListProperty<Sorter> sortersListProperty(QObject *object);

protected:
    virtual void onSorterAppended(Sorter *sorter) = 0;
    virtual void onSorterRemoved(Sorter *sorter) = 0;
    virtual void onSortersCleared() = 0;

private:
    static void append_sorter(QQmlListProperty<Sorter> *list, Sorter *sorter);
    static qsizetype count_sorter(QQmlListProperty<Sorter> *list);
    static Sorter *at_sorter(QQmlListProperty<Sorter> *list, qsizetype index);
    static void clear_sorters(QQmlListProperty<Sorter> *list);

    ElementList<Sorter> m_sorters;
};

/// `SorterContainer.container` in QML: places the sorter it is attached to into a container
/// declared elsewhere, and takes it out again when the container changes or the sorter goes.
class SorterContainerAttached : public QObject
{
    Q_OBJECT
    QML_ATTACHED(SorterContainerAttached)
    Q_PROPERTY(QObject *container READ container WRITE setContainer NOTIFY containerChanged)

public:
    explicit SorterContainerAttached(QObject *object);
    ~SorterContainerAttached() override;

    QObject *container() const { return m_container; }
    void setContainer(QObject *object);

    static SorterContainerAttached *qmlAttachedProperties(QObject *object);

Q_SIGNALS:
    void containerChanged();

private:
    QPointer<QObject> m_container;
    QPointer<Sorter> m_sorter;
};
} // namespace qqsfpm

#define SorterContainer_iid "SortFilterProxyModel.SorterContainer"
Q_DECLARE_INTERFACE(qqsfpm::SorterContainer, SorterContainer_iid)
