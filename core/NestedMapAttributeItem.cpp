/*
 * Keeps named leaves and map lists in one sorted map, and rebuilds, merges and saves them as a
 * QVariantMap. Saved data enters through Update, which sends map values to the leaf methods and
 * list values to the list methods. Each item filed gets this map as QObject parent and as
 * m_pRelay, and Detach undoes both before the map drops its share. Change reports go upward
 * through TellUpdated, to the owning list first and then out as a signal. m_pIdLeaf mirrors the
 * "id" entry of m_items, so the two must change together.
 */
#include "NestedMapAttributeItem.h"

#include "MapAttributeItem.h"
#include "MapListAttributeItem.h"
#include "Utils.h"

namespace
{
const QString s_sMapAttributeItemAlreadyExists =
    QStringLiteral("A map attribute item with the given identifier already exists");
const QString s_sMapAttributeItemDoesNotExist =
    QStringLiteral("No map attribute item with the given identifier could be found");
const QString s_sMapListAttributeItemAlreadyExists =
    QStringLiteral("A map list attribute item with the given identifier already exists");
const QString s_sInvalidAttributeType =
    QStringLiteral("The raw attribute dictionary contains an invalid QVariant type.");

// A JSON null comes back from QJsonDocument as a std::nullptr_t variant; inside a tree it means
// exactly what a null QVariant means, so saving a restored tree writes what was read.
QVariant FromSaved(const QVariant &value)
{
    switch (value.typeId())
    {
    case QMetaType::Nullptr:
        return QVariant();
    case QMetaType::QVariantMap: {
        // Works on its own copy and replaces values in place, depth first: a nullptr_t inside a
        // list inside this map becomes a null QVariant too, while keys and order stay.
        QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            *it = FromSaved(*it);
        return map;
    }
    case QMetaType::QVariantList: {
        QVariantList list = value.toList();
        for (auto &entry : list)
            entry = FromSaved(entry);
        return list;
    }
    default:
        return value;
    }
}

// A saved request is never restored as pending: no timer would ever expire it, and the device that
// was asked is not the one that will confirm it.
QVariant SavedSubItem(const QString &sSubItem, const QVariant &value)
{
    // Only the value is blanked. Both callers still pass the key on, so a saved request of 5
    // arrives as the same key with a null value.
    return sSubItem == K7V::MapAttributeItem::Item::SubItem::sRequestedValue ? QVariant() : FromSaved(value);
}

K7V::AttributeItem::SubItemMap_t SavedSubItems(const K7V::AttributeItem::SubItemMap_t &subItemMap)
{
    // The source is walked in ascending key order, so each key belongs at the end and the cend()
    // hint spares a search per insert.
    K7V::AttributeItem::SubItemMap_t result;
    for (auto it = subItemMap.cbegin(); it != subItemMap.cend(); ++it)
        result.insert(result.cend(), it.key(), SavedSubItem(it.key(), it.value()));
    return result;
}
// The id a nested map rebuilt from `savedMap` would answer with GetId, read without building it: a
// rebuilt "id" leaf holds its saved value as it comes, and one without "attributeType" holds nothing.
QString SavedId(const QVariantMap &savedMap)
{
    // A missing "id" gives an invalid variant and a saved list gives another type; both end as "",
    // which is also what GetId answers when there is no id leaf.
    const QVariant idEntry = savedMap.value(K7V::MapAttributeItem::Item::sId);
    if (idEntry.typeId() != QMetaType::QVariantMap)
        return QString("");
    // isNull() is true for an absent key as well as for a null one, so both count as having no
    // type. With a type present, a saved value of 7 is returned as "7".
    const QVariantMap idLeaf = idEntry.toMap();
    if (idLeaf.value(K7V::MapAttributeItem::Item::SubItem::sAttributeType).isNull())
        return QString("");
    return idLeaf.value(K7V::MapAttributeItem::Item::SubItem::sValue).toString();
}
} // namespace

