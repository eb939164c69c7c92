#include "MeterQmlTypes.h"

#include "BarRow.h"
#include "LedColumn.h"
#include "LevelBar.h"
#include "MeterAxis.h"

#include <QCoreApplication>
#include <QQmlEngine>

#include <mutex>

namespace K7V
{
void registerMeterQmlTypes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        qmlRegisterType<LedColumn>("K7vMeters", 1, 0, "LedColumn");
        qmlRegisterType<BarRow>("K7vMeters", 1, 0, "BarRow");
        qmlRegisterType<LevelBar>("K7vMeters", 1, 0, "LevelBar");
        qmlRegisterType<MeterAxis>("K7vMeters", 1, 0, "MeterAxis");
    });
}

namespace
{
void RegisterAtStartup()
{
    registerMeterQmlTypes();
}

// Hands the registration to the application object, which runs it while it is being constructed.
const bool s_bRegistered = [] {
    qAddPreRoutine(&RegisterAtStartup);
    return true;
}();
} // namespace
} // namespace K7V
