#include "DeviceController.h"

#include "GenericDevice.h"
#include "Utils.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <utility>

namespace
{
const QString s_sUnknownDeviceDefaultAttributes =
    QStringLiteral("Returning default attributes map for unknown device id");
const QString s_sNewDeviceCreationAborted = QStringLiteral("Aborting the creation of new device");
const QString s_sNewDeviceInitializationAborted = QStringLiteral("Aborting the initialization of new device");
const QString s_sFailedToInitializeDevice = QStringLiteral("Failed to initialize device");
const QString s_sDeviceNotInitialized = QStringLiteral("Invalid device initialization signal");
const QString s_sNewDeviceAdded = QStringLiteral("New device added");
const QString s_sKnownDeviceRemoved = QStringLiteral("Known device removed");
const QString s_sDuplicateDeviceId = QStringLiteral("A device with this id is already present, the new one is dropped");
const QString s_sInvalidConnectorFound = QStringLiteral("Ignoring a found connector that is null");
const QString s_sInvalidPayload = QStringLiteral("Ignoring a device payload that is null");
const QString s_sTry = QStringLiteral("try %1");
const QString s_sCreationOutlivesQuit = QStringLiteral("A device's creation did not end at quit");
const char s_szCreationOutlivedQuit[] =
    "The run ended before a device's start finished: it was still under way when the quit stopped waiting";
const QString s_sTimersOnPoolThread =
    QStringLiteral("A device is handed to its controller's thread with timers running on the thread that loaded it");

// The devices that InitializeDevice moved to the controller's thread during the creation task that
// runs on this pool thread. The task releases them on the controller's thread once the family's
// CreateDevice has returned, so that a device (and its sockets and timers) is never destroyed by a
// pool thread after it has been moved away from it.
thread_local QList<K7V::Device::Ptr_t> *t_pHandedOverDevices = nullptr;
// Which try of its connector the creation task on this pool thread is (see CreationTry).
thread_local int t_nCreationTry = 0;

// Timers that the calling thread runs for the device or any object it owns. A timer moved with its
// object is registered again on the new thread only by a posted call, and a call posted to the
// device before it ran (a datagram, say) can restart or stop the timer first; the stale
// registration then outlives the object and fires on freed memory. So a device is handed over with
// none.
int CountTimersOfThisThread(const QObject &device)
{
    const QAbstractEventDispatcher *pDispatcher = QAbstractEventDispatcher::instance();
    if (!pDispatcher)
        return 0;
    qsizetype nTimers = pDispatcher->registeredTimers(const_cast<QObject *>(&device)).size();
    for (QObject *pChild : device.findChildren<QObject *>())
        nTimers += pDispatcher->registeredTimers(pChild).size();
    return int(nTimers);
}

// Carries the last pool-side references of a creation task (its handed-over devices and the
// connector, made on the controller's thread) to the controller's thread, where the event is
// deleted once delivered, or with the controller's posted events. The event is the only holder once
// posted: a posted call would not do, as the poster keeps a reference to the call until it returns
// and drops the last one on the pool thread when the receiver was quicker.
class HandOverEvent : public QEvent
{
public:
    HandOverEvent(QList<K7V::Device::Ptr_t> &&devices, K7V::Connector::Ptr_t &&pConnector)
        : QEvent(Type()), m_devices(std::move(devices)), m_pConnector(std::move(pConnector))
    {}

    static QEvent::Type Type()
    {
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }

private:
    QList<K7V::Device::Ptr_t> m_devices;
    K7V::Connector::Ptr_t m_pConnector;
};

// Moves the device to `pTarget` after checking the rule above; a breach is logged, as the device's
// timers cannot be stopped from here.
void HandOver(K7V::Device &device, QThread *pTarget)
{
    if (const int nTimers = CountTimersOfThisThread(device))
        K7V::Utils::LogWarning({s_sTimersOnPoolThread, device.GetFamily(), device.GetId(), QString::number(nTimers)});
    device.moveToThread(pTarget);
}
} // namespace

