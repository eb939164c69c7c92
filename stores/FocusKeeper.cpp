/*
 * Lets Tab and Shift+Tab go on from a disabled control that its focus scope still names. The event
 * filter passes on whatever is no such key press sent to a QQuickWindow, asks HeldControl for the
 * control, and consumes the key once it has moved the focus itself.
 */
#include "FocusKeeper.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

namespace K7V
{
void FocusKeeper::Install()
{
    QCoreApplication *application = QCoreApplication::instance();
    if (application == nullptr || application->findChild<FocusKeeper *>(QString(), Qt::FindDirectChildrenOnly) != nullptr)
        return;
    application->installEventFilter(new FocusKeeper(application));
}

QQuickItem *FocusKeeper::HeldControl(QQuickItem *focused)
{
    if (focused == nullptr)
        return nullptr;
    // A scope keeps naming the item that had its focus; a scope inside it names its own.
    QQuickItem *item = focused;
    // If the window's scope names a list and the list's scope names a button, the walk ends at the
    // button.
    while (item->isFocusScope() && item->scopedFocusItem() != nullptr)
        item = item->scopedFocusItem();
    // An enabled or hidden item, or a scope that names nothing, leaves Tab to Qt Quick's own
    // handling.
    if (item == focused || item->isEnabled() || !item->isVisible())
        return nullptr;
    return item;
}

bool FocusKeeper::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *window = qobject_cast<QQuickWindow *>(watched);
    if (window == nullptr)
        return false;
    const auto *keyEvent = static_cast<const QKeyEvent *>(event);
    // Ctrl+Tab and Alt+Tab are no focus moves.
    if (keyEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    bool forward = true;
    if (keyEvent->key() == Qt::Key_Backtab
        || (keyEvent->key() == Qt::Key_Tab && (keyEvent->modifiers() & Qt::ShiftModifier)))
        forward = false;
    else if (keyEvent->key() != Qt::Key_Tab)
        return false;
    QQuickItem *held = HeldControl(window->activeFocusItem());
    if (held == nullptr)
        return false;
    QQuickItem *next = held->nextItemInFocusChain(forward);
    if (next == nullptr || next == held)
        return false;
    next->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}
} // namespace K7V
