#pragma once

class QObject;
class QQuickItem;
class QQuickWindow;

namespace K7V
{
/// What the focus rules call the items of a window: a stop of the Tab chain, the window's own item,
/// the stop that holds the keys for a field of its own, a list and a list's row; and the
/// properties of QML types they read. GUI thread only.
class FocusItems
{
public:
    /// Whether `item` is `ancestor` or lies inside it.
    static bool IsInside(const QQuickItem *item, const QQuickItem *ancestor);
    /// Whether the item takes the keys: shown, enabled and a stop of the Tab chain.
    static bool IsStop(const QQuickItem *item);
    /// Whether the window itself holds the keys, no control: its root, or the content item of an
    /// application window, which no Tab reaches.
    static bool IsWindowItem(const QQuickWindow *window, const QQuickItem *item);
    /// The stop that holds the keys when `item` has them: the item, or the control whose field it is
    /// (an editable box's text); null when no stop holds it.
    static QQuickItem *StopHolding(QQuickItem *item);
    /// The row of a list (an item view) that holds the item, the row itself included; null when it
    /// lies in none.
    static QQuickItem *ListRowOf(QQuickItem *item);
    /// Whether the item is a list (an item view) or its content.
    static bool IsList(const QQuickItem *item);

    /// The item the property `name` of `object` holds; null when none.
    static QQuickItem *ItemProperty(const QObject *object, const char *name);
    /// The value of the key `key` of the enumeration `enumName` of the object's class, -1 when it
    /// has none.
    static int EnumValue(const QObject *object, const char *enumName, const char *key);
};
} // namespace K7V
