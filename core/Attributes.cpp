/*
 * Acts as the root of an attribute tree: it follows a path of (list name, map id) pairs to a
 * nested map, then reads, writes, adds or removes a leaf there. Overloads without a path work on
 * the root itself. A change to a single leaf reaches TellUpdated and goes out as a report with one
 * entry, while the batch setters keep their leaves silent, gather the changed ones and send one
 * AttributesUpdated at the end. Lookups that miss return an invalid or empty result; adding an
 * item creates the missing part of its path.
 */
#include "Attributes.h"

#include "MapAttributeItem.h"
#include "MapListAttributeItem.h"

#include <algorithm>

namespace K7V
{
const QString Attributes::sIdSeparator = QStringLiteral("::");
const QString Attributes::sVersionSeparator = QStringLiteral(".");
const QString Attributes::sWordSeparator = QStringLiteral(" - ");

Attributes::Attributes() = default;

Attributes::Attributes(const QVariantMap &map)
{
    Update(map, true);
}

// The QObject base cannot be copied, so it is built afresh and the contents are carried over as a
// plain map. The copy has its own identity as an object and none of the other tree's signal
// connections.
Attributes::Attributes(const Attributes &other) : NestedMapAttributeItem()
{
    Update(other.GetMap(), true);
}

Attributes::~Attributes() = default;

// A change to one leaf arrives here with its path. Receivers of AttributesUpdated hear of it
// before the base class handles the same report.
void Attributes::TellUpdated(const QString &sId, const NestedItems_t &nestedItems, const QString &sItem,
                             const SubItemMap_t &subItemMap)
{
    OnNestedMapAttributeItemUpdated(sId, nestedItems, sItem, subItemMap);
    NestedMapAttributeItem::TellUpdated(sId, nestedItems, sItem, subItemMap);
}

// Walks the path with shared pointers, so the map returned stays alive even if it is taken out of
// the tree. An empty path gives null, because the root has no shared pointer to hand out; callers
// must treat the root separately. With bCreate, missing lists and maps are added on the way, and
// those already added stay if a later step fails.
QSharedPointer<NestedMapAttributeItem> Attributes::GetNestedMapAttributeItem(const NestedItems_t &nestedItems,
                                                                             bool bCreate) const
{
    if (nestedItems.isEmpty())
        return {};
    // The root adds lists to itself while it creates a path; that is the only change a lookup makes.
    auto *pHere = const_cast<Attributes *>(this);
    QSharedPointer<NestedMapAttributeItem> pMap;
    for (const auto &[sList, sId] : nestedItems)
    {
        // The first pair is looked up in the root, each later one in the map the previous pair led
        // to. For ("channel", "1"), ("antenna", "2") the list "antenna" is searched for inside
        // channel map "1".
        NestedMapAttributeItem *pAtHand = pMap ? pMap.data() : pHere;
        auto pList = pAtHand->GetMapList(sList);
        if (!pList)
        {
            if (!bCreate)
                return {};
            pAtHand->AddMapList(sList); // refused (and logged) when the name holds a leaf
            // Looked up again because the outcome of the addition shows only in whether the list
            // is now there.
            pList = pAtHand->GetMapList(sList);
            if (!pList)
                return {};
        }
        auto pNext = pList->GetNestedMap(sId);
        if (!pNext)
        {
            if (!bCreate)
                return {};
            pList->AddNestedMap(sId);
            pNext = pList->GetNestedMap(sId);
            if (!pNext)
                return {};
        }
        pMap = pNext;
    }
    return pMap;
}

// Returns an owning pointer, for callers that must keep the leaf alive while signals go out.
// FindLeafAt does the same search without taking ownership.
QSharedPointer<MapAttributeItem> Attributes::GetMapAttributeItem(const NestedItems_t &nestedItems,
                                                                 const QString &sItem) const
{
    const NestedMapAttributeItem *pMap = ResolveMap(nestedItems);
    return pMap ? pMap->GetMapItem(sItem) : QSharedPointer<MapAttributeItem>();
}

// Unlike GetNestedMapAttributeItem, this accepts an empty path and then returns the root. It
// creates nothing, and the plain pointer is valid only while the map stays in the tree.
NestedMapAttributeItem *Attributes::ResolveMap(const NestedItems_t &nestedItems) const
{
    return ResolveFrom(const_cast<NestedMapAttributeItem *>(static_cast<const NestedMapAttributeItem *>(this)),
                       nestedItems, 0);
}

// Continues a walk whose first nFrom pairs have already led to pMap, which must not be null. With
// nFrom equal to the path's length the loop does not run and pMap itself is returned.
NestedMapAttributeItem *Attributes::ResolveFrom(NestedMapAttributeItem *pMap, const NestedItems_t &nestedItems,
                                                qsizetype nFrom)
{
    for (qsizetype i = nFrom; i < nestedItems.size(); ++i)
    {
        const auto &[sList, sId] = nestedItems.at(i);
        const auto *pList = pMap->FindList(sList);
        if (!pList)
            return nullptr;
        pMap = pList->FindNestedMap(sId);
        if (!pMap)
            return nullptr;
    }
    return pMap;
}

// Remembers the maps resolved during one batch. It holds a reference to the tree and plain
// pointers into it, so it must not outlive the batch or be used again after nodes have been
// removed.
Attributes::BatchMaps::BatchMaps(const Attributes &tree) : m_tree(tree)
{
}

MapAttributeItem *Attributes::BatchMaps::FindLeaf(const NestedItems_t &nestedItems, const QString &sItem)
{
    NestedMapAttributeItem *pMap = FindMap(nestedItems);
    return pMap ? pMap->FindLeaf(sItem) : nullptr;
}

// Tries the cheapest match first: the same shared path data, then an equal path, then the longest
// known beginning of the path, and at last a walk from the root.
NestedMapAttributeItem *Attributes::BatchMaps::FindMap(const NestedItems_t &nestedItems)
{
    // Writes without emission change no structure, so a map found once stays valid for the batch.
    // Entries of one batch usually share their path lists, which are matched without comparing names.
    for (const auto &[path, pMap] : m_resolved)
    {
        if (path.isSharedWith(nestedItems))
            return pMap;
    }
    for (const auto &[path, pMap] : m_resolved)
    {
        if (path == nestedItems)
            return pMap;
    }

    // A channel's antenna path starts with the channel's own path: the lists are searched once.
    const std::pair<NestedItems_t, NestedMapAttributeItem *> *pPrefix = nullptr;
    // Looks for the longest resolved path that is a true beginning of the wanted one. If
    // ("channel", "1") is known and ("channel", "1"), ("antenna", "2") is asked for, the walk
    // resumes at index 1 with only "antenna" left to search. Paths that resolved to null are
    // passed over, as there is no map to resume from.
    for (const auto &resolved : m_resolved)
    {
        const NestedItems_t &path = resolved.first;
        if (resolved.second && path.size() < nestedItems.size() && (!pPrefix || path.size() > pPrefix->first.size()) &&
            std::equal(path.cbegin(), path.cend(), nestedItems.cbegin()))
            pPrefix = &resolved;
    }
    // Must come before the append below: pPrefix points into m_resolved, and growing the list may
    // move its entries.
    NestedMapAttributeItem *pMap =
        pPrefix ? ResolveFrom(pPrefix->second, nestedItems, pPrefix->first.size()) : m_tree.ResolveMap(nestedItems);
    // A null result is stored as well, so further entries with the same unknown path do not repeat
    // the search.
    m_resolved.append({nestedItems, pMap});
    return pMap;
}

// The pointer does not own the leaf and is good only while the leaf stays in the tree.
MapAttributeItem *Attributes::FindLeafAt(const NestedItems_t &nestedItems, const QString &sItem) const
{
    const NestedMapAttributeItem *pMap = ResolveMap(nestedItems);
    return pMap ? pMap->FindLeaf(sItem) : nullptr;
}

// An invalid result can mean a missing leaf or a leaf whose value is itself invalid; Contains
// tells the two apart.
QVariant Attributes::GetValue(const NestedItems_t &nestedItems, const QString &sItem) const
{
    const auto *pLeaf = FindLeafAt(nestedItems, sItem);
    return pLeaf ? pLeaf->GetValue() : QVariant();
}

QVariant Attributes::GetValue(const QString &sItem) const
{
    return GetValue(NestedItems_t(), sItem);
}

QVariant Attributes::SetValue(const NestedItems_t &nestedItems, const QString &sItem, const QVariant &value,
                              bool &bChanged, bool bEmit)
{
    // Held for the call: a receiver of the change report may remove the leaf from the tree.
    const auto pLeaf = GetMapAttributeItem(nestedItems, sItem);
    // bChanged is not written on this way out, so the caller has to initialise it; the overloads
    // without that parameter start it at false.
    if (!pLeaf)
        return {};
    pLeaf->SetValue(value, bEmit, bChanged);
    // Read back from the leaf rather than echoing the argument, so the caller gets what the leaf
    // holds once the write and its reports are done.
    return pLeaf->GetValue();
}

QVariant Attributes::SetValue(const NestedItems_t &nestedItems, const QString &sItem, const QVariant &value,
                              bool &bChanged)
{
    return SetValue(nestedItems, sItem, value, bChanged, true);
}

QVariant Attributes::SetValue(const NestedItems_t &nestedItems, const QString &sItem, const QVariant &value)
{
    bool bChanged = false;
    return SetValue(nestedItems, sItem, value, bChanged, true);
}

QVariant Attributes::SetValue(const QString &sItem, const QVariant &value, bool &bChanged)
{
    return SetValue(NestedItems_t(), sItem, value, bChanged, true);
}

QVariant Attributes::SetValue(const QString &sItem, const QVariant &value)
{
    bool bChanged = false;
    return SetValue(NestedItems_t(), sItem, value, bChanged, true);
}

QVariant Attributes::GetRequestedValue(const NestedItems_t &nestedItems, const QString &sItem) const
{
    const auto *pLeaf = FindLeafAt(nestedItems, sItem);
    return pLeaf ? pLeaf->GetRequestedValue(true) : QVariant();
}

QVariant Attributes::GetRequestedValue(const QString &sItem) const
{
    return GetRequestedValue(NestedItems_t(), sItem);
}

// Each call ends in one RequestAnswered, whether or not the leaf exists. The answer pairs the form
// the request took with the requested value the leaf holds afterwards, which lets a receiver
// compare the two.
QVariant Attributes::SetRequestedValue(const NestedItems_t &nestedItems, const QString &sItem, const QVariant &value,
                                       bool &bChanged)
{
    // The owning pointer keeps the leaf alive for the reads that follow the request, even if a
    // receiver removes it meanwhile.
    const auto pLeaf = GetMapAttributeItem(nestedItems, sItem);
    if (!pLeaf)
    {
        // An unknown leaf is answered with two invalid values, and bChanged keeps what the caller
        // put in it.
        emit RequestAnswered(GetId(), ItemView_t(nestedItems, sItem, QVariant()), QVariant());
        return {};
    }
    // Worked out before the leaf answers: a leaf that refuses the request records nothing of it.
    const QVariant form = pLeaf->RequestForm(value);
    const QVariant requested = pLeaf->SetRequestedValue(value, true, bChanged);
    // Sent after the leaf has dealt with the request, so the second value is read from its state
    // at that point and not from the argument.
    emit RequestAnswered(GetId(), ItemView_t(nestedItems, sItem, form),
                         pLeaf->GetSubItemValue(MapAttributeItem::Item::SubItem::sRequestedValue));
    // This result was taken before the answer went out, so nothing a receiver does to the leaf
    // alters it.
    return requested;
}

QVariant Attributes::SetRequestedValue(const NestedItems_t &nestedItems, const QString &sItem, const QVariant &value)
{
    bool bChanged = false;
    return SetRequestedValue(nestedItems, sItem, value, bChanged);
}

QVariant Attributes::SetRequestedValue(const QString &sItem, const QVariant &value, bool &bChanged)
{
    return SetRequestedValue(NestedItems_t(), sItem, value, bChanged);
}

QVariant Attributes::SetRequestedValue(const QString &sItem, const QVariant &value)
{
    bool bChanged = false;
    return SetRequestedValue(NestedItems_t(), sItem, value, bChanged);
}

QVariant Attributes::GetSubItemValue(const NestedItems_t &nestedItems, const QString &sItem,
                                     const QString &sSubItem) const
{
    const auto *pLeaf = FindLeafAt(nestedItems, sItem);
    return pLeaf ? pLeaf->GetSubItemValue(sSubItem) : QVariant();
}

QVariant Attributes::GetSubItemValue(const QString &sItem, const QString &sSubItem) const
{
    return GetSubItemValue(NestedItems_t(), sItem, sSubItem);
}

// For a missing leaf the result is invalid and bChanged is left alone, as in SetValue.
QVariant Attributes::SetSubItemValue(const NestedItems_t &nestedItems, const QString &sItem, const QString &sSubItem,
                                     const QVariant &value, bool &bChanged)
{
    auto *pLeaf = FindLeafAt(nestedItems, sItem);
    return pLeaf ? pLeaf->SetSubItemValue(sSubItem, value, bChanged) : QVariant();
}

QVariant Attributes::SetSubItemValue(const NestedItems_t &nestedItems, const QString &sItem, const QString &sSubItem,
                                     const QVariant &value)
{
    bool bChanged = false;
    return SetSubItemValue(nestedItems, sItem, sSubItem, value, bChanged);
}

QVariant Attributes::SetSubItemValue(const QString &sItem, const QString &sSubItem, const QVariant &value,
                                     bool &bChanged)
{
    return SetSubItemValue(NestedItems_t(), sItem, sSubItem, value, bChanged);
}

QVariant Attributes::SetSubItemValue(const QString &sItem, const QString &sSubItem, const QVariant &value)
{
    bool bChanged = false;
    return SetSubItemValue(NestedItems_t(), sItem, sSubItem, value, bChanged);
}

// Extends a leaf that already exists. Unlike AddItem it creates neither the path nor the leaf, and
// returns false when either is missing.
bool Attributes::AddSubItem(const NestedItems_t &nestedItems, const QString &sItem, const QString &sSubItem,
                            const ValueType_e &valueType, const QVariant &defaultValue)
{
    auto *pLeaf = FindLeafAt(nestedItems, sItem);
    return pLeaf ? pLeaf->AddSubItem(sSubItem, valueType, defaultValue) : false;
}

bool Attributes::AddSubItem(const NestedItems_t &nestedItems, const QString &sItem, const QString &sSubItem,
                            const ValueType_e &valueType)
{
    return AddSubItem(nestedItems, sItem, sSubItem, valueType, QVariant());
}

bool Attributes::AddSubItem(const QString &sItem, const QString &sSubItem, const ValueType_e &valueType,
                            const QVariant &defaultValue)
{
    return AddSubItem(NestedItems_t(), sItem, sSubItem, valueType, defaultValue);
}

bool Attributes::AddSubItem(const QString &sItem, const QString &sSubItem, const ValueType_e &valueType)
{
    return AddSubItem(NestedItems_t(), sItem, sSubItem, valueType, QVariant());
}

AttributeItem::SubItemMap_t Attributes::GetSubItemMap(const NestedItems_t &nestedItems, const QString &sItem) const
{
    const auto *pLeaf = FindLeafAt(nestedItems, sItem);
    return pLeaf ? pLeaf->GetSubItemMap() : SubItemMap_t();
}

AttributeItem::SubItemMap_t Attributes::GetSubItemMap(const QString &sItem) const
{
    return GetSubItemMap(NestedItems_t(), sItem);
}

// A missing leaf reports Variant, the same answer as a leaf of that type, so existence has to be
// checked separately where it matters.
AttributeItem::ValueType_e Attributes::GetValueType(const NestedItems_t &nestedItems, const QString &sItem) const
{
    const auto *pLeaf = FindLeafAt(nestedItems, sItem);
    return pLeaf ? pLeaf->GetValueType() : ValueType_e::Variant;
}

AttributeItem::ValueType_e Attributes::GetValueType(const QString &sItem) const
{
    return GetValueType(NestedItems_t(), sItem);
}

// This test and its property and status counterparts return false for a missing leaf, so false
// does not prove that a leaf of another kind is there.
bool Attributes::IsConfig(const NestedItems_t &nestedItems, const QString &sItem) const
{
    const auto *pLeaf = FindLeafAt(nestedItems, sItem);
    return pLeaf && pLeaf->IsTypeConfig();
}

bool Attributes::IsConfig(const QString &sItem) const
{
    return IsConfig(NestedItems_t(), sItem);
}

bool Attributes::IsProperty(const NestedItems_t &nestedItems, const QString &sItem) const
{
    const auto *pLeaf = FindLeafAt(nestedItems, sItem);
    return pLeaf && pLeaf->IsTypeProperty();
}

bool Attributes::IsProperty(const QString &sItem) const
{
    return IsProperty(NestedItems_t(), sItem);
}

bool Attributes::IsStatus(const NestedItems_t &nestedItems, const QString &sItem) const
{
    const auto *pLeaf = FindLeafAt(nestedItems, sItem);
    return pLeaf && pLeaf->IsTypeStatus();
}

bool Attributes::IsStatus(const QString &sItem) const
{
    return IsStatus(NestedItems_t(), sItem);
}

// Asks about a nested map, not a leaf. The empty path needs its own test, since ResolveMap would
// answer it with the root and make the result true.
bool Attributes::Contains(const NestedItems_t &nestedItems) const
{
    return !nestedItems.isEmpty() && ResolveMap(nestedItems);
}

bool Attributes::Contains(const NestedItems_t &nestedItems, const QString &sItem) const
{
    const NestedMapAttributeItem *pMap = ResolveMap(nestedItems);
    // The qualified name calls the base version directly, whichever object the path led to,
    // including this root.
    return pMap && pMap->NestedMapAttributeItem::Contains(sItem);
}

bool Attributes::Contains(const QString &sItem) const
{
    return NestedMapAttributeItem::Contains(sItem);
}

bool Attributes::IsCommand(const QString &sItem) const
{
    return NestedMapAttributeItem::Contains(sItem);
}

// Common route for the Add methods that take a path; they differ only in the attribute type and
// default they pass. Adding "gain" at ("channel", "1") to an empty tree first creates the list
// "channel" and its map "1", then files the leaf there.
bool Attributes::AddItem(const NestedItems_t &nestedItems, const QString &sItem, const QString &sAttributeType,
                         const ValueType_e &valueType, const QVariant &defaultValue)
{
    // The root is handled first because the creating lookup returns null for an empty path.
    if (nestedItems.isEmpty())
        return AddMapItem(sItem, sAttributeType, valueType, defaultValue);
    const auto pMap = GetNestedMapAttributeItem(nestedItems, true);
    // A name already present in the nested map is refused, and what is filed under it stays as it
    // was.
    if (!pMap || pMap->Contains(sItem))
        return false;
    return pMap->AddMapItem(sItem, sAttributeType, valueType, defaultValue);
}

// Without a default the leaf is given an invalid QVariant; the same holds for the property and
// status forms.
bool Attributes::AddConfig(const NestedItems_t &nestedItems, const QString &sItem, const ValueType_e &valueType)
{
    return AddItem(nestedItems, sItem, MapAttributeItem::Item::AttributeType::sConfig, valueType, QVariant());
}

bool Attributes::AddConfig(const NestedItems_t &nestedItems, const QString &sItem, const ValueType_e &valueType,
                           const QVariant &defaultValue)
{
    return AddItem(nestedItems, sItem, MapAttributeItem::Item::AttributeType::sConfig, valueType, defaultValue);
}

bool Attributes::AddProperty(const NestedItems_t &nestedItems, const QString &sItem, const ValueType_e &valueType)
{
    return AddItem(nestedItems, sItem, MapAttributeItem::Item::AttributeType::sProperty, valueType, QVariant());
}

bool Attributes::AddProperty(const NestedItems_t &nestedItems, const QString &sItem, const ValueType_e &valueType,
                             const QVariant &defaultValue)
{
    return AddItem(nestedItems, sItem, MapAttributeItem::Item::AttributeType::sProperty, valueType, defaultValue);
}

bool Attributes::AddStatus(const NestedItems_t &nestedItems, const QString &sItem, const ValueType_e &valueType)
{
    return AddItem(nestedItems, sItem, MapAttributeItem::Item::AttributeType::sStatus, valueType, QVariant());
}

bool Attributes::AddStatus(const NestedItems_t &nestedItems, const QString &sItem, const ValueType_e &valueType,
                           const QVariant &defaultValue)
{
    return AddItem(nestedItems, sItem, MapAttributeItem::Item::AttributeType::sStatus, valueType, defaultValue);
}

// The overloads without a path go straight to the root's own AddMapItem, as there is no path to
// create.
bool Attributes::AddConfig(const QString &sItem, const ValueType_e &valueType)
{
    return AddMapItem(sItem, MapAttributeItem::Item::AttributeType::sConfig, valueType, QVariant());
}

bool Attributes::AddConfig(const QString &sItem, const ValueType_e &valueType, const QVariant &defaultValue)
{
    return AddMapItem(sItem, MapAttributeItem::Item::AttributeType::sConfig, valueType, defaultValue);
}

bool Attributes::AddProperty(const QString &sItem, const ValueType_e &valueType)
{
    return AddMapItem(sItem, MapAttributeItem::Item::AttributeType::sProperty, valueType, QVariant());
}

bool Attributes::AddProperty(const QString &sItem, const ValueType_e &valueType, const QVariant &defaultValue)
{
    return AddMapItem(sItem, MapAttributeItem::Item::AttributeType::sProperty, valueType, defaultValue);
}

bool Attributes::AddStatus(const QString &sItem, const ValueType_e &valueType)
{
    return AddMapItem(sItem, MapAttributeItem::Item::AttributeType::sStatus, valueType, QVariant());
}

bool Attributes::AddStatus(const QString &sItem, const ValueType_e &valueType, const QVariant &defaultValue)
{
    return AddMapItem(sItem, MapAttributeItem::Item::AttributeType::sStatus, valueType, defaultValue);
}

// A command is added to the root with the Variant type and no default, since the caller supplies
// nothing but its name.
bool Attributes::AddCommand(const QString &sItem)
{
    return AddMapItem(sItem, MapAttributeItem::Item::AttributeType::sCommand, ValueType_e::Variant, QVariant());
}

bool Attributes::RemoveItem(const NestedItems_t &nestedItems, const QString &sItem)
{
    // The base class has to be named here: a plain RemoveItem(sItem) would pick the overload
    // below, which passes an empty path back to this method, and the calls would never end.
    if (nestedItems.isEmpty())
        return NestedMapAttributeItem::RemoveItem(sItem);
    // Looked up without creation, so removing from an unknown path returns false and adds nothing.
    // The shared pointer keeps the map alive until the removal has returned.
    const auto pMap = GetNestedMapAttributeItem(nestedItems, false);
    return pMap ? pMap->RemoveItem(sItem) : false;
}

bool Attributes::RemoveItem(const QString &sItem)
{
    return RemoveItem(NestedItems_t(), sItem);
}

void Attributes::RemoveAllItems()
{
    NestedMapAttributeItem::RemoveAllItems();
}

// An unknown path, an unknown list and a list without maps all give an empty result.
QStringList Attributes::GetIdsList(const NestedItems_t &nestedItems, const QString &sListName) const
{
    // The holder stays empty for the root and otherwise keeps the nested map alive while the plain
    // pointer below is in use.
    const auto pHolder = nestedItems.isEmpty() ? QSharedPointer<NestedMapAttributeItem>()
                                               : GetNestedMapAttributeItem(nestedItems, false);
    const NestedMapAttributeItem *pMap = nestedItems.isEmpty() ? this : pHolder.data();
    if (!pMap)
        return {};
    const auto pList = pMap->GetMapList(sListName);
    return pList ? pList->GetIdsList() : QStringList();
}

QStringList Attributes::GetIdsList(const QString &sListName) const
{
    return GetIdsList(NestedItems_t(), sListName);
}

// Views that name an unknown leaf are skipped, and those that change nothing are left out of the
// report. Of three views, one unknown and one without effect, a single entry remains. A leaf
// changed twice in one batch appears twice, each entry with its state after that write. With bEmit
// false the report is only returned, and passing it on is up to the caller.
AttributeItem::ItemViewList_t Attributes::SetValues(const ItemViewList_t &itemViews, bool bEmit)
{
    ItemViewList_t report;
    report.reserve(itemViews.size());
    BatchMaps maps(*this);
    for (const auto &view : itemViews)
    {
        auto *pLeaf = maps.FindLeaf(view.nestedItems, view.sItem);
        if (!pLeaf)
            continue;
        bool bChanged = false;
        // The leaf must stay silent here: a receiver could remove nodes while `maps` still holds
        // plain pointers to them.
        pLeaf->SetValue(view.value, false, bChanged);
        if (bChanged)
        {
            ItemView_t &entry = report.emplaceBack();
            entry.nestedItems = view.nestedItems;
            entry.sItem = view.sItem;
            entry.value = pLeaf->Convert();
        }
    }
    // Emitted after the loop, when the cached pointers are no longer used, so receivers are free
    // to change the tree. Nothing is sent when no leaf changed.
    if (bEmit && !report.isEmpty())
        emit AttributesUpdated(GetId(), report);
    return report;
}

AttributeItem::ItemViewList_t Attributes::SetValues(const ItemViewList_t &itemViews)
{
    return SetValues(itemViews, true);
}

// Batch form for requests. It sends one AttributesUpdated for the leaves that changed but no
// RequestAnswered, so code that waits for an answer to each request has to use SetRequestedValue.
AttributeItem::ItemViewList_t Attributes::SetRequestedValues(const ItemViewList_t &itemViews)
{
    ItemViewList_t report;
    BatchMaps maps(*this);
    for (const auto &view : itemViews)
    {
        auto *pLeaf = maps.FindLeaf(view.nestedItems, view.sItem);
        if (!pLeaf)
            continue;
        bool bChanged = false;
        pLeaf->SetRequestedValue(view.value, false, bChanged);
        if (bChanged)
            report.append(ItemView_t(view.nestedItems, view.sItem, pLeaf->GetSubItemMap()));
    }
    if (!report.isEmpty())
        emit AttributesUpdated(GetId(), report);
    return report;
}

// Each entry carries the leaf's whole sub-item map, not only the sub-item written. Two changed
// sub-items of one leaf give two entries, and the later one includes both changes.
AttributeItem::ItemViewList_t Attributes::SetSubItemValues(const QList<SubItemView_t> &subItemViews, bool bEmit)
{
    ItemViewList_t report;
    BatchMaps maps(*this);
    for (const auto &view : subItemViews)
    {
        auto *pLeaf = maps.FindLeaf(view.nestedItems, view.sItem);
        if (!pLeaf)
            continue;
        bool bChanged = false;
        pLeaf->SetSubItemValue(view.sSubItem, view.value, bChanged);
        if (bChanged)
            report.append(ItemView_t(view.nestedItems, view.sItem, pLeaf->GetSubItemMap()));
    }
    if (bEmit && !report.isEmpty())
        emit AttributesUpdated(GetId(), report);
    return report;
}

AttributeItem::ItemViewList_t Attributes::SetSubItemValues(const QList<SubItemView_t> &subItemViews)
{
    return SetSubItemValues(subItemViews, true);
}

// A nested map converts to a QVariantMap, so toMap unwraps the result without loss; the copy
// constructor relies on this form.
QVariantMap Attributes::GetMap() const
{
    return Convert().toMap();
}

// Wraps a single change in a list of one, so receivers handle it in the same form as a batch
// report.
void Attributes::OnNestedMapAttributeItemUpdated(const QString &sId, const NestedItems_t &nestedItems,
                                                 const QString &sItem, const SubItemMap_t &subItemMap)
{
    emit AttributesUpdated(sId, ItemViewList_t{ItemView_t(nestedItems, sItem, subItemMap)});
}
} // namespace K7V
