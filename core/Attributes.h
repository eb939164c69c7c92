#pragma once

#include "NestedMapAttributeItem.h"

#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <QVariant>

namespace K7V
{
class MapAttributeItem;

/// The root of the attribute tree of one record (a device, a connector, a store or an inventory
/// row). Every leaf is addressed by a path of (list name, nested-map id) pairs from the root down
/// and its name; the empty path is the root itself. Changes leave the tree only through
/// AttributesUpdated: one report per single-value write, at most one per batch.
///
/// Used from the thread of its owner; takes no locks.
class Attributes : public NestedMapAttributeItem
{
    Q_OBJECT

public:
    static const QString sIdSeparator;
    static const QString sVersionSeparator;
    static const QString sWordSeparator;

    /// A root holding only its "id" leaf, with an empty id.
    Attributes();
    /// A root rebuilt from a saved form (GetMap of another tree).
    explicit Attributes(const QVariantMap &map);
    /// A separate tree rebuilt from the saved form of `other`; shares nothing with it and has no parent.
    Attributes(const Attributes &other);
    Attributes &operator=(const Attributes &) = delete;
    ~Attributes() override;

    // Path resolution.
    /// The nested map the path names, or null; null for the empty path (which means the root).
    /// With `bCreate`, missing lists and nested maps along the path are created; a path through a
    /// name that holds a leaf still yields null.
    QSharedPointer<NestedMapAttributeItem> GetNestedMapAttributeItem(const NestedItems_t &nestedItems,
                                                                     bool bCreate) const;
    /// The leaf at that address, or null.
    QSharedPointer<MapAttributeItem> GetMapAttributeItem(const NestedItems_t &nestedItems, const QString &sItem) const;

    // Leaf operations; a null QVariant, false, an empty map or Variant when no leaf is found.
    QVariant GetValue(const NestedItems_t &nestedItems, const QString &sItem) const;
    QVariant GetValue(const QString &sItem) const;
    QVariant SetValue(const NestedItems_t &nestedItems, const QString &sItem, const QVariant &value, bool &bChanged,
                      bool bEmit);
    QVariant SetValue(const NestedItems_t &nestedItems, const QString &sItem, const QVariant &value, bool &bChanged);
    QVariant SetValue(const NestedItems_t &nestedItems, const QString &sItem, const QVariant &value);
    QVariant SetValue(const QString &sItem, const QVariant &value, bool &bChanged);
    QVariant SetValue(const QString &sItem, const QVariant &value);
    /// The pending request, or the value when none is pending.
    QVariant GetRequestedValue(const NestedItems_t &nestedItems, const QString &sItem) const;
    QVariant GetRequestedValue(const QString &sItem) const;
    /// Asks the leaf for `value` with emission on (arms the request timeout). Null when the leaf
    /// refused (another request pending, not a config leaf, no such leaf) or when the request was
    /// met at once; device families send nothing then. Tells how the request was taken
    /// (RequestAnswered), after the leaf's report.
    QVariant SetRequestedValue(const NestedItems_t &nestedItems, const QString &sItem, const QVariant &value,
                               bool &bChanged);
    QVariant SetRequestedValue(const NestedItems_t &nestedItems, const QString &sItem, const QVariant &value);
    QVariant SetRequestedValue(const QString &sItem, const QVariant &value, bool &bChanged);
    QVariant SetRequestedValue(const QString &sItem, const QVariant &value);
    QVariant GetSubItemValue(const NestedItems_t &nestedItems, const QString &sItem, const QString &sSubItem) const;
    QVariant GetSubItemValue(const QString &sItem, const QString &sSubItem) const;
    /// Writes one sub-item (converted and validated); never reports a change.
    QVariant SetSubItemValue(const NestedItems_t &nestedItems, const QString &sItem, const QString &sSubItem,
                             const QVariant &value, bool &bChanged);
    QVariant SetSubItemValue(const NestedItems_t &nestedItems, const QString &sItem, const QString &sSubItem,
                             const QVariant &value);
    QVariant SetSubItemValue(const QString &sItem, const QString &sSubItem, const QVariant &value, bool &bChanged);
    QVariant SetSubItemValue(const QString &sItem, const QString &sSubItem, const QVariant &value);
    bool AddSubItem(const NestedItems_t &nestedItems, const QString &sItem, const QString &sSubItem,
                    const ValueType_e &valueType, const QVariant &defaultValue);
    bool AddSubItem(const NestedItems_t &nestedItems, const QString &sItem, const QString &sSubItem,
                    const ValueType_e &valueType);
    bool AddSubItem(const QString &sItem, const QString &sSubItem, const ValueType_e &valueType,
                    const QVariant &defaultValue);
    bool AddSubItem(const QString &sItem, const QString &sSubItem, const ValueType_e &valueType);
    SubItemMap_t GetSubItemMap(const NestedItems_t &nestedItems, const QString &sItem) const;
    SubItemMap_t GetSubItemMap(const QString &sItem) const;
    ValueType_e GetValueType(const NestedItems_t &nestedItems, const QString &sItem) const;
    ValueType_e GetValueType(const QString &sItem) const;
    bool IsConfig(const NestedItems_t &nestedItems, const QString &sItem) const;
    bool IsConfig(const QString &sItem) const;
    bool IsProperty(const NestedItems_t &nestedItems, const QString &sItem) const;
    bool IsProperty(const QString &sItem) const;
    bool IsStatus(const NestedItems_t &nestedItems, const QString &sItem) const;
    bool IsStatus(const QString &sItem) const;

