#pragma once

#include "AttributeItem.h"
#include "Connector.h"
#include "ConnectorAttributes.h"
#include "DeviceAttributes.h"
#include "DevicePayload.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QVariant>

#include <istream>
#include <utility>

namespace K7V
{
/// Abstract device over its own attribute tree and one connector (held by the family subclass).
/// Relays its tree's change reports with the family added, and runs configuration requests,
/// commands and payloads on its own thread. Created and initialised on a controller's pool thread,
/// then moved to the controller's thread, where everything but the Request... entry points is
/// called.
///
/// The rule of threads and timers every family keeps:
/// - A device changes threads once, from the pool thread that loaded it to its controller's, with
///   no timer running. A timer that runs while its object changes threads is registered on the new
///   thread only by a posted call, which a call already posted to the device (a datagram, a report)
///   can overtake and restart or stop the timer first; the registration left behind outlives the
///   object and fires on freed memory. So Init starts no timer: a connection's age is a time
///   stamp, and timers start only once the device is on the controller's thread.
/// - Other threads reach a device by posted calls only (queued connections, invokeMethod), never by
///   direct connections, so that every call runs on the device's own thread, also during the move.
/// - Close stops every timer and releases every socket, on the thread the device lives on.
/// - A device dies on its controller's thread: the last reference is dropped there, never on a pool
///   thread. The controller checks each hand-over and logs a device handed over with a timer still
///   running.
class Device : public QObject
{
    Q_OBJECT

public:
    using Ptr_t = QSharedPointer<Device>;
    /// Firmware files by file name, each an input byte stream.
    using FirmwareFiles_t = QMap<QString, QSharedPointer<std::istream>>;

    /// Works on a copy of `pAttributes` whose id becomes `sDeviceId`; the given tree is neither kept
    /// nor changed. A null tree gives an empty tree with an empty family and a fresh UUID as id.
    Device(QSharedPointer<DeviceAttributes> pAttributes, const QString &sDeviceId);
    ~Device() override;

    /// Connects and loads the device; may block. Called once, on a pool thread; true when usable.
    /// Leaves no timer running, also when it fails.
    virtual bool Init() = 0;
    virtual bool IsUpdateable() = 0;
    virtual bool UpdateFirmware(FirmwareFiles_t files) = 0;
    /// Called on every validation tick; false gets the device removed. Families send their keep-alive here.
    virtual bool IsConnected();
    /// Releases the link and stops every timer; after a failed Init (pool thread) and on removal
    /// (controller's thread).
    virtual void Close() = 0;

    /// The id of the device's tree.
    QString GetId() const;
    /// The tree's "family".
    QString GetFamily() const;
    /// The value of the root leaf `sItem`; null when there is none.
    QVariant GetValue(const QString &sItem) const;
    /// The live tree, shared (not a copy).
    QSharedPointer<DeviceAttributes> GetAttributes() const;

    /// The connector accessors answer empty, null or a null pointer for a device without a connector.
    QString GetConnectorId() const;
    QString GetConnectorProtocol() const;
    QVariant GetConnectorValue(const QString &sItem) const;
    ConnectorAttributes::Ptr_t GetConnectorAttributes() const;

    /// Posts SetConfig with a copy of the list to the device's thread, also when called there.
    /// `nRequestId`, when not 0, names the request in the RequestAnswered its leaves give.
    void RequestSetConfig(const AttributeItem::ItemViewList_t &itemViewList, quint64 nRequestId = 0);
    /// Posts SendCommand with a copy of the list to the device's thread, also when called there.
    void RequestSendCommand(const AttributeItem::ItemViewList_t &itemViewList);
    /// Runs ReadDevicePayload at once on the device's thread, posted from any other thread.
    void RequestSendDevicePayload(DevicePayload::Ptr_t pPayload);

Q_SIGNALS:
    /// Items of the device's tree changed; each view carries the leaf's whole sub-item map.
    void AttributesUpdated(const QString &szFamily, const QString &sDeviceId,
                           const K7V::AttributeItem::ItemViewList_t &subItemMapViewList);
    /// The device has a payload for other devices.
    void DevicePayloadAvailable(K7V::DevicePayload::Ptr_t pPayload);
    /// The device's link is gone.
    void Disconnected(const QString &sDeviceId);
    /// How a leaf of the tree took a request named by an id (RequestSetConfig): `request` holds
    /// the leaf and the request in the leaf's own form, `awaited` the request the leaf awaits now
    /// (see Attributes::RequestAnswered). Emitted while SetConfig runs.
    void RequestAnswered(const QString &szFamily, const QString &sDeviceId, quint64 nRequestId,
                         const K7V::AttributeItem::ItemView_t &request, const QVariant &awaited);

protected Q_SLOTS:
    virtual void SetConfig(K7V::AttributeItem::ItemViewList_t itemViewList) = 0;
    virtual void SendCommand(K7V::AttributeItem::ItemViewList_t itemViewList) = 0;
    virtual void ReadDevicePayload(K7V::DevicePayload::Ptr_t pPayload) = 0;
    /// Does nothing; families connect their connector's data signal here or to a handler of their own.
    virtual void OnIncomingData();
    /// Emits Disconnected with the device id; overrides end by calling it.
    virtual void OnDisconnected();
    /// Takes the tree's report for re-emission with the family added, from the device's thread's
    /// event loop (see RelayPendingReports).
    void OnAttributesUpdated(const QString &sDeviceId, const K7V::AttributeItem::ItemViewList_t &subItemMapViewList);
    /// Passes the tree's answer to the request in hand on, named by its id; nothing for a request
    /// no id names.
    void OnRequestAnswered(const QString &sDeviceId, const K7V::AttributeItem::ItemView_t &request,
                           const QVariant &awaited);

public:
    /// The device's connector; null for a device without one.
    virtual Connector::Ptr_t GetConnector() const = 0;

private:
    /// Re-emits the reports taken since the last relay, in the order the tree made them, each on
    /// its own; reports the listeners set off are relayed by a later pass.
    void RelayPendingReports();

    QSharedPointer<DeviceAttributes> m_pAttributes;
    /// How many reports the buffer of a burst may hold room for and still be kept for the next one.
    static constexpr qsizetype KeptReportRoom = 8;

    /// The tree's reports (device id, items) not yet re-emitted; one posted relay carries a burst.
    QList<std::pair<QString, AttributeItem::ItemViewList_t>> m_pendingReports;
    /// The id of the request SetConfig is running for; 0 when none.
    quint64 m_nRequestInHand = 0;
};
} // namespace K7V
