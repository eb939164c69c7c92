/*
 * Ties EM373x discovery to device creation. The constructor sets up the shared reply socket, then
 * gives the scanner its listener, probe packet and period; scanning begins with StartScanner. An
 * answer found by the scanner is turned into an EM373x connector in OnConnectorFound and passed to
 * the base class, and CreateDevice later builds a receiver from it. The devices share this
 * controller's requester id and clock.
 */
#include "Em373xReceiverController.h"

#include "Em373xReceiverDevice.h"
#include "Em373xUdpConnector.h"
#include "Utils.h"

namespace
{
constexpr quint32 s_nFallbackRequesterId = 0x0A0B0C0D; // 10.11.12.13
} // namespace

namespace K7V::Em373x
{
// The clock has to be initialized before the scanner, which takes it as an argument, so the
// declaration order of these members matters.
ReceiverController::ReceiverController(Clock::Ptr_t pClock)
    : m_pClock(pClock ? pClock : Clock::System()), m_scanner(this, m_pClock), m_requesterId(GenerateRequesterId())
{
    UdpConnector::InitSharedSocket(thread(), DevicePayload::UdpConstants_t::nSharedSocketPort);

    // The queued connection below stores copies of its arguments until the event loop delivers
    // them, which needs both pointer types known to Qt's meta-type system.
    qRegisterMetaType<Connector::Ptr_t>("Connector::Ptr_t");
    qRegisterMetaType<ExternalDevicePayload::Ptr_t>("ExternalDevicePayload::Ptr_t");
    connect(&m_scanner, &Scanner::ConnectorFound, this, &ReceiverController::OnConnectorFound, Qt::QueuedConnection);
    connect(&m_scanner, &Scanner::ValidateConnectors, this, &DeviceController::ValidateDevices);

    m_scanner.SetListener(ReceiverDevice::GetUdpListenerMulticastPort(), ReceiverDevice::GetUdpListenerMulticastIp(),
                          ReceiverDevice::GetExpectedUdpListenerMulticastPacketHeader());
    m_scanner.SetProbePacket(ReceiverDevice::GetUdpProbeIp(), ReceiverDevice::GetUdpProbePort(),
                             ReceiverDevice::GetUdpProbePacket());
    m_scanner.SetPeriod(ReceiverDevice::GetKeepAlivePeriod());
}

ReceiverController::~ReceiverController()
{
    // A creation still running uses the requester id and the device class of this family.
    WaitForDeviceCreation();
    m_scanner.Stop();
}

TextRule ReceiverController::GetTextRule(const AttributeItem::NestedItems_t &nestedItems, const QString &sItem) const
{
    return ReceiverDevice::GetTextRule(nestedItems, sItem);
}

ValueCheck_t ReceiverController::CheckValue(const AttributeItem::NestedItems_t &nestedItems, const QString &sItem,
                                            const QVariant &value) const
{
    return ReceiverDevice::CheckValue(nestedItems, sItem, value);
}

QString ReceiverController::GetFamily() const
{
    return ReceiverDevice::Attributes::Item::Family::sEm373xReceiver;
}

void ReceiverController::SetScannerPeriod(unsigned int nPeriodMs)
{
    m_scanner.SetPeriod(nPeriodMs);
}

void ReceiverController::StartScanner()
{
    m_scanner.Start();
}

void ReceiverController::StopScanner()
{
    m_scanner.Stop();
}

QSharedPointer<DeviceAttributes> ReceiverController::GetDefaultAttributesMap() const
{
    return K7V::ReceiverDevice::GetDefaultDeviceAttributesMap(QString());
}

void ReceiverController::CreateDevice(Connector::Ptr_t pConnector)
{
    // The cast gives null for a connector of another type, and no device is made from it.
    const auto pEm373xConnector = pConnector.dynamicCast<UdpConnector>();
    if (!pEm373xConnector)
        return;
    InitializeDevice(QSharedPointer<ReceiverDevice>::create(pEm373xConnector, m_requesterId, m_pClock));
}

quint32 ReceiverController::GenerateRequesterId()
{
    const QList<QNetworkInterface> interfaces = Utils::GetNetworkInterfaces();
    if (interfaces.isEmpty())
        return s_nFallbackRequesterId;
    bool bIpv4 = false;
    // Only the first interface is asked. The flag tells a real IPv4 result from the 0 that a
    // failed conversion returns.
    const quint32 nAddress = Utils::GetLocalIpAddress(interfaces.first()).toIPv4Address(&bIpv4);
    return bIpv4 ? nAddress : s_nFallbackRequesterId;
}

quint32 ReceiverController::GetRequesterId() const
{
    return m_requesterId;
}

void ReceiverController::OnConnectorFound(Connector::Ptr_t pConnector, ExternalDevicePayload::Ptr_t pPayload)
{
    // The base receives the newly built connector in place of the scanner's own, which is what
    // lets the cast in CreateDevice succeed.
    const QSharedPointer<UdpConnector> pEm373xConnector =
        ReceiverDevice::BuildUdpConnectorFromScanner(pConnector, pPayload);
    if (!pEm373xConnector)
        return;
    DeviceController::OnConnectorFound(pEm373xConnector, pPayload);
}
} // namespace K7V::Em373x
