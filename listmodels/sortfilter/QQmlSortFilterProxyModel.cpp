/*
 * Shows the top level of a source model filtered, sorted and extended with computed roles.
 * `m_rows` holds the source row behind each proxy row; source signals and changed settings work
 * out a new such list and hand it to `showRows`, which turns the difference into model signals.
 * `m_proxyRows` is the inverse map, rebuilt on demand, so code that changes `m_rows` must also see
 * to `m_proxyRowsStale`. Before `componentComplete` rows pass unfiltered and compare by source
 * row. With `m_delayed`, invalidations gather into one queued pass.
 */
#include "QQmlSortFilterProxyModel.h"

#include "OrderChange.h"
#include "QmlModuleRegistration.h"
#include "RoleFilter.h"
#include "RoleSorter.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QtQml/qqmldebug.h>

#include <algorithm>
#include <cmath>

namespace qqsfpm
{
namespace
{
/// Whether the left value goes before the right one, as a QSortFilterProxyModel orders its sort
/// role: strings by text, other comparable values by value, the rest by their text.
bool VariantLessThan(const QVariant &left, const QVariant &right, Qt::CaseSensitivity sensitivity,
                     bool localeAware)
{
    // With `localeAware` set, `sensitivity` has no say: the locale's collation decides alone.
    const auto textLess = [&](const QString &l, const QString &r) {
        return localeAware ? QString::localeAwareCompare(l, r) < 0 : QString::compare(l, r, sensitivity) < 0;
    };
    if (left.userType() == QMetaType::QString && right.userType() == QMetaType::QString)
        return textLess(left.toString(), right.toString());
    // An invalid value goes before a valid one and two invalid ones tie, so rows without the sort
    // role gather at the front of an ascending sort.
    if (!left.isValid() || !right.isValid())
        return !left.isValid() && right.isValid();
    // The integers 2 and 10 compare as numbers here, so 2 goes first. As strings they were caught
    // above, and in a plain text comparison "10" goes before "2".
    const QPartialOrdering order = QVariant::compare(left, right);
    if (order == QPartialOrdering::Less)
        return true;
    // Equivalent and Greater both mean "not before". Only a pair that `QVariant` cannot order goes
    // on to the comparison by text.
    if (order != QPartialOrdering::Unordered)
        return false;
    return textLess(left.toString(), right.toString());
}
} // namespace

QQmlSortFilterProxyModel::QQmlSortFilterProxyModel(QObject *parent) : QAbstractProxyModel(parent)
{
    // The model listens to its own signals. A new source or a reset can give a role name another
    // number, so the names are resolved again. This is connected before `countChanged`, and slots
    // run in the order they were connected, so on a reset the roles are resolved before the count
    // is announced.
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
    // The call above covers only this model's signals to itself. The source's signals come over
    // connections of their own, and the source may live longer than the proxy.
    for (const auto &connection : std::as_const(m_sourceConnections))
        disconnect(connection);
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
    emit delayedChanged();
}

// The old sensitivity and the pattern comparison must be taken before the assignment, since both
// are read from `m_filterExpression`. The rows are filtered again before any signal goes out, and
// each signal is sent only if its part changed.
void QQmlSortFilterProxyModel::setFilterRegularExpression(const QRegularExpression &expression)
{
    if (m_filterExpression == expression)
        return;
    const Qt::CaseSensitivity sensitivity = filterCaseSensitivity();
    const bool patternChanged = m_filterExpression.pattern() != expression.pattern();
    m_filterExpression = expression;
    invalidateFilter();
    if (sensitivity != filterCaseSensitivity())
        emit filterCaseSensitivityChanged(filterCaseSensitivity());
    if (patternChanged)
        emit filterPatternChanged();
}

// Replaces only the pattern and keeps the options, so a case-insensitive filter stays one. The
// wildcard and fixed-string setters convert their text and end here as well.
void QQmlSortFilterProxyModel::setFilterRegularExpression(const QString &pattern)
{
    QRegularExpression expression = m_filterExpression;
    expression.setPattern(pattern);
    setFilterRegularExpression(expression);
}

// The conversion is unanchored, so the wildcard may match any part of a value, in line with the
// search in `patternAcceptsRow`.
void QQmlSortFilterProxyModel::setFilterWildcard(const QString &pattern)
{
    setFilterRegularExpression(
        QRegularExpression::wildcardToRegularExpression(pattern, QRegularExpression::UnanchoredWildcardConversion));
}

// Escaped, the pattern "a.b" matches a literal dot and not "axb". It is still searched for
// anywhere in the value, not compared with the whole of it.
void QQmlSortFilterProxyModel::setFilterFixedString(const QString &pattern)
{
    setFilterRegularExpression(QRegularExpression::escape(pattern));
}

void QQmlSortFilterProxyModel::setFilterKeyColumn(int column)
{
    if (m_filterKeyColumn == column)
        return;
    m_filterKeyColumn = column;
    invalidateFilter();
}

void QQmlSortFilterProxyModel::setDynamicSortFilter(bool enable)
{
    if (m_dynamicSortFilter == enable)
        return;
    m_dynamicSortFilter = enable;
    // Turned on, the rows follow their data again.
    if (enable)
        queueInvalidate();
    emit dynamicSortFilterChanged(enable);
}

// The sensitivity has no field of its own. It is an option of the expression, which is why setting
// a new expression can change it too.
Qt::CaseSensitivity QQmlSortFilterProxyModel::filterCaseSensitivity() const
{
    return m_filterExpression.patternOptions() & QRegularExpression::CaseInsensitiveOption ? Qt::CaseInsensitive
                                                                                           : Qt::CaseSensitive;
}

void QQmlSortFilterProxyModel::setFilterCaseSensitivity(Qt::CaseSensitivity sensitivity)
{
    if (filterCaseSensitivity() == sensitivity)
        return;
    QRegularExpression::PatternOptions options = m_filterExpression.patternOptions();
    options.setFlag(QRegularExpression::CaseInsensitiveOption, sensitivity == Qt::CaseInsensitive);
    m_filterExpression.setPatternOptions(options);
    invalidateFilter();
    emit filterCaseSensitivityChanged(sensitivity);
}

// The sort settings go through `queueInvalidate`: with `m_delayed`, several of them set in a row
// cost one sort.
void QQmlSortFilterProxyModel::setSortCaseSensitivity(Qt::CaseSensitivity sensitivity)
{
    if (m_sortCaseSensitivity == sensitivity)
        return;
    m_sortCaseSensitivity = sensitivity;
    queueInvalidate();
    emit sortCaseSensitivityChanged(sensitivity);
}

void QQmlSortFilterProxyModel::setSortLocaleAware(bool on)
{
    if (m_sortLocaleAware == on)
        return;
    m_sortLocaleAware = on;
    queueInvalidate();
    emit sortLocaleAwareChanged(on);
}

void QQmlSortFilterProxyModel::setSortRole(int role)
{
    if (m_sortRole == role)
        return;
    m_sortRole = role;
    queueInvalidate();
    emit sortRoleChanged(role);
}

// Unlike the sort settings, this one filters again at once even when delayed. Only when a full
// pass is already queued does `invalidateFilter` leave the work to that pass.
void QQmlSortFilterProxyModel::setFilterRole(int role)
{
    if (m_filterRole == role)
        return;
    m_filterRole = role;
    invalidateFilter();
    emit filterRoleChanged(role);
}

// While the order is held, `invalidate` and `sourceRowsChanged` go on filtering but note the
// wanted sort in `m_resortHeld`. The release turns that note into one queued pass, even with
// `m_delayed` off, and does not queue a second one beside a pass already waiting.
void QQmlSortFilterProxyModel::setOrderHeld(bool held)
{
    if (m_orderHeld == held)
        return;
    m_orderHeld = held;
    // Let go, the rows take the order asked for meanwhile, in the next pass: the input that ended the
    // hold (a click's release) is handled first, on the rows it was aimed at.
    if (!held && m_resortHeld)
    {
        m_resortHeld = false;
        if (!m_invalidationQueued)
        {
            m_invalidationQueued = true;
            QMetaObject::invokeMethod(this, "runQueuedInvalidate", Qt::QueuedConnection);
        }
    }
    emit orderHeldChanged();
}

// Only the sign of `column` matters to the order. A negative one makes `goesBefore` compare source
// row numbers; with any other, the sort role and the sorters decide, whichever column was named.
void QQmlSortFilterProxyModel::sort(int column, Qt::SortOrder order)
{
    if (m_sortColumn == column && m_sortOrder == order)
        return;
    m_sortColumn = column;
    m_sortOrder = order;
    queueInvalidate();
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
}

// An invalid variant switches this filter off. With a valid one a row must hold an equal value in
// the filter role.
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

// Turns only the comparison by the named sort role. The sorters' results are used as they come,
// whereas `m_sortOrder` turns the whole order.
void QQmlSortFilterProxyModel::setAscendingSortOrder(bool ascendingSortOrder)
{
    if (m_ascendingSortOrder == ascendingSortOrder)
        return;
    m_ascendingSortOrder = ascendingSortOrder;
    emit ascendingSortOrderChanged();
    queueInvalidate();
}

void QQmlSortFilterProxyModel::classBegin() {}

// `m_completed` has to be set before the pass at the end: until then `filterAcceptsRow` accepts
// each row and `invalidate` returns at once, so settings made while QML builds the object cost no
// passes. The filters, sorters and roles get their completion call before they are asked about
// rows in that pass.
void QQmlSortFilterProxyModel::componentComplete()
{
    m_completed = true;
    for (Filter *filter : filters())
        filter->proxyModelCompleted(*this);
    for (Sorter *sorter : sorters())
        sorter->proxyModelCompleted(*this);
    for (ProxyRole *proxyRole : proxyRoles())
        proxyRole->proxyModelCompleted(*this);
    // Sorted from now on, ascending; the rows are filtered and sorted once, now, whatever the
    // delayed flag says, and an invalidation queued before this has nothing left to do.
    m_sortColumn = 0;
    m_sortOrder = Qt::AscendingOrder;
    m_invalidationQueued = false;
    m_filterInvalidationQueued = false;
    if (sourceModel())
        showWholeOrder();
}

// Proxy roles are looked up first. Their numbers lie above the source's, see `updateRoleNames`, so
// a source role is not hidden by one. The name is stored with the role object because one object
// may announce several names.
QVariant QQmlSortFilterProxyModel::sourceData(const QModelIndex &sourceIndex, int role) const
{
    const auto found = m_proxyRoleMap.constFind(role);
    if (found != m_proxyRoleMap.cend())
        return found->first->roleData(sourceIndex, *this, found->second);
    if (!sourceModel())
        return QVariant();
    return sourceModel()->data(sourceIndex, role);
}

// Searches the role table on each call, so the overload with a number suits loops better. A name
// that is not found falls back to role 0, which is `Qt::DisplayRole`, whereas `roleForName` gives
// -1.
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

// An index carries nothing but row and column. After `m_rows` changes, a plain index that was kept
// names whatever row stands there now; only persistent indexes follow their row.
QModelIndex QQmlSortFilterProxyModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || row >= m_rows.size() || column < 0 || column >= columnCount())
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex QQmlSortFilterProxyModel::parent(const QModelIndex &child) const
{
    Q_UNUSED(child);
    return QModelIndex();
}

