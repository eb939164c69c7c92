#pragma once

#include <QHash>
#include <QList>
#include <QSharedPointer>

class QKeyEvent;
class QQuickWindow;

namespace K7V
{
/// Keys typed into a window that waits for its first control: a window opened by keys is typed into
/// before it is drawn. They are held, in the order they came, while no control of the window holds
/// the keys, and reach the control that takes them first. GUI thread only.
class FocusHeldKeys
{
public:
    /// Whether keys are held for `window`.
    bool IsHolding(const QQuickWindow *window) const;
    /// Holds the keys typed into `window` from now on, until `Deliver`.
    void Hold(const QQuickWindow *window);
    /// Holds `event`, a key typed into `window`, while keys are held for it and no control of it holds
    /// the keys (true: the event is taken); once a control holds them, delivers the keys held.
    bool Take(QQuickWindow *window, const QKeyEvent *event);
    /// Ends the hold for `window` and delivers the keys held to it.
    void Deliver(QQuickWindow *window);
    /// Drops the keys held for `window` as it is destroyed.
    void Forget(const QQuickWindow *window);

private:
    // Per window waiting for its first control: the keys typed into it meanwhile.
    QHash<const QQuickWindow *, QList<QSharedPointer<QKeyEvent>>> m_heldKeys;
};
} // namespace K7V
