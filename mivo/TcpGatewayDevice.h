#pragma once

#include "ExternalDevicePayload.h"
#include "MivoGatewayDevice.h"
#include "MivoTcpSocketConnector.h"

#include <QSharedPointer>
#include <QVariantMap>

class QUdpSocket;

namespace K7V::Mivo
{
/// A Mivo gateway reached over the network: its packets travel over one TCP connection (a family
/// TCP connector, the device's own copy of the one discovery made), and its two device commands,
/// reboot and new network settings, go out as "V3V3" broadcast datagrams through one UDP socket
/// that every network gateway of the process shares.
///
/// Constructed and initialised on a pool worker, then moved with its connector (a QObject child)
/// to the controller's thread, where every later call arrives.
class TcpGatewayDevice : public GatewayDevice
{
    Q_OBJECT

public:
    /// Gateways listen for broadcast commands on this port.
    static constexpr quint16 s_nBroadcastCommandPort = 20789;

    explicit TcpGatewayDevice(QSharedPointer<TcpSocketConnector> pConnector);
    ~TcpGatewayDevice() override;

    /// Connects to the gateway, then confirms it and loads its attributes.
    bool Init() override;
    /// Cuts the connector's signals and closes the link.
    void Close() override;
    /// Keep-alives in a row that a gateway may leave unanswered: at the validation after the last
    /// of them it counts as lost. One keep-alive goes out per validation, so a gateway that has
    /// sent nothing for three validation periods (9 s at the usual 3 s) is lost.
    static constexpr int s_nUnansweredKeepAlivesToLose = 3;

    /// Called on every validation. False when the link is down, or when the gateway has sent
    /// nothing since the last s_nUnansweredKeepAlivesToLose keep-alives although its TCP link stays
    /// open (a gateway that hangs keeps its connection). Otherwise writes the keep-alive of the
    /// current mode and returns true. Any byte from the gateway counts as an answer: the answer to
    /// a keep-alive and a relayed transmitter frame alike show that it works.
    bool IsConnected() override;
    Connector::Ptr_t GetConnector() const override;

    /// One command: "cmdReboot" or "cmdNetworkSettings" (value: a map of "ipAddress",
    /// "subnetMask", "gatewayIp"; absent keys keep the gateway's current settings). Sent once
    /// through every non-loopback interface; false when nothing was sent.
    bool SendCommand(const AttributeItem::NestedItems_t &nestedItems, const QString &sItem, const QVariant &value);

    /// The "CS" datagram that gives the gateway the addresses of `settings`, falling back to its
    /// current ones; empty when an address is not IPv4 text.
    QByteArray BuildBroadcastConfigSetPacket(const QVariantMap &settings);

    // Discovery: the controller's UDP scanner probes with a "CQ" datagram and turns each "CR"
    // answer into the family TCP connector of the gateway that sent it.
    /// 20790: where the answers arrive.
    static quint16 GetUdpListenerPort();
    /// 20789: where gateways listen for the probe.
    static quint16 GetUdpProbePort();
    /// "255.255.255.255".
    static QString GetUdpProbeIp();
    /// A "CQ" datagram with the next transaction id of the family counter.
    static QByteArray GetUdpProbePacket();
    /// The id BuildTcpConnectorFromScanner gives the connector of a discovery answer (the serial
    /// number in decimal); empty unless the bytes are a valid "CR".
    static QString ScannerConnectorId(ExternalDevicePayload::Ptr_t pPayload);
    /// The family TCP connector for one discovery answer: id the serial number in decimal, the
    /// address and network facts the gateway states, TCP port the answer's source port (20789
    /// meaning 2021). Null unless the connector is a UDP connector and the bytes a valid "CR".
    static Connector::Ptr_t BuildTcpConnectorFromScanner(Connector::Ptr_t pConnector,
                                                         ExternalDevicePayload::Ptr_t pPayload);

protected Q_SLOTS:
    void OnIncomingData() override;
    /// Each item in list order through the per-item form.
    void SendCommand(K7V::AttributeItem::ItemViewList_t itemViewList) override;

protected:
    void WritePacket(const QByteArray &packet) override;
    void LoadBootloaderModeAttributes() override;
    void LoadAttributesFromConnector() override;

private:
    /// The process-wide socket for broadcast commands, bound to port 20789 and never read. Made by
    /// the first command, on the thread commands arrive on (the controller's), and used only there;
    /// kept until the application object goes.
    static QSharedPointer<QUdpSocket> UdpSocket();

    QSharedPointer<TcpSocketConnector> m_pConnector;
    /// Keep-alives written since the gateway last sent anything; on the device's thread only.
    int m_nUnansweredKeepAlives = 0;
};
} // namespace K7V::Mivo
