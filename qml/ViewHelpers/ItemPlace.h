#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>

namespace K7V
{
/// Where an item lies in its window, followed while `active`: `revision` moves on whenever the item
/// or one of its ancestors moves, is resized, scaled or turned, or is given another parent, and when
/// the item goes to another window, so that bindings that map the item into its window follow it
/// (a list's row that moves while its drop-down is open, a window resized). Inactive it follows
/// nothing. GUI thread only.
class ItemPlace : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QQuickItem *item READ GetItem WRITE SetItem NOTIFY itemChanged)
    Q_PROPERTY(bool active READ IsActive WRITE SetActive NOTIFY activeChanged)
    Q_PROPERTY(int revision READ GetRevision NOTIFY revisionChanged)

public:
    explicit ItemPlace(QObject *parent = nullptr);

    QQuickItem *GetItem() const;
    void SetItem(QQuickItem *item);
    bool IsActive() const;
    void SetActive(bool active);
    int GetRevision() const;

Q_SIGNALS:
    void itemChanged();
    void activeChanged();
    void revisionChanged();

private:
    /// Follows the item and its ancestors as they are now (nothing while inactive).
    void Follow();
    void Forget();
    void Advance();

    QPointer<QQuickItem> m_pItem;
    bool m_bActive = false;
    int m_revision = 0;
    QList<QMetaObject::Connection> m_connections;
};
} // namespace K7V
