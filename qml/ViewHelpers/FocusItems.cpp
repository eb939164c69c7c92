/*
 * Answers stateless questions about items by walking up their parents and reading properties by
 * name. Item views are recognised by the class name QQuickItemView, so no private Qt header is
 * needed.
 */
#include "FocusItems.h"

#include <QMetaEnum>
#include <QQuickItem>
#include <QQuickWindow>

namespace K7V
{
bool FocusItems::IsInside(const QQuickItem *item, const QQuickItem *ancestor)
{
    for (const QQuickItem *level = item; level != nullptr; level = level->parentItem())
    {
        if (level == ancestor)
            return true;
    }
    return false;
}

bool FocusItems::IsStop(const QQuickItem *item)
{
    return item != nullptr && item->isVisible() && item->isEnabled() && item->activeFocusOnTab();
}

bool FocusItems::IsWindowItem(const QQuickWindow *window, const QQuickItem *item)
{
    const QQuickItem *root = window->contentItem();
    // An application window's content item is a direct child of the root; `item` must not be null
    // here.
    return item == root || (item->parentItem() == root && !item->activeFocusOnTab());
}

QQuickItem *FocusItems::StopHolding(QQuickItem *item)
{
    for (QQuickItem *level = item; level != nullptr; level = level->parentItem())
    {
        // Visibility and enabled state are not asked, so unlike IsStop this also finds a hidden or
        // disabled control.
        if (level->activeFocusOnTab())
            return level;
    }
    return nullptr;
}

QQuickItem *FocusItems::ListRowOf(QQuickItem *item)
{
    for (QQuickItem *level = item; level != nullptr && level->parentItem() != nullptr; level = level->parentItem())
    {
        // A row's parent is the view's content item and its grandparent the view. From a text
        // inside a row, the first pass fails and the second returns the row; in nested lists the
        // innermost row wins.
        const QQuickItem *view = level->parentItem()->parentItem();
        if (view != nullptr && view->inherits("QQuickItemView") &&
            level->parentItem() == ItemProperty(view, "contentItem"))
            return level;
    }
    return nullptr;
}

bool FocusItems::IsList(const QQuickItem *item)
{
    if (item == nullptr)
        return false;
    if (item->inherits("QQuickItemView"))
        return true;
    const QQuickItem *view = item->parentItem();
    return view != nullptr && view->inherits("QQuickItemView") && item == ItemProperty(view, "contentItem");
}

QQuickItem *FocusItems::ItemProperty(const QObject *object, const char *name)
{
    // A missing property or one of another type also converts to null.
    return object->property(name).value<QQuickItem *>();
}

int FocusItems::EnumValue(const QObject *object, const char *enumName, const char *key)
{
    const QMetaObject *meta = object->metaObject();
    const int index = meta->indexOfEnumerator(enumName);
    return index < 0 ? -1 : meta->enumerator(index).keyToValue(key);
}
} // namespace K7V
