#pragma once

#include <QModelIndex>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QVariant>

namespace qqsfpm
{
class QQmlSortFilterProxyModel;

/// Base of every proxy role: announces role names and computes their values for a source row.
/// `invalidated` says the values changed; `namesAboutToBeChanged` / `namesChanged` bracket a change
/// of the names. GUI thread.
class ProxyRole : public QObject
{
    Q_OBJECT

public:
    explicit ProxyRole(QObject *parent = nullptr);

    /// The value of `name` for the row; invalid when asked again while this role is computing a
    /// value (an expression that reads its own role).
    QVariant roleData(const QModelIndex &sourceIndex, const QQmlSortFilterProxyModel &proxyModel, const QString &name);
    /// Emits invalidated.
    void invalidate();

    virtual void proxyModelCompleted(const QQmlSortFilterProxyModel &proxyModel);
    virtual QStringList names() = 0;

Q_SIGNALS:
    void invalidated();
    void namesAboutToBeChanged();
    void namesChanged();

private:
    virtual QVariant data(const QModelIndex &sourceIndex, const QQmlSortFilterProxyModel &proxyModel,
                          const QString &name) = 0;

    /// Only tried, never waited for: a guard against computing a value from itself.
    QMutex m_mutex;
};
} // namespace qqsfpm
