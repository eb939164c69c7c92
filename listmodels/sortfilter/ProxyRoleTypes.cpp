// The proxy role types of the QML module "SortFilterProxyModel" 0.2.

#include "ExpressionRole.h"
#include "FilterRole.h"
#include "JoinRole.h"
#include "QmlModuleRegistration.h"
#include "RegExpRole.h"
#include "SortFilterTypes.h"
#include "SwitchRole.h"

#include <QtQml/qqml.h>

namespace qqsfpm
{
// `ProxyRole` is abstract, so it goes in as uncreatable: QML can name the type, but an attempt to
// create one reports the message given here. The five concrete roles can be created from QML.
TESS_QML_MODULE_REGISTRATION(registerProxyRoleTypes)
{
    const char *uri = "SortFilterProxyModel";
    qmlRegisterUncreatableType<ProxyRole>(uri, 0, 2, "ProxyRole", QStringLiteral("ProxyRole is an abstract class"));
    qmlRegisterType<JoinRole>(uri, 0, 2, "JoinRole");
    qmlRegisterType<SwitchRole>(uri, 0, 2, "SwitchRole");
    qmlRegisterType<ExpressionRole>(uri, 0, 2, "ExpressionRole");
    qmlRegisterType<RegExpRole>(uri, 0, 2, "RegExpRole");
    qmlRegisterType<FilterRole>(uri, 0, 2, "FilterRole");
}
} // namespace qqsfpm