    // Structure operations; none reports a change.
    /// True when the path is not empty and names an existing nested map.
    bool Contains(const NestedItems_t &nestedItems) const;
    bool Contains(const NestedItems_t &nestedItems, const QString &sItem) const;
    bool Contains(const QString &sItem) const;
    /// True when the root holds an item of that name, whatever its kind (devices ask it before
    /// they look at the kind).
    bool IsCommand(const QString &sItem) const;
    /// Adds a leaf at the address, creating missing lists and nested maps along a non-empty path.
    bool AddItem(const NestedItems_t &nestedItems, const QString &sItem, const QString &sAttributeType,
                 const ValueType_e &valueType, const QVariant &defaultValue);
    bool AddConfig(const NestedItems_t &nestedItems, const QString &sItem, const ValueType_e &valueType);
    bool AddConfig(const NestedItems_t &nestedItems, const QString &sItem, const ValueType_e &valueType,
                   const QVariant &defaultValue);
    bool AddProperty(const NestedItems_t &nestedItems, const QString &sItem, const ValueType_e &valueType);
    bool AddProperty(const NestedItems_t &nestedItems, const QString &sItem, const ValueType_e &valueType,
                     const QVariant &defaultValue);
    bool AddStatus(const NestedItems_t &nestedItems, const QString &sItem, const ValueType_e &valueType);
    bool AddStatus(const NestedItems_t &nestedItems, const QString &sItem, const ValueType_e &valueType,
                   const QVariant &defaultValue);
    bool AddConfig(const QString &sItem, const ValueType_e &valueType);
    bool AddConfig(const QString &sItem, const ValueType_e &valueType, const QVariant &defaultValue);
    bool AddProperty(const QString &sItem, const ValueType_e &valueType);
    bool AddProperty(const QString &sItem, const ValueType_e &valueType, const QVariant &defaultValue);
    bool AddStatus(const QString &sItem, const ValueType_e &valueType);
    bool AddStatus(const QString &sItem, const ValueType_e &valueType, const QVariant &defaultValue);
    bool AddCommand(const QString &sItem);
    /// Removes `sItem` from the map the path names (the root for the empty path); a non-empty path
    /// that names nothing removes nothing.
    bool RemoveItem(const NestedItems_t &nestedItems, const QString &sItem);
    bool RemoveItem(const QString &sItem) override;
    void RemoveAllItems() override;
    /// Ids of the nested maps of the list `sListName` in the map the path names, in list order;
    /// empty when the path names nothing or the map has no such list.
    QStringList GetIdsList(const NestedItems_t &nestedItems, const QString &sListName) const;
    QStringList GetIdsList(const QString &sListName) const;

