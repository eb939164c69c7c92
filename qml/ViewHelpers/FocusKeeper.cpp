#include "FocusKeeper.h"

#include "FocusItems.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

namespace K7V
{
FocusKeeper::FocusKeeper(QObject *parent)
    : QObject(parent), m_ring(this, m_input), m_rows(this, m_ring, m_input),
      m_return(this, m_input, m_ring, m_rows, [this](QQuickWindow *window) { Follow(window); })
{}

void FocusKeeper::Install()
{
    Instance();
}

FocusKeeper *FocusKeeper::Instance()
{
    QCoreApplication *application = QCoreApplication::instance();
    if (application == nullptr)
        return nullptr;
    auto *keeper = application->findChild<FocusKeeper *>(QString(), Qt::FindDirectChildrenOnly);
    if (keeper != nullptr)
        return keeper;
    keeper = new FocusKeeper(application);
    application->installEventFilter(keeper);
    if (auto *gui = qobject_cast<QGuiApplication *>(application))
    {
        connect(gui, &QGuiApplication::focusWindowChanged, keeper, &FocusKeeper::keysWindowChanged);
        // The window server sends the keys to the window it named; keys typed before go where they went.
        connect(gui, &QGuiApplication::focusWindowChanged, keeper, [keeper] { keeper->m_heldKeys.EndTaking(); });
    }
    return keeper;
}

QWindow *FocusKeeper::KeysWindow()
{
    return QGuiApplication::focusWindow();
}

QQuickItem *FocusKeeper::HeldControl(QQuickItem *focused)
{
    return FocusTabChain::HeldControl(focused);
}

QQuickItem *FocusKeeper::heldControl(QQuickItem *focused) const
{
    return HeldControl(focused);
}

QQuickItem *FocusKeeper::FirstStopIn(QQuickItem *area)
{
    return FocusTabChain::FirstStopIn(area);
}

bool FocusKeeper::lastInputByKeys(QQuickWindow *window) const
{
    return LastInputByKeys(window);
}

bool FocusKeeper::LastInputByKeys(const QQuickWindow *window) const
{
    return m_input.ByKeys(window);
}

bool FocusKeeper::focusFirstStop(QQuickItem *area)
{
    QQuickItem *first = FirstStopIn(area);
    if (first == nullptr)
        return false;
    m_ring.Give(first, Qt::TabFocusReason);
    return first->hasActiveFocus();
}

void FocusKeeper::focusFirstControl(QQuickWindow *window, QQuickItem *preferred)
{
    if (window == nullptr)
        return;
    const QQuickItem *focused = window->activeFocusItem();
    if (focused == nullptr || FocusItems::IsWindowItem(window, focused))
    {
        if (FocusItems::IsStop(preferred) && preferred->window() == window)
            m_ring.Give(preferred, Qt::TabFocusReason);
        else
            focusFirstStop(window->contentItem());
    }
    m_heldKeys.Deliver(window);
}

void FocusKeeper::holdKeys(QQuickWindow *window)
{
    if (window == nullptr || m_heldKeys.IsHolding(window))
        return;
    Follow(window);
    m_heldKeys.Hold(window);
}

QQuickItem *FocusKeeper::keysHolder(QQuickWindow *window) const
{
    return m_return.KeysHolder(window);
}

bool FocusKeeper::handTo(QQuickItem *successor)
{
    return m_return.HandTo(successor);
}

void FocusKeeper::RevealForKey(QQuickWindow *window)
{
    m_rows.BeforeKey(window);
}

bool FocusKeeper::HoldsForRow(const QQuickWindow *window) const
{
    return m_rows.HoldsForRow(window);
}

bool FocusKeeper::RingPending(const QQuickItem *item) const
{
    return m_ring.RingPending(item);
}

bool FocusKeeper::ShownAtNextKey(const QQuickWindow *window) const
{
    return m_rows.ShownAtNextKey(window);
}

bool FocusKeeper::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type())
    {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto *window = qobject_cast<QWindow *>(watched);
        if (window == nullptr)
            break;
        auto *keyEvent = static_cast<QKeyEvent *>(event);
        auto *quickWindow = qobject_cast<QQuickWindow *>(window);
        if (quickWindow != nullptr && m_heldKeys.Take(quickWindow, keyEvent))
            return true;
        if (event->type() == QEvent::KeyRelease)
            break;
        Follow(window);
        if (FocusInput::IsInputKey(keyEvent->key()))
        {
            m_input.Note(window, true);
            // No key acts on a control out of sight, and after a key the control with the keys shows
            // its ring, whether it got them by a click or from the program.
            if (quickWindow != nullptr)
            {
                RevealForKey(quickWindow);
                m_ring.KeyPressed(quickWindow);
            }
        }
        return quickWindow != nullptr && m_tabChain.TabKey(quickWindow, keyEvent);
    }
    case QEvent::ShortcutOverride: {
        // A key a shortcut takes (a dialog's Escape and Enter) never reaches its window as a key
        // press: the control with the keys is asked first.
        auto *item = qobject_cast<QQuickItem *>(watched);
        QWindow *window = item != nullptr ? item->window() : qobject_cast<QWindow *>(watched);
        auto *keyEvent = static_cast<QKeyEvent *>(event);
        auto *quickWindow = qobject_cast<QQuickWindow *>(window);
        if (window != nullptr && FocusInput::IsInputKey(keyEvent->key()))
        {
            Follow(window);
            m_input.Note(window, true);
            if (quickWindow != nullptr)
            {
                RevealForKey(quickWindow);
                m_ring.KeyPressed(quickWindow);
            }
        }
        // A key taken for a window that opens comes as a key press, where it is taken.
        return quickWindow != nullptr && m_heldKeys.TakesForOpening(quickWindow, keyEvent);
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        if (auto *window = qobject_cast<QWindow *>(watched))
        {
            Follow(window);
            m_input.Note(window, false);
            m_heldKeys.EndTaking();
        }
        break;
    case QEvent::FocusIn:
        if (auto *item = qobject_cast<QQuickItem *>(watched))
            FocusIn(item, static_cast<QFocusEvent *>(event));
        break;
    // Every dialog window, ours or the toolkit's (a file dialog), on one road back.
    case QEvent::Show:
        if (auto *window = qobject_cast<QWindow *>(watched))
            m_return.Shown(window);
        break;
    default:
        break;
    }
    return false;
}

void FocusKeeper::Follow(QWindow *window)
{
    if (m_windows.contains(window))
        return;
    m_windows.insert(window);
    // Named as the window it is while it lives: once destroyed it is no Qt Quick window any more.
    const QQuickWindow *quickWindow = qobject_cast<QQuickWindow *>(window);
    connect(window, &QObject::destroyed, this, [this, window, quickWindow] {
        m_windows.remove(window);
        m_input.Forget(window);
        if (quickWindow != nullptr)
        {
            m_rows.Forget(quickWindow);
            m_heldKeys.Forget(quickWindow);
        }
    });
}

void FocusKeeper::FocusIn(QQuickItem *item, const QFocusEvent *event)
{
    QQuickWindow *window = item->window();
    if (window == nullptr)
        return;
    Follow(window);
    const Qt::FocusReason reason = event->reason();
    m_rows.FocusIn(window, item, reason);
    // A click gives the keys to what it lands on, as it is.
    if (reason == Qt::MouseFocusReason)
    {
        m_ring.Remember(item, reason);
        return;
    }
    if (m_rows.RowMadeCurrent(window, item, reason))
        return;
    m_ring.FocusIn(window, item, reason);
}
} // namespace K7V
