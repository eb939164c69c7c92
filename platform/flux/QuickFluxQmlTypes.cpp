#include "QuickFluxQmlTypes.h"

#include "QFMiddleware.h"
#include "QFMiddlewareList.h"

#include <QCoreApplication>
#include <QQmlEngine>

#include <mutex>

void registerQuickFluxQmlTypes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        qmlRegisterType<QFMiddlewareList>("QuickFlux", 1, 1, "MiddlewareList");
        qmlRegisterType<QFMiddleware>("QuickFlux", 1, 1, "Middleware");
    });
}

namespace
{
void RegisterAtStartup()
{
    registerQuickFluxQmlTypes();
}

// Hands the registration to the application object, which runs it while it is being constructed.
const bool s_bRegistered = [] {
    qAddPreRoutine(&RegisterAtStartup);
    return true;
}();
} // namespace
