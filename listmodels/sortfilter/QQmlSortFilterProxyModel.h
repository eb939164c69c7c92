#pragma once

#include "FilterContainer.h"
#include "OrderChange.h"
#include "ProxyRoleContainer.h"
#include "SortFilterTypes.h"
#include "SorterContainer.h"

#include <QAbstractProxyModel>
#include <QPair>
#include <QPointer>
#include <QQmlParserStatus>
#include <QRegularExpression>

namespace qqsfpm
{
/// The model between a store's list model and a QML view: filters and sorts the source rows as its
/// lists of filters and sorters say, and adds the computed roles of its proxy roles. Before its QML
/// component completes, every row passes in source order. With `delayed`, the invalidations of one
/// event-loop pass run once, in the next pass. GUI thread.
///
/// It keeps its own list of the source rows it shows, in its order, and changes that list only in
/// steps that it tells the views as it takes them, so that every notification is true when it is
/// sent: a few rows removed, moved and inserted, each delegate staying with its row; a whole new
/// order in one layout change, which keeps the views' delegates and scroll position and gives each
/// delegate the data of the row now in its place. A source model of one
/// level (a list) is what it serves. It offers the single-role filtering and sorting and the
/// properties of a QSortFilterProxyModel, without its mapping.
class QQmlSortFilterProxyModel : public QAbstractProxyModel,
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
    // The single-role filtering and sorting of a QSortFilterProxyModel, by role number.
    Q_PROPERTY(QRegularExpression filterRegularExpression READ filterRegularExpression WRITE
                   setFilterRegularExpression)
    Q_PROPERTY(int filterKeyColumn READ filterKeyColumn WRITE setFilterKeyColumn)
    Q_PROPERTY(bool dynamicSortFilter READ dynamicSortFilter WRITE setDynamicSortFilter NOTIFY dynamicSortFilterChanged)
    Q_PROPERTY(Qt::CaseSensitivity filterCaseSensitivity READ filterCaseSensitivity WRITE setFilterCaseSensitivity
                   NOTIFY filterCaseSensitivityChanged)
    Q_PROPERTY(Qt::CaseSensitivity sortCaseSensitivity READ sortCaseSensitivity WRITE setSortCaseSensitivity NOTIFY
                   sortCaseSensitivityChanged)
    Q_PROPERTY(bool isSortLocaleAware READ isSortLocaleAware WRITE setSortLocaleAware NOTIFY sortLocaleAwareChanged)
    Q_PROPERTY(int sortRole READ sortRole WRITE setSortRole NOTIFY sortRoleChanged)
    Q_PROPERTY(int filterRole READ filterRole WRITE setFilterRole NOTIFY filterRoleChanged)
    /// While true (a control of a row is in use) the rows shown keep their order: no re-sort moves
    /// one, whatever asks for it (a change of the data, of the sorters, of the time an age sorter
    /// reads). Rows still come and go (the source's, and those the filters show or hide), each run
    /// told as an insertion or a removal of its own, never as a layout change, so that every delegate
    /// keeps its row. The re-sort asked for meanwhile runs once the hold ends, in the next pass of
    /// the event loop.
    Q_PROPERTY(bool orderHeld READ orderHeld WRITE setOrderHeld NOTIFY orderHeldChanged)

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

