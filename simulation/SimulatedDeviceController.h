#pragma once

#include "AttributeItem.h"
#include "DevicePayload.h"
#include "SimulatedDevice.h"

#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <mutex>
#include <utility>

namespace K7V
{
/// Abstract owner of the simulated devices of one family. A host adds, removes, configures and
/// commands devices by request, from any thread, and learns the result of every request from one
/// OperationCompleted signal (a response code and one message); nothing is returned or thrown.
///
/// Lives on the thread it was created on (or moved to), whose event loop runs the requests. The
/// device map is read and changed on that thread only; the device-map lock serialises additions
/// and removals with code that takes GetDeviceMapLock(). The map alone owns its devices, through
/// SimulatedDevice::Ptr_t; a device may live on a thread of its own (a family moves it there).
class SimulatedDeviceController : public QObject
{
    Q_OBJECT

public:
    enum class ResponseCode_e : int
    {
        Success = 0,
        Reserved1 = 1, // no operation produces it
        Reserved2 = 2, // no operation produces it
        InvalidRequest = 3,
        OperationFailed = 4,
    };
    Q_ENUM(ResponseCode_e)

    /// The code and the message texts of one finished request (always one text).
    using Response_t = std::pair<ResponseCode_e, QStringList>;
    /// Keeps the device-map lock held until its last copy is released, on the thread that took it.
    using DeviceMapLock_t = std::shared_ptr<std::scoped_lock<std::recursive_mutex>>;
    using DeviceMap_t = QMap<QString, SimulatedDevice::Ptr_t>;

    SimulatedDeviceController();
    ~SimulatedDeviceController() override;

    /// Posts AddDevice with a copy of the settings, also when called on the controller's thread.
    void RequestAddDevice(const QVariantMap &settings);
    /// Posts the (family's) RemoveDevice.
    void RequestRemoveDevice(const QString &sDeviceId);
    /// Posts SetConfig. A null `sNested` addresses the root; see ParseNestedPath.
    void RequestSetConfig(const QString &sDeviceId, const QString &sNested, const QString &sItem,
                          const QString &sValue);
    /// Runs SendCommand at once on the controller's thread, posted from any other.
    void RequestSendCommand(const QString &sDeviceId, const QString &sNested, const QString &sItem,
                            const QString &sValue);
    /// Hands the payload to each target present, in list order, or to every device in ascending id
    /// order when it names none. Called on the controller's thread; a family may hand payloads on
    /// later (in the same order), e.g. gathered for a device on another thread.
    virtual void RequestSendDevicePayload(DevicePayload::Ptr_t pPayload);
    /// Lets the other controller's payloads reach this controller's devices (one direction).
    void ConnectDevicePayloadAvailable(const QSharedPointer<SimulatedDeviceController> &pOther);

    /// Ids in the device map, ascending. Controller's thread; takes no lock.
    QStringList GetDeviceIds() const;
    bool HasDevice(const QString &sDeviceId) const;
    /// Takes the device-map lock; it is released with the last copy of the result.
    DeviceMapLock_t GetDeviceMapLock();

    /// The path text "list;id;list;id" as (list, id) pairs: a null text is the root (an empty
    /// list); any other text must split at ";" into an even number of parts (the empty text is one
    /// part, so it is invalid). Returns false for an invalid path.
    static bool ParseNestedPath(const QString &sNested, AttributeItem::NestedItems_t &nestedItems);

    /// Empties the device map and runs each device's clean-up once, on the device's own thread:
    /// its signals are disconnected and it is closed; the clean-up's reference is the device's last
    /// unless someone else still holds one. Controller's thread; reports nothing.
    virtual void PrepareToQuit();
    /// The family key of the controller's devices.
    virtual QString GetFamily() const = 0;
    /// A new, uninitialised device from the host's settings; null when they do not make one.
    virtual SimulatedDevice::Ptr_t CreateDevice(const QVariantMap &settings) = 0;
    /// Runs the device's Init() unless the application is about to quit; a device whose Init fails
    /// is closed. Overrides call the base first.
    virtual bool InitializeDevice(SimulatedDevice::Ptr_t pDevice);
    /// Disconnects, closes (on the device's own thread, waiting for it) and forgets the device, and
    /// reports the result. Overrides call the base first.
    virtual void RemoveDevice(const QString &sDeviceId);

Q_SIGNALS:
    /// A payload that one of the devices produced.
    void DevicePayloadAvailable(K7V::DevicePayload::Ptr_t pPayload);
    /// The result of one host request.
    void OperationCompleted(K7V::SimulatedDeviceController::Response_t response);

protected:
    void AddDevice(const QVariantMap &settings);
    void SetConfig(const QString &sDeviceId, const QString &sNested, const QString &sItem, const QString &sValue);
    void SendCommand(const QString &sDeviceId, const QString &sNested, const QString &sItem, const QString &sValue);
    /// Runs Close() on the device's own thread: at once when that is the calling thread, otherwise
    /// posted there and waited for.
    static void CloseOnDeviceThread(const SimulatedDevice::Ptr_t &pDevice);
    /// The device under that id, or null. Controller's thread; takes no lock.
    SimulatedDevice::Ptr_t GetDevice(const QString &sDeviceId) const;

private:
    /// Shared body of SetConfig and SendCommand; `bCommand` picks the device request.
    void PassToDevice(const QString &sDeviceId, const QString &sNested, const QString &sItem, const QString &sValue,
                      bool bCommand);

    std::recursive_mutex m_deviceMapMutex;
    DeviceMap_t m_deviceMap;
};
} // namespace K7V

Q_DECLARE_METATYPE(K7V::SimulatedDeviceController::Response_t)
