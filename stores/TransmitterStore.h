#pragma once

#include "AttributeItem.h"
#include "Clock.h"
#include "DeviceController.h"
#include "DevicePayload.h"
#include "DeviceRequestTracker.h"
#include "MapAttributeItem.h"
#include "QSListModel.h"
#include "Store.h"
#include "UiModelObjectVault.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QWeakPointer>

#include <optional>

namespace K7V
{
/// The store between the user interface and the Mivo gateways and transmitters. It owns both family
/// controllers and is the only place they meet: every payload a gateway relays goes to the
/// transmitter controller and every frame the transmitter controller makes goes to the gateways.
/// It publishes one row per gateway and per transmitter (each with a live-data vault), turns device
/// actions into controller requests with the session link id added for transmitters, guards and
/// counts down group broadcasts, and writes one heartbeat log file per logged transmitter.
///
/// Lives on the GUI thread. The controllers' signals arrive queued, so a handler sees the
/// controller's state after the signal, except the gateways' relays and the transmitters' reports:
/// the controllers hand those over from events of their own, in batches, and on one thread they
/// come in directly. The countdown timer and the store's own broadcast signals are connected
/// directly. No locks. The countdown goes by the clock it is given (the system clock
/// unless a test gives it one it drives).
class TransmitterStore : public Store
{
    Q_OBJECT
    Q_PROPERTY(QSListModel *connectedTransmitters READ GetTxConnectedModel NOTIFY connectedTransmittersChanged)
    Q_PROPERTY(K7V::UiModelObjectVault *transmitterLiveDataVault READ GetTxLiveDataVault NOTIFY
                   transmitterLiveDataVaultChanged)
    Q_PROPERTY(QSListModel *connectedGateways READ GetConnectedGatewayModel NOTIFY connectedGatewaysChanged)
    Q_PROPERTY(
        K7V::UiModelObjectVault *gatewayLiveDataVault READ GetGatewayLiveDataVault NOTIFY gatewayLiveDataVaultChanged)

public:
    struct Attributes
    {
        struct Item
        {
            static const QString s_szLinkId;
            static const QString s_szMivoBroadcastExpireTime;
            static const QString s_szMivoBroadcastCountdown;
            static const QString s_szMivoActiveBroadcastAddress;
            static const QString s_szMivoActiveBroadcastItem;
            static const QString s_szMivoActiveBroadcastValue;
            static const QString s_szMivoBroadcastCanStop;
            static const QString s_szMivoBroadcastAvailable;
        };
    };

    /// The plain boolean role of a transmitter row holding the user's selection.
    static const QString s_szRowSelected;

    /// One column of a heartbeat log: the transmitter attribute and the column title.
    struct HeartBeatLogItemInfo_t
    {
        QString szAttribute;
        QString szTitle;
    };
    static const QList<HeartBeatLogItemInfo_t> s_xHeartbeatLogInfoList;
    /// Written after every field, the last of a line included.
    static const QByteArray s_szHeartbeatLogSeparator;
    /// A single line feed on every platform.
    static const QByteArray s_szHeartbeatLogNewLine;

    /// Creates both controllers through the controller factory and starts the gateway scanners
    /// (3000 ms); discovery runs from here on.
    explicit TransmitterStore(QObject *parent, Clock::Ptr_t pClock = Clock::Ptr_t());
    ~TransmitterStore() override;

    QString GetId() const override;
    int GetVersion() const override;
    /// The saved form under "transmitterStore"; the attributes are created again (a running
    /// broadcast is asked to stop first).
    bool Rehydrate(const QVariant &data) override;
    /// {"transmitterStore": the store attributes without status items}.
    QVariant Dehydrate() const override;
    /// Asks a running broadcast to stop, then drops the store attributes. Rows stay.
    void Clean() override;