namespace K7V
{
NestedMapAttributeItem::NestedMapAttributeItem() : AttributeItem(Shape_e::NestedMap)
{
    BuildDefaultItems(QString(""));
}

NestedMapAttributeItem::NestedMapAttributeItem(const QString &sId) : AttributeItem(Shape_e::NestedMap)
{
    BuildDefaultItems(sId);
}

// Nothing is filed yet, so the clearing step finds no items and entries take the adding path. No
// default "id" is built here; SetId creates the leaf later if it is needed.
NestedMapAttributeItem::NestedMapAttributeItem(const QVariantMap &map) : AttributeItem(Shape_e::NestedMap)
{
    Update(map, true);
}

NestedMapAttributeItem::~NestedMapAttributeItem()
{
    // Our shares go before ~QObject runs, so QObject never deletes an item a shared pointer holds.
    for (const auto &pItem : std::as_const(m_items))
        Detach(pItem);
    // An item with no other holder is destroyed here. One that a caller still shares lives on with
    // a null m_pRelay, so it keeps no pointer to this dying map.
    m_items.clear();
}

QVariant NestedMapAttributeItem::Convert() const
{
    // The stored pointers need no null check because both methods that file items refuse a null
    // one. Keys come in sorted order, which makes the cend() hint right.
    QVariantMap map;
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it)
        map.insert(map.cend(), it.key(), it.value()->Convert());
    return map;
}

bool NestedMapAttributeItem::Contains(const QString &sItem) const
{
    return m_items.contains(sItem);
}

QSharedPointer<AttributeItem> NestedMapAttributeItem::GetAttributeItem(const QString &sItem) const
{
    return m_items.value(sItem);
}

QSharedPointer<MapAttributeItem> NestedMapAttributeItem::GetMapItem(const QString &sItem) const
{
    const auto it = m_items.constFind(sItem);
    if (it == m_items.cend())
    {
        Utils::LogDebug({s_sMapAttributeItemDoesNotExist, sItem});
        return {};
    }
    // AsLeaf checks the shape first, which is what makes the unchecked staticCast valid. The
    // result shares the reference count with the map's own pointer.
    return AsLeaf(it.value().data()) ? it.value().staticCast<MapAttributeItem>() : QSharedPointer<MapAttributeItem>();
}

QSharedPointer<MapListAttributeItem> NestedMapAttributeItem::GetMapList(const QString &sItem) const
{
    const auto it = m_items.constFind(sItem);
    if (it == m_items.cend())
        return {};
    return AsList(it.value().data()) ? it.value().staticCast<MapListAttributeItem>()
                                     : QSharedPointer<MapListAttributeItem>();
}

AttributeItem::SubItemMap_t NestedMapAttributeItem::GetSubItemMap(const QString &sItem) const
{
    const auto it = m_items.constFind(sItem);
    // An absent name and a name that holds a list both become nullptr here, so both are logged
    // with the same message; GetMapItem stays silent for the list.
    const auto *pLeaf = it == m_items.cend() ? nullptr : AsLeaf(it.value().data());
    if (!pLeaf)
    {
        Utils::LogDebug({s_sMapAttributeItemDoesNotExist, sItem});
        return {};
    }
    return pLeaf->GetSubItemMap();
}

QString NestedMapAttributeItem::GetId() const
{
    // The pointer is also null when "id" names a list. A value that is not text is converted, so
    // the number 7 reads as "7".
    return m_pIdLeaf ? m_pIdLeaf->GetValue().toString() : QString("");
}

QString NestedMapAttributeItem::SetId(const QString &sId)
{
    // With no "id" entry at all, a new leaf takes sId as its default value, and the answer is read
    // back from that leaf.
    if (!m_items.contains(MapAttributeItem::Item::sId))
    {
        BuildDefaultItems(sId);
        return GetId();
    }
    if (!m_pIdLeaf)
        return QString(""); // "id" names a list: there is no id to set
    // SetValue needs this out argument; its result is dropped because setting the id is not
    // reported.
    bool bChanged = false;
    return m_pIdLeaf->SetValue(sId, false, bChanged).toString();
}