QModelIndex QQmlSortFilterProxyModel::sibling(int row, int column, const QModelIndex &index) const
{
    if (!index.isValid())
        return QModelIndex();
    return this->index(row, column);
}

int QQmlSortFilterProxyModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int QQmlSortFilterProxyModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !sourceModel())
        return 0;
    return sourceModel()->columnCount();
}

bool QQmlSortFilterProxyModel::hasChildren(const QModelIndex &parent) const
{
    return !parent.isValid() && !m_rows.isEmpty() && columnCount() > 0;
}

// `m_roleNames` is empty until `updateRoleNames` fills it, for instance midway through
// `setSourceModel`. Meanwhile the source's own names stand in, without the proxy roles.
QHash<int, QByteArray> QQmlSortFilterProxyModel::roleNames() const
{
    if (!m_roleNames.isEmpty())
        return m_roleNames;
    if (sourceModel())
        return sourceModel()->roleNames();
    return {};
}

// The old connections are cut and the state of the old source is emptied before the base class
// swaps the model, because the swap emits `sourceModelChanged` and so runs `updateRoles` on this
// object. `m_resetting` keeps an invalidation raised on the way from working on rows that are not
// ready.
void QQmlSortFilterProxyModel::setSourceModel(QAbstractItemModel *model)
{
    if (model == sourceModel())
        return;
    beginResetModel();
    m_resetting = true;
    for (const auto &connection : std::as_const(m_sourceConnections))
        disconnect(connection);
    m_sourceConnections.clear();
    m_rows.clear();
    m_rowsBeforeLayoutChange.clear();
    m_indexesBeforeLayoutChange.clear();
    m_cellsBeforeLayoutChange.clear();
    m_proxyRowsStale = true;
    m_sourceRowCount = 0;
    // A source that has no role names yet gets them read when its first rows arrive.
    m_rolesPending = model && model->roleNames().isEmpty();
    // The role table is the new model's from here on; it is made whole when the reset ends.
    m_roleNames.clear();
    m_proxyRoleMap.clear();
    m_proxyRoleNumbers.clear();
    QAbstractProxyModel::setSourceModel(model);
    if (model)
    {
        m_sourceConnections = {
            connect(model, &QAbstractItemModel::dataChanged, this, &QQmlSortFilterProxyModel::onSourceDataChanged),
            connect(model, &QAbstractItemModel::rowsInserted, this, &QQmlSortFilterProxyModel::onSourceRowsInserted),
            connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                    &QQmlSortFilterProxyModel::onSourceRowsAboutToBeRemoved),
            connect(model, &QAbstractItemModel::rowsRemoved, this, &QQmlSortFilterProxyModel::onSourceRowsRemoved),
            connect(model, &QAbstractItemModel::rowsMoved, this, &QQmlSortFilterProxyModel::onSourceRowsMoved),
            connect(model, &QAbstractItemModel::modelAboutToBeReset, this,
                    &QQmlSortFilterProxyModel::onSourceAboutToBeReset),
            connect(model, &QAbstractItemModel::modelReset, this, &QQmlSortFilterProxyModel::onSourceReset),
            connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this,
                    &QQmlSortFilterProxyModel::onSourceLayoutAboutToBeChanged),
            connect(model, &QAbstractItemModel::layoutChanged, this, &QQmlSortFilterProxyModel::onSourceLayoutChanged),
            connect(model, &QAbstractItemModel::columnsAboutToBeInserted, this,
                    [this](const QModelIndex &parent, int first, int last) {
                        // Columns are neither hidden nor reordered, so column changes pass through
                        // with their numbers unchanged. Changes below the top level are ignored,
                        // as the proxy shows only that level.
                        if (!parent.isValid())
                            beginInsertColumns(QModelIndex(), first, last);
                    }),
            connect(model, &QAbstractItemModel::columnsInserted, this,
                    [this](const QModelIndex &parent) {
                        if (!parent.isValid())
                            endInsertColumns();
                    }),
            connect(model, &QAbstractItemModel::columnsAboutToBeRemoved, this,
                    [this](const QModelIndex &parent, int first, int last) {
                        if (!parent.isValid())
                            beginRemoveColumns(QModelIndex(), first, last);
                    }),
            connect(model, &QAbstractItemModel::columnsRemoved, this,
                    [this](const QModelIndex &parent) {
                        if (!parent.isValid())
                            endRemoveColumns();
                    }),
            connect(model, &QAbstractItemModel::columnsAboutToBeMoved, this,
                    [this](const QModelIndex &parent, int first, int last, const QModelIndex &destination, int to) {
                        if (!parent.isValid() && !destination.isValid())
                            beginMoveColumns(QModelIndex(), first, last, QModelIndex(), to);
                    }),
            connect(model, &QAbstractItemModel::columnsMoved, this,
                    [this](const QModelIndex &parent, int, int, const QModelIndex &destination) {
                        if (!parent.isValid() && !destination.isValid())
                            endMoveColumns();
                    }),
            connect(model, &QObject::destroyed, this, &QQmlSortFilterProxyModel::onSourceDestroyed)};
        // The count and the role table must be in place before `wholeOrder`, which sizes its lists
        // by the count and runs filters and sorters that may read roles by name or number.
        m_sourceRowCount = model->rowCount();
        updateRoleNames();
        m_rows = wholeOrder();
    }
    m_rowsOutOfOrder = false;
    m_resetting = false;
    endResetModel();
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

