#include "MivoGatewayController.h"

#include "GenericDevice.h"
#include "MivoDevicePayload.h"
#include "MivoGatewayDevice.h"
#include "TcpGatewayDevice.h"
#include "TransmitterPacketParser.h"
#include "UdpConnector.h"
#include "UsbGatewayDevice.h"
#include "Utils.h"

namespace
{
const QString s_sUnknownConnectorType = QStringLiteral("Unknown connector type at MIVO Gateway device creation");
const QString s_sGenericUsbDeviceInitialized = QStringLiteral("Generic USB device initialized");

// A heartbeat that one gateway relays for one transmitter replaces the one it relayed before, if
// that one still waits: the transmitter takes only the newest, and the gateway's RSSI as it is now.
// Any other frame keeps its own place.
QString RelayMergeKey(const K7V::DevicePayload &payload)
{
    if (payload.nKind != K7V::Mivo::DevicePayload::TransmitterReply ||
        !K7V::Mivo::TransmitterPacketParser::IsHeartbeatRelay(payload.data))
        return QString();
    return payload.sSourceId + QLatin1Char('/') + payload.sPeerId;
}
} // namespace

namespace K7V::Mivo
{
GatewayController::GatewayController() : m_usbScanner(this), m_udpScanner(this)
{
    // Hundreds of transmitters heard by many gateways: when the thread falls behind, the relays
    // waiting for it stay one per gateway and transmitter.
    SetPayloadsMerged(&RelayMergeKey);
    connect(&m_usbScanner, &Scanner::ConnectorFound, this, &GatewayController::OnConnectorFound, Qt::QueuedConnection);
    connect(&m_udpScanner, &Scanner::ConnectorFound, this, &GatewayController::OnConnectorFound, Qt::QueuedConnection);
    // Only the network scanner's ticks validate, and they validate every gateway, USB ones too.
    connect(&m_udpScanner, &Scanner::ValidateConnectors, this, &GatewayController::ValidateDevices);

    m_udpScanner.SetListener(TcpGatewayDevice::GetUdpListenerPort());
    // Built once: every tick sends the same bytes.
    m_udpScanner.SetProbePacket(TcpGatewayDevice::GetUdpProbeIp(), TcpGatewayDevice::GetUdpProbePort(),
                                TcpGatewayDevice::GetUdpProbePacket());
}

GatewayController::~GatewayController()
{
    m_usbScanner.Stop();
    m_udpScanner.Stop();
    // CreateDevice is this class's: no creation may still be running once it is gone.
    WaitForDeviceCreation();
}

QString GatewayController::GetFamily() const
{
    return GatewayDevice::Attributes::Item::Family::sMivoGateway;
}

void GatewayController::SetScannerPeriod(unsigned int nPeriodMs)
{
    m_udpScanner.SetPeriod(nPeriodMs);
    m_usbScanner.SetPeriod(nPeriodMs);
}

void GatewayController::StartScanner()
{
    m_udpScanner.Start();
    m_usbScanner.Start();
}

void GatewayController::StopScanner()
{
    m_udpScanner.Stop();
    m_usbScanner.Stop();
}

TextRule GatewayController::GetTextRule(const AttributeItem::NestedItems_t &nestedItems, const QString &sItem) const
{
    return GatewayDevice::GetTextRule(nestedItems, sItem);
}

QSharedPointer<DeviceAttributes> GatewayController::GetDefaultAttributesMap() const
{
    return K7V::GatewayDevice::GetDefaultAttributesMap(QString());
}

void GatewayController::OnConnectorFound(Connector::Ptr_t pConnector, ExternalDevicePayload::Ptr_t pPayload)
{
    if (!pConnector)
        return;
    const QString sProtocol = pConnector->GetProtocol();
    Connector::Ptr_t pToUse = pConnector;
    if (sProtocol == K7V::UdpConnector::Attributes::Item::Protocol::sUdp)
    {
        // A known gateway answers every scan: its answer is read for the id alone, and no connector
        // is made to be thrown away.
        const QString sId = TcpGatewayDevice::ScannerConnectorId(pPayload);
        if (sId.isEmpty() || IsConnectorKnown(sId))
            return;
        pToUse = TcpGatewayDevice::BuildTcpConnectorFromScanner(pConnector, pPayload);
        if (!pToUse)
            return;
    }
    else if (sProtocol == K7V::UsbConnector::Attributes::Item::Protocol::sUsb)
    {
        pToUse = QSharedPointer<UsbConnector>::create(pConnector);
    }
    K7V::GatewayController::OnConnectorFound(pToUse, pPayload);
}

void GatewayController::CreateDevice(Connector::Ptr_t pConnector)
{
    const QString sProtocol = pConnector ? pConnector->GetProtocol() : QString();
    if (sProtocol == K7V::UsbConnector::Attributes::Item::Protocol::sUsb)
    {
        const auto pUsbConnector = pConnector.dynamicCast<UsbConnector>();
        // Only family connectors arrive here; a generic one is made into one.
        CreateUsbDevice(pUsbConnector ? pUsbConnector : QSharedPointer<UsbConnector>::create(pConnector));
        return;
    }
    if (sProtocol == K7V::TcpSocketConnector::Attributes::Item::Protocol::sTcp)
    {
        const auto pTcpConnector = pConnector.dynamicCast<TcpSocketConnector>();
        CreateTcpDevice(pTcpConnector ? pTcpConnector : QSharedPointer<TcpSocketConnector>::create(pConnector));
        return;
    }
    Utils::LogDebug({s_sUnknownConnectorType, sProtocol});
}

void GatewayController::CreateUsbDevice(QSharedPointer<UsbConnector> pConnector)
{
    const auto pDevice = QSharedPointer<UsbGatewayDevice>::create(pConnector);
    pDevice->SetTry(CreationTry());
    InitializeDevice(pDevice);
}

void GatewayController::CreateTcpDevice(QSharedPointer<TcpSocketConnector> pConnector)
{
    const auto pDevice = QSharedPointer<TcpGatewayDevice>::create(pConnector);
    pDevice->SetTry(CreationTry());
    InitializeDevice(pDevice);
}

void GatewayController::OnDeviceInitializationFailure(Device::Ptr_t pDevice)
{
    if (pDevice && pDevice->GetConnectorProtocol() == K7V::UsbConnector::Attributes::Item::Protocol::sUsb &&
        pDevice->GetConnectorValue(K7V::UsbConnector::Attributes::Item::sDescription).toString() !=
            GatewayDevice::GetExpectedUsbDescription())
    {
        // Not a gateway: a placeholder keeps the converter known for the rest of the run.
        const auto pGeneric = QSharedPointer<GenericDevice>::create(pDevice->GetConnectorId());
        Utils::LogDebug({s_sGenericUsbDeviceInitialized, pGeneric->GetId()});
        pGeneric->moveToThread(thread());
        emit DeviceInitialized(pGeneric);
        return;
    }
    K7V::GatewayController::OnDeviceInitializationFailure(pDevice);
}
} // namespace K7V::Mivo
