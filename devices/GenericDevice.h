#pragma once

#include "Device.h"

namespace K7V
{
/// A device that does nothing. A controller keeps one under the id of a connector it found but
/// could not turn into a working device, so that the connector counts as known and is not tried on
/// every scan. Never announced, never removed by validation; it goes only when its controller
/// removes every device at shutdown.
class GenericDevice : public Device
{
    Q_OBJECT

public:
    struct Attributes
    {
        struct Item
        {
            struct Family
            {
                static const QString sGenericDevice;
            };
        };
    };

    /// The bare "genericDevice" tree with that id, over a dummy connector of the same id; nothing
    /// is connected or opened.
    explicit GenericDevice(const QString &sDeviceId);
    ~GenericDevice() override;

    /// A new bare device tree for the family, with no further items.
    static QSharedPointer<DeviceAttributes> GetDefaultAttributesMap(const QString &sFamily);

    bool Init() override;
    bool IsUpdateable() override;
    bool UpdateFirmware(FirmwareFiles_t files) override;
    void Close() override;

protected Q_SLOTS:
    void SetConfig(K7V::AttributeItem::ItemViewList_t itemViewList) override;
    void SendCommand(K7V::AttributeItem::ItemViewList_t itemViewList) override;
    void ReadDevicePayload(K7V::DevicePayload::Ptr_t pPayload) override;

public:
    Connector::Ptr_t GetConnector() const override;

private:
    Connector::Ptr_t m_pConnector;
};
} // namespace K7V