    QRegularExpression filterRegularExpression() const { return m_filterExpression; }
    void setFilterRegularExpression(const QRegularExpression &expression);
    int filterKeyColumn() const { return m_filterKeyColumn; }
    void setFilterKeyColumn(int column);
    bool dynamicSortFilter() const { return m_dynamicSortFilter; }
    void setDynamicSortFilter(bool enable);
    Qt::CaseSensitivity filterCaseSensitivity() const;
    void setFilterCaseSensitivity(Qt::CaseSensitivity sensitivity);
    Qt::CaseSensitivity sortCaseSensitivity() const { return m_sortCaseSensitivity; }
    void setSortCaseSensitivity(Qt::CaseSensitivity sensitivity);
    bool isSortLocaleAware() const { return m_sortLocaleAware; }
    void setSortLocaleAware(bool on);
    int sortRole() const { return m_sortRole; }
    void setSortRole(int role);
    int filterRole() const { return m_filterRole; }
    void setFilterRole(int role);
    bool orderHeld() const { return m_orderHeld; }
    void setOrderHeld(bool held);
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    /// Sorts by the sorters; a negative column keeps the source order, descending reverses.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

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

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    QModelIndex sibling(int row, int column, const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;
    void setSourceModel(QAbstractItemModel *sourceModel) override;

    /// Whether the value of `role` may change when the source roles `changedRoles` change: a role
    /// that the proxy does not know (-1) or a proxy role (which may read any) may; an empty list
    /// changes every role.
    bool roleMayChange(int role, const QList<int> &changedRoles) const;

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
    void dynamicSortFilterChanged(bool dynamicSortFilter);
    void filterCaseSensitivityChanged(Qt::CaseSensitivity filterCaseSensitivity);
    void sortCaseSensitivityChanged(Qt::CaseSensitivity sortCaseSensitivity);
    void sortLocaleAwareChanged(bool sortLocaleAware);
    void sortRoleChanged(int sortRole);
    void filterRoleChanged(int filterRole);
    void orderHeldChanged();

public Q_SLOTS:
    /// The pattern, with the case sensitivity kept, as QSortFilterProxyModel takes it.
    void setFilterRegularExpression(const QString &pattern);
    void setFilterWildcard(const QString &pattern);
    void setFilterFixedString(const QString &pattern);

protected Q_SLOTS:
    void resetInternalData() override;

protected:
    virtual bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const;
    virtual bool lessThan(const QModelIndex &sourceLeft, const QModelIndex &sourceRight) const;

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
    void onSourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles);
    void onSourceRowsInserted(const QModelIndex &parent, int first, int last);
    void onSourceRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last);
    void onSourceRowsRemoved(const QModelIndex &parent, int first, int last);
    void onSourceRowsMoved(const QModelIndex &sourceParent, int sourceStart, int sourceEnd,
                           const QModelIndex &destinationParent, int destinationRow);
    void onSourceAboutToBeReset();
    void onSourceReset();
    void onSourceLayoutAboutToBeChanged(const QList<QPersistentModelIndex> &parents,
                                        QAbstractItemModel::LayoutChangeHint hint);
    void onSourceLayoutChanged(const QList<QPersistentModelIndex> &parents, QAbstractItemModel::LayoutChangeHint hint);
    void onSourceDestroyed();
    /// Ends the reset of a change of the proxy roles; the rows are sorted and filtered again.
    void endRolesReset();

