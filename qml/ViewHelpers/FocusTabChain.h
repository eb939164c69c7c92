#pragma once

class QKeyEvent;
class QQuickItem;
class QQuickWindow;

namespace K7V
{
/// Where Tab and Shift+Tab take the keys. GUI thread only.
///
/// - The stops of a window are read in reading order where the chain has no place to start from:
///   Tab with no control holding the keys starts at the window's first control (the topmost line,
///   then the leftmost), Shift+Tab at its last.
/// - Tab or Shift+Tab that takes the keys into a list from outside it reaches the list's first or
///   its last control: a list builds only the rows it shows, so the list goes to its start or its
///   end first.
/// - A control disabled under the keys (it waits for its own request) keeps its place: Qt Quick
///   hands the keys to its focus scope, which still names it, and Tab goes on from the control's
///   place. So does a control that holds the keys in a field of its own (an editable box's text).
/// - The control Tab reaches is scrolled into view (FocusReveal).
class FocusTabChain
{
public:
    /// The control that had the keys and was disabled under them, still named by the focus scope
    /// `focused` (the item with the keys now); null when there is none.
    static QQuickItem *HeldControl(QQuickItem *focused);
    /// The first control Tab reaches inside `area` in reading order; null when there is none.
    static QQuickItem *FirstStopIn(QQuickItem *area);
    /// The last control Tab reaches inside `area` in reading order; null when there is none.
    static QQuickItem *LastStopIn(QQuickItem *area);

    /// Moves the keys of `window` for a Tab or Shift+Tab `event`; false for any other key, which
    /// goes on to the window.
    bool TabKey(QQuickWindow *window, QKeyEvent *event);

private:
    // While a Tab key is delivered to the window from here.
    bool m_deliveringTab = false;
};
} // namespace K7V
