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

// The row at `index` of the list, shown; null when it shows none there. A row the list let go as it
// moved out of sight is shown again, unless a person moves the list and `show` is false.
QQuickItem *rowShownAt(QQuickItem *list, int index, bool show)
{
    const auto rowShown = [list, index]() -> QQuickItem * {
        const QQuickItem *content = FocusItems::ItemProperty(list, "contentItem");
        for (QQuickItem *row : content != nullptr ? content->childItems() : QList<QQuickItem *>())
        {
            const QVariant rowIndex = row->property("index");
            if (rowIndex.isValid() && rowIndex.toInt() == index && row->isVisible())
                return row;
        }
        return nullptr;
    };
    QQuickItem *row = rowShown();
    if (row == nullptr && (show || !list->property("moving").toBool()))
    {
        if (show)
            QMetaObject::invokeMethod(list, "cancelFlick");
        const int contain = FocusItems::EnumValue(list, "PositionMode", "Contain");
        if (contain >= 0)
            QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, contain));
        QMetaObject::invokeMethod(list, "forceLayout");
        row = rowShown();
    }
    return row;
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
    // that had them (its row went meanwhile, behind a question), they go back to that one, or its
    // successor; where they rest on nothing, to the window's first control.
    const bool elsewhere = reason == Qt::ActiveWindowFocusReason && (stop == nullptr || stop != last) &&
                           (m_lastStop.contains(window) || m_lastPlace.contains(window));
    if (elsewhere)
    {
        const QPointer<QQuickWindow> guarded(window);
        const QPointer<QQuickItem> given(item);
        QMetaObject::invokeMethod(
            m_context,
            [this, guarded, given] {
                if (!guarded || !given || guarded->activeFocusItem() != given)
                    return;
                if (!ReturnToLastStop(guarded) && FocusItems::StopHolding(given) == nullptr && LastStopGone(guarded))
                    GiveFirstStop(guarded);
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
    if (HoldsForRow(window))
    {
        if (QQuickItem *stop = StopOfRow(window, true))
            GiveToStop(window, stop);
        return;
    }
    if (ShownAtNextKey(window))
        FocusReveal::Reveal(FocusItems::StopHolding(focused));
}

bool FocusRowFollower::HoldsForRow(const QQuickWindow *window) const
{
    const Place place = m_lastPlace.value(window);
    const QQuickItem *focused = window->activeFocusItem();
    return place.list && place.row.isValid() && focused != nullptr &&
           (focused == place.list || focused == FocusItems::ItemProperty(place.list, "contentItem"));
}

bool FocusRowFollower::ShownAtNextKey(const QQuickWindow *window) const
{
    if (HoldsForRow(window))
        return true;
    QQuickItem *focused = window->activeFocusItem();
    QQuickItem *stop = focused != nullptr ? FocusItems::StopHolding(focused) : nullptr;
    return stop != nullptr && stop == m_lastStop.value(window) && FocusItems::ListRowOf(stop) != nullptr;
}

bool FocusRowFollower::LastStopGone(const QQuickWindow *window) const
{
    // Deleted, or taken out of the window's scene on the way (a delegate released, a loader's item).
    if (!m_lastStop.contains(window))
        return false;
    const QQuickItem *last = m_lastStop.value(window);
    return last == nullptr || last->window() != window;
}

void FocusRowFollower::GiveFirstStop(QQuickWindow *window)
{
    if (QQuickItem *first = FocusTabChain::FirstStopIn(window->contentItem()))
        m_ring.Give(first, Qt::TabFocusReason);
}

void FocusRowFollower::Forget(const QQuickWindow *window)
{
    m_lastStop.remove(window);
    m_lastPlace.remove(window);
    for (const QMetaObject::Connection &watch : m_placeWatch.take(window))
        QObject::disconnect(watch);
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
    {
        watch.append(QObject::connect(model, &QAbstractItemModel::layoutChanged, m_context,
                                      [this, guarded] { FollowRowLater(guarded); }));
        // Where the row stood as it goes, for a list whose next row succeeds it.
        watch.append(QObject::connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, m_context,
                                      [this, window](const QModelIndex &parent, int first, int last) {
                                          const auto found = m_lastPlace.find(window);
                                          if (found == m_lastPlace.end() || !found->row.isValid() ||
                                              found->row.parent() != parent)
                                              return;
                                          const int row = found->row.row();
                                          if (first <= row && row <= last)
                                              found->goneAt = first;
                                      }));
    }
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
            if (!ReturnToLastStop(guarded) && LastStopGone(guarded))
                GiveFirstStop(guarded);
        },
        Qt::QueuedConnection);
}

bool FocusRowFollower::ReturnToLastStop(QQuickWindow *window)
{
    QQuickItem *last = m_lastStop.value(window);
    // A stop still shown on its row keeps its claim (one disabled under the keys takes them back once
    // enabled).
    if (last != nullptr && last->window() == window && last->isVisible() && OnItsRow(window, last))
    {
        if (!FocusItems::IsStop(last) || last->hasActiveFocus())
            return true;
        const Qt::FocusReason reason = ReturnReason(window, last);
        m_ring.Remember(last, reason);
        last->forceActiveFocus(FocusRing::IsKeyboardReason(reason) ? reason : Qt::OtherFocusReason);
        return true;
    }
    return ReturnToRow(window);
}

bool FocusRowFollower::ReturnToRow(QQuickWindow *window)
{
    const Place place = m_lastPlace.value(window);
    if (!place.list)
        return false;
    if (QQuickItem *stop = StopOfRow(window))
    {
        if (!stop->hasActiveFocus())
            GiveToStop(window, stop);
        return true;
    }
    // A person moves the list past the row: the list holds the keys for it until the next key.
    if (place.row.isValid() && place.list->property("moving").toBool())
    {
        if (!place.list->hasActiveFocus())
            place.list->forceActiveFocus(Qt::OtherFocusReason);
        return true;
    }
    // The row went: the use of its control ended without the person, who is shown where the keys are.
    QQuickItem *successor = StopOfNextRow(window);
    if (successor == nullptr)
        successor = RowSuccessor(window);
    if (successor == nullptr)
        return false;
    if (!successor->hasActiveFocus())
        m_ring.Give(successor, Qt::TabFocusReason);
    return true;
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

Qt::FocusReason FocusRowFollower::ReturnReason(const QQuickWindow *window, const QQuickItem *stop) const
{
    // After a key the control with the keys shows its ring; else the ring it had.
    return m_input.ByKeys(window) ? Qt::TabFocusReason : m_ring.ReasonOf(stop, m_lastPlace.value(window).reason);
}

void FocusRowFollower::GiveToStop(QQuickWindow *window, QQuickItem *stop)
{
    const Qt::FocusReason reason = ReturnReason(window, stop);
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
    QQuickItem *row = rowShownAt(place.list, place.row.row(), show);
    return row != nullptr ? stopNamed(row, place.name) : nullptr;
}

QQuickItem *FocusRowFollower::StopOfNextRow(const QQuickWindow *window) const
{
    const Place place = m_lastPlace.value(window);
    if (!place.list || place.row.isValid() || place.goneAt < 0 || !place.list->property("nextRowSucceeds").toBool())
        return nullptr;
    const auto *model = qobject_cast<const QAbstractItemModel *>(place.list->property("model").value<QObject *>());
    if (model == nullptr || place.goneAt >= model->rowCount())
        return nullptr;
    QQuickItem *row = rowShownAt(place.list, place.goneAt, false);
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
