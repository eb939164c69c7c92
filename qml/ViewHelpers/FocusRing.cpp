#include "FocusRing.h"

#include "FocusInput.h"
#include "FocusItems.h"
#include "FocusReveal.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

namespace K7V
{
FocusRing::FocusRing(QObject *context, const FocusInput &input) : m_context(context), m_input(input) {}

bool FocusRing::IsKeyboardReason(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}

Qt::FocusReason FocusRing::ReasonOf(const QQuickItem *item, Qt::FocusReason fallback) const
{
    return m_reasons.value(item, fallback);
}

void FocusRing::Remember(QQuickItem *item, Qt::FocusReason reason)
{
    if (!m_reasons.contains(item))
        QObject::connect(item, &QObject::destroyed, m_context, [this, item] { m_reasons.remove(item); });
    m_reasons.insert(item, reason);
}

void FocusRing::Give(QQuickItem *item, Qt::FocusReason reason)
{
    Remember(item, reason);
    // A control that has the keys already hears of no change: it takes the ring for a key here.
    if (item->hasActiveFocus())
        ShowRing(item, reason);
    else
        item->forceActiveFocus(reason);
}

void FocusRing::ShowRing(QQuickItem *item, Qt::FocusReason reason)
{
    if (IsKeyboardReason(reason) && item->metaObject()->indexOfProperty("focusReason") >= 0 &&
        !IsKeyboardReason(Qt::FocusReason(item->property("focusReason").toInt())))
        item->setProperty("focusReason", reason);
}

void FocusRing::FocusIn(QQuickWindow *window, QQuickItem *item, Qt::FocusReason reason)
{
    // Back to a control that had the keys before (its window active again, a popup closed): the ring
    // as it was then, the lists as they are. Given the keys after a step of the person's: the ring
    // when that was a key, and shown whole as after Tab.
    Qt::FocusReason shown = reason;
    bool revealed = IsKeyboardReason(reason);
    if (reason == Qt::ActiveWindowFocusReason && m_input.ClosedByKeyBefore(window))
    {
        shown = Qt::TabFocusReason;
    }
    else if (reason == Qt::PopupFocusReason && m_input.ByKeys(window))
    {
        // A popup (a picker, a list) closed by a key.
        shown = Qt::TabFocusReason;
    }
    else if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
    {
        shown = m_reasons.value(item, reason);
    }
    else if (!revealed && m_input.ByKeys(window))
    {
        shown = Qt::TabFocusReason;
        revealed = true;
    }
    Remember(item, shown);
    const bool ringed = shown != reason && IsKeyboardReason(shown);
    if (!revealed && !ringed)
        return;
    // Once the change is done: a control takes its ring from the reason of the change, and a list
    // scrolled in the middle of it could take away the control that is losing the keys.
    const QPointer<QQuickItem> guarded(item);
    if (ringed)
        m_pending.insert(item);
    QMetaObject::invokeMethod(
        m_context,
        [this, item, guarded, shown, ringed, revealed] {
            m_pending.remove(item);
            if (!guarded || !guarded->hasActiveFocus())
                return;
            if (ringed)
                ShowRing(guarded, shown);
            if (revealed)
                FocusReveal::Reveal(guarded);
        },
        Qt::QueuedConnection);
}
bool FocusRing::RingPending(const QQuickItem *item) const
{
    return m_pending.contains(item);
}

void FocusRing::KeyPressed(QQuickWindow *window)
{
    QQuickItem *focused = window->activeFocusItem();
    if (focused == nullptr)
        return;
    QQuickItem *stop = FocusItems::StopHolding(focused);
    QQuickItem *control = stop != nullptr ? stop : focused;
    if (IsKeyboardReason(ReasonOf(control, Qt::OtherFocusReason)) &&
        IsKeyboardReason(Qt::FocusReason(control->property("focusReason").toInt())))
        return;
    Remember(control, Qt::TabFocusReason);
    ShowRing(control, Qt::TabFocusReason);
}
} // namespace K7V
