#pragma once

// Stand-ins for the two Mivo family controllers of the transmitter store: they scan nothing, record
// what the store asks of them, and take devices only through OnDeviceInitialized, as a family's
// creation would hand them over.

#include "ControllerFactory.h"
#include "Device.h"
#include "DeviceController.h"
#include "FamilyRules.h"
#include "GatewayDevice.h"
#include "GenericDevice.h"
#include "TransmitterDevice.h"

#include <QList>
#include <QPointer>
#include <QStringList>

namespace StoreTest
{
inline const QString s_szGatewayFamily = QStringLiteral("mivoGateway");
inline const QString s_szTransmitterFamily = QStringLiteral("mivoTransmitter");

/// A device over a given tree; requests and payloads go nowhere.
class FakeMivoDevice : public K7V::Device
{
public:
    FakeMivoDevice(QSharedPointer<K7V::DeviceAttributes> pTree, const QString &sDeviceId)
        : K7V::Device(pTree, sDeviceId)
    {}
    bool Init() override { return true; }
    bool IsUpdateable() override { return false; }
    bool UpdateFirmware(FirmwareFiles_t) override { return false; }
    bool IsConnected() override { return true; }
    void Close() override {}
    K7V::Connector::Ptr_t GetConnector() const override { return {}; }

protected:
    void SetConfig(K7V::AttributeItem::ItemViewList_t) override {}
    void SendCommand(K7V::AttributeItem::ItemViewList_t) override {}
    void ReadDevicePayload(K7V::DevicePayload::Ptr_t) override {}
};

/// One request as the controller received it: the id and the items as "path/key=value" texts,
/// the path left out when empty.
struct Request_t
{
    QString sDeviceId;
    QStringList items;
};

inline QStringList Describe(const K7V::AttributeItem::ItemViewList_t &list)
{
    QStringList items;
    for (const auto &view : list)
    {
        QString text;
        for (const auto &step : view.nestedItems)
            text += step.first + u':' + step.second + u'/';
        text += view.sItem + u'=' + view.value.toString();
        items.append(text);
    }
    return items;
}

class FakeMivoController : public K7V::DeviceController
{
public:
    /// A transmitter controller merges its devices' reports while they wait, as the family's own does.
    explicit FakeMivoController(const QString &sFamily) : m_sFamily(sFamily)
    {
        SetReportsMerged(sFamily == s_szTransmitterFamily);
    }
    ~FakeMivoController() override { WaitForDeviceCreation(); }

    QString GetFamily() const override { return m_sFamily; }
    void SetScannerPeriod(unsigned int nPeriodMs) override { scannerPeriods.append(nPeriodMs); }
    void StartScanner() override { ++scannerStarts; }

    using K7V::DeviceController::RequestSendCommand;
    using K7V::DeviceController::RequestSetConfig;
    void RequestSetConfig(const QString &sDeviceId, const K7V::AttributeItem::ItemViewList_t &list,
                          quint64 = 0) override
    {
        requests.append({sDeviceId, Describe(list)});
    }
    void RequestSendCommand(const QString &sDeviceId, const K7V::AttributeItem::ItemViewList_t &list) override
    {
        commands.append({sDeviceId, Describe(list)});
    }
    void RequestSendDevicePayload(K7V::DevicePayload::Ptr_t pPayload) override { payloads.append(pPayload); }

    QSharedPointer<K7V::DeviceAttributes> GetDefaultAttributesMap() const override { return DefaultTree(QString()); }
    void CreateDevice(K7V::Connector::Ptr_t) override {}
    /// The family's rule for typed values, as its real controller gives it.
    K7V::TextRule GetTextRule(const K7V::AttributeItem::NestedItems_t &nestedItems, const QString &sItem) const override
    {
        return TestSupport::FamilyTextRule(m_sFamily, nestedItems, sItem);
    }

    /// Enters a device of the controller's family (announced) and returns its live tree.
    QSharedPointer<K7V::DeviceAttributes> Add(const QString &sDeviceId)
    {
        K7V::Device::Ptr_t pDevice(new FakeMivoDevice(DefaultTree(m_sFamily), sDeviceId));
        OnDeviceInitialized(pDevice);
        return pDevice->GetAttributes();
    }
    /// Enters the silent placeholder of a foreign USB device (never announced).
    void AddPlaceholder(const QString &sDeviceId)
    {
        OnDeviceInitialized(K7V::Device::Ptr_t(new K7V::GenericDevice(sDeviceId)));
    }
    void Remove(const QString &sDeviceId) { RemoveDevice(sDeviceId, true); }

    QList<unsigned int> scannerPeriods;
    int scannerStarts = 0;
    QList<Request_t> requests;
    QList<Request_t> commands;
    QList<K7V::DevicePayload::Ptr_t> payloads;

private:
    QSharedPointer<K7V::DeviceAttributes> DefaultTree(const QString &sFamily) const
    {
        return m_sFamily == s_szGatewayFamily ? K7V::GatewayDevice::GetDefaultAttributesMap(sFamily)
                                              : K7V::TransmitterDevice::GetDefaultAttributesMap(sFamily);
    }

    QString m_sFamily;
};

/// Installs both fakes in the controller factory; the pointers follow the controllers the next
/// store creates. ControllerFactory::Reset() puts the real ones back.
struct FakeMivoFamilies
{
    QPointer<FakeMivoController> pGateways;
    QPointer<FakeMivoController> pTransmitters;

    void Install()
    {
        K7V::ControllerFactory::SetCreator(s_szGatewayFamily, [this] {
            auto pController = QSharedPointer<FakeMivoController>::create(s_szGatewayFamily);
            pGateways = pController.data();
            return pController.staticCast<K7V::DeviceController>();
        });
        K7V::ControllerFactory::SetCreator(s_szTransmitterFamily, [this] {
            auto pController = QSharedPointer<FakeMivoController>::create(s_szTransmitterFamily);
            pTransmitters = pController.data();
            return pController.staticCast<K7V::DeviceController>();
        });
    }
};
} // namespace StoreTest
