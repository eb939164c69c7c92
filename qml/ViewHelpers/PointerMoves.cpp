/*
 * Filters the events of an item's window and keeps one flag from the moves and key presses seen
 * there. A change of the item, its window or the active state goes through Watch, which picks the
 * window anew and clears the flag; eventFilter then sets or clears it through SetMoved.
 */
#include "PointerMoves.h"

#include <QEvent>
#include <QQuickItem>
#include <QQuickWindow>

namespace K7V
{
PointerMoves::PointerMoves(QObject *parent) : QObject(parent)
{
}

QQuickItem *PointerMoves::GetItem() const
{
    return m_pItem;
}

void PointerMoves::SetItem(QQuickItem *item)
{
    if (item == m_pItem)
        return;
    disconnect(m_windowChanged);
    m_pItem = item;
    if (item != nullptr)
        m_windowChanged = connect(item, &QQuickItem::windowChanged, this, &PointerMoves::Watch);
    Watch();
    emit itemChanged();
}

bool PointerMoves::IsActive() const
{
    return m_bActive;
}

void PointerMoves::SetActive(bool active)
{
    if (active == m_bActive)
        return;
    m_bActive = active;
    // Runs before activeChanged, so that its handlers already find the flag cleared.
    Watch();
    emit activeChanged();
}

bool PointerMoves::HasMoved() const
{
    return m_bMoved;
}

bool PointerMoves::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_pWindow)
        return false;
    switch (event->type())
    {
    // What the window system reports reaches the window as these; the pointer Qt Quick shows again
    // to items that moved under it goes to the items alone.
    case QEvent::MouseMove:
    case QEvent::TabletMove:
        SetMoved(true);
        break;
    case QEvent::KeyPress:
        SetMoved(false);
        break;
    default:
        break;
    }
    // Moves and keys are only looked at: the window still handles them.
    return false;
}

void PointerMoves::Watch()
{
    // Must come before m_pWindow is replaced, or the former window would keep the filter.
    if (m_pWindow != nullptr)
        m_pWindow->removeEventFilter(this);
    m_pWindow = m_bActive && m_pItem != nullptr ? m_pItem->window() : nullptr;
    if (m_pWindow != nullptr)
        m_pWindow->installEventFilter(this);
    SetMoved(false);
}

void PointerMoves::SetMoved(bool moved)
{
    if (moved == m_bMoved)
        return;
    m_bMoved = moved;
    emit movedChanged();
}
} // namespace K7V
