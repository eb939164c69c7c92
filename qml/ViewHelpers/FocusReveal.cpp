#include "FocusReveal.h"

#include "FocusItems.h"

#include <QPointer>
#include <QQuickItem>

#include <algorithm>

namespace K7V
{
namespace
{
// Room shown beyond a control revealed in a list: the next Tab finds its neighbour built.
constexpr qreal s_revealMargin = 24;

qreal realProperty(const QObject *object, const char *name)
{
    return object->property(name).toReal();
}

// The height a header or footer laid over the rows (`positioningName` is "Overlay...") covers of
// the view, unless `item` lies in it.
qreal overlayHeight(const QQuickItem *view, const QQuickItem *item, const char *itemName, const char *positioningName,
                    const char *enumName, const char *overlayKey)
{
    const QQuickItem *overlay = FocusItems::ItemProperty(view, itemName);
    if (overlay == nullptr || FocusItems::IsInside(item, overlay))
        return 0;
    const int overlayValue = FocusItems::EnumValue(view, enumName, overlayKey);
    return overlayValue >= 0 && view->property(positioningName).toInt() == overlayValue ? overlay->height() : 0;
}

// How far a view from `low` to `high` moves so that the span from `start` of `size` shows whole with
// `margin` beyond it (its start when it is longer than the view).
qreal shift(qreal start, qreal size, qreal low, qreal high, qreal margin)
{
    if (size > high - low)
        return start - low;
    const qreal room = std::min(margin, (high - low - size) / 2);
    if (start < low + room)
        return start - low - room;
    if (start + size > high - room)
        return start + size - high + room;
    return 0;
}

// Moves the content of `flickable` by as little as shows `item` whole (its row, where that is small
// beside the view), within the content's bounds; a header or footer laid over the rows (a list's
// entry row) covers part of the view.
void revealIn(QQuickItem *flickable, QQuickItem *item)
{
    const QQuickItem *content = FocusItems::ItemProperty(flickable, "contentItem");
    QQuickItem *shown = item;
    for (QQuickItem *level = item; level != nullptr && level->parentItem() != nullptr; level = level->parentItem())
    {
        if (level->parentItem() == content)
        {
            if (level->height() <= flickable->height() / 2 && level->width() <= flickable->width())
                shown = level;
            break;
        }
    }
    const QRectF box = shown->mapRectToItem(flickable, QRectF(0, 0, shown->width(), shown->height()));
    const qreal footer =
        overlayHeight(flickable, item, "footerItem", "footerPositioning", "FooterPositioning", "OverlayFooter");
    const qreal header =
        overlayHeight(flickable, item, "headerItem", "headerPositioning", "HeaderPositioning", "OverlayHeader");
    const qreal lowY = realProperty(flickable, "originY") - realProperty(flickable, "topMargin");
    const qreal highY = std::max(lowY, realProperty(flickable, "originY") + realProperty(flickable, "contentHeight") +
                                           realProperty(flickable, "bottomMargin") - flickable->height());
    const qreal lowX = realProperty(flickable, "originX") - realProperty(flickable, "leftMargin");
    const qreal highX = std::max(lowX, realProperty(flickable, "originX") + realProperty(flickable, "contentWidth") +
                                           realProperty(flickable, "rightMargin") - flickable->width());
    const qreal contentY = realProperty(flickable, "contentY");
    const qreal contentX = realProperty(flickable, "contentX");
    const qreal newY = std::clamp(
        contentY + shift(box.y(), box.height(), header, flickable->height() - footer, s_revealMargin), lowY, highY);
    const qreal newX =
        std::clamp(contentX + shift(box.x(), box.width(), 0, flickable->width(), s_revealMargin), lowX, highX);
    if (newY != contentY)
        flickable->setProperty("contentY", newY);
    if (newX != contentX)
        flickable->setProperty("contentX", newX);
}
} // namespace

void FocusReveal::Reveal(QQuickItem *item)
{
    QPointer<QQuickItem> guarded(item);
    for (QQuickItem *level = item->parentItem(); level != nullptr && guarded; level = level->parentItem())
    {
        if (level->inherits("QQuickFlickable"))
            revealIn(level, item);
    }
}
} // namespace K7V
