/*
 * Pairs each simulated gateway with a worker thread and batches the payloads meant for it.
 * InitializeDevice stores the thread in m_threadMap under the device id; removal and quitting let
 * the base clean up first and end the thread last. RequestSendDevicePayload gathers payloads in
 * m_pendingPayloads, and one queued HandOnPendingPayloads sorts them by gateway. Neither container
 * is locked, so the calls belong on the controller's thread.
 */
#include "MivoSimulatedGatewayController.h"

#include "MivoSimulatedGatewayDevice.h"

#include <QAbstractEventDispatcher>
#include <QThread>

namespace K7V::Mivo
{
SimulatedGatewayController::~SimulatedGatewayController()
{
    // Runs while m_threadMap still exists; after an explicit PrepareToQuit it finds no threads
    // left to end.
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
    // Opening comes before the thread is made, so a gateway that fails to open leaves no thread
    // behind. The move must happen here, on the thread that still owns the device.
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
    // A hand-on already queued then finds an empty list and returns.
    m_pendingPayloads.clear();
    K7V::SimulatedGatewayController::PrepareToQuit();
    const QMap<QString, QSharedPointer<QThread>> threads = std::exchange(m_threadMap, {});
    for (const QSharedPointer<QThread> &pThread : threads)
        EndThread(pThread);
}

void SimulatedGatewayController::RequestSendDevicePayload(DevicePayload::Ptr_t pPayload)
{
    if (!pPayload)
    {
        K7V::SimulatedGatewayController::RequestSendDevicePayload(pPayload); // logged and dropped there
        return;
    }
    m_pendingPayloads.append(std::move(pPayload));
    // Only the step from zero to one posts an event; later payloads join the batch already
    // announced.
    if (m_pendingPayloads.size() == 1)
        QMetaObject::invokeMethod(this, &SimulatedGatewayController::HandOnPendingPayloads, Qt::QueuedConnection);
}

void SimulatedGatewayController::HandOnPendingPayloads()
{
    // Taking the whole list out first means a payload arriving during the loop starts a new batch
    // with its own event.
    const QList<DevicePayload::Ptr_t> payloads = std::exchange(m_pendingPayloads, {});
    if (payloads.isEmpty())
        return;
    for (const QString &sDeviceId : GetDeviceIds())
    {
        QList<DevicePayload::Ptr_t> batch;
        batch.reserve(payloads.size());
        // With gateways "1" and "2", a payload without targets and one naming "2", the first
        // gateway gets one payload and the second gets both.
        for (const DevicePayload::Ptr_t &pPayload : payloads)
        {
            if (pPayload->targetDeviceIds.isEmpty())
                batch.append(pPayload);
            else
                for (const QString &sTarget : pPayload->targetDeviceIds)
                    if (sTarget == sDeviceId)
                        batch.append(pPayload);
        }
        if (batch.isEmpty())
            continue;
        const SimulatedDevice::Ptr_t pDevice = GetDevice(sDeviceId);
        if (auto *pGateway = qobject_cast<SimulatedGatewayDevice *>(pDevice.data()))
            pGateway->RequestReadDevicePayloads(std::move(batch));
    }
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
    // The caller keeps the QThread alive until it has finished, which the posted lambda's bare
    // pointer relies on. This must not run on pThread itself, since a thread cannot wait for its
    // own end.
    pRaw->wait();
}
} // namespace K7V::Mivo
