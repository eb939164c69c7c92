#pragma once

#include "Clock.h"
#include "ReceiverController.h"
#include "UdpScanner.h"

namespace K7V::Axient
{
/// Owner of every Axient receiver: listens, without ever probing, to the heartbeats receivers send
/// to their multicast group, turns each heartbeat of an AD4 receiver into a TCP connector to port
/// 2202 of its sender named by the heartbeat's id, and has the framework create and load a receiver
/// device for each one it does not know yet. Every scanner tick validates the devices (their
/// keep-alive); a receiver removed then comes back with its next heartbeat. The ticks and the
/// devices' load waits go by the clock it is given (the system clock unless a test gives it one it
/// drives).
///
/// Lives on the GUI thread; devices are created and loaded on the framework's pool. Building one
/// joins the discovery group on every interface that can multicast.
class ReceiverController : public K7V::ReceiverController
{
    Q_OBJECT

public:
    explicit ReceiverController(Clock::Ptr_t pClock = Clock::Ptr_t());
    ~ReceiverController() override;

    /// "axientReceiver".
    QString GetFamily() const override;
    void SetScannerPeriod(unsigned int nPeriodMs) override;
    void StartScanner() override;
    /// Stops the ticks only: heartbeats are still heard and handled.
    void StopScanner() override;

    /// The receiver attribute set with an empty family text.
    QSharedPointer<DeviceAttributes> GetDefaultAttributesMap() const override;
    /// The receivers' rule for a typed name (ReceiverDevice::GetTextRule).
    TextRule GetTextRule(const AttributeItem::NestedItems_t &nestedItems, const QString &sItem) const override;
    /// As the receivers judge a request before they record it (ReceiverDevice::CheckValue).
    ValueCheck_t CheckValue(const AttributeItem::NestedItems_t &nestedItems, const QString &sItem,
                            const QVariant &value) const override;
    /// On a pool thread: the receiver device over a TCP connector (one of another class is copied
    /// into one); any other connector is refused with a warning.
    void CreateDevice(Connector::Ptr_t pConnector) override;

protected Q_SLOTS:
    /// A heartbeat becomes the receiver's TCP connector (anything else from UDP is dropped
    /// silently); other connectors go to the framework unchanged.
    void OnConnectorFound(K7V::Connector::Ptr_t pConnector, K7V::ExternalDevicePayload::Ptr_t pPayload) override;

private:
    Clock::Ptr_t m_pClock;
    UdpScanner m_scanner;
};
} // namespace K7V::Axient
