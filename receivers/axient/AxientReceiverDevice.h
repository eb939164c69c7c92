#pragma once

#include "Clock.h"
#include "ExternalDevicePayload.h"
#include "ReceiverDevice.h"
#include "TcpSocketConnector.h"
#include "TextRule.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QStringView>

namespace K7V
{
class MapAttributeItem;
}

namespace K7V::Axient
{
/// One Axient receiver (AD4D, two channels, or AD4Q, four) driven over one TCP link with the
/// bracketed text protocol: GET and SET go out as "< GET ... >" and "< SET ... >", REP and SAMPLE
/// messages come back and are written into the receiver tree. Loading asks for every readable item
/// one at a time and waits for its reply; afterwards the device only sends what configuration
/// requests and the keep-alive ask for, and stores what the receiver reports.
///
/// Constructed and initialised on a pool worker of the controller (the waits of the loading run
/// that thread's events, which is how the replies arrive), then moved with its connector (a QObject
/// child, also held by shared pointer) to the controller's thread, where every later call arrives.
/// Takes no locks.
class ReceiverDevice : public K7V::ReceiverDevice
{
    Q_OBJECT

public:
    struct Attributes : K7V::ReceiverDevice::Attributes
    {
        struct Item : K7V::ReceiverDevice::Attributes::Item
        {
            struct Family
            {
                static const QString sAxientReceiver;
            };
            struct Models
            {
                static const QString sAd4d;
                static const QString sAd4q;
            };
            struct ChannelIds
            {
                static const QString sChannel1;
                static const QString sChannel2;
                static const QString sChannel3;
                static const QString sChannel4;
            };
            struct AntennaIds
            {
                static const QString sAntenna1;
                static const QString sAntenna2;
                static const QString sAntenna3;
                static const QString sAntenna4;
            };
            struct SlotIds
            {
                static const QString sSlot1;
                static const QString sSlot2;
                static const QString sSlot3;
                static const QString sSlot4;
                static const QString sSlot5;
                static const QString sSlot6;
                static const QString sSlot7;
                static const QString sSlot8;
            };
        };
    };

    /// Model numbers as the "MODEL" report sets them.
    enum Model_e : int
    {
        UnknownModel = 0,
        Ad4d = 1,
        Ad4q = 2
    };

    /// The text after the last ">" of a read waits for the next read up to this many characters;
    /// a longer tail is dropped.
    static constexpr int s_nMaxIncompletePacketSize = 4096;
    /// Poll period and time-out of one item's wait during loading, in milliseconds.
    static constexpr unsigned int s_nLoadPollPeriodMs = 5;
    static constexpr unsigned int s_nLoadItemTimeoutMs = 1000;
    /// Sets one item's time-out during loading (s_nLoadItemTimeoutMs unless set). Tests that need a
    /// load to succeed on a busy machine give it longer. Callable from any thread; a wait that has
    /// begun keeps the time it read.
    static void SetLoadItemTimeoutMs(unsigned int nTimeoutMs);
    /// Within one wait the GET goes out again at every this many-th poll.
    static constexpr int s_nLoadResendPolls = 40;
    /// Receivers take commands on this TCP port.
    static constexpr quint16 s_nCommandPort = 2202;

    /// Works on its own copy of the connector (made on the calling thread). Sends nothing. The load
    /// waits go by `pClock` (the system clock when null).
    explicit ReceiverDevice(QSharedPointer<TcpSocketConnector> pConnector, Clock::Ptr_t pClock = Clock::Ptr_t());
    ~ReceiverDevice() override;

    /// Connects and loads the whole receiver; blocks the calling (pool) thread while it waits.
    bool Init() override;
    /// False: receivers are not updated from here.
    bool IsUpdateable() override;
    /// Updates nothing and returns false.
    bool UpdateFirmware(FirmwareFiles_t files) override;
    /// Keep-alives in a row that a receiver may leave unanswered: at the validation after the last
    /// of them it counts as lost. One goes out per validation.
    static constexpr int s_nUnansweredKeepAlivesToLose = 3;

    /// Called on every validation. False when the link is down, or when the receiver has sent
    /// nothing since the last s_nUnansweredKeepAlivesToLose keep-alives although its TCP link stays
    /// open (a receiver that hangs keeps its connection). Otherwise writes the keep-alive GET of
    /// "DEVICE_ID" and returns true. Any byte from the receiver counts as an answer.
    bool IsConnected() override;
    /// Cuts the connector's signals, then closes it: no Disconnected follows.
    void Close() override;
    Connector::Ptr_t GetConnector() const override;

    // Lists of ids by the model number and the quadversity flag.
    QList<QString> GetAllChannels() override;
    QList<QString> GetAllAntennas() override;
    QList<QString> GetAllSlots() override;
    /// The channels that work in the current mode: 1 and 3 for an AD4Q in quadversity, else all.
    QList<QString> GetActiveChannels();
    /// The antennas each active channel uses: all four of an AD4Q in quadversity, else 1 and 2.
    QList<QString> GetActiveAntennas();
    /// Always empty: no slot is loaded.
    QList<QString> GetActiveSlots();

    /// 1 AD4D, 2 AD4Q, 0 neither; set by the "MODEL" report.
    int GetModelNumber() const;
    /// Set by the "QUADVERSITY_MODE" report.
    bool IsQuadversityMode() const;