// A row out of range still gives a map with all the role names as keys; the values are then asked
// for with an invalid index.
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

// With `m_rows` {4, 1, 7}, proxy row 2 is source row 7; the column stays the same. The test
// against the size catches a plain index kept from before the list became shorter.
QModelIndex QQmlSortFilterProxyModel::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!sourceModel() || !proxyIndex.isValid() || proxyIndex.model() != this || proxyIndex.row() >= m_rows.size())
        return QModelIndex();
    return sourceModel()->index(m_rows.at(proxyIndex.row()), proxyIndex.column());
}

int QQmlSortFilterProxyModel::mapToSource(int proxyRow) const
{
    const QModelIndex sourceIndex = mapToSource(index(proxyRow, 0));
    return sourceIndex.isValid() ? sourceIndex.row() : -1;
}

// Gives an invalid index for a row that is filtered out, for a nested source index and for an
// index of another model. With `m_rows` {4, 1, 7}, source row 7 maps to proxy row 2 and source row
// 5 to none.
QModelIndex QQmlSortFilterProxyModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceModel() || !sourceIndex.isValid() || sourceIndex.model() != sourceModel() ||
        sourceIndex.parent().isValid())
        return QModelIndex();
    const int row = proxyRows().value(sourceIndex.row(), -1);
    return row < 0 ? QModelIndex() : index(row, sourceIndex.column());
}

int QQmlSortFilterProxyModel::mapFromSource(int sourceRow) const
{
    if (!sourceModel())
        return -1;
    const QModelIndex proxyIndex = mapFromSource(sourceModel()->index(sourceRow, 0));
    return proxyIndex.isValid() ? proxyIndex.row() : -1;
}

// Qt calls this inside `endResetModel`, before `modelReset` goes out. The role table is thus
// complete when the views, and `updateRoles`, hear of the reset.
void QQmlSortFilterProxyModel::resetInternalData()
{
    QAbstractProxyModel::resetInternalData();
    updateRoleNames();
}

// A row shows only if the exact value, the pattern and each `Filter` accept it. The first refusal
// ends the check, so a filter must not count on being asked about each row.
bool QQmlSortFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (!m_completed)
        return true;
    const QModelIndex sourceIndex = sourceModel()->index(sourceRow, 0, sourceParent);
    if (m_filterValue.isValid() && m_filterValue != sourceModel()->data(sourceIndex, filterRole()))
        return false;
    if (!patternAcceptsRow(sourceRow))
        return false;
    for (Filter *filter : filters())
    {
        if (!filter->filterAcceptsRow(sourceIndex, *this))
            return false;
    }
    return true;
}

// With a negative key column a match in one column is enough. A key column that the source does
// not have accepts the row, so such a setting does not empty the list.
bool QQmlSortFilterProxyModel::patternAcceptsRow(int sourceRow) const
{
    if (m_filterExpression.pattern().isEmpty())
        return true;
    const QAbstractItemModel *source = sourceModel();
    const int columns = source->columnCount();
    if (m_filterKeyColumn < 0)
    {
        for (int column = 0; column < columns; ++column)
        {
            if (source->index(sourceRow, column).data(m_filterRole).toString().contains(m_filterExpression))
                return true;
        }
        return false;
    }
    if (m_filterKeyColumn >= columns)
        return true;
    return source->index(sourceRow, m_filterKeyColumn).data(m_filterRole).toString().contains(m_filterExpression);
}

bool QQmlSortFilterProxyModel::sortRoleLessThan(const QModelIndex &sourceLeft, const QModelIndex &sourceRight) const
{
    return VariantLessThan(sourceLeft.data(m_sortRole), sourceRight.data(m_sortRole), m_sortCaseSensitivity,
                           m_sortLocaleAware);
}

