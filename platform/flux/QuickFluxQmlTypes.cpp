#include "QuickFluxQmlTypes.h"

#include "QFMiddleware.h"
#include "QFMiddlewareList.h"

#include <QCoreApplication>
#include <QQmlEngine>

#include <atomic>

void registerQuickFluxQmlTypes()
{
    // The application object runs this while it is being constructed; later calls do nothing.
    static std::atomic_flag s_registered;
    if (s_registered.test_and_set())
        return;
    const char *const uri = "QuickFlux";
    qmlRegisterType<QFMiddlewareList>(uri, 1, 1, "MiddlewareList");
    qmlRegisterType<QFMiddleware>(uri, 1, 1, "Middleware");
}

// Hands the registration to the application object, which runs it while it is being constructed.
Q_COREAPP_STARTUP_FUNCTION(registerQuickFluxQmlTypes)
