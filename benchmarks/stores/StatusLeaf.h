#pragma once

#include <QVariant>
#include <QVariantMap>

/// A status leaf as a device's report carries it: an unsigned value type and the value.
inline QVariantMap StatusLeaf(const QVariant &value)
{
    return {{"attributeType", "status"}, {"valueType", 1u}, {"value", value}};
}
