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
        connect(gui, &QGuiApplication::focusWindowChanged, keeper, &FocusKeeper::keysWindowChanged);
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

QQuickItem *FocusKeeper::FirstStopIn(QQuickItem *area)
{
    return FocusTabChain::FirstStopIn(area);
}

QQuickItem *FocusKeeper::LastStopIn(QQuickItem *area)
{
    return FocusTabChain::LastStopIn(area);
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

void FocusKeeper::watchQuestion(QQuickWindow *question)
{
    m_return.WatchQuestion(question);
}

void FocusKeeper::giveBack(QQuickWindow *question, QQuickWindow *owner, QQuickItem *opener)
{
    m_return.AfterQuestion(question, owner, opener);
}

bool FocusKeeper::handTo(QQuickItem *successor)
{
    return m_return.HandTo(successor);
}

bool FocusKeeper::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type())
    {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto *window = qobject_cast<QQuickWindow *>(watched);
        if (window == nullptr)
            break;
        auto *keyEvent = static_cast<QKeyEvent *>(event);
        if (m_heldKeys.Take(window, keyEvent))
            return true;
        if (event->type() == QEvent::KeyRelease)
            break;
        Follow(window);
        if (FocusInput::IsInputKey(keyEvent->key()))
        {
            m_input.Note(window, true);
            // No key acts on a control out of sight.
            m_rows.BeforeKey(window);
        }
        return m_tabChain.TabKey(window, keyEvent);
    }
    case QEvent::ShortcutOverride: {
        // A key a shortcut takes (a dialog's Escape and Enter) never reaches its window as a key
        // press: the control with the keys is asked first.
        auto *item = qobject_cast<QQuickItem *>(watched);
        auto *window = item != nullptr ? item->window() : qobject_cast<QQuickWindow *>(watched);
        if (window != nullptr && FocusInput::IsInputKey(static_cast<QKeyEvent *>(event)->key()))
        {
            Follow(window);
            m_input.Note(window, true);
        }
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        if (auto *window = qobject_cast<QQuickWindow *>(watched))
        {
            Follow(window);
            m_input.Note(window, false);
        }
        break;
    case QEvent::FocusIn:
        if (auto *item = qobject_cast<QQuickItem *>(watched))
            FocusIn(item, static_cast<QFocusEvent *>(event));
        break;
    default:
        break;
    }
    return false;
}

void FocusKeeper::Follow(QQuickWindow *window)
{
    if (m_windows.contains(window))
        return;
    m_windows.insert(window);
    connect(window, &QObject::destroyed, this, [this, window] {
        m_windows.remove(window);
        m_input.Forget(window);
        m_rows.Forget(window);
        m_heldKeys.Forget(window);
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
