/*
 * Joins a gateway controller and a transmitter controller: it keeps a list row per device for QML,
 * relays payloads between the two, and routes requests to the controller of the named family.
 * Actions arrive in OnDispatched and leave as controller requests, store settings or log starts
 * and stops. Device reports come back through the attribute slots into UpdateRow, which gathers
 * them per device until a shared timer writes the rows. A request to a transmitter group first
 * passes a gate that also drives the broadcast countdown kept in the store's status leaves.
 * Heartbeat logs and RSSI list watches hang on the same transmitter reports.
 */
#include "TransmitterStore.h"

#include "ActionMessage.h"
#include "AppActionTypes.h"
#include "ControllerFactory.h"
#include "GatewayDevice.h"
#include "MapAttributeItem.h"
#include "MapListAttributeItem.h"
#include "MivoTransmitterController.h"
#include "MivoTransmitterDevice.h"
#include "TransmitterDevice.h"
#include "UtilsFile.h"
#include "UtilsJson.h"
#include "UtilsModel.h"

#include <QDateTime>
#include <QDebug>
#include <QJSEngine>
#include <QSet>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <utility>

namespace K7V
{
namespace
{
const QString s_szStoreId = QStringLiteral("transmitterStore");
constexpr int s_nStoreVersion = 1;
constexpr unsigned int s_nScannerPeriodMs = 3000;
constexpr unsigned int s_nMaxLinkId = 65534;
// In seconds, since the countdown takes one off per one-second tick. The default has to lie
// between the minimum and maximum below, which are set as the limits of the setting.
constexpr unsigned int s_nDefaultBroadcastExpireTime = 10;
constexpr unsigned int s_nMinBroadcastExpireTime = 5;
constexpr unsigned int s_nMaxBroadcastExpireTime = 30;
/// Released live objects each vault keeps for re-use.
constexpr int s_nGatewaySpares = 32;
constexpr int s_nTransmitterSpares = 64;

const QString s_szGatewayFamily = QStringLiteral("mivoGateway");
const QString s_szTransmitterFamily = QStringLiteral("mivoTransmitter");

const QString s_szRssiWatchWithoutWatcher = QStringLiteral("RSSI list watch without a watcher, transmitter");
const QString s_szFailedToUpdate = QStringLiteral("Failed to update transmitter in model with device ID: ");
const QString s_szFailedToFindAttribute = QStringLiteral("Failed to find requested attribute: ");
const QString s_szCannotStopBroadcast =
    QStringLiteral("Can not stop MIVO broadcast. Ensure all gateway devices are running the latest firmware.");
const QString s_szNoGatewayForBroadcast = QStringLiteral("Unable to send broadcast command. Please connect a gateway.");
const QString s_szCannotSetExpireTime = QStringLiteral("Unable to set broadcast expire time");
const QString s_szCannotBroadcastItem = QStringLiteral("Unable to broadcast item to a transmitter group");
const QString s_szNoController = QStringLiteral("Transmitter store has no device controller for family");
const QString s_szLogNotLocalFile = QStringLiteral("Heartbeat log refused: not a local file");
const QString s_szLogUnknownTransmitter = QStringLiteral("Heartbeat log refused: unknown transmitter");
const QString s_szLogOpenFailed = QStringLiteral("Unable to open heartbeat log file");
const QString s_szLogNotStarted = QStringLiteral("The heartbeat log was not started");

// 900000 ms; LocalTimeText keeps one UTC offset for each span of this length.
constexpr qint64 s_nQuarterHourMs = 15 * 60 * 1000;

const QString s_szStoreIdKey = QStringLiteral("szStoreId");
const QString s_szItemKey = QStringLiteral("szItem");
const QString s_szValueKey = QStringLiteral("value");
const QString s_szFamilyKey = QStringLiteral("szFamily");
const QString s_szDeviceIdKey = QStringLiteral("szDeviceId");
const QString s_szItemKeyKey = QStringLiteral("szItemKey");
const QString s_szCommandKeyKey = QStringLiteral("szCommandKey");
const QString s_szPayloadKey = QStringLiteral("payload");
const QString s_szFileUrlKey = QStringLiteral("szfileUrlString");
const QString s_szNewValueKey = QStringLiteral("fNewValue");

using TxItem = K7V::TransmitterDevice::Attributes::Item;
// A transmitter's heartbeat interval while it has reported none: the one it leaves the factory with.
constexpr int s_nDefaultHeartbeatIntervalMs = 1500;
using MivoTxController = K7V::Mivo::TransmitterController;

/// A device id that names a transmitter group or every transmitter. An id that is not an unsigned
/// decimal number or does not fit 16 bits is no group address (the controller reads it alike).
bool IsGroupAddress(const QString &szDeviceId)
{
    bool bOk = false;
    const uint value = szDeviceId.toUInt(&bOk);
    // The range test must come before the cast: "70000" would otherwise shrink to 4464 and could
    // be taken for another address. Text such as "abc" is already stopped by bOk.
    return bOk && value <= 0xFFFF && Mivo::TransmitterDevice::IsBroadcastGroupId(static_cast<quint16>(value));
}
} // namespace

const QString TransmitterStore::Attributes::Item::s_szLinkId = QStringLiteral("linkId");
const QString TransmitterStore::Attributes::Item::s_szMivoBroadcastExpireTime =
    QStringLiteral("mivoBroadcastExpireTime");
const QString TransmitterStore::Attributes::Item::s_szMivoBroadcastCountdown = QStringLiteral("mivoBroadcastCountdown");
const QString TransmitterStore::Attributes::Item::s_szMivoActiveBroadcastAddress =
    QStringLiteral("mivoActiveBroadcastAddress");
const QString TransmitterStore::Attributes::Item::s_szMivoActiveBroadcastItem =
    QStringLiteral("mivoActiveBroadcastItem");
const QString TransmitterStore::Attributes::Item::s_szMivoActiveBroadcastValue =
    QStringLiteral("mivoActiveBroadcastValue");
const QString TransmitterStore::Attributes::Item::s_szMivoBroadcastCanStop = QStringLiteral("mivoBroadcastCanStop");
const QString TransmitterStore::Attributes::Item::s_szMivoBroadcastAvailable = QStringLiteral("mivoBroadcastAvailable");

// A row entry the store adds itself when a transmitter's row is made;
// OnTransmitterSelectionToggled changes it later.
const QString TransmitterStore::s_szRowSelected = QStringLiteral("rowSelected");
// In milliseconds. The constructor copies it into the row timer, and 0 makes UpdateRow write each
// report at once instead of gathering them.
int TransmitterStore::s_nRowUpdateStepMs = 250;

// The attribute keys are written out: the device library's key constants may not be initialised yet
// when this table is.
const QList<TransmitterStore::HeartBeatLogItemInfo_t> TransmitterStore::s_xHeartbeatLogInfoList = {
    {QStringLiteral("lastHeartbeat"), QStringLiteral("Time")},
    {QStringLiteral("batteryVoltage"), QStringLiteral("Voltage (mV)")},
    {QStringLiteral("powerMode"), QStringLiteral("Power Mode")},
    {QStringLiteral("lastRssi"), QStringLiteral("Txr RSSI")},
    {QStringLiteral("maxRssi"), QStringLiteral("Gwy RSSI")},
    {QStringLiteral("batteryStateOfCharge"), QStringLiteral("State of Charge")},
    {QStringLiteral("batteryAverageCurrent"), QStringLiteral("Avg Current")},
    {QStringLiteral("batteryAveragePower"), QStringLiteral("Avg Power")},
    {QStringLiteral("batteryDesignedCapacity"), QStringLiteral("Design Cap")},
    {QStringLiteral("batteryFullAvailableCapacity"), QStringLiteral("Full Charge Cap")},
    {QStringLiteral("batteryRemainingCapacity"), QStringLiteral("Remaining Cap")},
    {QStringLiteral("mcuTemperature"), QStringLiteral("MCU Temperature")},
    {QStringLiteral("batteryTemperature"), QStringLiteral("Battery Temperature")},
};
const QByteArray TransmitterStore::s_szHeartbeatLogSeparator = QByteArrayLiteral(",");
const QByteArray TransmitterStore::s_szHeartbeatLogNewLine = QByteArrayLiteral("\n");

TransmitterStore::TransmitterStore(QObject *parent, Clock::Ptr_t pClock)
    : Store(s_szStoreId, s_nStoreVersion, parent), m_pConnectedTransmitters(new QSListModel(s_szModelUuid, this)),
      m_pConnectedGateways(new QSListModel(s_szModelUuid, this)),
      m_pGatewayController(ControllerFactory::Create(s_szGatewayFamily)),
      m_pTransmitterController(ControllerFactory::Create(s_szTransmitterFamily))
{
    m_pClock = pClock ? pClock : Clock::System();
    // The timer has to exist before Init below, because Init calls Clean, and Clean stops it.
    m_pBroadcastCountdownTimer = m_pClock->CreateTimer(1000, this);
    // A missing controller is not fatal. Its connections are skipped further down, and requests
    // for its family are turned away with false.
    if (!m_pGatewayController)
        qWarning() << s_szNoController << ": " << s_szGatewayFamily;
    if (!m_pTransmitterController)
        qWarning() << s_szNoController << ": " << s_szTransmitterFamily;

    // The attribute names come from a default tree built for an empty id, so the vault can be set
    // up before any transmitter has been found.
    m_pTransmitterLiveDataVault =
        new UiModelObjectVault(m_pConnectedTransmitters,
                               TransmitterDevice::GetDefaultAttributesMap(QString())->GetMap().keys(), s_szModelUuid);
    m_pGatewayLiveDataVault = new UiModelObjectVault(
        m_pConnectedGateways, GatewayDevice::GetDefaultAttributesMap(QString())->GetMap().keys(), s_szModelUuid);
    // A channel strip follows its transmitter's best gateway, which changes all the time among a
    // few; a list of transmitters scrolled to and fro shows the same rows again.
    m_pGatewayLiveDataVault->SetSpareLimit(s_nGatewaySpares);
    m_pTransmitterLiveDataVault->SetSpareLimit(s_nTransmitterSpares);
    for (QObject *pObject :
         {static_cast<QObject *>(m_pConnectedTransmitters), static_cast<QObject *>(m_pTransmitterLiveDataVault),
          static_cast<QObject *>(m_pConnectedGateways), static_cast<QObject *>(m_pGatewayLiveDataVault)})
        QJSEngine::setObjectOwnership(pObject, QJSEngine::CppOwnership);

    // Must follow the creation of the controllers, since CreateStoreAttributes asks the gateway
    // controller which gateways are there to fill in the first broadcast status.
    Init();

    if (DeviceController *pGateways = m_pGatewayController.data())
    {
        // This connection and the next two are all queued, so a gateway's addition, reports and
        // removal are handled from the event loop in the order the controller emitted them.
        connect(pGateways, &DeviceController::DeviceAdded, this, &TransmitterStore::OnMivoGatewayDeviceAdded,
                Qt::QueuedConnection);
        connect(pGateways, &DeviceController::DeviceRemoved, this, &TransmitterStore::OnMivoGatewayDeviceRemoved,
                Qt::QueuedConnection);
        connect(pGateways, &DeviceController::AttributesUpdated, this, &TransmitterStore::OnMivoGatewayAttributeUpdated,
                Qt::QueuedConnection);
        // Relays come at thousands a second and the controller already hands them over from an event
        // of its own, in a batch: on one thread each passes straight on to the transmitters, without
        // another posted event per relay. Relays touch no row of the store, so they may overtake the
        // queued reports.
        connect(pGateways, &DeviceController::DevicePayloadAvailable, this,
                &TransmitterStore::OnMivoDataPacketFromGatewayAvailable, Qt::AutoConnection);
    }
    if (DeviceController *pTransmitters = m_pTransmitterController.data())
    {
        // Reports come a few thousand a second, and the controller hands them over from an event of
        // its own, merged per transmitter: on one thread each goes straight into the store, without
        // another posted event per report. A transmitter's addition and removal go straight in as
        // well, so its row is there when its first report comes, which may be merged into a hand-over
        // posted before the transmitter was added, and its last report reaches the row before it
        // goes: the store takes a transmitter's news in the order the controller gives them.
        connect(pTransmitters, &DeviceController::DeviceAdded, this, &TransmitterStore::OnMivoTransmitterDeviceAdded,
                Qt::AutoConnection);
        connect(pTransmitters, &DeviceController::DeviceRemoved, this,
                &TransmitterStore::OnMivoTransmitterDeviceRemoved, Qt::AutoConnection);
        connect(pTransmitters, &DeviceController::AttributesUpdated, this,
                &TransmitterStore::OnMivoTransmitterAttributeUpdated, Qt::AutoConnection);
        // Queued, unlike the relay in the other direction. If both ran directly, a gateway's
        // payload handed to the transmitter controller could bring a new payload back into the
        // gateway controller within the same chain of calls.
        connect(pTransmitters, &DeviceController::DevicePayloadAvailable, this,
                &TransmitterStore::OnMivoDataPacketFromTransmitterAvailable, Qt::QueuedConnection);
    }

    // The store listens to its own broadcast signals directly, so the status leaves and the
    // countdown are already up to date when the emit returns.
    connect(this, &TransmitterStore::mivoBroadcastEnabled, this, &TransmitterStore::OnMivoBroadcastEnabled,
            Qt::DirectConnection);
    connect(this, &TransmitterStore::mivoBroadcastDisabled, this, &TransmitterStore::OnMivoBroadcastDisabled,
            Qt::DirectConnection);
    // Single shot: the first report queued in a step starts it, and it rests while no device
    // reports anything.
    m_rowUpdateTimer.setSingleShot(true);
    m_rowUpdateTimer.setInterval(s_nRowUpdateStepMs);
    connect(&m_rowUpdateTimer, &QTimer::timeout, this, &TransmitterStore::WritePendingRows);
    // A coarse timer may fire 5 % early, which over a 30 s broadcast would end the countdown
    // more than a second before the gateways end the broadcast.
    m_pBroadcastCountdownTimer->SetTimerType(Qt::PreciseTimer);
    connect(m_pBroadcastCountdownTimer, &ClockTimer::Timeout, this, &TransmitterStore::UpdateMivoBroadcastCountdown,
            Qt::DirectConnection);

    // The scanner starts last, once the connections and the models are in place, so that the first
    // gateways it finds are not missed.
    if (m_pGatewayController)
    {
        m_pGatewayController->SetScannerPeriod(s_nScannerPeriodMs);
        m_pGatewayController->StartScanner();
    }
}

TransmitterStore::~TransmitterStore()
{
    m_pBroadcastCountdownTimer->Stop();
    // Closes every open log.
    m_heartbeatLogs.clear();
    // The controllers are disconnected before they are released, so that nothing they emit while
    // going down can call a slot of a store that is being destroyed.
    if (m_pGatewayController)
        m_pGatewayController->disconnect(this);
    if (m_pTransmitterController)
        m_pTransmitterController->disconnect(this);
    m_pGatewayController.reset();
    m_pTransmitterController.reset();
}

QString TransmitterStore::GetId() const
{
    return s_szStoreId;
}

int TransmitterStore::GetVersion() const
{
    return s_nStoreVersion;
}

QSListModel *TransmitterStore::GetTxConnectedModel() const
{
    return m_pConnectedTransmitters;
}

UiModelObjectVault *TransmitterStore::GetTxLiveDataVault() const
{
    return m_pTransmitterLiveDataVault;
}

QSListModel *TransmitterStore::GetConnectedGatewayModel() const
{
    return m_pConnectedGateways;
}

UiModelObjectVault *TransmitterStore::GetGatewayLiveDataVault() const
{
    return m_pGatewayLiveDataVault;
}

void TransmitterStore::CreateStoreAttributes()
{
    using Item = Attributes::Item;
    using Type = AttributeItem::ValueType_e;
    using SubItem = MapAttributeItem::Item::SubItem;
    StoreAttributes &tree = *m_pStoreAttributes;
    tree.AddConfig(Item::s_szLinkId, Type::UnsignedInteger, 0u);
    tree.SetSubItemValue(Item::s_szLinkId, SubItem::sValueMax, s_nMaxLinkId);
    tree.AddConfig(Item::s_szMivoBroadcastExpireTime, Type::UnsignedInteger, s_nDefaultBroadcastExpireTime);
    tree.SetSubItemValue(Item::s_szMivoBroadcastExpireTime, SubItem::sValueMin, s_nMinBroadcastExpireTime);
    tree.SetSubItemValue(Item::s_szMivoBroadcastExpireTime, SubItem::sValueMax, s_nMaxBroadcastExpireTime);
    // The countdown starts without a value, which is how IsMivoBroadcastActive tells that no
    // broadcast is running.
    tree.AddStatus(Item::s_szMivoBroadcastCountdown, Type::UnsignedInteger);
    tree.AddStatus(Item::s_szMivoActiveBroadcastAddress, Type::String);
    tree.AddStatus(Item::s_szMivoActiveBroadcastItem, Type::String);
    // A broadcast value is kept as it was requested, and its type depends on the item being
    // broadcast, so this leaf takes any type.
    tree.AddStatus(Item::s_szMivoActiveBroadcastValue, Type::Variant);
    // Init runs again on each Rehydrate, when gateways may already be connected. These two leaves
    // therefore start from the gateways known now and not from a fixed false.
    tree.AddStatus(Item::s_szMivoBroadcastCanStop, Type::Boolean, IsMivoBroadcastStopSupported());
    tree.AddStatus(Item::s_szMivoBroadcastAvailable, Type::Boolean, IsMivoBroadcastAvailable());
}

QVariant TransmitterStore::GetStoreValue(const QString &szItem) const
{
    // Between cleaning and re-creation the tree is empty; that reads as no value.
    return m_pStoreAttributes->Contains(szItem) ? m_pStoreAttributes->GetValue(szItem) : QVariant();
}

QVariant TransmitterStore::Dehydrate() const
{
    // The saved form holds the two settings and the store's id and version only.
    QVariantMap saved = Store::Dehydrate().toMap();
    saved.remove(MapAttributeItem::Item::sId);
    // Wrapped under the store id, giving {"transmitterStore": {...}}; Rehydrate takes the same
    // layer off again with SavedPart before the base class reads the rest.
    return QVariantMap{{s_szStoreId, saved}};
}

bool TransmitterStore::Rehydrate(const QVariant &data)
{
    return Store::Rehydrate(Utils::SavedPart(data, s_szStoreId));
}

void TransmitterStore::Clean()
{
    // This has to happen before Store::Clean, which removes the leaf that holds the group address.
    // The stop is sent as an ordinary request, so PassBroadcastGate may still refuse it when a
    // gateway does not support stopping.
    if (IsMivoBroadcastActive())
    {
        const QVariant address = GetStoreValue(Attributes::Item::s_szMivoActiveBroadcastAddress);
        if (address.isValid() && !address.isNull())
            SetDeviceConfigRequest(s_szTransmitterFamily, address.toString(), MivoTxController::Item::sStopBroadcast,
                                   QVariant());
    }
    // Whether or not the stop could be sent, the recreated attributes start without a broadcast.
    m_pBroadcastCountdownTimer->Stop();
    Store::Clean();
}

void TransmitterStore::OnDispatched(const QString &type, const QJSValue &message)
{
    using namespace ActionMessage;
    if (type == AppActionTypes::SetDeviceConfigRequest)
    {
        const auto family = StrictText(message, s_szFamilyKey);
        const auto deviceId = StrictText(message, s_szDeviceIdKey);
        const auto itemKey = StrictText(message, s_szItemKeyKey);
        if (!family || !deviceId || !itemKey)
            return;
        // The value is optional and becomes a null QVariant when absent, because some items, such
        // as the stop of a broadcast, carry none.
        SetDeviceConfigRequest(*family, *deviceId, *itemKey, Variant(message, s_szValueKey).value_or(QVariant()));
    }
    else if (type == AppActionTypes::SetStoreConfigRequest)
    {
        const auto storeId = Text(message, s_szStoreIdKey);
        // Each store receives this action, so one that names another store is left alone without a
        // warning.
        if (!storeId || *storeId != GetId())
            return;
        const auto item = Text(message, s_szItemKey);
        const auto value = Variant(message, s_szValueKey);
        // Here a value is required, unlike in a device request: an action without one is dropped
        // and does not clear the setting.
        if (!item || !value)
            return;
        RequestSetConfig(*item, *value);
    }
    else if (type == AppActionTypes::SendDeviceCommandRequest)
    {
        const auto family = StrictText(message, s_szFamilyKey);
        const auto deviceId = StrictText(message, s_szDeviceIdKey);
        const auto commandKey = StrictText(message, s_szCommandKeyKey);
        if (!family || !deviceId || !commandKey)
            return;
        SendDeviceCommandRequest(*family, *deviceId, *commandKey,
                                 Variant(message, s_szPayloadKey).value_or(QVariant()));
    }
    else if (type == AppActionTypes::StartTransmitterHeartbeatLogRequest)
    {
        const auto fileUrl = Text(message, s_szFileUrlKey);
        const auto deviceId = Text(message, s_szDeviceIdKey);
        if (!fileUrl || !deviceId)
            return;
        if (const auto path = FileToWrite(*fileUrl, s_szLogNotStarted, s_szLogNotLocalFile))
            OnMivoTransmitterStartHeartBeatLogRequest(*deviceId, *path);
    }
    else if (type == AppActionTypes::StopTransmitterHeartbeatLogRequest)
    {
        if (const auto deviceId = Text(message, s_szDeviceIdKey))
            OnMivoTransmitterStopHeartBeatLogRequest(*deviceId);
    }
    else if (type == AppActionTypes::ToggleTransmitterSelection)
    {
        const auto newValue = Variant(message, s_szNewValueKey);
        const auto deviceId = Text(message, s_szDeviceIdKey);
        if (!newValue || !deviceId)
            return;
        OnTransmitterSelectionToggled(*deviceId, newValue->toBool());
    }
}

// Picks the controller by family and returns true once the request has been passed on, which says
// nothing about whether the device took it. False means that no controller serves the family or
// that the broadcast gate refused.
bool TransmitterStore::SetDeviceConfigRequest(const QString &szFamily, const QString &szDeviceId,
                                              const AttributeItem::NestedItems_t &nestedItems, const QString &szItemKey,
                                              const QVariant &value)
{
    if (m_pGatewayController && szFamily == m_pGatewayController->GetFamily())
    {
        // The lambda sends the request under the id it is given. It captures the arguments by
        // reference, so it has to run before this method returns. Only a root-level item has a
        // leaf of its own in the row; for a nested one an empty map is passed.
        DeviceRequestTracker::HandOver(
            m_pRequestTracker, *m_pGatewayController, szDeviceId, nestedItems, szItemKey, value,
            nestedItems.isEmpty() ? ReportedLeaf(m_pConnectedGateways, szDeviceId, szItemKey) : QVariantMap(),
            [&](quint64 nRequestId) {
                m_pGatewayController->RequestSetConfig(szDeviceId, nestedItems, szItemKey, value, nRequestId);
            });
        return true;
    }
    if (!m_pTransmitterController || szFamily != m_pTransmitterController->GetFamily())
        return false;

    // The link id goes along with the item in each transmitter request and is read at this moment,
    // so a changed setting takes effect with the next request.
    AttributeItem::ItemViewList_t items{
        {nestedItems, szItemKey, value},
        {{}, MivoTxController::Item::sSessionLinkId, GetStoreValue(Attributes::Item::s_szLinkId)}};
    if (IsGroupAddress(szDeviceId))
    {
        // Group frames are not confirmed.
        if (!PassBroadcastGate(szDeviceId, szItemKey, value, items))
            return false;
        // By now the gate may have appended the expire time to the items. The call passes no
        // request id, so the tracker does not wait for an answer.
        m_pTransmitterController->RequestSetConfig(szDeviceId, items);
        return true;
    }
    DeviceRequestTracker::HandOver(
        m_pRequestTracker, *m_pTransmitterController, szDeviceId, nestedItems, szItemKey, value,
        nestedItems.isEmpty() ? ReportedLeaf(m_pConnectedTransmitters, szDeviceId, szItemKey) : QVariantMap(),
        [&](quint64 nRequestId) { m_pTransmitterController->RequestSetConfig(szDeviceId, items, nRequestId); });
    return true;
}

bool TransmitterStore::SetDeviceConfigRequest(const QString &szFamily, const QString &szDeviceId,
                                              const QString &szItemKey, const QVariant &value)
{
    return SetDeviceConfigRequest(szFamily, szDeviceId, {}, szItemKey, value);
}

// Routes like SetDeviceConfigRequest, but a command gets no request id, is not tracked, and does
// not go through the broadcast gate.
bool TransmitterStore::SendDeviceCommandRequest(const QString &szFamily, const QString &szDeviceId,
                                                const AttributeItem::NestedItems_t &nestedItems,
                                                const QString &szCommandKey, const QVariant &payload)
{
    if (m_pGatewayController && szFamily == m_pGatewayController->GetFamily())
    {
        m_pGatewayController->RequestSendCommand(szDeviceId, nestedItems, szCommandKey, payload);
        return true;
    }
    if (!m_pTransmitterController || szFamily != m_pTransmitterController->GetFamily())
        return false;
    m_pTransmitterController->RequestSendCommand(
        szDeviceId, AttributeItem::ItemViewList_t{
                        {nestedItems, szCommandKey, payload},
                        {{}, MivoTxController::Item::sSessionLinkId, GetStoreValue(Attributes::Item::s_szLinkId)}});
    return true;
}

bool TransmitterStore::SendDeviceCommandRequest(const QString &szFamily, const QString &szDeviceId,
                                                const QString &szCommandKey, const QVariant &payload)
{
    return SendDeviceCommandRequest(szFamily, szDeviceId, {}, szCommandKey, payload);
}

// Decides whether a group request may go out and moves the store's broadcast state along with it:
// a stop clears the state, a broadcast item starts the countdown. The slots run inside the emit,
// so the state has changed before the caller sends anything. Refusals leave both the state and the
// items untouched.
bool TransmitterStore::PassBroadcastGate(const QString &szDeviceId, const QString &szItemKey, const QVariant &value,
                                         AttributeItem::ItemViewList_t &items)
{
    if (szItemKey == MivoTxController::Item::sStopBroadcast)
    {
        // Stopping needs support from each connected gateway, whereas starting a broadcast further
        // down needs just one gateway to be present.
        if (!IsMivoBroadcastStopSupported())
        {
            qWarning().noquote() << s_szCannotStopBroadcast;
            return false;
        }
        emit mivoBroadcastDisabled();
        return true;
    }
    // The controller makes group frames for these items only; anything else would count down a
    // broadcast that never went out.
    if (!Mivo::TransmitterDevice::IsBroadcastItem(szItemKey))
    {
        qWarning() << s_szCannotBroadcastItem << ": " << szItemKey;
        return false;
    }
    if (!IsMivoBroadcastAvailable())
    {
        qWarning().noquote() << s_szNoGatewayForBroadcast;
        return false;
    }
    const QVariant storedExpireTime = GetStoreValue(Attributes::Item::s_szMivoBroadcastExpireTime);
    bool bOk = false;
    const uint expireTime = storedExpireTime.toUInt(&bOk);
    // Without a readable expire time the request still goes out, but no expire time is added and
    // no countdown starts.
    if (!bOk)
    {
        qWarning() << s_szCannotSetExpireTime << ": " << storedExpireTime;
        return true;
    }
    // Cut to one byte, the width the countdown works with. The allowed 5 to 30 pass unchanged,
    // while 300 would turn into 44.
    const int nExpireTime = int(expireTime & 0xFF);
    items.append({{}, MivoTxController::Item::sBroadcastExpireTime, nExpireTime});
    // One list carries everything OnMivoBroadcastEnabled needs. It looks the entries up by name,
    // so their order does not matter.
    emit mivoBroadcastEnabled({{MivoTxController::Item::sBroadcastExpireTime, nExpireTime},
                               {Attributes::Item::s_szMivoActiveBroadcastAddress, szDeviceId},
                               {Attributes::Item::s_szMivoActiveBroadcastItem, szItemKey},
                               {Attributes::Item::s_szMivoActiveBroadcastValue, value}});
    return true;
}

QStringList TransmitterStore::GetGatewayIds() const
{
    QStringList ids;
    if (!m_pGatewayController)
        return ids;
    const QString szFamily = m_pGatewayController->GetFamily();
    for (const QString &szId : m_pGatewayController->GetDeviceIds())
    {
        const auto pAttributes = m_pGatewayController->GetAttributes(szId);
        // A device counts as a gateway only if it has an attribute tree and that tree names the
        // controller's own family. Callers may rely on the tree being there for the ids returned.
        if (pAttributes && pAttributes->GetFamily() == szFamily)
            ids.append(szId);
    }
    return ids;
}

bool TransmitterStore::IsMivoBroadcastAvailable() const
{
    return !GetGatewayIds().isEmpty();
}

bool TransmitterStore::IsMivoBroadcastStopSupported() const
{
    const QStringList ids = GetGatewayIds();
    // Without this test an empty list would fall through the loop and report that stopping is
    // supported.
    if (ids.isEmpty())
        return false;
    for (const QString &szId : ids)
    {
        // The tree is used without a null test because GetGatewayIds has just left out ids that
        // have none.
        if (!m_pGatewayController->GetAttributes(szId)
                 ->GetValue(GatewayDevice::Attributes::Item::sBroadcastStopSupport)
                 .toBool())
            return false;
    }
    return true;
}

bool TransmitterStore::IsMivoBroadcastActive() const
{
    const QVariant countdown = GetStoreValue(Attributes::Item::s_szMivoBroadcastCountdown);
    // The test is for a value, not for a number above zero: a countdown of 0 would still count as
    // active. That is why the end of a broadcast writes null.
    return countdown.isValid() && !countdown.isNull();
}

void TransmitterStore::StartMivoBroadcastCountdown(quint8 nCountdown, quint8 nTick)
{
    RequestSetConfig(Attributes::Item::s_szMivoBroadcastCountdown, int(nCountdown));
    // The tick is given in seconds and the timer takes milliseconds, so a tick of 1 becomes 1000.
    m_pBroadcastCountdownTimer->SetInterval(int(nTick) * 1000);
    m_pBroadcastCountdownTimer->Start();
}

void TransmitterStore::StopMivoBroadcastCountdown()
{
    m_pBroadcastCountdownTimer->Stop();
    RequestSetConfig(Attributes::Item::s_szMivoBroadcastCountdown, QVariant());
}

// Takes one off per tick and ends the broadcast on the last. Starting from 10, nine ticks write 9
// down to 1, and the tenth finds 1 and disables the broadcast, so it lasts ten seconds.
void TransmitterStore::UpdateMivoBroadcastCountdown()
{
    bool bOk = false;
    const uint countdown = GetStoreValue(Attributes::Item::s_szMivoBroadcastCountdown).toUInt(&bOk);
    // A tick that finds no number, for instance after the countdown was cleared, changes nothing
    // and does not start the timer again.
    if (!bOk)
        return;
    const quint8 nLeft = quint8(countdown & 0xFF);
    // The test includes 0, because taking one off would put -1 into an unsigned leaf.
    if (nLeft <= 1)
    {
        emit mivoBroadcastDisabled();
        return;
    }
    RequestSetConfig(Attributes::Item::s_szMivoBroadcastCountdown, int(nLeft - 1));
    m_pBroadcastCountdownTimer->Start();
}

void TransmitterStore::OnMivoBroadcastEnabled(const AttributeItem::ItemViewList_t &itemViewList)
{
    using View = AttributeItem::ItemView_t;
    using Item = Attributes::Item;
    const QVariant expireTime =
        View::GetValue(itemViewList, MivoTxController::Item::sBroadcastExpireTime, s_nDefaultBroadcastExpireTime);
    // The address, item and value are set before the countdown, the leaf that marks a broadcast as
    // active, so whoever sees it active finds them filled in. A second broadcast overwrites them
    // and starts the countdown afresh.
    for (const QString &szItem :
         {Item::s_szMivoActiveBroadcastAddress, Item::s_szMivoActiveBroadcastItem, Item::s_szMivoActiveBroadcastValue})
        RequestSetConfig(szItem, View::GetValue(itemViewList, szItem));
    StartMivoBroadcastCountdown(quint8(expireTime.toUInt() & 0xFF), 1);
}

// Reached when a stop was accepted, when the countdown has run out and when the last gateway has
// gone. Null is written to the leaves, which RequestSetConfig accepts without a warning.
void TransmitterStore::OnMivoBroadcastDisabled()
{
    using Item = Attributes::Item;
    StopMivoBroadcastCountdown();
    for (const QString &szItem :
         {Item::s_szMivoActiveBroadcastAddress, Item::s_szMivoActiveBroadcastItem, Item::s_szMivoActiveBroadcastValue})
        RequestSetConfig(szItem, QVariant());
}

void TransmitterStore::UpdateGatewayPresence()
{
    RequestSetConfig(Attributes::Item::s_szMivoBroadcastAvailable, IsMivoBroadcastAvailable());
    RequestSetConfig(Attributes::Item::s_szMivoBroadcastCanStop, IsMivoBroadcastStopSupported());
}

void TransmitterStore::OnMivoDataPacketFromGatewayAvailable(DevicePayload::Ptr_t pPayload)
{
    // The payload is passed on as it came; without a transmitter controller it is dropped.
    if (m_pTransmitterController)
        m_pTransmitterController->RequestSendDevicePayload(pPayload);
}

void TransmitterStore::OnMivoDataPacketFromTransmitterAvailable(DevicePayload::Ptr_t pPayload)
{
    if (m_pGatewayController)
        m_pGatewayController->RequestSendDevicePayload(pPayload);
}

void TransmitterStore::OnMivoGatewayDeviceAdded(const QString &szFamily, const QString &sDeviceId)
{
    Q_UNUSED(szFamily);
    QVariantMap row = m_pGatewayController->GetAttributesMap(sDeviceId);
    // The device id doubles as the row id, which is how later updates and removals find the row.
    row.insert(s_szModelUuid, sDeviceId);
    // A gateway announced again loses its old row and gets a new one at the end of the list, so a
    // gateway has no more than one row here.
    Utils::RemoveFromModel(m_pConnectedGateways, sDeviceId);
    m_pConnectedGateways->append(row);
    UpdateGatewayPresence();
}

void TransmitterStore::OnMivoGatewayDeviceRemoved(const QString &szFamily, const QString &sDeviceId)
{
    Q_UNUSED(szFamily);
    // Reports still waiting for the step belong to the row going now: a gateway found again gets a
    // fresh row, which they must not overwrite.
    DropPendingRow(m_pendingGatewayRows, sDeviceId);
    Utils::RemoveFromModel(m_pConnectedGateways, sDeviceId);
    const bool bAvailable = IsMivoBroadcastAvailable();
    RequestSetConfig(Attributes::Item::s_szMivoBroadcastAvailable, bAvailable);
    RequestSetConfig(Attributes::Item::s_szMivoBroadcastCanStop, IsMivoBroadcastStopSupported());
    // With the last gateway gone the broadcast state is cleared at once and does not wait for the
    // countdown. Losing one gateway of several leaves the broadcast running.
    if (!bAvailable && IsMivoBroadcastActive())
        emit mivoBroadcastDisabled();
}

void TransmitterStore::OnMivoGatewayAttributeUpdated(const QString &szFamily, const QString &sDeviceId,
                                                     const AttributeItem::ItemViewList_t &subItemMapViewList)
{
    Q_UNUSED(szFamily);
    UpdateRow(m_pConnectedGateways, m_pendingGatewayRows, sDeviceId, subItemMapViewList);
}

void TransmitterStore::SetRequestTracker(DeviceRequestTracker *pTracker)
{
    m_pRequestTracker = pTracker;
    // A null tracker is allowed: nothing is registered, and WriteRow then skips its report to the
    // tracker.
    if (!pTracker)
        return;
    pTracker->AddController(m_pGatewayController.data());
    pTracker->AddController(m_pTransmitterController.data());
}

// Reads the leaf from the row, that is, what the views show now and not what the device tree
// holds; reports waiting for the next step are not in it yet. An unknown device or item gives an
// empty map.
QVariantMap TransmitterStore::ReportedLeaf(QSListModel *pModel, const QString &szDeviceId, const QString &szItem) const
{
    const int row = pModel->indexOf(s_szModelUuid, szDeviceId);
    return row < 0 ? QVariantMap() : pModel->get(row).value(szItem).toMap();
}

void TransmitterStore::SetLiveReadingMonitor(LiveReadingMonitor *pMonitor)
{
    m_pReadingMonitor = pMonitor;
    // A transmitter's readings come with its heartbeats, one every "sleepWakeInterval" ms (1500
    // until it has reported one).
    m_pTransmitterLiveDataVault->SetReadingMonitor(
        pMonitor, {QString(), TxItem::sSleepWakeInterval, s_nDefaultHeartbeatIntervalMs});
}

// A watcher follows one transmitter at a time, and a transmitter's RSSI list is shown while its
// count is above zero. Take two watchers on A, of which one moves to B: B goes from 0 to 1 and its
// list appears, A goes from 2 to 1 and keeps its list.
void TransmitterStore::watchRssiList(const QString &sTxId, QObject *pWatcher)
{
    if (!pWatcher)
    {
        qWarning() << s_szRssiWatchWithoutWatcher << ": " << sTxId;
        return;
    }
    // Repeating the same watch must change nothing; counting it twice would keep the list shown
    // after the watcher has gone.
    const auto it = m_rssiWatchers.constFind(pWatcher);
    if (it != m_rssiWatchers.cend() && *it == sTxId)
        return;
    if (sTxId.isEmpty())
    {
        EndRssiWatch(pWatcher);
        return;
    }
    // The new watch first: a watcher that moves to a transmitter another one watches too leaves
    // that row as it is.
    if (++m_rssiWatchCounts[sTxId] == 1)
        SetRssiListShown(sTxId, true);
    // Only a watcher not yet in the map is connected, so its destruction ends the watch once. The
    // test stands before the insertion below, which may invalidate the iterator.
    if (it == m_rssiWatchers.cend())
        connect(pWatcher, &QObject::destroyed, this, &TransmitterStore::EndRssiWatch, Qt::DirectConnection);
    // Stores the new transmitter and returns the old one in a single step. For a new watcher the
    // old id is empty, so no count is lowered.
    const QString sPrevious = std::exchange(m_rssiWatchers[pWatcher], sTxId);
    if (!sPrevious.isEmpty() && --m_rssiWatchCounts[sPrevious] == 0)
    {
        m_rssiWatchCounts.remove(sPrevious);
        SetRssiListShown(sPrevious, false);
    }
}

QVariantMap TransmitterStore::valueRule(const QString &family, const QVariantMap &nestedItems, const QString &key,
                                        const QString &text) const
{
    for (const DeviceController *pController : {m_pGatewayController.data(), m_pTransmitterController.data()})
    {
        if (pController && pController->GetFamily() == family)
            return pController->TypedValue(AttributeItem::NestedItemsFromMap(nestedItems), key, text);
    }
    // For a family neither controller serves, the text comes back unchanged with an empty refusal.
    return {{QStringLiteral("text"), text}, {QStringLiteral("refusal"), QString()}, {QStringLiteral("lengthMax"), 0}};
}

void TransmitterStore::EndRssiWatch(QObject *pWatcher)
{
    const auto it = m_rssiWatchers.find(pWatcher);
    if (it == m_rssiWatchers.end())
        return;
    // The id is copied first because erasing the entry ends the iterator's life.
    const QString sTxId = *it;
    m_rssiWatchers.erase(it);
    // A watcher that only stopped watching may start again later and would then be connected a
    // second time. When this runs from destroyed, the pointer serves just as a key and as a plain
    // QObject.
    disconnect(pWatcher, &QObject::destroyed, this, &TransmitterStore::EndRssiWatch);
    if (--m_rssiWatchCounts[sTxId] > 0)
        return;
    m_rssiWatchCounts.remove(sTxId);
    SetRssiListShown(sTxId, false);
}

// Tells the controller whether to report the list and brings the row in line straight away. It
// writes to the model directly and does not go through UpdateRow, so a view that opens need not
// wait for the next step.
void TransmitterStore::SetRssiListShown(const QString &sTxId, bool bShown)
{
    if (!m_pTransmitterController)
        return;
    if (auto *pController = qobject_cast<TransmitterController *>(m_pTransmitterController.data()))
        pController->SetRssiListReported(sTxId, bShown);
    // A transmitter not heard yet has no row; its row takes the list when it comes.
    if (m_pConnectedTransmitters->indexOf(s_szModelUuid, sTxId) < 0)
        return;
    // Hiding writes an empty list, so an unwatched row carries no stale entries. Showing takes the
    // list's current state from the device tree and stays empty if the tree or the list is
    // missing.
    QVariant list = QVariantList();
    if (bShown)
    {
        const QSharedPointer<DeviceAttributes> pTree = m_pTransmitterController->GetAttributes(sTxId);
        const auto pList = pTree ? pTree->GetMapList(TxItem::sRssiList) : nullptr;
        if (pList)
            list = pList->Convert();
    }
    const AttributeItem::ItemViewList_t items{{{}, TxItem::sRssiList, list}};
    if (!Utils::SetModelValue(m_pConnectedTransmitters, sTxId, items))
        qWarning() << s_szFailedToUpdate << ": " << sTxId;
    // A report still waiting for the step must not bring back an older state of the list.
    PendingRow_t &pendingRow = m_pendingTransmitterRows.rows[sTxId];
    // With nothing queued, the write above is already the row's latest state and there is nothing
    // to correct.
    if (pendingRow.bQueued)
        pendingRow.items.append(items);
}

void TransmitterStore::OnMivoTransmitterDeviceAdded(const QString &szFamily, const QString &sDeviceId)
{
    Q_UNUSED(szFamily);
    if (m_pReadingMonitor)
        m_pReadingMonitor->NoteHeard(sDeviceId);
    // A watch can begin before its transmitter is heard, so the watch counts decide here whether
    // the new row starts with the list and whether the controller reports it.
    const bool bRssiListShown = m_rssiWatchCounts.contains(sDeviceId);
    if (auto *pController = qobject_cast<TransmitterController *>(m_pTransmitterController.data()))
        pController->SetRssiListReported(sDeviceId, bRssiListShown);
    QVariantMap row = m_pTransmitterController->GetAttributesMap(sDeviceId);
    // The row is built from all of the device's attributes, so the list has to be emptied
    // explicitly when no view watches it.
    if (!bRssiListShown)
        row.insert(TxItem::sRssiList, QVariantList());
    row.insert(s_szRowSelected, false);
    row.insert(s_szModelUuid, sDeviceId);
    // A repeated announcement leaves the row (and the user's selection) as it is.
    m_pConnectedTransmitters->append(row);
}

void TransmitterStore::OnMivoTransmitterDeviceRemoved(const QString &szFamily, const QString &sDeviceId)
{
    // Transmitter rows stay for the whole run; "inMivoRange" tells whether one is heard.
    Q_UNUSED(szFamily);
    Q_UNUSED(sDeviceId);
}

// Rewrites a report into items a row can take. Two changes inside the same list and one battery
// voltage, for example, become two items: the whole list, once, and the voltage. An unwatched RSSI
// list is left out, whether it came whole or as single entries.
AttributeItem::ItemViewList_t TransmitterStore::WithWholeLists(const QString &sDeviceId,
                                                             const AttributeItem::ItemViewList_t &items) const
{
    AttributeItem::ItemViewList_t rowItems;
    rowItems.reserve(items.size());
    QSharedPointer<DeviceAttributes> pTree;
    QSet<QString> listsTaken;
    const bool bRssiListShown = m_rssiWatchCounts.contains(sDeviceId);
    for (const AttributeItem::ItemView_t &view : items)
    {
        // A root-level item is named by the view itself; a nested one belongs to the list named by
        // its first pair.
        const QString &szList = view.nestedItems.isEmpty() ? view.sItem : view.nestedItems.first().first;
        if (!bRssiListShown && szList == TxItem::sRssiList)
            continue;
        if (view.nestedItems.isEmpty())
        {
            rowItems.append(view);
            continue;
        }
        // A row holds whole lists: an entry inside one brings the list's current state.
        if (listsTaken.contains(szList))
            continue;
        // The tree is fetched only when the first nested entry needs it and is then kept for the
        // rest of the report.
        if (!pTree)
            pTree = m_pTransmitterController->GetAttributes(sDeviceId);
        const auto pList = pTree ? pTree->GetMapList(szList) : nullptr;
        if (!pList)
        {
            qWarning() << s_szFailedToFindAttribute << szList;
            continue;
        }
        listsTaken.insert(szList);
        rowItems.append({{}, szList, pList->Convert()});
    }
    return rowItems;
}

void TransmitterStore::OnMivoTransmitterAttributeUpdated(const QString &szFamily, const QString &sDeviceId,
                                                         const AttributeItem::ItemViewList_t &subItemMapViewList)
{
    Q_UNUSED(szFamily);
    bool bHeartbeat = false;
    bool bNested = false;
    bool bRssiList = false;
    for (const AttributeItem::ItemView_t &view : subItemMapViewList)
    {
        // A report counts as a heartbeat when it carries the heartbeat counter, whatever else is
        // in it.
        bHeartbeat = bHeartbeat || view.sItem == TxItem::sHeartbeatCounter;
        bNested = bNested || !view.nestedItems.isEmpty();
        bRssiList = bRssiList || (view.nestedItems.isEmpty() && view.sItem == TxItem::sRssiList);
    }
    // A report of root-level items only (a heartbeat's) goes to the row as it came, shared, unless it
    // holds a list no view watches (one sent before the device was told to leave it out).
    const bool bWhole = bNested || (bRssiList && !m_rssiWatchCounts.contains(sDeviceId));
    const AttributeItem::ItemViewList_t rowItems =
        bWhole ? WithWholeLists(sDeviceId, subItemMapViewList) : subItemMapViewList;
    UpdateRow(m_pConnectedTransmitters, m_pendingTransmitterRows, sDeviceId, rowItems);
    if (bHeartbeat && m_pReadingMonitor)
        m_pReadingMonitor->NoteHeard(sDeviceId);
    // Noted before the heartbeat is handled below, because the log line is built from these
    // values. The original report is used here, not the one rewritten for the row.
    if (!m_heartbeatLogs.isEmpty())
        NoteHeartbeatLogValues(sDeviceId, subItemMapViewList);
    if (bHeartbeat)
        OnMivoTransmitterHeartBeat(sDeviceId);
}

// Remembers, per log column, the last value a report carried. The line then shows what was
// reported even if the device tree has moved on since.
void TransmitterStore::NoteHeartbeatLogValues(const QString &sDeviceId, const AttributeItem::ItemViewList_t &report)
{
    const auto it = m_heartbeatLogs.find(sDeviceId);
    if (it == m_heartbeatLogs.end())
        return;
    QList<std::optional<QVariant>> &told = it->toldValues;
    for (const AttributeItem::ItemView_t &view : report)
    {
        if (!view.nestedItems.isEmpty())
            continue;
        for (qsizetype column = 0; column < s_xHeartbeatLogInfoList.size(); ++column)
        {
            // Both lists have one place per column, so the index fits. A report without a value
            // entry stores a null, which later gives an empty column.
            if (s_xHeartbeatLogInfoList.at(column).szAttribute == view.sItem)
                told[column] = view.value.toMap().value(MapAttributeItem::Item::SubItem::sValue);
        }
    }
}

void TransmitterStore::SetRowUpdateStep(int nMilliseconds)
{
    // Negative steps count as 0. The value reaches the timer in the constructor only, so it has to
    // be set before the store is created.
    s_nRowUpdateStepMs = std::max(nMilliseconds, 0);
}

// Gathers a device's reports so that its row is written once per step. With a step of 250 ms,
// reports at 0, 100 and 200 ms are joined in order of arrival and reach the model together at
// about 250 ms.
void TransmitterStore::UpdateRow(QSListModel *pModel, PendingRows_t &pending, const QString &szDeviceId,
                                 const AttributeItem::ItemViewList_t &items)
{
    if (m_rowUpdateTimer.interval() <= 0)
    {
        WriteRow(pModel, szDeviceId, items);
        return;
    }
    PendingRow_t &row = pending.rows[szDeviceId];
    if (!row.bQueued)
    {
        // The step's first report is held as it came, shared: a copy of a heartbeat's report takes
        // a block of over 1 KB, and each such allocation has glibc sweep its lists of small free blocks.
        row.bQueued = true;
        row.items = items;
        pending.ids.append(szDeviceId);
    }
    else
        row.items.append(items);
    // A running timer is not started again; otherwise a steady stream of reports would keep
    // pushing the write back.
    if (!m_rowUpdateTimer.isActive())
        m_rowUpdateTimer.start();
}

// Immediate and gathered updates both end here, so the tracker hears of a report at the moment its
// row is written.
void TransmitterStore::WriteRow(QSListModel *pModel, const QString &szDeviceId,
                                const AttributeItem::ItemViewList_t &items)
{
    if (!Utils::SetModelValue(pModel, szDeviceId, items))
        qWarning() << s_szFailedToUpdate << ": " << szDeviceId;
    // A request ends only once the views show what the device reported.
    if (m_pRequestTracker)
        m_pRequestTracker->Shown(szDeviceId, items);
}

void TransmitterStore::DropPendingRow(PendingRows_t &pending, const QString &szDeviceId)
{
    // For a device with no entry, take returns a fresh one that is not queued, so the search
    // through the ids runs only when the id is there. An id is queued once per step, so removing
    // one is enough.
    if (pending.rows.take(szDeviceId).bQueued)
        pending.ids.removeOne(szDeviceId);
}

void TransmitterStore::WritePendingRows()
{
    for (auto [pModel, pPending] : {std::pair{m_pConnectedGateways, &m_pendingGatewayRows},
                                    std::pair{m_pConnectedTransmitters, &m_pendingTransmitterRows}})
    {
        // The step's ids leave the queue first: a report that a written row sets off is queued for
        // the next step. Both lists keep their room from step to step.
        pPending->writing.swap(pPending->ids);
        for (const QString &szDeviceId : std::as_const(pPending->writing))
        {
            PendingRow_t &row = pPending->rows[szDeviceId];
            // Cleared before the write, so that a report set off by it queues the device again.
            // The items are moved out for the same reason, and the entry is not used after the
            // call, as a new report could change the map.
            row.bQueued = false;
            WriteRow(pModel, szDeviceId, std::exchange(row.items, {}));
        }
        pPending->writing.clear();
    }
}

// The selection lives in the row alone: it is written straight to the model, without a request to
// the device and without waiting for the step.
void TransmitterStore::OnTransmitterSelectionToggled(const QString &szDeviceId, bool fNewValue)
{
    if (!Utils::SetModelValue(m_pConnectedTransmitters, szDeviceId, {{{}, s_szRowSelected, fNewValue}}))
        qWarning() << s_szFailedToUpdate << ": " << szDeviceId;
}

void TransmitterStore::OnMivoTransmitterStartHeartBeatLogRequest(const QString &sDeviceId, const QString &sFileName)
{
    // A running log goes on into its own file.
    if (m_heartbeatLogs.contains(sDeviceId) || !m_pTransmitterController)
        return;
    // The controller would hand out a throw-away default tree for an id it does not know.
    if (!m_pTransmitterController->GetDeviceIds().contains(sDeviceId))
    {
        qWarning() << s_szLogUnknownTransmitter << ": " << sDeviceId;
        return;
    }
    const QSharedPointer<DeviceAttributes> pTree = m_pTransmitterController->GetAttributes(sDeviceId);
    if (!pTree)
        return;

    // The log starts as every file written whole does: the header goes to a new file beside the
    // target, which replaces it once complete, so a log that cannot start leaves a file that was
    // there as it was. The lines then follow in the same file, still open.
    QByteArray header;
    // A separator follows each title, the last one included. The data lines end the same way, so
    // header and lines have the same number of columns.
    for (const HeartBeatLogItemInfo_t &column : s_xHeartbeatLogInfoList)
        header += column.szTitle.toUtf8() + s_szHeartbeatLogSeparator;
    header += s_szHeartbeatLogNewLine;
    QString sReason;
    int fd = -1;
    // Raw mode: a single line feed ends each line on every platform.
    auto pFile = QSharedPointer<QFile>::create();
    // On success WriteFileWhole leaves the descriptor open in fd, and AutoCloseHandle makes the
    // QFile its owner, so dropping the log entry later closes the file.
    if (!Utils::WriteFileWhole(sFileName, header, sReason, &fd) ||
        !pFile->open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle))
    {
        // An empty reason is taken to mean that the header was written but QFile did not accept
        // the descriptor. The reason then comes from QFile, and the descriptor must be closed here
        // because nobody took it over.
        if (sReason.isEmpty())
        {
            sReason = pFile->errorString();
            ::close(fd);
        }
        qWarning() << s_szLogOpenFailed << ": " << sFileName << sReason;
        emit fileOperationFailed(s_szLogNotStarted, sFileName, sReason);
        return;
    }

