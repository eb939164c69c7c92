#pragma once

#include <QHash>
#include <QMetaObject>

#include <functional>

class QObject;
class QQuickItem;
class QQuickWindow;

namespace K7V
{
class FocusInput;
class FocusRing;
class FocusRowFollower;

/// Where the keys go back to after something took them: a question (a dialog window or a popup)
/// gives them back to the control that had them when it opened, in that control's window, which is
/// made active again; a step that hid, disabled, rebuilt or closed the control with the keys hands
/// them to its named successor. With the ring when the person's step was a key. GUI thread only.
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
    /// As the dialog window `question` shows over its transient parent: notes the control that has
    /// the keys there, and gives them back as the question hides (`AfterQuestion`), whoever closes or
    /// destroys it.
    void WatchQuestion(QQuickWindow *question);
    /// After a question that stood over `owner` (`question`: the window it took its answer in) has
    /// closed: `owner` is made active again and `opener`, the control that had the keys as the
    /// question opened, gets them back, with the ring when the question was ended by a key. Where
    /// the opener can take them no more, the window's own rule gives them on.
    void AfterQuestion(QQuickWindow *question, QQuickWindow *owner, QQuickItem *opener);
    /// Gives `successor` the keys after a step that hid, disabled, rebuilt or closed the control that
    /// had them: with the ring when the step came by a key. A successor that holds the keys already
    /// (in a field of its own) keeps them there. False when it cannot take them.
    bool HandTo(QQuickItem *successor);

private:
    QObject *m_context;
    FocusInput &m_input;
    FocusRing &m_ring;
    FocusRowFollower &m_rows;
    std::function<void(QQuickWindow *)> m_follow;
    // The questions on show, each with its watch for the hide.
    QHash<const QQuickWindow *, QMetaObject::Connection> m_questions;
};
} // namespace K7V
