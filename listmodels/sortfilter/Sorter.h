#pragma once

#include <QModelIndex>
#include <QObject>
#include <QVariant>

namespace qqsfpm
{
class QQmlSortFilterProxyModel;

/// Whether a value is not set: an invalid variant (a row without the role, a map without the key)
/// or a null read from a file.
bool isUnsetVariant(const QVariant &value);

/// -1, 0 or 1 by Qt's three-way comparison of variants. Values that are not set are equal and come
/// before every set value, as an empty text does in a string sorter. Set values Qt cannot order
/// compare as 0 with a warning that names their types (so the warnings of one sort are one kind,
/// which the log writes once with its count).
int compareVariants(const QVariant &lhs, const QVariant &rhs);

/// Base of every sorter: a three-way comparison of two source rows, with its own direction and a
/// priority (higher asked first). `invalidated` asks the owner to sort again; a disabled sorter
/// never emits it for its own settings. GUI thread.
class Sorter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(bool ascendingOrder READ ascendingOrder WRITE setAscendingOrder NOTIFY sortOrderChanged)
    Q_PROPERTY(Qt::SortOrder sortOrder READ sortOrder WRITE setSortOrder NOTIFY sortOrderChanged)
    Q_PROPERTY(int priority READ priority WRITE setPriority NOTIFY priorityChanged)

public:
    explicit Sorter(QObject *parent = nullptr);

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool ascendingOrder() const { return m_sortOrder == Qt::AscendingOrder; }
    void setAscendingOrder(bool ascendingOrder);
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    void setSortOrder(Qt::SortOrder sortOrder);
    int priority() const { return m_priority; }
    void setPriority(int priority);

    /// compare, negated for descending order: negative when the left row goes first.
    int compareRows(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                    const QQmlSortFilterProxyModel &proxyModel) const;

    /// Whether the comparison of a row with others may change when the source roles `roles` of that
    /// row change (an empty list: any of them may have). Never for a disabled sorter, which orders
    /// nothing.
    bool mayChangeWith(const QList<int> &roles, const QQmlSortFilterProxyModel &proxyModel) const;

    /// Emits invalidated when the sorter is enabled.
    void invalidate();

    /// Called by the proxy model before and after it sorts many rows at once; between the two no
    /// row's data changes, so a sorter may read each row's value once and keep it until the end.
    virtual void beginSort(const QQmlSortFilterProxyModel &proxyModel, int sourceRowCount);
    virtual void endSort();

    virtual void proxyModelCompleted(const QQmlSortFilterProxyModel &proxyModel);

Q_SIGNALS:
    void enabledChanged();
    void sortOrderChanged();
    void priorityChanged();
    void invalidated();

protected:
    /// Negative when the left row sorts first in ascending order, 0 when this sorter does not order
    /// them, positive otherwise. The base asks lessThan both ways.
    virtual int compare(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                        const QQmlSortFilterProxyModel &proxyModel) const;
    virtual bool lessThan(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                          const QQmlSortFilterProxyModel &proxyModel) const;
    /// Whether compare reads any of the source roles `roles` (not empty). A sorter that cannot tell
    /// which roles it reads (an expression) says it may read any.
    virtual bool readsRoles(const QList<int> &roles, const QQmlSortFilterProxyModel &proxyModel) const;

private:
    bool m_enabled = true;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    int m_priority = 0;
};
} // namespace qqsfpm
