#include "FocusHeldKeys.h"

#include "FocusInput.h"
#include "FocusItems.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

namespace K7V
{
namespace
{
// Whether a control of `window` holds the keys (not the window itself).
bool controlHoldsKeys(const QQuickWindow *window)
{
    const QQuickItem *focused = window->activeFocusItem();
    return focused != nullptr && !FocusItems::IsWindowItem(window, focused);
}
} // namespace

bool FocusHeldKeys::IsHolding(const QQuickWindow *window) const
{
    return m_heldKeys.contains(window);
}

void FocusHeldKeys::Hold(QQuickWindow *window)
{
    if (window == nullptr)
        return;
    if (!m_heldKeys.contains(window))
        m_heldKeys.insert(window, {});
    m_opening = window;
}

bool FocusHeldKeys::TakesForOpening(const QQuickWindow *window, const QKeyEvent *event) const
{
    // Commands (Ctrl, Alt, Meta) act where they are typed; a modifier alone is no key typed.
    return m_opening && m_opening != window && m_heldKeys.contains(m_opening) && m_opening->isVisible() &&
           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) &&
           FocusInput::IsInputKey(event->key());
}

bool FocusHeldKeys::Take(QQuickWindow *window, const QKeyEvent *event)
{
    if (TakesForOpening(window, event))
    {
        m_heldKeys[m_opening.data()].append(QSharedPointer<QKeyEvent>(event->clone()));
        return true;
    }
    if (!m_heldKeys.contains(window))
        return false;
    // Held while no control of the window holds the keys, in the order they came.
    if (!controlHoldsKeys(window))
    {
        m_heldKeys[window].append(QSharedPointer<QKeyEvent>(event->clone()));
        return true;
    }
    Deliver(window);
    return false;
}

void FocusHeldKeys::Deliver(QQuickWindow *window)
{
    // Keys sent to a window the keys do not go to yet would reach no control.
    if (!m_heldKeys.contains(window) || QGuiApplication::focusWindow() != window)
        return;
    if (m_opening == window)
        m_opening = nullptr;
    const QList<QSharedPointer<QKeyEvent>> held = m_heldKeys.take(window);
    const QPointer<QQuickWindow> guarded(window);
    for (const QSharedPointer<QKeyEvent> &event : held)
    {
        if (!guarded)
            return;
        QCoreApplication::sendEvent(window, event.data());
    }
}

void FocusHeldKeys::EndTaking()
{
    m_opening = nullptr;
}

void FocusHeldKeys::Forget(const QQuickWindow *window)
{
    m_heldKeys.remove(window);
}
} // namespace K7V
