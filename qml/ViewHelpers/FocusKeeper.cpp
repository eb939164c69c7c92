#include "FocusKeeper.h"

#include "ReadingOrder.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMetaEnum>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <functional>

namespace K7V
{
namespace
{
// The focus chain of a window with a thousand controls in view is walked at most once per call.
constexpr int s_maxChainSteps = 1000;
// Room shown beyond a control revealed in a list: the next Tab finds its neighbour built.
constexpr qreal s_revealMargin = 24;

bool isInside(const QQuickItem *item, const QQuickItem *ancestor)
{
    for (const QQuickItem *level = item; level != nullptr; level = level->parentItem())
    {
        if (level == ancestor)
            return true;
    }
    return false;
}

bool isKeyboardReason(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}

bool isModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta
           || key == Qt::Key_AltGr || key == Qt::Key_CapsLock || key == Qt::Key_NumLock || key == Qt::Key_Super_L
           || key == Qt::Key_Super_R;
}

// Whether the window itself holds the keys, no control: its root, or the content item of an
// application window, which no Tab reaches.
bool isWindowItem(const QQuickWindow *window, const QQuickItem *item)
{
    const QQuickItem *root = window->contentItem();
    return item == root || (item->parentItem() == root && !item->activeFocusOnTab());
}

// Whether the item takes the keys: shown, enabled and a stop of the Tab chain.
bool isStop(const QQuickItem *item)
{
    return item != nullptr && item->isVisible() && item->isEnabled() && item->activeFocusOnTab();
}

QQuickItem *itemProperty(const QObject *object, const char *name)
{
    return object->property(name).value<QQuickItem *>();
}

qreal realProperty(const QObject *object, const char *name)
{
    return object->property(name).toReal();
}

// The value of the key `key` of the enumeration `enumName` of the object's class, -1 when it has none.
int enumValue(const QObject *object, const char *enumName, const char *key)
{
    const QMetaObject *meta = object->metaObject();
    const int index = meta->indexOfEnumerator(enumName);
    return index < 0 ? -1 : meta->enumerator(index).keyToValue(key);
}

// The height a header or footer laid over the rows (`positioningName` is "Overlay...") covers of
// the view, unless `item` lies in it.
qreal overlayHeight(const QQuickItem *view, const QQuickItem *item, const char *itemName, const char *positioningName,
                    const char *enumName, const char *overlayKey)
{
    const QQuickItem *overlay = itemProperty(view, itemName);
    if (overlay == nullptr || isInside(item, overlay))
        return 0;
    const int overlayValue = enumValue(view, enumName, overlayKey);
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
    const QQuickItem *content = itemProperty(flickable, "contentItem");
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
    const qreal footer = overlayHeight(flickable, item, "footerItem", "footerPositioning", "FooterPositioning",
                                       "OverlayFooter");
    const qreal header = overlayHeight(flickable, item, "headerItem", "headerPositioning", "HeaderPositioning",
                                       "OverlayHeader");
    const qreal lowY = realProperty(flickable, "originY") - realProperty(flickable, "topMargin");
    const qreal highY = std::max(lowY, realProperty(flickable, "originY") + realProperty(flickable, "contentHeight")
                                           + realProperty(flickable, "bottomMargin") - flickable->height());
    const qreal lowX = realProperty(flickable, "originX") - realProperty(flickable, "leftMargin");
    const qreal highX = std::max(lowX, realProperty(flickable, "originX") + realProperty(flickable, "contentWidth")
                                           + realProperty(flickable, "rightMargin") - flickable->width());
    const qreal contentY = realProperty(flickable, "contentY");
    const qreal contentX = realProperty(flickable, "contentX");
    const qreal newY = std::clamp(contentY + shift(box.y(), box.height(), header, flickable->height() - footer,
                                                   s_revealMargin),
                                  lowY, highY);
    const qreal newX = std::clamp(contentX + shift(box.x(), box.width(), 0, flickable->width(), s_revealMargin), lowX,
                                  highX);
    if (newY != contentY)
        flickable->setProperty("contentY", newY);
    if (newX != contentX)
        flickable->setProperty("contentX", newX);
}

// Scrolls each list and pane that holds the control until the control shows whole.
void reveal(QQuickItem *item)
{
    QPointer<QQuickItem> guarded(item);
    for (QQuickItem *level = item->parentItem(); level != nullptr && guarded; level = level->parentItem())
    {
        if (level->inherits("QQuickFlickable"))
            revealIn(level, item);
    }
}

// The stops Tab reaches inside `area`, in the order of the chain.
QList<QQuickItem *> stopsIn(QQuickItem *area)
{
    QList<QQuickItem *> stops;
    QQuickItem *first = nullptr;
    QQuickItem *stop = area->nextItemInFocusChain(true);
    for (int steps = 0; stop != nullptr && steps < s_maxChainSteps; ++steps)
    {
        if (stop == first)
            break;
        if (first == nullptr)
            first = stop;
        if (stop != area && isInside(stop, area) && isStop(stop))
            stops.append(stop);
        stop = stop->nextItemInFocusChain(true);
    }
    return stops;
}

// The stop of `area` that reads first: on its topmost line (the places less than a pixel below the
// topmost one), the leftmost. With `last` the one that reads last: the rightmost of the bottom line.
QQuickItem *stopIn(QQuickItem *area, bool last)
{
    const QList<QQuickItem *> stops = stopsIn(area);
    QList<QPointF> places;
    places.reserve(stops.size());
    for (const QQuickItem *stop : stops)
        places.append(stop->mapToItem(area, QPointF(0, 0)));
    const int sign = last ? -1 : 1;
    qreal lineTop = 0;
    for (qsizetype i = 0; i < places.size(); ++i)
    {
        if (i == 0 || sign * places[i].y() < sign * lineTop)
            lineTop = places[i].y();
    }
    QQuickItem *found = nullptr;
    qreal foundX = 0;
    for (qsizetype i = 0; i < places.size(); ++i)
    {
        if (sign * (places[i].y() - lineTop) >= 1)
            continue;
        if (found == nullptr || sign * places[i].x() < sign * foundX)
        {
            found = stops[i];
            foundX = places[i].x();
        }
    }
    return found;
}

// The stop that holds the keys when `item` has them: the item, or the control whose field it is (an
// editable box's text); null when no stop holds it.
QQuickItem *stopHolding(QQuickItem *item)
{
    for (QQuickItem *level = item; level != nullptr; level = level->parentItem())
    {
        if (level->activeFocusOnTab())
            return level;
    }
    return nullptr;
}

// The row of a list (an item view) that holds the item, the row itself included; null when it lies
// in none.
QQuickItem *listRowOf(QQuickItem *item)
{
    for (QQuickItem *level = item; level != nullptr && level->parentItem() != nullptr; level = level->parentItem())
    {
        const QQuickItem *view = level->parentItem()->parentItem();
        if (view != nullptr && view->inherits("QQuickItemView") && level->parentItem() == itemProperty(view, "contentItem"))
            return level;
    }
    return nullptr;
}

bool inListRow(QQuickItem *item)
{
    return listRowOf(item) != nullptr;
}

// Whether the item is a list (an item view) or its content, which hold the keys for a row that went.
bool isList(const QQuickItem *item)
{
    if (item == nullptr)
        return false;
    if (item->inherits("QQuickItemView"))
        return true;
    const QQuickItem *view = item->parentItem();
    return view != nullptr && view->inherits("QQuickItemView") && item == itemProperty(view, "contentItem");
}

// The first stop named `name` below `item` (the item included), breadth first; null when none.
QQuickItem *stopNamed(QQuickItem *item, const QString &name)
{
    QList<QQuickItem *> level{item};
    while (!level.isEmpty())
    {
        QList<QQuickItem *> next;
        for (QQuickItem *candidate : level)
        {
            if (candidate->objectName() == name && isStop(candidate))
                return candidate;
            next.append(candidate->childItems());
        }
        level = next;
    }
    return nullptr;
}

// The innermost list (an item view) that holds `item` and not `from`; null when there is none.
QQuickItem *listEntered(const QQuickItem *from, QQuickItem *item)
{
    for (QQuickItem *level = item->parentItem(); level != nullptr; level = level->parentItem())
    {
        if (isInside(from, level))
            return nullptr;
        if (level->inherits("QQuickItemView"))
            return level;
    }
    return nullptr;
}
} // namespace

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
    if (focused == nullptr)
        return nullptr;
    // A scope keeps naming the item that had its focus; a scope inside it names its own.
    QQuickItem *item = focused;
    while (item->isFocusScope() && item->scopedFocusItem() != nullptr)
        item = item->scopedFocusItem();
    if (item == focused || item->isEnabled() || !item->isVisible())
        return nullptr;
    return item;
}

