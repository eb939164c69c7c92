#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqml.h>

class QQuickItem;

namespace K7V
{
/// The text a person types at an item that is no editor itself (a name shown as a label), attached
/// to the item (`TypedText.enabled: true`, `TypedText.onTyped: (text) => ...`). It is the text the
/// key event carries, as typed (a small letter small, ü, ß, é, a digit, punctuation, a character a
/// dead key composed), or the text an input method commits: never a key code. A key held with Ctrl,
/// Alt or Meta is a command, and white space and control characters (Tab, Enter, Escape, Backspace)
/// are no text; the item sees those keys as before. Only keys and commits the item itself gets while
/// it has the keys count; a typed text is taken, the item sees no key for it. GUI thread only.
class TypedText : public QObject
{
    Q_OBJECT
    QML_ATTACHED(TypedText)
    Q_PROPERTY(bool enabled READ IsEnabled WRITE SetEnabled NOTIFY enabledChanged)

public:
    explicit TypedText(QObject *attachee);

    bool IsEnabled() const;
    void SetEnabled(bool enabled);

    /// The text of a key press with `modifiers` that carries `text`; empty when it is no typed text.
    static QString Typed(const QString &text, Qt::KeyboardModifiers modifiers);

    static TypedText *qmlAttachedProperties(QObject *object);

Q_SIGNALS:
    void enabledChanged();
    /// The person typed `text` at the item.
    void typed(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QQuickItem> m_pItem;
    bool m_bEnabled = false;
};
} // namespace K7V
