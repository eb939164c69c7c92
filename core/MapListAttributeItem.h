#pragma once

#include "AttributeItem.h"

#include <QList>
#include <QListIterator>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

namespace K7V
{
class NestedMapAttributeItem;

/// A named, ordered list of nested maps, each found by its id (first match in list order; ids are
/// not checked for uniqueness). Relays the changes of its maps with (list name, map id) put in
/// front of the path. Nested maps are held by shared pointer and are QObject children of the list;
/// a removed map is detached. Lives in the thread of its tree; no locks, no logs.
class MapListAttributeItem : public AttributeItem
{
    Q_OBJECT

public:
    using NestedMapPtr_t = QSharedPointer<NestedMapAttributeItem>;

    explicit MapListAttributeItem(const QString &sItem);
    ~MapListAttributeItem() override;

    /// The list's name: the first element of every path step it adds.
    QString GetItem() const { return m_sItem; }

    /// Walks a snapshot taken now: later additions and removals do not affect it, and the maps it
    /// holds stay alive while it exists.
    QListIterator<NestedMapPtr_t> GetMapListIterator() const;
    /// The first nested map whose id is `sId`; null when there is none.
    NestedMapPtr_t GetNestedMap(const QString &sId) const;
    /// Appends `nestedMap` (no id check); false only for a null pointer.
    bool AddNestedMap(NestedMapPtr_t nestedMap);
    /// Creates a nested map with that id unless one exists; true in both cases.
    bool AddNestedMap(const QString &sId);
    /// Appends a nested map rebuilt from its saved form (no id check).
    bool AddNestedMap(const QVariantMap &nestedMap);
    /// Removes the first nested map whose id is `sId`; false when there is none.
    bool RemoveNestedMap(const QString &sId);
    /// Removes every nested map; false when there was none.
    bool RemoveAllNestedMaps();
    /// Ids of every nested map, in list order, duplicates included.
    QStringList GetIdsList() const;
    /// The saved form: a QVariantList of the nested maps' saved forms, in list order.
    QVariant Convert() const override;

signals:
    void MapListAttributeItemUpdated(const K7V::AttributeItem::NestedItems_t &nestedItems, const QString &sItem,
                                     const K7V::AttributeItem::SubItemMap_t &subItemMap);

private:
    friend class Attributes;
    friend class NestedMapAttributeItem;

    /// A change in one of the list's maps: told to the map that files the list, then emitted with
    /// (list name, map id) put in front of the path.
    void OnNestedMapAttributeItemUpdated(const QString &sId, const K7V::AttributeItem::NestedItems_t &nestedItems,
                                         const QString &sItem, const K7V::AttributeItem::SubItemMap_t &subItemMap);

    /// The first nested map whose id is `sId`, without a shared-pointer copy.
    NestedMapAttributeItem *FindNestedMap(const QString &sId) const;
    /// Position of the first nested map whose id is `sId`; -1 when there is none.
    qsizetype IndexOf(const QString &sId) const;

    QString m_sItem;
    QList<NestedMapPtr_t> m_nestedMaps;
};
} // namespace K7V