    // Each list gets one slot per column from the start, thirteen at present, so that the code
    // filling them can index by column without checking the size.
    const qsizetype nColumns = s_xHeartbeatLogInfoList.size();
    m_heartbeatLogs.insert(
        sDeviceId, {pFile, QList<QWeakPointer<MapAttributeItem>>(nColumns), QList<std::optional<QVariant>>(nColumns)});
    // A line per heartbeat: the transmitter's reports, and the gateways' relays to it, are no
    // longer merged while they wait for a busy thread.
    SetEveryHeartbeatKept(sDeviceId, true);
    // Set last, once the log is registered, so a log that failed to start does not show as
    // enabled.
    pTree->SetValue(TxItem::sHeartbeatLogEnabled, true);
}

void TransmitterStore::OnMivoTransmitterStopHeartBeatLogRequest(const QString &sDeviceId)
{
    // Removing the entry releases its file, which closes it. With no log running, the merging of
    // reports is left as it is, yet the enabled flag below is still cleared.
    if (m_heartbeatLogs.remove(sDeviceId))
        SetEveryHeartbeatKept(sDeviceId, false);
    if (!m_pTransmitterController)
        return;
    if (const QSharedPointer<DeviceAttributes> pTree = m_pTransmitterController->GetAttributes(sDeviceId))
        pTree->SetValue(TxItem::sHeartbeatLogEnabled, false);
}

