#pragma once

#include <QHash>
#include <QSet>
#include <Qt>

class QObject;
class QQuickItem;
class QQuickWindow;

namespace K7V
{
class FocusInput;

/// Whether the control with the keys shows its ring: the ring marks keys that came by the keyboard.
/// Each control's reason for its last focus is kept. GUI thread only.
///
/// - A control that gets the keys back (its window active again, a popup closed) shows the ring as
///   it did when it last had them; after a popup (a picker, a list) closed by a key, and in a window
///   made active again because the person closed another one by a key (Escape, Enter), it shows it.
/// - A control given the keys by the program after a step of the person's (a successor, a first
///   control) shows it when that step came by a key, and is scrolled into view as after Tab.
/// - A control given the keys as a window opens shows the ring for its reason however late the
///   window is made active (`Give`).
/// - After any key the control with the keys shows its ring (`KeyPressed`), as on every desktop.
class FocusRing
{
public:
    /// `context` carries the connections and calls made later (the keeper); `input` tells how the
    /// person's last step came.
    FocusRing(QObject *context, const FocusInput &input);

    /// Whether the keys moved for `reason` by the keyboard.
    static bool IsKeyboardReason(Qt::FocusReason reason);

    /// The reason `item` last got the keys for; `fallback` when none is known.
    Qt::FocusReason ReasonOf(const QQuickItem *item, Qt::FocusReason fallback) const;
    /// Notes `reason` as the reason `item` got the keys for.
    void Remember(QQuickItem *item, Qt::FocusReason reason);
    /// Gives `item` the keys for `reason`, noted also for when its window is made active only later
    /// (a control given the keys in a window that is not active hears of it only then); one that has
    /// them already shows the ring for a key.
    void Give(QQuickItem *item, Qt::FocusReason reason);
    /// Shows `item`'s ring where `reason` is a key's and it shows none yet.
    static void ShowRing(QQuickItem *item, Qt::FocusReason reason);
    /// As `item` got the keys in `window` for `reason` (no click, no row made current): notes the
    /// reason it shows, and once the change is done sets its ring and scrolls it into view where
    /// that reason asks for it.
    void FocusIn(QQuickWindow *window, QQuickItem *item, Qt::FocusReason reason);
    /// A key is pressed in `window`: the control with the keys shows its ring from now on, however
    /// it got them (a click, the program).
    void KeyPressed(QQuickWindow *window);
    /// Whether `item` is to show its ring once the focus change under way is done (`FocusIn`): a key
    /// that comes before that is judged with the ring.
    bool RingPending(const QQuickItem *item) const;

private:
    QObject *m_context;
    const FocusInput &m_input;
    // The reason each control last got the keys for.
    QHash<const QQuickItem *, Qt::FocusReason> m_reasons;
    // The controls whose ring is to show once their focus change is done.
    QSet<const QQuickItem *> m_pending;
};
} // namespace K7V