// Decides in stages: the named sort role, then the enabled sorters by falling priority, then the
// source row. The last stage gives rows that tie in everything else a fixed order, so that
// repeated sorts and single placements agree about them.
bool QQmlSortFilterProxyModel::lessThan(const QModelIndex &sourceLeft, const QModelIndex &sourceRight) const
{
    if (!m_completed)
        return sourceLeft.row() < sourceRight.row();
    if (!m_sortRoleName.isEmpty())
    {
        // Both directions are asked because "not less" alone could also be a tie, which has to go
        // on to the sorters. Descending with values 3 and 5: for (3, 5) the first test holds and
        // gives false; for (5, 3) the second holds and gives true, so 5 goes first.
        if (sortRoleLessThan(sourceLeft, sourceRight))
            return m_ascendingSortOrder;
        if (sortRoleLessThan(sourceRight, sourceLeft))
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

// Descending order swaps the operands and does not negate the result. Negated, a row would go
// before itself, which breaks the strict ordering the standard sort and search functions require.
// The swap turns the tie-break by source row as well.
bool QQmlSortFilterProxyModel::goesBefore(const QModelIndex &sourceLeft, const QModelIndex &sourceRight) const
{
    if (m_sortColumn < 0)
        return m_sortOrder == Qt::AscendingOrder ? sourceLeft.row() < sourceRight.row()
                                                 : sourceRight.row() < sourceLeft.row();
    return m_sortOrder == Qt::AscendingOrder ? lessThan(sourceLeft, sourceRight) : lessThan(sourceRight, sourceLeft);
}

// The sorted list is kept until a sorter comes, goes or changes its priority. The sort is stable,
// so equal priorities keep the order of the sorter list: priorities 1, 3, 1 give the second
// sorter, then the first, then the third.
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
    // This must come before `queueInvalidate`, which without a delay sorts at once and would use
    // the old list of sorters.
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

// Roles that come or go change `roleNames`, so the change is wrapped in a reset. The table itself
// is rebuilt within `endResetModel`, through `resetInternalData`. Later changes of a role's names
// use the same bracket, so `namesAboutToBeChanged` and `namesChanged` must come in pairs.
void QQmlSortFilterProxyModel::onProxyRoleAppended(ProxyRole *proxyRole)
{
    beginResetModel();
    connect(proxyRole, &ProxyRole::invalidated, this, &QQmlSortFilterProxyModel::queueInvalidateProxyRoles);
    connect(proxyRole, &ProxyRole::namesAboutToBeChanged, this, &QQmlSortFilterProxyModel::beginResetModel);
    connect(proxyRole, &ProxyRole::namesChanged, this, &QQmlSortFilterProxyModel::endRolesReset);
    endRolesReset();
}

void QQmlSortFilterProxyModel::onProxyRoleRemoved(ProxyRole *proxyRole)
{
    Q_UNUSED(proxyRole);
    beginResetModel();
    endRolesReset();
}

void QQmlSortFilterProxyModel::onProxyRolesCleared()
{
    beginResetModel();
    endRolesReset();
}

void QQmlSortFilterProxyModel::endRolesReset()
{
    endResetModel();
    // A sorter or filter may read a role that came or went.
    queueInvalidate();
}

// When delayed, one queued call serves all requests made before it runs. A full invalidation that
// is already queued filters too, so no separate filter pass is added to it.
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

// Does nothing before completion, during a reset of the source, without a source, or while a full
// pass is queued. In that last case the rows are left for the pass to filter and sort together.
void QQmlSortFilterProxyModel::invalidateFilter()
{
    m_filterInvalidationQueued = false;
    if (m_completed && !m_invalidationQueued && !m_resetting && sourceModel())
        showRows(orderFilteredAgain());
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

// A queued call cannot be taken back. If `invalidate` or `componentComplete` has done the work
// meanwhile, the flag is down and the late call does nothing.
void QQmlSortFilterProxyModel::runQueuedInvalidate()
{
    if (m_invalidationQueued)
        invalidate();
}

void QQmlSortFilterProxyModel::invalidate()
{
    m_invalidationQueued = false;
    if (!m_completed || m_resetting || !sourceModel())
        return;
    if (m_orderHeld)
    {
        // The filters still decide which rows show; the order waits for the hold to end.
        m_rowsOutOfOrder = true;
        m_resortHeld = true;
        // `m_rowsOutOfOrder` has to be set before this call: `placeRows` asks `inOrder`, which
        // would otherwise allow a binary search of rows that are no longer sorted.
        showRows(orderFilteredAgain());
        return;
    }
    showWholeOrder();
}

// Apart from the resets, this is where the rows count as sorted again: the complete order was
// worked out anew, so later changes may use the quick placement in `placeRows`.
void QQmlSortFilterProxyModel::showWholeOrder()
{
    showRows(wholeOrder());
    m_rowsOutOfOrder = false;
}

// Entry i is the index of source row i. Built once for a sort, the list spares each comparison two
// calls to the source.
QList<QModelIndex> QQmlSortFilterProxyModel::sourceIndexes() const
{
    QList<QModelIndex> indexes;
    indexes.reserve(m_sourceRowCount);
    for (int row = 0; row < m_sourceRowCount; ++row)
        indexes.append(sourceModel()->index(row, 0));
    return indexes;
}

// `rows` holds source row numbers, which also serve as positions in `indexes`; that list must
// therefore cover the whole source and not just `rows`. Disabled sorters get `beginSort` and
// `endSort` as well, though `lessThan` skips them.
void QQmlSortFilterProxyModel::sortRows(QList<int> &rows, const QList<QModelIndex> &indexes) const
{
    // The rows come in the order they had, so a re-sort of a nearly sorted list costs few comparisons.
    // The sorters read each row's value once in it.
    const QList<Sorter *> &sorting = orderedSorters();
    for (Sorter *sorter : sorting)
        sorter->beginSort(*this, m_sourceRowCount);
    std::stable_sort(rows.begin(), rows.end(),
                     [this, &indexes](int left, int right) { return goesBefore(indexes.at(left), indexes.at(right)); });
    for (Sorter *sorter : sorting)
        sorter->endSort();
}

// Filters each source row and sorts those accepted. The list to sort begins with the rows shown
// now, in their present order, followed by the newcomers in source order: with `m_rows` {2, 0} and
// rows 0 to 2 accepted it is {2, 0, 1}. The entries of `m_rows` must lie below `m_sourceRowCount`,
// as they index the lists here.
QList<int> QQmlSortFilterProxyModel::wholeOrder() const
{
    QList<int> order;
    if (!sourceModel())
        return order;
    QList<bool> accepted(m_sourceRowCount, false);
    for (int row = 0; row < m_sourceRowCount; ++row)
        accepted[row] = filterAcceptsRow(row, QModelIndex());
    order.reserve(m_sourceRowCount);
    QList<bool> taken(m_sourceRowCount, false);
    for (int row : std::as_const(m_rows))
    {
        if (accepted.at(row))
        {
            order.append(row);
            taken[row] = true;
        }
    }
    for (int row = 0; row < m_sourceRowCount; ++row)
    {
        if (accepted.at(row) && !taken.at(row))
            order.append(row);
    }
    sortRows(order, sourceIndexes());
    return order;
}

// Filters again without sorting again. Rows that stay keep their order among themselves, and rows
// newly accepted are given places by `placeRows`. Each source row is filtered once: in the first
// loop if it is shown, in the second if it is not.
QList<int> QQmlSortFilterProxyModel::orderFilteredAgain() const
{
    QList<int> order;
    QList<bool> shown(m_sourceRowCount, false);
    for (int row : std::as_const(m_rows))
        shown[row] = true;
    order.reserve(m_rows.size());
    for (int row : std::as_const(m_rows))
    {
        if (filterAcceptsRow(row, QModelIndex()))
            order.append(row);
    }
    QList<int> entering;
    for (int row = 0; row < m_sourceRowCount; ++row)
    {
        if (!shown.at(row) && filterAcceptsRow(row, QModelIndex()))
            entering.append(row);
    }
    placeRows(order, entering);
    return order;
}

// Takes the changed rows out and places those accepted afresh, so a row with a new sort value
// moves while the others keep their order. Rows 0, 1, 2 with values 10, 20, 30, where row 0
// becomes 25: taking it out leaves {1, 2}, and placing it gives {1, 0, 2}. Rows not listed in
// `changed` are not filtered again.
QList<int> QQmlSortFilterProxyModel::orderWithChangedRows(const QList<int> &changed) const
{
    QList<bool> isChanged(m_sourceRowCount, false);
    for (int row : changed)
        isChanged[row] = true;
    QList<int> order;
    order.reserve(m_rows.size());
    for (int row : std::as_const(m_rows))
    {
        if (!isChanged.at(row))
            order.append(row);
    }
    QList<int> entering;
    for (int row : changed)
    {
        if (filterAcceptsRow(row, QModelIndex()))
            entering.append(row);
    }
    placeRows(order, entering);
    return order;
}

// The counterpart for a held order: a changed row that is shown keeps its place or leaves, and
// only one that was hidden is placed. Where `orderWithChangedRows` would move a shown row to suit
// its new value, this one leaves it standing.
QList<int> QQmlSortFilterProxyModel::orderWithChangedRowsHeld(const QList<int> &changed) const
{
    QList<bool> isChanged(m_sourceRowCount, false);
    for (int row : changed)
        isChanged[row] = true;
    const QList<int> &shown = proxyRows();
    QList<int> order;
    order.reserve(m_rows.size());
    for (int row : std::as_const(m_rows))
    {
        if (!isChanged.at(row) || filterAcceptsRow(row, QModelIndex()))
            order.append(row);
    }
    QList<int> entering;
    for (int row : changed)
    {
        if (shown.at(row) < 0 && filterAcceptsRow(row, QModelIndex()))
            entering.append(row);
    }
    placeRows(order, entering);
    return order;
}

// Adds `rows` to `order`; none of them may be in it already, or a row would show twice. Both lists
// hold source row numbers, and `rows` may come in any order.
void QQmlSortFilterProxyModel::placeRows(QList<int> &order, const QList<int> &rows) const
{
    if (rows.isEmpty())
        return;
    const QAbstractItemModel *source = sourceModel();
    // Single searches are used up to 8 rows, or up to a quarter of the order. Into 100 rows, 20
    // come one by one (80 is not above 100), while 30 are merged (120 is).
    const bool many = rows.size() > 8 && rows.size() * 4 > order.size();
    if (!many && inOrder(order))
    {
        // A few rows into a sorted order: a binary search for each.
        for (int row : rows)
        {
            const QModelIndex index = source->index(row, 0);
            const auto at = std::upper_bound(order.begin(), order.end(), row, [this, &index, source](int, int other) {
                return goesBefore(index, source->index(other, 0));
            });
            // Each insertion leaves the order sorted, so the next search starts from a valid list
            // that already holds the rows placed before.
            order.insert(at, row);
        }
        return;
    }
    // One walk: the rows, sorted, each go before the first row of the order, from the place of the
    // one before, that they go before. On a sorted order that is a merge; on one that is not (a
    // re-sort is queued, or dynamicSortFilter is off) each row still gets a place of its own.
    const QList<QModelIndex> indexes = sourceIndexes();
    QList<int> incoming = rows;
    sortRows(incoming, indexes);
    QList<int> merged;
    merged.reserve(order.size() + incoming.size());
    // `next` only moves forward, so the walk reads each list once. With values 10, 30 in the order
    // and 20, 40 coming in, 20 is put before 30, and 40, which goes before none of them, is
    // appended after the loop.
    qsizetype next = 0;
    for (int row : std::as_const(order))
    {
        while (next < incoming.size() && goesBefore(indexes.at(incoming.at(next)), indexes.at(row)))
            merged.append(incoming.at(next++));
        merged.append(row);
    }
    merged.append(incoming.mid(next));
    order = merged;
}

// Tells whether `order`, taken from the shown rows, can be searched by halves. A queued
// invalidation counts as out of order, since the sort settings may have changed after the rows
// were last sorted.
bool QQmlSortFilterProxyModel::inOrder(const QList<int> &order) const
{
    if (m_rowsOutOfOrder || m_invalidationQueued)
        return false;
#ifndef QT_NO_DEBUG
    // Debug builds check the promise: a binary search of an unsorted list finds no defined place.
    const QAbstractItemModel *source = sourceModel();
    const auto before = [this, source](int left, int right) {
        return goesBefore(source->index(left, 0), source->index(right, 0));
    };
    if (!std::is_sorted(order.cbegin(), order.cend(), before))
    {
        qWarning() << "The proxy model took its rows for sorted, but they are not";
        return false;
    }
#endif
    return true;
}

// The place of each source row in the proxy, or -1 if it is not shown: with 5 source rows,
// `m_rows` {4, 1} gives {-1, 1, -1, -1, 0}. The reference is to the cached list, which is refilled
// in place after a change, so do not keep it across one.
const QList<int> &QQmlSortFilterProxyModel::proxyRows() const
{
    if (m_proxyRowsStale)
    {
        m_proxyRows.fill(-1, m_sourceRowCount);
        for (int i = 0; i < m_rows.size(); ++i)
            m_proxyRows[m_rows.at(i)] = i;
        m_proxyRowsStale = false;
    }
    return m_proxyRows;
}

// Weighs the single steps against a few large changes. For 100 rows the first limit lies at 40
// steps: 40 * 40 is 1,600, just 16 * 100 and not above it, while 41 steps exceed it. The products
// are taken as doubles, so long lists cannot overflow them.
bool QQmlSortFilterProxyModel::stepsCostMore(const OrderChangeCount &count, qsizetype rows) const
{
    const qsizetype steps = count.steps();
    if (steps <= 1)
        return false;
    // A view keeps the changes of a pass and merges each one it is told into them: k steps cost it
    // some k * k. Beyond 16 * rows (a few dozen steps on a short list, some 1,300 on 100,000 rows)
    // that is more than one walk over the rows.
    if (steps > 32 && double(steps) * double(steps) > 16.0 * double(rows))
        return true;
    // Each step also costs the model a walk over every persistent index; beyond a small multiple of
    // (rows + indexes) log rows, one layout change, which costs one walk, is cheaper.
    const qsizetype persistent = persistentIndexList().size();
    // Adding 2 keeps the logarithm at 1 or more, even for an empty list. For 1,000 rows and 100
    // persistent indexes the budget is about 175,000, reached at some 1,750 steps; without
    // persistent indexes this limit is not reached.
    const double budget = 16.0 * double(rows + persistent) * std::log2(double(rows) + 2.0);
    return double(steps) * double(persistent) > budget;
}

// Makes `m_rows` equal to `after` and tells the views how. `after` must hold distinct source rows
// below `m_sourceRowCount`, because the row numbers index lists of that size further down. If
// nothing differs, no signal goes out.
void QQmlSortFilterProxyModel::showRows(const QList<int> &after)
{
    if (SameOrder(after, m_rows))
        return;
    const OrderChangeCount count = CountOrderChange(m_rows, after);
    // A layout change leaves each delegate in its place with the row now there: while a row is in
    // use its delegate must keep it.
    if (!m_orderHeld && stepsCostMore(count, std::max(m_rows.size(), after.size())))
        showRowsInFewSteps(after, count);
    else
        showRowsStepByStep(after);
    if (!SameOrder(m_rows, after))
        qWarning() << "The proxy model holds another order than it worked out";
}

// `m_rows` changes between each begin and end call, as Qt requires: listeners to the first signal
// still read the old rows and listeners to the second the new ones. The inverse map is marked
// stale before the end call because a listener may already ask for a mapping.
void QQmlSortFilterProxyModel::showRowsStepByStep(const QList<int> &after)
{
    for (const OrderStep &step : OrderChangeSteps(m_rows, after))
    {
        switch (step.kind)
        {
        case OrderStep::Remove:
            beginRemoveRows(QModelIndex(), step.first, step.last);
            ApplyOrderStep(m_rows, step, after);
            m_proxyRowsStale = true;
            endRemoveRows();
            break;
        case OrderStep::Move:
            beginMoveRows(QModelIndex(), step.first, step.last, QModelIndex(), step.destination);
            ApplyOrderStep(m_rows, step, after);
            m_proxyRowsStale = true;
            endMoveRows();
            break;
        case OrderStep::Insert:
            beginInsertRows(QModelIndex(), step.first, step.last);
            ApplyOrderStep(m_rows, step, after);
            m_proxyRowsStale = true;
            endInsertRows();
            break;
        }
    }
}

// Reaches `after` in at most four changes, however many runs differ. From {0, 1, 2, 3, 4} to {5,
// 4, 2, 6, 0}: a layout change gives {4, 2, 0, 1, 3}, one removal {4, 2, 0}, one insertion {4, 2,
// 0, 5, 6}, and a last layout change the goal.
void QQmlSortFilterProxyModel::showRowsInFewSteps(const QList<int> &after, const OrderChangeCount &count)
{
    // The rows that stay, in their new order, the rows that go, in their old one, and the rows that
    // come, in their new one.
    QList<int> staying;
    QList<int> going;
    QList<int> coming;
    {
        const QList<int> &shown = proxyRows();
        QList<bool> comes(m_sourceRowCount, false);
        staying.reserve(after.size());
        for (int row : after)
        {
            comes[row] = true;
            if (shown.at(row) >= 0)
                staying.append(row);
            else
                coming.append(row);
        }
        for (int row : std::as_const(m_rows))
        {
            if (!comes.at(row))
                going.append(row);
        }
    }
    // Removals: one run goes as it is. Several runs are first put behind the rows that stay, which
    // take their new order in the same layout change, and then go in one removal.
    if (count.removals > 1)
    {
        reorderRows(staying + going);
        beginRemoveRows(QModelIndex(), int(staying.size()), int(m_rows.size()) - 1);
        m_rows.resize(staying.size());
        m_proxyRowsStale = true;
        endRemoveRows();
    }
    else if (count.removals == 1)
    {
        // A single removal run means that the leaving rows stand side by side in `m_rows`, so the
        // place of the first and their number describe it completely.
        const int first = int(m_rows.indexOf(going.first()));
        beginRemoveRows(QModelIndex(), first, first + int(going.size()) - 1);
        m_rows.remove(first, going.size());
        m_proxyRowsStale = true;
        endRemoveRows();
    }
    if (!SameOrder(m_rows, staying))
        reorderRows(staying);
    // Insertions: the rows that stay stand in their new order, so one run comes in at its place.
    // Several runs come in as one, behind the rows there are, and then take their places in one
    // layout change.
    if (count.insertions > 1)
    {
        beginInsertRows(QModelIndex(), int(m_rows.size()), int(m_rows.size() + coming.size()) - 1);
        m_rows.append(coming);
        m_proxyRowsStale = true;
        endInsertRows();
        reorderRows(after);
    }
    else if (count.insertions == 1)
    {
        // The first difference between the two lists is where the run enters. With `staying` {4,
        // 2} and `after` {4, 7, 8, 2} the walk stops at 1 and two rows go in there. The zeros only
        // make room and are overwritten before the insertion is announced as done.
        qsizetype first = 0;
        while (first < staying.size() && after.at(first) == staying.at(first))
            ++first;
        const qsizetype n = after.size() - staying.size();
        beginInsertRows(QModelIndex(), int(first), int(first + n) - 1);
        m_rows.insert(first, n, 0);
        std::copy(after.cbegin() + first, after.cbegin() + first + n, m_rows.begin() + first);
        m_proxyRowsStale = true;
        endInsertRows();
    }
}

// `rows` must be a rearrangement of `m_rows`; a row missing from it would send its persistent
// indexes to place -1. The indexes are listed after `layoutAboutToBeChanged`, since listeners may
// create some in answer to it. Their targets are worked out while `m_rows` is still the old order:
// from {3, 5} to {5, 3}, an index at proxy row 0 stands for source row 3 and goes to row 1.
void QQmlSortFilterProxyModel::reorderRows(const QList<int> &rows)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    QList<int> places(m_sourceRowCount, -1);
    for (int i = 0; i < rows.size(); ++i)
        places[rows.at(i)] = i;
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex &index : from)
        to.append(createIndex(places.at(m_rows.at(index.row())), index.column()));
    m_rows = rows;
    m_proxyRowsStale = true;
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Decides what a change of source rows does to the proxy's order. `changed` holds source rows in
// their present numbering, so callers renumber `m_rows` first. Before completion the rows are
// placed directly even when delayed, because `invalidate` would do nothing then.
void QQmlSortFilterProxyModel::sourceRowsChanged(const QList<int> &changed)
{
    if (changed.isEmpty())
        return;
    if (m_completed && !m_dynamicSortFilter)
    {
        // The rows stay where they are until something sorts them again.
        m_rowsOutOfOrder = true;
        return;
    }
    // While the order is held the filters still decide which rows show (a delayed proxy in its
    // queued pass).
    if (m_completed && m_orderHeld && !m_delayed)
    {
        m_rowsOutOfOrder = true;
        m_resortHeld = true;
        showRows(orderWithChangedRowsHeld(changed));
        return;
    }
    if (m_delayed && m_completed)
        queueInvalidate();
    else
        showRows(orderWithChangedRows(changed));
}

// The views hear of the new data first, at the places the rows have now; only after that may
// `sourceRowsChanged` move or hide them. The other way round, the proxy rows gathered here would
// no longer be right.
void QQmlSortFilterProxyModel::onSourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                                   const QList<int> &roles)
{
    if (!topLeft.isValid() || !bottomRight.isValid() || topLeft.parent().isValid())
        return;
    // Tell the views of the rows shown, in runs of adjacent proxy rows.
    QList<int> shown;
    QList<int> changed;
    const QList<int> &rows = proxyRows();
    for (int row = topLeft.row(); row <= bottomRight.row() && row < m_sourceRowCount; ++row)
    {
        changed.append(row);
        if (rows.at(row) >= 0)
            shown.append(rows.at(row));
    }
    std::sort(shown.begin(), shown.end());
    for (int i = 0; i < shown.size(); ++i)
    {
        // Adjacent rows share one signal: changed proxy rows 2, 3 and 7 are told as 2 to 3 and
        // then 7.
        int last = i;
        while (last + 1 < shown.size() && shown.at(last + 1) == shown.at(last) + 1)
            ++last;
        emit dataChanged(index(shown.at(i), topLeft.column()), index(shown.at(last), bottomRight.column()), roles);
        i = last;
    }
    // A live value that no sorter or filter reads (a transmitter's signal in a list sorted by its id)
    // leaves every row where it is.
    if (orderOrFilterReads(roles))
        sourceRowsChanged(changed);
}

// Leans towards true, since a needless pass costs time but a missed one leaves rows in wrong
// places. An empty list means that any role may have changed. The sort role counts only when it
// was set by name, as `lessThan` reads it only then, and with a negative sort column neither it
// nor the sorters matter.
bool QQmlSortFilterProxyModel::orderOrFilterReads(const QList<int> &roles) const
{
    if (roles.isEmpty())
        return true;
    if ((m_filterValue.isValid() || !m_filterExpression.pattern().isEmpty()) && roleMayChange(m_filterRole, roles))
        return true;
    if (m_sortColumn >= 0)
    {
        if (!m_sortRoleName.isEmpty() && roleMayChange(m_sortRole, roles))
            return true;
        for (const Sorter *sorter : sorters())
        {
            if (sorter->mayChangeWith(roles, *this))
                return true;
        }
    }
    for (const Filter *filter : filters())
    {
        if (filter->mayChangeWith(roles, *this))
            return true;
    }
    return false;
}

// A proxy role counts as changed whatever roles are told: its value is computed and may depend on
// any of them. A negative role number is treated the same way.
bool QQmlSortFilterProxyModel::roleMayChange(int role, const QList<int> &changedRoles) const
{
    return role < 0 || changedRoles.isEmpty() || m_proxyRoleMap.contains(role) || changedRoles.contains(role);
}

void QQmlSortFilterProxyModel::onSourceRowsInserted(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid())
        return;
    const int count = last - first + 1;
    // The shown rows behind the insertion are renumbered before anything is read from the source:
    // two rows inserted at 3 turn `m_rows` {5, 1} into {7, 1}. Without this, filters and sorters
    // would read the wrong rows.
    for (int &row : m_rows)
    {
        if (row >= first)
            row += count;
    }
    m_sourceRowCount += count;
    m_proxyRowsStale = true;
    QList<int> inserted;
    for (int row = first; row <= last; ++row)
        inserted.append(row);
    // New rows are filtered and placed at once, also when delayed, so that the count is true.
    QList<int> after = m_rows;
    QList<int> accepted;
    for (int row : std::as_const(inserted))
    {
        if (filterAcceptsRow(row, QModelIndex()))
            accepted.append(row);
    }
    placeRows(after, accepted);
    showRows(after);
    if (m_rolesPending)
    {
        // The roles are known now: the rows are filtered and sorted by them.
        initRoles();
        queueInvalidate();
    }
    else if (m_delayed && m_completed && m_dynamicSortFilter)
    {
        queueInvalidate();
    }
}

