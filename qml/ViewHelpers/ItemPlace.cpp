/*
 * Condenses the geometry changes of an item and its ancestors into one counter that bindings can
 * read. A new item or a switch of activity rebuilds the connections in Follow, and the geometry
 * signals they catch lead to Advance. The number itself means nothing; only its change does.
 */
#include "ItemPlace.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace K7V
{
ItemPlace::ItemPlace(QObject *parent) : QObject(parent)
{
}

QQuickItem *ItemPlace::GetItem() const
{
    return m_pItem;
}

void ItemPlace::SetItem(QQuickItem *item)
{
    if (item == m_pItem)
        return;
    m_pItem = item;
    Follow();
    emit itemChanged();
    Advance();
}

bool ItemPlace::IsActive() const
{
    return m_bActive;
}

void ItemPlace::SetActive(bool active)
{
    if (active == m_bActive)
        return;
    m_bActive = active;
    Follow();
    emit activeChanged();
    // Where the item went while nothing followed it is not known: asked again.
    if (active)
        Advance();
}

int ItemPlace::GetRevision() const
{
    return m_revision;
}

void ItemPlace::Follow()
{
    // Dropping the old connections first keeps a repeated call from doubling them, which would
    // step the revision twice for one move.
    Forget();
    if (!m_bActive || m_pItem == nullptr)
        return;
    m_connections.append(connect(m_pItem, &QQuickItem::windowChanged, this, &ItemPlace::Advance));
    // The connections to the ancestors outlive the item, so they are dropped here; otherwise their
    // moves would still advance the revision.
    m_connections.append(connect(m_pItem, &QObject::destroyed, this, &ItemPlace::Forget));
    // Each level takes eight connections and the item two more: an item with two ancestors has 2 +
    // 3 * 8 = 26.
    for (QQuickItem *level = m_pItem; level != nullptr; level = level->parentItem())
    {
        for (const auto signal : {&QQuickItem::xChanged, &QQuickItem::yChanged, &QQuickItem::widthChanged,
                                  &QQuickItem::heightChanged, &QQuickItem::scaleChanged, &QQuickItem::rotationChanged})
            m_connections.append(connect(level, signal, this, &ItemPlace::Advance));
        m_connections.append(connect(level, &QQuickItem::transformOriginChanged, this, &ItemPlace::Advance));
        // An ancestor of its own taken away or given: the line up to the window is another one.
        m_connections.append(connect(level, &QQuickItem::parentChanged, this, [this] {
            Follow();
            Advance();
        }));
    }
}

void ItemPlace::Forget()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
}

void ItemPlace::Advance()
{
    ++m_revision;
    emit revisionChanged();
}
} // namespace K7V
