#pragma once

// Fakes and helpers shared by the device tests: a scanner that finds only what the
// test makes it report, and a small device family whose Init blocks and fails on demand.

#include "DeviceController.h"
#include "DummyConnector.h"
#include "LogCapture.h"
#include "Scanner.h"
#include "Utils.h"

#include <QCoreApplication>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QtGlobal>

#include <atomic>
#include <functional>

using TestSupport::LogCapture;

/// A scanner that never searches: the test reports connectors by emitting ConnectorFound.
class FakeScanner : public K7V::Scanner
{
public:
    explicit FakeScanner(QObject *pParent) : K7V::Scanner(pParent) {}
    void Scan() override { ++scans; }
    int scans = 0;
};

/// What the test tells the fake family and what the family reports back; shared by the GUI thread
/// and the pool threads.
class FakeFamilyControl
{
public:
    std::atomic<int> initDelayMs{0};
    std::atomic<int> creations{0};
    std::atomic<int> inits{0};
    /// CreateDevice waits for a permit of `creationGate` before it builds anything, when set; the
    /// wait runs the thread's events and ends at the application's quit, as a device's start does.
    std::atomic<bool> holdCreation{false};
    /// CreateDevice builds no device at all, when set.
    std::atomic<bool> buildNothing{false};
    /// Init starts a timer of the device, which Close stops only when `closeStopsTimer` is set.
    std::atomic<bool> timerInInit{false};
    std::atomic<bool> closeStopsTimer{false};
    QSemaphore creationGate;
    QSemaphore creationEntered;

    void SetFailing(const QString &sConnectorId, bool bFail)
    {
        QMutexLocker lock(&m_mutex);
        if (bFail)
            m_failing.insert(sConnectorId);
        else
            m_failing.remove(sConnectorId);
    }
    bool IsFailing(const QString &sConnectorId)
    {
        QMutexLocker lock(&m_mutex);
        return m_failing.contains(sConnectorId);
    }
    /// Devices built over that connector get `sDeviceId`; by default a device takes its connector's id.
    void SetDeviceId(const QString &sConnectorId, const QString &sDeviceId)
    {
        QMutexLocker lock(&m_mutex);
        m_deviceIds.insert(sConnectorId, sDeviceId);
    }
    QString DeviceIdFor(const QString &sConnectorId)
    {
        QMutexLocker lock(&m_mutex);
        return m_deviceIds.value(sConnectorId, sConnectorId);
    }
    void Record(const QString &sEvent)
    {
        QMutexLocker lock(&m_mutex);
        m_events.append(sEvent);
    }
    QStringList Events()
    {
        QMutexLocker lock(&m_mutex);
        return m_events;
    }
    void RecordInitThread(QThread *pThread)
    {
        QMutexLocker lock(&m_mutex);
        m_initThreads.append(pThread);
    }
    QList<QThread *> InitThreads()
    {
        QMutexLocker lock(&m_mutex);
        return m_initThreads;
    }
    /// The try (DeviceController::CreationTry) of each creation, as "connector id:try", in order.
    void RecordTry(const QString &sConnectorId, int nTry)
    {
        QMutexLocker lock(&m_mutex);
        m_tries.append(sConnectorId + QLatin1Char(':') + QString::number(nTry));
    }
    QStringList Tries()
    {
        QMutexLocker lock(&m_mutex);
        return m_tries;
    }
    void RecordDestruction(const QString &sConnectorId, QThread *pThread, QThread *pOwner)
    {
        QMutexLocker lock(&m_mutex);
        m_destroyedOn.append({sConnectorId, pThread, pOwner});
    }
    struct Destruction_t
    {
        QString sConnectorId;
        QThread *pThread;
        QThread *pOwner;
    };
    QList<Destruction_t> Destructions()
    {
        QMutexLocker lock(&m_mutex);
        return m_destroyedOn;
    }

private:
    QMutex m_mutex;
    QStringList m_tries;
    QSet<QString> m_failing;
    QMap<QString, QString> m_deviceIds;
    QStringList m_events;
    QList<QThread *> m_initThreads;
    QList<Destruction_t> m_destroyedOn;
};

inline const QString s_sFakeFamily = QStringLiteral("fakeFamily");
// A held creation looks at its gate this often, and gives up after this long (a hang limit only).
constexpr unsigned int s_nHoldPollMs = 5;
constexpr unsigned int s_nHoldLimitMs = 60 * 60 * 1000;
inline const QString s_sFakeName = QStringLiteral("name");
inline const QString s_sFakeLevel = QStringLiteral("level");

inline QSharedPointer<K7V::DeviceAttributes> FakeDefaultAttributes(const QString &sFamily)
{
    auto pAttributes = QSharedPointer<K7V::DeviceAttributes>::create(sFamily);
    pAttributes->AddConfig(s_sFakeName, K7V::AttributeItem::String);
    pAttributes->AddStatus(s_sFakeLevel, K7V::AttributeItem::SignedInteger);
    return pAttributes;
}

/// A device over a copy of the reported connector whose Init sleeps and fails as the control says.
class FakeDevice : public K7V::Device
{
public:
    FakeDevice(const K7V::Connector::Ptr_t &pConnector, const QString &sDeviceId, FakeFamilyControl *pControl)
        : K7V::Device(FakeDefaultAttributes(s_sFakeFamily), sDeviceId),
          m_pConnector(new K7V::DummyConnector(pConnector)), m_pControl(pControl), m_pTimer(new QTimer(this))
    {
        m_pConnector->setParent(this);
    }
    ~FakeDevice() override
    {
        if (m_pControl)
            m_pControl->RecordDestruction(m_pConnector->GetId(), QThread::currentThread(), thread());
        m_pConnector->setParent(nullptr);
    }

