#include "ChannelInventory.h"

#include "MapListAttributeItem.h"

namespace K7V
{
const QString ChannelInventory::Item::s_szNameKey = QStringLiteral("name");
const QString ChannelInventory::Item::s_szRxUnitDeviceIdKey = QStringLiteral("rxId");
const QString ChannelInventory::Item::s_szRxChannelNumber = QStringLiteral("rxChannelNumber");
const QString ChannelInventory::Item::s_szTxIdKey = QStringLiteral("txId");
const QString ChannelInventory::Item::s_szGroupKey = QStringLiteral("group");
const QString ChannelInventory::Item::s_szSlotIndexKey = QStringLiteral("slotIndex");
const QString ChannelInventory::Item::s_szFrequencyKey = QStringLiteral("frequency");
const QString ChannelInventory::Item::s_szSettingsLockKey = QStringLiteral("settingsLock");
const QString ChannelInventory::Item::s_szUiTabIndexKey = QStringLiteral("uiTabIndex");
const QString ChannelInventory::Item::s_szRxPanelVisible = QStringLiteral("rxPanelVisible");
const QString ChannelInventory::Item::s_szRxFamily = QStringLiteral("rxFamily");
const QString ChannelInventory::Item::s_szRxUnitDeviceUuidKey = QStringLiteral("rxUuid");
const QString ChannelInventory::Item::s_szScenesKey = QStringLiteral("scenes");

ChannelInventory::ChannelInventory(QObject *parent) : Inventory(parent) {}

void ChannelInventory::CreateCustomAttributes(QSharedPointer<Attributes> pItem)
{
    pItem->AddConfig(Item::s_szNameKey, AttributeItem::String, QString(""));
    pItem->AddConfig(Item::s_szRxUnitDeviceIdKey, AttributeItem::String, QString(""));
    pItem->AddConfig(Item::s_szRxChannelNumber, AttributeItem::String, QString(""));
    pItem->AddConfig(Item::s_szTxIdKey, AttributeItem::String, QString(""));
    pItem->AddConfig(Item::s_szGroupKey, AttributeItem::UnsignedInteger, 0);
    pItem->AddConfig(Item::s_szSlotIndexKey, AttributeItem::UnsignedInteger, GetNextSlotIndex());
    pItem->AddConfig(Item::s_szFrequencyKey, AttributeItem::Real, 0.0);
    pItem->AddConfig(Item::s_szSettingsLockKey, AttributeItem::Boolean, true);
    pItem->AddConfig(Item::s_szUiTabIndexKey, AttributeItem::UnsignedInteger, 0);
    pItem->AddConfig(Item::s_szRxPanelVisible, AttributeItem::Boolean, true);
    pItem->AddStatus(Item::s_szRxFamily, AttributeItem::String);
    pItem->AddStatus(Item::s_szRxUnitDeviceUuidKey, AttributeItem::String);
    pItem->AddMapList(Item::s_szScenesKey);
}

namespace
{
// A null or non-numeric slot counts as 0.
quint32 SlotOf(const QSharedPointer<Attributes> &pItem)
{
    bool bOk = false;
    const quint32 slot = pItem->GetValue(ChannelInventory::Item::s_szSlotIndexKey).toUInt(&bOk);
    return bOk ? slot : 0;
}
} // namespace

quint32 ChannelInventory::GetNextSlotIndex()
{
    if (m_inventory.isEmpty())
        return 1;
    if (!m_restoredSlots)
    {
        quint32 highest = 0;
        for (const auto &pItem : std::as_const(m_inventory))
            highest = std::max(highest, SlotOf(pItem));
        return highest + 1;
    }
    RestoredSlots_t &restored = *m_restoredSlots;
    auto from = restored.nRead == 0 ? m_inventory.cbegin() : std::as_const(m_inventory).upperBound(restored.szLastId);
    if (restored.nRead + std::distance(from, m_inventory.cend()) != m_inventory.size())
    {
        restored = RestoredSlots_t();
        from = m_inventory.cbegin();
    }
    for (auto it = from; it != m_inventory.cend(); ++it)
    {
        restored.highest = std::max(restored.highest, SlotOf(it.value()));
        restored.szLastId = it.key();
        ++restored.nRead;
    }
    return restored.highest + 1;
}

bool ChannelInventory::Rehydrate(const QVariant &data)
{
    m_restoredSlots.emplace();
    const bool bResult = Inventory::Rehydrate(data);
    m_restoredSlots.reset();
    return bResult;
}

bool ChannelInventory::ChangeScenes(const QString &szSceneUuid, const QString &szChannelUuid, bool bAdd)
{
    const auto pItem = m_inventory.value(szChannelUuid);
    if (!pItem)
        return false;
    const auto pScenes = pItem->GetMapList(Item::s_szScenesKey);
    if (!pScenes)
        return false;
    if (pScenes->GetIdsList().contains(szSceneUuid) == bAdd)
        return true;
    if (bAdd)
        pScenes->AddNestedMap(szSceneUuid);
    else
        pScenes->RemoveNestedMap(szSceneUuid);
    emit inventoryItemAttributeUpdated(
        szChannelUuid, {AttributeItem::ItemView_t(Item::s_szScenesKey, QVariant(pScenes->GetIdsList()))});
    return true;
}

bool ChannelInventory::AddScene(const QString &szSceneUuid, const QString &szChannelUuid)
{
    return ChangeScenes(szSceneUuid, szChannelUuid, true);
}

bool ChannelInventory::RemoveScene(const QString &szSceneUuid, const QString &szChannelUuid)
{
    return ChangeScenes(szSceneUuid, szChannelUuid, false);
}

QVariant ChannelInventory::Dehydrate() const
{
    return SavedRecords({Item::s_szScenesKey});
}
} // namespace K7V
