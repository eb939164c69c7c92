#pragma once

#include "GatewayController.h"
#include "MivoTcpSocketConnector.h"
#include "MivoUsbConnector.h"
#include "UdpScanner.h"
#include "UsbScanner.h"

#include <QSharedPointer>

namespace K7V::Mivo
{
/// Owner of every Mivo gateway: finds gateways on the network (a "CQ" broadcast answered by "CR")
/// and on USB (the FTDI converters attached), turns each find into a family connector, creates the
/// network or USB gateway device for it on the pool, and keeps a silent placeholder for USB
/// converters that are not gateways so that they are not tried again. Every tick of the UDP
/// scanner validates all devices, USB gateways included. A heartbeat a gateway relays replaces the
/// one it relayed for the same transmitter while that one still waits for the GUI thread. Lives on
/// the GUI thread.
class GatewayController : public K7V::GatewayController
{
    Q_OBJECT

public:
    GatewayController();
    ~GatewayController() override;

    /// "mivoGateway".
    QString GetFamily() const override;
    /// The UDP scanner's period, then the USB scanner's.
    void SetScannerPeriod(unsigned int nPeriodMs) override;
    void StartScanner() override;
    void StopScanner() override;

    /// The gateways' rule for a typed text (GatewayDevice::GetTextRule): a name of up to 32 Latin-1
    /// characters.
    TextRule GetTextRule(const AttributeItem::NestedItems_t &nestedItems, const QString &sItem) const override;
    /// The gateway attribute set with an empty family text.
    QSharedPointer<DeviceAttributes> GetDefaultAttributesMap() const override;
    /// On a pool thread: the USB or network gateway device for a family connector. A later try of
    /// the same connector waits longer for the gateway's answers (GatewayDevice::SetTry).
    void CreateDevice(Connector::Ptr_t pConnector) override;
    void CreateUsbDevice(QSharedPointer<UsbConnector> pConnector);
    void CreateTcpDevice(QSharedPointer<TcpSocketConnector> pConnector);

protected Q_SLOTS:
    /// A "CR" answer becomes a family TCP connector (anything else from UDP is dropped), a USB
    /// node a family USB connector; then the framework's creation.
    void OnConnectorFound(K7V::Connector::Ptr_t pConnector, K7V::ExternalDevicePayload::Ptr_t pPayload) override;
    /// A failed USB node not described "Gateway" gets a placeholder; any other failure is retried
    /// at its next report.
    void OnDeviceInitializationFailure(K7V::Device::Ptr_t pDevice) override;

private:
    UsbScanner m_usbScanner;
    UdpScanner m_udpScanner;
};
} // namespace K7V::Mivo
