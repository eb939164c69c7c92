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
UsbGatewayDevice::UsbGatewayDevice(QSharedPointer<UsbConnector> pConnector)
    : GatewayDevice(pConnector ? pConnector->GetId() : QString()),
      m_pConnector(QSharedPointer<UsbConnector>::create(pConnector.staticCast<K7V::Connector>()))
{
    // A child so that it moves threads with the device; the shared pointer owns it.
    m_pConnector->setParent(this);
    connect(m_pConnector.data(), &Connector::IncomingData, this, &UsbGatewayDevice::OnIncomingData);
    connect(m_pConnector.data(), &Connector::Disconnected, this, &UsbGatewayDevice::OnDisconnected);
    m_bTerminalModeLink = true;
}

UsbGatewayDevice::~UsbGatewayDevice()
{
    m_pConnector->disconnect(this);
    m_pConnector->setParent(nullptr);
    m_pConnector.reset();
}

bool UsbGatewayDevice::Init()
{
    if (!m_pConnector->Init())
    {
        m_pConnector->Close();
        return false;
    }
    return GatewayDevice::Init();
}

void UsbGatewayDevice::Close()
{
    m_pConnector->disconnect();
    m_pConnector->Close();
}

bool UsbGatewayDevice::IsConnected()
{
    return m_pConnector->IsConnected();
}

Connector::Ptr_t UsbGatewayDevice::GetConnector() const
{
    return m_pConnector;
}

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
    SetOperationModeBaudRate();
    if (!m_pConnector->Write(packet))
        Utils::LogWarning({s_sFailedToWrite, GetId()});
}

void UsbGatewayDevice::OnIncomingData()
{
    SetOperationModeBaudRate();
    const auto lock = IncomingBufferLock();
    QByteArray bytes;
    if (!m_pConnector->Read(bytes))
    {
        Utils::LogWarning({s_sFailedToRead, GetId()});
        return;
    }
    AppendIncomingData(bytes);
}

void UsbGatewayDevice::LoadAttributesFromConnector()
{
    GetAttributes()->SetValues({
        {Item::sConnectorProtocol, GetConnectorProtocol()},
        {Item::sSerialPort, GetConnectorValue(ConnectorItem::sPort)},
    });
}

void UsbGatewayDevice::LoadBootloaderModeAttributes()
{
    const QString sSerial = GetConnectorValue(ConnectorItem::sSerialNumber).toString();
    GetAttributes()->SetValues({
        {K7V::MapAttributeItem::Item::sId, sSerial},
        {Item::sSerialNumber, sSerial},
        {Item::sConnectorProtocol, GetConnectorProtocol()},
    });
}

void UsbGatewayDevice::SendCommand(K7V::AttributeItem::ItemViewList_t itemViewList)
{
    Q_UNUSED(itemViewList);
    Utils::LogDebug({s_sUnknownCommand});
}
} // namespace K7V::Mivo