// The rows leave the proxy while the source still has them, so that listeners to the removal can
// still read their data. The numbers stay as they are until the source has really dropped the
// rows.
void QQmlSortFilterProxyModel::onSourceRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid())
        return;
    QList<int> after;
    after.reserve(m_rows.size());
    for (int row : std::as_const(m_rows))
    {
        if (row < first || row > last)
            after.append(row);
    }
    showRows(after);
}

// The removed rows have already left `m_rows`, so only the numbers behind them close up: removing
// 2 to 3 turns {5, 0} into {3, 0}. No signal is needed, since the same rows show in the same
// places.
void QQmlSortFilterProxyModel::onSourceRowsRemoved(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid())
        return;
    const int count = last - first + 1;
    for (int &row : m_rows)
    {
        if (row > last)
            row -= count;
    }
    m_sourceRowCount -= count;
    m_proxyRowsStale = true;
}

void QQmlSortFilterProxyModel::onSourceRowsMoved(const QModelIndex &sourceParent, int sourceStart, int sourceEnd,
                                                 const QModelIndex &destinationParent, int destinationRow)
{
    if (sourceParent.isValid() || destinationParent.isValid())
        return;
    // The rows keep their places in the proxy under their new numbers; then the moved rows are
    // placed again, since the source order decides between rows that sort alike.
    const int moved = sourceEnd - sourceStart + 1;
    // Qt counts `destinationRow` in the numbering before the move. Rows 1 to 2 moved to 5 shift by
    // 5 - 2 - 1 = 2 and become 3 to 4, while old rows 3 and 4 become 1 and 2. Rows 4 to 5 moved to
    // 1 shift by -3, and old rows 1 to 3 become 3 to 5.
    const int shift = destinationRow > sourceEnd ? destinationRow - sourceEnd - 1 : destinationRow - sourceStart;
    for (int &row : m_rows)
    {
        if (row >= sourceStart && row <= sourceEnd)
            row += shift;
        else if (destinationRow > sourceEnd && row > sourceEnd && row < destinationRow)
            row -= moved;
        else if (destinationRow < sourceStart && row >= destinationRow && row < sourceStart)
            row += moved;
    }
    m_proxyRowsStale = true;
    QList<int> changed;
    for (int row = sourceStart; row <= sourceEnd; ++row)
        changed.append(row + shift);
    sourceRowsChanged(changed);
}

