#pragma once

#include "DeviceController.h"

#include <QSharedPointer>
#include <QString>

#include <functional>

namespace K7V
{
/// Where the stores get their device controllers: one creator per family ("mivoGateway",
/// "mivoTransmitter", "axientReceiver", "em373xReceiver"), each by default making the family's real
/// controller. Tests install their own creators before the stores are built. GUI thread only.
class ControllerFactory
{
public:
    using Creator_t = std::function<QSharedPointer<DeviceController>()>;

    /// Replaces the family's creator; an empty creator restores the real controller.
    static void SetCreator(const QString &family, Creator_t creator);
    /// A new controller of that family; null (with a warning) for a family without one.
    static QSharedPointer<DeviceController> Create(const QString &family);
    /// Every family back to its real controller.
    static void Reset();
};
} // namespace K7V
