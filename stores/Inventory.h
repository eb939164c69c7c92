#pragma once

#include "Attributes.h"
#include "Hydrator.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace K7V
{
/// A keyed collection of records of one kind, each an attribute tree whose schema the subclass
/// adds in CreateCustomAttributes. Records are walked in ascending id order. The inventory is the
/// only holder of its records; reads hand out copies of maps and values, never a record.
///
/// Signal orders the stores rely on: the inventory's own reactions (`hydratableDataChanged` after
/// an add, a removal or a persistent change) are connected in the constructor, so they run before
/// any slot a store connects later. Lives on the GUI thread; no locks. A large restore builds its
/// records on other threads, from the schema and the saved form alone, and adds them here.
class Inventory : public QObject, public Hydrator
{
    Q_OBJECT
    Q_INTERFACES(K7V::Hydrator)

public:
    using NestedItems_t = AttributeItem::NestedItems_t;
    using ItemViewList_t = AttributeItem::ItemViewList_t;

    explicit Inventory(QObject *parent = nullptr);
    ~Inventory() override;

    /// Removes every record, then adds each stored record on top of the current schema's defaults
    /// (so a record saved by an older schema gets the new keys). Never fails.
    bool Rehydrate(const QVariant &data) override;
    /// Record id to the record's saved form without its top-level status leaves and the keys
    /// UnsavedKeys names.
    QVariant Dehydrate() const override;
    /// The same, each record's form made as it is written.
    QVariant SavedForm() const override;
    /// Removes every record, in ascending id order, each with its removal signals.
    void Clean() override;

    /// A new record with the schema's defaults, those that depend on the records before it too; not
    /// inserted.
    QSharedPointer<Attributes> CreateItemAttributes(const QString &szId);
    /// Creates a record with the defaults, applies the map's values and inserts it; false for an
    /// id that exists. Keys outside the schema are skipped with a warning.
    bool AddNewItem(const QString &szId, const QVariantMap &map);
    bool AddNewItem(const QString &szId, QSharedPointer<Attributes> pItem);
    void RemoveItem(const QString &szId);

    /// True when the leaf now holds exactly the value given; false with a warning otherwise (no
    /// such record or leaf, or the value was converted or clamped, in which case it is still stored).
    bool SetValue(const QString &szId, const NestedItems_t &nestedItems, const QString &item, const QVariant &value);
    bool SetValue(const QString &szId, const NestedItems_t &nestedItems, const QString &item, const QVariant &value,
                  bool &bChanged, bool bEmit);
    /// Several leaves of one record; one change report for those that changed.
    bool SetValues(const QString &szId, const ItemViewList_t &list);
    /// One leaf on every record; one `inventoryItemsAttributeUpdated` with the ids that changed.
    bool SetValueAll(const NestedItems_t &nestedItems, const QString &item, const QVariant &value);

    QVariantMap GetItemMap(const QString &szId);
    QVariantMap GetItemSubMap(const QString &szId, const QString &item);
    /// Invalid for an unknown record or leaf; never warns.
    QVariant GetItemValue(const QString &szId, const QString &item);
    QStringList GetItemIds() const;
    bool Contains(const QString &szId);
    int Size();

    /// The first record (ascending id) whose top-level leaf `key` equals the value, or a null
    /// QString. A key that names a map list matches nothing.
    QString findIdOf(const QString &key, const QVariant &value);
    QStringList FindAllIdsOf(const QString &key, const QVariant &value);
    /// One row per record: top-level item name to its value (invalid for a map list); "id" only
    /// with `bIncludeId`.
    QList<QVariantMap> GetInventoryValues(bool bIncludeId);

    /// What one record is called in a message about a file's values ("channel"); "record" until set.
    void SetRecordNoun(const QString &sNoun);

signals:
    void inventoryItemAdded(const QString &szId);
    /// Clean is about to remove every record, each with its removal signals: a mirror of the whole
    /// inventory may let all its rows go now, in one change.
    void inventoryCleaning();
    void inventoryItemAboutToBeRemoved(const QString &szId);
    void inventoryItemRemoved(const QString &szId);
    void inventoryItemAttributeUpdated(const QString &szId,
                                       const K7V::AttributeItem::ItemViewList_t &subItemMapViewList);
    void inventoryItemsAttributeUpdated(const QStringList &ids, const K7V::AttributeItem::NestedItems_t &nestedItems,
                                        const QString &sItem);
    void hydratableDataChanged();

protected:
    /// Adds the schema's leaves and map lists to a new record whose "id" is already set. Reads
    /// nothing but the record: a restore builds records on other threads while this one runs.
    virtual void CreateCustomAttributes(QSharedPointer<Attributes> pItem) const = 0;
    /// The values of a new record's leaves that depend on the records before it (a channel's next
    /// slot), written over the defaults CreateCustomAttributes gave.
    virtual ItemViewList_t DefaultsInOrder() { return {}; }
    /// The top-level items of a record that are not saved (besides its status leaves).
    virtual QStringList UnsavedKeys() const { return {}; }

    /// Before a subclass writes a record itself (not through SetValue and the like): the map of a
    /// record being added is no longer the record's.
    void ForgetAddedMap();

    QMap<QString, QSharedPointer<Attributes>> m_inventory;

private:
    /// One record's saved form: its map without its top-level status leaves and `unsavedKeys`.
    static QVariantMap SavedRecord(const Attributes &item, const QStringList &unsavedKeys);
    void CheckRecordStatus(const QString &szId, const ItemViewList_t &subItemMapViewList);
    void CheckBatchStatus(const QStringList &ids, const NestedItems_t &nestedItems, const QString &sItem);
    bool Matches(const QSharedPointer<Attributes> &pItem, const QString &key, const QVariant &value) const;
    /// Where a saved record is, for a message: the noun and the record's name, else its id.
    QString RecordPlace(const QString &szId, const QVariantMap &saved) const;
    /// A new record with CreateCustomAttributes' defaults alone; on any thread.
    QSharedPointer<Attributes> BuildRecord(const QString &szId) const;
    /// Writes a saved record over a new record's defaults, each value checked first when `bChecking`;
    /// on any thread.
    void RestoreRecord(Attributes &item, const QString &szId, const QVariantMap &saved, bool bChecking) const;

    QString m_sRecordNoun = QStringLiteral("record");
    // While a restored record's addition is told: its id and its map as made where it was
    // restored, handed to the first GetItemMap of it (the rows that show it) unless anything was
    // written or removed first. A write reaches a record only through this inventory: its own
    // writes and those of its subclasses forget the map, as do its own slots of the signals that
    // tell a change (they run first).
    QString m_sAddedId;
    QVariantMap m_addedMap;
};
} // namespace K7V
