/*
 * Builds the device controller for a receiver or transmitter family by looking its key up in one
 * process-wide table of creator functions, which starts with the built-in defaults and can be
 * overridden or reset at run time.
 */
#include "ControllerFactory.h"

#include "AxientReceiverController.h"
#include "Em373xReceiverController.h"
#include "MivoGatewayController.h"
#include "MivoTransmitterController.h"

#include <QDebug>
#include <QHash>

namespace K7V
{
namespace
{
const QString s_szUnsupportedFamily = QStringLiteral("No device controller for family");

QHash<QString, ControllerFactory::Creator_t> DefaultCreators()
{
    return {
        {QStringLiteral("mivoGateway"), [] { return QSharedPointer<DeviceController>(new Mivo::GatewayController); }},
        {QStringLiteral("mivoTransmitter"),
         [] { return QSharedPointer<DeviceController>(new Mivo::TransmitterController); }},
        {QStringLiteral("axientReceiver"),
         [] { return QSharedPointer<DeviceController>(new Axient::ReceiverController); }},
        {QStringLiteral("em373xReceiver"),
         [] { return QSharedPointer<DeviceController>(new Em373x::ReceiverController); }},
    };
}

// Filled on first use; the returned reference lets callers change the shared table in place.
QHash<QString, ControllerFactory::Creator_t> &Creators()
{
    static QHash<QString, ControllerFactory::Creator_t> creators = DefaultCreators();
    return creators;
}
} // namespace

// An empty creator undoes an override: "mivoGateway" gets its built-in function back, while a
// family without a default loses its entry.
void ControllerFactory::SetCreator(const QString &family, Creator_t creator)
{
    if (creator)
    {
        Creators().insert(family, std::move(creator));
        return;
    }
    const auto defaults = DefaultCreators();
    if (defaults.contains(family))
        Creators().insert(family, defaults.value(family));
    else
        Creators().remove(family);
}

// The key match is case-sensitive, and an unknown family yields a null pointer that the caller
// must check for.
QSharedPointer<DeviceController> ControllerFactory::Create(const QString &family)
{
    const auto it = Creators().constFind(family);
    if (it == Creators().constEnd())
    {
        qWarning() << s_szUnsupportedFamily << ": " << family;
        return {};
    }
    return (*it)();
}

// Also drops families that were added without a default.
void ControllerFactory::Reset()
{
    Creators() = DefaultCreators();
}
} // namespace K7V
