#include "FocusRowFollower.h"

#include "FocusInput.h"
#include "FocusItems.h"
#include "FocusRing.h"
#include "FocusTabChain.h"

#include <QAbstractItemModel>
#include <QQuickItem>
#include <QQuickWindow>

namespace K7V
{
namespace
{
// The first stop named `name` below `item` (the item included), breadth first; null when none.
QQuickItem *stopNamed(QQuickItem *item, const QString &name)
{
    QList<QQuickItem *> level{item};
    while (!level.isEmpty())
    {
        QList<QQuickItem *> next;
        for (QQuickItem *candidate : level)
        {
            if (candidate->objectName() == name && FocusItems::IsStop(candidate))
                return candidate;
            next.append(candidate->childItems());
        }
        level = next;
    }
    return nullptr;
}
} // namespace

FocusRowFollower::FocusRowFollower(QObject *context, FocusRing &ring, const FocusInput &input)
    : m_context(context), m_ring(ring), m_input(input)
{}

QQuickItem *FocusRowFollower::LastStop(const QQuickWindow *window) const
{
    return m_lastStop.value(window);
}

void FocusRowFollower::NoteStop(const QQuickWindow *window, QQuickItem *stop)
{
    m_lastStop.insert(window, stop);
}

void FocusRowFollower::FocusIn(QQuickWindow *window, QQuickItem *item, Qt::FocusReason reason)
{
    QQuickItem *stop = FocusItems::StopHolding(item);
    const QQuickItem *last = m_lastStop.value(window);
    // The window active again gives the keys back to what its scopes name; where that is not the stop
    // that had them (its row went meanwhile, behind a question), they go back to that one.
    const bool elsewhere = reason == Qt::ActiveWindowFocusReason && stop != nullptr && stop != last &&
                           (last != nullptr || m_lastPlace.contains(window));
    if (elsewhere)
    {
        const QPointer<QQuickWindow> guarded(window);
        const QPointer<QQuickItem> given(item);
        QMetaObject::invokeMethod(
            m_context,
            [this, guarded, given] {
                if (guarded && given && guarded->activeFocusItem() == given)
                    ReturnToLastStop(guarded);
            },
            Qt::QueuedConnection);
    }
    else if (stop != nullptr)
    {
        m_lastStop.insert(window, stop);
        FollowPlace(window, stop, reason);
    }
}

bool FocusRowFollower::RowMadeCurrent(QQuickWindow *window, QQuickItem *item, Qt::FocusReason reason)
{
    if ((reason != Qt::OtherFocusReason && reason != Qt::ActiveWindowFocusReason) ||
        FocusItems::StopHolding(item) != nullptr)
        return false;
    if (FocusItems::ListRowOf(item) == nullptr && !FocusItems::IsList(item))
        return false;
    ReturnLaterIfNoStop(window);
    return true;
}

void FocusRowFollower::Forget(const QQuickWindow *window)
{
    m_lastStop.remove(window);
    m_lastPlace.remove(window);
    m_placeWatch.remove(window);
}

void FocusRowFollower::FollowPlace(QQuickWindow *window, QQuickItem *stop, Qt::FocusReason reason)
{
    for (const QMetaObject::Connection &watch : m_placeWatch.take(window))
        QObject::disconnect(watch);
    // Its place in a list: the list, its row's index and its name in the row.
    QQuickItem *row = FocusItems::ListRowOf(stop);
    const QVariant index = row != nullptr ? row->property("index") : QVariant();
    if (row == nullptr || !index.isValid() || stop->objectName().isEmpty())
    {
        m_lastPlace.remove(window);
        return;
    }
    Qt::FocusReason ring = reason;
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        ring = m_ring.ReasonOf(stop, Qt::OtherFocusReason);
    else if (reason != Qt::MouseFocusReason && !FocusRing::IsKeyboardReason(reason) && m_input.ByKeys(window))
        ring = Qt::TabFocusReason;
    // The row is followed by the list's model: a re-sort or a removal above it moves it, and it
    // goes with the row. A list of JavaScript values has no rows to follow.
    QQuickItem *list = row->parentItem()->parentItem();
    const auto *model = qobject_cast<const QAbstractItemModel *>(list->property("model").value<QObject *>());
    const QPersistentModelIndex rowIndex =
        model != nullptr ? QPersistentModelIndex(model->index(index.toInt(), 0)) : QPersistentModelIndex();
    m_lastPlace.insert(window, {list, rowIndex, stop->objectName(), ring});
    // A stop that goes (hidden as the list lets the row go, then destroyed) while it has the keys, or
    // while its window is behind a question, leaves them on nothing: the same control of its row
    // takes them, or where the row went the list's successor.
    const QPointer<QQuickWindow> guarded(window);
    const auto takeOver = [this, guarded] { ReturnLaterIfNoStop(guarded); };
    m_placeWatch.insert(window, {QObject::connect(stop, &QObject::destroyed, m_context, takeOver),
                                 QObject::connect(stop, &QQuickItem::visibleChanged, m_context, takeOver)});
}

void FocusRowFollower::ReturnLaterIfNoStop(QQuickWindow *window)
{
    const QPointer<QQuickWindow> guarded(window);
    QMetaObject::invokeMethod(
        m_context,
        [this, guarded] {
            if (!guarded)
                return;
            QQuickItem *focused = guarded->activeFocusItem();
            if (focused != nullptr && FocusItems::StopHolding(focused) != nullptr)
                return;
            ReturnToLastStop(guarded);
        },
        Qt::QueuedConnection);
}

void FocusRowFollower::ReturnToLastStop(QQuickWindow *window)
{
    QQuickItem *last = m_lastStop.value(window);
    // A stop still shown keeps its claim (one disabled under the keys takes them back once enabled).
    if (last != nullptr && last->window() == window && last->isVisible())
    {
        if (!FocusItems::IsStop(last) || last->hasActiveFocus())
            return;
        const Qt::FocusReason reason = m_ring.ReasonOf(last, m_lastPlace.value(window).reason);
        m_ring.Remember(last, reason);
        last->forceActiveFocus(FocusRing::IsKeyboardReason(reason) ? reason : Qt::OtherFocusReason);
        return;
    }
    if (!m_lastPlace.value(window).list)
        return;
    if (QQuickItem *stop = StopOfRow(window))
    {
        if (stop->hasActiveFocus())
            return;
        const Qt::FocusReason reason = m_ring.ReasonOf(stop, m_lastPlace.value(window).reason);
        m_ring.Remember(stop, reason);
        stop->forceActiveFocus(FocusRing::IsKeyboardReason(reason) ? reason : Qt::OtherFocusReason);
        return;
    }
    // The row went: the use of its control ended without the person, who is shown where the keys are.
    QQuickItem *successor = RowSuccessor(window);
    if (successor == nullptr || successor->hasActiveFocus())
        return;
    m_ring.Give(successor, Qt::TabFocusReason);
}

QQuickItem *FocusRowFollower::StopOfRow(const QQuickWindow *window) const
{
    const Place place = m_lastPlace.value(window);
    if (!place.list || !place.row.isValid())
        return nullptr;
    const int wanted = place.row.row();
    const auto rowShown = [&place, wanted]() -> QQuickItem * {
        const QQuickItem *content = FocusItems::ItemProperty(place.list, "contentItem");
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
        const int contain = FocusItems::EnumValue(place.list, "PositionMode", "Contain");
        if (contain >= 0)
            QMetaObject::invokeMethod(place.list, "positionViewAtIndex", Q_ARG(int, wanted), Q_ARG(int, contain));
        QMetaObject::invokeMethod(place.list, "forceLayout");
        row = rowShown();
    }
    return row != nullptr ? stopNamed(row, place.name) : nullptr;
}

QQuickItem *FocusRowFollower::RowSuccessor(const QQuickWindow *window) const
{
    const Place place = m_lastPlace.value(window);
    if (!place.list)
        return nullptr;
    QQuickItem *named = FocusItems::ItemProperty(place.list, "rowSuccessor");
    if (named == nullptr || named->window() != window)
        return nullptr;
    return FocusItems::IsStop(named) ? named : FocusTabChain::FirstStopIn(named);
}
} // namespace K7V
