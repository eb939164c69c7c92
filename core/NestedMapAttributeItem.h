#pragma once

#include "AttributeItem.h"

#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QVariant>

namespace K7V
{
class MapAttributeItem;
class MapListAttributeItem;

/// A named collection of attribute leaves and map lists, found by name; the root of every tree and
/// every element of a map list. It files, finds, removes and relays: a change reported by one of
/// its leaves or lists is passed on with this map's id.
///
/// Items are held by shared pointer and are QObject children of the map (so they move threads with
/// it); the map drops its shares and detaches its children before QObject cleans up, so an item a
/// caller still holds is never deleted under it. Lives in one thread; no locks.
class NestedMapAttributeItem : public AttributeItem
{
    Q_OBJECT

public:
    /// An empty map holding the "id" leaf with an empty id.
    NestedMapAttributeItem();
    /// An empty map holding the "id" leaf with `sId`.
    explicit NestedMapAttributeItem(const QString &sId);
    /// A map rebuilt from its saved form; it holds "id" only when `map` has it.
    explicit NestedMapAttributeItem(const QVariantMap &map);
    ~NestedMapAttributeItem() override;

    /// The saved form: a QVariantMap from item name to the item's own saved form.
    QVariant Convert() const override;

    bool Contains(const QString &sItem) const;
    /// The item filed under `sItem`, leaf or list; null when absent. Logs nothing.
    QSharedPointer<AttributeItem> GetAttributeItem(const QString &sItem) const;
    /// The leaf `sItem`; null when absent (logged) or when the name holds a list (not logged).
    QSharedPointer<MapAttributeItem> GetMapItem(const QString &sItem) const;
    /// The list `sItem`; null, without a log, when absent or when the name holds a leaf.
    QSharedPointer<MapListAttributeItem> GetMapList(const QString &sItem) const;
    /// The sub-item map of the leaf `sItem`; empty (logged) when there is no such leaf.
    SubItemMap_t GetSubItemMap(const QString &sItem) const;

    /// The value of the "id" leaf as text; "" when the map holds no "id" leaf.
    QString GetId() const;
    /// Whether GetId() equals `sId`, without building the id text.
    bool HasId(const QString &sId) const;
    /// Sets the "id" leaf's value without any change report (the leaf is created when missing);
    /// returns the stored id.
    QString SetId(const QString &sId);
    /// Adds the "id" leaf ("property", String, `sId`); refused when "id" exists.
    void BuildDefaultItems(const QString &sId);

    bool AddMapAttributeItem(const QString &sItem, QSharedPointer<MapAttributeItem> pItem);
    bool AddMapItem(const QString &sItem, const QString &sAttributeType, const ValueType_e &valueType);
    bool AddMapItem(const QString &sItem, const QString &sAttributeType, const ValueType_e &valueType,
                    const QVariant &defaultValue);
    /// Creates a leaf from its saved sub-item map and files it.
    bool AddMapItem(const QString &sItem, const SubItemMap_t &subItemMap);
    bool AddMapListAttributeItem(const QString &sItem, QSharedPointer<MapListAttributeItem> pList);
    bool AddMapList(const QString &sItem);
    /// Creates a list with one nested map per saved entry and files it.
    bool AddMapList(const QString &sItem, const QVariantList &list);

    /// Erases the entry `sItem`; false when there is none. No log, no signal.
    virtual bool RemoveItem(const QString &sItem);
    /// Removes every item through RemoveItem, then re-creates the "id" leaf with the old id.
    virtual void RemoveAllItems();

    /// Merges a saved form into the map; with `bClear` the map is emptied first. Emits nothing.
    void Update(const QVariantMap &map, bool bClear);
    /// Merges one saved leaf; sub-items the form lacks are kept.
    void UpdateMapItem(const QString &sItem, const SubItemMap_t &subItemMap);
    /// Merges one saved list: entries are matched by id, unmatched ones appended, none removed.
    void UpdateMapList(const QString &sItem, const QVariantList &list);

signals:
    /// `sId` is this map's id, `nestedItems` the path from this map down to the map holding the
    /// changed leaf (empty for a leaf of this map).
    void NestedMapAttributeItemUpdated(const QString &sId, const K7V::AttributeItem::NestedItems_t &nestedItems,
                                       const QString &sItem, const K7V::AttributeItem::SubItemMap_t &subItemMap);

protected:
    /// A change of a leaf this map files, or of a map in one of its lists.
    virtual void OnMapAttributeItemUpdated(const QString &sItem, const K7V::AttributeItem::SubItemMap_t &subItemMap);
    virtual void OnMapListAttributeItemUpdated(const K7V::AttributeItem::NestedItems_t &nestedItems,
                                               const QString &sItem,
                                               const K7V::AttributeItem::SubItemMap_t &subItemMap);
    /// Tells the list that files this map, then emits NestedMapAttributeItemUpdated.
    virtual void TellUpdated(const QString &sId, const K7V::AttributeItem::NestedItems_t &nestedItems,
                             const QString &sItem, const K7V::AttributeItem::SubItemMap_t &subItemMap);

private:
    friend class Attributes;
    friend class MapAttributeItem;
    friend class MapListAttributeItem;

    /// Drops the map's hold on an item it no longer files: no parent, no relay.
    void Detach(const QSharedPointer<AttributeItem> &pItem);
    /// Lookups without shared-pointer copies for the tree's hot paths; valid while the map holds
    /// the item. FindLeaf logs a missing name as GetMapItem does.
    AttributeItem *FindItem(const QString &sItem) const;
    MapAttributeItem *FindLeaf(const QString &sItem) const;
    static MapAttributeItem *AsLeaf(AttributeItem *pItem);
    static MapListAttributeItem *AsList(AttributeItem *pItem);
    MapListAttributeItem *FindList(const QString &sItem) const;

    QMap<QString, QSharedPointer<AttributeItem>> m_items;
    /// The "id" leaf while the map files one under "id" (read on every lookup by id).
    MapAttributeItem *m_pIdLeaf = nullptr;
};
} // namespace K7V