void NestedMapAttributeItem::BuildDefaultItems(const QString &sId)
{
    // The result is ignored: calling this with "a" and then with "b" leaves the id at "a" and logs
    // the second attempt.
    AddMapItem(MapAttributeItem::Item::sId, MapAttributeItem::Item::AttributeType::sProperty,
               AttributeItem::ValueType_e::String, sId);
}

bool NestedMapAttributeItem::AddMapAttributeItem(const QString &sItem, QSharedPointer<MapAttributeItem> pItem)
{
    // One search finds both whether the name is taken and where it goes.
    const auto at = m_items.lowerBound(sItem);
    // lowerBound gives the first key not less than sItem. With "a" and "c" filed, "b" lands on "c"
    // and is inserted before it, while "c" finds itself and is refused.
    if (at != m_items.end() && at.key() == sItem)
    {
        Utils::LogDebug({s_sMapAttributeItemAlreadyExists, sItem});
        return false;
    }
    if (!pItem)
        return false;
    // From here the item has both a QObject parent and a shared pointer that could delete it. Any
    // code that drops the share must therefore call Detach first.
    pItem->setParent(this);
    pItem->m_pRelay = this;
    m_items.insert(at, sItem, pItem);
    // This raw pointer holds no share and stays valid only while m_items keeps the leaf, so
    // RemoveItem and the clearing branch of Update reset it.
    if (sItem == MapAttributeItem::Item::sId)
        m_pIdLeaf = pItem.data();
    return true;
}

bool NestedMapAttributeItem::AddMapItem(const QString &sItem, const QString &sAttributeType,
                                        const ValueType_e &valueType)
{
    return AddMapItem(sItem, sAttributeType, valueType, QVariant());
}

bool NestedMapAttributeItem::AddMapItem(const QString &sItem, const QString &sAttributeType,
                                        const ValueType_e &valueType, const QVariant &defaultValue)
{
    if (m_items.contains(sItem))
    {
        // Refused before building a leaf that would only be thrown away.
        Utils::LogDebug({s_sMapAttributeItemAlreadyExists, sItem});
        return false;
    }
    return AddMapAttributeItem(
        sItem, QSharedPointer<MapAttributeItem>::create(sItem, sAttributeType, valueType, defaultValue));
}

bool NestedMapAttributeItem::AddMapItem(const QString &sItem, const SubItemMap_t &subItemMap)
{
    if (m_items.contains(sItem))
    {
        Utils::LogDebug({s_sMapAttributeItemAlreadyExists, sItem});
        return false;
    }
    // SavedSubItems runs before the leaf is built, so the new leaf is given neither a pending
    // request nor a nullptr_t variant.
    return AddMapAttributeItem(sItem, QSharedPointer<MapAttributeItem>::create(sItem, SavedSubItems(subItemMap)));
}

bool NestedMapAttributeItem::AddMapListAttributeItem(const QString &sItem, QSharedPointer<MapListAttributeItem> pList)
{
    if (m_items.contains(sItem))
    {
        Utils::LogDebug({s_sMapListAttributeItemAlreadyExists, sItem});
        return false;
    }
    if (!pList)
        return false;
    pList->setParent(this);
    pList->m_pRelay = this;
    // A list filed as "id" leaves m_pIdLeaf null: GetId then answers "", SetId changes nothing and
    // HasId matches only an empty id.
    m_items.insert(sItem, pList);
    return true;
}

bool NestedMapAttributeItem::AddMapList(const QString &sItem)
{
    if (m_items.contains(sItem))
    {
        Utils::LogDebug({s_sMapListAttributeItemAlreadyExists, sItem});
        return false;
    }
    return AddMapListAttributeItem(sItem, QSharedPointer<MapListAttributeItem>::create(sItem));
}

bool NestedMapAttributeItem::AddMapList(const QString &sItem, const QVariantList &list)
{
    if (m_items.contains(sItem))
    {
        Utils::LogDebug({s_sMapListAttributeItemAlreadyExists, sItem});
        return false;
    }
    // The list is filled before it is filed, so the map does not hold a half-built one. An entry
    // that is not a map turns into an empty QVariantMap and is still passed to AddNestedMap.
    auto pList = QSharedPointer<MapListAttributeItem>::create(sItem);
    for (const auto &entry : list)
        pList->AddNestedMap(entry.toMap());
    return AddMapListAttributeItem(sItem, pList);
}

