#include "QQmlSortFilterProxyModel.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QtQml/qqmldebug.h>

#include <algorithm>

namespace qqsfpm
{
namespace
{
/// Where each row of `order` stands in it, indexed by row number; -1 for the rows it lacks.
QList<int> PositionsOf(const QList<int> &order, int rowCount)
{
    QList<int> positions(rowCount, -1);
    for (int i = 0; i < order.size(); ++i)
    {
        if (order.at(i) >= 0 && order.at(i) < rowCount)
            positions[order.at(i)] = i;
    }
    return positions;
}

/// Marks the members of one longest run of `keys` (not necessarily adjacent) that rises strictly.
QList<bool> LongestRisingRun(const QList<int> &keys)
{
    QList<int> tails; // positions in `keys` of the smallest tail of each run length
    QList<int> previous(keys.size(), -1);
    for (int i = 0; i < keys.size(); ++i)
    {
        const auto at = std::lower_bound(tails.begin(), tails.end(), keys.at(i),
                                         [&keys](int position, int key) { return keys.at(position) < key; });
        if (at != tails.begin())
            previous[i] = *(at - 1);
        if (at == tails.end())
            tails.append(i);
        else
            *at = i;
    }
    QList<bool> members(keys.size(), false);
    for (int i = tails.isEmpty() ? -1 : tails.last(); i >= 0; i = previous.at(i))
        members[i] = true;
    return members;
}
} // namespace

QQmlSortFilterProxyModel::QQmlSortFilterProxyModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    connect(this, &QAbstractProxyModel::sourceModelChanged, this, &QQmlSortFilterProxyModel::updateRoles);
    connect(this, &QAbstractItemModel::modelReset, this, &QQmlSortFilterProxyModel::updateRoles);
    connect(this, &QAbstractItemModel::rowsInserted, this, &QQmlSortFilterProxyModel::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &QQmlSortFilterProxyModel::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &QQmlSortFilterProxyModel::countChanged);
    connect(this, &QAbstractItemModel::layoutChanged, this, &QQmlSortFilterProxyModel::countChanged);
    connect(this, &QAbstractItemModel::dataChanged, this, &QQmlSortFilterProxyModel::onDataChanged);
    setDynamicSortFilter(true);
}

QQmlSortFilterProxyModel::~QQmlSortFilterProxyModel()
{
    // The lists are cleared without their callbacks: nothing may reach a half-destroyed model.
    disconnect(this, nullptr, this, nullptr);
}

int QQmlSortFilterProxyModel::count() const
{
    return rowCount();
}

void QQmlSortFilterProxyModel::setDelayed(bool delayed)
{
    if (m_delayed == delayed)
        return;
    m_delayed = delayed;
    applyDelayedSourceHandling();
    emit delayedChanged();
}

void QQmlSortFilterProxyModel::setFilterRoleName(const QString &filterRoleName)
{
    if (m_filterRoleName == filterRoleName)
        return;
    m_filterRoleName = filterRoleName;
    updateFilterRole();
    emit filterRoleNameChanged();
}

QString QQmlSortFilterProxyModel::filterPattern() const
{
    return filterRegularExpression().pattern();
}

void QQmlSortFilterProxyModel::setFilterPattern(const QString &filterPattern)
{
    QRegularExpression expression = filterRegularExpression();
    if (expression.pattern() == filterPattern)
        return;
    expression.setPattern(filterPattern);
    setFilterRegularExpression(expression);
    emit filterPatternChanged();
}

void QQmlSortFilterProxyModel::setFilterValue(const QVariant &filterValue)
{
    if (m_filterValue == filterValue)
        return;
    m_filterValue = filterValue;
    queueInvalidateFilter();
    emit filterValueChanged();
}

void QQmlSortFilterProxyModel::setSortRoleName(const QString &sortRoleName)
{
    if (m_sortRoleName == sortRoleName)
        return;
    m_sortRoleName = sortRoleName;
    updateSortRole();
    emit sortRoleNameChanged();
}

void QQmlSortFilterProxyModel::setAscendingSortOrder(bool ascendingSortOrder)
{
    if (m_ascendingSortOrder == ascendingSortOrder)
        return;
    m_ascendingSortOrder = ascendingSortOrder;
    emit ascendingSortOrderChanged();
    queueInvalidate();
}