QQuickItem *FocusKeeper::FirstStopIn(QQuickItem *area)
{
    return area == nullptr ? nullptr : stopIn(area, false);
}

QQuickItem *FocusKeeper::LastStopIn(QQuickItem *area)
{
    return area == nullptr ? nullptr : stopIn(area, true);
}

bool FocusKeeper::lastInputByKeys(QQuickWindow *window) const
{
    return LastInputByKeys(window);
}

bool FocusKeeper::LastInputByKeys(const QQuickWindow *window) const
{
    return m_keysLast.value(window, false);
}

bool FocusKeeper::focusFirstStop(QQuickItem *area)
{
    QQuickItem *first = FirstStopIn(area);
    if (first == nullptr)
        return false;
    Give(first, Qt::TabFocusReason);
    return first->hasActiveFocus();
}

void FocusKeeper::focusFirstControl(QQuickWindow *window, QQuickItem *preferred)
{
    if (window == nullptr)
        return;
    const QQuickItem *focused = window->activeFocusItem();
    if (focused == nullptr || isWindowItem(window, focused))
    {
        if (isStop(preferred) && preferred->window() == window)
            Give(preferred, Qt::TabFocusReason);
        else
            focusFirstStop(window->contentItem());
    }
    DeliverHeldKeys(window);
}

