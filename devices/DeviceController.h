#pragma once

#include "AttributeItem.h"
#include "Connector.h"
#include "Device.h"
#include "DeviceAttributes.h"
#include "DevicePayload.h"
#include "ExternalDevicePayload.h"
#include "TextRule.h"

#include <QHash>
#include <QMap>
#include <QMutexLocker>
#include <QObject>
#include <QRecursiveMutex>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QVariant>
#include <QVariantMap>

namespace K7V
{
/// Owner of every device of one family and the only way the stores reach them. Turns the
/// connectors its scanners report into devices, created and initialised on its own thread pool
/// (blocking connects and USB opens never hold up the GUI thread), enters initialised devices in
/// its map and announces them, removes those that stop answering, and routes requests and payloads
/// to them by id.
///
/// Lives on the GUI thread: every operation but CreateDevice and InitializeDevice runs there, and
/// the map and the pending connector list change only there. Devices in the map are held by
/// Device::Ptr_t and are QObject children of the controller; the controller lets go of them before
/// its QObject part is destroyed, so no device is deleted twice.
///
/// A family controller whose CreateDevice uses its own members calls WaitForDeviceCreation() first
/// in its destructor, so that no creation task runs into a half-destroyed family.
class DeviceController : public QObject
{
    Q_OBJECT

public:
    using DeviceMap_t = QMap<QString, Device::Ptr_t>;
    /// Keeps the device map's mutex locked until its last copy is released. A mutex is unlocked by
    /// the thread that locked it, so a holder is made, copied and released on one thread only (the
    /// controller's).
    using DeviceMapLock_t = QSharedPointer<QMutexLocker<QRecursiveMutex>>;

    DeviceController();
    ~DeviceController() override;

    /// The family key of the controller's devices.
    virtual QString GetFamily() const = 0;
    /// Scan period of the family's scanners, in milliseconds.
    virtual void SetScannerPeriod(unsigned int nPeriodMs);
    virtual void StartScanner();
    virtual void StopScanner();
    /// Wraps the four values into one item view and requests it.
    virtual void RequestSetConfig(const QString &sDeviceId, const AttributeItem::NestedItems_t &nestedItems,
                                  const QString &sItem, const QVariant &value, quint64 nRequestId = 0);
    /// Posts the request to the device with that id; an unknown id is dropped silently. A request
    /// named by `nRequestId` (not 0) is answered leaf by leaf (RequestAnswered).
    virtual void RequestSetConfig(const QString &sDeviceId, const AttributeItem::ItemViewList_t &itemViewList,
                                  quint64 nRequestId = 0);
    /// The family's rule for a text a person types as the value of the leaf `sItem` (of the device
    /// when `nestedItems` is empty, else of the entry it names): the characters and the length its
    /// wire carries. A leaf without one takes every text. Any thread.
    virtual TextRule GetTextRule(const AttributeItem::NestedItems_t &nestedItems, const QString &sItem) const;
    /// The family's judgement of a request of `value` for the leaf: the value as the family's
    /// devices send it and report it back, before their leaf converts it to its type, or why it
    /// cannot go. A text goes by GetTextRule; any other value as it is unless the family says
    /// otherwise. The request tracker, the devices and the fields go by this one rule. Any thread.
    virtual ValueCheck_t CheckValue(const AttributeItem::NestedItems_t &nestedItems, const QString &sItem,
                                    const QVariant &value) const;
    /// For a field that takes the leaf's value as a person types it: "text" (the typed text as the
    /// field shows it, TextRule::Typed), "refusal" (why that cannot go, empty when it can) and
    /// "lengthMax" (the most characters the wire carries, 0 for no limit). Any thread.
    QVariantMap TypedValue(const AttributeItem::NestedItems_t &nestedItems, const QString &sItem,
                           const QString &sText) const;
    virtual void RequestSendCommand(const QString &sDeviceId, const AttributeItem::NestedItems_t &nestedItems,
                                    const QString &sItem, const QVariant &value);
    virtual void RequestSendCommand(const QString &sDeviceId, const AttributeItem::ItemViewList_t &itemViewList);
    /// Hands the payload to each target device present (in list order), or to every device in
    /// ascending id order when the payload names no target.
    virtual void RequestSendDevicePayload(DevicePayload::Ptr_t pPayload);

public Q_SLOTS:
    /// Enters an initialised device in the map and announces it (placeholders are not announced).
    virtual void OnDeviceInitialized(K7V::Device::Ptr_t pDevice);
    /// Starts the creation of a device for a connector that is not known yet; the payload is not used.
    virtual void OnConnectorFound(K7V::Connector::Ptr_t pConnector, K7V::ExternalDevicePayload::Ptr_t pPayload);
    /// Forgets the failed device's connector, so that its next report is tried again, and counts
    /// the failed try (FailedTries).
    virtual void OnDeviceInitializationFailure(K7V::Device::Ptr_t pDevice);

public:
    /// A new tree holding the family's default attribute set.
    virtual QSharedPointer<DeviceAttributes> GetDefaultAttributesMap() const = 0;
    /// Runs on a pool thread: builds the family device over the connector and hands it to
    /// InitializeDevice. Building none leaves the connector pending, so it is not tried again.
    virtual void CreateDevice(Connector::Ptr_t pConnector) = 0;

