/*
 * Defines the attributes of a channel record, works out the slot number a new channel gets by
 * default, and keeps each channel's own list of the scenes it is in. The highest slot is cached:
 * signals connected in the constructor raise it when a channel is added and drop it when one is
 * removed or a slot is rewritten, after which the next request scans the channels again. Adding
 * and removing a scene share one routine, which edits the nested list and emits the update signal
 * itself.
 */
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

ChannelInventory::ChannelInventory(QObject *parent) : Inventory(parent)
{
    // An addition can only raise the highest slot, so the cached value is adjusted in place. A
    // removal or a rewritten slot may lower it, which only a new scan can tell, so those drop the
    // cache.
    connect(this, &Inventory::inventoryItemAdded, this, &ChannelInventory::TakeSlotOf);
    connect(this, &Inventory::inventoryItemRemoved, this, &ChannelInventory::ForgetHighestSlot);
    connect(this, &Inventory::inventoryItemAttributeUpdated, this,
            [this](const QString &, const ItemViewList_t &changes) {
                if (AttributeItem::ItemView_t::Contains(changes, Item::s_szSlotIndexKey))
                    ForgetHighestSlot();
            });
    connect(this, &Inventory::inventoryItemsAttributeUpdated, this,
            [this](const QStringList &, const NestedItems_t &, const QString &sItem) {
                if (sItem == Item::s_szSlotIndexKey)
                    ForgetHighestSlot();
            });
}

void ChannelInventory::TakeSlotOf(const QString &szId)
{
    // With nothing cached, the next GetNextSlotIndex reads every channel, this one included.
    if (!m_highestSlot)
        return;
    bool bOk = false;
    const quint32 slot = GetItemValue(szId, Item::s_szSlotIndexKey).toUInt(&bOk);
    // With 7 cached, a channel added at slot 3 leaves 7 and one added at slot 12 makes it 12.
    if (bOk)
        m_highestSlot = std::max(*m_highestSlot, slot);
}

void ChannelInventory::CreateCustomAttributes(QSharedPointer<Attributes> pItem) const
{
    pItem->AddConfig(Item::s_szNameKey, AttributeItem::String, QString(""));
    pItem->AddConfig(Item::s_szRxUnitDeviceIdKey, AttributeItem::String, QString(""));
    pItem->AddConfig(Item::s_szRxChannelNumber, AttributeItem::String, QString(""));
    pItem->AddConfig(Item::s_szTxIdKey, AttributeItem::String, QString(""));
    pItem->AddConfig(Item::s_szGroupKey, AttributeItem::UnsignedInteger, 0);
    pItem->AddConfig(Item::s_szSlotIndexKey, AttributeItem::UnsignedInteger, 0);
    pItem->AddConfig(Item::s_szFrequencyKey, AttributeItem::Real, 0.0);
    pItem->AddConfig(Item::s_szSettingsLockKey, AttributeItem::Boolean, true);
    pItem->AddConfig(Item::s_szUiTabIndexKey, AttributeItem::UnsignedInteger, 0);
    pItem->AddConfig(Item::s_szRxPanelVisible, AttributeItem::Boolean, true);
    pItem->AddStatus(Item::s_szRxFamily, AttributeItem::String);
    pItem->AddStatus(Item::s_szRxUnitDeviceUuidKey, AttributeItem::String);
    pItem->AddMapList(Item::s_szScenesKey);
}

Inventory::ItemViewList_t ChannelInventory::DefaultsInOrder()
{
    return {AttributeItem::ItemView_t(Item::s_szSlotIndexKey, GetNextSlotIndex())};
}

// Gaps are not filled again: slots 1, 2 and 5 give 6. A call reserves nothing, so two calls
// without an addition between them return the same number.
quint32 ChannelInventory::GetNextSlotIndex()
{
    if (!m_highestSlot)
    {
        quint32 highest = 0;
        for (const auto &pItem : std::as_const(m_inventory))
        {
            bool bOk = false;
            const quint32 slot = pItem->GetValue(Item::s_szSlotIndexKey).toUInt(&bOk);
            if (bOk)
                highest = std::max(highest, slot);
        }
        m_highestSlot = highest;
    }
    return *m_highestSlot + 1;
}

bool ChannelInventory::ChangeScenes(const QString &szSceneUuid, const QString &szChannelUuid, bool bAdd)
{
    ForgetAddedMap();
    const auto pItem = m_inventory.value(szChannelUuid);
    if (!pItem)
        return false;
    const auto pScenes = pItem->GetMapList(Item::s_szScenesKey);
    if (!pScenes)
        return false;
    // The channel is already in the wanted state: listed for an add, not listed for a removal.
    // Both count as success and emit no signal.
    if (pScenes->GetIdsList().contains(szSceneUuid) == bAdd)
        return true;
    if (bAdd)
        pScenes->AddNestedMap(szSceneUuid);
    else
        pScenes->RemoveNestedMap(szSceneUuid);
    // The signal carries the whole list of ids as it stands after the edit, so a receiver can
    // replace its copy instead of working out the difference.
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

QStringList ChannelInventory::UnsavedKeys() const
{
    return {Item::s_szScenesKey};
}
} // namespace K7V
