/*
 * Makes the four painted meter items available to QML, each under its own class name.
 */
#include "MeterQmlTypes.h"

#include "BarRow.h"
#include "LedColumn.h"
#include "LevelBar.h"
#include "MeterAxis.h"
#include "QmlModuleRegistration.h"

#include <QQmlEngine>

namespace K7V
{
TESS_QML_MODULE_REGISTRATION(registerMeterQmlTypes)
{
    // QML can use these names after importing K7vMeters 1.0.
    qmlRegisterType<LedColumn>("K7vMeters", 1, 0, "LedColumn");
    qmlRegisterType<BarRow>("K7vMeters", 1, 0, "BarRow");
    qmlRegisterType<LevelBar>("K7vMeters", 1, 0, "LevelBar");
    qmlRegisterType<MeterAxis>("K7vMeters", 1, 0, "MeterAxis");
}
} // namespace K7V