    /// Called by CreateDevice on the pool thread: runs the device's Init() and reports the result
    /// by DeviceInitialized or DeviceInitializationFailed. A failure is logged once, with the
    /// connector and the try's number; one cut short by the quit only as aborted.
    void InitializeDevice(Device::Ptr_t pDevice);
    /// In CreateDevice, on the pool thread: which try over its connector this creation is, 1 for
    /// the first and after every success. A family whose devices wait for answers waits longer on
    /// a later try, so that a device that answers late (a busy machine, a slow network) is found.
    static int CreationTry();

    /// The live tree of that device; the family's default tree for an unknown id.
    QSharedPointer<DeviceAttributes> GetAttributes(const QString &sDeviceId) const;
    /// The saved form of the tree GetAttributes gives for that id.
    QVariantMap GetAttributesMap(const QString &sDeviceId) const;
    /// Ids of every device in the map, ascending.
    QStringList GetDeviceIds() const;
    /// True while the device is in the map (from its DeviceAdded until its DeviceRemoved).
    bool HasDevice(const QString &sDeviceId) const;
    /// Asks every device whether it is connected and removes those that are not (placeholders stay).
    void ValidateDevices();
    /// Disconnects, closes and forgets the device and reports DeviceRemoved. A generic placeholder
    /// is removed only when `bForce` is set. An unknown id does nothing.
    void RemoveDevice(const QString &sDeviceId, bool bForce);
    /// RemoveDevice without force: where every device's Disconnected leads.
    void RemoveKnownDevice(const QString &sDeviceId);
    /// True when a device in the map uses a connector with that id or one is being created for it.
    bool IsConnectorKnown(Connector::Ptr_t pConnector) const;
    /// The same for a connector id: a family that can name the connector of a scanner's find
    /// before making it asks this first.
    bool IsConnectorKnown(const QString &sConnectorId) const;
    /// Starts the creation of a device for the connector on the pool, unless the application is
    /// about to quit.
    void AddNewDevice(Connector::Ptr_t pConnector);
    /// Raises the about-to-quit flag (every wait of a creation under way ends at it), drops the
    /// creations still queued, stops the scanners, removes every device, placeholders too, and waits
    /// for the creations under way to end, at most s_nQuitCreationWaitMs; one still running then ends
    /// the run at once (exit code 0), so that no thread waits unbounded for another at exit.
    void PrepareToQuit();
    /// How long PrepareToQuit waits for the creations under way, in milliseconds: far longer than
    /// any of them takes once every wait has ended at the flag.
    static constexpr int s_nQuitCreationWaitMs = 4000;
    /// How many tries to create a device over that connector have failed since one last succeeded.
    /// Controller's thread.
    int FailedTries(const QString &sConnectorId) const;
    /// Locks the device map's mutex for as long as a copy of the holder lives.
    DeviceMapLock_t GetDeviceMapLock();
    /// While set, the reports of that device and the payloads addressed to it (its id among their
    /// targets) are handed on one by one, in order, however long the thread is held up: none is
    /// merged with another. For a listener that needs each of them, as a heartbeat log writes a line
    /// per heartbeat. Controller's thread.
    void SetEveryOneKept(const QString &sDeviceId, bool bKept);

Q_SIGNALS:
    /// A device was initialised and entered; the family is the device's own.
    void DeviceAdded(const QString &sFamily, const QString &sDeviceId);
    /// A device left the map; the family is the controller's.
    void DeviceRemoved(const QString &sFamily, const QString &sDeviceId);
    void AttributesUpdated(const QString &sFamily, const QString &sDeviceId,
                           const K7V::AttributeItem::ItemViewList_t &subItemMapViewList);
    /// How a leaf of a device took a request named by an id (see Device::RequestAnswered); reaches
    /// the controller's thread before any report the request led to.
    void RequestAnswered(const QString &sFamily, const QString &sDeviceId, quint64 nRequestId,
                         const K7V::AttributeItem::ItemView_t &request, const QVariant &awaited);
    void DevicePayloadAvailable(K7V::DevicePayload::Ptr_t pPayload);
    /// Emitted on the pool thread; reaches OnDeviceInitialized through a queued connection.
    void DeviceInitialized(K7V::Device::Ptr_t pDevice);
    /// Emitted on the pool thread; reaches OnDeviceInitializationFailure through a queued connection.
    void DeviceInitializationFailed(K7V::Device::Ptr_t pDevice);

protected:
    /// Drops the creations still queued on the pool and waits for those running.
    void WaitForDeviceCreation();
    /// Turns on merged reports: a device's reports that arrive while an earlier one still waits for
    /// the controller's event loop join that one (each item keeps its latest view, in the order the
    /// items were first reported), so one report per device waits at most, however long the thread
    /// is held up. For families whose reports are state, such as a transmitter's heartbeats.
    /// Called in the family's constructor.
    void SetReportsMerged(bool bMerged);
    /// What makes two payloads of the family's devices one: a non-empty key. Payloads that wait for
    /// the controller's event loop under the same key are merged (the later one takes the earlier
    /// one's place); those with an empty key are all handed on, in order. For payloads that only
    /// carry state, such as a transmitter's heartbeat relayed by a gateway. Called in the family's
    /// constructor; without it every payload is handed on by a queued call of its own.
    using PayloadMergeKey_t = QString (*)(const DevicePayload &payload);
    void SetPayloadsMerged(PayloadMergeKey_t mergeKey);

private:
    /// A device's report, merged or handed on in a posted call (see SetReportsMerged).
    void TakeReport(const QString &sFamily, const QString &sDeviceId,
                    const K7V::AttributeItem::ItemViewList_t &subItemMapViewList);
    /// Emits every merged report, devices in the order their first waiting report came.
    void DeliverMergedReports();
    /// Emits the merged report of one device now, if one waits: its last before it is removed.
    void DeliverMergedReport(const QString &sDeviceId);
    /// A device's payload, merged or kept in line for DeliverWaitingPayloads (see SetPayloadsMerged).
    void TakePayload(K7V::DevicePayload::Ptr_t pPayload);
    /// Emits every waiting payload, in the order they first came.
    void DeliverWaitingPayloads();

