#pragma once

#include "SimulatedGatewayController.h"

#include <QList>
#include <QMap>
#include <QSharedPointer>
#include <QString>

class QThread;

namespace K7V::Mivo
{
/// Makes simulated Mivo gateways from the host's settings ("deviceId" names each) and runs each
/// one on a thread of its own once its endpoints are open. A gateway closes on its own thread and
/// comes back to the controller's; removal, quitting, a replaced entry and the destructor then end
/// its thread and wait for it. Payloads for the gateways are gathered over one pass of the
/// controller's event loop and handed to each gateway's thread as one event, so a burst of
/// heartbeats wakes each gateway once. Lives on the host's thread, like its base.
class SimulatedGatewayController : public K7V::SimulatedGatewayController
{
    Q_OBJECT

public:
    SimulatedGatewayController() = default;
    /// Ends and waits for every gateway thread still present.
    ~SimulatedGatewayController() override;

    /// "mivoSimulatedGateway".
    QString GetFamily() const override;
    /// Null when "deviceId" is absent, null or empty text; a number becomes its decimal text.
    SimulatedDevice::Ptr_t CreateDevice(const QVariantMap &settings) override;
    /// Opens the gateway (base), then moves it to a new thread of its own and starts that thread.
    bool InitializeDevice(SimulatedDevice::Ptr_t pDevice) override;
    /// Removes the gateway (base), then ends its thread and waits for it.
    void RemoveDevice(const QString &sDeviceId) override;
    /// Cleans every gateway up on its own thread (base), then ends and waits for every thread.
    void PrepareToQuit() override;
    /// Keeps the payload until the event loop's next pass, then hands every payload gathered so
    /// far to its gateways in the order they came (see HandOnPendingPayloads).
    void RequestSendDevicePayload(K7V::DevicePayload::Ptr_t pPayload) override;

private:
    /// Gives each gateway, in one posted event, the gathered payloads meant for it: those naming
    /// no target, and those naming it (once per naming), in arrival order.
    void HandOnPendingPayloads();

    /// Lets the thread finish what was posted to it before, then quits it and waits for it.
    static void EndThread(const QSharedPointer<QThread> &pThread);

    QMap<QString, QSharedPointer<QThread>> m_threadMap;
    /// Payloads not handed on yet; a hand-on is posted when the first one comes.
    QList<DevicePayload::Ptr_t> m_pendingPayloads;
};
} // namespace K7V::Mivo