    QSListModel *GetTxConnectedModel() const;
    UiModelObjectVault *GetTxLiveDataVault() const;
    QSListModel *GetConnectedGatewayModel() const;
    UiModelObjectVault *GetGatewayLiveDataVault() const;
    /// Tells `pMonitor` of every transmitter heartbeat, and has it judge the readings of the
    /// transmitters that views hold by their heartbeats and heartbeat interval; null stops both.
    void SetLiveReadingMonitor(LiveReadingMonitor *pMonitor);
    /// Follows the outcome of every configuration request of a gateway or a single transmitter
    /// from now on (SetDeviceConfigRequest; group requests are not confirmed).
    void SetRequestTracker(DeviceRequestTracker *pTracker);

    /// `pWatcher` (a view that shows a transmitter's gateway reports) watches that transmitter's
    /// "rssiList" from now on, in place of the one it watched before; an empty id ends its watch, and
    /// so does its destruction. A transmitter's row carries its whole list, filled at once when the
    /// first watch starts and kept current, while at least one watcher watches it; the rows of the
    /// others hold an empty list (their "maxRssi" and "maxRssiGatewayId" stay current).
    Q_INVOKABLE void watchRssiList(const QString &sTxId, QObject *pWatcher);
    /// QML: valueRule(family, nestedItems, key, text): a text typed as the value of the item `key` of
    /// a gateway or transmitter of the family, judged by the family's own rule, the one its
    /// controller and its devices go by (DeviceController::TypedValue): "text" as the field shows
    /// it, "refusal" (why the device is not sent that, empty when it may be) and "lengthMax" (0: no
    /// limit). A family the store does not serve takes every text.
    Q_INVOKABLE QVariantMap valueRule(const QString &family, const QVariantMap &nestedItems, const QString &key,
                                      const QString &text) const;

    /// A gateway request passes unchanged; a transmitter request carries "sessionLinkId" and, for a
    /// group or broadcast address, passes the broadcast gate. False for another family or when the
    /// gate refuses.
    bool SetDeviceConfigRequest(const QString &szFamily, const QString &szDeviceId,
                                const AttributeItem::NestedItems_t &nestedItems, const QString &szItemKey,
                                const QVariant &value);
    bool SetDeviceConfigRequest(const QString &szFamily, const QString &szDeviceId, const QString &szItemKey,
                                const QVariant &value);
    /// As SetDeviceConfigRequest, without the broadcast gate.
    bool SendDeviceCommandRequest(const QString &szFamily, const QString &szDeviceId,
                                  const AttributeItem::NestedItems_t &nestedItems, const QString &szCommandKey,
                                  const QVariant &payload);
    bool SendDeviceCommandRequest(const QString &szFamily, const QString &szDeviceId, const QString &szCommandKey,
                                  const QVariant &payload);
    void OnTransmitterSelectionToggled(const QString &szDeviceId, bool fNewValue);

    /// At least one gateway (a device of the gateway family, not a placeholder) is present.
    bool IsMivoBroadcastAvailable() const;
    /// Gateways are present and every one of them reports "broadcastStopSupport" true.
    bool IsMivoBroadcastStopSupported() const;
    /// "mivoBroadcastCountdown" holds a value.
    bool IsMivoBroadcastActive() const;
    /// Shows `nCountdown` seconds and ticks every `nTick` seconds (a running countdown starts over).
    void StartMivoBroadcastCountdown(quint8 nCountdown, quint8 nTick);
    void StopMivoBroadcastCountdown();
    /// One tick: one second less, or the end of the broadcast after its last second.
    void UpdateMivoBroadcastCountdown();

