// The sorter types of the QML module "SortFilterProxyModel" 0.2.

#include "AgeSorter.h"
#include "AuthorisedValueSorter.h"
#include "ExpressionSorter.h"
#include "FilterSorter.h"
#include "LevelSorter.h"
#include "LookupSorter.h"
#include "QmlModuleRegistration.h"
#include "RoleSorter.h"
#include "SortFilterTypes.h"
#include "SorterContainer.h"
#include "StringSorter.h"

#include <QtQml/qqml.h>

namespace qqsfpm
{
// The quoted names are what QML documents write, so renaming a C++ class does not affect them
// while changing a string does.
TESS_QML_MODULE_REGISTRATION(registerSorterTypes)
{
    const char *uri = "SortFilterProxyModel";
    // Registered so that QML can name the base type; trying to create one reports this message.
    qmlRegisterUncreatableType<Sorter>(uri, 0, 2, "Sorter", QStringLiteral("Sorter is an abstract class"));
    qmlRegisterType<RoleSorter>(uri, 0, 2, "RoleSorter");
    qmlRegisterType<StringSorter>(uri, 0, 2, "StringSorter");
    qmlRegisterType<LevelSorter>(uri, 0, 2, "LevelSorter");
    qmlRegisterType<AgeSorter>(uri, 0, 2, "AgeSorter");
    qmlRegisterType<AuthorisedValueSorter>(uri, 0, 2, "AuthorisedValueSorter");
    qmlRegisterType<LookupSorter>(uri, 0, 2, "LookupSorter");
    qmlRegisterType<FilterSorter>(uri, 0, 2, "FilterSorter");
    qmlRegisterType<ExpressionSorter>(uri, 0, 2, "ExpressionSorter");
    // Registered under the name SorterContainer rather than its class name, which is what lets QML
    // write SorterContainer.container on a sorter.
    qmlRegisterUncreatableType<SorterContainerAttached>(
        uri, 0, 2, "SorterContainer", QStringLiteral("SorterContainer can only be used as an attaching type"));
}
} // namespace qqsfpm