void TransmitterStore::SetEveryHeartbeatKept(const QString &sDeviceId, bool bKept)
{
    for (const QSharedPointer<DeviceController> &pController : {m_pGatewayController, m_pTransmitterController})
    {
        if (pController)
            pController->SetEveryOneKept(sDeviceId, bKept);
    }
}

void TransmitterStore::OnMivoTransmitterHeartBeat(const QString &sDeviceId)
{
    if (m_heartbeatLogs.isEmpty())
        return;
    const auto it = m_heartbeatLogs.find(sDeviceId);
    if (it == m_heartbeatLogs.end() || !it->pFile)
        return;
    const QSharedPointer<DeviceAttributes> pTree = m_pTransmitterController->GetAttributes(sDeviceId);
    if (!pTree)
        return;

    // A line reads thirteen leaves of a tree of some eighty; found once, they are held weakly.
    QList<QWeakPointer<MapAttributeItem>> &leaves = it->columnLeaves;
    QByteArray line;
    line.reserve(160);
    for (qsizetype column = 0; column < s_xHeartbeatLogInfoList.size(); ++column)
    {
        QVariant value;
        // A value carried by a report comes first. The tree is read only for columns no report has
        // filled since the log began.
        if (const std::optional<QVariant> &told = it->toldValues.at(column))
        {
            value = *told;
        }
        else
        {
            // The weak pointer gives null on first use and after the leaf has been removed from
            // the tree; in both cases the leaf is looked up again.
            QSharedPointer<MapAttributeItem> pLeaf = leaves.at(column).toStrongRef();
            if (!pLeaf)
            {
                pLeaf = pTree->GetMapAttributeItem({}, s_xHeartbeatLogInfoList.at(column).szAttribute);
                leaves[column] = pLeaf;
            }
            if (pLeaf)
                value = pLeaf->GetValue();
        }
        // A null value leaves its column empty, but the separator is still written, so the columns
        // after it do not shift.
        if (!value.isNull())
        {
            // Signed and unsigned numbers are handled apart so that large unsigned values do not
            // come out negative. Other types go through their text form.
            switch (value.metaType().id())
            {
            case QMetaType::QDateTime:
                line += LocalTimeText(value.toDateTime());
                break;
            case QMetaType::Int:
            case QMetaType::LongLong:
                line += QByteArray::number(value.toLongLong());
                break;
            case QMetaType::UInt:
            case QMetaType::ULongLong:
                line += QByteArray::number(value.toULongLong());
                break;
            default:
                line += value.toString().toUtf8();
                break;
            }
        }
        line += s_szHeartbeatLogSeparator;
    }
    line += s_szHeartbeatLogNewLine;
    // One write and one flush per heartbeat: a reader never sees half a line.
    it->pFile->write(line);
    it->pFile->flush();
}