    /// The device reports that arrive within one step (milliseconds) reach the rows of the connected
    /// transmitters and gateways together at its end, so that the views drawn from them change once
    /// per step rather than at every heartbeat of hundreds of transmitters; 0 writes each report at
    /// once. Default 250. For every store made after the call.
    static void SetRowUpdateStep(int nMilliseconds);

signals:
    void connectedTransmittersChanged();
    void transmitterLiveDataVaultChanged();
    void connectedGatewaysChanged();
    void gatewayLiveDataVaultChanged();
    /// A group request passed the gate: ("broadcastExpireTime", "mivoActiveBroadcastAddress",
    /// "mivoActiveBroadcastItem", "mivoActiveBroadcastValue").
    void mivoBroadcastEnabled(const K7V::AttributeItem::ItemViewList_t &itemViewList);
    void mivoBroadcastDisabled();

protected:
    void OnDispatched(const QString &type, const QJSValue &message) override;
    using Store::OnDispatched;
    void CreateStoreAttributes() override;

private slots:
    void OnMivoDataPacketFromGatewayAvailable(K7V::DevicePayload::Ptr_t pPayload);
    void OnMivoGatewayDeviceAdded(const QString &szFamily, const QString &sDeviceId);
    void OnMivoGatewayDeviceRemoved(const QString &szFamily, const QString &sDeviceId);
    void OnMivoGatewayAttributeUpdated(const QString &szFamily, const QString &sDeviceId,
                                       const K7V::AttributeItem::ItemViewList_t &subItemMapViewList);
    void OnMivoDataPacketFromTransmitterAvailable(K7V::DevicePayload::Ptr_t pPayload);
    void OnMivoTransmitterDeviceAdded(const QString &szFamily, const QString &sDeviceId);
    void OnMivoTransmitterDeviceRemoved(const QString &szFamily, const QString &sDeviceId);
    void OnMivoTransmitterAttributeUpdated(const QString &szFamily, const QString &sDeviceId,
                                           const K7V::AttributeItem::ItemViewList_t &subItemMapViewList);

    void OnMivoBroadcastEnabled(const K7V::AttributeItem::ItemViewList_t &itemViewList);
    void OnMivoBroadcastDisabled();

    /// Opens (or truncates) the file, writes the header and marks the transmitter's
    /// "heartbeatLogEnabled"; refused for an unknown transmitter or one already logging.
    void OnMivoTransmitterStartHeartBeatLogRequest(const QString &sDeviceId, const QString &sFileName);
    /// Closes the transmitter's log, if any, and clears its "heartbeatLogEnabled".
    void OnMivoTransmitterStopHeartBeatLogRequest(const QString &sDeviceId);
    /// One line of the transmitter's values at its latest heartbeat, when it is being logged.
    void OnMivoTransmitterHeartBeat(const QString &sDeviceId);

private:
    /// The request's items plus what the gate adds; false when the gate refuses.
    bool PassBroadcastGate(const QString &szDeviceId, const QString &szItemKey, const QVariant &value,
                           AttributeItem::ItemViewList_t &items);
    /// Ids of the gateway controller's devices whose tree is of the gateway family (placeholders of
    /// foreign USB devices left out), ascending.
    QStringList GetGatewayIds() const;
    void UpdateGatewayPresence();
    QVariant GetStoreValue(const QString &szItem) const;
    /// A heartbeat time as local "yyyy-MM-ddTHH:mm:ss.zzz", without a zone.
    QByteArray LocalTimeText(const QDateTime &time);