void QQmlSortFilterProxyModel::classBegin() {}

void QQmlSortFilterProxyModel::componentComplete()
{
    m_completed = true;
    for (Filter *filter : filters())
        filter->proxyModelCompleted(*this);
    for (Sorter *sorter : sorters())
        sorter->proxyModelCompleted(*this);
    for (ProxyRole *proxyRole : proxyRoles())
        proxyRole->proxyModelCompleted(*this);
    // Before completion every row passed in source order; the views are being made with the model.
    m_invalidationQueued = false;
    QSortFilterProxyModel::invalidate();
    sort(0);
    applyDelayedSourceHandling();
}

void QQmlSortFilterProxyModel::applyDelayedSourceHandling()
{
    const bool defer = m_delayed && m_completed;
    if (defer && !m_deferringSourceChanges && dynamicSortFilter())
    {
        m_deferringSourceChanges = true;
        setDynamicSortFilter(false);
    }
    else if (!defer && m_deferringSourceChanges)
    {
        m_deferringSourceChanges = false;
        setDynamicSortFilter(true);
    }
}

void QQmlSortFilterProxyModel::onSourceChanged()
{
    if (m_deferringSourceChanges)
        queueInvalidate();
}

QVariant QQmlSortFilterProxyModel::sourceData(const QModelIndex &sourceIndex, int role) const
{
    const auto found = m_proxyRoleMap.constFind(role);
    if (found != m_proxyRoleMap.cend())
        return found->first->roleData(sourceIndex, *this, found->second);
    if (!sourceModel())
        return QVariant();
    return sourceModel()->data(sourceIndex, role);
}

QVariant QQmlSortFilterProxyModel::sourceData(const QModelIndex &sourceIndex, const QString &roleName) const
{
    const QByteArray name = roleName.toUtf8();
    const QHash<int, QByteArray> roles = roleNames();
    int role = 0;
    for (auto it = roles.cbegin(); it != roles.cend(); ++it)
    {
        if (it.value() == name)
        {
            role = it.key();
            break;
        }
    }
    return sourceData(sourceIndex, role);
}

QVariant QQmlSortFilterProxyModel::data(const QModelIndex &index, int role) const
{
    if (!sourceModel())
        return QVariant();
    return sourceData(mapToSource(index), role);
}

QHash<int, QByteArray> QQmlSortFilterProxyModel::roleNames() const
{
    if (!m_roleNames.isEmpty())
        return m_roleNames;
    if (sourceModel())
        return sourceModel()->roleNames();
    return {};
}

void QQmlSortFilterProxyModel::setSourceModel(QAbstractItemModel *model)
{
    if (m_initRolesConnection)
        disconnect(m_initRolesConnection);
    if (model && model->roleNames().isEmpty())
        m_initRolesConnection =
            connect(model, &QAbstractItemModel::rowsInserted, this, &QQmlSortFilterProxyModel::initRoles);
    for (const auto &connection : std::as_const(m_sourceConnections))
        disconnect(connection);
    m_sourceConnections.clear();
    m_sourceMoveInProgress = false;
    if (model)
    {
        // Made before the base class connects: these run ahead of its own handling.
        m_sourceConnections = {
            connect(model, &QAbstractItemModel::dataChanged, this, &QQmlSortFilterProxyModel::onSourceChanged),
            connect(model, &QAbstractItemModel::rowsInserted, this, &QQmlSortFilterProxyModel::onSourceChanged),
            connect(model, &QAbstractItemModel::rowsAboutToBeMoved, this,
                    &QQmlSortFilterProxyModel::onSourceRowsAboutToBeMoved)};
    }
    QSortFilterProxyModel::setSourceModel(model);
    if (model)
    {
        // Made after: runs when the base class has taken the move.
        m_sourceConnections.append(
            connect(model, &QAbstractItemModel::rowsMoved, this, &QQmlSortFilterProxyModel::onSourceRowsMoved));
    }
}

