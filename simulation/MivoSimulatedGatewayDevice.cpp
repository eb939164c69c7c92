/*
 * Plays a gateway towards TCP clients, UDP configuration tools and simulated transmitters. TCP
 * bytes go into one stream per socket, and HandleApplicationPacket answers each complete packet
 * from the attributes, stores its values there or passes its frame on as a device payload. In the
 * other direction ReadDevicePayloads wraps transmitter frames into relay packets for the connected
 * clients. UDP datagrams are answered from the same attribute tree by ParseIncomingUdpData.
 * Connections are made at construction, Init opens the endpoints, and Close undoes both and
 * returns the object to the thread that built it.
 */
#include "MivoSimulatedGatewayDevice.h"

#include "GatewayDevice.h"
#include "GatewayPacketBuilder.h"
#include "GatewayPacketParser.h"
#include "MivoDevicePayload.h"
#include "TransmitterDevicePayload.h"
#include "Utils.h"

#include <QHostAddress>
#include <QThread>
#include <QtEndian>

namespace K7V::Mivo
{
namespace
{
using ItemView_t = AttributeItem::ItemView_t;
using ItemViewList_t = AttributeItem::ItemViewList_t;
using Gateway = K7V::GatewayDevice::Attributes::Item;
using Simulated = K7V::SimulatedGatewayDevice::Attributes::Item;
using TcpItem = TcpServerConnector::Attributes::Item;
using UdpItem = K7V::UdpConnector::Attributes::Item;
using CommandId_e = GatewayDevicePayload::ApplicationMode::CommandId_e;
using Config_t = GatewayDevicePayload::Packet::Payload::Config_t;
using Metrics_t = GatewayDevicePayload::Packet::Payload::Metrics_t;
using BroadcastCommandId_e = GatewayDevicePayload::Broadcast::CommandId_e;
using BroadcastConfigSet_t = GatewayDevicePayload::Packet::Payload::BroadcastConfigSet_t;
using BroadcastConfigReply_t = GatewayDevicePayload::Packet::Payload::BroadcastConfigReply_t;

const QString s_sEmptyDeviceId = QStringLiteral("Failed to initialize MIVO Simulated Gateway - Empty device id");
const QString s_sNoInterfaceAddress =
    QStringLiteral("MIVO Simulated Gateway network interface has no IPv4 address, its UDP answers cannot leave");
const QString s_sReadFailed =
    QStringLiteral("Failed to read data from MIVO Simulated Gateway TCP Server Connector device");
const QString s_sWriteFailed =
    QStringLiteral("Failed to write data to MIVO Simulated Gateway TCP Server Connector device");
const QString s_sParseFailed = QStringLiteral("Failed to parse MIVO Simulated Gateway Application mode packet");
const QString s_sUnknownCommand =
    QStringLiteral("Failed to parse MIVO Simulated Gateway Application packet - unknown command");
const QString s_sShortConfigSet = QStringLiteral("Ignoring a short MIVO Simulated Gateway ConfigSet payload");
// What a person's change reached the simulated installation with, for the checks that drive the application.
const QString s_sConfigSetTaken = QStringLiteral("MIVO Simulated Gateway took a ConfigSet");
const QString s_sShortLoadMessage = QStringLiteral("Ignoring a short MIVO Simulated Gateway TransmitterLoadMessage");
const QString s_sInvalidFrameType = QStringLiteral("Invalid MIVO Simulated Transmitter frame type");
const QString s_sUnhandledPayload = QStringLiteral("Cannot handle MIVO Simulated Gateway payload type");
const QString s_sUdpReadFailed = QStringLiteral("Failed to read data from MIVO Simulated Gateway UDP Connector device");
const QString s_sUdpWriteFailed = QStringLiteral("Failed to write data to MIVO Simulated Gateway UDP Connector device");
const QString s_sBroadcastParseFailed = QStringLiteral("Failed to parse MIVO Simulated Gateway Broadcast packet");
const QString s_sBroadcastUnknownCommand =
    QStringLiteral("Failed to parse MIVO Simulated Gateway Broadcast packet - unknown command");
const QString s_sOtherMacAddress =
    QStringLiteral("MIVO Simulated Gateway ignores network settings for another MAC address");

// The smallest ConfigSet payload that may be handed to Config_t, which is built from the raw
// bytes.
constexpr int nConfigPayloadSize = 43;
// 0x01, the expiry byte, then at least a frame's header and trailer.
constexpr int nShortestLoadMessage = 2 + 14;
// The frame follows the two lead bytes, and its type is its first byte.
constexpr int nFrameTypeOffset = 2;
// The destination is 8 bytes into the frame, so it takes payload bytes 10 and 11, inside the 16
// that nShortestLoadMessage demands.
constexpr int nDestinationOffset = 2 + 8;
// The relay of one heartbeat frame (98 bytes) with its header, RSSI lead and CRC.
constexpr qsizetype nHeartbeatRelaySize = 112;

// Built on the first call and then shared by the gateways; initialisation of a local static is
// thread-safe. LoadTcpServerConnector lays the host's settings over these values.
const ItemViewList_t &TcpServerConnectorDefaultValues()
{
    static const ItemViewList_t s_pMivoTcpServerConnectorDefaultValues{
        {TcpItem::sIp, QStringLiteral("192.168.0.2")},
        {TcpItem::sPort, 3022},
        {TcpItem::sMaxConnections, 1},
        {TcpItem::sMacAddress, QStringLiteral("aa:bb:cc:dd:ee:ff")},
        {TcpItem::sSubnetMask, QStringLiteral("255.255.255.0")},
        {TcpItem::sGatewayAddress, QStringLiteral("192.168.0.1")},
    };
    return s_pMivoTcpServerConnectorDefaultValues;
}

// The sender address and port given here do not last: LoadUdpConnector replaces them with those of
// the TCP connector. The sender interface is replaced only when the settings name one.
const ItemViewList_t &UdpConnectorDefaultValues()
{
    using Udp = GatewayDevicePayload::UdpConstants_t;
    static const ItemViewList_t s_pMivoUdpConnectorDefaultValues{
        {UdpItem::sDestinationPort, 20790},
        {UdpItem::sDestinationIp, Udp::sSimulatorDestinationIp},
        {UdpItem::sSenderPort, 20789},
        {UdpItem::sSenderIp, Udp::sSimulatorSenderIp},
        {UdpItem::sSenderNetworkInterface, Udp::sSimulatorNetworkInterface},
        {UdpItem::sHasListener, true},
        {UdpItem::sListenPort, 20789},
        {UdpItem::sListenIp, Udp::sSimulatorListenIp},
        {UdpItem::sMulticastGroup, Udp::sMulticastGroup},
    };
    return s_pMivoUdpConnectorDefaultValues;
}

// The state of a fresh gateway, from which its configuration and metrics replies are filled until
// a ConfigSet or other change arrives.
const ItemViewList_t &GatewayDefaultValues()
{
    static const ItemViewList_t s_pMivoSimulatedGatewayDefaultValues{
        {Simulated::sProductId, 99},
        {Simulated::sModelName, QStringLiteral("MIVO SimGateway")},
        {Simulated::sHardwareVersion, 99},
        {Gateway::sFirmwareVersion, 0x6300},
        {Gateway::sBootloaderVersion, QStringLiteral("99.00.00")},
        {Gateway::sHasTerminalMode, false},
        {Gateway::sName, QStringLiteral("KH-SIM")},
        {Gateway::sRfChannel, 14},
        {Gateway::sRfPower, 255},
        {Gateway::sRetryCount, 0},
        {Gateway::sRetryInterval, 0},
        {Gateway::sEthDisconnectOnIdle, 1},
        {Gateway::sEthIdleDisconnectTime, 30},
        {Gateway::sVisibleTxrExpireTime, 45},
        {Gateway::sBacklightEnable, 1},
        {Simulated::sTxMessagesInQueue, 0},
        {Simulated::sVisibleTransmitters, 0},
    };
    return s_pMivoSimulatedGatewayDefaultValues;
}

// Dotted text as a 32-bit IPv4 number; 0 for text that is not an IPv4 address.
uint Ipv4Number(const QVariant &text)
{
    bool bOk = false;
    const quint32 number = QHostAddress(text.toString()).toIPv4Address(&bOk);
    return bOk ? number : 0;
}

QString DottedText(quint32 number)
{
    return QHostAddress(number).toString();
}

// A key that is present with a null value counts as absent, so the default stays in force.
bool Given(const QVariantMap &settings, const QString &sKey)
{
    return settings.contains(sKey) && !settings.value(sKey).isNull();
}
} // namespace

const QString SimulatedGatewayDevice::Attributes::Item::Family::sMivoSimulatedGateway =
    QStringLiteral("mivoSimulatedGateway");
// The one setting a gateway cannot be created without; the others below override connector
// defaults when given.
const QString SimulatedGatewayDevice::Attributes::Settings::sDeviceId = QStringLiteral("deviceId");
const QString SimulatedGatewayDevice::Attributes::Settings::sPort = QStringLiteral("port");
const QString SimulatedGatewayDevice::Attributes::Settings::sMacAddress = QStringLiteral("macAddress");
const QString SimulatedGatewayDevice::Attributes::Settings::sMaxConnections = QStringLiteral("maxConnections");
const QString SimulatedGatewayDevice::Attributes::Settings::sNetworkInterface = QStringLiteral("networkInterface");

// Shared by the simulated gateways, which run on threads of their own, so the increment has to be
// atomic.
std::atomic<quint16> SimulatedGatewayDevice::s_wTransactionId{0};

SimulatedGatewayDevice::SimulatedGatewayDevice(const QString &sDeviceId, const QVariantMap &settings)
    : K7V::SimulatedGatewayDevice(Attributes::Item::Family::sMivoSimulatedGateway, sDeviceId),
      m_eOperationMode(GatewayDevicePayload::OperationMode_e::Application),
      m_pTcpServerConnector(QSharedPointer<TcpServerConnector>::create(sDeviceId)),
      m_pUdpConnector(QSharedPointer<UdpConnector>::create(sDeviceId)), m_pHomeThread(QThread::currentThread())
{
    // The order matters: the UDP connector copies its sender address and port from the TCP
    // connector, and the attributes take the network values from there too. Loaded earlier, they
    // would miss the host's overrides.
    LoadTcpServerConnector(settings);
    LoadUdpConnector(settings);
    LoadDeviceSettings();
}

SimulatedGatewayDevice::~SimulatedGatewayDevice()
{
    // The connectors are shared and children of the device: they must not die with the QObject part
    // under another holder.
    m_pUdpConnector->disconnect(this);
    m_pTcpServerConnector->disconnect(this);
    m_pUdpConnector->setParent(nullptr);
    m_pTcpServerConnector->setParent(nullptr);
    m_pUdpConnector.reset();
    m_pTcpServerConnector.reset();
}

// Defaults go in first and the given settings over them, so a setting that is left out keeps its
// default.
void SimulatedGatewayDevice::LoadTcpServerConnector(const QVariantMap &settings)
{
    m_pTcpServerConnector->SetValues(TcpServerConnectorDefaultValues());
    ItemViewList_t overrides;
    if (Given(settings, Attributes::Settings::sPort))
        overrides.append({TcpItem::sPort, settings.value(Attributes::Settings::sPort)});
    if (Given(settings, Attributes::Settings::sMacAddress))
        overrides.append({TcpItem::sMacAddress, settings.value(Attributes::Settings::sMacAddress)});
    if (Given(settings, Attributes::Settings::sMaxConnections))
        overrides.append({TcpItem::sMaxConnections, settings.value(Attributes::Settings::sMaxConnections)});
    if (Given(settings, Attributes::Settings::sNetworkInterface))
    {
        // A named interface replaces the default IP even when it has no address; Init logs that
        // case.
        const QHostAddress address =
            Utils::GetLocalIpAddress(settings.value(Attributes::Settings::sNetworkInterface).toString());
        overrides.append({TcpItem::sIp, address.isNull() ? QString(QLatin1String("")) : address.toString()});
    }
    if (!overrides.isEmpty())
        m_pTcpServerConnector->SetValues(overrides);
    // As a child, the connector moves along when the gateway is moved to its own thread.
    m_pTcpServerConnector->setParent(this);
    connect(m_pTcpServerConnector.data(), &Connector::Disconnected, this, &SimulatedGatewayDevice::OnDisconnected,
            Qt::AutoConnection);
    // Queued, so the bytes are read in a later pass of the gateway's event loop and not inside the
    // connector's signal.
    connect(m_pTcpServerConnector.data(), &K7V::TcpServerConnector::IncomingTcpData, this,
            &SimulatedGatewayDevice::OnIncomingTcpData, Qt::QueuedConnection);
}

void SimulatedGatewayDevice::LoadUdpConnector(const QVariantMap &settings)
{
    m_pUdpConnector->SetValues(UdpConnectorDefaultValues());
    // UDP answers leave from the TCP port. With "port" set to 4000 the sender port is 4000 as
    // well, while the listening port stays 20789.
    const auto port = static_cast<quint16>(m_pTcpServerConnector->GetValue(TcpItem::sPort).toUInt());
    ItemViewList_t items{{UdpItem::sSenderIp, m_pTcpServerConnector->GetValue(TcpItem::sIp).toString()},
                         {UdpItem::sSenderPort, int(port)}};
    if (Given(settings, Attributes::Settings::sNetworkInterface))
        items.append(
            {UdpItem::sSenderNetworkInterface, settings.value(Attributes::Settings::sNetworkInterface).toString()});
    m_pUdpConnector->SetValues(items);
    m_pUdpConnector->setParent(this);
    connect(m_pUdpConnector.data(), &Connector::IncomingData, this, &SimulatedGatewayDevice::OnIncomingUdpData,
            Qt::QueuedConnection);
}

// Fills the tree that the replies are built from: fixed defaults first, then the serial number,
// which is the device id, and the network values read back from the TCP connector, so the host's
// overrides show up in the replies as well.
void SimulatedGatewayDevice::LoadDeviceSettings()
{
    const QSharedPointer<DeviceAttributes> pAttributes = GetAttributes();
    pAttributes->SetValues(GatewayDefaultValues());
    pAttributes->SetValues({
        {Gateway::sSerialNumber, GetId()},
        {Gateway::sConnectorProtocol, GetConnectorProtocol()},
        {Gateway::sEthIpAddress, m_pTcpServerConnector->GetValue(TcpItem::sIp).toString()},
        {Gateway::sEthSubnetMask, m_pTcpServerConnector->GetValue(TcpItem::sSubnetMask).toString()},
        {Gateway::sEthGatewayIp, m_pTcpServerConnector->GetValue(TcpItem::sGatewayAddress).toString()},
        {Gateway::sEthMacAddress, m_pTcpServerConnector->GetValue(TcpItem::sMacAddress).toString()},
    });
    pAttributes->SetId(GetConnectorId());
}

bool SimulatedGatewayDevice::Init()
{
    if (GetId().isEmpty())
    {
        Utils::LogWarning({s_sEmptyDeviceId, GetFamily()});
        return false;
    }
    const QString sInterface = m_pUdpConnector->GetValue(UdpItem::sSenderNetworkInterface).toString();
    // Only a warning: whether the start succeeds is decided by the two connectors below.
    if (!sInterface.isEmpty() && Utils::GetLocalIpAddress(sInterface).isNull())
        Utils::LogWarning({s_sNoInterfaceAddress, GetId(), sInterface});
    if (!m_pTcpServerConnector->Init())
        return false;
    // If UDP cannot start, the TCP server already opened is closed again, so a failed Init does
    // not leave a half-open gateway.
    if (!m_pUdpConnector->Init())
    {
        m_pTcpServerConnector->Close();
        return false;
    }
    return true;
}

bool SimulatedGatewayDevice::IsConnected()
{
    // The TCP server alone decides; the state of the UDP side is not considered.
    return m_pTcpServerConnector->IsConnected();
}

// Meant to run on the gateway's own thread. Called from another one, it skips the move home,
// because moveToThread can only send an object away from the calling thread.
void SimulatedGatewayDevice::Close()
{
    // Cut before closing, so the connectors' own closing signals no longer reach the gateway. The
    // connections are made by the constructor's load methods, not by Init.
    QObject::disconnect(m_pUdpConnector.data(), nullptr, nullptr, nullptr);
    QObject::disconnect(m_pTcpServerConnector.data(), nullptr, nullptr, nullptr);
    m_pUdpConnector->Close();
    m_pTcpServerConnector->Close();
    // Incomplete packets still waiting for their remaining bytes are dropped with the streams.
    m_tcpStreams.clear();
    // Back to the thread that built the gateway, so its own thread can end without taking the
    // gateway's objects with it.
    if (m_pHomeThread && thread() == QThread::currentThread() && thread() != m_pHomeThread)
        moveToThread(m_pHomeThread);
}

Connector::Ptr_t SimulatedGatewayDevice::GetConnector() const
{
    return m_pTcpServerConnector;
}

// Reads the attributes at the time of the call, so values just taken from a ConfigSet are already
// in the reply. The transaction id is the one of the packet being answered, which lets the client
// pair the two.
QByteArray SimulatedGatewayDevice::BuildConfigReplyPacket(unsigned short transactionId) const
{
    const QSharedPointer<DeviceAttributes> pAttributes = GetAttributes();
    const Config_t config(
        pAttributes->GetValue(Gateway::sName), pAttributes->GetValue(Gateway::sRfChannel),
        pAttributes->GetValue(Gateway::sRfPower), pAttributes->GetValue(Gateway::sRetryCount),
        pAttributes->GetValue(Gateway::sRetryInterval), pAttributes->GetValue(Gateway::sEthDisconnectOnIdle),
        pAttributes->GetValue(Gateway::sEthIdleDisconnectTime), pAttributes->GetValue(Gateway::sVisibleTxrExpireTime),
        pAttributes->GetValue(Gateway::sBacklightEnable));
    return GatewayPacketBuilder::BuildConfigReplyPacket(&config, transactionId);
}

// Works like BuildConfigReplyPacket. The queue length and the number of visible transmitters are
// attributes that start at 0; they are not counted here.
QByteArray SimulatedGatewayDevice::BuildMetricsReplyPacket(unsigned short transactionId) const
{
    const QSharedPointer<DeviceAttributes> pAttributes = GetAttributes();
    const Metrics_t metrics(
        pAttributes->GetValue(Simulated::sProductId), pAttributes->GetValue(Simulated::sHardwareVersion),
        pAttributes->GetValue(Gateway::sFirmwareVersion), pAttributes->GetValue(Gateway::sSerialNumber),
        pAttributes->GetValue(Simulated::sTxMessagesInQueue), pAttributes->GetValue(Simulated::sVisibleTransmitters));
    return GatewayPacketBuilder::BuildMetricsReplyPacket(&metrics, transactionId);
}

// Stores a client's configuration in the attributes and tells the caller whether to answer. It can
// be const although it changes them, because the tree is reached through a shared pointer.
bool SimulatedGatewayDevice::ParseConfigSetPayload(const QByteArray &payload) const
{
    // Checked before Config_t reads the bytes: 42 bytes are logged and refused, while 43 or more
    // are taken.
    if (payload.size() < nConfigPayloadSize)
    {
        Utils::LogWarning({s_sShortConfigSet, GetId(), QString::number(payload.size())});
        return false;
    }
    const Config_t config(payload);
    Utils::LogInfo({s_sConfigSetTaken, GetId(), QStringLiteral("rfChannel %1").arg(int(config.rfChannel)),
                    QStringLiteral("name %1").arg(config.name)});
    // The numbers are cast to int, the type that the defaults for these items have.
    GetAttributes()->SetValues({
        {Gateway::sName, config.name},
        {Gateway::sRfChannel, int(config.rfChannel)},
        {Gateway::sRfPower, int(config.rfPower)},
        {Gateway::sRetryCount, int(config.retryCount)},
        {Gateway::sEthDisconnectOnIdle, int(config.ethernetDisconnectOnIdle)},
        {Gateway::sBacklightEnable, int(config.backlightEnable)},
        {Gateway::sRetryInterval, int(config.retryInterval)},
        {Gateway::sEthIdleDisconnectTime, int(config.ethernetIdleDisconnectTime)},
        {Gateway::sVisibleTxrExpireTime, int(config.visibleTransmitterExpireTime)},
    });
    return true;
}

// Sends to every socket the server lists, not just the one that asked. With the default limit of
// one connection these are the same; with more, a client also sees replies to the others' queries.
// A failed write is logged and the remaining sockets are still served.
void SimulatedGatewayDevice::WriteTcpPacket(const QByteArray &packet) const
{
    for (const QString &sSocketId : m_pTcpServerConnector->GetSocketIdList())
    {
        if (!m_pTcpServerConnector->Write(sSocketId, packet))
            Utils::LogWarning({s_sWriteFailed, GetId(), sSocketId});
    }
}

// Turns a client's load message into a device payload for the transmitters. The length is checked
// first, because the type and the destination are read at fixed offsets; a message that fails a
// check is dropped without an answer to the client.
void SimulatedGatewayDevice::SendToTransmitter(const QByteArray &payload)
{
    if (GetId().isEmpty())
        return;
    if (payload.size() < nShortestLoadMessage)
    {
        Utils::LogDebug({s_sShortLoadMessage, GetId(), QString::number(payload.size())});
        return;
    }
    const auto frameType = static_cast<quint8>(payload.at(nFrameTypeOffset));
    switch (frameType)
    {
    // These four types pass on unchanged. Only the destination is read here, so the content of an
    // opaque frame need not be understood.
    case TransmitterDevicePayload::Packet::Frame::nPlainFrameType:
    case TransmitterDevicePayload::Packet::Frame::nSecuredFrameType:
    case TransmitterDevicePayload::Packet::Frame::nOpaqueFrameTypeA:
    case TransmitterDevicePayload::Packet::Frame::nOpaqueFrameTypeB:
        break;
    default:
        Utils::LogDebug({s_sInvalidFrameType, QString::number(frameType), GetId()});
        return;
    }
    // Bytes 0x01 0x2C give 300, and the decimal text "300" becomes both the peer id and the target
    // device id.
    const auto destination = qFromBigEndian<quint16>(payload.constData() + nDestinationOffset);
    auto pPayload = K7V::DevicePayload::Ptr_t::create();
    pPayload->nKind = Mivo::DevicePayload::TransmitterReply;
    pPayload->sSourceId = GetId();
    pPayload->sPeerId = QString::number(destination);
    // A frame for a group or for every transmitter goes to all of them; each one checks the address.
    if (!TransmitterDevicePayload::IsBroadcastGroupId(destination))
        pPayload->targetDeviceIds = QStringList{pPayload->sPeerId};
    // The whole payload is handed on, including the two lead bytes, so the frame starts at offset
    // 2 for the receiver too.
    pPayload->data = payload;
    // Receivers share this one object through the pointer, so it is filled completely before the
    // signal.
    emit DevicePayloadAvailable(pPayload);
}

// Draws a new value for each relayed frame; the range from -30 to -10 fits the signed char it is
// cast to.
int SimulatedGatewayDevice::GenerateRssi() const
{
    return Utils::Random(-30, -10);
}

void SimulatedGatewayDevice::OnIncomingTcpData(QString sTcpSocketId)
{
    QByteArray data;
    if (!m_pTcpServerConnector->Read(sTcpSocketId, data))
    {
        Utils::LogWarning({s_sReadFailed, GetId()});
        return;
    }
    // Nothing to read is not an error, so no warning is logged and the socket's stream is left
    // alone.
    if (data.isEmpty())
        return;
    ParseIncomingTcpData(sTcpSocketId, data);
}

// TCP may split a packet over several reads or join several in one, so bytes are collected until a
// packet is complete. Each socket has its own stream, which keeps the halves of two clients'
// packets from being mixed.
void SimulatedGatewayDevice::ParseIncomingTcpData(const QString &sTcpSocketId, const QByteArray &data)
{
    // Streams of sockets the server no longer lists are dropped.
    const QStringList socketIds = m_pTcpServerConnector->GetSocketIdList();
    // The sending socket's stream stays even if the server has already dropped the socket, so its
    // last bytes are still parsed. The erase supplies the next iterator, since the erased one must
    // not be advanced.
    for (auto it = m_tcpStreams.begin(); it != m_tcpStreams.end();)
        it = socketIds.contains(it.key()) || it.key() == sTcpSocketId ? std::next(it) : m_tcpStreams.erase(it);

    // Creates an empty stream for a new socket. The reference has to stay valid until the parse
    // below ends, so the packet handlers must not remove entries from m_tcpStreams.
    GatewayPacketStream &stream = m_tcpStreams[sTcpSocketId];
    stream.Append(data);
    // The handler runs inside this call, so replies to the packets in one read are written before
    // it returns.
    const int handled = stream.ParseApplicationModePackets(
        m_eOperationMode, [this](CommandId_e command, unsigned short transactionId, const QByteArray &payload) {
            HandleApplicationPacket(command, transactionId, payload);
        });
    // Only the application mode exists here, whatever the parser confirmed.
    m_eOperationMode = GatewayDevicePayload::OperationMode_e::Application;
    // An empty buffer with nothing handled means the bytes were discarded. A buffer that still
    // holds bytes is an unfinished packet waiting for the next read, which needs no warning.
    if (handled == 0 && stream.GetBuffer().isEmpty())
        Utils::LogWarning({s_sParseFailed, GetId()});
}

// Carries out one complete packet. Queries are answered under the packet's own transaction id, a
// load message goes to the transmitters without a reply from here, and an unknown command is
// logged and ignored.
void SimulatedGatewayDevice::HandleApplicationPacket(CommandId_e command, unsigned short transactionId,
                                                     const QByteArray &payload)
{
    switch (command)
    {
    case CommandId_e::ConfigQuery:
        WriteTcpPacket(BuildConfigReplyPacket(transactionId));
        break;
    case CommandId_e::ConfigSet:
        // The reply is built after the new values are stored, so it confirms what the gateway now
        // holds. A refused ConfigSet gets no reply.
        if (ParseConfigSetPayload(payload))
            WriteTcpPacket(BuildConfigReplyPacket(transactionId));
        break;
    case CommandId_e::TransmitterLoadMessage:
        SendToTransmitter(payload);
        break;
    case CommandId_e::MetricsQuery:
        WriteTcpPacket(BuildMetricsReplyPacket(transactionId));
        break;
    default:
        Utils::LogDebug({s_sUnknownCommand, QString::number(static_cast<unsigned>(command))});
        break;
    }
}

// Relays a single payload. One that AppendRelayPacket skips leaves the packet empty, and nothing
// is written.
void SimulatedGatewayDevice::ReadDevicePayload(K7V::DevicePayload::Ptr_t pPayload)
{
    QByteArray packet;
    AppendRelayPacket(pPayload, packet);
    if (!packet.isEmpty())
        WriteTcpPacket(packet);
}

// From another thread, such as the controller's, this posts one event for the whole list; on the
// gateway's own thread it runs at once. With the gateway as context, a posted call is discarded if
// the gateway is destroyed first.
void SimulatedGatewayDevice::RequestReadDevicePayloads(QList<K7V::DevicePayload::Ptr_t> payloads)
{
    QMetaObject::invokeMethod(
        this, [this, payloads = std::move(payloads)]() { ReadDevicePayloads(payloads); }, Qt::AutoConnection);
}

void SimulatedGatewayDevice::ReadDevicePayloads(const QList<K7V::DevicePayload::Ptr_t> &payloads)
{
    // One write per client for the whole burst: the bytes on the wire are those of one relay after
    // another.
    QByteArray packets;
    // An estimate that saves repeated growth: three payloads reserve 336 bytes. Longer relays
    // still fit, as the array grows when needed.
    packets.reserve(payloads.size() * nHeartbeatRelaySize);
    for (const K7V::DevicePayload::Ptr_t &pPayload : payloads)
        AppendRelayPacket(pPayload, packets);
    // Stays empty when each payload of the burst was skipped.
    if (!packets.isEmpty())
        WriteTcpPacket(packets);
}

// Adds one relay packet behind what the array already holds, or nothing when the payload is null
// or of another kind. Both the single and the batched path build their bytes here.
void SimulatedGatewayDevice::AppendRelayPacket(const K7V::DevicePayload::Ptr_t &pPayload, QByteArray &packets)
{
    if (!pPayload)
        return;
    // Only frames sent by transmitters are relayed. A TransmitterReply, the kind this class sends
    // out itself, would be logged and skipped.
    if (pPayload->nKind != Mivo::DevicePayload::UnicastFrame)
    {
        Utils::LogDebug({s_sUnhandledPayload, QString::number(pPayload->nKind), GetId()});
        return;
    }
    const auto rssi = static_cast<signed char>(GenerateRssi());
    // The pre-increment returns the new value in one atomic step, so gateways relaying at the same
    // time get different ids; the first one is 1.
    const quint16 transactionId = ++s_wTransactionId; // wraps from 65535 to 0
    packets += GatewayPacketBuilder::BuildTransmitterReplyMessagePacket(pPayload->data, transactionId, rssi);
}

void SimulatedGatewayDevice::SetConfig(AttributeItem::ItemViewList_t itemViewList) {}

void SimulatedGatewayDevice::SendCommand(AttributeItem::ItemViewList_t itemViewList)
{
    SetConfig(itemViewList);
}

void SimulatedGatewayDevice::OnIncomingUdpData()
{
    // Every pending datagram is answered, so a burst that arrives before this runs is not lost.
    for (;;)
    {
        QByteArray datagram;
        if (!m_pUdpConnector->Read(datagram))
        {
            Utils::LogWarning({s_sUdpReadFailed, GetId()});
            return;
        }
        // An empty read means that no datagram is waiting any more, which is the normal end of the
        // loop.
        if (datagram.isEmpty())
            return;
        ParseIncomingUdpData(datagram);
    }
}

// Handles one datagram from start to end; unlike TCP data it needs no stream, because a datagram
// arrives whole. One that the parser refuses is logged and not answered.
void SimulatedGatewayDevice::ParseIncomingUdpData(const QByteArray &datagram)
{
    BroadcastCommandId_e command{};
    unsigned short transactionId = 0;
    QByteArray payload;
    if (!GatewayPacketParser::ParseBroadcastPacket(datagram, command, transactionId, payload))
    {
        Utils::LogWarning({s_sBroadcastParseFailed, GetId()});
        return;
    }
    switch (command)
    {
    case BroadcastCommandId_e::ConfigQuery:
        WriteUdpPacket(BuildBroadcastConfigReplyPacket(transactionId));
        break;
    case BroadcastCommandId_e::ConfigSet:
        // The method returns false for a request meant for another gateway, so of the gateways
        // that hear the broadcast only the one addressed replies.
        if (ParseBroadcastConfigSetPayload(payload))
            WriteUdpPacket(BuildBroadcastConfigReplyPacket(transactionId));
        break;
    default:
        Utils::LogDebug({s_sBroadcastUnknownCommand, QString::number(static_cast<unsigned>(command))});
        break;
    }
}

bool SimulatedGatewayDevice::ParseBroadcastConfigSetPayload(const QByteArray &payload) const
{
    // The parser refuses a "CS" shorter than its record, so the payload holds all 55 bytes.
    const BroadcastConfigSet_t config(payload);
    const QSharedPointer<DeviceAttributes> pAttributes = GetAttributes();
    // Every gateway hears the broadcast: the MAC address names the one it is for.
    const QString sOwnMac = pAttributes->GetValue(Gateway::sEthMacAddress).toString();
    // Case is ignored because tools may write the hex digits either way: "AA:BB:CC:DD:EE:FF"
    // matches the default "aa:bb:cc:dd:ee:ff".
    if (config.macAddress.compare(sOwnMac, Qt::CaseInsensitive) != 0)
    {
        Utils::LogDebug({s_sOtherMacAddress, GetId(), config.macAddress});
        return false;
    }
    // Changes what the gateway reports, not where it listens: the connectors keep the address they
    // were opened with. The MAC address is the same one, now in the sender's spelling.
    pAttributes->SetValues({
        {Gateway::sEthMacAddress, config.macAddress},
        {Gateway::sEthIpAddress, DottedText(config.ipAddress)},
        {Gateway::sEthSubnetMask, DottedText(config.subnetMask)},
        {Gateway::sEthGatewayIp, DottedText(config.gatewayIp)},
        {Simulated::sEthDnsIp, DottedText(config.dnsIp)},
        {Simulated::sEthUseDhcp, int(config.useDhcp)},
        {Gateway::sName, config.name},
    });
    return true;
}

// Builds the UDP counterpart of the configuration reply, adding network settings and identity.
// After an accepted broadcast ConfigSet it therefore carries the new addresses.
QByteArray SimulatedGatewayDevice::BuildBroadcastConfigReplyPacket(unsigned short transactionId) const
{
    const QSharedPointer<DeviceAttributes> pAttributes = GetAttributes();
    const auto value = [&pAttributes](const QString &sItem) { return pAttributes->GetValue(sItem); };
    const BroadcastConfigReply_t reply(
        value(Gateway::sEthMacAddress), Ipv4Number(value(Gateway::sEthIpAddress)),
        Ipv4Number(value(Gateway::sEthSubnetMask)), Ipv4Number(value(Gateway::sEthGatewayIp)),
        Ipv4Number(value(Simulated::sEthDnsIp)), value(Simulated::sEthUseDhcp).toUInt(), value(Gateway::sName),
        value(Simulated::sProductId), value(Simulated::sModelName), value(Gateway::sSerialNumber).toString().toUInt(),
        value(Gateway::sFirmwareVersion), value(Simulated::sHardwareVersion));
    return GatewayPacketBuilder::BuildBroadcastConfigReplyPacket(&reply, transactionId);
}

// Only the datagram is passed, so the destination comes from the connector's settings and not from
// the sender of the query. A failed write is logged and not repeated.
void SimulatedGatewayDevice::WriteUdpPacket(const QByteArray &datagram) const
{
    if (!m_pUdpConnector->Write(datagram))
        Utils::LogWarning({s_sUdpWriteFailed, GetId()});
}
} // namespace K7V::Mivo
