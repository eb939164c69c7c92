#pragma once

#include "FilterContainer.h"
#include "ProxyRoleContainer.h"
#include "SortFilterTypes.h"
#include "SorterContainer.h"

#include <QPair>
#include <QPointer>
#include <QQmlParserStatus>
#include <QSortFilterProxyModel>

namespace qqsfpm
{
/// The model between a store's list model and a QML view: filters and sorts the source rows as its
/// lists of filters and sorters say, and adds the computed roles of its proxy roles. Before its QML
/// component completes, every row passes in source order. With `delayed`, the invalidations of one
/// event-loop pass run once, in the next pass. GUI thread.
class QQmlSortFilterProxyModel : public QSortFilterProxyModel,
                                 public QQmlParserStatus,
                                 public FilterContainer,
                                 public SorterContainer,
                                 public ProxyRoleContainer
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus qqsfpm::FilterContainer qqsfpm::SorterContainer qqsfpm::ProxyRoleContainer)

    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool delayed READ delayed WRITE setDelayed NOTIFY delayedChanged)
    Q_PROPERTY(QString filterRoleName READ filterRoleName WRITE setFilterRoleName NOTIFY filterRoleNameChanged)
    Q_PROPERTY(QString filterPattern READ filterPattern WRITE setFilterPattern NOTIFY filterPatternChanged)
    Q_PROPERTY(QVariant filterValue READ filterValue WRITE setFilterValue NOTIFY filterValueChanged)
    Q_PROPERTY(QString sortRoleName READ sortRoleName WRITE setSortRoleName NOTIFY sortRoleNameChanged)
    Q_PROPERTY(
        bool ascendingSortOrder READ ascendingSortOrder WRITE setAscendingSortOrder NOTIFY ascendingSortOrderChanged)
    Q_PROPERTY(QQmlListProperty<qqsfpm::Filter> filters READ filtersListProperty)
    Q_PROPERTY(QQmlListProperty<qqsfpm::Sorter> sorters READ sortersListProperty)
    Q_PROPERTY(QQmlListProperty<qqsfpm::ProxyRole> proxyRoles READ proxyRolesListProperty)

public:
    explicit QQmlSortFilterProxyModel(QObject *parent = nullptr);
    ~QQmlSortFilterProxyModel() override;

    int count() const;
    bool delayed() const { return m_delayed; }
    void setDelayed(bool delayed);
    QString filterRoleName() const { return m_filterRoleName; }
    void setFilterRoleName(const QString &filterRoleName);
    QString filterPattern() const;
    void setFilterPattern(const QString &filterPattern);
    QVariant filterValue() const { return m_filterValue; }
    void setFilterValue(const QVariant &filterValue);
    QString sortRoleName() const { return m_sortRoleName; }
    void setSortRoleName(const QString &sortRoleName);
    bool ascendingSortOrder() const { return m_ascendingSortOrder; }
    void setAscendingSortOrder(bool ascendingSortOrder);

    QQmlListProperty<Filter> filtersListProperty() { return FilterContainer::filtersListProperty(this); }
    QQmlListProperty<Sorter> sortersListProperty() { return SorterContainer::sortersListProperty(this); }
    QQmlListProperty<ProxyRole> proxyRolesListProperty() { return ProxyRoleContainer::proxyRolesListProperty(this); }

    void classBegin() override;
    void componentComplete() override;

    /// A proxy role's value for a proxy role number, the source model's data otherwise; invalid
    /// without a source model.
    QVariant sourceData(const QModelIndex &sourceIndex, int role) const;
    /// The same by name; a name that roleNames() lacks reads role 0.
    QVariant sourceData(const QModelIndex &sourceIndex, const QString &roleName) const;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;
    void setSourceModel(QAbstractItemModel *sourceModel) override;

    /// Every role name mapped to the source model's data (proxy role numbers read the source model).
    QVariantMap modelDataMap(const QModelIndex &sourceIndex) const;

    Q_INVOKABLE int roleForName(const QString &roleName) const;
    Q_INVOKABLE QVariantMap get(int row) const;
    Q_INVOKABLE QVariant get(int row, const QString &roleName) const;
    Q_INVOKABLE QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    Q_INVOKABLE int mapToSource(int proxyRow) const;
    Q_INVOKABLE QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;
    Q_INVOKABLE int mapFromSource(int sourceRow) const;