private:
    /// The single-role filter of a QSortFilterProxyModel: the pattern on the filter role.
    bool patternAcceptsRow(int sourceRow) const;
    /// The single-role order of a QSortFilterProxyModel: the values of the sort role.
    bool sortRoleLessThan(const QModelIndex &sourceLeft, const QModelIndex &sourceRight) const;
    /// lessThan in the direction of sort().
    bool goesBefore(const QModelIndex &sourceLeft, const QModelIndex &sourceRight) const;
    /// One index per source row, made once for many comparisons.
    QList<QModelIndex> sourceIndexes() const;
    /// Sorts source rows by goesBefore.
    void sortRows(QList<int> &rows, const QList<QModelIndex> &indexes) const;

    /// The rows to show, found anew: every source row filtered, all sorted.
    QList<int> wholeOrder() const;
    /// The rows to show after the rows `changed` (source rows) changed: the others keep their order
    /// and place, the changed ones that pass the filter go where the order puts them.
    QList<int> orderWithChangedRows(const QList<int> &changed) const;
    /// The same while the order is held: the rows shown that still pass keep their places, the
    /// changed rows that pass now come in where the order puts them.
    QList<int> orderWithChangedRowsHeld(const QList<int> &changed) const;
    /// The rows shown after filtering again: the rows that still pass keep their order, the rows
    /// that pass now go where the order puts them.
    QList<int> orderFilteredAgain() const;
    /// Inserts `rows` into `order` where the order puts them: each goes before the first row that it
    /// goes before (a binary search when `order` is known to be sorted).
    void placeRows(QList<int> &order, const QList<int> &rows) const;
    /// Whether `order` (the rows shown or some of them) is sorted as the sorters and the data say now.
    bool inOrder(const QList<int> &order) const;

    /// Brings the rows shown to `after` and tells the views each change as it is taken: removals,
    /// moves and insertions while they are few (each row that moves keeps its delegate) or while the
    /// order is held, else `showRowsInFewSteps`.
    void showRows(const QList<int> &after);
    /// Whether telling the change step by step costs the views or the model more than a walk over
    /// the rows: some steps on `rows` rows.
    bool stepsCostMore(const OrderChangeCount &count, qsizetype rows) const;
    /// The removals, moves and insertions of OrderChangeSteps, each told as it is taken.
    void showRowsStepByStep(const QList<int> &after);
    /// The same change in at most one removal, one insertion and two layout changes (a whole new
    /// order, a filter that shows or hides rows all over the list): the rows that stay take their
    /// new order in one layout change, which keeps the views' delegates and scroll position and
    /// moves every persistent index with its row.
    void showRowsInFewSteps(const QList<int> &after, const OrderChangeCount &count);
    /// Filters and sorts every row anew and shows the result.
    void showWholeOrder();
    /// Gives the rows shown (the same rows) the order `rows` in one layout change; every persistent
    /// index follows its row.
    void reorderRows(const QList<int> &rows);
    /// After the source changed rows: re-filter and re-sort now, later, or not at all.
    void sourceRowsChanged(const QList<int> &changed);
    /// Whether a change of these source roles can move a row or show or hide it: false only when no
    /// enabled sorter or filter in use reads one of them (a proxy role, an expression or an unnamed
    /// role may read any).
    bool orderOrFilterReads(const QList<int> &roles) const;
    /// The proxy row of each source row, -1 for the rows not shown; made again when stale.
    const QList<int> &proxyRows() const;

    /// The sorters by priority, highest first, list order among equals. Kept until the list or a
    /// priority changes, which gives the same order as working it out at every comparison.
    const QList<Sorter *> &orderedSorters() const;

    /// The source rows shown, in the proxy's order: the one truth of what the views have.
    QList<int> m_rows;
    /// Source row count as the proxy knows it.
    int m_sourceRowCount = 0;
    mutable QList<int> m_proxyRows;
    mutable bool m_proxyRowsStale = true;
    /// Rows shown before a source layout change, by persistent source index.
    QList<QPersistentModelIndex> m_rowsBeforeLayoutChange;
    /// The persistent indexes before a source layout change, and the source cells they showed.
    QModelIndexList m_indexesBeforeLayoutChange;
    QList<QPersistentModelIndex> m_cellsBeforeLayoutChange;
    /// The rows shown may be out of the order the sorters give: their data changed while
    /// dynamicSortFilter was off, or the roles changed. A full re-sort puts them in order.
    bool m_rowsOutOfOrder = false;
    /// The rows keep their order (orderHeld), and a re-sort waits for the hold to end.
    bool m_orderHeld = false;
    bool m_resortHeld = false;
    bool m_resetting = false;
    bool m_rolesPending = false;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QRegularExpression m_filterExpression;
    int m_filterKeyColumn = 0;
    bool m_dynamicSortFilter = true;
    Qt::CaseSensitivity m_sortCaseSensitivity = Qt::CaseSensitive;
    bool m_sortLocaleAware = false;
    int m_sortRole = Qt::DisplayRole;
    int m_filterRole = Qt::DisplayRole;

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
    QList<QMetaObject::Connection> m_sourceConnections;
    mutable QList<Sorter *> m_orderedSorters;
    mutable bool m_sorterOrderStale = true;
};
} // namespace qqsfpm
