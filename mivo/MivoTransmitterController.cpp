#include "MivoTransmitterController.h"

#include "DummyConnector.h"
#include "ExternalDevicePayload.h"
#include "MivoTransmitterDevice.h"
#include "TransmitterPacketParser.h"
#include "Utils.h"

#include <QtEndian>

#include <algorithm>

namespace
{
const QString s_sUnknownDeviceId = QStringLiteral("Cannot set config attribute for a unknown device id");
const QString s_sNotADummyConnector =
    QStringLiteral("Cannot create a MIVO Transmitter device without a dummy connector");

// Every transmitter frame starts with a 12-byte header; the source address is at bytes 6-7.
constexpr int s_nSourceAddressOffset = 6;
constexpr quint16 s_wLowestTransmitterAddress = 1;
constexpr quint16 s_wHighestTransmitterAddress = 0xFEFF;

/// A device id or group address as the store gives it: the unsigned decimal number, or nothing when
/// the text is not one or does not fit in 16 bits (no id above 0xFFFF names a group).
bool ReadAddress(const QString &sDeviceId, quint16 &address)
{
    bool ok = false;
    const uint value = sDeviceId.toUInt(&ok);
    if (!ok || value > 0xFFFF)
        return false;
    address = static_cast<quint16>(value);
    return true;
}

unsigned int ReadBroadcastExpireTime(const K7V::AttributeItem::ItemViewList_t &itemViewList)
{
    using Controller = K7V::Mivo::TransmitterController;
    const QVariant value = K7V::AttributeItem::ItemView_t::GetValue(
        itemViewList, Controller::Item::sBroadcastExpireTime, QVariant(Controller::s_nDefaultBroadcastExpireTime));
    bool ok = false;
    const qlonglong seconds = value.toLongLong(&ok);
    if (!ok)
        return Controller::s_nDefaultBroadcastExpireTime;
    // Clamped rather than cut to 8 bits: 256 s would otherwise become 0 and 300 s become 44.
    return static_cast<unsigned int>(std::clamp<qlonglong>(seconds, Controller::s_nMinBroadcastExpireTime,
                                                           Controller::s_nMaxBroadcastExpireTime));
}
} // namespace