bool NestedMapAttributeItem::RemoveItem(const QString &sItem)
{
    const auto it = m_items.find(sItem);
    if (it == m_items.end())
        return false;
    // Must come before erase, which may drop the last share and destroy the item.
    Detach(it.value());
    m_items.erase(it);
    // The erased share may have been the last one, and the raw pointer would then dangle. If "id"
    // named a list, the pointer was null already.
    if (sItem == MapAttributeItem::Item::sId)
        m_pIdLeaf = nullptr;
    return true;
}

void NestedMapAttributeItem::RemoveAllItems()
{
    // Read first, because removing "id" resets m_pIdLeaf and GetId would then answer "".
    const QString sId = GetId();
    // A copy of the names is walked because RemoveItem erases from m_items, which would invalidate
    // an iterator over it.
    const QStringList names = m_items.keys();
    for (const auto &sItem : names)
        RemoveItem(sItem);
    // If "id" named a list before, sId is "" and the map now gets an "id" leaf with that empty
    // text.
    AddMapItem(MapAttributeItem::Item::sId, MapAttributeItem::Item::AttributeType::sProperty,
               AttributeItem::ValueType_e::String, sId);
}

void NestedMapAttributeItem::Update(const QVariantMap &map, bool bClear)
{
    if (bClear)
    {
        // Detaches directly instead of calling the virtual RemoveItem, so an override of
        // RemoveItem does not see this clearing.
        for (const auto &pItem : std::as_const(m_items))
            Detach(pItem);
        m_items.clear();
        m_pIdLeaf = nullptr;
    }
    for (auto it = map.cbegin(); it != map.cend(); ++it)
    {
        const QString &sItem = it.key();
        // A null of either kind ends in the default branch, where it is logged as type 0, and an
        // item already filed under that name is left as it is.
        const QVariant value = it.value().typeId() == QMetaType::Nullptr ? QVariant() : it.value();
        switch (value.typeId())
        {
        case QMetaType::QVariantMap:
            if (!m_items.contains(sItem))
                AddMapItem(sItem, value.toMap());
            else
                UpdateMapItem(sItem, value.toMap());
            break;
        case QMetaType::QVariantList:
            if (!m_items.contains(sItem))
                AddMapList(sItem, value.toList());
            else
                UpdateMapList(sItem, value.toList());
            break;
        default:
            Utils::LogDebug({s_sInvalidAttributeType, sItem, QString::number(value.typeId())});
            break;
        }
    }
}

void NestedMapAttributeItem::UpdateMapItem(const QString &sItem, const SubItemMap_t &subItemMap)
{
    const auto pLeaf = GetMapItem(sItem);
    // Null means one of two things. If the name is free, AddMapItem creates the leaf; if it holds
    // a list, AddMapItem refuses and logs, and the list stays untouched.
    if (!pLeaf)
    {
        AddMapItem(sItem, subItemMap);
        return;
    }
    // Sub-item by sub-item, in key order, without a copy of the whole form.
    bool bChanged = false;
    // SavedSubItem filters each value just as it does for a newly added leaf. The change flag is
    // discarded, since a merge sends no report from here.
    for (auto it = subItemMap.cbegin(); it != subItemMap.cend(); ++it)
        pLeaf->MergeSubItemValue(it.key(), SavedSubItem(it.key(), it.value()), bChanged);
}

void NestedMapAttributeItem::UpdateMapList(const QString &sItem, const QVariantList &list)
{
    const auto pList = GetMapList(sItem);
    // The mirror case of UpdateMapItem: a free name gets a new list, and a name held by a leaf is
    // refused by AddMapList.
    if (!pList)
    {
        AddMapList(sItem, list);
        return;
    }
    for (const auto &entry : list)
    {
        const QVariantMap savedMap = entry.toMap();
        // The search runs afresh for each entry, after earlier ones were appended. With "a" in the
        // list and "a", "b", "b" saved, "a" is merged, the first "b" appended and the second
        // merged into it. Merging calls Update on the nested map, so lists inside it are matched
        // by id in turn.
        const auto pExisting = pList->GetNestedMap(SavedId(savedMap));
        if (!pExisting)
            pList->AddNestedMap(savedMap);
        else
            pExisting->Update(savedMap, false);
    }
}

