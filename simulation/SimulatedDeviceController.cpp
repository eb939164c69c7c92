/*
 * Owns the simulated devices, keyed by id, and turns requests for them into calls on the
 * controller's thread. Requests to add, remove, configure or command a device go through
 * invokeMethod to a matching step, which reports its outcome by the OperationCompleted signal
 * instead of a return value. Payloads that devices emit leave through DevicePayloadAvailable,
 * while incoming ones are spread over the targeted devices. Devices may live on other threads, so
 * closing and releasing them is handed to those threads. PrepareToQuit empties the map and does
 * not wait for devices elsewhere to close.
 */
#include "SimulatedDeviceController.h"

#include "Attributes.h"
#include "Utils.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QThread>

namespace
{
using Response_t = K7V::SimulatedDeviceController::Response_t;
using ResponseCode_e = K7V::SimulatedDeviceController::ResponseCode_e;

const QString s_sNestedSeparator = QStringLiteral(";");
const QString s_sDeviceAddedSuccessfully = QStringLiteral("Device added successfully");
const QString s_sDeviceAlreadyInUse = QStringLiteral("Device id already in use");
const QString s_sFailedToInitializeDevice = QStringLiteral("Failed to initialize simulated device");
const QString s_sNewDeviceInitializationAborted = QStringLiteral("Aborting the initialization of new device");
const QString s_sInvalidPayload = QStringLiteral("Ignoring a simulated device payload that is null");

// The fixed responses, each built once on first use.
const Response_t &ResponseConfigSet()
{
    static const Response_t s_pResponseConfigSet{ResponseCode_e::Success,
                                                 {QStringLiteral("Config item value set successfully")}};
    return s_pResponseConfigSet;
}

const Response_t &ResponseDeviceRemoved()
{
    static const Response_t s_pResponseDeviceRemoved{ResponseCode_e::Success,
                                                     {QStringLiteral("Device removed successfully")}};
    return s_pResponseDeviceRemoved;
}

const Response_t &ResponseDeviceIdNotFound()
{
    static const Response_t s_pResponseDeviceIdNotFound{ResponseCode_e::InvalidRequest,
                                                        {QStringLiteral("Device id does not exist")}};
    return s_pResponseDeviceIdNotFound;
}

const Response_t &ResponseInvalidNestedValue()
{
    static const Response_t s_pResponseInvalidNestedValue{ResponseCode_e::InvalidRequest,
                                                          {QStringLiteral("Invalid nested value")}};
    return s_pResponseInvalidNestedValue;
}

const Response_t &ResponseFailedToAddDevice()
{
    static const Response_t s_pResponseFailedToAddDevice{ResponseCode_e::OperationFailed,
                                                         {QStringLiteral("Failed to add device")}};
    return s_pResponseFailedToAddDevice;
}

// Appends the device's family and id to the text, joined by the word separator, so the receiver
// can tell which device is meant. The device must not be null.
Response_t BuiltResponse(ResponseCode_e eCode, const QString &sText, const K7V::SimulatedDevice::Ptr_t &pDevice)
{
    const QString &separator = K7V::Attributes::sWordSeparator;
    return {eCode, {sText + separator + pDevice->GetFamily() + separator + pDevice->GetId()}};
}

// Carries a device's last reference to the device's own thread: the event is owned by that
// thread's queue alone and deleted there once delivered, so the device dies on its own thread.
// (A posted functor would not do: its caller keeps a share of it until the post returns, and may
// be the last to let go.)
class DeviceReleaseEvent final : public QEvent
{
public:
    explicit DeviceReleaseEvent(K7V::SimulatedDevice::Ptr_t pDevice)
        : QEvent(EventType()), m_pDevice(std::move(pDevice))
    {}