namespace K7V::Mivo
{
const QString TransmitterController::Item::sSessionLinkId = QStringLiteral("sessionLinkId");
const QString TransmitterController::Item::sBroadcastExpireTime = QStringLiteral("broadcastExpireTime");
const QString TransmitterController::Item::sStopBroadcast = QStringLiteral("stopBroadcast");

TransmitterController::TransmitterController()
{
    // A heartbeat's report is the transmitter's state: when the thread falls behind, the newest of
    // its values is what the stores need, not every report in between.
    SetReportsMerged(true);
    connect(this, &DeviceController::DeviceRemoved, this,
            [this](const QString &, const QString &sDeviceId) { m_devices.remove(sDeviceId); });
}

TransmitterController::~TransmitterController()
{
    // CreateDevice reads nothing of this class, but no creation task may outlive the family part.
    WaitForDeviceCreation();
}

QString TransmitterController::GetFamily() const
{
    return TransmitterDevice::Attributes::Item::Family::sMivoTransmitter;
}

void TransmitterController::RequestSetConfig(const QString &sDeviceId,
                                             const AttributeItem::ItemViewList_t &itemViewList, quint64 nRequestId)
{
    quint16 address = 0;
    if (!ReadAddress(sDeviceId, address) || !TransmitterDevice::IsBroadcastGroupId(address))
    {
        if (!HasDevice(sDeviceId))
        {
            Utils::LogDebug({s_sUnknownDeviceId, sDeviceId});
            return;
        }
        // The device takes "sessionLinkId" out of the list itself.
        K7V::DeviceController::RequestSetConfig(sDeviceId, itemViewList, nRequestId);
        return;
    }

    const quint16 linkId = static_cast<quint16>(
        AttributeItem::ItemView_t::GetValue(itemViewList, Item::sSessionLinkId, 0u).toUInt() & 0xFFFF);
    const unsigned int nExpireTime = ReadBroadcastExpireTime(itemViewList);

    if (AttributeItem::ItemView_t::Contains(itemViewList, Item::sStopBroadcast))
    {
        emit DevicePayloadAvailable(TransmitterDevice::BuildStopBroadcastDevicePayload(address));
        return;
    }

    for (const AttributeItem::ItemView_t &itemView : itemViewList)
    {
        if (itemView.sItem == Item::sSessionLinkId || itemView.sItem == Item::sBroadcastExpireTime)
            continue;
        const K7V::DevicePayload::Ptr_t pPayload = TransmitterDevice::BuildSetConfigBroadcastRelayPayload(
            itemView.sItem, itemView.value, address, linkId, static_cast<quint8>(nExpireTime));
        if (pPayload)
            emit DevicePayloadAvailable(pPayload);
    }
}

void TransmitterController::RequestSendDevicePayload(DevicePayload::Ptr_t pPayload)
{
    if (!pPayload)
    {
        K7V::DeviceController::RequestSendDevicePayload(pPayload);
        return;
    }

    // A payload for every device goes the base's way.
    if (pPayload->targetDeviceIds.isEmpty())
    {
        K7V::DeviceController::RequestSendDevicePayload(pPayload);
        return;
    }

    // A relay names one transmitter: a known one is found by a single look-up and reads at once.
    if (pPayload->targetDeviceIds.size() == 1)
    {
        if (const K7V::Device::Ptr_t pDevice = m_devices.value(pPayload->targetDeviceIds.constFirst()))
        {
            pDevice->RequestSendDevicePayload(pPayload);
            return;
        }
    }

    // The frame is read only when it names a transmitter not known yet, so the relays of known
    // transmitters pay nothing here.
    bool bSourceRead = false;
    QString sCreatableId;
    for (const QString &sDeviceId : std::as_const(pPayload->targetDeviceIds))
    {
        if (m_devices.contains(sDeviceId))
            continue;
        if (!bSourceRead)
        {
            bSourceRead = true;
            if (const quint16 source = GetCreatableSourceAddress(pPayload->data))
                sCreatableId = QString::number(source);
        }
        // Only the transmitter that sent the frame, under its own canonical id, gets a device.
        if (sCreatableId.isEmpty() || sDeviceId != sCreatableId)
            continue;
        OnConnectorFound(QSharedPointer<DummyConnector>::create(sDeviceId),
                         QSharedPointer<ExternalDevicePayload>::create());
    }

    // The targets present, in list order, as the base hands them on; each is held while it reads.
    for (const QString &sDeviceId : std::as_const(pPayload->targetDeviceIds))
    {
        if (const K7V::Device::Ptr_t pDevice = m_devices.value(sDeviceId))
            pDevice->RequestSendDevicePayload(pPayload);
    }
}

void TransmitterController::OnDeviceInitialized(K7V::Device::Ptr_t pDevice)
{
    K7V::DeviceController::OnDeviceInitialized(pDevice);
    // The base makes the controller the parent of the device it enters in the map.
    if (pDevice && pDevice->parent() == this)
        m_devices.insert(pDevice->GetId(), pDevice);
}

TextRule TransmitterController::GetTextRule(const AttributeItem::NestedItems_t &nestedItems, const QString &sItem) const
{
    return TransmitterDevice::GetTextRule(nestedItems, sItem);
}

QSharedPointer<DeviceAttributes> TransmitterController::GetDefaultAttributesMap() const
{
    return K7V::TransmitterDevice::GetDefaultAttributesMap(QString());
}

void TransmitterController::CreateDevice(Connector::Ptr_t pConnector)
{
    const QSharedPointer<DummyConnector> pDummyConnector = pConnector.dynamicCast<DummyConnector>();
    if (!pDummyConnector)
    {
        // Left pending: the same connector is not tried again.
        Utils::LogWarning({s_sNotADummyConnector, pConnector ? pConnector->GetId() : QString()});
        return;
    }
    InitializeDevice(QSharedPointer<TransmitterDevice>::create(pDummyConnector));
}

bool TransmitterController::SetRssiListReported(const QString &sDeviceId, bool bReported)
{
    const auto pDevice = qobject_cast<K7V::TransmitterDevice *>(m_devices.value(sDeviceId).data());
    if (!pDevice)
        return false;
    pDevice->SetRssiListReported(bReported);
    return true;
}

bool TransmitterController::HasDevice(const QString &sDeviceId) const
{
    return m_devices.contains(sDeviceId);
}

quint16 TransmitterController::GetCreatableSourceAddress(const QByteArray &relayData)
{
    QString sGatewayId;
    qint8 rssi = 0;
    QByteArray frame;
    if (!TransmitterPacketParser::ParseGatewayRelayPayload(relayData, QString(), sGatewayId, rssi, frame))
        return 0;
    TransmitterPacketParser::CommandId_e command{};
    quint16 transactionId = 0;
    quint16 linkId = 0;
    bool bSecured = false;
    QByteArray payload;
    if (!TransmitterPacketParser::ParseFramePacket(frame, command, transactionId, linkId, bSecured, payload))
        return 0;
    // ParseFramePacket accepted at least 14 bytes, so the header is there.
    const quint16 source = qFromBigEndian<quint16>(frame.constData() + s_nSourceAddressOffset);
    if (source < s_wLowestTransmitterAddress || source > s_wHighestTransmitterAddress)
        return 0;
    return source;
}
} // namespace K7V::Mivo
