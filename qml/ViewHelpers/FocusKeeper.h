#pragma once

#include <QHash>
#include <QPersistentModelIndex>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QWindow>

class QFocusEvent;
class QKeyEvent;
class QQuickItem;
class QQuickWindow;

namespace K7V
{
/// The rules by which the keyboard focus moves in every window, in one place: a filter on the
/// application object that sees each key, press of the pointer and focus change, and the calls the
/// views make when a step of theirs hands the keys on (QML singleton `FocusKeeper`). GUI thread only.
///
/// - The focus moves only by a key or a click, and the filter knows which: every focus change comes
///   with its reason, and each window's last input was either a key or a press of the pointer. A
///   click gives the keys to what it lands on and moves nothing else; a move by the keyboard scrolls
///   each list and pane around the control until it shows whole.
/// - Tab or Shift+Tab that takes the keys into a list from outside it reaches the list's first or its
///   last control: a list builds only the rows it shows, so the list goes to its start or its end
///   first. Tab with no control holding the keys starts at the window's first control in reading
///   order, Shift+Tab at its last.
/// - A control disabled under the keys (it waits for its own request) keeps its place: Qt Quick hands
///   the keys to its focus scope, which still names it, and Tab goes on from the control's place. It
///   takes the keys back once it is enabled. So does a control that holds the keys in a field of its
///   own (an editable box's text).
/// - Nothing that is no stop of the Tab chain keeps the keys: a list that makes a row current gives
///   that row the keys within the list, and a window made active gives them back to such a row;
///   the stop that had them takes them back. A stop whose row is made anew (its delegate released)
///   is followed to its row: the same control of that row, wherever the list shows it, takes them.
///   Where the row went (removed, or filtered out), the list's named successor (its `rowSuccessor`,
///   a control or an area whose first control it is) takes them with the ring: never a control of
///   whatever row took its place.
/// - The ring marks the keys that came by the keyboard. A control that gets the keys back (its window
///   active again, a popup closed, enabled again) shows the ring as it did when it last had them; a
///   successor given the keys after a step (`handTo`) shows it when the step came by a key. A window
///   made active again because the person closed another one by a key (Escape, Enter) shows it too.
/// - A question (a dialog window or a popup) gives the keys back to the control that had them when it
///   opened, in that control's window, which is made active again (`watchQuestion`, `giveBack`): with
///   the ring when the question was ended by a key, without when by a click.
/// - A window's first control (`focusFirstControl`) shows the ring however late the window is made
///   active. Keys typed into a window that waits for its first control (`holdKeys`) are held and
///   reach that control once it has the keys.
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
    /// The first control Tab reaches inside `area` in reading order (the topmost line, then the
    /// leftmost); null when there is none.
    static QQuickItem *FirstStopIn(QQuickItem *area);
    /// The last control Tab reaches inside `area` in reading order; null when there is none.
    static QQuickItem *LastStopIn(QQuickItem *area);

    static QWindow *KeysWindow();

    /// Whether the last input `window` got was a key (not a press of the pointer).
    bool LastInputByKeys(const QQuickWindow *window) const;
    /// The same for QML: a menu opened by a key highlights its first entry.
    Q_INVOKABLE bool lastInputByKeys(QQuickWindow *window) const;

