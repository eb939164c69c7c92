/*
 * Keeps a store's settings in an attribute tree, shows them to QML through a property map, and
 * turns the tree into a saved form and back. A change enters through RequestSetConfig, goes into
 * the tree with SetValue, and comes back through AttributesUpdated, whose slot refreshes the model
 * and reports changes worth saving. Init has to fill the model first, because that slot only
 * overwrites keys the model already holds. Rehydrate starts from Init as well, then loads the
 * saved values and refreshes the model itself.
 */
#include "Store.h"

#include "LoadProblems.h"
#include "MapListAttributeItem.h"
#include "UtilsFile.h"
#include "UtilsJson.h"

#include <QDebug>
#include <QJSEngine>
#include <QPartialOrdering>
#include <QVariantMap>

namespace K7V
{
const QString Store::s_szModelUuid = QStringLiteral("modelUuid");

namespace
{
const QString s_szIdItem = QStringLiteral("id");
const QString s_szStatus = QStringLiteral("status");
} // namespace

Store::Store(const QString &storeId, int version, QObject *parent)
    : QFStore(parent), m_pStoreAttributes(QSharedPointer<StoreAttributes>::create(storeId, version)),
      m_pAttributeModel(new QQmlPropertyMap(this))
{
    // QML reaches this object through a property. Explicit C++ ownership keeps the engine's
    // garbage collector from deleting it while the store still uses it.
    QJSEngine::setObjectOwnership(m_pAttributeModel, QJSEngine::CppOwnership);
    // OnDispatched is overloaded, so the cast picks the form that takes a message. It is virtual,
    // so the call lands in the subclass's override.
    connect(this, &QFStore::dispatched, this,
            static_cast<void (Store::*)(const QString &, const QJSValue &)>(&Store::OnDispatched));
    connect(m_pStoreAttributes.data(), &Attributes::AttributesUpdated, this, &Store::OnStoreAttributeUpdated);
}

Store::~Store() = default;

// Calls the pure virtual CreateStoreAttributes, so it cannot run from Store's own constructor,
// where the subclass does not exist yet. Cleaning first lets Rehydrate call it again on a filled
// tree.
void Store::Init()
{
    Clean();
    CreateStoreAttributes();
    AddAttributesToModel(m_pStoreAttributes->GetMap().keys());
}

QQmlPropertyMap *Store::GetAttributeModel() const
{
    return m_pAttributeModel;
}

QVariant Store::ModelValueOf(const QString &key) const
{
    // An empty sub-item map means the key names no leaf, and only then is it tried as a list.
    const AttributeItem::SubItemMap_t subItemMap = m_pStoreAttributes->GetSubItemMap(key);
    if (!subItemMap.isEmpty())
        return subItemMap;
    if (const auto pList = m_pStoreAttributes->GetMapList(key))
        return pList->Convert();
    return {};
}

void Store::AddAttributesToModel(const QList<QString> &keys)
{
    for (const QString &key : keys)
    {
        const QVariant value = ModelValueOf(key);
        if (!value.isNull())
            m_pAttributeModel->insert(key, value);
    }
}

void Store::Clean()
{
    m_pStoreAttributes->RemoveAllItems();
}

void Store::RequestSetConfig(const AttributeItem::NestedItems_t &nestedItems, const QString &item,
                             const QVariant &value)
{
    // Renaming or re-versioning a store would make its next saved form unloadable.
    if (nestedItems.isEmpty() && (item == s_szIdItem || item == StoreAttributes::Item::szStoreId ||
                                  item == StoreAttributes::Item::szStoreVersion))
    {
        qWarning() << "The requested attribute is read-only: " << item;
        return;
    }
    const QVariant stored = m_pStoreAttributes->SetValue(nestedItems, item, value);
    // Clearing a value also returns null, so a null result points to an unknown item only when a
    // real value was passed in.
    if (stored.isNull() && !value.isNull())
        qWarning() << "The requested attribute does not exist: " << item;
}

void Store::RequestSetConfig(const QString &item, const QVariant &value)
{
    RequestSetConfig(AttributeItem::NestedItems_t(), item, value);
}

void Store::OnDispatched(const QString &type)
{
    OnDispatched(type, QJSValue());
}

void Store::OnStoreAttributeUpdated(const QString &sDeviceId, const AttributeItem::ItemViewList_t &subItemMapViewList)
{
    Q_UNUSED(sDeviceId);
    bool bPersistent = false;
    for (const auto &change : subItemMapViewList)
    {
        QString key;
        QVariant modelValue;
        if (change.nestedItems.isEmpty())
        {
            key = change.sItem;
            modelValue = change.value;
            // One change outside the status leaves is enough to mark the whole batch; a batch of
            // status leaves alone asks for no save.
            bPersistent = bPersistent || !m_pStoreAttributes->IsStatus(change.sItem);
        }
        else
        {
            // The first nested pair names the top-level list. The model holds lists whole, so a
            // change to one entry rewrites the complete list.
            key = change.nestedItems.first().first;
            const auto pList = m_pStoreAttributes->GetMapList(key);
            modelValue = pList ? pList->Convert() : QVariant();
            bPersistent = true;
        }
        if (m_pAttributeModel->contains(key))
            m_pAttributeModel->insert(key, modelValue);
    }
    if (bPersistent)
        emit hydratableDataChanged();
}

QVariant Store::Dehydrate() const
{
    QVariantMap map = m_pStoreAttributes->GetMap();
    // keys() returns a separate list, so removing entries from the map does not disturb the loop.
    for (const QString &key : map.keys())
    {
        if (m_pStoreAttributes->IsStatus(key))
            map.remove(key);
    }
    return map;
}

bool Store::Rehydrate(const QVariant &data)
{
    Init();
    const QVariantMap map = Utils::SavedMap(data);
    // No saved form counts as success: the store simply keeps the defaults Init has just built.
    if (map.isEmpty())
        return true;

    const StoreAttributes saved(map);
    if (saved.GetValue(StoreAttributes::Item::szStoreId) != QVariant(GetId()))
    {
        qWarning() << "Failed to rehydrate store: Store ID mismatch"
                   << ": " << GetId();
        return false;
    }
    const QVariant savedVersion = saved.GetValue(StoreAttributes::Item::szStoreVersion);
    // The comparison is by numeric value, so a saved version 1 held in another integer type still
    // matches an int 1.
    if (QVariant::compare(savedVersion, QVariant(GetVersion())) != QPartialOrdering::Equivalent)
    {
        qWarning() << "Failed to rehydrate store: Store version mismatch"
                   << ": " << GetVersion();
        return false;
    }

    // The store's own id and version leaves are its, not the file's: a file that made them
    // anything else (a status leaf, which is never saved) would give a session that cannot be
    // opened again once saved.
    QVariantMap values = map;
    values.remove(s_szIdItem);
    values.remove(StoreAttributes::Item::szStoreId);
    values.remove(StoreAttributes::Item::szStoreVersion);
    {
        const LoadProblems::Place place(QStringLiteral("settings of ") + GetId());
        LoadProblems::CheckSavedForm(*m_pStoreAttributes, values);
    }
    m_pStoreAttributes->Update(values, false);
    // The model shows what the tree now holds (converted and clamped), which is what is saved next.
    for (const QString &key : m_pAttributeModel->keys())
    {
        // Keys the saved form does not name are skipped and keep the model values Init gave them.
        if (map.contains(key))
            m_pAttributeModel->insert(key, ModelValueOf(key));
    }
    return true;
}
std::optional<QString> Store::FileToWrite(const QString &sFileUrlOrPath, const QString &sWhat,
                                          const QString &sNotLocal, bool bTell)
{
    const std::optional<QString> path = Utils::LocalFilePath(sFileUrlOrPath, sNotLocal);
    if (!path)
        return std::nullopt;
    if (const std::optional<QString> refusal = Utils::SaveNameRefusal(*path))
    {
        if (bTell)
        {
            qWarning().noquote().nospace() << sWhat << ": " << *refusal << ": " << *path;
            emit fileOperationFailed(sWhat, *path, *refusal);
        }
        return std::nullopt;
    }
    return path;
}
} // namespace K7V
