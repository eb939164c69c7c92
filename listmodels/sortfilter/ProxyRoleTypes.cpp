// The proxy role types of the QML module "SortFilterProxyModel" 0.2.

#include "ExpressionRole.h"
#include "FilterRole.h"
#include "JoinRole.h"
#include "RegExpRole.h"
#include "SortFilterTypes.h"
#include "SwitchRole.h"

#include <QCoreApplication>
#include <QtQml/qqml.h>

namespace qqsfpm
{
void registerProxyRoleTypes()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    const char *uri = "SortFilterProxyModel";
    qmlRegisterUncreatableType<ProxyRole>(uri, 0, 2, "ProxyRole", QStringLiteral("ProxyRole is an abstract class"));
    qmlRegisterType<JoinRole>(uri, 0, 2, "JoinRole");
    qmlRegisterType<SwitchRole>(uri, 0, 2, "SwitchRole");
    qmlRegisterType<ExpressionRole>(uri, 0, 2, "ExpressionRole");
    qmlRegisterType<RegExpRole>(uri, 0, 2, "RegExpRole");
    qmlRegisterType<FilterRole>(uri, 0, 2, "FilterRole");
}

namespace
{
const bool s_preRoutineAdded = [] {
    qAddPreRoutine(registerProxyRoleTypes);
    return true;
}();
} // namespace
} // namespace qqsfpm
