#include "GroupStore.h"

#include "ActionMessage.h"
#include "AppActionTypes.h"
#include "UtilsJson.h"
#include "UtilsModel.h"

#include <QDebug>
#include <QJSEngine>

namespace K7V
{
const QString GroupStore::s_szStoreId = QStringLiteral("groupStore");
const int GroupStore::s_nStoreVersion = 1;
const QString GroupStore::s_szGroupInventory = QStringLiteral("groupInventory");
const int GroupStore::s_nGroupCount = 17;

namespace
{
const QString s_szInvalidGroupCount = QStringLiteral("Invalid group count");

const QString s_szId = QStringLiteral("szId");
const QString s_szStoreIdKey = QStringLiteral("szStoreId");
const QString s_szItem = QStringLiteral("szItem");
const QString s_szValue = QStringLiteral("value");
} // namespace

GroupStore::GroupStore(QObject *parent)
    : Store(s_szStoreId, s_nStoreVersion, parent), m_pGroupInventoryModel(new QSListModel(s_szModelUuid, this)),
      m_pGroupLiveDataVault(new UiModelObjectVault(m_pGroupInventoryModel, GroupLiveDataPropertyKeys(), s_szModelUuid)),
      m_pGroupInventory(new GroupInventory(this))
{
    m_pGroupLiveDataVault->setObjectName(QStringLiteral("groupLiveDataVault"));
    m_pGroupInventory->SetRecordNoun(QStringLiteral("group"));
    QJSEngine::setObjectOwnership(m_pGroupInventoryModel, QJSEngine::CppOwnership);
    QJSEngine::setObjectOwnership(m_pGroupLiveDataVault, QJSEngine::CppOwnership);
    Utils::MirrorInventory(m_pGroupInventory, m_pGroupInventoryModel, this);
    connect(m_pGroupInventory, &Inventory::hydratableDataChanged, this, &Store::hydratableDataChanged);
    Init();
}

const QStringList &GroupStore::GroupLiveDataPropertyKeys()
{
    // Built on first use: the keys are the inventory's constants, which another file initialises,
    // possibly after this file's objects with static storage.
    static const QStringList keys{GroupInventory::Item::s_szNameKey, GroupInventory::Item::s_szColor,
                                  GroupInventory::Item::s_szNumber};
    return keys;
}

QString GroupStore::GetId() const
{
    return s_szStoreId;
}

int GroupStore::GetVersion() const
{
    return s_nStoreVersion;
}

void GroupStore::CreateStoreAttributes() {}

QSListModel *GroupStore::GetGroupInventoryModel() const
{
    return m_pGroupInventoryModel;
}

UiModelObjectVault *GroupStore::GetGroupLiveDataVault() const
{
    return m_pGroupLiveDataVault;
}

GroupInventory *GroupStore::GetInventory() const
{
    return m_pGroupInventory;
}

bool GroupStore::Rehydrate(const QVariant &data)
{
    // The restored rows enter the model in one insertion.
    const Utils::HeldRows held(m_pGroupInventoryModel);
    // The base's Init cleans the inventory too; a saved form of another version gives no groups.
    if (!Store::Rehydrate(Utils::SavedPart(data, s_szStoreId)))
        return false;
    const bool bResult = m_pGroupInventory->Rehydrate(Utils::SavedPart(data, s_szGroupInventory));
    ValidateGroupInventory();
    return bResult;
}

QVariant GroupStore::Dehydrate() const
{
    return Utils::Materialised(SavedForm());
}

QVariant GroupStore::SavedForm() const
{
    return QVariantMap{{s_szStoreId, Store::Dehydrate()}, {s_szGroupInventory, m_pGroupInventory->SavedForm()}};
}

void GroupStore::Clean()
{
    Store::Clean();
    m_pGroupInventory->Clean();
}

void GroupStore::ValidateGroupInventory()
{
    // Ids from the current count upwards: a complete prefix "0".."n-1" becomes "0".."16"; an id
    // that exists already is refused by the inventory, so a gap stays a gap.
    for (int nId = m_pGroupInventory->Size(); nId < s_nGroupCount; ++nId)
        m_pGroupInventory->AddNewItem(QString::number(nId), QVariantMap());
    const int nCount = m_pGroupInventory->Size();
    if (nCount != s_nGroupCount)
        qWarning() << s_szInvalidGroupCount << ": " << nCount << " of " << s_nGroupCount << " detected.";
}

void GroupStore::GroupConfigSetRequest(const QString &id, const QString &item, const QVariant &value)
{
    // Through the batch write, whose null value clears the item (the views clear a name that way);
    // a JavaScript null arrives as a null pointer and clears just the same.
    const QVariant written = value.isNull() ? QVariant() : value;
    m_pGroupInventory->SetValues(id, {AttributeItem::ItemView_t(item, written)});
}

void GroupStore::OnDispatched(const QString &type, const QJSValue &message)
{
    using namespace ActionMessage;
    if (type == AppActionTypes::GroupConfigSetRequest)
    {
        const auto szId = Text(message, s_szId);
        const auto szItem = Text(message, s_szItem);
        const auto value = Variant(message, s_szValue);
        if (szId && szItem && value)
            GroupConfigSetRequest(*szId, *szItem, *value);
    }
    else if (type == AppActionTypes::SetStoreConfigRequest)
    {
        const auto szStoreId = Text(message, s_szStoreIdKey);
        const auto szItem = Text(message, s_szItem);
        const auto value = Variant(message, s_szValue);
        if (szStoreId && szItem && value && *szStoreId == GetId())
            RequestSetConfig(*szItem, *value);
    }
}
} // namespace K7V
