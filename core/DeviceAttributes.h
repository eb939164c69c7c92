#pragma once

#include "Attributes.h"

namespace K7V
{
/// The attribute tree of a device: a root that always holds the device's family key.
class DeviceAttributes : public Attributes
{
    Q_OBJECT

public:
    struct Item
    {
        static const QString sFamily;
    };

    /// A root holding its "id" leaf and the property "family" with `sFamily`.
    explicit DeviceAttributes(const QString &sFamily);
    DeviceAttributes(const DeviceAttributes &other);

    /// The value of "family"; empty when the tree has none.
    QString GetFamily() const;
    void BuildDefaultItems(const QString &sFamily);
};
} // namespace K7V
