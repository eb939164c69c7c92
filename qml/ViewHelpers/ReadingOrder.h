#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QSet>

namespace K7V
{
/// Keeps the children of a view's content (`content`: a list's or grid's contentItem) in the order a
/// person reads them, top to bottom and then left to right, with `last` (an entry row laid over the
/// foot of the view) after them all. Tab visits an item's children in their order, and a view adds
/// each row it builds at the end of its children, wherever the row is shown; the order is mended once
/// per pass of the event loop after the children change or any of them moves (rows that trade places
/// cover the same area as before). Among children of equal `z` the order is also the order they are
/// drawn in. GUI thread only.
class ReadingOrder : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QQuickItem *content READ GetContent WRITE SetContent NOTIFY contentChanged)
    Q_PROPERTY(QQuickItem *last READ GetLast WRITE SetLast NOTIFY lastChanged)

public:
    explicit ReadingOrder(QObject *parent = nullptr);

    QQuickItem *GetContent() const;
    void SetContent(QQuickItem *content);
    QQuickItem *GetLast() const;
    void SetLast(QQuickItem *last);

    /// Puts the children in reading order now.
    Q_INVOKABLE void arrange();

Q_SIGNALS:
    void contentChanged();
    void lastChanged();

private:
    void Schedule();
    /// Follows the place of every child of the content not followed yet.
    void WatchChildren();
    void UnwatchChildren();

    QPointer<QQuickItem> m_pContent;
    QPointer<QQuickItem> m_pLast;
    QMetaObject::Connection m_childrenConnection;
    // The children whose moves are followed.
    QSet<QQuickItem *> m_watched;
    bool m_bScheduled = false;
};
} // namespace K7V
