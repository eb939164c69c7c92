/*
 * Implements the do-nothing device: Init succeeds without opening anything, firmware updates are
 * refused, and configs, commands and payloads are dropped without a report.
 */
#include "GenericDevice.h"

#include "DummyConnector.h"

namespace K7V
{
const QString GenericDevice::Attributes::Item::Family::sGenericDevice = QStringLiteral("genericDevice");

GenericDevice::GenericDevice(const QString &sDeviceId)
    : Device(GetDefaultAttributesMap(Attributes::Item::Family::sGenericDevice), sDeviceId),
      m_pConnector(Connector::Ptr_t(new DummyConnector(sDeviceId)))
{
    // A child so that it moves threads with the device; the shared pointer owns it (see the destructor).
    m_pConnector->setParent(this);
}

GenericDevice::~GenericDevice()
{
    // Clearing the parent must come before the reset. If a caller still holds a copy from
    // GetConnector, the QObject destructor would otherwise delete the connector as a child, and
    // that copy would delete it again.
    m_pConnector->setParent(nullptr);
    m_pConnector.reset();
}

QSharedPointer<DeviceAttributes> GenericDevice::GetDefaultAttributesMap(const QString &sFamily)
{
    return QSharedPointer<DeviceAttributes>::create(sFamily);
}

bool GenericDevice::Init()
{
    return true;
}

bool GenericDevice::IsUpdateable()
{
    return false;
}

bool GenericDevice::UpdateFirmware(FirmwareFiles_t files)
{
    return false;
}

void GenericDevice::Close()
{
}

void GenericDevice::SetConfig(AttributeItem::ItemViewList_t itemViewList)
{
}

void GenericDevice::SendCommand(AttributeItem::ItemViewList_t itemViewList)
{
}

void GenericDevice::ReadDevicePayload(DevicePayload::Ptr_t pPayload)
{
}

Connector::Ptr_t GenericDevice::GetConnector() const
{
    return m_pConnector;
}
} // namespace K7V