QVariantMap QQmlSortFilterProxyModel::modelDataMap(const QModelIndex &sourceIndex) const
{
    QVariantMap map;
    if (!sourceModel())
        return map;
    const QHash<int, QByteArray> roles = roleNames();
    for (auto it = roles.cbegin(); it != roles.cend(); ++it)
        map.insert(QString::fromUtf8(it.value()), sourceModel()->data(sourceIndex, it.key()));
    return map;
}

int QQmlSortFilterProxyModel::roleForName(const QString &roleName) const
{
    const QByteArray name = roleName.toUtf8();
    for (auto it = m_roleNames.cbegin(); it != m_roleNames.cend(); ++it)
    {
        if (it.value() == name)
            return it.key();
    }
    return -1;
}

QVariantMap QQmlSortFilterProxyModel::get(int row) const
{
    QVariantMap map;
    const QModelIndex proxyIndex = index(row, 0);
    const QHash<int, QByteArray> roles = roleNames();
    for (auto it = roles.cbegin(); it != roles.cend(); ++it)
        map.insert(QString::fromUtf8(it.value()), data(proxyIndex, it.key()));
    return map;
}

QVariant QQmlSortFilterProxyModel::get(int row, const QString &roleName) const
{
    return data(index(row, 0), roleForName(roleName));
}

QModelIndex QQmlSortFilterProxyModel::mapToSource(const QModelIndex &proxyIndex) const
{
    return QSortFilterProxyModel::mapToSource(proxyIndex);
}

int QQmlSortFilterProxyModel::mapToSource(int proxyRow) const
{
    const QModelIndex sourceIndex = mapToSource(index(proxyRow, 0));
    return sourceIndex.isValid() ? sourceIndex.row() : -1;
}

QModelIndex QQmlSortFilterProxyModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    return QSortFilterProxyModel::mapFromSource(sourceIndex);
}

int QQmlSortFilterProxyModel::mapFromSource(int sourceRow) const
{
    if (!sourceModel())
        return -1;
    const QModelIndex proxyIndex = mapFromSource(sourceModel()->index(sourceRow, 0));
    return proxyIndex.isValid() ? proxyIndex.row() : -1;
}

void QQmlSortFilterProxyModel::resetInternalData()
{
    QSortFilterProxyModel::resetInternalData();
    updateRoleNames();
}

bool QQmlSortFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (!m_completed)
        return true;
    const QModelIndex sourceIndex = sourceModel()->index(sourceRow, 0, sourceParent);
    if (m_filterValue.isValid() && m_filterValue != sourceModel()->data(sourceIndex, filterRole()))
        return false;
    if (!QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent))
        return false;
    for (Filter *filter : filters())
    {
        if (!filter->filterAcceptsRow(sourceIndex, *this))
            return false;
    }
    return true;
}

bool QQmlSortFilterProxyModel::lessThan(const QModelIndex &sourceLeft, const QModelIndex &sourceRight) const
{
    if (!m_sortRanks.isEmpty())
        return m_sortRanks.value(sourceLeft.row(), -1) < m_sortRanks.value(sourceRight.row(), -1);
    if (!m_completed)
        return sourceLeft.row() < sourceRight.row();
    if (!m_sortRoleName.isEmpty())
    {
        if (QSortFilterProxyModel::lessThan(sourceLeft, sourceRight))
            return m_ascendingSortOrder;
        if (QSortFilterProxyModel::lessThan(sourceRight, sourceLeft))
            return !m_ascendingSortOrder;
    }
    for (Sorter *sorter : orderedSorters())
    {
        if (!sorter->enabled())
            continue;
        const int comparison = sorter->compareRows(sourceLeft, sourceRight, *this);
        if (comparison != 0)
            return comparison < 0;
    }
    return sourceLeft.row() < sourceRight.row();
}

const QList<Sorter *> &QQmlSortFilterProxyModel::orderedSorters() const
{
    if (m_sorterOrderStale)
    {
        m_orderedSorters = sorters();
        std::stable_sort(m_orderedSorters.begin(), m_orderedSorters.end(),
                         [](const Sorter *a, const Sorter *b) { return a->priority() > b->priority(); });
        m_sorterOrderStale = false;
    }
    return m_orderedSorters;
}