void FocusKeeper::holdKeys(QQuickWindow *window)
{
    if (window == nullptr || m_heldKeys.contains(window))
        return;
    Follow(window);
    m_heldKeys.insert(window, {});
}

QQuickItem *FocusKeeper::keysHolder(QQuickWindow *window) const
{
    if (window == nullptr)
        return nullptr;
    QQuickItem *focused = window->activeFocusItem();
    if (focused == nullptr || isWindowItem(window, focused))
    {
        // A window that is not active: its focus scopes still name the item that gets the keys back.
        focused = window->contentItem();
        while (focused != nullptr && focused->isFocusScope() && focused->scopedFocusItem() != nullptr)
            focused = focused->scopedFocusItem();
    }
    QQuickItem *holder = focused != nullptr && !isWindowItem(window, focused) ? stopHolding(focused) : nullptr;
    if (holder != nullptr)
        return holder;
    // Else the stop that had them last, which the keeper gives them back to.
    QQuickItem *last = m_lastStop.value(window);
    return isStop(last) && last->window() == window ? last : nullptr;
}

void FocusKeeper::watchQuestion(QQuickWindow *question)
{
    if (question == nullptr || m_questions.contains(question))
        return;
    auto *owner = qobject_cast<QQuickWindow *>(question->transientParent());
    const QPointer<QQuickWindow> guardedOwner(owner);
    const QPointer<QQuickItem> opener(keysHolder(owner));
    m_questions.insert(question, connect(question, &QWindow::visibleChanged, this,
                                         [this, question, guardedOwner, opener](bool visible) {
                                             if (visible)
                                                 return;
                                             disconnect(m_questions.take(question));
                                             giveBack(question, guardedOwner, opener);
                                         }));
    connect(question, &QObject::destroyed, this, [this, question] {
        if (m_questions.contains(question))
            disconnect(m_questions.take(question));
    });
}

