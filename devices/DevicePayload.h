#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace K7V
{
/// The record in which a device hands data to the devices of another controller (the gateways
/// relay transmitter frames with it in both directions). Filled by its producer before it is
/// emitted and only read afterwards, so it needs no lock; always passed as Ptr_t. The meaning of the
/// kind and of the settings belongs to the family that builds and reads the record.
class DevicePayload
{
public:
    using Ptr_t = QSharedPointer<DevicePayload>;

    /// What the payload is; the families define the values. 0 in a fresh record.
    quint32 nKind = 0;
    /// Id of the device that produced the payload; "0" when the application itself did.
    QString sSourceId;
    /// Id of the far-side party the payload concerns (a transmitter, a transmitter group); may be empty.
    QString sPeerId;
    /// Ids of the receiving controller's devices that are to get the payload; empty means all of them.
    QStringList targetDeviceIds;
    /// The bytes carried.
    QByteArray data;
    /// Named extra values whose keys the family defines.
    QVariantMap settings;
};
} // namespace K7V

Q_DECLARE_METATYPE(K7V::DevicePayload::Ptr_t)
