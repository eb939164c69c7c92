#pragma once

#include <QModelIndex>
#include <QObject>

namespace qqsfpm
{
class QQmlSortFilterProxyModel;

/// Base of every filter: decides row by row whether a source row is shown. A disabled filter accepts
/// every row; `inverted` negates the answer of an enabled one. `invalidated` tells the owner that the
/// answer may have changed. Indexes are source model indexes. GUI thread.
class Filter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(bool inverted READ inverted WRITE setInverted NOTIFY invertedChanged)

public:
    explicit Filter(QObject *parent = nullptr);

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool inverted() const { return m_inverted; }
    void setInverted(bool inverted);

    /// True when disabled; otherwise filterRow, negated when inverted.
    bool filterAcceptsRow(const QModelIndex &sourceIndex, const QQmlSortFilterProxyModel &proxyModel) const;

    /// Whether the answer for a row may change when the source roles `roles` of that row change
    /// (an empty list: any of them may have). Never for a disabled filter, which accepts every row.
    bool mayChangeWith(const QList<int> &roles, const QQmlSortFilterProxyModel &proxyModel) const;

    /// Emits invalidated when the filter is enabled.
    void invalidate();

    /// Called once by the owner when the proxy model's component completes.
    virtual void proxyModelCompleted(const QQmlSortFilterProxyModel &proxyModel);

Q_SIGNALS:
    void enabledChanged();
    void invertedChanged();
    void invalidated();

protected:
    virtual bool filterRow(const QModelIndex &sourceIndex, const QQmlSortFilterProxyModel &proxyModel) const = 0;
    /// Whether filterRow reads any of the source roles `roles` (not empty). A filter that cannot tell
    /// which roles it reads (an expression) says it may read any.
    virtual bool readsRoles(const QList<int> &roles, const QQmlSortFilterProxyModel &proxyModel) const;

private:
    bool m_enabled = true;
    bool m_inverted = false;
};
} // namespace qqsfpm