    // The type number is registered once and then reused. The device needs no handler for it: the
    // event does its work when Qt deletes it, which drops m_pDevice.
    static QEvent::Type EventType()
    {
        static const auto s_eType = static_cast<QEvent::Type>(QEvent::registerEventType());
        return s_eType;
    }

private:
    K7V::SimulatedDevice::Ptr_t m_pDevice;
};

void ReleaseOnOwnThread(K7V::SimulatedDevice::Ptr_t pDevice)
{
    // Read before the move, because pDevice is empty afterwards and the order in which call
    // arguments are evaluated is not fixed.
    QObject *pTarget = pDevice.data();
    if (pTarget)
        QCoreApplication::postEvent(pTarget, new DeviceReleaseEvent(std::move(pDevice)));
}

// Queued signals can carry only argument types known to Qt's meta-type system, so the controller's
// constructor calls this first. With call_once, further controllers, even built on other threads,
// register nothing again.
void RegisterMetaTypes()
{
    static std::once_flag s_once;
    std::call_once(s_once, [] {
        K7V::AttributeItem::RegisterMetaTypes();
        qRegisterMetaType<K7V::SimulatedDevice::Ptr_t>("SimulatedDevice::Ptr_t");
        qRegisterMetaType<K7V::DevicePayload::Ptr_t>("DevicePayload::Ptr_t");
        qRegisterMetaType<Response_t>("Response_t");
    });
}
} // namespace