    // Batch writes: one AttributesUpdated for all the leaves that changed; each returns its report.
    ItemViewList_t SetValues(const ItemViewList_t &itemViews, bool bEmit);
    ItemViewList_t SetValues(const ItemViewList_t &itemViews);
    /// Requests without per-leaf signals and without request timeouts.
    ItemViewList_t SetRequestedValues(const ItemViewList_t &itemViews);
    ItemViewList_t SetSubItemValues(const QList<SubItemView_t> &subItemViews, bool bEmit);
    ItemViewList_t SetSubItemValues(const QList<SubItemView_t> &subItemViews);

    /// The saved form of the whole tree.
    QVariantMap GetMap() const;

signals:
    /// `sDeviceId` is the root's id at the time of the change; each item carries the leaf's path,
    /// its name and its whole sub-item map after the change.
    void AttributesUpdated(const QString &sDeviceId, const K7V::AttributeItem::ItemViewList_t &subItemMapViewList);
    /// The leaf `request.sItem` under `request.nestedItems` was asked for a value (SetRequestedValue
    /// in the tree form): `request.value` is the request in the leaf's own form, null when the leaf
    /// takes no such value (or there is no such config leaf); `awaited` is the request the leaf
    /// awaits now, null when none. So a request the leaf records awaits its own form, one it met at
    /// once awaits nothing, and one it refused while another was pending awaits that other one.
    void RequestAnswered(const QString &sDeviceId, const K7V::AttributeItem::ItemView_t &request,
                         const QVariant &awaited);

protected:
    /// A change anywhere in the tree: reported as AttributesUpdated, then emitted as the map's.
    void TellUpdated(const QString &sId, const K7V::AttributeItem::NestedItems_t &nestedItems, const QString &sItem,
                     const K7V::AttributeItem::SubItemMap_t &subItemMap) override;

private:
    void OnNestedMapAttributeItemUpdated(const QString &sId, const K7V::AttributeItem::NestedItems_t &nestedItems,
                                         const QString &sItem, const K7V::AttributeItem::SubItemMap_t &subItemMap);
    /// The map the path names; the root itself for the empty path. No shared-pointer copies: a
    /// batch resolves one path per entry.
    NestedMapAttributeItem *ResolveMap(const NestedItems_t &nestedItems) const;
    /// The rest of a path, from the map its first `nFrom` pairs name.
    static NestedMapAttributeItem *ResolveFrom(NestedMapAttributeItem *pMap, const NestedItems_t &nestedItems,
                                               qsizetype nFrom);
    /// The leaf at that address, logged like GetMapAttributeItem; valid while the tree holds it.
    MapAttributeItem *FindLeafAt(const NestedItems_t &nestedItems, const QString &sItem) const;

    /// FindLeafAt for the entries of one batch write: each distinct path is resolved once (a
    /// missing one too), from the longest path already resolved that begins it. Only for writes
    /// that change no structure while the batch runs.
    class BatchMaps
    {
    public:
        explicit BatchMaps(const Attributes &tree);
        MapAttributeItem *FindLeaf(const NestedItems_t &nestedItems, const QString &sItem);

    private:
        NestedMapAttributeItem *FindMap(const NestedItems_t &nestedItems);

        const Attributes &m_tree;
        QVarLengthArray<std::pair<NestedItems_t, NestedMapAttributeItem *>, 8> m_resolved;
    };
};
} // namespace K7V
