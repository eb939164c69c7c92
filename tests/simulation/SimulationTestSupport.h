#pragma once

// A small simulated family for the controller tests: devices that count what happens to them and
// a controller that makes them from settings ("deviceId", and "null", "failInit" or "worker" to
// make no device, fail Init, or move the device to the controller's worker thread).

#include "SimulatedTransmitterController.h"
#include "SimulatedTransmitterDevice.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QWeakPointer>

#include <atomic>

inline const QString s_sFakeFamily = QStringLiteral("fam");

/// What one fake device went through; outlives the device.
struct FakeProbe_t
{
    QString sId;
    std::atomic<int> initCount{0};
    std::atomic<int> closeCount{0};
    std::atomic<bool> bDestroyed{false};
    QMutex mutex;
    QList<QThread *> closeThreads;
    QThread *pDestroyThread = nullptr;
    K7V::AttributeItem::ItemViewList_t configs;
    K7V::AttributeItem::ItemViewList_t commands;

    QList<QThread *> CloseThreads()
    {
        QMutexLocker lock(&mutex);
        return closeThreads;
    }
    QThread *DestroyThread()
    {
        QMutexLocker lock(&mutex);
        return pDestroyThread;
    }
};

class FakeSimulatedDevice : public K7V::SimulatedTransmitterDevice
{
public:
    FakeSimulatedDevice(const QString &sDeviceId, QSharedPointer<FakeProbe_t> pProbe, bool bInitResult,
                        QStringList *pReceived)
        : K7V::SimulatedTransmitterDevice(s_sFakeFamily, sDeviceId), m_pProbe(pProbe), m_bInitResult(bInitResult),
          m_pReceived(pReceived)
    {}
    ~FakeSimulatedDevice() override
    {
        QMutexLocker lock(&m_pProbe->mutex);
        m_pProbe->pDestroyThread = QThread::currentThread();
        m_pProbe->bDestroyed = true;
    }

    bool Init() override
    {
        ++m_pProbe->initCount;
        return m_bInitResult;
    }
    void Close() override
    {
        QMutexLocker lock(&m_pProbe->mutex);
        m_pProbe->closeThreads.append(QThread::currentThread());
        ++m_pProbe->closeCount;
    }
    K7V::Connector::Ptr_t GetConnector() const override { return {}; }

    /// Emits a payload as the device's own.
    void Produce(K7V::DevicePayload::Ptr_t pPayload) { emit DevicePayloadAvailable(pPayload); }

    bool bMoveToWorker = false;

protected:
    void SetConfig(K7V::AttributeItem::ItemViewList_t itemViewList) override { m_pProbe->configs += itemViewList; }
    void SendCommand(K7V::AttributeItem::ItemViewList_t itemViewList) override { m_pProbe->commands += itemViewList; }
    void ReadDevicePayload(K7V::DevicePayload::Ptr_t pPayload) override
    {
        if (m_pReceived)
            m_pReceived->append(GetId());
    }

private:
    QSharedPointer<FakeProbe_t> m_pProbe;
    bool m_bInitResult;
    QStringList *m_pReceived;
};

class FakeSimulatedController : public K7V::SimulatedTransmitterController
{
public:
    QString GetFamily() const override { return s_sFakeFamily; }

    K7V::SimulatedDevice::Ptr_t CreateDevice(const QVariantMap &settings) override
    {
        if (settings.value(QStringLiteral("null")).toBool())
            return {};
        auto pProbe = QSharedPointer<FakeProbe_t>::create();
        pProbe->sId = settings.value(QStringLiteral("deviceId")).toString();
        probes.append(pProbe);
        auto pDevice = QSharedPointer<FakeSimulatedDevice>::create(
            pProbe->sId, pProbe, !settings.value(QStringLiteral("failInit")).toBool(), &received);
        pDevice->bMoveToWorker = settings.value(QStringLiteral("worker")).toBool();
        devices.append(pDevice);
        return pDevice;
    }

    bool InitializeDevice(K7V::SimulatedDevice::Ptr_t pDevice) override
    {
        if (!K7V::SimulatedTransmitterController::InitializeDevice(pDevice))
            return false;
        auto *pFake = dynamic_cast<FakeSimulatedDevice *>(pDevice.data());
        if (pFake && pFake->bMoveToWorker && pWorker)
            pDevice->moveToThread(pWorker);
        return true;
    }

    /// The device made for `sId` most recently; null once it is gone.
    QSharedPointer<FakeSimulatedDevice> Device(const QString &sId) const
    {
        for (qsizetype i = devices.size() - 1; i >= 0; --i)
        {
            QSharedPointer<FakeSimulatedDevice> pDevice = devices.at(i).toStrongRef();
            if (pDevice && pDevice->GetId() == sId)
                return pDevice;
        }
        return {};
    }

    QSharedPointer<FakeProbe_t> Probe(const QString &sId, qsizetype nth = 0) const
    {
        for (const auto &pProbe : probes)
        {
            if (pProbe->sId == sId && nth-- == 0)
                return pProbe;
        }
        return {};
    }

    /// The thread that devices made with "worker" move to.
    QThread *pWorker = nullptr;
    QList<QSharedPointer<FakeProbe_t>> probes;
    QList<QWeakPointer<FakeSimulatedDevice>> devices;
    /// Ids of the devices in the order they received payloads.
    QStringList received;
};
