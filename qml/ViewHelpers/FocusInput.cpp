/*
 * Keeps one record per window saying whether its last input was a key, plus the address of the
 * window noted last. Note writes both, NoteAnswer only the owner's record, and the queries change
 * nothing. That address can outlive its window, so it is compared and looked up but never
 * dereferenced.
 */
#include "FocusInput.h"

#include <QWindow>

namespace K7V
{
bool FocusInput::IsInputKey(int key)
{
    return key != Qt::Key_Shift && key != Qt::Key_Control && key != Qt::Key_Alt && key != Qt::Key_Meta &&
           key != Qt::Key_AltGr && key != Qt::Key_CapsLock && key != Qt::Key_NumLock && key != Qt::Key_Super_L &&
           key != Qt::Key_Super_R;
}

void FocusInput::Note(const QWindow *window, bool byKeys)
{
    if (window == nullptr)
        return;
    // The record of a window that went stays only while it holds the last input of all.
    if (m_latest != window && m_inputs.value(m_latest).window.isNull())
        m_inputs.remove(m_latest);
    m_inputs.insert(window, {window, byKeys});
    m_latest = window;
}

void FocusInput::NoteAnswer(const QWindow *owner, bool byKeys)
{
    if (owner != nullptr)
        m_inputs.insert(owner, {owner, byKeys});
}

bool FocusInput::HasInput(const QWindow *window) const
{
    const auto found = m_inputs.constFind(window);
    return found != m_inputs.cend() && !found->window.isNull();
}

bool FocusInput::ByKeys(const QWindow *window) const
{
    // A record whose window is gone was another window's at the same address.
    const auto found = m_inputs.constFind(window);
    return found != m_inputs.cend() && !found->window.isNull() && found->byKeys;
}

bool FocusInput::LatestByKeys() const
{
    return m_latest != nullptr && m_inputs.value(m_latest).byKeys;
}

bool FocusInput::ClosedByKeyBefore(const QWindow *window) const
{
    const Input latest = m_inputs.value(m_latest);
    if (m_latest == nullptr || !latest.byKeys)
        return false;
    // True whichever window asks, since a new window may have been given the address of the one
    // that went.
    if (latest.window.isNull())
        return true;
    // With a dialog hidden by Escape, the window under it gets true, while the dialog itself,
    // asking later, gets false.
    return m_latest != window && !latest.window->isVisible();
}

void FocusInput::Forget(const QWindow *window)
{
    if (window != m_latest)
        m_inputs.remove(window);
}
} // namespace K7V