void QQmlSortFilterProxyModel::onFilterAppended(Filter *filter)
{
    connect(filter, &Filter::invalidated, this, &QQmlSortFilterProxyModel::queueInvalidateFilter);
    queueInvalidateFilter();
}

void QQmlSortFilterProxyModel::onFilterRemoved(Filter *filter)
{
    Q_UNUSED(filter);
    queueInvalidateFilter();
}

void QQmlSortFilterProxyModel::onFiltersCleared()
{
    queueInvalidateFilter();
}

void QQmlSortFilterProxyModel::onSorterAppended(Sorter *sorter)
{
    m_sorterOrderStale = true;
    connect(sorter, &Sorter::invalidated, this, &QQmlSortFilterProxyModel::queueInvalidate);
    connect(sorter, &Sorter::priorityChanged, this, [this] { m_sorterOrderStale = true; });
    queueInvalidate();
}

void QQmlSortFilterProxyModel::onSorterRemoved(Sorter *sorter)
{
    Q_UNUSED(sorter);
    m_sorterOrderStale = true;
    queueInvalidate();
}

void QQmlSortFilterProxyModel::onSortersCleared()
{
    m_sorterOrderStale = true;
    queueInvalidate();
}

void QQmlSortFilterProxyModel::onProxyRoleAppended(ProxyRole *proxyRole)
{
    beginResetModel();
    connect(proxyRole, &ProxyRole::invalidated, this, &QQmlSortFilterProxyModel::queueInvalidateProxyRoles);
    connect(proxyRole, &ProxyRole::namesAboutToBeChanged, this, &QQmlSortFilterProxyModel::beginResetModel);
    connect(proxyRole, &ProxyRole::namesChanged, this, &QQmlSortFilterProxyModel::endResetModel);
    endResetModel();
}

void QQmlSortFilterProxyModel::onProxyRoleRemoved(ProxyRole *proxyRole)
{
    Q_UNUSED(proxyRole);
    beginResetModel();
    endResetModel();
}

void QQmlSortFilterProxyModel::onProxyRolesCleared()
{
    beginResetModel();
    endResetModel();
}

void QQmlSortFilterProxyModel::queueInvalidateFilter()
{
    if (!m_delayed)
    {
        invalidateFilter();
        return;
    }
    if (m_filterInvalidationQueued || m_invalidationQueued)
        return;
    m_filterInvalidationQueued = true;
    QMetaObject::invokeMethod(this, "invalidateFilter", Qt::QueuedConnection);
}

void QQmlSortFilterProxyModel::invalidateFilter()
{
    m_filterInvalidationQueued = false;
    if (m_completed && !m_invalidationQueued)
        QSortFilterProxyModel::invalidateFilter();
}

void QQmlSortFilterProxyModel::queueInvalidate()
{
    if (!m_delayed)
    {
        invalidate();
        return;
    }
    if (m_invalidationQueued)
        return;
    m_invalidationQueued = true;
    QMetaObject::invokeMethod(this, "runQueuedInvalidate", Qt::QueuedConnection);
}

void QQmlSortFilterProxyModel::runQueuedInvalidate()
{
    if (m_invalidationQueued)
        invalidate();
}

void QQmlSortFilterProxyModel::invalidate()
{
    m_invalidationQueued = false;
    if (!m_completed)
        return;
    // Rows that leave or enter the filter are removed and inserted; the rest are re-sorted as moves.
    QSortFilterProxyModel::invalidateFilter();
    resortKeepingViews();
}

QList<int> QQmlSortFilterProxyModel::proxyOrder() const
{
    const int rows = rowCount();
    QList<int> order;
    order.reserve(rows);
    for (int i = 0; i < rows; ++i)
        order.append(QSortFilterProxyModel::mapToSource(index(i, 0)).row());
    return order;
}