void QQmlSortFilterProxyModel::onSourceAboutToBeReset()
{
    beginResetModel();
    m_resetting = true;
}

void QQmlSortFilterProxyModel::onSourceReset()
{
    // The old rows must go before `wholeOrder` runs: it uses them as positions in lists sized by
    // the new count, which may be smaller.
    m_rows.clear();
    m_proxyRowsStale = true;
    m_sourceRowCount = sourceModel()->rowCount();
    updateRoleNames();
    m_rows = wholeOrder();
    m_rowsOutOfOrder = false;
    // Lowered before `endResetModel`, because `modelReset` runs `updateRoles`, and a sort that it
    // asks for would be dropped while the flag is up.
    m_resetting = false;
    endResetModel();
}

// Remembers each shown row and each cell a view holds on to as a persistent index of the source.
// The source keeps these up to date while it rearranges itself, and `onSourceLayoutChanged` reads
// from them where everything went.
void QQmlSortFilterProxyModel::onSourceLayoutAboutToBeChanged(const QList<QPersistentModelIndex> &parents,
                                                              QAbstractItemModel::LayoutChangeHint hint)
{
    Q_UNUSED(parents);
    // The proxy has one level: whatever level of the source changes, its root is the parent told.
    emit layoutAboutToBeChanged({}, hint);
    m_rowsBeforeLayoutChange.clear();
    m_rowsBeforeLayoutChange.reserve(m_rows.size());
    for (int row : std::as_const(m_rows))
        m_rowsBeforeLayoutChange.append(QPersistentModelIndex(sourceModel()->index(row, 0)));
    // The views' indexes, taken after they heard of the change, and the source cells they show.
    m_indexesBeforeLayoutChange = persistentIndexList();
    m_cellsBeforeLayoutChange.clear();
    m_cellsBeforeLayoutChange.reserve(m_indexesBeforeLayoutChange.size());
    for (const QModelIndex &index : std::as_const(m_indexesBeforeLayoutChange))
        m_cellsBeforeLayoutChange.append(QPersistentModelIndex(mapToSource(index)));
}