void FocusKeeper::giveBack(QQuickWindow *question, QQuickWindow *owner, QQuickItem *opener)
{
    QQuickWindow *window = opener != nullptr && opener->window() != nullptr ? opener->window() : owner;
    if (window == nullptr)
        return;
    Follow(window);
    // The person's answer is the window's last input: a click gives the keys back without the ring.
    const bool byKeys = question != nullptr && LastInputByKeys(question);
    m_keysLast.insert(window, byKeys);
    if (isStop(opener) && opener->window() == window)
    {
        m_lastStop.insert(window, opener);
        Give(opener, byKeys ? Qt::TabFocusReason : Qt::OtherFocusReason);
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

bool FocusKeeper::handTo(QQuickItem *successor)
{
    if (successor == nullptr || successor->window() == nullptr || !successor->isVisible() || !successor->isEnabled())
        return false;
    const bool byKeys = LastInputByKeys(successor->window());
    // A control that holds the keys already (in its own field) keeps them where they are.
    if (successor->hasActiveFocus())
    {
        if (byKeys && successor->metaObject()->indexOfProperty("focusReason") >= 0)
            successor->setProperty("focusReason", Qt::TabFocusReason);
        if (byKeys)
            reveal(successor);
        return true;
    }
    successor->forceActiveFocus(byKeys ? Qt::TabFocusReason : Qt::OtherFocusReason);
    if (byKeys && successor->hasActiveFocus())
        reveal(successor);
    return successor->hasActiveFocus();
}

bool FocusKeeper::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type())
    {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (auto *window = qobject_cast<QQuickWindow *>(watched); window != nullptr && m_heldKeys.contains(window))
        {
            // Held while no control of the window holds the keys, in the order they came.
            const QQuickItem *focused = window->activeFocusItem();
            if (focused == nullptr || isWindowItem(window, focused))
            {
                m_heldKeys[window].append(QSharedPointer<QKeyEvent>(static_cast<QKeyEvent *>(event)->clone()));
                return true;
            }
            DeliverHeldKeys(window);
        }
        if (event->type() == QEvent::KeyRelease)
            break;
        if (auto *window = qobject_cast<QQuickWindow *>(watched))
        {
            Follow(window);
            auto *keyEvent = static_cast<QKeyEvent *>(event);
            if (!isModifierKey(keyEvent->key()))
            {
                m_keysLast.insert(window, true);
                m_lastInputWindow = window;
                m_lastInputByKeys = true;
            }
            return TabKey(window, keyEvent);
        }
        break;
    case QEvent::ShortcutOverride:
    {
        // A key a shortcut takes (a dialog's Escape and Enter) never reaches its window as a key
        // press: the control with the keys is asked first.
        auto *item = qobject_cast<QQuickItem *>(watched);
        auto *window = item != nullptr ? item->window() : qobject_cast<QQuickWindow *>(watched);
        if (window != nullptr && !isModifierKey(static_cast<QKeyEvent *>(event)->key()))
        {
            Follow(window);
            m_keysLast.insert(window, true);
            m_lastInputWindow = window;
            m_lastInputByKeys = true;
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
            m_keysLast.insert(window, false);
            m_lastInputWindow = window;
            m_lastInputByKeys = false;
        }
        break;
    case QEvent::FocusIn:
        if (auto *item = qobject_cast<QQuickItem *>(watched))
            return FocusIn(item, static_cast<QFocusEvent *>(event));
        break;
    default:
        break;
    }
    return false;
}

void FocusKeeper::Follow(QQuickWindow *window)
{
    if (m_keysLast.contains(window))
        return;
    m_keysLast.insert(window, false);
    connect(window, &QObject::destroyed, this, [this, window] {
        m_keysLast.remove(window);
        m_lastStop.remove(window);
        m_lastPlace.remove(window);
        m_placeWatch.remove(window);
        m_heldKeys.remove(window);
    });
}

bool FocusKeeper::TabKey(QQuickWindow *window, QKeyEvent *event)
{
    // Ctrl+Tab and Alt+Tab are no focus moves.
    if (m_deliveringTab || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    bool forward = true;
    if (event->key() == Qt::Key_Backtab || (event->key() == Qt::Key_Tab && (event->modifiers() & Qt::ShiftModifier)))
        forward = false;
    else if (event->key() != Qt::Key_Tab)
        return false;
    const Qt::FocusReason reason = forward ? Qt::TabFocusReason : Qt::BacktabFocusReason;
    QQuickItem *focused = window->activeFocusItem();
    // A control disabled under the keys, or one that holds them in a field of its own (an editable
    // box's text, no stop itself, after the box in the chain): on from the control's place.
    QQuickItem *held = HeldControl(focused);
    if (held == nullptr && focused != nullptr && !focused->activeFocusOnTab())
    {
        QQuickItem *holder = stopHolding(focused);
        held = holder != nullptr && holder != focused ? holder : nullptr;
    }
    if (held != nullptr)
    {
        QQuickItem *next = held->nextItemInFocusChain(forward);
        if (next == nullptr || next == held)
            return false;
        next->forceActiveFocus(reason);
        reveal(next);
        return true;
    }
    // No control holds the keys: the window's first or last control in reading order. The Tab
    // chain is a ring, and where the window itself enters it is no place in reading order.
    if (focused == nullptr || isWindowItem(window, focused))
    {
        QQuickItem *stop = forward ? FirstStopIn(window->contentItem()) : LastStopIn(window->contentItem());
        if (stop == nullptr)
            return false;
        stop->forceActiveFocus(reason);
        reveal(stop);
        return true;
    }
    // The control with the keys sees the key first (an editor hands out its text), then the toolkit
    // moves the focus along the chain; a move into a list from outside it goes on to the list's
    // first or last control.
    const QPointer<QQuickItem> before(focused);
    m_deliveringTab = true;
    static_cast<QObject *>(window)->event(event);
    m_deliveringTab = false;
    QPointer<QQuickItem> after(window->activeFocusItem());
    if (before && after && after != before)
    {
        if (QQuickItem *list = listEntered(before, after))
        {
            QMetaObject::invokeMethod(list, forward ? "positionViewAtBeginning" : "positionViewAtEnd");
            QMetaObject::invokeMethod(list, "forceLayout");
            if (QQuickItem *content = itemProperty(list, "contentItem"))
            {
                for (ReadingOrder *order : list->findChildren<ReadingOrder *>(QString(), Qt::FindDirectChildrenOnly))
                {
                    if (order->GetContent() == content)
                        order->arrange();
                }
            }
            QQuickItem *stop = before;
            for (int steps = 0; steps < s_maxChainSteps; ++steps)
            {
                stop = stop->nextItemInFocusChain(forward);
                if (stop == nullptr || stop == before || isInside(stop, list))
                    break;
            }
            if (stop != nullptr && stop != before && isInside(stop, list) && stop != after)
                stop->forceActiveFocus(reason);
            after = window->activeFocusItem();
        }
    }
    if (after && after != before && !isWindowItem(window, after))
        reveal(after);
    return true;
}

bool FocusKeeper::FocusIn(QQuickItem *item, QFocusEvent *event)
{
    QQuickWindow *window = item->window();
    if (window == nullptr)
        return false;
    Follow(window);
    const Qt::FocusReason reason = event->reason();
    QQuickItem *stop = stopHolding(item);
    const QQuickItem *last = m_lastStop.value(window);
    // The window active again gives the keys back to what its scopes name; where that is not the stop
    // that had them (its row went meanwhile, behind a question), the keeper gives them back.
    const bool elsewhere = reason == Qt::ActiveWindowFocusReason && stop != nullptr && stop != last
                           && (last != nullptr || m_lastPlace.contains(window));
    if (elsewhere)
    {
        const QPointer<QQuickWindow> guarded(window);
        const QPointer<QQuickItem> given(item);
        QMetaObject::invokeMethod(
            this,
            [this, guarded, given] {
                if (guarded && given && guarded->activeFocusItem() == given)
                    GiveBack(guarded);
            },
            Qt::QueuedConnection);
    }
    else if (stop != nullptr)
    {
        m_lastStop.insert(window, stop);
        FollowPlace(window, stop, reason);
    }
    if (reason == Qt::MouseFocusReason)
    {
        Remember(item, reason);
        return false;
    }
    // A list makes a row current, which takes the keys within the list (a row or tab that is no stop,
    // while the entry row below the rows or a cell had them), or gives them to such a row as its
    // window becomes active: the stop that had them takes them back, once the list's change is done
    // and unless the program has given the keys on meanwhile.
    if ((reason == Qt::OtherFocusReason || reason == Qt::ActiveWindowFocusReason) && stop == nullptr
        && (inListRow(item) || isList(item)))
    {
        const QPointer<QQuickWindow> guarded(window);
        QMetaObject::invokeMethod(this, [this, guarded] { TakeOverPlace(guarded); }, Qt::QueuedConnection);
        return false;
    }
    // Back to a control that had the keys before (its window active again, a popup closed): the ring
    // as it was then, the lists as they are. Given the keys after a step of the person's: the ring
    // when that was a key, and shown whole as after Tab.
    Qt::FocusReason shown = reason;
    bool revealed = isKeyboardReason(reason);
    if (reason == Qt::ActiveWindowFocusReason && BackAfterKeyClose(window))
    {
        shown = Qt::TabFocusReason;
    }
    else if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
    {
        shown = m_reasons.value(item, reason);
    }
    else if (!revealed && LastInputByKeys(window))
    {
        shown = Qt::TabFocusReason;
        revealed = true;
    }
    Remember(item, shown);
    const bool ringed = shown != reason && isKeyboardReason(shown);
    if (!revealed && !ringed)
        return false;
    // Once the change is done: a control takes its ring from the reason of the change, and a list
    // scrolled in the middle of it could take away the control that is losing the keys.
    const QPointer<QQuickItem> guarded(item);
    QMetaObject::invokeMethod(
        this,
        [guarded, shown, ringed, revealed] {
            if (!guarded || !guarded->hasActiveFocus())
                return;
            if (ringed && guarded->metaObject()->indexOfProperty("focusReason") >= 0
                && !isKeyboardReason(Qt::FocusReason(guarded->property("focusReason").toInt())))
                guarded->setProperty("focusReason", shown);
            if (revealed)
                reveal(guarded);
        },
        Qt::QueuedConnection);
    return false;
}

void FocusKeeper::FollowPlace(QQuickWindow *window, QQuickItem *stop, Qt::FocusReason reason)
{
    for (const QMetaObject::Connection &watch : m_placeWatch.take(window))
        disconnect(watch);
    // Its place in a list: the list, its row's index and its name in the row.
    QQuickItem *row = listRowOf(stop);
    const QVariant index = row != nullptr ? row->property("index") : QVariant();
    if (row == nullptr || !index.isValid() || stop->objectName().isEmpty())
    {
        m_lastPlace.remove(window);
        return;
    }
    Qt::FocusReason ring = reason;
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        ring = m_reasons.value(stop, Qt::OtherFocusReason);
    else if (reason != Qt::MouseFocusReason && !isKeyboardReason(reason) && LastInputByKeys(window))
        ring = Qt::TabFocusReason;
    // The row is followed by the list's model: a re-sort or a removal above it moves it, and it
    // goes with the row. A list of JavaScript values has no rows to follow.
    QQuickItem *list = row->parentItem()->parentItem();
    const auto *model = qobject_cast<const QAbstractItemModel *>(list->property("model").value<QObject *>());
    const QPersistentModelIndex rowIndex = model != nullptr ? QPersistentModelIndex(model->index(index.toInt(), 0))
                                                            : QPersistentModelIndex();
    m_lastPlace.insert(window, {list, rowIndex, stop->objectName(), ring});
    // A stop that goes (hidden as the list lets the row go, then destroyed) while it has the keys, or
    // while its window is behind a question, leaves them on nothing: the same control of its row
    // takes them, or where the row went the list's successor.
    const QPointer<QQuickWindow> guarded(window);
    const auto takeOver = [this, guarded] {
        QMetaObject::invokeMethod(this, [this, guarded] { TakeOverPlace(guarded); }, Qt::QueuedConnection);
    };
    m_placeWatch.insert(window, {connect(stop, &QObject::destroyed, this, takeOver),
                                 connect(stop, &QQuickItem::visibleChanged, this, takeOver)});
}

void FocusKeeper::TakeOverPlace(QQuickWindow *window)
{
    if (window == nullptr)
        return;
    QQuickItem *focused = window->activeFocusItem();
    if (focused != nullptr && stopHolding(focused) != nullptr)
        return;
    GiveBack(window);
}

void FocusKeeper::GiveBack(QQuickWindow *window)
{
    QQuickItem *last = m_lastStop.value(window);
    // A stop still shown keeps its claim (one disabled under the keys takes them back once enabled).
    if (last != nullptr && last->window() == window && last->isVisible())
    {
        if (!isStop(last) || last->hasActiveFocus())
            return;
        const Qt::FocusReason reason = m_reasons.value(last, m_lastPlace.value(window).reason);
        Remember(last, reason);
        last->forceActiveFocus(isKeyboardReason(reason) ? reason : Qt::OtherFocusReason);
        return;
    }
    if (!m_lastPlace.value(window).list)
        return;
    if (QQuickItem *stop = StopOfRow(window))
    {
        if (stop->hasActiveFocus())
            return;
        const Qt::FocusReason reason = m_reasons.value(stop, m_lastPlace.value(window).reason);
        Remember(stop, reason);
        stop->forceActiveFocus(isKeyboardReason(reason) ? reason : Qt::OtherFocusReason);
        return;
    }
    // The row went: the use of its control ended without the person, who is shown where the keys are.
    QQuickItem *successor = RowSuccessor(window);
    if (successor == nullptr || successor->hasActiveFocus())
        return;
    Remember(successor, Qt::TabFocusReason);
    successor->forceActiveFocus(Qt::TabFocusReason);
}

QQuickItem *FocusKeeper::StopOfRow(const QQuickWindow *window) const
{
    const Place place = m_lastPlace.value(window);
    if (!place.list || !place.row.isValid())
        return nullptr;
    const int wanted = place.row.row();
    const auto rowShown = [&place, wanted]() -> QQuickItem * {
        const QQuickItem *content = itemProperty(place.list, "contentItem");
        for (QQuickItem *row : content != nullptr ? content->childItems() : QList<QQuickItem *>())
        {
            const QVariant index = row->property("index");
            if (index.isValid() && index.toInt() == wanted && row->isVisible())
                return row;
        }
        return nullptr;
    };
    QQuickItem *row = rowShown();
    // A row the list let go as it moved out of sight is shown again, unless a person moves the list.
    if (row == nullptr && !place.list->property("moving").toBool())
    {
        const int contain = enumValue(place.list, "PositionMode", "Contain");
        if (contain >= 0)
            QMetaObject::invokeMethod(place.list, "positionViewAtIndex", Q_ARG(int, wanted), Q_ARG(int, contain));
        QMetaObject::invokeMethod(place.list, "forceLayout");
        row = rowShown();
    }
    return row != nullptr ? stopNamed(row, place.name) : nullptr;
}

QQuickItem *FocusKeeper::RowSuccessor(const QQuickWindow *window) const
{
    const Place place = m_lastPlace.value(window);
    if (!place.list)
        return nullptr;
    QQuickItem *named = itemProperty(place.list, "rowSuccessor");
    if (named == nullptr || named->window() != window)
        return nullptr;
    return isStop(named) ? named : FirstStopIn(named);
}

void FocusKeeper::Give(QQuickItem *item, Qt::FocusReason reason)
{
    Remember(item, reason);
    item->forceActiveFocus(reason);
}

bool FocusKeeper::BackAfterKeyClose(const QQuickWindow *window) const
{
    return m_lastInputByKeys && m_lastInputWindow != window
           && (m_lastInputWindow.isNull() || !m_lastInputWindow->isVisible());
}

void FocusKeeper::DeliverHeldKeys(QQuickWindow *window)
{
    const QList<QSharedPointer<QKeyEvent>> held = m_heldKeys.take(window);
    const QPointer<QQuickWindow> guarded(window);
    for (const QSharedPointer<QKeyEvent> &event : held)
    {
        if (!guarded)
            return;
        QCoreApplication::sendEvent(window, event.data());
    }
}

void FocusKeeper::Remember(QQuickItem *item, Qt::FocusReason reason)
{
    if (!m_reasons.contains(item))
        connect(item, &QObject::destroyed, this, [this, item] { m_reasons.remove(item); });
    m_reasons.insert(item, reason);
}
} // namespace K7V
