#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

namespace K7V
{
/// Whether the person has moved the pointer in `item`'s window since `active` turned on, and not
/// pressed a key there since. Qt Quick also tells the items that come to lie under a pointer at rest
/// (a drop-down's list opening under it, a list scrolled by a key) that the pointer is over them,
/// which no one did: only a move the window system reports counts. Inactive it watches nothing.
/// GUI thread only.
class PointerMoves : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QQuickItem *item READ GetItem WRITE SetItem NOTIFY itemChanged)
    Q_PROPERTY(bool active READ IsActive WRITE SetActive NOTIFY activeChanged)
    Q_PROPERTY(bool moved READ HasMoved NOTIFY movedChanged)

public:
    explicit PointerMoves(QObject *parent = nullptr);

    QQuickItem *GetItem() const;
    void SetItem(QQuickItem *item);
    bool IsActive() const;
    void SetActive(bool active);
    bool HasMoved() const;

Q_SIGNALS:
    void itemChanged();
    void activeChanged();
    void movedChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    /// Watches the item's window while active, from a fresh start; nothing otherwise.
    void Watch();
    void SetMoved(bool moved);

    QPointer<QQuickItem> m_pItem;
    QPointer<QQuickWindow> m_pWindow;
    QMetaObject::Connection m_windowChanged;
    bool m_bActive = false;
    bool m_bMoved = false;
};
} // namespace K7V
