#pragma once

#include "DevicePayload.h"
#include "DummyConnector.h"
#include "TextRule.h"
#include "TransmitterClock.h"
#include "TransmitterDevice.h"
#include "TransmitterDevicePayload.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QVariant>

namespace K7V
{
class MapAttributeItem;
class MapListAttributeItem;
} // namespace K7V

namespace K7V::Mivo
{
/// One Mivo transmitter, heard only through the gateways. Every frame a gateway
/// relays for it books that gateway's RSSI; every new heartbeat becomes
/// attribute values, reported once. Configuration requests and commands become
/// frames handed to every gateway as device payloads.
///
/// Created on a pool thread of the transmitter controller and moved to the
/// controller's thread, where everything else runs; takes no locks. It is
/// always connected: a transmitter that falls silent only leaves range
/// ("inMivoRange" false 10 s after its last heartbeat).
class TransmitterDevice : public K7V::TransmitterDevice
{
    Q_OBJECT

public:
    using Ptr_t = QSharedPointer<TransmitterDevice>;
    using ItemViewList_t = AttributeItem::ItemViewList_t;
    using NestedItems_t = AttributeItem::NestedItems_t;
    using Heartbeat_t = TransmitterDevicePayload::Packet::Payload::Heartbeat_t;
    using ProductId_e = TransmitterDevicePayload::ProductId_e;

    struct Attributes
    {
        struct Item : K7V::TransmitterDevice::Attributes::Item
        {
            struct Family
            {
                static const QString sMivoTransmitter;
            };
            /// Request-only item: the session's link id, which secures the frames.
            static const QString sSessionLinkId;
            /// Frame-only key: the ConfigSet property that carries the five UI
            /// feature keys.
            static const QString sUiFeatureBitmask;
        };
    };

    /// How long a transmitter stays in range after a heartbeat, and an RSSI
    /// reading stays fresh.
    static constexpr int s_nInRangeTimeoutMs = 10000;
    static constexpr qint64 s_nRssiFreshMs = 10000;

    /// The device takes the connector's id (the transmitter's address in decimal)
    /// and makes its own dummy connector; `pClock` is the time it goes by (the
    /// system clock when null).
    explicit TransmitterDevice(QSharedPointer<DummyConnector> pConnector,
                               TransmitterClock::Ptr_t pClock = TransmitterClock::Ptr_t());
    ~TransmitterDevice() override;

    bool Init() override;
    bool IsUpdateable() override;
    bool UpdateFirmware(FirmwareFiles_t files) override;
    bool IsConnected() override;
    void Close() override;
    Connector::Ptr_t GetConnector() const override;

    /// True for the group addresses 0xFF00-0xFF0F and for 0xFFFF (every
    /// transmitter).
    static bool IsBroadcastGroupId(quint16 id);
    /// True for the configuration items a group frame can carry ("powerMode", "muteMode"); the
    /// store's broadcast gate and the group frame builder share this one list.
    static bool IsBroadcastItem(const QString &key);
    /// A power or mute frame for a group (secured, the group id as transaction
    /// id) as a type-2 payload; null for any other key or when no frame can be
    /// built.
    static K7V::DevicePayload::Ptr_t BuildSetConfigBroadcastRelayPayload(const QString &key, const QVariant &value,
                                                                         quint16 groupId, quint16 linkId,
                                                                         quint8 expireTime);
    /// A type-4 payload: the gateways stop their current broadcast.
    static K7V::DevicePayload::Ptr_t BuildStopBroadcastDevicePayload(quint16 groupId);

    /// What a transmitter's name carries (the family's rule, TextRule): up to 16 printable Latin-1
    /// characters, one byte each, read back up to the first zero byte; any other leaf has no text
    /// rule. SetConfig sends no name the rule refuses. Any thread.
    static TextRule GetTextRule(const NestedItems_t &nestedItems, const QString &key);

    /// Books the RSSI of one relay and reports the best fresh gateway
    /// ("maxRssi"...).
    void UpdateRssi(const QString &gatewayId, qint8 rssi, quint8 rfChannel);
    /// Decodes one heartbeat payload (without frame header and trailer), drops
    /// repeats and applies the rest in one AttributesUpdated. `linkId` is 0 for a
    /// plain frame.
    void ParseHeartbeatPayload(const QByteArray &payload, quint16 linkId, bool isSecured);

    void UpdateProperties(const Heartbeat_t &heartbeat, bool isSecured, ItemViewList_t &changes);
    void UpdateConfigConstraints(const ProductId_e &productId, ItemViewList_t &changes);
    void UpdateConfig(const Heartbeat_t &heartbeat, quint16 linkId, ItemViewList_t &changes);
    void UpdateStatus(const Heartbeat_t &heartbeat, ItemViewList_t &changes);

    /// One configuration item at the root; records it as requested and sends its
    /// frame.
    void SetConfig(const NestedItems_t &nestedItems, const QString &key, const QVariant &value, quint16 linkId);
    /// Builds and sends the frame for one configuration key; nothing for a key no
    /// frame carries.
    void SendSetConfigToGateway(const QString &key, const QVariant &value, quint16 linkId);
    void SendCommand(const NestedItems_t &nestedItems, const QString &key, const QVariant &value, quint16 linkId);
    void SendCommandToGateway(const QString &key, const QVariant &value, quint16 linkId);
    /// Hands a frame for this transmitter to every gateway (payload type 3).
    void SendToGateway(const QByteArray &frame);
    /// The next id of the one counter all transmitter frames share: 1, 2, ...
    /// 0xFEFF, 0, 1, ...
    quint16 GetNextTransactionId() const;

protected Q_SLOTS:
    void SetConfig(K7V::AttributeItem::ItemViewList_t itemViewList) override;
    void SendCommand(K7V::AttributeItem::ItemViewList_t itemViewList) override;
    void ReadDevicePayload(K7V::DevicePayload::Ptr_t pPayload) override;

private:
    /// The session link id of a request list: its first "sessionLinkId", 0 when
    /// absent.
    static quint16 TakeLinkId(const ItemViewList_t &itemViewList);
    /// The device id as a 16-bit address (0 when it is not a number of at most 32
    /// bits).
    quint16 GetAddress() const;
    void OnInRangeTimeout();
    /// A decodable heartbeat came now: the transmitter stays in range. The in-range timer runs once
    /// per window: when it ends it waits on for what is left of the window after the last
    /// heartbeat, so a heartbeat only notes its time.
    void NoteHeard();
    bool LimitSourcesChanged(const Heartbeat_t &heartbeat) const;

