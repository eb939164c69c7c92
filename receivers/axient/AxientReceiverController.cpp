/*
 * Carries heartbeats heard over UDP to working receiver devices. OnConnectorFound, reached through
 * a queued signal of the scanner, swaps a UDP connector for a TCP one and passes it to the
 * framework's own handler; CreateDevice later builds the device on such a connector and hands it
 * to InitializeDevice. The scanner's other signal drives ValidateDevices, and questions about
 * names and values go straight to static functions of ReceiverDevice. The scanner and the devices
 * share one clock.
 */
#include "AxientReceiverController.h"

#include "AxientReceiverDevice.h"
#include "TcpSocketConnector.h"
#include "UdpConnector.h"
#include "Utils.h"

namespace
{
const QString s_sUnknownConnectorType = QStringLiteral("Unknown connector type at Axient Receiver device creation");
} // namespace

namespace K7V::Axient
{
// The scanner is built from m_pClock, not pClock, so a null argument has already become the system
// clock; this needs m_pClock to be declared before m_scanner.
ReceiverController::ReceiverController(Clock::Ptr_t pClock)
    : m_pClock(pClock ? pClock : Clock::System()), m_scanner(this, m_pClock)
{
    connect(&m_scanner, &Scanner::ConnectorFound, this, &ReceiverController::OnConnectorFound, Qt::QueuedConnection);
    connect(&m_scanner, &Scanner::ValidateConnectors, this, &ReceiverController::ValidateDevices);
    // Receivers announce themselves; nothing is ever sent to find them.
    m_scanner.SetListener(ReceiverDevice::GetUdpListenerMulticastPort(), ReceiverDevice::GetUdpListenerMulticastIp());
}

ReceiverController::~ReceiverController()
{
    m_scanner.Stop();
    // CreateDevice is this class's: no creation may still be running once it is gone.
    WaitForDeviceCreation();
}

QString ReceiverController::GetFamily() const
{
    return ReceiverDevice::Attributes::Item::Family::sAxientReceiver;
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

TextRule ReceiverController::GetTextRule(const AttributeItem::NestedItems_t &nestedItems, const QString &sItem) const
{
    return ReceiverDevice::GetTextRule(nestedItems, sItem);
}

ValueCheck_t ReceiverController::CheckValue(const AttributeItem::NestedItems_t &nestedItems, const QString &sItem,
                                            const QVariant &value) const
{
    return ReceiverDevice::CheckValue(nestedItems, sItem, value);
}

void ReceiverController::OnConnectorFound(Connector::Ptr_t pConnector, ExternalDevicePayload::Ptr_t pPayload)
{
    if (!pConnector)
        return;
    if (pConnector->GetProtocol() == UdpConnector::Attributes::Item::Protocol::sUdp)
    {
        // CreateDevice accepts TCP only, so the UDP connector itself would be refused there; the
        // payload is passed on unchanged.
        const Connector::Ptr_t pTcpConnector = ReceiverDevice::BuildTcpConnectorFromScanner(pConnector, pPayload);
        if (!pTcpConnector)
            return;
        K7V::ReceiverController::OnConnectorFound(pTcpConnector, pPayload);
        return;
    }
    K7V::ReceiverController::OnConnectorFound(pConnector, pPayload);
}

void ReceiverController::CreateDevice(Connector::Ptr_t pConnector)
{
    // A null connector gives an empty protocol, which fails the comparison and ends in the
    // warning, so the code below can rely on a connector.
    const QString sProtocol = pConnector ? pConnector->GetProtocol() : QString();
    if (sProtocol != TcpSocketConnector::Attributes::Item::Protocol::sTcp)
    {
        Utils::LogWarning({s_sUnknownConnectorType, sProtocol});
        return;
    }
    auto pTcpConnector = pConnector.dynamicCast<TcpSocketConnector>();
    if (!pTcpConnector)
        pTcpConnector = QSharedPointer<TcpSocketConnector>::create(pConnector);
    InitializeDevice(QSharedPointer<ReceiverDevice>::create(pTcpConnector, m_pClock));
}
} // namespace K7V::Axient