namespace K7V
{
bool DeviceController::s_fMetaTypesInitialized = false;

DeviceController::DeviceController()
    : QObject(nullptr), m_pDeviceMap(QSharedPointer<DeviceMap_t>::create()),
      m_pPendingConnectorIds(QSharedPointer<QStringList>::create())
{
    if (!s_fMetaTypesInitialized)
    {
        qRegisterMetaType<Device::Ptr_t>("Device::Ptr_t");
        qRegisterMetaType<DevicePayload::Ptr_t>("DevicePayload::Ptr_t");
        qRegisterMetaType<ExternalDevicePayload::Ptr_t>("ExternalDevicePayload::Ptr_t");
        qRegisterMetaType<ConnectorAttributes::Ptr_t>("ConnectorAttributes::Ptr_t");
        AttributeItem::RegisterMetaTypes();
        s_fMetaTypesInitialized = true;
    }

    connect(this, &DeviceController::DeviceInitialized, this, &DeviceController::OnDeviceInitialized,
            Qt::QueuedConnection);
    connect(this, &DeviceController::DeviceInitializationFailed, this, &DeviceController::OnDeviceInitializationFailure,
            Qt::QueuedConnection);
    if (QCoreApplication *pApplication = QCoreApplication::instance())
        connect(pApplication, &QCoreApplication::aboutToQuit, this, &DeviceController::PrepareToQuit);
}

DeviceController::~DeviceController()
{
    WaitForDeviceCreation();
    // The map lets go of its devices before ~QObject deletes children: a device still held
    // elsewhere (a queued signal, a caller) must not be deleted under that holder.
    for (const Device::Ptr_t &pDevice : std::as_const(*m_pDeviceMap))
    {
        if (!pDevice)
            continue;
        pDevice->disconnect(this);
        if (pDevice->parent() == this)
            pDevice->setParent(nullptr);
    }
    m_pDeviceMap->clear();
    m_pPendingConnectorIds->clear();
}

void DeviceController::SetScannerPeriod(unsigned int nPeriodMs) {}

void DeviceController::StartScanner() {}

void DeviceController::StopScanner() {}

void DeviceController::RequestSetConfig(const QString &sDeviceId, const AttributeItem::NestedItems_t &nestedItems,
                                        const QString &sItem, const QVariant &value, quint64 nRequestId)
{
    RequestSetConfig(sDeviceId, AttributeItem::ItemViewList_t{AttributeItem::ItemView_t(nestedItems, sItem, value)},
                     nRequestId);
}

void DeviceController::RequestSetConfig(const QString &sDeviceId, const AttributeItem::ItemViewList_t &itemViewList,
                                        quint64 nRequestId)
{
    if (const Device::Ptr_t pDevice = m_pDeviceMap->value(sDeviceId))
        pDevice->RequestSetConfig(itemViewList, nRequestId);
}

TextRule DeviceController::GetTextRule(const AttributeItem::NestedItems_t &, const QString &) const
{
    return {};
}

ValueCheck_t DeviceController::CheckValue(const AttributeItem::NestedItems_t &nestedItems, const QString &sItem,
                                          const QVariant &value) const
{
    const TextRule rule = GetTextRule(nestedItems, sItem);
    if (rule.TakesAnyText() || value.isNull())
        return {value, {}};
    return rule.Check(value);
}

QVariantMap DeviceController::TypedValue(const AttributeItem::NestedItems_t &nestedItems, const QString &sItem,
                                         const QString &sText) const
{
    const QString sTyped = GetTextRule(nestedItems, sItem).Typed(sText);
    return {
        {QStringLiteral("text"), sTyped},
        {QStringLiteral("refusal"), CheckValue(nestedItems, sItem, sTyped).sRefusal},
        {QStringLiteral("lengthMax"), GetTextRule(nestedItems, sItem).LengthMax()},
    };
}

void DeviceController::RequestSendCommand(const QString &sDeviceId, const AttributeItem::NestedItems_t &nestedItems,
                                          const QString &sItem, const QVariant &value)
{
    RequestSendCommand(sDeviceId, AttributeItem::ItemViewList_t{AttributeItem::ItemView_t(nestedItems, sItem, value)});
}

void DeviceController::RequestSendCommand(const QString &sDeviceId, const AttributeItem::ItemViewList_t &itemViewList)
{
    if (const Device::Ptr_t pDevice = m_pDeviceMap->value(sDeviceId))
        pDevice->RequestSendCommand(itemViewList);
}

void DeviceController::RequestSendDevicePayload(DevicePayload::Ptr_t pPayload)
{
    if (!pPayload)
    {
        Utils::LogDebug({s_sInvalidPayload, GetFamily()});
        return;
    }
    const QStringList deviceIds =
        pPayload->targetDeviceIds.isEmpty() ? m_pDeviceMap->keys() : pPayload->targetDeviceIds;
    // A device on this thread reads the payload at once, and what that leads to may end the
    // controller: the rest of the devices went with it.
    const QPointer<DeviceController> pAlive(this);
    for (const QString &sDeviceId : deviceIds)
    {
        if (const Device::Ptr_t pDevice = m_pDeviceMap->value(sDeviceId))
            pDevice->RequestSendDevicePayload(pPayload);
        if (!pAlive)
            return;
    }
}

void DeviceController::OnDeviceInitialized(Device::Ptr_t pDevice)
{
    if (!pDevice)
    {
        Utils::LogDebug({s_sDeviceNotInitialized});
        return;
    }

    const DeviceMapLock_t pLock = GetDeviceMapLock();
    const QString sDeviceId = pDevice->GetId();
    const QString sConnectorId = pDevice->GetConnectorId();
    const Device::Ptr_t pPresent = m_pDeviceMap->value(sDeviceId);
    if (pPresent == pDevice)
    {
        // Entered already: only the pending entry of this report is left to clear.
        m_pPendingConnectorIds->removeOne(sConnectorId);
        return;
    }
    if (pPresent)
    {
        // The live device keeps serving; the newcomer goes without being announced. Its connector
        // stays known while the live device is there, so that it is not tried on every scan.
        Utils::LogWarning({s_sDuplicateDeviceId, pDevice->GetFamily(), sDeviceId, sConnectorId});
        pDevice->Close();
        if (pDevice->parent() == this)
            pDevice->setParent(nullptr);
        if (sConnectorId == pPresent->GetConnectorId())
            m_pPendingConnectorIds->removeOne(sConnectorId);
        else
            m_heldBackConnectorIds[sDeviceId].append(sConnectorId);
        return;
    }

    // The controller becomes the parent here, on its own thread, once the map holds the device.
    m_failedTries.remove(sConnectorId);
    pDevice->setParent(this);
    m_pDeviceMap->insert(sDeviceId, pDevice);
    if (pDevice->GetFamily() != GenericDevice::Attributes::Item::Family::sGenericDevice)
    {
        if (m_bReportsMerged)
            connect(pDevice.data(), &Device::AttributesUpdated, this, &DeviceController::TakeReport,
                    Qt::DirectConnection);
        else
            connect(pDevice.data(), &Device::AttributesUpdated, this, &DeviceController::AttributesUpdated,
                    Qt::QueuedConnection);
        if (m_payloadMergeKey)
            connect(pDevice.data(), &Device::DevicePayloadAvailable, this, &DeviceController::TakePayload,
                    Qt::DirectConnection);
        else
            connect(pDevice.data(), &Device::DevicePayloadAvailable, this, &DeviceController::DevicePayloadAvailable,
                    Qt::QueuedConnection);
        connect(pDevice.data(), &Device::Disconnected, this, &DeviceController::RemoveKnownDevice,
                Qt::QueuedConnection);
        // Posted while the request runs, ahead of the relay of any report it led to.
        connect(pDevice.data(), &Device::RequestAnswered, this, &DeviceController::RequestAnswered,
                Qt::QueuedConnection);
        emit DeviceAdded(pDevice->GetFamily(), sDeviceId);
        Utils::LogDebug({s_sNewDeviceAdded, pDevice->GetFamily(), pDevice->GetConnectorProtocol(), sDeviceId});
    }
    m_pPendingConnectorIds->removeOne(sConnectorId);
}

void DeviceController::OnConnectorFound(Connector::Ptr_t pConnector, ExternalDevicePayload::Ptr_t pPayload)
{
    if (!pConnector)
    {
        Utils::LogDebug({s_sInvalidConnectorFound, GetFamily()});
        return;
    }
    if (IsConnectorKnown(pConnector))
        return;
    AddNewDevice(pConnector);
}

void DeviceController::OnDeviceInitializationFailure(Device::Ptr_t pDevice)
{
    if (!pDevice)
        return;
    const QString sConnectorId = pDevice->GetConnectorId();
    m_pPendingConnectorIds->removeOne(sConnectorId);
    ++m_failedTries[sConnectorId];
}

int DeviceController::FailedTries(const QString &sConnectorId) const
{
    return m_failedTries.value(sConnectorId);
}

int DeviceController::CreationTry()
{
    return qMax(t_nCreationTry, 1);
}

void DeviceController::InitializeDevice(Device::Ptr_t pDevice)
{
    if (!pDevice)
        return;
    if (Utils::GetAboutToQuitFlag())
    {
        Utils::LogDebug({s_sNewDeviceInitializationAborted, pDevice->GetId()});
        return;
    }

    if (pDevice->Init())
    {
        HandOver(*pDevice, thread());
        if (t_pHandedOverDevices)
            t_pHandedOverDevices->append(pDevice);
        emit DeviceInitialized(pDevice);
        return;
    }

    // A start cut short by the quit is no failure of the device. Each failed try is told once, with
    // its number: the device has said why.
    if (Utils::GetAboutToQuitFlag())
        Utils::LogDebug({s_sNewDeviceInitializationAborted, pDevice->GetId()});
    else
        Utils::LogWarning(
            {s_sFailedToInitializeDevice, pDevice->GetFamily(), pDevice->GetConnectorId(), s_sTry.arg(CreationTry())});
    pDevice->Close();
    // Released on the controller's thread, so whatever the device still owns dies on the thread
    // that owns it.
    HandOver(*pDevice, thread());
    if (t_pHandedOverDevices)
        t_pHandedOverDevices->append(pDevice);
    emit DeviceInitializationFailed(pDevice);
}

QSharedPointer<DeviceAttributes> DeviceController::GetAttributes(const QString &sDeviceId) const
{
    if (const Device::Ptr_t pDevice = m_pDeviceMap->value(sDeviceId))
        return pDevice->GetAttributes();
    Utils::LogDebug({s_sUnknownDeviceDefaultAttributes, sDeviceId});
    return GetDefaultAttributesMap();
}

QVariantMap DeviceController::GetAttributesMap(const QString &sDeviceId) const
{
    const QSharedPointer<DeviceAttributes> pAttributes = GetAttributes(sDeviceId);
    return pAttributes ? pAttributes->GetMap() : QVariantMap();
}

QStringList DeviceController::GetDeviceIds() const
{
    return m_pDeviceMap->keys();
}

bool DeviceController::HasDevice(const QString &sDeviceId) const
{
    return m_pDeviceMap->contains(sDeviceId);
}

void DeviceController::ValidateDevices()
{
    const QStringList deviceIds = m_pDeviceMap->keys();
    for (const QString &sDeviceId : deviceIds)
    {
        const Device::Ptr_t pDevice = m_pDeviceMap->value(sDeviceId);
        if (pDevice && !pDevice->IsConnected())
            RemoveDevice(sDeviceId, false);
    }
}

void DeviceController::RemoveDevice(const QString &sDeviceId, bool bForce)
{
    const DeviceMapLock_t pLock = GetDeviceMapLock();
    // Held until the removal returns: the device dies with this last reference, after its map entry.
    const Device::Ptr_t pDevice = m_pDeviceMap->value(sDeviceId);
    if (!pDevice)
        return;
    const QString sFamily = pDevice->GetFamily();
    if (!bForce && sFamily == GenericDevice::Attributes::Item::Family::sGenericDevice)
        return;

    // No deferred deletion: the shared pointers own the device, and one may still be held by a
    // queued signal when the event loop next runs.
    QObject::disconnect(pDevice.data(), nullptr, nullptr, nullptr);
    pDevice->Close();
    if (pDevice->parent() == this)
        pDevice->setParent(nullptr);
    m_pDeviceMap->remove(sDeviceId);
    for (const QString &sConnectorId : m_heldBackConnectorIds.take(sDeviceId))
        m_pPendingConnectorIds->removeOne(sConnectorId);
    // Its last report goes before the news that it is gone.
    DeliverMergedReport(sDeviceId);
    emit DeviceRemoved(GetFamily(), sDeviceId);
    Utils::LogDebug({s_sKnownDeviceRemoved, sFamily, pDevice->GetConnectorProtocol(), sDeviceId});
}

void DeviceController::RemoveKnownDevice(const QString &sDeviceId)
{
    RemoveDevice(sDeviceId, false);
}

bool DeviceController::IsConnectorKnown(Connector::Ptr_t pConnector) const
{
    return pConnector && IsConnectorKnown(pConnector->GetId());
}

bool DeviceController::IsConnectorKnown(const QString &sConnectorId) const
{
    if (m_pPendingConnectorIds->contains(sConnectorId))
        return true;
    for (const Device::Ptr_t &pDevice : std::as_const(*m_pDeviceMap))
    {
        if (pDevice && pDevice->GetConnectorId() == sConnectorId)
            return true;
    }
    return false;
}

void DeviceController::AddNewDevice(Connector::Ptr_t pConnector)
{
    if (!pConnector)
        return;
    if (Utils::GetAboutToQuitFlag())
    {
        Utils::LogDebug({s_sNewDeviceCreationAborted, pConnector->GetId()});
        return;
    }
    m_pPendingConnectorIds->append(pConnector->GetId());
    const int nTry = FailedTries(pConnector->GetId()) + 1;
    m_ThreadPool.start([this, pConnector, nTry]() mutable {
        QList<Device::Ptr_t> handedOver;
        // A creation still queued at the quit does not start: the flag wakes the creations under way
        // of every controller, and a pool thread they free takes the next one at once.
        if (Utils::GetAboutToQuitFlag())
        {
            Utils::LogDebug({s_sNewDeviceCreationAborted, pConnector->GetId()});
            QCoreApplication::postEvent(this, new HandOverEvent(std::move(handedOver), std::move(pConnector)));
            return;
        }
        t_pHandedOverDevices = &handedOver;
        t_nCreationTry = nTry;
        CreateDevice(pConnector);
        t_nCreationTry = 0;
        t_pHandedOverDevices = nullptr;
        // The family holds none of them any more: the event takes the last pool-side references
        // along and drops them on the controller's thread.
        QCoreApplication::postEvent(this, new HandOverEvent(std::move(handedOver), std::move(pConnector)));
    });
}

void DeviceController::PrepareToQuit()
{
    // The queue first, then the flag: every wait of a creation under way ends at the flag, and the
    // pool thread it frees finds no queued creation to start.
    m_ThreadPool.clear();
    Utils::SetAboutToQuitFlag();
    StopScanner();
    const QStringList deviceIds = m_pDeviceMap->keys();
    for (const QString &sDeviceId : deviceIds)
        RemoveDevice(sDeviceId, true);
    // While the application object still delivers events: the creations under way end within
    // moments of the flag. One that does not end the run, as no later wait for it would end either
    // and the family must not be destroyed under it.
    if (!m_ThreadPool.waitForDone(s_nQuitCreationWaitMs))
    {
        Utils::LogWarning({s_sCreationOutlivesQuit, GetFamily(), QString::number(s_nQuitCreationWaitMs)});
        Utils::EndRunNow(s_szCreationOutlivedQuit);
    }
}

DeviceController::DeviceMapLock_t DeviceController::GetDeviceMapLock()
{
    return DeviceMapLock_t::create(&m_DeviceMapMutex);
}

void DeviceController::SetReportsMerged(bool bMerged)
{
    m_bReportsMerged = bMerged;
}

void DeviceController::TakeReport(const QString &sFamily, const QString &sDeviceId,
                                  const AttributeItem::ItemViewList_t &subItemMapViewList)
{
    // A device lives on the controller's thread; one that reports from another is handed on as the
    // queued connection would.
    if (QThread::currentThread() != thread())
    {
        QMetaObject::invokeMethod(
            this,
            [this, sFamily, sDeviceId, subItemMapViewList] { TakeReport(sFamily, sDeviceId, subItemMapViewList); },
            Qt::QueuedConnection);
        return;
    }
    const auto it = m_mergedReports.find(sDeviceId);
    if (it == m_mergedReports.end())
    {
        // The first waiting report of any device posts the one delivery for all of them.
        if (!m_bMergedDeliveryPosted)
        {
            m_bMergedDeliveryPosted = true;
            QMetaObject::invokeMethod(this, &DeviceController::DeliverMergedReports, Qt::QueuedConnection);
        }
        m_mergedReports.insert(sDeviceId, {sFamily, {}, subItemMapViewList});
        m_mergedReportIds.append(sDeviceId);
        return;
    }
    if (m_everyOneKept.contains(sDeviceId))
    {
        it->earlier.append(std::exchange(it->items, subItemMapViewList));
        return;
    }
    // Each view carries an item's whole state (a leaf's sub-item map, a list as it stands), so the
    // later view of an item replaces the earlier one. A report may name an item twice (its value and
    // its limits written apart); listeners apply views in order, so the last one is replaced.
    AttributeItem::ItemViewList_t &merged = it->items;
    for (const AttributeItem::ItemView_t &view : subItemMapViewList)
    {
        const auto found =
            std::find_if(merged.rbegin(), merged.rend(), [&view](const AttributeItem::ItemView_t &entry) {
                return entry.sItem == view.sItem && entry.nestedItems == view.nestedItems;
            });
        if (found != merged.rend())
            found->value = view.value;
        else
            merged.append(view);
    }
}

void DeviceController::DeliverMergedReports()
{
    // Taken out first: a listener's reaction may start the next round of reports.
    m_bMergedDeliveryPosted = false;
    const QStringList deviceIds = std::exchange(m_mergedReportIds, {});
    QHash<QString, MergedReport_t> reports = std::exchange(m_mergedReports, {});
    // A direct listener may remove devices or end the controller; the reports are ours by now.
    for (const QString &sDeviceId : deviceIds)
    {
        if (!EmitMergedReport(sDeviceId, reports.take(sDeviceId)))
            return;
    }
}

bool DeviceController::EmitMergedReport(const QString &sDeviceId, const MergedReport_t &report)
{
    const QPointer<DeviceController> pAlive(this);
    for (const AttributeItem::ItemViewList_t &items : report.earlier)
    {
        emit AttributesUpdated(report.sFamily, sDeviceId, items);
        if (!pAlive)
            return false;
    }
    emit AttributesUpdated(report.sFamily, sDeviceId, report.items);
    return !pAlive.isNull();
}

void DeviceController::DeliverMergedReport(const QString &sDeviceId)
{
    const auto it = m_mergedReports.find(sDeviceId);
    if (it == m_mergedReports.end())
        return;
    const MergedReport_t report = *it;
    m_mergedReports.erase(it);
    m_mergedReportIds.removeOne(sDeviceId);
    EmitMergedReport(sDeviceId, report);
}

void DeviceController::SetEveryOneKept(const QString &sDeviceId, bool bKept)
{
    if (bKept)
        m_everyOneKept.insert(sDeviceId);
    else
        m_everyOneKept.remove(sDeviceId);
}

void DeviceController::SetPayloadsMerged(PayloadMergeKey_t mergeKey)
{
    m_payloadMergeKey = mergeKey;
}

void DeviceController::TakePayload(DevicePayload::Ptr_t pPayload)
{
    if (QThread::currentThread() != thread())
    {
        QMetaObject::invokeMethod(
            this, [this, pPayload] { TakePayload(pPayload); }, Qt::QueuedConnection);
        return;
    }
    if (m_waitingPayloads.isEmpty())
    {
        QMetaObject::invokeMethod(this, &DeviceController::DeliverWaitingPayloads, Qt::QueuedConnection);
        // Room for as many as the last hand-out took, so that a burst is not copied as it grows.
        m_waitingPayloads.reserve(m_nLastWaitingPayloads);
        if (m_payloadMergeKey)
            m_waitingPayloadIndex.reserve(m_nLastWaitingPayloads);
    }
    // A payload for a device whose every one is kept keeps its own place.
    const auto kept = [this](const DevicePayload &payload) {
        return std::any_of(payload.targetDeviceIds.cbegin(), payload.targetDeviceIds.cend(),
                           [this](const QString &sId) { return m_everyOneKept.contains(sId); });
    };
    const QString sKey = pPayload && m_payloadMergeKey && !kept(*pPayload) ? m_payloadMergeKey(*pPayload) : QString();
    if (!sKey.isEmpty())
    {
        const auto it = m_waitingPayloadIndex.constFind(sKey);
        if (it != m_waitingPayloadIndex.cend())
        {
            m_waitingPayloads[*it] = pPayload;
            return;
        }
        m_waitingPayloadIndex.insert(sKey, m_waitingPayloads.size());
    }
    m_waitingPayloads.append(pPayload);
}

void DeviceController::DeliverWaitingPayloads()
{
    // Taken out first: a payload handed on may lead to the next one.
    const QList<DevicePayload::Ptr_t> payloads = std::exchange(m_waitingPayloads, {});
    m_nLastWaitingPayloads = payloads.size();
    m_waitingPayloadIndex.clear();
    // Listeners on this thread take each payload straight on to other devices, and what that leads
    // to may remove the device that sent it (the payloads hold nothing of it) or end the controller,
    // after which nothing is left to hand on.
    const QPointer<DeviceController> pAlive(this);
    for (const DevicePayload::Ptr_t &pPayload : payloads)
    {
        emit DevicePayloadAvailable(pPayload);
        if (!pAlive)
            return;
    }
}

void DeviceController::WaitForDeviceCreation()
{
    m_ThreadPool.clear();
    m_ThreadPool.waitForDone();
}
} // namespace K7V