// Formats a time in local time while looking up the UTC offset only once per quarter hour. This
// relies on an offset changing at quarter-hour boundaries only. An invalid time gives empty text.
QByteArray TransmitterStore::LocalTimeText(const QDateTime &time)
{
    if (!time.isValid())
        return {};
    const qint64 ms = time.toMSecsSinceEpoch();
    // Rounds down for times before 1970 too. For ms = -1 the second form gives -900000 / 900000 =
    // -1, while plain division would give 0, the same quarter as ms = 0.
    const qint64 quarter = ms >= 0 ? ms / s_nQuarterHourMs : (ms - s_nQuarterHourMs + 1) / s_nQuarterHourMs;
    if (quarter != m_nLogOffsetQuarter)
    {
        m_nLogOffsetSeconds = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime).offsetFromUtc();
        m_nLogOffsetQuarter = quarter;
    }
    // The offset is added to the time and the result read as UTC, which spares a time zone lookup:
    // with an offset of 3600 s, 3600000 ms are added and the fields come out as local time.
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms + qint64(m_nLogOffsetSeconds) * 1000, Qt::UTC);
    const QDate date = local.date();
    const QTime clock = local.time();
    // A time with a four-digit year takes 23 characters, as in 2024-01-31T09:05:07.042, so 40
    // bytes leave room for longer years.
    char text[40];
    const int length = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", date.year(), date.month(),
                                     date.day(), clock.hour(), clock.minute(), clock.second(), clock.msec());
    // snprintf returns a negative number on an error and the full wanted length when the text is
    // cut. Clamping to 0 to 39 keeps the copy inside the buffer and leaves out the closing null.
    return QByteArray(text, std::clamp(length, 0, int(sizeof text) - 1));
}
} // namespace K7V
