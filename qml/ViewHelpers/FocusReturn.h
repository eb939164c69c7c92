#pragma once

#include <QHash>
#include <QMetaObject>
#include <QPointer>

#include <functional>

class QObject;
class QQuickItem;
class QQuickWindow;
class QWindow;

namespace K7V
{
class FocusInput;
class FocusRing;
class FocusRowFollower;

/// Where the keys go back to after something took them, by one road whatever it was. GUI thread only.
///
/// - A dialog window (a question, a message, a file dialog: any window of the dialog type that stands
///   for one of our windows, its owner, the first Qt Quick window among its transient parents) notes,
///   as it shows, the control that has the keys in its owner. However it ends (a button, Enter,
///   Escape, Alt+F4, destroyed), as it hides the owner is made active again and that control gets the
///   keys back; where it was deleted meanwhile, its named successor does (FocusRowFollower), else the
///   owner's first control.
/// - With the ring when the dialog was ended by a key: its last input was a key, or it had no input
///   of its own and no frame (the window manager's key closed it: it has no close button), or else
///   the person's last input of all was a key. A click gives the keys back without the ring.
/// - A step that hid, disabled, rebuilt or closed the control with the keys hands them to its named
///   successor (`HandTo`), with the ring when the step came by a key.
class FocusReturn
{
public:
    /// `context` carries the connections and calls made later (the keeper); `follow` is called with
    /// each window whose keys are given back, before anything is noted for it.
    FocusReturn(QObject *context, FocusInput &input, FocusRing &ring, FocusRowFollower &rows,
                std::function<void(QQuickWindow *)> follow);

    /// The control that holds the keys in `window`, or that gets them back when the window is active
    /// again (its focus scopes name it, else it had them last); null when there is none.
    QQuickItem *KeysHolder(QQuickWindow *window) const;
    /// As `window` shows: a dialog window that stands for one of ours notes the control that has the
    /// keys in its owner. Nothing for any other window, or for a dialog noted already.
    void Shown(QWindow *window);
    /// As `window` hides or goes: a dialog noted as it showed gives the keys back (`GiveBack`).
    void Hidden(QWindow *window);
    /// Gives `successor` the keys after a step that hid, disabled, rebuilt or closed the control that
    /// had them: with the ring when the step came by a key. A successor that holds the keys already
    /// (in a field of its own) keeps them there. False when it cannot take them.
    bool HandTo(QQuickItem *successor);

private:
    // A dialog on show: the window it stands for and the control that had the keys there as it showed.
    struct Question
    {
        QPointer<QQuickWindow> owner;
        QPointer<QQuickItem> opener;
        QMetaObject::Connection watch;
        QMetaObject::Connection ownerGoing;
        QMetaObject::Connection destroyed;
    };

    /// Forgets the dialog `window` without giving anything back.
    void Drop(const QWindow *window);
    /// Whether the question was ended by a key.
    bool EndedByKey(const QWindow *question) const;
    /// After a dialog that stood over `owner` has closed: `owner` is made active again and `opener`,
    /// the control that had the keys as the dialog opened, gets them back, with the ring `byKeys`
    /// (the dialog was ended by a key); `question` is the window the answer was taken in (null:
    /// gone). Where the opener was deleted meanwhile (or none had the keys), its successor, else the
    /// window's first control, gets them; one only hidden or disabled for now keeps its claim.
    void GiveBack(QQuickWindow *owner, QQuickItem *opener, bool byKeys, const QWindow *question);

    QObject *m_context;
    FocusInput &m_input;
    FocusRing &m_ring;
    FocusRowFollower &m_rows;
    std::function<void(QQuickWindow *)> m_follow;
    // The dialogs on show.
    QHash<const QWindow *, Question> m_questions;
};
} // namespace K7V
