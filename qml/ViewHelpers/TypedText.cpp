/*
 * Watches an item from outside through an event filter and turns its key presses and input method
 * commits into the signal `typed`. `SetEnabled()` opens both ways at once: the filter checks the
 * flag, and the item is marked as one that accepts an input method. `Typed()` decides which key
 * texts count; committed text goes out as it comes.
 */
#include "TypedText.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

namespace K7V
{
TypedText::TypedText(QObject *attachee) : QObject(attachee), m_pItem(qobject_cast<QQuickItem *>(attachee))
{
    if (m_pItem)
        m_pItem->installEventFilter(this);
}

bool TypedText::IsEnabled() const
{
    return m_bEnabled;
}

void TypedText::SetEnabled(bool enabled)
{
    if (enabled == m_bEnabled)
        return;
    m_bEnabled = enabled;
    // An input method sends its text only to an item that takes it.
    if (m_pItem)
    {
        m_pItem->setFlag(QQuickItem::ItemAcceptsInputMethod, enabled);
        if (m_pItem->hasActiveFocus())
            QGuiApplication::inputMethod()->update(Qt::ImEnabled);
    }
    emit enabledChanged();
}

QString TypedText::Typed(const QString &text, Qt::KeyboardModifiers modifiers)
{
    if (text.isEmpty() || (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return QString();
    // One such character refuses the whole text: "a b" gives an empty string, not "ab". An emoji
    // passes, as its two UTF-16 halves have the category Other_Surrogate.
    for (const QChar character : text)
    {
        if (character.isSpace() || character.category() == QChar::Other_Control
            || character.category() == QChar::Other_Format)
            return QString();
    }
    return text;
}

TypedText *TypedText::qmlAttachedProperties(QObject *object)
{
    return new TypedText(object);
}

bool TypedText::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_bEnabled || watched != m_pItem)
        return false;
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::InputMethod)
        return false;
    // A key a child had and left goes on to its parents: only the item's own count.
    const QQuickWindow *window = m_pItem->window();
    // The window is asked afresh for each event, since an item can be moved to another window or
    // to none.
    if (window == nullptr || window->activeFocusItem() != m_pItem)
        return false;
    QString text;
    if (event->type() == QEvent::KeyPress)
    {
        const auto *keyEvent = static_cast<const QKeyEvent *>(event);
        text = Typed(keyEvent->text(), keyEvent->modifiers());
    }
    else
    {
        // A text still being composed shows once it is committed.
        const auto *methodEvent = static_cast<const QInputMethodEvent *>(event);
        text = methodEvent->commitString();
        event->accept();
        if (text.isEmpty())
            return true;
    }
    // Left unaccepted and unfiltered, so the item handles the key itself.
    if (text.isEmpty())
        return false;
    event->accept();
    emit typed(text);
    return true;
}
} // namespace K7V
