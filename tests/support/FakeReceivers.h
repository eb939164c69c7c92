#pragma once

// Receiver controllers and devices for the store tests and benchmarks: the devices carry real
// receiver trees built with the receiver schema's default-set functions, the controllers record
// every request instead of sending it and never scan. Used on the GUI thread only.

#include "ControllerFactory.h"
#include "DeviceController.h"
#include "FamilyRules.h"
#include "ReceiverDevice.h"

#include <QHash>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QWeakPointer>

#include <functional>

namespace TestSupport
{
/// What one fake receiver carries.
struct FakeReceiverSpec_t
{
    QString sUuid;
    QString sDeviceId;
    QStringList channels;
    QStringList antennaIds;
    QStringList slotIds;
    /// Channel leaves of the family beyond the receiver schema (EM373x: "userFreqBank").
    QStringList extraChannelLeaves;
};

inline FakeReceiverSpec_t AxientSpec(const QString &sUuid, int nChannels, const QString &sDeviceId = QString())
{
    FakeReceiverSpec_t spec{sUuid, sDeviceId.isNull() ? sUuid : sDeviceId, {}, {"1", "2"}, {"1", "2"}, {}};
    for (int i = 1; i <= nChannels; ++i)
        spec.channels.append(QString::number(i));
    return spec;
}

inline FakeReceiverSpec_t Em373xSpec(const QString &sUuid, int nChannels, const QString &sDeviceId = QString())
{
    FakeReceiverSpec_t spec{sUuid, sDeviceId.isNull() ? sUuid : sDeviceId, {}, {"A", "B"}, {}, {"userFreqBank"}};
    for (int i = 1; i <= nChannels; ++i)
        spec.channels.append(QString::number(i));
    return spec;
}

/// A receiver that needs no link: its tree is built at construction and stays as the test leaves it.
class FakeReceiver : public K7V::ReceiverDevice
{
public:
    FakeReceiver(const QString &sFamily, const FakeReceiverSpec_t &spec)
        : K7V::ReceiverDevice(sFamily, spec.sUuid), m_channels(spec.channels)
    {
        const auto pTree = GetAttributes();
        bool bChanged = false;
        pTree->SetValue({}, Attributes::Item::DeviceItem::s_sDeviceId, spec.sDeviceId, bChanged, false);
        pTree->SetValue({}, Attributes::Item::DeviceItem::s_sConnected, true, bChanged, false);
        for (const QString &sChannel : spec.channels)
        {
            CreateDefaultChannelAttributesMap(sFamily, spec.sUuid, spec.sDeviceId, sChannel, pTree);
            for (const QString &sLeaf : spec.extraChannelLeaves)
                pTree->AddConfig({{Attributes::Item::DeviceItem::s_sChannels, sChannel}}, sLeaf,
                                 K7V::AttributeItem::Variant);
            for (const QString &sAntenna : spec.antennaIds)
                CreateDefaultChannelAntennaAttributesMap(sChannel, sAntenna, pTree);
            for (const QString &sSlot : spec.slotIds)
                CreateDefaultChannelSlotAttributesMap(sChannel, sSlot, pTree);
        }
    }

    bool Init() override { return true; }
    bool IsUpdateable() override { return false; }
    bool UpdateFirmware(FirmwareFiles_t) override { return false; }
    void Close() override {}
    K7V::Connector::Ptr_t GetConnector() const override { return {}; }