Q_SIGNALS:
    void countChanged();
    void delayedChanged();
    void filterRoleNameChanged();
    void filterPatternChanged();
    void filterValueChanged();
    void sortRoleNameChanged();
    void ascendingSortOrderChanged();

protected Q_SLOTS:
    void resetInternalData() override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &sourceLeft, const QModelIndex &sourceRight) const override;

    void onFilterAppended(Filter *filter) override;
    void onFilterRemoved(Filter *filter) override;
    void onFiltersCleared() override;
    void onSorterAppended(Sorter *sorter) override;
    void onSorterRemoved(Sorter *sorter) override;
    void onSortersCleared() override;
    void onProxyRoleAppended(ProxyRole *proxyRole) override;
    void onProxyRoleRemoved(ProxyRole *proxyRole) override;
    void onProxyRolesCleared() override;

private Q_SLOTS:
    void queueInvalidateFilter();
    void invalidateFilter();
    void queueInvalidate();
    void invalidate();
    /// The queued invalidation, unless something did it in the meantime (the completion does).
    void runQueuedInvalidate();
    void updateRoleNames();
    void updateFilterRole();
    void updateSortRole();
    void updateRoles();
    void initRoles();
    void onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles = {});
    void queueInvalidateProxyRoles();
    void invalidateProxyRoles();
    void onSourceChanged();
    void onSourceRowsAboutToBeMoved(const QModelIndex &sourceParent, int sourceStart, int sourceEnd,
                                    const QModelIndex &destinationParent, int destinationRow);
    void onSourceRowsMoved();

private:
    /// In delayed mode the base class's own reaction to each source change (a partial re-filter and
    /// re-sort per change) is switched off; source changes queue one full invalidation instead.
    void applyDelayedSourceHandling();

    /// The source row of each proxy row, in proxy order.
    QList<int> proxyOrder() const;
    /// Sorts the rows again and tells the views of each row that changes place as a row move, so
    /// that each delegate stays with its row; nothing is said when the order holds.
    void resortKeepingViews();
    /// Tells the views, which still show the source rows `before` in that order, how the rows have
    /// changed to `after`, the order the proxy now holds: the rows that are gone as removals, the
    /// rest as moves, the new ones as insertions. Persistent indexes end up on their rows.
    void reportOrderChange(const QList<int> &before, const QList<int> &after);

    /// The sorters by priority, highest first, list order among equals. Kept until the list or a
    /// priority changes, which gives the same order as working it out at every comparison.
    const QList<Sorter *> &orderedSorters() const;

    bool m_delayed = false;
    QString m_filterRoleName;
    QVariant m_filterValue;
    QString m_sortRoleName;
    bool m_ascendingSortOrder = true;
    bool m_completed = false;
    QHash<int, QByteArray> m_roleNames;
    QHash<int, QPair<ProxyRole *, QString>> m_proxyRoleMap;
    QList<int> m_proxyRoleNumbers;
    bool m_filterInvalidationQueued = false;
    bool m_invalidationQueued = false;
    bool m_proxyRoleInvalidationQueued = false;
    QMetaObject::Connection m_initRolesConnection;
    QList<QMetaObject::Connection> m_sourceConnections;
    /// The base class's dynamic sorting and filtering is off because of the delayed mode.
    bool m_deferringSourceChanges = false;
    /// While the base class takes an order already worked out: each source row's place in it.
    QList<int> m_sortRanks;
    /// The order the views have, under the source rows' new numbers, while a source move is handled.
    QList<int> m_orderBeforeSourceMove;
    bool m_sourceMoveInProgress = false;
    mutable QList<Sorter *> m_orderedSorters;
    mutable bool m_sorterOrderStale = true;
};
} // namespace qqsfpm
