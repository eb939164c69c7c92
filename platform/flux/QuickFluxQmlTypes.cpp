/*
 * Makes the middleware list and the middleware available to QML as creatable types of one module.
 */
#include "QuickFluxQmlTypes.h"

#include "QFMiddleware.h"
#include "QFMiddlewareList.h"
#include "QmlModuleRegistration.h"

#include <QQmlEngine>

TESS_QML_MODULE_REGISTRATION(registerQuickFluxQmlTypes)
{
    qmlRegisterType<QFMiddlewareList>("QuickFlux", 1, 1, "MiddlewareList");
    qmlRegisterType<QFMiddleware>("QuickFlux", 1, 1, "Middleware");
}
