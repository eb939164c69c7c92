#pragma once

#include "Attributes.h"

namespace K7V
{
/// Describes a device family and the device models it supports: one nested map per model, whose
/// id is the model name, in the list "supportedDevices".
class DeviceInfoAttributes : public Attributes
{
    Q_OBJECT

public:
    struct Item
    {
        static const QString s_szFamily;
        static const QString s_szSupportedDevices;
        struct DeviceMap
        {
            static const QString s_szModel;
            static const QString s_szManufacturer;
        };
    };

    explicit DeviceInfoAttributes(const QString &sFamily);
    DeviceInfoAttributes(const DeviceInfoAttributes &other);

    /// Adds the property "family" and the empty list "supportedDevices".
    void BuildDefaultItems(const QString &sFamily);
    QString GetFamily() const;
    /// Adds the model's nested map with "deviceModel" and "manufacturer"; true only when both
    /// leaves were added (false for a model that is already listed).
    bool AddDevice(const QString &sModel, const QString &sManufacturer);
};
} // namespace K7V