    /// Entered when a device is inserted or removed; the other accesses run on the controller's
    /// thread without it.
    QRecursiveMutex m_DeviceMapMutex;
    QSharedPointer<DeviceMap_t> m_pDeviceMap;
    QSharedPointer<QStringList> m_pPendingConnectorIds;
    /// Connector ids of devices that arrived under an id already in the map, by that id: they stay
    /// pending (known) while the live device is there.
    QMap<QString, QStringList> m_heldBackConnectorIds;
    /// Failed tries by connector id, until a device over it is entered.
    QHash<QString, int> m_failedTries;
    QThreadPool m_ThreadPool;

    bool m_bReportsMerged = false;
    struct MergedReport_t
    {
        QString sFamily;
        /// Reports of a device whose every one is kept (SetEveryOneKept), before `items`.
        QList<AttributeItem::ItemViewList_t> earlier;
        AttributeItem::ItemViewList_t items;
    };
    /// Emits one device's waiting reports, the kept ones first; false when a listener ended the
    /// controller.
    bool EmitMergedReport(const QString &sDeviceId, const MergedReport_t &report);
    /// Devices whose every report and payload is handed on (SetEveryOneKept).
    QSet<QString> m_everyOneKept;
    /// Reports waiting for DeliverMergedReports, by device id, and the ids in arrival order.
    QHash<QString, MergedReport_t> m_mergedReports;
    QStringList m_mergedReportIds;
    bool m_bMergedDeliveryPosted = false;
    PayloadMergeKey_t m_payloadMergeKey = nullptr;
    /// Payloads waiting for DeliverWaitingPayloads, and where each merge key's payload stands.
    QList<DevicePayload::Ptr_t> m_waitingPayloads;
    QHash<QString, qsizetype> m_waitingPayloadIndex;
    /// How many payloads the last hand-out took.
    qsizetype m_nLastWaitingPayloads = 0;

    static bool s_fMetaTypesInitialized;
};
} // namespace K7V
