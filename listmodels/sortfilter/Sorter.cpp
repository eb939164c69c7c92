/*
 * Provides the ordering of variants and the base behaviour of sorters. compareRows() takes the
 * result of compare() and applies the sort direction; a subclass overrides either compare() or the
 * simpler lessThan(), on which the default compare() is built. Changes to a sorter reach listeners
 * through invalidated(), which invalidate() holds back while the sorter is disabled.
 */
#include "Sorter.h"

#include <QDebug>

namespace qqsfpm
{
// A null from QML arrives as a nullptr_t variant, which is valid to Qt, so isValid() alone would
// miss it.
bool isUnsetVariant(const QVariant &value)
{
    return !value.isValid() || value.metaType() == QMetaType::fromType<std::nullptr_t>();
}

int compareVariants(const QVariant &lhs, const QVariant &rhs)
{
    const bool bLeftSet = !isUnsetVariant(lhs);
    const bool bRightSet = !isUnsetVariant(rhs);
    // An unset value sorts before a set one: unset against set gives 0 - 1 = -1, and two unset
    // values give 0.
    if (!bLeftSet || !bRightSet)
        return int(bLeftSet) - int(bRightSet);
    const QPartialOrdering order = QVariant::compare(lhs, rhs);
    if (order == QPartialOrdering::Less)
        return -1;
    if (order == QPartialOrdering::Equivalent)
        return 0;
    if (order == QPartialOrdering::Greater)
        return 1;
    // Reached for unordered pairs, such as a NaN against a number, or types with no common
    // comparison. They are treated as a tie.
    qWarning() << "Don't know how to compare" << lhs.metaType().name() << "against" << rhs.metaType().name()
               << "- returning 0";
    return 0;
}

Sorter::Sorter(QObject *parent) : QObject(parent) {}

void Sorter::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    emit enabledChanged();
    // Emitted directly, because invalidate() would stay silent when the sorter has just been
    // switched off, and the order changes then too.
    emit invalidated();
}

void Sorter::setAscendingOrder(bool ascendingOrder)
{
    setSortOrder(ascendingOrder ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void Sorter::setSortOrder(Qt::SortOrder sortOrder)
{
    if (m_sortOrder == sortOrder)
        return;
    m_sortOrder = sortOrder;
    emit sortOrderChanged();
    invalidate();
}

void Sorter::setPriority(int priority)
{
    if (m_priority == priority)
        return;
    m_priority = priority;
    emit priorityChanged();
    invalidate();
}

int Sorter::compareRows(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                        const QQmlSortFilterProxyModel &proxyModel) const
{
    const int result = compare(sourceLeft, sourceRight, proxyModel);
    // Negation swaps -1 and 1 and leaves ties at 0. Unset values therefore come last in descending
    // order.
    return m_sortOrder == Qt::AscendingOrder ? result : -result;
}

bool Sorter::mayChangeWith(const QList<int> &roles, const QQmlSortFilterProxyModel &proxyModel) const
{
    if (!m_enabled)
        return false;
    // An empty role list means that any role may have changed, as in Qt's dataChanged signal.
    return roles.isEmpty() || readsRoles(roles, proxyModel);
}

bool Sorter::readsRoles(const QList<int> &roles, const QQmlSortFilterProxyModel &proxyModel) const
{
    Q_UNUSED(roles);
    Q_UNUSED(proxyModel);
    // Assumes the worst: a subclass that does not say which roles it reads is treated as affected
    // by each change.
    return true;
}

void Sorter::invalidate()
{
    if (m_enabled)
        emit invalidated();
}

void Sorter::beginSort(const QQmlSortFilterProxyModel &proxyModel, int sourceRowCount)
{
    Q_UNUSED(proxyModel);
    Q_UNUSED(sourceRowCount);
}

void Sorter::endSort() {}

void Sorter::proxyModelCompleted(const QQmlSortFilterProxyModel &proxyModel)
{
    Q_UNUSED(proxyModel);
}

int Sorter::compare(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                    const QQmlSortFilterProxyModel &proxyModel) const
{
    // Asks in both directions, since a false lessThan() alone cannot tell "greater" from "equal".
    // A subclass overriding neither method makes all rows tie.
    if (lessThan(sourceLeft, sourceRight, proxyModel))
        return -1;
    if (lessThan(sourceRight, sourceLeft, proxyModel))
        return 1;
    return 0;
}

bool Sorter::lessThan(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                      const QQmlSortFilterProxyModel &proxyModel) const
{
    Q_UNUSED(sourceLeft);
    Q_UNUSED(sourceRight);
    Q_UNUSED(proxyModel);
    return false;
}
} // namespace qqsfpm