void QQmlSortFilterProxyModel::resortKeepingViews()
{
    if (!sourceModel() || rowCount() < 2)
        return;
    const QList<int> before = proxyOrder();
    QList<int> wanted = before;
    const QAbstractItemModel *source = sourceModel();
    // One index per row shown, made once for all the comparisons.
    QList<QModelIndex> sourceIndexes(source->rowCount());
    for (int row : before)
        sourceIndexes[row] = source->index(row, 0);
    std::stable_sort(wanted.begin(), wanted.end(), [this, &sourceIndexes](int left, int right) {
        return lessThan(sourceIndexes.at(left), sourceIndexes.at(right));
    });
    if (wanted == before)
        return;
    // The base class takes the new order by ranks, which costs integer comparisons only, and
    // without telling the views: they hear of it as moves.
    m_sortRanks = PositionsOf(wanted, source->rowCount());
    {
        const QSignalBlocker blocker(this);
        if (dynamicSortFilter())
            QSortFilterProxyModel::sort(-1);
        QSortFilterProxyModel::sort(0);
    }
    m_sortRanks.clear();
    // Sorted by the ranks, the proxy holds the wanted order.
    reportOrderChange(before, wanted);
}

void QQmlSortFilterProxyModel::reportOrderChange(const QList<int> &before, const QList<int> &after)
{
    if (after == before || !sourceModel())
        return;
    const int sourceRows = sourceModel()->rowCount();
    const QList<int> beforePositions = PositionsOf(before, sourceRows);
    const QList<int> afterPositions = PositionsOf(after, sourceRows);

    // The persistent indexes go back to where the views still have their rows, so that the
    // notifications below carry them along with the rows.
    const QModelIndexList persistent = persistentIndexList();
    QModelIndexList viewed;
    viewed.reserve(persistent.size());
    for (const QModelIndex &index : persistent)
    {
        const int row = beforePositions.value(after.value(index.row(), -1), -1);
        viewed.append(row < 0 ? index : createIndex(row, index.column(), index.internalPointer()));
    }
    changePersistentIndexList(persistent, viewed);

    QList<int> shown = before;
    // Rows the views have that are gone, from the last up.
    for (int i = int(shown.size()) - 1; i >= 0; --i)
    {
        if (afterPositions.value(shown.at(i), -1) >= 0)
            continue;
        int first = i;
        while (first > 0 && afterPositions.value(shown.at(first - 1), -1) < 0)
            --first;
        beginRemoveRows(QModelIndex(), first, i);
        shown.remove(first, i - first + 1);
        endRemoveRows();
        i = first;
    }

    // The rows that stay: one longest run already in the new order stays put; every other row
    // moves right behind the row that precedes it in the new order, taken in that order.
    QList<int> keys;
    keys.reserve(shown.size());
    for (int row : std::as_const(shown))
        keys.append(afterPositions.at(row));
    const QList<bool> staying = LongestRisingRun(keys);
    QList<bool> settled(sourceRows, false);
    for (int i = 0; i < shown.size(); ++i)
        settled[shown.at(i)] = staying.at(i);
    // Where each row stands in what the views have, kept up to date move by move.
    QList<int> shownPositions = PositionsOf(shown, sourceRows);
    int previous = -1;
    for (int row : after)
    {
        if (beforePositions.at(row) < 0)
            continue;
        if (!settled.at(row))
        {
            const int from = shownPositions.at(row);
            const int to = previous < 0 ? 0 : shownPositions.at(previous) + 1;
            if (to != from && to != from + 1)
            {
                beginMoveRows(QModelIndex(), from, from, QModelIndex(), to);
                const int destination = from < to ? to - 1 : to;
                shown.move(from, destination);
                for (int i = std::min(from, destination); i <= std::max(from, destination); ++i)
                    shownPositions[shown.at(i)] = i;
                endMoveRows();
            }
            settled[row] = true;
        }
        previous = row;
    }

    // Rows new to the views, from the first down.
    for (int i = 0; i < after.size(); ++i)
    {
        if (beforePositions.at(after.at(i)) >= 0)
            continue;
        int last = i;
        while (last + 1 < after.size() && beforePositions.at(after.at(last + 1)) < 0)
            ++last;
        beginInsertRows(QModelIndex(), i, last);
        for (int k = i; k <= last; ++k)
            shown.insert(k, after.at(k));
        endInsertRows();
        i = last;
    }
    if (shown != after)
        qWarning() << "The views were told of another order than the proxy model holds";
}

