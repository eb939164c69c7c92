#include "MeterQmlTypes.h"

#include "BarRow.h"
#include "LedColumn.h"
#include "LevelBar.h"
#include "MeterAxis.h"

#include <QCoreApplication>
#include <QQmlEngine>

#include <atomic>

namespace K7V
{
void registerMeterQmlTypes()
{
    // The application object runs this while it is being constructed; later calls do nothing.
    static std::atomic_flag s_registered;
    if (s_registered.test_and_set())
        return;
    const char *const uri = "K7vMeters";
    qmlRegisterType<LedColumn>(uri, 1, 0, "LedColumn");
    qmlRegisterType<BarRow>(uri, 1, 0, "BarRow");
    qmlRegisterType<LevelBar>(uri, 1, 0, "LevelBar");
    qmlRegisterType<MeterAxis>(uri, 1, 0, "MeterAxis");
}

// Hands the registration to the application object, which runs it while it is being constructed.
Q_COREAPP_STARTUP_FUNCTION(registerMeterQmlTypes)
} // namespace K7V
