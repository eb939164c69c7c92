#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSharedPointer>

class QKeyEvent;
class QQuickWindow;
class QWindow;

namespace K7V
{
/// Keys typed for a window that is not ready for them: a window opened by keys is typed into before
/// the window manager has mapped it and made it active, and before it is drawn. GUI thread only.
///
/// - From the moment a window asks for the keys as it opens (`Hold`) until they go to it, every key
///   typed into another of our windows without Ctrl, Alt or Meta is taken for it (a shortcut of the
///   other window leaves such a key alone): the window server sends the keys to the window that had
///   them until it hears of the new one.
/// - While no control of the window holds the keys, the keys typed into it are held too.
/// - The keys held reach the window, in the order they came, once it has the keys and its first
///   control has been given them (`Deliver`), or a control of it takes them first; a shortcut no
///   longer sees them. A press of the pointer or the keys going to a window end the taking of keys
///   from other windows.
class FocusHeldKeys
{
public:
    /// Whether keys are held for `window`.
    bool IsHolding(const QQuickWindow *window) const;
    /// Holds the keys typed for `window` from now on, until `Deliver`: also those typed into any
    /// other window until the keys go to `window`.
    void Hold(QQuickWindow *window);
    /// Takes `event`, a key typed into `window`, where it is held (true: the event is taken); once a
    /// control of `window` holds the keys, delivers the keys held for it first.
    bool Take(QQuickWindow *window, const QKeyEvent *event);
    /// Whether `event`, a key typed into `window`, is taken for another window that opens.
    bool TakesForOpening(const QQuickWindow *window, const QKeyEvent *event) const;
    /// Delivers the keys held for `window` and ends its hold, once the keys go to it (the focus
    /// window); until then they stay held.
    void Deliver(QQuickWindow *window);
    /// No keys typed elsewhere are taken for an opening window from now on (the keys went to a window,
    /// or the pointer was pressed).
    void EndTaking();
    /// Drops the keys held for `window` as it is destroyed.
    void Forget(const QQuickWindow *window);

private:
    // Per window waiting for the keys or its first control: the keys typed for it meanwhile.
    QHash<const QQuickWindow *, QList<QSharedPointer<QKeyEvent>>> m_heldKeys;
    // The window that asked for the keys as it opened, until they go to a window.
    QPointer<QQuickWindow> m_opening;
};
} // namespace K7V
