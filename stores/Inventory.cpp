#include "Inventory.h"

#include "LoadProblems.h"
#include "MapAttributeItem.h"
#include "ServedWork.h"
#include "UtilsJson.h"

#include <QDebug>
#include <QThread>

#include <algorithm>
#include <any>

namespace K7V
{
namespace
{
const QString s_szIdItem = QStringLiteral("id");
const char *const s_szIdNotFound = "Inventory ID not found";

// Whether a top-level entry of a record's GetMap is a status leaf, as the record's IsStatus would
// answer: a leaf appears as its sub-item map, whose "attributeType" is its kind; a map list appears
// as a list. Read from the map in hand instead of looking the leaf up again.
bool IsStatusEntry(const QVariant &entry)
{
    if (entry.typeId() != QMetaType::QVariantMap)
        return false;
    const auto &subItems = *static_cast<const QVariantMap *>(entry.constData());
    return subItems.value(MapAttributeItem::Item::SubItem::sAttributeType).toString() ==
           MapAttributeItem::Item::AttributeType::sStatus;
}

// A saved record as built, checked and written where it was parsed, with what its check found
// and its map.
struct PreparedRecord_t
{
    QSharedPointer<Attributes> pItem;
    LoadProblems problems;
    QVariantMap map;
};

// Whether a saved record gives each of these top-level leaves a value: the value it then holds does
// not depend on the default it had.
bool GivesValues(const QVariantMap &saved, const QStringList &keys)
{
    return std::all_of(keys.cbegin(), keys.cend(), [&saved](const QString &sKey) {
        const QVariant entry = saved.value(sKey);
        return entry.typeId() == QMetaType::QVariantMap &&
               static_cast<const QVariantMap *>(entry.constData())->contains(MapAttributeItem::Item::SubItem::sValue);
    });
}
} // namespace

Inventory::Inventory(QObject *parent) : QObject(parent)
{
    // Made first, so that they run before any connection a store makes to the same signals.
    connect(this, &Inventory::inventoryItemAdded, this, &Inventory::hydratableDataChanged);
    connect(this, &Inventory::inventoryItemRemoved, this, &Inventory::hydratableDataChanged);
    connect(this, &Inventory::inventoryItemAttributeUpdated, this, &Inventory::CheckRecordStatus);
    connect(this, &Inventory::inventoryItemsAttributeUpdated, this, &Inventory::CheckBatchStatus);
}

Inventory::~Inventory()
{
    // Records go without signals.
    for (const auto &pItem : std::as_const(m_inventory))
        pItem->disconnect(this);
    m_inventory.clear();
}

QSharedPointer<Attributes> Inventory::CreateItemAttributes(const QString &szId)
{
    auto pItem = BuildRecord(szId);
    for (const auto &view : DefaultsInOrder())
    {
        bool bChanged = false;
        pItem->SetValue(view.nestedItems, view.sItem, view.value, bChanged, false);
    }
    return pItem;
}

QSharedPointer<Attributes> Inventory::BuildRecord(const QString &szId) const
{
    auto pItem = QSharedPointer<Attributes>::create();
    pItem->SetId(szId);
    CreateCustomAttributes(pItem);
    return pItem;
}

bool Inventory::AddNewItem(const QString &szId, const QVariantMap &map)
{
    auto pItem = CreateItemAttributes(szId);
    LoadProblems::CheckPlainValues(*pItem, map);
    for (auto it = map.cbegin(); it != map.cend(); ++it)
    {
        if (!pItem->Contains(it.key()))
        {
            qWarning() << s_szIdNotFound << ": " << it.key();
            continue;
        }
        if (it.value().isValid())
            pItem->SetValue(it.key(), it.value());
    }
    return AddNewItem(szId, pItem);
}

bool Inventory::AddNewItem(const QString &szId, QSharedPointer<Attributes> pItem)
{
    // Records added in key order (a restore) go at the end without a search.
    const auto at = m_inventory.isEmpty() || m_inventory.lastKey() < szId ? m_inventory.cend()
                                                                          : std::as_const(m_inventory).lowerBound(szId);
    if (at != m_inventory.cend() && at.key() == szId)
    {
        qWarning() << "Attempting to create a duplicate inventory item"
                   << ": " << szId;
        return false;
    }
    if (!pItem)
        return false;
    m_inventory.insert(at, szId, pItem);
    connect(pItem.data(), &Attributes::AttributesUpdated, this, &Inventory::inventoryItemAttributeUpdated);
    emit inventoryItemAdded(szId);
    return true;
}

void Inventory::RemoveItem(const QString &szId)
{
    ForgetAddedMap();
    if (!m_inventory.contains(szId))
    {
        qWarning() << s_szIdNotFound << ": " << szId;
        return;
    }
    emit inventoryItemAboutToBeRemoved(szId);
    // Taken out first: a receiver of the removal signal must find the record gone.
    const auto pItem = m_inventory.take(szId);
    if (pItem)
        pItem->disconnect(this);
    emit inventoryItemRemoved(szId);
}

void Inventory::Clean()
{
    if (m_inventory.isEmpty())
        return;
    emit inventoryCleaning();
    const QStringList ids = m_inventory.keys();
    for (const QString &szId : ids)
        RemoveItem(szId);
}

bool Inventory::SetValue(const QString &szId, const NestedItems_t &nestedItems, const QString &item,
                         const QVariant &value, bool &bChanged, bool bEmit)
{
    ForgetAddedMap();
    const auto pItem = m_inventory.value(szId);
    if (!pItem)
    {
        qWarning() << s_szIdNotFound << ": " << szId;
        return false;
    }
    const QVariant stored = pItem->SetValue(nestedItems, item, value, bChanged, bEmit);
    if (stored == value)
        return true;
    qWarning() << "The requested item does not exist" << item;
    return false;
}

bool Inventory::SetValue(const QString &szId, const NestedItems_t &nestedItems, const QString &item,
                         const QVariant &value)
{
    bool bChanged = false;
    return SetValue(szId, nestedItems, item, value, bChanged, true);
}

bool Inventory::SetValues(const QString &szId, const ItemViewList_t &list)
{
    ForgetAddedMap();
    bool bResult = true;
    ItemViewList_t changes;
    for (const auto &entry : list)
    {
        bool bChanged = false;
        bResult &= SetValue(szId, entry.nestedItems, entry.sItem, entry.value, bChanged, false);
        if (bChanged)
            changes.append(AttributeItem::ItemView_t(entry.nestedItems, entry.sItem, GetItemSubMap(szId, entry.sItem)));
    }
    if (!changes.isEmpty())
        emit inventoryItemAttributeUpdated(szId, changes);
    return bResult;
}

bool Inventory::SetValueAll(const NestedItems_t &nestedItems, const QString &item, const QVariant &value)
{
    ForgetAddedMap();
    bool bResult = true;
    QStringList ids;
    for (const QString &szId : m_inventory.keys())
    {
        bool bChanged = false;
        bResult &= SetValue(szId, nestedItems, item, value, bChanged, false);
        if (bChanged)
            ids.append(szId);
    }
    if (!ids.isEmpty())
        emit inventoryItemsAttributeUpdated(ids, nestedItems, item);
    return bResult;
}

QVariantMap Inventory::GetItemMap(const QString &szId)
{
    if (!m_sAddedId.isNull() && szId == m_sAddedId)
    {
        m_sAddedId = QString();
        return std::exchange(m_addedMap, {});
    }
    const auto pItem = m_inventory.value(szId);
    if (!pItem)
    {
        qWarning() << s_szIdNotFound << ": " << szId;
        return {};
    }
    return pItem->GetMap();
}

QVariantMap Inventory::GetItemSubMap(const QString &szId, const QString &item)
{
    const auto pItem = m_inventory.value(szId);
    if (!pItem)
    {
        qWarning() << s_szIdNotFound << ": " << szId;
        return {};
    }
    return pItem->GetSubItemMap(item);
}

QVariant Inventory::GetItemValue(const QString &szId, const QString &item)
{
    const auto pItem = m_inventory.value(szId);
    return pItem ? pItem->GetValue(item) : QVariant();
}

QStringList Inventory::GetItemIds() const
{
    return m_inventory.keys();
}

bool Inventory::Contains(const QString &szId)
{
    return m_inventory.contains(szId);
}

int Inventory::Size()
{
    return int(m_inventory.size());
}

bool Inventory::Matches(const QSharedPointer<Attributes> &pItem, const QString &key, const QVariant &value) const
{
    return pItem->Contains(key) && !pItem->GetMapList(key) && pItem->GetValue(key) == value;
}

QString Inventory::findIdOf(const QString &key, const QVariant &value)
{
    for (auto it = m_inventory.cbegin(); it != m_inventory.cend(); ++it)
    {
        if (Matches(it.value(), key, value))
            return it.key();
    }
    return {};
}

QStringList Inventory::FindAllIdsOf(const QString &key, const QVariant &value)
{
    QStringList ids;
    for (auto it = m_inventory.cbegin(); it != m_inventory.cend(); ++it)
    {
        if (Matches(it.value(), key, value))
            ids.append(it.key());
    }
    return ids;
}

QList<QVariantMap> Inventory::GetInventoryValues(bool bIncludeId)
{
    QList<QVariantMap> rows;
    for (const auto &pItem : std::as_const(m_inventory))
    {
        QVariantMap row;
        for (const QString &key : pItem->GetMap().keys())
        {
            if (key == s_szIdItem && !bIncludeId)
                continue;
            // A map list has no value of its own; its key stays in the row with an invalid one.
            row.insert(key, pItem->GetMapList(key) ? QVariant() : pItem->GetValue(key));
        }
        rows.append(row);
    }
    return rows;
}

QVariant Inventory::Dehydrate() const
{
    return Utils::Materialised(SavedForm());
}

QVariant Inventory::SavedForm() const
{
    return Utils::SavedEntries([this, unsavedKeys = UnsavedKeys()](const Utils::SavedEntryFunction_t &each) {
        for (auto it = m_inventory.cbegin(); it != m_inventory.cend(); ++it)
            each(it.key(), SavedRecord(*it.value(), unsavedKeys));
    });
}

QVariantMap Inventory::SavedRecord(const Attributes &item, const QStringList &unsavedKeys)
{
    // A map of our own: the unsaved items are taken out in place, without copying the rest.
    QVariantMap map = item.GetMap();
    for (auto entry = map.begin(); entry != map.end();)
    {
        if (unsavedKeys.contains(entry.key()) || IsStatusEntry(entry.value()))
            entry = map.erase(entry);
        else
            ++entry;
    }
    return map;
}

bool Inventory::Rehydrate(const QVariant &data)
{
    Clean();
    const bool bChecking = LoadProblems::IsCollecting();
    // A record built where it was parsed has placeholders for the defaults that depend on the
    // records before it: it is built there only when its saved form gives each of those leaves a
    // value, and here otherwise.
    QStringList orderedKeys;
    for (const auto &view : DefaultsInOrder())
        orderedKeys.append(view.sItem);
    QThread *pHome = thread();
    // Record by record, in key order: a saved form still in a parsed document's form is converted
    // one record at a time, and the records of one on a file's text are parsed, built, checked and
    // written a little ahead on other threads, then handed to this one.
    Utils::ForEachSavedRecord(
        data,
        [this, bChecking, pHome, orderedKeys](const QString &szId, QVariantMap &saved) -> std::any {
            if (!GivesValues(saved, orderedKeys))
                return {};
            PreparedRecord_t record;
            LoadProblems::Apart apart(bChecking);
            record.pItem = BuildRecord(szId);
            RestoreRecord(*record.pItem, szId, saved, bChecking);
            record.problems = apart.Take();
            // Made here, where the new tree is at hand, for the rows that show the record.
            record.map = record.pItem->GetMap();
            record.pItem->moveToThread(pHome);
            // Let go of here, where it was made, not on the thread that adds the record.
            saved = QVariantMap();
            return record;
        },
        [this, bChecking](const QString &szId, const QVariant &part, const QVariantMap &saved, std::any &prepared) {
            // A large restore lets the event loop run now and then, and honours a termination here.
            ServedWork::Step();
            if (auto *pRecord = std::any_cast<PreparedRecord_t>(&prepared))
            {
                LoadProblems::Add(pRecord->problems);
                m_sAddedId = szId;
                m_addedMap = std::move(pRecord->map);
                AddNewItem(szId, pRecord->pItem);
                ForgetAddedMap();
                return;
            }
            auto pItem = CreateItemAttributes(szId);
            if (Utils::IsSavedObject(part))
            {
                RestoreRecord(*pItem, szId, saved, bChecking);
            }
            else if (bChecking)
            {
                // A record that is no object loads as a record of defaults.
                const LoadProblems::Place place(RecordPlace(szId, saved));
                LoadProblems::Report(QString(), part);
            }
            AddNewItem(szId, pItem);
        });
    return true;
}

void Inventory::ForgetAddedMap()
{
    if (m_sAddedId.isNull())
        return;
    m_sAddedId = QString();
    m_addedMap = QVariantMap();
}

void Inventory::RestoreRecord(Attributes &item, const QString &szId, const QVariantMap &saved, bool bChecking) const
{
    if (bChecking)
    {
        const LoadProblems::Place place(RecordPlace(szId, saved));
        LoadProblems::CheckSavedForm(item, saved);
    }
    item.Update(saved, false);
    // The record answers to its key, whatever inner "id" the saved form carried.
    item.SetId(szId);
}

void Inventory::SetRecordNoun(const QString &sNoun)
{
    m_sRecordNoun = sNoun;
}

QString Inventory::RecordPlace(const QString &szId, const QVariantMap &saved) const
{
    static const QString s_szName = QStringLiteral("name");
    const QVariant name = saved.value(s_szName).toMap().value(MapAttributeItem::Item::SubItem::sValue);
    if (name.typeId() == QMetaType::QString && !name.toString().trimmed().isEmpty())
        return m_sRecordNoun + QStringLiteral(" \"") + name.toString() + QLatin1Char('"');
    return m_sRecordNoun + QLatin1Char(' ') + szId;
}

void Inventory::CheckRecordStatus(const QString &szId, const ItemViewList_t &subItemMapViewList)
{
    ForgetAddedMap();
    // A leaf the record lacks counts as persistent, as IsStatus says for it.
    const auto pItem = m_inventory.value(szId);
    for (const auto &change : subItemMapViewList)
    {
        if (!pItem || !pItem->IsStatus(change.nestedItems, change.sItem))
        {
            emit hydratableDataChanged();
            return;
        }
    }
}

void Inventory::CheckBatchStatus(const QStringList &ids, const NestedItems_t &nestedItems, const QString &sItem)
{
    ForgetAddedMap();
    if (ids.isEmpty())
        return;
    const auto pItem = m_inventory.value(ids.first());
    if (!pItem || !pItem->IsStatus(nestedItems, sItem))
        emit hydratableDataChanged();
}
} // namespace K7V
