#include "FocusHeldKeys.h"

#include "FocusItems.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

namespace K7V
{
bool FocusHeldKeys::IsHolding(const QQuickWindow *window) const
{
    return m_heldKeys.contains(window);
}

void FocusHeldKeys::Hold(const QQuickWindow *window)
{
    if (window != nullptr && !m_heldKeys.contains(window))
        m_heldKeys.insert(window, {});
}

bool FocusHeldKeys::Take(QQuickWindow *window, const QKeyEvent *event)
{
    if (!m_heldKeys.contains(window))
        return false;
    const QQuickItem *focused = window->activeFocusItem();
    if (focused == nullptr || FocusItems::IsWindowItem(window, focused))
    {
        m_heldKeys[window].append(QSharedPointer<QKeyEvent>(event->clone()));
        return true;
    }
    Deliver(window);
    return false;
}

void FocusHeldKeys::Deliver(QQuickWindow *window)
{
    const QList<QSharedPointer<QKeyEvent>> held = m_heldKeys.take(window);
    const QPointer<QQuickWindow> guarded(window);
    for (const QSharedPointer<QKeyEvent> &event : held)
    {
        if (!guarded)
            return;
        QCoreApplication::sendEvent(window, event.data());
    }
}

void FocusHeldKeys::Forget(const QQuickWindow *window)
{
    m_heldKeys.remove(window);
}
} // namespace K7V
