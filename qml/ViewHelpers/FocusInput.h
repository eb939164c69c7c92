#pragma once

#include <QHash>
#include <QPointer>

class QWindow;

namespace K7V
{
/// The person's last input to each window (ours, and the dialogs the toolkit makes for us): a key, or a
/// press of the pointer. One record per window and the name of the window that had the last input of
/// all; that record stays while its window is gone (a question closed by Escape is destroyed as it
/// closes), until another window has an input. GUI thread only.
class FocusInput
{
public:
    /// Whether a key counts as input: a modifier pressed alone does not.
    static bool IsInputKey(int key);

    /// Notes a key (`byKeys`) or a press of the pointer that went to `window`.
    void Note(const QWindow *window, bool byKeys);
    /// Notes the answer to a question that stood over `owner`, given by a key or not, as `owner`'s
    /// last input.
    void NoteAnswer(const QWindow *owner, bool byKeys);
    /// Whether `window` has had an input since it was last shown (see Forget).
    bool HasInput(const QWindow *window) const;
    /// Whether the last input `window` got was a key.
    bool ByKeys(const QWindow *window) const;
    /// Whether the last input of all, to whichever window, was a key.
    bool LatestByKeys() const;
    /// Whether the last input of all was a key into another window that is closed or gone now: the
    /// person closed it by a key (Escape, Enter), and `window` gets the keys back for that.
    bool ClosedByKeyBefore(const QWindow *window) const;
    /// Drops `window`'s record as it is destroyed or shown anew (kept while it holds the last input of
    /// all).
    void Forget(const QWindow *window);

private:
    // A window's record; its window is null once the window is gone.
    struct Input
    {
        QPointer<const QWindow> window;
        bool byKeys = false;
    };

    QHash<const QWindow *, Input> m_inputs;
    // The window of the last input of all (its record may outlive it).
    const QWindow *m_latest = nullptr;
};
} // namespace K7V
