/*
 * Keeps nested maps in list order and carries their changes up the tree. Adding a map makes the
 * list both its QObject parent and its relay; removal, clearing and destruction undo both links
 * before the list's share of the map is dropped. Lookups by id share one linear search, so the
 * first match wins everywhere. A change in a nested map comes in through the relay, gains this
 * list's step at the front of its path, and goes on to the relay above and to the signal.
 */
#include "MapListAttributeItem.h"

#include "NestedMapAttributeItem.h"

#include <utility>

namespace K7V
{
MapListAttributeItem::MapListAttributeItem(const QString &sItem) : AttributeItem(Shape_e::MapList), m_sItem(sItem) {}

MapListAttributeItem::~MapListAttributeItem()
{
    // Our shares go before ~QObject runs, so QObject never deletes a map a shared pointer holds.
    for (const auto &pMap : std::as_const(m_nestedMaps))
    {
        // A map that someone else still holds outlives the list, so it must not keep a relay
        // pointer to it.
        pMap->m_pRelay = nullptr;
        pMap->setParent(nullptr);
    }
    m_nestedMaps.clear();
}

QListIterator<MapListAttributeItem::NestedMapPtr_t> MapListAttributeItem::GetMapListIterator() const
{
    return QListIterator<NestedMapPtr_t>(m_nestedMaps);
}

MapListAttributeItem::NestedMapPtr_t MapListAttributeItem::GetNestedMap(const QString &sId) const
{
    const qsizetype i = IndexOf(sId);
    return i < 0 ? NestedMapPtr_t() : m_nestedMaps.at(i);
}

NestedMapAttributeItem *MapListAttributeItem::FindNestedMap(const QString &sId) const
{
    const qsizetype i = IndexOf(sId);
    return i < 0 ? nullptr : m_nestedMaps.at(i).data();
}

qsizetype MapListAttributeItem::IndexOf(const QString &sId) const
{
    for (qsizetype i = 0; i < m_nestedMaps.size(); ++i)
    {
        if (m_nestedMaps.at(i)->HasId(sId))
            return i;
    }
    return -1;
}

bool MapListAttributeItem::AddNestedMap(NestedMapPtr_t nestedMap)
{
    if (!nestedMap)
        return false;
    nestedMap->setParent(this);
    nestedMap->m_pRelay = this;
    m_nestedMaps.append(nestedMap);
    return true;
}

bool MapListAttributeItem::AddNestedMap(const QString &sId)
{
    // Only this overload looks for an existing id; the other two append duplicates, which stay
    // hidden from lookups until the earlier match is removed.
    if (GetNestedMap(sId))
        return true;
    return AddNestedMap(NestedMapPtr_t::create(sId));
}

bool MapListAttributeItem::AddNestedMap(const QVariantMap &nestedMap)
{
    return AddNestedMap(NestedMapPtr_t::create(nestedMap));
}

bool MapListAttributeItem::RemoveNestedMap(const QString &sId)
{
    const qsizetype i = IndexOf(sId);
    if (i < 0)
        return false;
    // A holder that keeps the map must not see it deleted with the list, nor its changes reported
    // from a place it no longer has.
    const NestedMapPtr_t pMap = m_nestedMaps.takeAt(i);
    pMap->m_pRelay = nullptr;
    pMap->setParent(nullptr);
    return true;
}

bool MapListAttributeItem::RemoveAllNestedMaps()
{
    if (m_nestedMaps.isEmpty())
        return false;
    // The member is already empty when the first map is detached, and the exchanged list holds the
    // maps until the loop ends.
    for (const NestedMapPtr_t &pMap : std::exchange(m_nestedMaps, {}))
    {
        pMap->m_pRelay = nullptr;
        pMap->setParent(nullptr);
    }
    return true;
}

QStringList MapListAttributeItem::GetIdsList() const
{
    QStringList ids;
    ids.reserve(m_nestedMaps.size());
    for (const auto &pMap : m_nestedMaps)
        ids.append(pMap->GetId());
    return ids;
}

QVariant MapListAttributeItem::Convert() const
{
    QVariantList list;
    list.reserve(m_nestedMaps.size());
    for (const auto &pMap : m_nestedMaps)
        list.append(pMap->Convert());
    return list;
}

void MapListAttributeItem::OnNestedMapAttributeItemUpdated(const QString &sId, const NestedItems_t &nestedItems,
                                                           const QString &sItem, const SubItemMap_t &subItemMap)
{
    NestedItems_t path;
    path.reserve(nestedItems.size() + 1);
    // The outermost step comes first: in list "L", a change under map "3" with path [("M","7")]
    // becomes [("L","3"),("M","7")].
    path.append(std::make_pair(m_sItem, sId));
    path.append(nestedItems);
    // The cast is unchecked, so a list's relay must be a NestedMapAttributeItem. The levels above
    // are told before this list's own signal is emitted.
    if (m_pRelay != nullptr)
        static_cast<NestedMapAttributeItem *>(m_pRelay)->OnMapListAttributeItemUpdated(path, sItem, subItemMap);
    emit MapListAttributeItemUpdated(path, sItem, subItemMap);
}
} // namespace K7V
