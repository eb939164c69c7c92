/*
 * Turns the receivers of two controllers into rows of two models, one row per receiver and one per
 * channel, each model with a vault of live objects. The controllers report added, removed and
 * changed receivers; slots here update the rows first, and relay signals then tell other
 * listeners. In the other direction, dispatched actions and direct calls become requests to the
 * controller of the named family, while this store writes rows only from the controllers' reports.
 * It also keeps one metering rate per family and sends it to the channels when the rate changes or
 * a receiver appears.
 */
#include "ReceiverStore.h"

#include "ActionMessage.h"
#include "AppActionTypes.h"
#include "ControllerFactory.h"
#include "MapAttributeItem.h"
#include "MapListAttributeItem.h"
#include "ReceiverDevice.h"
#include "UtilsJson.h"
#include "UtilsModel.h"

#include <QDebug>
#include <QJSEngine>
#include <QVariantMap>

#include <algorithm>

namespace K7V
{
const QString ReceiverStore::Attributes::Item::s_szAxientMeteringRate = QStringLiteral("axientMeteringRate");
const QString ReceiverStore::Attributes::Item::s_szEm373xMeteringRate = QStringLiteral("em373xMeteringRate");
const QString ReceiverStore::s_szStoreId = QStringLiteral("receiverStore");
// These names must match what the controllers return from GetFamily: AddController files each
// controller under that name, and the constructor looks it up by these constants.
const QString ReceiverStore::s_szAxientFamily = QStringLiteral("axientReceiver");
const QString ReceiverStore::s_szEm373xFamily = QStringLiteral("em373xReceiver");

namespace
{
const int s_nStoreVersion = 1;
// A rate is a period in milliseconds, so a smaller number means more frequent readings.
const unsigned int s_nDefaultAxientMeteringRate = 200;
const unsigned int s_nDefaultEm373xMeteringRate = 100;
const unsigned int s_nAxientScannerPeriodMs = 3000;

const char *const s_szUnsupportedFamily = "Unsupported device family";
const char *const s_szAttributeNotFound = "Failed to find requested attribute: ";
const char *const s_szRowUpdateFailed = "Failed to update Receiver in model with device ID: ";
const QString s_szReportOfRemovedReceiver = QStringLiteral("Dropping a report of a receiver that has gone");

// Makes "X1|2" from receiver "X1" and channel "2". The separator below must be the same character,
// because removal finds a receiver's channel rows by the prefix "X1|".
const QString s_szChannelRowIdFormat = QStringLiteral("%1|%2");
const QString s_szChannelRowSeparator = QStringLiteral("|");
const QString s_szValue = QStringLiteral("value");
const QString s_szIdItem = QStringLiteral("id");

const QString s_szMessageFamily = QStringLiteral("szFamily");
const QString s_szMessageDeviceId = QStringLiteral("szDeviceId");
const QString s_szMessageItemKey = QStringLiteral("szItemKey");
const QString s_szMessageValue = QStringLiteral("value");
const QString s_szMessageCommandKey = QStringLiteral("szCommandKey");
const QString s_szMessagePayload = QStringLiteral("payload");
const QString s_szMessageStoreId = QStringLiteral("szStoreId");
const QString s_szMessageItem = QStringLiteral("szItem");

/// Device actions of these families belong to the transmitter store; this store lets them pass
/// without a word.
bool IsTransmitterStoreFamily(const QString &szFamily)
{
    return szFamily == QLatin1String("mivoGateway") || szFamily == QLatin1String("mivoTransmitter");
}
} // namespace

// Builds in order of need: the models, the vaults that take them, the controllers, the store
// attributes, and last the connections and scanners, which can bring in receivers and need all of
// the former.
ReceiverStore::ReceiverStore(QObject *parent) : Store(s_szStoreId, s_nStoreVersion, parent)
{
    const QString &szChannels = ReceiverDevice::Attributes::Item::DeviceItem::s_sChannels;
    m_pUnitModel = new QSListModel(s_szModelUuid, this);
    m_pChannelModel = new QSListModel(s_szModelUuid, this);

    // The vaults watch the keys of the receiver schema itself, read once from a throw-away tree:
    // the unit keys with "channels", the channel keys of a channel with one antenna and one slot.
    // Leaves one family adds to its channels are not among them.
    {
        const QString szOne = QStringLiteral("1");
        auto pTree = ReceiverDevice::GetDefaultDeviceAttributesMap(QString());
        m_pUnitVault = new UiModelObjectVault(m_pUnitModel, pTree->GetMap().keys(), s_szModelUuid);
        ReceiverDevice::CreateDefaultChannelAttributesMap(QString(), szOne, szOne, szOne, pTree);
        ReceiverDevice::CreateDefaultChannelAntennaAttributesMap(szOne, szOne, pTree);
        ReceiverDevice::CreateDefaultChannelSlotAttributesMap(szOne, szOne, pTree);
        const auto pChannel = pTree->GetNestedMapAttributeItem({{szChannels, szOne}}, false);
        // Falls back to an empty key list when the lookup finds no channel, so that no null
        // pointer is followed.
        const QStringList channelKeys = pChannel ? pChannel->Convert().toMap().keys() : QStringList();
        m_pChannelVault = new UiModelObjectVault(m_pChannelModel, channelKeys, s_szModelUuid);
    }

    AddController(s_szAxientFamily);
    AddController(s_szEm373xFamily);

    // The store keeps using these four objects, so the QML engine must not take ownership of them
    // and collect them.
    QJSEngine::setObjectOwnership(m_pUnitVault, QJSEngine::CppOwnership);
    QJSEngine::setObjectOwnership(m_pChannelModel, QJSEngine::CppOwnership);
    QJSEngine::setObjectOwnership(m_pChannelVault, QJSEngine::CppOwnership);
    QJSEngine::setObjectOwnership(m_pUnitModel, QJSEngine::CppOwnership);

    // Comes before the scanners start: an added receiver is sent the rate held in the store
    // attributes, which have to be set up by then.
    Init();

    // The store's own slots come before the relays, so that listeners of the relays find the rows
    // (and a new receiver its metering rate) already in place.
    if (const auto pAxient = m_controllers.value(s_szAxientFamily))
    {
        // Connected before the scanner starts, so that the first receiver it finds is not missed.
        ConnectController(pAxient.data());
        pAxient->SetScannerPeriod(s_nAxientScannerPeriodMs);
        pAxient->StartScanner();
    }
    if (const auto pEm373x = m_controllers.value(s_szEm373xFamily))
    {
        ConnectController(pEm373x.data());
        pEm373x->StartScanner();
    }
}

ReceiverStore::~ReceiverStore()
{
    // The controllers go first, without reaching a half-destroyed store on their way out.
    for (const auto &pController : std::as_const(m_controllers))
        pController->disconnect(this);
    // Drops the store's references while the models still exist; those are children of the store
    // and are deleted later, by the QObject destructor.
    m_controllers.clear();
}

// A family for which the factory gives no controller stays out of the map. The constructor then
// skips it and ControllerOf reports it as unsupported, so the store runs with the controllers it
// has.
void ReceiverStore::AddController(const QString &szFamily)
{
    const QSharedPointer<DeviceController> pController = ControllerFactory::Create(szFamily);
    if (pController)
        m_controllers.insert(pController->GetFamily(), pController);
}

// Qt calls the slots of one signal in the order they were connected, which puts the three store
// slots ahead of the three relays. A new connection that needs the rows in place belongs after the
// first three.
void ReceiverStore::ConnectController(DeviceController *pController)
{
    connect(pController, &DeviceController::DeviceAdded, this, &ReceiverStore::OnReceiverDeviceAdded);
    connect(pController, &DeviceController::DeviceRemoved, this, &ReceiverStore::OnReceiverDeviceRemoved);
    connect(pController, &DeviceController::AttributesUpdated, this, &ReceiverStore::OnReceiverAttributeUpdated);
    connect(pController, &DeviceController::DeviceAdded, this, &ReceiverStore::ReceiverDeviceAdded);
    connect(pController, &DeviceController::DeviceRemoved, this, &ReceiverStore::ReceiverDeviceRemoved);
    connect(pController, &DeviceController::AttributesUpdated, this, &ReceiverStore::ReceiverDeviceAttributeUpdated);
}

QString ReceiverStore::GetId() const
{
    return s_szStoreId;
}

int ReceiverStore::GetVersion() const
{
    return s_nStoreVersion;
}

void ReceiverStore::CreateStoreAttributes()
{
    // These defaults hold until a restored form or a set request replaces them.
    m_pStoreAttributes->AddConfig(Attributes::Item::s_szAxientMeteringRate, AttributeItem::UnsignedInteger,
                                  s_nDefaultAxientMeteringRate);
    m_pStoreAttributes->AddConfig(Attributes::Item::s_szEm373xMeteringRate, AttributeItem::UnsignedInteger,
                                  s_nDefaultEm373xMeteringRate);
}

// The settings lie one level down, under the store id, just as Dehydrate writes them. No receiver
// is part of the saved form; the rows come from the controllers' reports.
bool ReceiverStore::Rehydrate(const QVariant &data)
{
    return Store::Rehydrate(Utils::SavedPart(data, GetId()));
}

QVariant ReceiverStore::Dehydrate() const
{
    return QVariantMap{{GetId(), Store::Dehydrate()}};
}

QSListModel *ReceiverStore::GetUnitModel() const
{
    return m_pUnitModel;
}

UiModelObjectVault *ReceiverStore::GetUnitLiveDataVault() const
{
    return m_pUnitVault;
}

QSListModel *ReceiverStore::GetChannelModel() const
{
    return m_pChannelModel;
}

UiModelObjectVault *ReceiverStore::GetChannelLiveDataVault() const
{
    return m_pChannelVault;
}

// Channel rows are added, updated, looked up and removed by this id, so it must be formed in this
// one place. The two-argument arg() fills both markers in one pass, so a "%2" inside a receiver id
// is not taken for a marker.
QString ReceiverStore::GetChannelId(const QString &szUuid, const QString &szChannel) const
{
    return s_szChannelRowIdFormat.arg(szUuid, szChannel);
}

// Lets the family's controller judge the typed text, then adds one rule of the store's own. For an
// unknown family the text comes back unchanged, with no refusal and a "lengthMax" of 0.
QVariantMap ReceiverStore::valueRule(const QString &family, const QVariantMap &nestedItems, const QString &key,
                                     const QString &text) const
{
    const AttributeItem::NestedItems_t path = AttributeItem::NestedItemsFromMap(nestedItems);
    const QSharedPointer<DeviceController> pController = m_controllers.value(family);
    QVariantMap rule = pController ? pController->TypedValue(path, key, text)
                                   : QVariantMap{{QStringLiteral("text"), text},
                                                 {QStringLiteral("refusal"), QString()},
                                                 {QStringLiteral("lengthMax"), 0}};
    const QString sRefusalKey = QStringLiteral("refusal");
    // Applies only to the receiver's own id, at the root of the tree (empty path), and does not
    // replace a refusal already given by the controller. The text examined is the one in the
    // controller's answer, which may differ from what was typed.
    if (rule.value(sRefusalKey).toString().isEmpty() && path.isEmpty() &&
        key == ReceiverDevice::Attributes::Item::DeviceItem::s_sDeviceId &&
        rule.value(QStringLiteral("text")).toString().contains(QLatin1Char(':')))
        rule.insert(sRefusalKey, tr("No \":\": it joins a receiver ID to a channel number"));
    return rule;
}

QStringList ReceiverStore::GetFamilies() const
{
    return m_controllers.keys();
}

// Warns when the family has no controller, so callers can simply return on null. The shared
// pointer they hold keeps the controller alive for the length of their call.
QSharedPointer<DeviceController> ReceiverStore::ControllerOf(const QString &szFamily) const
{
    const QSharedPointer<DeviceController> pController = m_controllers.value(szFamily);
    if (!pController)
        qWarning() << s_szUnsupportedFamily << ": " << szFamily;
    return pController;
}

// Reads a root leaf from the controller's tree, not from the unit row. An invalid variant stands
// for an unknown family as well as for a receiver without a tree.
QVariant ReceiverStore::GetReceiverDeviceItemValue(const QString &szFamily, const QString &szUuid,
                                                   const QString &szItem) const
{
    const auto pController = ControllerOf(szFamily);
    if (!pController)
        return {};
    const auto pTree = pController->GetAttributes(szUuid);
    return pTree ? pTree->GetValue(szItem) : QVariant();
}

QStringList ReceiverStore::FindReceiverDevices(const QString &szFamily, const QString &szItem,
                                               const QVariant &value) const
{
    const auto pController = ControllerOf(szFamily);
    if (!pController)
        return {};
    QStringList found;
    for (const QString &szUuid : pController->GetDeviceIds())
    {
        const auto pTree = pController->GetAttributes(szUuid);
        // A receiver without a tree is passed over. QVariant's comparison converts between number
        // types, so a stored unsigned 2 matches a searched int 2.
        if (pTree && pTree->GetValue(szItem) == value)
            found.append(szUuid);
    }
    return found;
}

// True means that the family has a controller and the request was handed over, not that the
// receiver took the value.
bool ReceiverStore::SetDeviceConfigRequest(const QString &szFamily, const QString &szDeviceId,
                                           const AttributeItem::NestedItems_t &nestedItems, const QString &szItemKey,
                                           const QVariant &value)
{
    const auto pController = ControllerOf(szFamily);
    if (!pController)
        return false;
    // The tracker gets the leaf as the rows show it now, together with a function that sends the
    // request under the number it is given. The lambda captures by reference, so it is good only
    // until this method returns.
    DeviceRequestTracker::HandOver(m_pRequestTracker, *pController, szDeviceId, nestedItems, szItemKey, value,
                                   ReportedLeaf(szDeviceId, nestedItems, szItemKey), [&](quint64 nRequestId) {
                                       pController->RequestSetConfig(szDeviceId, nestedItems, szItemKey, value,
                                                                     nRequestId);
                                   });
    return true;
}

// Finds a leaf in the rows, not in the tree. An empty path reads the unit row, and {"channels",
// "2"} of receiver "X1" reads row "X1|2". A deeper path, such as an antenna of a channel, gives an
// empty map, and so do another list, a missing row and a missing item.
QVariantMap ReceiverStore::ReportedLeaf(const QString &szDeviceId, const AttributeItem::NestedItems_t &nestedItems,
                                        const QString &szItem) const
{
    QSListModel *pModel = m_pUnitModel;
    QString szRowId = szDeviceId;
    if (!nestedItems.isEmpty())
    {
        if (nestedItems.size() != 1 ||
            nestedItems.first().first != ReceiverDevice::Attributes::Item::DeviceItem::s_sChannels)
            return {};
        pModel = m_pChannelModel;
        szRowId = GetChannelId(szDeviceId, nestedItems.first().second);
    }
    const int row = pModel->indexOf(s_szModelUuid, szRowId);
    return row < 0 ? QVariantMap() : pModel->get(row).value(szItem).toMap();
}

// A null tracker is accepted, and the report handler checks for it. The controllers are created in
// the constructor, so a tracker set later gets the full set.
void ReceiverStore::SetRequestTracker(DeviceRequestTracker *pTracker)
{
    m_pRequestTracker = pTracker;
    if (!pTracker)
        return;
    for (const auto &pController : std::as_const(m_controllers))
        pTracker->AddController(pController.data());
}

// The empty path addresses a leaf of the receiver itself, not one of a channel.
bool ReceiverStore::SetDeviceConfigRequest(const QString &szFamily, const QString &szDeviceId, const QString &szItemKey,
                                           const QVariant &value)
{
    return SetDeviceConfigRequest(szFamily, szDeviceId, AttributeItem::NestedItems_t(), szItemKey, value);
}

// A command goes straight to the controller and is not handed to the request tracker. True says
// only that the family has a controller.
bool ReceiverStore::SendDeviceCommandRequest(const QString &szFamily, const QString &szDeviceId,
                                             const AttributeItem::NestedItems_t &nestedItems,
                                             const QString &szCommandKey, const QVariant &payload)
{
    const auto pController = ControllerOf(szFamily);
    if (!pController)
        return false;
    pController->RequestSendCommand(szDeviceId, nestedItems, szCommandKey, payload);
    return true;
}

bool ReceiverStore::SendDeviceCommandRequest(const QString &szFamily, const QString &szDeviceId,
                                             const QString &szCommandKey, const QVariant &payload)
{
    return SendDeviceCommandRequest(szFamily, szDeviceId, AttributeItem::NestedItems_t(), szCommandKey, payload);
}

// The rate is a setting of the channel, so it is requested once for each channel in the tree: a
// receiver with channels 1 and 2 gets two requests. Without a tree or channels none is sent, and
// the result is still true.
bool ReceiverStore::SetMeteringRateRequest(const QString &szFamily, const QString &szUuid, unsigned int rate)
{
    const auto pController = ControllerOf(szFamily);
    if (!pController)
        return false;
    const QString &szChannels = ReceiverDevice::Attributes::Item::DeviceItem::s_sChannels;
    const auto pTree = pController->GetAttributes(szUuid);
    const QStringList channelIds = pTree ? pTree->GetIdsList(szChannels) : QStringList();
    for (const QString &szChannel : channelIds)
    {
        pController->RequestSetConfig(szUuid, {{szChannels, szChannel}},
                                      ReceiverDevice::Attributes::Item::ChannelItem::s_sMeterRate,
                                      QVariant::fromValue(rate));
    }
    return true;
}

bool ReceiverStore::SetMeteringRateRequest(const QString &szFamily, unsigned int rate)
{
    const auto pController = ControllerOf(szFamily);
    if (!pController)
        return false;
    bool bAll = true;
    // The call stands to the left of && so that each receiver is asked even after one has returned
    // false.
    for (const QString &szUuid : pController->GetDeviceIds())
        bAll = SetMeteringRateRequest(szFamily, szUuid, rate) && bAll;
    return bAll;
}

// Picks the setting that belongs to the family and sends its present value to the channels of the
// one new receiver; a family without a rate setting gets nothing.
void ReceiverStore::SendMeteringRateOnAdded(const QString &szFamily, const QString &szDeviceUuid)
{
    QString szRateKey;
    if (szFamily == s_szAxientFamily)
        szRateKey = Attributes::Item::s_szAxientMeteringRate;
    else if (szFamily == s_szEm373xFamily)
        szRateKey = Attributes::Item::s_szEm373xMeteringRate;
    if (szRateKey.isEmpty() || !m_controllers.contains(szFamily))
        return;
    const QVariant rate = m_pStoreAttributes->GetValue(szRateKey);
    // A null value would become a rate of 0 through toUInt, so it is not sent.
    if (!rate.isNull())
        SetMeteringRateRequest(szFamily, szDeviceUuid, rate.toUInt());
}

// Each branch reads all its fields and returns if one is missing, so no request goes out half
// filled. Families of the transmitter store are turned away here, before ControllerOf would warn
// about them.
void ReceiverStore::OnDispatched(const QString &type, const QJSValue &message)
{
    if (type == AppActionTypes::SetDeviceConfigRequest)
    {
        const auto family = ActionMessage::Text(message, s_szMessageFamily);
        const auto deviceId = ActionMessage::Text(message, s_szMessageDeviceId);
        const auto nestedItems = ActionMessage::NestedItems(message);
        const auto itemKey = ActionMessage::Text(message, s_szMessageItemKey);
        const auto value = ActionMessage::Variant(message, s_szMessageValue);
        if (!family || !deviceId || !nestedItems || !itemKey || !value || IsTransmitterStoreFamily(*family))
            return;
        SetDeviceConfigRequest(*family, *deviceId, *nestedItems, *itemKey, *value);
    }
    else if (type == AppActionTypes::SendDeviceCommandRequest)
    {
        const auto family = ActionMessage::Text(message, s_szMessageFamily);
        const auto deviceId = ActionMessage::Text(message, s_szMessageDeviceId);
        const auto nestedItems = ActionMessage::NestedItems(message);
        const auto commandKey = ActionMessage::Text(message, s_szMessageCommandKey);
        const auto payload = ActionMessage::Variant(message, s_szMessagePayload);
        if (!family || !deviceId || !nestedItems || !commandKey || !payload || IsTransmitterStoreFamily(*family))
            return;
        SendDeviceCommandRequest(*family, *deviceId, *nestedItems, *commandKey, *payload);
    }
    else if (type == AppActionTypes::SetStoreConfigRequest)
    {
        const auto storeId = ActionMessage::Text(message, s_szMessageStoreId);
        const auto item = ActionMessage::Text(message, s_szMessageItem);
        const auto value = ActionMessage::Variant(message, s_szMessageValue);
        if (!storeId || *storeId != GetId() || !item || !value)
            return;
        // For a metering rate this is only the first half: once the attribute has changed,
        // OnStoreAttributeUpdated sends the new rate to the receivers.
        RequestSetConfig(*item, *value);
    }
}

// After the base has done its part, a changed rate goes to the receivers of its own family.
// Changing "em373xMeteringRate" to 50 requests 50 for the channels of that family and leaves the
// other one alone; other settings are passed over.
void ReceiverStore::OnStoreAttributeUpdated(const QString &sDeviceId,
                                            const AttributeItem::ItemViewList_t &subItemMapViewList)
{
    Store::OnStoreAttributeUpdated(sDeviceId, subItemMapViewList);
    for (const auto &change : subItemMapViewList)
    {
        QString szFamily;
        if (change.sItem == Attributes::Item::s_szAxientMeteringRate)
            szFamily = s_szAxientFamily;
        else if (change.sItem == Attributes::Item::s_szEm373xMeteringRate)
            szFamily = s_szEm373xFamily;
        else
            continue;
        bool bOk = false;
        // The change carries the leaf's whole sub-item map, with the number under "value". A
        // missing or non-numeric entry leaves bOk false; without that check it would be sent as
        // rate 0.
        const unsigned int rate = change.value.toMap().value(s_szValue).toUInt(&bOk);
        if (bOk)
            SetMeteringRateRequest(szFamily, rate);
    }
}

void ReceiverStore::SetLiveReadingMonitor(LiveReadingMonitor *pMonitor)
{
    // Kept for the slots that note a receiver as heard or forget it; it may be null, so each of
    // them checks it.
    m_pReadingMonitor = pMonitor;
    // A channel's meters come from its receiver, at the metering rate its row holds (in
    // milliseconds in both families); the shorter family default while it holds none.
    m_pChannelVault->SetReadingMonitor(pMonitor,
                                       {ReceiverDevice::Attributes::Item::ChannelItem::s_sDeviceUuid,
                                        ReceiverDevice::Attributes::Item::ChannelItem::s_sMeterRate,
                                        int(std::min(s_nDefaultAxientMeteringRate, s_nDefaultEm373xMeteringRate))});
}

void ReceiverStore::OnReceiverDeviceAdded(const QString &szFamily, const QString &szDeviceUuid)
{
    if (m_pReadingMonitor)
        m_pReadingMonitor->NoteHeard(szDeviceUuid);
    // The rows are made before the rate is requested, so the reports that follow the request find
    // rows to update.
    UpdateConnectedModelOnRxDeviceAdded(szFamily, szDeviceUuid);
    SendMeteringRateOnAdded(szFamily, szDeviceUuid);
}

// Builds the rows from the tree as it stands now: receiver "X1" with channels 1 and 2 gives the
// unit row "X1" and the channel rows "X1|1" and "X1|2". Without a tree nothing is added.
void ReceiverStore::UpdateConnectedModelOnRxDeviceAdded(const QString &szFamily, const QString &szDeviceUuid)
{
    const auto pController = ControllerOf(szFamily);
    if (!pController)
        return;
    const auto pTree = pController->GetAttributes(szDeviceUuid);
    if (!pTree)
        return;
    const QString &szChannels = ReceiverDevice::Attributes::Item::DeviceItem::s_sChannels;

    QVariantMap unitRow = pTree->GetMap();
    // Channel reports go to the channel model alone, so a copy of the channels in the unit row
    // would go stale.
    unitRow.remove(szChannels);
    unitRow.insert(s_szModelUuid, szDeviceUuid);
    m_pUnitModel->append(unitRow);

    const auto pChannelList = pTree->GetMapList(szChannels);
    if (!pChannelList)
        return;
    for (const QString &szChannel : pChannelList->GetIdsList())
    {
        const auto pChannel = pChannelList->GetNestedMap(szChannel);
        if (!pChannel)
            continue;
        QVariantMap channelRow = pChannel->Convert().toMap();
        channelRow.insert(s_szModelUuid, GetChannelId(szDeviceUuid, szChannel));
        m_pChannelModel->append(channelRow);
    }
}

void ReceiverStore::OnReceiverDeviceRemoved(const QString &szFamily, const QString &szDeviceUuid)
{
    // The rows go first: a reading forgotten is no longer judged, and is never shown current while
    // its row still stands.
    UpdateConnectedModelOnRxDeviceRemoved(szFamily, szDeviceUuid);
    if (m_pReadingMonitor)
        m_pReadingMonitor->Forget(szDeviceUuid);
}

// Returns true only if each entry is a config leaf of the receiver or of a channel and its value
// equals what the row shows. With 100 in the row, a request for 50 that is merely recorded leaves
// the value at 100 and counts as bookkeeping; a report of 50 does not. It must run before the rows
// take the report, or the comparison would be with the report itself.
bool ReceiverStore::IsRequestBookkeeping(const QString &szDeviceUuid,
                                         const AttributeItem::ItemViewList_t &subItemMapViewList) const
{
    // Without this check the loop would have nothing to examine and an empty report would pass as
    // bookkeeping.
    if (subItemMapViewList.isEmpty())
        return false;
    using SubItem = MapAttributeItem::Item::SubItem;
    for (const auto &view : subItemMapViewList)
    {
        // Meter readings are status leaves: the first one settles it.
        if (view.nestedItems.size() > 1)
            return false;
        const QVariantMap leaf = view.value.toMap();
        if (leaf.value(SubItem::sAttributeType).toString() != MapAttributeItem::Item::AttributeType::sConfig)
            return false;
        const QVariantMap rowLeaf = ReportedLeaf(szDeviceUuid, view.nestedItems, view.sItem);
        // A leaf that the rows do not hold cannot be compared, so it counts as a word from the
        // receiver.
        if (rowLeaf.isEmpty() || rowLeaf.value(SubItem::sValue) != leaf.value(SubItem::sValue))
            return false;
    }
    return true;
}

void ReceiverStore::UpdateConnectedModelOnRxDeviceRemoved(const QString &szFamily, const QString &szDeviceUuid)
{
    Q_UNUSED(szFamily);
    Utils::RemoveFromModel(m_pUnitModel, szDeviceUuid);

    // Only the receiver's own channel rows: the bare id would also match "X10|1" for "X1".
    const QString szPrefix = szDeviceUuid + s_szChannelRowSeparator;
    // The ids are collected first and removed afterwards, since removing inside the index loop
    // would shift the rows and skip some.
    QStringList rowIds;
    for (int i = 0; i < m_pChannelModel->count(); ++i)
    {
        const QString szRowId = m_pChannelModel->get(i).value(s_szModelUuid).toString();
        if (szRowId.startsWith(szPrefix))
            rowIds.append(szRowId);
    }
    for (const QString &szRowId : std::as_const(rowIds))
        Utils::RemoveFromModel(m_pChannelModel, szRowId);
}

// An empty result stands for a missing row as well as for a list the row does not hold; the report
// handler then turns to the tree.
QVariantList ReceiverStore::ChannelListOfRow(const QString &szRowId, const QString &szList) const
{
    const int row = m_pChannelModel->indexOf(s_szModelUuid, szRowId);
    if (row < 0)
        return {};
    return m_pChannelModel->get(row).value(szList).toList();
}

// Sorts one report into changes for the unit row and the channel rows, rebuilds the lists it
// touches, and writes each affected row once. The order matters: a receiver that has gone drops
// out first, the monitor's check compares the report with rows that still hold the old values, and
// the tracker is told last.
void ReceiverStore::OnReceiverAttributeUpdated(const QString &szFamily, const QString &szDeviceUuid,
                                               const AttributeItem::ItemViewList_t &subItemMapViewList)
{
    const auto pController = ControllerOf(szFamily);
    if (!pController)
        return;
    // A receiver that loses its link writes its last state ("connected" and each channel's
    // "active" false) and reports its disconnection at once. That report reaches the controller
    // through two posted hops (the device relays its tree's reports from its event loop, the
    // controller's connection is queued), the disconnection through one, so the rows are gone
    // when it arrives. It has nothing left to show.
    if (!pController->HasDevice(szDeviceUuid))
    {
        qDebug().noquote().nospace() << s_szReportOfRemovedReceiver << ": " << szFamily << ": " << szDeviceUuid;
        return;
    }
    // Every report of the receiver counts, an empty one too: a receiver whose meters read the same
    // as before reports that it sent them. The tree's own work on a request (recorded, met at once,
    // expired) is no word of the receiver's and leaves a silent receiver's readings as they are.
    if (m_pReadingMonitor && !IsRequestBookkeeping(szDeviceUuid, subItemMapViewList))
        m_pReadingMonitor->NoteHeard(szDeviceUuid);
    // By now an empty report has been counted by the monitor, and it has no row to change.
    if (subItemMapViewList.isEmpty())
        return;
    const auto pTree = pController->GetAttributes(szDeviceUuid);
    if (!pTree)
        return;
    const QString &szChannels = ReceiverDevice::Attributes::Item::DeviceItem::s_sChannels;

    // The report sorted: root entries for the unit row; per channel, its own leaves and, per list
    // ("antennas", "slots"), the reported leaves of each of its nested maps in report order.
    using NestedLeaves_t = QList<std::pair<QString, QVariant>>;
    // Collects what a report says about one list of one channel: the leaves by the id of their
    // nested map, and the number of entries, which sets how many warnings are given if the list
    // has gone.
    struct ChannelList_t
    {
        QMap<QString, NestedLeaves_t> leavesById;
        int nEntries = 0;
        /// An entry deeper than a leaf of the list's own maps: the list is read from the tree.
        bool bReadWhole = false;
    };
    AttributeItem::ItemViewList_t unitItems;
    QMap<QString, AttributeItem::ItemViewList_t> channelItems;
    QMap<QString, QMap<QString, ChannelList_t>> channelLists;
    // The length of the path decides the target. No step goes to the unit row; {"channels", "1"}
    // goes to channel 1's own leaves; a second step {"antennas", "2"} goes to leavesById["2"] of
    // that channel's antennas; anything longer marks the list to be read whole.
    for (const auto &entry : subItemMapViewList)
    {
        if (entry.nestedItems.isEmpty())
        {
            unitItems.append(entry);
            continue;
        }
        const auto &channelPair = entry.nestedItems.first();
        // Only channels have rows of their own, so entries under another root list are left out.
        if (channelPair.first != szChannels)
            continue;
        if (entry.nestedItems.size() == 1)
        {
            // The path is dropped because the leaf is a top-level item within the channel row.
            channelItems[channelPair.second].append(AttributeItem::ItemView_t(entry.sItem, entry.value));
            continue;
        }
        ChannelList_t &list = channelLists[channelPair.second][entry.nestedItems.at(1).first];
        ++list.nEntries;
        if (entry.nestedItems.size() == 2)
            list.leavesById[entry.nestedItems.at(1).second].append({entry.sItem, entry.value});
        else
            list.bReadWhole = true;
    }

    // An antenna or slot leaf gives the channel row that whole list as the tree holds it now. The
    // list starts as the row holds it and takes each reported leaf (its whole sub-item map after
    // the change), which is the tree's current list without serialising every antenna again for
    // each meter reading; a list the row does not hold in the tree's shape is read from the tree.
    const auto pChannelList = pTree->GetMapList(szChannels);
    for (auto itChannel = channelLists.cbegin(); itChannel != channelLists.cend(); ++itChannel)
    {
        const QString &szChannel = itChannel.key();
        const auto pChannel = pChannelList ? pChannelList->GetNestedMap(szChannel) : nullptr;
        for (auto itList = itChannel->cbegin(); itList != itChannel->cend(); ++itList)
        {
            const auto pList = pChannel ? pChannel->GetMapList(itList.key()) : nullptr;
            if (!pList)
            {
                // Stale entries (their channel or list has gone) are dropped alone, each with the
                // warning; the rest of the report still counts.
                for (int i = 0; i < itList->nEntries; ++i)
                    qWarning() << s_szAttributeNotFound;
                continue;
            }
            // The position of an id in this list is used below as the index into the row's list,
            // so both must have the same order; the id check in the loop tests that for each map
            // it changes.
            const QStringList treeIds = pList->GetIdsList();
            QVariantList value;
            if (!itList->bReadWhole)
            {
                value = ChannelListOfRow(GetChannelId(szDeviceUuid, szChannel), itList.key());
                // A different count means that nested maps have come or gone, so the row's copy no
                // longer fits. From here on an empty value marks a copy that cannot be used: it
                // stops the loop and leads to the full read.
                if (value.size() != treeIds.size())
                    value.clear();
                for (auto itMap = itList->leavesById.cbegin(); itMap != itList->leavesById.cend() && !value.isEmpty();
                     ++itMap)
                {
                    const qsizetype index = treeIds.indexOf(itMap.key());
                    QVariantMap nestedMap = index < 0 ? QVariantMap() : value.at(index).toMap();
                    // The map found at that position must carry the expected id. If the tree has
                    // ids 1, 2 and the row holds 2, 1, the counts agree, but the entry for 1 meets
                    // a map with id 2 and the copy is given up. An id unknown to the tree has
                    // index -1 and gets an empty map, which is not indexed into the list.
                    if (nestedMap.value(s_szIdItem).toMap().value(s_szValue).toString() != itMap.key())
                    {
                        value.clear();
                        break;
                    }
                    // The leaves stand in report order, so when one item is reported twice the
                    // later value stays.
                    for (const auto &[szItem, leaf] : *itMap)
                        nestedMap.insert(szItem, leaf);
                    // The nested map is a copy, so it has to be put back into the list.
                    value[index] = nestedMap;
                }
            }
            // Reads the list from the tree after a deeper entry or when the row's copy did not
            // fit. If the tree's list is empty as well, the empty value is already right.
            if (value.isEmpty() && !treeIds.isEmpty())
                value = pList->Convert().toList();
            // The whole list becomes one item of the channel row, under its own name such as
            // "antennas", next to the channel's own leaves.
            channelItems[szChannel].append(AttributeItem::ItemView_t(itList.key(), value));
        }
    }

    if (!unitItems.isEmpty())
        Utils::SetModelValue(m_pUnitModel, szDeviceUuid, unitItems);
    // The leaves and lists of a channel are written in one call. A row that cannot be updated gets
    // a warning, and the remaining channels are still written.
    for (auto it = channelItems.cbegin(); it != channelItems.cend(); ++it)
    {
        const QString szRowId = GetChannelId(szDeviceUuid, it.key());
        if (!Utils::SetModelValue(m_pChannelModel, szRowId, it.value()))
            qWarning() << s_szRowUpdateFailed << ": " << szRowId;
    }
    // A request ends only once the views show what the receiver reported.
    if (m_pRequestTracker)
        m_pRequestTracker->Shown(szDeviceUuid, subItemMapViewList);
}
} // namespace K7V