void QQmlSortFilterProxyModel::onSourceRowsAboutToBeMoved(const QModelIndex &sourceParent, int sourceStart,
                                                          int sourceEnd, const QModelIndex &destinationParent,
                                                          int destinationRow)
{
    if (sourceParent.isValid() || destinationParent.isValid() || m_sourceMoveInProgress)
        return;
    // The base class answers a source move with a layout change, which the views take as a reset.
    // The order the views have is kept under the rows' new numbers, and the change is told as moves.
    const int moved = sourceEnd - sourceStart + 1;
    QList<int> order = proxyOrder();
    for (int &row : order)
    {
        if (row >= sourceStart && row <= sourceEnd)
            row += destinationRow > sourceEnd ? destinationRow - sourceEnd - 1 : destinationRow - sourceStart;
        else if (destinationRow > sourceEnd && row > sourceEnd && row < destinationRow)
            row -= moved;
        else if (destinationRow < sourceStart && row >= destinationRow && row < sourceStart)
            row += moved;
    }
    m_orderBeforeSourceMove = order;
    m_sourceMoveInProgress = true;
    blockSignals(true);
}

void QQmlSortFilterProxyModel::onSourceRowsMoved()
{
    if (m_sourceMoveInProgress)
    {
        m_sourceMoveInProgress = false;
        blockSignals(false);
        reportOrderChange(std::exchange(m_orderBeforeSourceMove, {}), proxyOrder());
    }
    onSourceChanged();
}

void QQmlSortFilterProxyModel::updateRoleNames()
{
    if (!sourceModel())
        return;
    m_roleNames = sourceModel()->roleNames();
    m_proxyRoleMap.clear();
    m_proxyRoleNumbers.clear();
    int role = -1;
    if (!m_roleNames.isEmpty())
        role = *std::max_element(m_roleNames.keyBegin(), m_roleNames.keyEnd());
    for (ProxyRole *proxyRole : proxyRoles())
    {
        for (const QString &name : proxyRole->names())
        {
            ++role;
            m_roleNames.insert(role, name.toUtf8());
            m_proxyRoleMap.insert(role, {proxyRole, name});
            m_proxyRoleNumbers.append(role);
        }
    }
}

void QQmlSortFilterProxyModel::updateFilterRole()
{
    const QList<int> roles = roleNames().keys(m_filterRoleName.toUtf8());
    if (!roles.isEmpty())
        setFilterRole(roles.first());
}

void QQmlSortFilterProxyModel::updateSortRole()
{
    const QList<int> roles = roleNames().keys(m_sortRoleName.toUtf8());
    if (!roles.isEmpty())
    {
        setSortRole(roles.first());
        queueInvalidate();
    }
}

void QQmlSortFilterProxyModel::updateRoles()
{
    updateFilterRole();
    updateSortRole();
}

void QQmlSortFilterProxyModel::initRoles()
{
    disconnect(m_initRolesConnection);
    m_initRolesConnection = {};
    resetInternalData();
    updateRoles();
}

void QQmlSortFilterProxyModel::onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                             const QList<int> &roles)
{
    if (!roles.isEmpty() && !m_proxyRoleNumbers.isEmpty() && roles != m_proxyRoleNumbers)
        emit dataChanged(topLeft, bottomRight, m_proxyRoleNumbers);
}

void QQmlSortFilterProxyModel::queueInvalidateProxyRoles()
{
    queueInvalidate();
    if (!m_delayed)
    {
        invalidateProxyRoles();
        return;
    }
    if (m_proxyRoleInvalidationQueued)
        return;
    m_proxyRoleInvalidationQueued = true;
    QMetaObject::invokeMethod(this, "invalidateProxyRoles", Qt::QueuedConnection);
}

void QQmlSortFilterProxyModel::invalidateProxyRoles()
{
    m_proxyRoleInvalidationQueued = false;
    if (m_completed && rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), m_proxyRoleNumbers);
}

void registerQQmlSortFilterProxyModelTypes()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    qmlRegisterType<QQmlSortFilterProxyModel>("SortFilterProxyModel", 0, 2, "SortFilterProxyModel");
}

namespace
{
const bool s_preRoutineAdded = [] {
    qAddPreRoutine(registerQQmlSortFilterProxyModelTypes);
    return true;
}();
} // namespace
} // namespace qqsfpm
