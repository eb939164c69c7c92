#include "MivoSimulatedGatewayController.h"

#include "MivoSimulatedGatewayDevice.h"

#include <QAbstractEventDispatcher>
#include <QThread>

namespace K7V::Mivo
{
SimulatedGatewayController::~SimulatedGatewayController()
{
    PrepareToQuit();
}

QString SimulatedGatewayController::GetFamily() const
{
    return SimulatedGatewayDevice::Attributes::Item::Family::sMivoSimulatedGateway;
}

SimulatedDevice::Ptr_t SimulatedGatewayController::CreateDevice(const QVariantMap &settings)
{
    const QVariant deviceId = settings.value(SimulatedGatewayDevice::Attributes::Settings::sDeviceId);
    if (deviceId.isNull())
        return {};
    const QString sDeviceId = deviceId.toString();
    if (sDeviceId.isEmpty())
        return {};
    return SimulatedGatewayDevice::Ptr_t::create(sDeviceId, settings);
}

bool SimulatedGatewayController::InitializeDevice(SimulatedDevice::Ptr_t pDevice)
{
    if (!K7V::SimulatedGatewayController::InitializeDevice(pDevice))
        return false;
    auto pThread = QSharedPointer<QThread>::create();
    pDevice->moveToThread(pThread.data());
    // A leftover thread under the same id is ended before its entry is replaced.
    if (const QSharedPointer<QThread> pOld = m_threadMap.take(pDevice->GetId()))
        EndThread(pOld);
    m_threadMap.insert(pDevice->GetId(), pThread);
    pThread->start(QThread::currentThread()->priority());
    return true;
}

void SimulatedGatewayController::RemoveDevice(const QString &sDeviceId)
{
    // The base closes the gateway on its thread (which hands it back here) and answers first.
    K7V::SimulatedGatewayController::RemoveDevice(sDeviceId);
    if (const QSharedPointer<QThread> pThread = m_threadMap.take(sDeviceId))
        EndThread(pThread);
}

void SimulatedGatewayController::PrepareToQuit()
{
    K7V::SimulatedGatewayController::PrepareToQuit();
    const QMap<QString, QSharedPointer<QThread>> threads = std::exchange(m_threadMap, {});
    for (const QSharedPointer<QThread> &pThread : threads)
        EndThread(pThread);
}

void SimulatedGatewayController::EndThread(const QSharedPointer<QThread> &pThread)
{
    if (!pThread)
        return;
    QThread *pRaw = pThread.data();
    // Posted behind the clean-ups already queued there, so they run before the loop ends.
    if (QAbstractEventDispatcher *pDispatcher = pRaw->isRunning() ? pRaw->eventDispatcher() : nullptr)
        QMetaObject::invokeMethod(
            pDispatcher, [pRaw]() { pRaw->quit(); }, Qt::QueuedConnection);
    else
        pRaw->quit();
    pRaw->wait();
}
} // namespace K7V::Mivo
