#pragma once

#include "Clock.h"
#include "Em373xDevicePayload.h"
#include "Em373xUdpConnector.h"
#include "ExternalDevicePayload.h"
#include "ReceiverDevice.h"
#include "TextRule.h"

#include <QByteArray>
#include <QList>
#include <QSharedPointer>
#include <QString>

#include <atomic>

namespace K7V::Em373x
{
/// One two-channel EM373x receiver over its own EM373x connector. Init registers the connector
/// with the shared socket and loads both channels' configuration and the firmware version; from
/// then on every datagram from the receiver's address is stamped with the clock's monotonic time
/// (the system clock unless it is given another) and parsed
/// into the tree, and every validation tick that finds the last stamp younger than 10 s sends the
/// keep-alive (a configuration query and a stream request per channel).
///
/// Constructed and initialised on a pool thread of the controller, where datagrams arrive queued
/// and are handled inside the polling waits; afterwards it lives on the controller's thread, like
/// the shared socket, and everything runs there. It owns no timer: the connection is judged by the
/// time stamp, so nothing of it is registered with the thread that loaded it when it is handed over.
/// Datagrams always reach it by a queued call, which follows it from one thread to the other.
class ReceiverDevice : public K7V::ReceiverDevice
{
    Q_OBJECT

public:
    struct Attributes
    {
        struct Item
        {
            struct Family
            {
                static const QString sEm373xReceiver;
            };
            struct ChannelIds
            {
                static const QString sChannel1;
                static const QString sChannel2;
            };
            struct AntennaIds
            {
                static const QString sAntennaA;
                static const QString sAntennaB;
            };
            struct ChannelItem
            {
                static const QString s_sUserFreqBank;
            };
        };
    };

    /// Works over a copy of `pConnector`; `requesterId` goes into every request's header; `pClock`
    /// (the system clock when null) times the connection's age.
    ReceiverDevice(const QSharedPointer<UdpConnector> &pConnector, quint32 requesterId,
                   Clock::Ptr_t pClock = Clock::Ptr_t());
    ~ReceiverDevice() override;

    /// The connector for a receiver's mDNS answer: null (and a debug line) unless the answer parses,
    /// names an id and a port, and its address is the one the answer came from.
    static QSharedPointer<UdpConnector> BuildUdpConnectorFromScanner(const Connector::Ptr_t &pScannerConnector,
                                                                     const ExternalDevicePayload::Ptr_t &pPayload);

    /// What a channel's name carries ("channelName" of a channel): the label's 6 printable Latin-1
    /// characters, which the receiver shows in capitals, without "?", which fills a shorter label
    /// and which its replies drop. Any other leaf has no text rule. Any thread.
    static TextRule GetTextRule(const AttributeItem::NestedItems_t &nestedItems, const QString &sItem);
    /// The family's judgement of a request of `value` for the leaf `sItem` of the channel
    /// `nestedItems` names: a name by GetTextRule (its letters in capitals, the form the receiver
    /// records and reports), an index within its range; anything else as it is. The rule SetConfig
    /// applies before it records anything. Any thread.
    static ValueCheck_t CheckValue(const AttributeItem::NestedItems_t &nestedItems, const QString &sItem,
                                   const QVariant &value);
    static QByteArray GetUdpProbePacket();
    static QString GetUdpProbeIp();
    static quint16 GetUdpProbePort();
    static quint16 GetUdpListenerMulticastPort();
    static QString GetUdpListenerMulticastIp();
    static QByteArray GetExpectedUdpListenerMulticastPacketHeader();
    /// The scanner period, in milliseconds.
    static unsigned int GetKeepAlivePeriod();
    /// How long a receiver counts as connected after its last datagram, in milliseconds.
    static constexpr int s_nConnectionTimeoutMs = 10000;

    bool Init() override;
    bool IsUpdateable() override;
    bool UpdateFirmware(FirmwareFiles_t files) override;
    /// Whether a datagram came less than s_nConnectionTimeoutMs ago (or the load ended that
    /// recently); when one did, the keep-alive goes out first.
    bool IsConnected() override;
    /// Counts the receiver as not connected, cuts the connector's relays and takes it out of the
    /// shared socket's table.
    void Close() override;
    Connector::Ptr_t GetConnector() const override;
    QList<QString> GetAllChannels() override;
    QList<QString> GetAllAntennas() override;

    /// Decodes one datagram from the receiver into the tree and reports what changed (also
    /// nothing) with AttributesUpdated; datagrams of 30 bytes or fewer are ignored.
    void ParsePacket(const QByteArray &packet);

public Q_SLOTS:
    void SetConfig(K7V::AttributeItem::ItemViewList_t itemViewList) override;
    void SendCommand(K7V::AttributeItem::ItemViewList_t itemViewList) override;
    void ReadDevicePayload(K7V::DevicePayload::Ptr_t pPayload) override;
    /// Stamps the datagram's arrival, then parses.
    void OnIncomingPacket(QByteArray incomingPacket);

protected:
    void CreateChannelAttributes(const QString &sChannelId);
    bool LoadAttributes();
    bool LoadChannelAttributes(const QString &sChannelId);
    bool WritePacket(const QByteArray &packet);
    bool SendChannelConfigQuery(const QString &sChannelId);
    bool SendStreamConfigQuery(const QString &sChannelId);
    bool SendServiceCommandVersionQuery();
    void SendKeepAlive();

    void ParseConfigPacket(const QByteArray &payload, const QString &sChannelId,
                           AttributeItem::ItemViewList_t &items);
    void ParseStreamPacket(const QByteArray &payload, const QString &sChannelId,
                           AttributeItem::ItemViewList_t &items);
    void ParseServiceCommandPacket(const QByteArray &payload);

private:
    QSharedPointer<UdpConnector> m_pConnector;
    quint32 m_requesterId = 0;
    const Clock::Ptr_t m_pClock;
    /// Monotonic milliseconds of the last datagram (or of the load's end); negative while the
    /// receiver does not count as connected. Written on the device's thread, atomic because the
    /// device changes threads once.
    std::atomic<qint64> m_nLastDatagramMs{-1};
};
} // namespace K7V::Em373x
