#pragma once

#include "FocusHeldKeys.h"
#include "FocusInput.h"
#include "FocusReturn.h"
#include "FocusRing.h"
#include "FocusRowFollower.h"
#include "FocusTabChain.h"

#include <QObject>
#include <QSet>
#include <QWindow>

class QFocusEvent;
class QQuickItem;
class QQuickWindow;

namespace K7V
{
/// The rules by which the keyboard focus moves in every window: a filter on the application object
/// that sees each key, press of the pointer and focus change and hands it to the rule it concerns,
/// and the calls the views make when a step of theirs hands the keys on (QML singleton
/// `FocusKeeper`). GUI thread only.
///
/// The focus moves only by a key or a click, and the keeper knows which: every focus change comes
/// with its reason, and each window's last input was either a key or a press of the pointer
/// (FocusInput). A click gives the keys to what it lands on and moves nothing else. Where the keys
/// go after each kind of step is answered by one part:
/// - Tab and Shift+Tab: FocusTabChain; a control reached by the keyboard shows whole: FocusReveal;
/// - whether the control with the keys shows its ring: FocusRing;
/// - a stop whose row in a list is made anew, moves or goes: FocusRowFollower;
/// - a question closed, a control hidden, disabled or rebuilt under the keys: FocusReturn;
/// - keys typed into a window before its first control has them: FocusHeldKeys.
class FocusKeeper : public QObject
{
    Q_OBJECT
    /// The window the keys go to (QGuiApplication::focusWindow): a dialog over a window, not the
    /// window under it, which Qt still calls active. Null when the application has none.
    Q_PROPERTY(QWindow *keysWindow READ KeysWindow NOTIFY keysWindowChanged)

public:
    /// Installs the keeper on the application object; later calls do nothing.
    static void Install();
    /// The installed keeper (installed by this call where there is none yet).
    static FocusKeeper *Instance();

    /// The control that had the keys and was disabled under them, still named by the focus scope
    /// `focused` (the item with the keys now); null when there is none.
    static QQuickItem *HeldControl(QQuickItem *focused);
    /// The same for QML: a control held so shows its ring.
    Q_INVOKABLE QQuickItem *heldControl(QQuickItem *focused) const;
    /// The first control Tab reaches inside `area` in reading order (the topmost line, then the
    /// leftmost); null when there is none.
    static QQuickItem *FirstStopIn(QQuickItem *area);

    static QWindow *KeysWindow();

    /// Whether the last input `window` got was a key (not a press of the pointer).
    bool LastInputByKeys(const QQuickWindow *window) const;
    /// The same for QML: a menu opened by a key highlights its first entry.
    Q_INVOKABLE bool lastInputByKeys(QQuickWindow *window) const;
    /// A key is about to reach `window`: the row whose control the keys are for is shown first, and
    /// that control has them (no key acts on a control out of sight). Done for every key the
    /// application gets; the focus guard asks for it before it judges what the key will meet.
    void RevealForKey(QQuickWindow *window);
    /// Whether the next key in `window` first brings into view where its keys rest: a control of a
    /// list's row out of sight, or the list that holds them for such a row.
    bool ShownAtNextKey(const QQuickWindow *window) const;
    /// Whether `window`'s keys rest on a list that holds them for a row out of sight.
    bool HoldsForRow(const QQuickWindow *window) const;
    /// Whether `item` is to show its ring once the focus change under way is done.
    bool RingPending(const QQuickItem *item) const;

    /// Gives `area`'s first control in reading order the keys, as Tab does; false when it has none.
    Q_INVOKABLE bool focusFirstStop(QQuickItem *area);
    /// Gives the keys to `preferred` where it can take them, else to the first control of `window` in
    /// reading order; only while no control of the window holds them. Keys held for the window
    /// (`holdKeys`) then reach the control that has them. The control shows the ring however late
    /// the window is made active.
    Q_INVOKABLE void focusFirstControl(QQuickWindow *window, QQuickItem *preferred);
    /// Holds the keys typed into `window` while no control of it holds them, until its first control
    /// takes them (`focusFirstControl`): a window opened by keys is typed into before it is drawn.
    Q_INVOKABLE void holdKeys(QQuickWindow *window);
    /// The control that holds the keys in `window`, or that gets them back when the window is active
    /// again (its focus scopes name it, else it had them last); null when there is none.
    Q_INVOKABLE QQuickItem *keysHolder(QQuickWindow *window) const;
    /// Gives `successor` the keys after a step that hid, disabled, rebuilt or closed the control that
    /// had them: with the ring when the step came by a key. A successor that holds the keys already
    /// (in a field of its own) keeps them there. False when it cannot take them.
    Q_INVOKABLE bool handTo(QQuickItem *successor);

signals:
    void keysWindowChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit FocusKeeper(QObject *parent);

    /// Drops what every part keeps for `window` once it is destroyed.
    void Follow(QWindow *window);
    void FocusIn(QQuickItem *item, const QFocusEvent *event);

    FocusInput m_input;
    FocusRing m_ring;
    FocusRowFollower m_rows;
    FocusReturn m_return;
    FocusTabChain m_tabChain;
    FocusHeldKeys m_heldKeys;
    // The windows whose records are dropped as they are destroyed.
    QSet<const QWindow *> m_windows;
};
} // namespace K7V
