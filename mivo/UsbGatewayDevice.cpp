/*
 * Connects the common gateway logic to a USB serial link. Init, closing, reading and writing are
 * handed to shared helpers together with the connector this device holds, and the attributes are
 * filled from that connector. What is specific here is the baud rate: it follows the operation
 * mode and is applied again before each read and write, so a mode change takes effect with the
 * next transfer.
 */
#include "UsbGatewayDevice.h"

#include "MapAttributeItem.h"
#include "Utils.h"

namespace
{
using namespace K7V::Mivo::GatewayDevicePayload;
using Item = K7V::GatewayDevice::Attributes::Item;
using ConnectorItem = K7V::UsbConnector::Attributes::Item;

const QString s_sFailedToSetBaudRate = QStringLiteral("Failed to set baud rate - unknown operation mode");
const QString s_sFailedToWrite = QStringLiteral("Failed to write data to MIVO USB Gateway");
const QString s_sFailedToRead = QStringLiteral("Failed to read data from MIVO USB Gateway");
const QString s_sUnknownCommand = QStringLiteral("Unknown USB Gateway command");

constexpr unsigned int s_nApplicationBaudRate = 115200;
constexpr unsigned int s_nBootloaderBaudRate = 38400;
} // namespace

namespace K7V::Mivo
{
// A null argument gives an empty id instead of a crash. The device creates its own UsbConnector
// from the one passed in, so m_pConnector is set until destruction and the methods use it
// unchecked.
UsbGatewayDevice::UsbGatewayDevice(QSharedPointer<UsbConnector> pConnector)
    : GatewayDevice(pConnector ? pConnector->GetId() : QString()),
      m_pConnector(QSharedPointer<UsbConnector>::create(pConnector.staticCast<K7V::Connector>()))
{
    AttachConnector(*m_pConnector);
    m_bTerminalModeLink = true;
}

UsbGatewayDevice::~UsbGatewayDevice()
{
    // Detached while the connector is still held; after the reset there would be no object to
    // refer to. A caller that kept the pointer from GetConnector keeps the connector alive.
    DetachConnector(*m_pConnector);
    m_pConnector.reset();
}

bool UsbGatewayDevice::Init()
{
    return InitOverConnector(*m_pConnector);
}

void UsbGatewayDevice::Close()
{
    CloseConnector(*m_pConnector);
}

bool UsbGatewayDevice::IsConnected()
{
    return m_pConnector->IsConnected();
}

Connector::Ptr_t UsbGatewayDevice::GetConnector() const
{
    return m_pConnector;
}

// Each probing mode uses the rate of the mode it probes for. An unknown mode logs a warning and
// leaves the rate as it was, and the caller's transfer still goes ahead.
void UsbGatewayDevice::SetOperationModeBaudRate()
{
    switch (m_eOperationMode)
    {
    case Terminal:
    case Application:
    case ProbingApplication:
    case ProbingTerminal:
        m_pConnector->SetBaudRate(s_nApplicationBaudRate);
        break;
    case Bootloader:
    case ProbingBootloader:
        m_pConnector->SetBaudRate(s_nBootloaderBaudRate);
        break;
    default:
        Utils::LogWarning({s_sFailedToSetBaudRate, GetId()});
        break;
    }
}

void UsbGatewayDevice::WritePacket(const QByteArray &packet)
{
    // Must precede the write, or the bytes could leave at the previous mode's rate.
    SetOperationModeBaudRate();
    WriteToConnector(*m_pConnector, packet, s_sFailedToWrite);
}

void UsbGatewayDevice::OnIncomingData()
{
    SetOperationModeBaudRate();
    ReadFromConnector(*m_pConnector, s_sFailedToRead);
}

void UsbGatewayDevice::LoadAttributesFromConnector()
{
    GetAttributes()->SetValues({
        {Item::sConnectorProtocol, GetConnectorProtocol()},
        {Item::sSerialPort, GetConnectorValue(ConnectorItem::sPort)},
    });
}

// Here the connector's serial number serves as both the id and the serial number attribute.
void UsbGatewayDevice::LoadBootloaderModeAttributes()
{
    const QString sSerial = GetConnectorValue(ConnectorItem::sSerialNumber).toString();
    GetAttributes()->SetValues({
        {K7V::MapAttributeItem::Item::sId, sSerial},
        {Item::sSerialNumber, sSerial},
        {Item::sConnectorProtocol, GetConnectorProtocol()},
    });
}

// The list is ignored: whatever it holds, the call only logs one debug line.
void UsbGatewayDevice::SendCommand(K7V::AttributeItem::ItemViewList_t itemViewList)
{
    Q_UNUSED(itemViewList);
    Utils::LogDebug({s_sUnknownCommand});
}
} // namespace K7V::Mivo