    /// Gives `area`'s first control in reading order the keys, as Tab does; false when it has none.
    Q_INVOKABLE bool focusFirstStop(QQuickItem *area);
    /// Gives the keys to `preferred` where it can take them, else to the first control of `window` in
    /// reading order; only while no control of the window holds them. Keys held for the window
    /// (`holdKeys`) then reach the control that has them.
    Q_INVOKABLE void focusFirstControl(QQuickWindow *window, QQuickItem *preferred);
    /// Holds the keys typed into `window` while no control of it holds them, until its first control
    /// takes them (`focusFirstControl`): a window opened by keys is typed into before it is drawn.
    Q_INVOKABLE void holdKeys(QQuickWindow *window);
    /// The control that holds the keys in `window`, or that gets them back when the window is active
    /// again (its focus scopes name it, else it had them last); null when there is none.
    Q_INVOKABLE QQuickItem *keysHolder(QQuickWindow *window) const;
    /// As the dialog window `question` shows over its transient parent: notes the control that has
    /// the keys there, and gives them back as the question hides (`giveBack`), whoever closes or
    /// destroys it.
    Q_INVOKABLE void watchQuestion(QQuickWindow *question);
    /// After a question that stood over `owner` (`question`: the window it took its answer in) has
    /// closed: `owner` is made active again and `opener`, the control that had the keys as the
    /// question opened, gets them back, with the ring when the question was ended by a key. Where
    /// the opener can take them no more, the window's own rule gives them on.
    Q_INVOKABLE void giveBack(QQuickWindow *question, QQuickWindow *owner, QQuickItem *opener);
    /// Gives `successor` the keys after a step that hid, disabled, rebuilt or closed the control that
    /// had them: with the ring when the step came by a key. A successor that holds the keys already
    /// (in a field of its own) keeps them there. False when it cannot take them.
    Q_INVOKABLE bool handTo(QQuickItem *successor);

signals:
    void keysWindowChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;

    void Follow(QQuickWindow *window);
    bool TabKey(QQuickWindow *window, QKeyEvent *event);
    bool FocusIn(QQuickItem *item, QFocusEvent *event);
    void Remember(QQuickItem *item, Qt::FocusReason reason);
    /// The control of the row of the stop that last had the keys in `window`'s list, named as that
    /// stop, wherever the list shows the row now (the list is moved to show it, unless a person moves
    /// it); null when the row went or has no such control.
    QQuickItem *StopOfRow(const QQuickWindow *window) const;
    /// The successor the list of the stop that last had the keys names for a row that went; null when
    /// it names none that can take the keys.
    QQuickItem *RowSuccessor(const QQuickWindow *window) const;
    /// Gives `item` the keys as a window opens or gets them back: with the ring for `reason` also when
    /// the window is made active only later (a control given the keys in a window that is not active
    /// hears of it only as the window becomes active).
    void Give(QQuickItem *item, Qt::FocusReason reason);
    /// Whether `window` gets the keys back because the person closed another window by a key.
    bool BackAfterKeyClose(const QQuickWindow *window) const;
    /// Delivers the keys held for `window`.
    void DeliverHeldKeys(QQuickWindow *window);
    /// Follows where `stop`, given the keys for `reason`, lies in a list.
    void FollowPlace(QQuickWindow *window, QQuickItem *stop, Qt::FocusReason reason);
    /// While no stop holds the keys in `window`: gives them back (GiveBack).
    void TakeOverPlace(QQuickWindow *window);
    /// Gives the keys back to the stop that had them last in `window`, else to the same control of
    /// its row, with the ring it had, else (its row went) to the list's successor, with the ring.
    void GiveBack(QQuickWindow *window);

    // Where in a list a stop lies: the list, its row (followed through every change of the list's
    // model; invalid once the row went), its name.
    struct Place
    {
        QPointer<QQuickItem> list;
        QPersistentModelIndex row;
        QString name;
        Qt::FocusReason reason = Qt::OtherFocusReason;
    };

    // Per window: whether its last input was a key.
    QHash<const QQuickWindow *, bool> m_keysLast;
    // Per window: the stop that last had the keys, and its place when it lay in a list.
    QHash<const QQuickWindow *, QPointer<QQuickItem>> m_lastStop;
    QHash<const QQuickWindow *, Place> m_lastPlace;
    // Per window: the watch on the stop of that place.
    QHash<const QQuickWindow *, QList<QMetaObject::Connection>> m_placeWatch;
    // The reason each control last got the keys for.
    QHash<const QQuickItem *, Qt::FocusReason> m_reasons;
    // While the keeper delivers a Tab key itself.
    bool m_deliveringTab = false;
    // The window the person's last key or press went to, and whether it was a key.
    QPointer<QQuickWindow> m_lastInputWindow;
    bool m_lastInputByKeys = false;
    // Per window waiting for its first control: the keys typed into it meanwhile.
    QHash<const QQuickWindow *, QList<QSharedPointer<QKeyEvent>>> m_heldKeys;
    // The questions on show, each with its watch for the hide.
    QHash<const QQuickWindow *, QMetaObject::Connection> m_questions;
};
} // namespace K7V