namespace K7V
{
SimulatedDeviceController::SimulatedDeviceController() : QObject(nullptr)
{
    RegisterMetaTypes();
}

SimulatedDeviceController::~SimulatedDeviceController()
{
    // The map's references go before ~QObject; devices have no parent, so nothing else deletes them.
    const std::scoped_lock lock(m_deviceMapMutex);
    // Another holder may keep a device alive past this loop, so its signals to the controller are
    // cut before the controller goes.
    for (const SimulatedDevice::Ptr_t &pDevice : std::as_const(m_deviceMap))
        QObject::disconnect(pDevice.data(), nullptr, this, nullptr);
    m_deviceMap.clear();
}

void SimulatedDeviceController::RequestAddDevice(const QVariantMap &settings)
{
    // Queued even when the caller is on the controller's thread, so this returns before the device
    // exists. The settings are copied into the functor because it runs later, and with the
    // controller as context Qt drops the call if the controller is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, settings]() { AddDevice(settings); }, Qt::QueuedConnection);
}

void SimulatedDeviceController::RequestRemoveDevice(const QString &sDeviceId)
{
    QMetaObject::invokeMethod(
        this, [this, sDeviceId]() { RemoveDevice(sDeviceId); }, Qt::QueuedConnection);
}

void SimulatedDeviceController::RequestSetConfig(const QString &sDeviceId, const QString &sNested, const QString &sItem,
                                                 const QString &sValue)
{
    QMetaObject::invokeMethod(
        this, [=, this]() { SetConfig(sDeviceId, sNested, sItem, sValue); }, Qt::QueuedConnection);
}

void SimulatedDeviceController::RequestSendCommand(const QString &sDeviceId, const QString &sNested,
                                                   const QString &sItem, const QString &sValue)
{
    // AutoConnection runs the command at once for a caller on the controller's thread, so its
    // response is emitted before this returns; from another thread the call is queued.
    QMetaObject::invokeMethod(
        this, [=, this]() { SendCommand(sDeviceId, sNested, sItem, sValue); }, Qt::AutoConnection);
}

void SimulatedDeviceController::RequestSendDevicePayload(DevicePayload::Ptr_t pPayload)
{
    if (!pPayload)
    {
        Utils::LogDebug({s_sInvalidPayload, GetFamily()});
        return;
    }
    // An empty target list means every device. Ids are collected first and looked up one by one,
    // so an id that is not in the map is skipped without a response. The devices share one payload
    // object.
    const QStringList deviceIds = pPayload->targetDeviceIds.isEmpty() ? m_deviceMap.keys() : pPayload->targetDeviceIds;
    for (const QString &sDeviceId : deviceIds)
    {
        if (const SimulatedDevice::Ptr_t pDevice = m_deviceMap.value(sDeviceId))
            pDevice->RequestSendDevicePayload(pPayload);
    }
}

void SimulatedDeviceController::ConnectDevicePayloadAvailable(const QSharedPointer<SimulatedDeviceController> &pOther)
{
    if (!pOther)
        return;
    // The link is one-way, from the other controller's devices to the ones here; traffic in both
    // directions needs a call on each controller. Every call adds a connection, so a repeated one
    // would deliver each payload twice.
    connect(pOther.data(), &SimulatedDeviceController::DevicePayloadAvailable, this,
            &SimulatedDeviceController::RequestSendDevicePayload, Qt::AutoConnection);
}

QStringList SimulatedDeviceController::GetDeviceIds() const
{
    return m_deviceMap.keys();
}

bool SimulatedDeviceController::HasDevice(const QString &sDeviceId) const
{
    return m_deviceMap.contains(sDeviceId);
}

// Null for an unknown id. The result shares ownership, so holding it keeps the device alive after
// its removal, though closed and disconnected by then.
SimulatedDevice::Ptr_t SimulatedDeviceController::GetDevice(const QString &sDeviceId) const
{
    return m_deviceMap.value(sDeviceId);
}

// The mutex is held until the last copy of the returned pointer goes, which has to happen on the
// thread that took it. Being recursive, it lets that same thread lock again, for instance from a
// slot run directly by a signal emitted under the lock.
SimulatedDeviceController::DeviceMapLock_t SimulatedDeviceController::GetDeviceMapLock()
{
    return std::make_shared<std::scoped_lock<std::recursive_mutex>>(m_deviceMapMutex);
}

// Splits a flat path into name and value pairs. "a;1;b;2" gives four parts and the pairs (a, 1)
// and (b, 2); "a;1;b" gives three and is refused, leaving the list empty. A null string means no
// nesting and succeeds, but an empty, non-null one splits into a single empty part and is refused.
bool SimulatedDeviceController::ParseNestedPath(const QString &sNested, AttributeItem::NestedItems_t &nestedItems)
{
    nestedItems.clear();
    if (sNested.isNull())
        return true;
    const QStringList parts = sNested.split(s_sNestedSeparator, Qt::KeepEmptyParts, Qt::CaseSensitive);
    if (parts.size() % 2 != 0)
        return false;
    for (qsizetype i = 0; i < parts.size(); i += 2)
        nestedItems.append({parts.at(i), parts.at(i + 1)});
    return true;
}

// The lock spans the whole addition, so no other holder of it sees the map between the duplicate
// check and the insertion. Only devices that initialised successfully enter the map.
void SimulatedDeviceController::AddDevice(const QVariantMap &settings)
{
    const DeviceMapLock_t pLock = GetDeviceMapLock();
    const SimulatedDevice::Ptr_t pDevice = CreateDevice(settings);
    if (!pDevice)
    {
        emit OperationCompleted(ResponseFailedToAddDevice());
        return;
    }
    const QString sDeviceId = pDevice->GetId();
    if (m_deviceMap.contains(sDeviceId))
    {
        // The device in the map keeps serving; the newcomer was never initialised and just goes.
        emit OperationCompleted(BuiltResponse(ResponseCode_e::OperationFailed, s_sDeviceAlreadyInUse, pDevice));
        return;
    }
    if (!InitializeDevice(pDevice))
    {
        emit OperationCompleted(ResponseFailedToAddDevice());
        return;
    }
    // Connected after Init, so a payload emitted while the device initialises is not passed on.
    connect(pDevice.data(), &Device::DevicePayloadAvailable, this, &SimulatedDeviceController::DevicePayloadAvailable,
            Qt::AutoConnection);
    m_deviceMap.insert(sDeviceId, pDevice);
    emit OperationCompleted(BuiltResponse(ResponseCode_e::Success, s_sDeviceAddedSuccessfully, pDevice));
}

bool SimulatedDeviceController::InitializeDevice(SimulatedDevice::Ptr_t pDevice)
{
    if (!pDevice)
        return false;
    if (Utils::GetAboutToQuitFlag())
    {
        Utils::LogDebug({s_sNewDeviceInitializationAborted, pDevice->GetId()});
        return false;
    }
    if (pDevice->Init())
        return true;
    // Init may have stopped half way, so Close has to cope with a partly initialised device.
    pDevice->Close();
    Utils::LogWarning({s_sFailedToInitializeDevice, pDevice->GetFamily(), pDevice->GetId()});
    return false;
}

void SimulatedDeviceController::RemoveDevice(const QString &sDeviceId)
{
    const DeviceMapLock_t pLock = GetDeviceMapLock();
    SimulatedDevice::Ptr_t pDevice = m_deviceMap.value(sDeviceId);
    if (!pDevice)
    {
        emit OperationCompleted(ResponseDeviceIdNotFound());
        return;
    }
    // Cut before the close, so signals emitted while closing reach nobody. The device stays in the
    // map until Close has returned.
    QObject::disconnect(pDevice.data(), nullptr, nullptr, nullptr);
    CloseOnDeviceThread(pDevice);
    m_deviceMap.remove(sDeviceId);
    emit OperationCompleted(ResponseDeviceRemoved());
    // Still owned by another thread after its close: the reference held here goes there, so the
    // device and what it owns (timers, sockets) die on the thread they belong to.
    if (pDevice->thread() != QThread::currentThread())
        ReleaseOnOwnThread(std::move(pDevice));
}

void SimulatedDeviceController::SetConfig(const QString &sDeviceId, const QString &sNested, const QString &sItem,
                                          const QString &sValue)
{
    PassToDevice(sDeviceId, sNested, sItem, sValue, false);
}

void SimulatedDeviceController::SendCommand(const QString &sDeviceId, const QString &sNested, const QString &sItem,
                                            const QString &sValue)
{
    PassToDevice(sDeviceId, sNested, sItem, sValue, true);
}

// The id is checked before the path, so a request wrong in both reports the missing device.
// Configs and commands differ only in the device method called and end in the same fixed response.
void SimulatedDeviceController::PassToDevice(const QString &sDeviceId, const QString &sNested, const QString &sItem,
                                             const QString &sValue, bool bCommand)
{
    const SimulatedDevice::Ptr_t pDevice = m_deviceMap.value(sDeviceId);
    if (!pDevice)
    {
        emit OperationCompleted(ResponseDeviceIdNotFound());
        return;
    }
    AttributeItem::NestedItems_t nestedItems;
    if (!ParseNestedPath(sNested, nestedItems))
    {
        emit OperationCompleted(ResponseInvalidNestedValue());
        return;
    }
    // The value travels as text, whatever type the item has.
    const AttributeItem::ItemViewList_t itemViewList{AttributeItem::ItemView_t(nestedItems, sItem, QVariant(sValue))};
    if (bCommand)
        pDevice->RequestSendCommand(itemViewList);
    else
        pDevice->RequestSetConfig(itemViewList);
    // Says only that the request was passed on; what the device makes of it is not waited for.
    emit OperationCompleted(ResponseConfigSet());
}

void SimulatedDeviceController::PrepareToQuit()
{
    // The map is emptied here, on the controller's thread, the only one that touches it; each
    // clean-up then needs nothing from the controller.
    DeviceMap_t devices;
    {
        const std::scoped_lock lock(m_deviceMapMutex);
        devices.swap(m_deviceMap);
    }
    for (auto it = devices.begin(); it != devices.end(); ++it)
    {
        // The clean-up takes this reference along and hands it to the device's thread (the one it
        // lives on after its close), so a device that nobody else holds is destroyed there.
        SimulatedDevice::Ptr_t pDevice = std::move(it.value());
        // Taken now because the functor's capture empties pDevice. With AutoConnection a device on
        // this thread is closed before the loop moves on, while others get a queued call that
        // nobody waits for.
        SimulatedDevice *pTarget = pDevice.data();
        QMetaObject::invokeMethod(
            pTarget,
            [pDevice = std::move(pDevice)]() mutable {
                QObject::disconnect(pDevice.data(), nullptr, nullptr, nullptr);
                pDevice->Close();
                ReleaseOnOwnThread(std::move(pDevice));
            },
            Qt::AutoConnection);
    }
}

void SimulatedDeviceController::CloseOnDeviceThread(const SimulatedDevice::Ptr_t &pDevice)
{
    QThread *pDeviceThread = pDevice->thread();
    // A thread that no longer runs an event loop would never serve the posted close.
    if (pDeviceThread == QThread::currentThread() || !pDeviceThread || !pDeviceThread->isRunning())
    {
        pDevice->Close();
        return;
    }
    // Blocks until the device's thread has run the close, which is why capturing the caller's
    // pointer by reference works. On the device's own thread this wait would deadlock, so that
    // case was handled above.
    QMetaObject::invokeMethod(
        pDevice.data(), [&pDevice]() { pDevice->Close(); }, Qt::BlockingQueuedConnection);
}
} // namespace K7V