    bool Init() override
    {
        m_pControl->RecordInitThread(QThread::currentThread());
        ++m_pControl->inits;
        if (const int ms = m_pControl->initDelayMs.load())
            QThread::msleep(ms);
        if (m_pControl->timerInInit.load())
            m_pTimer->start(60000);
        return !m_pControl->IsFailing(m_pConnector->GetId());
    }
    bool IsUpdateable() override { return false; }
    bool UpdateFirmware(FirmwareFiles_t) override { return false; }
    bool IsConnected() override { return connected; }
    void Close() override
    {
        m_pControl->Record(QStringLiteral("Close:") + m_pConnector->GetId());
        if (m_pControl->closeStopsTimer.load())
            m_pTimer->stop();
    }
    K7V::Connector::Ptr_t GetConnector() const override { return m_pConnector; }

    /// What the link's loss would do: the base reports Disconnected.
    void SimulateDisconnection() { OnDisconnected(); }

    std::atomic<bool> connected{true};
    QStringList calls;
    /// Runs after each payload is read, on the device's thread.
    std::function<void()> onPayload;

protected:
    void SetConfig(K7V::AttributeItem::ItemViewList_t list) override { calls.append(Describe("SetConfig", list)); }
    void SendCommand(K7V::AttributeItem::ItemViewList_t list) override { calls.append(Describe("SendCommand", list)); }
    void ReadDevicePayload(K7V::DevicePayload::Ptr_t pPayload) override
    {
        calls.append(QStringLiteral("Payload:") + QString::number(pPayload->nKind));
        m_pControl->Record(QStringLiteral("Payload:") + GetId());
        if (onPayload)
            onPayload();
    }

private:
    static QString Describe(const char *name, const K7V::AttributeItem::ItemViewList_t &list)
    {
        QStringList items;
        for (const auto &view : list)
            items.append(view.sItem + u'=' + view.value.toString());
        return QString::fromLatin1(name) + u':' + items.join(u',');
    }

    K7V::Connector::Ptr_t m_pConnector;
    FakeFamilyControl *m_pControl;
    QTimer *m_pTimer; // child
};

/// A connector that notes the thread it dies on.
class RecordingConnector : public K7V::DummyConnector
{
public:
    RecordingConnector(const QString &sId, std::atomic<QThread *> *pDiedOn)
        : K7V::DummyConnector(sId), m_pDiedOn(pDiedOn)
    {}
    ~RecordingConnector() override { m_pDiedOn->store(QThread::currentThread()); }

private:
    std::atomic<QThread *> *m_pDiedOn;
};

/// A family controller with one fake scanner, building fake devices.
class FakeController : public K7V::DeviceController
{
public:
    using K7V::DeviceController::SetPayloadsMerged;
    using K7V::DeviceController::SetReportsMerged;
    using K7V::DeviceController::WaitForDeviceCreation;

    explicit FakeController(FakeFamilyControl *pControl) : m_pControl(pControl), pScanner(new FakeScanner(this))
    {
        connect(pScanner, &K7V::Scanner::ConnectorFound, this, &K7V::DeviceController::OnConnectorFound,
                Qt::QueuedConnection);
        connect(pScanner, &K7V::Scanner::ValidateConnectors, this, &K7V::DeviceController::ValidateDevices);
    }
    ~FakeController() override
    {
        WaitForDeviceCreation();
        pScanner->Stop();
    }

    QString GetFamily() const override { return s_sFakeFamily; }
    void StopScanner() override
    {
        m_pControl->Record(QStringLiteral("StopScanner"));
        pScanner->Stop();
    }
    QSharedPointer<K7V::DeviceAttributes> GetDefaultAttributesMap() const override
    {
        return FakeDefaultAttributes(QString());
    }
    void CreateDevice(K7V::Connector::Ptr_t pConnector) override
    {
        ++m_pControl->creations;
        m_pControl->RecordTry(pConnector->GetId(), CreationTry());
        if (m_pControl->holdCreation.load())
        {
            m_pControl->creationEntered.release();
            K7V::Utils::WaitForCondition(s_nHoldPollMs, s_nHoldLimitMs,
                                         [this] { return m_pControl->creationGate.tryAcquire(); });
        }
        if (m_pControl->buildNothing.load())
            return;
        K7V::Device::Ptr_t pDevice(
            new FakeDevice(pConnector, m_pControl->DeviceIdFor(pConnector->GetId()), m_pControl));
        InitializeDevice(pDevice);
    }

    /// Reports a dummy connector with that id through the scanner, as discovery would.
    void Report(const QString &sConnectorId)
    {
        emit pScanner->ConnectorFound(K7V::Connector::Ptr_t(new K7V::DummyConnector(sConnectorId)),
                                      K7V::ExternalDevicePayload::Ptr_t::create());
    }
    /// The fake device in the map under that id (its tree's parent); null when there is none.
    FakeDevice *Fake(const QString &sDeviceId) const
    {
        if (!GetDeviceIds().contains(sDeviceId))
            return nullptr;
        const QSharedPointer<K7V::DeviceAttributes> pAttributes = GetAttributes(sDeviceId);
        return pAttributes ? dynamic_cast<FakeDevice *>(pAttributes->parent()) : nullptr;
    }

private:
    FakeFamilyControl *m_pControl;

public:
    FakeScanner *pScanner;
};
