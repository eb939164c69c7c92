#pragma once

#include <QHash>
#include <QList>
#include <QObject>

#include <functional>

namespace qqsfpm
{
/// The ordered, non-owning list behind each container. QML owns the elements; one that is destroyed
/// while still listed is dropped from the list and reported through `onDestroyed`, so that no pass
/// reads freed memory.
template <typename T> class ElementList
{
public:
    ElementList() = default;
    ElementList(const ElementList &) = delete;
    ElementList &operator=(const ElementList &) = delete;
    ~ElementList() { disconnectAll(); }

    void setOnDestroyed(std::function<void(T *)> onDestroyed) { m_onDestroyed = std::move(onDestroyed); }

    const QList<T *> &items() const { return m_items; }

    void append(T *item)
    {
        m_items.append(item);
        watch(item);
    }

    void removeOne(T *item)
    {
        if (m_items.removeOne(item) && !m_items.contains(item))
            unwatch(item);
    }

    void clear()
    {
        disconnectAll();
        m_items.clear();
    }

private:
    void watch(T *item)
    {
        if (m_watches.contains(item))
            return;
        QObject *object = item;
        m_watches.insert(item, QObject::connect(object, &QObject::destroyed, object, [this, item]() {
                             m_watches.remove(item);
                             m_items.removeAll(item);
                             if (m_onDestroyed)
                                 m_onDestroyed(item);
                         }));
    }

    void unwatch(T *item)
    {
        const auto found = m_watches.find(item);
        if (found == m_watches.end())
            return;
        QObject::disconnect(found.value());
        m_watches.erase(found);
    }

    void disconnectAll()
    {
        for (const auto &connection : std::as_const(m_watches))
            QObject::disconnect(connection);
        m_watches.clear();
    }

    QList<T *> m_items;
    QHash<T *, QMetaObject::Connection> m_watches;
    std::function<void(T *)> m_onDestroyed;
};
} // namespace qqsfpm
