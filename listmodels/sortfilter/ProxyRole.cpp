/*
 * Guards the computation of a role's value against re-entry and supplies the default, empty
 * completion hook for derived roles.
 */
#include "ProxyRole.h"

namespace qqsfpm
{
ProxyRole::ProxyRole(QObject *parent) : QObject(parent) {}

QVariant ProxyRole::roleData(const QModelIndex &sourceIndex, const QQmlSortFilterProxyModel &proxyModel,
                             const QString &name)
{
    // `QMutex` is not recursive, so a nested call fails here even on the same thread.
    if (!m_mutex.tryLock())
        return QVariant();
    const QVariant value = data(sourceIndex, proxyModel, name);
    m_mutex.unlock();
    return value;
}

void ProxyRole::invalidate()
{
    emit invalidated();
}

void ProxyRole::proxyModelCompleted(const QQmlSortFilterProxyModel &proxyModel)
{
    Q_UNUSED(proxyModel);
}
} // namespace qqsfpm
