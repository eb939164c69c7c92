#include "FocusTabChain.h"

#include "FocusItems.h"
#include "FocusReveal.h"
#include "ReadingOrder.h"

#include <QKeyEvent>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

namespace K7V
{
namespace
{
// The focus chain of a window with a thousand controls in view is walked at most once per call.
constexpr int s_maxChainSteps = 1000;

// The stops Tab reaches inside `area`, in the order of the chain.
QList<QQuickItem *> stopsIn(QQuickItem *area)
{
    QList<QQuickItem *> stops;
    QQuickItem *first = nullptr;
    QQuickItem *stop = area->nextItemInFocusChain(true);
    for (int steps = 0; stop != nullptr && steps < s_maxChainSteps; ++steps)
    {
        if (stop == first)
            break;
        if (first == nullptr)
            first = stop;
        if (stop != area && FocusItems::IsInside(stop, area) && FocusItems::IsStop(stop))
            stops.append(stop);
        stop = stop->nextItemInFocusChain(true);
    }
    return stops;
}

// The stop of `area` that reads first: on its topmost line (the places less than a pixel below the
// topmost one), the leftmost. With `last` the one that reads last: the rightmost of the bottom line.
QQuickItem *stopIn(QQuickItem *area, bool last)
{
    const QList<QQuickItem *> stops = stopsIn(area);
    QList<QPointF> places;
    places.reserve(stops.size());
    for (const QQuickItem *stop : stops)
        places.append(stop->mapToItem(area, QPointF(0, 0)));
    const int sign = last ? -1 : 1;
    qreal lineTop = 0;
    for (qsizetype i = 0; i < places.size(); ++i)
    {
        if (i == 0 || sign * places[i].y() < sign * lineTop)
            lineTop = places[i].y();
    }
    QQuickItem *found = nullptr;
    qreal foundX = 0;
    for (qsizetype i = 0; i < places.size(); ++i)
    {
        if (sign * (places[i].y() - lineTop) >= 1)
            continue;
        if (found == nullptr || sign * places[i].x() < sign * foundX)
        {
            found = stops[i];
            foundX = places[i].x();
        }
    }
    return found;
}

// The innermost list (an item view) that holds `item` and not `from`; null when there is none.
QQuickItem *listEntered(const QQuickItem *from, QQuickItem *item)
{
    for (QQuickItem *level = item->parentItem(); level != nullptr; level = level->parentItem())
    {
        if (FocusItems::IsInside(from, level))
            return nullptr;
        if (level->inherits("QQuickItemView"))
            return level;
    }
    return nullptr;
}

// Shows the start or (`forward` false) the end of `list`, its rows built and arranged in reading order.
void showListEnd(QQuickItem *list, bool forward)
{
    QMetaObject::invokeMethod(list, forward ? "positionViewAtBeginning" : "positionViewAtEnd");
    QMetaObject::invokeMethod(list, "forceLayout");
    if (QQuickItem *content = FocusItems::ItemProperty(list, "contentItem"))
    {
        for (ReadingOrder *order : list->findChildren<ReadingOrder *>(QString(), Qt::FindDirectChildrenOnly))
        {
            if (order->GetContent() == content)
                order->arrange();
        }
    }
}
} // namespace

QQuickItem *FocusTabChain::HeldControl(QQuickItem *focused)
{
    if (focused == nullptr)
        return nullptr;
    // A scope keeps naming the item that had its focus; a scope inside it names its own.
    QQuickItem *item = focused;
    while (item->isFocusScope() && item->scopedFocusItem() != nullptr)
        item = item->scopedFocusItem();
    if (item == focused || item->isEnabled() || !item->isVisible())
        return nullptr;
    return item;
}

QQuickItem *FocusTabChain::FirstStopIn(QQuickItem *area)
{
    return area == nullptr ? nullptr : stopIn(area, false);
}

QQuickItem *FocusTabChain::LastStopIn(QQuickItem *area)
{
    return area == nullptr ? nullptr : stopIn(area, true);
}

bool FocusTabChain::TabKey(QQuickWindow *window, QKeyEvent *event)
{
    // Ctrl+Tab and Alt+Tab are no focus moves.
    if (m_deliveringTab || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    bool forward = true;
    if (event->key() == Qt::Key_Backtab || (event->key() == Qt::Key_Tab && (event->modifiers() & Qt::ShiftModifier)))
        forward = false;
    else if (event->key() != Qt::Key_Tab)
        return false;
    const Qt::FocusReason reason = forward ? Qt::TabFocusReason : Qt::BacktabFocusReason;
    QQuickItem *focused = window->activeFocusItem();
    // A control disabled under the keys, or one that holds them in a field of its own (an editable
    // box's text, no stop itself, after the box in the chain): on from the control's place.
    QQuickItem *held = HeldControl(focused);
    if (held == nullptr && focused != nullptr && !focused->activeFocusOnTab())
    {
        QQuickItem *holder = FocusItems::StopHolding(focused);
        held = holder != nullptr && holder != focused ? holder : nullptr;
    }
    if (held != nullptr)
    {
        QQuickItem *next = held->nextItemInFocusChain(forward);
        if (next == nullptr || next == held)
            return false;
        next->forceActiveFocus(reason);
        FocusReveal::Reveal(next);
        return true;
    }
    // No control holds the keys: the window's first or last control in reading order. The Tab
    // chain is a ring, and where the window itself enters it is no place in reading order.
    if (focused == nullptr || FocusItems::IsWindowItem(window, focused))
    {
        QQuickItem *stop = forward ? FirstStopIn(window->contentItem()) : LastStopIn(window->contentItem());
        if (stop == nullptr)
            return false;
        stop->forceActiveFocus(reason);
        FocusReveal::Reveal(stop);
        return true;
    }
    // The control with the keys sees the key first (an editor hands out its text), then the toolkit
    // moves the focus along the chain; a move into a list from outside it goes on to the list's
    // first or last control.
    const QPointer<QQuickItem> before(focused);
    m_deliveringTab = true;
    static_cast<QObject *>(window)->event(event);
    m_deliveringTab = false;
    QPointer<QQuickItem> after(window->activeFocusItem());
    if (before && after && after != before)
    {
        if (QQuickItem *list = listEntered(before, after))
        {
            showListEnd(list, forward);
            QQuickItem *stop = before;
            for (int steps = 0; steps < s_maxChainSteps; ++steps)
            {
                stop = stop->nextItemInFocusChain(forward);
                if (stop == nullptr || stop == before || FocusItems::IsInside(stop, list))
                    break;
            }
            if (stop != nullptr && stop != before && FocusItems::IsInside(stop, list) && stop != after)
                stop->forceActiveFocus(reason);
            after = window->activeFocusItem();
        }
    }
    if (after && after != before && !FocusItems::IsWindowItem(window, after))
        FocusReveal::Reveal(after);
    return true;
}
} // namespace K7V
