#include "FocusRowFollower.h"

#include "FocusInput.h"
#include "FocusItems.h"
#include "FocusReveal.h"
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

void FocusRowFollower::BeforeKey(QQuickWindow *window)
{
    const Place place = m_lastPlace.value(window);
    QQuickItem *focused = window->activeFocusItem();
    if (!place.list || !place.row.isValid() || focused == nullptr)
        return;
    // The list holds the keys for a row out of sight: the row is shown, its control takes them.
    if (focused == place.list || focused == FocusItems::ItemProperty(place.list, "contentItem"))
    {
        if (QQuickItem *stop = StopOfRow(window, true))
            GiveToStop(window, stop);
        return;
    }
    QQuickItem *stop = FocusItems::StopHolding(focused);
    if (stop != nullptr && stop == m_lastStop.value(window) && FocusItems::ListRowOf(stop) != nullptr)
        FocusReveal::Reveal(stop);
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
    QList<QMetaObject::Connection> watch{QObject::connect(stop, &QObject::destroyed, m_context, takeOver),
                                         QObject::connect(stop, &QQuickItem::visibleChanged, m_context, takeOver)};
    // A re-sort told as one layout change leaves the stop's delegate in its place with another row.
    if (model != nullptr)
        watch.append(QObject::connect(model, &QAbstractItemModel::layoutChanged, m_context,
                                      [this, guarded] { FollowRowLater(guarded); }));
    m_placeWatch.insert(window, watch);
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
    // A stop still shown on its row keeps its claim (one disabled under the keys takes them back once
    // enabled).
    if (last != nullptr && last->window() == window && last->isVisible() && OnItsRow(window, last))
    {
        if (!FocusItems::IsStop(last) || last->hasActiveFocus())
            return;
        const Qt::FocusReason reason = m_ring.ReasonOf(last, m_lastPlace.value(window).reason);
        m_ring.Remember(last, reason);
        last->forceActiveFocus(FocusRing::IsKeyboardReason(reason) ? reason : Qt::OtherFocusReason);
        return;
    }
    ReturnToRow(window);
}

void FocusRowFollower::ReturnToRow(QQuickWindow *window)
{
    const Place place = m_lastPlace.value(window);
    if (!place.list)
        return;
    if (QQuickItem *stop = StopOfRow(window))
    {
        if (!stop->hasActiveFocus())
            GiveToStop(window, stop);
        return;
    }
    // A person moves the list past the row: the list holds the keys for it until the next key.
    if (place.row.isValid() && place.list->property("moving").toBool())
    {
        if (!place.list->hasActiveFocus())
            place.list->forceActiveFocus(Qt::OtherFocusReason);
        return;
    }
    // The row went: the use of its control ended without the person, who is shown where the keys are.
    QQuickItem *successor = RowSuccessor(window);
    if (successor == nullptr || successor->hasActiveFocus())
        return;
    m_ring.Give(successor, Qt::TabFocusReason);
}

void FocusRowFollower::FollowRowLater(QQuickWindow *window)
{
    const QPointer<QQuickWindow> guarded(window);
    QMetaObject::invokeMethod(
        m_context,
        [this, guarded] {
            QQuickItem *last = guarded ? m_lastStop.value(guarded) : nullptr;
            if (last != nullptr && !OnItsRow(guarded, last))
                ReturnToRow(guarded);
        },
        Qt::QueuedConnection);
}

bool FocusRowFollower::OnItsRow(const QQuickWindow *window, QQuickItem *stop) const
{
    const Place place = m_lastPlace.value(window);
    if (!place.list)
        return true;
    const QQuickItem *row = FocusItems::ListRowOf(stop);
    const QVariant index = row != nullptr ? row->property("index") : QVariant();
    return place.row.isValid() && index.isValid() && index.toInt() == place.row.row();
}

void FocusRowFollower::GiveToStop(QQuickWindow *window, QQuickItem *stop)
{
    // After a key the control with the keys shows its ring; else the ring it had.
    const Qt::FocusReason reason = m_input.ByKeys(window) ? Qt::TabFocusReason
                                                          : m_ring.ReasonOf(stop, m_lastPlace.value(window).reason);
    m_ring.Remember(stop, reason);
    stop->forceActiveFocus(FocusRing::IsKeyboardReason(reason) ? reason : Qt::OtherFocusReason);
    // A window that is not active hears of no focus change: the stop is followed from here.
    m_lastStop.insert(window, stop);
    FollowPlace(window, stop, reason);
}

QQuickItem *FocusRowFollower::StopOfRow(const QQuickWindow *window, bool show) const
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
    if (row == nullptr && (show || !place.list->property("moving").toBool()))
    {
        if (show)
            QMetaObject::invokeMethod(place.list, "cancelFlick");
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