    // Loading; each returns false at the first item not answered in time.
    bool LoadAttributes();
    bool LoadDeviceAttributes();
    bool LoadChannelAttributes(const QString &sChannelId);
    bool LoadAntennasAttributes(const QString &sChannelId, const QString &sAntennaId);
    bool LoadSlotsAttributes(const QString &sChannelId, const QString &sSlotId);
    /// Adds the channel's subtree with every antenna and slot of the model and the channel limits.
    void CreateChannelAttributes(const QString &sChannelId);
    /// Waits up to 1000 ms for the leaf's value to differ from `initialValue`; sends nothing.
    bool WaitForInit(QSharedPointer<MapAttributeItem> pItem, const QVariant &initialValue);

    // The commands, written as Latin-1 in one write each; false when the write failed.
    bool SendDeviceRequest(const QString &sItem);
    bool SendChannelRequest(const QString &sItem, const QString &sChannel);
    bool SendChannelAntennaRequest(const QString &sItem, const QString &sChannel, const QString &sAntenna);
    bool SendChannelSlotRequest(const QString &sItem, const QString &sChannel, const QString &sSlot);
    bool SendDeviceConfigSet(const QString &sItem, const QString &sValue);
    bool SendChannelConfigSet(const QString &sItem, const QString &sChannel, const QString &sValue);
    /// The bytes unchanged to the connector.
    bool TcpExecute(const QByteArray &data);

    /// The receive path behind OnIncomingData: decodes the bytes as Latin-1 after the tail kept from
    /// the previous read, dispatches every packet closed by ">" and keeps the rest for the next read.
    void ProcessIncomingData(const QByteArray &bytes);
    /// The value without any "{" or "}", trimmed.
    static QString RemovePacketPayloadTags(const QString &sValue);

    /// The most characters of a receiver's and a channel's name.
    static constexpr int s_nNameLengthMax = 8;
    /// What a name carries ("channelName" of a channel, the unit's "deviceId"): 1 to 8 printable
    /// ASCII characters (the command goes out as UTF-8, replies are read as Latin-1) without braces
    /// or angle brackets, which would end the command or open another, and without spaces at its
    /// ends, which the receiver's reports drop. Any other leaf has no text rule. Any thread.
    static TextRule GetTextRule(const AttributeItem::NestedItems_t &nestedItems, const QString &sItem);
    /// The family's judgement of a request of `value` for the leaf `sItem` (of the unit when
    /// `nestedItems` is empty, else of the channel it names): a name by GetTextRule; any other value
    /// goes as one token of printable ASCII characters without spaces, braces or angle brackets.
    /// A null value is taken. The rule SetConfig applies before it records anything. Any thread.
    static ValueCheck_t CheckValue(const AttributeItem::NestedItems_t &nestedItems, const QString &sItem,
                                   const QVariant &value);

    /// One configuration request: checked (CheckValue), recorded in the tree, then sent as one SET
    /// with the value the tree recorded when the leaf has an Axient item and its channel is active.
    void SetConfig(const AttributeItem::NestedItems_t &nestedItems, const QString &sItem, const QVariant &value);

    // Discovery: receivers send heartbeats to a multicast group.
    /// "239.255.254.253".
    static QString GetUdpListenerMulticastIp();
    /// 8427.
    static quint16 GetUdpListenerMulticastPort();
    /// The TCP connector for one heartbeat of an AD4 receiver: id the heartbeat's "cid", "ip" the
    /// sender, "port" 2202 (or the sender's UDP port when the datagram carries a settings header).
    /// Null for anything else, and for a "cid" that is not 1 to 64 letters, digits, "-", "_", ".".
    static Connector::Ptr_t BuildTcpConnectorFromScanner(Connector::Ptr_t pConnector,
                                                         ExternalDevicePayload::Ptr_t pPayload);

protected Q_SLOTS:
    void OnIncomingData() override;
    /// Each entry on its own; one that sends nothing does not stop the others.
    void SetConfig(K7V::AttributeItem::ItemViewList_t itemViewList) override;
    /// The family has no commands: logs once per call.
    void SendCommand(K7V::AttributeItem::ItemViewList_t itemViewList) override;
    /// Nothing is sent to this family; a null payload is logged.
    void ReadDevicePayload(K7V::DevicePayload::Ptr_t pPayload) override;

private:
    void DispatchPacket(QByteArrayView packet);
    void ParseDevicePayload(const QString &sItem, const QString &sValue);
    void ParseChannelPayload(const QString &sItem, const QString &sChannel, const QString &sValue);
    void ParseSamplePayload(QByteArrayView channel, QByteArrayView payload);
    /// Sends with `send` and waits until the leaf holds a value, resending every 40th poll. A null
    /// leaf never fills.
    bool WaitForValue(const QSharedPointer<MapAttributeItem> &pLeaf, const std::function<void()> &send);
    bool WriteCommand(const QString &sCommand);

    QSharedPointer<TcpSocketConnector> m_pConnector;
    /// Keep-alives written since the receiver last sent anything; on the device's thread only.
    int m_nUnansweredKeepAlives = 0;
    const Clock::Ptr_t m_pClock;
    bool m_fQuadversityMode = false;
    int m_nModelNumber = UnknownModel;
    /// Text after the last ">" of the reads so far.
    QByteArray m_incompletePacket;
    /// The entries of the last metering sample, emptied, kept for the next one.
    AttributeItem::ItemViewList_t m_sampleItems;
};
} // namespace K7V::Axient
