// The proxy role types of the QML module "SortFilterProxyModel" 0.2.

#include "ExpressionRole.h"
#include "FilterRole.h"
#include "JoinRole.h"
#include "RegExpRole.h"
#include "SortFilterTypes.h"
#include "SwitchRole.h"

#include <QCoreApplication>
#include <QtQml/qqml.h>

#include <atomic>

namespace qqsfpm
{
void registerProxyRoleTypes()
{
    // The application object runs this while it is being constructed; later calls do nothing.
    static std::atomic_flag s_registered;
    if (s_registered.test_and_set())
        return;
    const char *uri = "SortFilterProxyModel";
    qmlRegisterUncreatableType<ProxyRole>(uri, 0, 2, "ProxyRole", QStringLiteral("ProxyRole is an abstract class"));
    qmlRegisterType<JoinRole>(uri, 0, 2, "JoinRole");
    qmlRegisterType<SwitchRole>(uri, 0, 2, "SwitchRole");
    qmlRegisterType<ExpressionRole>(uri, 0, 2, "ExpressionRole");
    qmlRegisterType<RegExpRole>(uri, 0, 2, "RegExpRole");
    qmlRegisterType<FilterRole>(uri, 0, 2, "FilterRole");
}

// Hands the registration to the application object, which runs it while it is being constructed.
Q_COREAPP_STARTUP_FUNCTION(registerProxyRoleTypes)
} // namespace qqsfpm
