#pragma once

#include "UsbConnector.h"

#include <QSharedPointer>
#include <QString>

namespace K7V::Mivo
{
/// The USB link of a Mivo gateway: the family's own type for a plain USB connector, so that the
/// gateway controller and device can insist on it. Adds no attributes; lives and is used like its
/// base.
class UsbConnector : public K7V::UsbConnector
{
    Q_OBJECT

public:
    using Ptr_t = QSharedPointer<UsbConnector>;

    /// The base's tree: "serialNumber", "description", "baudRate" and "port" without values.
    explicit UsbConnector(const QString &sId);
    /// A copy of the source's whole tree (id and values kept), never open; warns when the source is
    /// connected.
    explicit UsbConnector(const QSharedPointer<K7V::Connector> &pSource);

    /// Adds nothing.
    void BuildDefaultAttributes() const override;
};
} // namespace K7V::Mivo
