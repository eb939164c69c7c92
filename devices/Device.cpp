#include "Device.h"

#include "Utils.h"

#include <QPointer>
#include <QThread>

namespace
{
const QString s_sInvalidConnector = QStringLiteral("Device created with invalid connector or attributes");
} // namespace

namespace K7V
{
Device::Device(QSharedPointer<DeviceAttributes> pAttributes, const QString &sDeviceId) : QObject(nullptr)
{
    if (pAttributes)
    {
        m_pAttributes = QSharedPointer<DeviceAttributes>::create(*pAttributes);
        m_pAttributes->SetId(sDeviceId);
    }
    else
    {
        m_pAttributes = QSharedPointer<DeviceAttributes>::create(QString());
        m_pAttributes->SetId(Utils::GenerateUuid());
        Utils::LogWarning({s_sInvalidConnector, m_pAttributes->GetId()});
    }
    // The device is the tree's parent so that the tree moves threads with it; the shared pointer
    // still owns it (see the destructor).
    m_pAttributes->setParent(this);
    // The tree lives on the device's thread (it is the device's child), so its reports are taken
    // directly and relayed later from the event loop, as a queued connection would.
    connect(m_pAttributes.data(), &Attributes::AttributesUpdated, this, &Device::OnAttributesUpdated,
            Qt::DirectConnection);
    connect(m_pAttributes.data(), &Attributes::RequestAnswered, this, &Device::OnRequestAnswered, Qt::DirectConnection);
}

Device::~Device()
{
    // Someone may still hold the tree through GetAttributes(): it must not die with the QObject part.
    m_pAttributes->disconnect(this);
    m_pAttributes->setParent(nullptr);
    m_pAttributes.reset();
}

bool Device::IsConnected()
{
    return true;
}

QString Device::GetId() const
{
    return m_pAttributes->GetId();
}

QString Device::GetFamily() const
{
    return m_pAttributes->GetFamily();
}

QVariant Device::GetValue(const QString &sItem) const
{
    return m_pAttributes->GetValue(sItem);
}

QSharedPointer<DeviceAttributes> Device::GetAttributes() const
{
    return m_pAttributes;
}

QString Device::GetConnectorId() const
{
    const Connector::Ptr_t pConnector = GetConnector();
    return pConnector ? pConnector->GetId() : QString();
}

QString Device::GetConnectorProtocol() const
{
    const Connector::Ptr_t pConnector = GetConnector();
    return pConnector ? pConnector->GetProtocol() : QString();
}

QVariant Device::GetConnectorValue(const QString &sItem) const
{
    const Connector::Ptr_t pConnector = GetConnector();
    return pConnector ? pConnector->GetValue(sItem) : QVariant();
}

ConnectorAttributes::Ptr_t Device::GetConnectorAttributes() const
{
    const Connector::Ptr_t pConnector = GetConnector();
    return pConnector ? pConnector->GetAttributes() : ConnectorAttributes::Ptr_t();
}

void Device::RequestSetConfig(const AttributeItem::ItemViewList_t &itemViewList, quint64 nRequestId)
{
    // Always posted, so requests run one by one in request order after the caller has returned.
    QMetaObject::invokeMethod(
        this,
        [this, itemViewList, nRequestId]() {
            m_nRequestInHand = nRequestId;
            SetConfig(itemViewList);
            m_nRequestInHand = 0;
        },
        Qt::QueuedConnection);
}

void Device::RequestSendCommand(const AttributeItem::ItemViewList_t &itemViewList)
{
    QMetaObject::invokeMethod(
        this, [this, itemViewList]() { SendCommand(itemViewList); }, Qt::QueuedConnection);
}

void Device::RequestSendDevicePayload(DevicePayload::Ptr_t pPayload)
{
    // On the device's own thread (every relay of a transmitter) it is read at once.
    if (QThread::currentThread() == thread())
    {
        ReadDevicePayload(pPayload);
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, pPayload]() { ReadDevicePayload(pPayload); }, Qt::QueuedConnection);
}

void Device::OnIncomingData()
{
}

void Device::OnDisconnected()
{
    emit Disconnected(GetId());
}

void Device::OnAttributesUpdated(const QString &sDeviceId, const AttributeItem::ItemViewList_t &subItemMapViewList)
{
    // One posted relay per burst instead of one per report: each post wakes the event loop.
    const bool bPosted = !m_pendingReports.isEmpty();
    m_pendingReports.append({sDeviceId, subItemMapViewList});
    if (!bPosted)
        QMetaObject::invokeMethod(this, &Device::RelayPendingReports, Qt::QueuedConnection);
}

void Device::OnRequestAnswered(const QString &sDeviceId, const AttributeItem::ItemView_t &request,
                               const QVariant &awaited)
{
    if (m_nRequestInHand != 0)
        emit RequestAnswered(GetFamily(), sDeviceId, m_nRequestInHand, request, awaited);
}

void Device::RelayPendingReports()
{
    // Taken out first: a listener that writes the tree starts the next burst.
    QList<std::pair<QString, AttributeItem::ItemViewList_t>> reports;
    reports.swap(m_pendingReports);
    const QPointer<Device> pAlive(this);
    for (const auto &[sDeviceId, items] : std::as_const(reports))
    {
        emit AttributesUpdated(GetFamily(), sDeviceId, items);
        if (!pAlive)
            return;
    }
    // The next burst fills the same buffer unless a listener has started one already. Only a small
    // buffer is kept: each device would otherwise hold the room of the largest burst it ever had,
    // and over a show day of a thousand devices those rare bursts add up.
    reports.clear();
    if (m_pendingReports.isEmpty() && reports.capacity() <= KeptReportRoom)
        m_pendingReports.swap(reports);
}
} // namespace K7V