    /// The link drops as a connector reports it: the receiver writes its last state and reports
    /// its disconnection, which its controller answers by removing it.
    void LoseLink() { OnDisconnected(); }
    QList<QString> GetAllChannels() override { return m_channels; }

protected:
    void SetConfig(K7V::AttributeItem::ItemViewList_t) override {}
    void SendCommand(K7V::AttributeItem::ItemViewList_t) override {}
    void ReadDevicePayload(K7V::DevicePayload::Ptr_t) override {}

private:
    QStringList m_channels;
};

/// One request as the fake controller saw it: "config AX1 channels=2 meterRate=200 (uint)".
inline QString DescribeRequest(const QString &sKind, const QString &sDeviceId,
                               const K7V::AttributeItem::ItemViewList_t &items)
{
    QStringList parts{sKind, sDeviceId};
    for (const auto &item : items)
    {
        QStringList path;
        for (const auto &pair : item.nestedItems)
            path.append(pair.first + QLatin1Char('=') + pair.second);
        parts.append(path.join(QLatin1Char('/')));
        parts.append(QStringLiteral("%1=%2 (%3)")
                         .arg(item.sItem, item.value.toString(), QString::fromLatin1(item.value.typeName())));
    }
    return parts.join(QLatin1Char(' '));
}

/// A receiver controller of any family that scans nothing; requests go to `log` (when set) as
/// DescribeRequest lines, never to a device.
class FakeReceiverController : public K7V::DeviceController
{
public:
    using Log_t = std::function<void(const QString &)>;

    FakeReceiverController(const QString &sFamily, Log_t log) : m_sFamily(sFamily), m_log(std::move(log)) {}
    ~FakeReceiverController() override = default;

    QString GetFamily() const override { return m_sFamily; }
    QSharedPointer<K7V::DeviceAttributes> GetDefaultAttributesMap() const override
    {
        return K7V::ReceiverDevice::GetDefaultDeviceAttributesMap(m_sFamily);
    }
    void CreateDevice(K7V::Connector::Ptr_t) override {}
    /// The family's rule for typed values, as its real controller gives it.
    K7V::TextRule GetTextRule(const K7V::AttributeItem::NestedItems_t &nestedItems, const QString &sItem) const override
    {
        return TestSupport::FamilyTextRule(m_sFamily, nestedItems, sItem);
    }
    K7V::ValueCheck_t CheckValue(const K7V::AttributeItem::NestedItems_t &nestedItems, const QString &sItem,
                                 const QVariant &value) const override
    {
        return TestSupport::FamilyCheckValue(m_sFamily, nestedItems, sItem, value);
    }
    void SetScannerPeriod(unsigned int nPeriodMs) override { nScannerPeriodMs = nPeriodMs; }
    void StartScanner() override { bScannerStarted = true; }

    using K7V::DeviceController::RequestSendCommand;
    using K7V::DeviceController::RequestSetConfig;
    void RequestSetConfig(const QString &sDeviceId, const K7V::AttributeItem::ItemViewList_t &items,
                          quint64 = 0) override
    {
        if (m_log)
            m_log(DescribeRequest(QStringLiteral("config"), sDeviceId, items));
    }
    void RequestSendCommand(const QString &sDeviceId, const K7V::AttributeItem::ItemViewList_t &items) override
    {
        if (m_log)
            m_log(DescribeRequest(QStringLiteral("command"), sDeviceId, items));
    }

    /// Enters a receiver as an initialised device would (announced with DeviceAdded); returns its tree.
    QSharedPointer<K7V::DeviceAttributes> AddReceiver(const FakeReceiverSpec_t &spec)
    {
        const QSharedPointer<FakeReceiver> pReceiver(new FakeReceiver(m_sFamily, spec));
        m_receivers.insert(spec.sUuid, pReceiver);
        OnDeviceInitialized(pReceiver);
        return pReceiver->GetAttributes();
    }

    /// The receiver entered by AddReceiver loses its link (see FakeReceiver::LoseLink); nothing for
    /// a receiver that has gone.
    void LoseLink(const QString &sUuid)
    {
        if (const QSharedPointer<FakeReceiver> pReceiver = m_receivers.value(sUuid).toStrongRef())
            pReceiver->LoseLink();
    }

    unsigned int nScannerPeriodMs = 0;
    bool bScannerStarted = false;

private:
    QString m_sFamily;
    Log_t m_log;
    /// The receivers AddReceiver entered, without keeping them alive.
    QHash<QString, QWeakPointer<FakeReceiver>> m_receivers;
};
} // namespace TestSupport
