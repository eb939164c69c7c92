#pragma once

class QQuickItem;

namespace K7V
{
/// Shows a control that the keys reach by the keyboard: each list and pane that holds it scrolls by
/// as little as shows it whole (its row, where the row is small beside the view), with a little
/// room beyond it, so that the next Tab finds its neighbour built. A header or footer laid over the
/// rows (a list's entry row) covers part of the view. GUI thread only.
class FocusReveal
{
public:
    /// Scrolls each list and pane that holds `item` until it shows whole.
    static void Reveal(QQuickItem *item);
};
} // namespace K7V
