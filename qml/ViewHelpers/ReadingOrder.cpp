#include "ReadingOrder.h"

#include <QTimer>

#include <algorithm>

namespace K7V
{
ReadingOrder::ReadingOrder(QObject *parent) : QObject(parent) {}

QQuickItem *ReadingOrder::GetContent() const
{
    return m_pContent;
}

void ReadingOrder::SetContent(QQuickItem *content)
{
    if (m_pContent == content)
        return;
    disconnect(m_childrenConnection);
    UnwatchChildren();
    m_pContent = content;
    if (content != nullptr)
    {
        m_childrenConnection = connect(content, &QQuickItem::childrenChanged, this, [this] {
            WatchChildren();
            Schedule();
        });
        WatchChildren();
    }
    Schedule();
    emit contentChanged();
}

QQuickItem *ReadingOrder::GetLast() const
{
    return m_pLast;
}

void ReadingOrder::SetLast(QQuickItem *last)
{
    if (m_pLast == last)
        return;
    m_pLast = last;
    Schedule();
    emit lastChanged();
}

void ReadingOrder::WatchChildren()
{
    for (QQuickItem *child : m_pContent->childItems())
    {
        if (m_watched.contains(child))
            continue;
        m_watched.insert(child);
        // Rows that move (a list sorted anew, a row taken out above them) read in another order.
        connect(child, &QQuickItem::yChanged, this, &ReadingOrder::Schedule);
        connect(child, &QQuickItem::xChanged, this, &ReadingOrder::Schedule);
        connect(child, &QObject::destroyed, this, [this, child] { m_watched.remove(child); });
    }
}

void ReadingOrder::UnwatchChildren()
{
    for (QQuickItem *child : std::as_const(m_watched))
        disconnect(child, nullptr, this, nullptr);
    m_watched.clear();
}

void ReadingOrder::Schedule()
{
    if (m_bScheduled)
        return;
    m_bScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_bScheduled = false;
        arrange();
    });
}

void ReadingOrder::arrange()
{
    if (m_pContent == nullptr)
        return;
    const QList<QQuickItem *> children = m_pContent->childItems();
    // Nothing to order; Qt 6.4 also compares two empty lists with a null memcmp.
    if (children.size() < 2)
        return;
    QList<QQuickItem *> ordered = children;
    const QQuickItem *last = m_pLast;
    std::stable_sort(ordered.begin(), ordered.end(), [last](const QQuickItem *a, const QQuickItem *b) {
        if ((a == last) != (b == last))
            return b == last;
        return a->y() < b->y();
    });
    // A line starts at its topmost child and holds every child less than a pixel below that one:
    // rows that differ by a fraction of a pixel are one line, read left to right.
    for (qsizetype start = 0; start < ordered.size();)
    {
        qsizetype end = start + 1;
        if (ordered[start] != last)
        {
            while (end < ordered.size() && ordered[end] != last && ordered[end]->y() - ordered[start]->y() < 1)
                ++end;
        }
        std::stable_sort(ordered.begin() + start, ordered.begin() + end,
                         [](const QQuickItem *a, const QQuickItem *b) { return a->x() < b->x(); });
        start = end;
    }
    if (ordered == children)
        return;
    for (qsizetype i = 1; i < ordered.size(); ++i)
        ordered[i]->stackAfter(ordered[i - 1]);
}
} // namespace K7V