void QQmlSortFilterProxyModel::onSourceLayoutChanged(const QList<QPersistentModelIndex> &parents,
                                                     QAbstractItemModel::LayoutChangeHint hint)
{
    Q_UNUSED(parents);
    // The rows keep their places under their new numbers and rows whose index was lost leave; each
    // persistent index goes where its source cell went.
    QList<int> rows;
    rows.reserve(m_rowsBeforeLayoutChange.size());
    for (const QPersistentModelIndex &index : std::as_const(m_rowsBeforeLayoutChange))
    {
        if (index.isValid() && !index.parent().isValid())
            rows.append(index.row());
    }
    m_rowsBeforeLayoutChange.clear();
    m_sourceRowCount = sourceModel()->rowCount();
    m_rows = rows;
    m_proxyRowsStale = true;
    QModelIndexList to;
    to.reserve(m_cellsBeforeLayoutChange.size());
    // `mapFromSource` gives the new places only because the rows, the count and the stale flag
    // were set above. A cell that the source lost maps to an invalid index, which makes the view's
    // persistent index invalid too.
    for (const QPersistentModelIndex &cell : std::as_const(m_cellsBeforeLayoutChange))
        to.append(mapFromSource(cell));
    changePersistentIndexList(m_indexesBeforeLayoutChange, to);
    m_indexesBeforeLayoutChange.clear();
    m_cellsBeforeLayoutChange.clear();
    emit layoutChanged({}, hint);
    // Then the rows are sorted and filtered as after any change of theirs: the source order decides
    // between rows that sort alike.
    QList<int> changed;
    changed.reserve(m_sourceRowCount);
    for (int row = 0; row < m_sourceRowCount; ++row)
        changed.append(row);
    sourceRowsChanged(changed);
}

