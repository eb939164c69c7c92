/*
 * Keeps scenes and the channels that belong to them, with the membership stored on the scene as a
 * nested map keyed by channel id. CreateCustomAttributes() gives a scene its attributes, and the
 * channel methods then look the scene up by id and work on its map list. Single additions and
 * removals announce themselves by signals, which the constructor ties to the base class's change
 * signal. The reverse question, which scenes hold a channel, is answered by a scan, as no second
 * index is kept.
 */
#include "SceneInventory.h"

#include "MapListAttributeItem.h"

namespace K7V
{
const QString SceneInventory::Item::s_szNameKey = QStringLiteral("name");
const QString SceneInventory::Item::s_szColor = QStringLiteral("color");
const QString SceneInventory::Item::s_szIndex = QStringLiteral("sceneIndex");
const QString SceneInventory::Item::s_szChannels = QStringLiteral("channels");

SceneInventory::SceneInventory(QObject *parent) : Inventory(parent)
{
    // The membership signals carry two ids and the target none; Qt drops the surplus arguments.
    // Without these links AddChannel() and RemoveChannel() would not report changed data, as they
    // emit nothing else themselves.
    connect(this, &SceneInventory::sceneChannelAdded, this, &Inventory::hydratableDataChanged);
    connect(this, &SceneInventory::sceneChannelRemoved, this, &Inventory::hydratableDataChanged);
}

void SceneInventory::CreateCustomAttributes(QSharedPointer<Attributes> pItem) const
{
    pItem->AddConfig(Item::s_szNameKey, AttributeItem::String);
    pItem->AddConfig(Item::s_szColor, AttributeItem::String);
    pItem->AddProperty(Item::s_szIndex, AttributeItem::UnsignedInteger, 0);
    pItem->AddMapList(Item::s_szChannels);
}

// With scenes at 0, 1 and 2 the size is 3, so the next scene is offered index 3.
Inventory::ItemViewList_t SceneInventory::DefaultsInOrder()
{
    // The count of scenes so far, not one past the highest index: the channel store keeps the
    // indexes in order when scenes are removed or moved.
    return {AttributeItem::ItemView_t(Item::s_szIndex, quint32(m_inventory.size()))};
}

bool SceneInventory::AddChannel(const QString &szSceneUuid, const QString &szChannelUuid)
{
    ForgetAddedMap();
    const auto pItem = m_inventory.value(szSceneUuid);
    const auto pChannels = pItem ? pItem->GetMapList(Item::s_szChannels) : nullptr;
    if (!pChannels)
        return false;
    // A repeated addition succeeds without a signal, so the data is not marked as changed for
    // nothing.
    if (pChannels->GetIdsList().contains(szChannelUuid))
        return true;
    pChannels->AddNestedMap(szChannelUuid);
    emit sceneChannelAdded(szSceneUuid, szChannelUuid);
    return true;
}

bool SceneInventory::RemoveChannel(const QString &szSceneUuid, const QString &szChannelUuid)
{
    ForgetAddedMap();
    const auto pItem = m_inventory.value(szSceneUuid);
    const auto pChannels = pItem ? pItem->GetMapList(Item::s_szChannels) : nullptr;
    if (!pChannels)
        return false;
    // An absent channel counts as removed, so false is left for a missing scene or channel list.
    if (!pChannels->GetIdsList().contains(szChannelUuid))
        return true;
    pChannels->RemoveNestedMap(szChannelUuid);
    emit sceneChannelRemoved(szSceneUuid, szChannelUuid);
    return true;
}

bool SceneInventory::RemoveAllChannels(const QString &szSceneUuid)
{
    ForgetAddedMap();
    const auto pItem = m_inventory.value(szSceneUuid);
    const auto pChannels = pItem ? pItem->GetMapList(Item::s_szChannels) : nullptr;
    if (!pChannels || !pChannels->RemoveAllNestedMaps())
        return false;
    // Emitted directly, since no sceneChannelRemoved goes out here to trigger it through the
    // constructor's link.
    emit hydratableDataChanged();
    return true;
}

QStringList SceneInventory::FindChannels(const QString &szSceneUuid)
{
    const auto pItem = m_inventory.value(szSceneUuid);
    const auto pChannels = pItem ? pItem->GetMapList(Item::s_szChannels) : nullptr;
    return pChannels ? pChannels->GetIdsList() : QStringList();
}

QStringList SceneInventory::FindScenes(const QString &szChannelUuid)
{
    QStringList scenes;
    // Walking the map in key order is what gives the result its ascending scene ids.
    for (auto it = m_inventory.cbegin(); it != m_inventory.cend(); ++it)
    {
        const auto pChannels = it.value()->GetMapList(Item::s_szChannels);
        if (pChannels && pChannels->GetIdsList().contains(szChannelUuid))
            scenes.append(it.key());
    }
    return scenes;
}
} // namespace K7V
