#include "FocusReturn.h"

#include "FocusInput.h"
#include "FocusItems.h"
#include "FocusReveal.h"
#include "FocusRing.h"
#include "FocusRowFollower.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace K7V
{
namespace
{
// The window a dialog stands for: the first Qt Quick window among its transient parents; null for a
// window of another type, which stands for itself.
QQuickWindow *ownerOf(const QWindow *window)
{
    if (window->type() != Qt::Dialog && window->type() != Qt::Sheet)
        return nullptr;
    for (QWindow *parent = window->transientParent(); parent != nullptr; parent = parent->transientParent())
    {
        if (auto *owner = qobject_cast<QQuickWindow *>(parent))
            return owner;
    }
    return nullptr;
}
} // namespace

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

void FocusReturn::Shown(QWindow *window)
{
    if (window == nullptr || m_questions.contains(window))
        return;
    QQuickWindow *owner = ownerOf(window);
    if (owner == nullptr)
        return;
    // Its answer is the first input it gets from now on.
    m_input.Forget(window);
    // Heard as it is hidden, before the window manager hears of it: the owner is asked to become
    // active while the dialog is still mapped, so the window manager hands it no other window
    // meanwhile (the main window under a tool window). Whoever closes or destroys it.
    const QMetaObject::Connection watch =
        QObject::connect(window, &QWindow::visibleChanged, m_context, [this, window](bool visible) {
            if (!visible)
                Hidden(window);
        });
    // An owner that goes takes its dialogs with it, hiding them as its contents are taken down: there
    // is nothing to give the keys back to then.
    const QMetaObject::Connection ownerGoing =
        QObject::connect(owner->contentItem(), &QObject::destroyed, m_context, [this, window] { Drop(window); });
    // A window destroyed while it shows was hidden on the way.
    const QMetaObject::Connection destroyed =
        QObject::connect(window, &QObject::destroyed, m_context, [this, window] { Drop(window); });
    m_questions.insert(window, {owner, KeysHolder(owner), watch, ownerGoing, destroyed});
}

void FocusReturn::Drop(const QWindow *window)
{
    const Question question = m_questions.take(window);
    QObject::disconnect(question.watch);
    QObject::disconnect(question.ownerGoing);
    QObject::disconnect(question.destroyed);
}

void FocusReturn::Hidden(QWindow *window)
{
    if (!m_questions.contains(window))
        return;
    const Question question = m_questions.value(window);
    Drop(window);
    GiveBack(question.owner, question.opener, EndedByKey(window), window);
}

bool FocusReturn::EndedByKey(const QWindow *question) const
{
    if (m_input.HasInput(question))
        return m_input.ByKeys(question);
    // No key or press of its own: a window without a frame has no close button, so the window
    // manager closed it for a key (Alt+F4); else the person's last step elsewhere decides.
    return (question->flags() & Qt::FramelessWindowHint) || m_input.LatestByKeys();
}

void FocusReturn::GiveBack(QQuickWindow *owner, QQuickItem *opener, bool byKeys, const QWindow *question)
{
    QQuickWindow *window = opener != nullptr && opener->window() != nullptr ? opener->window() : owner;
    if (window == nullptr)
        return;
    m_follow(window);
    // The person's answer is the window's last input: a click gives the keys back without the ring.
    m_input.NoteAnswer(window, byKeys);
    if (FocusItems::IsStop(opener) && opener->window() == window)
    {
        m_rows.NoteStop(window, opener);
        m_ring.Give(opener, byKeys ? Qt::TabFocusReason : Qt::OtherFocusReason);
    }
    else if (!m_rows.ReturnToLastStop(window) && (opener == nullptr || opener->window() != window) &&
             !FocusItems::IsStop(KeysHolder(window)))
    {
        // The opener was deleted meanwhile and nothing is named after it: the window's first control.
        m_rows.GiveFirstStop(window);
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
