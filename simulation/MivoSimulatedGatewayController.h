#pragma once

#include "SimulatedGatewayController.h"

#include <QMap>
#include <QSharedPointer>
#include <QString>

class QThread;

namespace K7V::Mivo
{
/// Makes simulated Mivo gateways from the host's settings ("deviceId" names each) and runs each
/// one on a thread of its own once its endpoints are open. A gateway closes on its own thread and
/// comes back to the controller's; removal, quitting, a replaced entry and the destructor then end
/// its thread and wait for it. Lives on the host's thread, like its base.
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

private:
    /// Lets the thread finish what was posted to it before, then quits it and waits for it.
    static void EndThread(const QSharedPointer<QThread> &pThread);

    QMap<QString, QSharedPointer<QThread>> m_threadMap;
};
} // namespace K7V::Mivo
