#include "FocusReturn.h"

#include "FocusInput.h"
#include "FocusItems.h"
#include "FocusReveal.h"
#include "FocusRing.h"
#include "FocusRowFollower.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

namespace K7V
{
FocusReturn::FocusReturn(QObject *context, FocusInput &input, FocusRing &ring, FocusRowFollower &rows,
                         std::function<void(QQuickWindow *)> follow)
    : m_context(context), m_input(input), m_ring(ring), m_rows(rows), m_follow(std::move(follow))
{}

QQuickItem *FocusReturn::KeysHolder(QQuickWindow *window) const
{
    if (window == nullptr)
        return nullptr;
    QQuickItem *focused = window->activeFocusItem();
    if (focused == nullptr || FocusItems::IsWindowItem(window, focused))
    {
        // A window that is not active: its focus scopes still name the item that gets the keys back.
        focused = window->contentItem();
        while (focused != nullptr && focused->isFocusScope() && focused->scopedFocusItem() != nullptr)
            focused = focused->scopedFocusItem();
    }
    QQuickItem *holder =
        focused != nullptr && !FocusItems::IsWindowItem(window, focused) ? FocusItems::StopHolding(focused) : nullptr;
    if (holder != nullptr)
        return holder;
    // Else the stop that had them last, which gets them back.
    QQuickItem *last = m_rows.LastStop(window);
    return FocusItems::IsStop(last) && last->window() == window ? last : nullptr;
}

void FocusReturn::WatchQuestion(QQuickWindow *question)
{
    if (question == nullptr || m_questions.contains(question))
        return;
    auto *owner = qobject_cast<QQuickWindow *>(question->transientParent());
    const QPointer<QQuickWindow> guardedOwner(owner);
    const QPointer<QQuickItem> opener(KeysHolder(owner));
    m_questions.insert(question, QObject::connect(question, &QWindow::visibleChanged, m_context,
                                                  [this, question, guardedOwner, opener](bool visible) {
                                                      if (visible)
                                                          return;
                                                      QObject::disconnect(m_questions.take(question));
                                                      AfterQuestion(question, guardedOwner, opener);
                                                  }));
    QObject::connect(question, &QObject::destroyed, m_context, [this, question] {
        if (m_questions.contains(question))
            QObject::disconnect(m_questions.take(question));
    });
}

void FocusReturn::AfterQuestion(QQuickWindow *question, QQuickWindow *owner, QQuickItem *opener)
{
    QQuickWindow *window = opener != nullptr && opener->window() != nullptr ? opener->window() : owner;
    if (window == nullptr)
        return;
    m_follow(window);
    // The person's answer is the window's last input: a click gives the keys back without the ring.
    const bool byKeys = question != nullptr && m_input.ByKeys(question);
    m_input.NoteAnswer(window, byKeys);
    if (FocusItems::IsStop(opener) && opener->window() == window)
    {
        m_rows.NoteStop(window, opener);
        m_ring.Give(opener, byKeys ? Qt::TabFocusReason : Qt::OtherFocusReason);
    }
    // The window manager may make another window active as the question closes (the main window
    // under a tool window).
    if (window != question && window->isVisible())
    {
        if (window->visibility() == QWindow::Minimized)
            window->showNormal();
        window->raise();
        window->requestActivate();
    }
}

bool FocusReturn::HandTo(QQuickItem *successor)
{
    if (successor == nullptr || successor->window() == nullptr || !successor->isVisible() || !successor->isEnabled())
        return false;
    const bool byKeys = m_input.ByKeys(successor->window());
    // A control that holds the keys already (in its own field) keeps them where they are.
    if (successor->hasActiveFocus())
    {
        if (byKeys && successor->metaObject()->indexOfProperty("focusReason") >= 0)
            successor->setProperty("focusReason", Qt::TabFocusReason);
        if (byKeys)
            FocusReveal::Reveal(successor);
        return true;
    }
    successor->forceActiveFocus(byKeys ? Qt::TabFocusReason : Qt::OtherFocusReason);
    if (byKeys && successor->hasActiveFocus())
        FocusReveal::Reveal(successor);
    return successor->hasActiveFocus();
}
} // namespace K7V