// Runs while the source is being destroyed, so the rows and the count are simply emptied and not
// read from it.
void QQmlSortFilterProxyModel::onSourceDestroyed()
{
    beginResetModel();
    for (const auto &connection : std::as_const(m_sourceConnections))
        disconnect(connection);
    m_sourceConnections.clear();
    m_rows.clear();
    m_proxyRowsStale = true;
    m_sourceRowCount = 0;
    endResetModel();
}

// Numbers the proxy roles on from the highest source role: with source roles 256 and 257 the first
// proxy name gets 258 and the next 259. If the source has no names, they start at 0. The numbers
// follow the order of roles and names and can shift at each rebuild, so settings made by name are
// resolved again after a reset.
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

// A name that no role carries leaves the filter role as it was. The name itself is kept and tried
// again at the next `updateRoles`.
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
        // After a change of the source or its roles the same number can stand for other data.
        // `setSortRole` would return early on an equal number, so the sort is asked for directly.
        if (roles.first() == m_sortRole)
            queueInvalidate();
        else
            setSortRole(roles.first());
    }
}

void QQmlSortFilterProxyModel::updateRoles()
{
    updateFilterRole();
    updateSortRole();
}

// The table comes first, as `updateRoles` looks the names up in it. Clearing the flag means that
// later insertions do not read the roles again.
void QQmlSortFilterProxyModel::initRoles()
{
    m_rolesPending = false;
    updateRoleNames();
    updateRoles();
}

// Proxy roles may depend on the source roles that changed, so a signal for certain roles is
// followed by one for the proxy roles. An empty list already stands for all roles. The signal sent
// here comes back to this slot, and the comparison with `m_proxyRoleNumbers` ends the round.
void QQmlSortFilterProxyModel::onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                             const QList<int> &roles)
{
    if (!roles.isEmpty() && !m_proxyRoleNumbers.isEmpty() && roles != m_proxyRoleNumbers)
        emit dataChanged(topLeft, bottomRight, m_proxyRoleNumbers);
}

// The order is asked for first, since filters and sorters may read the role. Without a delay the
// rows thus stand in their new places before the views are told to read the values again.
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

// Names just the proxy roles, so the views need not read the source's own again. Without rows
// there would be no valid index for the last one, so nothing is sent.
void QQmlSortFilterProxyModel::invalidateProxyRoles()
{
    m_proxyRoleInvalidationQueued = false;
    if (m_completed && rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), m_proxyRoleNumbers);
}

// Uses the same module name and version as the proxy role types, so one import gives QML both.
TESS_QML_MODULE_REGISTRATION(registerQQmlSortFilterProxyModelTypes)
{
    qmlRegisterType<QQmlSortFilterProxyModel>("SortFilterProxyModel", 0, 2, "SortFilterProxyModel");
}
} // namespace qqsfpm