    /// One gateway's entry of "rssiList": its leaves and the values they hold, as numbers.
    struct RssiEntry_t
    {
        QString gatewayId;
        QSharedPointer<MapAttributeItem> pRssi;
        QSharedPointer<MapAttributeItem> pTimestamp;
        QSharedPointer<MapAttributeItem> pChannel;
        /// Milliseconds since the epoch of the time stamp.
        qint64 stampMs = 0;
        qint8 rssi = -128;
        quint8 rfChannel = 0;
        /// Set once the three leaves hold the numbers above.
        bool bWritten = false;
    };
    /// Appends the gateway's entry to "rssiList" and to the index; its position, -1 when the
    /// tree refused it.
    qsizetype AddRssiEntry(const QString &gatewayId, qint64 nowMs);
    /// Removes every entry older than an RSSI reading stays fresh, then finds the best again.
    void RemoveStaleRssiEntries(qint64 nowMs);
    /// Finds the entry with the highest reading (the first of equals).
    void FindBestRssi();
    /// As the tree's SetValues without emission, for items at the root: each leaf is found once
    /// and kept (the tree's leaves stay for the device's life), so a heartbeat or relay does not
    /// search the tree's map by name again. Appends the changed leaves to `changes`.
    void WriteRootValues(const ItemViewList_t &items, ItemViewList_t &changes);
    /// The root leaf of that item, found once; null when the tree has none.
    MapAttributeItem *RootLeaf(const QString &sItem);

    QSharedPointer<K7V::DeviceAttributes> m_pAttributes;
    /// The tree's id and family as made: a transmitter's never change, and the hot path names
    /// them in every report.
    const QString m_sId;
    const QString m_sFamily;
    /// Root leaves found by RootLeaf.
    QHash<QString, QSharedPointer<MapAttributeItem>> m_rootLeaves;
    QSharedPointer<DummyConnector> m_pConnector;
    TransmitterClock::Ptr_t m_pClock;
    TransmitterClockTimer *m_pInRangeTimer = nullptr;
    /// Whether the in-range timer runs (it runs only from Start to its timeout): a heartbeat asks
    /// this flag, not the timer.
    bool m_bInRangeTimerRunning = false;
    /// Monotonic milliseconds of the last decodable heartbeat: the in-range window ends 10 s later.
    qint64 m_nLastHeardMs = 0;

    // "rssiList" is the form the views and stores read; the device keeps beside it the same
    // entries in the same order, with an index from gateway id to position, so that a relay finds
    // its gateway's entry at once and never reads the others' leaves.
    QSharedPointer<MapListAttributeItem> m_pRssiList;
    QList<RssiEntry_t> m_rssiEntries;
    QHash<QString, qsizetype> m_rssiIndex;
    /// Position of the entry with the best reading; -1 while none is above -128.
    qsizetype m_nBestRssiIndex = -1;
    /// At or before every entry's time stamp: while it is fresh, every entry is.
    qint64 m_nOldestRssiStampMs = 0;
    /// The best-RSSI summary as last written ("maxRssi", "maxRssiGatewayId", its RF channel).
    bool m_bRssiSummaryWritten = false;
    qint8 m_nSummaryRssi = -128;
    quint8 m_nSummaryRfChannel = 0;
    QString m_sSummaryGatewayId;
    quint16 m_wLastHeartbeatCounter = 0;
    /// The payload of the heartbeat last applied: the other gateways relay the same bytes, which
    /// are a repeat without being decoded again.
    QByteArray m_lastAppliedPayload;
    /// The frame that brought it (empty when it came otherwise): another gateway's relay of the
    /// same frame is a repeat without its checksum being checked again.
    QByteArray m_lastAppliedFrame;
    /// Heartbeats applied so far.
    quint64 m_nHeartbeatsApplied = 0;
    /// Set once the fixed limits of the configuration items are known to be written.
    bool m_bFixedLimitsWritten = false;

    // The heartbeat applied before the one being applied now, and the frame facts
    // that came with it. Set only while ParseHeartbeatPayload applies a
    // heartbeat: the update steps then write only the items whose sources differ
    // from it. Every item the device wrote from that heartbeat already holds the
    // value a rewrite would give, so skipping it changes nothing and reports
    // nothing; this keeps a repeat heartbeat cheap.
    struct Applied_t
    {
        Heartbeat_t heartbeat;
        bool bSecured = false;
        quint16 wLinkId = 0;
    };
    Applied_t m_applied;
    bool m_bHasApplied = false;
    const Applied_t *m_pPrevious = nullptr;
    // Whether this heartbeat moves a source of the per-heartbeat limits (product,
    // power-level count, frequency range and step); true outside
    // ParseHeartbeatPayload.
    bool m_bLimitSourcesChanged = true;
};
} // namespace K7V::Mivo
