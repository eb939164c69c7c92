#include "QQmlSortFilterProxyModel.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QtQml/qqmldebug.h>

#include <algorithm>

namespace qqsfpm
{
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
    invalidate();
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
    if (model)
    {
        m_sourceConnections = {
            connect(model, &QAbstractItemModel::dataChanged, this, &QQmlSortFilterProxyModel::onSourceChanged),
            connect(model, &QAbstractItemModel::rowsInserted, this, &QQmlSortFilterProxyModel::onSourceChanged),
            connect(model, &QAbstractItemModel::rowsMoved, this, &QQmlSortFilterProxyModel::onSourceChanged)};
    }
    QSortFilterProxyModel::setSourceModel(model);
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
    QMetaObject::invokeMethod(this, "invalidate", Qt::QueuedConnection);
}

void QQmlSortFilterProxyModel::invalidate()
{
    m_invalidationQueued = false;
    if (m_completed)
        QSortFilterProxyModel::invalidate();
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
