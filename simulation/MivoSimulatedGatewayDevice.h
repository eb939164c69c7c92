#pragma once

#include "GatewayDevicePayload.h"
#include "GatewayPacketStream.h"
#include "MivoTcpServerConnector.h"
#include "MivoUdpConnector.h"
#include "SimulatedGatewayDevice.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QVariantMap>

#include <atomic>

class QThread;

namespace K7V::Mivo
{
/// A Mivo network gateway that does not exist. It serves the gateway command link in application
/// mode on its TCP server (configuration, metrics, loaded transmitter frames), relays the heartbeats
/// of the simulated transmitters to its TCP clients, and answers the discovery and network-settings
/// datagrams on UDP from its TCP server's address and port.
///
/// Built and initialised on its controller's thread, then moved to a thread of its own where every
/// handler runs. Close() runs on that thread and moves the gateway back to the thread that built it,
/// so its controller can end the gateway's thread. Owned by SimulatedDevice::Ptr_t alone.
class SimulatedGatewayDevice : public K7V::SimulatedGatewayDevice
{
    Q_OBJECT

public:
    using Ptr_t = QSharedPointer<SimulatedGatewayDevice>;

    struct Attributes
    {
        struct Item : K7V::SimulatedGatewayDevice::Attributes::Item
        {
            struct Family
            {
                static const QString sMivoSimulatedGateway;
            };
        };
        struct Settings
        {
            static const QString sDeviceId;
            static const QString sPort;
            static const QString sMacAddress;
            static const QString sMaxConnections;
            static const QString sNetworkInterface;
        };
    };

    /// Reads the settings once; the endpoints stay closed until Init.
    SimulatedGatewayDevice(const QString &sDeviceId, const QVariantMap &settings);
    ~SimulatedGatewayDevice() override;

    /// Opens the TCP server, then the UDP listener; false (and both closed) when either fails.
    bool Init() override;
    /// True while the TCP server listens.
    bool IsConnected() override;
    /// Closes both endpoints and moves the gateway back to the thread that built it.
    void Close() override;
    Connector::Ptr_t GetConnector() const override;

    /// The complete ConfigReply and MetricsReply packets of the current attributes.
    QByteArray BuildConfigReplyPacket(unsigned short transactionId) const;
    QByteArray BuildMetricsReplyPacket(unsigned short transactionId) const;
    /// Stores a 43-byte raw configuration as the current values; false (nothing changed) when short.
    bool ParseConfigSetPayload(const QByteArray &payload) const;
    /// Writes the packet to every listed client socket.
    void WriteTcpPacket(const QByteArray &packet) const;
    /// Hands a TransmitterLoadMessage payload (0x01, expiry, frame) to the simulated transmitters.
    void SendToTransmitter(const QByteArray &payload);
    /// A simulated RSSI in dBm, -30 to -10.
    int GenerateRssi() const;
    /// Posts the payloads to the gateway's thread as one event; there each is read in order, as
    /// ReadDevicePayload reads it, and the relays of all of them go to each client in one write.
    /// Any thread.
    void RequestReadDevicePayloads(QList<K7V::DevicePayload::Ptr_t> payloads);
    /// Handles the bytes of one read of a client socket.
    void ParseIncomingTcpData(const QString &sTcpSocketId, const QByteArray &data);

    /// Handles one discovery or network-settings datagram.
    void ParseIncomingUdpData(const QByteArray &datagram);
    /// Stores a network-settings payload when its MAC address is the gateway's own; false otherwise.
    bool ParseBroadcastConfigSetPayload(const QByteArray &payload) const;
    /// The configuration reply datagram (96 bytes) of the current attributes.
    QByteArray BuildBroadcastConfigReplyPacket(unsigned short transactionId) const;
    /// Sends the datagram to the discovery answer address through the UDP connector.
    void WriteUdpPacket(const QByteArray &datagram) const;

protected Q_SLOTS:
    /// Relays a transmitter's frame (kind 3) to the TCP clients.
    void ReadDevicePayload(K7V::DevicePayload::Ptr_t pPayload) override;
    /// Host requests change nothing.
    void SetConfig(K7V::AttributeItem::ItemViewList_t itemViewList) override;
    void SendCommand(K7V::AttributeItem::ItemViewList_t itemViewList) override;
    void OnIncomingTcpData(QString sTcpSocketId);
    void OnIncomingUdpData();

private:
    /// Appends the relay of a transmitter's frame to `packets`; other kinds are logged and dropped.
    void AppendRelayPacket(const K7V::DevicePayload::Ptr_t &pPayload, QByteArray &packets);
    void ReadDevicePayloads(const QList<K7V::DevicePayload::Ptr_t> &payloads);
    void LoadTcpServerConnector(const QVariantMap &settings);
    void LoadUdpConnector(const QVariantMap &settings);
    void LoadDeviceSettings();
    void HandleApplicationPacket(GatewayDevicePayload::ApplicationMode::CommandId_e command,
                                 unsigned short transactionId, const QByteArray &payload);

    GatewayDevicePayload::OperationMode_e m_eOperationMode;
    QSharedPointer<TcpServerConnector> m_pTcpServerConnector;
    QSharedPointer<UdpConnector> m_pUdpConnector;
    /// Bytes of each client socket not parsed yet, by socket id.
    QMap<QString, GatewayPacketStream> m_tcpStreams;
    /// The thread that built the gateway; Close() hands it back there.
    QThread *m_pHomeThread;

    /// Transaction ids of the relayed frames of every simulated gateway of the process.
    static std::atomic<quint16> s_wTransactionId;
};
} // namespace K7V::Mivo
