#pragma once

#include <QHash>
#include <QPointer>

class QQuickWindow;
class QWindow;

namespace K7V
{
/// The person's last input to each window: a key, or a press of the pointer. One record per window
/// and the name of the window that had the last input of all; that record stays while its window is
/// gone (a question closed by Escape is destroyed as it closes), until another window has an input.
/// GUI thread only.
class FocusInput
{
public:
    /// Whether a key counts as input: a modifier pressed alone does not.
    static bool IsInputKey(int key);

    /// Notes a key (`byKeys`) or a press of the pointer that went to `window`.
    void Note(const QQuickWindow *window, bool byKeys);
    /// Notes the answer to a question that stood over `owner`, given by a key or not, as `owner`'s
    /// last input.
    void NoteAnswer(const QQuickWindow *owner, bool byKeys);
    /// Whether the last input `window` got was a key.
    bool ByKeys(const QQuickWindow *window) const;
    /// Whether the last input of all was a key into another window that is closed or gone now: the
    /// person closed it by a key (Escape, Enter), and `window` gets the keys back for that.
    bool ClosedByKeyBefore(const QQuickWindow *window) const;
    /// Drops `window`'s record as it is destroyed (kept while it holds the last input of all).
    void Forget(const QQuickWindow *window);

private:
    // A window's record; its window is null once the window is gone.
    struct Input
    {
        QPointer<const QWindow> window;
        bool byKeys = false;
    };

    QHash<const QQuickWindow *, Input> m_inputs;
    // The window of the last input of all (its record may outlive it).
    const QQuickWindow *m_latest = nullptr;
};
} // namespace K7V
