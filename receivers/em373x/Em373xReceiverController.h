#pragma once

#include "Clock.h"
#include "ReceiverController.h"
#include "UdpScanner.h"

namespace K7V::Em373x
{
/// The controller of the family "em373xReceiver". Finds receivers by mDNS with its own UDP scanner
/// (query and keep-alive every 5 s unless the period is set), binds the process-wide shared socket
/// that every receiver answers to, turns each usable answer into an EM373x connector and creates
/// the receiver devices on its pool; the device map, validation and request routing are the base's.
/// Its scanner ticks and its receivers judge their connection on the clock it is given (the system
/// clock unless a test gives it one it drives). Lives on the main thread, like its scanner and the
/// shared socket.
class ReceiverController : public K7V::ReceiverController
{
    Q_OBJECT

public:
    explicit ReceiverController(Clock::Ptr_t pClock = Clock::Ptr_t());
    ~ReceiverController() override;

    QString GetFamily() const override;
    void SetScannerPeriod(unsigned int nPeriodMs) override;
    void StartScanner() override;
    void StopScanner() override;
    /// The base receiver set with an empty family; no channels.
    QSharedPointer<DeviceAttributes> GetDefaultAttributesMap() const override;
    /// The receivers' rule for a typed channel name (ReceiverDevice::GetTextRule).
    TextRule GetTextRule(const AttributeItem::NestedItems_t &nestedItems, const QString &sItem) const override;
    /// As the receivers judge a request before they record it (ReceiverDevice::CheckValue).
    ValueCheck_t CheckValue(const AttributeItem::NestedItems_t &nestedItems, const QString &sItem,
                            const QVariant &value) const override;
    /// On a pool thread: a receiver device over the EM373x connector, handed to InitializeDevice.
    void CreateDevice(Connector::Ptr_t pConnector) override;

    /// The first interface's IPv4 address as a number (10.1.2.3 gives 0x0A010203), or 0x0A0B0C0D
    /// when there is no interface or it has no usable IPv4 address.
    static quint32 GenerateRequesterId();
    /// What every request of this controller's devices carries; fixed at construction.
    quint32 GetRequesterId() const;

protected Q_SLOTS:
    /// Hands a receiver's usable answer on to the base as an EM373x connector; ignores the rest.
    void OnConnectorFound(K7V::Connector::Ptr_t pConnector, K7V::ExternalDevicePayload::Ptr_t pPayload) override;

private:
    Clock::Ptr_t m_pClock;
    UdpScanner m_scanner;
    quint32 m_requesterId = 0;
};
} // namespace K7V::Em373x
