/*
 * Keeps channels, scenes and sort orders in three inventories and mirrors them into the list
 * models that the views read. A change is made in an inventory, whose signals come back to the
 * handlers here; these update the model rows, keep both sides of the scene membership in step and
 * link channels to receivers by Device ID. Scene indices run from 0 to n-1, which moving and
 * removing preserve and a restore repairs. Dispatched actions arrive in OnDispatched, which reads
 * their fields and passes them to the same methods that other callers use.
 */
#include "ChannelStore.h"

#include "ActionMessage.h"
#include "AppActionTypes.h"
#include "ChannelInventory.h"
#include "LoadProblems.h"
#include "QSListModel.h"
#include "ReceiverStore.h"
#include "SceneInventory.h"
#include "ServedWork.h"
#include "SorterInventory.h"
#include "UiModelObjectVault.h"
#include "Utils.h"
#include "UtilsExcel.h"
#include "UtilsFile.h"
#include "UtilsJson.h"
#include "UtilsModel.h"

#include <QDebug>
#include <QJSEngine>

#include <algorithm>
#include <cmath>
#include <limits>

namespace K7V
{
const QString ChannelStore::s_szChannelInventory = QStringLiteral("channelInventory");
const QString ChannelStore::s_szSceneInventory = QStringLiteral("sceneInventory");
const QString ChannelStore::s_szSorterInventory = QStringLiteral("sorterInventory");
const QString ChannelStore::s_szAllChannelsSceneUuid = QStringLiteral("allChannels");

const QString ChannelStore::Attributes::Item::szNameMaximumLength = QStringLiteral("nameMaximumLength");
const QString ChannelStore::Attributes::Item::szHideReceiverPanel = QStringLiteral("hideReceiverPanel");
const QString ChannelStore::Attributes::Item::szSelectedScene = QStringLiteral("selectedScene");

namespace
{
using ChannelItem = ChannelInventory::Item;
using SceneItem = SceneInventory::Item;
using ItemView_t = AttributeItem::ItemView_t;
using ItemViewList_t = AttributeItem::ItemViewList_t;
using NestedItems_t = AttributeItem::NestedItems_t;

const QString s_szStoreId = QStringLiteral("channelStore");
constexpr int s_nStoreVersion = 1;
// Stored scenes hold the indices 0 to n-1, so the largest quint32 keeps the built-in row apart
// from them and behind them in ascending index order.
constexpr quint32 s_nAllChannelsSceneIndex = std::numeric_limits<quint32>::max();
constexpr quint32 s_nDefaultNameMaximumLength = 15;

const QString s_szDeviceIdItem = QStringLiteral("deviceId");

const char *const s_szFailedToAddChannel = "Failed to add new Channel";
const char *const s_szFailedToAddScene = "Failed to add new Scene";
const char *const s_szFailedToAddSorter = "Failed to add new Sorter";
const char *const s_szInvalidSceneIndex = "Invalid scene index requested";
const char *const s_szInvalidSorterCount = "Invalid sorter count";
const char *const s_szSceneIndicesRepaired = "Scene indices were not 0 to n-1 and have been renumbered";
const QString s_szUnknownSceneMembersDropped = QStringLiteral("Scene members that name no channel were dropped");
const char *const s_szMultipleReceivers = "Multiple receivers detected with the same Device ID";
const char *const s_szMultipleReceiversForRxId = "Multiple Receiver Devices associated with a single Channel RX ID";

// The keys a vault keeps in step for each checked-out channel ("scenes" is not among them). Built
// when a store is made: the item names are statics of other files, which may not be initialised yet
// while this file's own statics are.
QStringList ChannelVaultKeys()
{
    return {ChannelItem::s_szFrequencyKey,    ChannelItem::s_szGroupKey,          ChannelItem::s_szNameKey,
            ChannelItem::s_szRxChannelNumber, ChannelItem::s_szRxUnitDeviceIdKey, ChannelItem::s_szSettingsLockKey,
            ChannelItem::s_szSlotIndexKey,    ChannelItem::s_szTxIdKey,           ChannelItem::s_szUiTabIndexKey,
            ChannelItem::s_szRxPanelVisible,  ChannelItem::s_szRxFamily,          ChannelItem::s_szRxUnitDeviceUuidKey};
}

// Unlike the channel keys, these include the membership list, which RefreshSceneChannels writes
// into the scene's row.
QStringList SceneVaultKeys()
{
    return {SceneItem::s_szChannels, SceneItem::s_szColor, SceneItem::s_szIndex, SceneItem::s_szNameKey};
}

/// A tab index from an action's value: whole numbers only, read as signed 64 bits, so that -1 or
/// a huge number never wraps into a valid index. Nothing for text, booleans, fractions and the like.
std::optional<qint64> SceneIndexFrom(const QVariant &value)
{
    // The type is checked instead of relying on the conversion, because QVariant would also turn
    // the text "3" or a boolean into a number.
    switch (value.typeId())
    {
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return value.toLongLong();
    case QMetaType::ULongLong: {
        const quint64 nValue = value.toULongLong();
        // A value above the largest qint64 has no signed counterpart, so it is refused before the
        // cast.
        if (nValue > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(nValue);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        // Numbers from JavaScript may arrive as doubles: 3.0 gives 3, while 2.5, NaN and infinity
        // give nothing.
        const double fValue = value.toDouble();
        // 2^63 itself does not fit; every double below it in magnitude that is whole does.
        if (!std::isfinite(fValue) || fValue != std::floor(fValue) || std::fabs(fValue) >= 9.2233720368547758e18)
            return std::nullopt;
        return qint64(fValue);
    }
    default:
        return std::nullopt;
    }
}
} // namespace

ChannelStore::ChannelStore(QObject *parent) : Store(s_szStoreId, s_nStoreVersion, parent)
{
    // Each model is made before its vault, which is given the model to work on.
    m_pChannelModel = new QSListModel(s_szModelUuid, this);
    m_pChannelVault = new UiModelObjectVault(m_pChannelModel, ChannelVaultKeys(), s_szModelUuid);
    m_pChannelInventory = new ChannelInventory(this);
    m_pSceneModel = new QSListModel(s_szModelUuid, this);
    m_pSceneVault = new UiModelObjectVault(m_pSceneModel, SceneVaultKeys(), s_szModelUuid);
    m_pSceneInventory = new SceneInventory(this);
    m_pSorterModel = new QSListModel(s_szModelUuid, this);
    m_pSorterInventory = new SorterInventory(this);
    m_pChannelInventory->SetRecordNoun(QStringLiteral("channel"));
    m_pSceneInventory->SetRecordNoun(QStringLiteral("scene"));
    m_pSorterInventory->SetRecordNoun(QStringLiteral("sort order"));
    // The getters hand these objects out. Explicit C++ ownership keeps the JavaScript garbage
    // collector from deleting them while the store still uses them.
    for (QObject *pObject : std::initializer_list<QObject *>{m_pChannelModel, m_pChannelVault, m_pSceneModel,
                                                             m_pSceneVault, m_pSorterModel})
        QJSEngine::setObjectOwnership(pObject, QJSEngine::CppOwnership);

    Init();

    // Qt calls slots in the order they were connected. The channel inventory connected its own in
    // its constructor, so its cached highest slot is already up to date when these handlers run.
    connect(m_pChannelInventory, &Inventory::inventoryItemAdded, this, &ChannelStore::OnChannelAdded);
    connect(m_pChannelInventory, &Inventory::inventoryCleaning, this, &ChannelStore::OnChannelsCleaning);
    connect(m_pChannelInventory, &Inventory::inventoryItemRemoved, this, &ChannelStore::OnChannelRemoved);
    connect(m_pChannelInventory, &Inventory::inventoryItemAttributeUpdated, this,
            &ChannelStore::OnChannelAttributeUpdated);
    connect(m_pChannelInventory, &Inventory::inventoryItemsAttributeUpdated, this,
            &ChannelStore::OnChannelsAttributeUpdated);
    connect(m_pChannelInventory, &Inventory::hydratableDataChanged, this, &Store::hydratableDataChanged);

    connect(m_pSceneInventory, &Inventory::inventoryItemAdded, this, &ChannelStore::OnSceneAdded);
    // Scenes are handled before they leave the inventory, because the handler still has to read
    // the member list. Channels are handled after they have left, and their scenes are then found
    // from the scene side.
    connect(m_pSceneInventory, &Inventory::inventoryItemAboutToBeRemoved, this, &ChannelStore::OnSceneAboutToBeRemoved);
    connect(m_pSceneInventory, &Inventory::inventoryItemAttributeUpdated, this, &ChannelStore::OnSceneAttributeUpdated);
    connect(m_pSceneInventory, &Inventory::hydratableDataChanged, this, &Store::hydratableDataChanged);
    // Membership changes have signals of their own that name the one channel concerned, so its
    // "scenes" list can be changed together with the scene's row.
    connect(m_pSceneInventory, &SceneInventory::sceneChannelAdded, this, &ChannelStore::OnSceneChannelAdded);
    connect(m_pSceneInventory, &SceneInventory::sceneChannelRemoved, this, &ChannelStore::OnSceneChannelRemoved);

    connect(m_pSorterInventory, &Inventory::inventoryItemAdded, this, &ChannelStore::OnSorterAdded);
    connect(m_pSorterInventory, &Inventory::inventoryItemAboutToBeRemoved, this,
            &ChannelStore::OnSorterAboutToBeRemoved);
    connect(m_pSorterInventory, &Inventory::inventoryItemAttributeUpdated, this,
            &ChannelStore::OnSorterAttributeUpdated);
    connect(m_pSorterInventory, &Inventory::inventoryItemsAttributeUpdated, this,
            &ChannelStore::OnSortersAttributeUpdated);
    connect(m_pSorterInventory, &Inventory::hydratableDataChanged, this, &Store::hydratableDataChanged);

    // The scene signals are connected by now, so the temporary record made in this call also
    // passes through the handlers and is taken out of the model again before the lasting row is
    // appended.
    CreateAllChannelsScene();
}

ChannelStore::~ChannelStore()
{
    // The inventories go without their signals reaching a half-destroyed store.
    m_pChannelInventory->disconnect(this);
    m_pSceneInventory->disconnect(this);
    m_pSorterInventory->disconnect(this);
}

QString ChannelStore::GetId() const
{
    return s_szStoreId;
}

int ChannelStore::GetVersion() const
{
    return s_nStoreVersion;
}

void ChannelStore::CreateStoreAttributes()
{
    m_pStoreAttributes->AddProperty(Attributes::Item::szNameMaximumLength, AttributeItem::UnsignedInteger,
                                    s_nDefaultNameMaximumLength);
    m_pStoreAttributes->AddConfig(Attributes::Item::szHideReceiverPanel, AttributeItem::Boolean, false);
    // A fresh store selects the built-in scene, whose row the constructor puts in the model, so
    // the selection names an existing row even without stored scenes.
    m_pStoreAttributes->AddStatus(Attributes::Item::szSelectedScene, AttributeItem::String, s_szAllChannelsSceneUuid);
}

QSListModel *ChannelStore::GetChannelInventoryModel() const
{
    return m_pChannelModel;
}

UiModelObjectVault *ChannelStore::GetChannelLiveDataVault() const
{
    return m_pChannelVault;
}

QSListModel *ChannelStore::GetSceneInventoryModel() const
{
    return m_pSceneModel;
}

UiModelObjectVault *ChannelStore::GetSceneLiveDataVault() const
{
    return m_pSceneVault;
}

QSListModel *ChannelStore::GetSorterInventoryModel() const
{
    return m_pSorterModel;
}

// ---------------------------------------------------------------------------------------------
// Saved form

QVariant ChannelStore::Dehydrate() const
{
    return Utils::Materialised(SavedForm());
}

QVariant ChannelStore::SavedForm() const
{
    // Rehydrate looks the four parts up under these same keys. Changing a key would leave that
    // part of existing saved data unfound.
    return QVariantMap{{s_szStoreId, Store::Dehydrate()},
                       {s_szChannelInventory, m_pChannelInventory->SavedForm()},
                       {s_szSceneInventory, m_pSceneInventory->SavedForm()},
                       {s_szSorterInventory, m_pSorterInventory->SavedForm()}};
}

// Restores sorters, channels and scenes in that order. A failure in one inventory does not stop
// the next, since each Rehydrate is called before its result is combined, and the method returns
// true only when all of them succeeded. Only a failed restore of the store's own attributes ends
// it early.
bool ChannelStore::Rehydrate(const QVariant &data)
{
    // The restored rows enter each model in one insertion.
    const Utils::HeldRows heldChannels(m_pChannelModel);
    const Utils::HeldRows heldScenes(m_pSceneModel);
    const Utils::HeldRows heldSorters(m_pSorterModel);
    if (!Store::Rehydrate(Utils::SavedPart(data, s_szStoreId)))
        return false;

    bool bResult = m_pSorterInventory->Rehydrate(Utils::SavedPart(data, s_szSorterInventory));
    // Runs even when the sorters could not be restored, so missing sort levels are filled up with
    // default ones.
    ValidateSorters();
    // Channels before scenes: each scene writes itself back into its members' "scenes" lists.
    bResult = m_pChannelInventory->Rehydrate(Utils::SavedPart(data, s_szChannelInventory)) && bResult;
    // The built-in "allChannels" row is never a stored scene, whatever a file says.
    QVariantMap scenes = Utils::SavedMap(Utils::SavedPart(data, s_szSceneInventory));
    scenes.remove(s_szAllChannelsSceneUuid);
    bResult = m_pSceneInventory->Rehydrate(scenes) && bResult;
    // This has to follow both restores: whether a member id is known can only be judged once the
    // channels and the scenes are in place.
    DropUnknownSceneMembers();
    RepairSceneIndices();
    return bResult;
}

void ChannelStore::Clean()
{
    Store::Clean();
    // Scenes go before the channels, so that OnChannelsCleaning finds no scene left whose members
    // it would have to clear.
    m_pSceneInventory->Clean();
    ClearChannels();
    m_pSorterInventory->Clean();
}

// ---------------------------------------------------------------------------------------------
// Lookups

QStringList ChannelStore::FindChannels(const QString &szItem, const QVariant &value)
{
    return m_pChannelInventory->FindAllIdsOf(szItem, value);
}

QString ChannelStore::FindScene(const QString &szItem, const QVariant &value)
{
    const QString szUuid = m_pSceneInventory->findIdOf(szItem, value);
    // No match gives an empty string that is not null, the same answer AddChannel gives on
    // failure.
    return szUuid.isNull() ? QStringLiteral("") : szUuid;
}

// ---------------------------------------------------------------------------------------------
// Channels

QString ChannelStore::AddChannel(const QVariantMap &channelData)
{
    // The uuid is made here and returned to the caller. The model row and the receiver link are
    // not made here but in OnChannelAdded, on the inventory's signal.
    const QString szUuid = Utils::GenerateUuid();
    if (!m_pChannelInventory->AddNewItem(szUuid, channelData))
    {
        qWarning() << s_szFailedToAddChannel;
        return QStringLiteral("");
    }
    return szUuid;
}

void ChannelStore::RemoveChannel(const QString &szUuid)
{
    m_pChannelInventory->RemoveItem(szUuid);
}

void ChannelStore::ClearChannels()
{
    m_pChannelInventory->Clean();
}

void ChannelStore::OnChannelsCleaning()
{
    // Every channel leaves at once: each scene lets all its members go in one change, and the rows
    // leave the model in one removal. One by one, each channel cost every scene's list and every
    // sorted view a pass over all the others. What each channel's removal does besides then finds
    // no row and no scene to change.
    for (const QString &szScene : m_pSceneInventory->GetItemIds())
    {
        if (m_pSceneInventory->RemoveAllChannels(szScene))
            RefreshSceneChannels(szScene);
    }
    Utils::ClearModel(m_pChannelModel);
}

void ChannelStore::ChannelConfigSetRequest(const QString &szUuid, const QString &szItem, const QVariant &value)
{
    // The empty NestedItems_t names no nested level, so szItem is one of the channel's own
    // attributes. The other setters in this file use it in the same way.
    m_pChannelInventory->SetValue(szUuid, NestedItems_t(), szItem, value);
}

void ChannelStore::ChannelConfigSetRequestAll(const QString &szItem, const QVariant &value)
{
    m_pChannelInventory->SetValueAll(NestedItems_t(), szItem, value);
}

void ChannelStore::OnChannelAdded(const QString &szUuid)
{
    // The row comes first, because linking sets "rxFamily" and "rxUuid" and
    // OnChannelAttributeUpdated writes that change into the row. The index entry lets other
    // channels with the same Device ID find this one as a peer.
    Utils::AppendInventoryRow(m_pChannelModel, m_pChannelInventory, szUuid);
    IndexRxId(szUuid);
    AssociateChannelWithReceiver(szUuid, false);
}

void ChannelStore::OnChannelRemoved(const QString &szUuid)
{
    Utils::RemoveFromModel(m_pChannelModel, szUuid);
    // The inventory no longer holds the channel, so this call only takes its old entry out of the
    // index and adds none.
    IndexRxId(szUuid);
    // The channel is gone from its inventory already; only the scene side still lists it.
    const QStringList scenes = m_pSceneInventory->FindScenes(szUuid);
    // Each removal comes back through OnSceneChannelRemoved. The channel's side answers false
    // there, since the uuid is unknown by now, and the scene's row is refreshed.
    for (const QString &szScene : scenes)
        m_pSceneInventory->RemoveChannel(szScene, szUuid);
}

void ChannelStore::OnChannelAttributeUpdated(const QString &szUuid, const ItemViewList_t &subItemMapViewList)
{
    Utils::SetModelValue(m_pChannelModel, szUuid, subItemMapViewList);
    // Only "rxId" decides which receiver a channel follows. Every other change ends with the row,
    // including the link items written by CreateReceiverAssociation and RemoveReceiverAssociation,
    // so setting a link does not start another search.
    if (!ItemView_t::Contains(subItemMapViewList, ChannelItem::s_szRxUnitDeviceIdKey))
        return;
    IndexRxId(szUuid);
    // A link change names both link items and ends here; a new Device ID looks for its receiver.
    if (!(ItemView_t::Contains(subItemMapViewList, ChannelItem::s_szRxFamily) &&
          ItemView_t::Contains(subItemMapViewList, ChannelItem::s_szRxUnitDeviceUuidKey)))
    {
        // The old link goes before the search. If neither a linked peer nor a receiver has the new
        // Device ID, the channel ends up without a link instead of staying with its former
        // receiver.
        RemoveReceiverAssociation(szUuid);
        AssociateChannelWithReceiver(szUuid, false);
    }
}

void ChannelStore::OnChannelsAttributeUpdated(const QStringList &ids, const NestedItems_t &nestedItems,
                                              const QString &sItem)
{
    if (sItem != ChannelItem::s_szRxUnitDeviceIdKey)
    {
        for (const QString &szUuid : ids)
        {
            // The signal names the item but carries no values, so each channel's value is read
            // back and passed on in the form a single change would have.
            const ItemView_t view(nestedItems, sItem, m_pChannelInventory->GetItemSubMap(szUuid, sItem));
            OnChannelAttributeUpdated(szUuid, {view});
        }
        return;
    }
    // Every changed channel drops its old link before any of them looks for a new one, so that no
    // channel copies a link that belongs to its peer's former Device ID.
    for (const QString &szUuid : ids)
    {
        const ItemView_t view(nestedItems, sItem, m_pChannelInventory->GetItemSubMap(szUuid, sItem));
        Utils::SetModelValue(m_pChannelModel, szUuid, {view});
        IndexRxId(szUuid);
        RemoveReceiverAssociation(szUuid);
    }
    // By now every changed channel is indexed under its new Device ID and has no link. The first
    // one to find a receiver becomes the linked peer that the following ones copy.
    for (const QString &szUuid : ids)
        AssociateChannelWithReceiver(szUuid, false);
}

// ---------------------------------------------------------------------------------------------
// Scenes

void ChannelStore::CreateAllChannelsScene()
{
    // Built as a record so that the row has exactly a scene's layout, then kept in the model only.
    m_pSceneInventory->AddNewItem(s_szAllChannelsSceneUuid, QVariantMap());
    m_pSceneInventory->SetValue(s_szAllChannelsSceneUuid, NestedItems_t(), SceneItem::s_szIndex,
                                QVariant(s_nAllChannelsSceneIndex));
    // Taken while the record still exists; after the removal below, this map is all that is left
    // of it.
    QVariantMap row = m_pSceneInventory->GetItemMap(s_szAllChannelsSceneUuid);
    // From here on the inventory does not know this id. Contains is therefore false for it, so
    // RemoveScene, MoveScene and the membership methods pass it over, and it is not saved with the
    // scenes.
    m_pSceneInventory->RemoveItem(s_szAllChannelsSceneUuid);
    // The model was built with s_szModelUuid as its key, so the row needs this entry to be found.
    row.insert(s_szModelUuid, s_szAllChannelsSceneUuid);
    m_pSceneModel->append(row);
}

void ChannelStore::AddScene(const QVariantMap &sceneData)
{
    QVariantMap data = sceneData;
    // A new scene is always the last tab; any other index would leave a gap or a repeat.
    if (data.contains(SceneItem::s_szIndex))
        qWarning() << s_szInvalidSceneIndex << ": " << data.take(SceneItem::s_szIndex);
    if (!m_pSceneInventory->AddNewItem(Utils::GenerateUuid(), data))
        qWarning() << s_szFailedToAddScene;
}

// Closes the gap first and removes the scene afterwards. With A, B, C and D at 0 to 3, removing B
// calls ShiftScenes from 2 with a count of 2, which puts C at 1 and D at 2; then B goes and 0 to 2
// remain.
void ChannelStore::RemoveScene(const QString &szUuid)
{
    const auto nIndex = SceneIndexOf(szUuid);
    if (!nIndex)
    {
        // Not a stored scene ("allChannels" included): nothing to remove.
        return;
    }
    const qint64 nScenes = m_pSceneInventory->Size();
    // The last scene leaves no gap. A shift starting at its index plus one would begin past the
    // end and be refused with a warning.
    if (*nIndex + 1 < nScenes)
        ShiftScenes(unsigned(*nIndex + 1), Forward, unsigned(nScenes - *nIndex - 1));
    m_pSceneInventory->RemoveItem(szUuid);
}

// Slides the scenes between the old and the new place by one and then writes the new index. With
// A, B, C and D at 0 to 3, moving A to 2 shifts from 1 forward with a count of 2, giving B 0 and C
// 1, and then A gets 2. Moving D to 1 shifts from 2 backward, giving C 3 and B 2, and then D gets
// 1.
void ChannelStore::MoveScene(const QString &szUuid, qint64 nIndex)
{
    const auto nOld = SceneIndexOf(szUuid);
    if (!nOld || nIndex == *nOld)
        return;
    const qint64 nScenes = m_pSceneInventory->Size();
    // An index outside 0 to n-1 leaves the order as it is; the request is not clamped to the
    // nearest end.
    if (nIndex < 0 || nIndex >= nScenes)
        return;
    const SceneIndexShiftDirection_e direction = *nOld < nIndex ? Forward : Backward;
    // The direction's value is added to the old index to reach the neighbour, so this needs
    // Forward to be 1 and Backward to be -1.
    ShiftScenes(unsigned(*nOld + direction), direction, unsigned(std::abs(nIndex - *nOld)));
    m_pSceneInventory->SetValue(szUuid, NestedItems_t(), SceneItem::s_szIndex, QVariant(quint32(nIndex)));
}

void ChannelStore::ShiftScenes(unsigned int nFrom, const SceneIndexShiftDirection_e &direction, unsigned int nCount)
{
    // Signed 64-bit arithmetic is used throughout, because a backward run may end at -1, which the
    // unsigned parameters could not hold.
    const qint64 nStep = direction == Backward ? -1 : 1;
    const qint64 nScenes = m_pSceneInventory->Size();
    const qint64 nStart = nFrom;
    // One step past the last index visited. Moving the scene at 3 to 0 starts at 2 with a count of
    // 3 and ends at -1, so 2, 1 and 0 are visited; this is why an end of -1 is accepted below.
    const qint64 nEnd = nStart + nStep * qint64(nCount);
    // A forward run from 0 would give the first scene the index -1.
    if (nStart >= nScenes || nEnd < -1 || nEnd > nScenes || (nStep == 1 && nStart == 0 && nEnd != nStart))
    {
        qWarning() << s_szInvalidSceneIndex << ": " << nEnd;
        return;
    }
    // Each step writes the index just left behind, never one that is still to be looked up. The
    // lookup by index therefore finds a single scene although two share an index during the run.
    for (qint64 i = nStart; i != nEnd; i += nStep)
    {
        const QString szUuid = m_pSceneInventory->findIdOf(SceneItem::s_szIndex, QVariant(i));
        if (!szUuid.isEmpty())
            m_pSceneInventory->SetValue(szUuid, NestedItems_t(), SceneItem::s_szIndex, QVariant(quint32(i - nStep)));
    }
}

void ChannelStore::SceneConfigSetRequest(const QString &szUuid, const QString &szItem, const QVariant &value)
{
    // An index is never written directly, since another scene already holds it. The request
    // becomes a move, which makes the others give way.
    if (szItem == SceneItem::s_szIndex)
    {
        // A value that is no index (negative, fractional, not a number) is ignored like one past the end.
        if (const auto nIndex = SceneIndexFrom(value))
            MoveScene(szUuid, *nIndex);
        return;
    }
    // A null from QML clears the name or colour, so the views fall back to their defaults.
    const bool bClear = (szItem == SceneItem::s_szNameKey || szItem == SceneItem::s_szColor) && value.isNull();
    m_pSceneInventory->SetValue(szUuid, NestedItems_t(), szItem, bClear ? QVariant() : value);
}

void ChannelStore::AddChannelsToScene(const QStringList &channelIds, const QString &szSceneUuid)
{
    // The built-in "allChannels" scene is not in the inventory, so its membership cannot be edited
    // here.
    if (!m_pSceneInventory->Contains(szSceneUuid))
        return;
    // An empty list stands for every channel, not for none. A caller with nothing to add must not
    // make this call.
    const QStringList ids = channelIds.isEmpty() ? m_pChannelInventory->GetItemIds() : channelIds;
    for (const QString &szChannel : ids)
    {
        // A member must be a channel, or the two sides of the membership would disagree.
        if (m_pChannelInventory->Contains(szChannel))
            m_pSceneInventory->AddChannel(szSceneUuid, szChannel);
    }
}

void ChannelStore::RemoveChannelsFromScene(const QStringList &channelIds, const QString &szSceneUuid)
{
    if (!m_pSceneInventory->Contains(szSceneUuid))
        return;
    // An empty list here empties the scene. The members are copied before the loop, since every
    // removal changes the scene's own list.
    const QStringList ids = channelIds.isEmpty() ? m_pSceneInventory->FindChannels(szSceneUuid) : channelIds;
    for (const QString &szChannel : ids)
        m_pSceneInventory->RemoveChannel(szSceneUuid, szChannel);
}

void ChannelStore::ClearScenes()
{
    // The "allChannels" row belongs to no record, so it is not among the scenes cleaned here.
    m_pSceneInventory->Clean();
}

void ChannelStore::OnSceneAdded(const QString &szUuid)
{
    Utils::AppendInventoryRow(m_pSceneModel, m_pSceneInventory, szUuid);
    // A loaded scene brings its members; their side of the membership is rebuilt from it.
    const QStringList members = m_pSceneInventory->FindChannels(szUuid);
    // AddScene returns false for an id that names no channel. Such an id stays in the scene until
    // DropUnknownSceneMembers runs at the end of a restore.
    for (const QString &szChannel : members)
        m_pChannelInventory->AddScene(szUuid, szChannel);
}

void ChannelStore::OnSceneAboutToBeRemoved(const QString &szUuid)
{
    // The scene's row goes first; after that, each member channel takes the scene out of its own
    // list, and that change is reported by the channel inventory.
    Utils::RemoveFromModel(m_pSceneModel, szUuid);
    const QStringList members = m_pSceneInventory->FindChannels(szUuid);
    for (const QString &szChannel : members)
        m_pChannelInventory->RemoveScene(szUuid, szChannel);
}

void ChannelStore::OnSceneAttributeUpdated(const QString &szUuid, const ItemViewList_t &subItemMapViewList)
{
    Utils::SetModelValue(m_pSceneModel, szUuid, subItemMapViewList);
}

void ChannelStore::OnSceneChannelAdded(const QString &szSceneUuid, const QString &szChanelUuid)
{
    // The scene's side already holds the change. This brings the channel's side in line, whose own
    // signal updates the channel's row, and then the scene's row is refreshed.
    // OnSceneChannelRemoved mirrors these steps.
    m_pChannelInventory->AddScene(szSceneUuid, szChanelUuid);
    RefreshSceneChannels(szSceneUuid);
}

void ChannelStore::OnSceneChannelRemoved(const QString &szSceneUuid, const QString &szChanelUuid)
{
    m_pChannelInventory->RemoveScene(szSceneUuid, szChanelUuid);
    RefreshSceneChannels(szSceneUuid);
}

void ChannelStore::RefreshSceneChannels(const QString &szSceneUuid)
{
    // The full member list is read afresh from the inventory and replaces the one in the row, so
    // the same call serves one added channel, one removed channel or a scene emptied at once.
    Utils::SetModelValue(m_pSceneModel, szSceneUuid,
                         {ItemView_t(SceneItem::s_szChannels, m_pSceneInventory->FindChannels(szSceneUuid))});
}

// Gives nothing for an unknown id, for "allChannels" and for an index that does not read as a
// number. RemoveScene and MoveScene then leave everything alone, while RepairSceneIndices puts the
// scene last.
std::optional<qint64> ChannelStore::SceneIndexOf(const QString &szUuid)
{
    if (!m_pSceneInventory->Contains(szUuid))
        return std::nullopt;
    bool bOk = false;
    const qint64 nIndex = m_pSceneInventory->GetItemValue(szUuid, SceneItem::s_szIndex).toLongLong(&bOk);
    return bOk ? std::optional<qint64>(nIndex) : std::nullopt;
}

void ChannelStore::DropUnknownSceneMembers()
{
    // As AddChannelsToScene does for new members: a member must be a channel, or the scene would
    // count members that the views never show and save them again.
    const QStringList scenes = m_pSceneInventory->GetItemIds();
    for (const QString &szScene : scenes)
    {
        QStringList unknown;
        const QStringList members = m_pSceneInventory->FindChannels(szScene);
        for (const QString &szChannel : members)
        {
            if (!m_pChannelInventory->Contains(szChannel))
                unknown.append(szChannel);
        }
        if (unknown.isEmpty())
            continue;
        qWarning().noquote().nospace() << s_szUnknownSceneMembersDropped << ": " << szScene << ": "
                                       << unknown.join(QStringLiteral(", "));
        // Each removal also runs OnSceneChannelRemoved, so the id disappears from the scene's row
        // as well; the channel's side has nothing to change for an unknown channel.
        for (const QString &szChannel : std::as_const(unknown))
            m_pSceneInventory->RemoveChannel(szScene, szChannel);
    }
}

void ChannelStore::RepairSceneIndices()
{
    // The moves rely on each index 0 to n-1 being held by exactly one scene.
    QList<QPair<qint64, QString>> order;
    const QStringList ids = m_pSceneInventory->GetItemIds();
    // A scene whose index cannot be read gets the largest value, so it is sorted behind the others
    // and is numbered last.
    for (const QString &szUuid : ids)
        order.append({SceneIndexOf(szUuid).value_or(std::numeric_limits<qint64>::max()), szUuid});
    // The sort is stable, so scenes that share an index keep the order in which the inventory
    // lists them.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto &left, const auto &right) { return left.first < right.first; });
    // The sorted indices must equal their positions: 0, 1, 2 passes, while 0, 2, 3 has a gap and
    // 0, 1, 1 has a repeat.
    bool bDense = true;
    for (qsizetype i = 0; i < order.size(); ++i)
        bDense = bDense && order.at(i).first == i;
    if (bDense)
        return;
    qWarning() << s_szSceneIndicesRepaired;
    // Indices 0, 5, 5 become 0, 1, 2. The values are written directly, because MoveScene needs the
    // very order that is only being established here.
    for (qsizetype i = 0; i < order.size(); ++i)
        m_pSceneInventory->SetValue(order.at(i).second, NestedItems_t(), SceneItem::s_szIndex, QVariant(quint32(i)));
}

// ---------------------------------------------------------------------------------------------
// Sorters

void ChannelStore::AddSorter(const QVariantMap &sorterData)
{
    if (!m_pSorterInventory->AddNewItem(Utils::GenerateUuid(), sorterData))
        qWarning() << s_szFailedToAddSorter;
}

void ChannelStore::RemoveSorter(const QString &szUuid)
{
    m_pSorterInventory->RemoveItem(szUuid);
}

void ChannelStore::ClearSorters()
{
    m_pSorterInventory->Clean();
}

void ChannelStore::SorterConfigSetRequest(const QString &szId, const QString &szItem, const QVariant &value)
{
    m_pSorterInventory->SetValue(szId, NestedItems_t(), szItem, value);
}

void ChannelStore::SorterConfigSetRequestAll(const QString &szItem, const QVariant &value)
{
    m_pSorterInventory->SetValueAll(NestedItems_t(), szItem, value);
}

void ChannelStore::ValidateSorters()
{
    // The loop counts attempts from the size found at the start, so it ends even when an addition
    // fails. The count taken afterwards reveals such a shortfall, and also a surplus, which is
    // reported but not trimmed.
    for (int n = m_pSorterInventory->Size(); n < s_nSorterCount; ++n)
        AddSorter(QVariantMap());
    const int nCount = m_pSorterInventory->Size();
    if (nCount != s_nSorterCount)
        qWarning() << s_szInvalidSorterCount << ": " << nCount << " of " << s_nSorterCount << " detected.";
}

void ChannelStore::OnSorterAdded(const QString &szUuid)
{
    Utils::AppendInventoryRow(m_pSorterModel, m_pSorterInventory, szUuid);
}

void ChannelStore::OnSorterAboutToBeRemoved(const QString &szUuid)
{
    Utils::RemoveFromModel(m_pSorterModel, szUuid);
}

void ChannelStore::OnSorterAttributeUpdated(const QString &szUuid, const ItemViewList_t &subItemMapViewList)
{
    Utils::SetModelValue(m_pSorterModel, szUuid, subItemMapViewList);
}

void ChannelStore::OnSortersAttributeUpdated(const QStringList &ids, const NestedItems_t &nestedItems,
                                             const QString &sItem)
{
    // As for channels, the signal gives only the ids and the item's name, so each sorter's value
    // is read from the inventory.
    for (const QString &szUuid : ids)
    {
        Utils::SetModelValue(m_pSorterModel, szUuid,
                             {ItemView_t(nestedItems, sItem, m_pSorterInventory->GetItemSubMap(szUuid, sItem))});
    }
}

// ---------------------------------------------------------------------------------------------
// Receiver links

void ChannelStore::SetReceiverStore(ReceiverStore *pReceiverStore)
{
    // Only stores the pointer; channels already present are not linked here. Links come later,
    // when a receiver is reported or a channel is added or gets another Device ID.
    m_pReceiverStore = pReceiverStore;
}

ReceiverStore *ChannelStore::Receivers() const
{
    // The cast holds because SetReceiverStore takes nothing but a ReceiverStore. The result may be
    // null, so the helpers below answer with an empty list or text in that case.
    return static_cast<ReceiverStore *>(m_pReceiverStore.data());
}

QStringList ChannelStore::ReceiverFamilies() const
{
    ReceiverStore *pReceivers = Receivers();
    return pReceivers ? pReceivers->GetFamilies() : QStringList();
}

QStringList ChannelStore::FindReceivers(const QString &szFamily, const QString &szDeviceId) const
{
    if (ReceiverStore *pReceivers = Receivers())
        return pReceivers->FindReceiverDevices(szFamily, s_szDeviceIdItem, szDeviceId);
    return {};
}

QString ChannelStore::ReceiverDeviceId(const QString &szFamily, const QString &szDeviceUuid) const
{
    if (ReceiverStore *pReceivers = Receivers())
        return pReceivers->GetReceiverDeviceItemValue(szFamily, szDeviceUuid, s_szDeviceIdItem).toString();
    return {};
}

QString ChannelStore::ChannelText(const QString &szChannelUuid, const QString &szItem)
{
    return m_pChannelInventory->GetItemValue(szChannelUuid, szItem).toString();
}

// Keeps two maps in step: the Device ID last recorded for a channel, and the channels of each
// Device ID. The old entry is found through the recorded Device ID, because the inventory already
// has the new value or no longer has the channel. One method thus serves additions, changes and
// removals: when "rxId" goes from "7" to "9", the channel leaves the set of "7" and enters that of
// "9".
void ChannelStore::IndexRxId(const QString &szChannelUuid)
{
    if (const auto old = m_rxIdOfChannel.constFind(szChannelUuid); old != m_rxIdOfChannel.constEnd())
    {
        if (auto it = m_channelsByRxId.find(*old); it != m_channelsByRxId.end())
        {
            it->remove(szChannelUuid);
            // A set left empty is erased, so Device IDs that no channel uses any longer do not
            // pile up in the map.
            if (it->isEmpty())
                m_channelsByRxId.erase(it);
        }
        // Erased only now, because the lookup above still reads the Device ID through this
        // iterator.
        m_rxIdOfChannel.erase(old);
    }
    if (!m_pChannelInventory->Contains(szChannelUuid))
        return;
    // A channel without a Device ID is never linked, so it need not be found.
    const QString szRxId = ChannelText(szChannelUuid, ChannelItem::s_szRxUnitDeviceIdKey);
    if (szRxId.isEmpty())
        return;
    m_rxIdOfChannel.insert(szChannelUuid, szRxId);
    m_channelsByRxId[szRxId].insert(szChannelUuid);
}

QStringList ChannelStore::ChannelsWithRxId(const QString &szRxId) const
{
    QStringList channels = m_channelsByRxId.value(szRxId).values();
    // The set has no dependable order. Sorting makes the choice of the lowest uuid in
    // AssociateChannelWithReceiver repeatable.
    std::sort(channels.begin(), channels.end());
    return channels;
}

void ChannelStore::CreateReceiverAssociation(const QString &szChannelUuid, const QString &szFamily,
                                             const QString &szDeviceUuid)
{
    // Both items go in one call, so family and uuid change together and a channel is not left with
    // the uuid of one receiver and the family of another.
    m_pChannelInventory->SetValues(szChannelUuid, {ItemView_t(ChannelItem::s_szRxFamily, szFamily),
                                                   ItemView_t(ChannelItem::s_szRxUnitDeviceUuidKey, szDeviceUuid)});
}

void ChannelStore::RemoveReceiverAssociation(const QString &szChannelUuid)
{
    // Null values mark a channel as unlinked. AssociateReceiverWithChannels tests "rxUuid" with
    // isNull, so an empty text here would make the channel count as linked.
    m_pChannelInventory->SetValues(szChannelUuid, {ItemView_t(ChannelItem::s_szRxFamily, QVariant()),
                                                   ItemView_t(ChannelItem::s_szRxUnitDeviceUuidKey, QVariant())});
}

void ChannelStore::RemoveAllReceiverAssociations(const QString &szFamily, const QString &szDeviceUuid)
{
    const QStringList linked = m_pChannelInventory->FindAllIdsOf(ChannelItem::s_szRxUnitDeviceUuidKey, szDeviceUuid);
    for (const QString &szChannel : linked)
    {
        // The lookup matched the device uuid alone. The family is compared as well, because a link
        // is the pair of both.
        if (ChannelText(szChannel, ChannelItem::s_szRxFamily) == szFamily)
            RemoveReceiverAssociation(szChannel);
    }
}

void ChannelStore::AssociateReceiverWithChannels(const QString &szFamily, const QString &szDeviceUuid)
{
    const QString szDeviceId = ReceiverDeviceId(szFamily, szDeviceUuid);
    // A receiver without a Device ID matches no channel, just as a channel without one is never
    // linked.
    if (szDeviceId.isEmpty())
        return;
    const QStringList channels = ChannelsWithRxId(szDeviceId);
    for (const QString &szChannel : channels)
    {
        // Channels of this Device ID already follow another receiver: they stay with it.
        if (!m_pChannelInventory->GetItemValue(szChannel, ChannelItem::s_szRxUnitDeviceUuidKey).isNull())
        {
            qWarning() << s_szMultipleReceivers << ": " << szDeviceId;
            return;
        }
        CreateReceiverAssociation(szChannel, szFamily, szDeviceUuid);
    }
}

// Links a channel through a linked peer with the same Device ID if there is one, and otherwise
// through the receivers. With bForce the peers are skipped and the receivers are asked directly. A
// link the channel already has is not cleared when nothing matches, so callers drop an outdated
// one first.
void ChannelStore::AssociateChannelWithReceiver(const QString &szChannelUuid, bool bForce)
{
    if (!Receivers())
        return;
    const QString szRxId = ChannelText(szChannelUuid, ChannelItem::s_szRxUnitDeviceIdKey);
    if (szRxId.isEmpty())
        return;
    // The channels of one Device ID share its link: the linked one with the lowest uuid is the
    // model. Peers without a link are passed over, since they may be waiting for their own turn in
    // the same change (a new "rxId" written to many channels at once, an import).
    QStringList linkedPeers;
    if (!bForce)
    {
        const QStringList peers = ChannelsWithRxId(szRxId);
        for (const QString &szPeer : peers)
        {
            if (szPeer != szChannelUuid && !ChannelText(szPeer, ChannelItem::s_szRxUnitDeviceUuidKey).isEmpty())
                linkedPeers.append(szPeer);
        }
    }

    if (linkedPeers.isEmpty())
    {
        // The families are searched in the order the receiver store lists them, and the first one
        // with a match ends the search.
        const QStringList families = ReceiverFamilies();
        for (const QString &szFamily : families)
        {
            const QStringList devices = FindReceivers(szFamily, szRxId);
            if (devices.isEmpty())
                continue;
            // When several devices share the Device ID, the first one is still linked, and the
            // warning tells of the conflict.
            CreateReceiverAssociation(szChannelUuid, szFamily, devices.first());
            if (devices.size() > 1)
                qWarning() << s_szMultipleReceivers << ": " << szRxId;
            return;
        }
        return;
    }

    const QString szDeviceUuid = ChannelText(linkedPeers.first(), ChannelItem::s_szRxUnitDeviceUuidKey);
    const QString szFamily = ChannelText(linkedPeers.first(), ChannelItem::s_szRxFamily);
    // This loop only looks for a disagreement to warn about; the link follows the first peer in
    // any case. With peers linked to X, X and Y, it warns once at the third and the channel is
    // linked to X.
    for (qsizetype i = 1; i < linkedPeers.size(); ++i)
    {
        if (ChannelText(linkedPeers.at(i), ChannelItem::s_szRxUnitDeviceUuidKey) != szDeviceUuid)
        {
            qWarning() << s_szMultipleReceiversForRxId << ": " << szRxId;
            break;
        }
    }
    CreateReceiverAssociation(szChannelUuid, szFamily, szDeviceUuid);
}

void ChannelStore::OnReceiverDeviceAdded(const QString &szFamily, const QString &szDeviceUuid)
{
    AssociateReceiverWithChannels(szFamily, szDeviceUuid);
}

void ChannelStore::OnReceiverDeviceRemoved(const QString &szFamily, const QString &szDeviceUuid)
{
    RemoveAllReceiverAssociations(szFamily, szDeviceUuid);
}

void ChannelStore::OnReceiverAttributeUpdated(const QString &szFamily, const QString &szDeviceUuid,
                                              const ItemViewList_t &subItemMapViewList)
{
    // Runs for every meter report: only the names are compared.
    if (!ItemView_t::Contains(subItemMapViewList, s_szDeviceIdItem))
        return;
    // Noted before the links are dropped, since the lookup goes by the link itself. Say a receiver
    // changes its Device ID from "7" to "9": the channels with "7" lose their link, those with "9"
    // get one, and the former followers then look for another receiver that has "7".
    const QStringList formerly = m_pChannelInventory->FindAllIdsOf(ChannelItem::s_szRxUnitDeviceUuidKey, szDeviceUuid);
    RemoveAllReceiverAssociations(szFamily, szDeviceUuid);
    AssociateReceiverWithChannels(szFamily, szDeviceUuid);
    if (formerly.isEmpty())
        return;
    // The channels that followed the old Device ID go to another receiver that still has it.
    AssociateChannelWithReceiver(formerly.first(), true);
    // The first channel was forced to ask the receivers. If it found one, the others with its
    // Device ID copy the link as peers; if not, each goes through the same search.
    for (qsizetype i = 1; i < formerly.size(); ++i)
        AssociateChannelWithReceiver(formerly.at(i), false);
}

// ---------------------------------------------------------------------------------------------
// Spreadsheet

void ChannelStore::ExportInventoryToExcel(const QString &szFile, const QStringList &inventoryIds)
{
    // An empty list means every inventory. Otherwise the channel inventory has to be named, or the
    // request does not concern this store.
    if (!inventoryIds.isEmpty() && !inventoryIds.contains(s_szChannelInventory))
        return;
    // The rows are already in export order here. With no channels, no sheet is written and no
    // failure is reported.
    const QList<QVariantMap> rows = GetExportRows();
    if (rows.isEmpty())
        return;
    QString reason;
    // The columns are the keys of the first row, which works because every channel is built with
    // the same set of attributes.
    if (!Utils::ExportExcelFileSheet(szFile, s_szChannelInventory, rows.first().keys(), rows, &reason))
        emit fileOperationFailed(Utils::ExportFailedText(), szFile, reason);
}

QStringList ChannelStore::GetNumericSortRoles()
{
    // These are compared by value; as text, "10" would come before "9".
    return {ChannelItem::s_szFrequencyKey, ChannelItem::s_szSlotIndexKey, ChannelItem::s_szGroupKey};
}

QString ChannelStore::GetGridTieBreakRole()
{
    // New channels get a slot one past the highest by default, so the slot usually tells apart
    // rows that are equal on all sort levels.
    return ChannelItem::s_szSlotIndexKey;
}

int ChannelStore::GetGridTieBreakOrder()
{
    // Among rows that tie, the highest slot comes first, which by default is the channel added
    // last.
    return Qt::DescendingOrder;
}

QList<QVariantMap> ChannelStore::GetExportRows() const
{
    QList<QVariantMap> rows = m_pChannelInventory->GetInventoryValues(false);
    // The levels in the order of their rows, as the grid takes them.
    Utils::FlushHeldRows(m_pSorterModel);
    const QStringList numericRoles = GetNumericSortRoles();
    QList<Utils::RowSortKey_t> keys;
    for (int row = 0; row < m_pSorterModel->count(); ++row)
    {
        const QString szLevel = m_pSorterModel->get(row).value(s_szModelUuid).toString();
        // A disabled level adds no key, and the levels after it move up in priority.
        if (!m_pSorterInventory->GetItemValue(szLevel, SorterInventory::Item::s_szEnabled).toBool())
            continue;
        const QString szRole =
            m_pSorterInventory->GetItemValue(szLevel, SorterInventory::Item::s_szRoleName).toString();
        const bool bDescending =
            m_pSorterInventory->GetItemValue(szLevel, SorterInventory::Item::s_szSortOrder).toInt() ==
            Qt::DescendingOrder;
        keys.append({szRole, numericRoles.contains(szRole), bDescending});
    }
    // The tie-break comes last, so it decides only between rows that are equal on every enabled
    // level. With "group" ascending as the only level, groups 1, 2, 1 at slots 1, 2, 3 come out as
    // slots 3, 1, 2.
    keys.append({GetGridTieBreakRole(), numericRoles.contains(GetGridTieBreakRole()),
                 GetGridTieBreakOrder() == Qt::DescendingOrder});
    Utils::SortRows(rows, keys);
    return rows;
}

void ChannelStore::ImportInventoryFromExcel(const QString &szFile, const QStringList &inventoryIds)
{
    if (!inventoryIds.isEmpty() && !inventoryIds.contains(s_szChannelInventory))
        return;
    // Read before anything is removed: a workbook that cannot be read keeps the channels.
    // The workbook may carry only the other inventories of an export.
    QString reason;
    QList<int> rowNumbers;
    const auto rows =
        Utils::ReadExcelFileSheet(szFile, s_szChannelInventory, Utils::MissingSheet_e::Expected, &reason, &rowNumbers);
    // A missing channel sheet is expected, so it comes back without a reason and is passed over
    // silently. Only a workbook that gives a reason is reported as failed.
    if (!rows)
    {
        if (!reason.isEmpty())
            emit fileOperationFailed(Utils::ImportFailedText(), szFile, reason);
        return;
    }
    // The import replaces the inventory and does not merge into it. Scenes stay but lose all their
    // members, and the imported channels get new uuids.
    ClearChannels();
    // The imported rows enter the model in one insertion.
    const Utils::HeldRows held(m_pChannelModel);
    // Values of the wrong type are noted by row and column, for the root store to tell.
    const LoadProblems::Collecting collecting;
    for (qsizetype i = 0; i < rows->size(); ++i)
    {
        // A large import lets the event loop run now and then, and honours a termination here.
        ServedWork::Step();
        // A copy, since entries are taken out of it before it becomes a channel.
        QVariantMap row = rows->at(i);
        // This object lives until the end of the iteration, so a problem noted while AddChannel
        // runs is tied to this row of the sheet. The number comes from rowNumbers and not from i,
        // which only counts the rows read.
        const LoadProblems::Place place(Utils::SheetRowPlace(s_szChannelInventory, rowNumbers.value(i)));
        // Links come from "rxId" and the receivers connected now, never from the file.
        row.remove(ChannelItem::s_szRxFamily);
        row.remove(ChannelItem::s_szRxUnitDeviceUuidKey);
        // An empty cell must not overwrite a default with null. Without its key the attribute
        // keeps the default, so a blank "slotIndex" gets the next slot. The loop advances through
        // the iterator that erase returns, because the erased one is no longer valid.
        for (auto it = row.begin(); it != row.end();)
            it = it.value().isNull() ? row.erase(it) : std::next(it);
        AddChannel(row);
    }
}

// ---------------------------------------------------------------------------------------------
// Actions

void ChannelStore::OnDispatched(const QString &type, const QJSValue &message)
{
    using namespace ActionMessage;
    using Types = AppActionTypes;

    // Each branch first reads the fields it needs as optionals and acts only when all of them are
    // present, so an incomplete action changes nothing.
    if (type == Types::AddChannelToInventory)
    {
        const auto channelData = Map(message, QStringLiteral("channelData"));
        const auto scenes = StringList(message, QStringLiteral("scenes"));
        // Both fields are checked before the channel is made, so an unreadable "scenes" does not
        // leave a channel behind without its scenes.
        if (!channelData || !scenes)
            return;
        const QString szUuid = AddChannel(*channelData);
        if (szUuid.isEmpty())
            return;
        // The list passed on holds exactly one uuid, so it is not taken for the empty list that
        // means every channel. Ids that name no stored scene are skipped in AddChannelsToScene.
        for (const QString &szScene : *scenes)
            AddChannelsToScene({szUuid}, szScene);
    }
    else if (type == Types::RemoveChannelFromInventory)
    {
        if (const auto szUuid = Text(message, QStringLiteral("szUuid")))
            m_pChannelInventory->RemoveItem(*szUuid);
    }
    else if (type == Types::ChannelConfigSetRequest)
    {
        const auto szUuid = Text(message, QStringLiteral("szUuid"));
        const auto szItem = Text(message, QStringLiteral("szItem"));
        const auto value = Variant(message, QStringLiteral("value"));
        if (szUuid && szItem && value)
            ChannelConfigSetRequest(*szUuid, *szItem, *value);
    }
    else if (type == Types::ChannelConfigSetRequestAll)
    {
        const auto szItem = Text(message, QStringLiteral("szItem"));
        const auto value = Variant(message, QStringLiteral("value"));
        if (szItem && value)
            ChannelConfigSetRequestAll(*szItem, *value);
    }
    else if (type == Types::ClearChannelInventory)
    {
        ClearChannels();
    }
    else if (type == Types::SetStoreConfigRequest)
    {
        const auto szStoreId = Text(message, QStringLiteral("szStoreId"));
        const auto nestedItems = NestedItems(message);
        const auto szItem = Text(message, QStringLiteral("szItem"));
        const auto value = Variant(message, QStringLiteral("value"));
        // The action carries the id of the store it is meant for, and a request for another store
        // is ignored here.
        if (szStoreId && nestedItems && szItem && value && *szStoreId == GetId())
            RequestSetConfig(*nestedItems, *szItem, *value);
    }
    else if (type == Types::ImportInventory || type == Types::ExportInventory)
    {
        const auto szUrl = Text(message, QStringLiteral("szFileUrlString"));
        const auto inventoryIds = StringList(message, QStringLiteral("inventoryIds"));
        if (!szUrl || !inventoryIds)
            return;
        if (type == Types::ImportInventory)
        {
            // A URL that gives no local path ends the import before any channel is removed.
            if (const auto path = Utils::LocalFilePath(*szUrl))
                ImportInventoryFromExcel(*path, *inventoryIds);
        }
        else if (const auto path = FileToWrite(*szUrl, Utils::ExportFailedText()))
        {
            ExportInventoryToExcel(*path, *inventoryIds);
        }
    }
    else if (type == Types::AddSceneToInventory)
    {
        if (const auto sceneData = Map(message, QStringLiteral("sceneData")))
            AddScene(*sceneData);
    }
    else if (type == Types::RemoveSceneFromInventory)
    {
        if (const auto szUuid = Text(message, QStringLiteral("szUuid")))
            RemoveScene(*szUuid);
    }
    else if (type == Types::AddSceneChannels || type == Types::RemoveSceneChannels)
    {
        const auto szSceneUuid = Text(message, QStringLiteral("szSceneUuid"));
        const auto channelIds = StringList(message, QStringLiteral("channelIds"));
        // Only a missing list stops the action. An empty one goes through and means every channel
        // when adding and every member when removing.
        if (!szSceneUuid || !channelIds)
            return;
        if (type == Types::AddSceneChannels)
            AddChannelsToScene(*channelIds, *szSceneUuid);
        else
            RemoveChannelsFromScene(*channelIds, *szSceneUuid);
    }
    else if (type == Types::SceneConfigSetRequest)
    {
        const auto szId = Text(message, QStringLiteral("szId"));
        const auto szItem = Text(message, QStringLiteral("szItem"));
        const auto value = Variant(message, QStringLiteral("value"));
        if (szId && szItem && value)
            SceneConfigSetRequest(*szId, *szItem, *value);
    }
    else if (type == Types::AddSorterToInventory)
    {
        // This key begins with a capital letter, unlike "channelData" and "sceneData", and a
        // sender has to spell it the same way.
        if (const auto sorterData = Map(message, QStringLiteral("SorterData")))
            AddSorter(*sorterData);
    }
    else if (type == Types::RemoveSorterFromInventory)
    {
        if (const auto szUuid = Text(message, QStringLiteral("szUuid")))
            m_pSorterInventory->RemoveItem(*szUuid);
    }
    else if (type == Types::SorterConfigSetRequest)
    {
        const auto szId = Text(message, QStringLiteral("szId"));
        const auto szItem = Text(message, QStringLiteral("szItem"));
        const auto value = Variant(message, QStringLiteral("value"));
        if (szId && szItem && value)
            SorterConfigSetRequest(*szId, *szItem, *value);
    }
    else if (type == Types::SorterConfigSetRequestAll)
    {
        const auto szItem = Text(message, QStringLiteral("szItem"));
        const auto value = Variant(message, QStringLiteral("value"));
        if (szItem && value)
            SorterConfigSetRequestAll(*szItem, *value);
    }
}
} // namespace K7V