    QSListModel *m_pConnectedTransmitters = nullptr;
    QSListModel *m_pConnectedGateways = nullptr;
    UiModelObjectVault *m_pTransmitterLiveDataVault = nullptr;
    UiModelObjectVault *m_pGatewayLiveDataVault = nullptr;
    QPointer<LiveReadingMonitor> m_pReadingMonitor;
    QPointer<DeviceRequestTracker> m_pRequestTracker;
    /// The leaf's sub-item map as the store's row of the device holds it; empty when none.
    QVariantMap ReportedLeaf(QSListModel *pModel, const QString &szDeviceId, const QString &szItem) const;
    QSharedPointer<DeviceController> m_pGatewayController;
    QSharedPointer<DeviceController> m_pTransmitterController;
    /// One open heartbeat log: the file, and per column (both lists are as long as the column
    /// table from the start) the transmitter's leaf as last found (a leaf its tree has let go of is
    /// looked up again) and the value as the reports taken since the start have told it. Every
    /// report of a logged transmitter reaches the store on its own, but some time after the tree
    /// took it: a line shows the values of its own heartbeat, not those of one the tree took since;
    /// a column no report has told yet is read from the tree.
    struct HeartbeatLog_t
    {
        QSharedPointer<QFile> pFile;
        QList<QWeakPointer<MapAttributeItem>> columnLeaves;
        QList<std::optional<QVariant>> toldValues;
    };
    /// Every report of the transmitter, and every relay of a gateway to it, handed on by the
    /// controllers one by one while set (a running heartbeat log).
    void SetEveryHeartbeatKept(const QString &sDeviceId, bool bKept);
    /// Notes the columns' values a report of a logged transmitter tells.
    void NoteHeartbeatLogValues(const QString &sDeviceId, const AttributeItem::ItemViewList_t &report);
    /// Open heartbeat logs by transmitter id; dropping an entry closes its file.
    QHash<QString, HeartbeatLog_t> m_heartbeatLogs;
    /// Reports of devices not yet written to their rows, per model: the ids queued for the step in the
    /// order of their first report, and each device's items in the order they came (the row takes the
    /// last of a name). A device's entry stays, emptied, from one step to the next until its row goes,
    /// so that a step allocates nothing for the devices that report in every step.
    struct PendingRow_t
    {
        AttributeItem::ItemViewList_t items;
        bool bQueued = false;
    };
    struct PendingRows_t
    {
        QStringList ids;
        QHash<QString, PendingRow_t> rows;
        /// The ids of the step being written; empty, its room kept, between steps.
        QStringList writing;
    };
    /// Ends the watch of `pWatcher`, if it has one.
    void EndRssiWatch(QObject *pWatcher);
    /// The transmitter's heartbeats report its "rssiList", and its row holds the list as it stands,
    /// or neither, written now (after any report still waiting for the step).
    void SetRssiListShown(const QString &sTxId, bool bShown);
    /// The transmitter of each watcher, and how many watchers each watched transmitter has.
    QHash<QObject *, QString> m_rssiWatchers;
    QHash<QString, int> m_rssiWatchCounts;
    /// A transmitter report as its row takes it: an entry inside a list brings the whole list, once.
    /// A transmitter's "rssiList" (at the root or an entry inside it) is left out while no view
    /// watches it.
    AttributeItem::ItemViewList_t WithWholeLists(const QString &sDeviceId,
                                                 const AttributeItem::ItemViewList_t &items) const;
    /// Writes a report to the device's row now or, with a step, at the step's end.
    void UpdateRow(QSListModel *pModel, PendingRows_t &pending, const QString &szDeviceId,
                   const AttributeItem::ItemViewList_t &items);
    /// Writes reports to the device's row, then has the request tracker judge them.
    void WriteRow(QSListModel *pModel, const QString &szDeviceId, const AttributeItem::ItemViewList_t &items);
    /// Forgets the reports of a device whose row goes.
    static void DropPendingRow(PendingRows_t &pending, const QString &szDeviceId);
    void WritePendingRows();
    PendingRows_t m_pendingTransmitterRows;
    PendingRows_t m_pendingGatewayRows;
    QTimer m_rowUpdateTimer;
    static int s_nRowUpdateStepMs;
    Clock::Ptr_t m_pClock;
    /// A child of the store.
    ClockTimer *m_pBroadcastCountdownTimer = nullptr;
    /// The local zone's offset (seconds) in one quarter hour since the epoch: a heartbeat log
    /// looks the offset up once per quarter hour, not once per line (every offset change of a zone
    /// falls on a quarter hour).
    qint64 m_nLogOffsetQuarter = -1;
    int m_nLogOffsetSeconds = 0;
};
} // namespace K7V