void NestedMapAttributeItem::OnMapAttributeItemUpdated(const QString &sItem, const SubItemMap_t &subItemMap)
{
    // The leaf sits directly in this map, so the path below it is empty.
    TellUpdated(GetId(), NestedItems_t(), sItem, subItemMap);
}

void NestedMapAttributeItem::OnMapListAttributeItemUpdated(const NestedItems_t &nestedItems, const QString &sItem,
                                                           const SubItemMap_t &subItemMap)
{
    // The path already begins below this map, so it goes on unchanged with this map's own id
    // beside it.
    TellUpdated(GetId(), nestedItems, sItem, subItemMap);
}

void NestedMapAttributeItem::TellUpdated(const QString &sId, const NestedItems_t &nestedItems, const QString &sItem,
                                         const SubItemMap_t &subItemMap)
{
    // The cast is unchecked: whoever files a nested map must set m_pRelay to a
    // MapListAttributeItem and nothing else. A root map has no relay and only emits.
    if (m_pRelay != nullptr)
        static_cast<MapListAttributeItem *>(m_pRelay)->OnNestedMapAttributeItemUpdated(sId, nestedItems, sItem,
                                                                                       subItemMap);
    emit NestedMapAttributeItemUpdated(sId, nestedItems, sItem, subItemMap);
}

MapAttributeItem *NestedMapAttributeItem::AsLeaf(AttributeItem *pItem)
{
    // The shape given to the AttributeItem constructor stands in for a run-time cast, so a class
    // may pass Shape_e::Leaf only if it is a MapAttributeItem. Null is accepted, which lets
    // callers pass on a failed lookup.
    return pItem && pItem->GetShape() == Shape_e::Leaf ? static_cast<MapAttributeItem *>(pItem) : nullptr;
}

MapListAttributeItem *NestedMapAttributeItem::AsList(AttributeItem *pItem)
{
    return pItem && pItem->GetShape() == Shape_e::MapList ? static_cast<MapListAttributeItem *>(pItem) : nullptr;
}

AttributeItem *NestedMapAttributeItem::FindItem(const QString &sItem) const
{
    const auto it = m_items.constFind(sItem);
    return it == m_items.cend() ? nullptr : it.value().data();
}

MapAttributeItem *NestedMapAttributeItem::FindLeaf(const QString &sItem) const
{
    AttributeItem *pItem = FindItem(sItem);
    if (!pItem)
        Utils::LogDebug({s_sMapAttributeItemDoesNotExist, sItem});
    return AsLeaf(pItem);
}

MapListAttributeItem *NestedMapAttributeItem::FindList(const QString &sItem) const
{
    return AsList(FindItem(sItem));
}

bool NestedMapAttributeItem::HasId(const QString &sId) const
{
    // Without an id leaf GetId answers "", so only an empty sId can match.
    if (!m_pIdLeaf)
        return sId.isEmpty();
    const QVariant &value = m_pIdLeaf->ValueRef();
    // Compares with the QString inside the variant, without copying it. Other types are converted
    // as in GetId, so a stored number 7 matches "7".
    if (value.typeId() == QMetaType::QString)
        return *static_cast<const QString *>(value.constData()) == sId;
    return value.toString() == sId;
}

void NestedMapAttributeItem::Detach(const QSharedPointer<AttributeItem> &pItem)
{
    if (!pItem)
        return;
    // Touches only the item: the caller still has to erase it from m_items and reset m_pIdLeaf.
    // Once the parent is cleared, the shared pointers alone decide when the item is deleted.
    pItem->m_pRelay = nullptr;
    pItem->setParent(nullptr);
}
} // namespace K7V
