#pragma once

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>
#include <Qt>

class QObject;
class QQuickItem;
class QQuickWindow;

namespace K7V
{
class FocusInput;
class FocusRing;

/// The stop that last had the keys in each window, followed where it lies in a list: where the keys
/// go when that stop's row is made anew, moves, or goes. GUI thread only.
///
/// - Nothing that is no stop of the Tab chain keeps the keys: a list that makes a row current gives
///   that row the keys within the list, and a window made active gives them back to such a row; the
///   stop that had them takes them back.
/// - A stop whose row is made anew (its delegate released) or moves away from its delegate (a
///   re-sort told as one layout change leaves each delegate in its place with another row in it) is
///   followed to its row: the same control of that row (named as the stop), wherever the list shows
///   it, takes the keys, with the ring it had. While a person moves the list, a row out of sight is
///   not brought back: the list holds the keys for it, and the next key brings the row into view and
///   reaches its control. No key acts on a control that shows only in part: it is shown whole first.
/// - Where the row went (removed, or filtered out), the list's named successor (its `rowSuccessor`,
///   a control or an area whose first control it is) takes them with the ring: never a control of
///   whatever row took its place, unless the list names its next row as the successor
///   (`nextRowSucceeds`: the rows stand in an order of the person's, as a scene's channel strips):
///   then the same control of the row after it, now in its place, takes them, and where it was the
///   last row, `rowSuccessor`.
/// - A window made active again with the keys on nothing, whose stop went meanwhile (behind a
///   question or another window), gives them to that stop's successor; where the stop is gone and
///   nothing succeeds it, to the window's first control.
/// - A stop still shown keeps its claim: one disabled under the keys takes them back once enabled.
class FocusRowFollower
{
public:
    /// `context` carries the connections and calls made later (the keeper).
    FocusRowFollower(QObject *context, FocusRing &ring, const FocusInput &input);

    /// The stop that last had the keys in `window`; null when none or it is gone.
    QQuickItem *LastStop(const QQuickWindow *window) const;
    /// Notes `stop` as the stop that has the keys in `window` (given back to it from elsewhere).
    void NoteStop(const QQuickWindow *window, QQuickItem *stop);
    /// As `item` got the keys in `window` for `reason`: notes the stop that holds them and where it
    /// lies in a list; or, the window made active again with the keys on another stop than the one
    /// that had them (its row went meanwhile, behind a question), gives them back to that one.
    void FocusIn(QQuickWindow *window, QQuickItem *item, Qt::FocusReason reason);
    /// Whether `item`, given the keys for `reason` and no stop, is a row a list made current (or the
    /// list itself): then the stop that had the keys takes them back once the list's change is done,
    /// unless the program has given them on meanwhile.
    bool RowMadeCurrent(QQuickWindow *window, QQuickItem *item, Qt::FocusReason reason);
    /// A key is about to reach `window`: a row whose control the keys are for is shown first (the list
    /// holds them for a row out of sight, or the control shows only in part), and that control has
    /// them.
    void BeforeKey(QQuickWindow *window);
    /// Whether `window`'s keys rest on the list of the stop that had them, held for its row out of
    /// sight.
    bool HoldsForRow(const QQuickWindow *window) const;
    /// Whether the next key in `window` brings where its keys rest into view first (`BeforeKey`): the
    /// list holds them for a row, or they rest on the control of a list's row.
    bool ShownAtNextKey(const QQuickWindow *window) const;
    /// Gives the keys back to the stop that had them last in `window`, else to the same control of
    /// its row, with the ring it had, else (its row went) to the list's successor, with the ring.
    /// False when none of them can take the keys.
    bool ReturnToLastStop(QQuickWindow *window);
    /// Whether the stop that last had the keys in `window` is gone (deleted, or out of the window on
    /// its way there): it takes them back no more. One that is only hidden or disabled for now (a button showing its
    /// countdown) keeps its claim.
    bool LastStopGone(const QQuickWindow *window) const;
    /// Gives the first control of `window` in reading order the keys, with the ring: the control that
    /// had them is gone, and no successor of it can take them.
    void GiveFirstStop(QQuickWindow *window);
    /// Drops what is kept for `window` as it is destroyed.
    void Forget(const QQuickWindow *window);

private:
    // Where in a list a stop lies: the list, its row (followed through every change of the list's
    // model; invalid once the row went), its name, the reason it had the keys for, and where its row
    // stood as it went (-1 while it stands).
    struct Place
    {
        QPointer<QQuickItem> list;
        QPersistentModelIndex row;
        QString name;
        Qt::FocusReason reason = Qt::OtherFocusReason;
        int goneAt = -1;
    };

    /// Follows where `stop`, given the keys for `reason`, lies in a list.
    void FollowPlace(QQuickWindow *window, QQuickItem *stop, Qt::FocusReason reason);
    /// Later, unless a stop holds the keys in `window` by then: ReturnToLastStop.
    void ReturnLaterIfNoStop(QQuickWindow *window);
    /// The same control of the row of the stop that had the keys takes them; where the row went, the
    /// list's successor; where a person moves the list past the row, the list, for the row. False
    /// when none of them can take the keys.
    bool ReturnToRow(QQuickWindow *window);
    /// Later, once the list has taken in a re-sort: the keys go with their row where the delegate of
    /// the stop that has them shows another row now.
    void FollowRowLater(QQuickWindow *window);
    /// Whether `stop` lies in the row of the place kept for `window` (or in no list kept at all).
    bool OnItsRow(const QQuickWindow *window, QQuickItem *stop) const;
    /// The reason `stop` takes the keys back for in `window`: a key's when the window's last input
    /// was a key (the ring shows after any key), else the one it had them for.
    Qt::FocusReason ReturnReason(const QQuickWindow *window, const QQuickItem *stop) const;
    /// Gives `stop` the keys in `window` with the ring it had, and follows its place.
    void GiveToStop(QQuickWindow *window, QQuickItem *stop);
    /// The control of the row of the stop that last had the keys in `window`'s list, named as that
    /// stop, wherever the list shows the row now (the list is moved to show it, unless a person moves
    /// it and `show` is false); null when the row went, is not shown or has no such control.
    QQuickItem *StopOfRow(const QQuickWindow *window, bool show = false) const;
    /// Where the row of that stop went and its list names its next row as the successor: the same
    /// control of the row now in its place; null when there is none.
    QQuickItem *StopOfNextRow(const QQuickWindow *window) const;
    /// The successor the list of the stop that last had the keys names for a row that went; null when
    /// it names none that can take the keys.
    QQuickItem *RowSuccessor(const QQuickWindow *window) const;

    QObject *m_context;
    FocusRing &m_ring;
    const FocusInput &m_input;
    // Per window: the stop that last had the keys, and its place when it lay in a list.
    QHash<const QQuickWindow *, QPointer<QQuickItem>> m_lastStop;
    QHash<const QQuickWindow *, Place> m_lastPlace;
    // Per window: the watch on the stop of that place.
    QHash<const QQuickWindow *, QList<QMetaObject::Connection>> m_placeWatch;
};
} // namespace K7V
